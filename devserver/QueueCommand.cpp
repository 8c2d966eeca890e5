/*
 * Runs the queue subcommand: reads its options, checks the message and the data folder, and
 * appends the message to the outbox there. It needs no contact with a server, because the file is
 * the whole handover. Mistakes in the options or the folder are found before anything is written
 * and give a different exit status from a failed write.
 */
#include "devserver/QueueCommand.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <set>

#include "devserver/Options.h"
#include "devserver/Outbox.h"

namespace devserver {

namespace {

constexpr int kUsageError = 2;
constexpr int kWriteError = 1;

struct QueueOptions {
    std::string dataFolder;
    RelayedMessage message;
    bool help = false;
};

// Negative ids pass, but 0 does not, because Outbox::append takes 0 as "give this message a
// number". A text such as "12x" may leave 12 in `id`; the caller gives up on false, so it is not
// used.
bool parseId(const std::string& text, int32_t& id) {
    const char* end = text.data() + text.size();
    const auto [rest, failure] = std::from_chars(text.data(), end, id);
    return !text.empty() && failure == std::errc() && rest == end && id != 0;
}

std::optional<QueueOptions> parseQueueOptions(const std::vector<std::string>& arguments,
                                              std::string& error) {
    QueueOptions options;
    // Records names, not values, so that an empty title or text counts as given while a forgotten
    // option does not.
    std::set<std::string> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        auto [name, value] = splitOption(arguments[i]);
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        // Null stands for --id, the one option here that is a number.
        std::string* target = nullptr;
        if (name == "--data")
            target = &options.dataFolder;
        else if (name == "--mobile")
            target = &options.message.mobile;
        else if (name == "--title")
            target = &options.message.title;
        else if (name == "--message")
            target = &options.message.message;
        else if (name == "--link")
            target = &options.message.link;
        else if (name != "--id") {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (!takeValue(arguments, i, name, value, error))
            return std::nullopt;
        given.insert(name);
        if (target) {
            *target = *value;
        } else if (!parseId(*value, options.message.id)) {
            error = "--id takes a non-zero 32-bit number, not \"" + *value + "\"";
            return std::nullopt;
        }
    }
    // Returns before the required options are checked, so "queue --help" works alone.
    if (options.help)
        return options;
    for (const char* required : {"--data", "--mobile", "--title", "--message"}) {
        if (!given.contains(required)) {
            error = std::string(required) + " is required";
            return std::nullopt;
        }
    }
    // Outbox::append does not check the message itself. parseMessage applies these same checks
    // when the server reads the line, so a message that failed them would be dropped there.
    if (error = checkMessage(options.message); !error.empty())
        return std::nullopt;
    return options;
}

// stat follows symbolic links, so a link to a folder is accepted.
bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Errors go to stderr, which leaves stdout to the result line. Returning the code lets callers
// report and exit in one statement.
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "miruon-devserver queue: %s\n", message.c_str());
    return code;
}

}  // namespace

int runQueueCommand(const std::vector<std::string>& arguments) {
    std::string error;
    auto options = parseQueueOptions(arguments, error);
    if (!options)
        return fail(kUsageError, error + " (see queue --help)");
    if (options->help) {
        std::fputs(queueUsageText().c_str(), stdout);
        return 0;
    }
    // Needed because append makes just the subfolder relayed-messages; its mkdir does not create
    // missing parents.
    if (!isFolder(options->dataFolder))
        return fail(kUsageError, "the data folder " + options->dataFolder + " does not exist");
    if (!Outbox(options->dataFolder).append(options->message, error))
        return fail(kWriteError, error);
    // append has filled in the id by now if none was given, so this prints the number under which
    // the message is stored.
    std::printf("queued message %d for %s\n", options->message.id, options->message.mobile.c_str());
    return 0;
}

// The limits named in this text are enforced by checkMessage through its byte constants, so both
// must change together.
std::string queueUsageText() {
    return R"(Usage: miruon-devserver queue --data DIR --mobile N --title T --message M
                              [--link URL] [--id N]

Queues a message for the member with mobile number N, to be relayed to the member's agent
as a popup: title T, text M, opening URL when clicked (the agent opens http and https
addresses only). The id that the reception report confirms is the next free one, or N.
A running server with the same data folder passes it on within a fraction of a second;
otherwise the message waits in DIR/relayed-messages/outbox.jsonl for the next start.

Limits: a mobile number of 64 bytes, a title of 512, a text of 4096, a link of 2048, all
UTF-8. Prints "queued message ID for N". Exit status: 0 when queued, 1 when the outbox
cannot be written, 2 for a mistake in the options.
)";
}

}  // namespace devserver
