/*
 * Two tools that change what the view shows and add nothing to the drawing. The zoom window leaves
 * the asking to CornersTool, acts once when both corners are there, and is done. The pan tool
 * works on raw mouse events instead and allows one drag after another until it is ended. Its
 * press, move and release share m_dragging and m_from, and its ways out meet in finish().
 */
#include <QKeyEvent>
#include <QMouseEvent>

#include "cadeditor/tools/CornersTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"
#include "cadeditor/view/CadView.h"

namespace cad {

namespace {

// Zoom window: two opposite corners, picked or typed; the view then shows what lies between.
class ZoomWindowTool : public CornersTool {
public:
    ZoomWindowTool()
        : CornersTool(
              QStringLiteral("ZoomWindow"),
              {QStringLiteral("확대할 창의 첫 번째 구석 지정"), QStringLiteral("반대쪽 구석 지정"),
               QStringLiteral("창의 너비와 높이가 0보다 커야 합니다")}) {}

private:
    void corners(Point2 first, Point2 second) override {
        // The box grows around both points, so the corners may come in either order: (10, 5) and
        // (2, 8) give x from 2 to 10 and y from 5 to 8.
        Box window;
        window.add(first);
        window.add(second);
        context().view.zoomTo(window);
        done();
    }
};

// The pan tool: the drawing follows the mouse while the left button is held, until Escape,
// Enter or a right click ends it.
class PanTool : public Tool {
public:
    QString name() const override { return QStringLiteral("Pan"); }

    void start(ToolContext& context) override {
        context.say(QStringLiteral("끌어서 화면 이동 (Esc나 Enter로 끝내기)"));
        context.view.setCursor(Qt::OpenHandCursor);
    }
    bool mousePress(ToolContext& context, QMouseEvent* event) override {
        // A right click ends the tool even in the middle of a drag. Buttons other than right and
        // left are declined, which leaves them to the view's navigation.
        if (event->button() == Qt::RightButton) {
            finish(context);
            return true;
        }
        if (event->button() != Qt::LeftButton)
            return false;
        // Runs once per drag and before the first panBy, so it sees the view as it was before the
        // drag and not each small step of it.
        context.view.rememberView();
        m_dragging = true;
        m_from = event->position();
        context.view.setCursor(Qt::ClosedHandCursor);
        return true;
    }
    bool mouseMove(ToolContext& context, QMouseEvent* event) override {
        if (!m_dragging)
            return false;
        // Each move passes on only the step since the last event. With the mouse 10 and then 15
        // pixels from the press, the view is panned by 10 and then 5; without moving m_from along
        // it would get 10 and then 15.
        context.view.panBy(event->position() - m_from);
        m_from = event->position();
        return true;
    }
    // Letting go ends the drag but not the tool: the open hand returns and another press can start
    // the next drag.
    bool mouseRelease(ToolContext& context, QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !m_dragging)
            return false;
        m_dragging = false;
        context.view.setCursor(Qt::OpenHandCursor);
        return true;
    }
    bool keyPress(ToolContext& context, QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                finish(context);
                return true;
            default:
                return false;
        }
    }
    void cancel(ToolContext& context) override { finish(context); }
    bool finished() const override { return m_finished; }

private:
    // Undoes what start() set up, the cursor and the prompt. A second call returns at once, so a
    // cancel() after the tool has ended does not touch the cursor or the prompt again. m_finished
    // is not reset, so each run needs a new tool.
    void finish(ToolContext& context) {
        if (m_finished)
            return;
        m_finished = true;
        // The button may still be down here; with the flag cleared, later mouse moves no longer
        // pan.
        m_dragging = false;
        context.view.setCursor(Qt::CrossCursor);
        context.say(QString());
    }

    bool m_dragging = false;
    bool m_finished = false;
    QPointF m_from;
};

}  // namespace

std::unique_ptr<Tool> makeZoomWindowTool() {
    return std::make_unique<ZoomWindowTool>();
}

std::unique_ptr<Tool> makePanTool() {
    return std::make_unique<PanTool>();
}

}  // namespace cad
