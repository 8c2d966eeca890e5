// trust-recorder ARGUMENT...: the program that the trust tests sign and start, and a stand-in
// setup program. Writes its argument vector, each element followed by a NUL, to the file that
// $TRUST_RECORD names, and beforehand what it inherited to that name with ".process" added:
// "fds" and its open descriptors, "session" and its session id. Each file is written whole and
// renamed into place, so a reader never sees part of one. TRUST_RECORDER_DELAY_MS delays the
// records, so a test can see who ends first.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool writeWhole(const std::string& path, const std::string& text) {
    const std::string part = path + ".part";
    FILE* file = std::fopen(part.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written && std::rename(part.c_str(), path.c_str()) == 0;
}

std::string openDescriptors() {
    std::string list;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return list;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(folder))
            list += std::string(list.empty() ? "" : " ") + entry->d_name;
    }
    closedir(folder);
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    const char* record = std::getenv("TRUST_RECORD");
    if (!record)
        return 2;
    if (const char* delay = std::getenv("TRUST_RECORDER_DELAY_MS"))
        usleep(useconds_t(std::atoi(delay)) * 1000);
    const std::string process =
        "fds " + openDescriptors() + "\nsession " + std::to_string(getsid(0)) + "\n";
    std::string arguments;
    for (int i = 0; i < argc; ++i)
        arguments += std::string(argv[i]) + '\0';
    return writeWhole(std::string(record) + ".process", process) && writeWhole(record, arguments)
               ? 0
               : 1;
}
