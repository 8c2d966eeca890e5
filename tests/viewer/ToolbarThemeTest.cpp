// The toolbar look over the desktop's style, in the palette's colours, read from the pixels of
// the window as it paints itself.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

#include "tests/common/EventWait.h"
#include "viewer/Action.h"
#include "viewer/CADEditor.h"
#include "viewer/ToolbarTheme.h"
#include "viewer/frmMiruonCAD.h"

namespace {

QImage shown(TfrmMiruonCAD& form) {
    form.show();
    testenv::waitUntil([&] { return form.editor()->isVisible(); });
    testenv::pumpEvents(50);
    return form.grab().toImage();
}

QToolBar* toolbarNamed(const TfrmMiruonCAD& form, const char* name) {
    return form.findChild<QToolBar*>(QLatin1String(name));
}

// A point of the dock band right of the last toolbar, where nothing but the band is painted.
QColor bandAt(const TfrmMiruonCAD& form, const QImage& image, double height) {
    const QToolBar* last = toolbarNamed(form, "tbInstruments");
    const int x = std::min(image.width() - 2, last->geometry().right() + 4);
    return image.pixelColor(x, last->y() + int(height * (last->height() - 1)));
}

}  // namespace

TEST(ToolbarTheme, KeepsTheDesktopStyleAndPaintsTheDockInItsPalette) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    const QPalette light = QApplication::palette();
    {
        TfrmMiruonCAD form({}, nullptr);
        const auto* theme = qobject_cast<const ToolbarTheme*>(QApplication::style());
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(theme->baseStyle()->name().toLower(), QStringLiteral("windows"));
        form.resize(1800, 750);
        const QImage image = shown(form);
        const QColor top = bandAt(form, image, 0.2), bottom = bandAt(form, image, 0.8);
        EXPECT_GT(top.lightness(), bottom.lightness()) << "lit from above";
        EXPECT_GT(bottom.lightness(), 150);
    }

    QPalette dark(QColor(0x35, 0x38, 0x3D), QColor(0x2A, 0x2D, 0x31));
    dark.setColor(QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
    QApplication::setPalette(dark);
    {
        TfrmMiruonCAD form({}, nullptr);
        form.resize(1800, 750);
        const QImage image = shown(form);
        EXPECT_LT(bandAt(form, image, 0.2).lightness(), 100) << "a dark desktop, a dark dock";
        EXPECT_LT(bandAt(form, image, 0.8).lightness(), 100);
    }
    QApplication::setPalette(light);
}

TEST(ToolbarTheme, ACheckedToggleLightsUpInTheHighlightColour) {
    TfrmMiruonCAD form({}, nullptr);
    form.resize(1800, 750);
    form.actEndpoint->setChecked(true);
    const QImage image = shown(form);
    const QToolBar* toolbar = toolbarNamed(form, "tbInstruments");
    const auto corner = [&](QAction* action) {
        const QWidget* button = toolbar->widgetForAction(action);
        return image.pixelColor(toolbar->mapTo(&form, button->geometry().topLeft() + QPoint(3, 3)));
    };
    const QColor highlight = form.palette().color(QPalette::Highlight);
    const auto distance = [&](const QColor& c) {
        return std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
               std::abs(c.blue() - highlight.blue());
    };
    EXPECT_LT(distance(corner(form.actEndpoint)) + 40, distance(corner(form.actNormal)));
}
