// What the whole agent costs while it sits in the tray signed in with nothing to show: the built
// Miruon on a desktop of its own (Xvfb, openbox, trayer), signed in to the built
// miruon-devserver, which holds each relayed-message poll 25 s. Over the idle time the bench
// counts the wake-ups of each of the agent's threads and reads its memory.
//
//   bench_agent_idle [seconds]     (60 by default)
//
// Prints the wake-ups per second of each thread, of the whole process and of the process
// outside the relayed-message poll's thread, the polls the server saw, and the agent's peak
// and current resident memory.

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/ThreadSwitches.h"
#include "tests/common/EventWait.h"
#include "tests/e2e/AgentDesktop.h"

namespace {

const QString kPollThread = QStringLiteral("relayed-msgs");

int fail(const char* what) {
    std::fprintf(stderr, "bench_agent_idle: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    testenv::AgentDesktop desktop;
    if (!desktop.session().isRunning())
        return fail("the X session did not start");
    if (!desktop.server().isRunning())
        return fail("the devserver did not start");
    desktop.storeAccount(testenv::kDemoMobile, testenv::kDemoPassword, true);
    desktop.startAgent();
    if (!desktop.waitForLogLine(QStringLiteral("에 로그인 되었습니다."), 20000))
        return fail("the agent did not sign in");
    if (!desktop.waitForTrayIcon())
        return fail("the tray icon did not show");
    // The first poll waits at the server, and the start-up's work is done.
    testenv::pumpEvents(3000);

    const qint64 pid = desktop.agentPid();
    const qsizetype pollsBefore = desktop.requests(QStringLiteral("/sms/relayed-messages/")).size();
    const auto before = bench::threadSwitches(pid);
    QElapsedTimer idle;
    idle.start();
    QThread::sleep(unsigned(seconds));
    const auto after = bench::threadSwitches(pid);
    const double elapsed = double(idle.elapsed()) / 1000.0;
    const qsizetype polls =
        desktop.requests(QStringLiteral("/sms/relayed-messages/")).size() - pollsBefore;

    std::printf("idle for %.1f s, signed in, no messages:\n", elapsed);
    for (const auto& [id, thread] : after) {
        const auto earlier = before.find(id);
        const qint64 count = thread.count - (earlier == before.end() ? 0 : earlier->second.count);
        std::printf("  thread %-16s %7.3f wake-ups per second\n", qPrintable(thread.name),
                    double(count) / elapsed);
    }
    std::printf("  whole process:          %7.3f wake-ups per second (%zu threads)\n",
                double(bench::switchesBetween(before, after)) / elapsed, after.size());
    std::printf("  outside the poll:       %7.3f wake-ups per second (aim: under 1)\n",
                double(bench::switchesBetween(before, after, {}, kPollThread)) / elapsed);
    std::printf("  polls the server saw:   %lld\n", static_cast<long long>(polls));
    std::printf("  peak resident memory:   %.1f MiB (aim: under 40), now %.1f MiB\n",
                double(bench::statusValue(pid, "VmHWM")) / 1024.0,
                double(bench::statusValue(pid, "VmRSS")) / 1024.0);
    std::printf(
        "    of which heap and stacks %.1f MiB, mapped files (libraries, fonts) %.1f MiB,"
        " shared memory %.1f MiB\n",
        double(bench::statusValue(pid, "RssAnon")) / 1024.0,
        double(bench::statusValue(pid, "RssFile")) / 1024.0,
        double(bench::statusValue(pid, "RssShmem")) / 1024.0);
    // The libraries' pages are shared with every other Qt program: the proportional share and
    // the pages of the agent alone say what it adds to a desktop.
    std::printf("  proportional memory:    %.1f MiB, private %.1f MiB\n",
                double(bench::memoryMapValue(pid, "Pss")) / 1024.0,
                double(bench::memoryMapValue(pid, "Private_Clean") +
                       bench::memoryMapValue(pid, "Private_Dirty")) /
                    1024.0);
    return desktop.stopAgent() == 0 ? 0 : fail("the agent did not end cleanly");
}
