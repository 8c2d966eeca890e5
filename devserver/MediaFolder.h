#pragma once

#include <httplib.h>

#include <string>

namespace devserver {

// The files the server publishes, below the data folder. Files are streamed from disk, never
// read whole, and a path that resolves outside the data folder (through a symlink) is refused.
class MediaFolder {
public:
    // `dataFolder` must exist.
    explicit MediaFolder(const std::string& dataFolder);

    // Answers with the file at `relative` (a fixed path of the server, below the data folder):
    // 200 with its length, 404 when it is absent or not a regular file, 403 when it leads outside.
    void serve(const std::string& relative, const std::string& contentType,
               httplib::Response& response) const;

private:
    std::string m_root;  // the data folder with its symlinks resolved
};

}  // namespace devserver
