#pragma once

#include <QString>

#include "support/Singleton.h"

// The per-user settings of the agent and the updater, kept in the registry under
// HKEY_CURRENT_USER\Software\Orvelle\Miruon. Loaded once, at the first Instance().
class CSettings : public CSingleton<CSettings> {
    friend class CSingleton<CSettings>;

public:
    ~CSettings() override = default;

    virtual void Load();
    // Writes the values the member can change; the three folders are the installer's.
    virtual void Save();

    // The stored password in plain text, and the cipher text of a new one kept in Password.
    // SetPassword does not save; the caller calls Save.
    QString GetPassword() const;
    void SetPassword(const QString& plain);

    QString GetSkinName() const { return QStringLiteral("Default"); }

    bool AutoLogin = false;
    bool AutoStart = true;
    QString AppPath;
    QString LogPath;
    QString TempPath;
    QString Password;  // cipher text, never the plain password
    QString Mobile;

protected:
    CSettings();
};
