#include "tests/e2e/PrivateMount.h"

namespace testenv {

PrivateMount::PrivateMount(const QString& folder, qint64 sizeBytes) : m_folder(folder) {
    m_holder.setProcessChannelMode(QProcess::MergedChannels);
    m_holder.start(QStringLiteral("unshare"),
                   {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                    QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("mount -t tmpfs -o size=\"$1\",mode=0700 tmpfs \"$2\" && "
                                   "echo ready && exec sleep 3600"),
                    QStringLiteral("sh"), QString::number(sizeBytes), folder});
    if (!m_holder.waitForStarted() || !m_holder.waitForReadyRead(10000) ||
        !m_holder.readLine().startsWith("ready")) {
        m_holder.waitForFinished(2000);
        m_refusal = QStringLiteral("no private tmpfs: ") +
                    QString::fromLocal8Bit(m_holder.readAll()).trimmed();
    }
}

PrivateMount::~PrivateMount() {
    m_holder.kill();
    m_holder.waitForFinished();
}

testsetup::Run PrivateMount::run(const QString& program, const QStringList& arguments) const {
    const QStringList command = launcher();
    return testsetup::run(command.first(), command.mid(1) + QStringList{program} + arguments);
}

QStringList PrivateMount::launcher() const {
    return {QStringLiteral("nsenter"), QStringLiteral("--target"),
            QString::number(m_holder.processId()), QStringLiteral("--mount"), QStringLiteral("--")};
}

bool PrivateMount::makeReadOnly() const {
    return run(QStringLiteral("mount"),
               {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_folder})
               .exitCode == 0;
}

QString PrivateMount::outside(const QString& path) const {
    return QStringLiteral("/proc/%1/root").arg(m_holder.processId()) + path;
}

}  // namespace testenv
