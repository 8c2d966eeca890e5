#pragma once

// What a process's threads cost while it waits, read from /proc: each time a thread went to
// sleep and was woken again shows as one of its context switches (voluntary or forced).

#include <QString>
#include <map>

namespace bench {

struct ThreadSwitches {
    QString name;  // the thread's name (comm)
    qint64 count = 0;
};

// The context switches of each thread of `pid` (0: this process), by thread id.
std::map<QString, ThreadSwitches> threadSwitches(qint64 pid = 0);

// The switches between two readings, of the threads whose name is `only` (empty: all), or of
// all threads but those named `except`.
qint64 switchesBetween(const std::map<QString, ThreadSwitches>& before,
                       const std::map<QString, ThreadSwitches>& after, const QString& only = {},
                       const QString& except = {});

// A number of /proc/<pid>/status ("VmHWM", "VmRSS" in KiB, ...); 0 when there is none.
qint64 statusValue(qint64 pid, const char* name);
// A number of /proc/<pid>/smaps_rollup ("Pss", "Private_Dirty" in KiB, ...).
qint64 memoryMapValue(qint64 pid, const char* name);

}  // namespace bench
