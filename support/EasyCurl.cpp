#include "support/EasyCurl.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <climits>

#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"

#include "platform/system/EventPump.h"
#include "platform/system/TerminationSignals.h"

namespace Ux {

namespace {

const char kUserAgent[] = "Cloud/1.0";
constexpr long kDownloadBufferSize = 100 * 1024;
// How long the wait for data may keep the thread's events waiting, and how long data may still
// arrive after a cancel before the transfer is aborted.
constexpr int kPumpIntervalMilliseconds = 50;

bool LibraryHasTls() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_FOURTH);
    return info && (info->features & CURL_VERSION_SSL) != 0;
}

}  // namespace

CEasyCurl::CEasyCurl() : m_pumpInterval(kPumpIntervalMilliseconds) {
    curl_global_init(CURL_GLOBAL_ALL);
    m_handle = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_handle || !m_multi) {
        // The destructor will not run.
        if (m_multi)
            curl_multi_cleanup(m_multi);
        if (m_handle)
            curl_easy_cleanup(m_handle);
        curl_global_cleanup();
        throw CEasyCurlException("CEasyCurl: failed to initialize curl");
    }
}

CEasyCurl::~CEasyCurl() {
    m_headers.clear();
    curl_multi_cleanup(m_multi);
    curl_easy_cleanup(m_handle);
    curl_global_cleanup();
}

void CEasyCurl::Cancel() {
    m_cancelled = true;
    curl_multi_wakeup(m_multi);  // safe from any thread
}

size_t CEasyCurl::ForwardToBody(char* data, size_t size, size_t count, void* self) {
    return self ? static_cast<CEasyCurl*>(self)->WriteToBody(data, size, count) : 0;
}

size_t CEasyCurl::ForwardToStream(char* data, size_t size, size_t count, void* self) {
    return self ? static_cast<CEasyCurl*>(self)->WriteToStream(data, size, count) : 0;
}

bool CEasyCurl::TakeReplyBytes(size_t bytes) {
    if (bytes > m_replyLimit - m_replyBytes) {
        m_overLimit = true;
        return false;
    }
    m_replyBytes += bytes;
    return true;
}

size_t CEasyCurl::WriteToBody(char* data, size_t size, size_t count) {
    platform::processPendingEvents();
    if (m_cancelled || !data || !TakeReplyBytes(size * count))
        return 0;
    m_body.append(data, size * count);
    return size * count;
}

size_t CEasyCurl::WriteToStream(char* data, size_t size, size_t count) {
    platform::processPendingEvents();
    if (m_cancelled || !data || m_file < 0 || !TakeReplyBytes(size * count))
        return 0;
    const bool written =
        platform::writeFully(QByteArray::fromRawData(data, qsizetype(size * count)),
                             [this](const char* bytes, size_t length, qsizetype) {
                                 return ::write(m_file, bytes, length);
                             });
    if (!written) {
        m_writeError = errno ? errno : EIO;
        return 0;
    }
    if (m_chunkWritten)
        m_chunkWritten(size * count, m_user);
    return size * count;
}

curl_slist* CEasyCurl::ApplyPrelude(const std::string& url) {
    curl_slist* headers = nullptr;
    for (const std::string& line : m_headers)
        headers = curl_slist_append(headers, line.c_str());
    curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(m_handle, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT, long(m_connectTimeout));
    curl_easy_setopt(m_handle, CURLOPT_TIMEOUT, long(m_timeout));
    if (m_timeoutMilliseconds > 0)
        curl_easy_setopt(m_handle, CURLOPT_TIMEOUT_MS, long(m_timeoutMilliseconds));
    if (LibraryHasTls() && url.find("https://") != std::string::npos) {
        curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!m_caBundle.empty())
            curl_easy_setopt(m_handle, CURLOPT_CAINFO, m_caBundle.c_str());
    }
    // An announced length above the limit ends the transfer before its body comes; the
    // library reads 0 as no limit, which the handlers then enforce alone.
    curl_easy_setopt(m_handle, CURLOPT_MAXFILESIZE_LARGE,
                     curl_off_t(m_replyLimit > quint64(INT64_MAX) ? 0 : m_replyLimit));
    m_replyBytes = 0;
    m_overLimit = false;
    return headers;
}

// curl_easy_perform, but with the wait for data in our hands: a silent server calls no handler,
// so the wait itself lets events run and ends a cancelled transfer.
int CEasyCurl::RunTransfer() {
    if (curl_multi_add_handle(m_multi, m_handle) != CURLM_OK)
        return curl_easy_perform(m_handle);
    CURLcode result = CURLE_FAILED_INIT;
    bool abortWhenIdle = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK)
            break;
        if (running == 0) {
            int left = 0;
            while (const CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == m_handle)
                    result = message->data.result;
            }
            break;
        }
        // Data that came after a cancel has met a handler that refused it (CURLE_WRITE_ERROR);
        // a transfer that received nothing in a whole interval ends here.
        if (abortWhenIdle) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // A cancel wakes this wait; the next one gives the data in flight one whole interval.
        const bool cancelled = m_cancelled;
        curl_multi_poll(m_multi, nullptr, 0, cancelled ? kPumpIntervalMilliseconds : m_pumpInterval,
                        nullptr);
        platform::processPendingEvents();
        if (platform::TerminationSignals::requested())
            Cancel();
        abortWhenIdle = cancelled;
    }
    curl_multi_remove_handle(m_multi, m_handle);
    return result;
}

int CEasyCurl::Perform(curl_slist* headers) {
    const auto result = CURLcode(RunTransfer());
    m_errorText = curl_easy_strerror(result);
    if (result == CURLE_FILESIZE_EXCEEDED)
        m_overLimit = true;
    if (result == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
        m_responseCode = int(code);
    }
    curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return m_responseCode;
}

int CEasyCurl::Get(const std::string& url) {
    curl_slist* headers = ApplyPrelude(url);
    curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &CEasyCurl::ForwardToBody);
    curl_easy_setopt(m_handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_handle, CURLOPT_URL, url.c_str());
    return Perform(headers);
}

int CEasyCurl::Post(const std::string& url, const std::string& fields) {
    curl_slist* headers = ApplyPrelude(url);
    // An empty body is set too, as an empty text: without one the library would read the body
    // from standard input, or send what an earlier Post on this handle left behind.
    curl_easy_setopt(m_handle, CURLOPT_POSTFIELDS, fields.c_str());
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &CEasyCurl::ForwardToBody);
    curl_easy_setopt(m_handle, CURLOPT_POST, 1L);
    curl_easy_setopt(m_handle, CURLOPT_URL, url.c_str());
    return Perform(headers);
}

int CEasyCurl::Download(const std::string& url, const std::string& path, ChunkCallback callback,
                        void* user) {
    const platform::UniqueFd file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    return Download(url, file.get(), callback, user);
}

int CEasyCurl::Download(const std::string& url, int fd, ChunkCallback callback, void* user) {
    m_chunkWritten = callback;
    m_file = fd;
    m_user = user;
    m_writeError = 0;

    curl_slist* headers = ApplyPrelude(url);
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 1L);
    // Files are large: receive in the blocks the curl tool uses, not the library's 16 KiB.
    curl_easy_setopt(m_handle, CURLOPT_BUFFERSIZE, kDownloadBufferSize);
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &CEasyCurl::ForwardToStream);
    curl_easy_setopt(m_handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_handle, CURLOPT_URL, url.c_str());
    const int status = Perform(headers);

    m_file = -1;
    m_chunkWritten = nullptr;
    m_user = nullptr;
    return status;
}

std::int64_t CEasyCurl::GetContentLength(const std::string& url) {
    curl_easy_setopt(m_handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_handle, CURLOPT_FILETIME, 1L);
    curl_easy_setopt(m_handle, CURLOPT_HEADER, 0L);
    const auto result = CURLcode(RunTransfer());
    m_errorText = curl_easy_strerror(result);
    curl_off_t length = -1;
    if (result != CURLE_OK ||
        curl_easy_getinfo(m_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) {
        return 0;
    }
    return std::int64_t(length) + 1;
}

std::string CEasyCurl::Escape(const std::string& bytes) {
    char* escaped = bytes.size() > size_t(INT_MAX)
                        ? nullptr
                        : curl_easy_escape(m_handle, bytes.data(), int(bytes.size()));
    if (!escaped)
        throw CEasyCurlException("unable to escape the string");
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

}  // namespace Ux
