#pragma once

// The processes that run a given program file, found through /proc as a peer would see them:
// for programs that others start (a setup program its agent, the updater the agent), which the
// test holds no handle of. Give each test program files of its own, so that it sees only its
// processes.

#include <QList>
#include <QString>
#include <QStringList>

namespace testenv {

// The argument vectors of the processes whose executable is `program`.
QList<QStringList> runningProgram(const QString& program);

// Sends SIGTERM to each of them and waits until none runs; false when one is left.
bool endProgram(const QString& program);

}  // namespace testenv
