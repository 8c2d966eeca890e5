#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace cad {

class CadView;
class CommandLinePanel;

// Typing goes to the command line wherever the focus is in the control's window, as in every
// CAD program: printable keys, Enter, Escape and Backspace pressed over a panel (the Explorer's
// tree, the layer list, a button, a tab) go to the command line when it shows, else to the
// view's input beside the cursor, and the focus goes with them. Ctrl+Z and Ctrl+Y (or
// Ctrl+Shift+Z) undo and redo the drawing from anywhere, the command line too: there the host's
// shortcuts take them, and without any, the control's own Undo and Redo. An edit box that is
// itself being edited (a layer's name, a property, a text editor) keeps all its keys.
class TypingRouter : public QObject {
    Q_OBJECT
public:
    TypingRouter(QWidget& editor, CadView& view, CommandLinePanel& commandLine,
                 QObject* parent = nullptr);

signals:
    // "Undo" or "Redo", pressed where no shortcut of the host took it.
    void commandRequested(const QString& word);
    // Escape at the command line: what runs is cancelled.
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool routeKey(QKeyEvent* key);
    QWidget& m_editor;
    CadView& m_view;
    CommandLinePanel& m_commandLine;
};

// Whether `widget` is an edit box taking text of its own (not read-only).
bool isEditingText(const QWidget* widget);

}  // namespace cad
