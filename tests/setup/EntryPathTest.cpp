// Which archive entry names and link targets may be unpacked: nothing may land outside the
// installation folder.

#include <gtest/gtest.h>

#include "setup/payload/EntryPath.h"
#include "tests/common/TestEnvironment.h"

namespace {

TEST(EntryPath, KeepsNamesBelowTheFolderAndRefusesTheRest) {
    const struct {
        const char* name;
        const char* expected;  // null: refused
    } cases[] = {
        {"Miruon", "Miruon"},
        {"Skin/Default/Default.xml", "Skin/Default/Default.xml"},
        {"./Skin/", "Skin"},
        {"share/applications/", "share/applications"},
        {"/etc/passwd", nullptr},
        {"../outside", nullptr},
        {"Skin/../../outside", nullptr},
        {"Skin/./Default.xml", nullptr},
        {"Skin//Default.xml", nullptr},
        {".", nullptr},
        {"./", nullptr},
        {"", nullptr},
        {"line\nbreak", nullptr},
        {"..hidden", "..hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = setup::safeEntryPath(QString::fromUtf8(c.name));
        if (c.expected)
            EXPECT_EQ(path.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.expected));
        else
            EXPECT_FALSE(path) << path->toStdString();
    }
}

TEST(EntryPath, LinksMayOnlyPointDown) {
    EXPECT_TRUE(setup::isSafeSymlinkTarget(QStringLiteral("Default")));
    EXPECT_TRUE(setup::isSafeSymlinkTarget(QStringLiteral("Skin/Default/Default.xml")));
    for (const char* target : {"/etc", "..", "../Miruon", "a/../b", "./a", "", "a//b"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(setup::isSafeSymlinkTarget(QString::fromUtf8(target)));
    }
}

}  // namespace
