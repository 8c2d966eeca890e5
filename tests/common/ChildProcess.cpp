/*
 * Runs programs in process groups of their own, so that a signal to the group also reaches what
 * they started. Both start and run launch through Spawn, and WaitFor collects the exit status by
 * polling. An object holds at most one child in m_pid, which is -1 when there is none; start ends
 * the earlier child first, and the destructor ends the last. run uses no object: it reads the
 * child's output from a pipe until it closes or time runs out, then collects or kills the child.
 */
#include "tests/common/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QThread>
#include <string>
#include <vector>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace testenv {

namespace {

// argv and envp as posix_spawn takes them; the texts live as long as the object.
class SpawnArguments {
public:
    SpawnArguments(const QStringList& argv, const std::map<QString, QString>& environment) {
        for (const QString& argument : argv)
            m_arguments.push_back(argument.toStdString());
        // The map leaves one entry per name, and the caller's values, written last, win over
        // inherited ones: DISPLAY=:0 inherited and DISPLAY=:5 given yield only DISPLAY=:5.
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text(*entry);
            const size_t equals = text.find('=');
            if (equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : environment)
            variables[name.toStdString()] = value.toStdString();
        for (const auto& [name, value] : variables)
            m_environment.push_back(name + '=' + value);
        // Pointers are taken only once the string vectors are complete, since growing a vector
        // moves its strings and would leave earlier pointers dangling.
        for (std::string& argument : m_arguments)
            m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);
        for (std::string& variable : m_environment)
            m_envp.push_back(variable.data());
        m_envp.push_back(nullptr);
    }

    char* const* argv() { return m_argv.data(); }
    char* const* envp() { return m_envp.data(); }

private:
    std::vector<std::string> m_arguments;
    std::vector<std::string> m_environment;
    std::vector<char*> m_argv;
    std::vector<char*> m_envp;
};

pid_t Spawn(const QStringList& argv, const std::map<QString, QString>& environment, int extraFd,
            int outputFd) {
    if (argv.isEmpty())
        return -1;
    SpawnArguments arguments(argv, environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (extraFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered after the child's own pid, which is why kill with the
    // negated pid reaches the child's group and not the test.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, arguments.argv()[0], &actions, &attributes, arguments.argv(),
                     arguments.envp()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The status of pid once it ended within the time; nullopt-like −2 while it still runs.
int WaitFor(pid_t pid, int milliseconds) {
    // Checks at least once even when given 0 milliseconds. A status of 0 or more also means the
    // pid has been reaped and must not be waited for again; -1 means waitpid failed.
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0)
            return -1;
        if (deadline.hasExpired())
            return -2;
        QThread::msleep(5);
    }
}

}  // namespace

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::start(const QStringList& argv, const std::map<QString, QString>& environment,
                         int extraFd) {
    stop();
    m_pid = Spawn(argv, environment, extraFd, -1);
    return m_pid > 0;
}

bool ChildProcess::isRunning() {
    if (m_pid <= 0)
        return false;
    int status = 0;
    // This reaps the child and drops its status, so a later stop returns -1.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        ::kill(-m_pid, SIGKILL);  // whatever it started goes with it
        m_pid = -1;
        return false;
    }
    return true;
}

int ChildProcess::stop(int graceMilliseconds) {
    // Needed before any signal: with m_pid at -1, the negated value would address process 1.
    if (m_pid <= 0)
        return -1;
    ::kill(-m_pid, SIGTERM);
    int status = WaitFor(m_pid, graceMilliseconds);
    if (status == -2) {
        ::kill(-m_pid, SIGKILL);
        // SIGKILL cannot be caught or ignored, so this wait is normally short; the limit only
        // keeps a stuck process from hanging the test.
        status = WaitFor(m_pid, 10000);
    }
    // Others of the group that outlived the leader.
    ::kill(-m_pid, SIGKILL);
    m_pid = -1;
    return status;
}

QByteArray ChildProcess::run(const QStringList& argv, const std::map<QString, QString>& environment,
                             int* exitCode, int timeoutMs) {
    // Set first, so that every path without a normal exit leaves -1.
    if (exitCode)
        *exitCode = -1;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    // The test's own copy of the write end is closed right after this, or the read below would
    // never see the end of the output.
    const pid_t pid = Spawn(argv, environment, -1, pipeFds[1]);
    ::close(pipeFds[1]);
    QByteArray output;
    if (pid > 0) {
        const QDeadlineTimer deadline(timeoutMs);
        char buffer[65536];
        for (;;) {
            pollfd readable{pipeFds[0], POLLIN, 0};
            // Never negative, because poll takes a negative time as no limit.
            const int remaining = static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
            if (::poll(&readable, 1, remaining) <= 0)
                break;
            const ssize_t count = ::read(pipeFds[0], buffer, sizeof buffer);
            if (count <= 0)
                break;
            output.append(buffer, count);
        }
        // Waits only for what the reading left of the same deadline: if output ended after 9 of 10
        // seconds, 1 second remains.
        int status = WaitFor(pid, std::max<int>(0, static_cast<int>(deadline.remainingTime())));
        if (status == -2) {
            ::kill(-pid, SIGKILL);
            WaitFor(pid, 10000);
        } else if (status >= 0 && exitCode && WIFEXITED(status)) {
            *exitCode = WEXITSTATUS(status);
        }
    }
    ::close(pipeFds[0]);
    return output;
}

}  // namespace testenv
