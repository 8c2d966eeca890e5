#include "platform/ipc/NamedMutex.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>

#include <QCryptographicHash>
#include <QFile>

#include "platform/files/FileLock.h"
#include "platform/files/RuntimeDir.h"
#include "platform/text/PercentEncoding.h"

namespace platform {

namespace {

bool isPlainFileNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

QString withoutNamespacePrefix(const QString& name) {
    for (const QLatin1String prefix : {QLatin1String("Local\\"), QLatin1String("Global\\")}) {
        if (name.startsWith(prefix))
            return name.mid(prefix.size());
    }
    return name;
}

}  // namespace

QString NamedMutex::lockFileName(const QString& name) {
    const QByteArray utf8 = withoutNamespacePrefix(name).toUtf8();
    QByteArray safe = QByteArray::fromStdString(percentEncode(
        std::string_view(utf8.constData(), size_t(utf8.size())), isPlainFileNameByte));
    constexpr int kMaxSafeName = 200;  // leaves room for the prefix and suffix in NAME_MAX
    if (safe.size() > kMaxSafeName)
        safe = "sha256-" + QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("mutex-") + QString::fromLatin1(safe) + QStringLiteral(".lock");
}

NamedMutex::NamedMutex(const QString& name) {
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + lockFileName(name));
    m_file.reset(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!m_file.valid())
        return;
    if (lockFile(m_file.get(), LOCK_EX | LOCK_NB)) {
        m_owned = true;
    } else if (errno != EWOULDBLOCK) {
        m_file.reset();  // a lock that cannot be taken at all says nothing about other holders
    }
}

}  // namespace platform
