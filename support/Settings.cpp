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
    if (key.open(kSettingsKey, platform::KEY_READ | platform::KEY_WRITE) !=
        platform::ERROR_SUCCESS) {
        return;
    }
    readSwitch(key, QStringLiteral("AutoLogin"), AutoLogin);
    readSwitch(key, QStringLiteral("AutoStart"), AutoStart);
    readText(key, QStringLiteral("AppPath"), AppPath);
    readText(key, QStringLiteral("LogPath"), LogPath);
    readText(key, QStringLiteral("TempPath"), TempPath);
    readText(key, QStringLiteral("Password"), Password);
    readText(key, QStringLiteral("Mobile"), Mobile);
}

void CSettings::Save() {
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
    if (Password.isEmpty())
        return QString();
    return CCrypto().Decrypt(Password);
}

void CSettings::SetPassword(const QString& plain) {
    Password = plain.isEmpty() ? QString() : CCrypto().Encrypt(plain);
}
