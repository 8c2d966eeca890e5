#include "setup/install/AgentProcess.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <vector>

namespace setup {

namespace {

constexpr int kEndWaitMs = 5000;

std::vector<pid_t> agentsRunning(const QString& agentPath) {
    const QString deleted = agentPath + QStringLiteral(" (deleted)");
    std::vector<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = pid_t(entry.toInt(&isPid));
        if (!isPid || pid == ::getpid())
            continue;
        struct stat info {};
        const QByteArray folder = QFile::encodeName(QStringLiteral("/proc/") + entry);
        if (::stat(folder.constData(), &info) != 0 || info.st_uid != ::getuid())
            continue;
        // An agent that was updated under its feet runs from a file that is gone.
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry));
        if (exe == agentPath || exe == deleted)
            found.push_back(pid);
    }
    return found;
}

}  // namespace

bool endRunningAgents(const QString& agentPath) {
    std::vector<pid_t> agents = agentsRunning(agentPath);
    if (agents.empty())
        return false;
    for (pid_t pid : agents)
        ::kill(pid, SIGTERM);
    QElapsedTimer waited;
    waited.start();
    while (!agentsRunning(agentPath).empty() && waited.elapsed() < kEndWaitMs)
        QThread::msleep(50);
    return true;
}

qint64 startAgent(const QString& agentPath) {
    QProcess agent;
    agent.setProgram(agentPath);
    agent.setWorkingDirectory(QDir::homePath());
    agent.setStandardInputFile(QProcess::nullDevice());
    agent.setStandardOutputFile(QProcess::nullDevice());
    agent.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    return agent.startDetached(&pid) ? pid : 0;
}

}  // namespace setup
