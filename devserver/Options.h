#pragma once

#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct Options {
    std::string address = "127.0.0.1";
    int port = 0;  // 0: a free port, announced on the first line of output
    std::string dataFolder;
    std::string certificateFile;  // with keyFile: serve https
    std::string keyFile;
    std::string requestsLog;  // empty: requests.log in the data folder
    bool help = false;
    bool version = false;
};

// The command line without the program name. On a mistake, nullopt and a message in `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

std::string usageText();

}  // namespace devserver
