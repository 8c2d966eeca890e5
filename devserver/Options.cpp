/*
 * Turns the command line into an Options value in one pass from left to right, then checks that
 * what was given fits together. splitOption cuts an argument into name and value, takeValue
 * fetches a value that stands in the following argument, and two small parsers turn number text
 * into integers. The first mistake ends the parse with a message in `error` and no Options.
 * splitOption and takeValue sit outside the unnamed namespace because the queue command reads its
 * own options with them.
 */
#include "devserver/Options.h"

#include <charconv>

namespace devserver {

namespace {

// The whole text must be a number in range. from_chars skips no spaces, takes no plus sign and
// throws nothing; `port` is written on success alone, so a refused text leaves it as it was.
bool parsePort(const std::string& text, int& port) {
    int value = -1;
    const char* end = text.data() + text.size();
    const auto [rest, failure] = std::from_chars(text.data(), end, value);
    // Each test catches a different mistake: "" and "99999999999" set `failure`, "80a" leaves
    // `rest` at the "a", and "70000" fits an int but not the port range.
    if (failure != std::errc() || rest != end || value < 0 || value > 65535)
        return false;
    port = value;
    return true;
}

// Works like parsePort, but on an unsigned type, for which from_chars refuses a minus sign.
bool parseRate(const std::string& text, std::uint64_t& rate) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, failure] = std::from_chars(text.data(), end, value);
    // 0 is refused because Options::setupRate uses 0 for "no limit", which is what leaving the
    // option out gives.
    if (failure != std::errc() || rest != end || value == 0)
        return false;
    rate = value;
    return true;
}

}  // namespace

std::pair<std::string, std::optional<std::string>> splitOption(const std::string& argument) {
    const size_t equals = argument.find('=');
    // Without leading dashes an "=" is no separator, so "a=b" comes back whole and the callers
    // report it as an unknown option.
    if (!argument.starts_with("--") || equals == std::string::npos)
        return {argument, std::nullopt};
    // "--data=" gives an empty value, not nullopt. That difference matters to takeValue, which
    // would otherwise use up the next argument.
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

bool takeValue(const std::vector<std::string>& arguments, size_t& i, const std::string& name,
               std::optional<std::string>& value, std::string& error) {
    // The value came with "=", so `i` must stay where it is.
    if (value)
        return true;
    // Written as i + 1 >= size, not i >= size - 1, because the unsigned subtraction would wrap on
    // an empty list.
    if (i + 1 >= arguments.size()) {
        error = name + " needs a value";
        return false;
    }
    // Leaves `i` on the value, and the caller's own ++i then steps past it: with the name at 0 and
    // the value at 1, the next round starts at 2. The argument is taken whatever it looks like, so
    // a value may begin with dashes.
    value = arguments[++i];
    return true;
}

// An option given twice keeps its last value, since each round writes to the same field. Fields
// without an option keep the defaults of Options.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        auto [name, value] = splitOption(arguments[i]);
        // The three flags continue before takeValue is reached, so that they do not swallow the
        // argument after them.
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--version") {
            options.version = true;
            continue;
        }
        if (name == "--setup-without-length") {
            options.setupWithoutLength = true;
            continue;
        }
        // Text options share one assignment through this pointer. It stays null for --port and
        // --setup-rate, whose text must be parsed first.
        std::string* target = nullptr;
        if (name == "--address")
            target = &options.address;
        else if (name == "--data")
            target = &options.dataFolder;
        else if (name == "--cert")
            target = &options.certificateFile;
        else if (name == "--key")
            target = &options.keyFile;
        else if (name == "--requests-log")
            target = &options.requestsLog;
        else if (name != "--port" && name != "--setup-rate") {
            // Unknown names are refused before a value is looked for, so a misspelt option at the
            // end is reported as unknown and not as lacking a value.
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (!takeValue(arguments, i, name, value, error))
            return std::nullopt;
        // takeValue returned true, so `value` is set and may be dereferenced in all three
        // branches.
        if (target) {
            *target = *value;
        } else if (name == "--setup-rate") {
            if (!parseRate(*value, options.setupRate)) {
                error = "--setup-rate takes a number of bytes per second above 0, not \"" + *value +
                        "\"";
                return std::nullopt;
            }
        } else if (!parsePort(*value, options.port)) {
            error = "--port takes a number from 0 to 65535, not \"" + *value + "\"";
            return std::nullopt;
        }
    }
    // Comes before the checks for required options, so "--help" alone is accepted. It also comes
    // after the loop, so a mistake elsewhere on the line is still reported.
    if (options.help || options.version)
        return options;
    // Catches both a missing --data and an empty one, as the field starts out empty.
    if (options.dataFolder.empty()) {
        error = "--data DIR is required";
        return std::nullopt;
    }
    if (options.address.empty()) {
        error = "--address must not be empty";
        return std::nullopt;
    }
    // The two sides differ when exactly one file is given. Neither means http, both mean https.
    if (options.certificateFile.empty() != options.keyFile.empty()) {
        error = "--cert and --key go together";
        return std::nullopt;
    }
    return options;
}

// A raw string, so quotes and line breaks are printed as they stand here. The text repeats values
// kept elsewhere, such as 25 seconds and 32 polls from MessageQueues and the default address from
// Options; change them together.
std::string usageText() {
    return R"(Usage: miruon-devserver --data DIR [options]
       miruon-devserver queue --data DIR --mobile N --title T --message M [--link URL]

The service's web server as the programs see it, for tests and for trying the suite out
on one machine.

Options:
  --address ADDR       address to listen on (default 127.0.0.1)
  --port N             port to listen on; 0 (the default) takes a free one. A port that
                       another server listens on is refused
  --data DIR           the data folder (required, must exist)
  --cert FILE          PEM certificate: serve https (needs --key)
  --key FILE           PEM private key of the certificate
  --requests-log FILE  where to append the request records (default DIR/requests.log)
  --setup-rate N       send the setup program at N bytes per second at most, to watch the
                       updater's progress bar and try its cancel
  --setup-without-length
                       send the setup program chunked, without announcing its length
  --help               this text
  --version            the version of the suite, as the programs' files carry it

The first line of output is "listening on http://ADDR:PORT" (https with --cert), then one
line per request: METHOD PATH STATUS BYTES. SIGINT or SIGTERM stops the server. Exit status:
0 once stopped, 1 when it cannot serve, 2 for a mistake in the options or the data folder.

Data folder:
  An empty data folder is given a demo account, mobile 01012345678 and password demo, and
  the version file with the suite's own version, so that the agent signs in and starts no
  update; both are printed at start. A file that is there is never replaced.
  accounts.json        the accounts, read at every sign-in, e.g.
                         [{"mobile": "01012345678", "password": "secret", "token": "t1"},
                          {"mobile": "01000000500", "password": "x",
                           "reply": {"status": 500, "body": "oops", "contentType": "text/plain"}}]
                       An account with "reply" answers that status and body verbatim
                       (contentType defaults to application/json) instead of
                       {"ok":true,"token":"..."}. A missing file means no accounts.
  media/install/miruon/version.ini, media/install/miruon/MiruonSetup.exe
                       served (GET and HEAD) with their length; 404 when absent or not a
                       regular file, 403 when the file leads outside the data folder (a symlink).

Addresses:
  POST /mobile/desktop-token/   form mobile=...&password=...: {"ok":true,"token":"..."}
                                when both match an account, otherwise {"ok":false};
                                400 for a body that is not a well-formed form with both fields
  GET  /sms/redis-reception/    ?id=N&mobile=M[&confirm=y]: 200; 400 when id is not a 32-bit
                                number, mobile is missing or confirm is not "y"
  GET  /media/install/miruon/version.ini, /media/install/miruon/MiruonSetup.exe
  GET  /, /member/password_find/, /member/check-officeno/, /guide/menual05   small pages
  GET  /sms/relayed-messages/   ?cursor=C&wait=S with "Authorization: Bearer TOKEN" (a token
                                of accounts.json): the member's messages after cursor C,
                                {"cursor":"...","messages":[{"id","title","message","link"}]};
                                with none, the answer waits up to S seconds (at most 25) for
                                one. The cursor acknowledges the messages of the reply that
                                gave it. 401 without a known token, 400 for a bad cursor or
                                wait, 503 while 32 polls wait already
  POST /__devserver/messages    {"mobile","title","message","link"?,"id"?} from this machine
                                only: queues a message, 201 {"id":N,"mobile":"..."}
  GET  /__devserver/held-polls  {"held": N}, the relayed-message polls waiting now
  GET  /__devserver/requests    the requests of this run as a JSON array (not recorded)
  Anything else is 404. A request that is not well-formed HTTP gets 400, or, cut off before
  its end, a closed connection. Limits: a body of 1 MiB (413), an address of 8 KiB (414), a
  head of 64 KiB and 100 header lines (431), and 5 s for the whole head (408); a connection
  that sends nothing for 1 s is closed. Up to 256 connections are served at once.

Relayed messages:
  miruon-devserver queue --data DIR --mobile N --title T --message M [--link URL] [--id N]
  queues a message for a member, also while the server runs (queue --help tells more).

Request records (one JSON object per line, also in /__devserver/requests):
  time, method, path, query (name -> first value), queryNames (in order), userAgent,
  authorization (the scheme only: Basic, Bearer, Digest or other), contentType, bodyLength,
  form and formNames (for form bodies), passwordLength, status, bytes. A "password" field
  is recorded as "***" with its length in bytes, a "token" field as "***", never in clear.
  The log is appended to; /__devserver/requests holds the latest 10000 records of this run.
)";
}

}  // namespace devserver
