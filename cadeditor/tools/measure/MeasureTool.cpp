#include <cmath>

#include "cadeditor/geometry/Measures.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

QString toolName(MeasureKind kind) {
    switch (kind) {
        case MeasureKind::Distance:
            return QStringLiteral("Distance");
        case MeasureKind::Area:
            return QStringLiteral("Area");
        case MeasureKind::Length:
            return QStringLiteral("PolylineLength");
    }
    return {};
}

// Full precision for the host; what the member reads is rounded.
QString exact(double value) {
    return QString::number(value, 'g', 15);
}

// Distance between two points, area of picked points or of a closed object, and the length
// of a polyline (or any curve): shown at the command line and reported to the host.
class MeasureTool : public InteractiveTool {
public:
    explicit MeasureTool(MeasureKind kind) : InteractiveTool(toolName(kind)), m_kind(kind) {}

private:
    void begin() override {
        switch (m_kind) {
            case MeasureKind::Distance:
                ask({QStringLiteral("첫 번째 점 지정")});
                break;
            case MeasureKind::Area: {
                Request r{QStringLiteral("첫 번째 구석점 지정")};
                r.keywords.push_back({QStringLiteral("O"), QStringLiteral("객체")});
                ask(r);
                break;
            }
            case MeasureKind::Length:
                askCurve();
                break;
        }
    }

    void askCurve() {
        Request r{m_kind == MeasureKind::Area ? QStringLiteral("닫힌 객체 선택")
                                              : QStringLiteral("폴리선 선택"),
                  AcceptEntity};
        if (m_kind == MeasureKind::Area) {
            r.pickable = [](const Entity& e) { return entityArea(e).has_value(); };
            r.pickHint = QStringLiteral("원, 닫힌 폴리선, 타원, 해치처럼 닫힌 객체를 고르십시오");
        } else {
            r.pickable = [](const Entity& e) { return entityLength(e).has_value(); };
            r.pickHint = QStringLiteral("폴리선, 선, 호, 원, 스플라인을 고르십시오");
        }
        ask(r);
    }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (m_kind == MeasureKind::Distance && !m_points.empty()) {
            const Point2 a = m_points.front();
            const double d = distance(a, p), dx = p.x - a.x, dy = p.y - a.y;
            double angle = std::atan2(dy, dx) * 180.0 / kPi;
            if (angle < 0)
                angle += 360.0;
            tell(
                QStringLiteral("거리 = %1, XY 평면에서의 각도 = %2, X증분 = %3, Y증분 = %4")
                    .arg(formatNumber(d), formatNumber(angle), formatNumber(dx), formatNumber(dy)));
            report({{QStringLiteral("Result"), exact(d)},
                    {QStringLiteral("DeltaX"), exact(dx)},
                    {QStringLiteral("DeltaY"), exact(dy)},
                    {QStringLiteral("Angle"), exact(angle)}});
            done();
            return;
        }
        m_points.push_back(p);
        Request r{m_kind == MeasureKind::Distance ? QStringLiteral("두 번째 점 지정")
                  : m_points.size() < 3           ? QStringLiteral("다음 점 지정")
                                        : QStringLiteral("다음 점 지정 또는 Enter로 합계")};
        r.base = p;
        ask(r);
    }

    void onKeyword(const QString&) override { askCurve(); }

    void onEntity(const Entity& e, Point2) override {
        if (m_kind == MeasureKind::Area) {
            const double area = *entityArea(e);
            const std::optional<double> perimeter = entityLength(e);
            reportArea(area, perimeter);
        } else {
            const double length = *entityLength(e);
            tell(QStringLiteral("길이 = %1").arg(formatNumber(length)));
            report({{QStringLiteral("Result"), exact(length)}});
        }
        done();
    }

    void onEnter() override {
        if (m_kind == MeasureKind::Area && m_points.size() >= 3)
            reportArea(polygonArea(m_points), polygonPerimeter(m_points));
        else if (m_kind == MeasureKind::Area && !m_points.empty())
            tell(QStringLiteral("면적을 재려면 세 점 이상이 필요합니다"));
        done();
    }

    void reportArea(double area, std::optional<double> perimeter) {
        ResultAttributes attributes{{QStringLiteral("Result"), exact(area)}};
        QString text = QStringLiteral("면적 = %1").arg(formatNumber(area));
        if (perimeter) {
            text += QStringLiteral(", 둘레 = %1").arg(formatNumber(*perimeter));
            attributes.push_back({QStringLiteral("Perimeter"), exact(*perimeter)});
        }
        tell(text);
        report(attributes);
    }

    void report(const ResultAttributes& attributes) {
        if (context().result)
            context().result(name(), attributes);
    }

    void drawPreview(Preview& preview) override {
        if (m_points.empty() || !cursor())
            return;
        std::vector<Point2> shown = m_points;
        shown.push_back(*cursor());
        preview.polygon(shown, m_kind == MeasureKind::Area && shown.size() > 2);
    }

    MeasureKind m_kind;
    std::vector<Point2> m_points;
};

}  // namespace

std::unique_ptr<Tool> makeMeasureTool(MeasureKind kind) {
    return std::make_unique<MeasureTool>(kind);
}

}  // namespace cad
