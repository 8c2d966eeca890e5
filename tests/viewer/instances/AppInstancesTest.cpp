// The instance service between real processes: the peers are other instances of the program.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QStringDecoder>

#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"
#include "tests/platform/PeerProcess.h"
#include "viewer/instances/AppInstances.h"

namespace {

const QString kMainWindowClass = QStringLiteral("TfrmMiruonCAD");

std::unique_ptr<PeerProcess> startPeer(const QStringList& arguments) {
    return std::make_unique<PeerProcess>(arguments, QStringLiteral(VIEWER_PEER));
}

// The text of a "copy FROM KIND HEX" line as "FROM KIND TEXT", the bytes read as UTF-16LE.
QString copyText(const QString& line) {
    const QStringList fields = line.split(u' ');
    if (fields.size() != 4 || fields[0] != QLatin1String("copy"))
        return QStringLiteral("unexpected: ") + line;
    const QString text =
        QStringDecoder(QStringDecoder::Utf16LE)(QByteArray::fromHex(fields[3].toLatin1()));
    return fields[1] + u' ' + fields[2] + u' ' + text;
}

// This process as a later instance of a first one that runs as the peer with `arguments`.
class LaterInstance : public ::testing::Test {
protected:
    void startAfter(const QStringList& arguments) {
        first = startPeer(arguments);
        ASSERT_EQ(first->nextLine(), QStringLiteral("first"));
        ASSERT_FALSE(instances.CheckInstance(1));
    }

    std::unique_ptr<PeerProcess> first;
    AppInstances instances{QStringLiteral("mrcad")};
};

}  // namespace

TEST(CmdLineParams, EveryParameterEndsInCrLfAndTheReceiverSplitsAtAnyBreak) {
    EXPECT_EQ(CmdLineParamsText({QStringLiteral("/a b.dxf"), QStringLiteral("c")}),
              QStringLiteral("/a b.dxf\r\nc\r\n"));
    EXPECT_EQ(CmdLineParamsText({}), QString());
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("a\r\n"), {QStringLiteral("a")}},
        {QStringLiteral("/a b.dxf\r\n한글.dxf\r\n"),
         {QStringLiteral("/a b.dxf"), QStringLiteral("한글.dxf")}},
        {QStringLiteral("a\rb\nc"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("a\n\r\nb\n"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("\r\n"), {QString()}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCmdLineParams(c.text), c.lines) << c.text.toStdString();
}

TEST(AppInstances, OnlyTheFirstRegisteredInstanceRuns) {
    const auto first = startPeer({QStringLiteral("instance")});
    ASSERT_EQ(first->nextLine(), QStringLiteral("first"));

    AppInstances instances(QStringLiteral("mrcad"));
    EXPECT_FALSE(instances.CheckInstance(1));
    const std::vector<InstanceEntry> registered = instances.instances();
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].pid, pid_t(first->process().processId()));
    EXPECT_EQ(registered[1], (InstanceEntry{::getpid(), instances.applicationWindow()}));

    EXPECT_EQ(startPeer({QStringLiteral("instance")})->nextLine(), QStringLiteral("second"));
    EXPECT_EQ(AppInstances(QStringLiteral("other")).CheckInstance(1), true)
        << "another program's instances are its own";
}

TEST(AppInstances, AnInstanceThatEndsLeavesTheList) {
    {
        AppInstances earlier(QStringLiteral("mrcad"));
        ASSERT_TRUE(earlier.CheckInstance(1));
    }
    const auto next = startPeer({QStringLiteral("instance")});
    EXPECT_EQ(next->nextLine(), QStringLiteral("first"));
}

TEST(AppInstances, AKilledInstanceDoesNotBlockLaterStarts) {
    const auto crashed = startPeer({QStringLiteral("instance")});
    ASSERT_EQ(crashed->nextLine(), QStringLiteral("first"));
    ::kill(pid_t(crashed->process().processId()), SIGKILL);
    crashed->process().waitForFinished();

    AppInstances instances(QStringLiteral("mrcad"));
    EXPECT_TRUE(instances.CheckInstance(1));
    EXPECT_EQ(instances.instances(),
              (std::vector<InstanceEntry>{{::getpid(), instances.applicationWindow()}}));
}

TEST(AppInstances, StartsAtTheSameMomentAgreeOnOneFirst) {
    std::vector<std::unique_ptr<PeerProcess>> starts;
    for (int i = 0; i < 8; ++i)
        starts.push_back(startPeer({QStringLiteral("instance")}));
    int firsts = 0;
    for (const auto& start : starts) {
        const QString answer = start->nextLine();
        ASSERT_TRUE(answer == QLatin1String("first") || answer == QLatin1String("second"));
        firsts += answer == QLatin1String("first");
    }
    EXPECT_EQ(firsts, 1);
}

TEST_F(LaterInstance, NotifiesRaisesAndHandsItsParametersToTheFirst) {
    startAfter({QStringLiteral("instance"), kMainWindowClass});
    // A window of the same class in a process that never registered is not an instance's.
    const auto stranger = startPeer({QStringLiteral("serve"), kMainWindowClass});
    instances.UserNotify(1);
    EXPECT_EQ(first->nextLine(), QStringLiteral("notify 3 1"));
    EXPECT_TRUE(instances.SwitchTo(0));
    EXPECT_EQ(first->nextLine(), QStringLiteral("switchto"));
    EXPECT_FALSE(instances.SwitchTo(2));

    const QStringList parameters = {QStringLiteral("/home/m/a b.dxf"),
                                    QStringLiteral("/home/m/한글.dxf"), QStringLiteral("c")};
    EXPECT_EQ(instances.SendCmdLineParams(QStringLiteral("tfrmmiruoncad"), 0, parameters), 1);
    EXPECT_EQ(copyText(first->nextLine()),
              QStringLiteral("00000000 1 /home/m/a b.dxf\r\n/home/m/한글.dxf\r\nc\r\n"));
    EXPECT_EQ(stranger->nextLine(300), QString());

    bool notifiedItself = false;
    QObject::connect(&instances, &AppInstances::messageReceived,
                     [&](quint64 w, qint64 l) { notifiedItself = w == 3 && l == 1; });
    EXPECT_TRUE(testenv::waitUntil([&] { return notifiedItself; }))
        << "every registered instance is notified, the sender too";
}

TEST_F(LaterInstance, WaitsForAFirstInstanceStillMakingItsWindow) {
    startAfter({QStringLiteral("instance"), kMainWindowClass, QStringLiteral("700")});

    QElapsedTimer took;
    took.start();
    EXPECT_EQ(instances.SendCmdLineParams(kMainWindowClass, 0, {QStringLiteral("/d/a.dxf")}), 1);
    EXPECT_GE(took.elapsed(), 500);
    EXPECT_EQ(copyText(first->nextLine()), QStringLiteral("00000000 1 /d/a.dxf\r\n"));
}

TEST_F(LaterInstance, GivesUpTheHandOverWhenNoWindowComes) {
    startAfter({QStringLiteral("instance")});
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(instances.SendCmdLineParams(kMainWindowClass, 0, {QStringLiteral("/d/a.dxf")}), 0);
    EXPECT_GE(took.elapsed(), AppInstances::kWindowWaitMs);
    EXPECT_LT(took.elapsed(), AppInstances::kWindowWaitMs + 2000);
}
