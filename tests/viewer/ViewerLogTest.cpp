#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "tests/common/TestEnvironment.h"
#include "viewer/ViewerLog.h"

namespace {

const QRegularExpression kLine(QStringLiteral(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) (.*)\r$)"));

class ViewerLog : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(ViewerLogPath()); }
    static QByteArray log() { return testenv::readFile(ViewerLogPath()); }
};

}  // namespace

TEST_F(ViewerLog, AppendsDatedUtf8LinesEndingInCrLf) {
    EXPECT_EQ(ViewerLogPath(), qEnvironmentVariable("XDG_DATA_HOME") +
                                   QStringLiteral("/Orvelle/Miruon/Log/mrcad.log"));
    WriteViewerLog(QString(23, u'$'));
    WriteViewerLog(QStringLiteral("미르캐드 도면.dxf"));

    const QByteArray bytes = log();
    ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    ASSERT_EQ(lines.size(), 3) << bytes.toStdString();
    EXPECT_EQ(lines[2], QString()) << "the last line ends in CR LF too";
    const QString texts[] = {QString(23, u'$'), QStringLiteral("미르캐드 도면.dxf")};
    for (int i = 0; i < 2; ++i) {
        const auto match = kLine.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(2), texts[i]);
        const QDateTime stamp =
            QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 2)
            << "local time: " << match.captured(1).toStdString();
    }
}

TEST_F(ViewerLog, StartsAfreshFromOneMebibyteOn) {
    const struct {
        qint64 size;
        bool kept;
    } cases[] = {{0, true}, {1048575, true}, {1048576, false}, {3 * 1048576, false}};
    for (const auto& c : cases) {
        const QByteArray old(c.size, 'x');
        testenv::writeFile(ViewerLogPath(), old);
        WriteViewerLog(QStringLiteral("new line"));
        const QByteArray bytes = log();
        const QByteArray written = bytes.mid(c.kept ? c.size : 0);
        EXPECT_EQ(bytes.left(c.kept ? c.size : 0), c.kept ? old : QByteArray()) << c.size;
        EXPECT_TRUE(kLine.match(QString::fromUtf8(written.chopped(1))).hasMatch()) << c.size;
        EXPECT_TRUE(written.endsWith(" new line\r\n")) << c.size;
    }
}

TEST_F(ViewerLog, TwoProcessesWritingAtOnceLoseAndMixNoLine) {
    constexpr int kLines = 1000;
    QProcess writers[2];
    const QString names[] = {QStringLiteral("first"), QStringLiteral("second")};
    for (int i = 0; i < 2; ++i)
        writers[i].start(QStringLiteral(VIEWER_PEER),
                         {QStringLiteral("log"), QString::number(kLines), names[i]});
    for (QProcess& writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(60000));
        ASSERT_EQ(writer.exitCode(), 0);
    }

    QStringList lines = QString::fromUtf8(log()).split(QStringLiteral("\n"));
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 2 * kLines);
    int next[2] = {0, 0};
    for (const QString& line : lines) {
        const auto match = kLine.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const QStringList words = match.captured(2).split(u' ');
        ASSERT_EQ(words.size(), 2) << line.toStdString();
        ASSERT_TRUE(words[0] == names[0] || words[0] == names[1]) << line.toStdString();
        const int writer = words[0] == names[0] ? 0 : 1;
        ASSERT_EQ(words[1].toInt(), next[writer]++) << "every line of a writer, in order";
    }
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}
