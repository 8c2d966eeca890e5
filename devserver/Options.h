#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

struct Options {
    std::string address = "127.0.0.1";
    int port = 0;  // 0: a free port, announced on the first line of output
    std::string dataFolder;
    std::string certificateFile;  // with keyFile: serve https
    std::string keyFile;
    std::string requestsLog;          // empty: requests.log in the data folder
    std::uint64_t setupRate = 0;      // bytes per second for the setup program; 0: no limit
    bool setupWithoutLength = false;  // the setup program chunked, its length not announced
    bool help = false;
    bool version = false;
};

// The command line without the program name. On a mistake, nullopt and a message in `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

std::string usageText();

// "--name=value" as name and value; anything else as a name alone.
std::pair<std::string, std::optional<std::string>> splitOption(const std::string& argument);
// The value of `name` given without "=": the next argument, which `i` moves on to. False with a
// message when there is none.
bool takeValue(const std::vector<std::string>& arguments, size_t& i, const std::string& name,
               std::optional<std::string>& value, std::string& error);

}  // namespace devserver
