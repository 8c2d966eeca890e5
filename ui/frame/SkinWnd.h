#pragma once

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "ui/frame/SkinPart.h"
#include "ui/gdi/Brush.h"
#include "ui/wnd/MessageMap.h"
#include "ui/wnd/SubclassWnd.h"

namespace Ux {

class CDC;
class CWnd;

// A window frame drawn from skin pieces in place of the window manager's: corners, edges, a
// caption picture, the title and caption buttons. It subclasses the window, strips its caption
// and border styles (so the window becomes frameless), makes room for the pieces around the
// client area, answers the hit tests that move, size and press the caption buttons, cuts the
// window's shape from the frame's non-magenta pixels, paints the client background in the
// skin's colour and makes the window translucent while it is dragged by its caption.
//
// Private messages, from any code: 1124 empties the list of rectangles the caption strip must
// not paint over, 1125 adds one (lParam points to a RECT in window coordinates).
class CSkinWnd : public CSubclassWnd {
public:
    static constexpr UINT WM_SKIN_CLEAR_EXCLUSIONS = WM_USER + 100;
    static constexpr UINT WM_SKIN_ADD_EXCLUSION = WM_USER + 101;
    // The minimum tracking size of a sizable skinned window.
    static constexpr int kMinimumWidth = 950;
    static constexpr int kMinimumHeight = 720;
    // The caption buttons' states.
    enum ButtonState { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2 };
    enum Button { BUTTON_SYSMENU = 0, BUTTON_MAXIMIZE, BUTTON_MINIMIZE, BUTTON_CLOSE };

    // The frame reads its pieces from skinFile, its picture from skinFolder.
    CSkinWnd(QString skinFile, QString skinFolder);
    ~CSkinWnd() override;

    bool AttachWindow(CWnd* window);
    // True when the frame picture was loaded.
    bool LoadParts();
    void SetBackground(COLORREF colour);
    void SetPendingWidth(int width) { m_pendingWidth = width; }
    void SetPendingHeight(int height) { m_pendingHeight = height; }

    const SkinPart* GetPart(int number) const;
    int GetButtonState(Button button) const { return m_buttonStates[button]; }
    COLORREF GetBackgroundColour() const { return m_backgroundColour; }
    bool HasBackgroundBrush() const { return m_backgroundBrush.has_value(); }
    bool IsTranslucent() const { return m_translucent; }
    SIZE GetPendingSize() const { return {m_pendingWidth, m_pendingHeight}; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void FreeParts();
    virtual void DrawCaptionButtons(CDC* dc, int width, int height);
    virtual void DrawFrame(CDC* dc, int width, int height);

private:
    LRESULT OnNcCalcSize(WPARAM, LPARAM lParam);
    LRESULT OnNcPaint(WPARAM, LPARAM);
    LRESULT OnNcHitTest(WPARAM, LPARAM lParam);
    LRESULT OnNcMouseMove(WPARAM, LPARAM);
    LRESULT OnNcMouseLeave(WPARAM, LPARAM);
    LRESULT OnNcLButtonDown(WPARAM hitCode, LPARAM);
    LRESULT OnNcLButtonUp(WPARAM hitCode, LPARAM);
    LRESULT OnNcLButtonDblClk(WPARAM hitCode, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM lParam);
    LRESULT OnActivate(WPARAM, LPARAM);
    LRESULT OnNcActivate(WPARAM active, LPARAM);
    LRESULT OnShowWindow(WPARAM show, LPARAM);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM lParam);
    LRESULT OnSize(WPARAM kind, LPARAM);
    LRESULT OnEnterSizeMove(WPARAM, LPARAM);
    LRESULT OnExitSizeMove(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM dc, LPARAM);
    LRESULT OnCtlColorStatic(WPARAM dc, LPARAM);
    LRESULT OnClearExclusions(WPARAM, LPARAM);
    LRESULT OnAddExclusion(WPARAM, LPARAM rect);

    static const MessageMap<CSkinWnd>& Messages();

    int PartWidth(int number) const;
    int PartHeight(int number) const;
    // A caption button's area in window coordinates; empty without its piece.
    RECT ButtonArea(int number, int width, int height) const;
    void DrawPiece(CDC* dc, int number, int x, int y, int width, int height) const;
    void DrawCaptionText(CDC* dc) const;
    void ResetButtonStates();
    void RedrawFrame();
    bool DragChangesOpacity() const;
    // Translucent while dragged by the caption, opaque again after.
    void ShowDragging(bool dragging);

    QString m_skinFile;
    QString m_skinFolder;
    CWnd* m_wnd = nullptr;
    std::map<int, SkinPart> m_parts;
    std::vector<RECT> m_exclusions;
    std::optional<CBrush> m_backgroundBrush;
    COLORREF m_backgroundColour;
    bool m_sizable = false;
    bool m_translucent = false;
    bool m_sizingCursor = false;
    bool m_tracking = false;
    int m_pendingWidth = 0;
    int m_pendingHeight = 0;
    int m_buttonStates[4] = {STATE_NORMAL, STATE_NORMAL, STATE_NORMAL, STATE_NORMAL};
};

}  // namespace Ux
