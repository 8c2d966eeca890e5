// The updater's download, its progress bar following by synchronous messages to the dialog's
// thread, against the curl command-line tool fetching the same setup program from
// miruon-devserver, in alternating runs.
//
//   bench_update_download [runs]
//
// Prints, for a 64 MiB and a 512 MiB setup program, the median throughput of each, the median
// of the runs' throughput ratios (the updater's over curl's), the peak resident memory of each
// client process while it downloads, and how many positions the bar was sent. The updater's
// time runs from the worker's start to the dialog's end, the size query included; what the
// worker does after the download (the signature check refuses these files) is not timed.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ChildRun.h"
#include "support/Settings.h"
#include "ui/progress/ProgressCtrl.h"
#include "ui/wnd/MessageEvent.h"
#include "updater/PatchwellDlg.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
const char kSetup[] = "/media/install/miruon/MiruonSetup.exe";

// Notes when the dialog starts its worker (at the end of WM_INITDIALOG), and counts the
// positions the bar receives.
class DialogMessages : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        const Ux::MessageEvent* message = Ux::MessageEvent::From(event);
        if (message && message->message == Ux::WM_INITDIALOG)
            started = std::chrono::steady_clock::now();
        else if (message && message->message == Ux::PBM_SETPOS)
            ++positions;
        return false;
    }
    std::chrono::steady_clock::time_point started;
    int positions = 0;
};

// The offscreen platform's notes about raising windows are no news here.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// Prints the seconds from the worker's start to the dialog's end, the peak memory by then and
// the positions sent.
int updaterClient(int argc, char** argv, const std::string& base, const std::string& folder) {
    qInstallMessageHandler(quietQt);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("MIRUON_SERVICE_BASE_URL", QByteArray::fromStdString(base));
    QApplication application(argc, argv);
    CSingleton<CSettings>::Instance().TempPath = QString::fromStdString(folder);
    CPatchwellDlg::RegisterWindowClass();
    DialogMessages messages;
    application.installEventFilter(&messages);

    auto dialog = std::make_unique<CPatchwellDlg>();
    const Ux::INT_PTR result = dialog->DoModal();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - messages.started;
    std::printf("%.6f %ld %d\n", took.count(), peakResidentKiB(), messages.positions);
    std::fflush(stdout);
    dialog.reset();
    return result == Ux::IDOK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--updater")
        return updaterClient(argc, argv, argv[2], argv[3]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    const fs::path folder =
        fs::temp_directory_path() / ("bench_update_download." + std::to_string(::getpid()));
    const fs::path data = folder / "data";
    const fs::path setupFolder = data / "media/install/miruon";
    fs::create_directories(setupFolder);
    std::ofstream(setupFolder / "version.ini") << "0.0.0.0\n";
    const fs::path target =
        bench::scratchFolder(folder) / ("bench_update_download." + std::to_string(::getpid()));
    fs::create_directories(target);

    int argcForQt = 1;
    QCoreApplication application(argcForQt, argv);
    const std::string self = fs::read_symlink("/proc/self/exe");
    std::printf("%-8s %14s %12s %8s %16s %14s %10s\n", "file", "updater MB/s", "curl MB/s", "ratio",
                "updater peak KiB", "curl peak KiB", "positions");
    for (const std::uint64_t size : {64 * kMiB, 512 * kMiB}) {
        bench::makeFile(setupFolder / "MiruonSetup.exe", size);
        QProcess server;
        server.start(QStringLiteral(DEVSERVER_PATH),
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                      QString::fromStdString(data.string()), QStringLiteral("--requests-log"),
                      QStringLiteral("/dev/null")});
        if (!server.waitForReadyRead(20000)) {
            std::fprintf(stderr, "the devserver did not start\n");
            return 1;
        }
        const QString first = QString::fromUtf8(server.readLine()).trimmed();
        const auto port = QRegularExpression(QStringLiteral(":(\\d+)$")).match(first).captured(1);
        const std::string base = "http://127.0.0.1:" + port.toStdString();

        const std::string download = (target / "MiruonSetup").string();
        const bench::Comparison measured = bench::compare(
            size, runs, {self, "--updater", base, target.string()},
            {"curl", "-s", "-f", "-o", download, "-w", "%{time_total}", base + kSetup}, download);
        std::printf("%-8s %14.0f %12.0f %8.3f %16ld %14ld %10ld\n",
                    (std::to_string(size / kMiB) + "MiB").c_str(), measured.oursMBps(),
                    measured.theirsMBps(), measured.ratio(), measured.oursPeakKiB(),
                    measured.theirsPeakKiB(), measured.oursCount());
        std::fflush(stdout);
        ::kill(pid_t(server.processId()), SIGTERM);
        server.waitForFinished();
    }
    fs::remove_all(folder);
    fs::remove_all(target);
    return 0;
}
