/*
 * Asks for two points in turn, with m_first telling which answer has come. A flat second point
 * leaves m_first and the request standing, so another can be given.
 */
#include "cadeditor/tools/CornersTool.h"

#include "cadeditor/tools/Preview.h"

namespace cad {

CornersTool::CornersTool(QString name, Prompts prompts)
    : InteractiveTool(std::move(name)), m_prompts(std::move(prompts)) {}

void CornersTool::begin() {
    ask({m_prompts.first});
}

void CornersTool::onPoint(Point2 p, const TypedPoint*) {
    if (!m_first) {
        m_first = p;
        Request r{m_prompts.second};
        r.base = p;
        ask(r);
        return;
    }
    // The comparison is exact: (0,0) to (5,0) is flat, (0,0) to (5,0.001) is not.
    if (p.x == m_first->x || p.y == m_first->y) {
        tell(m_prompts.flat);
        return;
    }
    corners(*m_first, p);
}

void CornersTool::drawPreview(Preview& preview) {
    if (m_first && cursor()) {
        const Point2 a = *m_first, c = *cursor();
        preview.polygon({a, {c.x, a.y}, c, {a.x, c.y}}, true);
    }
}

}  // namespace cad
