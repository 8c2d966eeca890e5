#include "viewer/instances/AppInstances.h"

#include <stdio.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

#include "platform/ipc/AtomTable.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/text/WideText.h"

namespace {

const QString kMessageName = QStringLiteral("OrvelleAppInstances");
// How long one endpoint may take to say what it is while the windows are looked for.
constexpr int kQueryTimeoutMs = 1000;
constexpr unsigned long kWindowRetryMs = 50;

}  // namespace

QString CmdLineParamsText(const QStringList& parameters) {
    QString text;
    for (const QString& parameter : parameters)
        text += parameter + QStringLiteral("\r\n");
    return text;
}

QStringList SplitCmdLineParams(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.last().isEmpty())  // after the last break, or all of an empty text
        lines.removeLast();
    return lines;
}

AppInstances::AppInstances(const QString& program, QObject* parent)
    : QObject(parent),
      m_registry(program),
      m_messageId(platform::registerWindowMessage(kMessageName)) {}

AppInstances::~AppInstances() {
    unregister();
}

platform::WindowHandle AppInstances::applicationWindow() const {
    return m_applicationWindow ? m_applicationWindow->handle() : platform::kNoWindow;
}

bool AppInstances::CheckInstance(int maxInstances) {
    if (m_registered)
        return true;
    // The window listens before the entry is written, so whoever reads the entry finds it alive.
    m_applicationWindow =
        std::make_unique<platform::IpcEndpoint>(QLatin1String(kApplicationClassName));
    if (!m_applicationWindow->isValid())
        return true;
    m_applicationWindow->setMessageHandler([this](const platform::IpcMessage& m) {
        return handleMessage(m.message, m.wParam, m.lParam);
    });

    std::vector<InstanceEntry> earlier;
    if (!m_registry.add({::getpid(), applicationWindow()}, earlier))
        return true;
    m_registered = true;
    return qsizetype(earlier.size()) < maxInstances;
}

std::vector<InstanceEntry> AppInstances::instances() {
    return m_registry.entries();
}

void AppInstances::UserNotify(qint64 param) {
    if (m_messageId == 0)
        return;
    for (const InstanceEntry& entry : instances())
        platform::postMessage(entry.window, m_messageId, kUserNotification, param);
}

bool AppInstances::SwitchTo(int index) {
    const std::vector<InstanceEntry> registered = instances();
    if (index < 0 || index >= qsizetype(registered.size()))
        return false;
    return platform::sendMessage(registered[size_t(index)].window, kSwitchToMessage, 0, 0)
        .has_value();
}

int AppInstances::SendCmdLineParams(const QString& windowClassName,
                                    platform::WindowHandle originatorWnd,
                                    const QStringList& parameters) {
    const QByteArray text = platform::toWideBytes(CmdLineParamsText(parameters));
    const QDeadlineTimer deadline(kWindowWaitMs);
    for (;;) {
        const std::vector<InstanceEntry> registered = instances();
        const bool othersRun =
            std::any_of(registered.begin(), registered.end(),
                        [](const InstanceEntry& e) { return e.pid != ::getpid(); });
        int found = 0;
        int reached = 0;
        for (const platform::WindowHandle handle : platform::endpointHandles()) {
            const auto info = platform::queryEndpoint(handle, kQueryTimeoutMs);
            if (!info || info->className.compare(windowClassName, Qt::CaseInsensitive) != 0 ||
                std::none_of(registered.begin(), registered.end(),
                             [&](const InstanceEntry& e) { return e.pid == info->pid; }))
                continue;
            ++found;
            if (platform::sendCopyData(handle, originatorWnd, kCmdLineDataKind, text))
                ++reached;
        }
        if (found > 0 || !othersRun || deadline.hasExpired())
            return reached;
        QThread::msleep(kWindowRetryMs);
    }
}

void AppInstances::KillInstance() {
    unregister();
    m_applicationWindow.reset();
    ::fflush(nullptr);
    ::_exit(0);
}

qint64 AppInstances::handleMessage(unsigned message, quint64 wParam, qint64 lParam) {
    if (message == m_messageId && m_messageId != 0) {
        emit messageReceived(wParam, lParam);
        return 0;
    }
    if (message == kSwitchToMessage) {
        emit switchToRequested();
        return 1;
    }
    return 0;
}

void AppInstances::unregister() {
    if (!m_registered)
        return;
    m_registered = false;
    m_registry.remove({::getpid(), applicationWindow()});
}
