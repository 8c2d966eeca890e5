#pragma once

#include <string>
#include <vector>

namespace devserver {

// "miruon-devserver queue --data DIR --mobile N --title T --message M [--link URL] [--id N]":
// puts a message for a member into the data folder's outbox, where a running server takes it
// in (and a server started later finds it). Prints the message's id. The arguments come
// without the program name and the word "queue"; the result is the exit status.
int runQueueCommand(const std::vector<std::string>& arguments);

std::string queueUsageText();

}  // namespace devserver
