#pragma once

#include <string>
#include <vector>

namespace devserver {

// What a new, empty data folder is given, so that trying the suite needs no set-up: an account
// to sign in with, and a version file equal to the programs' own version, so that the agent
// finds the server at once and starts no update.
struct DemoAccount {
    static constexpr const char* kMobile = "01012345678";
    static constexpr const char* kPassword = "demo";
    static constexpr const char* kToken = "demo-token";
};

// True when the folder holds nothing but, maybe, messages queued before the first start.
bool isEmptyFolder(const std::string& folder);

// Writes accounts.json with the demo account and media/install/miruon/version.ini with
// `version` (none when it is empty), never over a file that is there. `written` gets a line for
// each, to print; false with a message when a file cannot be written.
bool writeDemoData(const std::string& folder, const std::string& version,
                   std::vector<std::string>& written, std::string& error);

}  // namespace devserver
