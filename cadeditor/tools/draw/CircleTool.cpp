#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// A circle from its centre and its radius (or diameter), typed or picked.
class CircleTool : public InteractiveTool {
public:
    CircleTool() : InteractiveTool(QStringLiteral("Circle")) {}

private:
    void begin() override { ask({QStringLiteral("원의 중심점 지정")}); }

    void askSize() {
        Request r{
            m_diameter ? QStringLiteral("원의 지름 지정") : QStringLiteral("원의 반지름 지정"),
            AcceptPoint | AcceptNumber};
        if (!m_diameter)
            r.keywords.push_back({QStringLiteral("D"), QStringLiteral("지름")});
        r.base = m_center;
        ask(r);
    }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (!m_center) {
            m_center = p;
            askSize();
            return;
        }
        onNumber(distance(*m_center, p));
    }

    void onNumber(double value) override {
        const double radius = m_diameter ? value / 2 : value;
        if (!(radius > 0)) {
            tell(QStringLiteral("반지름은 0보다 커야 합니다"));
            return;
        }
        addEntity(circle(radius), QStringLiteral("원"));
        done();
    }

    void onKeyword(const QString&) override {
        m_diameter = true;
        askSize();
    }

    std::unique_ptr<CircleEntity> circle(double radius) {
        auto e = makeEntity<CircleEntity>();
        e->center = *m_center;
        e->radius = radius;
        return e;
    }

    void drawPreview(Preview& preview) override {
        if (!m_center || !cursor())
            return;
        const double d = distance(*m_center, *cursor()) / (m_diameter ? 2 : 1);
        if (d > 0)
            preview.entity(*circle(d));
        preview.rubberBand(*m_center, *cursor());
    }

    std::optional<Point2> m_center;
    bool m_diameter = false;
};

}  // namespace

std::unique_ptr<Tool> makeCircleTool() {
    return std::make_unique<CircleTool>();
}

}  // namespace cad
