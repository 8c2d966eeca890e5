/*
 * Runs the task scheduler against a test's own D-Bus session bus, where a fake systemd user
 * manager answers instead of a real one. The fixture owns the bus; a test puts a manager on it,
 * waits for isReady() and then asks the scheduler whether a manager runs or to start a task. The
 * manager's call list shows what was asked of it, and a file that the unit's program appends to
 * shows whether anything was started.
 */
#include "platform/scheduler/TaskScheduler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <memory>

#include "platform/scheduler/UnitName.h"
#include "tests/common/EventWait.h"
#include "tests/common/SessionBus.h"
#include "tests/common/TestEnvironment.h"

using namespace platform;

namespace {

const QString kTask = QStringLiteral("Patchwell-{23C46D71-E6F1-4E3D-98F1-706B65EF9765}");
const QString kUnit = taskUnitName(kTask);

// The kernel cuts comm to 15 characters and ends it with a newline, which trimmed() removes. The
// caller's name in the fake manager's call list is compared with this form, not with the full file
// name.
QString ownProgramName() {
    return QString::fromUtf8(testenv::readFile(QStringLiteral("/proc/self/comm"))).trimmed();
}

class TaskSchedulerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start"; }
    // Qt hands back the existing connection when a name is already in use. That lets repeated
    // scheduler() calls share one, but without this step the next test would get the connection to
    // this test's bus.
    void TearDown() override { QDBusConnection::disconnectFromBus(kConnection); }

    TaskScheduler scheduler() const {
        return TaskScheduler(QDBusConnection::connectToBus(bus.address(), kConnection));
    }

    // A program for the unit to start, which notes each start.
    QString unitProgram() const {
        const QString program = testenv::root() + QStringLiteral("/unit-program");
        // Appending with >> makes a second start visible as a second line, which the comparison
        // with a single "user-manager" line would catch.
        testenv::writeFile(program,
                           QStringLiteral("#!/bin/sh\necho \"$ORVELLE_STARTED_BY\" >> '%1'\n")
                               .arg(startsFile)
                               .toUtf8());
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        return program;
    }

    const QString kConnection = QStringLiteral("scheduler-test");
    const QString startsFile = testenv::root() + QStringLiteral("/unit-starts");
    testenv::SessionBus bus;
};

}  // namespace

TEST(UnitName, TaskNamesAreEscapedAsSystemdEscapeDoes) {
    // A '-' is written \x2d because systemd escaping turns '/' into a plain '-'; the braces become
    // \x7b and \x7d.
    EXPECT_EQ(kUnit, QStringLiteral("Patchwell\\x2d\\x7b23C46D71\\x2dE6F1\\x2d4E3D\\x2d98F1\\x2d"
                                    "706B65EF9765\\x7d.service"));
    for (const QString& name : {kTask, QStringLiteral("a/b c"), QStringLiteral(".hidden.x"),
                                QStringLiteral("미르온:1_2\\3")}) {
        QProcess escape;
        escape.start(QStringLiteral("systemd-escape"), {QStringLiteral("--"), name});
        ASSERT_TRUE(escape.waitForFinished(10000));
        EXPECT_EQ(escapeUnitName(name), QString::fromUtf8(escape.readAllStandardOutput()).trimmed())
            << name.toStdString();
    }
}

TEST_F(TaskSchedulerTest, TheManagerCountsAsRunningWhileItStartsOrRuns) {
    const struct {
        const char* state;
        bool running;
    } cases[] = {{"initializing", true}, {"starting", true},  {"running", true}, {"degraded", true},
                 {"maintenance", false}, {"stopping", false}, {"offline", false}};
    for (const auto& c : cases) {
        testenv::FakeUserManager manager(bus, {}, QString::fromLatin1(c.state));
        ASSERT_TRUE(manager.isReady());
        EXPECT_EQ(scheduler().isRunning(), c.running) << c.state;
    }
}

TEST_F(TaskSchedulerTest, ATaskStartsItsUnitOnceThroughTheManager) {
    testenv::FakeUserManager manager(bus, {kUnit + u'=' + unitProgram()});
    ASSERT_TRUE(manager.isReady());
    EXPECT_TRUE(scheduler().isRunning());
    EXPECT_TRUE(scheduler().runTask(kTask));
    // The whole list is compared, so a second StartUnit fails the test, and so would an entry left
    // by the isRunning() query.
    EXPECT_EQ(
        manager.calls(),
        QStringList{QStringLiteral("StartUnit %1 replace from %2").arg(kUnit, ownProgramName())});
    // The unit's program makes the file before it writes its line.
    ASSERT_TRUE(testenv::waitUntil([&] { return !testenv::readFile(startsFile).isEmpty(); }));
    EXPECT_EQ(testenv::readFile(startsFile), "user-manager\n");
}

TEST_F(TaskSchedulerTest, AMissingUnitOrManagerFailsTheTask) {
    {
        testenv::FakeUserManager manager(bus, {QStringLiteral("other.service=") + unitProgram()});
        ASSERT_TRUE(manager.isReady());
        EXPECT_TRUE(scheduler().isRunning());
        EXPECT_FALSE(scheduler().runTask(kTask));
        // One recorded call shows that the request did reach the manager and that the failure is
        // its answer for an unknown unit.
        EXPECT_EQ(manager.calls().size(), 1);
    }
    EXPECT_FALSE(scheduler().isRunning()) << "no manager on the bus";
    EXPECT_FALSE(scheduler().runTask(kTask));

    // Nothing listens at this socket path, so the connection is never established and both calls
    // must fail on a dead connection.
    const TaskScheduler noBus(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + testenv::root() + QStringLiteral("/no-bus"),
        QStringLiteral("no-bus")));
    EXPECT_FALSE(noBus.isRunning());
    EXPECT_FALSE(noBus.runTask(kTask));
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
    EXPECT_FALSE(QFile::exists(startsFile));
}

TEST_F(TaskSchedulerTest, SystemctlAsksTheSameManagerForTheUnit) {
    testenv::FakeUserManager manager(bus, {});
    ASSERT_TRUE(manager.isReady());
    // The static function is given no connection, so the address of the test's bus is passed on
    // through the environment.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    EXPECT_TRUE(TaskScheduler::startTaskWithSystemctl(kTask));
    // The request may be recorded after the call has returned, hence the wait before the list is
    // compared.
    EXPECT_TRUE(testenv::waitUntil([&] { return !manager.calls().isEmpty(); }));
    EXPECT_EQ(manager.calls(),
              QStringList{QStringLiteral("StartUnit %1 replace from systemctl").arg(kUnit)});
}
