#pragma once

#include <functional>

#include <QString>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QUndoStack;

namespace cad {

class CadView;
class Document;
class Selection;
struct SnapSettings;

// What a tool works with: the view (coordinates, picking, repaint), the drawing, the
// selection, the undo stack for its changes, the snaps and a prompt line for the member.
struct ToolContext {
    CadView& view;
    Document& document;
    Selection& selection;
    QUndoStack& undoStack;
    SnapSettings& snaps;
    std::function<void(const QString&)> prompt;

    void say(const QString& text) const {
        if (prompt)
            prompt(text);
    }
};

// An interaction with the view. The view hands mouse and key events to the active tool first;
// an event the tool does not take goes to the view's own navigation.
class Tool {
public:
    virtual ~Tool() = default;
    virtual QString name() const = 0;
    virtual void start(ToolContext&) {}
    virtual bool mousePress(ToolContext&, QMouseEvent*) { return false; }
    virtual bool mouseMove(ToolContext&, QMouseEvent*) { return false; }
    virtual bool mouseRelease(ToolContext&, QMouseEvent*) { return false; }
    virtual bool keyPress(ToolContext&, QKeyEvent*) { return false; }
    // Text typed at the command line while this tool runs (points, options).
    virtual bool input(ToolContext&, const QString&) { return false; }
    virtual void paintOverlay(ToolContext&, QPainter&) {}
    virtual void cancel(ToolContext&) {}
    virtual bool finished() const { return false; }
};

}  // namespace cad
