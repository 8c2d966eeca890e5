#pragma once

// What the download benchmarks share: the client runs as processes of their own, timed by
// themselves and measured by the kernel, against files of random bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct Run {
    double seconds = 0;  // what the client printed: its transfer's time
    long peakKiB = 0;    // the most memory it held (ru_maxrss), unless it printed its own
    long count = 0;      // a count the client printed after that, if any
};

// Runs a client to its end; its standard output starts with the transfer's time in seconds and
// may go on with its peak memory in KiB and a count. A client that fails ends the benchmark.
Run runChild(const std::vector<std::string>& arguments);

double median(std::vector<double> values);

// Runs of two clients over the same file, alternating, and what a row of a table shows of them.
class Comparison {
public:
    explicit Comparison(std::uint64_t bytes) : m_bytes(bytes) {}
    void add(const Run& ours, const Run& theirs);

    double oursMBps() const { return median(m_ours); }
    double theirsMBps() const { return median(m_theirs); }
    // Ours over theirs, the median of the runs' ratios.
    double ratio() const { return median(m_ratios); }
    long oursPeakKiB() const { return m_oursPeak; }
    long theirsPeakKiB() const { return m_theirsPeak; }
    // The count our client printed in its last run.
    long oursCount() const { return m_oursCount; }

private:
    std::uint64_t m_bytes;
    std::vector<double> m_ours, m_theirs, m_ratios;
    long m_oursPeak = 0;
    long m_theirsPeak = 0;
    long m_oursCount = 0;
};

// Runs our client and theirs `runs` times over a file of `bytes`, alternating, each first every
// other time; each leaves its download at `download`, which goes before the next run.
Comparison compare(std::uint64_t bytes, int runs, const std::vector<std::string>& ours,
                   const std::vector<std::string>& theirs, const std::filesystem::path& download);

// A file of `size` random bytes (a whole number of MiB), the same for every run.
void makeFile(const std::filesystem::path& path, std::uint64_t size);

// Where a downloaded file goes: a memory file system when there is one, so that the disk is
// not measured.
std::filesystem::path scratchFolder(const std::filesystem::path& otherwise);

}  // namespace bench
