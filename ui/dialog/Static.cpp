#include "ui/dialog/Static.h"

#include <QPainter>

#include "ui/gdi/PaintDC.h"
#include "ui/wnd/SystemMetrics.h"

namespace Ux {

CStatic::CStatic(QWidget* parent) : QWidget(parent), CWnd(this) {
    SetClassName(QStringLiteral("Static"));
    SetExists(true);
}

void CStatic::setText(const QString& text) {
    m_text = text;
    update();
}

void CStatic::SetBitmap(const QImage& picture) {
    m_picture = picture;
    update();
}

void CStatic::paintEvent(QPaintEvent* event) {
    CPaintDC dc(this, event);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_3DFACE));
    const CWnd* owner = GetParent();
    const auto* brush = reinterpret_cast<const CBrush*>(
        owner ? Ux::SendMessage(owner->GetWidget(), WM_CTLCOLORSTATIC,
                                reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(this))
              : 0);
    RECT area{0, 0, width(), height()};
    // Without a brush the dialog's background stays behind the control.
    if (brush)
        dc.FillRect(area, *brush);
    const DWORD type = GetStyle() & SS_TYPEMASK;
    if (type == SS_BITMAP) {
        if (m_picture.isNull())
            return;
        QPoint at(0, 0);
        if (GetStyle() & SS_CENTERIMAGE)
            at = QPoint((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2);
        if (QPainter* painter = dc.Painter())
            painter->drawImage(at, m_picture);
        return;
    }
    unsigned format = DT_WORDBREAK | DT_EXPANDTABS;
    if (type == SS_CENTER)
        format |= DT_CENTER;
    else if (type == SS_RIGHT)
        format |= DT_RIGHT;
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(CFont(font()));
    dc.DrawText(m_text, &area, format);
}

}  // namespace Ux
