// What a signed-in agent with no messages costs while it waits for relayed messages: the source
// long-polls the built miruon-devserver (which holds each poll 25 s) for a while, and the bench
// counts the wake-ups of its threads and its peak memory.
//
//   bench_relay_idle [seconds]     (60 by default)
//
// Prints the wake-ups per second of the worker thread and of the whole process (every time a
// thread went to sleep and was woken: its voluntary and forced context switches), the polls the
// server answered, and the process's peak resident memory.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "agent/AppLog.h"
#include "agent/RelayedMessageSource.h"
#include "bench/ThreadSwitches.h"

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kWorker = QStringLiteral("relayed-msgs");

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    QTemporaryDir data;
    ConfigureAppLog(data.path());

    QDir().mkpath(data.path() + QStringLiteral("/server"));
    QProcess server;
    server.start(QStringLiteral(DEVSERVER_PATH),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                  data.path() + QStringLiteral("/server")});
    if (!server.waitForStarted() || !server.waitForReadyRead(20000)) {
        std::fprintf(stderr, "bench_relay_idle: the devserver did not start\n");
        return 1;
    }
    const auto port = QRegularExpression(QStringLiteral(":(\\d+)\\s*$"))
                          .match(QString::fromUtf8(server.readLine()).trimmed());
    qputenv("MIRUON_SERVICE_BASE_URL", "http://127.0.0.1:" + port.captured(1).toUtf8());

    CRelayedMessageSource source;
    source.Start(QStringLiteral("demo-token"));  // the account of a new data folder

    // A moment for the first poll to reach the server, then the idle time proper.
    std::map<QString, bench::ThreadSwitches> start;
    QTimer::singleShot(2000, [&] { start = bench::threadSwitches(); });
    QTimer::singleShot(2000 + seconds * 1000, [&] {
        const auto end = bench::threadSwitches();
        source.Stop();
        server.terminate();
        server.waitForFinished();
        const QByteArray records = readFile(data.path() + QStringLiteral("/server/requests.log"));
        std::printf("idle for %d s, signed in, no messages:\n", seconds);
        std::printf("  worker thread: %.3f wake-ups per second\n",
                    double(bench::switchesBetween(start, end, kWorker)) / seconds);
        std::printf("  whole process: %.3f wake-ups per second (%zu threads)\n",
                    double(bench::switchesBetween(start, end)) / seconds, end.size());
        std::printf("  polls answered by the server: %lld\n",
                    static_cast<long long>(records.count("relayed-messages")));
        std::printf("  peak resident memory: %.1f MiB\n",
                    double(bench::statusValue(0, "VmHWM")) / 1024.0);
        application.quit();
    });
    return application.exec();
}
