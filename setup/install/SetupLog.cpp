#include "setup/install/SetupLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>

#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"

namespace setup {

void appendSetupLog(const QString& folder, const QString& line) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/MiruonSetup.log"));
    platform::UniqueFd file(
        ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.valid())
        return;
    QString text = line;
    text.replace(u'\n', u' ');
    const QByteArray bytes =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
         QStringLiteral(": ") + text + u'\n')
            .toUtf8();
    platform::writeFully(bytes, [&](const char* data, size_t size, qsizetype) {
        return ::write(file.get(), data, size);
    });
}

}  // namespace setup
