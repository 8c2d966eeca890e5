#pragma once

#include <httplib.h>

#include <cstdint>
#include <map>
#include <string>

namespace devserver {

// The files the server publishes, below the data folder. Files are streamed from disk, never
// read whole, and a path that resolves outside the data folder (through a symlink) is refused.
class MediaFolder {
public:
    // How one file goes out, to show a client's progress and its cancel on one machine.
    struct Pace {
        std::uint64_t bytesPerSecond = 0;  // 0: as fast as the connection takes it
        bool announceLength = true;        // false: chunked, with no length, also for HEAD
    };

    // `dataFolder` must exist; `paces` by path below it.
    explicit MediaFolder(const std::string& dataFolder, std::map<std::string, Pace> paces = {});

    // Answers with the file at `relative` (a fixed path of the server, below the data folder):
    // 200 with its length, 404 when it is absent or not a regular file, 403 when it leads outside.
    void serve(const std::string& relative, const std::string& contentType,
               httplib::Response& response) const;

private:
    std::string m_root;  // the data folder with its symlinks resolved
    std::map<std::string, Pace> m_paces;
};

}  // namespace devserver
