#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

using CURL = void;
using CURLM = void;
struct curl_slist;

namespace Ux {

class CEasyCurlException : public std::exception {
public:
    explicit CEasyCurlException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// Callers accept a reply only with a status from 200 to 299.
inline bool IsSuccessStatus(int code) {
    return code >= 200 && code <= 299;
}

// Called with the size of each chunk written, and the owner's user pointer.
using ChunkCallback = void (*)(std::uint64_t bytes, void* user);

// The HTTP client of the agent and the updater: one libcurl easy handle and blocking
// operations on it. URLs, bodies, paths and fields are byte strings. While a transfer runs,
// every data handler first lets the calling thread process its pending events, and so does the
// wait for data at least every 50 ms, so a transfer on the user-interface thread keeps its
// windows alive even when the server stays silent.
//
// A termination signal (platform::TerminationSignals) cancels every transfer in progress and
// every later one, so a program that is asked to end never waits for a server.
//
// An object is used by one thread at a time; only Cancel may come from another thread.
class CEasyCurl {
public:
    CEasyCurl();
    virtual ~CEasyCurl();
    CEasyCurl(const CEasyCurl&) = delete;
    CEasyCurl& operator=(const CEasyCurl&) = delete;

    // Each returns the HTTP status of the last transfer that succeeded on this object: a failed
    // transfer leaves it as it was (0 on a fresh object). An HTTP error status is no failure.
    int Get(const std::string& url);
    // `fields` is the complete, already escaped form body.
    int Post(const std::string& url, const std::string& fields);
    int Download(const std::string& url, const std::string& path, ChunkCallback callback,
                 void* user);
    // The same into a file the caller opened for writing: the bytes go through `fd` (from its
    // position on), and the name it was opened by is never looked at again.
    int Download(const std::string& url, int fd, ChunkCallback callback, void* user);
    // The announced length plus one; 0 when the server announces none or cannot be reached.
    std::int64_t GetContentLength(const std::string& url);
    std::string Escape(const std::string& bytes);

    std::string GetBody() const { return m_body; }
    int GetResponseCode() const { return m_responseCode; }
    std::string GetErrorText() const { return m_errorText; }
    // Why the last Download stopped writing: the errno of the write that failed (ENOSPC for a
    // full disk), 0 when none did.
    int GetWriteError() const { return m_writeError; }
    // Whether the last transfer ended because its reply was larger than the limit.
    bool IsOverLimit() const { return m_overLimit; }

    // Makes every later handler call abort its transfer, and ends a transfer that receives
    // nothing within 50 ms: the wait for data wakes at once. There is no way back.
    void Cancel();

    // Configuration. Requests go out with library default time-outs, no extra header lines, no
    // limit on their replies and the system's trusted certificates unless an owner sets them
    // (the service's short requests: support/ServiceRequest.h).
    void SetConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    void SetTimeout(int seconds) { m_timeout = seconds; }
    // A finer total time-out that wins over SetTimeout; 0 leaves SetTimeout's in force.
    void SetTimeoutMilliseconds(int milliseconds) { m_timeoutMilliseconds = milliseconds; }
    void AddHeader(std::string line) { m_headers.push_back(std::move(line)); }
    void SetCaBundle(std::string path) { m_caBundle = std::move(path); }
    // At most this many bytes of a reply are taken, into the body or the downloaded file: a
    // reply that announces more ends before its body, one that sends more ends there, both as
    // failed transfers with IsOverLimit(). kNoReplyLimit, the default, takes any size.
    static constexpr std::uint64_t kNoReplyLimit = UINT64_MAX;
    void SetReplyLimit(std::uint64_t bytes) { m_replyLimit = bytes; }
    // How long the wait for data sleeps before it looks at the thread's events and at a
    // termination signal again; 50 ms unless set. A worker thread has no events, and its owner
    // ends it with Cancel, so it can sleep through a request that a server holds open.
    void SetPumpInterval(int milliseconds) { m_pumpInterval = milliseconds; }

protected:
    virtual size_t WriteToBody(char* data, size_t size, size_t count);
    virtual size_t WriteToStream(char* data, size_t size, size_t count);

private:
    curl_slist* ApplyPrelude(const std::string& url);
    // Whether `bytes` more fit under the reply limit; counts them when they do.
    bool TakeReplyBytes(size_t bytes);
    int Perform(curl_slist* headers);
    int RunTransfer();

    static size_t ForwardToBody(char* data, size_t size, size_t count, void* self);
    static size_t ForwardToStream(char* data, size_t size, size_t count, void* self);

    std::atomic<bool> m_cancelled{false};
    CURL* m_handle = nullptr;
    CURLM* m_multi = nullptr;  // runs the handle, so the wait for data can be cut short
    int m_connectTimeout = 0;
    int m_responseCode = 0;
    int m_timeout = 0;
    int m_timeoutMilliseconds = 0;
    int m_pumpInterval;
    std::string m_errorText;
    std::string m_body;
    std::vector<std::string> m_headers;
    ChunkCallback m_chunkWritten = nullptr;
    int m_file = -1;  // during a Download, the file written; -1 otherwise
    void* m_user = nullptr;
    std::string m_caBundle;  // empty: the system store
    std::uint64_t m_replyLimit = kNoReplyLimit;
    std::uint64_t m_replyBytes = 0;  // of the transfer in progress
    bool m_overLimit = false;
    int m_writeError = 0;
};

}  // namespace Ux
