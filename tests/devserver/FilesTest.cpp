// The version file and the setup program, as the agent and the updater fetch them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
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

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(12345);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Holds one server and its client. TearDown() expects a clean exit in each test; a test that has
// already stopped the server passes too, because stop() then returns the exit code of the ended
// process.
class DevServerFilesTest : public ::testing::Test {
protected:
    void startServer() {
        ASSERT_TRUE(m_server.start()) << m_server.errorOutput().toStdString();
        // The client is bound to the port known at this moment, so it can only be made after
        // start(), and a test that restarts the server needs a new one.
        m_client = m_server.client();
    }
    void TearDown() override { EXPECT_EQ(m_server.stop(), 0); }

    DevServerProcess m_server;
    std::unique_ptr<httplib::Client> m_client;
};

TEST_F(DevServerFilesTest, AbsentFilesAre404) {
    // A data folder that holds anything gets no demo files.
    m_server.writeDataFile("accounts.json", "[]");
    startServer();
    for (const char* path : {kVersion, kSetup}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(m_client->Get(path)->status, 404);
        EXPECT_EQ(m_client->Head(path)->status, 404);
    }
    // A folder in the file's place is no file either.
    m_server.writeDataFile("media/install/miruon/MiruonSetup.exe/inside", "x");
    EXPECT_EQ(m_client->Get(kSetup)->status, 404);
}

TEST_F(DevServerFilesTest, ServesTheFilesWithTheirLength) {
    // 3145745 bytes: large enough to need many reads and writes, and an odd number, so the last
    // block of a copy in even-sized steps is a partial one.
    const QByteArray setup = randomBytes(3 * 1024 * 1024 + 17);
    m_server.writeDataFile("media/install/miruon/version.ini", "1.0.0.5\r\n");
    m_server.writeDataFile("media/install/miruon/MiruonSetup.exe", setup);
    startServer();

    const auto version = m_client->Get(kVersion);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->body, "1.0.0.5\r\n");
    // Seven characters and the two of the line end: the file is sent byte for byte, without a
    // change to "\r\n".
    EXPECT_EQ(version->get_header_value("Content-Length"), "9");

    // The updater asks for the length without a body first, then downloads.
    const auto head = m_client->Head(kSetup);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(setup.size()));
    EXPECT_TRUE(head->body.empty());
    const auto download = m_client->Get(kSetup);
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->get_header_value("Content-Length"), std::to_string(setup.size()));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of 3 MiB.
    EXPECT_TRUE(download->body == setup.toStdString());

    // Tests of the agent count version-file requests in the records.
    int versionRequests = 0;
    // The setup program was asked for twice (HEAD and GET) and the version file once, so a count
    // of 1 shows that records can be told apart by path.
    for (const auto& record : m_server.records()) {
        if (record.toObject()["path"].toString() == kVersion)
            ++versionRequests;
    }
    EXPECT_EQ(versionRequests, 1);
    // Stopped here, before TearDown(), because output() is sure to hold the whole log only once
    // the process has ended.
    EXPECT_EQ(m_server.stop(), 0);
    const QByteArray output = m_server.output();
    // The last number is the count of body bytes sent: 0 for HEAD, although its Content-Length
    // named the full size.
    EXPECT_TRUE(output.contains("HEAD /media/install/miruon/MiruonSetup.exe 200 0\n"));
    EXPECT_TRUE(output.contains("GET /media/install/miruon/MiruonSetup.exe 200 " +
                                QByteArray::number(setup.size()) + "\n"));
}

TEST_F(DevServerFilesTest, TheSetupProgramCanGoSlowlyOrWithoutItsLength) {
    const QByteArray setup = randomBytes(6000);
    m_server.writeDataFile("media/install/miruon/version.ini", "1.0.0.5");
    m_server.writeDataFile("media/install/miruon/MiruonSetup.exe", setup);

    // 3000 bytes a second: two seconds for the whole file, in steps a client can watch.
    ASSERT_TRUE(m_server.start({"--setup-rate", "3000"}));
    auto client = m_server.client();
    QElapsedTimer clock;
    clock.start();
    int chunks = 0;
    std::string body;
    const auto slow = client->Get(kSetup, [&](const char* data, size_t length) {
        ++chunks;
        body.append(data, length);
        return true;
    });
    ASSERT_TRUE(slow);
    // 6000 bytes at 3000 a second take about 2 s; the bounds leave room for a first piece sent at
    // once and for a busy machine. At least 10 chunks means 600 bytes or fewer on average, so the
    // data trickles and does not come in a few bursts.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LE(clock.elapsed(), 4000);
    EXPECT_GE(chunks, 10);
    EXPECT_TRUE(body == setup.toStdString());
    clock.restart();
    EXPECT_EQ(client->Get(kVersion)->body, "1.0.0.5") << "only the setup program is slow";
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(m_server.stop(), 0);

    // The same object is started again on the same data folder. The port may differ from the first
    // run, so the client is replaced below.
    ASSERT_TRUE(m_server.start({"--setup-without-length"}));
    client = m_server.client();
    const auto head = client->Head(kSetup);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_FALSE(head->has_header("Content-Length"));
    const auto chunked = client->Get(kSetup);
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->status, 200);
    EXPECT_FALSE(chunked->has_header("Content-Length"));
    // Without a length the client can only know the end of the body from the chunked encoding, so
    // the body check that follows also shows that the transfer was ended properly.
    EXPECT_EQ(chunked->get_header_value("Transfer-Encoding"), "chunked");
    EXPECT_TRUE(chunked->body == setup.toStdString());
    EXPECT_EQ(client->Get(kVersion)->get_header_value("Content-Length"), "7");
}

// An empty file must not be taken for an absent one: it answers 200 with an explicit length of
// zero, where AbsentFilesAre404 expects 404.
TEST_F(DevServerFilesTest, AnEmptyVersionFileHasLengthZero) {
    m_server.writeDataFile("media/install/miruon/version.ini", "");
    startServer();
    const auto version = m_client->Get(kVersion);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->get_header_value("Content-Length"), "0");
    EXPECT_TRUE(version->body.empty());
}

TEST_F(DevServerFilesTest, NothingOutsideTheDataFolderIsServed) {
    const QByteArray secret = "the secret outside";
    testenv::writeFile(testenv::root() + "/outside.txt", secret);
    // A file worth reaching: it lies in the data folder itself, three levels above the folder that
    // is served, which is where the "../../../" paths below point.
    m_server.writeDataFile("accounts.json", R"([{"mobile": "1", "password": "p", "token": "t"}])");
    m_server.writeDataFile("inside.bin", "inside");
    const QString folder = m_server.dataFolder() + "/media/install/miruon/";
    // Writing this file creates the folder, which must exist before links can be made in it.
    m_server.writeDataFile("media/install/miruon/.keep", "");
    ASSERT_TRUE(QFile::link(testenv::root() + "/outside.txt", folder + "version.ini"));
    // A relative link is resolved from the folder that holds it, so three steps up from
    // media/install/miruon lead to inside.bin in the data folder.
    ASSERT_TRUE(QFile::link("../../../inside.bin", folder + "MiruonSetup.exe"));
    startServer();

    // httplib::Client sends paths as given, without folding "..".
    for (const char* path : {"/media/install/miruon/../../../accounts.json",
                             "/media/install/miruon/%2e%2e/%2e%2e/%2e%2e/accounts.json",
                             "/media/install/miruon/..%2f..%2f..%2faccounts.json", "//etc/passwd",
                             "/../outside.txt", "/media/install/miruon/"}) {
        SCOPED_TRACE(path);
        // Each path goes out on a connection of its own, written byte for byte in the request
        // line, so plain, percent-encoded and half-encoded dots reach the server as they stand.
        testenv::RawConnection connection(m_server.port());
        ASSERT_TRUE(connection.send(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n"));
        const std::string answer = connection.receiveHead(std::chrono::seconds(5));
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 404")) << answer;
    }
    // The path is one the server does serve, so the answer is 403 and not 404: the link exists,
    // but its target lies outside the data folder.
    const auto escaped = m_client->Get(kVersion);
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->status, 403);
    EXPECT_EQ(escaped->body.find(secret.toStdString()), std::string::npos);
    // A link that stays inside is fine.
    const auto inside = m_client->Get(kSetup);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->status, 200);
    EXPECT_EQ(inside->body, "inside");
}

// The folder is empty at the first start, which is what brings the demo data; the tests that write
// a file beforehand do not get it.
TEST_F(DevServerFilesTest, ANewDataFolderGetsADemoAccountAndTheSuitesVersion) {
    startServer();
    const auto signIn = m_client->Post("/mobile/desktop-token/", "mobile=01012345678&password=demo",
                                       "application/x-www-form-urlencoded");
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->body, R"({"ok":true,"token":"demo-token"})");
    const auto version = m_client->Get(kVersion);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->body, PROJECT_VERSION_TEXT "\n");
    EXPECT_EQ(m_server.stop(), 0);
    const QByteArray output = m_server.output();
    // The leading newline shows that this is not the first line; that one must be the "listening
    // on" line, from which start() reads the port.
    EXPECT_TRUE(output.contains("\ndemo account: mobile 01012345678, password demo ("));
    EXPECT_TRUE(output.contains("\nversion file: " PROJECT_VERSION_TEXT " ("));

    // Started again on it, or on a folder that holds anything, nothing is written or replaced.
    m_server.writeDataFile("accounts.json", "[]");
    m_server.writeDataFile("media/install/miruon/version.ini", "0.9");
    DevServerProcess other;
    other.writeDataFile("notes.txt", "mine");
    // m_server now has changed versions of the demo files, and the other folder has only an
    // unrelated file. start() clears the collected output, so "demo account" from the first run
    // cannot be found here.
    for (DevServerProcess* server : {&m_server, &other}) {
        ASSERT_TRUE(server->start({"--data", server->dataFolder()}));
        EXPECT_EQ(server->stop(), 0);
        EXPECT_FALSE(server->output().contains("demo account"));
    }
    EXPECT_EQ(testenv::readFile(m_server.dataFolder() + "/accounts.json"), "[]");
    EXPECT_EQ(testenv::readFile(m_server.dataFolder() + "/media/install/miruon/version.ini"),
              "0.9");
    EXPECT_FALSE(QFile::exists(other.dataFolder() + "/accounts.json"));
    EXPECT_FALSE(QFile::exists(other.dataFolder() + "/media"));
}

TEST_F(DevServerFilesTest, FifosInTheDataFolderBlockNothing) {
    // A FIFO without a writer blocks a plain open() for good.
    const auto makeFifo = [this](const char* file) {
        return ::mkfifo((m_server.dataFolder() + '/' + file).toUtf8().constData(), 0600) == 0;
    };
    m_server.writeDataFile("media/install/miruon/.keep", "");
    ASSERT_TRUE(makeFifo("media/install/miruon/version.ini"));
    ASSERT_TRUE(makeFifo("media/install/miruon/MiruonSetup.exe"));
    startServer();
    // The accounts are read at start too, so their FIFO comes later.
    ASSERT_TRUE(makeFifo("accounts.json"));
    // A request that blocks on a FIFO fails after 3 s with a read error and does not hang the
    // test.
    m_client->set_read_timeout(3);

    // A FIFO in place of a served file counts as no file (404), while accounts that cannot be read
    // are the server's own failure (500). The plain page comes last, to show that the server still
    // answers after the others.
    const struct {
        const char* path;
        bool post;
        int status;
    } requests[] = {{kVersion, false, 404},
                    {kSetup, false, 404},
                    {"/mobile/desktop-token/", true, 500},
                    {"/", false, 200}};
    for (const auto& r : requests) {
        SCOPED_TRACE(r.path);
        QElapsedTimer took;
        took.start();
        const auto result = r.post ? m_client->Post(r.path, "mobile=1&password=2",
                                                    "application/x-www-form-urlencoded")
                                   : m_client->Get(r.path);
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, r.status);
        EXPECT_LT(took.elapsed(), 1000);
    }
    EXPECT_EQ(m_server.stop(), 0);
    EXPECT_TRUE(m_server.errorOutput().contains("accounts.json: not a regular file"));
}

}  // namespace
