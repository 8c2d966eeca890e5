#include "support/log/Logger.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/log/FileAppender.h"
#include "tests/common/TestEnvironment.h"

namespace {

// A logger of the test's own, so that no test sees another's outputs.
struct TestLogger : Ux::CLogger {};

class Logger : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = testenv::root() + QStringLiteral("/logs");
        QDir().mkpath(m_folder);
    }

    QString path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    // The file split at CR LF; the bytes after the last CR LF, if any, come last.
    static QList<QByteArray> lines(const QString& file) {
        QList<QByteArray> parts = testenv::readFile(file).split('\n');
        if (!parts.isEmpty() && parts.last().isEmpty())
            parts.removeLast();
        for (QByteArray& part : parts) {
            if (part.endsWith('\r'))
                part.chop(1);
            else
                part += "<no CR>";
        }
        return parts;
    }

    QString m_folder;
};

const QRegularExpression kLine(
    QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} ([ A-Z0-9-]{7}) : (.*)$)"),
    QRegularExpression::DotMatchesEverythingOption);

// The message of a line, or a mark when the line is not whole.
QString messageOf(const QByteArray& line) {
    const auto match = kLine.match(QString::fromUtf8(line));
    return match.hasMatch() ? match.captured(2) : QStringLiteral("<bad line>");
}

}  // namespace

TEST_F(Logger, TheFirstLineCreatesTheFileAndTheNextAppends) {
    TestLogger logger;
    const QString file = path(QStringLiteral("Patchwell-2026-12-21.log"));
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, file));
    EXPECT_FALSE(QFile::exists(file));

    logger.Log(Ux::LOG_INFO, "Auto Update: Version(%ls)",
               qUtf16Printable(QStringLiteral("1.0.0.2")));
    ASSERT_TRUE(QFile::exists(file));
    const QByteArray first = testenv::readFile(file);
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(
                R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}    INFO : Auto Update: Version\(1\.0\.0\.2\)\r\n$)"))
            .match(QString::fromUtf8(first))
            .hasMatch())
        << first.toStdString();

    logger.Log(Ux::LOG_ERROR, "count %d, text %s, two\nlines", 42, "bytes");
    const QByteArray both = testenv::readFile(file);
    ASSERT_TRUE(both.startsWith(first));
    const QList<QByteArray> all = lines(file);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(messageOf(all[1]), QStringLiteral("count 42, text bytes, two"));
    EXPECT_TRUE(all[1].contains("  ERROR : "));
    // Text mode on disk: the message's own line feed also became CR LF.
    EXPECT_EQ(all[2], QByteArray("lines"));
}

TEST_F(Logger, EachOutputWritesFromItsThresholdUpInTheOrderAdded) {
    TestLogger logger;
    const int thresholds[] = {Ux::LOG_DEBUG, Ux::LOG_INFO, Ux::LOG_WARNING};
    for (int threshold : thresholds) {
        logger.AddAppender(
            std::make_unique<Ux::CFileAppender>(threshold, path(QString::number(threshold))));
    }
    logger.Log(Ux::LOG_INFO, "info");
    logger.Log(Ux::LOG_DEBUG, "debug");
    logger.Log(Ux::LOG_FATAL, "fatal");

    auto messages = [&](int threshold) {
        QStringList found;
        for (const QByteArray& line : lines(path(QString::number(threshold))))
            found << messageOf(line);
        return found;
    };
    EXPECT_EQ(messages(Ux::LOG_DEBUG), (QStringList{"info", "debug", "fatal"}));
    EXPECT_EQ(messages(Ux::LOG_INFO), (QStringList{"info", "fatal"}));
    EXPECT_EQ(messages(Ux::LOG_WARNING), (QStringList{"fatal"}));
}

TEST_F(Logger, LevelNamesAreRightAlignedToSevenPlaces) {
    const struct {
        int level;
        const char* field;
    } cases[] = {{Ux::LOG_DEBUG, "  DEBUG"},
                 {Ux::LOG_INFO, "   INFO"},
                 {Ux::LOG_WARNING, "WARNING"},
                 {Ux::LOG_ERROR, "  ERROR"},
                 {Ux::LOG_FATAL, "  FATAL"},
                 {250, "    250"},
                 {-1, "     -1"}};
    TestLogger logger;
    const QString file = path(QStringLiteral("levels.log"));
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(INT32_MIN, file));
    for (const auto& c : cases)
        logger.Log(c.level, "level %d", c.level);
    const QList<QByteArray> written = lines(file);
    ASSERT_EQ(written.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto match = kLine.match(QString::fromUtf8(written[qsizetype(i)]));
        ASSERT_TRUE(match.hasMatch()) << written[qsizetype(i)].toStdString();
        EXPECT_EQ(match.captured(1), QString::fromLatin1(cases[i].field));
        EXPECT_EQ(match.captured(2), QStringLiteral("level %1").arg(cases[i].level));
    }
}

TEST_F(Logger, KoreanTextIsStoredAsUtf8WithoutAByteOrderMark) {
    TestLogger logger;
    const QString file = path(QStringLiteral("korean.log"));
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, file));
    const QString version = QStringLiteral("버전 1.0.0.2 \U0001F600");
    logger.Log(Ux::LOG_INFO, "자동업데이트: %ls", qUtf16Printable(version));

    const QByteArray bytes = testenv::readFile(file);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith(
        " : \xEC\x9E\x90\xEB\x8F\x99\xEC\x97\x85\xEB\x8D\xB0\xEC\x9D\xB4\xED\x8A\xB8: "
        "\xEB\xB2\x84\xEC\xA0\x84 1.0.0.2 \xF0\x9F\x98\x80\r\n"))
        << bytes.toStdString();
}

TEST_F(Logger, TheTimeStampIsLocalTimeWithMilliseconds) {
    // Nine hours east of UTC, so that a stamp in UTC shows.
    ::setenv("TZ", "KST-9", 1);
    ::tzset();
    TestLogger logger;
    const QString file = path(QStringLiteral("time.log"));
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, file));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    logger.Log(Ux::LOG_INFO, "now");
    const QDateTime after = QDateTime::currentDateTimeUtc();

    const QList<QByteArray> written = lines(file);
    ASSERT_EQ(written.size(), 1);
    QDateTime stamp = QDateTime::fromString(QString::fromLatin1(written[0].left(23)),
                                            QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    ASSERT_TRUE(stamp.isValid()) << written[0].toStdString();
    stamp.setTimeZone(QTimeZone(9 * 3600));
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
}

TEST_F(Logger, AFolderThatDoesNotExistGivesNoFileAndNoException) {
    TestLogger logger;
    const QString missing = m_folder + QStringLiteral("/missing");
    logger.AddAppender(
        std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, missing + QStringLiteral("/a.log")));
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, QString()));
    const QString file = path(QStringLiteral("after.log"));
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, file));
    EXPECT_NO_THROW(logger.Log(Ux::LOG_FATAL, "lost"));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(lines(file).size(), 1);
}

TEST_F(Logger, AnOutputThatThrowsCostsOnlyItsOwnLine) {
    struct Throwing : Ux::CAppender {
        Throwing() : CAppender(Ux::LOG_DEBUG) {}
        void Write(std::int32_t, const QString&) override { throw std::runtime_error("full"); }
    };
    TestLogger logger;
    logger.AddAppender(std::make_unique<Throwing>());
    const QString file = path(QStringLiteral("kept.log"));
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, file));
    logger.AddAppender(nullptr);
    EXPECT_NO_THROW(logger.Log(Ux::LOG_INFO, "kept"));
    ASSERT_EQ(lines(file).size(), 1);
    EXPECT_EQ(messageOf(lines(file)[0]), QStringLiteral("kept"));
}

TEST_F(Logger, AMessageOverTheLimitIsCutWithoutSplittingACharacter) {
    const QString smiley = QStringLiteral("\U0001F600");
    const struct {
        QString message;
        QString expected;
    } cases[] = {
        {QString(89999, QLatin1Char('a')), QString(89999, QLatin1Char('a'))},
        {QString(100000, QLatin1Char('b')), QString(89999, QLatin1Char('b'))},
        // The pair would straddle the limit: it goes whole.
        {QString(89998, QLatin1Char('c')) + smiley + QStringLiteral("tail"),
         QString(89998, QLatin1Char('c'))},
        {QString(89997, QLatin1Char('d')) + smiley + QStringLiteral("tail"),
         QString(89997, QLatin1Char('d')) + smiley},
    };
    TestLogger logger;
    const QString file = path(QStringLiteral("long.log"));
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, file));
    for (const auto& c : cases)
        logger.Log(Ux::LOG_INFO, "%ls", qUtf16Printable(c.message));
    const QList<QByteArray> written = lines(file);
    ASSERT_EQ(written.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString message = messageOf(written[qsizetype(i)]);
        EXPECT_EQ(message.size(), cases[i].expected.size()) << "case " << i;
        EXPECT_TRUE(message == cases[i].expected) << "case " << i;
    }
}

TEST_F(Logger, APathOverTwoHundredFiftyNineCharactersIsWrittenWhole) {
    QString folder = m_folder;
    while (folder.size() < 300)
        folder += QStringLiteral("/folder-of-forty-characters-in-its-name");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Patchwell-2026-12-21.log");
    TestLogger logger;
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, file));
    logger.Log(Ux::LOG_INFO, "deep");
    ASSERT_EQ(lines(file).size(), 1);
    EXPECT_EQ(messageOf(lines(file)[0]), QStringLiteral("deep"));
}

TEST_F(Logger, EightThreadsLoseNoLineAndMixNone) {
    constexpr int kThreads = 8;
    constexpr int kLines = 10000;
    TestLogger logger;
    const QString file = path(QStringLiteral("threads.log"));
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, file));
    const QByteArray padding(100, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                logger.Log(Ux::LOG_INFO, "thread %d line %d %s", t, i, padding.constData());
        });
    }
    for (auto& thread : threads)
        thread.join();

    const QList<QByteArray> written = lines(file);
    ASSERT_EQ(written.size(), kThreads * kLines);
    const QRegularExpression message(
        QStringLiteral("^thread (\\d) line (\\d+) %1$").arg(QString::fromLatin1(padding)));
    std::vector<int> next(kThreads, 0);
    int bad = 0;
    for (const QByteArray& line : written) {
        const auto match = message.match(messageOf(line));
        if (!match.hasMatch() || match.captured(1).toInt() >= kThreads) {
            ++bad;
            continue;
        }
        // One thread's lines keep their order, so each must be the next of its thread.
        int& expected = next[size_t(match.captured(1).toInt())];
        if (match.captured(2).toInt() != expected)
            ++bad;
        expected = match.captured(2).toInt() + 1;
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
}

TEST_F(Logger, TwoProcessesAtOnceLoseNoLineAndMixNone) {
    constexpr int kLines = 20000;
    const QString file = path(QStringLiteral("processes.log"));
    const QString go = path(QStringLiteral("go"));
    QProcess writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w].setProcessChannelMode(QProcess::ForwardedChannels);
        writers[w].start(QStringLiteral(LOG_WRITER_PATH),
                         {file, QStringLiteral("writer%1").arg(w), QString::number(kLines), go});
        ASSERT_TRUE(writers[w].waitForStarted(10000));
    }
    testenv::writeFile(go, {});
    for (auto& writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(120000));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0);
    }

    const QList<QByteArray> written = lines(file);
    ASSERT_EQ(written.size(), 2 * kLines);
    const QRegularExpression message(QStringLiteral("^writer(\\d) (\\d+) y{200}$"));
    int next[2] = {0, 0};
    int bad = 0;
    int turns = 0;
    int previous = -1;
    for (const QByteArray& line : written) {
        const auto match = message.match(messageOf(line));
        const int w = match.hasMatch() ? match.captured(1).toInt() : -1;
        if (w != 0 && w != 1) {
            ++bad;
            continue;
        }
        if (match.captured(2).toInt() != next[w])
            ++bad;
        next[w] = match.captured(2).toInt() + 1;
        if (previous != -1 && previous != w)
            ++turns;
        previous = w;
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
    // The two really wrote at the same time.
    EXPECT_GT(turns, 1);
}
