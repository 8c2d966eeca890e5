#include "tests/setup/SetupFixture.h"

#include <archive.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <stdexcept>

#include "platform/registry/Registry.h"
#include "platform/trust/SignatureBlock.h"
#include "platform/trust/SigningKey.h"
#include "setup/payload/PayloadArchive.h"
#include "tests/common/TestEnvironment.h"

namespace testsetup {

using namespace platform::trust;

namespace {

const SigningKey& buildKey() {
    static const SigningKey key = [] {
        QString error;
        auto loaded = SigningKey::load(QStringLiteral(SIGNING_KEY_FILE), &error);
        if (!loaded)
            throw std::runtime_error(error.toStdString());
        return std::move(*loaded);
    }();
    return key;
}

void copyExecutable(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString());
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadOther | QFile::ExeOther);
}

}  // namespace

Publisher buildPublisher() {
    return {QString::fromUtf8(ORVELLE_PUBLISHER_NAME), buildKey().publicKey()};
}

QByteArray signedWithBuildKey(const QByteArray& bytes) {
    return bytes + makeSignatureBlock(bytes, buildPublisher().name, buildKey());
}

void makeSetupProgram(const QString& output, const QByteArray& archive) {
    makeSetupProgram(output, archive, buildKey(), buildPublisher().name);
}

void makeSetupProgram(const QString& output, const QByteArray& archive, const SigningKey& key,
                      const QString& publisher) {
    QString error;
    const QString unsignedFile = output + QStringLiteral(".unsigned");
    if (!setup::assembleSetupProgram(QStringLiteral(SETUP_STUB), archive, unsignedFile, &error))
        throw std::runtime_error(error.toStdString());
    const QByteArray bytes = testenv::readFile(unsignedFile);
    testenv::writeFile(output, bytes + makeSignatureBlock(bytes, publisher, key));
    QFile::remove(unsignedFile);
    QFile::setPermissions(output, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray resigned(const QByteArray& program, const SigningKey& key, const QString& publisher) {
    const QByteArray bytes =
        program.left(program.size() - kBlockFixedSize - buildPublisher().name.toUtf8().size());
    return bytes + makeSignatureBlock(bytes, publisher, key);
}

QByteArray rawArchive(const std::vector<RawEntry>& entries) {
    QByteArray bytes;
    archive* out = archive_write_new();
    archive_write_set_format_pax_restricted(out);
    archive_write_open(
        out, &bytes, nullptr,
        [](archive*, void* target, const void* data, size_t size) -> la_ssize_t {
            static_cast<QByteArray*>(target)->append(static_cast<const char*>(data),
                                                     qsizetype(size));
            return la_ssize_t(size);
        },
        nullptr);
    for (const RawEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.toUtf8().constData());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.perm);
        if (e.hardlink)
            archive_entry_set_hardlink(entry, e.hardlink);
        if (e.type == AE_IFLNK)
            archive_entry_set_symlink(entry, e.content.constData());
        const qsizetype size = e.type == AE_IFREG && !e.hardlink ? e.content.size() : 0;
        archive_entry_set_size(entry, la_int64_t(size));
        archive_write_header(out, entry);
        if (size)
            archive_write_data(out, e.content.constData(), size_t(size));
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
    return bytes;
}

std::vector<RawEntry> treeEntries(const QString& tree) {
    std::vector<RawEntry> entries;
    QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        entries.push_back({QDir(tree).relativeFilePath(file.filePath()), AE_IFREG,
                           testenv::readFile(file.filePath()), nullptr,
                           file.isExecutable() ? 0755u : 0644u});
    }
    return entries;
}

void makeTestTree(const QString& folder, int version, int dataFiles) {
    const QString agent = QString::fromLocal8Bit(version == 1 ? TEST_AGENT_V1 : TEST_AGENT_V2);
    copyExecutable(agent, folder + QStringLiteral("/Miruon"));
    copyExecutable(agent, folder + QStringLiteral("/reg"));
    const QByteArray mark = "version " + QByteArray::number(version) + '\n';
    testenv::writeFile(folder + QStringLiteral("/Skin/Default/Default.xml"),
                       "<!-- " + mark + " -->\n<Skin/>\n");
    const QString share = QStringLiteral(SETUP_SHARE_DIR);
    testenv::writeFile(folder + QStringLiteral("/share/applications/orvelle-miruon.desktop"),
                       testenv::readFile(share + QStringLiteral("/orvelle-miruon.desktop")) +
                           "X-Test-Version=" + QByteArray::number(version) + '\n');
    testenv::writeFile(
        folder + QStringLiteral("/share/icons/hicolor/48x48/apps/orvelle-miruon.png"),
        testenv::readFile(share + QStringLiteral("/orvelle-miruon-48.png")));
    if (version == 1)
        testenv::writeFile(folder + QStringLiteral("/share/applications/orvelle-old.desktop"),
                           "[Desktop Entry]\nType=Application\nName=Old\nExec=Miruon\n");
    QRandomGenerator random{quint32(version)};
    for (int i = 0; i < dataFiles; ++i) {
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        testenv::writeFile(folder + QStringLiteral("/data/%1.bin").arg(i, 3, 10, QChar(u'0')),
                           bytes);
    }
}

namespace {

void makeSetupProgramOfTree(const QString& output, int version, int dataFiles,
                            const SigningKey& key, const QString& publisher) {
    const QString tree = output + QStringLiteral(".tree");
    QDir(tree).removeRecursively();
    makeTestTree(tree, version, dataFiles);
    if (&key != &buildKey()) {
        for (const QString& program : {QStringLiteral("Miruon"), QStringLiteral("reg")}) {
            const QString path = tree + u'/' + program;
            testenv::writeFile(path, resigned(testenv::readFile(path), key, publisher));
        }
    }
    QList<setup::PayloadSource> sources;
    for (const QString& name :
         QDir(tree).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        sources.append({name, tree + u'/' + name});
    QString error;
    const auto archive = setup::makePayloadArchive(sources, &error);
    if (!archive)
        throw std::runtime_error(error.toStdString());
    makeSetupProgram(output, *archive, key, publisher);
    QDir(tree).removeRecursively();
}

}  // namespace

void makeTestSetupProgram(const QString& output, int version, int dataFiles) {
    makeSetupProgramOfTree(output, version, dataFiles, buildKey(), buildPublisher().name);
}

void makeTestSetupProgram(const QString& output, int version, const SigningKey& key,
                          const QString& publisher) {
    makeSetupProgramOfTree(output, version, 0, key, publisher);
}

std::map<QString, QByteArray> snapshot(const QString& folder) {
    std::map<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink())
            entries[name] = "->" + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            entries[name] = "/";
        else
            entries[name] = QCryptographicHash::hash(testenv::readFile(info.filePath()),
                                                     QCryptographicHash::Sha256)
                                .toHex();
    }
    return entries;
}

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.error = QStringLiteral("did not run to its end");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.error = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString registryText(const QString& keyPath, const QString& name) {
    platform::RegKey key;
    std::vector<platform::RegValue> values;
    if (key.open(keyPath, platform::KEY_READ) != platform::ERROR_SUCCESS ||
        key.values(values) != platform::ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    for (const platform::RegValue& value : values) {
        if (value.name == name)
            return platform::regTextFromData(value.data);
    }
    return QStringLiteral("<no value>");
}

QStringList agentStarts() {
    return QString::fromUtf8(testenv::readFile(testenv::root() + QStringLiteral("/agent-starts")))
        .split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace testsetup
