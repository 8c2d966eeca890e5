// Fuzz target for the CAD editor's DWG reading: every input is opened twice, once as a member's
// file would be (every checksum verified) and once past failing checksums, so that damaged
// bytes reach the decoders behind them; each opened drawing's groups are read to the end, and
// into a document by the DXF layer, as the control's load reads them.
// Built with clang's -fsanitize=fuzzer it is a libFuzzer target (fuzz_cad_dwg with
// ORVELLE_FUZZ); otherwise main() below is a seeded mutation driver:
//     fuzz_cad_dwg [seconds, default 60] [seed] [DWG files...]
// Without files it starts from the DWG drawings of ../shared/drawings beside the project.
// Run either under the sanitizer build; a crash, a sanitizer report, an input that takes
// more than 10 s or a process that grows past 2 GiB (libFuzzer's limits) is the finding.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/formats/dwg/DwgReader.h"

namespace {

// Text in a document is measured with fonts: an application object, without a display.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "fuzz_cad_dwg";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);  // lives as long as the process
    }
}

void openAndRead(const std::string& bytes, bool ignoreChecks) {
    QString error;
    cad::dwg::DwgReader::Options options;
    options.ignoreChecks = ignoreChecks;
    auto groups = cad::dwg::DwgReader::open(bytes, QStringLiteral("fuzz.dwg"), &error, options);
    if (!groups) {
        if (error.isEmpty())
            std::abort();  // a failure must say why
        return;
    }
    cad::dxf::Group group;
    size_t count = 0;
    while (groups->next(group))
        count += group.text.size() + 1;
    if (!count)
        std::abort();  // an opened drawing has groups
    // The whole open: the same groups again, into a document.
    groups = cad::dwg::DwgReader::open(bytes, QStringLiteral("fuzz.dwg"), &error, options);
    if (!groups)
        std::abort();  // the same bytes open the same way twice
    auto document = cad::DxfReader::readSource(*groups, QStringLiteral("fuzz.dwg"), &error);
    if (!document && error.isEmpty())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureApplication();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    openAndRead(bytes, false);
    openAndRead(bytes, true);
    return 0;
}

#ifndef CAD_FUZZ_LIBFUZZER

namespace {

std::string mutate(const std::string& in, std::mt19937& random) {
    std::string s = in;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < edits && !s.empty(); ++k) {
        const size_t at = random() % s.size();
        switch (random() % 6) {
            case 0:  // flip a byte
            case 1:
                s[at] = static_cast<char>(random() % 256);
                break;
            case 2:  // flip one bit: counts and sizes grow or shrink a little
                s[at] = static_cast<char>(s[at] ^ (1 << (random() % 8)));
                break;
            case 3:  // cut the rest
                if (random() % 4 == 0)
                    s.resize(at);
                break;
            case 4: {  // drop a stretch
                const size_t length = std::min<size_t>(s.size() - at, random() % 64);
                s.erase(at, length);
                break;
            }
            default: {  // copy a stretch over another place
                const size_t other = random() % s.size();
                const size_t length =
                    std::min({s.size() - other, s.size() - at, size_t(random() % 32)});
                s.replace(at, length, s.substr(other, length));
                break;
            }
        }
    }
    return s;
}

std::vector<std::string> seeds(int argc, char** argv) {
    std::vector<std::string> corpus;
    QStringList files;
    for (int i = 3; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    if (files.isEmpty()) {
        QDirIterator it(QStringLiteral(CAD_FUZZ_DRAWINGS), {QStringLiteral("*.dwg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    for (const QString& name : files) {
        QFile file(name);
        // Large drawings make slow runs; the small ones cover the same decoders.
        if (file.open(QIODevice::ReadOnly) && file.size() < (1 << 20))
            corpus.push_back(file.readAll().toStdString());
    }
    return corpus;
}

// The most memory the process has held.
long peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The steady clock's nanoseconds at which the input running now started; 0 between inputs.
std::atomic<int64_t> g_inputStarted{0};

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An input that runs past the limit is a hang: said, and the process ends, so a long run
// stops there with the input kept rather than waiting for ever.
void watchdog(double limitSeconds, const QByteArray& kept) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const int64_t started = g_inputStarted.load();
        if (started && double(nowNs() - started) / 1e9 > limitSeconds) {
            std::fprintf(stderr, "fuzz_cad_dwg: an input runs for more than %.0f s%s%s\n",
                         limitSeconds, kept.isEmpty() ? "" : "; it is in ", kept.constData());
            std::fflush(stderr);
            _exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Texts are measured with fonts: the application, and with it the font database, ends
    // with the run (one made by ensureApplication would outlive it).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    const std::vector<std::string> corpus = seeds(argc, argv);
    if (corpus.empty()) {
        std::fprintf(stderr, "fuzz_cad_dwg: no DWG files to start from\n");
        return 2;
    }
    // Each input is kept in this file while it runs, so the one that crashes can be replayed.
    const QByteArray last = qgetenv("FUZZ_CAD_LAST_INPUT");
    std::thread(watchdog, 10.0, last).detach();
    std::mt19937 random(seed);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    long runs = 0;
    double slowest = 0, reported = 0;
    while (elapsed() < seconds) {
        const std::string input = mutate(corpus[random() % corpus.size()], random);
        if (!last.isEmpty()) {
            QFile keep(QString::fromLocal8Bit(last));
            if (keep.open(QIODevice::WriteOnly))
                keep.write(input.data(), static_cast<qint64>(input.size()));
        }
        const int64_t before = nowNs();
        g_inputStarted = before;
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        g_inputStarted = 0;
        slowest = std::max(slowest, double(nowNs() - before) / 1e9);
        ++runs;
        if (peakMiB() > 2048) {
            std::fprintf(stderr, "fuzz_cad_dwg: an input took the process past 2 GiB%s%s\n",
                         last.isEmpty() ? "" : "; it is in ", last.constData());
            return 1;
        }
        // A line a minute on long runs, so one can tell a slow run from a stuck one.
        if (seconds > 120 && elapsed() - reported >= 60) {
            reported = elapsed();
            std::fprintf(stderr, "fuzz_cad_dwg: %ld inputs in %.0f s, slowest %.3f s, %ld MiB\n",
                         runs, reported, slowest, peakMiB());
        }
    }
    std::printf(
        "fuzz_cad_dwg: %ld inputs in %.0f s (seed %u), slowest %.3f s, at most %ld MiB, "
        "no crash\n",
        runs, seconds, seed, slowest, peakMiB());
    std::fflush(stdout);
    return 0;
}

#endif
