#pragma once

#include <optional>

#include "ui/gdi/Font.h"
#include "ui/gdi/WinTypes.h"
#include "ui/progress/ProgressCtrl.h"

namespace Ux {

class CDC;

// An owner-painted progress bar with a position of its own (the common control's position is
// not painted): a one-pixel border, a two-colour gradient bar on a white background and the
// percentage centred over it, white where the bar lies under the text and black elsewhere. A
// marquee mode (SetMarquee) runs a band of 20 % of the length to the end and back, one unit per
// tick of timer 1; once a marquee has run, no percentage is shown again.
//
// SetPos keeps the position within the range (a marquee may run 20 % beyond its upper end) and
// answers the previous one; the other operations are the common control's.
class CSkinProgressCtrl : public CProgressCtrl {
    Q_OBJECT

public:
    explicit CSkinProgressCtrl(QWidget* parent = nullptr);
    ~CSkinProgressCtrl() override;

    // Takes the borders off and makes the horizontal and the vertical font from the control's
    // font: when an existing control is bound, or when Create makes the window.
    virtual void Init();

    int GetPos() const override;
    int SetPos(int position) override;
    int StepIt() override;
    bool SetMarquee(bool on, UINT interval) override;

protected:
    void PreSubclassWindow() override;
    bool OnCreate() override;
    void Paint(QPaintEvent* event) override;
    // Timer 1 moves the marquee's band one unit.
    void OnTimer(UINT_PTR id) override;

private:
    static constexpr UINT_PTR kMarqueeTimer = 1;

    void PaintBar(CDC* dc, const RECT& client);
    // The highest position: the upper end, or in marquee mode as far as the band runs out.
    int MaximumPosition(int upper) const;
    void RedrawNow();

    bool m_showPercent = true;
    int m_textAlignment = 1;  // 0 left (bottom when vertical), 1 centre, 2 right (top)
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_backgroundColour = RGB(255, 255, 255);
    COLORREF m_borderColour = RGB(180, 180, 180);
    COLORREF m_barStartColour = RGB(29, 161, 254);
    COLORREF m_barEndColour = RGB(15, 119, 215);
    std::optional<CFont> m_horizontalFont;
    std::optional<CFont> m_verticalFont;
    bool m_horizontalGradient = false;  // the bar's colour runs from top to bottom
    int m_marqueeBand = 20;             // percent of the bar's length
    int m_position = 0;
};

}  // namespace Ux
