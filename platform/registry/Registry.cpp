/*
 * Offers the hive as Windows-style key handles. A handle keeps just a path, its access rights and
 * an open flag, with no lock and no copy of the tree. Reads therefore load the hive file each
 * time, and edits run as callbacks inside modifyHiveFile, which find the key again by its path. A
 * key that has been deleted since it was opened is noticed at that point and reported as
 * ERROR_KEY_DELETED.
 */
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Lets create refuse a bad path before the hive file is locked. An empty path has no names to fail
// and passes.
bool isStorableKeyPath(const QString& subKey) {
    const QStringList names = RegistryHive::splitPath(subKey);
    return names.size() <= kMaxKeyDepth &&
           std::all_of(names.begin(), names.end(),
                       [](const QString& n) { return isStorableName(n); });
}

}  // namespace

// The old key is closed first, so after a failure the handle is closed rather than still on its
// former key.
LSTATUS RegKey::open(const QString& subKey, quint32 access) {
    close();
    RegistryHive hive;
    if (const LSTATUS status = readHiveFile(hive); status != ERROR_SUCCESS)
        return status;
    if (!hive.find(subKey))
        return ERROR_FILE_NOT_FOUND;
    // Splitting and joining stores the path in one uniform spelling for the later lookups.
    m_path = RegistryHive::splitPath(subKey).join(u'\\');
    m_access = access;
    m_open = true;
    return ERROR_SUCCESS;
}

LSTATUS RegKey::create(const QString& subKey, quint32 access, bool* created) {
    close();
    if (created)
        *created = false;
    if (!isStorableKeyPath(subKey))
        return ERROR_INVALID_PARAMETER;
    const LSTATUS status = modifyHiveFile([&](RegistryHive& hive) {
        hive.create(subKey, created);
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    // Reads the file again after the lock is gone, so a key that another process deletes in
    // between gives ERROR_FILE_NOT_FOUND.
    return open(subKey, access);
}

void RegKey::close() {
    m_path.clear();
    m_access = 0;
    m_open = false;
}

// On success `key` points into the caller's `hive`, which must stay alive and unchanged while the
// key is used.
LSTATUS RegKey::current(RegistryHive& hive, const RegistryHive::Key** key) const {
    if (!m_open)
        return ERROR_INVALID_HANDLE;
    if (const LSTATUS status = readHiveFile(hive); status != ERROR_SUCCESS)
        return status;
    *key = hive.find(m_path);
    return *key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// The edit runs with the hive locked and on its current content. When it returns an error,
// modifyHiveFile passes that on and writes nothing.
LSTATUS RegKey::change(const std::function<LSTATUS(RegistryHive::Key&)>& edit) {
    if (!m_open)
        return ERROR_INVALID_HANDLE;
    if ((m_access & KEY_SET_VALUE) == 0)
        return ERROR_ACCESS_DENIED;
    return modifyHiveFile([&](RegistryHive& hive) {
        RegistryHive::Key* key = hive.find(m_path);
        return key ? edit(*key) : ERROR_KEY_DELETED;
    });
}

LSTATUS RegKey::queryValue(const QString& name, quint32* type, void* data, quint32* size) const {
    // A closed handle skips this test so that current() can report ERROR_INVALID_HANDLE, instead
    // of a denial caused by its cleared access rights.
    if (m_open && (m_access & KEY_QUERY_VALUE) == 0)
        return ERROR_ACCESS_DENIED;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    RegistryHive hive;
    const RegistryHive::Key* key = nullptr;
    if (const LSTATUS status = current(hive, &key); status != ERROR_SUCCESS)
        return status;
    const RegValue* value = key->findValue(name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    // Set before the size check, so the caller learns the type even when the buffer is too small.
    if (type)
        *type = value->type;
    const auto needed = quint32(value->data.size());
    // Null `data` just asks for the size. The text "abc" takes 8 bytes with its zero: a buffer of
    // 4 gets ERROR_MORE_DATA, `size` set to 8 and no bytes copied.
    if (data) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, value->data.constData(), needed);
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegKey::setValue(const QString& name, quint32 type, const void* data, quint32 size) {
    // Null data is accepted with size 0, which stores an empty value.
    if ((size > 0 && !data) || !isStorableName(name))
        return ERROR_INVALID_PARAMETER;
    RegValue value{name, type, QByteArray(static_cast<const char*>(data), qsizetype(size))};
    return change([&](RegistryHive::Key& key) {
        key.setValue(value);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegKey::deleteValue(const QString& name) {
    return change([&](RegistryHive::Key& key) {
        return key.removeValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegKey::flush() {
    // Flushes the whole hive file, not just this key's values.
    return m_open ? flushHiveFile() : ERROR_INVALID_HANDLE;
}

LSTATUS RegKey::values(std::vector<RegValue>& out) const {
    RegistryHive hive;
    const RegistryHive::Key* key = nullptr;
    if (const LSTATUS status = current(hive, &key); status != ERROR_SUCCESS)
        return status;
    out.assign(key->values().begin(), key->values().end());
    return ERROR_SUCCESS;
}

LSTATUS RegKey::subkeyNames(QStringList& out) const {
    RegistryHive hive;
    const RegistryHive::Key* key = nullptr;
    if (const LSTATUS status = current(hive, &key); status != ERROR_SUCCESS)
        return status;
    // Cleared after the read has succeeded, so an error leaves the caller's list as it was.
    out.clear();
    for (const auto& [folded, subkey] : key->subkeys())
        out << subkey->name();
    return ERROR_SUCCESS;
}

LSTATUS RegKey::setText(const QString& name, const QString& text, quint32 type) {
    const QByteArray data = regTextData(text);
    // The size is in bytes and includes the terminating zero: "ab" is stored as 6 bytes.
    return setValue(name, type, data.constData(), quint32(data.size()));
}

LSTATUS RegKey::setDword(const QString& name, quint32 value) {
    return setValue(name, REG_DWORD, &value, sizeof value);
}

LSTATUS regDeleteTree(const QString& subKey) {
    // An empty path is the root key, which must not be deleted.
    if (RegistryHive::splitPath(subKey).isEmpty())
        return ERROR_ACCESS_DENIED;
    return modifyHiveFile([&](RegistryHive& hive) {
        return hive.removeTree(subKey) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

}  // namespace platform
