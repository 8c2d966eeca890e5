#include "tests/devserver/DevServerProcess.h"

#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <atomic>

#include "tests/common/TestEnvironment.h"

namespace testenv {

namespace {

constexpr int kStartMillis = 20000;
constexpr int kStopMillis = 20000;

QString newDataFolder() {
    static std::atomic<int> count = 0;
    const QString folder = root() + QStringLiteral("/devserver-data-%1").arg(count++);
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

DevServerProcess::DevServerProcess() : dataFolder_(newDataFolder()) {}

DevServerProcess::~DevServerProcess() {
    if (isRunning())
        stop();
}

void DevServerProcess::writeDataFile(const QString& relative, const QByteArray& bytes) const {
    writeFile(dataFolder_ + u'/' + relative, bytes);
}

bool DevServerProcess::start(const QStringList& extraArguments) {
    process_.start(QStringLiteral(DEVSERVER_PATH),
                   QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--data"), dataFolder_} +
                       extraArguments);
    const QDeadlineTimer deadline(kStartMillis);
    while (!process_.canReadLine() && process_.state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        process_.waitForReadyRead(int(deadline.remainingTime()));
    }
    if (!process_.canReadLine())
        return false;
    const QByteArray line = process_.readLine();
    output_ += line;
    firstLine_ = QString::fromUtf8(line).trimmed();
    const auto match =
        QRegularExpression(QStringLiteral("^listening on https?://127\\.0\\.0\\.1:(\\d+)$"))
            .match(firstLine_);
    port_ = match.hasMatch() ? match.captured(1).toInt() : 0;
    return port_ > 0;
}

int DevServerProcess::stop(int signal) {
    if (process_.state() == QProcess::NotRunning)
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    ::kill(pid_t(process_.processId()), signal);
    if (!process_.waitForFinished(kStopMillis)) {
        process_.kill();
        process_.waitForFinished();
        return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QByteArray DevServerProcess::output() {
    if (isRunning())
        process_.waitForReadyRead(100);
    output_ += process_.readAllStandardOutput();
    return output_;
}

QByteArray DevServerProcess::errorOutput() {
    return process_.readAllStandardError();
}

std::unique_ptr<httplib::Client> DevServerProcess::client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client->set_connection_timeout(5);
    client->set_read_timeout(10);
    return client;
}

QJsonArray DevServerProcess::records() const {
    QJsonArray records;
    const QByteArray text = readFile(dataFolder_ + QStringLiteral("/requests.log"));
    for (const QByteArray& line : text.split('\n')) {
        if (!line.isEmpty())
            records.append(QJsonDocument::fromJson(line).object());
    }
    return records;
}

std::string percentEncode(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

}  // namespace testenv
