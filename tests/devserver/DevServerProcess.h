#pragma once

#include <httplib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

namespace testenv {

// The built miruon-devserver running as a process on 127.0.0.1 and a free port, with a data
// folder of its own below the test's root.
class DevServerProcess {
public:
    DevServerProcess();
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    const QString& dataFolder() const { return m_dataFolder; }
    void writeDataFile(const QString& relative, const QByteArray& bytes) const;

    // Starts the server and reads the port from its first line; false when it did not come up.
    bool start(const QStringList& extraArguments = {});
    // Runs the server under a command of its own (nsenter into a network namespace, ...) and
    // on a port of the caller's choice, for a server the test cannot reach to ask it the port.
    void setLauncher(const QStringList& launcher, int port);
    // SIGTERM (or another signal) and the exit code; -1 when it crashed or did not end in time.
    int stop(int signal = SIGTERM);
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    int port() const { return m_port; }
    // The most memory the running server has held at once (VmHWM), in KiB; 0 when unknown.
    qint64 peakMemoryKib() const;
    const QString& firstLine() const { return m_firstLine; }
    // What the server wrote on standard output since its last start; all of it once it stopped.
    QByteArray output();
    QByteArray errorOutput();

    // A plain client of the running server; the HTTPS server needs a client of its own.
    std::unique_ptr<httplib::Client> client() const;

    // The request records in the requests log, one object per line.
    QJsonArray records() const;

private:
    QString m_dataFolder;
    QProcess m_process;
    QStringList m_launcher;
    int m_requestedPort = 0;
    QByteArray m_output;
    QString m_firstLine;
    int m_port = 0;
};

// Percent-encodes bytes as libcurl does: letters, digits and "-._~" stay, the rest is %XX.
std::string percentEncode(const std::string& bytes);

}  // namespace testenv
