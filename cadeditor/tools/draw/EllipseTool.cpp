#include <cmath>

#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// An ellipse from its centre, the end of one axis and the length of the other half-axis.
class EllipseTool : public InteractiveTool {
public:
    EllipseTool() : InteractiveTool(QStringLiteral("Ellipse")) {}

private:
    void begin() override { ask({QStringLiteral("타원의 중심점 지정")}); }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (!m_center) {
            m_center = p;
            Request r{QStringLiteral("축의 끝점 지정")};
            r.base = p;
            ask(r);
            return;
        }
        if (!m_axisEnd) {
            if (p == *m_center) {
                tell(QStringLiteral("축의 끝점은 중심과 달라야 합니다"));
                return;
            }
            m_axisEnd = p;
            Request r{QStringLiteral("다른 축으로의 거리 지정"), AcceptPoint | AcceptNumber};
            r.base = m_center;
            ask(r);
            return;
        }
        onNumber(otherHalfAxis(p));
    }

    // The distance of a point from the first axis's line.
    double otherHalfAxis(Point2 p) const {
        const Point2 axis = *m_axisEnd - *m_center, d = p - *m_center;
        return std::abs(axis.x * d.y - axis.y * d.x) / std::hypot(axis.x, axis.y);
    }

    std::unique_ptr<EllipseEntity> ellipse(double other) {
        auto e = makeEntity<EllipseEntity>();
        e->center = *m_center;
        const Point2 axis = *m_axisEnd - *m_center;
        const double length = std::hypot(axis.x, axis.y);
        if (other <= length) {
            e->majorAxis = axis;
            e->ratio = other / length;
        } else {  // the second axis is the longer: it is the major one
            e->majorAxis = Point2{-axis.y, axis.x} * (other / length);
            e->ratio = length / other;
        }
        return e;
    }

    void onNumber(double value) override {
        if (!(value > 0)) {
            tell(QStringLiteral("축의 길이는 0보다 커야 합니다"));
            return;
        }
        addEntity(ellipse(value), QStringLiteral("타원"));
        done();
    }

    void drawPreview(Preview& preview) override {
        if (!cursor() || !m_center)
            return;
        preview.rubberBand(*m_center, *cursor());
        if (m_axisEnd) {
            const double other = otherHalfAxis(*cursor());
            if (other > 0)
                preview.entity(*ellipse(other));
        }
    }

    std::optional<Point2> m_center;
    std::optional<Point2> m_axisEnd;
};

}  // namespace

std::unique_ptr<Tool> makeEllipseTool() {
    return std::make_unique<EllipseTool>();
}

}  // namespace cad
