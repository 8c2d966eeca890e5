#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>

#include <QProcess>
#include <stdexcept>
#include <string>

#include "platform/files/UniqueFd.h"
#include "platform/net/Network.h"
#include "tests/common/EventWait.h"

using platform::UniqueFd;

namespace {

// hasNetworkConnection() as a program inside the network namespace of process `pid` sees it.
bool connectedInNamespaceOf(qint64 pid) {
    const UniqueFd own(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
    const std::string theirsPath = "/proc/" + std::to_string(pid) + "/ns/net";
    const UniqueFd theirs(::open(theirsPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!own.valid() || !theirs.valid() || ::setns(theirs.get(), CLONE_NEWNET) != 0)
        throw std::runtime_error("cannot enter the namespace of " + theirsPath);
    const bool connected = platform::hasNetworkConnection();
    ::setns(own.get(), CLONE_NEWNET);
    return connected;
}

ino_t namespaceOf(const std::string& process) {
    struct stat status {};
    ::stat(("/proc/" + process + "/ns/net").c_str(), &status);
    return status.st_ino;
}

QString nextLine(QProcess& process) {
    while (!process.canReadLine() && process.waitForReadyRead(10000)) {
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

TEST(NetnsRun, RunsTheCommandOfflineAndBringsTheInterfaceUpAndDownOnRequest) {
    QProcess helper;
    helper.start(QStringLiteral(NETNS_RUN), {QStringLiteral("sleep"), QStringLiteral("60")});
    ASSERT_TRUE(helper.waitForStarted(10000));
    const QString started = nextLine(helper);
    if (started.isEmpty() && helper.waitForFinished(10000) && helper.exitCode() == 77)
        GTEST_SKIP() << helper.readAllStandardError().toStdString();
    ASSERT_TRUE(started.startsWith(QStringLiteral("started "))) << started.toStdString();
    const qint64 command = started.mid(8).toLongLong();

    EXPECT_NE(namespaceOf(std::to_string(command)), namespaceOf("thread-self"));
    EXPECT_FALSE(connectedInNamespaceOf(command)) << "only loopback";
    helper.write("up\n");
    EXPECT_EQ(nextLine(helper), QStringLiteral("up"));
    // The kernel marks the link running a moment after it is up (its link watch is deferred,
    // more so on a busy machine).
    EXPECT_TRUE(testenv::waitUntil([&] { return connectedInNamespaceOf(command); }, 5000));
    helper.write("down\n");
    EXPECT_EQ(nextLine(helper), QStringLiteral("down"));
    EXPECT_TRUE(testenv::waitUntil([&] { return !connectedInNamespaceOf(command); }, 5000));
    helper.write("sideways\n");
    EXPECT_TRUE(nextLine(helper).startsWith(QStringLiteral("error "))) << "an unknown word";

    // A signal to the helper ends the command, and the helper with its status.
    ::kill(pid_t(helper.processId()), SIGTERM);
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitCode(), 128 + SIGTERM);
    EXPECT_NE(::kill(pid_t(command), 0), 0) << "the command outlived the helper";
}

}  // namespace
