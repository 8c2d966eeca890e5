#include <cmath>

#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// The arc through three points: its start, a point on it, its end.
std::optional<ArcEntity> arcThrough(Point2 a, Point2 b, Point2 c) {
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double size = std::max({distance(a, b), distance(b, c), distance(a, c)});
    if (std::abs(d) <= 1e-12 * size * size)
        return std::nullopt;
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    ArcEntity arc;
    arc.center = {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                  (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
    arc.radius = distance(arc.center, a);
    auto angle = [&](Point2 p) {
        double deg = std::atan2(p.y - arc.center.y, p.x - arc.center.x) * 180.0 / kPi;
        return deg < 0 ? deg + 360.0 : deg;
    };
    // DXF arcs run counter-clockwise: a clockwise pick runs from the end to the start.
    const bool ccw = d > 0;
    arc.startAngle = angle(ccw ? a : c);
    arc.endAngle = angle(ccw ? c : a);
    return arc;
}

class ArcTool : public InteractiveTool {
public:
    ArcTool() : InteractiveTool(QStringLiteral("Arc")) {}

private:
    void begin() override { ask({QStringLiteral("호의 시작점 지정")}); }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (!m_points.empty() && p == m_points.back()) {
            tell(QStringLiteral("앞의 점과 다른 점을 지정하십시오"));
            return;
        }
        if (m_points.size() < 2) {
            m_points.push_back(p);
            Request r{m_points.size() == 1 ? QStringLiteral("호의 두 번째 점 지정")
                                           : QStringLiteral("호의 끝점 지정")};
            r.base = p;
            ask(r);
            return;
        }
        const auto arc = arcThrough(m_points[0], m_points[1], p);
        if (!arc) {
            tell(QStringLiteral("세 점이 한 직선 위에 있어 호를 만들 수 없습니다"));
            return;
        }
        auto e = makeEntity<ArcEntity>();
        e->center = arc->center;
        e->radius = arc->radius;
        e->startAngle = arc->startAngle;
        e->endAngle = arc->endAngle;
        addEntity(std::move(e), QStringLiteral("호"));
        done();
    }

    void drawPreview(Preview& preview) override {
        if (!cursor() || m_points.empty())
            return;
        if (m_points.size() == 1) {
            preview.rubberBand(m_points[0], *cursor());
            return;
        }
        if (auto arc = arcThrough(m_points[0], m_points[1], *cursor())) {
            arc->layer = document().currentLayer();
            preview.entity(*arc);
        }
    }

    std::vector<Point2> m_points;
};

}  // namespace

std::unique_ptr<Tool> makeArcTool() {
    return std::make_unique<ArcTool>();
}

}  // namespace cad
