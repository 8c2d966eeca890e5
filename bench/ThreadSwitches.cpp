/*
 * Reads counters from the text files under /proc and compares readings of them. threadSwitches
 * takes a snapshot keyed by thread id, and switchesBetween subtracts an earlier snapshot from a
 * later one. A file that cannot be opened reads as empty text, and its values as 0.
 */
#include "bench/ThreadSwitches.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace bench {

namespace {

QString procFolder(qint64 pid) {
    return pid == 0 ? QStringLiteral("/proc/self") : QStringLiteral("/proc/%1").arg(pid);
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The anchor at a line's start matters: without it, voluntary_ctxt_switches would also match
// inside nonvoluntary_ctxt_switches.
qint64 valueIn(const QString& status, const char* name) {
    const auto match =
        QRegularExpression(QStringLiteral("^%1:\\s*(\\d+)").arg(QString::fromLatin1(name)),
                           QRegularExpression::MultilineOption)
            .match(status);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

}  // namespace

std::map<QString, ThreadSwitches> threadSwitches(qint64 pid) {
    std::map<QString, ThreadSwitches> threads;
    const QString tasks = procFolder(pid) + QStringLiteral("/task");
    for (const QString& id : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status = readText(tasks + u'/' + id + QStringLiteral("/status"));
        if (status.isEmpty())
            continue;  // ended meanwhile
        // Trimming removes the line feed that ends comm, so names compare equal to the filters of
        // switchesBetween.
        threads[id] = {readText(tasks + u'/' + id + QStringLiteral("/comm")).trimmed(),
                       valueIn(status, "voluntary_ctxt_switches") +
                           valueIn(status, "nonvoluntary_ctxt_switches")};
    }
    return threads;
}

qint64 switchesBetween(const std::map<QString, ThreadSwitches>& before,
                       const std::map<QString, ThreadSwitches>& after, const QString& only,
                       const QString& except) {
    qint64 sum = 0;
    // Walks the later reading only: a thread going from 100 to 130 adds 30, one started in between
    // adds its whole count, and one that ended adds nothing.
    for (const auto& [id, thread] : after) {
        if ((!only.isEmpty() && thread.name != only) ||
            (!except.isEmpty() && thread.name == except))
            continue;
        const auto earlier = before.find(id);
        sum += thread.count - (earlier == before.end() ? 0 : earlier->second.count);
    }
    return sum;
}

qint64 statusValue(qint64 pid, const char* name) {
    return valueIn(readText(procFolder(pid) + QStringLiteral("/status")), name);
}

qint64 memoryMapValue(qint64 pid, const char* name) {
    return valueIn(readText(procFolder(pid) + QStringLiteral("/smaps_rollup")), name);
}

}  // namespace bench
