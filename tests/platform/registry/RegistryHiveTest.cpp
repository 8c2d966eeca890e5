/*
 * Tests the in-memory key tree on its own, without reading or writing a hive file. Keys are
 * created by path and looked up without regard to case, yet they keep the spelling they were first
 * given, and comparison of two hives does see that spelling. Subkeys are ordered by name, while
 * values stay in the order they were set. The last test builds one very long chain of keys to
 * exercise creation, walking, comparison and destruction at great depth.
 */
#include "platform/registry/RegistryHive.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Gives the names as stored, in the order of the map, whose keys are the folded names.
QStringList subkeyNames(const RegistryHive::Key& key) {
    QStringList names;
    for (const auto& [folded, subkey] : key.subkeys())
        names << subkey->name();
    return names;
}

QStringList valueNames(const RegistryHive::Key& key) {
    QStringList names;
    for (const RegValue& value : key.values())
        names << value.name;
    return names;
}

}  // namespace

TEST(RegistryHive, KeepsSubkeysInNameOrderAndValuesInTheirOrder) {
    RegistryHive hive;
    // The last path differs in case from what is already there, so it must reach the existing
    // Software and b and add only y.
    for (const char* path : {"Software\\b", "Software\\C", "Software\\a\\x", "software\\B\\y"})
        hive.create(QString::fromLatin1(path));
    RegistryHive::Key* software = hive.find(QStringLiteral("SOFTWARE"));
    ASSERT_TRUE(software);
    // A plain comparison of character codes would put "C" before "a" and "b".
    EXPECT_EQ(subkeyNames(*software), (QStringList{"a", "b", "C"}));
    EXPECT_EQ(software->name(), QStringLiteral("Software")) << "kept as first written";

    for (const char* name : {"one", "Two", "three", "four"})
        software->setValue({QString::fromLatin1(name), REG_DWORD, regDwordData(1)});
    EXPECT_TRUE(software->removeValue(QStringLiteral("TWO")));
    EXPECT_FALSE(software->removeValue(QStringLiteral("two")));
    // Setting an existing value changes its data in place and keeps both its position and its
    // spelling "one". "Two" was removed before, so setting "two" adds a new value at the end, with
    // the new spelling.
    software->setValue({QStringLiteral("ONE"), REG_DWORD, regDwordData(2)});
    software->setValue({QStringLiteral("two"), REG_DWORD, regDwordData(3)});
    EXPECT_EQ(valueNames(*software), (QStringList{"one", "three", "four", "two"}));
    ASSERT_TRUE(software->findValue(QStringLiteral("One")));
    EXPECT_EQ(software->findValue(QStringLiteral("One"))->data, regDwordData(2));

    // Removes the key created as "b", along with y beneath it. The second call returns false
    // because nothing is left to remove.
    EXPECT_TRUE(hive.removeTree(QStringLiteral("software\\B")));
    EXPECT_FALSE(hive.removeTree(QStringLiteral("Software\\b")));
    EXPECT_FALSE(hive.find(QStringLiteral("Software\\b\\y")));
    EXPECT_EQ(subkeyNames(*software), (QStringList{"a", "C"}));
}

TEST(RegistryHive, ComparesNamesAsWrittenValuesInOrderAndEveryLevel) {
    // Each call builds a separate hive, so equality has to come from the content and not from
    // shared keys.
    const auto build = [](const QString& leaf, const QString& firstValue) {
        RegistryHive hive;
        RegistryHive::Key& key = hive.create(QStringLiteral("Software\\") + leaf);
        key.setValue({firstValue, REG_SZ, regTextData(QStringLiteral("x"))});
        key.setValue({QStringLiteral("b"), REG_DWORD, regDwordData(1)});
        return hive;
    };
    EXPECT_TRUE(build(QStringLiteral("k"), QStringLiteral("a")) ==
                build(QStringLiteral("k"), QStringLiteral("a")));
    EXPECT_FALSE(build(QStringLiteral("k"), QStringLiteral("a")) ==
                 build(QStringLiteral("K"), QStringLiteral("a")));
    EXPECT_FALSE(build(QStringLiteral("k"), QStringLiteral("a")) ==
                 build(QStringLiteral("k"), QStringLiteral("A")));
    EXPECT_FALSE(build(QStringLiteral("k"), QStringLiteral("a")) ==
                 build(QStringLiteral("k\\deeper"), QStringLiteral("a")));
    // Holds the same key and the same two values as build("k", "a"), set in the opposite order.
    RegistryHive reordered;
    RegistryHive::Key& key = reordered.create(QStringLiteral("Software\\k"));
    key.setValue({QStringLiteral("b"), REG_DWORD, regDwordData(1)});
    key.setValue({QStringLiteral("a"), REG_SZ, regTextData(QStringLiteral("x"))});
    EXPECT_FALSE(build(QStringLiteral("k"), QStringLiteral("a")) == reordered);
}

// Far deeper than a file may nest: the tree itself must not recurse per level anywhere.
TEST(RegistryHive, BuildsWalksComparesAndFreesATreeOfAnyDepth) {
    constexpr int kLevels = 200000;
    const QString path = QStringList(kLevels, QStringLiteral("a")).join(u'\\');
    // Held by pointer so that the destructor runs at the reset() below, inside the test.
    auto hive = std::make_unique<RegistryHive>();
    hive->create(path).setValue({QStringLiteral("x"), REG_DWORD, regDwordData(1)});

    int visited = 0;
    QString withValue;
    hive->forEachKey(QString(), [&](const RegistryHive::Key& key, const QString& keyPath) {
        ++visited;
        if (!key.values().empty())
            withValue = keyPath;
    });
    // One more than the levels, because the walk also visits the root, whose path is empty.
    EXPECT_EQ(visited, kLevels + 1);
    EXPECT_EQ(withValue, path);
    const auto sections = hive->sections();
    // Only the deepest key holds a value. The keys above it are implied by its path and get no
    // section of their own.
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].keyPath, path);

    RegistryHive same;
    same.create(path).setValue({QStringLiteral("x"), REG_DWORD, regDwordData(1)});
    EXPECT_TRUE(*hive == same);
    // The path exists already, so this changes the value at the bottom, and the comparison must
    // reach the last level to notice.
    same.create(path).setValue({QStringLiteral("x"), REG_DWORD, regDwordData(2)});
    EXPECT_FALSE(*hive == same);
    hive.reset();
}
