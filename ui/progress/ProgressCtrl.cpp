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
    if (!OnCreate()) {
        SetExists(false);
        return false;
    }
    setVisible(style & WS_VISIBLE);
    return true;
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    m_position = Clamped(m_position);
    Invalidate();
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    lower = m_lower;
    upper = m_upper;
}

int CProgressCtrl::GetPos() const {
    return m_position;
}

int CProgressCtrl::MovedFrom(int previous) {
    if (m_position != previous)
        Invalidate();
    return previous;
}

int CProgressCtrl::SetPos(int position) {
    const int previous = m_position;
    m_position = Clamped(position);
    return MovedFrom(previous);
}

int CProgressCtrl::OffsetPos(int delta) {
    const int previous = m_position;
    m_position = Clamped(m_position + delta);
    return MovedFrom(previous);
}

int CProgressCtrl::StepIt() {
    const int previous = m_position;
    m_position += m_step;
    if (m_position > m_upper)
        m_position = m_lower;
    else if (m_position < m_lower)
        m_position = m_upper;
    return MovedFrom(previous);
}

bool CProgressCtrl::SetMarquee(bool on, UINT) {
    return on;
}

const WndMessageMap* CProgressCtrl::GetMessageMap() const {
    static const WndMessageMap map(CWnd::GetMessageMap(),
                                   {
                                       OnMessage(PBM_SETPOS, &CProgressCtrl::OnSetPos),
                                       OnMessage(PBM_GETPOS, &CProgressCtrl::OnGetPos),
                                   });
    return &map;
}

LRESULT CProgressCtrl::OnSetPos(WPARAM position, LPARAM) {
    return SetPos(static_cast<int>(position));
}

LRESULT CProgressCtrl::OnGetPos(WPARAM, LPARAM) {
    return GetPos();
}

void CProgressCtrl::paintEvent(QPaintEvent* event) {
    Paint(event);
}

void CProgressCtrl::Paint(QPaintEvent*) {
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
