#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "platform/files/UniqueFd.h"

class QSocketNotifier;

namespace platform {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the Qt event loop of the thread that made
// this object, so a program ends through its ordinary exit path. Only one object at a time.
class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;

    // A signal has arrived since construction.
    bool received() const { return requested(); }

    // A signal has arrived while an object is installed. Set by the signal handler itself and
    // safe to ask from any thread, so blocking work can end early even before the event loop
    // has run the call.
    static bool requested();

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    UniqueFd m_readEnd;
    UniqueFd m_writeEnd;
    std::unique_ptr<QSocketNotifier> m_notifier;  // last: it goes before the pipe it watches
};

}  // namespace platform
