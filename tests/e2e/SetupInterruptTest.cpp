// An update killed at seeded moments (SIGKILL: nothing of the setup program runs after it)
// leaves either the previous version or the new one, each whole, and the next run completes.

#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "platform/registry/Registry.h"
#include "setup/install/InstallLayout.h"
#include "tests/common/TestEnvironment.h"
#include "tests/setup/SetupFixture.h"

namespace {

constexpr int kKillPoints = 20;
constexpr quint32 kSeed = 23;
constexpr int kDataFiles = 16;
const QByteArray kViewerLog = "the viewer's log, which every version keeps\n";

class InterruptedUpdate : public testing::Test {
protected:
    void SetUp() override {
        layout = setup::InstallLayout::current();
        const QString folder = testenv::root() + QStringLiteral("/setups");
        for (int version : {1, 2}) {
            setups[version] = folder + QStringLiteral("/v%1/MiruonSetup").arg(version);
            testsetup::makeTestSetupProgram(setups[version], version, kDataFiles);
            const QString tree = folder + QStringLiteral("/tree%1").arg(version);
            testsetup::makeTestTree(tree, version, kDataFiles);
            trees[version] = testsetup::snapshot(tree);
            trees[version][QStringLiteral("MiruonSetup")] = testsetup::snapshot(
                QFileInfo(setups[version]).path())[QStringLiteral("MiruonSetup")];
        }
    }

    // Runs a setup program to its end; how long it took in milliseconds.
    qint64 install(int version) {
        QElapsedTimer timer;
        timer.start();
        const testsetup::Run run = testsetup::run(setups[version], {QStringLiteral("/S")});
        EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
        return timer.elapsed();
    }

    // The version whose tree is installed whole, beside the member's log; 0 for anything else.
    int installedVersion() const {
        auto tree = testsetup::snapshot(layout.appPath);
        if (testenv::readFile(layout.appPath + QStringLiteral("/Log/mrcad.log")) != kViewerLog)
            return 0;
        tree.erase(QStringLiteral("Log"));
        tree.erase(QStringLiteral("Log/mrcad.log"));
        for (int version : {1, 2}) {
            if (tree == trees.at(version))
                return version;
        }
        return 0;
    }

    // What the installed tree has that neither version has, or lacks, for the failure's message.
    std::string treeDifference() const {
        auto tree = testsetup::snapshot(layout.appPath);
        tree.erase(QStringLiteral("Log"));
        tree.erase(QStringLiteral("Log/mrcad.log"));
        QStringList differs;
        for (const auto& [path, bytes] : tree)
            if (trees.at(1).count(path) == 0 && trees.at(2).count(path) == 0)
                differs << QStringLiteral("+") + path;
            else if (trees.at(1).count(path) && trees.at(2).count(path) &&
                     bytes != trees.at(1).at(path) && bytes != trees.at(2).at(path))
                differs << QStringLiteral("~") + path;
        for (const auto& [path, bytes] : trees.at(1))
            if (tree.count(path) == 0)
                differs << QStringLiteral("-") + path;
        return differs.join(u' ').toStdString();
    }

    setup::InstallLayout layout;
    std::map<int, QString> setups;
    std::map<int, std::map<QString, QByteArray>> trees;
};

TEST_F(InterruptedUpdate, KilledAtAnyPointItLeavesOneVersionWhole) {
    install(1);
    testenv::writeFile(layout.appPath + QStringLiteral("/Log/mrcad.log"), kViewerLog);
    // A whole update of the same size, to spread the kills over.
    const qint64 duration = std::max(install(1), install(1));
    ASSERT_EQ(installedVersion(), 1);

    // Each point updates to the version that is not installed, so every kill hits an update.
    QRandomGenerator random(kSeed);
    int kept = 0;
    int switched = 0;
    for (int point = 0; point < kKillPoints; ++point) {
        const int from = installedVersion();
        const int to = 3 - from;
        const int delayUs = int(random.bounded(duration * 1100));  // up to 110 % of a run
        SCOPED_TRACE(QStringLiteral("update to %1 killed after %2 ms")
                         .arg(to)
                         .arg(delayUs / 1000.0)
                         .toStdString());
        QProcess update;
        update.start(setups[to], {QStringLiteral("/S")});
        ASSERT_TRUE(update.waitForStarted());
        QThread::usleep(unsigned(delayUs));
        ::kill(pid_t(update.processId()), SIGKILL);
        update.waitForFinished();

        const int version = installedVersion();
        ASSERT_NE(version, 0) << "a mix of versions after the kill: " << treeDifference();
        ++(version == from ? kept : switched);
        platform::RegKey key;
        EXPECT_EQ(key.open(QStringLiteral("Software\\Orvelle\\Miruon"), platform::KEY_READ),
                  platform::ERROR_SUCCESS);
    }
    RecordProperty("previous_version_kept", kept);
    RecordProperty("new_version_whole", switched);
    // The points fell both before and after the switch, or they showed little.
    EXPECT_GT(kept, 0);
    EXPECT_GT(switched, 0);

    // The next run clears what the killed ones left and completes.
    install(3 - installedVersion());
    install(2);
    EXPECT_EQ(installedVersion(), 2);
    EXPECT_FALSE(QFileInfo::exists(layout.staging));
    EXPECT_FALSE(QFileInfo::exists(layout.previous));
    EXPECT_EQ(testsetup::agentStarts().last(), QStringLiteral("1.0.0.2 0"));
}

}  // namespace
