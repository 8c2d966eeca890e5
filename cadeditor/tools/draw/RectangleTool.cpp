#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// A closed four-sided polyline from two opposite corners.
class RectangleTool : public InteractiveTool {
public:
    RectangleTool() : InteractiveTool(QStringLiteral("Rectangle")) {}

private:
    void begin() override { ask({QStringLiteral("첫 번째 구석점 지정")}); }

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
        addEntity(rectangle(*m_first, p), QStringLiteral("직사각형"));
        done();
    }

    std::unique_ptr<PolylineEntity> rectangle(Point2 a, Point2 c) {
        auto e = makeEntity<PolylineEntity>();
        e->vertices = {{a}, {{c.x, a.y}}, {c}, {{a.x, c.y}}};
        e->closed = true;
        return e;
    }

    void drawPreview(Preview& preview) override {
        if (m_first && cursor())
            preview.entity(*rectangle(*m_first, *cursor()));
    }

    std::optional<Point2> m_first;
};

}  // namespace

std::unique_ptr<Tool> makeRectangleTool() {
    return std::make_unique<RectangleTool>();
}

}  // namespace cad
