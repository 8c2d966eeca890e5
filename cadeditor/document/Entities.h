#pragma once

// The drawing's entity kinds. Entities are plain records with public data; painting, bounds,
// reading and writing dispatch on type() so each of those stays in one place.

#include <cstdint>
#include <memory>
#include <vector>

#include <QPainterPath>
#include <QString>

#include "cadeditor/document/CopyPtr.h"
#include "cadeditor/document/EntityColor.h"
#include "cadeditor/document/EntityPool.h"
#include "cadeditor/document/Geometry.h"
#include "cadeditor/document/HatchPatterns.h"
#include "cadeditor/document/RawGroups.h"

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
    Face,   // 3DFACE
    XLine,  // XLINE and RAY
    Leader,
    MultiLeader,
    MLine,
    Wipeout,
    Table,  // ACAD_TABLE
    Tolerance,
    Other,  // any kind the document keeps without drawing it (3DSOLID, REGION, ...)
};

const char* entityTypeName(EntityType type);  // the DXF name: "LINE", "LWPOLYLINE", ...

class Entity {
public:
    static constexpr int16_t kLineweightByLayer = -1;
    static constexpr int16_t kLineweightByBlock = -2;
    static constexpr int16_t kLineweightDefault = -3;
    static constexpr int32_t kLinetypeByLayer = -1;
    static constexpr int32_t kLinetypeByBlock = -2;
    // flags
    static constexpr uint8_t kInvisible = 1;   // DXF 60: kept, never drawn
    static constexpr uint8_t kMirrored = 2;    // read in a mirrored object coordinate system
    static constexpr uint8_t kUndrawable = 4;  // coordinates beyond what can be drawn

    explicit Entity(EntityType type) : m_type(type) {}
    virtual ~Entity() = default;
    static void* operator new(std::size_t size) { return entitypool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        entitypool::release(p, size);
    }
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
    uint8_t flags = 0;
    CompactBox bounds;    // world bounds, kept current by the document
    uint64_t handle = 0;  // the file's handle; 0 for entities made here until they are saved
    // What the file held for the entity beyond the document's fields, written back with it.
    CopyPtr<RawGroups> residue;

    bool isDrawable() const { return (flags & (kInvisible | kUndrawable)) == 0; }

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

// A part of an entity that the file writes as an entity of its own (VERTEX, SEQEND): its handle
// and what it held beyond the document's fields.
struct SubRecord {
    uint64_t handle = 0;
    CopyPtr<RawGroups> residue;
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
    bool lightweight = true;  // LWPOLYLINE, otherwise a POLYLINE with VERTEX entities
    int16_t otherFlags = 0;   // DXF 70 beyond "closed": 8 3D, 16 mesh, 64 polyface, 128 ...
    double constantWidth = 0.0;
    // POLYLINE only: its VERTEX and SEQEND records.
    struct Records {
        std::vector<SubRecord> vertices;  // as long as they match the vertices
        // Each vertex's DXF 70 (16: a frame point of a spline-fit polyline, not on the curve).
        std::vector<uint8_t> vertexFlags;
        SubRecord sequenceEnd;
    };
    CopyPtr<Records> records;

    bool isMesh() const { return (otherFlags & (16 | 64)) != 0; }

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
    // ATTRIB and ATTDEF are texts with a tag.
    struct Attribute {
        bool definition = false;  // ATTDEF
        QString tag;
        QString prompt;  // ATTDEF
        int flags = 0;   // DXF 70: 1 invisible, 2 constant, 4 verify, 8 preset
        int16_t fieldLength = 0;
    };
    CopyPtr<Attribute> attribute;

    bool isHiddenAttribute() const { return attribute && (attribute->flags & 1); }
};

struct MTextEntity : EntityOf<MTextEntity, EntityType::MText> {
    Point2 position;
    double height = 1.0;
    double width = 0.0;  // reference rectangle width, 0 = no wrapping
    int attachment = 1;  // 1 top-left .. 9 bottom-right
    int drawingDirection = 1;
    int lineSpacingStyle = 1;
    double lineSpacingFactor = 1.0;
    double rotation = 0.0;    // degrees
    bool byDirection = true;  // the file gives the rotation as a direction (11), not an angle (50)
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
    bool rational = false, periodic = false;
    std::vector<double> knots;
    std::vector<Point2> controlPoints;
    std::vector<double> weights;
    std::vector<Point2> fitPoints;
    bool hasTangents = false;
    Point2 startTangent, endTangent;
};

struct HatchLoop {
    int flags = 0;  // DXF 92 (2: a polyline loop)
    std::vector<HatchEdge> edges;
    std::vector<uint64_t> sources;  // the boundary objects it was made from (330)
};

struct HatchGradient {
    QString name;        // "LINEAR", "CYLINDER", "SPHERICAL", ...
    double angle = 0.0;  // radians, as the file holds it
    double shift = 0.0;
    double tint = 0.0;
    bool oneColor = false;
    int reserved = 0;                 // 451
    std::vector<double> values;       // 463 of each colour
    std::vector<EntityColor> colors;  // 63/421
};

struct HatchEntity : EntityOf<HatchEntity, EntityType::Hatch> {
    bool solid = true;
    QString pattern = "SOLID";
    double patternScale = 1.0;
    double patternAngle = 0.0;  // degrees
    Point2 origin;
    std::vector<HatchLoop> loops;
    int associative = 0;
    int style = 0;        // 75: 0 normal (odd parity), 1 outer, 2 ignore islands
    int patternType = 1;  // 76: 0 user, 1 predefined, 2 custom
    bool patternDouble = false;
    double pixelSize = 0.0;  // 47
    // The pattern's own lines as the file gives them (scaled and turned already); empty for
    // hatches made here, which take them from the named pattern.
    std::vector<HatchPatternLine> patternLines;
    std::vector<Point2> seeds;
    CopyPtr<HatchGradient> gradient;
    mutable QPainterPath boundaryCache;  // world coordinates, built on first use
    mutable QPainterPath fillCache;      // the same by the hatch's style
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
    // Its ATTRIBs (in world coordinates) and the SEQEND that closes them.
    struct Attributes {
        std::vector<CopyPtr<TextEntity>> list;
        SubRecord sequenceEnd;
    };
    CopyPtr<Attributes> attributes;

    bool hasAttributes() const { return attributes && !attributes->list.empty(); }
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
    bool arcLength = false;  // ARC_DIMENSION: 13 and 14 end the arc, 15 is its centre
};

// What IMAGE and WIPEOUT share: a frame of pixels placed by its corner and pixel vectors.
struct RasterFrame {
    Point2 position;  // lower-left corner
    Point2 u, v;      // one pixel's vectors along the bottom and the left side
    double pixelWidth = 0, pixelHeight = 0;  // DXF 13
    int displayFlags = 0;                    // 70
    bool clipping = false;                   // 280
    int brightness = 50, contrast = 50, fade = 0;
    int clipType = 1;  // 71: 1 rectangle, 2 polygon
    // The clip boundary in pixel coordinates (DXF 14), from the frame's top-left pixel centre.
    std::vector<Point2> clip;
    uint64_t definition = 0;  // 340: the IMAGEDEF
    uint64_t reactor = 0;     // 360: its IMAGEDEF_REACTOR
};

struct ImageEntity : EntityOf<ImageEntity, EntityType::Image>, RasterFrame {
    QString path;  // as the image definition names it
};

// A polygon that hides what lies under it, filled with the background.
struct WipeoutEntity : EntityOf<WipeoutEntity, EntityType::Wipeout>, RasterFrame {
    // The boundary in world coordinates.
    std::vector<Point2> outline() const;
};

// A window of a paper layout onto the model space.
struct ViewportEntity : EntityOf<ViewportEntity, EntityType::Viewport> {
    Point2 center;  // on the paper
    double width = 0.0, height = 0.0;
    Point2 viewCenter;        // the model point shown at the centre
    double viewHeight = 1.0;  // how much of the model its height shows
    int status = 1;           // 0: switched off, shown neither as a window nor as a frame
    int number = 2;           // 1 is the layout's own sheet, not a window

    bool showsModel() const {
        return status != 0 && number != 1 && width > 0 && height > 0 && viewHeight > 0;
    }
};

// 3DFACE: four corners (the third and fourth the same for a triangle), edges that can be hidden.
struct FaceEntity : EntityOf<FaceEntity, EntityType::Face> {
    Point2 corners[4];
    int invisibleEdges = 0;  // DXF 70: bit i hides the edge from corner i to the next
};

// XLINE (endless both ways) and RAY (endless one way).
struct XLineEntity : EntityOf<XLineEntity, EntityType::XLine> {
    Point2 base;
    Point2 direction{1.0, 0.0};  // unit vector
    bool ray = false;
};

struct LeaderEntity : EntityOf<LeaderEntity, EntityType::Leader> {
    QString style = QStringLiteral("Standard");  // its dimension style
    bool arrowhead = true;                       // 71
    bool spline = false;                         // 72: the path is a spline through the vertices
    int creation = 3;                            // 73: 0 text, 1 tolerance, 2 block, 3 none
    bool hookline = true;                        // 75
    double textHeight = 1.0, textWidth = 1.0;    // 40, 41
    std::vector<Point2> vertices;
    uint64_t annotation = 0;               // 340
    Point2 horizontalDirection{1.0, 0.0};  // 211
    Point2 blockOffset, annotationOffset;  // 212, 213
};

// MULTILEADER. Its groups nest (CONTEXT_DATA{, LEADER{, LEADER_LINE{), so the file's groups are
// kept as they are in the residue and written back from there; what it draws is read from them.
struct MultiLeaderEntity : EntityOf<MultiLeaderEntity, EntityType::MultiLeader> {
    struct Line {
        std::vector<Point2> vertices;  // from the arrow's tip towards the landing
    };
    struct Branch {
        Point2 landing;  // where its lines end
        Point2 doglegDirection{1.0, 0.0};
        double doglegLength = 0.0;
        bool hasDogleg = false;
        std::vector<Line> lines;
    };
    std::vector<Branch> branches;
    double arrowSize = 0.0;
    double scale = 1.0;
    int contentType = 2;  // 1 block, 2 text
    QString text;         // MTEXT codes
    QString textStyle;
    Point2 textPosition;
    Point2 textDirection{1.0, 0.0};
    double textHeight = 1.0, textWidth = 0.0, textRotation = 0.0;
    int textAttachment = 1;
    int32_t block = -1;  // block content
    Point2 blockPosition;
    Point2 blockScale{1.0, 1.0};
    double blockRotation = 0.0;
};

struct MLineEntity : EntityOf<MLineEntity, EntityType::MLine> {
    struct Vertex {
        Point2 position;
        Point2 direction;  // of the segment that starts here
        Point2 miter;
        // Per element: its parameters along the miter and the segment (41), and its area fill
        // parameters (42).
        std::vector<std::vector<double>> parameters, fills;
    };
    QString style = QStringLiteral("STANDARD");
    uint64_t styleHandle = 0;
    double scale = 1.0;
    int justification = 0;  // 70: 0 top, 1 zero, 2 bottom
    int mlineFlags = 1;     // 71: 1 has vertices, 2 closed, 4 no start caps, 8 no end caps
    int elementCount = 0;   // 73
    Point2 start;
    std::vector<Vertex> vertices;

    bool closed() const { return (mlineFlags & 2) != 0; }
};

// ACAD_TABLE. Its picture is an anonymous block, as for a dimension; its cells are kept in the
// residue and read for drawing where there is no picture.
struct TableEntity : EntityOf<TableEntity, EntityType::Table> {
    struct Cell {
        QString text;
        double textHeight = 0.0;
        int alignment = 1;  // 1 top left .. 9 bottom right
    };
    int32_t block = -1;
    Point2 position;  // top-left corner
    Point2 direction{1.0, 0.0};
    int rows = 0, columns = 0;
    std::vector<double> rowHeights, columnWidths;
    std::vector<Cell> cells;  // row by row
};

// A feature control frame: a text of GD&T codes in boxes.
struct ToleranceEntity : EntityOf<ToleranceEntity, EntityType::Tolerance> {
    QString style = QStringLiteral("Standard");
    Point2 position;
    Point2 direction{1.0, 0.0};
    QString text;         // with its %%v separators and ^J line breaks
    double height = 0.0;  // from the dimension style where 0
};

// Any other kind: its own groups are all in the residue, with its common properties read.
struct OtherEntity : EntityOf<OtherEntity, EntityType::Other> {
    std::string typeName;  // "3DSOLID", "REGION", ...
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
