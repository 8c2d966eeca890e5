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

// A file of `size` random bytes (a whole number of MiB), the same for every run.
void makeFile(const std::filesystem::path& path, std::uint64_t size);

// Where a downloaded file goes: a memory file system when there is one, so that the disk is
// not measured.
std::filesystem::path scratchFolder(const std::filesystem::path& otherwise);

}  // namespace bench
