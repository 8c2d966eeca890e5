#pragma once

#include <QProxyStyle>

class QMainWindow;
class QPainter;

// The toolbar look of the viewer, in place of the toolbar kit's "Aluminum" theme, over whatever
// style the member's desktop uses and in its palette's colours: the docks of a window that
// carries the theme as one band of light brushed metal, tool buttons that light up in the
// highlight colour when hovered, pressed or checked, etched separators and dotted grips.
// Everything else, and the toolbars of other windows, keep the desktop style's look.
class ToolbarTheme : public QProxyStyle {
    Q_OBJECT

public:
    explicit ToolbarTheme(QStyle* base);

    // Makes the theme the application's style, over the style in use; once.
    static void select();
    // Lets `window`'s toolbars take the theme; the window paints its docks with paintDocks.
    static void apply(QMainWindow& window);
    static void paintDocks(QMainWindow& window, QPainter& painter);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
};
