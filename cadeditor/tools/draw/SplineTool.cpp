#include "cadeditor/geometry/SplineFit.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// A smooth curve through the picked points.
class SplineTool : public InteractiveTool {
public:
    SplineTool() : InteractiveTool(QStringLiteral("Spline")) {}

private:
    void begin() override { ask({QStringLiteral("첫 번째 맞춤점 지정")}); }

    void askNext() {
        Request r{m_points.size() < 2 ? QStringLiteral("다음 점 지정")
                                      : QStringLiteral("다음 점 지정 또는 Enter로 마침")};
        r.keywords.push_back({QStringLiteral("U"), QStringLiteral("명령취소")});
        r.base = m_points.back();
        ask(r);
    }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (!m_points.empty() && p == m_points.back()) {
            tell(QStringLiteral("앞의 점과 다른 점을 지정하십시오"));
            return;
        }
        m_points.push_back(p);
        askNext();
    }

    void onKeyword(const QString&) override {
        m_points.pop_back();
        if (m_points.empty())
            begin();
        else
            askNext();
    }

    void onEnter() override {
        if (m_points.size() >= 2) {
            auto e = std::make_unique<SplineEntity>(splineThrough(m_points));
            e->layer = document().currentLayer();
            addEntity(std::move(e), QStringLiteral("스플라인"));
        }
        done();
    }

    void drawPreview(Preview& preview) override {
        if (m_points.empty() || !cursor() || *cursor() == m_points.back())
            return;
        std::vector<Point2> shown = m_points;
        shown.push_back(*cursor());
        SplineEntity spline = splineThrough(shown);
        spline.layer = document().currentLayer();
        preview.entity(spline);
    }

    std::vector<Point2> m_points;
};

}  // namespace

std::unique_ptr<Tool> makeSplineTool() {
    return std::make_unique<SplineTool>();
}

}  // namespace cad
