// The version file and the setup program, as the agent and the updater fetch them.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include "tests/common/TestEnvironment.h"
#include "tests/devserver/DevServerProcess.h"
#include "tests/devserver/RawConnection.h"

using testenv::DevServerProcess;

namespace {

const char* const kVersion = "/media/install/miruon/version.ini";
const char* const kSetup = "/media/install/miruon/MiruonSetup.exe";

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(12345);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

class DevServerFilesTest : public ::testing::Test {
protected:
    void startServer() {
        ASSERT_TRUE(server_.start()) << server_.errorOutput().toStdString();
        client_ = server_.client();
    }
    void TearDown() override { EXPECT_EQ(server_.stop(), 0); }

    DevServerProcess server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(DevServerFilesTest, AbsentFilesAre404) {
    startServer();
    for (const char* path : {kVersion, kSetup}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(client_->Get(path)->status, 404);
        EXPECT_EQ(client_->Head(path)->status, 404);
    }
    // A folder in the file's place is no file either.
    server_.writeDataFile("media/install/miruon/MiruonSetup.exe/inside", "x");
    EXPECT_EQ(client_->Get(kSetup)->status, 404);
}

TEST_F(DevServerFilesTest, ServesTheFilesWithTheirLength) {
    const QByteArray setup = randomBytes(3 * 1024 * 1024 + 17);
    server_.writeDataFile("media/install/miruon/version.ini", "1.0.0.5\r\n");
    server_.writeDataFile("media/install/miruon/MiruonSetup.exe", setup);
    startServer();

    const auto version = client_->Get(kVersion);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->body, "1.0.0.5\r\n");
    EXPECT_EQ(version->get_header_value("Content-Length"), "9");

    // The updater asks for the length without a body first, then downloads.
    const auto head = client_->Head(kSetup);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(setup.size()));
    EXPECT_TRUE(head->body.empty());
    const auto download = client_->Get(kSetup);
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->get_header_value("Content-Length"), std::to_string(setup.size()));
    EXPECT_TRUE(download->body == setup.toStdString());

    // Tests of the agent count version-file requests in the records.
    int versionRequests = 0;
    for (const auto& record : server_.records()) {
        if (record.toObject()["path"].toString() == kVersion)
            ++versionRequests;
    }
    EXPECT_EQ(versionRequests, 1);
    EXPECT_EQ(server_.stop(), 0);
    const QByteArray output = server_.output();
    EXPECT_TRUE(output.contains("HEAD /media/install/miruon/MiruonSetup.exe 200 0\n"));
    EXPECT_TRUE(output.contains("GET /media/install/miruon/MiruonSetup.exe 200 " +
                                QByteArray::number(setup.size()) + "\n"));
}

TEST_F(DevServerFilesTest, AnEmptyVersionFileHasLengthZero) {
    server_.writeDataFile("media/install/miruon/version.ini", "");
    startServer();
    const auto version = client_->Get(kVersion);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->get_header_value("Content-Length"), "0");
    EXPECT_TRUE(version->body.empty());
}

TEST_F(DevServerFilesTest, NothingOutsideTheDataFolderIsServed) {
    const QByteArray secret = "the secret outside";
    testenv::writeFile(testenv::root() + "/outside.txt", secret);
    server_.writeDataFile("accounts.json", R"([{"mobile": "1", "password": "p", "token": "t"}])");
    server_.writeDataFile("inside.bin", "inside");
    const QString folder = server_.dataFolder() + "/media/install/miruon/";
    server_.writeDataFile("media/install/miruon/.keep", "");
    ASSERT_TRUE(QFile::link(testenv::root() + "/outside.txt", folder + "version.ini"));
    ASSERT_TRUE(QFile::link("../../../inside.bin", folder + "MiruonSetup.exe"));
    startServer();

    // httplib::Client sends paths as given, without folding "..".
    for (const char* path : {"/media/install/miruon/../../../accounts.json",
                             "/media/install/miruon/%2e%2e/%2e%2e/%2e%2e/accounts.json",
                             "/media/install/miruon/..%2f..%2f..%2faccounts.json", "//etc/passwd",
                             "/../outside.txt", "/media/install/miruon/"}) {
        SCOPED_TRACE(path);
        testenv::RawConnection connection(server_.port());
        ASSERT_TRUE(connection.send(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n"));
        const std::string answer = connection.receiveHead(std::chrono::seconds(5));
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 404")) << answer;
    }
    const auto escaped = client_->Get(kVersion);
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->status, 403);
    EXPECT_EQ(escaped->body.find(secret.toStdString()), std::string::npos);
    // A link that stays inside is fine.
    const auto inside = client_->Get(kSetup);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->status, 200);
    EXPECT_EQ(inside->body, "inside");
}

}  // namespace
