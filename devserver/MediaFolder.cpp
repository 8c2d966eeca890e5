#include "devserver/MediaFolder.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "devserver/RegularFile.h"

namespace devserver {

namespace {

std::string resolvedPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// An open file and the buffer its chunks pass through, alive while httplib streams it.
struct OpenFile {
    explicit OpenFile(platform::UniqueFd descriptor) : fd(std::move(descriptor)) {}

    platform::UniqueFd fd;
    std::array<char, 64 * 1024> buffer;
};

}  // namespace

MediaFolder::MediaFolder(const std::string& dataFolder) : m_root(resolvedPath(dataFolder)) {}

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
    auto file = std::make_shared<OpenFile>(std::move(opened.fd));

    response.status = 200;
    if (size == 0) {
        // httplib treats a provider of length 0 as one without a length.
        response.set_content(std::string(), contentType);
        return;
    }
    response.set_content_provider(
        size, contentType, [file](size_t offset, size_t length, httplib::DataSink& sink) {
            const size_t wanted = std::min(length, file->buffer.size());
            ssize_t got;
            do {
                got = ::pread(file->fd.get(), file->buffer.data(), wanted, off_t(offset));
            } while (got < 0 && errno == EINTR);
            // A file that shrank while it was sent ends the connection rather than pad it.
            return got > 0 && sink.write(file->buffer.data(), size_t(got));
        });
}

}  // namespace devserver
