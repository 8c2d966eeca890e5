#include "devserver/MediaFolder.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "devserver/RegularFile.h"

namespace devserver {

namespace {

std::string resolvedPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

using Clock = std::chrono::steady_clock;

// An open file and the buffer its chunks pass through, alive while httplib streams it.
struct OpenFile {
    OpenFile(platform::UniqueFd descriptor, MediaFolder::Pace pace)
        : fd(std::move(descriptor)), pace(pace) {}

    // The bytes to send next from `offset`, after waiting until they are due at the pace;
    // 0 when the client went away meanwhile.
    size_t take(size_t offset, size_t length, httplib::DataSink& sink) {
        size_t wanted = std::min(length, buffer.size());
        if (pace.bytesPerSecond == 0)
            return wanted;
        // A tenth of a second's worth at a time, so a slow pace still moves in steps.
        wanted = std::min<size_t>(wanted, std::max<std::uint64_t>(1, pace.bytesPerSecond / 10));
        const Clock::time_point due =
            start + std::chrono::microseconds(offset * 1000000 / pace.bytesPerSecond);
        while (Clock::now() < due) {
            if (!sink.is_writable())
                return 0;
            std::this_thread::sleep_for(
                std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(50)));
        }
        return wanted;
    }

    platform::UniqueFd fd;
    MediaFolder::Pace pace;
    Clock::time_point start = Clock::now();
    std::array<char, 64 * 1024> buffer;
};

// The file's bytes from `offset`, as many as `take` allows, into the sink.
bool sendFrom(OpenFile& file, size_t offset, size_t length, httplib::DataSink& sink) {
    const size_t wanted = file.take(offset, length, sink);
    if (wanted == 0)
        return false;
    ssize_t got;
    do {
        got = ::pread(file.fd.get(), file.buffer.data(), wanted, off_t(offset));
    } while (got < 0 && errno == EINTR);
    // A file that shrank while it was sent ends the connection rather than pad it.
    return got > 0 && sink.write(file.buffer.data(), size_t(got));
}

}  // namespace

MediaFolder::MediaFolder(const std::string& dataFolder, std::map<std::string, Pace> paces)
    : m_root(resolvedPath(dataFolder)), m_paces(std::move(paces)) {}

void MediaFolder::serve(const std::string& relative, const std::string& contentType,
                        httplib::Response& response) const {
    response.status = 404;
    const std::string path = resolvedPath(m_root + '/' + relative);
    if (path.empty())
        return;
    if (m_root.empty() || !path.starts_with(m_root + '/')) {
        std::fprintf(stderr, "refusing %s: it leads outside the data folder\n", relative.c_str());
        response.status = 403;
        return;
    }
    RegularFile opened = RegularFile::open(path, true);
    if (opened.status != RegularFile::Status::Opened)
        return;
    const size_t size = opened.size;
    const auto paced = m_paces.find(relative);
    const Pace pace = paced == m_paces.end() ? Pace{} : paced->second;
    auto file = std::make_shared<OpenFile>(std::move(opened.fd), pace);

    response.status = 200;
    if (!pace.announceLength) {
        response.set_chunked_content_provider(
            contentType, [file, size](size_t offset, httplib::DataSink& sink) {
                if (offset >= size) {
                    sink.done();
                    return true;
                }
                return sendFrom(*file, offset, size - offset, sink);
            });
        return;
    }
    if (size == 0) {
        // httplib treats a provider of length 0 as one without a length.
        response.set_content(std::string(), contentType);
        return;
    }
    response.set_content_provider(size, contentType,
                                  [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                      return sendFrom(*file, offset, length, sink);
                                  });
}

}  // namespace devserver
