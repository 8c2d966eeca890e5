#pragma once

// The per-user registry: keys below HKEY_CURRENT_USER, opened, created and deleted by path,
// with typed values. Every operation reads the hive file as it is at that moment, and every
// change is written through at once, so other processes see it.

#include "platform/registry/HiveFile.h"

namespace platform {

inline constexpr quint32 KEY_QUERY_VALUE = 0x0001;
inline constexpr quint32 KEY_SET_VALUE = 0x0002;
inline constexpr quint32 KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr quint32 KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr quint32 KEY_NOTIFY = 0x0010;
inline constexpr quint32 KEY_READ = 0x20019;
inline constexpr quint32 KEY_WRITE = 0x20006;
inline constexpr quint32 KEY_ALL_ACCESS = 0xF003F;

class RegKey {
public:
    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey(RegKey&&) = default;
    RegKey& operator=(RegKey&&) = default;

    // An existing key; ERROR_FILE_NOT_FOUND when there is none, ERROR_BADDB when the hive
    // file cannot be parsed.
    LSTATUS open(const QString& subKey, quint32 access);
    // Opens the key, creating it and its missing parents first. ERROR_INVALID_PARAMETER for a
    // path with a name that isStorableName refuses or more than kMaxKeyDepth names.
    LSTATUS create(const QString& subKey, quint32 access, bool* created = nullptr);
    void close();
    bool isOpen() const { return m_open; }
    const QString& path() const { return m_path; }

    // As RegQueryValueExW: with no buffer, only the type and the size in bytes are given;
    // a buffer that is too small gives ERROR_MORE_DATA and the size needed.
    LSTATUS queryValue(const QString& name, quint32* type, void* data, quint32* size) const;
    // ERROR_INVALID_PARAMETER for a name that isStorableName refuses.
    LSTATUS setValue(const QString& name, quint32 type, const void* data, quint32 size);
    LSTATUS deleteValue(const QString& name);
    LSTATUS flush();

    LSTATUS values(std::vector<RegValue>& out) const;
    LSTATUS subkeyNames(QStringList& out) const;

    // Conveniences over queryValue and setValue.
    LSTATUS setText(const QString& name, const QString& text, quint32 type = REG_SZ);
    LSTATUS setDword(const QString& name, quint32 value);

private:
    LSTATUS current(RegistryHive& hive, const RegistryHive::Key** key) const;
    LSTATUS change(const std::function<LSTATUS(RegistryHive::Key&)>& edit);

    QString m_path;
    quint32 m_access = 0;
    bool m_open = false;
};

// Deletes a key with everything below it; HKEY_CURRENT_USER itself cannot be deleted.
LSTATUS regDeleteTree(const QString& subKey);

}  // namespace platform
