#pragma once

// The platform-peer helper (platform_peer.cpp) as a child process whose lines the test reads.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <functional>

#include "tests/common/EventWait.h"

class PeerProcess {
public:
    explicit PeerProcess(const QStringList& arguments, const QString& program = PLATFORM_PEER) {
        m_process.start(program, arguments);
        m_process.waitForStarted(10000);
    }
    ~PeerProcess() { stop(); }

    // The next line of output; empty when none came within the time.
    QString nextLine(int timeoutMs = 10000) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!m_process.canReadLine() && !deadline.hasExpired()) {
            if (m_process.state() != QProcess::Running) {
                if (!m_process.canReadLine())
                    break;
            }
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        if (!m_process.canReadLine())
            return {};
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    // Ends the helper the polite way (its input closes).
    int stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(10000);
            }
        }
        return m_process.exitCode();
    }

    void kill() {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};
