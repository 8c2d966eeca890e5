#pragma once

#include <QCoreApplication>
#include <QTimer>

namespace testenv {

// An application for the test's scope and a timer on the calling thread that counts its ticks:
// the ticks show whether blocking code lets the thread's events run.
class TimerTicks {
public:
    explicit TimerTicks(int intervalMilliseconds) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start(intervalMilliseconds);
    }
    int count() const { return m_ticks; }

private:
    int m_argc = 1;
    char m_name[5] = "test";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_application{m_argc, m_argv};
    QTimer m_timer;
    int m_ticks = 0;
};

}  // namespace testenv
