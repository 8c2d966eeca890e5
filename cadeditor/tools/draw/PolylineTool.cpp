#include <cmath>

#include "cadeditor/geometry/Pieces.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// One lightweight polyline, vertex by vertex; in arc mode each segment is an arc that leaves
// the last vertex tangent to the segment before it.
class PolylineTool : public InteractiveTool {
public:
    PolylineTool() : InteractiveTool(QStringLiteral("Polyline")) {}

private:
    void begin() override { ask({QStringLiteral("시작점 지정")}); }

    void askNext() {
        Request r{m_arcs ? QStringLiteral("호의 끝점 지정") : QStringLiteral("다음 점 지정")};
        r.keywords.push_back(m_arcs ? Keyword{QStringLiteral("L"), QStringLiteral("선")}
                                    : Keyword{QStringLiteral("A"), QStringLiteral("호")});
        if (m_vertices.size() >= 2)
            r.keywords.push_back({QStringLiteral("C"), QStringLiteral("닫기")});
        if (m_vertices.size() >= 2)
            r.keywords.push_back({QStringLiteral("U"), QStringLiteral("명령취소")});
        r.base = m_vertices.back().p;
        ask(r);
    }

    // The direction the polyline leaves its last vertex in, for a tangent arc.
    Point2 tangent() const {
        const size_t n = m_vertices.size();
        if (n < 2)
            return {1, 0};
        return Piece::bulge(m_vertices[n - 2].p, m_vertices[n - 1].p, m_vertices[n - 2].bulge)
            .tangentAt(1.0);
    }

    double bulgeTo(Point2 p) const {
        if (!m_arcs)
            return 0.0;
        const Point2 t = tangent(), chord = p - m_vertices.back().p;
        double turn = std::atan2(t.x * chord.y - t.y * chord.x, t.x * chord.x + t.y * chord.y);
        turn = std::clamp(turn, -kPi + 1e-6, kPi - 1e-6);  // straight back has no tangent arc
        return std::tan(turn / 2);
    }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (!m_vertices.empty()) {
            if (p == m_vertices.back().p) {
                tell(QStringLiteral("앞의 점과 다른 점을 지정하십시오"));
                return;
            }
            m_vertices.back().bulge = bulgeTo(p);
        }
        m_vertices.push_back({p, 0.0});
        askNext();
    }

    void onKeyword(const QString& key) override {
        if (key == QLatin1String("A") || key == QLatin1String("L")) {
            m_arcs = key == QLatin1String("A");
            askNext();
        } else if (key == QLatin1String("U")) {
            m_vertices.pop_back();
            m_vertices.back().bulge = 0.0;
            askNext();
        } else if (key == QLatin1String("C")) {
            m_vertices.back().bulge = bulgeTo(m_vertices.front().p);
            finish(true);
        }
    }

    void onEnter() override {
        if (m_vertices.size() < 2) {
            done();
            return;
        }
        finish(false);
    }

    void finish(bool closed) {
        addEntity(polyline(m_vertices, closed), QStringLiteral("폴리선"));
        done();
    }

    std::unique_ptr<PolylineEntity> polyline(std::vector<PolylineVertex> vertices, bool closed) {
        auto e = makeEntity<PolylineEntity>();
        e->vertices = std::move(vertices);
        e->closed = closed;
        return e;
    }

    void drawPreview(Preview& preview) override {
        if (m_vertices.empty() || !cursor() || *cursor() == m_vertices.back().p)
            return;
        std::vector<PolylineVertex> shown = m_vertices;
        shown.back().bulge = bulgeTo(*cursor());
        shown.push_back({*cursor(), 0.0});
        preview.entity(*polyline(std::move(shown), false));
    }

    std::vector<PolylineVertex> m_vertices;
    bool m_arcs = false;
};

}  // namespace

std::unique_ptr<Tool> makePolylineTool() {
    return std::make_unique<PolylineTool>();
}

}  // namespace cad
