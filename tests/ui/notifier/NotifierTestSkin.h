#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include "tests/common/TestEnvironment.h"

// A TaskbarNotifier.xml of the test's own beside its picture: the look "Linked", whose message
// is a link, and the look "Plain", whose is not, both 240 × 100 pixels of one colour with a
// close button at the top right.
struct NotifierTestSkin {
    static constexpr QRgb kFace = qRgb(0xE8, 0xF0, 0xFF);
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 100;

    NotifierTestSkin() : folder(testenv::root() + QStringLiteral("/notifier-skin")) {
        QDir().mkpath(folder);
        QImage picture(kWidth, 2 * kHeight, QImage::Format_RGB32);
        picture.fill(kFace);
        picture.save(folder + QStringLiteral("/Looks.png"), "PNG");
        testenv::writeFile(file(), R"(<Skin><Controls><TaskbarNotifiers>
  <TaskbarNotifier Name="Linked" Image="Looks.png" Left="0" Top="0" Width="240" Height="100"
                   EnableLink="True">
    <CloseButton Left="212" Top="4" Width="24" Height="24"/>
    <Title Left="10" Top="4" Width="190" Height="24"/>
    <Message Left="10" Top="36" Width="220" Height="56"/>
  </TaskbarNotifier>
  <TaskbarNotifier Name="Plain" Image="Looks.png" Left="0" Top="100" Width="240" Height="100">
    <CloseButton Left="212" Top="4" Width="24" Height="24"/>
    <Title Left="10" Top="4" Width="190" Height="24"/>
    <Message Left="10" Top="36" Width="220" Height="56"/>
  </TaskbarNotifier>
</TaskbarNotifiers></Controls></Skin>)");
    }

    QString file() const { return folder + QStringLiteral("/TaskbarNotifier.xml"); }

    QString folder;
};
