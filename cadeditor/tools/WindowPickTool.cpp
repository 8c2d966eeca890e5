#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// Two opposite corners of a window on the drawing, handed on when the second is picked.
class WindowPickTool : public InteractiveTool {
public:
    explicit WindowPickTool(std::function<void(const Box&)> picked)
        : InteractiveTool(QStringLiteral("PrintWindow")), m_picked(std::move(picked)) {}

private:
    void begin() override { ask({QStringLiteral("인쇄할 창의 첫 번째 구석점 지정")}); }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (!m_first) {
            m_first = p;
            Request r{QStringLiteral("다른 구석점 지정")};
            r.base = p;
            ask(r);
            return;
        }
        if (p.x == m_first->x || p.y == m_first->y) {
            tell(QStringLiteral("두 구석점의 X와 Y가 모두 달라야 합니다"));
            return;
        }
        const Box window{std::min(p.x, m_first->x), std::min(p.y, m_first->y),
                         std::max(p.x, m_first->x), std::max(p.y, m_first->y)};
        done();
        m_picked(window);
    }

    void drawPreview(Preview& preview) override {
        if (m_first && cursor())
            preview.polygon(
                {*m_first, {cursor()->x, m_first->y}, *cursor(), {m_first->x, cursor()->y}}, true);
    }

    std::function<void(const Box&)> m_picked;
    std::optional<Point2> m_first;
};

}  // namespace

std::unique_ptr<Tool> makeWindowPickTool(std::function<void(const Box&)> picked) {
    return std::make_unique<WindowPickTool>(std::move(picked));
}

}  // namespace cad
