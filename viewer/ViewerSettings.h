#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <optional>

// What the viewer keeps between its starts, in its own file $XDG_CONFIG_HOME/orvelle/mrcad.ini:
// the drawings opened last, the folder the file dialogs start in, the snap switches and the
// panels as the member left them. Each change is written at once, so a viewer that is killed
// keeps what came before.
class ViewerSettings {
public:
    ViewerSettings();
    static QString filePath();
    // The control keeps its own choices (the print dialog's) through QSettings(): under the
    // program's name "mrcad" they go into this same file.
    static void shareWithTheControl();

    static constexpr int kRecentFiles = 10;
    // Newest first, at most kRecentFiles, each path once.
    QStringList recentFiles() const;
    void addRecentFile(const QString& path);
    void removeRecentFile(const QString& path);
    void clearRecentFiles();

    QString lastFolder() const;
    void setLastFolder(const QString& folder);

    // A snap switch ("Endpoint", ...) as last left; nothing before the first start that set it.
    std::optional<bool> snap(const QString& name) const;
    void setSnap(const QString& name, bool on);

    // A panel ("Explorer", "Commandline", "Layers", "Properties", "Favorites") shown or not.
    std::optional<bool> panel(const QString& name) const;
    void setPanel(const QString& name, bool on);
    // Where the panels lie and how large they are, as the control gives it.
    QByteArray panelLayout() const;
    void setPanelLayout(const QByteArray& layout);

private:
    mutable QSettings m_settings;
};
