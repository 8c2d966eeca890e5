// The agent's requests against the service's web server as the programs see it.

#include "agent/WebService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include "agent/AppLog.h"
#include "agent/SessionManager.h"
#include "tests/common/TestEnvironment.h"
#include "tests/devserver/DevServerProcess.h"

using testenv::DevServerProcess;

namespace {

// Sends CWebService's sign-in and reception requests to a devserver and compares three things:
// what the call did to the session, what the server recorded, and what App.log holds. Each test
// starts its own server on an accounts file whose canned replies, picked by mobile number, cover
// the odd answers. The server has to run before its port can go into MIRUON_SERVICE_BASE_URL, and
// that has to happen before the first request. The log is shared by all tests, so a search for a
// secret also covers what earlier tests wrote.
const QString kApology =
    QStringLiteral("서비스 이용에 불편을 드려 죄송합니다. 잠시후 다시 시도해 주십시오.");

// A password with every separator a form knows, a blank and Korean letters.
const QString kOddPassword = QStringLiteral("a&b=c +d한글");

const QByteArray kAccounts = R"([
  {"mobile": "01012345678", "password": "a&b=c +d한글", "token": "token-of-the-member"},
  {"mobile": "01000000001", "password": "x", "reply": {"body": "{\"ok\":true}"}},
  {"mobile": "01000000002", "password": "x", "reply": {"body": "{\"ok\":\"true\",\"token\":\"string-token\"}"}},
  {"mobile": "01000000003", "password": "x", "reply": {"body": "{\"ok\":1,\"token\":\"numbered-token\"}"}},
  {"mobile": "01000000004", "password": "x", "reply": {"status": 500, "body": "oops", "contentType": "text/plain"}},
  {"mobile": "01000000012", "password": "x", "reply": {"status": 503, "body": "{\"ok\":true,\"token\":\"busy-token\"}"}},
  {"mobile": "01000000005", "password": "x", "reply": {"body": ""}},
  {"mobile": "01000000006", "password": "x", "reply": {"body": "[true]"}},
  {"mobile": "01000000007", "password": "x", "reply": {"body": "{\"ok\":true,\"token\":42}"}},
  {"mobile": "01000000008", "password": "x", "reply": {"body": "{\"ok\":true,\"\\u0074oken\":\"escaped-secret\"}"}},
  {"mobile": "01000000009", "password": "x", "reply": {"body": "{\"ok\":true,\"token\":{\"a\":1,\"b\":\"object-secret\"}}"}},
  {"mobile": "01000000010", "password": "x", "reply": {"body": "{\"token\":\"repeated-secret\",\"token\":\"x\",\"ok\":true} /* comment-secret */"}},
  {"mobile": "01000000011", "password": "x", "reply": {"body": "{\"ok\":true,\"tok\\u0065n\":\"cut-secret"}}
])";

// Lets a test make a session of its own, so that no token or message is carried over from another
// case.
struct FreshSession : CSessionManager {};

class WebService : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QDir().mkpath(logFolder());
        ConfigureAppLog(logFolder());
    }
    void SetUp() override {
        // The accounts are written before the start, so the server has them from its first
        // request.
        server.writeDataFile(QStringLiteral("accounts.json"), kAccounts);
        ASSERT_TRUE(server.start()) << server.errorOutput().toStdString();
        // The port is known only once the server runs, so the address is set after the start.
        qputenv("MIRUON_SERVICE_BASE_URL",
                QStringLiteral("http://127.0.0.1:%1").arg(server.port()).toUtf8());
    }
    // Also runs after the test that stops the server itself, so stop is called twice there.
    void TearDown() override { server.stop(); }

    static QString logFolder() { return testenv::root() + QStringLiteral("/logs"); }
    static QString appLog() {
        return QString::fromUtf8(testenv::readFile(logFolder() + QStringLiteral("/App.log")));
    }

    // Signs in as one of the accounts above, into a session whose token was "before".
    bool signIn(const char* mobile, FreshSession& session) const {
        // A value no reply contains, so an untouched token can be told from one that was replaced
        // or emptied.
        session.m_token = QStringLiteral("before");
        return service.RequestDesktopToken(QString::fromLatin1(mobile), QStringLiteral("x"),
                                           session);
    }

    QJsonObject lastRecord() const {
        const QJsonArray records = server.records();
        // An empty object when nothing was recorded, so the comparisons in the test fail instead
        // of reading past the list.
        return records.isEmpty() ? QJsonObject() : records.last().toObject();
    }

    // One instance for the whole process, while each test has a new server. The tests rely on the
    // address set in SetUp taking effect on an instance that has been used before.
    const CWebService& service = CSingleton<CWebService>::Instance();
    DevServerProcess server;
};

}  // namespace

TEST_F(WebService, TheSignInFormArrivesPercentEncodedFromUtf8) {
    FreshSession session;
    EXPECT_TRUE(service.RequestDesktopToken(QStringLiteral("01012345678"), kOddPassword, session));
    EXPECT_EQ(session.m_token, QStringLiteral("token-of-the-member"));

    const QJsonObject record = lastRecord();
    EXPECT_EQ(record.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(record.value(QStringLiteral("path")).toString(),
              QStringLiteral("/mobile/desktop-token/"));
    EXPECT_EQ(record.value(QStringLiteral("userAgent")).toString(), QStringLiteral("Cloud/1.0"));
    EXPECT_EQ(
        record.value(QStringLiteral("form")).toObject().value(QStringLiteral("mobile")).toString(),
        QStringLiteral("01012345678"));
    // Counted in UTF-8 bytes: eight ASCII characters and two Korean letters of three bytes each
    // make 14. An unescaped & would have ended the value after its first byte.
    EXPECT_EQ(record.value(QStringLiteral("passwordLength")).toInt(), kOddPassword.toUtf8().size());
    // A blank becomes %20 and a real plus sign %2B, so the two cannot be confused when the form is
    // decoded.
    EXPECT_EQ(service.UrlEncode(kOddPassword),
              QStringLiteral("a%26b%3Dc%20%2Bd%ED%95%9C%EA%B8%80"));
    EXPECT_EQ(service.UrlEncode(QString()), QString());

    // The same session is used again, so the token of the first sign-in has to survive a later
    // refusal.
    EXPECT_FALSE(service.RequestDesktopToken(QStringLiteral("01012345678"), QStringLiteral("wrong"),
                                             session));
    EXPECT_EQ(session.m_token, QStringLiteral("token-of-the-member"))
        << "a refusal carries no token";
}

TEST_F(WebService, RepliesDecideTheOutcomeAsTheServiceMeansThem) {
    // Only a JSON true in "ok" is a success: the text "true" and the number 1 fail, yet the token
    // next to them is still stored. A token that is a number is passed over without failing the
    // sign-in. An empty body brings the apology, while an array, being valid JSON, leaves the
    // message empty.
    const struct {
        const char* mobile;
        bool result;
        QString token;  // after the call; starts as "before"
        QString message;
    } cases[] = {
        {"01000000001", true, QStringLiteral("before"), QString()},
        {"01000000002", false, QStringLiteral("string-token"), QString()},
        {"01000000003", false, QStringLiteral("numbered-token"), QString()},
        // An error status is no verdict on the member: a failed sign-in, whatever it says.
        {"01000000004", false, QStringLiteral("before"), kApology},
        {"01000000012", false, QStringLiteral("before"), kApology},
        {"01000000005", false, QStringLiteral("before"), kApology},
        {"01000000006", false, QStringLiteral("before"), QString()},
        {"01000000007", true, QStringLiteral("before"), QString()},
    };
    for (const auto& c : cases) {
        // New for each case, or the apology of one case would still be there in the next.
        FreshSession session;
        EXPECT_EQ(signIn(c.mobile, session), c.result) << c.mobile;
        EXPECT_EQ(session.m_token, c.token) << c.mobile;
        EXPECT_EQ(session.m_lastMessage, c.message) << c.mobile;
    }
}

TEST_F(WebService, AServiceThatCannotBeReachedFailsTheSignInAndTheLogSaysWhy) {
    // The variable still names the old port, where nothing listens any more.
    server.stop();
    FreshSession session;
    EXPECT_FALSE(signIn("01012345678", session));
    EXPECT_EQ(session.m_lastMessage, kApology);
    EXPECT_EQ(session.m_token, QStringLiteral("before"));
    // The cause in brackets tells a connection that failed from a service that answered with an
    // error.
    EXPECT_TRUE(appLog().contains(
        QStringLiteral("WARN  : Sign-in: the service did not answer (Couldn't connect to server)")))
        << appLog().toStdString();
}

TEST_F(WebService, TheTokenAndThePasswordNeverReachTheLog) {
    FreshSession session;
    // One accepted and one refused sign-in, since both replies carry a token and both are logged.
    ASSERT_TRUE(service.RequestDesktopToken(QStringLiteral("01012345678"), kOddPassword, session));
    ASSERT_FALSE(signIn("01000000003", session));
    const QString log = appLog();
    // Shows that the reply was logged at all; on an empty log the checks below would pass without
    // proving anything.
    EXPECT_TRUE(log.contains(QStringLiteral(R"({"ok":true,"token":"***"})"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("token-of-the-member")));
    EXPECT_FALSE(log.contains(QStringLiteral("numbered-token")));
    EXPECT_FALSE(log.contains(kOddPassword));
    // The check before this one would miss the password in its percent-encoded form. The field
    // name finds a logged form whatever the encoding.
    EXPECT_FALSE(log.contains(QStringLiteral("password=")));
}

TEST_F(WebService, NoSpellingOfTheReplyGetsTheTokenIntoTheLog) {
    // An escaped key, an object as token, a repeated key followed by a comment, and a reply cut
    // off inside the token. With the repeated key the last value wins, so the session gets "x"
    // while the first value must stay out of the log; plain "secret" looks for that value and the
    // comment at once.
    const struct {
        const char* mobile;
        bool result;
        QString token;
        const char* secret;
    } cases[] = {
        {"01000000008", true, QStringLiteral("escaped-secret"), "escaped-secret"},
        {"01000000009", true, QStringLiteral("before"), "object-secret"},
        {"01000000010", true, QStringLiteral("x"), "secret"},
        {"01000000011", false, QStringLiteral("before"), "cut-secret"},
    };
    for (const auto& c : cases) {
        FreshSession session;
        EXPECT_EQ(signIn(c.mobile, session), c.result) << c.mobile;
        EXPECT_EQ(session.m_token, c.token) << c.mobile << ": read as jsoncpp reads it";
        EXPECT_FALSE(appLog().contains(QString::fromLatin1(c.secret))) << c.mobile;
    }
    EXPECT_TRUE(appLog().contains(QStringLiteral(R"({"ok":true,"token":"***"})")));
    EXPECT_TRUE(
        appLog().contains(QStringLiteral("(a reply of 35 bytes that is not JSON, left out)")))
        << appLog().toStdString();

    // What may be logged: the reply as read, "token" masked at any depth; text that is not
    // JSON as it came unless it could spell the key.
    EXPECT_EQ(MaskedReply(R"({"token" : "a\"b", "ok": true, "list": [{"token": 1}]})"),
              QStringLiteral(R"({"list":[{"token":"***"}],"ok":true,"token":"***"})"));
    EXPECT_EQ(MaskedReply(R"({"message":"다시 시도해 주십시오"})"),
              QStringLiteral(R"({"message":"다시 시도해 주십시오"})"));
    // Not JSON, but nothing in it could spell the key, so it is logged as it came.
    EXPECT_EQ(MaskedReply("<h1>Server Error</h1>"), QStringLiteral("<h1>Server Error</h1>"));
    // Capitals count as the key too. The cut text is 27 bytes long, and the length is all that is
    // logged.
    EXPECT_EQ(MaskedReply(R"({"ok":true,"TOKEN":"cut off)"),
              QStringLiteral("(a reply of 27 bytes that is not JSON, left out)"));
    // Well-formed, with 100 opening and 100 closing brackets making the 200 bytes, but nested too
    // deep to be read, so it gets a wording of its own.
    EXPECT_EQ(MaskedReply(std::string(100, '[') + std::string(100, ']')),
              QStringLiteral("(a reply of 200 bytes that nests too deep, left out)"));
}

TEST_F(WebService, AReceptionReportCarriesTheIdTheNumberAndTheConfirmation) {
    EXPECT_TRUE(service.ReportReception(7, QStringLiteral("01012345678"), true));
    QJsonObject record = lastRecord();
    EXPECT_EQ(record.value(QStringLiteral("path")).toString(),
              QStringLiteral("/sms/redis-reception/"));
    const QJsonObject query = record.value(QStringLiteral("query")).toObject();
    EXPECT_EQ(query.value(QStringLiteral("id")).toString(), QStringLiteral("7"));
    EXPECT_EQ(query.value(QStringLiteral("mobile")).toString(), QStringLiteral("01012345678"));
    EXPECT_EQ(query.value(QStringLiteral("confirm")).toString(), QStringLiteral("y"));

    const QString log = appLog();
    const QString address =
        QStringLiteral("http://127.0.0.1:%1/sms/redis-reception/?id=7&mobile=01012345678&confirm=y")
            .arg(server.port());
    // The last separator is the one wanted, because earlier requests have left theirs in the same
    // log.
    const qsizetype separator = log.lastIndexOf(QStringLiteral(": ========================\n"));
    ASSERT_GE(separator, 0) << log.toStdString();
    // The search starts at the separator, so an address written before it would not be found.
    EXPECT_GT(log.indexOf(address, separator), separator)
        << "the separator comes first, then the address";

    // Sent unescaped, the number would end at the & and bring a second id. It has to arrive whole
    // while the id stays -3.
    EXPECT_TRUE(service.ReportReception(-3, QStringLiteral("010 1234&id=9"), false));
    record = lastRecord();
    EXPECT_EQ(
        record.value(QStringLiteral("query")).toObject().value(QStringLiteral("id")).toString(),
        QStringLiteral("-3"));
    EXPECT_EQ(
        record.value(QStringLiteral("query")).toObject().value(QStringLiteral("mobile")).toString(),
        QStringLiteral("010 1234&id=9"));
    // Without a confirmation the parameter is missing altogether; no negative value is sent.
    EXPECT_FALSE(
        record.value(QStringLiteral("query")).toObject().contains(QStringLiteral("confirm")));
}
