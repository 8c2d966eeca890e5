#pragma once

#include <httplib.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace devserver {

// Writes what the server received, for people (a line on standard output) and for end-to-end
// tests (a JSON object per line in the requests log, and the same records in memory for
// GET /__devserver/requests). Passwords are recorded by their length only.
class RequestRecorder {
public:
    // Opens the log for appending; check isOpen().
    explicit RequestRecorder(const std::string& logPath);

    bool isOpen() const { return m_log != nullptr; }

    // Called when the status is settled and before the answer goes out, so a client that has its
    // answer finds the request recorded. `keep` false prints the line only.
    void record(const httplib::Request& request, const httplib::Response& response, bool keep);

    // The records of this run (the latest kMemoryLimit of them) as a JSON array.
    std::string recordsAsJson() const;

    static constexpr size_t kMemoryLimit = 10000;

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    mutable std::mutex m_mutex;
    std::unique_ptr<std::FILE, FileCloser> m_log;
    std::deque<std::string> m_records;
};

// The line printed for a request: METHOD PATH STATUS BYTES, with the raw path's unprintable
// bytes percent-encoded so that one request stays one line.
std::string accessLine(const httplib::Request& request, const httplib::Response& response);

// The record of a request as one line of JSON.
std::string requestRecord(const httplib::Request& request, const httplib::Response& response);

}  // namespace devserver
