/*
 * Polls a condition on the calling thread, running its Qt events in slices of about 10 ms between
 * checks. The condition is tested before the deadline, so one that already holds succeeds even
 * with a timeout of 0.
 */
#include "tests/common/EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace testenv {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        pumpEvents(10);
    }
    return true;
}

void pumpEvents(int milliseconds) {
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace testenv
