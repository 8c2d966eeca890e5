#pragma once

#include <functional>
#include <map>

#include <QString>

class QDockWidget;
class QLabel;
class QMainWindow;
class QTabBar;
class QToolBar;
class QUndoStack;
class QWidget;

namespace cad {

class CadView;
class CommandLinePanel;
class Document;
class Selection;

// The control's own window furniture around the view: the quick-access, menu and system
// button bars, the layout tabs, the status line ("Interface") and the dock panels. Commands
// switch each part; a part shows when it is switched on and the whole interface is not hidden.
class EditorChrome {
public:
    EditorChrome(QWidget* host, CadView* view, Document& document, Selection& selection,
                 QUndoStack& undoStack, std::function<void(const QString&)> run);
    ~EditorChrome();

    static bool isPanel(const QString& name);
    static bool isChrome(const QString& name);  // "SysButtons", ... without the "Hide"

    bool panelOn(const QString& name) const;
    void setPanel(const QString& name, bool on);
    // Told of every panel switched on or off, by its command or by its own close button, with
    // the panel's name as its command spells it ("Explorer", "Commandline", ...).
    void setPanelListener(std::function<void(const QString& name, bool on)> listener) {
        m_panelListener = std::move(listener);
    }
    // The drawing's file name changed (saved under another name): the Explorer shows it.
    void documentRenamed();
    // The docks' places and sizes; restored, the panels switched on stay the ones shown.
    QByteArray layout() const;
    bool restoreLayout(const QByteArray& layout);
    bool chromeHidden(const QString& name) const;
    void setChromeHidden(const QString& name, bool hidden);

    CommandLinePanel& commandLine() { return *m_commandLine; }
    void refreshLayouts();
    void showCursor(double x, double y);
    void showSelection(int count);
    // A message for the member: into the command line's history and, for a while, the status
    // line (the command line may be hidden).
    void showMessage(const QString& text);

private:
    void apply();
    QDockWidget* addDock(const QString& name, const QString& title, QWidget* panel, int area);

    QMainWindow* m_window;
    CadView* m_view;
    Document& m_document;
    CommandLinePanel* m_commandLine = nullptr;
    QTabBar* m_layoutTabs = nullptr;
    QToolBar* m_quickAccess = nullptr;
    QToolBar* m_menuBar = nullptr;
    QToolBar* m_sysButtons = nullptr;
    QLabel* m_coordinates = nullptr;
    QLabel* m_selectionLabel = nullptr;
    std::map<QString, QDockWidget*> m_docks;  // lower-case names
    std::map<QString, bool> m_panelOn;
    std::map<QString, bool> m_hidden;
    bool m_applying = false;
    std::function<void(const QString&, bool)> m_panelListener;
    class ExplorerPanel* m_explorer = nullptr;
};

}  // namespace cad
