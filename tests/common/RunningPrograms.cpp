/*
 * Scans /proc for processes by the target of their exe link, then reads their arguments or signals
 * them. The comparison is by exact text, so the program must be given as an absolute path with
 * symbolic links resolved.
 */
#include "tests/common/RunningPrograms.h"

#include <signal.h>

#include <QDir>
#include <QFile>

#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"

namespace testenv {

namespace {

QStringList processesOf(const QString& program) {
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program)
            found << pid;
    }
    return found;
}

}  // namespace

QList<QStringList> runningProgram(const QString& program) {
    QList<QStringList> found;
    for (const QString& pid : processesOf(program)) {
        QStringList argv;
        for (const QByteArray& argument :
             readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0'))
            argv << QString::fromLocal8Bit(argument);
        // Each argument ends in a zero, so "a\0b\0" splits into "a", "b" and an empty piece, which
        // is dropped here.
        argv.removeLast();  // after the last zero
        found << argv;
    }
    return found;
}

bool endProgram(const QString& program) {
    for (const QString& pid : processesOf(program))
        ::kill(pid.toInt(), SIGTERM);
    // Each check scans /proc anew, so an instance started after the signals also counts as left.
    return waitUntil([&] { return processesOf(program).isEmpty(); });
}

}  // namespace testenv
