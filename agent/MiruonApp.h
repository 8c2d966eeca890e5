#pragma once

#include <QStringList>
#include <memory>

namespace platform {
class NamedMutex;
}

// The agent's application: start-up in InitInstance, which runs the hidden main window for the
// rest of the process's life and always answers false, and the last log line in ExitInstance.
class CMiruonApp {
public:
    explicit CMiruonApp(QStringList arguments);
    ~CMiruonApp();

    bool InitInstance();
    int ExitInstance();

private:
    QStringList m_arguments;
    // Held until the process ends: its lock says "an agent runs".
    std::unique_ptr<platform::NamedMutex> m_singleInstance;
};
