#pragma once

#include <QAction>

class TAction;
class TfrmMiruonCAD;

// What executing an action does.
enum class ActionKind {
    Command,  // sends its command list
    Toggle,   // flips its check mark, then sends its word with ",on" or ",off"
    Exit,     // closes the window
    Help,     // opens the help page
    HomePage  // opens the home page
};

// When an action is enabled: always, or while the control reports selected entities.
enum class ActionRule { Always, Selection };

// One row of the main window's action list.
struct ActionSpec {
    TAction* TfrmMiruonCAD::*field;
    const char* name;
    const char* category;
    const char* caption;   // UTF-8; "&" marks the access key
    const char* shortcut;  // portable key text, empty for none
    const char* command;   // the command list, or the toggle's word
    ActionKind kind;
    ActionRule rule;
};

// An action of the main window's action list, with its category and what it does.
class TAction : public QAction {
    Q_OBJECT

public:
    TAction(const ActionSpec& spec, QObject* parent);

    const ActionSpec& spec() const { return m_spec; }
    QString Category() const { return QString::fromUtf8(m_spec.category); }
    QString Command() const { return QString::fromUtf8(m_spec.command); }
    // The name of its picture in the image list: the name without its "act" or "ac".
    QString ImageName() const;

private:
    const ActionSpec& m_spec;
};

// The caption as a hint: without its access key, its "(&X)" and its "...".
QString HintOf(const QString& caption);
