#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/RuntimeDir.h"
#include "tests/common/TestEnvironment.h"

using namespace platform;

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

}  // namespace

TEST(RuntimeDir, IsMadePrivateBelowTheRuntimeDirectory) {
    const QString expected = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")) + "/orvelle";
    EXPECT_EQ(runtimeFolder(), expected);
    EXPECT_EQ(modeOf(expected), mode_t(0700));
    EXPECT_EQ(runtimeFolder(), expected) << "an existing folder is accepted again";
}

TEST(RuntimeDir, WithoutTheRuntimeDirectoryFallsBackBelowTmp) {
    ::unsetenv("XDG_RUNTIME_DIR");
    const QString expected = QStringLiteral("/tmp/orvelle-%1").arg(::getuid());
    const bool existed = QFileInfo::exists(expected);
    EXPECT_EQ(runtimeFolder(), expected);
    EXPECT_EQ(modeOf(expected), mode_t(0700));
    ::setenv("XDG_RUNTIME_DIR", "relative/path", 1);
    EXPECT_EQ(runtimeFolder(), expected) << "a relative runtime directory is ignored";
    if (!existed)
        ::rmdir(QFile::encodeName(expected).constData());
}

TEST(RuntimeDir, RefusesFoldersOthersCouldTamperWith) {
    const QString base = testenv::root() + "/candidates";
    ASSERT_TRUE(QDir().mkpath(base));
    const auto native = [](const QString& path) { return QFile::encodeName(path); };

    const QString groupWritable = base + "/group";
    ASSERT_EQ(::mkdir(native(groupWritable).constData(), 0770), 0);
    ::chmod(native(groupWritable).constData(), 0770);
    EXPECT_FALSE(prepareRuntimeFolder(groupWritable, ::getuid()));
    EXPECT_EQ(modeOf(groupWritable), mode_t(0770)) << "a refused folder is left as it was";

    const QString worldWritable = base + "/world";
    ASSERT_EQ(::mkdir(native(worldWritable).constData(), 0700), 0);
    ::chmod(native(worldWritable).constData(), 01777);
    EXPECT_FALSE(prepareRuntimeFolder(worldWritable, ::getuid()));

    const QString target = base + "/target";
    ASSERT_EQ(::mkdir(native(target).constData(), 0700), 0);
    const QString link = base + "/link";
    ASSERT_EQ(::symlink(native(target).constData(), native(link).constData()), 0);
    EXPECT_FALSE(prepareRuntimeFolder(link, ::getuid())) << "a symbolic link, even to our folder";

    const QString file = base + "/file";
    testenv::writeFile(file, "x");
    EXPECT_FALSE(prepareRuntimeFolder(file, ::getuid()));

    EXPECT_FALSE(prepareRuntimeFolder(base + "/missing/parent", ::getuid()));
    EXPECT_TRUE(prepareRuntimeFolder(target, ::getuid()));
}

TEST(RuntimeDir, RefusesAFolderOfAnotherUser) {
    const QString folder = testenv::root() + "/foreign";
    ASSERT_TRUE(prepareRuntimeFolder(folder, ::getuid()));
    EXPECT_FALSE(prepareRuntimeFolder(folder, ::getuid() + 1)) << "checked against the given user";
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 4242, 4242), 0);
    EXPECT_FALSE(prepareRuntimeFolder(folder, ::getuid()));
}

// The folder must be the member's own with mode 0700; any other is left as it is and the
// member's own replacement taken, the same for every process of the member.
TEST(RuntimeDir, AFolderThatIsNotTheMembersOwnAndPrivateGivesWayToTheReplacement) {
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    const QString folder = runtime + "/orvelle";
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;
    } cases[] = {
        {"readable by others", 0755, ::getuid()},
        {"open to all", 0777, ::getuid()},
        {"another user's", 0700, ::getuid() + 4242},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner != ::getuid() && ::getuid() != 0)
            continue;  // giving a folder away needs root
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.owner, gid_t(-1)), 0);
        EXPECT_EQ(runtimeFolder(), replacementRuntimeFolder());
        EXPECT_EQ(modeOf(replacementRuntimeFolder()), mode_t(0700));
        EXPECT_EQ(modeOf(folder), c.mode) << "left as it was";
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), ::getuid(), gid_t(-1)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        EXPECT_EQ(runtimeFolder(), folder) << "a folder of the member's own is the one";
    }
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime + "/gone").constData(), 1);
    EXPECT_EQ(runtimeFolder(), QString()) << "a session whose folder is gone is broken";
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
}
