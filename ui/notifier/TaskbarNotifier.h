#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "support/threads/Thread.h"
#include "ui/gdi/Font.h"
#include "ui/notifier/NotifierSkin.h"
#include "ui/wnd/Wnd.h"

class QTimer;

namespace Ux {

class CDC;
class DisplaySignal;

// A small popup for short notices at the bottom right of the screen: a title line, a message
// that can act as a link, and a close button. It comes in with an animation (a 500 ms fade, or
// a 200 ms slide upwards), stays for the display time counted from the moment it began to come
// in, and goes out (a 500 ms fade, or a 100 ms slide downwards). It stays on top of other
// windows, is not on the taskbar and never takes the keyboard focus.
//
// Its looks come from TaskbarNotifier.xml (LoadNotifierSkins); a popup without a known look
// draws a plain default look, whose message is a link. A click on the message of a look with
// the link switch on sends WM_NOTIFIER_LINK_CLICKED (2024) to the owner and waits for it; a
// click in the close button ends the popup at once.
//
// While the pointer rests on the popup it stays; it goes its whole display time after the
// pointer has left, so a member reading it is not cut short.
//
// The display cycle runs on a thread of its own and shares only the display state, the
// finished flag and the pointer's presence with the window's thread, all atomic. The window's
// thread does everything that touches the window, the animations too; the cycle asks for them
// and waits. A popup asked for while another is on the screen ends that one first (without its
// hide animation, and without PopupGone for it): an owner that shows several in a row waits
// for PopupGone before it asks for the next.
class CTaskbarNotifier : public QWidget, public CWnd {
    Q_OBJECT

public:
    static constexpr UINT WM_NOTIFIER_LINK_CLICKED = WM_USER + 1000;

    enum DisplayState {
        STATE_IDLE = 0,
        STATE_START_REQUESTED = 1,
        STATE_SHOWING = 2,
        STATE_CLOSING = 3,
    };
    // Any style but 1 fades.
    static constexpr int ANIMATION_FADE = 0;
    static constexpr int ANIMATION_SLIDE = 1;

    // Called on the display thread once a popup has come in, with its title, message, link and
    // the user value; it must not wait for the window's thread.
    using ShownCallback = std::function<LRESULT(const QString& title, const QString& message,
                                                const QString& link, LPARAM user)>;

    CTaskbarNotifier();
    ~CTaskbarNotifier() override;

    bool CreateNotifierWindow(QWidget* owner);
    bool DestroyWindow();
    // Empties the table of looks, then reads them from the file; false for a file that is
    // missing, malformed or lacks Skin/Controls/TaskbarNotifiers.
    bool LoadNotifierSkins(const QString& path);

    // Fills and starts a popup in the look of that name (none, or one the table does not hold:
    // the default look), placed at the bottom right of the primary screen's available area.
    // Returns the popup's number, which PopupShown and PopupGone carry; 0 without a window.
    quint64 ShowPopup(const QString& look, const QString& title, const QString& message,
                      const QString& link);

    // For the popups shown after the call.
    void SetAnimationStyle(int style) { m_nextAnimationStyle = style; }
    void SetDisplayTime(DWORD milliseconds) { m_nextDisplayTime = milliseconds; }
    void SetShownCallback(ShownCallback callback, LPARAM user);

    // The current popup.
    const QString& GetLookName() const { return m_lookName; }
    const QString& GetTitle() const { return m_title; }
    const QString& GetLink() const { return m_link; }
    bool IsLinkEnabled() const { return m_bEnableLink; }
    const RECT& GetCloseButtonRect() const { return m_rcCloseBtn; }
    const RECT& GetMessageRect() const { return m_rcText; }
    const RECT& GetTitleRect() const { return m_rcTitle; }
    int GetDisplayState() const { return m_displayState.load(); }
    bool IsFinished() const { return m_finished.load() != 0; }
    bool IsMouseOver() const { return m_bMouseOver; }
    bool IsPointerInside() const { return m_pointerInside.load(); }

    const std::map<QString, std::unique_ptr<NotifierSkin>>& GetNotifierSkins() const {
        return m_skins;
    }

    // Calls the shown-callback; 0 without one.
    virtual LRESULT OnPopupShown();
    // The display cycle; blocks until the popup has gone out.
    virtual void RunDisplayCycle();

signals:
    // On the window's thread: the popup of that number has come in (after OnPopupShown), and
    // has gone out again (the window is hidden; by its time, or by the close button).
    void PopupShown(quint64 popup);
    void PopupGone(quint64 popup);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The fonts and the hand cursor, once the window is made.
    void CreateLook();
    void Paint(CDC* dc);
    // The hand over a look whose message is a link, the arrow elsewhere.
    void UpdateCursor();
    void SetMouseOver(bool over);
    // A left click at a point of the popup: the close button, or the link.
    void ClickAt(POINT point);
    // The window's thread's part of the cycle: an animation in (show) or out for the cycle's
    // request of that number.
    void OnAnimate(bool show, std::uint64_t request);

    void DrawDefaultLook(CDC* dc, const RECT& client) const;
    void SetDefaultLook();
    void PlaceAtBottomRight();
    // The look under the pointer once it rested hoverTime, back to plain when it leaves.
    bool TrackMouseHover(int hoverTime);

    // Display thread: asks the window's thread for an animation and waits for its end; false
    // when the cycle is being stopped.
    bool Animate(bool show);
    static unsigned DisplayThreadMain(void* notifier);
    // Window's thread: ends the running cycle and its thread, and hides the window at once.
    void StopDisplayCycle();
    void StartAnimation(bool show, std::uint64_t request);
    void StepAnimation(qreal progress);
    void SetOpacity(qreal opacity);
    void FinishAnimation();
    // The close button: the hide animation at once, unless the popup is going out already.
    void HideNow();
    // Window's thread: the cycle of that popup has returned; gone once its window is hidden.
    void OnCycleEnded(quint64 popup);

    std::map<QString, std::unique_ptr<NotifierSkin>> m_skins;

    // The current popup; changed only while no display cycle runs.
    QString m_lookName;
    QString m_link;
    QString m_message;
    QString m_title;
    bool m_bEnableLink = false;
    RECT m_rcCloseBtn;
    RECT m_rcText;
    RECT m_rcTitle;
    int m_animationStyle = ANIMATION_FADE;
    DWORD m_displayTime = 3000;
    quint32 m_startTick = 0;  // the display thread's

    int m_nextAnimationStyle = ANIMATION_FADE;
    DWORD m_nextDisplayTime = 3000;

    COLORREF m_crBackground = RGB(255, 255, 255);
    COLORREF m_crText = RGB(0, 0, 0);
    COLORREF m_crTitle = RGB(0, 0, 0);
    CFont m_fontNormal;
    CFont m_fontUnderline;
    CFont m_fontBold;
    QCursor m_hHandCursor;
    QPointer<QWidget> m_owner;

    std::mutex m_callbackMutex;
    ShownCallback m_shownCallback;
    LPARAM m_callbackUser = 0;

    std::atomic<std::int32_t> m_displayState{STATE_IDLE};
    std::atomic<std::int32_t> m_finished{0};
    // Between the pointer's enter and leave; the cycle holds the popup meanwhile.
    std::atomic<bool> m_pointerInside{false};
    std::atomic<quint32> m_leaveTick{0};
    quint64 m_popup = 0;          // the current popup's number; written before its cycle starts
    quint64 m_goneAfterHide = 0;  // its cycle ended while the close button's hide still runs
    bool m_bMouseOver = false;
    bool m_bTracking = false;
    bool m_leaveTracked = false;
    std::unique_ptr<QTimer> m_hoverTimer;

    // The cycle's thread and what it waits on.
    CThread m_displayThread;
    std::unique_ptr<DisplaySignal> m_signal;
    std::atomic<std::uint64_t> m_lastRequest{0};
    std::uint64_t m_firstRequestOfCycle = 1;

    // The animation running on the window's thread.
    QVariantAnimation m_animation;
    bool m_animationShows = false;
    std::uint64_t m_animationRequest = 0;  // 0: started by the close button
    int m_slideOffset = 0;
};

}  // namespace Ux
