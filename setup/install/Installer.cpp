#include "setup/install/Installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/files/FileVersion.h"
#include "platform/files/ReadFully.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"
#include "platform/files/XdgDirs.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/registry/HiveFile.h"
#include "platform/trust/ProgramVerifier.h"
#include "platform/trust/SignatureBlock.h"
#include "setup/install/AgentProcess.h"
#include "setup/install/DesktopIntegration.h"
#include "setup/install/FailureText.h"
#include "setup/install/Registration.h"
#include "setup/install/SetupLog.h"
#include "setup/install/TreeSwitch.h"
#include "setup/install/UpdaterUnit.h"
#include "setup/payload/PayloadExtractor.h"

namespace setup {

namespace {

constexpr qsizetype kCopyBlock = 1 << 20;

SetupOutcome failed(const QString& message, const QString& shown) {
    return {false, message, shown};
}

SetupOutcome writeFailed(int error, const QString& path) {
    return failed(writeFailureText(error, path), writeFailureShown(error, path));
}

SetupOutcome writeFailed(const QString& path) {
    return writeFailed(errno ? errno : EIO, path);
}

QString downloadAgain() {
    return QStringLiteral(" Download the setup program again, then start it once more.");
}

QString downloadAgainShown() {
    return QStringLiteral(" 설치 프로그램을 다시 내려받아 실행해 주십시오.");
}

// A setup program that failed its own check: what exactly goes to the log and the terminal.
SetupOutcome damagedImage(const QString& failure) {
    return failed(failure, QStringLiteral("설치 프로그램이 손상되었거나 완전하지 않습니다.") +
                               downloadAgainShown());
}

SetupOutcome extractFailure(const ExtractOutcome& outcome) {
    using Kind = ExtractOutcome::Kind;
    switch (outcome.kind) {
        case Kind::ChecksumMismatch:
            return failed(QStringLiteral("The programs inside the setup program are damaged: "
                                         "their checksum does not match.") +
                              downloadAgain(),
                          QStringLiteral("설치 프로그램 안의 프로그램이 손상되었습니다 (체크섬이 "
                                         "맞지 않습니다).") +
                              downloadAgainShown());
        case Kind::UnsafeEntry:
            return failed(
                QStringLiteral("The setup program was refused because %1.").arg(outcome.detail) +
                    downloadAgain(),
                QStringLiteral("설치 프로그램에 설치 폴더 밖을 가리키는 항목이 있어 설치하지 "
                               "않았습니다.") +
                    downloadAgainShown());
        case Kind::WriteFailed:
            return writeFailed(outcome.error, outcome.path);
        case Kind::Broken:
        case Kind::Done:
            break;
    }
    return failed(
        QStringLiteral("The programs inside the setup program cannot be unpacked (%1).")
                .arg(outcome.detail) +
            downloadAgain(),
        QStringLiteral("설치 프로그램 안의 프로그램을 풀 수 없습니다.") + downloadAgainShown());
}

// A publisher as a sentence names it: by name, and by key too when the names alone are alike.
QString publisherName(const platform::trust::Publisher& publisher,
                      const platform::trust::Publisher& other) {
    if (publisher.name != other.name)
        return QStringLiteral("\"%1\"").arg(publisher.name);
    return QStringLiteral("\"%1\" (key %2)")
        .arg(publisher.name, platform::trust::keyFingerprint(publisher.publicKey));
}

bool existsAt(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// An empty vendor folder left by a failed first installation is not the member's.
void removeIfEmpty(const QString& folder) {
    QDir().rmdir(folder);
}

}  // namespace

Installer::Installer(const SetupImage& image, InstallLayout layout, bool mayExchange)
    : m_image(image), m_layout(std::move(layout)), m_mayExchange(mayExchange) {}

SetupOutcome Installer::install(const SetupProgress& progress) {
    const auto report = [&](int percent, const QString& step) {
        if (progress)
            progress(percent, step);
    };
    report(0, QStringLiteral("설치 프로그램을 확인하는 중"));
    if (!m_image.isValid())
        return damagedImage(m_image.failure());
    const platform::NamedMutex running(QString::fromLatin1(kSetupProgram));
    if (running.alreadyExisted())
        return failed(QStringLiteral("Another Miruon setup is running. Wait until it has ended, "
                                     "then start this one again."),
                      QStringLiteral("다른 미르온 설치 프로그램이 실행 중입니다. 그 프로그램이 "
                                     "끝난 뒤 다시 실행해 주십시오."));

    if (SetupOutcome publisher = checkPublisher(); !publisher.ok)
        return publisher;

    const bool vendorFolderExisted = QFileInfo(m_layout.vendorFolder).isDir();
    SetupOutcome outcome = unpackAndCheck(progress);
    if (!outcome.ok) {
        TreeSwitch::removeTree(m_layout.staging);
        if (!vendorFolderExisted)
            removeIfEmpty(m_layout.vendorFolder);
        return outcome;
    }

    report(85, QStringLiteral("새 버전으로 바꾸는 중"));
    const QStringList previousShared = sharedFiles(m_layout.appPath);
    const QString agent = m_layout.program(QString::fromLatin1(kAgentProgram));
    const bool updating = QFileInfo(agent).isFile();
    m_endedAgent = endRunningAgents(agent);
    TreeSwitch trees(m_layout.appPath, m_layout.staging, m_layout.previous, memberFolders(),
                     m_mayExchange);
    if (!trees.switchOver()) {
        outcome = writeFailed(m_layout.appPath);
        TreeSwitch::removeTree(m_layout.staging);
        return outcome;
    }

    report(90, QStringLiteral("데스크톱에 미르온을 추가하는 중"));
    outcome = registerInstallation(previousShared);
    if (!outcome.ok) {
        trees.switchBack();
        undoRegistration(trees.hadOld());
        TreeSwitch::removeTree(m_layout.staging);
        if (!vendorFolderExisted)
            removeIfEmpty(m_layout.vendorFolder);
        return outcome;
    }
    trees.discardOld();

    report(100, QStringLiteral("완료"));
    const QString name =
        m_version.isEmpty() ? QStringLiteral("Miruon") : QStringLiteral("Miruon ") + m_version;
    const QString shownName =
        m_version.isEmpty() ? QStringLiteral("미르온") : QStringLiteral("미르온 ") + m_version;
    outcome.shown =
        updating ? QStringLiteral(
                       "%1에 %2 설치를 마쳤습니다. 이전 버전을 "
                       "대신하며, 설정과 기록은 그대로 남았습니다.")
                       .arg(m_layout.appPath, shownName)
                 : QStringLiteral("%1에 %2 설치를 마쳤습니다.").arg(m_layout.appPath, shownName);
    outcome.message = updating
                          ? QStringLiteral(
                                "%1 is installed in %2, in place of the previous "
                                "version. Your settings and logs are kept.")
                                .arg(name, m_layout.appPath)
                          : QStringLiteral("%1 is installed in %2.").arg(name, m_layout.appPath);
    return outcome;
}

// The installed agent names the suite's publisher; one that carries no valid signature names
// none, and any publisher may repair it.
SetupOutcome Installer::checkPublisher() const {
    const QString agent = m_layout.program(QString::fromLatin1(kAgentProgram));
    if (m_replacePublisher || !QFileInfo(agent).isFile())
        return {true, {}, {}};
    const platform::trust::TrustResult installed = platform::trust::checkSignature(agent);
    const platform::trust::Publisher& incoming = m_image.publisher();
    if (!installed.verified() || installed.publisher == incoming)
        return {true, {}, {}};
    const QString incomingName = publisherName(incoming, installed.publisher);
    const QString installedName = publisherName(installed.publisher, incoming);
    return failed(QStringLiteral("This setup program comes from %1, but the Miruon installed in "
                                 "%2 comes from %3, whose updates would no longer install; so "
                                 "nothing was installed. To hand the installation over to %1, "
                                 "start the setup program with /ReplacePublisher.")
                      .arg(incomingName, m_layout.appPath, installedName),
                  QStringLiteral("이 설치 프로그램은 %1에서 만들었지만 %2에 설치된 미르온은 %3에서 "
                                 "만들어, 설치하면 그 업데이트를 더는 받을 수 없으므로 설치하지 "
                                 "않았습니다. 설치를 %1에 넘기려면 설치 프로그램을 "
                                 "/ReplacePublisher 스위치로 실행해 주십시오.")
                      .arg(incomingName, m_layout.appPath, installedName));
}

SetupOutcome Installer::unpackAndCheck(const SetupProgress& progress) {
    if (!platform::makeFolder(m_layout.vendorFolder, 0755))
        return writeFailed(m_layout.vendorFolder);
    TreeSwitch trees(m_layout.appPath, m_layout.staging, m_layout.previous, memberFolders(),
                     m_mayExchange);
    if (!trees.recover())
        return writeFailed(m_layout.vendorFolder);
    if (::mkdir(QFile::encodeName(m_layout.staging).constData(), 0755) != 0)
        return writeFailed(m_layout.vendorFolder);

    if (progress)
        progress(5, QStringLiteral("프로그램의 압축을 푸는 중"));
    const ExtractOutcome extracted = extractPayload(m_image, m_layout.staging, [&](double done) {
        if (progress)
            progress(5 + int(done * 70), QStringLiteral("프로그램의 압축을 푸는 중"));
    });
    if (!extracted.ok())
        return extractFailure(extracted);
    if (SetupOutcome copied = copySetupProgram(); !copied.ok)
        return copied;
    if (progress)
        progress(78, QStringLiteral("프로그램을 확인하는 중"));
    return checkTree();
}

// The installed setup program is the one that uninstalls.
SetupOutcome Installer::copySetupProgram() {
    const QString path = m_layout.staging + u'/' + QString::fromLatin1(kSetupProgram);
    platform::UniqueFd out(::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0755));
    if (!out.valid())
        return writeFailed(path);
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    for (quint64 offset = 0; offset < m_image.size();) {
        const qsizetype wanted = qsizetype(qMin<quint64>(m_image.size() - offset, kCopyBlock));
        const qsizetype n = platform::readFully(m_image.fd(), block.data(), wanted, off_t(offset));
        if (n != wanted)
            return damagedImage(m_image.failure().isEmpty()
                                    ? QStringLiteral("The setup program could not be read.") +
                                          downloadAgain()
                                    : m_image.failure());
        const bool written =
            platform::writeFully(QByteArray::fromRawData(block.constData(), n),
                                 [&](const char* data, size_t size, qsizetype done) {
                                     return ::pwrite(out.get(), data, size, off_t(offset + done));
                                 });
        if (!written)
            return writeFailed(path);
        offset += quint64(n);
    }
    if (::fsync(out.get()) != 0 || ::close(out.release()) != 0)
        return writeFailed(path);
    return {true, {}, {}};
}

// Every program must come from the publisher of the setup program, and the agent must be there.
SetupOutcome Installer::checkTree() {
    const QString agent = m_layout.staging + u'/' + QString::fromLatin1(kAgentProgram);
    if (!QFileInfo(agent).isFile())
        return failed(
            QStringLiteral("The setup program does not carry the Miruon agent.") + downloadAgain(),
            QStringLiteral("설치 프로그램에 미르온 에이전트가 없습니다.") + downloadAgainShown());
    // Such an entry would take the place of the member's folder, or carry it off.
    for (const QString& kept : memberFolders())
        if (existsAt(m_layout.staging + u'/' + kept))
            return failed(QStringLiteral("The setup program was refused because it carries "
                                         "\"%1\", the name of the folder that holds your logs; "
                                         "nothing was installed.")
                              .arg(kept),
                          QStringLiteral("설치 프로그램에 기록 폴더의 이름 \"%1\"이(가) 들어 있어 "
                                         "설치하지 않았습니다.")
                              .arg(kept));
    const QFileInfoList programs =
        QDir(m_layout.staging).entryInfoList(QDir::Files | QDir::Executable | QDir::Hidden);
    for (const QFileInfo& program : programs) {
        const auto verified =
            platform::trust::verifyProgram(program.filePath(), m_image.publisher());
        if (!verified.verified())
            return failed(
                QStringLiteral("The program %1 in the setup program is not signed by "
                               "%2 (%3), so nothing was installed.")
                        .arg(program.fileName(), m_image.publisher().name,
                             verified.result().reason) +
                    downloadAgain(),
                QStringLiteral("설치 프로그램 안의 %1에 %2의 서명이 없어 설치하지 않았습니다.")
                        .arg(program.fileName(), m_image.publisher().name) +
                    downloadAgainShown());
    }
    platform::FileVersionInfo info;
    m_version =
        platform::readFileVersion(agent, info) ? platform::formatFileVersion(info) : QString();
    return {true, {}, {}};
}

SetupOutcome Installer::registerInstallation(const QStringList& previousShared) {
    m_keyExisted = settingsKeyExists();
    InstalledFolders folders;
    int error = 0;
    QString path;
    if (!registerFolders(m_layout, folders, &error, &path))
        return writeFailed(error, path);
    if (!writeUpdaterUnit(m_layout))
        return writeFailed(m_layout.unitFile);
    reloadUserManager();
    if (!installSharedFiles(m_layout, previousShared, &path))
        return writeFailed(path);
    // After the menu entries: its autostart entry takes the agent's icon from its own.
    if (!registerRunValue(m_layout))
        return writeFailed(EIO, platform::hiveFilePath());
    m_folders = folders;
    appendSetupLog(folders.logPath,
                   QStringLiteral("Installed Miruon %1 in %2").arg(m_version, m_layout.appPath));
    return {true, {}, {}};
}

// What a first installation added goes again; an update's old tree is back and everything
// else names the same places, so it stays.
void Installer::undoRegistration(bool hadOld) {
    QString ignored;
    if (hadOld) {
        installSharedFiles(m_layout, sharedFiles(m_layout.staging), &ignored);
        return;
    }
    removeSharedFiles(m_layout, sharedFiles(m_layout.staging));
    removeUpdaterUnit(m_layout);
    reloadUserManager();
    const InstalledFolders folders = recordedFolders(m_layout);
    unregister(!m_keyExisted);
    if (!m_keyExisted) {
        QDir().rmdir(folders.logPath);
        QDir().rmdir(folders.tempPath);
    }
}

}  // namespace setup
