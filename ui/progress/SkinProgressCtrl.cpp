#include "ui/progress/SkinProgressCtrl.h"

#include <QRegion>

#include "ui/draw/BrushDC.h"
#include "ui/draw/DrawHelper.h"
#include "ui/draw/FontDC.h"
#include "ui/draw/MemDC.h"
#include "ui/draw/PenDC.h"
#include "ui/gdi/PaintDC.h"

namespace Ux {

namespace {

// The marquee's direction, one for every bar of the process.
int& MarqueeDirection() {
    static int direction = +1;
    return direction;
}

}  // namespace

CSkinProgressCtrl::CSkinProgressCtrl(QWidget* parent) : CProgressCtrl(parent) {
    // Every pixel is painted here; nothing erases first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSkinProgressCtrl::~CSkinProgressCtrl() = default;

void CSkinProgressCtrl::PreSubclassWindow() {
    CProgressCtrl::PreSubclassWindow();
    Init();
}

void CSkinProgressCtrl::Init() {
    ModifyStyle(WS_BORDER, 0);
    if (ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE, 0))
        SetWindowPos(0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The font the control was given, else the one it inherits: the default GUI font here.
    const CFont* given = GetFont();
    LOGFONT description = (given ? *given : CFont(font())).GetLogFont();
    description.lfEscapement = description.lfOrientation = 0;
    m_horizontalFont.emplace().CreateFontIndirect(description);
    description.lfEscapement = description.lfOrientation = 900;
    m_verticalFont.emplace().CreateFontIndirect(description);
}

bool CSkinProgressCtrl::OnCreate() {
    Init();
    return true;
}

int CSkinProgressCtrl::MaximumPosition(int upper) const {
    if (!(GetStyle() & PBS_MARQUEE))
        return upper;
    return static_cast<int>(((m_marqueeBand + 100) * upper + 0.5) / 100);
}

void CSkinProgressCtrl::RedrawNow() {
    RedrawWindow(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

int CSkinProgressCtrl::SetPos(int position) {
    int lower = 0;
    int upper = 0;
    GetRange(lower, upper);
    const int previous = m_position;
    m_position = std::min(std::max(position, lower), MaximumPosition(upper));
    RedrawNow();
    return previous;
}

int CSkinProgressCtrl::GetPos() const {
    return m_position;
}

int CSkinProgressCtrl::StepIt() {
    const int result = CProgressCtrl::StepIt();
    Invalidate();
    return result;
}

bool CSkinProgressCtrl::SetMarquee(bool on, UINT interval) {
    // The percentage goes before the redraw, so that it does not linger until the first tick.
    m_showPercent = false;
    if (on) {
        ModifyStyle(0, PBS_MARQUEE);
        SetTimer(kMarqueeTimer, interval);
    } else {
        KillTimer(kMarqueeTimer);
        ModifyStyle(PBS_MARQUEE, 0);
    }
    RedrawNow();
    return on;
}

void CSkinProgressCtrl::OnTimer(UINT_PTR id) {
    if (id != kMarqueeTimer)
        return;
    int lower = 0;
    int upper = 0;
    GetRange(lower, upper);
    const int position = GetPos();
    int& direction = MarqueeDirection();
    if (direction == +1 && position >= MaximumPosition(upper))
        direction = -1;
    else if (direction == -1 && position <= lower)
        direction = +1;
    SetPos(position + direction);
}

void CSkinProgressCtrl::Paint(QPaintEvent* event) {
    CPaintDC target(this, event);
    RECT client;
    if (IsWindow())
        GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CMemDC dc(&target, client, false);
    PaintBar(&dc, client);
}

void CSkinProgressCtrl::PaintBar(CDC* dc, const RECT& client) {
    int lower = 0;
    int upper = 0;
    GetRange(lower, upper);
    const CBrushDC brush(dc, m_backgroundColour);
    const CPenDC pen(dc, 1, m_borderColour);
    dc->Rectangle(client);
    if (lower >= upper)
        return;

    RECT inner = client;
    inner.InflateRect(-1, -1);
    const double fraction = double(m_position - lower) / double(upper - lower);
    const bool vertical = GetStyle() & PBS_VERTICAL;
    const bool marquee = GetStyle() & PBS_MARQUEE;

    // The bar, and the background before it (marquee only) and after it.
    RECT bar = inner;
    RECT before = inner;
    RECT after = inner;
    bool hasBefore = false;
    bool hasAfter = true;
    if (!vertical) {
        const int width = inner.Width();
        bar.right = inner.left + static_cast<int>(fraction * width);
        if (marquee) {
            bar.left = bar.right - (m_marqueeBand * width + 50) / 100;
            if (bar.left > inner.left) {
                hasBefore = true;
                before.right = bar.left;
            } else {
                bar.left = inner.left;
            }
            if (bar.right >= inner.right) {
                hasAfter = false;
                bar.right = inner.right;
            }
        }
        after.left = bar.right;
    } else {
        const int height = inner.Height();
        bar.top = inner.bottom - static_cast<int>(fraction * height);
        if (marquee) {
            bar.bottom = bar.top + (m_marqueeBand * height + 50) / 100;
            if (bar.bottom < inner.bottom) {
                hasBefore = true;
                before.top = bar.bottom;
            } else {
                bar.bottom = inner.bottom;
            }
            if (bar.top <= inner.top) {
                hasAfter = false;
                bar.top = inner.top;
            }
        }
        after.bottom = bar.top;
    }

    if (hasBefore)
        dc->FillSolidRect(before, m_backgroundColour);
    CDrawHelper::Instance().FillGradient(dc, m_barStartColour, m_barEndColour, m_horizontalGradient,
                                         bar);
    if (hasAfter)
        dc->FillSolidRect(after, m_backgroundColour);

    QString text = GetWindowText();
    if (m_showPercent && fraction > 0)
        text += QString::asprintf("%d%%", static_cast<int>(fraction * 100 + 0.5));
    if (text.isEmpty())
        return;

    const CFontDC selected(dc, vertical ? (m_verticalFont ? &*m_verticalFont : nullptr)
                                        : (m_horizontalFont ? &*m_horizontalFont : nullptr));
    const SIZE extent = dc->GetTextExtent(text);
    int x = 0;
    int y = 0;
    if (!vertical) {
        if (m_textAlignment == 0)
            x = inner.left + 2;
        else if (m_textAlignment == 2)
            x = inner.right - extent.cx - 3;
        else
            x = inner.left + (inner.right - inner.left - extent.cx) / 2;
        y = inner.top + (inner.bottom - inner.top - extent.cy) / 2;
    } else {
        if (m_textAlignment == 0)
            y = inner.bottom - 3;
        else if (m_textAlignment == 2)
            y = inner.top + extent.cx + 2;
        else
            y = inner.top + extent.cx + (inner.bottom - extent.cx - inner.top) / 2;
        x = inner.left + (inner.right - extent.cy - inner.left) / 2;
    }

    // The text once per part, each clipped to its part: white over the bar, black elsewhere.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->GetTextColor();
    const auto drawIn = [&](const RECT& part, COLORREF colour) {
        const QRegion region(part.ToQRect());
        dc->SelectClipRgn(&region);
        dc->SetTextColor(colour);
        dc->ExtTextOut(x, y, ETO_CLIPPED, &inner, text);
    };
    if (hasBefore)
        drawIn(before, m_textColour);
    drawIn(bar, m_backgroundColour);
    if (hasAfter)
        drawIn(after, m_textColour);
    dc->SelectClipRgn(nullptr);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
}

}  // namespace Ux
