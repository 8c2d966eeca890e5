#pragma once

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include "tests/ui/SkinFolder.h"
#include "ui/dialog/DialogEx.h"
#include "ui/gdi/WinTypes.h"
#include "ui/wnd/WndClass.h"

// The skin of the frame's examples: "TopLeft" 10 × 30, "Top" 1 × 28, "TopRight" 10 × 30,
// "Left" 3 × 1, "Right" 3 × 1, "Bottom" 1 × 4, "Close" 64 × 16 at PosX −40, PosY 6, each in a
// colour of its own so a screenshot tells them apart; the close button's four cells are red,
// green, blue and grey, and the "TopLeft" corner pixel is magenta.
namespace example {

constexpr Ux::COLORREF kTopLeft = Ux::RGB(10, 20, 30);
constexpr Ux::COLORREF kTop = Ux::RGB(40, 50, 60);
constexpr Ux::COLORREF kTopRight = Ux::RGB(70, 80, 90);
constexpr Ux::COLORREF kLeft = Ux::RGB(100, 110, 120);
constexpr Ux::COLORREF kRight = Ux::RGB(130, 140, 150);
constexpr Ux::COLORREF kBottom = Ux::RGB(160, 170, 180);
constexpr Ux::COLORREF kRestore = Ux::RGB(200, 100, 0);
constexpr Ux::COLORREF kMaximize = Ux::RGB(0, 100, 200);
constexpr Ux::COLORREF kCells[4] = {Ux::RGB(220, 0, 0), Ux::RGB(0, 220, 0), Ux::RGB(0, 0, 220),
                                    Ux::RGB(90, 90, 90)};
constexpr Ux::COLORREF kBackground = Ux::RGB(0, 0, 255);

// Frame.png, pieces at these places; the close strip at 0, 40; maximise and restore at 0, 60
// and 0, 80, 64 × 16 each.
inline QImage FramePicture(int width = 64) {
    QImage picture(width, 100, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    QPainter painter(&picture);
    const auto fill = [&](int x, int y, int w, int h, Ux::COLORREF colour) {
        painter.fillRect(x, y, w, h, Ux::ToQColor(colour));
    };
    fill(0, 0, 10, 30, kTopLeft);
    fill(10, 0, 1, 28, kTop);
    fill(11, 0, 10, 30, kTopRight);
    fill(21, 0, 3, 1, kLeft);
    fill(24, 0, 3, 1, kRight);
    fill(27, 0, 1, 4, kBottom);
    for (int cell = 0; cell < 4; ++cell)
        fill(cell * 16, 40, 16, 16, kCells[cell]);
    fill(0, 60, 64, 16, kMaximize);
    fill(0, 80, 64, 16, kRestore);
    painter.end();
    picture.setPixel(0, 0, qRgb(255, 0, 255));
    return picture;
}

inline QByteArray Parts(int leftWidth = 3) {
    return QByteArrayLiteral(R"(
        <Part Name="TopLeft" Left="0" Top="0" Width="10" Height="30"/>
        <Part Name="Top" Left="10" Top="0" Width="1" Height="28"/>
        <Part Name="TopRight" Left="11" Top="0" Width="10" Height="30"/>
        <Part Name="Left" Left="21" Top="0" Width=")") +
           QByteArray::number(leftWidth) + QByteArrayLiteral(R"(" Height="1"/>
        <Part Name="Right" Left="24" Top="0" Width="3" Height="1"/>
        <Part Name="Bottom" Left="27" Top="0" Width="1" Height="4"/>
        <Part Name="Close" Left="0" Top="40" Width="64" Height="16" PosX="-40" PosY="6"/>)");
}

// A skin file with one Window for the two test classes.
inline QByteArray SkinXml(
    const QByteArray& parts = Parts(), const QByteArray& image = "Frame.png",
    const QByteArray& target = R"(BkColor="#0000FF" Width="400" Height="300")") {
    return "<Skin><Windows><Window Image=\"" + image + "\">" + "<Target Name=\"CFrameTestDlg\" " +
           target + "/><Target Name=\"CSizableTestDlg\" " + target + "/><Parts>" + parts +
           "</Parts></Window></Windows></Skin>";
}

inline void RegisterTestClasses() {
    for (const char* name : {"CFrameTestDlg", "CSizableTestDlg"})
        Ux::RegisterDialogClass(QString::fromLatin1(name));
}

inline Ux::DialogTemplate Template(bool sizable) {
    using namespace Ux;
    return DialogTemplate{
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT |
                 (sizable ? WS_THICKFRAME : DS_MODALFRAME),
        .cx = 200,
        .cy = 150,
        .className = sizable ? QStringLiteral("CSizableTestDlg") : QStringLiteral("CFrameTestDlg"),
        .caption = QStringLiteral("Frame"),
        .fontName = QStringLiteral("NanumGothic"),
        .pointSize = 8,
        .items = {{1000, QStringLiteral("Static"), WS_CHILD | WS_VISIBLE, 20, 20, 60, 12,
                   QStringLiteral("안내")}}};
}

}  // namespace example
