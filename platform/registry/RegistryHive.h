#pragma once

#include <QStringList>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "platform/registry/RegFile.h"

namespace platform {

// The keys and values of one hive in memory. Names are compared ignoring case and kept as
// first written; subkeys are kept in name order, values in the order they were added. Every
// lookup goes through an index by name, so building a hive of n keys or values costs about n
// steps; no operation recurses, so a tree of any depth is built, walked and freed safely.
class RegistryHive {
public:
    class Key {
    public:
        // Keyed by the case-folded name, which orders them ignoring case.
        using Subkeys = std::map<QString, std::unique_ptr<Key>>;

        explicit Key(QString name = QString()) : m_name(std::move(name)) {}
        Key(const Key&) = delete;
        Key& operator=(const Key&) = delete;
        ~Key();

        const QString& name() const { return m_name; }
        const std::list<RegValue>& values() const { return m_values; }
        const Subkeys& subkeys() const { return m_subkeys; }

        RegValue* findValue(QStringView valueName);
        const RegValue* findValue(QStringView valueName) const;
        void setValue(RegValue value);
        bool removeValue(QStringView valueName);
        void clearValues();

        Key* findSubkey(QStringView subkeyName) const;
        Key& subkey(const QString& subkeyName, bool* created = nullptr);
        bool removeSubkey(QStringView subkeyName);

    private:
        QString m_name;
        std::list<RegValue> m_values;
        // By case-folded name. A tree, not a hash table: most keys hold a value or two, and a
        // hash table's first block would cost more than the rest of the key.
        std::map<QString, std::list<RegValue>::iterator> m_valueIndex;
        Subkeys m_subkeys;
    };

    RegistryHive() : m_root(std::make_unique<Key>()) {}

    // Paths are below HKEY_CURRENT_USER with "\" between the names; "" is the root.
    static QStringList splitPath(const QString& path);

    Key& root() { return *m_root; }
    const Key& root() const { return *m_root; }
    Key* find(const QString& path) const;
    Key& create(const QString& path, bool* created = nullptr);
    bool removeTree(const QString& path);

    void apply(const std::vector<RegFileSection>& sections);
    // The sections of the key at `path` and of every key below it, for writing out.
    std::vector<RegFileSection> sections(const QString& path = QString()) const;

    // Visits the key at `path` and every key below it, each before its subkeys, subkeys in
    // name order; `keyPath` is the path of each key from the root.
    void forEachKey(const QString& path,
                    const std::function<void(const Key& key, const QString& keyPath)>& visit) const;

    // The same names (as written), values in the same order and subkeys throughout.
    friend bool operator==(const RegistryHive& a, const RegistryHive& b);

private:
    std::unique_ptr<Key> m_root;
};

}  // namespace platform
