// The agent against a service that means it harm: a plain address off this machine, a sign-in
// reply nested without end, replies that never come, never end or announce 2 GB. The password
// stays on the machine, and the agent stays up, small and at the member's hand.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <mutex>
#include <string>

#include "platform/registry/Registry.h"
#include "tests/common/EventWait.h"
#include "tests/common/IsolatedFolders.h"
#include "tests/common/LoopbackAcceptor.h"
#include "tests/common/NetworkNamespace.h"
#include "tests/common/TestEnvironment.h"

namespace {

// Starts the built agent as a child process against a small HTTP service that misbehaves in a
// chosen way, and judges the agent from outside: by its log, the addresses handed to its browser,
// its process state and its peak memory. The fixture first writes the account to the registry and
// prepares the environment. A test then creates the service, whose address has to exist before
// start() can put it in the agent's environment. The service answers on its acceptor's thread
// while the test waits on the log, so the request list and the stop flag are shared between
// threads.
const QString kHomePage = QStringLiteral("https://home.test/miruon");
// 100 * 1024 KiB is 102400 KiB, or 100 MiB: far below the 2 GiB that the Huge reply announces, so
// an agent that kept such a body would exceed it.
constexpr qint64 kMemoryBoundKib = 100 * 1024;

enum class Hostility { None, Nested, Silent, Endless, Huge };

// Answers the version file and the sign-in as `hostility` says; with None, as a service that
// accepts the member. Every request it reads is kept.
class HostileService {
public:
    // The acceptor's callback runs Answer on this object, so the hostility is fixed before any
    // client can be served.
    explicit HostileService(Hostility hostility, const char* host = "127.0.0.1")
        : m_hostility(hostility), m_acceptor([this](int client) { Answer(client); }, host) {}
    // Setting the flag ends the loops in Hold and Flood. The acceptor, declared last, is then
    // destroyed first, while the mutex and the request list its callback uses still exist.
    ~HostileService() { m_stopping = true; }

    QString url() const { return QString::fromStdString(m_acceptor.url()); }
    // Returns a copy made under the lock, so a test can walk it while the service goes on adding
    // requests.
    std::vector<std::string> requests() const {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    static std::string Reply(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    // Keeps the connection open and says nothing until the client goes.
    void Hold(int client) {
        // Each poll waits at most 100 ms, so the stop flag is noticed soon even when the client is
        // quiet. A byte that arrives is dropped and the wait goes on; recv gives 0 when the client
        // has closed and -1 on an error, and both end it.
        while (!m_stopping) {
            pollfd readable{client, POLLIN, 0};
            char byte;
            if (::poll(&readable, 1, 100) > 0 && ::recv(client, &byte, 1, 0) <= 0)
                return;
        }
    }

    // Sends the head and then blocks of 64 KiB until sending fails or the service stops; the body
    // is never brought to a proper end.
    void Flood(int client, const std::string& head) {
        if (!testenv::sendAll(client, head))
            return;
        const std::string block(64 * 1024, ' ');
        // A chunk starts with its size in hexadecimal: 64 * 1024 = 65536 = 0x10000. The two must
        // change together, or the client would see broken framing instead of an endless body. The
        // closing chunk of size 0 is never sent.
        const std::string chunk = "10000\r\n" + block + "\r\n";
        // The head decides the framing: Endless declares chunked encoding and gets chunks, Huge
        // declares a Content-Length and gets the bare blocks.
        const bool chunked = head.find("chunked") != std::string::npos;
        while (!m_stopping && testenv::sendAll(client, chunked ? chunk : block)) {
        }
    }

    void Answer(int client) {
        const std::string request = testenv::readHttpRequest(client, m_stopping);
        if (request.empty())
            return;
        {
            // The lock covers only the push. Held during the answer, it would block requests() for
            // as long as a silent or endless reply lasts.
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        const bool version = request.rfind("GET /media/install/miruon/version.ini", 0) == 0;
        const bool signIn = request.rfind("POST /mobile/desktop-token/", 0) == 0;
        if (!version && !signIn) {
            testenv::sendAll(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // Silent, Endless and Huge treat the version file and the sign-in alike, so the agent
        // meets the same trouble twice: in the version check and then in the sign-in.
        switch (m_hostility) {
            case Hostility::Silent:
                return Hold(client);
            case Hostility::Endless:
                return Flood(client,
                             "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n");
            case Hostility::Huge:
                return Flood(client,
                             "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                             "Content-Length: 2147483648\r\n\r\n");
            case Hostility::Nested:
                // 1001 opening and 1001 closing brackets make 2002 bytes of well-formed JSON, far
                // below the 64 KiB limit the log speaks of, so only the depth can be refused. The
                // version request falls through to the normal answer.
                if (signIn)
                    return void(testenv::sendAll(
                        client, Reply(std::string(1001, '[') + std::string(1001, ']'))));
                [[fallthrough]];
            case Hostility::None:
                testenv::sendAll(client,
                                 Reply(version ? PROJECT_VERSION_TEXT
                                               : R"({"ok": true, "token": "hostile-token"})"));
                return;
        }
    }

    const Hostility m_hostility;
    // Written by the destructor on the test's thread and read by the loops on the serving thread,
    // hence atomic.
    std::atomic<bool> m_stopping = false;
    // Mutable so that the const requests() can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    // Last: its thread serves with the members above.
    testenv::LoopbackAcceptor m_acceptor;
};

// openssl takes -K and -iv as hexadecimal digits. The text is read up to its first NUL.
QString Hex(const char* text) {
    return QString::fromLatin1(QByteArray(text).toHex());
}

// The stored password's cipher text, made by openssl from the build's key.
QString Cipher(const QString& plain) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                   Hex(ORVELLE_PASSWORD_KEY_TEXT), QStringLiteral("-iv"),
                   Hex(ORVELLE_PASSWORD_IV_TEXT), QStringLiteral("-base64"), QStringLiteral("-A")});
    openssl.write(plain.toUtf8());
    // openssl reads the plain text from standard input, and only the end of that input makes it
    // write the final block and exit.
    openssl.closeWriteChannel();
    openssl.waitForFinished();
    return QString::fromLatin1(openssl.readAllStandardOutput());
}

class AgentHostileService : public ::testing::Test {
protected:
    void SetUp() override {
        logFolder = testenv::root() + QStringLiteral("/logs");
        QDir().mkpath(logFolder);
        platform::RegKey key;
        // A fatal failure in SetUp keeps the test body from running, so no agent starts without
        // its account.
        ASSERT_EQ(key.create(QStringLiteral("Software\\Orvelle\\Miruon"), platform::KEY_ALL_ACCESS),
                  platform::ERROR_SUCCESS);
        key.setText(QStringLiteral("LogPath"), logFolder);
        // The installed agent is this build's, so the start-up asks for the version file.
        key.setText(QStringLiteral("AppPath"), QFileInfo(QStringLiteral(MIRUON_PATH)).path());
        key.setText(QStringLiteral("Mobile"), QStringLiteral("01012345678"));
        key.setText(QStringLiteral("Password"), Cipher(QStringLiteral("demo")));
        key.setDword(QStringLiteral("AutoLogin"), 1);

        browserLog = testenv::root() + QStringLiteral("/browser.log");
        const QString browser = testenv::root() + QStringLiteral("/browser");
        // The script appends its first argument as one line for each call, which is the form
        // openedAddresses() splits again. arg() replaces only %1, so printf's %s stays as it is.
        testenv::writeFile(
            browser,
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(browserLog).toUtf8());
        QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MIRUON_HOME_PAGE_URL"), kHomePage);
        environment.insert(QStringLiteral("BROWSER"), browser);
        // With both display variables gone and the offscreen platform chosen, the agent needs no X
        // or Wayland server and cannot reach the one of whoever runs the test.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // Runs before the fixture's members are destroyed, so no agent is still running when the
    // folders it works in go.
    void TearDown() override {
        for (auto& agent : agents) {
            if (agent->state() != QProcess::NotRunning) {
                agent->kill();
                agent->waitForFinished();
            }
        }
    }

    // The address stays in the shared environment, so a later secondStartServedMs() uses the same
    // service. The processes are held by pointer, so the returned reference stays valid when the
    // vector grows.
    QProcess& start(const HostileService& service) {
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"), service.url());
        agents.push_back(std::make_unique<QProcess>());
        QProcess& agent = *agents.back();
        agent.setProcessEnvironment(environment);
        agent.setProcessChannelMode(QProcess::ForwardedChannels);
        agent.start(QStringLiteral(MIRUON_PATH), {});
        EXPECT_TRUE(agent.waitForStarted());
        return agent;
    }

    QString appLog() const {
        return QString::fromUtf8(testenv::readFile(logFolder + QStringLiteral("/App.log")));
    }
    // Reads the whole log again at each try, so a line written before the call counts too.
    bool waitForLog(const QString& text, int timeoutMs) const {
        return testenv::waitUntil([&] { return appLog().contains(text); }, timeoutMs);
    }
    QStringList openedAddresses() const {
        return QString::fromUtf8(testenv::readFile(browserLog)).split(u'\n', Qt::SkipEmptyParts);
    }

    // VmHWM is the highest resident size since the process started, so one reading at the end
    // covers the whole run. It has to be taken while the process lives; without that line the
    // result is 0.
    static qint64 peakMemoryKib(const QProcess& process) {
        const QString status = QString::fromLatin1(
            testenv::readFile(QStringLiteral("/proc/%1/status").arg(process.processId())));
        const auto match = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(status);
        return match.hasMatch() ? match.captured(1).toLongLong() : 0;
    }

    // A second start, and how long until the running agent opened the home page; -1 when it
    // did not within 5 s.
    qint64 secondStartServedMs() {
        // Counted before the second start, so only an address added afterwards ends the wait: with
        // none opened yet, the first line does.
        const qsizetype opened = openedAddresses().size();
        QElapsedTimer took;
        took.start();
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(MIRUON_PATH), {});
        // The second process has to exit by itself first; the address is then awaited with a limit
        // of its own.
        if (!second.waitForFinished(5000) ||
            !testenv::waitUntil([&] { return openedAddresses().size() > opened; }, 5000))
            return -1;
        return took.elapsed();
    }

    testenv::IsolatedFolders folders;  // first: everything below lives in them
    QString logFolder;
    QString browserLog;
    QProcessEnvironment environment;
    std::vector<std::unique_ptr<QProcess>> agents;
};

}  // namespace

TEST_F(AgentHostileService, ThePasswordNeverGoesInTheClearToAnotherMachine) {
    // A namespace of the test's own gives the service an address that is not this machine's
    // loopback; the agent started from this thread lives in it too.
    testenv::NetworkNamespace space;
    if (!space.entered()) {
        GTEST_SKIP() << space.refusal();
    }
    std::string error;
    // The interface has to be up before the service is created on its address.
    ASSERT_TRUE(testenv::bringTestInterfaceUp(&error)) << error;
    // None accepts the member, so a sign-in that did go out would succeed and show in the log; its
    // absence is the agent's own decision.
    HostileService service(Hostility::None, "10.77.0.1");

    QProcess& agent = start(service);
    ASSERT_TRUE(waitForLog(QStringLiteral("Sign-in: the password was not sent: the service "
                                          "address http://10.77.0.1:"),
                           15000))
        << appLog().toStdString();
    EXPECT_TRUE(appLog().contains(QStringLiteral("WARN")));
    EXPECT_FALSE(appLog().contains(QStringLiteral("로그인 되었습니다")));
    // The sign-in is a POST, so requiring GET catches one even if its body did not contain the
    // word "password".
    for (const std::string& request : service.requests()) {
        EXPECT_EQ(request.find("password"), std::string::npos) << request;
        EXPECT_NE(request.rfind("GET ", 0), std::string::npos) << request;
    }
    EXPECT_EQ(agent.state(), QProcess::Running);
}

// A fixture of its own, so that the replies multiply only this test and not the one about the
// password.
class AgentHostileReplies : public AgentHostileService,
                            public ::testing::WithParamInterface<Hostility> {};

TEST_P(AgentHostileReplies, TheAgentStaysUpSmallAndServesASecondStartAtOnce) {
    const Hostility hostility = GetParam();
    HostileService service(hostility);
    QProcess& agent = start(service);

    // The version check is bounded, so the start-up goes on to the automatic sign-in.
    ASSERT_TRUE(
        waitForLog(QStringLiteral("Version: Client(%1), Server(").arg(PROJECT_VERSION_TEXT), 25000))
        << appLog().toStdString();
    // Nested serves a real version file and spoils only the sign-in. With the other replies no
    // version is obtained, and the log shows empty brackets.
    if (hostility != Hostility::Nested) {
        EXPECT_TRUE(appLog().contains(QStringLiteral("Server()"))) << "the file was refused";
    }
    // Started once the version line is in the log, so the limit checked for Silent leaves out the
    // time the version check took.
    QElapsedTimer signingIn;
    signingIn.start();
    switch (hostility) {
        case Hostility::Nested:
            EXPECT_TRUE(waitForLog(
                QStringLiteral("WARN  : Sign-in: the reply nests deeper than 64 levels"), 10000))
                << appLog().toStdString();
            break;
        case Hostility::Endless:
        case Hostility::Huge:
            EXPECT_TRUE(waitForLog(QStringLiteral("WARN  : Sign-in: the reply is larger than "
                                                  "64 KiB; it was left unread"),
                                   10000))
                << appLog().toStdString();
            break;
        default:
            testenv::pumpEvents(1000);  // well into the sign-in's wait
            break;
    }
    ASSERT_EQ(agent.state(), QProcess::Running) << appLog().toStdString();

    // Measured while a silent service still keeps the sign-in waiting, so an agent that blocked on
    // the network would fail the one-second bound here.
    const qint64 served = secondStartServedMs();
    EXPECT_GE(served, 0) << "the running agent never opened the home page";
    EXPECT_LT(served, 1000);
    // value(0) gives an empty string for an empty list, so a missing address fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(openedAddresses().value(0), kHomePage);

    if (hostility == Hostility::Silent) {
        // A service that stays silent fails the sign-in once the time limit is over; the
        // agent, signing in by itself, says nothing and tries again later.
        EXPECT_TRUE(
            waitForLog(QStringLiteral("WARN  : Sign-in: the service did not answer"), 20000))
            << appLog().toStdString();
        EXPECT_LT(signingIn.elapsed(), 20000);
        EXPECT_FALSE(appLog().contains(QStringLiteral("로그인 되었습니다")));
    }
    EXPECT_EQ(agent.state(), QProcess::Running);
    EXPECT_LT(peakMemoryKib(agent), kMemoryBoundKib);
}

// None is left out because it is the service that behaves.
INSTANTIATE_TEST_SUITE_P(Replies, AgentHostileReplies,
                         ::testing::Values(Hostility::Nested, Hostility::Silent, Hostility::Endless,
                                           Hostility::Huge),
                         [](const ::testing::TestParamInfo<Hostility>& info) {
                             // The names become part of the test names, so they have to be
                             // distinct and made of letters and digits only.
                             switch (info.param) {
                                 case Hostility::Nested:
                                     return "NestedTooDeep";
                                 case Hostility::Silent:
                                     return "Silent";
                                 case Hostility::Endless:
                                     return "Endless";
                                 case Hostility::Huge:
                                     return "TwoGigabytes";
                                 case Hostility::None:
                                     break;
                             }
                             return "None";
                         });
