#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "platform/ipc/IpcMessage.h"
#include "viewer/instances/InstanceRegistry.h"

namespace platform {
class IpcEndpoint;
}

// The application-instances service: which instances of this program run, and messages
// between them. Each instance has an application window, an IPC endpoint of class
// "TApplication", and is listed in an InstanceRegistry under its process id and that window.
//
// The service's registered message (MessageID) reaches an instance's thread through its
// application window; every one that arrives is handed on as messageReceived, whatever its
// parameters. SwitchTo asks the chosen instance's application window to come to the front,
// which the instance answers by switchToRequested.
class AppInstances : public QObject {
    Q_OBJECT

public:
    // wParam of a user notification.
    static constexpr quint64 kUserNotification = 3;
    // The private message of an application window that SwitchTo sends.
    static constexpr unsigned kSwitchToMessage = 0x0401;
    static constexpr const char* kApplicationClassName = "TApplication";

    // `program` names the list the instances share: the program's file name.
    explicit AppInstances(const QString& program, QObject* parent = nullptr);
    ~AppInstances() override;

    // Registers this process and answers whether fewer than `maxInstances` were registered
    // before it. A process that cannot register (no usable runtime folder) answers true: it
    // runs alone rather than not at all.
    bool CheckInstance(int maxInstances);
    // Posts MessageID with wParam kUserNotification and lParam `param` to every registered
    // instance, this one included.
    void UserNotify(qint64 param);
    // Asks the application window of the instance at `index` (0: the first registered) to be
    // restored and brought to the front; true when it answered.
    bool SwitchTo(int index);
    // Sends `parameters` (WM_COPYDATA of kind 1, every parameter followed by CR LF, UTF-16) to
    // every endpoint of class `windowClassName` that belongs to a registered instance, with
    // `originatorWnd` as the sender. A registered instance that has not yet made such a window
    // is waited for up to kWindowWaitMs, so that starts following each other closely lose no
    // parameters. Answers how many windows took the text.
    int SendCmdLineParams(const QString& windowClassName, platform::WindowHandle originatorWnd,
                          const QStringList& parameters);
    // Ends the process at once with exit code 0, after leaving the list.
    [[noreturn]] void KillInstance();

    // The service's registered message.
    unsigned MessageID() const { return m_messageId; }
    platform::WindowHandle applicationWindow() const;
    // The registered instances, oldest first, this one included once registered.
    std::vector<InstanceEntry> instances();

    static constexpr int kWindowWaitMs = 3000;

signals:
    void messageReceived(quint64 wParam, qint64 lParam);
    void switchToRequested();

private:
    qint64 handleMessage(unsigned message, quint64 wParam, qint64 lParam);
    void unregister();

    InstanceRegistry m_registry;
    std::unique_ptr<platform::IpcEndpoint> m_applicationWindow;
    unsigned m_messageId = 0;
    bool m_registered = false;
};

// The copy-data kind of a command line, and its text: every parameter followed by CR LF.
inline constexpr quint64 kCmdLineDataKind = 1;
QString CmdLineParamsText(const QStringList& parameters);
// The receiving side: the lines of a command-line text, split at CR LF, CR or LF. The break
// after the last line does not start another one, so "" gives no line and "\r\n" one empty line.
QStringList SplitCmdLineParams(const QString& text);
