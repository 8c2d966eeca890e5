#include "setup/install/Registration.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>

#include "platform/files/XdgDirs.h"
#include "platform/registry/AutostartEntry.h"
#include "platform/registry/Registry.h"

namespace setup {

using namespace platform;

namespace {

QString readText(const RegKey& key, const QString& name) {
    std::vector<RegValue> values;
    if (key.values(values) != ERROR_SUCCESS)
        return {};
    for (const RegValue& value : values) {
        if (value.name.compare(name, Qt::CaseInsensitive) == 0 &&
            (value.type == REG_SZ || value.type == REG_EXPAND_SZ))
            return regTextFromData(value.data);
    }
    return {};
}

bool autoStartSwitchedOff() {
    RegKey key;
    quint32 type = 0;
    quint32 value = 1;
    quint32 size = sizeof value;
    return key.open(QString::fromLatin1(kSettingsKey), KEY_READ) == ERROR_SUCCESS &&
           key.queryValue(QStringLiteral("AutoStart"), &type, &value, &size) == ERROR_SUCCESS &&
           type == REG_DWORD && value == 0;
}

bool fail(LSTATUS status, int* error, QString* path, const QString& what) {
    *error = status == ERROR_ACCESS_DENIED ? EACCES : EIO;
    *path = what;
    return false;
}

// Logs and downloads are the member's alone.
bool makePrivateFolder(const QString& folder, int* error, QString* path) {
    if (!makeFolder(folder, 0700) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0) {
        *error = errno ? errno : EIO;
        *path = folder;
        return false;
    }
    return true;
}

}  // namespace

InstalledFolders recordedFolders(const InstallLayout& layout) {
    InstalledFolders folders{layout.defaultLogPath, layout.defaultTempPath};
    RegKey key;
    if (key.open(QString::fromLatin1(kSettingsKey), KEY_READ) != ERROR_SUCCESS)
        return folders;
    if (const QString log = readText(key, QStringLiteral("LogPath")); !log.isEmpty())
        folders.logPath = log;
    if (const QString temp = readText(key, QStringLiteral("TempPath")); !temp.isEmpty())
        folders.tempPath = temp;
    return folders;
}

bool registerFolders(const InstallLayout& layout, InstalledFolders& folders, int* error,
                     QString* path) {
    folders = recordedFolders(layout);
    RegKey key;
    const QString hive = hiveFilePath();
    if (LSTATUS status = key.create(QString::fromLatin1(kSettingsKey), KEY_ALL_ACCESS);
        status != ERROR_SUCCESS)
        return fail(status, error, path, hive);
    for (const auto& [name, value] : {std::pair{QStringLiteral("AppPath"), layout.appPath},
                                      std::pair{QStringLiteral("LogPath"), folders.logPath},
                                      std::pair{QStringLiteral("TempPath"), folders.tempPath}}) {
        if (LSTATUS status = key.setText(name, value); status != ERROR_SUCCESS)
            return fail(status, error, path, hive);
    }
    if (LSTATUS status = key.flush(); status != ERROR_SUCCESS)
        return fail(status, error, path, hive);
    return makePrivateFolder(folders.logPath, error, path) &&
           makePrivateFolder(folders.tempPath, error, path);
}

QString runCommandLine(const QString& agentPath) {
    return platform::runValueCommandLine(agentPath, QStringLiteral("/AutoStart"));
}

bool registerRunValue(const InstallLayout& layout) {
    const QString commandLine = runCommandLine(layout.program(QString::fromLatin1(kAgentProgram)));
    if (commandLine.isEmpty() || autoStartSwitchedOff())
        return true;
    RegKey run;
    return run.create(QString::fromLatin1(kRunKeyPath), KEY_ALL_ACCESS) == ERROR_SUCCESS &&
           run.setText(runValueName(), commandLine) == ERROR_SUCCESS;
}

bool settingsKeyExists() {
    RegKey key;
    return key.open(QString::fromLatin1(kSettingsKey), KEY_READ) == ERROR_SUCCESS;
}

void unregister(bool removeSettings) {
    RegKey run;
    if (run.open(QString::fromLatin1(kRunKeyPath), KEY_ALL_ACCESS) == ERROR_SUCCESS)
        run.deleteValue(runValueName());
    const QString key = QString::fromLatin1(kSettingsKey);
    if (removeSettings) {
        regDeleteTree(key);
        RegKey vendor;
        std::vector<RegValue> values;
        QStringList subkeys;
        const QString vendorKey = QStringLiteral("Software\\Orvelle");
        if (vendor.open(vendorKey, KEY_READ) == ERROR_SUCCESS &&
            vendor.values(values) == ERROR_SUCCESS && values.empty() &&
            vendor.subkeyNames(subkeys) == ERROR_SUCCESS && subkeys.isEmpty()) {
            vendor.close();
            regDeleteTree(vendorKey);
        }
        return;
    }
    RegKey settings;
    if (settings.open(key, KEY_ALL_ACCESS) == ERROR_SUCCESS) {
        settings.deleteValue(QStringLiteral("AppPath"));
        settings.deleteValue(QStringLiteral("TempPath"));
    }
}

}  // namespace setup
