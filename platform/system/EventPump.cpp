/*
 * Runs the calling thread's waiting Qt events, and does nothing where the thread has no event
 * dispatcher.
 */
#include "platform/system/EventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace platform {

void processPendingEvents() {
    if (!QAbstractEventDispatcher::instance(QThread::currentThread()))
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace platform
