// Installing and updating in this process, with test payloads: what is in place afterwards,
// what an update keeps, and that a failed update leaves the previous tree live.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/ipc/NamedMutex.h"
#include "platform/registry/AutostartEntry.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/Registry.h"
#include "platform/trust/SignatureBlock.h"
#include "platform/trust/SigningKey.h"
#include "setup/install/Installer.h"
#include "setup/install/TreeSwitch.h"
#include "setup/payload/PayloadArchive.h"
#include "tests/common/TestEnvironment.h"
#include "tests/setup/SetupFixture.h"

using namespace platform;

namespace {

class Install : public testing::Test {
protected:
    void SetUp() override {
        layout = setup::InstallLayout::current();
        programs = testenv::root() + QStringLiteral("/setups");
        QDir().mkpath(programs);
    }

    setup::SetupOutcome install(int version) {
        const QString program = programs + QStringLiteral("/v%1").arg(version);
        if (!QFileInfo::exists(program))
            testsetup::makeTestSetupProgram(program, version);
        return installFrom(program);
    }

    setup::SetupOutcome installFrom(const QString& program) {
        const auto image = setup::SetupImage::load(program, testsetup::buildPublisher());
        setup::Installer installer(image, layout);
        return installer.install();
    }

    // The tree of a version as the installation holds it: the payload and the setup program.
    std::map<QString, QByteArray> expectedTree(int version) {
        const QString tree = programs + QStringLiteral("/tree%1").arg(version);
        testsetup::makeTestTree(tree, version);
        auto entries = testsetup::snapshot(tree);
        entries[QStringLiteral("MiruonSetup")] =
            testsetup::snapshot(programs)[QStringLiteral("v%1").arg(version)];
        return entries;
    }

    setup::InstallLayout layout;
    QString programs;
};

TEST_F(Install, AnUpdateReplacesTheTreeAndKeepsTheMembersSettingsAndLogs) {
    ASSERT_TRUE(install(1).ok);
    EXPECT_EQ(testsetup::snapshot(layout.appPath), expectedTree(1));
    EXPECT_TRUE(QFileInfo::exists(layout.applications + QStringLiteral("/orvelle-old.desktop")));

    // What the member did meanwhile: signed in, logged, switched start at log-in off (the agent
    // then removes its Run value), moved the logs.
    const QString logs = testenv::root() + QStringLiteral("/my-logs");
    QDir().mkpath(logs);
    testenv::writeFile(logs + QStringLiteral("/App.log"), "a line\n");
    testenv::writeFile(layout.appPath + QStringLiteral("/Log/mrcad.log"), "viewer line\n");
    RegKey key;
    ASSERT_EQ(key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    key.setText(QStringLiteral("Mobile"), QStringLiteral("01012345678"));
    key.setText(QStringLiteral("Password"), QStringLiteral("cipher"));
    key.setDword(QStringLiteral("AutoStart"), 0);
    key.setText(QStringLiteral("LogPath"), logs);
    RegKey run;
    ASSERT_EQ(run.open(QString::fromLatin1(kRunKeyPath), KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(run.deleteValue(QStringLiteral("미르온")), ERROR_SUCCESS);

    const setup::SetupOutcome outcome = install(2);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QLatin1String("Your settings and logs are kept")));
    auto expected = expectedTree(2);
    expected[QStringLiteral("Log")] = "/";
    expected[QStringLiteral("Log/mrcad.log")] =
        QCryptographicHash::hash("viewer line\n", QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(testsetup::snapshot(layout.appPath), expected);
    EXPECT_FALSE(QFileInfo::exists(layout.staging));
    EXPECT_FALSE(QFileInfo::exists(layout.previous));

    const QString settings = QStringLiteral("Software\\Orvelle\\Miruon");
    EXPECT_EQ(testsetup::registryText(settings, QStringLiteral("Mobile")),
              QStringLiteral("01012345678"));
    EXPECT_EQ(testsetup::registryText(settings, QStringLiteral("Password")),
              QStringLiteral("cipher"));
    EXPECT_EQ(testsetup::registryText(settings, QStringLiteral("LogPath")), logs);
    EXPECT_EQ(testsetup::registryText(settings, QStringLiteral("AppPath")), layout.appPath);
    EXPECT_EQ(testsetup::registryText(QString::fromLatin1(kRunKeyPath), QStringLiteral("미르온")),
              QStringLiteral("<no value>"));
    EXPECT_EQ(testenv::readFile(logs + QStringLiteral("/App.log")), "a line\n");
    EXPECT_TRUE(testenv::readFile(logs + QStringLiteral("/MiruonSetup.log"))
                    .contains("Installed Miruon 1.0.0.2"));
    // The entry version 2 dropped is gone, the one it has is its own.
    EXPECT_FALSE(QFileInfo::exists(layout.applications + QStringLiteral("/orvelle-old.desktop")));
    EXPECT_TRUE(testenv::readFile(layout.applications + QStringLiteral("/orvelle-miruon.desktop"))
                    .contains("X-Test-Version=2"));
}

TEST_F(Install, AProgramOfAnotherPublisherIsRefusedAndTheOldTreeStays) {
    ASSERT_TRUE(install(1).ok);
    const auto before = testsetup::snapshot(layout.dataHome);

    const QString tree = programs + QStringLiteral("/foreign");
    testsetup::makeTestTree(tree, 2);
    const auto otherKey = trust::SigningKey::generate();
    QFile::remove(tree + QStringLiteral("/reg"));
    const QByteArray agent = testenv::readFile(QStringLiteral(TEST_AGENT_V2));
    const QByteArray unsignedAgent =
        agent.left(agent.size() - trust::kBlockFixedSize - testsetup::buildPublisher().name.size());
    testenv::writeFile(tree + QStringLiteral("/reg"),
                       unsignedAgent + trust::makeSignatureBlock(
                                           unsignedAgent, QStringLiteral("Orvelle"), otherKey));
    QFile::setPermissions(tree + QStringLiteral("/reg"), QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    const auto archive =
        setup::makePayloadArchive({{QStringLiteral("Miruon"), tree + QStringLiteral("/Miruon")},
                                   {QStringLiteral("reg"), tree + QStringLiteral("/reg")}},
                                  &error);
    ASSERT_TRUE(archive);
    testsetup::makeSetupProgram(programs + QStringLiteral("/foreign-setup"), *archive);

    const setup::SetupOutcome outcome = installFrom(programs + QStringLiteral("/foreign-setup"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(
        outcome.message.contains(QLatin1String("The program reg in the setup program is "
                                               "not signed by Orvelle")))
        << outcome.message.toStdString();
    EXPECT_EQ(testsetup::snapshot(layout.dataHome), before);
}

// A signed payload that carries the name of the member's log folder, as a file, a folder or a
// link: nothing is installed, and the logs stay where and as they were.
TEST_F(Install, APayloadThatCarriesTheMembersLogFolderIsRefusedAndTheLogsStay) {
    ASSERT_TRUE(install(1).ok);
    testenv::writeFile(layout.appPath + QStringLiteral("/Log/mrcad.log"), "viewer line\n");
    const auto before = testsetup::snapshot(layout.appPath);

    const QString tree = programs + QStringLiteral("/tree-with-log");
    testsetup::makeTestTree(tree, 2);
    const struct {
        const char* shape;
        std::vector<testsetup::RawEntry> entries;
    } cases[] = {
        {"a file", {{QStringLiteral("Log"), AE_IFREG, "not a folder"}}},
        {"a folder", {{QStringLiteral("Log/mrcad.log"), AE_IFREG, "the publisher's line\n"}}},
        {"a link", {{QStringLiteral("Log"), AE_IFLNK, "share"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        std::vector<testsetup::RawEntry> entries = testsetup::treeEntries(tree);
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        const QString program = programs + QStringLiteral("/with-log");
        testsetup::makeSetupProgram(program, testsetup::rawArchive(entries));
        const setup::SetupOutcome outcome = installFrom(program);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(
            QLatin1String("refused because it carries \"Log\", the name of the folder that "
                          "holds your logs")))
            << outcome.message.toStdString();
        EXPECT_EQ(testsetup::snapshot(layout.appPath), before);
        EXPECT_FALSE(QFileInfo::exists(layout.staging));
    }
}

// A log folder the member moved elsewhere and linked stays linked through an update.
TEST_F(Install, AnUpdateKeepsALogFolderTheMemberLinkedElsewhere) {
    ASSERT_TRUE(install(1).ok);
    const QString elsewhere = testenv::root() + QStringLiteral("/viewer-logs");
    testenv::writeFile(elsewhere + QStringLiteral("/mrcad.log"), "viewer line\n");
    ASSERT_TRUE(QFile::link(elsewhere, layout.appPath + QStringLiteral("/Log")));

    ASSERT_TRUE(install(2).ok);
    EXPECT_EQ(QFileInfo(layout.appPath + QStringLiteral("/Log")).symLinkTarget(), elsewhere);
    EXPECT_EQ(testenv::readFile(elsewhere + QStringLiteral("/mrcad.log")), "viewer line\n");
}

// The registry is written after the switch; when it cannot be, the switch is undone.
TEST_F(Install, AFailureAfterTheSwitchPutsThePreviousStateBack) {
    // A first installation leaves nothing behind.
    testenv::writeFile(hiveFilePath(), "not a registry file\n");
    setup::SetupOutcome outcome = install(1);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(hiveFilePath())) << outcome.message.toStdString();
    EXPECT_TRUE(testsetup::snapshot(layout.dataHome).empty());

    // An update leaves the previous version live.
    QFile::remove(hiveFilePath());
    ASSERT_TRUE(install(1).ok);
    const auto before = testsetup::snapshot(layout.dataHome);
    const QByteArray hive = testenv::readFile(hiveFilePath());
    testenv::writeFile(hiveFilePath(), "not a registry file\n");
    outcome = install(2);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(testsetup::snapshot(layout.dataHome), before);
    EXPECT_EQ(testsetup::snapshot(layout.appPath), expectedTree(1));
}

TEST_F(Install, OneSetupAtATime) {
    const NamedMutex other(QStringLiteral("MiruonSetup"));
    ASSERT_TRUE(other.owned());
    const setup::SetupOutcome outcome = install(1);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(QLatin1String("Another Miruon setup is running")));
    EXPECT_FALSE(QFileInfo::exists(layout.appPath));
}

// The member's log folder inside the live tree stays with the live path through every switch,
// and one that a killed run left beside it comes back.
TEST(TreeSwitch, TheMembersFolderStaysLiveThroughSwitchesAndKills) {
    const QString base = testenv::root() + QStringLiteral("/switch");
    const QString live = base + QStringLiteral("/live");
    const QString staging = base + QStringLiteral("/staging");
    const QString previous = base + QStringLiteral("/previous");
    const QStringList kept = {QStringLiteral("Log")};
    const QString log = live + QStringLiteral("/Log/mrcad.log");
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchange" : "two renames");
        QDir(base).removeRecursively();
        testenv::writeFile(live + QStringLiteral("/Miruon"), "old");
        testenv::writeFile(log, "a line\n");
        testenv::writeFile(staging + QStringLiteral("/Miruon"), "new");

        setup::TreeSwitch trees(live, staging, previous, kept, exchange);
        ASSERT_TRUE(trees.switchOver());
        EXPECT_EQ(testenv::readFile(live + QStringLiteral("/Miruon")), "new");
        EXPECT_EQ(testenv::readFile(log), "a line\n");
        ASSERT_TRUE(trees.switchBack());
        EXPECT_EQ(testenv::readFile(live + QStringLiteral("/Miruon")), "old");
        EXPECT_EQ(testenv::readFile(log), "a line\n");
        EXPECT_EQ(testenv::readFile(staging + QStringLiteral("/Miruon")), "new");
    }

    // Died after the switch, before the folder followed: it is beside the new tree.
    QDir(base).removeRecursively();
    testenv::writeFile(live + QStringLiteral("/Miruon"), "new");
    testenv::writeFile(staging + QStringLiteral("/Log/mrcad.log"), "a line\n");
    ASSERT_TRUE(setup::TreeSwitch(live, staging, previous, kept).recover());
    EXPECT_EQ(testenv::readFile(log), "a line\n");
    EXPECT_FALSE(QFileInfo::exists(staging));

    // Without an exchange in one step, the old tree goes aside first; a run that dies between
    // the two renames has its live tree put back by the next one, the member's folder with it.
    QDir(base).removeRecursively();
    testenv::writeFile(previous + QStringLiteral("/Miruon"), "old");
    testenv::writeFile(previous + QStringLiteral("/Log/mrcad.log"), "a line\n");
    testenv::writeFile(staging + QStringLiteral("/Miruon"), "new");
    ASSERT_TRUE(setup::TreeSwitch(live, staging, previous, kept, false).recover());
    EXPECT_EQ(testenv::readFile(live + QStringLiteral("/Miruon")), "old");
    EXPECT_EQ(testenv::readFile(log), "a line\n");
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_FALSE(QFileInfo::exists(previous));
}

}  // namespace
