/*
 * Runs the development server as a child process and gives a test its port, output, request
 * records and memory use. start() builds the command line, waits for the first line of output and
 * takes the port from it, so client() is of use only after start() has returned true. The data
 * folder is chosen at construction and kept across restarts, so each run finds what the test or an
 * earlier run left there.
 */
#include "tests/devserver/DevServerProcess.h"

#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <atomic>
#include <cctype>

#include "platform/text/PercentEncoding.h"
#include "tests/common/TestEnvironment.h"

namespace testenv {

namespace {

constexpr int kStartMillis = 20000;
constexpr int kStopMillis = 20000;

// The counter gives each object in this test process its own folder, so two servers in one test do
// not share data.
QString newDataFolder() {
    static std::atomic<int> count = 0;
    const QString folder = root() + QStringLiteral("/devserver-data-%1").arg(count++);
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

DevServerProcess::DevServerProcess() : m_dataFolder(newDataFolder()) {}

DevServerProcess::~DevServerProcess() {
    if (isRunning())
        stop();
}

void DevServerProcess::writeDataFile(const QString& relative, const QByteArray& bytes) const {
    writeFile(m_dataFolder + u'/' + relative, bytes);
}

bool DevServerProcess::start(const QStringList& extraArguments) {
    m_output.clear();
    QStringList argv = m_launcher;
    argv << QStringLiteral(DEVSERVER_PATH) << QStringLiteral("--port")
         << QString::number(m_requestedPort) << QStringLiteral("--data") << m_dataFolder
         << extraArguments;
    // With a launcher set, its first word becomes the program and the server's path one of the
    // arguments: {"nsenter", "--net=X"} runs nsenter with "--net=X", the server path, "--port" and
    // so on.
    const QString program = argv.takeFirst();
    m_process.start(program, argv);
    const QDeadlineTimer deadline(kStartMillis);
    // waitForReadyRead() can return with only part of a line, hence the loop on canReadLine(). A
    // process that fails to start or exits early ends the wait before the deadline.
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
    if (!m_process.canReadLine())
        return false;
    const QByteArray line = m_process.readLine();
    // readLine() takes the line out of the process's buffer, so it is kept here for output() to
    // return.
    m_output += line;
    m_firstLine = QString::fromUtf8(line).trimmed();
    const auto match =
        QRegularExpression(QStringLiteral("^listening on https?://127\\.0\\.0\\.1:(\\d+)$"))
            .match(m_firstLine);
    m_port = match.hasMatch() ? match.captured(1).toInt() : 0;
    return m_port > 0;
}

void DevServerProcess::setLauncher(const QStringList& launcher, int port) {
    m_launcher = launcher;
    m_requestedPort = port;
}

int DevServerProcess::stop(int signal) {
    // A process that has already ended is not signalled again; its exit code is reported, so
    // stop() may be called twice and gives the same answer.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    ::kill(pid_t(m_process.processId()), signal);
    if (!m_process.waitForFinished(kStopMillis)) {
        m_process.kill();
        m_process.waitForFinished();
        return -1;
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

qint64 DevServerProcess::peakMemoryKib() const {
    const QByteArray status =
        readFile(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    const auto match = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB"))
                           .match(QString::fromLatin1(status));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// Gives a running server up to 100 ms to write something more. After stop() nothing more can
// arrive, so the result is then complete.
QByteArray DevServerProcess::output() {
    if (isRunning())
        m_process.waitForReadyRead(100);
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

// Unlike output(), this keeps nothing: each call returns only what has arrived since the one
// before.
QByteArray DevServerProcess::errorOutput() {
    return m_process.readAllStandardError();
}

std::unique_ptr<httplib::Client> DevServerProcess::client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", m_port);
    client->set_connection_timeout(5);
    client->set_read_timeout(10);
    return client;
}

QJsonArray DevServerProcess::records() const {
    QJsonArray records;
    const QByteArray text = readFile(m_dataFolder + QStringLiteral("/requests.log"));
    for (const QByteArray& line : text.split('\n')) {
        // The newline after the last record leaves an empty piece at the end of the split, which
        // would otherwise become an empty object.
        if (!line.isEmpty())
            records.append(QJsonDocument::fromJson(line).object());
    }
    return records;
}

std::string percentEncode(const std::string& bytes) {
    return platform::percentEncode(bytes, [](char c) {
        // isalnum() is undefined for negative values other than EOF, which bytes from 0x80 up are
        // where char is signed; hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
               c == '~';
    });
}

}  // namespace testenv
