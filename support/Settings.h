#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "support/SecretStore.h"
#include "support/Singleton.h"

// The per-user settings of the agent and the updater, kept in the registry under
// HKEY_CURRENT_USER\Software\Orvelle\Miruon. Loaded once, at the first Instance().
class CSettings : public CSingleton<CSettings> {
    friend class CSingleton<CSettings>;

public:
    ~CSettings() override = default;

    virtual void Load();
    // Whether the last Load found a registry file it could not read (a folder, unreadable, not
    // parsable), so the values are the defaults; a missing file or key is no failure.
    bool LoadFailed() const { return m_loadFailed; }
    // Writes the values the member can change; the three folders are the installer's.
    virtual void Save();

    // The stored password in plain text, and a new one to store. Without a secret store the
    // password is kept as cipher text in Password; with one, it is filed there under Mobile and
    // Password is emptied. A store that fails keeps that password as cipher text instead, and
    // reports why; a cipher text, when there is one, is the password read. SetPassword does not
    // save; the caller calls Save.
    QString GetPassword() const;
    void SetPassword(const QString& plain);

    // From now on the password lives in `store`; `report` hears each of its failures. Save then
    // also files the password under a changed Mobile.
    void UseSecretStore(std::unique_ptr<CSecretStore> store,
                        std::function<void(const QString&)> report);
    // Moves a cipher text found in Password into the secret store and clears it in the
    // registry; true when there was one to move and it moved.
    bool MovePasswordToStore();

    QString GetSkinName() const { return QStringLiteral("Default"); }

    bool AutoLogin = false;
    bool AutoStart = true;
    QString AppPath;
    QString LogPath;
    QString TempPath;
    QString Password;  // cipher text or empty, never the plain password
    QString Mobile;

protected:
    CSettings();

private:
    void Report(const QString& problem) const;
    void FollowMobile();

    std::unique_ptr<CSecretStore> m_store;
    std::function<void(const QString&)> m_report;
    QString m_storedUnder;  // the number the store files the password under
    bool m_loadFailed = false;
};
