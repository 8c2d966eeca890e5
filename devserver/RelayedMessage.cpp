/*
 * Checks relayed messages and converts them to and from JSON. parseMessage reads an object and
 * then applies checkMessage, the same test the queue command uses, so both ways in share one set
 * of limits. outboxJson writes the form that parseMessage reads back, and replyJson the form
 * without the mobile number.
 */
#include "devserver/RelayedMessage.h"

#include <tuple>

#include "devserver/JsonReading.h"
#include "devserver/JsonText.h"

namespace devserver {

namespace {

// The limit counts bytes, not characters: a Korean syllable takes 3 bytes in UTF-8, so 512 bytes
// hold 170 of them. An empty result means the text is fine.
std::string checkText(const char* name, const std::string& text, size_t limit) {
    if (text.size() > limit)
        return std::string(name) + " is longer than " + std::to_string(limit) + " bytes";
    if (!isUtf8(text))
        return std::string(name) + " is not UTF-8";
    return {};
}

}  // namespace

std::string checkMessage(const RelayedMessage& message) {
    if (message.mobile.empty())
        return "the mobile number is empty";
    // The tuples hold pointers so that the texts are not copied. The first problem found is the
    // one returned.
    for (const auto& [name, text, limit] :
         {std::tuple{"the mobile number", &message.mobile, kMobileBytes},
          std::tuple{"the title", &message.title, kTitleBytes},
          std::tuple{"the message", &message.message, kMessageBytes},
          std::tuple{"the link", &message.link, kLinkBytes}}) {
        if (std::string problem = checkText(name, *text, limit); !problem.empty())
            return problem;
    }
    return {};
}

// On success `error` is left empty, which Outbox::take relies on to tell a line without an id from
// a broken one.
std::optional<RelayedMessage> parseMessage(std::string_view json, std::string& error) {
    Json::Value root;
    if (!parseStrictJson(json, root, error))
        return std::nullopt;
    if (!root.isObject()) {
        error = "a message must be a JSON object";
        return std::nullopt;
    }
    RelayedMessage message;
    if (!readString(root, "mobile", true, message.mobile, error) ||
        !readString(root, "title", true, message.title, error) ||
        !readString(root, "message", true, message.message, error) ||
        !readString(root, "link", false, message.link, error)) {
        return std::nullopt;
    }
    // A missing id and an explicit null both read as null here and leave the id for the caller to
    // settle.
    const Json::Value& id = root["id"];
    if (!id.isNull()) {
        // isInt is false for a number beyond 32 bits such as 2147483648, so asInt is not called on
        // it.
        if (!id.isInt() || id.asInt() == 0) {
            error = "\"id\" must be a non-zero 32-bit number";
            return std::nullopt;
        }
        message.id = id.asInt();
    }
    error = checkMessage(message);
    if (!error.empty())
        return std::nullopt;
    return message;
}

// append ends the line itself, so the object must stay on one line. An empty link is written too,
// and reads back as empty.
std::string outboxJson(const RelayedMessage& message) {
    return "{\"id\":" + std::to_string(message.id) + ",\"mobile\":" + jsonString(message.mobile) +
           ",\"title\":" + jsonString(message.title) +
           ",\"message\":" + jsonString(message.message) + ",\"link\":" + jsonString(message.link) +
           '}';
}

std::string replyJson(const RelayedMessage& message) {
    return "{\"id\":" + std::to_string(message.id) + ",\"title\":" + jsonString(message.title) +
           ",\"message\":" + jsonString(message.message) + ",\"link\":" + jsonString(message.link) +
           '}';
}

}  // namespace devserver
