#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QString>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QUndoStack;
class QWidget;

namespace cad {

class CadView;
class Document;
class Selection;
struct SnapSettings;

// What the tools remember from one use to the next, as the member last set it.
struct ToolSettings {
    double filletRadius = 0.0;
    QString hatchPattern = QStringLiteral("ANSI31");
    double hatchScale = 1.0;
    double textHeight = 2.5;
    double dimensionScale = 1.0;
};

using ResultAttributes = std::vector<std::pair<QString, QString>>;

// What a tool works with: the view (coordinates, picking, repaint), the drawing, the
// selection, the undo stack for its changes, the snaps, a prompt line and the history of
// the command line for the member, the host's report of results, and a file dialog.
struct ToolContext {
    CadView& view;
    Document& document;
    Selection& selection;
    QUndoStack& undoStack;
    SnapSettings& snaps;
    ToolSettings& settings;
    std::function<void(const QString&)> prompt;
    std::function<void(const QString&)> message;
    // A measurement for the host: the command word and what it measured.
    std::function<void(const QString& command, const ResultAttributes&)> result;
    // A file to read (a picture), empty when the member cancels.
    std::function<QString(const QString& title, const QString& filter)> openFile;
    // Where a tool's dialogs open.
    QWidget* dialogParent = nullptr;
    // Called by a tool that finished outside an event the manager handed it (a dialog closed).
    std::function<void()> finishedLater;

    void say(const QString& text) const {
        if (prompt)
            prompt(text);
    }
    void tell(const QString& text) const {
        if (message)
            message(text);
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
