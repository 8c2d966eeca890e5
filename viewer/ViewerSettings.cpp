/*
 * Stores the viewer's choices as keys of one INI file, in the groups RecentFiles, Files, Snaps and
 * Panels. Getters convert or tidy what m_settings holds; each change ends in sync(), which also
 * takes in what another process wrote to the file. The list of recent files is read, altered and
 * stored whole.
 */
#include "viewer/ViewerSettings.h"

#include <QCoreApplication>

#include "platform/files/XdgDirs.h"

namespace {

const QString kRecent = QStringLiteral("RecentFiles/Files");
const QString kLastFolder = QStringLiteral("Files/LastFolder");
// Shares its group with the switches of panel() and setPanel(), so no panel may be named "Layout".
const QString kPanelLayout = QStringLiteral("Panels/Layout");

// Keeps "never stored" apart from a stored false, so the caller can apply its own default.
std::optional<bool> flag(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toBool();
}

}  // namespace

ViewerSettings::ViewerSettings() : m_settings(filePath(), QSettings::IniFormat) {}

// Sets process-wide defaults, so it must run before the first QSettings() without arguments is
// made.
void ViewerSettings::shareWithTheControl() {
    QCoreApplication::setOrganizationName(QStringLiteral("orvelle"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

QString ViewerSettings::filePath() {
    return platform::configHome() + QStringLiteral("/orvelle/mrcad.ini");
}

QStringList ViewerSettings::recentFiles() const {
    QStringList files = m_settings.value(kRecent).toStringList();
    // The file can be edited by hand, so empty and repeated paths are dropped before the list is
    // cut.
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, kRecentFiles);
}

void ViewerSettings::addRecentFile(const QString& path) {
    if (path.isEmpty())
        return;
    QStringList files = recentFiles();
    // A known path moves to the front and the length stays; a new one on a full list makes 11, and
    // the cut to 10 drops the oldest. Paths are compared exactly, including case.
    files.removeAll(path);
    files.prepend(path);
    m_settings.setValue(kRecent, files.mid(0, kRecentFiles));
    m_settings.sync();
}

void ViewerSettings::removeRecentFile(const QString& path) {
    QStringList files = recentFiles();
    files.removeAll(path);
    m_settings.setValue(kRecent, files);
    m_settings.sync();
}

void ViewerSettings::clearRecentFiles() {
    m_settings.remove(kRecent);
    m_settings.sync();
}

QString ViewerSettings::lastFolder() const {
    return m_settings.value(kLastFolder).toString();
}

void ViewerSettings::setLastFolder(const QString& folder) {
    m_settings.setValue(kLastFolder, folder);
    m_settings.sync();
}

std::optional<bool> ViewerSettings::snap(const QString& name) const {
    return flag(m_settings, QStringLiteral("Snaps/") + name);
}

void ViewerSettings::setSnap(const QString& name, bool on) {
    m_settings.setValue(QStringLiteral("Snaps/") + name, on);
    m_settings.sync();
}

std::optional<bool> ViewerSettings::panel(const QString& name) const {
    return flag(m_settings, QStringLiteral("Panels/") + name);
}

void ViewerSettings::setPanel(const QString& name, bool on) {
    m_settings.setValue(QStringLiteral("Panels/") + name, on);
    m_settings.sync();
}

QByteArray ViewerSettings::panelLayout() const {
    return m_settings.value(kPanelLayout).toByteArray();
}

void ViewerSettings::setPanelLayout(const QByteArray& layout) {
    m_settings.setValue(kPanelLayout, layout);
    m_settings.sync();
}
