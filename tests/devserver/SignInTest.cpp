// The sign-in and reception addresses as the agent uses them, and what the server records.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/common/TestEnvironment.h"
#include "tests/devserver/DevServerProcess.h"

using testenv::DevServerProcess;
using testenv::percentEncode;

namespace {

// The default of post(); the malformed table names it in nearly all rows so that one row can send
// JSON instead.
const char* const kForm = "application/x-www-form-urlencoded";
// The agent's odd characters: separators, a blank, a plus and Korean letters.
const std::string kKoreanPassword = "a&b=c +d한글";

// The first two accounts get the usual answer with their token. The others carry a "reply" that is
// sent as it stands once the password matches; the last leaves out status and content type, and
// AnswersByAccount expects 200 and application/json for it. In this raw literal \" reaches the
// JSON parser as an escaped quote.
const QByteArray kAccounts = R"([
  {"mobile": "01012345678", "password": "secret", "token": "tok-1"},
  {"mobile": "01055556666", "password": "a&b=c +d한글", "token": "토큰"},
  {"mobile": "01000000001", "password": "x", "reply": {"status": 200, "body": "{\"ok\":\"true\",\"token\":\"t\"}"}},
  {"mobile": "01000000002", "password": "x", "reply": {"status": 200, "body": "{\"ok\":1}"}},
  {"mobile": "01000000003", "password": "x", "reply": {"status": 200, "body": ""}},
  {"mobile": "01000000004", "password": "x", "reply": {"status": 500, "body": "oops", "contentType": "text/plain"}},
  {"mobile": "01000000005", "password": "x", "reply": {"body": "[true]"}}
])";

// Encodes both values so that a separator inside a password cannot split the form: the & of
// kKoreanPassword travels as %26. The order, mobile before password, is what the formNames check
// relies on.
std::string signInForm(const std::string& mobile, const std::string& password) {
    return "mobile=" + percentEncode(mobile) + "&password=" + percentEncode(password);
}

// Every test gets a fresh fixture, and with it its own server process, accounts file and request
// records, so counts such as "two records" start from zero.
class DevServerSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.writeDataFile(QStringLiteral("accounts.json"), kAccounts);
        // A fatal failure here makes gtest skip the test body, so no test runs with a null
        // m_client. TearDown runs all the same.
        ASSERT_TRUE(m_server.start()) << m_server.errorOutput().toStdString();
        m_client = m_server.client();
        // Set on the client rather than per request, so each recorded request carries it; the
        // record test compares it.
        m_client->set_default_headers({{"User-Agent", "Cloud/1.0"}});
    }
    // Also runs after a test that has stopped the server itself, so a second stop() has to give 0
    // as well.
    void TearDown() override { EXPECT_EQ(m_server.stop(), 0); }

    // The result is false only when no HTTP answer came; a 400 or 500 still counts as an answer.
    // Hence the tests assert the result first and compare the status apart.
    httplib::Result post(const std::string& body, const char* type = kForm) {
        return m_client->Post("/mobile/desktop-token/", body, type);
    }

    DevServerProcess m_server;
    std::unique_ptr<httplib::Client> m_client;
};

// A wrong password and an unknown mobile get the same 200 with ok false. Bodies are compared as
// text, so key order and the lack of blanks in the JSON matter too.
TEST_F(DevServerSignInTest, AnswersByAccount) {
    // Sent raw, "a&b=c +d한글" splits at the &: the password is just "a" and a field b follows,
    // which is a well-formed form with a wrong password, so 200 and not 400. In the row after it,
    // + stands for the blank and %2B for the plus, which gives the right password again.
    const struct {
        const char* what;
        std::string body;
        int status;
        std::string reply;
        std::string contentType;
    } cases[] = {
        {"accepted", signInForm("01012345678", "secret"), 200, R"({"ok":true,"token":"tok-1"})",
         "application/json"},
        {"wrong password", signInForm("01012345678", "Secret"), 200, R"({"ok":false})",
         "application/json"},
        {"unknown mobile", signInForm("01099999999", "secret"), 200, R"({"ok":false})",
         "application/json"},
        {"percent-encoded Korean password", signInForm("01055556666", kKoreanPassword), 200,
         R"({"ok":true,"token":"토큰"})", "application/json"},
        {"Korean password sent raw is another password", "mobile=01055556666&password=a&b=c +d한글",
         200, R"({"ok":false})", "application/json"},
        {"blank as plus", "mobile=01055556666&password=a%26b%3Dc+%2Bd" + percentEncode("한글"), 200,
         R"({"ok":true,"token":"토큰"})", "application/json"},
        {"ok as a string", signInForm("01000000001", "x"), 200, R"({"ok":"true","token":"t"})",
         "application/json"},
        {"ok as a number", signInForm("01000000002", "x"), 200, R"({"ok":1})", "application/json"},
        {"empty body", signInForm("01000000003", "x"), 200, "", "application/json"},
        {"status 500", signInForm("01000000004", "x"), 500, "oops", "text/plain"},
        {"an array", signInForm("01000000005", "x"), 200, "[true]", "application/json"},
        {"canned reply needs the password", signInForm("01000000004", "y"), 200, R"({"ok":false})",
         "application/json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = post(c.body);
        // Ends the whole test at the first row without an answer, since the lines below
        // dereference the result; a mere mismatch lets the remaining rows run.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->body, c.reply);
        EXPECT_EQ(result->get_header_value("Content-Type"), c.contentType);
    }
}

TEST_F(DevServerSignInTest, MalformedFormsGet400) {
    // The first row holds the right credentials under the wrong content type. The others each
    // break one rule of the form: %zz is not hexadecimal, %7 lacks its second digit, && leaves an
    // empty piece, and a password without = is not taken as an empty one.
    const struct {
        const char* what;
        std::string body;
        const char* contentType;
    } cases[] = {
        {"not a form", R"({"mobile":"01012345678","password":"secret"})", "application/json"},
        {"bad escape", "mobile=01012345678&password=%zz", kForm},
        {"escape cut short", "mobile=01012345678&password=secre%7", kForm},
        {"no password", "mobile=01012345678", kForm},
        {"no mobile", "password=secret", kForm},
        {"empty body", "", kForm},
        {"field without value", "mobile=01012345678&password", kForm},
        {"empty piece", "mobile=01012345678&&password=secret", kForm},
        {"two passwords", "mobile=01012345678&password=secret&password=other", kForm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = post(c.body, c.contentType);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
    }
    // A good sign-in after all the bad ones shows that none of them brought the server down or
    // spoiled its state.
    const auto after = post(signInForm("01012345678", "secret"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, R"({"ok":true,"token":"tok-1"})");
}

TEST_F(DevServerSignInTest, RecordsTheFormButNeverThePassword) {
    ASSERT_TRUE(post(signInForm("01055556666", kKoreanPassword)));
    // Not how the agent sends it, but a password in a query is masked as well.
    ASSERT_TRUE(m_client->Get("/member/password_find/?password=hunter2"));

    const QJsonArray records = m_server.records();
    // Asserted before the records are indexed below.
    ASSERT_EQ(records.size(), 2);
    const QJsonObject record = records[0].toObject();
    EXPECT_EQ(record["method"].toString(), "POST");
    EXPECT_EQ(record["path"].toString(), "/mobile/desktop-token/");
    EXPECT_EQ(record["userAgent"].toString(), "Cloud/1.0");
    EXPECT_EQ(record["status"].toInt(), 200);
    EXPECT_EQ(record["form"].toObject()["mobile"].toString(), "01055556666");
    EXPECT_EQ(record["form"].toObject()["password"].toString(), "***");
    EXPECT_EQ(record["formNames"].toArray(), QJsonArray({"mobile", "password"}));
    // Counts the decoded password in UTF-8 bytes, not characters or escapes: 8 for "a&b=c +d" and
    // 3 for each of the two Korean letters, 14 in all.
    EXPECT_EQ(record["passwordLength"].toInt(), int(kKoreanPassword.size()));

    // Searches the raw log file, so a leak in any field would show: the Korean letters plain, the
    // whole password encoded, and the first letter's escapes alone in case the rest was encoded
    // differently.
    const QByteArray log = testenv::readFile(m_server.dataFolder() + "/requests.log");
    EXPECT_FALSE(log.contains("한글"));
    EXPECT_FALSE(log.contains(QByteArray::fromStdString(percentEncode(kKoreanPassword))));
    EXPECT_FALSE(log.contains("%ED%95%9C"));
    EXPECT_FALSE(log.contains("hunter2"));
    EXPECT_EQ(records[1].toObject()["query"].toObject()["password"].toString(), "***");

    // The same records over HTTP, which itself is left out of them.
    for (int i = 0; i < 2; ++i) {
        // Asked twice because a listing that recorded itself would show up only in the second one.
        const auto listed = m_client->Get("/__devserver/requests");
        ASSERT_TRUE(listed);
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(listed->body)).array(),
                  records);
    }
    EXPECT_EQ(m_server.stop(), 0);
    // The line breaks on both sides pin the whole line: method, path, status and body size. The
    // body {"ok":true,"token":"토큰"} has 22 ASCII bytes and two letters of 3 bytes, so 28.
    EXPECT_TRUE(m_server.output().contains("\nPOST /mobile/desktop-token/ 200 28\n"));
}

// The same form is refused, then accepted, with only the file changed and no restart between.
TEST_F(DevServerSignInTest, AccountsAreReadAtEverySignIn) {
    const std::string form = signInForm("01077778888", "new");
    EXPECT_EQ(post(form)->body, R"({"ok":false})");
    m_server.writeDataFile("accounts.json",
                           R"([{"mobile": "01077778888", "password": "new", "token": "n"}])");
    EXPECT_EQ(post(form)->body, R"({"ok":true,"token":"n"})");

    // Cut-off JSON has to give 500; an ok false would pass a broken file off as a wrong password.
    m_server.writeDataFile("accounts.json", "[{");
    const auto broken = post(form);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 500);
}

TEST_F(DevServerSignInTest, ReceptionReportIsRecorded) {
    const auto confirmed = m_client->Get("/sms/redis-reception/?id=7&mobile=01012345678&confirm=y");
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->status, 200);
    // The lowest signed 32-bit number is still a valid id, and confirm may be left out.
    const auto negative = m_client->Get("/sms/redis-reception/?id=-2147483648&mobile=010");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->status, 200);

    const QJsonArray records = m_server.records();
    ASSERT_EQ(records.size(), 2);
    const QJsonObject first = records[0].toObject();
    EXPECT_EQ(first["path"].toString(), "/sms/redis-reception/");
    EXPECT_EQ(first["query"].toObject()["id"].toString(), "7");
    EXPECT_EQ(first["query"].toObject()["mobile"].toString(), "01012345678");
    EXPECT_EQ(first["query"].toObject()["confirm"].toString(), "y");
    // A QJsonObject sorts its keys, which would give confirm, id, mobile; the separate array keeps
    // the order in which they were sent.
    EXPECT_EQ(first["queryNames"].toArray(), QJsonArray({"id", "mobile", "confirm"}));
    EXPECT_EQ(records[1].toObject()["query"].toObject()["id"].toString(), "-2147483648");
    // A parameter that was not sent stays absent instead of being recorded as empty.
    EXPECT_FALSE(records[1].toObject()["query"].toObject().contains("confirm"));
}

TEST_F(DevServerSignInTest, MalformedReceptionReportsGet400) {
    // 2147483648 is one above the largest signed 32-bit number, the counterpart to the lowest one
    // accepted in the test before.
    const char* const queries[] = {
        "?mobile=010",                 // no id
        "?id=abc&mobile=010",          // not a number
        "?id=7x&mobile=010",           // trailing letters
        "?id=7.5&mobile=010",          // not whole
        "?id=2147483648&mobile=010",   // beyond 32 bits
        "?id=&mobile=010",             // empty
        "?id=7&id=8&mobile=010",       // two ids
        "?id=7",                       // no mobile
        "?id=7&mobile=010&confirm=n",  // confirm is only ever y
        "?id=%G7&mobile=010",          // bad escape
        "?id=7&mobile=010&confirm",    // a name without "="
    };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        const auto result = m_client->Get(std::string("/sms/redis-reception/") + query);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
    }
}

TEST_F(DevServerSignInTest, PagesAndUnknownPaths) {
    for (const char* page :
         {"/", "/member/password_find/", "/member/check-officeno/", "/guide/menual05"}) {
        SCOPED_TRACE(page);
        const auto result = m_client->Get(page);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(result->body.find("<html"), std::string::npos);
    }
    EXPECT_EQ(m_client->Get("/member/unknown/")->status, 404);
    // The sign-in address answers to POST only, and the reception address below needs its closing
    // slash.
    EXPECT_EQ(m_client->Get("/mobile/desktop-token/")->status, 404);
    EXPECT_EQ(m_client->Get("/sms/redis-reception")->status, 404);
}

}  // namespace
