/*
 * Answers the HTTP requests of the sign-in, reception, relayed-message, download and page
 * addresses, plus the read-outs under /__devserver/. install() binds each path to a handler; a
 * handler checks its input step by step and returns at the first failure with the response already
 * filled in. Accounts are loaded from the file within the request that needs them, so edits count
 * without a restart. Messages travel from queueMessage() through the outbox into the queues, where
 * relayedMessages() polls for them. The handlers are const and keep no state of their own; what
 * changes lives in the objects the class refers to.
 */
#include "devserver/Routes.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "devserver/Authorization.h"
#include "devserver/Connection.h"
#include "devserver/FormFields.h"
#include "devserver/JsonText.h"
#include "devserver/Pages.h"

namespace devserver {

namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kJson = "application/json";

void badRequest(httplib::Response& response, const std::string& reason) {
    response.status = 400;
    response.set_content(reason + '\n', kText);
}

// httplib matches paths as regular expressions; ours are literal.
std::string literal(const std::string& path) {
    // For example, "version.ini" becomes "version\.ini"; unescaped, the dot would match any
    // character there.
    std::string pattern;
    for (const char c : path) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// Exactly one field of that name, or null.
const std::string* singleField(const FormFields& fields, std::string_view name) {
    // The count is checked before findField's result is dereferenced, so a missing field gives
    // null, and so does a repeated one, whose meaning would be ambiguous. The pointer refers into
    // `fields` and must not outlive it.
    return countFields(fields, name) == 1 ? &findField(fields, name)->value : nullptr;
}

// Takes the whole text or nothing: "12x" fails because `rest` stops before the end, "2147483648"
// because it is out of range, and "+5" or " 5" because from_chars accepts neither a plus sign nor
// leading blanks. "-5" is accepted, so a caller that needs a non-negative number checks that
// itself.
bool parseInt32(const std::string& text, int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [rest, failure] = std::from_chars(text.data(), end, value);
    return !text.empty() && failure == std::errc() && rest == end;
}

// The wait a poll asks for, in whole seconds; absent is 0.
bool parseWait(const FormFields& fields, std::chrono::seconds& wait) {
    const size_t count = countFields(fields, "wait");
    if (count == 0) {
        wait = std::chrono::seconds(0);
        return true;
    }
    int32_t seconds = 0;
    // With none and several ruled out, exactly one field is left and findField has something to
    // return. wait=-1 parses but is refused by the last test.
    if (count > 1 || !parseInt32(findField(fields, "wait")->value, seconds) || seconds < 0)
        return false;
    wait = std::chrono::seconds(seconds);
    return true;
}

// A Bearer challenge names an error only when credentials came with the request; a client that
// sent none is just told which scheme to use. The caller passes whether an Authorization header
// was present, so one with another scheme also gets invalid_token.
void unauthorized(httplib::Response& response, bool tokenGiven) {
    response.status = 401;
    response.set_header("WWW-Authenticate", tokenGiven
                                                ? R"(Bearer realm="miruon", error="invalid_token")"
                                                : R"(Bearer realm="miruon")");
    response.set_content(R"({"error":"unauthorized"})", kJson);
}

// The last form is an IPv4 loopback address as a dual-stack IPv6 socket reports it, such as
// ::ffff:127.0.0.1.
bool isLoopback(const std::string& address) {
    return address.starts_with("127.") || address == "::1" || address.starts_with("::ffff:127.");
}

}  // namespace

// When this returns false the response is complete and the caller must return without touching it.
// The detailed reason goes to standard error, the client gets a general one.
bool Routes::loadAccounts(std::vector<Account>& accounts, httplib::Response& response) const {
    std::string error;
    if (m_accounts.load(accounts, error))
        return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    response.status = 500;
    response.set_content("the accounts file is broken\n", kText);
    return false;
}

// A form that cannot be understood gets 400, while an unknown mobile and password pair is a normal
// answer with "ok":false and no error status.
void Routes::signIn(const httplib::Request& request, httplib::Response& response) const {
    if (!isFormContentType(request.get_header_value("Content-Type")))
        return badRequest(response, "expected a form body (application/x-www-form-urlencoded)");
    const auto fields = parseFormFields(request.body);
    if (!fields)
        return badRequest(response, "malformed form body");
    const std::string* mobile = singleField(*fields, "mobile");
    const std::string* password = singleField(*fields, "password");
    if (!mobile || !password)
        return badRequest(response, "the form needs one mobile and one password field");

    std::vector<Account> accounts;
    if (!loadAccounts(accounts, response))
        return;
    const Account* account = findAccount(accounts, *mobile, *password);
    if (!account) {
        response.set_content(R"({"ok":false})", kJson);
    } else if (account->reply) {
        // An account with a reply of its own has it sent as it stands, status and content type
        // included, in place of the usual token answer.
        response.status = account->reply->status;
        response.set_content(account->reply->body, account->reply->contentType);
    } else {
        response.set_content(R"({"ok":true,"token":)" + jsonString(account->token) + '}', kJson);
    }
}

void Routes::reportReception(const httplib::Request& request, httplib::Response& response) const {
    const auto fields = parseFormFields(queryOf(request.target));
    if (!fields)
        return badRequest(response, "malformed query");
    const std::string* id = singleField(*fields, "id");
    // Negative ids pass, as the check is for a signed 32-bit number: -2147483648 is accepted,
    // 2147483648 is not.
    int32_t number = 0;
    if (!id || !parseInt32(*id, number))
        return badRequest(response, "id must be one 32-bit decimal number");
    // Only the presence of a single mobile is checked; its value is not compared with any account.
    if (!singleField(*fields, "mobile"))
        return badRequest(response, "the query needs one mobile");
    const size_t confirms = countFields(*fields, "confirm");
    // Leaving confirm out is fine; confirm=n or a second confirm gets 400.
    if (confirms > 1 || (confirms == 1 && findField(*fields, "confirm")->value != "y"))
        return badRequest(response, "confirm, when given, is y");
    response.set_content("OK\n", kText);
}

void Routes::relayedMessages(const httplib::Request& request, httplib::Response& response) const {
    const auto token = bearerToken(request.get_header_value("Authorization"));
    std::vector<Account> accounts;
    if (!loadAccounts(accounts, response))
        return;
    // `account` points into the local `accounts`, which therefore has to live until the poll below
    // returns. A request without a bearer token ends in the same 401 as one with an unknown token.
    const Account* account = token ? findAccountByToken(accounts, *token) : nullptr;
    if (!account)
        return unauthorized(response, request.has_header("Authorization"));

    const auto fields = parseFormFields(queryOf(request.target));
    std::chrono::seconds wait{};
    // The order matters: the fields are dereferenced only after the null test, and parseWait sets
    // `wait` as the last condition. The query is looked at after the token, so a caller without a
    // valid one gets 401 even for a malformed query.
    if (!fields || countFields(*fields, "cursor") > 1 || !parseWait(*fields, wait))
        return badRequest(response, "the query is cursor=C&wait=SECONDS, each at most once");
    const FormField* cursor = findField(*fields, "cursor");
    // A missing cursor is passed on as an empty string. The callback tells the poll whether the
    // client has gone, so that it need not be held for nobody; without a Connection for the thread
    // it answers that the client is still there.
    const MessageQueues::Answer answer =
        m_queues.poll(account->mobile, cursor ? cursor->value : std::string(), wait, [] {
            const Connection* connection = Connection::ofThisThread();
            return connection && connection->clientHasLeft();
        });
    response.status = answer.status;
    // Retry-After is in seconds and asks the client to pause before it polls again.
    if (answer.status == 503)
        response.set_header("Retry-After", "5");
    response.set_content(answer.body, kJson);
}

void Routes::queueMessage(const httplib::Request& request, httplib::Response& response) const {
    // Decided from the peer address before the body is parsed, so a remote client learns nothing
    // about its message.
    if (!isLoopback(request.remote_addr)) {
        response.status = 403;
        response.set_content("messages are queued from this machine only\n", kText);
        return;
    }
    std::string error;
    auto message = parseMessage(request.body, error);
    if (!message)
        return badRequest(response, error);
    // The outbox comes before the queues: if the append fails, the client gets 500 and takeIn() is
    // not reached. takeIn() is handed no message, and the id in the 201 answer is read after the
    // append because it is 0 until the outbox has numbered the message.
    if (!m_outbox.append(*message, error)) {
        std::fprintf(stderr, "miruon-devserver: %s\n", error.c_str());
        response.status = 500;
        response.set_content(error + '\n', kText);
        return;
    }
    m_queues.takeIn();
    response.status = 201;
    response.set_content("{\"id\":" + std::to_string(message->id) +
                             ",\"mobile\":" + jsonString(message->mobile) + '}',
                         kJson);
}

// The handlers capture `this`, so the Routes object must outlive the server's use of them. httplib
// matches a pattern against the whole path, which is why "/" does not catch the other addresses.
void Routes::install(httplib::Server& server) const {
    server.Post(literal("/mobile/desktop-token/"),
                [this](const auto& request, auto& response) { signIn(request, response); });
    server.Get(literal("/sms/redis-reception/"),
               [this](const auto& request, auto& response) { reportReception(request, response); });

    // GET also answers HEAD: the updater asks for the setup program's length first.
    const struct {
        const char* path;
        const char* contentType;
    } files[] = {{"/media/install/miruon/version.ini", kText},
                 {"/media/install/miruon/MiruonSetup.exe", "application/octet-stream"}};
    for (const auto& file : files) {
        // Drops the leading slash: "/media/install/miruon/version.ini" is served as
        // "media/install/miruon/version.ini".
        const std::string relative = std::string(file.path).substr(1);
        const std::string contentType = file.contentType;
        // The strings are captured by value, since the handler runs long after the loop variables
        // are gone.
        server.Get(literal(file.path), [this, relative, contentType](const auto&, auto& response) {
            m_media.serve(relative, contentType, response);
        });
    }

    const struct {
        const char* path;
        const char* title;
        const char* text;
    } pages[] = {
        {"/", "미르온", "The service's home page."},
        {"/member/password_find/", "비밀번호 찾기", "Finding a member's password."},
        {"/member/check-officeno/", "회원가입", "Registering as a member."},
        {"/guide/menual05", "CAD 뷰어 안내", "The guide to the CAD viewer."},
    };
    for (const auto& page : pages) {
        // Each page is built once, here, and its handler keeps a copy.
        const std::string html = pageHtml(page.title, page.text);
        server.Get(literal(page.path), [html](const auto&, auto& response) {
            response.set_content(html, "text/html; charset=utf-8");
        });
    }

    server.Get(literal(kMessagesPath),
               [this](const auto& request, auto& response) { relayedMessages(request, response); });
    server.Post(literal(kQueuePath),
                [this](const auto& request, auto& response) { queueMessage(request, response); });

    // How many relayed-message polls wait now, so a test can tell when the server has them.
    server.Get(literal(kHeldPollsPath), [this](const auto&, auto& response) {
        response.set_content("{\"held\":" + std::to_string(m_queues.heldPolls()) + '}', kJson);
    });
    server.Get(literal(kRequestsPath), [this](const auto&, auto& response) {
        response.set_content(m_recorder.recordsAsJson(), kJson);
    });
}

}  // namespace devserver
