// The built MiruonSetup on an account of the test's own: what a silent install puts in place,
// the agent started from its entries, what an uninstall leaves, and the setup programs and
// disks that must change nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include "platform/files/FileVersion.h"
#include "platform/ipc/IpcClient.h"
#include "platform/registry/AutostartEntry.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/Registry.h"
#include "platform/trust/ProgramVerifier.h"
#include "platform/trust/SignatureBlock.h"
#include "platform/trust/SigningKey.h"
#include "setup/install/InstallLayout.h"
#include "setup/payload/PayloadTrailer.h"
#include "tests/common/EventWait.h"
#include "tests/common/RunningPrograms.h"
#include "tests/common/SessionBus.h"
#include "tests/common/TestEnvironment.h"
#include "tests/devserver/DevServerProcess.h"
#include "tests/e2e/PrivateMount.h"
#include "tests/setup/SetupFixture.h"

using namespace platform;

namespace {

const QString kSetup = QStringLiteral(OUTPUT_DIR "/MiruonSetup");
const QString kUnitName = QStringLiteral(
    "Patchwell\\x2d\\x7b23C46D71\\x2dE6F1\\x2d4E3D\\x2d98F1\\x2d706B65EF9765\\x7d.service");

QString home() {
    return QString::fromLocal8Bit(qgetenv("HOME"));
}

unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

using testenv::endProgram;
using testenv::runningProgram;

// Every file below the member's home folder, as paths below it.
QStringList filesAtHome() {
    QStringList files;
    QDirIterator it(home(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(home()).relativeFilePath(it.next());
    files.sort();
    return files;
}

class SetupProgram : public testing::Test {
protected:
    void SetUp() override {
        layout = setup::InstallLayout::current();
        agent = layout.program(QStringLiteral("Miruon"));
        // The server publishes the version installed, so the agent stays.
        server.writeDataFile(QStringLiteral("media/install/miruon/version.ini"),
                             PROJECT_VERSION_TEXT "\n");
        ASSERT_TRUE(server.start());
        environment = bus.environmentFor(QProcessEnvironment::systemEnvironment());
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"),
                           QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void TearDown() override { endProgram(agent); }

    testsetup::Run setupProgram(const QStringList& arguments, const QString& program = kSetup) {
        return testsetup::run(program, arguments, environment);
    }

    void installSilently() {
        const testsetup::Run run = setupProgram({QStringLiteral("/S")});
        ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
        ASSERT_TRUE(testenv::waitUntil([&] { return !runningProgram(agent).isEmpty(); }))
            << "the setup program started no agent";
    }

    QString logFolder() const { return layout.defaultLogPath; }

    QString agentLog() const {
        return QString::fromUtf8(testenv::readFile(
            QFileInfo(logFolder() + QStringLiteral("/App.log")).absoluteFilePath()));
    }

    testenv::SessionBus bus;
    testenv::FakeUserManager manager{bus, {}};
    testenv::DevServerProcess server;
    QProcessEnvironment environment;
    setup::InstallLayout layout;
    QString agent;
};

TEST_F(SetupProgram, ASilentInstallOnAnEmptyAccountPutsEverythingInPlace) {
    ASSERT_TRUE(manager.isReady());
    const testsetup::Run run = setupProgram({QStringLiteral("/S")});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    const QStringList said = run.output.trimmed().split(u'\n');
    ASSERT_EQ(said.size(), 2) << run.output.toStdString();
    EXPECT_EQ(said[0], QStringLiteral("MiruonSetup: Miruon %1 is installed in %2.")
                           .arg(QStringLiteral(PROJECT_VERSION_TEXT), layout.appPath));
    // The agent it started, by the number that ends it and no other.
    const QString started = said[1].section(u' ', -1);
    EXPECT_EQ(said[1], QStringLiteral("MiruonSetup: the agent runs as process ") + started);
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(started)).symLinkTarget(), agent);

    // The programs and the output folder's skin and shared files, as the build made them.
    const QString output = QStringLiteral(OUTPUT_DIR);
    QStringList programs;
    for (const QString& name : QDir(output).entryList(QDir::Files | QDir::Executable)) {
        if (name != QLatin1String("miruon-devserver"))
            programs << name;
    }
    EXPECT_TRUE(programs.contains(QStringLiteral("Miruon")));
    EXPECT_TRUE(programs.contains(QStringLiteral("MiruonSetup")));
    for (const QString& name : programs) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(testenv::readFile(layout.program(name)), testenv::readFile(output + u'/' + name));
    }
    for (const QString& folder : {QStringLiteral("share"), QStringLiteral("Skin")})
        EXPECT_EQ(testsetup::snapshot(layout.program(folder)),
                  testsetup::snapshot(output + u'/' + folder));

    const QString settings = QStringLiteral("Software\\Orvelle\\Miruon");
    const QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    const QString cache = QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME"));
    EXPECT_EQ(testsetup::registryText(settings, QStringLiteral("AppPath")), layout.appPath);
    EXPECT_EQ(testsetup::registryText(settings, QStringLiteral("LogPath")),
              state + QStringLiteral("/orvelle/Miruon"));
    EXPECT_EQ(testsetup::registryText(settings, QStringLiteral("TempPath")),
              cache + QStringLiteral("/orvelle/Miruon"));
    EXPECT_EQ(modeOf(state + QStringLiteral("/orvelle/Miruon")), 0700u);
    EXPECT_EQ(modeOf(cache + QStringLiteral("/orvelle/Miruon")), 0700u);
    EXPECT_EQ(testsetup::registryText(QString::fromLatin1(kRunKeyPath), QStringLiteral("미르온")),
              QStringLiteral("\"%1\" /AutoStart").arg(agent));

    const QString unit = layout.dataHome + QStringLiteral("/systemd/user/") + kUnitName;
    EXPECT_TRUE(testenv::readFile(unit).contains(
        QStringLiteral("\nExecStart=\"%1/Patchwell\"\n").arg(layout.appPath).toUtf8()));
    EXPECT_TRUE(manager.calls().contains(QStringLiteral("Reload from systemctl")))
        << manager.calls().join(u'\n').toStdString();

    const QString menuEntry = layout.applications + QStringLiteral("/orvelle-miruon.desktop");
    const QString autostart = autostartEntryPath(QStringLiteral("미르온"));
    EXPECT_TRUE(testenv::readFile(menuEntry).contains(("\nExec=" + agent + '\n').toUtf8()));
    EXPECT_TRUE(testenv::readFile(menuEntry).contains(
        ("\nExec=" + layout.program(QStringLiteral("MiruonSetup")) + " /Uninstall\n").toUtf8()));
    QStringList entries = {autostart};
    for (const QString& name : QDir(layout.applications).entryList({QStringLiteral("*.desktop")}))
        entries << layout.applications + u'/' + name;
    EXPECT_EQ(entries.size(), 1 + QDir(output + QStringLiteral("/share/applications"))
                                      .entryList({QStringLiteral("*.desktop")})
                                      .size());
    const testsetup::Run validate =
        testsetup::run(QStringLiteral("desktop-file-validate"), entries);
    EXPECT_EQ(validate.exitCode, 0) << validate.output.toStdString();
    EXPECT_TRUE(
        QFileInfo::exists(layout.icons + QStringLiteral("/hicolor/48x48/apps/orvelle-miruon.png")));
    // Every entry shows its icon in the menu: one the installation put in the icon theme.
    for (const QString& entry : entries) {
        SCOPED_TRACE(entry.toStdString());
        const QString text = QString::fromUtf8(testenv::readFile(entry));
        const qsizetype at = text.indexOf(QStringLiteral("\nIcon="));
        ASSERT_GE(at, 0);
        const QString icon = text.mid(at + 6, text.indexOf(u'\n', at + 1) - at - 6);
        QStringList found;
        QDirIterator files(layout.icons + QStringLiteral("/hicolor"), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            if (QFileInfo(files.next()).completeBaseName() == icon)
                found << files.filePath();
        EXPECT_FALSE(found.isEmpty()) << icon.toStdString();
    }
    // The viewer, when the build has it, is the desktop's handler of DXF drawings.
    if (QFileInfo::exists(output + QStringLiteral("/share/applications/mrcad.desktop")) &&
        !QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()) {
        const testsetup::Run mime = testsetup::run(
            QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("image/vnd.dxf")});
        EXPECT_TRUE(mime.output.contains(
            QStringLiteral("Default application for “image/vnd.dxf”: mrcad.desktop")))
            << mime.output.toStdString();
        EXPECT_TRUE(
            testenv::readFile(layout.applications + QStringLiteral("/mrcad.desktop"))
                .contains(
                    ("\nExec=" + layout.program(QStringLiteral("mrcad")) + " %f\n").toUtf8()));
    }
    EXPECT_TRUE(QFileInfo::exists(layout.icons + QStringLiteral("/hicolor/icon-theme.cache")));

    // When it is done it starts the agent, plainly.
    ASSERT_TRUE(testenv::waitUntil([&] { return !runningProgram(agent).isEmpty(); }));
    EXPECT_EQ(runningProgram(agent), QList<QStringList>{{agent}});
    EXPECT_TRUE(
        testenv::waitUntil([&] { return agentLog().contains(QStringLiteral(">> 미르온")); }));
}

// The update as the updater hands it over: the installed agent found a new version and ended,
// then the new setup program runs silently, installs and starts the new agent.
TEST_F(SetupProgram, AnUpdateStartsTheNewAgentAndKeepsSettingsAndLogs) {
    server.writeDataFile(QStringLiteral("media/install/miruon/version.ini"), "1.0.0.2\n");
    testsetup::Run run = setupProgram({QStringLiteral("/S")});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    ASSERT_TRUE(testenv::waitUntil([&] {
        return agentLog().contains(QStringLiteral("Auto Update: Version(1.0.0.2)"));
    })) << agentLog().toStdString();
    ASSERT_TRUE(testenv::waitUntil([&] { return runningProgram(agent).isEmpty(); }));
    RegKey key;
    ASSERT_EQ(key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    key.setText(QStringLiteral("Mobile"), QStringLiteral("01012345678"));
    const QString firstLog = agentLog();

    run = setupProgram({QStringLiteral("/S")}, QStringLiteral(NEXT_SETUP));
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    EXPECT_TRUE(run.output.contains(QLatin1String("Miruon 1.0.0.2 is installed")));
    FileVersionInfo info;
    ASSERT_TRUE(readFileVersion(agent, info));
    EXPECT_EQ(formatFileVersion(info), QStringLiteral("1.0.0.2"));
    ASSERT_TRUE(testenv::waitUntil([&] { return !runningProgram(agent).isEmpty(); }));
    EXPECT_TRUE(testenv::waitUntil([&] {
        return agentLog().contains(QStringLiteral("Version: Client(1.0.0.2), Server(1.0.0.2)"));
    })) << agentLog().toStdString();
    EXPECT_TRUE(agentLog().startsWith(firstLog));
    EXPECT_EQ(runningProgram(agent).size(), 1);
    EXPECT_EQ(testsetup::registryText(QStringLiteral("Software\\Orvelle\\Miruon"),
                                      QStringLiteral("Mobile")),
              QStringLiteral("01012345678"));
}

// gio launches a desktop entry as the desktop does.
TEST_F(SetupProgram, TheAgentStartsFromItsMenuEntryAndFromItsAutostartEntry) {
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "no gio to launch desktop entries";
    installSilently();
    endProgram(agent);
    const struct {
        QString entry;
        QStringList argv;
    } starts[] = {
        {layout.applications + QStringLiteral("/orvelle-miruon.desktop"), {agent}},
        {autostartEntryPath(QStringLiteral("미르온")), {agent, QStringLiteral("/AutoStart")}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.entry.toStdString());
        QFile::remove(logFolder() + QStringLiteral("/App.log"));
        const testsetup::Run launch = testsetup::run(
            QStringLiteral("gio"), {QStringLiteral("launch"), start.entry}, environment);
        ASSERT_EQ(launch.exitCode, 0) << launch.error.toStdString();
        ASSERT_TRUE(testenv::waitUntil([&] { return !runningProgram(agent).isEmpty(); }));
        EXPECT_EQ(runningProgram(agent), QList<QStringList>{start.argv});
        EXPECT_TRUE(testenv::waitUntil([&] {
            return agentLog().contains(QStringLiteral("Version: Client(%1), Server(%1)")
                                           .arg(QStringLiteral(PROJECT_VERSION_TEXT)));
        })) << agentLog().toStdString();
        endProgram(agent);
    }
}

TEST_F(SetupProgram, UninstallLeavesNothingButTheMembersSettings) {
    ASSERT_TRUE(manager.isReady());
    installSilently();
    ASSERT_TRUE(
        testenv::waitUntil([&] { return agentLog().contains(QStringLiteral(">> 미르온")); }));
    // The login window saves the settings it shows as it starts; the agent answers its relay
    // window's queries once that is done, and the member types after that.
    ASSERT_TRUE(testenv::waitUntil(
        [] { return !platform::findEndpoints(QStringLiteral("CMsgRelayWnd"), 1000).empty(); }));
    RegKey key;
    ASSERT_EQ(key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    key.setText(QStringLiteral("Mobile"), QStringLiteral("01012345678"));

    // The installed copy uninstalls, as the menu entry's action runs it; the agent ends first.
    testsetup::Run run = setupProgram({QStringLiteral("/Uninstall"), QStringLiteral("/S")},
                                      layout.program(QStringLiteral("MiruonSetup")));
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    EXPECT_TRUE(runningProgram(agent).isEmpty());
    const QString registry = QDir(home()).relativeFilePath(hiveFilePath());
    const QString logs = QDir(home()).relativeFilePath(QFileInfo(logFolder()).absoluteFilePath());
    EXPECT_EQ(filesAtHome(), QStringList({registry, registry + QStringLiteral(".lock"),
                                          logs + QStringLiteral("/App.log"),
                                          logs + QStringLiteral("/MiruonSetup.log")}));
    const QString settings = QStringLiteral("Software\\Orvelle\\Miruon");
    EXPECT_EQ(testsetup::registryText(settings, QStringLiteral("Mobile")),
              QStringLiteral("01012345678"));
    EXPECT_EQ(testsetup::registryText(settings, QStringLiteral("AppPath")),
              QStringLiteral("<no value>"));
    EXPECT_EQ(testsetup::registryText(QString::fromLatin1(kRunKeyPath), QStringLiteral("미르온")),
              QStringLiteral("<no value>"));
    EXPECT_EQ(manager.calls().count(QStringLiteral("Reload from systemctl")), 2);
    // The log says what went.
    const QString setupLog = QString::fromUtf8(
        testenv::readFile(QFileInfo(logFolder()).absoluteFilePath() + "/MiruonSetup.log"));
    const QString uninstalled = setupLog.split(u'\n', Qt::SkipEmptyParts).value(1);
    for (const QString& part :
         {QStringLiteral("Uninstall: ended the running agent; removed the start at log-in; "),
          QStringLiteral("removed the updater's task ") + layout.unitFile,
          QStringLiteral("menu entries and icons"),
          QStringLiteral("removed the programs from ") + layout.appPath,
          QStringLiteral("the settings and logs are kept")}) {
        EXPECT_TRUE(uninstalled.contains(part)) << part.toStdString() << " in\n"
                                                << setupLog.toStdString();
    }

    // Asked to, it takes the settings and logs too.
    run = setupProgram(
        {QStringLiteral("/Uninstall"), QStringLiteral("/RemoveSettings"), QStringLiteral("/S")});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    EXPECT_EQ(filesAtHome(), QStringList({registry, registry + QStringLiteral(".lock")}));
    EXPECT_EQ(testsetup::registryText(settings, QStringLiteral("Mobile")),
              QStringLiteral("<no key>"));
    EXPECT_EQ(testsetup::registryText(QStringLiteral("Software\\Orvelle"), QStringLiteral("x")),
              QStringLiteral("<no key>"));
}

// A setup program that is cut short, or whose payload changed and was signed anew, ends with a
// message and a non-zero exit code, and changes nothing of the installed suite.
TEST_F(SetupProgram, DamagedSetupProgramsChangeNothing) {
    installSilently();
    endProgram(agent);
    const QByteArray good = testenv::readFile(kSetup);
    const qsizetype blockSize = qFromLittleEndian<quint32>(good.constData() + good.size() - 12);
    const QByteArray signedBytes = good.left(good.size() - blockSize);
    QByteArray changed = signedBytes;
    const auto location = setup::parseTrailer(QByteArrayView(signedBytes).last(setup::kTrailerSize),
                                              quint64(signedBytes.size()));
    ASSERT_TRUE(location);
    changed[qsizetype(location->offset + location->size / 2)] ^= 0x01;

    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"cut short", good.left(good.size() * 2 / 3), "is damaged or incomplete"},
        {"payload changed", testsetup::signedWithBuildKey(changed),
         "their checksum does not match"},
    };
    const QString logFile =
        QFileInfo(logFolder() + QStringLiteral("/MiruonSetup.log")).absoluteFilePath();
    auto before = testsetup::snapshot(home());
    before.erase(QDir(home()).relativeFilePath(logFile));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString program = testenv::root() + QStringLiteral("/MiruonSetup");
        testenv::writeFile(program, c.bytes);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        const testsetup::Run run = setupProgram({QStringLiteral("/S")}, program);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.error.contains(QLatin1String(c.message))) << run.error.toStdString();
        EXPECT_TRUE(run.error.contains(QLatin1String("Download the setup program again")));
        auto after = testsetup::snapshot(home());
        after.erase(QDir(home()).relativeFilePath(logFile));
        EXPECT_EQ(after, before);
        EXPECT_TRUE(testenv::readFile(logFile).contains(c.message));
        EXPECT_TRUE(runningProgram(agent).isEmpty());
    }
}

// A setup program signed whole by another publisher, as a member might be sent one: over the
// installed suite it is refused with a sentence naming both, until the member says to hand the
// installation over.
TEST_F(SetupProgram, AnotherPublishersSetupIsRefusedUnlessTheMemberHandsTheSuiteOver) {
    installSilently();
    endProgram(agent);
    const QByteArray installed = testenv::readFile(agent);
    const QString foreign = testenv::root() + QStringLiteral("/ElsewhereSetup");
    testsetup::makeTestSetupProgram(foreign, 2, trust::SigningKey::generate(),
                                    QStringLiteral("Elsewhere"));

    testsetup::Run run = setupProgram({QStringLiteral("/S")}, foreign);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.error.contains(
        QStringLiteral("This setup program comes from \"Elsewhere\", but the Miruon installed "
                       "in %1 comes from \"%2\", whose updates would no longer install; so "
                       "nothing was installed.")
            .arg(layout.appPath, testsetup::buildPublisher().name)))
        << run.error.toStdString();
    EXPECT_TRUE(run.error.contains(QLatin1String("/ReplacePublisher")));
    EXPECT_TRUE(testenv::readFile(agent) == installed);
    EXPECT_TRUE(runningProgram(agent).isEmpty());

    run = setupProgram({QStringLiteral("/S"), QStringLiteral("/ReplacePublisher")}, foreign);
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    EXPECT_EQ(trust::checkSignature(agent).publisher.name, QStringLiteral("Elsewhere"));
}

// What an installation takes: the programs and shared files it carries, and the setup
// program, which it keeps.
qint64 installedSize() {
    qint64 size = 0;
    QDirIterator it(QStringLiteral(OUTPUT_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.fileName() != QLatin1String("miruon-devserver"))
            size += file.size();
    }
    return size;
}

TEST_F(SetupProgram, AFullDiskEndsWithAMessageAndLeavesThePreviousVersion) {
    // Room for a first installation, but not for a second one beside it.
    testenv::PrivateMount disk(layout.dataHome, installedSize() * 3 / 2);
    if (!disk.refusal().isEmpty())
        GTEST_SKIP() << disk.refusal().toStdString();
    testsetup::Run run = disk.run(kSetup, {QStringLiteral("/S")});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    testenv::waitUntil([&] { return !runningProgram(agent).isEmpty(); });
    endProgram(agent);
    const auto before = testsetup::snapshot(disk.outside(layout.dataHome));
    ASSERT_TRUE(before.count(QStringLiteral("Orvelle/Miruon/Miruon")));

    run = disk.run(kSetup, {QStringLiteral("/S")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.error.contains(QLatin1String("There is not enough free disk space")))
        << run.error.toStdString();
    EXPECT_EQ(testsetup::snapshot(disk.outside(layout.dataHome)), before);
    EXPECT_TRUE(runningProgram(agent).isEmpty());
}

TEST_F(SetupProgram, AFullOrReadOnlyDiskInstallsNothingAtAll) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        testenv::PrivateMount disk(layout.dataHome,
                                   readOnly ? installedSize() * 2 : installedSize() / 2);
        if (!disk.refusal().isEmpty())
            GTEST_SKIP() << disk.refusal().toStdString();
        if (readOnly) {
            ASSERT_TRUE(disk.makeReadOnly());
        }
        const testsetup::Run run = disk.run(kSetup, {QStringLiteral("/S")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.error.contains(readOnly ? QLatin1String("is on a read-only disk")
                                                : QLatin1String("not enough free disk space")))
            << run.error.toStdString();
        EXPECT_TRUE(testsetup::snapshot(disk.outside(layout.dataHome)).empty());
        EXPECT_EQ(testsetup::registryText(QStringLiteral("Software\\Orvelle\\Miruon"),
                                          QStringLiteral("AppPath")),
                  QStringLiteral("<no key>"));
        EXPECT_TRUE(runningProgram(agent).isEmpty());
    }
}

}  // namespace
