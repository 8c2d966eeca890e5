#include <QMouseEvent>

#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"
#include "cadeditor/view/CadView.h"

namespace cad {

namespace {

// Drops the points of a stroke that lie within tolerance of the line through their
// neighbours (Douglas-Peucker), so a stroke keeps its shape with few vertices.
void simplify(const std::vector<Point2>& in, size_t first, size_t last, double tolerance,
              std::vector<bool>& keep) {
    if (last <= first + 1)
        return;
    const Point2 a = in[first], b = in[last];
    const double len = distance(a, b);
    double worst = -1;
    size_t index = first;
    for (size_t i = first + 1; i < last; ++i) {
        const Point2 p = in[i];
        const double d = len > 0
                             ? std::abs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len
                             : distance(a, p);
        if (d > worst) {
            worst = d;
            index = i;
        }
    }
    if (worst > tolerance) {
        keep[index] = true;
        simplify(in, first, index, tolerance, keep);
        simplify(in, index, last, tolerance, keep);
    }
}

// Freehand strokes: each drag with the left button becomes one polyline.
class PenTool : public InteractiveTool {
public:
    PenTool() : InteractiveTool(QStringLiteral("Pen")) {}

    bool mousePress(ToolContext& context, QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return InteractiveTool::mousePress(context, event);
        m_stroke = {toWorld(context, event)};
        return true;
    }

    bool mouseMove(ToolContext& context, QMouseEvent* event) override {
        InteractiveTool::mouseMove(context, event);
        if (m_stroke.empty() || !(event->buttons() & Qt::LeftButton))
            return true;
        const Point2 p = toWorld(context, event);
        if (distance(p, m_stroke.back()) * context.view.viewTransform().scale() >= 2.0)
            m_stroke.push_back(p);
        return true;
    }

    bool mouseRelease(ToolContext& context, QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || m_stroke.empty())
            return InteractiveTool::mouseRelease(context, event);
        const Point2 last = toWorld(context, event);
        if (!(last == m_stroke.back()))
            m_stroke.push_back(last);
        finishStroke(0.5 / context.view.viewTransform().scale());
        return true;
    }

private:
    void begin() override {
        Request r{QStringLiteral("끌어서 자유선 그리기 (Enter로 마침)")};
        ask(r);
    }

    static Point2 toWorld(ToolContext& context, QMouseEvent* event) {
        return context.view.viewTransform().toWorld(event->position());
    }

    void finishStroke(double tolerance) {
        std::vector<Point2> stroke = std::move(m_stroke);
        m_stroke.clear();
        if (stroke.size() < 2)
            return;
        std::vector<bool> keep(stroke.size(), false);
        keep.front() = keep.back() = true;
        simplify(stroke, 0, stroke.size() - 1, tolerance, keep);
        auto e = makeEntity<PolylineEntity>();
        for (size_t i = 0; i < stroke.size(); ++i)
            if (keep[i])
                e->vertices.push_back({stroke[i], 0.0});
        addEntity(std::move(e), QStringLiteral("자유선"));
    }

    void drawPreview(Preview& preview) override {
        if (m_stroke.size() >= 2)
            preview.polygon(m_stroke, false);
    }

    std::vector<Point2> m_stroke;
};

}  // namespace

std::unique_ptr<Tool> makePenTool() {
    return std::make_unique<PenTool>();
}

}  // namespace cad
