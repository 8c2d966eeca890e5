#include "cadeditor/geometry/EntityTransform.h"

#include <cmath>

#include "cadeditor/document/Curves.h"
#include "cadeditor/geometry/Pieces.h"
#include "cadeditor/geometry/ResidueTransform.h"

namespace cad {

namespace {

double angleOf(Point2 v) {
    return std::atan2(v.y, v.x);
}
double degreesOf(Point2 v) {
    return angleOf(v) * 180.0 / kPi;
}
Point2 direction(double degrees) {
    const double a = degToRad(degrees);
    return {std::cos(a), std::sin(a)};
}
double length(Point2 v) {
    return std::hypot(v.x, v.y);
}
// Difference of two angles in degrees, folded into 0..180.
double angleGap(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// An ellipse c + A cos t + B sin t (t from t0 to t1) under the map, as DXF holds ellipses.
void mapEllipse(EllipseEntity& e, Point2 center, Point2 axisA, Point2 axisB, double t0, double t1,
                const Affine& m) {
    const Point2 a = m.mapVector(axisA), b = m.mapVector(axisB);
    const double aa = a.x * a.x + a.y * a.y, bb = b.x * b.x + b.y * b.y, ab = a.x * b.x + a.y * b.y;
    const double shift = 0.5 * std::atan2(2 * ab, aa - bb);
    const Point2 major = a * std::cos(shift) + b * std::sin(shift);
    const Point2 minor = a * -std::sin(shift) + b * std::cos(shift);
    const double majorLength = length(major);
    e.center = m.map(center);
    e.majorAxis = major;
    e.ratio = majorLength > 0 ? std::min(1.0, length(minor) / majorLength) : 1.0;
    const bool full = std::abs(t1 - t0) >= 2 * kPi - 1e-12;
    // Whether the minor half-axis lies to the left of the major one, as DXF's does.
    const bool sameTurn = major.x * minor.y - major.y * minor.x >= 0;
    if (full) {
        e.startParam = 0.0;
        e.endParam = 2 * kPi;
        return;
    }
    double s0 = t0 - shift, s1 = t1 - shift;
    if (!sameTurn) {
        s0 = -(t1 - shift);
        s1 = -(t0 - shift);
    }
    const double sweep = std::fmod(std::fmod(s1 - s0, 2 * kPi) + 2 * kPi, 2 * kPi);
    e.startParam = normalizedAngle(s0);
    e.endParam = e.startParam + (sweep == 0 ? 2 * kPi : sweep);
}

std::unique_ptr<Entity> ellipseFromArc(const Entity& base, Point2 center, double radius,
                                       double startDeg, double endDeg, const Affine& m) {
    auto e = std::make_unique<EllipseEntity>();
    copyProperties(*e, base);
    double t0 = degToRad(startDeg), t1 = degToRad(startDeg + arcSweepDegrees(startDeg, endDeg));
    if (endDeg - startDeg >= 360.0) {
        t0 = 0;
        t1 = 2 * kPi;
    }
    mapEllipse(*e, center, {radius, 0}, {0, radius}, t0, t1, m);
    return e;
}

// The two ways a mirrored text can read forwards again: turned half round along its baseline
// (its box flips left to right) or not (its box flips top to bottom). The one whose direction
// stays nearer the original wins. True: flipped left to right.
bool flipsAcross(double rotation, Point2 mappedDirection, double* newRotation) {
    const double along = degreesOf(mappedDirection);
    const double reversed = along + 180.0;
    const bool across = angleGap(reversed, rotation) < angleGap(along, rotation) - 1e-9;
    *newRotation = std::fmod(across ? reversed : along, 360.0);
    if (*newRotation < 0)
        *newRotation += 360.0;
    if (std::abs(*newRotation - 360.0) < 1e-9 || std::abs(*newRotation) < 1e-9)
        *newRotation = 0.0;
    return across;
}

void mapText(TextEntity& t, const Affine& m) {
    const Point2 along = m.mapVector(direction(t.rotation));
    const Point2 up = m.mapVector(direction(t.rotation + 90.0));
    const double upLength = length(up);
    t.height *= upLength;
    if (upLength > 0)
        t.widthFactor *= length(along) / upLength;
    const Point2 position = m.map(t.position), align = m.map(t.alignPoint);
    if (!m.mirrors()) {
        t.position = position;
        t.alignPoint = align;
        t.rotation = degreesOf(along);
        return;
    }
    const bool leftBaseline = t.hJustify == 0 && t.vJustify == 0;
    const Point2 anchor = leftBaseline ? position : align;
    const bool across = flipsAcross(t.rotation, along, &t.rotation);
    if (t.hJustify == 3 || t.hJustify == 5) {
        t.position = across ? align : position;
        t.alignPoint = across ? position : align;
        return;
    }
    if (across) {
        if (t.hJustify == 0 || t.hJustify == 2)
            t.hJustify = static_cast<int8_t>(2 - t.hJustify);
    } else if (t.hJustify != 4) {
        t.vJustify = t.vJustify == 2 ? 2 : t.vJustify == 3 ? 1 : 3;
    }
    t.position = anchor;
    t.alignPoint = anchor;
}

void mapMText(MTextEntity& t, const Affine& m) {
    const Point2 along = m.mapVector(direction(t.rotation));
    const double s = m.scale();
    t.height *= s;
    t.width *= s;
    t.position = m.map(t.position);
    if (!m.mirrors()) {
        t.rotation = degreesOf(along);
        return;
    }
    const int attachment = std::clamp(t.attachment, 1, 9) - 1;
    int column = attachment % 3, row = attachment / 3;
    if (flipsAcross(t.rotation, along, &t.rotation))
        column = 2 - column;
    else
        row = 2 - row;
    t.attachment = row * 3 + column + 1;
}

std::vector<PolylineVertex> mapVertices(const std::vector<PolylineVertex>& vertices, bool closed,
                                        const Affine& m) {
    std::vector<PolylineVertex> out;
    const bool similar = m.isSimilarity();
    const size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const PolylineVertex& v = vertices[i];
        const bool hasNext = closed || i + 1 < n;
        if (similar || v.bulge == 0.0 || !hasNext) {
            out.push_back({m.map(v.p), m.mirrors() ? -v.bulge : v.bulge});
            continue;
        }
        // An arc under unequal scales is no longer circular: short segments follow it.
        const Piece arc = Piece::bulge(v.p, vertices[(i + 1) % n].p, v.bulge);
        const int steps = std::max(4, static_cast<int>(std::ceil(24 * std::abs(arc.sweep) / kPi)));
        for (int k = 0; k < steps; ++k)
            out.push_back({m.map(arc.pointAt(static_cast<double>(k) / steps)), 0.0});
    }
    return out;
}

void mapHatch(HatchEntity& h, const Affine& m) {
    const bool similar = m.isSimilarity();
    for (HatchLoop& loop : h.loops) {
        std::vector<HatchEdge> edges;
        for (const HatchEdge& edge : loop.edges) {
            HatchEdge out = edge;
            switch (edge.type) {
                case HatchEdge::Polyline:
                    out.vertices = mapVertices(edge.vertices, edge.closed, m);
                    break;
                case HatchEdge::Line:
                    out.p1 = m.map(edge.p1);
                    out.p2 = m.map(edge.p2);
                    break;
                case HatchEdge::Arc: {
                    const double start = edge.ccw ? edge.startAngle : -edge.startAngle;
                    const double sweep = arcSweepDegrees(edge.startAngle, edge.endAngle);
                    const Piece arc = Piece::arc(edge.p1, edge.radius, degToRad(start),
                                                 degToRad(edge.ccw ? sweep : -sweep));
                    if (!similar) {
                        out.type = HatchEdge::Line;
                        const int steps = 24;
                        for (int k = 0; k < steps; ++k) {
                            HatchEdge piece;
                            piece.type = HatchEdge::Line;
                            piece.p1 = m.map(arc.pointAt(static_cast<double>(k) / steps));
                            piece.p2 = m.map(arc.pointAt(static_cast<double>(k + 1) / steps));
                            edges.push_back(piece);
                        }
                        continue;
                    }
                    const Piece mapped = arc.transformed(m);
                    const double a0 = mapped.start * 180.0 / kPi;
                    const double sw = mapped.sweep * 180.0 / kPi;
                    out.p1 = mapped.center;
                    out.radius = mapped.radius;
                    out.ccw = sw > 0;
                    out.startAngle = out.ccw ? a0 : -a0;
                    out.endAngle = out.startAngle + std::abs(sw);
                    break;
                }
                case HatchEdge::EllipseArc: {
                    // Followed by short lines: exact enough for a fill, and every map keeps it.
                    const QPainterPath path =
                        ellipsePath(edge.p1, edge.p2, edge.radius, degToRad(edge.startAngle),
                                    degToRad(edge.endAngle));
                    const QPolygonF polygon = path.toFillPolygon();
                    for (int k = 0; k + 1 < polygon.size(); ++k) {
                        HatchEdge piece;
                        piece.type = HatchEdge::Line;
                        piece.p1 = m.map({polygon[k].x(), polygon[k].y()});
                        piece.p2 = m.map({polygon[k + 1].x(), polygon[k + 1].y()});
                        edges.push_back(piece);
                    }
                    continue;
                }
                case HatchEdge::Spline:
                    for (Point2& p : out.controlPoints)
                        p = m.map(p);
                    break;
            }
            edges.push_back(out);
        }
        loop.edges = std::move(edges);
    }
    if (!h.solid) {
        // The pattern goes with the hatch: its lines become the hatch's own, in their new place,
        // so the file written after the edit holds them there too.
        if (h.patternLines.empty()) {
            h.patternLines = hatchPatternLines(h.pattern, h.patternScale, h.patternAngle);
            for (HatchPatternLine& line : h.patternLines)
                line.origin = line.origin + h.origin;
            h.origin = {};
        }
        const double s = m.scale();
        for (HatchPatternLine& line : h.patternLines) {
            line.angle = degreesOf(m.mapVector(direction(line.angle)));
            line.origin = m.map(line.origin);
            line.offset = m.mapVector(line.offset);
            for (double& dash : line.dashes)
                dash *= s;
        }
    }
    h.origin = m.map(h.origin);
    h.patternAngle = degreesOf(m.mapVector(direction(h.patternAngle)));
    h.patternScale *= m.scale();
    h.boundaryCache = QPainterPath();
    h.fillCache = QPainterPath();
}

Point2 unit(Point2 v) {
    const double l = length(v);
    return l > 0 && std::isfinite(l) ? v * (1.0 / l) : Point2{1.0, 0.0};
}

Point2 perpendicular(Point2 v) {
    return {-v.y, v.x};
}

void mapMultiLeader(MultiLeaderEntity& e, const Affine& m) {
    const double s = m.scale();
    for (MultiLeaderEntity::Branch& branch : e.branches) {
        branch.landing = m.map(branch.landing);
        const Point2 dogleg = m.mapVector(unit(branch.doglegDirection));
        branch.doglegDirection = unit(dogleg);
        branch.doglegLength *= length(dogleg);
        for (MultiLeaderEntity::Line& line : branch.lines)
            for (Point2& p : line.vertices)
                p = m.map(p);
    }
    e.arrowSize *= s;
    e.scale *= s;
    e.textPosition = m.map(e.textPosition);
    e.textDirection = unit(m.mapVector(e.textDirection));
    e.textHeight *= s;
    e.textWidth *= s;
    e.textRotation = angleOf(m.mapVector({std::cos(e.textRotation), std::sin(e.textRotation)}));
    e.blockPosition = m.map(e.blockPosition);
    mapPlacement(e.blockRotation, e.blockScale.x, e.blockScale.y, m);
    if (e.residue)
        transformMultiLeaderGroups(*e.residue, m);
}

void mapMLine(MLineEntity& e, const Affine& m) {
    e.start = m.map(e.start);
    for (MLineEntity::Vertex& v : e.vertices) {
        // Offsets along the miter stretch as the miter does.
        const Point2 miter = m.mapVector(unit(v.miter));
        const double stretch = length(miter);
        v.position = m.map(v.position);
        v.direction = unit(m.mapVector(v.direction));
        v.miter = unit(miter);
        for (auto* lists : {&v.parameters, &v.fills})
            for (std::vector<double>& values : *lists)
                for (double& value : values)
                    value *= stretch;
    }
    e.scale *= m.scale();
}

void mapTable(TableEntity& e, const Affine& m) {
    const double s = m.scale();
    double height = 0.0, width = 0.0;
    for (double& h : e.rowHeights) {
        height += h;
        h *= s;
    }
    for (double& w : e.columnWidths) {
        width += w;
        w *= s;
    }
    for (TableEntity::Cell& cell : e.cells)
        cell.textHeight *= s;
    const Point2 before = unit(e.direction), along = unit(m.mapVector(before));
    e.direction = along;
    e.position = m.map(e.position);
    if (m.mirrors()) {
        // Mirrored, a table still reads from its top-left, rows downwards: it fills its
        // mirrored box along the mapped direction or against it, whichever stays nearer the
        // way it read, as a mirrored text does.
        const double was = degreesOf(before);
        if (angleGap(degreesOf(along) + 180.0, was) < angleGap(degreesOf(along), was) - 1e-9) {
            e.direction = along * -1.0;
            e.position = e.position + along * (width * s);
        } else {
            e.position = e.position + perpendicular(along) * (height * s);
        }
    }
    if (e.residue)
        transformTableGroups(*e.residue, e.direction, s);
}

void mapInsert(InsertEntity& e, const Affine& m) {
    if (e.attributes)
        for (CopyPtr<TextEntity>& attribute : e.attributes->list)
            if (attribute) {
                mapText(*attribute, m);
                attribute->bounds = CompactBox();
            }
    const Point2 x = m.mapVector(direction(e.rotation));
    const Point2 y = m.mapVector(direction(e.rotation + 90.0));
    const double rotation = degreesOf(x);
    const Point2 newY = direction(rotation + 90.0);
    const double yScale = y.x * newY.x + y.y * newY.y;  // negative under a mirror
    e.position = m.map(e.position);
    e.rotation = rotation;
    e.scaleX *= length(x);
    e.scaleY *= yScale;
    e.columnSpacing *= length(x);
    e.rowSpacing *= yScale;
}

}  // namespace

std::unique_ptr<Entity> transformEntity(const Entity& entity, const Affine& m) {
    std::unique_ptr<Entity> copy = entity.clone();
    copy->bounds = CompactBox();
    switch (copy->type()) {
        case EntityType::Line: {
            auto& e = static_cast<LineEntity&>(*copy);
            e.start = m.map(e.start);
            e.end = m.map(e.end);
            break;
        }
        case EntityType::Point: {
            auto& e = static_cast<PointEntity&>(*copy);
            e.position = m.map(e.position);
            break;
        }
        case EntityType::Circle: {
            auto& e = static_cast<CircleEntity&>(*copy);
            if (!m.isSimilarity())
                return ellipseFromArc(entity, e.center, e.radius, 0.0, 360.0, m);
            e.center = m.map(e.center);
            e.radius *= m.scale();
            break;
        }
        case EntityType::Arc: {
            auto& e = static_cast<ArcEntity&>(*copy);
            if (!m.isSimilarity())
                return ellipseFromArc(entity, e.center, e.radius, e.startAngle, e.endAngle, m);
            const Piece arc = Piece::arc(e.center, e.radius, degToRad(e.startAngle),
                                         degToRad(arcSweepDegrees(e.startAngle, e.endAngle)))
                                  .transformed(m);
            const Piece ccw = arc.sweep < 0 ? arc.reversed() : arc;
            e.center = ccw.center;
            e.radius = ccw.radius;
            e.startAngle = normalizedAngle(ccw.start) * 180.0 / kPi;
            e.endAngle = normalizedAngle(ccw.start + ccw.sweep) * 180.0 / kPi;
            break;
        }
        case EntityType::Ellipse: {
            auto& e = static_cast<EllipseEntity&>(*copy);
            const Point2 minor{-e.majorAxis.y * e.ratio, e.majorAxis.x * e.ratio};
            mapEllipse(e, e.center, e.majorAxis, minor, e.startParam, e.endParam, m);
            break;
        }
        case EntityType::Polyline: {
            auto& e = static_cast<PolylineEntity&>(*copy);
            const bool arcs = std::any_of(e.vertices.begin(), e.vertices.end(),
                                          [](const PolylineVertex& v) { return v.bulge != 0; });
            if (arcs && !m.isSimilarity())
                e.widths.clear();  // vertices are added: their widths would no longer match
            e.vertices = mapVertices(e.vertices, e.closed, m);
            const double s = m.scale();
            e.constantWidth *= s;
            for (auto& [start, end] : e.widths) {
                start *= s;
                end *= s;
            }
            break;
        }
        case EntityType::Spline: {
            auto& e = static_cast<SplineEntity&>(*copy);
            for (Point2& p : e.controlPoints)
                p = m.map(p);
            for (Point2& p : e.fitPoints)
                p = m.map(p);
            break;
        }
        case EntityType::Text:
            mapText(static_cast<TextEntity&>(*copy), m);
            break;
        case EntityType::MText:
            mapMText(static_cast<MTextEntity&>(*copy), m);
            break;
        case EntityType::Hatch:
            mapHatch(static_cast<HatchEntity&>(*copy), m);
            break;
        case EntityType::Solid: {
            auto& e = static_cast<SolidEntity&>(*copy);
            for (Point2& p : e.corners)
                p = m.map(p);
            break;
        }
        case EntityType::Insert:
            mapInsert(static_cast<InsertEntity&>(*copy), m);
            break;
        case EntityType::Dimension: {
            auto& e = static_cast<DimensionEntity&>(*copy);
            for (Point2* p : {&e.definitionPoint, &e.textMidpoint, &e.point13, &e.point14,
                              &e.point15, &e.point16})
                *p = m.map(*p);
            e.angle = degreesOf(m.mapVector(direction(e.angle)));
            e.leaderLength *= m.scale();
            break;
        }
        case EntityType::Image: {
            auto& e = static_cast<ImageEntity&>(*copy);
            e.position = m.map(e.position);
            e.u = m.mapVector(e.u);
            e.v = m.mapVector(e.v);
            break;
        }
        case EntityType::Viewport: {
            auto& e = static_cast<ViewportEntity&>(*copy);
            e.center = m.map(e.center);
            e.width *= m.scale();
            e.height *= m.scale();
            break;
        }
        case EntityType::Face: {
            auto& e = static_cast<FaceEntity&>(*copy);
            for (Point2& p : e.corners)
                p = m.map(p);
            break;
        }
        case EntityType::XLine: {
            auto& e = static_cast<XLineEntity&>(*copy);
            e.base = m.map(e.base);
            e.direction = unit(m.mapVector(e.direction));
            break;
        }
        case EntityType::Leader: {
            auto& e = static_cast<LeaderEntity&>(*copy);
            for (Point2& p : e.vertices)
                p = m.map(p);
            e.horizontalDirection = unit(m.mapVector(e.horizontalDirection));
            e.blockOffset = m.mapVector(e.blockOffset);
            e.annotationOffset = m.mapVector(e.annotationOffset);
            e.textHeight *= m.scale();
            e.textWidth *= m.scale();
            break;
        }
        case EntityType::MultiLeader:
            mapMultiLeader(static_cast<MultiLeaderEntity&>(*copy), m);
            break;
        case EntityType::MLine:
            mapMLine(static_cast<MLineEntity&>(*copy), m);
            break;
        case EntityType::Wipeout: {
            auto& e = static_cast<WipeoutEntity&>(*copy);
            e.position = m.map(e.position);
            e.u = m.mapVector(e.u);
            e.v = m.mapVector(e.v);
            break;
        }
        case EntityType::Table:
            mapTable(static_cast<TableEntity&>(*copy), m);
            break;
        case EntityType::Tolerance: {
            auto& e = static_cast<ToleranceEntity&>(*copy);
            e.position = m.map(e.position);
            e.direction = unit(m.mapVector(e.direction));
            e.height *= m.scale();
            break;
        }
        case EntityType::Other:
            // Its geometry is in groups the document does not read: it can stay where it is,
            // nothing more.
            if (m.m11 == 1 && m.m12 == 0 && m.m21 == 0 && m.m22 == 1 && m.dx == 0 && m.dy == 0)
                break;
            return nullptr;
    }
    return copy;
}

std::optional<Affine> tablePictureMap(const Affine& m, Point2 blockBase) {
    const double s = m.scale();
    if (!(std::abs(s - 1.0) > 1e-12))
        return std::nullopt;
    return Affine::scaling(blockBase, s);
}

EntityList transformedEntities(const EntityList& entities, const Affine& m) {
    EntityList out;
    out.reserve(entities.size());
    for (const auto& e : entities)
        if (std::unique_ptr<Entity> moved = transformEntity(*e, m))
            out.push_back(std::move(moved));
    return out;
}

}  // namespace cad
