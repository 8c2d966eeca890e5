#include "viewer/ToolbarTheme.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>

namespace {

const char* const kThemed = "mrcadToolbarTheme";

bool isThemedToolbar(const QWidget* widget) {
    const auto* toolbar = qobject_cast<const QToolBar*>(widget);
    return toolbar && toolbar->parentWidget() &&
           toolbar->parentWidget()->property(kThemed).toBool();
}

// A tool button, the extension button included, of a themed toolbar.
bool onThemedToolbar(const QWidget* widget) {
    return widget && isThemedToolbar(widget->parentWidget());
}

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// The metal band: light at the top, a little darker at the bottom, with a sheen line above and
// a shadow line below (or to the left and right of a side dock).
void paintBand(QPainter& painter, const QRect& band, const QPalette& palette,
               Qt::Orientation orientation) {
    const QColor face = palette.color(QPalette::Window);
    const bool horizontal = orientation == Qt::Horizontal;
    QLinearGradient gradient(band.topLeft(), horizontal ? band.bottomLeft() : band.topRight());
    gradient.setColorAt(0, face.lighter(112));
    gradient.setColorAt(0.5, face);
    gradient.setColorAt(1, face.darker(110));
    painter.fillRect(band, gradient);
    painter.setPen(withAlpha(palette.color(QPalette::Light), 200));
    painter.drawLine(band.topLeft(), horizontal ? band.topRight() : band.bottomLeft());
    painter.setPen(withAlpha(palette.color(QPalette::Dark), 110));
    painter.drawLine(horizontal ? band.bottomLeft() : band.topRight(), band.bottomRight());
}

}  // namespace

ToolbarTheme::ToolbarTheme(QStyle* base) : QProxyStyle(base) {}

void ToolbarTheme::select() {
    if (qobject_cast<ToolbarTheme*>(QApplication::style()))
        return;
    QApplication::setStyle(new ToolbarTheme(QStyleFactory::create(QApplication::style()->name())));
}

void ToolbarTheme::apply(QMainWindow& window) {
    window.setProperty(kThemed, true);
}

void ToolbarTheme::paintDocks(QMainWindow& window, QPainter& painter) {
    for (const Qt::ToolBarArea area :
         {Qt::TopToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea, Qt::BottomToolBarArea}) {
        QRect band;
        for (const QToolBar* toolbar : window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
            if (toolbar->isVisible() && window.toolBarArea(toolbar) == area)
                band |= toolbar->geometry();
        }
        if (band.isEmpty())
            continue;
        const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
        if (horizontal) {
            band.setLeft(0);
            band.setRight(window.width() - 1);
        }
        paintBand(painter, band, window.palette(), horizontal ? Qt::Horizontal : Qt::Vertical);
    }
}

void ToolbarTheme::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    const QPalette& palette = option->palette;
    switch (element) {
        case PE_PanelButtonTool:
            if (onThemedToolbar(widget)) {
                const bool enabled = option->state & State_Enabled;
                const bool hover = enabled && (option->state & State_MouseOver);
                const bool down = option->state & State_Sunken;
                const bool on = option->state & State_On;
                if (!hover && !down && !on)
                    return;
                const QColor highlight = palette.color(QPalette::Highlight);
                const int fill = down ? 90 : on ? (hover ? 75 : 50) : 35;
                const int edge = down || on ? 170 : 120;
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(withAlpha(highlight, enabled ? edge : edge / 2));
                painter->setBrush(withAlpha(highlight, fill));
                painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
                painter->restore();
                return;
            }
            break;
        case PE_IndicatorToolBarSeparator:
            if (onThemedToolbar(widget) || isThemedToolbar(widget)) {
                const QRect r = option->rect;
                const bool horizontal = option->state & State_Horizontal;
                painter->save();
                if (horizontal) {
                    const int x = r.center().x();
                    painter->setPen(palette.color(QPalette::Mid));
                    painter->drawLine(x, r.top() + 3, x, r.bottom() - 3);
                    painter->setPen(palette.color(QPalette::Light));
                    painter->drawLine(x + 1, r.top() + 3, x + 1, r.bottom() - 3);
                } else {
                    const int y = r.center().y();
                    painter->setPen(palette.color(QPalette::Mid));
                    painter->drawLine(r.left() + 3, y, r.right() - 3, y);
                    painter->setPen(palette.color(QPalette::Light));
                    painter->drawLine(r.left() + 3, y + 1, r.right() - 3, y + 1);
                }
                painter->restore();
                return;
            }
            break;
        case PE_IndicatorToolBarHandle:
            if (isThemedToolbar(widget)) {
                const QRect r = option->rect;
                const bool horizontal = option->state & State_Horizontal;
                painter->save();
                for (int i = 0; i < 4; ++i) {
                    const QPoint at = horizontal ? QPoint(r.center().x() - 1, r.top() + 4 + 4 * i)
                                                 : QPoint(r.left() + 4 + 4 * i, r.center().y() - 1);
                    painter->fillRect(QRect(at + QPoint(1, 1), QSize(2, 2)),
                                      palette.color(QPalette::Light));
                    painter->fillRect(QRect(at, QSize(2, 2)), palette.color(QPalette::Dark));
                }
                painter->restore();
                return;
            }
            break;
        default:
            break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ToolbarTheme::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    // The window's dock band is the toolbars' background.
    if (element == CE_ToolBar && isThemedToolbar(widget))
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

int ToolbarTheme::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
    if (isThemedToolbar(widget)) {
        switch (metric) {
            case PM_ToolBarFrameWidth:
            case PM_ToolBarItemMargin:
                return 1;
            case PM_ToolBarItemSpacing:
                return 1;
            case PM_ToolBarHandleExtent:
                return 9;
            case PM_ToolBarSeparatorExtent:
                return 8;
            default:
                break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
