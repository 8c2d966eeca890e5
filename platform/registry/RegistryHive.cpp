#include "platform/registry/RegistryHive.h"

#include <QStringList>
#include <algorithm>

namespace platform {

namespace {

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void collect(const RegistryHive::Key& key, const QString& path, bool isRoot,
             std::vector<RegFileSection>& out) {
    // A key with subkeys needs no line of its own unless it holds values: its subkeys' lines
    // make it. The root has one only for values, since every hive has it.
    if (!key.values().empty() || (!isRoot && key.subkeys.empty())) {
        RegFileSection section;
        section.keyPath = path;
        for (const RegValue& value : key.values())
            section.entries.push_back({value, false});
        out.push_back(std::move(section));
    }
    for (const auto& subkey : key.subkeys) {
        collect(*subkey, path.isEmpty() ? subkey->name : path + u'\\' + subkey->name, false, out);
    }
}

}  // namespace

RegValue* RegistryHive::Key::findValue(QStringView valueName) {
    const auto it = index_.constFind(valueName.toString().toCaseFolded());
    return it == index_.constEnd() ? nullptr : &values_[*it];
}

const RegValue* RegistryHive::Key::findValue(QStringView valueName) const {
    return const_cast<Key*>(this)->findValue(valueName);
}

RegistryHive::Key* RegistryHive::Key::findSubkey(QStringView subkeyName) const {
    for (const auto& subkey : subkeys) {
        if (sameName(subkey->name, subkeyName))
            return subkey.get();
    }
    return nullptr;
}

void RegistryHive::Key::setValue(RegValue value) {
    if (RegValue* existing = findValue(value.name)) {
        existing->type = value.type;
        existing->data = std::move(value.data);
        return;
    }
    index_.insert(value.name.toCaseFolded(), values_.size());
    values_.push_back(std::move(value));
}

bool RegistryHive::Key::removeValue(QStringView valueName) {
    const auto it = index_.constFind(valueName.toString().toCaseFolded());
    if (it == index_.constEnd())
        return false;
    values_.erase(values_.begin() + qsizetype(*it));
    index_.clear();
    for (size_t i = 0; i < values_.size(); ++i)
        index_.insert(values_[i].name.toCaseFolded(), i);
    return true;
}

void RegistryHive::Key::clearValues() {
    values_.clear();
    index_.clear();
}

QStringList RegistryHive::splitPath(const QString& path) {
    return path.split(u'\\', Qt::SkipEmptyParts);
}

RegistryHive::Key* RegistryHive::find(const QString& path) const {
    Key* key = &root_;
    for (const QString& name : splitPath(path)) {
        key = key->findSubkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

RegistryHive::Key& RegistryHive::create(const QString& path, bool* created) {
    if (created)
        *created = false;
    Key* key = &root_;
    for (const QString& name : splitPath(path)) {
        Key* next = key->findSubkey(name);
        if (!next) {
            auto fresh = std::make_unique<Key>();
            fresh->name = name;
            next = fresh.get();
            auto at = std::find_if(key->subkeys.begin(), key->subkeys.end(), [&](const auto& k) {
                return k->name.compare(name, Qt::CaseInsensitive) > 0;
            });
            key->subkeys.insert(at, std::move(fresh));
            if (created)
                *created = true;
        }
        key = next;
    }
    return *key;
}

bool RegistryHive::removeTree(const QString& path) {
    QStringList names = splitPath(path);
    if (names.isEmpty())
        return false;
    const QString last = names.takeLast();
    Key* parent = find(names.join(u'\\'));
    if (!parent)
        return false;
    const auto before = parent->subkeys.size();
    std::erase_if(parent->subkeys, [&](const auto& k) { return sameName(k->name, last); });
    return parent->subkeys.size() != before;
}

void RegistryHive::apply(const std::vector<RegFileSection>& sections) {
    for (const RegFileSection& section : sections) {
        if (section.remove) {
            removeTree(section.keyPath);
            continue;
        }
        Key& key = create(section.keyPath);
        for (const RegFileEntry& entry : section.entries) {
            if (entry.remove) {
                key.removeValue(entry.value.name);
            } else {
                key.setValue(entry.value);
            }
        }
    }
}

std::vector<RegFileSection> RegistryHive::sections(const QString& path) const {
    std::vector<RegFileSection> out;
    if (const Key* key = find(path)) {
        const QStringList names = splitPath(path);
        collect(*key, names.join(u'\\'), names.isEmpty(), out);
    }
    return out;
}

}  // namespace platform
