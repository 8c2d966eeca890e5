#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/RuntimeDir.h"
#include "platform/ipc/NamedMutex.h"
#include "tests/platform/PeerProcess.h"

using namespace platform;

TEST(NamedMutex, TheFirstCreatorOwnsItAndLaterOnesSeeItExist) {
    PeerProcess first({"mutex", "_MiruonMTX__"});
    ASSERT_EQ(first.nextLine(), "owned");
    PeerProcess second({"mutex", "_MiruonMTX__"});
    EXPECT_EQ(second.nextLine(), "exists");

    NamedMutex here(QStringLiteral("_MiruonMTX__"));
    EXPECT_TRUE(here.isValid());
    EXPECT_TRUE(here.alreadyExisted());
    EXPECT_FALSE(here.owned());

    NamedMutex other(QStringLiteral("_miruonmtx__"));
    EXPECT_TRUE(other.owned()) << "names differ in letter case";
}

TEST(NamedMutex, IsFreeAgainOnceItsHolderDies) {
    PeerProcess holder({"mutex", "_MiruonMTX__"});
    ASSERT_EQ(holder.nextLine(), "owned");
    holder.kill();  // no clean-up runs; the lock file stays behind
    ASSERT_TRUE(QFileInfo::exists(runtimeFolder() + "/" +
                                  NamedMutex::lockFileName(QStringLiteral("_MiruonMTX__"))));

    NamedMutex next(QStringLiteral("_MiruonMTX__"));
    EXPECT_TRUE(next.owned());
    EXPECT_FALSE(next.alreadyExisted());
}

TEST(NamedMutex, IsHeldWithinOneProcessToo) {
    auto first = std::make_unique<NamedMutex>(QStringLiteral("one"));
    ASSERT_TRUE(first->owned());
    EXPECT_TRUE(NamedMutex(QStringLiteral("one")).alreadyExisted());
    first.reset();
    EXPECT_TRUE(NamedMutex(QStringLiteral("one")).owned());
}

TEST(NamedMutex, AnyNameBecomesOneSafeFileName) {
    const struct {
        QString name;
        QString fileName;
    } cases[] = {
        {"_MiruonMTX__", "mutex-_MiruonMTX__.lock"},
        {"../../etc/passwd", "mutex-%2E%2E%2F%2E%2E%2Fetc%2Fpasswd.lock"},
        {"a b", "mutex-a%20b.lock"},
        {"..", "mutex-%2E%2E.lock"},
        {"Local\\_MiruonMTX__", "mutex-_MiruonMTX__.lock"},
        {"Global\\x", "mutex-x.lock"},
        {"Other\\x", "mutex-Other%5Cx.lock"},
        {QString::fromUtf8("미르온"), "mutex-%EB%AF%B8%EB%A5%B4%EC%98%A8.lock"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamedMutex::lockFileName(c.name), c.fileName) << c.name.toStdString();

    const QString longName(300, QLatin1Char('x'));
    const QString hashed = NamedMutex::lockFileName(longName);
    EXPECT_LE(hashed.size(), 255);
    EXPECT_NE(hashed, NamedMutex::lockFileName(longName + "y"));

    NamedMutex traversal(QStringLiteral("../escape"));
    EXPECT_TRUE(traversal.owned());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(runtimeFolder()).path() + "/escape.lock"));
    EXPECT_TRUE(NamedMutex(longName).owned());
}

// A runtime folder others may enter is left alone; the member's own replacement holds the lock,
// and every process of the member finds it there.
TEST(NamedMutex, InAFolderOthersMayEnterItIsHeldInTheMembersOwnInstead) {
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    ASSERT_TRUE(QDir().mkpath(runtime + "/orvelle"));
    ::chmod(QFile::encodeName(runtime + "/orvelle").constData(), 0777);
    NamedMutex mutex(QStringLiteral("_MiruonMTX__"));
    EXPECT_TRUE(mutex.owned());
    PeerProcess second({"mutex", "_MiruonMTX__"});
    EXPECT_EQ(second.nextLine(), "exists");
    EXPECT_TRUE(QDir(runtime + "/orvelle").isEmpty()) << "nothing is put where others may go";
    EXPECT_TRUE(QFileInfo::exists(replacementRuntimeFolder() + "/" +
                                  NamedMutex::lockFileName(QStringLiteral("_MiruonMTX__"))));
    ::chmod(QFile::encodeName(runtime + "/orvelle").constData(), 0700);
}
