#pragma once

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/registry/RegFile.h"

namespace platform {

// The keys and values of one hive in memory. Names are compared ignoring case and kept as
// first written; subkeys are kept in name order, values in the order they were added.
class RegistryHive {
public:
    class Key {
    public:
        QString name;
        std::vector<std::unique_ptr<Key>> subkeys;

        const std::vector<RegValue>& values() const { return values_; }
        RegValue* findValue(QStringView valueName);
        const RegValue* findValue(QStringView valueName) const;
        Key* findSubkey(QStringView subkeyName) const;
        void setValue(RegValue value);
        bool removeValue(QStringView valueName);
        void clearValues();

    private:
        std::vector<RegValue> values_;
        QHash<QString, size_t> index_;  // case-folded name to position in values_
    };

    // Paths are below HKEY_CURRENT_USER with "\" between the names; "" is the root.
    static QStringList splitPath(const QString& path);

    Key& root() { return root_; }
    const Key& root() const { return root_; }
    Key* find(const QString& path) const;
    Key& create(const QString& path, bool* created = nullptr);
    bool removeTree(const QString& path);

    void apply(const std::vector<RegFileSection>& sections);
    // The sections of the key at `path` and of every key below it, for writing out.
    std::vector<RegFileSection> sections(const QString& path = QString()) const;

private:
    mutable Key root_;
};

}  // namespace platform
