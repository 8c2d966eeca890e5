/*
 * Publishes a setup program together with a version file that names its agent's version. The
 * version is read first, then both files are written as QSaveFile temporaries, and only then are
 * they committed one after the other. A QSaveFile that is destroyed uncommitted drops its
 * temporary, so the early returns need no cleanup. `written` gets its lines for the caller once
 * both commits have succeeded.
 */
#include "devserver/SetupPublishing.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <optional>

#include "devserver/SetupAgentVersion.h"

namespace devserver {

namespace {

// The same folder as in the two download paths that Routes::install registers, so they have to
// change together.
constexpr const char* kMediaFolder = "media/install/miruon";

QString fromLocal(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The bytes of `source` into a file that replaces `target` once it is whole.
bool writeWhole(QSaveFile& target, QFile& source, std::string& error) {
    if (!target.open(QIODevice::WriteOnly)) {
        error = "cannot write " + target.fileName().toStdString() + ": " +
                target.errorString().toStdString();
        return false;
    }
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(buffer.data(), buffer.size());
        // 0 is the end of the source; a negative value is a read error.
        if (got == 0)
            break;
        if (got < 0 || target.write(buffer.constData(), got) != got) {
            // The cast gives both branches the common type QIODevice, so that the message comes
            // from the device that failed.
            error =
                "cannot copy " + source.fileName().toStdString() + " to " +
                target.fileName().toStdString() + ": " +
                (got < 0 ? source : static_cast<QIODevice&>(target)).errorString().toStdString();
            return false;
        }
    }
    return true;
}

}  // namespace

bool publishSetup(const std::string& dataFolder, const std::string& setupFile,
                  std::vector<std::string>& written, std::string& error) {
    // Done before anything is created, so a file that is no setup program leaves the data folder
    // untouched.
    const std::optional<std::string> version = setupAgentVersion(setupFile, error);
    if (!version)
        return false;
    const QString folder = fromLocal(dataFolder) + u'/' + QLatin1String(kMediaFolder);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        error = "cannot make " + folder.toStdString();
        return false;
    }
    QFile source(fromLocal(setupFile));
    if (!source.open(QIODevice::ReadOnly)) {
        error = "cannot read " + setupFile + ": " + source.errorString().toStdString();
        return false;
    }
    // Both are committed only once both are written, so neither changes alone.
    QSaveFile setup(folder + QStringLiteral("/MiruonSetup.exe"));
    QSaveFile versionFile(folder + QStringLiteral("/version.ini"));
    if (!writeWhole(setup, source, error))
        return false;
    if (!versionFile.open(QIODevice::WriteOnly) ||
        versionFile.write(QByteArray::fromStdString(*version + '\n')) < 0) {
        error = "cannot write " + versionFile.fileName().toStdString() + ": " +
                versionFile.errorString().toStdString();
        return false;
    }
    // The program first: an updater that sees the new version then finds the new program.
    if (!setup.commit() || !versionFile.commit()) {
        error = "cannot write the published files in " + folder.toStdString();
        return false;
    }
    written.push_back("setup program: Miruon " + *version + " from " + setupFile + " (in " +
                      setup.fileName().toStdString() + ")");
    written.push_back("version file: " + *version + " (in " + versionFile.fileName().toStdString() +
                      ")");
    return true;
}

}  // namespace devserver
