#include "support/Settings.h"

#include <vector>

#include "platform/registry/Registry.h"
#include "support/Crypto.h"

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Orvelle\\Miruon");

using platform::RegKey;

// A switch is true only as a REG_DWORD 1; any other number is false, any other type or no
// value leaves it as it was.
void readSwitch(const RegKey& key, const QString& name, bool& field) {
    quint32 type = 0;
    quint32 value = 0;
    quint32 size = sizeof value;
    if (key.queryValue(name, &type, &value, &size) != platform::ERROR_SUCCESS)
        return;
    if (type == platform::REG_DWORD)
        field = value == 1;
}

// The size first, then the text into a buffer of that many characters; REG_EXPAND_SZ is
// taken literally. The text ends at its first zero character.
void readText(const RegKey& key, const QString& name, QString& field) {
    quint32 type = 0;
    quint32 size = 0;
    if (key.queryValue(name, &type, nullptr, &size) != platform::ERROR_SUCCESS)
        return;
    if (type != platform::REG_SZ && type != platform::REG_EXPAND_SZ) {
        field.clear();
        return;
    }
    std::vector<char16_t> buffer(size_t(size) + 1, u'\0');
    quint32 bytes = size * quint32(sizeof(char16_t));
    if (key.queryValue(name, &type, buffer.data(), &bytes) != platform::ERROR_SUCCESS)
        return;
    field = QString::fromUtf16(buffer.data());
}

}  // namespace

CSettings::CSettings() {
    Load();
}

void CSettings::Load() {
    RegKey key;
    const platform::LSTATUS status =
        key.open(kSettingsKey, platform::KEY_READ | platform::KEY_WRITE);
    m_loadFailed = status != platform::ERROR_SUCCESS && status != platform::ERROR_FILE_NOT_FOUND;
    if (status != platform::ERROR_SUCCESS)
        return;
    readSwitch(key, QStringLiteral("AutoLogin"), AutoLogin);
    readSwitch(key, QStringLiteral("AutoStart"), AutoStart);
    readText(key, QStringLiteral("AppPath"), AppPath);
    readText(key, QStringLiteral("LogPath"), LogPath);
    readText(key, QStringLiteral("TempPath"), TempPath);
    readText(key, QStringLiteral("Password"), Password);
    readText(key, QStringLiteral("Mobile"), Mobile);
}

void CSettings::Save() {
    FollowMobile();
    RegKey key;
    if (key.open(kSettingsKey, platform::KEY_READ | platform::KEY_WRITE) !=
        platform::ERROR_SUCCESS) {
        return;
    }
    key.setDword(QStringLiteral("AutoLogin"), AutoLogin ? 1 : 0);
    key.setDword(QStringLiteral("AutoStart"), AutoStart ? 1 : 0);
    key.setText(QStringLiteral("Password"), Password);
    key.setText(QStringLiteral("Mobile"), Mobile);
    key.flush();
}

QString CSettings::GetPassword() const {
    // A cipher text is the newer: what an earlier version stored, or what the store refused.
    if (!Password.isEmpty())
        return CCrypto().Decrypt(Password);
    if (!m_store)
        return QString();
    const std::optional<QString> stored = m_store->Lookup(Mobile);
    if (!stored && !m_store->LastError().isEmpty())
        Report(m_store->LastError());
    return stored.value_or(QString());
}

void CSettings::SetPassword(const QString& plain) {
    if (m_store) {
        const bool kept = plain.isEmpty() ? m_store->Clear(Mobile) : m_store->Store(Mobile, plain);
        if (kept) {
            m_storedUnder = Mobile;
            Password.clear();
            return;
        }
        Report(m_store->LastError());
    }
    Password = plain.isEmpty() ? QString() : CCrypto().Encrypt(plain);
}

void CSettings::UseSecretStore(std::unique_ptr<CSecretStore> store,
                               std::function<void(const QString&)> report) {
    m_store = std::move(store);
    m_report = std::move(report);
    m_storedUnder = Mobile;
}

bool CSettings::MovePasswordToStore() {
    if (!m_store || Password.isEmpty())
        return false;
    const QString plain = CCrypto().Decrypt(Password);
    if (!m_store->Store(Mobile, plain)) {
        Report(m_store->LastError());
        return false;
    }
    m_storedUnder = Mobile;
    Password.clear();
    Save();
    return true;
}

void CSettings::Report(const QString& problem) const {
    if (m_report)
        m_report(problem);
}

// The password is filed under the number; when the member changes the number, it follows.
void CSettings::FollowMobile() {
    if (!m_store || Mobile == m_storedUnder)
        return;
    const std::optional<QString> password = m_store->Lookup(m_storedUnder);
    if (password && m_store->Store(Mobile, *password))
        m_store->Clear(m_storedUnder);
    else if (!m_store->LastError().isEmpty())
        Report(m_store->LastError());
    m_storedUnder = Mobile;
}
