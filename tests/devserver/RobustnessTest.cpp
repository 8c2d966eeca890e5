// Requests no client should send, TLS, the command line and stopping.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <chrono>

#include "tests/common/TestCertificates.h"
#include "tests/common/TestEnvironment.h"
#include "tests/devserver/DevServerProcess.h"
#include "tests/devserver/RawConnection.h"

using namespace std::chrono_literals;
using testenv::DevServerProcess;
using testenv::RawConnection;

namespace {

// The mobile and password must match kSignIn below: the tests sign in with it to see that the
// server still works, and expect the token t1.
const QByteArray kAccounts = R"([{"mobile": "01012345678", "password": "secret", "token": "t1"}])";
const std::string kSignIn = "mobile=01012345678&password=secret";

// One malformed request, sent as it stands on a new connection, and the start of the response it
// must get.
struct Garbage {
    const char* what;
    std::string bytes;
    // The status line expected, or empty when the server may just close the connection.
    const char* answer;
    // Closes the sending side after the bytes, for requests that break off in the middle. The
    // server would otherwise keep waiting for the rest.
    bool endStream = false;
};

// Each line in `headers` must bring its own line end, as the one added here closes the head. No
// Content-Length is worked out, so a case can state a wrong one.
std::string post(const std::string& path, const std::string& headers, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n" + body;
}

// Encodes `count` equal chunks with their size in hexadecimal, so 65536 bytes are announced as
// "10000". The chunk of size 0 ends the body properly, which leaves its total size as the only
// thing to object to.
std::string chunks(const std::string& chunk, int count) {
    std::string body;
    for (int i = 0; i < count; ++i)
        body +=
            QByteArray::number(qsizetype(chunk.size()), 16).toStdString() + "\r\n" + chunk + "\r\n";
    return body + "0\r\n\r\n";
}

// The sizes decide which rule is hit. 48 chunks of 64 KiB make 3 MiB without any Content-Length,
// so the limit must be applied while reading. The form with bad percent-encoding is exactly its
// announced 20 bytes, so it is complete and fails on decoding, whereas the truncated body has 11
// of 100.
std::vector<Garbage> garbage() {
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    // Strings with zero bytes are built with an explicit length, since a plain literal would end
    // at the first of them.
    return {
        {"binary request line", std::string("\x00\x01\x02\xff\xfe junk\r\n\r\n", 15),
         "HTTP/1.1 400"},
        {"no version", "GET /\r\n\r\n", "HTTP/1.1 400"},
        {"unknown version", "GET / HTTP/9.9\r\n\r\n", "HTTP/1.1 400"},
        {"unknown method", "BREW / HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
        {"oversized request line", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 414"},
        {"oversized header", "GET / HTTP/1.1\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n",
         "HTTP/1.1 400"},
        {"oversized body",
         post("/mobile/desktop-token/", form + "Content-Length: 2097152\r\n",
              std::string(2097152, 'm')),
         "HTTP/1.1 413"},
        {"chunked body over the limit",
         post("/mobile/desktop-token/", form + "Transfer-Encoding: chunked\r\n",
              chunks(std::string(64 * 1024, 'm'), 48)),
         "HTTP/1.1 413"},
        {"truncated body",
         post("/mobile/desktop-token/", form + "Content-Length: 100\r\n", "mobile=0101"), "", true},
        {"truncated headers", "POST /mobile/desktop-token/ HTTP/1.1\r\nContent-Le", "", true},
        {"bad chunk size",
         post("/mobile/desktop-token/", form + "Transfer-Encoding: chunked\r\n",
              "zz\r\nmobile\r\n0\r\n\r\n"),
         "HTTP/1.1 400"},
        {"bad percent-encoding in the form",
         post("/mobile/desktop-token/", form + "Content-Length: 20\r\n", "mobile=%&password=%4"),
         "HTTP/1.1 400"},
        {"bad percent-encoding in the query",
         "GET /sms/redis-reception/?id=%G1&mobile=1 HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
        {"id out of range", "GET /sms/redis-reception/?id=99999999999&mobile=1 HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400"},
        {"bad percent-encoding in the path", "GET /%zz%00%ff HTTP/1.1\r\n\r\n", "HTTP/1.1 404"},
        {"a TLS hello on the plain port",
         std::string("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03", 11) + std::string(64, '\0'),
         "", true},
    };
}

// A template, so that it takes the plain and the TLS client alike. A failed request returns its
// error as text, which then shows up in the failed comparison.
template <typename Client>
std::string signInWith(Client& client) {
    const auto result =
        client.Post("/mobile/desktop-token/", kSignIn, "application/x-www-form-urlencoded");
    return result ? result->body : "no answer: " + httplib::to_string(result.error());
}

TEST(DevServerRobustnessTest, SurvivesALoopOfMalformedRequests) {
    DevServerProcess server;
    server.writeDataFile("accounts.json", kAccounts);
    ASSERT_TRUE(server.start());

    constexpr int kRounds = 3;
    // Looked at only between rounds, so a round that has begun is finished. Rounds left out
    // because of it are caught by the count after the loop.
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    const auto cases = garbage();
    int sent = 0;
    for (int round = 0; round < kRounds && std::chrono::steady_clock::now() < deadline; ++round) {
        for (const Garbage& g : cases) {
            SCOPED_TRACE(g.what);
            RawConnection connection(server.port());
            ASSERT_TRUE(connection.isConnected());
            // The result is not checked: the server may refuse an oversized request and close
            // before everything is sent. What counts is the answer read below.
            connection.send(g.bytes);
            ++sent;
            if (g.endStream) {
                // The server sees the stream end mid-request and drops it.
                connection.finishSending();
                EXPECT_EQ(connection.receiveHead(5s), "");
                continue;
            }
            if (*g.answer == '\0')
                continue;
            const std::string answer = connection.receiveHead(10s);
            // Compares only the start, so the reason phrase after the status code is left open. A
            // failure prints at most 80 characters.
            EXPECT_TRUE(answer.starts_with(g.answer)) << answer.substr(0, 80);
        }
    }
    // The 16 cases in 3 rounds make 48 requests; fewer mean that the deadline cut the loop short.
    EXPECT_EQ(sent, kRounds * int(cases.size()));
    ASSERT_TRUE(server.isRunning());
    const auto client = server.client();
    // A running process is not enough: a correct sign-in shows that the server still handles
    // proper requests after all the broken ones.
    EXPECT_EQ(signInWith(*client), R"({"ok":true,"token":"t1"})");
    EXPECT_EQ(server.stop(), 0);
}

TEST(DevServerRobustnessTest, ServesHttpsWithTheGivenCertificate) {
    const testenv::TestCertificates certificates = testenv::makeTestCertificates();
    DevServerProcess server;
    server.writeDataFile("accounts.json", kAccounts);
    ASSERT_TRUE(
        server.start({"--cert", certificates.serverCertificate, "--key", certificates.serverKey}))
        << server.errorOutput().toStdString();
    EXPECT_TRUE(server.firstLine().startsWith("listening on https://127.0.0.1:"));

    httplib::SSLClient client("127.0.0.1", server.port());
    // Verification is on and trusts the test CA, so a sign-in succeeds only if the server presents
    // the certificate it was started with.
    client.set_ca_cert_path(certificates.caCertificate.toStdString().c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    EXPECT_EQ(signInWith(client), R"({"ok":true,"token":"t1"})");

    // Plain HTTP and garbage on the TLS port fail their handshake, and nothing else.
    for (const std::string& bytes :
         {std::string("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), std::string(300, '\x16')}) {
        // Nothing is checked here. The read waits up to 2 seconds for the server to react, so that
        // the failed handshake is over before the next step.
        RawConnection connection(server.port());
        connection.send(bytes);
        connection.receiveHead(2s);
    }
    httplib::Client plain("127.0.0.1", server.port());
    plain.set_read_timeout(5);
    // A request without TLS must get no HTTP response at all, not even an error status.
    EXPECT_FALSE(plain.Get("/"));
    EXPECT_EQ(signInWith(client), R"({"ok":true,"token":"t1"})");
    EXPECT_EQ(server.stop(), 0);
}

TEST(DevServerRobustnessTest, RefusesAPortInUse) {
    DevServerProcess first;
    ASSERT_TRUE(first.start());
    DevServerProcess second;
    // Asks for the port that the first server holds, so the start has to fail.
    EXPECT_FALSE(second.start({"--port", QString::number(first.port())}));
    // For a server that has already ended by itself, this gives the exit code of that failed
    // start.
    EXPECT_EQ(second.stop(), 1);
    EXPECT_TRUE(second.errorOutput().contains(
        QStringLiteral("cannot listen on 127.0.0.1 port %1: the port is in use")
            .arg(first.port())
            .toUtf8()));

    // Every request reaches the one server there.
    const auto client = first.client();
    // If both processes were listening on the port, some connections could go to the second, and
    // the first would record fewer than 20 requests.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(client->Get("/"));
    EXPECT_EQ(first.records().size(), 20);
    EXPECT_EQ(first.stop(), 0);
}

TEST(DevServerRobustnessTest, StopsCleanlyOnSigint) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    // Names the signal explicitly, as pressing Ctrl+C would send it; it must lead to the same
    // orderly end with code 0.
    EXPECT_EQ(server.stop(SIGINT), 0);
    EXPECT_TRUE(server.output().endsWith("stopped\n"));
}

TEST(DevServerRobustnessTest, RefusesToStartWithoutWhatItNeeds) {
    const QString data = testenv::root() + "/start-data";
    testenv::writeFile(data + "/accounts.json", kAccounts);
    const QString broken = testenv::root() + "/broken-data";
    // Valid JSON with a number as the password, so the refusal comes from checking the fields and
    // not from parsing.
    testenv::writeFile(broken + "/accounts.json", R"([{"mobile": "1", "password": 2}])");
    const QString fifo = testenv::root() + "/fifo-data";
    QDir().mkpath(fifo);
    // Opening a FIFO for reading normally blocks until somebody writes to it. The server has to
    // notice the file type, or it would hang at the start.
    ASSERT_EQ(::mkfifo((fifo + "/accounts.json").toUtf8().constData(), 0600), 0);
    // Code 2 stands for wrong arguments or unusable data, code 1 for a certificate or an address
    // that fails once the arguments are accepted. 65536 is one above the highest port number.
    const struct {
        const char* what;
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {"no data folder", {"--port", "0"}, 2, "--data DIR is required"},
        {"missing data folder", {"--data", data + "/nowhere"}, 2, "does not exist"},
        {"broken accounts", {"--data", broken}, 2, "\"password\" must be a string"},
        {"accounts in a FIFO", {"--data", fifo}, 2, "accounts.json: not a regular file"},
        {"port not a number", {"--data", data, "--port", "http"}, 2, "--port takes a number"},
        {"port too large", {"--data", data, "--port=65536"}, 2, "--port takes a number"},
        {"unknown option", {"--data", data, "--verbose"}, 2, "unknown option --verbose"},
        {"setup rate zero", {"--data", data, "--setup-rate", "0"}, 2, "--setup-rate takes"},
        {"key without certificate", {"--data", data, "--key", data + "/k"}, 2, "go together"},
        {"unreadable certificate",
         {"--data", data, "--port", "0", "--cert", data + "/none.crt", "--key", data + "/none.key"},
         1,
         "cannot load the certificate"},
        {"address not local", {"--data", data, "--address", "not-an-address"}, 1, "cannot listen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess process;
        // Started directly, so that the process gets exactly the arguments of the case, including
        // those without a data folder.
        process.start(QStringLiteral(DEVSERVER_PATH), c.arguments);
        // A server that wrongly accepted the arguments would keep running, and the case fails here
        // after 20 seconds.
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_TRUE(process.readAllStandardError().contains(c.message));
    }
}

TEST(DevServerRobustnessTest, HelpAndVersionAnswerAndEnd) {
    // The second case names a folder that does not exist: help must be answered before the other
    // arguments are checked. The version text comes from the build, so it needs no change here for
    // a new release.
    const struct {
        QStringList arguments;
        QList<QByteArray> says;
    } cases[] = {
        {{"--help"},
         {"Usage: miruon-devserver --data DIR", "--port N", "--cert FILE", "--version",
          "accounts.json", "media/install/miruon/version.ini", "DIR/requests.log",
          "/__devserver/requests"}},
        {{"--data", "/nowhere", "-h"}, {"Usage: miruon-devserver"}},
        {{"--version"}, {"miruon-devserver " PROJECT_VERSION_TEXT "\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        process.start(QStringLiteral(DEVSERVER_PATH), c.arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        // Checked along with the exit code, which means nothing after a crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const QByteArray output = process.readAllStandardOutput();
        for (const QByteArray& text : c.says)
            EXPECT_TRUE(output.contains(text)) << text.toStdString();
    }
}

}  // namespace
