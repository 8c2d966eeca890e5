#pragma once

#include <string>
#include <vector>

namespace devserver {

// Publishes the setup program at `setupFile` in the data folder: a copy as
// media/install/miruon/MiruonSetup.exe and, as media/install/miruon/version.ini, the version of
// the agent inside it (setupAgentVersion), so that an agent of any other version updates to
// it. Both replace what is there, each whole (written beside, then renamed). `written` gets a
// line for each, to print; false with a message when a file cannot be written, or when the file
// is no setup program, which changes nothing.
bool publishSetup(const std::string& dataFolder, const std::string& setupFile,
                  std::vector<std::string>& written, std::string& error);

}  // namespace devserver
