#pragma once

// The built agent on an X display of the test's own — Xvfb, the openbox window manager, the
// trayer tray host — with the built miruon-devserver, the test's own registry, log and
// browser, driven as a member drives it: clicks on the tray icon, the tray menu read off the
// screen, windows found through the window manager.

#include <QJsonArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

#include "tests/common/IsolatedFolders.h"
#include "tests/common/ScreenText.h"
#include "tests/common/X11Session.h"
#include "tests/devserver/DevServerProcess.h"

namespace testenv {

inline const QString kDemoMobile = QStringLiteral("01012345678");
inline const QString kDemoPassword = QStringLiteral("demo");

// The password's cipher text as the agent stores it, made by openssl from the build's key.
QString EncryptPassword(const QString& plain);
// The plain text of a stored cipher text, by openssl; empty when it does not decrypt.
QString DecryptPassword(const QString& cipher);

class AgentDesktop {
public:
    AgentDesktop();
    ~AgentDesktop();

    X11Session& session() { return *m_session; }
    DevServerProcess& server() { return m_server; }
    QProcessEnvironment& environment() { return m_environment; }
    // The address the agent is sent to; the devserver's by default.
    void setServiceUrl(const QString& url);

    // The settings key with LogPath, and more values when asked for.
    void storeAccount(const QString& mobile, const QString& password, bool autoLogin);
    void setSetting(const QString& name, const QString& text);
    void setSwitch(const QString& name, bool on);
    QString setting(const QString& name) const;
    bool hasSetting(const QString& name) const;

    // Starts the agent, by default as `program` with the test's environment.
    QProcess& startAgent(const QStringList& arguments = {});
    QProcess& startAgentAs(const QStringList& argv,
                           QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
    QProcess& agent() { return *m_agent; }
    // The agent's process; the started program's unless it starts the agent itself.
    qint64 agentPid() const;
    void setAgentPid(qint64 pid) { m_agentPid = pid; }
    // Sign-in requests, and all requests at `server`, the test's devserver by default.
    int signInRequests(const DevServerProcess& server) const;
    QJsonArray requests(const QString& path) const;
    // Ends it as the exit command would not: a termination signal; its exit code.
    int stopAgent();

    // The agent's resident memory now and at its peak (VmRSS, VmHWM), in KiB; 0 when gone.
    qint64 agentMemoryKib() const;
    qint64 agentPeakMemoryKib() const;

    QString appLog() const;
    bool waitForLogLine(const QString& line, int timeoutMs = 10000) const;
    // Sign-in requests the devserver recorded.
    int signInRequests() const;
    QStringList openedAddresses() const;

    // The agent's icon in the tray host; empty until it shows.
    QRect trayIcon() const;
    bool waitForTrayIcon(int timeoutMs = 10000) const;
    // Right-clicks the icon and reads the menu that opens; its lines, and where it is.
    std::vector<ScreenTextLine> openTrayMenu(QRect* where = nullptr, int timeoutMs = 5000);
    // How long the last menu took from the click to its window's map; -1 when it did not
    // come.
    qint64 lastMenuDelayMs() const { return m_menuDelayMs; }
    // Opens the menu and clicks the item that reads `text`; false when there is none.
    bool chooseFromTrayMenu(const QString& text);
    void closeMenu();

    // The agent's windows the window manager shows, by their titles.
    QStringList agentWindowNames() const;
    quint32 agentWindowNamed(const QString& name) const;
    bool waitForAgentWindow(const QString& name, int timeoutMs = 10000) const;
    // What the screen shows inside the window.
    QImage windowPicture(quint32 window) const;

    // Screenshots for a person to look at, kept when ORVELLE_SCREENSHOTS names a folder.
    void keepScreenshot(const QImage& picture, const QString& name) const;

    QString logFolder() const { return m_logFolder; }

private:
    IsolatedFolders m_folders;
    std::unique_ptr<X11Session> m_session;
    DevServerProcess m_server;
    QString m_logFolder;
    QString m_browserLog;
    QProcessEnvironment m_environment;
    std::unique_ptr<QProcess> m_agent;
    qint64 m_agentPid = 0;
    qint64 m_menuDelayMs = -1;
};

}  // namespace testenv
