#include "ui/wnd/SystemMetrics.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <map>

namespace Ux {

namespace {

// A sizing frame of 4 pixels and a 32-pixel icon: what Windows reports at 96 dots per inch.
constexpr int kFrameWidth = 4;
constexpr int kIconSize = 32;
constexpr int kCaptionHeight = 23;

QSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

}  // namespace

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return PrimaryScreenSize().width();
        case SM_CYSCREEN:
            return PrimaryScreenSize().height();
        case SM_CYCAPTION:
            return kCaptionHeight;
        case SM_CXICON:
        case SM_CYICON:
            return kIconSize;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return kFrameWidth;
        default:
            return 0;
    }
}

COLORREF GetSysColor(int index) {
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
        case COLOR_WINDOW:
            return FromQRgb(palette.color(QPalette::Base).rgb());
        case COLOR_WINDOWTEXT:
            return FromQRgb(palette.color(QPalette::WindowText).rgb());
        case COLOR_3DFACE:
            return FromQRgb(palette.color(QPalette::Window).rgb());
        default:
            return RGB(0, 0, 0);
    }
}

const CBrush* GetSysColorBrush(int index) {
    // One brush per colour index, kept current with the palette.
    static thread_local std::map<int, CBrush> brushes;
    CBrush& brush = brushes[index];
    brush.CreateSolidBrush(GetSysColor(index));
    return &brush;
}

}  // namespace Ux
