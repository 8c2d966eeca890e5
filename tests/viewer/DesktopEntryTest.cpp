#include <gtest/gtest.h>

#include <QProcess>

#include "tests/common/TestEnvironment.h"

// File managers open drawings with the viewer through its desktop entry.
TEST(DesktopEntry, IsValidAndOpensOneDwgOrDxfDrawingPerStart) {
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {QStringLiteral(MRCAD_DESKTOP_ENTRY)});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAll(), QByteArray()) << "no hints either";

    const QString entry = QString::fromUtf8(testenv::readFile(QStringLiteral(MRCAD_DESKTOP_ENTRY)));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=image/vnd.dxf;")));
    EXPECT_TRUE(entry.contains(QStringLiteral(";image/vnd.dwg;\n")));
    // One file per start: with %F two chosen drawings would be taken for a conversion.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=mrcad %f\n")));
}
