#pragma once

#include <QAction>

class TAction;
class TfrmMiruonCAD;

// What executing an action does.
enum class ActionKind {
    Command,   // sends its command list
    Toggle,    // flips its check mark, then sends its word with ",on" or ",off"
    Panel,     // sends its command, which switches a panel; its check mark shows the panel's state
    Exit,      // closes the window
    Help,      // opens the help page
    HomePage,  // opens the home page
    About      // tells the program's name and version
};

// When an action is enabled: always, or while the control reports selected entities.
enum class ActionRule { Always, Selection };

// One row of the main window's action list.
struct ActionRow {
    TAction* TfrmMiruonCAD::*field;
    const char* name;
    const char* category;
    const char* caption;   // UTF-8; "&" marks the access key
    const char* shortcut;  // portable key text, empty for none
    const char* command;   // the command list, or the toggle's word
    ActionKind kind;
    ActionRule rule;
    const char* hint = nullptr;  // UTF-8; the tooltip when the caption alone would not tell
};

// An action of the main window's action list, with its category and what it does.
class TAction : public QAction {
    Q_OBJECT

public:
    TAction(const ActionRow& row, QObject* parent);

    const ActionRow& row() const { return m_row; }
    QString Category() const { return QString::fromUtf8(m_row.category); }
    QString Command() const { return QString::fromUtf8(m_row.command); }
    // The name of its picture in the image list: the name without its "act" or "ac".
    QString ImageName() const;

private:
    const ActionRow& m_row;
};

// The caption as a hint: without its access key, its "(&X)" and its "...".
QString HintOf(const QString& caption);
