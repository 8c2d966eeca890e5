/*
 * Prepares a private desktop for one agent process and drives it through the screen. The
 * constructor lays out the log folder, settings key, browser script, devserver and environment;
 * changes to the environment must come before the agent is started, as the process gets its copy
 * then. The tray methods build on each other: the icon is found by colour in a screenshot, the
 * menu by comparing the screen before and after a click on it, and an item by the text read there.
 * Window and memory lookups go by the stored process id.
 */
#include "tests/e2e/AgentDesktop.h"

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "tests/common/EventWait.h"
#include "tests/common/MapWatch.h"
#include "tests/common/TestEnvironment.h"

namespace testenv {

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Orvelle\\Miruon");

// openssl takes -K and -iv as hexadecimal digits, so each byte of the text becomes two: "A1" gives
// "4131".
QString Hex(const char* text) {
    return QString::fromLatin1(QByteArray(text).toHex());
}

// Encrypts unless the arguments add -d. The base64 text stays on one line because of -A. A failed
// start, a run beyond 10 seconds or a non-zero exit code all give a null string.
QString Openssl(const QStringList& arguments, const QByteArray& input) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  QStringList{QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"),
                              QStringLiteral("-K"), Hex(ORVELLE_PASSWORD_KEY_TEXT),
                              QStringLiteral("-iv"), Hex(ORVELLE_PASSWORD_IV_TEXT),
                              QStringLiteral("-base64"), QStringLiteral("-A")} +
                      arguments);
    openssl.write(input);
    // openssl reads its input to the end, so without this it would wait for more and run into the
    // timeout.
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0)
        return QString();
    return QString::fromUtf8(openssl.readAllStandardOutput());
}

// The blue of the agent's icon, which nothing else in the tray host has.
bool IsIconBlue(QRgb pixel) {
    // Red 30 with blue 220 passes; a light grey of 200 each fails on its red, and red 90 with blue
    // 180 fails because they are only 90 apart. Green is not looked at.
    return qBlue(pixel) > 170 && qRed(pixel) < 110 && qBlue(pixel) - qRed(pixel) > 100;
}

}  // namespace

QString EncryptPassword(const QString& plain) {
    return Openssl({}, plain.toUtf8());
}

// An empty result can also mean that the stored password itself is empty.
QString DecryptPassword(const QString& cipher) {
    return Openssl({QStringLiteral("-d")}, cipher.toLatin1() + '\n');
}

// m_folders is declared first, so it is constructed before the X session and before the paths
// below are built from root(), and it is destroyed last.
AgentDesktop::AgentDesktop()
    : m_session(std::make_unique<X11Session>(
          X11Session::Options{.windowManager = true, .trayHost = true})) {
    m_logFolder = root() + QStringLiteral("/logs");
    QDir().mkpath(m_logFolder);
    platform::RegKey key;
    key.create(kSettingsKey, platform::KEY_ALL_ACCESS);
    key.setText(QStringLiteral("LogPath"), m_logFolder);

    // A browser that notes each address it is asked to open.
    m_browserLog = root() + QStringLiteral("/browser.log");
    const QString browser = root() + QStringLiteral("/browser");
    // arg() fills in only the %1; the %s is left for the shell's printf, which writes one address
    // per line, as openedAddresses() expects.
    writeFile(
        browser,
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(m_browserLog).toUtf8());
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Started before the service address is made, which needs its port.
    m_server.start();
    m_environment = m_session->environmentFor(QProcessEnvironment::systemEnvironment());
    m_environment.insert(QStringLiteral("BROWSER"), browser);
    m_environment.insert(QStringLiteral("MIRUON_HOME_PAGE_URL"),
                         QStringLiteral("https://home.test/miruon"));
    setServiceUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
}

// Ends the agent while the X session and the devserver it uses still exist, since members go only
// after this body.
AgentDesktop::~AgentDesktop() {
    if (m_agent && m_agent->state() != QProcess::NotRunning) {
        m_agent->kill();
        m_agent->waitForFinished();
    }
}

// Reaches the agent at its next start; a running one keeps the environment it was given.
void AgentDesktop::setServiceUrl(const QString& url) {
    m_environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"), url);
}

void AgentDesktop::storeAccount(const QString& mobile, const QString& password, bool autoLogin) {
    setSetting(QStringLiteral("Mobile"), mobile);
    setSetting(QStringLiteral("Password"), EncryptPassword(password));
    setSwitch(QStringLiteral("AutoLogin"), autoLogin);
}

void AgentDesktop::setSetting(const QString& name, const QString& text) {
    platform::RegKey key;
    key.create(kSettingsKey, platform::KEY_ALL_ACCESS);
    key.setText(name, text);
}

void AgentDesktop::setSwitch(const QString& name, bool on) {
    platform::RegKey key;
    key.create(kSettingsKey, platform::KEY_ALL_ACCESS);
    key.setDword(name, on ? 1 : 0);
}

// A missing key, a missing value and an empty text all come back empty; hasSetting() tells them
// apart. Names match whatever their case.
QString AgentDesktop::setting(const QString& name) const {
    platform::RegKey key;
    std::vector<platform::RegValue> values;
    if (key.open(kSettingsKey, platform::KEY_READ) != platform::ERROR_SUCCESS ||
        key.values(values) != platform::ERROR_SUCCESS)
        return QString();
    for (const platform::RegValue& value : values)
        if (value.name.compare(name, Qt::CaseInsensitive) == 0)
            return platform::regTextFromData(value.data);
    return QString();
}

bool AgentDesktop::hasSetting(const QString& name) const {
    platform::RegKey key;
    quint32 type = 0;
    quint32 size = 0;
    // Passes no buffer, so only the value's presence, type and size are asked for.
    return key.open(kSettingsKey, platform::KEY_READ) == platform::ERROR_SUCCESS &&
           key.queryValue(name, &type, nullptr, &size) == platform::ERROR_SUCCESS;
}

QProcess& AgentDesktop::startAgent(const QStringList& arguments) {
    return startAgentAs(QStringList{QStringLiteral(MIRUON_PATH)} + arguments);
}

// The first entry of argv is the program, so a wrapper can be started in the agent's place.
// Replacing m_agent destroys the former QProcess, which kills its process if that still runs.
QProcess& AgentDesktop::startAgentAs(const QStringList& argv,
                                     QProcess::ProcessChannelMode channels) {
    m_agent = std::make_unique<QProcess>();
    m_agent->setProcessEnvironment(m_environment);
    m_agent->setProcessChannelMode(channels);
    m_agent->start(argv.first(), argv.mid(1));
    m_agent->waitForStarted();
    // Kept separately because QProcess reports 0 once the process has ended, and because
    // setAgentPid() may replace it when a wrapper starts the agent.
    m_agentPid = m_agent->processId();
    return *m_agent;
}

qint64 AgentDesktop::agentPid() const {
    return m_agentPid;
}

// Signals the process started here, not the one set by setAgentPid(). Gives -1 when nothing runs
// or when it has not ended within 5 seconds.
int AgentDesktop::stopAgent() {
    if (!m_agent || m_agent->state() == QProcess::NotRunning)
        return -1;
    ::kill(pid_t(m_agent->processId()), SIGTERM);
    if (!m_agent->waitForFinished(5000))
        return -1;
    return m_agent->exitCode();
}

namespace {

// Picks the number from a line such as "VmRSS:   20480 kB", here 20480; without such a line the
// result is 0.
qint64 StatusKib(qint64 pid, const QString& name) {
    const QString status =
        QString::fromLatin1(readFile(QStringLiteral("/proc/%1/status").arg(pid)));
    const auto match = QRegularExpression(name + QStringLiteral(":\\s*(\\d+) kB")).match(status);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

}  // namespace

qint64 AgentDesktop::agentMemoryKib() const {
    return StatusKib(agentPid(), QStringLiteral("VmRSS"));
}

// The peak does not fall when memory is given back, so the difference of two readings shows growth
// even if it was short-lived.
qint64 AgentDesktop::agentPeakMemoryKib() const {
    return StatusKib(agentPid(), QStringLiteral("VmHWM"));
}

QString AgentDesktop::appLog() const {
    return QString::fromUtf8(readFile(m_logFolder + QStringLiteral("/App.log")));
}

// Searches the whole log each time, so a matching line written before the call satisfies it at
// once.
bool AgentDesktop::waitForLogLine(const QString& line, int timeoutMs) const {
    return waitUntil([&] { return appLog().contains(line); }, timeoutMs);
}

int AgentDesktop::signInRequests() const {
    return signInRequests(m_server);
}

int AgentDesktop::signInRequests(const DevServerProcess& server) const {
    int count = 0;
    // Compares the path alone, so refused sign-ins count too.
    for (const auto& record : server.records())
        count += record.toObject().value(QStringLiteral("path")).toString() ==
                 QStringLiteral("/mobile/desktop-token/");
    return count;
}

QJsonArray AgentDesktop::requests(const QString& path) const {
    QJsonArray found;
    for (const auto& record : m_server.records())
        if (record.toObject().value(QStringLiteral("path")).toString() == path)
            found.append(record);
    return found;
}

QStringList AgentDesktop::openedAddresses() const {
    return QString::fromUtf8(readFile(m_browserLog)).split(u'\n', Qt::SkipEmptyParts);
}

QRect AgentDesktop::trayIcon() const {
    QRect host;
    const QStringList windows =
        QString::fromUtf8(m_session->run({"xdotool", "search", "--class", "trayer"}))
            .split(u'\n', Qt::SkipEmptyParts);
    // The class search can list several windows; the one with the largest area is taken as the
    // host.
    for (const QString& window : windows) {
        const QRect geometry = m_session->windowGeometry(window.toULong());
        if (geometry.width() * geometry.height() > host.width() * host.height())
            host = geometry;
    }
    if (host.isEmpty())
        return {};
    const QImage screen = m_session->screenshot().convertToFormat(QImage::Format_RGB32);
    QRect icon;
    // Unites all blue pixels into one bounding box: pixels at (100, 5) and (115, 20) give a 16 by
    // 16 rectangle. QRect's right and bottom are inclusive, hence <=.
    for (int y = host.top(); y <= host.bottom(); ++y)
        for (int x = host.left(); x <= host.right(); ++x)
            if (IsIconBlue(screen.pixel(x, y)))
                icon |= QRect(x, y, 1, 1);
    return icon;
}

bool AgentDesktop::waitForTrayIcon(int timeoutMs) const {
    return waitUntil([&] { return !trayIcon().isEmpty(); }, timeoutMs);
}

std::vector<ScreenTextLine> AgentDesktop::openTrayMenu(QRect* where, int timeoutMs) {
    const QRect icon = trayIcon();
    if (icon.isEmpty())
        return {};
    // The pointer rests away from the icon first, so the screen before shows no hover.
    m_session->mouseMove(QPoint(10, 10));
    pumpEvents(100);
    const QImage before = m_session->screenshot();
    // Watching starts before the click, so a menu that maps at once is not missed.
    MapWatch watch(m_session->display());
    QElapsedTimer sinceClick;
    sinceClick.start();
    m_session->click(icon.center(), 3);
    // The menu's window mapped: the agent answered the click.
    m_menuDelayMs =
        waitUntil([&] { return !watch.mapped().empty(); }, timeoutMs) ? sinceClick.elapsed() : -1;
    QRect menu;
    QImage after;
    waitUntil(
        [&] {
            after = m_session->screenshot();
            const QRect changed = changedArea(before, after);
            // Opened and painted: two looks alike.
            const bool settled = !changed.isEmpty() && changed == menu;
            // Remembers this look for the next round, so at least two looks are needed. On a
            // timeout it holds the last changed area, which is then read although it never
            // settled.
            menu = changed;
            // The height keeps a small change, such as the icon's pressed look, from passing for a
            // menu.
            return settled && menu.height() > 20;
        },
        timeoutMs);
    if (where)
        *where = menu;
    if (menu.isEmpty())
        return {};
    // Only the menu's own rectangle, not the icon's pressed look below it.
    QRect area = menu;
    // With the icon's top at 740, an area reaching 738 or lower is cut to end at 737. The top left
    // corner stays, so the text boxes still fit the uncut rectangle given through where.
    if (area.bottom() >= icon.top() - 2)
        area.setBottom(icon.top() - 3);
    return readScreenText(after.copy(area));
}

bool AgentDesktop::chooseFromTrayMenu(const QString& text) {
    QRect menu;
    const std::vector<ScreenTextLine> lines = openTrayMenu(&menu);
    for (const ScreenTextLine& line : lines) {
        if (readsAs(line.text, text)) {
            // The boxes are relative to the picture that was read, so the menu's corner is added
            // to get a screen position.
            m_session->click(menu.topLeft() + line.box.center());
            return true;
        }
    }
    // Leaves no menu open that would be part of the next "before" screenshot.
    closeMenu();
    return false;
}

void AgentDesktop::closeMenu() {
    m_session->key(QStringLiteral("Escape"));
    // Gives the menu time to vanish from the screen before the caller goes on.
    pumpEvents(300);
}

QStringList AgentDesktop::agentWindowNames() const {
    QStringList names;
    for (const quint32 window : m_session->windowsOf(agentPid()))
        names.append(m_session->windowName(window));
    return names;
}

// Needs the exact title and takes the first match; 0 is not a valid X window id, so it can stand
// for none.
quint32 AgentDesktop::agentWindowNamed(const QString& name) const {
    for (const quint32 window : m_session->windowsOf(agentPid()))
        if (m_session->windowName(window) == name)
            return window;
    return 0;
}

bool AgentDesktop::waitForAgentWindow(const QString& name, int timeoutMs) const {
    return waitUntil([&] { return agentWindowNamed(name) != 0; }, timeoutMs);
}

QImage AgentDesktop::windowPicture(quint32 window) const {
    const QRect geometry = m_session->windowGeometry(window);
    // Cut from the whole screen, so anything lying over the window is in the picture as well.
    return m_session->screenshot().copy(geometry);
}

void AgentDesktop::keepScreenshot(const QImage& picture, const QString& name) const {
    const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS");
    // QImage picks the file format from the suffix, so the name has to carry one.
    if (!folder.isEmpty())
        picture.save(QString::fromLocal8Bit(folder) + u'/' + name);
}

}  // namespace testenv
