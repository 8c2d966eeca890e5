#pragma once

#include <QWidget>
#include <algorithm>

#include "ui/wnd/Wnd.h"

class QPaintEvent;

namespace Ux {

// The progress bar's messages kept by number, with the common control's numbers: the updater's
// download thread tells the bar its position with a send, and a dialog may ask a template's bar
// for it.
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_GETPOS = WM_USER + 8;

constexpr DWORD PBS_VERTICAL = 0x04;
constexpr DWORD PBS_MARQUEE = 0x08;

// The standard progress bar, "msctls_progress32": a range (0 to 100 unless set), a position
// kept inside it and a step. It paints as the platform's style paints a progress bar; a derived
// class paints on its own (Paint) and may keep a position of its own. A window once made
// (Create) or bound to a dialog's control.
class CProgressCtrl : public QWidget, public CWnd {
    Q_OBJECT

public:
    explicit CProgressCtrl(QWidget* parent = nullptr);
    ~CProgressCtrl() override;

    // Makes the window as a child of parent at rect (in parent's coordinates) with style
    // (WS_VISIBLE shows it) and id; OnCreate answering false makes none.
    bool Create(DWORD style, const RECT& rect, QWidget* parent, UINT id);

    // MFC's CProgressCtrl operations; those that move the position answer the one before.
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    virtual int GetPos() const;
    virtual int SetPos(int position);
    int OffsetPos(int delta);
    // Past either end the position starts over from the other.
    virtual int StepIt();
    // PBS_MARQUEE on or off; answers on. The standard bar does not animate.
    virtual bool SetMarquee(bool on, UINT interval);

protected:
    const WndMessageMap* GetMessageMap() const override;
    // The window is being made; false makes none.
    virtual bool OnCreate() { return true; }
    virtual void Paint(QPaintEvent* event);
    void paintEvent(QPaintEvent* event) override;

private:
    int Clamped(int position) const {
        return std::clamp(position, m_lower, std::max(m_lower, m_upper));
    }
    // Repaints when the position moved; answers the one before.
    int MovedFrom(int previous);
    LRESULT OnSetPos(WPARAM position, LPARAM);
    LRESULT OnGetPos(WPARAM, LPARAM);

    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
    int m_step = 10;
};

}  // namespace Ux
