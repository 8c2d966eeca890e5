/*
 * Builds, searches, merges, lists and compares a tree of registry keys held in memory. A path is
 * split into names and followed from the root one level at a time, each step looking up the
 * case-folded name among the key's subkeys. Parsed file sections enter through apply, which
 * creates keys and edits values, and come out again through sections, which walks the tree with
 * forEachKey. A key holds its values in a list plus an index of iterators into that list, so the
 * two must change together.
 */
#include "platform/registry/RegistryHive.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Both maps of a key are keyed by this result, so "Path" and "PATH" reach the same entry; a lookup
// by an unfolded name could miss it.
QString folded(QStringView name) {
    return name.toString().toCaseFolded();
}

// The four-iterator form of std::equal also compares lengths, so a list that is only the beginning
// of the other is unequal. Names must match in case here, unlike in lookups.
bool sameValues(const std::list<RegValue>& a, const std::list<RegValue>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.name == y.name && x.type == y.type && x.data == y.data;
    });
}

}  // namespace

RegistryHive::Key::~Key() {
    // Destroying the subkeys as members would recurse once per level; taking each level's
    // subkeys out first leaves every destructor below with none.
    std::vector<std::unique_ptr<Key>> pending;
    for (auto& entry : m_subkeys)
        pending.push_back(std::move(entry.second));
    m_subkeys.clear();
    while (!pending.empty()) {
        // This key is freed at the end of the round, after its subkeys have moved to `pending`, so
        // its own destructor finds an empty map.
        std::unique_ptr<Key> key = std::move(pending.back());
        pending.pop_back();
        for (auto& entry : key->m_subkeys)
            pending.push_back(std::move(entry.second));
        key->m_subkeys.clear();
    }
}

// The pointer leads into a list node, so it stays good while other values are added or removed,
// until this value itself goes.
RegValue* RegistryHive::Key::findValue(QStringView valueName) {
    const auto it = m_valueIndex.find(folded(valueName));
    return it == m_valueIndex.end() ? nullptr : &*it->second;
}

const RegValue* RegistryHive::Key::findValue(QStringView valueName) const {
    return const_cast<Key*>(this)->findValue(valueName);
}

void RegistryHive::Key::setValue(RegValue value) {
    const auto [it, fresh] = m_valueIndex.try_emplace(folded(value.name));
    // An existing value keeps its place and its first spelling: setting "path" after "Path"
    // changes only the type and data.
    if (!fresh) {
        it->second->type = value.type;
        it->second->data = std::move(value.data);
        return;
    }
    m_values.push_back(std::move(value));
    // A fresh index entry holds no usable iterator until this line points it at the new list node.
    it->second = std::prev(m_values.end());
}

bool RegistryHive::Key::removeValue(QStringView valueName) {
    const auto it = m_valueIndex.find(folded(valueName));
    if (it == m_valueIndex.end())
        return false;
    // The list node goes first, because its iterator is stored in the index entry erased next.
    m_values.erase(it->second);
    m_valueIndex.erase(it);
    return true;
}

void RegistryHive::Key::clearValues() {
    m_values.clear();
    m_valueIndex.clear();
}

RegistryHive::Key* RegistryHive::Key::findSubkey(QStringView subkeyName) const {
    const auto it = m_subkeys.find(folded(subkeyName));
    return it == m_subkeys.end() ? nullptr : it->second.get();
}

RegistryHive::Key& RegistryHive::Key::subkey(const QString& subkeyName, bool* created) {
    // A fresh slot holds a null pointer until the key is made below; an existing subkey keeps the
    // spelling it was created with.
    auto [it, fresh] = m_subkeys.try_emplace(folded(subkeyName));
    if (fresh)
        it->second = std::make_unique<Key>(subkeyName);
    if (created)
        *created = fresh;
    return *it->second;
}

bool RegistryHive::Key::removeSubkey(QStringView subkeyName) {
    return m_subkeys.erase(folded(subkeyName)) > 0;
}

// Empty parts are dropped, so "\A\\B\" gives "A" and "B", and "" gives no names, which the callers
// take as the root.
QStringList RegistryHive::splitPath(const QString& path) {
    return path.split(u'\\', Qt::SkipEmptyParts);
}

RegistryHive::Key* RegistryHive::find(const QString& path) const {
    Key* key = m_root.get();
    for (const QString& name : splitPath(path)) {
        key = key->findSubkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

// `created` turns true when any key on the path was new. Below a new key everything is new too, so
// this also tells whether the last key was.
RegistryHive::Key& RegistryHive::create(const QString& path, bool* created) {
    if (created)
        *created = false;
    Key* key = m_root.get();
    for (const QString& name : splitPath(path)) {
        bool fresh = false;
        key = &key->subkey(name, &fresh);
        if (fresh && created)
            *created = true;
    }
    return *key;
}

bool RegistryHive::removeTree(const QString& path) {
    QStringList names = splitPath(path);
    if (names.isEmpty())
        return false;
    const QString last = names.takeLast();
    // For "A\B\C" this finds "A\B", from which "C" is then removed with all its subkeys; for a
    // single name the parent path is "", the root.
    Key* parent = find(names.join(u'\\'));
    return parent && parent->removeSubkey(last);
}

// Sections take effect in order, so a removal followed by a section for the same path leaves only
// the later content. A section without entries still creates its key.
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
    forEachKey(path, [&](const Key& key, const QString& keyPath) {
        // A key with subkeys needs no line of its own unless it holds values: its subkeys'
        // lines make it. The root has one only for values, since every hive has it.
        const bool isRoot = &key == m_root.get();
        if (key.values().empty() && (isRoot || !key.subkeys().empty()))
            return;
        RegFileSection section;
        section.keyPath = keyPath;
        for (const RegValue& value : key.values())
            section.entries.push_back({value, false});
        out.push_back(std::move(section));
    });
    return out;
}

// The start key is spelled in `keyPath` as the caller wrote it, the keys below it as stored.
// Nothing is visited when the path does not exist. Subkeys must not be removed during the walk,
// since `levels` holds iterators into their maps.
void RegistryHive::forEachKey(
    const QString& path,
    const std::function<void(const Key& key, const QString& keyPath)>& visit) const {
    const Key* start = find(path);
    if (!start)
        return;
    // One path that grows and shrinks with the walk, so a deep tree costs no copy per level.
    QString keyPath = splitPath(path).join(u'\\');
    struct Level {
        const Key* key;
        Key::Subkeys::const_iterator next;
        qsizetype pathLength;
    };
    visit(*start, keyPath);
    std::vector<Level> levels{{start, start->subkeys().begin(), keyPath.size()}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.key->subkeys().end()) {
            levels.pop_back();
            continue;
        }
        // The iterator moves on before push_back below, which may reallocate `levels` and leave
        // `level` dangling.
        const Key* key = (level.next++)->second.get();
        // Cuts off what the previous subkey's branch added: after "A\B", the length 1 kept for "A"
        // leaves "A", and the next subkey makes it "A\C".
        keyPath.truncate(level.pathLength);
        if (!keyPath.isEmpty())
            keyPath += u'\\';
        keyPath += key->name();
        visit(*key, keyPath);
        levels.push_back({key, key->subkeys().begin(), keyPath.size()});
    }
}

bool operator==(const RegistryHive& a, const RegistryHive& b) {
    std::vector<std::pair<const RegistryHive::Key*, const RegistryHive::Key*>> stack{
        {&a.root(), &b.root()}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x->name() != y->name() || !sameValues(x->values(), y->values()) ||
            x->subkeys().size() != y->subkeys().size()) {
            return false;
        }
        // The sizes were found equal above, so `j` needs no end check of its own. The folded names
        // are compared here, the spelling once the pair is popped.
        for (auto i = x->subkeys().begin(), j = y->subkeys().begin(); i != x->subkeys().end();
             ++i, ++j) {
            if (i->first != j->first)
                return false;
            stack.emplace_back(i->second.get(), j->second.get());
        }
    }
    return true;
}

}  // namespace platform
