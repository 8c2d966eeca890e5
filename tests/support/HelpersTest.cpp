#include "support/Helpers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "tests/common/SilentServer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/TimerTicks.h"

TEST(AgentHelpers, FoldersAndSeparators) {
    EXPECT_EQ(GetFolderOf(QStringLiteral("/opt/Orvelle/Miruon")), QStringLiteral("/opt/Orvelle"));
    EXPECT_EQ(GetFolderOf(QStringLiteral("/opt/Orvelle/")), QStringLiteral("/opt/Orvelle"));
    EXPECT_EQ(GetFolderOf(QStringLiteral("Miruon")), QStringLiteral("Miruon"));
    EXPECT_EQ(GetFolderOf(QStringLiteral("/Miruon")), QString());
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/var/log")), QStringLiteral("/var/log/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/var/log/")), QStringLiteral("/var/log/"));
    EXPECT_EQ(AddTrailingBackslash(QString()), QString());
}

TEST(AgentHelpers, FileVersionOfTheBuiltAgent) {
    EXPECT_EQ(GetFileVersionText(QStringLiteral(MIRUON_PATH)),
              QStringLiteral(PROJECT_VERSION_TEXT));
    testenv::writeFile(testenv::root() + QStringLiteral("/plain.txt"), "no version here");
    EXPECT_EQ(GetFileVersionText(testenv::root() + QStringLiteral("/plain.txt")), QString());
    EXPECT_EQ(GetFileVersionText(testenv::root() + QStringLiteral("/missing")), QString());
    EXPECT_EQ(GetFileVersionText(QStringLiteral("/usr/bin/env")), QString())
        << "an ELF program without the record";
}

TEST(AgentHelpers, PumpMessagesKeepsTimersRunningForItsWholeTime) {
    testenv::TimerTicks ticks(20);
    QElapsedTimer elapsed;
    elapsed.start();
    PumpMessages(500);
    EXPECT_GE(elapsed.elapsed(), 450);
    EXPECT_GE(ticks.count(), 10);
}

TEST(AgentHelpers, AVersionFileRequestEndsWithinItsTimeLimit) {
    const testenv::SilentServer silent;
    qputenv("MIRUON_SERVICE_BASE_URL", QByteArray::fromStdString(silent.url("")));
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(IsVersionFileReachable(700));
    EXPECT_GE(took.elapsed(), 690);
    EXPECT_LT(took.elapsed(), 1000);
    qunsetenv("MIRUON_SERVICE_BASE_URL");
}
