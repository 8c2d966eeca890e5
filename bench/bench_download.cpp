// Download throughput and memory of Ux::CEasyCurl against the curl command-line tool, both
// fetching the same files from one loopback server in alternating runs.
//
//   bench_download [runs]
//
// Prints, for a 64 MiB and a 512 MiB file, the median throughput of each client, the median of
// the runs' throughput ratios (ours over curl's), and the peak resident memory of each client
// process.

#include <fcntl.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/ChildRun.h"
#include "platform/files/UniqueFd.h"
#include "support/EasyCurl.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Runs in a child process of its own and blocks in the listen call until the parent kills it. The
// port file is the one channel back to the parent.
int serve(const fs::path& folder, const fs::path& portFile) {
    httplib::Server server;
    // The captured part after the slash is a name inside the folder, so a request for /64 opens
    // files/64.
    server.Get("/(.+)", [folder](const httplib::Request& request, httplib::Response& response) {
        const fs::path file = folder / request.matches[1].str();
        // httplib asks for the content after this handler has returned, so the descriptor is
        // shared with both callbacks below; the second one closes it when the response is over.
        auto fd = std::make_shared<platform::UniqueFd>(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd->valid()) {
            response.status = 404;
            return;
        }
        const auto size = size_t(fs::file_size(file));
        response.set_content_provider(
            size, "application/octet-stream",
            [fd](size_t offset, size_t length, httplib::DataSink& sink) {
                // Each call sends at most 256 KiB and httplib calls again with a higher offset
                // until the whole size is sent. A read that gives nothing or fails returns false,
                // which ends the transfer early.
                std::vector<char> buffer(std::min<size_t>(length, 256 * 1024));
                const ssize_t n = ::pread(fd->get(), buffer.data(), buffer.size(), off_t(offset));
                return n > 0 && sink.write(buffer.data(), size_t(n));
            },
            [fd](bool) { fd->reset(); });
    });
    // The system picks a free port, known only once the socket is bound, so the file is written
    // between the bind and the blocking listen.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::ofstream(portFile) << port << '\n';
    server.listen_after_bind();
    return 0;
}

// Prints the seconds the transfer took, as curl's %{time_total} does for its own.
int client(const std::string& url, const std::string& path) {
    Ux::CEasyCurl curl;
    // The client object is built before the clock starts; only the transfer itself is timed.
    const auto start = std::chrono::steady_clock::now();
    const int status = curl.Download(url, path, nullptr, nullptr);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", took.count());
    return status == 200 ? 0 : 1;
}

}  // namespace

// One program plays three parts: without a mode word it is the bench, which starts itself again
// with --serve for the server and with --client for each of our downloads. Separate processes let
// peak memory be measured for one client alone.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--serve")
        return serve(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--client")
        return client(argv[2], argv[3]);
    // Text that is no number gives 0 from atoi and is raised to one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const fs::path folder =
        fs::temp_directory_path() / ("bench_download." + std::to_string(::getpid()));
    fs::create_directories(folder / "files");
    const std::uint64_t sizes[] = {64 * kMiB, 512 * kMiB};
    for (std::uint64_t size : sizes)
        bench::makeFile(folder / "files" / std::to_string(size / kMiB), size);

    const std::string self = fs::read_symlink("/proc/self/exe");
    const fs::path portFile = folder / "port";
    const pid_t server = ::fork();
    if (server == 0) {
        ::execl(self.c_str(), self.c_str(), "--serve", (folder / "files").c_str(), portFile.c_str(),
                nullptr);
        // Reached only when the exec fails. _Exit ends the copy without running the parent's exit
        // handlers or flushing its buffered output a second time.
        std::_Exit(127);
    }
    int port = 0;
    // Waits up to 500 × 10 ms = 5 s; a port file that is absent or still empty leaves port at 0.
    for (int i = 0; i < 500 && port == 0; ++i) {
        ::usleep(10000);
        std::ifstream(portFile) >> port;
    }
    if (port == 0) {
        std::fprintf(stderr, "server did not start\n");
        return 1;
    }

    std::printf("%-8s %12s %12s %8s %14s %14s\n", "file", "ours MB/s", "curl MB/s", "ratio",
                "ours peak KiB", "curl peak KiB");
    for (std::uint64_t size : sizes) {
        const std::string name = std::to_string(size / kMiB);
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + name;
        const std::string target =
            (bench::scratchFolder(folder) / ("bench_download." + std::to_string(::getpid())))
                .string();
        // Both commands write to the same target and print just their seconds. The -f option makes
        // curl exit with an error on an HTTP failure, as our client does on a status other than
        // 200.
        const bench::Comparison measured =
            bench::compare(size, runs, {self, "--client", url, target},
                           {"curl", "-s", "-f", "-o", target, "-w", "%{time_total}", url}, target);
        std::printf("%-8s %12.0f %12.0f %8.3f %14ld %14ld\n", (name + "MiB").c_str(),
                    measured.oursMBps(), measured.theirsMBps(), measured.ratio(),
                    measured.oursPeakKiB(), measured.theirsPeakKiB());
    }

    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    fs::remove_all(folder);
    return 0;
}
