#pragma once

#include <QWidget>
#include <algorithm>

#include "ui/wnd/Wnd.h"

class QPaintEvent;

namespace Ux {

// The progress bar's messages and styles, with the common control's numbers.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETMARQUEE = WM_USER + 10;

constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;
constexpr DWORD PBS_MARQUEE = 0x08;

// PBM_GETRANGE's answer.
struct PBRANGE {
    int iLow = 0;
    int iHigh = 0;
};

// The standard progress bar, "msctls_progress32": a range (0 to 100 unless set), a position
// kept inside it and a step, all through its PBM_ messages, which is what its default window
// procedure answers. It paints as the platform's style paints a progress bar; a derived class
// handles WM_PAINT to paint on its own. A window once made (Create) or bound to a dialog's
// control.
class CProgressCtrl : public QWidget, public CWnd {
    Q_OBJECT

public:
    explicit CProgressCtrl(QWidget* parent = nullptr);
    ~CProgressCtrl() override;

    // Makes the window as a child of parent at rect (in parent's coordinates) with style
    // (WS_VISIBLE shows it) and id; WM_CREATE answering −1 makes none.
    bool Create(DWORD style, const RECT& rect, QWidget* parent, UINT id);

    // The messages as functions, as MFC's CProgressCtrl offers them.
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper);
    int GetPos();
    int SetPos(int position);
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Paints through WM_PAINT, so the message table decides.
    void paintEvent(QPaintEvent* event) override;
    // The paint event that WM_PAINT runs for, for CPaintDC; nullptr outside it.
    QPaintEvent* PaintEvent() const { return m_paintEvent; }

private:
    int Clamped(int position) const {
        return std::clamp(position, m_lower, std::max(m_lower, m_upper));
    }
    LRESULT SetRangeOf(int lower, int upper);
    void PaintDefault();

    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
    int m_step = 10;
    QPaintEvent* m_paintEvent = nullptr;
};

}  // namespace Ux
