// platform-peer MODE ...: the other process of the platform tests. Prints what it sees, one line
// at a time, and ends when its standard input closes.
//   serve CLASS [IDLE_MS]  an endpoint; prints its handle, then "post|send M W L" per message
//                          (a send is answered W + L) and "copy FROM KIND HEX" per copy-data
//                          (answered with the byte count; records over 256 bytes are
//                          printed as "(N bytes)"). Message 0x8001 answers how many
//                          messages and copy-data it has handed on so far; a posted 0x8002
//                          makes it send 0x9001 (7, 35) and copy-data (kind 103, "hello") to the
//                          window in wParam and print both answers.
//   mutex NAME             prints owned, exists or invalid, and holds what it got
//   atoms NAME...          prints the registered number of each name, then ends
//   path [delete]          prints the program's path (after deleting its own file), then ends
#include <stdio.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <optional>

#include "platform/files/ModulePath.h"
#include "platform/ipc/AtomTable.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedMutex.h"
#include "tests/common/PeerOutput.h"

using namespace platform;
using testenv::runUntilInputCloses;
using testenv::say;

namespace {

QString answer(const std::optional<qint64>& result) {
    return result ? QString::number(*result) : QStringLiteral("none");
}

int serve(QCoreApplication& app, const QString& className, int idleMs) {
    IpcEndpoint endpoint(className);
    if (!endpoint.isValid())
        return 1;
    if (idleMs > 0)
        endpoint.setIdleTimeout(idleMs);
    qint64 handled = 0;
    endpoint.setMessageHandler([&](const IpcMessage& m) -> qint64 {
        if (m.message == 0x8001)
            return handled;
        ++handled;
        if (m.message == 0x8002) {
            const auto sent = sendMessage(WindowHandle(m.wParam), 0x9001, 7, 35);
            const auto copied = sendCopyData(WindowHandle(m.wParam), endpoint.handle(), 103,
                                             QByteArrayLiteral("hello"));
            say(QStringLiteral("sent %1 copied %2").arg(answer(sent), answer(copied)));
            return 0;
        }
        say(QStringLiteral("message %1 %2 %3").arg(m.message).arg(m.wParam).arg(m.lParam));
        return qint64(m.wParam) + m.lParam;
    });
    endpoint.setCopyDataHandler([&](const CopyData& c) -> qint64 {
        ++handled;
        // Large records are only counted: the test reads this output after the answer.
        const QString bytes = c.bytes.size() <= 256
                                  ? QString::fromLatin1(c.bytes.toHex())
                                  : QStringLiteral("(%1 bytes)").arg(c.bytes.size());
        say(QStringLiteral("copy %1 %2 %3")
                .arg(c.from, 8, 16, QLatin1Char('0'))
                .arg(c.dwData)
                .arg(bytes));
        return c.bytes.size();
    });
    say(QStringLiteral("%1").arg(endpoint.handle(), 8, 16, QLatin1Char('0')));
    return runUntilInputCloses(app);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    const QString mode = args[0];
    if (mode == QLatin1String("serve") && args.size() >= 2)
        return serve(app, args[1], args.size() >= 3 ? args[2].toInt() : 0);
    if (mode == QLatin1String("mutex") && args.size() == 2) {
        NamedMutex mutex(args[1]);
        say(mutex.owned()            ? QStringLiteral("owned")
            : mutex.alreadyExisted() ? QStringLiteral("exists")
                                     : QStringLiteral("invalid"));
        return runUntilInputCloses(app);
    }
    if (mode == QLatin1String("atoms")) {
        for (const QString& name : args.mid(1))
            say(QString::number(registerWindowMessage(name)));
        return 0;
    }
    if (mode == QLatin1String("path")) {
        if (args.size() == 2 && args[1] == QLatin1String("delete"))
            QFile::remove(modulePath());
        say(modulePath());
        return 0;
    }
    return 2;
}
