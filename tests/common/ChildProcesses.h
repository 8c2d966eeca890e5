#pragma once

// The programs a test starts: each one still running when the object ends is killed.

#include <gtest/gtest.h>

#include <QProcess>
#include <memory>
#include <vector>

namespace testenv {

class ChildProcesses {
public:
    ChildProcesses() = default;
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;
    ~ChildProcesses() {
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    // Started, with its output going to the test's.
    QProcess& start(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment) {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
        return process;
    }

    // The programs in the order they were started.
    QProcess& operator[](size_t index) { return *m_processes.at(index); }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

}  // namespace testenv
