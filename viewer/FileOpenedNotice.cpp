#include "viewer/FileOpenedNotice.h"

#include <QFileInfo>
#include <QtEndian>

#include "platform/ipc/IpcClient.h"
#include "platform/shm/SharedMemory.h"
#include "platform/text/WideText.h"

namespace {

QString jsonEscaped(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'"':
                escaped += QLatin1String("\\\"");
                break;
            case u'\\':
                escaped += QLatin1String("\\\\");
                break;
            case u'\b':
                escaped += QLatin1String("\\b");
                break;
            case u'\f':
                escaped += QLatin1String("\\f");
                break;
            case u'\n':
                escaped += QLatin1String("\\n");
                break;
            case u'\r':
                escaped += QLatin1String("\\r");
                break;
            case u'\t':
                escaped += QLatin1String("\\t");
                break;
            default:
                if (c.unicode() < 0x20)
                    escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else
                    escaped += c;
        }
    }
    return escaped;
}

}  // namespace

QString FileOpenedText(const QString& path) {
    return QStringLiteral("{\"ok\":true,\"filename\":\"") + jsonEscaped(path) +
           QStringLiteral("\"}");
}

void NotifyFileOpened(const QString& path) {
    std::optional<QByteArray> handleBytes;
    {
        const auto block = platform::SharedMemory::open(QLatin1String(kMainHandleBlockName));
        if (!block.isValid())
            return;
        handleBytes = block.read(4);
    }
    if (!handleBytes)
        return;
    if (!QFileInfo(path).isFile())
        return;

    const auto window =
        platform::WindowHandle(qFromLittleEndian<quint32>(handleBytes->constData()));
    platform::sendCopyData(window, platform::kNoWindow, kFileOpenedDataKind,
                           platform::toWideBytes(FileOpenedText(path)));
}
