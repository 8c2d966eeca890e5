// The relayed-messages request as the agent builds it, and what it accepts of a reply.

#include "agent/RelayedMessages.h"

#include <gtest/gtest.h>

#include "tests/common/TestEnvironment.h"

namespace {

// Wraps the items in an otherwise good reply, so that whatever is refused is refused because of
// them. The tests look for the cursor "run-3" again.
std::string withMessages(const std::string& items) {
    return R"({"cursor":"run-3","messages":[)" + items + "]}";
}

// A reply of `count` items, each a bare number.
std::string itemsOf(int count) {
    std::string items;
    for (int i = 0; i < count; ++i)
        items += i == 0 ? "1" : ",1";
    return R"({"cursor":"c","messages":[)" + items + "]}";
}

// Puts depth arrays, one inside the other, into the message list: nested(2) gives
// "messages":[[[]]]. The brackets balance, so the text is valid JSON and only its depth can be
// objected to.
std::string nested(int depth) {
    return R"({"cursor":"c","messages":[)" + std::string(size_t(depth), '[') +
           std::string(size_t(depth), ']') + "]}";
}

}  // namespace

// Plain http stays only for the loopback hosts; for others the scheme becomes https. Port 80 is
// then dropped, as it belongs to http, while 8080 is kept. The host has to match as a whole:
// 127.0.0.1.example.com merely begins like a loopback address and gets https.
TEST(RelayedMessagesUrl, TheTokenCrossesNoNetworkInTheClear) {
    const struct {
        const char* base;
        // An empty cursor is left out of the query altogether; a given one goes before the wait.
        std::string cursor;
        const char* url;
    } cases[] = {
        {"http://127.0.0.1:8080", "", "http://127.0.0.1:8080/sms/relayed-messages/?wait=25"},
        {"http://localhost:9", "", "http://localhost:9/sms/relayed-messages/?wait=25"},
        {"http://[::1]:9", "", "http://[::1]:9/sms/relayed-messages/?wait=25"},
        {"http://www.orvelle.com", "", "https://www.orvelle.com/sms/relayed-messages/?wait=25"},
        {"http://www.orvelle.com:80", "", "https://www.orvelle.com/sms/relayed-messages/?wait=25"},
        {"http://10.0.0.5:8080", "", "https://10.0.0.5:8080/sms/relayed-messages/?wait=25"},
        {"http://127.0.0.1.example.com", "",
         "https://127.0.0.1.example.com/sms/relayed-messages/?wait=25"},
        {"https://www.orvelle.com", "a1-7",
         "https://www.orvelle.com/sms/relayed-messages/?cursor=a1-7&wait=25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelayedMessagesUrl(QString::fromLatin1(c.base), c.cursor, 25),
                  QString::fromLatin1(c.url))
            << c.base;
    }
}

TEST(RelayedMessagesToken, OnlyVisibleAsciiGoesIntoTheHeader) {
    const struct {
        // A carriage return and line feed inside the token would end the Authorization header and
        // start another one, so control characters are refused along with spaces and non-ASCII
        // letters.
        QString token;
        bool usable;
    } cases[] = {
        {QStringLiteral("tok-A.b_c~d+e/f=="), true},
        {QString(), false},
        {QStringLiteral("two words"), false},
        {QStringLiteral("tok\r\nX-Injected: 1"), false},
        {QStringLiteral("tok\t"), false},
        {QStringLiteral("토큰"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUsableBearerToken(c.token), c.usable) << c.token.toStdString();
}

TEST(RelayedMessagesReply, AWellFormedReplyGivesItsMessagesInOrder) {
    CRelayedMessageBatch batch;
    QString problem;
    // The second item is at the edge of what is accepted: the lowest 32-bit id, an empty text, no
    // link, and a field the parser does not know. None of it counts as a problem, and the missing
    // link comes out empty.
    ASSERT_TRUE(ParseRelayedMessages(
        withMessages(
            R"({"id":7,"title":"새 메시지","message":"본문","link":"https://example.com/a?b=1"},
                        {"id":-2147483648,"title":"t","message":"","extra":[1,2]})"),
        batch, problem))
        << problem.toStdString();
    EXPECT_EQ(batch.cursor, "run-3");
    ASSERT_EQ(batch.messages.size(), 2u);
    EXPECT_EQ(batch.messages[0].id, 7);
    EXPECT_EQ(batch.messages[0].title, QStringLiteral("새 메시지"));
    EXPECT_EQ(batch.messages[0].message, QStringLiteral("본문"));
    EXPECT_EQ(batch.messages[0].link, QStringLiteral("https://example.com/a?b=1"));
    EXPECT_EQ(batch.messages[1].id, INT32_MIN);
    EXPECT_EQ(batch.messages[1].link, QString());
    EXPECT_TRUE(batch.problems.isEmpty());
}

TEST(RelayedMessagesReply, RepliesThatAreUnusableAsAWholeAreRefused) {
    const struct {
        const char* what;
        std::string body;
        // A part of the expected explanation, which shows that the reply was refused for the
        // intended reason and not for another fault in it.
        const char* problem;
    } cases[] = {
        {"garbage", "<html>busy</html>", "not JSON"},
        {"nothing", "", "not JSON"},
        {"trailing bytes", R"({"cursor":"c","messages":[]} and more)", "not JSON"},
        {"a repeated key", R"({"cursor":"c","cursor":"d","messages":[]})", "not JSON"},
        {"a comment", R"({"cursor":"c","messages":[]} // note)", "not JSON"},
        {"an array", R"([{"cursor":"c","messages":[]}])", "not a JSON object"},
        {"no cursor", R"({"messages":[]})", "no usable cursor"},
        {"a number for a cursor", R"({"cursor":5,"messages":[]})", "no usable cursor"},
        {"a cursor that would change the query", R"({"cursor":"c&wait=0","messages":[]})",
         "no usable cursor"},
        {"a cursor too long", R"({"cursor":")" + std::string(129, 'c') + R"(","messages":[]})",
         "no usable cursor"},
        {"no messages", R"({"cursor":"c"})", "not a list"},
        {"messages as an object", R"({"cursor":"c","messages":{}})", "not a list"},
        {"too many messages", itemsOf(101), "more than 100 messages"},
        {"deep nesting", nested(100000), "nests deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRelayedMessageBatch batch;
        // Filled beforehand so that a cursor written before the refusal would show. Were it taken
        // over, the next poll would acknowledge messages that were never read.
        batch.cursor = "before";
        QString problem;
        EXPECT_FALSE(ParseRelayedMessages(c.body, batch, problem));
        EXPECT_TRUE(problem.contains(QString::fromLatin1(c.problem))) << problem.toStdString();
        EXPECT_EQ(batch.cursor, "before") << "a refused reply acknowledges nothing";
    }
    CRelayedMessageBatch batch;
    QString problem;
    // The boundary from the other side: 101 items are refused as a whole, while 100 are gone
    // through one by one.
    EXPECT_TRUE(ParseRelayedMessages(itemsOf(100), batch, problem)) << "100 are fine";
    // Bare numbers are not messages, so each of the 100 is reported as a problem while the reply
    // as a whole still succeeds.
    EXPECT_EQ(batch.problems.size(), 100);
}

TEST(RelayedMessagesReply, AMessageThatIsNotAsItShouldBeIsLeftOutAlone) {
    const struct {
        const char* what;
        // Placed ahead of a good message in the same reply, so that a parser giving up at the
        // first bad item would lose the good one. The id 2147483648 is one more than a signed
        // 32-bit number holds.
        std::string item;
        const char* problem;
    } cases[] = {
        {"a number", "5", "is not an object"},
        {"an id as text", R"({"id":"7","title":"t","message":"m"})", "no id"},
        {"id 0, which means no message", R"({"id":0,"title":"t","message":"m"})", "no id"},
        {"an id beyond 32 bits", R"({"id":2147483648,"title":"t","message":"m"})", "no id"},
        {"no title", R"({"id":7,"message":"m"})", "not text"},
        {"a number for a message", R"({"id":7,"title":"t","message":1})", "not text"},
        {"a link that is an object", R"({"id":7,"title":"t","message":"m","link":{}})", "not text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRelayedMessageBatch batch;
        QString problem;
        ASSERT_TRUE(ParseRelayedMessages(
            withMessages(c.item + R"(,{"id":8,"title":"kept","message":"m"})"), batch, problem));
        // The cursor is taken although an item was left out, so one bad message does not hold up
        // those behind it.
        EXPECT_EQ(batch.cursor, "run-3");
        ASSERT_EQ(batch.messages.size(), 1u);
        EXPECT_EQ(batch.messages[0].title, QStringLiteral("kept"));
        ASSERT_EQ(batch.problems.size(), 1);
        EXPECT_TRUE(batch.problems[0].contains(QString::fromLatin1(c.problem)))
            << batch.problems[0].toStdString();
    }
}

// A click opens the link with the desktop's opener, which would start files and programs too.
TEST(RelayedMessagesReply, OnlyWebAddressesAreKeptAsLinks) {
    const struct {
        const char* link;
        bool kept;
    } cases[] = {
        {"https://example.com/a?b=1#c", true}, {"http://example.com", true},
        {"file:///etc/passwd", false},         {"javascript:alert(1)", false},
        {"/home/member/run.desktop", false},   {"https://", false},
        {"smb://server/share", false},         {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        CRelayedMessageBatch batch;
        QString problem;
        ASSERT_TRUE(ParseRelayedMessages(
            withMessages(std::string(R"({"id":9,"title":"t","message":"m","link":")") + c.link +
                         "\"}"),
            batch, problem));
        ASSERT_EQ(batch.messages.size(), 1u) << "the message itself is kept";
        // A dropped link leaves an empty string, so the message still arrives but has nothing to
        // open, and the drop is reported as one problem.
        EXPECT_EQ(batch.messages[0].link, c.kept ? QString::fromLatin1(c.link) : QString());
        EXPECT_EQ(batch.problems.size(), c.kept ? 0 : 1);
    }
}
