#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <QPoint>

#include "cadeditor/document/Document.h"
#include "cadeditor/document/LinetypeScale.h"
#include "cadeditor/tools/PointInput.h"
#include "cadeditor/tools/Snapper.h"
#include "cadeditor/tools/Tool.h"

class QDialog;
class QUndoCommand;

namespace cad {

class DrawingEdit;
class Preview;
class SelectTool;

// A command that asks the member for what it needs one step at a time, as CAD programs do:
// a prompt names what to give next (a point, a number, an object, a selection or an option),
// and the answer comes from the mouse (with the object snaps, marked while hovering) or from
// the keyboard (typed coordinates, numbers, option letters). Enter or a right click accepts
// the default or ends the command, Escape cancels it.
class InteractiveTool : public Tool {
public:
    QString name() const override { return m_name; }
    void start(ToolContext& context) final;
    bool mousePress(ToolContext& context, QMouseEvent* event) override;
    bool mouseMove(ToolContext& context, QMouseEvent* event) override;
    bool mouseRelease(ToolContext& context, QMouseEvent* event) override;
    bool keyPress(ToolContext& context, QKeyEvent* event) override;
    bool input(ToolContext& context, const QString& text) override;
    void paintOverlay(ToolContext& context, QPainter& painter) override;
    void cancel(ToolContext& context) override;
    bool finished() const override { return m_finished; }

    // What the prompt asks for now, for tests and the dynamic input near the cursor.
    QString prompt() const;

protected:
    explicit InteractiveTool(QString name);
    ~InteractiveTool() override;

    enum Accept {
        AcceptPoint = 1,
        AcceptNumber = 2,
        AcceptEntity = 4,
        AcceptSelection = 8,
        AcceptText = 16,
    };
    struct Keyword {
        QString key;    // what to type: "U"
        QString label;  // how the prompt shows it: "명령취소"
    };
    struct Request {
        Request(QString text = {}, int accepted = AcceptPoint)  // NOLINT: {prompt} reads well
            : prompt(std::move(text)), accept(accepted) {}
        QString prompt;
        int accept = AcceptPoint;
        std::vector<Keyword> keywords;
        // Rubber band, "@" input, ortho and perpendicular snaps start here.
        std::optional<Point2> base;
        // Which entities an object pick takes; all when unset.
        std::function<bool(const Entity&)> pickable;
        QString pickHint;  // said when the picked object is not one of them
    };

    void ask(Request request);
    void done();  // the command has finished
    ToolContext& context() { return *m_context; }
    const ToolContext& context() const { return *m_context; }
    Document& document();
    const Document& document() const;
    const Request& request() const { return m_request; }
    // The point under the mouse as a pick would take it (snapped, ortho), when known.
    std::optional<Point2> cursor() const { return m_cursor; }
    void tell(const QString& text);
    // Closes a dialog the tool opened (null when it is gone) without its answer reaching the
    // tool any more.
    static void closeQuietly(QDialog* dialog);
    // Pushes the edit as one undoable step; false when it changed nothing.
    bool commit(DrawingEdit& edit, const QString& text);
    // A new entity of the kind on the current layer, with the drawing's line type scale for
    // new entities ($CELTSCALE) and, for a polyline, its pattern running on round the vertices
    // when $PLINEGEN says so; and adding one as its own step.
    template <typename T>
    std::unique_ptr<T> makeEntity() {
        auto e = std::make_unique<T>();
        e->layer = document().currentLayer();
        setEntityLinetypeScale(*e, document().lines.newEntityScale);
        if constexpr (std::is_same_v<T, PolylineEntity>)
            if (document().lines.newPolylinesContinuous)
                e->otherFlags |= 128;
        return e;
    }
    uint32_t addEntity(std::unique_ptr<Entity> entity, const QString& text);
    // Asks for objects unless some were selected before the command.
    void askObjects(const QString& prompt = QStringLiteral("객체 선택"));
    void repaint();
    // The selection before the command, or what the member selects for it.
    std::vector<uint32_t> preselected() const { return m_preselected; }

    virtual void begin() = 0;
    virtual void onPoint(Point2 point, const TypedPoint* typed);
    virtual void onNumber(double value);
    virtual void onKeyword(const QString& key);
    virtual void onEnter() { done(); }
    virtual void onEntity(const Entity& entity, Point2 at);
    virtual void onSelection(const std::vector<uint32_t>& ids);
    virtual void onText(const QString& text);
    virtual void drawPreview(Preview&) {}
    virtual void onCancel() {}

private:
    Point2 pickPoint(QPoint screen);
    void answerEnter();
    bool answerTyped(const QString& text);
    void drawSnapMarker(QPainter& painter) const;
    void drawDistanceTip(QPainter& painter) const;

    QString m_name;
    ToolContext* m_context = nullptr;
    Request m_request;
    bool m_finished = false;
    std::optional<Point2> m_cursor;
    std::optional<SnapHit> m_snap;
    uint32_t m_hover = 0;
    std::vector<uint32_t> m_preselected;
    std::unique_ptr<SelectTool> m_picker;
};

}  // namespace cad
