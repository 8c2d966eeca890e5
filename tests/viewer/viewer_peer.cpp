// viewer-peer MODE ...: the other process of the viewer tests. Prints what it sees, one line at a
// time, and ends when its standard input closes.
//   window [BLOCK_SIZE]   the outside program: an endpoint whose handle it publishes in the block
//                         "MIRUON_MAIN_HANDLE_" (BLOCK_SIZE bytes, 4 unless given); prints
//                         "ready", then "copy FROM KIND BYTES" for each copy-data (the record's
//                         bytes in hex), before answering 1. Removes the block when it ends.
//   instance [CLASS [MS]] registers with the instance service and prints "first" or "second";
//                         then prints "notify W L" and "switchto" as the service reports them and,
//                         with CLASS, serves a window of that class (made MS milliseconds later)
//                         that prints "copy FROM KIND BYTES" and answers 1.
//   serve CLASS           only the window, in a process that does not register.
//   log COUNT TEXT        writes COUNT viewer log lines "TEXT <n>", then ends.
#include <QCoreApplication>
#include <QTimer>
#include <QtEndian>
#include <memory>

#include "platform/ipc/IpcEndpoint.h"
#include "platform/shm/SharedMemory.h"
#include "tests/common/PeerOutput.h"
#include "viewer/FileOpenedNotice.h"
#include "viewer/ViewerLog.h"
#include "viewer/instances/AppInstances.h"

using namespace platform;
using testenv::runUntilInputCloses;
using testenv::say;

namespace {

QString copyLine(const CopyData& c) {
    return QStringLiteral("copy %1 %2 %3")
        .arg(c.from, 8, 16, QLatin1Char('0'))
        .arg(c.dwData)
        .arg(QString::fromLatin1(c.bytes.toHex()));
}

std::unique_ptr<IpcEndpoint> window(const QString& className) {
    auto endpoint = std::make_unique<IpcEndpoint>(className);
    endpoint->setCopyDataHandler([](const CopyData& c) -> qint64 {
        say(copyLine(c));
        return 1;
    });
    return endpoint;
}

int outsideWindow(QCoreApplication& app, qsizetype blockSize) {
    const QString name = QLatin1String(kMainHandleBlockName);
    const auto endpoint = window(QStringLiteral("MiruonMainWindow"));
    const SharedMemory block = SharedMemory::create(name, blockSize);
    QByteArray handle(4, '\0');
    qToLittleEndian<quint32>(endpoint->handle(), handle.data());
    if (!endpoint->isValid() || !block.isValid() || !block.write(0, handle.left(blockSize)))
        return 1;
    say(QStringLiteral("ready"));
    const int result = runUntilInputCloses(app);
    SharedMemory::remove(name);
    return result;
}

int instance(QCoreApplication& app, const QString& className, int delayMs) {
    AppInstances instances(QStringLiteral("mrcad"));
    say(instances.CheckInstance(1) ? QStringLiteral("first") : QStringLiteral("second"));
    QObject::connect(&instances, &AppInstances::messageReceived, [](quint64 w, qint64 l) {
        say(QStringLiteral("notify %1 %2").arg(w).arg(l));
    });
    QObject::connect(&instances, &AppInstances::switchToRequested,
                     [] { say(QStringLiteral("switchto")); });
    std::unique_ptr<IpcEndpoint> mainWindow;
    if (!className.isEmpty())
        QTimer::singleShot(delayMs, &app, [&] { mainWindow = window(className); });
    return runUntilInputCloses(app);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("window"))
        return outsideWindow(app, args.size() > 1 ? args[1].toInt() : 4);
    if (mode == QLatin1String("instance"))
        return instance(app, args.value(1), args.value(2).toInt());
    if (mode == QLatin1String("serve") && args.size() == 2) {
        const auto endpoint = window(args[1]);
        return runUntilInputCloses(app);
    }
    if (mode == QLatin1String("log") && args.size() == 3) {
        const int count = args[1].toInt();
        for (int i = 0; i < count; ++i)
            WriteViewerLog(QStringLiteral("%1 %2").arg(args[2]).arg(i));
        return 0;
    }
    return 2;
}
