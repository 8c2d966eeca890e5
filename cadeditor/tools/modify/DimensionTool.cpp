#include <cmath>

#include "cadeditor/document/Dimensions.h"
#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// Linear (horizontal or vertical, by where the dimension line goes), aligned and radius
// dimensions, stored as DXF dimensions with their pictures in blocks.
class DimensionTool : public InteractiveTool {
public:
    DimensionTool() : InteractiveTool(QStringLiteral("Dimension")) {}

private:
    enum class Mode { Linear, Aligned, Radius };
    enum class Orientation { Auto, Horizontal, Vertical };

    void begin() override { askFirst(); }

    void askFirst() {
        Request r{m_mode == Mode::Aligned
                      ? QStringLiteral("정렬 치수: 첫 번째 치수보조선 원점 지정")
                      : QStringLiteral("첫 번째 치수보조선 원점 지정")};
        if (m_mode == Mode::Linear)
            r.keywords = {{QStringLiteral("A"), QStringLiteral("정렬")},
                          {QStringLiteral("R"), QStringLiteral("반지름")}};
        ask(r);
    }

    void askLocation() {
        Request r{QStringLiteral("치수선 위치 지정")};
        if (m_mode == Mode::Linear)
            r.keywords = {{QStringLiteral("H"), QStringLiteral("수평")},
                          {QStringLiteral("V"), QStringLiteral("수직")}};
        ask(r);
    }

    void onKeyword(const QString& key) override {
        if (key == QLatin1String("A")) {
            m_mode = Mode::Aligned;
            askFirst();
        } else if (key == QLatin1String("R")) {
            m_mode = Mode::Radius;
            Request r{QStringLiteral("원 또는 호 선택"), AcceptEntity};
            r.pickable = [](const Entity& e) {
                return e.type() == EntityType::Circle || e.type() == EntityType::Arc;
            };
            r.pickHint = QStringLiteral("원이나 호를 고르십시오");
            ask(r);
        } else {
            m_orientation =
                key == QLatin1String("H") ? Orientation::Horizontal : Orientation::Vertical;
            askLocation();
        }
    }

    void onEntity(const Entity& e, Point2) override {
        if (const auto* c = entityCast<CircleEntity>(&e))
            m_circle = {c->center, c->radius};
        else if (const auto* a = entityCast<ArcEntity>(&e))
            m_circle = {a->center, a->radius};
        askLocation();
    }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (m_mode != Mode::Radius && !m_first) {
            m_first = p;
            Request r{QStringLiteral("두 번째 치수보조선 원점 지정")};
            r.base = p;
            ask(r);
            return;
        }
        if (m_mode != Mode::Radius && !m_second) {
            if (p == *m_first) {
                tell(QStringLiteral("첫 번째 점과 다른 점을 지정하십시오"));
                return;
            }
            m_second = p;
            askLocation();
            return;
        }
        if (m_mode == Mode::Radius && !m_circle)
            return;
        std::optional<DimensionEntity> d = dimensionAt(p);
        if (!d) {
            tell(QStringLiteral("이 방향으로는 두 점 사이의 거리가 0입니다"));
            return;
        }
        DrawingEdit edit(document());
        auto dimension = std::make_unique<DimensionEntity>(*d);
        dimension->layer = document().currentLayer();
        dimension->block = edit.addBlock(dimensionBlock(edit.unusedBlockName(QStringLiteral("*D")),
                                                        dimensionPicture(*d, style())));
        edit.add(std::move(dimension));
        commit(edit, QStringLiteral("치수"));
        tell(QStringLiteral("치수 = %1").arg(measurementText(*d)));
        done();
    }

    DimensionStyle style() const {
        DimensionStyle s;
        s.scale = context().settings.dimensionScale;
        return s;
    }

    std::optional<DimensionEntity> dimensionAt(Point2 location) const {
        if (m_mode == Mode::Radius)
            return radiusDimension(m_circle->first, m_circle->second, location);
        if (m_mode == Mode::Aligned)
            return alignedDimension(*m_first, *m_second, location);
        const Point2 a = *m_first, b = *m_second;
        bool horizontal = m_orientation == Orientation::Horizontal;
        if (m_orientation == Orientation::Auto) {
            // Beyond the points above or below: horizontal; to the left or right: vertical.
            const Point2 mid = (a + b) * 0.5;
            const double outX = std::abs(location.x - mid.x) - std::abs(b.x - a.x) / 2;
            const double outY = std::abs(location.y - mid.y) - std::abs(b.y - a.y) / 2;
            horizontal = outY >= outX;
        }
        DimensionEntity d = linearDimension(a, b, location, horizontal ? 0.0 : 90.0);
        if (dimensionMeasurement(d) <= 0)
            return std::nullopt;
        return d;
    }

    void drawPreview(Preview& preview) override {
        if (!cursor())
            return;
        const bool locating = m_mode == Mode::Radius ? m_circle.has_value() : m_second.has_value();
        if (!locating) {
            if (m_first)
                preview.rubberBand(*m_first, *cursor());
            return;
        }
        const std::optional<DimensionEntity> d = dimensionAt(*cursor());
        if (!d)
            return;
        for (const auto& e : dimensionPicture(*d, style())) {
            e->layer = document().currentLayer();
            e->color = EntityColor();
            preview.entity(*e);
        }
    }

    Mode m_mode = Mode::Linear;
    Orientation m_orientation = Orientation::Auto;
    std::optional<Point2> m_first, m_second;
    std::optional<std::pair<Point2, double>> m_circle;
};

}  // namespace

std::unique_ptr<Tool> makeDimensionTool() {
    return std::make_unique<DimensionTool>();
}

}  // namespace cad
