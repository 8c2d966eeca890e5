// Runs the tests of one process in folders of its own, so that no test sees another's
// registry, sockets or logs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "tests/common/IsolatedFolders.h"

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/orvelle-test-XXXXXX"));
    if (!root.isValid())
        return 2;
    testenv::useFoldersBelow(root.path());
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
