#pragma once

// The drawing's entity kinds. Entities are plain records with public data; painting, bounds,
// reading and writing dispatch on type() so each of those stays in one place.

#include <cstdint>
#include <memory>
#include <vector>

#include <QPainterPath>
#include <QString>

#include "cadeditor/document/EntityColor.h"
#include "cadeditor/document/Geometry.h"

namespace cad {

enum class EntityType : uint8_t {
    Line,
    Point,
    Circle,
    Arc,
    Ellipse,
    Polyline,
    Spline,
    Text,
    MText,
    Hatch,
    Solid,
    Insert,
    Dimension,
    Image,
    Viewport,
};

const char* entityTypeName(EntityType type);  // the DXF name: "LINE", "LWPOLYLINE", ...

class Entity {
public:
    static constexpr int16_t kLineweightByLayer = -1;
    static constexpr int16_t kLineweightByBlock = -2;
    static constexpr int16_t kLineweightDefault = -3;
    static constexpr int32_t kLinetypeByLayer = -1;
    static constexpr int32_t kLinetypeByBlock = -2;

    explicit Entity(EntityType type) : m_type(type) {}
    virtual ~Entity() = default;
    virtual std::unique_ptr<Entity> clone() const = 0;

    EntityType type() const { return m_type; }

    uint32_t id = 0;                      // draw order inside its container; unique in the document
    int32_t layer = 0;                    // index into the document's layers
    int32_t linetype = kLinetypeByLayer;  // index into the document's line types, or By*
    EntityColor color;
    int16_t lineweight = kLineweightByLayer;  // 1/100 mm, or By*/default

private:
    EntityType m_type;  // here, in the padding after the line weight

public:
    CompactBox bounds;  // world bounds, kept current by the document

protected:
    Entity(const Entity&) = default;
};

// What one entity gives another that takes its place: id, layer, line type, colour, weight.
inline void copyProperties(Entity& to, const Entity& from) {
    to.id = from.id;
    to.layer = from.layer;
    to.linetype = from.linetype;
    to.color = from.color;
    to.lineweight = from.lineweight;
}

template <typename Derived, EntityType kType>
class EntityOf : public Entity {
public:
    static constexpr EntityType kEntityType = kType;
    EntityOf() : Entity(kType) {}
    std::unique_ptr<Entity> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

struct LineEntity : EntityOf<LineEntity, EntityType::Line> {
    Point2 start, end;
};

struct PointEntity : EntityOf<PointEntity, EntityType::Point> {
    Point2 position;
};

struct CircleEntity : EntityOf<CircleEntity, EntityType::Circle> {
    Point2 center;
    double radius = 0.0;
};

struct ArcEntity : EntityOf<ArcEntity, EntityType::Arc> {
    Point2 center;
    double radius = 0.0;
    double startAngle = 0.0;  // degrees, counter-clockwise from +x
    double endAngle = 0.0;
};

struct EllipseEntity : EntityOf<EllipseEntity, EntityType::Ellipse> {
    Point2 center;
    Point2 majorAxis;  // end of the major axis relative to the centre
    double ratio = 1.0;
    double startParam = 0.0;  // radians; 0..2pi is the full ellipse
    double endParam = 2 * kPi;
};

struct PolylineVertex {
    Point2 p;
    double bulge = 0.0;
};

struct PolylineEntity : EntityOf<PolylineEntity, EntityType::Polyline> {
    std::vector<PolylineVertex> vertices;
    // Start and end width of each vertex's segment, only when the polyline has its own widths
    // (most have none, and the vector costs nothing then).
    std::vector<std::pair<double, double>> widths;
    bool closed = false;
    bool lightweight = true;  // LWPOLYLINE, otherwise a 2D POLYLINE with VERTEX entities
    double constantWidth = 0.0;

    double startWidth(size_t i) const { return widths.empty() ? constantWidth : widths[i].first; }
    double endWidth(size_t i) const { return widths.empty() ? constantWidth : widths[i].second; }
    void setWidths(size_t i, double start, double end) {
        if (widths.size() < vertices.size())
            widths.resize(vertices.size(), {constantWidth, constantWidth});
        widths[i] = {start, end};
    }
};

struct SplineEntity : EntityOf<SplineEntity, EntityType::Spline> {
    int degree = 3;
    int flags = 0;  // DXF 70: 1 closed, 2 periodic, 4 rational, 8 planar
    std::vector<double> knots;
    std::vector<Point2> controlPoints;
    std::vector<double> weights;
    std::vector<Point2> fitPoints;
};

struct TextEntity : EntityOf<TextEntity, EntityType::Text> {
    Point2 position;    // first alignment point
    Point2 alignPoint;  // second alignment point (used unless left/baseline)
    double height = 1.0;
    double rotation = 0.0;  // degrees
    double widthFactor = 1.0;
    double oblique = 0.0;
    int8_t hJustify = 0;  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
    int8_t vJustify = 0;  // 0 baseline, 1 bottom, 2 middle, 3 top
    int16_t generationFlags = 0;
    QString style;
    QString text;  // decoded (code page, %%-codes kept as given)
};

struct MTextEntity : EntityOf<MTextEntity, EntityType::MText> {
    Point2 position;
    double height = 1.0;
    double width = 0.0;  // reference rectangle width, 0 = no wrapping
    int attachment = 1;  // 1 top-left .. 9 bottom-right
    int drawingDirection = 1;
    int lineSpacingStyle = 1;
    double lineSpacingFactor = 1.0;
    double rotation = 0.0;  // degrees
    QString style;
    QString text;  // with its inline format codes
};

struct HatchEdge {
    enum Type : uint8_t { Line = 1, Arc = 2, EllipseArc = 3, Spline = 4, Polyline = 0 };
    Type type = Line;
    Point2 p1, p2;            // line start/end; arc or ellipse centre in p1, major end in p2
    double radius = 0.0;      // arc radius; ellipse minor/major ratio
    double startAngle = 0.0;  // degrees
    double endAngle = 0.0;
    bool ccw = true;
    std::vector<PolylineVertex> vertices;  // polyline loops
    bool closed = true;
    // spline edges
    int degree = 3;
    std::vector<double> knots;
    std::vector<Point2> controlPoints;
};

struct HatchLoop {
    std::vector<HatchEdge> edges;
};

struct HatchEntity : EntityOf<HatchEntity, EntityType::Hatch> {
    bool solid = true;
    QString pattern = "SOLID";
    double patternScale = 1.0;
    double patternAngle = 0.0;  // degrees
    Point2 origin;
    std::vector<HatchLoop> loops;
    mutable QPainterPath boundaryCache;  // world coordinates, built on first use
};

struct SolidEntity : EntityOf<SolidEntity, EntityType::Solid> {
    Point2 corners[4];  // in DXF order: 1, 2, 3, 4 (3 and 4 swapped against the outline)
    bool trace = false;
};

struct InsertEntity : EntityOf<InsertEntity, EntityType::Insert> {
    int32_t block = -1;  // index into the document's blocks
    Point2 position;
    double scaleX = 1.0, scaleY = 1.0;
    double rotation = 0.0;  // degrees
    int columns = 1, rows = 1;
    double columnSpacing = 0.0, rowSpacing = 0.0;
};

struct DimensionEntity : EntityOf<DimensionEntity, EntityType::Dimension> {
    int32_t block = -1;  // the anonymous block holding the dimension's picture
    int dimType = 0;     // DXF 70 (without the flag bits 32/64/128 kept in flags)
    int flags = 0;
    Point2 definitionPoint;  // 10
    Point2 textMidpoint;     // 11
    Point2 point13, point14, point15, point16;
    double angle = 0.0;         // 50, linear rotation
    double leaderLength = 0.0;  // 40
    int attachment = 5;
    QString text;
    QString style = "Standard";
};

struct ImageEntity : EntityOf<ImageEntity, EntityType::Image> {
    QString path;     // as referenced by the drawing
    Point2 position;  // lower-left corner
    Point2 u, v;      // one pixel's vectors along the bottom and the left side
    int pixelWidth = 0, pixelHeight = 0;
    int brightness = 50, contrast = 50, fade = 0;
};

// A window of a paper layout onto the model space.
struct ViewportEntity : EntityOf<ViewportEntity, EntityType::Viewport> {
    Point2 center;  // on the paper
    double width = 0.0, height = 0.0;
    Point2 viewCenter;        // the model point shown at the centre
    double viewHeight = 1.0;  // how much of the model its height shows
    int status = 1;
    int number = 2;  // 1 is the layout's own sheet, not a window

    bool showsModel() const { return number != 1 && width > 0 && height > 0 && viewHeight > 0; }
};

template <typename T>
T* entityCast(Entity* e) {
    return e && e->type() == T::kEntityType ? static_cast<T*>(e) : nullptr;
}
template <typename T>
const T* entityCast(const Entity* e) {
    return e && e->type() == T::kEntityType ? static_cast<const T*>(e) : nullptr;
}

using EntityList = std::vector<std::unique_ptr<Entity>>;

}  // namespace cad
