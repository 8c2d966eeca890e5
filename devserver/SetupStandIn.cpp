// miruon-setup-standin: what miruon-devserver can serve as the setup program, so that the
// updater can be tried end to end on one machine. It is signed like the suite's programs and
// installs nothing: it says how it was started on standard output and, when
// MIRUON_SETUP_RECORD names a file, writes its argument vector there, one element a line,
// whole (written beside it and renamed into place).

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool record(const char* path, const std::string& lines) {
    const std::string part = std::string(path) + ".part";
    std::FILE* file = std::fopen(part.c_str(), "w");
    if (!file)
        return false;
    const bool written = std::fputs(lines.c_str(), file) >= 0;
    return std::fclose(file) == 0 && written && std::rename(part.c_str(), path) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string lines;
    std::string shown;
    for (int i = 0; i < argc; ++i) {
        lines += std::string(argv[i]) + '\n';
        if (i > 0)
            shown += std::string(" ") + argv[i];
    }
    std::printf("MiruonSetup (stand-in) started as %s with%s\n", argc > 0 ? argv[0] : "?",
                shown.empty() ? " no arguments" : shown.c_str());
    const char* path = std::getenv("MIRUON_SETUP_RECORD");
    if (path && !record(path, lines)) {
        std::fprintf(stderr, "MiruonSetup (stand-in): cannot write %s\n", path);
        return 1;
    }
    return 0;
}
