/*
 * Breaks faces, leaders, multileaders, multilines, tables and tolerances into simple parts such as
 * lines, arcs, texts and inserts. entityPicture() makes one Picture and hands it to the builder
 * for the entity's type; the builder adds parts through it, and finish() computes their bounds and
 * gives the list away. Much of what the builders need is not in the entity's fields, so helpers
 * read it first from the raw groups in the residue or from style objects among the file's records.
 * Parts start on layer 0 with ByBlock properties, and builders override those where the style says
 * otherwise. A builder that finds too little to draw returns early, which leaves the list empty or
 * partly filled.
 */
#include "cadeditor/document/EntityPictures.h"

#include <charconv>
#include <cmath>

#include "cadeditor/document/DimensionStyles.h"
#include "cadeditor/document/Document.h"
#include "cadeditor/document/TextMetrics.h"

namespace cad {

namespace {

// The parts of one entity; every part made through add() inherits from its entity.
class Picture {
public:
    // The document is held by reference and has to outlive the Picture. Switching arrowheads off
    // affects what arrowhead() adds and nothing else.
    Picture(const Document& document, bool arrowheads)
        : m_document(document), m_arrowheads(arrowheads) {}

    // The part goes into m_parts at once and is filled in through the returned reference. Adding
    // further parts does not invalidate that reference, because a growing list moves the pointers
    // and not the entities.
    template <typename T>
    T& add() {
        auto part = std::make_unique<T>();
        // By DXF convention, content on layer 0 with ByBlock properties takes the layer, colour,
        // line type and weight of whatever holds it. Builders that need another look must set it
        // after add().
        part->layer = 0;
        part->color.index = EntityColor::kByBlock;
        part->linetype = Entity::kLinetypeByBlock;
        part->lineweight = Entity::kLineweightByBlock;
        // Taken before the move, since part is null afterwards.
        T& ref = *part;
        m_parts.push_back(std::move(part));
        return ref;
    }

    // The zero bulges make the segments straight. The points are copied, so callers may go on
    // changing their own list.
    PolylineEntity& path(const std::vector<Point2>& points, bool closed = false) {
        auto& p = add<PolylineEntity>();
        for (const Point2& point : points)
            p.vertices.push_back({point, 0.0});
        p.closed = closed;
        return p;
    }

    LineEntity& line(Point2 a, Point2 b) {
        auto& l = add<LineEntity>();
        l.start = a;
        l.end = b;
        return l;
    }

    // Rotation is in degrees and attachment runs from 1 (top left) to 9 (bottom right). The width
    // stays 0, meaning no wrapping, unless the caller sets it on the result.
    MTextEntity& text(const QString& text, Point2 at, double height, int attachment,
                      double rotation) {
        auto& t = add<MTextEntity>();
        t.text = text;
        t.position = at;
        t.height = height;
        t.attachment = attachment;
        t.rotation = rotation;
        return t;
    }

    CircleEntity& circle(Point2 center, double radius) {
        auto& c = add<CircleEntity>();
        c.center = center;
        c.radius = radius;
        return c;
    }

    ArcEntity& arc(Point2 center, double radius, double startDeg, double endDeg) {
        auto& a = add<ArcEntity>();
        a.center = center;
        a.radius = radius;
        a.startAngle = startDeg;
        a.endAngle = endDeg;
        return a;
    }

    // A block placed like an insert; nothing for a block the drawing lacks.
    InsertEntity* insert(int block, Point2 at, double rotationDeg, double scaleX, double scaleY) {
        // A failed lookup, which gives -1, ends here too. arrowhead() and tablePicture() take the
        // null as their cue to draw a substitute.
        if (block < 0 || block >= static_cast<int>(m_document.blocks().size()))
            return nullptr;
        auto& i = add<InsertEntity>();
        i.block = block;
        i.position = at;
        i.rotation = rotationDeg;
        i.scaleX = scaleX;
        i.scaleY = scaleY;
        return &i;
    }

    // Bounds are computed here and not in add(), because builders set the geometry after a part is
    // added. The list is moved out, so this is the last call on a Picture.
    EntityList finish() {
        for (auto& part : m_parts)
            m_document.updateBounds(*part);
        return std::move(m_parts);
    }

    const Document& document() const { return m_document; }
    bool arrowheads() const { return m_arrowheads; }

private:
    const Document& m_document;
    bool m_arrowheads;
    EntityList m_parts;
};

double length(Point2 v) {
    return std::hypot(v.x, v.y);
}

// A zero, infinite or NaN length gives the fallback, so callers can use the result without a check
// of their own. {3, 4} has length 5 and gives {0.6, 0.8}.
Point2 unit(Point2 v, Point2 fallback = {1.0, 0.0}) {
    const double l = length(v);
    return l > 0 && std::isfinite(l) ? v * (1.0 / l) : fallback;
}

// A quarter turn counter-clockwise: {1, 0} becomes {0, 1}. Applied to a text's direction it gives
// that text's up.
Point2 perpendicular(Point2 v) {
    return {-v.y, v.x};
}

// From -180 to 180, counter-clockwise from +x, as the angles of arcs, texts and inserts are.
double degreesOf(Point2 v) {
    return std::atan2(v.y, v.x) * 180.0 / kPi;
}

// The whole text must be hexadecimal digits: "1F" gives 31, while "1F " or an empty text gives 0.
// A number too big for 64 bits gives 0 as well, and the lookups below treat 0 as no handle.
uint64_t hexHandle(std::string_view text) {
    uint64_t h = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), h, 16);
    return ec == std::errc() && end == text.data() + text.size() ? h : 0;
}

// Turns the handle of a block's record into the index inserts use, or -1. Zero is turned away
// first, as it would otherwise match a record that has no handle yet.
int blockByRecord(const Document& document, uint64_t handle) {
    if (handle == 0)
        return -1;
    const auto& blocks = document.blocks();
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i]->record.handle == handle)
            return static_cast<int>(i);
    return -1;
}

// A missing or unknown handle gives ByBlock, so the part falls back to the line type of the entity
// it belongs to.
int linetypeByHandle(const Document& document, uint64_t handle) {
    if (handle == 0)
        return Entity::kLinetypeByBlock;
    const auto& linetypes = document.linetypes();
    for (size_t i = 0; i < linetypes.size(); ++i)
        if (linetypes[i].handle == handle)
            return static_cast<int>(i);
    return Entity::kLinetypeByBlock;
}

// Null without file records, for an unknown handle and for an object of another type. The type
// check keeps a wrong handle from being read as a style it is not.
const RawRecord* objectByHandle(const Document& document, std::string_view type, uint64_t handle) {
    const FileRecords* records = document.records();
    const RawRecord* found = records ? records->object(handle) : nullptr;
    return found && found->type() == type ? found : nullptr;
}

// The colours MULTILEADER keeps as one number: its top byte says what the rest is.
EntityColor rawColor(int64_t value) {
    // The file's number is signed, and the cast keeps its low 32 bits: -1073741824 becomes
    // 0xC0000000, whose top byte 0xC0 means ByLayer.
    const uint32_t raw = static_cast<uint32_t>(value);
    EntityColor c;
    switch (raw >> 24) {
        case 0xC0:
            c.index = EntityColor::kByLayer;
            break;
        case 0xC2:
            // The true colour wins, and the nearest index stands beside it for users that know
            // only indices. The alpha byte is set because a QRgb carries one above the 24 colour
            // bits.
            c.index = static_cast<int16_t>(nearestAci(0xFF000000u | (raw & 0xFFFFFFu)));
            c.hasTrueColor = true;
            c.rgb = raw & 0xFFFFFFu;
            break;
        case 0xC3:
            // Clamped from below to 1 because index 0 would mean ByBlock: 0xC3000000 gives palette
            // entry 1.
            c.index = static_cast<int16_t>(std::clamp<uint32_t>(raw & 0xFF, 1, 255));
            break;
        default:
            c.index = EntityColor::kByBlock;
            break;
    }
    return c;
}

// An arrowhead at tip pointing along direction (away from the line it ends): the block of
// the drawing's arrow when it names one, otherwise the closed filled arrow.
void arrowhead(Picture& picture, Point2 tip, Point2 direction, double size, uint64_t block,
               const EntityColor* color = nullptr) {
    // Written as !(size > 0) so that NaN is refused along with zero and negative sizes.
    if (!(size > 0) || !std::isfinite(size) || !picture.arrowheads())
        return;
    // A zero direction, as from two equal points, becomes +x and still gives an arrow.
    const Point2 d = unit(direction);
    if (InsertEntity* insert = picture.insert(blockByRecord(picture.document(), block), tip,
                                              degreesOf(d), size, size)) {
        if (color)
            insert->color = *color;
        return;
    }
    // For a tip at (0, 0), direction (1, 0) and size 3, the back is (-3, 0) and the two rear
    // corners are (-3, 0.5) and (-3, -0.5): an arrow a third as wide as it is long.
    const Point2 n = perpendicular(d), back = tip - d * size;
    auto& solid = picture.add<SolidEntity>();
    solid.corners[0] = tip;
    solid.corners[1] = back + n * (size / 6);
    solid.corners[2] = back - n * (size / 6);
    // Repeating the third corner makes the solid a triangle, so the swapped order of corners 3 and
    // 4 does not matter here.
    solid.corners[3] = solid.corners[2];
    if (color)
        solid.color = *color;
}

// A leader path: straight, or a spline through its points.
Entity& leaderPath(Picture& picture, const std::vector<Point2>& points, bool spline) {
    // Two points cannot bend, so they make a plain path even for a spline leader. The result is a
    // base reference, which lets callers set colour and line type without knowing which kind they
    // got.
    if (!spline || points.size() < 3)
        return picture.path(points);
    auto& s = picture.add<SplineEntity>();
    s.degree = 3;
    // Knots and control points stay empty, so the curve has to be worked out from the fit points.
    s.fitPoints = points;
    return s;
}

// Walks the four edges in corner order, the last one returning to corner 0.
void facePicture(Picture& picture, const FaceEntity& e) {
    for (int i = 0; i < 4; ++i) {
        const Point2 a = e.corners[i], b = e.corners[(i + 1) % 4];
        // Equal corners make no line: in a triangle, where the third and fourth corner are the
        // same, the edge between them drops out and the other three close the outline. As for the
        // bits, invisibleEdges 5 hides edges 0 and 2.
        if ((e.invisibleEdges & (1 << i)) || a == b)
            continue;
        picture.line(a, b);
    }
}

void leaderPicture(Picture& picture, const LeaderEntity& e) {
    // A copy, because the hook line may add a point that the entity itself must not get.
    std::vector<Point2> points = e.vertices;
    // The arrow takes its direction from the first two points, so fewer cannot be drawn.
    if (points.size() < 2)
        return;
    const DimensionStyle style = dimensionStyleNamed(picture.document(), e.style, e.residue.get());
    // The hook line under the text it leads to, as long as the text is wide.
    if (e.creation == 0 && e.hookline && e.textWidth > 0 && style.textAbove != 0) {
        Point2 hook = unit(e.horizontalDirection);
        // LeaderEntity has no field for group 74, so it is looked up in the residue. A 1 there
        // turns the hook line to run against the horizontal direction.
        if (const RawGroup* reversed = e.residue ? e.residue->find(74) : nullptr)
            if (reversed->kind == RawGroup::Integer && reversed->integer == 1)
                hook = hook * -1.0;
        // The gap is scaled by the style and the text width is not. With a gap of 0.1, a scale of
        // 2 and a width of 5 the hook is 5.2 long.
        points.push_back(points.back() + hook * (style.textGap * style.scale + e.textWidth));
    }
    leaderPath(picture, points, e.spline);
    // The first vertex is the tip, so the arrow points from the second vertex to the first, out of
    // the line.
    if (e.arrowhead)
        arrowhead(picture, points[0], points[0] - points[1], style.arrowSize * style.scale,
                  style.leaderArrow);
}

// What MULTILEADER keeps beyond the fields the reader gives it.
struct MultiLeaderExtras {
    // These defaults hold where the residue is missing or lacks the group.
    int leaderType = 1;  // 0 none, 1 straight, 2 spline
    bool dogleg = true;
    uint64_t arrow = 0;
    EntityColor lineColor;
    int linetype = Entity::kLinetypeByBlock;
    int lineweight = Entity::kLineweightByBlock;
    EntityColor textColor, blockColor;
    // The two lists below get one entry for each LEADER{ met, in file order. They are matched by
    // index with the entity's branches, so that order must be kept.
    std::vector<int> attachment;                       // of each branch: 0 horizontal, 1 vertical
    std::vector<std::vector<EntityColor>> lineColors;  // of each branch's lines
};

// Walks the residue once, keeping track of how deep in the nested groups it is. Groups of an
// unexpected kind are passed over and leave the default in place.
MultiLeaderExtras multiLeaderExtras(const Document& document, const MultiLeaderEntity& e) {
    MultiLeaderExtras x;
    // A fresh EntityColor is ByLayer, whereas these have to follow the multileader's own colour
    // until a group says otherwise.
    x.lineColor.index = x.textColor.index = x.blockColor.index = EntityColor::kByBlock;
    if (!e.residue)
        return x;
    const RawGroups& groups = *e.residue;
    // A code is read only at the level it belongs to. For example, 91 is the colour of all lines
    // at Top, while a 91 inside a LEADER_LINE{ is ignored.
    enum class Level { Top, Context, Leader, Line } level = Level::Top;
    bool inText = false, inBlock = false;
    for (size_t i = 0; i < groups.size(); ++i) {
        const RawGroup& g = groups[i];
        // The entity's own subclass (AcDbMLeader), not its XDATA.
        if (g.subclass < 2 || g.anchorCode == RawGroup::kRecordEnd)
            continue;
        const std::string_view text = groups.text(g);
        if (g.kind == RawGroup::Text) {
            if (g.code == 300 && text == "CONTEXT_DATA{") {
                level = Level::Context;
                continue;
            }
            // An opening counts only at the level directly above its own, so text that merely
            // looks like one elsewhere changes nothing.
            if (g.code == 302 && text == "LEADER{" && level == Level::Context) {
                level = Level::Leader;
                // The branch counts as horizontal until a 271 inside it says otherwise.
                x.attachment.push_back(0);
                x.lineColors.emplace_back();
                continue;
            }
            if (g.code == 304 && text == "LEADER_LINE{" && level == Level::Leader) {
                level = Level::Line;
                if (!x.lineColors.empty())
                    x.lineColors.back().push_back(x.lineColor);
                continue;
            }
            // The code of a closing brace tells what it ends: 305 goes from a line back to its
            // leader, 303 from a leader back to the context, and others back to the top.
            if (text == "}") {
                level = g.code == 305 ? Level::Leader : g.code == 303 ? Level::Context : Level::Top;
                continue;
            }
        }
        const bool integer = g.kind == RawGroup::Integer;
        switch (level) {
            // The line weight is held to -3..211, which takes in the three special values and
            // widths up to 2.11 mm, so that it fits the int16_t it is stored in later.
            case Level::Top:
                if (g.code == 170 && integer)
                    x.leaderType = static_cast<int>(g.integer);
                else if (g.code == 291 && integer)
                    x.dogleg = g.integer != 0;
                else if (g.code == 342)
                    x.arrow = hexHandle(text);
                else if (g.code == 91 && integer)
                    x.lineColor = rawColor(g.integer);
                else if (g.code == 341)
                    x.linetype = linetypeByHandle(document, hexHandle(text));
                else if (g.code == 171 && integer)
                    x.lineweight = static_cast<int>(std::clamp<int64_t>(g.integer, -3, 211));
                break;
            case Level::Context:
                // The flags 290 and 296 open the text part and the block part, and each ends the
                // other. Colours 90 and 93 are taken only after their flag, which makes the order
                // of the groups matter.
                if (g.code == 290 && integer)
                    inText = g.integer != 0, inBlock = false;
                else if (g.code == 296 && integer)
                    inBlock = g.integer != 0, inText = false;
                else if (g.code == 90 && integer && inText)
                    x.textColor = rawColor(g.integer);
                else if (g.code == 93 && integer && inBlock)
                    x.blockColor = rawColor(g.integer);
                break;
            case Level::Leader:
                if (g.code == 271 && integer && !x.attachment.empty())
                    x.attachment.back() = static_cast<int>(g.integer);
                break;
            case Level::Line:
                if (g.code == 92 && integer && !x.lineColors.empty() &&
                    !x.lineColors.back().empty()) {
                    const EntityColor c = rawColor(g.integer);
                    if (!c.isByBlock())
                        x.lineColors.back().back() = c;
                }
                break;
        }
    }
    return x;
}

void multiLeaderPicture(Picture& picture, const MultiLeaderEntity& e) {
    // Also true for a NaN scale.
    if (!(std::abs(e.scale) > 1e-9))
        return;  // scaled down to nothing
    const MultiLeaderExtras x = multiLeaderExtras(picture.document(), e);
    if (e.contentType == 2 && !e.text.isEmpty() && e.textHeight > 0) {
        // Attachments 1, 2 and 3 are the left, centre and right of an MTEXT's top edge, so the
        // text position is a point on the text's upper side.
        auto& t = picture.text(e.text, e.textPosition, e.textHeight,
                               std::clamp(e.textAttachment, 1, 3), degreesOf(e.textDirection));
        t.width = e.textWidth;
        t.style = e.textStyle;
        t.color = x.textColor;
    } else if (e.contentType == 1) {
        // The block's rotation is in radians and inserts take degrees, so pi / 2 becomes 90. If
        // the drawing lacks the block, nothing stands in for it, but the leader lines are still
        // drawn.
        if (InsertEntity* insert =
                picture.insert(e.block, e.blockPosition, e.blockRotation * 180.0 / kPi,
                               e.blockScale.x, e.blockScale.y))
            insert->color = x.blockColor;
    }
    if (x.leaderType == 0)
        return;
    const bool spline = x.leaderType == 2;
    for (size_t b = 0; b < e.branches.size(); ++b) {
        const MultiLeaderEntity::Branch& branch = e.branches[b];
        // A branch without an entry, as when there is no residue, is taken as horizontal.
        const bool horizontal = b >= x.attachment.size() || x.attachment[b] == 0;
        for (size_t l = 0; l < branch.lines.size(); ++l) {
            // The vertices run from the arrow's tip towards the landing, so the points added below
            // extend the far end.
            std::vector<Point2> points = branch.lines[l].vertices;
            // With the landing at (10, 5), direction (1, 0) and length 2, a straight leader with a
            // dogleg goes through (10, 5) and ends at (12, 5). A spline, or a leader without a
            // dogleg, goes directly to (12, 5).
            if (horizontal) {
                // Splines have no dogleg: they bend into the landing themselves.
                if (x.dogleg && !spline)
                    points.push_back(branch.landing);
                points.push_back(branch.landing +
                                 unit(branch.doglegDirection) * branch.doglegLength);
            } else {
                // A vertical attachment has no sideways piece and ends at the landing itself.
                points.push_back(branch.landing);
            }
            // Both the path and the arrow's direction need two points.
            if (points.size() < 2)
                continue;
            EntityColor color = x.lineColor;
            if (b < x.lineColors.size() && l < x.lineColors[b].size())
                color = x.lineColors[b][l];
            // These settings replace the ByBlock values from add(), whichever kind of path came
            // back.
            Entity& path = leaderPath(picture, points, spline);
            path.color = color;
            path.linetype = x.linetype;
            path.lineweight = static_cast<int16_t>(x.lineweight);
            arrowhead(picture, points[0], points[0] - points[1], e.arrowSize, x.arrow, &color);
        }
    }
}

// An MLINESTYLE's elements, from the file's object (by handle, then by name), or STANDARD's.
struct MLineStyle {
    struct Element {
        // Used to find the outermost elements. Where an element actually runs comes from the
        // parameters at the multiline's vertices.
        double offset = 0.0;
        EntityColor color;
        int linetype = Entity::kLinetypeByLayer;
    };
    int flags = 0;  // 1 fill, 2 miters shown, 16/256 square caps, 64/1024 round caps
    EntityColor fill;
    std::vector<Element> elements;
};

constexpr int kFill = 1, kMiters = 2, kStartSquare = 16, kStartRound = 64, kEndSquare = 256,
              kEndRound = 1024;

// BYLAYER and BYBLOCK are tested before the table lookup, as they are special values and not
// indices. An unknown name falls back to ByLayer.
int linetypeNamed(const Document& document, const QString& name) {
    if (name.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0 || name.isEmpty())
        return Entity::kLinetypeByLayer;
    if (name.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0)
        return Entity::kLinetypeByBlock;
    const int index = document.linetypeIndex(name);
    return index >= 0 ? index : Entity::kLinetypeByLayer;
}

// Finds the style by handle, and by name when that fails, comparing without regard to case. It
// then reads the groups in one pass, in which the meaning of some codes depends on what came
// before them.
MLineStyle mlineStyle(const Document& document, const MLineEntity& e) {
    const RawRecord* found = objectByHandle(document, "MLINESTYLE", e.styleHandle);
    if (!found && document.records())
        for (const RawRecord& r : document.records()->objects) {
            const RawGroup* name = r.type() == "MLINESTYLE" ? r.groups.find(2) : nullptr;
            if (name &&
                QString::fromUtf8(r.groups.text(*name)).compare(e.style, Qt::CaseInsensitive) ==
                    0) {
                // Points into the document's own records, so nothing is copied or owned here.
                found = &r;
                break;
            }
        }
    MLineStyle style;
    if (!found) {
        // Two elements half a unit to either side. Vertices made for a style with another number
        // of elements will not match this one, and mlinePicture() then draws nothing.
        style.elements = {{0.5, {}, Entity::kLinetypeByLayer},
                          {-0.5, {}, Entity::kLinetypeByLayer}};
        return style;
    }
    const RawGroups& groups = found->groups;
    bool elements = false;
    for (size_t i = 1; i < groups.size(); ++i) {
        const RawGroup& g = groups[i];
        const bool integer = g.kind == RawGroup::Integer;
        switch (g.code) {
            case 70:
                if (integer)
                    style.flags = static_cast<int>(g.integer);
                break;
            // Divides the style's own groups from those of its elements. A 62 before it is the
            // fill colour; after it, a 62 belongs to the element that the latest 49 opened.
            case 71:
                elements = true;
                break;
            case 62:
                if (!integer)
                    break;
                if (!elements)
                    style.fill.index = static_cast<int16_t>(std::clamp<int64_t>(g.integer, 0, 256));
                else if (!style.elements.empty())
                    style.elements.back().color.index =
                        static_cast<int16_t>(std::clamp<int64_t>(g.integer, 0, 256));
                break;
            case 420:
                // The index stays as it was, since hasTrueColor makes the true colour win.
                if (integer && elements && !style.elements.empty()) {
                    style.elements.back().color.hasTrueColor = true;
                    style.elements.back().color.rgb = static_cast<uint32_t>(g.integer) & 0xFFFFFFu;
                }
                break;
            // Opens an element, which the 62, 420 and 6 that follow then fill in. The limit keeps
            // a damaged file from growing the list without end.
            case 49:
                if (elements && g.kind == RawGroup::Real && style.elements.size() < 1024)
                    style.elements.push_back({g.real, {}, Entity::kLinetypeByLayer});
                break;
            case 6:
                if (elements && !style.elements.empty())
                    style.elements.back().linetype =
                        linetypeNamed(document, QString::fromUtf8(groups.text(g)));
                break;
            default:
                break;
        }
    }
    return style;
}

// Works out where each element runs, then adds the fill, the element lines, the miters and the
// caps in that order. A list painted from the front thus has the fill underneath.
void mlinePicture(Picture& picture, const MLineEntity& e) {
    const MLineStyle style = mlineStyle(picture.document(), e);
    const size_t n = e.vertices.size();
    if (n < 2 || style.elements.empty())
        return;
    const size_t count = style.elements.size();
    // Each element's point at each vertex: along the miter by its first parameter.
    std::vector<std::vector<Point2>> points(count);
    for (const MLineEntity::Vertex& v : e.vertices) {
        // Elements and parameters are paired by index, so a differing count would put lines in the
        // wrong places or read past the end.
        if (v.parameters.size() != count)
            return;  // not this style's vertices: nothing sure to draw
        // A vertex at (0, 0) with miter (0, 1) and first parameter 0.5 puts the element at (0,
        // 0.5). Without a parameter the element passes through the vertex itself.
        for (size_t k = 0; k < count; ++k)
            points[k].push_back(v.position +
                                v.miter * (v.parameters[k].empty() ? 0.0 : v.parameters[k][0]));
    }
    // Indices of the elements with the smallest and the greatest offset, which need not be first
    // and last in the style. Of equal offsets the first is kept, and with a single element both
    // name it.
    size_t bottom = 0, top = 0;
    for (size_t k = 0; k < count; ++k) {
        if (style.elements[k].offset < style.elements[bottom].offset)
            bottom = k;
        if (style.elements[k].offset > style.elements[top].offset)
            top = k;
    }
    const bool closed = e.closed();
    if (style.flags & kFill) {
        auto& fill = picture.add<HatchEntity>();
        fill.color = style.fill;
        // One outline: along the bottom element, then back along the top one. With n = 3, vertices
        // 0 to 2 are the bottom and 3 to 5 the top. The segment from vertex 2 is then the end cap,
        // and the closing segment from vertex 5 is the start cap. A bulge of 1 turns such a
        // segment into a half circle.
        HatchEdge edge;
        edge.type = HatchEdge::Polyline;
        for (const Point2& p : points[bottom])
            edge.vertices.push_back({p, 0.0});
        for (auto it = points[top].rbegin(); it != points[top].rend(); ++it)
            edge.vertices.push_back({*it, 0.0});
        // Round caps are filled too: half circles from one side to the other.
        if (!closed && (style.flags & kEndRound) && !(e.mlineFlags & 8))
            edge.vertices[n - 1].bulge = 1.0;
        if (!closed && (style.flags & kStartRound) && !(e.mlineFlags & 4))
            edge.vertices.back().bulge = 1.0;
        fill.loops.emplace_back().edges.push_back(std::move(edge));
    }
    // The style's colours and line types replace the ByBlock values the parts start with.
    for (size_t k = 0; k < count; ++k) {
        auto& element = picture.path(points[k], closed);
        element.color = style.elements[k].color;
        element.linetype = style.elements[k].linetype;
    }
    // A cap or miter: from the top and the bottom element to the middle, in their colours.
    auto across = [&](size_t at) {
        const Point2 a = points[top][at], b = points[bottom][at], middle = (a + b) * 0.5;
        for (size_t k : {top, bottom}) {
            // Two half lines meeting in the middle, since one line could carry only one colour.
            auto& l = picture.line(k == top ? a : b, middle);
            l.color = style.elements[k].color;
            l.linetype = style.elements[k].linetype;
        }
    };
    // A half circle round the end, from the top element at the start (from the bottom one at
    // the end), each half in the colour of the element it leaves.
    auto roundCap = [&](size_t at, bool start) {
        const size_t from = start ? top : bottom, to = start ? bottom : top;
        const Point2 a = points[from][at], b = points[to][at], center = (a + b) * 0.5;
        // Arcs run counter-clockwise, so the starting element decides which way the cap bulges. At
        // the start, with top (0, 1) and bottom (0, -1), the angle is 90 and the quarters are
        // 90..180 and 180..270, bulging to -x. At the end the bottom comes first, and the quarters
        // -90..0 and 0..90 bulge to +x.
        const double angle = degreesOf(a - center);
        for (int half = 0; half < 2; ++half) {
            auto& arc = picture.add<ArcEntity>();
            arc.center = center;
            arc.radius = distance(a, b) / 2;
            arc.startAngle = angle + 90.0 * half;
            arc.endAngle = angle + 90.0 * (half + 1);
            arc.color = style.elements[half == 0 ? from : to].color;
            arc.linetype = style.elements[half == 0 ? from : to].linetype;
        }
    };
    // An open multiline has miters only at its inner vertices, a closed one at all of them: with n
    // = 4 that is 1 and 2, or 0 to 3.
    if (style.flags & kMiters)
        for (size_t i = closed ? 0 : 1; i + (closed ? 0 : 1) < n; ++i)
            across(i);
    // A closed multiline has no ends to cap, and bit 4 of its own flags turns the start caps off
    // whatever the style says. Square and round are separate bits, so a style with both gets both.
    if (!closed && !(e.mlineFlags & 4)) {
        if (style.flags & kStartSquare)
            across(0);
        if (style.flags & kStartRound)
            roundCap(0, true);
    }
    // The same for the end, where bit 8 turns the caps off.
    if (!closed && !(e.mlineFlags & 8)) {
        if (style.flags & kEndSquare)
            across(n - 1);
        if (style.flags & kEndRound)
            roundCap(n - 1, false);
    }
}

// The table's cells as its groups lay them out: which cell covers each place of the grid
// (merged cells cover more than one), and the alignment a cell gives itself (0 where it takes
// its row's), read alongside the cells the reader took.
struct TableLayout {
    // For each place, row by row, the index of the cell that covers it. A cell is its own owner
    // unless an earlier merged cell covers it.
    std::vector<int> owner;
    // Indexed by cell in file order; it can be shorter than the grid.
    std::vector<int> alignment;
};

// Collects the spans and alignments in file order, then lays the spans over the grid. The caller
// passes positive counts, which the clamps below rely on.
TableLayout tableLayout(const RawGroups* residue, int rows, int columns) {
    TableLayout layout;
    // Widened before multiplying, so that large counts do not overflow an int. A -1 marks a place
    // not yet claimed.
    layout.owner.assign(static_cast<size_t>(rows) * columns, -1);
    std::vector<std::pair<int, int>> spans;
    if (residue) {
        const RawGroups& groups = *residue;
        bool inTable = false;
        for (size_t i = 0; i < groups.size(); ++i) {
            const RawGroup& g = groups[i];
            if (g.code == 100) {
                inTable = groups.text(g) == "AcDbTable";
                continue;
            }
            if ((!inTable && g.subclass < 3) || g.kind != RawGroup::Integer)
                continue;
            // Group 171 opens a cell, so spans and alignment grow together. Groups that come
            // before the first 171 belong to no cell and are dropped.
            if (g.code == 171) {
                spans.emplace_back(1, 1);
                layout.alignment.push_back(0);
            } else if (spans.empty()) {
                continue;
            } else if (g.code == 175) {
                // Pairs hold columns first, then rows. The clamp also turns a span of 0 into 1, so
                // a cell covers at least its own place.
                spans.back().first = static_cast<int>(std::clamp<int64_t>(g.integer, 1, columns));
            } else if (g.code == 176) {
                spans.back().second = static_cast<int>(std::clamp<int64_t>(g.integer, 1, rows));
            } else if (g.code == 170) {
                layout.alignment.back() = static_cast<int>(std::clamp<int64_t>(g.integer, 1, 9));
            }
        }
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const size_t cell = static_cast<size_t>(r) * columns + c;
            // Cells claim places in reading order and the first claim stands. In a grid of 3
            // columns, a first cell spanning 2 by 2 owns places 0, 1, 3 and 4; cells 1, 3 and 4
            // are then skipped here.
            if (layout.owner[cell] >= 0)
                continue;
            const auto [width, height] = cell < spans.size() ? spans[cell] : std::pair{1, 1};
            for (int dr = 0; dr < height && r + dr < rows; ++dr)
                for (int dc = 0; dc < width && c + dc < columns; ++dc) {
                    int& o = layout.owner[static_cast<size_t>(r + dr) * columns + c + dc];
                    if (o < 0)
                        o = static_cast<int>(cell);
                }
        }
    return layout;
}

// What the table's style object gives its rows, where the file has it: cell margins, and the
// text height and alignment of data, title and header rows (in the style's order).
struct TableLook {
    struct Row {
        double textHeight = 0.0;
        int alignment = 1;
    };
    // Kept where the file has no style object, or where its values are unusable.
    double marginX = 0.06, marginY = 0.06;
    bool title = true, header = true;
    Row data, titleRow, headerRow;

    // With both rows shown, row 0 is the title, row 1 the header and the rest data. Without a
    // title the header moves up to row 0.
    const Row& row(int r) const {
        if (title && r == 0)
            return titleRow;
        if (header && r == (title ? 1 : 0))
            return headerRow;
        return data;
    }
};

TableLook tableLook(const Document& document, const TableEntity& e) {
    TableLook look;
    uint64_t styleHandle = 0;
    // The table's style is known only by its handle in the residue. If that is missing or leads to
    // no TABLESTYLE, the defaults are returned.
    if (const RawGroup* g = e.residue ? e.residue->find(342) : nullptr)
        if (g->kind == RawGroup::Text)
            styleHandle = hexHandle(e.residue->text(*g));
    const RawRecord* style = objectByHandle(document, "TABLESTYLE", styleHandle);
    if (!style)
        return look;
    // In the order the style lists its row types, which is not the order in which they stand in
    // the table.
    TableLook::Row* rows[3] = {&look.data, &look.titleRow, &look.headerRow};
    int row = -1;  // each row type starts with its text style (7)
    for (size_t i = 1; i < style->groups.size(); ++i) {
        const RawGroup& g = style->groups[i];
        // Negative and non-finite numbers are refused, leaving the default.
        const bool real = g.kind == RawGroup::Real && std::isfinite(g.real) && g.real >= 0;
        if (g.code == 7) {
            ++row;
        } else if (row < 0) {
            // Before the first row type come the settings for the whole table. Groups 280 and 281
            // tell whether the title and the header are suppressed, hence 0 shows them.
            if (g.code == 40 && real)
                look.marginX = g.real;
            else if (g.code == 41 && real)
                look.marginY = g.real;
            else if (g.code == 280 && g.kind == RawGroup::Integer)
                look.title = g.integer == 0;
            else if (g.code == 281 && g.kind == RawGroup::Integer)
                look.header = g.integer == 0;
        } else if (row < 3) {
            if (g.code == 140 && real)
                rows[row]->textHeight = g.real;
            else if (g.code == 170 && g.kind == RawGroup::Integer)
                rows[row]->alignment = static_cast<int>(std::clamp<int64_t>(g.integer, 1, 9));
        }
    }
    return look;
}

void tablePicture(Picture& picture, const TableEntity& e) {
    const Point2 x = unit(e.direction), up = perpendicular(x);
    // The table's own picture block is enough when the drawing has it. Everything below is the
    // substitute, built from the cells.
    if (picture.insert(e.block, e.position, degreesOf(x), 1.0, 1.0))
        return;
    // The counts and the lists are separate fields and may disagree. The smaller number keeps the
    // indexing below within the lists.
    const int rows = std::min<int>(e.rows, static_cast<int>(e.rowHeights.size()));
    const int columns = std::min<int>(e.columns, static_cast<int>(e.columnWidths.size()));
    if (rows <= 0 || columns <= 0)
        return;
    // Running sums with one entry more than there are columns or rows: widths 2 and 3 give 0, 2,
    // 5. The entries c and c + 1 are the two sides of column c.
    std::vector<double> left{0.0}, top{0.0};
    for (int c = 0; c < columns; ++c)
        left.push_back(left.back() + e.columnWidths[c]);
    for (int r = 0; r < rows; ++r)
        top.push_back(top.back() + e.rowHeights[r]);
    const TableLayout layout = tableLayout(e.residue.get(), rows, columns);
    const std::vector<int>& owner = layout.owner;
    // Position is the top-left corner, so going down means going against up.
    auto at = [&](double along, double down) { return e.position + x * along - up * down; };
    auto ownerOf = [&](int r, int c) { return owner[static_cast<size_t>(r) * columns + c]; };
    // Grid lines in runs, broken where a merged cell covers them.
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < columns;) {
            // Inside a merged cell the places above and below the line have the same owner, and no
            // line is drawn. The tests on r come first, as the outer borders have no row on one
            // side.
            if (r > 0 && r < rows && ownerOf(r - 1, c) == ownerOf(r, c)) {
                ++c;
                continue;
            }
            int end = c + 1;
            // Neighbouring pieces become a single line. If a cell in the middle of three columns
            // is merged downwards, the line under the first row is drawn as two: over column 0 and
            // over column 2.
            while (end < columns && (r == 0 || r == rows || ownerOf(r - 1, end) != ownerOf(r, end)))
                ++end;
            picture.line(at(left[c], top[r]), at(left[end], top[r]));
            c = end;
        }
    for (int c = 0; c <= columns; ++c)
        for (int r = 0; r < rows;) {
            // The same for the vertical lines, comparing the places left and right.
            if (c > 0 && c < columns && ownerOf(r, c - 1) == ownerOf(r, c)) {
                ++r;
                continue;
            }
            int end = r + 1;
            while (end < rows && (c == 0 || c == columns || ownerOf(end, c - 1) != ownerOf(end, c)))
                ++end;
            picture.line(at(left[c], top[r]), at(left[c], top[end]));
            r = end;
        }
    const TableLook look = tableLook(picture.document(), e);
    const double rotation = degreesOf(x);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int cell = ownerOf(r, c);
            // A merged cell covers several places, and its text is drawn at the one where it
            // begins. A place for which the reader took no cell has no text.
            if (cell != r * columns + c || cell >= static_cast<int>(e.cells.size()))
                continue;
            const TableEntity::Cell& content = e.cells[cell];
            if (content.text.isEmpty())
                continue;
            // Measures the merged area along its first row and first column, so that the text is
            // aligned within all of it.
            int right = c + 1, bottom = r + 1;
            while (right < columns && ownerOf(r, right) == cell)
                ++right;
            while (bottom < rows && ownerOf(bottom, c) == cell)
                ++bottom;
            const TableLook::Row& style = look.row(r);
            // The cell's own height goes first, then that of its row type. Without either it is
            // 0.4 of the row: 4 in a row 10 high.
            const double height = content.textHeight > 0 ? content.textHeight
                                  : style.textHeight > 0 ? style.textHeight
                                                         : e.rowHeights[r] * 0.4;
            const int own =
                cell < static_cast<int>(layout.alignment.size()) ? layout.alignment[cell] : 0;
            // An alignment of 0 means the cell has none of its own and takes that of its row type.
            const int attachment = own > 0 ? own : style.alignment;
            // Splits 1..9 into column and row: 6 gives column 2 and row 1, the right edge at half
            // height. The text's anchor uses the same number, so it grows from there into the
            // cell.
            const int column = (attachment - 1) % 3, row = (attachment - 1) / 3;
            const double along = column == 0   ? left[c] + look.marginX
                                 : column == 1 ? (left[c] + left[right]) / 2
                                               : left[right] - look.marginX;
            const double down = row == 0   ? top[r] + look.marginY
                                : row == 1 ? (top[r] + top[bottom]) / 2
                                           : top[bottom] - look.marginY;
            auto& t = picture.text(content.text, at(along, down), height, attachment, rotation);
            // Wraps the text between the margins. In a column narrower than both margins the
            // result is 0, which means no wrapping.
            t.width = std::max(0.0, left[right] - left[c] - 2 * look.marginX);
        }
}

// The geometric characteristic a frame's cell holds alone ({\Fgdt;j} and the like), drawn
// as strokes: fonts seldom have these signs, and a missing glyph leaves the cell blank.
// Coordinates are in text heights about the cell's centre. False for a code not drawn so.
bool gdtCharacteristic(Picture& picture, char16_t code, Point2 center, Point2 x, Point2 up,
                       double size) {
    auto at = [&](double u, double v) { return center + x * (u * size) + up * (v * size); };
    auto line = [&](double u0, double v0, double u1, double v1) {
        picture.line(at(u0, v0), at(u1, v1));
    };
    // Arc angles are absolute, so the frame's rotation has to be added to them. Lines and paths
    // get it through at().
    const double turn = degreesOf(x);
    auto arrow = [&](double u0, double v0, double u1, double v1) {
        line(u0, v0, u1, v1);
        // The head is a triangle 0.3 long and 0.24 wide. The length is divided by, so the two ends
        // must differ, as they do in the calls below.
        const double du = u1 - u0, dv = v1 - v0, l = std::hypot(du, dv);
        const double bu = u1 - du / l * 0.3, bv = v1 - dv / l * 0.3;
        picture.path({at(u1, v1), at(bu - dv / l * 0.12, bv + du / l * 0.12),
                      at(bu + dv / l * 0.12, bv - du / l * 0.12)},
                     true);
    };
    switch (code) {
        case u'a':  // angularity
            line(-0.5, -0.4, 0.5, -0.4);
            line(-0.5, -0.4, 0.4, 0.4);
            return true;
        case u'b':  // perpendicularity
            line(-0.5, -0.4, 0.5, -0.4);
            line(0, -0.4, 0, 0.5);
            return true;
        case u'c':  // flatness
            picture.path({at(-0.5, -0.3), at(0.3, -0.3), at(0.5, 0.3), at(-0.3, 0.3)}, true);
            return true;
        case u'd':  // profile of a surface
            // The upper half of a circle 1 wide; the line that follows is its diameter and closes
            // it.
            picture.arc(at(0, -0.25), 0.5 * size, turn, turn + 180);
            line(-0.5, -0.25, 0.5, -0.25);
            return true;
        case u'e':  // circularity
            picture.circle(center, 0.45 * size);
            return true;
        case u'f':  // parallelism
            line(-0.35, -0.45, 0.05, 0.45);
            line(-0.05, -0.45, 0.35, 0.45);
            return true;
        case u'g':  // cylindricity
            picture.circle(center, 0.35 * size);
            line(-0.5, -0.5, 0.1, 0.5);
            line(-0.1, -0.5, 0.5, 0.5);
            return true;
        case u'h':  // circular runout
            arrow(-0.4, -0.4, 0.4, 0.4);
            return true;
        case u'i':  // symmetry
            line(-0.3, 0.3, 0.3, 0.3);
            line(-0.5, 0, 0.5, 0);
            line(-0.3, -0.3, 0.3, -0.3);
            return true;
        case u'j':  // position
            picture.circle(center, 0.3 * size);
            line(-0.5, 0, 0.5, 0);
            line(0, -0.5, 0, 0.5);
            return true;
        case u'k':  // profile of a line
            picture.arc(at(0, -0.25), 0.5 * size, turn, turn + 180);
            return true;
        case u'r':  // concentricity
            picture.circle(center, 0.45 * size);
            picture.circle(center, 0.22 * size);
            return true;
        case u't':  // total runout
            line(-0.5, -0.45, 0.1, -0.45);
            arrow(-0.5, -0.45, -0.1, 0.45);
            arrow(-0.1, -0.45, 0.3, 0.45);
            return true;
        case u'u':  // straightness
            line(-0.5, 0, 0.5, 0);
            return true;
        // Nothing has been added at this point, so the caller can still show the field as text.
        default:
            return false;
    }
}

// The code of a field that is one {\Fgdt;X} alone, or 0.
char16_t loneGdtCode(const QString& field) {
    const QString f = field.trimmed();
    static const QString open = QStringLiteral("{\\Fgdt;");
    // The size test allows exactly one character between the opening and the brace: "{\Fgdt;j}" is
    // 7 + 2 characters long and gives 'j'. Upper case gives the same code.
    if (f.size() != open.size() + 2 || !f.startsWith(open, Qt::CaseInsensitive) ||
        !f.endsWith(QLatin1Char('}')))
        return 0;
    return f[open.size()].toLower().unicode();
}

// Rows are separated by ^J and boxes within a row by %%v. Each box is placed where the one before
// it ended, with along keeping the running width.
void tolerancePicture(Picture& picture, const ToleranceEntity& e) {
    const DimensionStyle style = dimensionStyleNamed(picture.document(), e.style, e.residue.get());
    const double h = e.height > 0 ? e.height : style.textHeight * style.scale;
    if (!(h > 0) || !std::isfinite(h) || e.text.isEmpty())
        return;
    const Point2 x = unit(e.direction), up = perpendicular(x);
    const double rowHeight = 2 * h, rotation = degreesOf(x);
    const QStringList rows = e.text.split(QLatin1String("^J"));
    // With h = 2.5 a row is 5 high: the first row's top lies 2.5 above the insertion point and the
    // second row's 2.5 below it.
    for (int r = 0; r < rows.size(); ++r) {
        // The insertion point is the middle of the first frame's left side.
        const Point2 rowTop = e.position + up * (rowHeight / 2 - r * rowHeight);
        double along = 0.0;
        for (const QString& field : rows[r].split(QLatin1String("%%v"), Qt::KeepEmptyParts)) {
            // A sign drawn as strokes gets a square box. If the code has no strokes, control falls
            // through to the text below.
            if (const char16_t code = loneGdtCode(field)) {
                const Point2 a = rowTop + x * along, b = a + x * rowHeight;
                const Point2 middle = a + x * (rowHeight / 2) - up * (rowHeight / 2);
                if (gdtCharacteristic(picture, code, middle, x, up, h)) {
                    picture.path({a, b, b - up * rowHeight, a - up * rowHeight}, true);
                    along += rowHeight;
                    continue;
                }
            }
            const QString shown = gdtSymbols(field);
            const QStringList lines = mtextLines(shown);
            // Used to measure the field and to see whether it is empty. The text drawn is shown,
            // with its format codes still in it.
            const QString plain = lines.join(QString());
            // Empty fields, such as those left by trailing %%v separators, make no box and take no
            // width.
            if (plain.trimmed().isEmpty())
                continue;
            // A single character from U+2000 on is taken for a symbol and gets a square box. Other
            // text gets half a text height on each side, but no less than a square: an estimate of
            // 10 with h = 2.5 gives 12.5.
            const double width = plain.size() == 1 && plain[0].unicode() >= 0x2000
                                     ? rowHeight
                                     : std::max(rowHeight, estimatedTextWidth(plain, h, 1.0) + h);
            const Point2 a = rowTop + x * along, b = a + x * width;
            picture.path({a, b, b - up * rowHeight, a - up * rowHeight}, true);
            // Attachment 5 centres the text both ways on the middle of its box.
            picture.text(shown, a + x * (width / 2) - up * (rowHeight / 2), h, 5, rotation);
            along += width;
        }
    }
}

}  // namespace

// Replaces the letters of each \Fgdt; run with Unicode signs, so that any font having them will
// do: "{\Fgdt;j}" becomes "{" U+2316 "}". Text outside such runs is copied as it is.
QString gdtSymbols(const QString& text) {
    static const char16_t kSymbols[26] = {
        u'\u2220', u'\u27C2', u'\u23E5', u'\u2313', u'\u25CB', u'\u2225', u'\u232D',
        u'\u2197', u'\u232F', u'\u2316', u'\u2312', u'\u24C1', u'\u24C2', u'\u2300',
        u'o',      u'\u24C5', u'q',      u'\u25CE', u'\u24C8', u'\u2330', u'\u23E4',
        u'v',      u'w',      u'x',      u'y',      u'z'};
    const QString open = QStringLiteral("\\Fgdt;");
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int start = text.indexOf(open, i, Qt::CaseInsensitive);
        if (start < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, start - i);
        // A run ends at the first closing brace, or at the end of the text when there is none.
        int end = text.indexOf(QLatin1Char('}'), start);
        if (end < 0)
            end = static_cast<int>(text.size());
        for (QChar c : text.mid(start + open.size(), end - start - open.size())) {
            const char16_t lower = c.toLower().unicode();
            // Letters without a sign stand for themselves in the table, in lower case. Digits and
            // other characters pass unchanged.
            out += lower >= u'a' && lower <= u'z' ? QChar(kSymbols[lower - u'a']) : c;
        }
        i = end;  // the closing brace stays: mtextLines drops it with its opening one
    }
    return out;
}

// Must agree with the switch in entityPicture(): a kind answered with true here needs a builder
// there. With no default case, compilers can warn when a new kind is missing.
bool hasPicture(EntityType type) {
    switch (type) {
        case EntityType::Face:
        case EntityType::Leader:
        case EntityType::MultiLeader:
        case EntityType::MLine:
        case EntityType::Table:
        case EntityType::Tolerance:
            return true;
        case EntityType::Line:
        case EntityType::Point:
        case EntityType::Circle:
        case EntityType::Arc:
        case EntityType::Ellipse:
        case EntityType::Polyline:
        case EntityType::Spline:
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Hatch:
        case EntityType::Solid:
        case EntityType::Insert:
        case EntityType::Dimension:
        case EntityType::Image:
        case EntityType::Viewport:
        case EntityType::XLine:
        case EntityType::Wipeout:
        case EntityType::Other:
            return false;
    }
    // Reached only by a value outside the enumeration.
    return false;
}

// The casts rely on type() matching the class, which EntityOf ensures. The caller owns the
// returned parts, and an empty list can mean a kind without a builder as well as an entity with
// nothing to draw.
EntityList entityPicture(const Document& document, const Entity& entity, bool arrowheads) {
    Picture picture(document, arrowheads);
    switch (entity.type()) {
        case EntityType::Face:
            facePicture(picture, static_cast<const FaceEntity&>(entity));
            break;
        case EntityType::Leader:
            leaderPicture(picture, static_cast<const LeaderEntity&>(entity));
            break;
        case EntityType::MultiLeader:
            multiLeaderPicture(picture, static_cast<const MultiLeaderEntity&>(entity));
            break;
        case EntityType::MLine:
            mlinePicture(picture, static_cast<const MLineEntity&>(entity));
            break;
        case EntityType::Table:
            tablePicture(picture, static_cast<const TableEntity&>(entity));
            break;
        case EntityType::Tolerance:
            tolerancePicture(picture, static_cast<const ToleranceEntity&>(entity));
            break;
        case EntityType::Line:
        case EntityType::Point:
        case EntityType::Circle:
        case EntityType::Arc:
        case EntityType::Ellipse:
        case EntityType::Polyline:
        case EntityType::Spline:
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Hatch:
        case EntityType::Solid:
        case EntityType::Insert:
        case EntityType::Dimension:
        case EntityType::Image:
        case EntityType::Viewport:
        case EntityType::XLine:
        case EntityType::Wipeout:
        case EntityType::Other:
            break;
    }
    return picture.finish();
}

}  // namespace cad
