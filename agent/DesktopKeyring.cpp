/*
 * Connects the settings' password storage to the desktop's keyring. An adapter passes the
 * settings' look-ups, stores and clears on to the keyring and keeps its error text; when no
 * keyring is available, the settings are left as they were.
 */
#include "agent/DesktopKeyring.h"

#include <memory>
#include <utility>

#include "agent/AppLog.h"
#include "platform/secret/PasswordKeyring.h"
#include "support/Settings.h"

namespace {

class CKeyringStore : public CSecretStore {
public:
    std::optional<QString> Lookup(const QString& account) override {
        return m_keyring.lookup(account, &m_error);
    }
    bool Store(const QString& account, const QString& secret) override {
        return m_keyring.store(account, secret, &m_error);
    }
    bool Clear(const QString& account) override { return m_keyring.clear(account, &m_error); }
    QString LastError() const override { return m_error; }

private:
    platform::PasswordKeyring m_keyring;
    // Written through by the three calls above, so LastError tells of the latest problem the
    // keyring reported.
    QString m_error;
};

const QString kFallback =
    QStringLiteral("the password is kept as cipher text in the registry instead");

}  // namespace

void UseDesktopKeyring(CSettings& settings) {
    QString why;
    if (!platform::PasswordKeyring::isAvailable(&why)) {
        LogWarn(QStringLiteral("Password: %1; %2").arg(why, kFallback));
        return;
    }
    // Held by shared pointer so that copies of the callback share one flag: the first failure
    // finds false and logs, later ones find true and return.
    auto reported = std::make_shared<bool>(false);
    settings.UseSecretStore(std::make_unique<CKeyringStore>(), [reported](const QString& problem) {
        if (std::exchange(*reported, true))
            return;
        LogWarn(QStringLiteral("Password: the desktop's keyring failed (%1); %2")
                    .arg(problem, kFallback));
    });
    // Needs the store installed just above as its destination.
    if (settings.MovePasswordToStore())
        LogInfo(QStringLiteral("Password: moved from the registry into the desktop's keyring"));
}
