#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// A message relayed to a member's agent, as it is queued: for `mobile`, shown as a popup with
// `title` and `message`, opening `link` when clicked, confirmed by its `id`.
struct RelayedMessage {
    int32_t id = 0;  // 0 until the outbox numbers it
    std::string mobile;
    std::string title;
    std::string message;
    std::string link;
};

// Bounds that keep a reply of the most messages far below what the agent reads.
inline constexpr size_t kMobileBytes = 64;
inline constexpr size_t kTitleBytes = 512;
inline constexpr size_t kMessageBytes = 4096;
inline constexpr size_t kLinkBytes = 2048;

// Empty when the message can be queued, otherwise why not.
std::string checkMessage(const RelayedMessage& message);

// {"mobile", "title", "message", "link" (optional), "id" (optional, a non-zero 32-bit number)}:
// the endpoint's body and a line of the outbox. Null with a reason for anything else.
std::optional<RelayedMessage> parseMessage(std::string_view json, std::string& error);

// The line of the outbox: everything above, the id included.
std::string outboxJson(const RelayedMessage& message);
// The message as the agent receives it: id, title, message and link.
std::string replyJson(const RelayedMessage& message);

}  // namespace devserver
