#pragma once

#include <string>
#include <vector>

#include "devserver/RelayedMessage.h"

namespace devserver {

// DATA/relayed-messages/outbox.jsonl: messages queued for members, one JSON object a line, until
// the running server takes them in. The queue command and the server's own endpoint append, the
// server takes; both under flock of the file, so nobody ever reads a line half written, and a
// message queued while no server runs waits there. Messages without an id get the next number
// after DATA/relayed-messages/last-id, under the same lock, so ids stay unique across runs.
class Outbox {
public:
    explicit Outbox(const std::string& dataFolder);

    // Numbers the message when its id is 0; false with a reason when it cannot be written.
    bool append(RelayedMessage& message, std::string& error) const;

    // Everything appended since the last take, in order, and the outbox emptied. Lines that
    // cannot be read (a file edited by hand) are left out with a reason in `problems`.
    std::vector<RelayedMessage> take(std::vector<std::string>& problems) const;

    // Whether there may be something to take: a look at the file's size, without a lock.
    bool mayHoldMessages() const;

private:
    bool numberMessage(RelayedMessage& message, std::string& error) const;

    std::string m_folder;
    std::string m_path;
};

}  // namespace devserver
