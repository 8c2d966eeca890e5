/*
 * Watches key presses across the whole application and sends typing done elsewhere in the
 * control's window to the command line or the view. eventFilter first drops what does not concern
 * it, then handles undo and redo, then Escape at the command line, and leaves the rest to
 * routeKey, which moves the focus and resends the key. The resent key passes through this same
 * filter and is let through, because its target is then the view or the command line itself.
 */
#include "cadeditor/panels/TypingRouter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "cadeditor/panels/CommandLinePanel.h"
#include "cadeditor/view/CadView.h"

namespace cad {

namespace {

QString undoOrRedo(const QKeyEvent* key) {
    if (key->matches(QKeySequence::Undo))
        return QStringLiteral("Undo");
    // Ctrl+Y is tested by hand because the platform's own Redo keys may not include it. The
    // modifiers must equal Ctrl, so Ctrl+Shift+Y does not count.
    if (key->matches(QKeySequence::Redo) ||
        (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier))
        return QStringLiteral("Redo");
    return {};
}

// What the command line takes from a key pressed elsewhere.
bool isTyping(const QKeyEvent* key) {
    // These come before the text test because what they type is a control character, which isPrint
    // would turn down.
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Backspace:
            return true;
        default:
            break;
    }
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

bool isEditingText(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    // A spin box holds the focus itself on behalf of its inner line edit, so the QLineEdit test
    // does not catch it.
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    return false;
}

TypingRouter::TypingRouter(QWidget& editor, CadView& view, CommandLinePanel& commandLine,
                           QObject* parent)
    : QObject(parent), m_editor(editor), m_view(view), m_commandLine(commandLine) {
    qApp->installEventFilter(this);
}

bool TypingRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys go to the focus widget first (to the window when none has it); what they bubble up
    // to afterwards was seen already.
    const QWidget* focus = QApplication::focusWidget();
    if (!widget || (focus ? widget != focus : !widget->isWindow()) || !m_editor.isVisible() ||
        widget->window() != m_editor.window() || widget == &m_view ||
        qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The command line is a QLineEdit too, so it is told apart before isEditingText would let its
    // keys pass unhandled.
    const bool atCommandLine = widget == m_commandLine.lineEdit();
    if (!atCommandLine && isEditingText(widget))
        return false;
    const QString editing = undoOrRedo(key);
    if (event->type() == QEvent::ShortcutOverride) {
        // The line's own undo would take back typed letters: the host's shortcut goes first.
        if (atCommandLine && !editing.isEmpty()) {
            event->ignore();
            return true;
        }
        return false;
    }
    if (!editing.isEmpty()) {
        emit commandRequested(editing);
        return true;
    }
    if (atCommandLine) {
        if (key->key() != Qt::Key_Escape)
            return false;
        m_commandLine.lineEdit()->clear();
        emit cancelRequested();
        return true;
    }
    return routeKey(key);
}

bool TypingRouter::routeKey(QKeyEvent* key) {
    if (!isTyping(key))
        return false;
    QLineEdit* line = m_commandLine.lineEdit();
    const bool toCommandLine = line->isVisible() && line->isEnabled();
    QWidget* target = toCommandLine ? static_cast<QWidget*>(line) : &m_view;
    // Moving the focus first lets the keys that follow go straight to the target.
    target->setFocus(Qt::OtherFocusReason);
    if (toCommandLine && key->key() == Qt::Key_Escape) {
        line->clear();
        emit cancelRequested();
        return true;
    }
    // The target gets a copy and the filter returns true, so the widget that had the focus does
    // not act on the key as well: Space over a button types a space and does not press it.
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                   ushort(key->count()));
    QCoreApplication::sendEvent(target, &copy);
    return true;
}

}  // namespace cad
