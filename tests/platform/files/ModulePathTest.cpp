#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "platform/files/ModulePath.h"
#include "tests/common/TestEnvironment.h"
#include "tests/platform/PeerProcess.h"

using namespace platform;

TEST(ModulePath, IsTheFullPathOfTheRunningProgram) {
    EXPECT_EQ(PeerProcess({"path"}).nextLine(), QFileInfo(PLATFORM_PEER).canonicalFilePath());

    // A program whose file was replaced while it runs, as an update does, still knows it.
    const QString copy = testenv::root() + "/copy of peer";
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLATFORM_PEER), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(PeerProcess({"path", "delete"}, copy).nextLine(), copy);
    EXPECT_FALSE(QFileInfo::exists(copy));
}
