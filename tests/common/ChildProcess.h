#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

namespace testenv {

// A program the test starts and owns: in a process group of its own, ended with everything it
// started when the object ends (SIGTERM, then SIGKILL after a grace period).
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] from the PATH with the test's environment plus `environment`; output goes
    // nowhere. extraFd, when not −1, is handed to the child as descriptor 3.
    bool start(const QStringList& argv, const std::map<QString, QString>& environment = {},
               int extraFd = -1);
    bool isRunning();
    pid_t pid() const { return m_pid; }
    // Ends the whole group; the exit status as waitpid reports it, −1 when nothing ran.
    int stop(int graceMilliseconds = 2000);

    // Runs a short-lived program to its end; its standard output, and its exit code in
    // *exitCode (−1 when it could not run or was killed after timeoutMs).
    static QByteArray run(const QStringList& argv, const std::map<QString, QString>& environment,
                          int* exitCode = nullptr, int timeoutMs = 10000);

private:
    pid_t m_pid = -1;
};

}  // namespace testenv
