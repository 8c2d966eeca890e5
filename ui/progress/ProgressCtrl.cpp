#include "ui/progress/ProgressCtrl.h"

#include <QPainter>
#include <QStyleOptionProgressBar>

namespace Ux {

CProgressCtrl::CProgressCtrl(QWidget* parent) : QWidget(parent), CWnd(this) {
    SetClassName(QStringLiteral("msctls_progress32"));
}

CProgressCtrl::~CProgressCtrl() = default;

bool CProgressCtrl::Create(DWORD style, const RECT& rect, QWidget* parent, UINT id) {
    if (IsWindow())
        return false;
    PlaceChild(parent, style, rect, static_cast<int>(id));
    SetExists(true);
    if (SendMessage(WM_CREATE) == -1) {
        SetExists(false);
        return false;
    }
    setVisible(style & WS_VISIBLE);
    return true;
}

void CProgressCtrl::SetRange(short lower, short upper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) {
    PBRANGE range;
    SendMessage(PBM_GETRANGE, 1, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}

int CProgressCtrl::GetPos() {
    return static_cast<int>(SendMessage(PBM_GETPOS));
}

int CProgressCtrl::SetPos(int position) {
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)));
}

int CProgressCtrl::OffsetPos(int delta) {
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta)));
}

int CProgressCtrl::SetStep(int step) {
    return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step)));
}

int CProgressCtrl::StepIt() {
    return static_cast<int>(SendMessage(PBM_STEPIT));
}

LRESULT CProgressCtrl::SetRangeOf(int lower, int upper) {
    const LRESULT previous = MAKELPARAM(m_lower, m_upper);
    m_lower = lower;
    m_upper = upper;
    m_position = Clamped(m_position);
    Invalidate();
    return previous;
}

LRESULT CProgressCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const int previous = m_position;
    switch (message) {
        case PBM_SETRANGE:
            return SetRangeOf(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                              static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        case PBM_SETRANGE32:
            return SetRangeOf(static_cast<int>(wParam), static_cast<int>(lParam));
        case PBM_GETRANGE:
            if (auto* range = reinterpret_cast<PBRANGE*>(lParam))
                *range = {m_lower, m_upper};
            return wParam ? m_lower : m_upper;
        case PBM_GETPOS:
            return m_position;
        case PBM_SETPOS:
            m_position = Clamped(static_cast<int>(wParam));
            break;
        case PBM_DELTAPOS:
            m_position = Clamped(m_position + static_cast<int>(wParam));
            break;
        case PBM_SETSTEP: {
            const int step = m_step;
            m_step = static_cast<int>(wParam);
            return step;
        }
        case PBM_STEPIT:
            // Past either end the bar starts over from the other.
            m_position += m_step;
            if (m_position > m_upper)
                m_position = m_lower;
            else if (m_position < m_lower)
                m_position = m_upper;
            break;
        case PBM_SETMARQUEE:
            return static_cast<LRESULT>(wParam);
        case WM_PAINT:
            PaintDefault();
            return 0;
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
    if (m_position != previous)
        Invalidate();
    return previous;
}

void CProgressCtrl::paintEvent(QPaintEvent* event) {
    m_paintEvent = event;
    SendMessage(WM_PAINT);
    m_paintEvent = nullptr;
}

void CProgressCtrl::PaintDefault() {
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.minimum = m_lower;
    option.maximum = m_upper;
    option.progress = m_position;
    if (GetStyle() & PBS_VERTICAL)
        option.state &= ~QStyle::State_Horizontal;
    else
        option.state |= QStyle::State_Horizontal;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
}

}  // namespace Ux
