#include "bench/ChildRun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/files/UniqueFd.h"

namespace bench {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

}  // namespace

Run runChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        std::exit(1);
    platform::UniqueFd readEnd(ends[0]);
    platform::UniqueFd writeEnd(ends[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(writeEnd.get(), STDOUT_FILENO);  // the copy survives exec; the originals do not
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    writeEnd.reset();
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(readEnd.get(), buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", arguments.front().c_str());
        std::exit(1);
    }
    char* rest = nullptr;
    Run run{std::strtod(text.c_str(), &rest), usage.ru_maxrss, 0};
    if (const long peak = std::strtol(rest, &rest, 10); peak > 0)
        run.peakKiB = peak;
    run.count = std::strtol(rest, nullptr, 10);
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Comparison::add(const Run& ours, const Run& theirs) {
    m_ours.push_back(double(m_bytes) / 1e6 / ours.seconds);
    m_theirs.push_back(double(m_bytes) / 1e6 / theirs.seconds);
    m_ratios.push_back(theirs.seconds / ours.seconds);
    m_oursPeak = std::max(m_oursPeak, ours.peakKiB);
    m_theirsPeak = std::max(m_theirsPeak, theirs.peakKiB);
    m_oursCount = ours.count;
}

Comparison compare(std::uint64_t bytes, int runs, const std::vector<std::string>& ours,
                   const std::vector<std::string>& theirs, const std::filesystem::path& download) {
    Comparison comparison(bytes);
    const auto run = [&](const std::vector<std::string>& client) {
        const Run result = runChild(client);
        std::filesystem::remove(download);
        return result;
    };
    // Each goes first every other time, so that what one run leaves behind (pages of the memory
    // file system, the server's cache) favours neither.
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            const Run a = run(ours);
            comparison.add(a, run(theirs));
        } else {
            const Run b = run(theirs);
            comparison.add(run(ours), b);
        }
    }
    return comparison;
}

void makeFile(const std::filesystem::path& path, std::uint64_t size) {
    std::mt19937_64 random(42);
    std::vector<std::uint64_t> block(kMiB / sizeof(std::uint64_t));
    std::ofstream out(path, std::ios::binary);
    for (std::uint64_t written = 0; written < size; written += kMiB) {
        for (auto& word : block)
            word = random();
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(kMiB));
    }
}

std::filesystem::path scratchFolder(const std::filesystem::path& otherwise) {
    const std::filesystem::path shm = "/dev/shm";
    return std::filesystem::is_directory(shm) ? shm : otherwise;
}

}  // namespace bench
