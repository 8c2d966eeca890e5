/*
 * Draws a document's entities through a QPainter, on screen or paper. Entities enter by draw,
 * drawAll or drawWithin; drawEntity drops what is hidden or off screen and reduces specks to a
 * pixel, and drawShown draws the rest, going back to drawEntity for the parts of blocks and
 * composite entities. Strokes are mapped to device coordinates and gathered under one pen in
 * m_lines and m_curves until flushLines. Code that paints directly must flush first, to keep the
 * drawing order, and clear m_penSet if it changed the painter's pen. finish has to run while the
 * painter is still active.
 */
#include "cadeditor/view/DrawingRenderer.h"

#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QPaintEngine>

#include "cadeditor/document/Curves.h"
#include "cadeditor/document/EntityPictures.h"
#include "cadeditor/document/HatchPatterns.h"
#include "cadeditor/document/LinetypeScale.h"
#include "cadeditor/document/TextLayout.h"
#include "cadeditor/document/TextMetrics.h"
#include "cadeditor/view/GradientFill.h"
#include "cadeditor/view/PictureFiles.h"

namespace cad {

namespace {

// Bounds the recursion through nested blocks and composite entities. m_blockPath stops only blocks
// that contain themselves, not long chains of different ones.
constexpr int kMaxDepth = 32;
// An insert with more cells than this, such as 101 columns by 100 rows, shows as an outline.
constexpr int kMaxArrayCells = 10000;
// Qt refuses a pen from 32768 wide on and keeps the width it had.
constexpr double kWidestPen = 32767.0;
// Inserts nest and multiply; past this many entities drawn through blocks in one pass the
// rest of the inserts show as outlines, so no drawing can keep a frame busy for long.
constexpr long kMaxNestedPerPass = 4'000'000;

// Uniform scale, rotation and mirror only: circles stay circles.
bool isSimilarity(const QTransform& m) {
    const double a = m.m11(), b = m.m12(), c = m.m21(), d = m.m22();
    // The matrix rows are the images of the two unit axes: equal lengths and a right angle between
    // them make a similarity. Scaling by (2, -2) gives 4, 4 and 0 and passes; (2, 1) gives 4 and 1
    // and fails. The tolerance is relative to n1, so it holds at any zoom.
    const double n1 = a * a + b * b, n2 = c * c + d * d, dot = a * c + b * d;
    return std::abs(n1 - n2) <= 1e-9 * n1 && std::abs(dot) <= 1e-9 * n1;
}

// The determinant is the factor for areas, so its root is a mean factor for lengths: scaling by
// (4, 1) gives 2. The absolute value keeps mirrored transforms positive.
double linearScale(const QTransform& m) {
    return std::sqrt(std::abs(m.determinant()));
}

// QRectF(a, c).normalized(), inline.
QRectF normalizedRect(QPointF a, QPointF c) {
    double x = a.x(), y = a.y(), w = c.x() - x, h = c.y() - y;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return QRectF(x, y, w, h);
}

// A count or size from a measure that may be huge or not a number: converting those to an
// integer directly is undefined.
int boundedInt(double v, int lo, int hi) {
    // Written as a negation so that NaN, which fails every comparison, also ends at lo. Infinity
    // ends at hi.
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : static_cast<int>(v);
}

// Glyphs are rasterised up to this size; larger ones (and texts slanted further than the
// rasteriser copes with) go out as outlines, and a letter taller than many screens is not
// drawn at all. A PDF page takes text of any size as text.
constexpr double kMaxGlyphPixels = 2000;
constexpr double kMaxTextPixels = 1e5;
// Huge angles are reduced to less than a full turn with their sign kept, 765 to 45 and -370 to
// -10; infinity and NaN become 0.
double drawableAngle(double degrees) {
    return std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
}

// Works in world units and radians. The path is moved to the arc's first point so that arcToPath
// can continue from there.
QPainterPath arcPath(Point2 center, double radius, double start, double sweep) {
    QPainterPath path;
    path.moveTo(center.x + radius * std::cos(start), center.y + radius * std::sin(start));
    arcToPath(path, center, radius, start, sweep);
    return path;
}

// LWPOLYLINE and POLYLINE 70: the pattern runs on round the vertices.
constexpr int kContinuousPattern = 128;

}  // namespace

namespace {

// Near-white on a light background turns black and near-black on a dark one turns white, since
// they could not be seen. On white, (250, 250, 250) becomes black, while (250, 250, 240) stays
// because one channel is not above 245. The result is opaque in each case.
QRgb shownOn(QRgb rgb, bool darkBackground, bool monochrome = false) {
    if (monochrome)
        return qRgb(0, 0, 0);
    if (!darkBackground && qRed(rgb) > 245 && qGreen(rgb) > 245 && qBlue(rgb) > 245)
        return qRgb(0, 0, 0);
    if (darkBackground && qRed(rgb) < 10 && qGreen(rgb) < 10 && qBlue(rgb) < 10)
        return qRgb(255, 255, 255);
    return rgb | 0xFF000000u;
}

}  // namespace

// Inline, with QTransform::map's own arithmetic: it maps the few points of every entity that
// decide whether it is off screen or a pixel, and the library calls were most of what such an
// entity cost.
struct DrawingRenderer::Placement {
    explicit Placement(const QTransform& transform)
        : Placement(transform, transform.type(), linearScale(transform)) {}
    // Takes type and scale from the caller, so draw can pass the values computed once in the
    // constructor instead of working them out for each entity.
    Placement(const QTransform& transform, QTransform::TransformationType type, double scale)
        : m(transform), type(type), scale(scale) {}

    // Each coordinate on its own: a point as a pair goes through memory on its way between
    // registers, which cost more than the arithmetic.
    double mapX(double x, double y) const {
        // The type tells which matrix entries can differ from the identity, so the others are left
        // out of the sum. Projective transforms need a division and go to Qt.
        switch (type) {
            case QTransform::TxNone:
                return x;
            case QTransform::TxTranslate:
                return x + m.dx();
            case QTransform::TxScale:
                return m.m11() * x + m.dx();
            case QTransform::TxRotate:
            case QTransform::TxShear:
                return m.m11() * x + m.m21() * y + m.dx();
            case QTransform::TxProject:
                break;
        }
        return m.map(QPointF(x, y)).x();
    }
    double mapY(double x, double y) const {
        switch (type) {
            case QTransform::TxNone:
                return y;
            case QTransform::TxTranslate:
                return y + m.dy();
            case QTransform::TxScale:
                return m.m22() * y + m.dy();
            case QTransform::TxRotate:
            case QTransform::TxShear:
                return m.m12() * x + m.m22() * y + m.dy();
            case QTransform::TxProject:
                break;
        }
        return m.map(QPointF(x, y)).y();
    }
    QPointF map(double x, double y) const { return {mapX(x, y), mapY(x, y)}; }

    QRectF rect(const Box& b) const {
        // Up to a scale, the box stays parallel to the axes and two opposite corners are enough;
        // they are put in order because a negative scale swaps them. Under rotation or shear,
        // mapRect takes the box around all four corners.
        if (type <= QTransform::TxScale)
            return normalizedRect(map(b.minX, b.minY), map(b.maxX, b.maxY));
        return m.mapRect(QRectF(QPointF(b.minX, b.minY), QPointF(b.maxX, b.maxY)).normalized());
    }

    // A reference, not a copy: the transform must outlive the placement. That is why drawInsert
    // and drawViewport keep theirs in a local variable first.
    const QTransform& m;
    const QTransform::TransformationType type;
    const double scale;  // device units per world unit
};

QColor DrawingRenderer::displayColor(QRgb rgb, const QColor& background) {
    return QColor(shownOn(rgb, background.lightness() < 128));
}

inline QRgb DrawingRenderer::shownRgb(QRgb rgb) const {
    return shownOn(rgb, m_darkBackground, m_options.monochrome);
}

// shownRgb returns an opaque colour, so the original transparency is put back afterwards.
QColor DrawingRenderer::shown(const QColor& color) const {
    QColor c(shownRgb(color.rgb()));
    c.setAlpha(color.alpha());
    return c;
}

DrawingRenderer::DrawingRenderer(const Document& document, QPainter& painter,
                                 const QTransform& worldToDevice, const RenderOptions& options)
    : m_doc(document),
      m_painter(painter),
      m_world(worldToDevice),
      m_worldType(worldToDevice.type()),
      m_worldScale(linearScale(worldToDevice)),
      m_options(options) {
    const QRect window = painter.viewport();
    // Two pixels of margin keep strokes just outside the edge, whose width or smoothing reaches
    // in, from being dropped.
    m_deviceRect = QRectF(window).adjusted(-2, -2, 2, 2);
    m_lines.reserve(4096);
    // Must be known before the palette below is filled, because shownRgb reads it.
    m_darkBackground = options.background.lightness() < 128;
    const QPaintEngine* engine = painter.paintEngine();
    const bool pdf =
        engine && (engine->type() == QPaintEngine::Pdf || engine->type() == QPaintEngine::User);
    // For these engines text stays text up to the limit at which it is not drawn at all, so the
    // switch to outlines for size alone does not occur.
    m_maxGlyphPixels = pdf ? kMaxTextPixels : kMaxGlyphPixels;
    for (int i = 0; i < 256; ++i)
        m_paletteShown[i] = shownRgb(aciToRgb(i));
    // An empty selection is left as null, which spares isSelected a lookup for each entity.
    if (options.selection && !options.selection->empty())
        m_selection = options.selection;
    // One entry per layer in the document's order, so a layer index can be used directly. When
    // plotting, a visible layer that is not plotted is left out too.
    for (const Layer& layer : document.layers())
        m_layerDrawn.push_back(layer.visible() && (!options.plotting || layer.plotted()));
    for (const Linetype& linetype : document.linetypes()) {
        double period = 0.0;
        for (const LinetypeElement& element : linetype.elements)
            period += std::abs(element.length);
        // A line type counts as dashed only with at least two elements and a finite length above
        // zero: lengths 0.5 and -0.25 have a period of 0.75 and pass. The others are drawn solid
        // by patternFor.
        m_dashed.push_back(linetype.elements.size() >= 2 && period > 0 && std::isfinite(period));
    }
    if (QImage* image = options.target) {
        // putPixel writes into this memory while the painter draws into the same image, so the
        // image must stay alive, with its buffer unchanged, as long as the renderer works.
        m_pixels = image->bits();
        m_bytesPerLine = image->bytesPerLine();
        m_targetWidth = image->width();
        m_targetHeight = image->height();
    }
    // The setting for wipeout frames is read from the raw records of the file. A group 70 that is
    // not an integer counts as 1.
    if (const FileRecords* records = document.records())
        for (const RawRecord& r : records->objects)
            if (r.type() == "WIPEOUTVARIABLES")
                if (const RawGroup* frames = r.groups.find(70))
                    m_wipeoutFrames = frames->kind == RawGroup::Integer ? int(frames->integer) : 1;
}

// The painter must outlive the renderer, since what is still gathered is drawn here.
DrawingRenderer::~DrawingRenderer() {
    finish();
}

void DrawingRenderer::finish() {
    flushLines();
    flushPoints();
}

// Points are drawn with a width of 0, one device pixel whatever the transform. The painter's pen
// is then no longer m_pen, so m_penSet is cleared and the next stroke sets its own.
void DrawingRenderer::flushPoints() {
    if (m_points.empty())
        return;
    QPen pen(QColor(m_pointsColor), 0);
    pen.setCosmetic(true);
    m_painter.setPen(pen);
    m_painter.drawPoints(m_points.data(), static_cast<int>(m_points.size()));
    m_points.clear();
    m_penSet = false;
}

// Ends with finish, so the output is complete on return. After draw or drawWithin the caller has
// to see to that.
void DrawingRenderer::drawAll(const EntityList& entities) {
    for (const auto& e : entities)
        draw(*e);
    finish();
}

void DrawingRenderer::draw(const Entity& entity) {
    drawEntity(entity, Placement(m_world, m_worldType, m_worldScale), Inherited(), 0);
}

namespace {

// Construction lines and rays have no bounds that could be compared, so their geometry is tested
// against the box.
bool meets(const Entity& e, const Box& world) {
    const auto* xline = entityCast<XLineEntity>(&e);
    return xline ? crossesBox(*xline, world) : e.bounds.intersects(world);
}

}  // namespace

// At full extent nearly every entity of a large drawing is a pixel or less, and the general
// path's steps (calls, points handed about through memory) cost it many times what its pixel
// does. For the view's own transform, a scale and a shift, this loop decides those entities
// as drawEntity does, in the same arithmetic, and hands it every other one.
void DrawingRenderer::drawWithin(const EntityList& entities, const Box& world) {
    // The short way needs an image to write to, detail reduction switched on and a plain scale of
    // usable size. The negated comparison also sends a NaN scale to the general way.
    if (!m_options.target || !m_options.levelOfDetail || m_worldType != QTransform::TxScale ||
        !(m_worldScale > 1e-200) || !std::isfinite(m_worldScale)) {
        for (const auto& e : entities)
            if (meets(*e, world))
                draw(*e);
        return;
    }
    const double sx = m_world.m11(), sy = m_world.m22(), dx = m_world.dx(), dy = m_world.dy();
    const double scale = m_worldScale;
    const double left = m_deviceRect.left(), right = m_deviceRect.right(), top = m_deviceRect.top(),
                 bottom = m_deviceRect.bottom();
    const int layerCount = static_cast<int>(m_layerDrawn.size());
    const Inherited none;
    size_t plotted = 0;
    for (const auto& entity : entities) {
        const Entity& e = *entity;
        if (!meets(e, world))
            continue;
        const EntityType type = e.type();
        const auto* text = entityCast<TextEntity>(&e);
        // These follow rules of their own in drawEntity: lines without bounds, masks that count
        // however small they are, attributes that may be hidden, and entities that are not
        // drawable.
        if (type == EntityType::XLine || type == EntityType::Wipeout || (text && text->attribute) ||
            !e.isDrawable()) {
            draw(e);
            continue;
        }
        // At the top level nothing is inherited, so resolveLayer's rule shrinks to the range
        // check.
        const int layerIndex = e.layer >= 0 && e.layer < layerCount ? e.layer : 0;
        if (!m_layerDrawn[layerIndex])
            continue;
        // offScreen's test, through QRectF(a, c).normalized() as it has it.
        const CompactBox& b = e.bounds;
        // With a negative y scale the height comes out negative and is turned round below: sy =
        // -2, dy = 100 and y from 10 to 20 give y = 80, h = -20, and then y = 60, h = 20.
        double x = sx * b.minX + dx, y = sy * b.minY + dy;
        double w = sx * b.maxX + dx - x, h = sy * b.maxY + dy - y;
        if (w < 0) {
            x += w;
            w = -w;
        }
        if (h < 0) {
            y += h;
            h = -h;
        }
        // Strict comparisons: a box that touches the edge or has no height, such as a horizontal
        // line, still counts as in view.
        if (x + w < left || x > right || y + h < top || y > bottom)
            continue;
        // The longer side decides: bounds of 0.4 by 0.1 units at 2 pixels per unit measure 0.8
        // pixels and become one pixel.
        if (std::max(double(b.maxX) - b.minX, double(b.maxY) - b.minY) * scale < 1.0) {
            ++plotted;
            putPixel(sx * ((double(b.minX) + double(b.maxX)) / 2) + dx,
                     sy * ((double(b.minY) + double(b.maxY)) / 2) + dy,
                     strokeRgb(e, none, resolveRgb(e, none)));
        } else if (w < 3.0 && h < 3.0 && showsAsPatch(type)) {
            ++plotted;
            plotPatch(x, y, x + w, y + h, strokeRgb(e, none, resolveRgb(e, none)));
        } else {
            draw(e);
        }
    }
    // The loop calls putPixel, which does not count, and adds its own total once here. Entities
    // handed to draw are counted there.
    m_drawn += plotted;
}

// An entity on layer 0 inside a block takes the layer of the insert that shows it. An index out of
// range falls back to layer 0, which must exist.
inline int DrawingRenderer::resolveLayer(const Entity& e, const Inherited& inherited) const {
    if (e.layer == 0 && inherited.layer >= 0)
        return inherited.layer;
    return e.layer >= 0 && e.layer < static_cast<int>(m_doc.layers().size()) ? e.layer : 0;
}

// A true colour wins over the index. BYBLOCK takes the colour of the enclosing insert, or colour 7
// at the top level; BYLAYER takes the layer's colour, true or indexed.
inline QRgb DrawingRenderer::resolveRgb(const Entity& e, const Inherited& inherited) const {
    if (e.color.hasTrueColor)
        return shownRgb(e.color.rgb);
    if (e.color.index == EntityColor::kByBlock)
        return inherited.color.isValid() ? inherited.color.rgba() : m_paletteShown[7];
    int index = e.color.index;
    if (index == EntityColor::kByLayer) {
        // Goes through resolveLayer, so a BYLAYER entity on layer 0 of a block takes the colour of
        // the insert's layer.
        const Layer& layer = m_doc.layers()[resolveLayer(e, inherited)];
        if (layer.color.hasTrueColor)
            return shownRgb(layer.color.rgb);
        index = layer.color.index;
    }
    // aciToRgb's own rule: what is not a palette index shows as 7.
    return m_paletteShown[index >= 1 && index <= 255 ? index : 7];
}

// The weight is resolved in steps: BYBLOCK from the insert, then BYLAYER from the layer, and what
// is still negative from the drawing's default. The order matters, because a value inherited from
// the insert can itself be BYLAYER.
QPen DrawingRenderer::makePen(const Entity& e, const Inherited& inherited, const QColor& color,
                              int layer) const {
    QPen pen(color);
    // A cosmetic pen keeps its width in device pixels whatever transform the painter has.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    int weight = e.lineweight;
    if (weight == Entity::kLineweightByBlock)
        weight = inherited.lineweight;
    if (weight == Entity::kLineweightByLayer)
        weight = m_doc.layers()[layer].lineweight;
    if (weight < 0)  // default, or BYBLOCK at the top
        weight = m_doc.lines.defaultLineweight;
    // Weights are hundredths of a millimetre, so 25 means 0.25 mm.
    const double millimetres = weight / 100.0;
    double width = 0.0;  // one device pixel
    // Paper takes the exact width, at least the minimum. The screen rounds up after taking off
    // 0.05, so a value barely above a whole pixel does not gain another: at 96 dpi 0.25 mm is 0.94
    // and gives 1 pixel, 0.30 mm is 1.13 and gives 2, and 0.53 mm is 2.003 and still gives 2.
    if (m_options.pixelsPerMillimetre > 0)
        width =
            std::max(millimetres, m_options.minimumLineweightMm) * m_options.pixelsPerMillimetre;
    else if (m_options.lineweights)
        // Whole pixels, so that lines stay sharp: up to 0.25 mm one pixel at 96 dpi.
        width = std::ceil(millimetres * m_options.screenPixelsPerMm - 0.05);
    if (m_options.pixelsPerMillimetre <= 0 && width <= 1.0)
        width = 0.0;  // the hairline, which costs least
    pen.setWidthF(std::min(width, 1000.0));
    if (isSelected(e, inherited)) {
        pen.setColor(m_options.selectionColor);
        pen.setStyle(Qt::DashLine);
    }
    return pen;
}

// Everything inside a selected insert counts as selected, though only the insert's own id is in
// the set.
inline bool DrawingRenderer::isSelected(const Entity& e, const Inherited& inherited) const {
    return inherited.selected || (m_selection && m_selection->count(e.id));
}

QColor DrawingRenderer::strokeColor(const Entity& e, const Inherited& inherited,
                                    const QColor& color) const {
    return isSelected(e, inherited) ? m_options.selectionColor : color;
}

inline QRgb DrawingRenderer::strokeRgb(const Entity& e, const Inherited& inherited,
                                       QRgb rgb) const {
    return isSelected(e, inherited) ? m_options.selectionColor.rgba() : rgb;
}

// The pen of most entities equals the one before: compare what it is made of, and build a
// QPen only when that changes.
void DrawingRenderer::applyPen(const Entity& e, const Inherited& inherited, const QColor& color,
                               int layer) {
    // The key holds all that makePen reads from the entity and its surroundings. If makePen comes
    // to depend on anything more, it must be added here, or entities would be drawn with the
    // previous one's pen.
    const PenKey key{color.rgba(), e.lineweight, layer, inherited.lineweight,
                     isSelected(e, inherited)};
    if (m_penSet && key == m_penKey)
        return;
    usePen(makePen(e, inherited, color, layer));
    // Set after usePen, which clears the key when it changes the pen.
    m_penKey = key;
}

void DrawingRenderer::usePen(const QPen& pen) {
    if (m_penSet && pen == m_pen)
        return;
    // The strokes gathered so far belong to the old pen and have to go out before the painter gets
    // the new one.
    flushLines();
    m_pen = pen;
    m_penSet = true;
    // A pen set directly through usePen matches no key, so the key is emptied; otherwise applyPen
    // could take the pen for that of an earlier entity.
    m_penKey = PenKey();
    m_painter.setPen(pen);
}

// Strokes of one pen go out together: one call for many lines or curves costs far less,
// on paper above all, than a call for each.
void DrawingRenderer::flushLines() {
    if (!m_lines.empty()) {
        // For devices that take whole units only: the ends are rounded here, once for all lines,
        // after the exact geometry was used for patterns and clipping.
        if (m_options.wholeDeviceUnits)
            for (QLineF& line : m_lines)
                line = QLineF(std::round(line.x1()), std::round(line.y1()), std::round(line.x2()),
                              std::round(line.y2()));
        m_painter.drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
        m_lines.clear();
    }
    if (!m_curves.isEmpty()) {
        if (m_options.wholeDeviceUnits)
            for (int i = 0; i < m_curves.elementCount(); ++i) {
                // The elements include the control points of curves, which are rounded as well.
                const QPainterPath::Element element = m_curves.elementAt(i);
                m_curves.setElementPositionAt(i, std::round(element.x), std::round(element.y));
            }
        // A brush left in the painter would fill the curves.
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPath(m_curves);
        m_curves.clear();
    }
}

// Counts the entity; putPixel does not, because a patch calls it several times for one entity.
inline void DrawingRenderer::plotPixel(QPointF p, QRgb color) {
    ++m_drawn;
    putPixel(p.x(), p.y(), color);
}

inline void DrawingRenderer::putPixel(double px, double py, QRgb color) {
    if (m_options.target) {
        // Negated so that NaN coordinates are turned away as well, before they are converted to
        // integers, which would be undefined. Direct writes are not clipped by the painter, so
        // this test also keeps them inside the image.
        if (!(px >= 0 && py >= 0 && px < m_targetWidth && py < m_targetHeight))
            return;
        const int x = static_cast<int>(px), y = static_cast<int>(py);
        reinterpret_cast<QRgb*>(m_pixels + y * m_bytesPerLine)[x] = color;
        return;
    }
    const QPointF p(px, py);
    // The gathered points share one colour. When it changes they go out, and the strokes gathered
    // until then go out before them.
    if (color != m_pointsColor && !m_points.empty()) {
        flushLines();
        flushPoints();
    }
    m_pointsColor = color;
    m_points.push_back(p);
}

// A curve or text of two or three pixels on screen shows as the little patch it covers.
inline bool DrawingRenderer::showsAsPatch(EntityType type) const {
    // Applies only with an image to write to and not on paper. Lines and inserts are left out: a
    // line joins the gathered strokes, and an insert is decided part by part.
    return m_options.target && m_options.levelOfDetail && type != EntityType::Line &&
           type != EntityType::Insert && !m_options.pixelsPerMillimetre;
}

inline void DrawingRenderer::plotPatch(double left, double top, double right, double bottom,
                                       QRgb color) {
    // Covers each pixel the box touches: from 10.6 to 12.9 these are 10, 11 and 12. A box under 3
    // pixels touches at most 4 in a row, as from 10.9 to 13.8, which is where the limit of 4 comes
    // from.
    for (int dy = 0; dy < 4 && std::floor(top) + dy <= bottom; ++dy)
        for (int dx = 0; dx < 4 && std::floor(left) + dx <= right; ++dx)
            putPixel(std::floor(left) + dx, std::floor(top) + dy, color);
}

// The centre is mapped only when the answer is true; otherwise it is left as it was.
inline bool DrawingRenderer::isTiny(const Box& bounds, const Placement& at, QPointF* center) const {
    if (!m_options.levelOfDetail)
        return false;
    if (std::max(bounds.width(), bounds.height()) * at.scale >= 1.0)
        return false;
    const Point2 c = bounds.center();
    *center = at.map(c.x, c.y);
    return true;
}

inline bool DrawingRenderer::offScreen(const Box& bounds, const Placement& at) const {
    // Empty bounds would map to a meaningless rectangle, so they count as off screen.
    if (bounds.isEmpty())
        return true;
    // By hand: QRectF::intersects takes a zero-height rectangle (a horizontal line) as empty.
    const QRectF r = at.rect(bounds);
    return r.right() < m_deviceRect.left() || r.left() > m_deviceRect.right() ||
           r.bottom() < m_deviceRect.top() || r.top() > m_deviceRect.bottom();
}

void DrawingRenderer::drawEntity(const Entity& e, const Placement& at, const Inherited& inherited,
                                 int depth) {
    const QTransform& m = at.m;
    if (!e.isDrawable())
        return;
    // The test on this layer also hides all the contents of an insert whose layer is off, as
    // nothing below it is visited.
    const int layerIndex = resolveLayer(e, inherited);
    if (!m_layerDrawn[layerIndex])
        return;
    if (const auto* text = entityCast<TextEntity>(&e)) {
        // An attribute definition shows its tag where it stands, not through the inserts of
        // its block; a hidden attribute shows nowhere.
        if (text->attribute &&
            (text->attribute->definition ? depth > 0 : text->isHiddenAttribute()))
            return;
    }
    // A degenerate insert (scaled to nothing, or to infinity) draws nothing.
    if (!(at.scale > 1e-200) || !std::isfinite(at.scale))
        return;
    if (const auto* xline = entityCast<XLineEntity>(&e)) {
        // Endless, so without bounds: clipped to the device instead.
        ++m_drawn;
        const QColor color = resolveColor(e, inherited);
        // Has to come before patternFor, which reads the width of the current pen.
        applyPen(e, inherited, color, layerIndex);
        drawXLine(*xline, m, patternFor(e, inherited, layerIndex, at.scale), color);
        return;
    }
    if (e.bounds.isEmpty() || offScreen(e.bounds, at))
        return;
    const QRgb rgb = resolveRgb(e, inherited);
    if (const auto* wipeout = entityCast<WipeoutEntity>(&e)) {
        // Masks what lies under it however small it is on screen.
        ++m_drawn;
        drawWipeout(*wipeout, m, QColor(strokeRgb(e, inherited, rgb)));
        return;
    }
    QPointF center;
    // On paper a point is a dot of its line weight, not the device's finest speck.
    const bool weightedDot = m_options.pixelsPerMillimetre > 0 && e.type() == EntityType::Point;
    // Stands after the layer and bounds tests and before any geometry is touched, so a speck costs
    // one pixel. For a block this spares its whole contents.
    if (!weightedDot && isTiny(e.bounds, at, &center)) {
        plotPixel(center, strokeRgb(e, inherited, rgb));
        return;
    }
    drawShown(e, at, inherited, depth, layerIndex, rgb);
}

// Kept apart from the tests above, which nearly every entity of a large drawing stops at.
void DrawingRenderer::drawShown(const Entity& e, const Placement& at, const Inherited& inherited,
                                int depth, int layerIndex, QRgb rgb) {
    const QTransform& m = at.m;
    const QColor color(rgb);
    // The same test as in drawWithin, needed here for entities that came through blocks, viewports
    // or a rotated view.
    if (showsAsPatch(e.type())) {
        const QRectF r = at.rect(e.bounds);
        if (r.width() < 3.0 && r.height() < 3.0) {
            plotPatch(r.left(), r.top(), r.right(), r.bottom(), strokeRgb(e, inherited, rgb));
            ++m_drawn;
            return;
        }
    }
    ++m_drawn;
    switch (e.type()) {
        case EntityType::Line: {
            const auto& l = static_cast<const LineEntity&>(e);
            applyPen(e, inherited, color, layerIndex);
            // The ends are mapped at once because m_lines holds device coordinates; the painter
            // itself has no transform while strokes go out.
            const QPointF ends[2] = {m.map(QPointF(l.start.x, l.start.y)),
                                     m.map(QPointF(l.end.x, l.end.y))};
            // When the pattern declines to lay the stroke, the code falls through to the solid
            // line.
            if (const LinePattern* pattern = patternFor(e, inherited, layerIndex, at.scale))
                if (strokePattern(*pattern, ends, 2, false, color))
                    return;
            m_lines.emplace_back(ends[0], ends[1]);
            // Keeps the batch within the room reserved in the constructor.
            if (m_lines.size() >= 4096)
                flushLines();
            return;
        }
        case EntityType::Point: {
            // The point is painted directly, so earlier strokes go out first to stay beneath it.
            flushLines();
            const auto& p = static_cast<const PointEntity&>(e);
            applyPen(e, inherited, color, layerIndex);
            const QPointF s = m.map(QPointF(p.position.x, p.position.y));
            m_painter.drawPoint(s);
            return;
        }
        case EntityType::Circle: {
            const auto& c = static_cast<const CircleEntity&>(e);
            applyPen(e, inherited, color, layerIndex);
            if (const LinePattern* pattern = patternFor(e, inherited, layerIndex, at.scale)) {
                // From 0 degrees counter-clockwise, as the pattern runs.
                const double r = std::abs(c.radius);
                strokePatternedPath(arcPath(c.center, r, 0.0, 2 * kPi), m, *pattern, true, color);
                return;
            }
            // A circle stays a circle here and can be added in device coordinates with a scaled
            // radius. Under uneven scaling or shear the world path is mapped instead and comes out
            // as an ellipse.
            if (isSimilarity(m)) {
                const double r = std::abs(c.radius) * at.scale;
                m_curves.addEllipse(m.map(QPointF(c.center.x, c.center.y)), r, r);
            } else {
                QPainterPath path;
                path.addEllipse(QPointF(c.center.x, c.center.y), c.radius, c.radius);
                strokePath(path, m);
            }
            return;
        }
        case EntityType::Arc: {
            const auto& a = static_cast<const ArcEntity&>(e);
            applyPen(e, inherited, color, layerIndex);
            const double start = degToRad(a.startAngle),
                         sweep = arcSweepDegrees(a.startAngle, a.endAngle);
            if (const LinePattern* pattern = patternFor(e, inherited, layerIndex, at.scale)) {
                strokePatternedPath(arcPath(a.center, a.radius, start, degToRad(sweep)), m,
                                    *pattern, false, color);
                return;
            }
            const QPointF from = m.map(QPointF(a.center.x + a.radius * std::cos(start),
                                               a.center.y + a.radius * std::sin(start)));
            if (isSimilarity(m)) {
                // Straight in device coordinates, where angles run counter-clockwise as seen; a
                // mirroring insert turns the sweep round.
                const QPointF c = m.map(QPointF(a.center.x, a.center.y));
                const double r = std::abs(a.radius) * at.scale;
                // The angle of the mapped start point as seen on screen. Device y runs down, so
                // its difference is reversed: a start straight above the centre gives atan2(r, 0),
                // which is 90 degrees, as arcTo expects.
                const double seen = std::atan2(c.y() - from.y(), from.x() - c.x()) * 180.0 / kPi;
                // Starts a new subpath; without it arcTo would draw a line from the end of the
                // previous curve.
                m_curves.moveTo(from);
                // The usual view turns y over, so its determinant is negative and the sweep keeps
                // its sign. A mirroring insert turns it over once more, the determinant becomes
                // positive and the arc has to run the other way.
                m_curves.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), seen,
                               m.determinant() < 0 ? sweep : -sweep);
                if (m_curves.elementCount() > 8192)
                    flushLines();
                return;
            }
            QPainterPath path;
            path.moveTo(a.center.x + a.radius * std::cos(start),
                        a.center.y + a.radius * std::sin(start));
            arcToPath(path, a.center, a.radius, start, degToRad(sweep));
            strokePath(path, m);
            return;
        }
        case EntityType::Ellipse: {
            const auto& el = static_cast<const EllipseEntity&>(e);
            applyPen(e, inherited, color, layerIndex);
            const QPainterPath path =
                ellipsePath(el.center, el.majorAxis, el.ratio, el.startParam, el.endParam);
            if (const LinePattern* pattern = patternFor(e, inherited, layerIndex, at.scale)) {
                // A full turn lets the pattern close on itself. The small allowance takes in end
                // parameters that rounding left just short of two pi.
                const bool whole = std::abs(el.endParam - el.startParam) >= 2 * kPi - 1e-9;
                strokePatternedPath(path, m, *pattern, whole, color);
                return;
            }
            strokePath(path, m);
            return;
        }
        case EntityType::Polyline: {
            applyPen(e, inherited, color, layerIndex);
            drawPolyline(static_cast<const PolylineEntity&>(e), m,
                         patternFor(e, inherited, layerIndex, at.scale), color);
            return;
        }
        case EntityType::Spline: {
            applyPen(e, inherited, color, layerIndex);
            const auto& s = static_cast<const SplineEntity&>(e);
            const double size = std::max(e.bounds.width(), e.bounds.height()) * at.scale;
            // Follows the size on screen: 100 pixels give 12 segments, anything under 24 pixels
            // gives 2, and from 256 pixels on it stays at 32.
            const int segments = boundedInt(size / 8, 2, 32);
            const QPainterPath path = pathThrough(splinePoints(s, segments), (s.flags & 1) != 0);
            if (const LinePattern* pattern = patternFor(e, inherited, layerIndex, at.scale)) {
                strokePatternedPath(path, m, *pattern, (s.flags & 1) != 0, color);
                return;
            }
            strokePath(path, m);
            return;
        }
        case EntityType::Text:
            // Text is painted directly, so the gathered strokes go out first; hatches, solids and
            // images below do the same.
            flushLines();
            drawTextLayout(layoutText(m_doc, static_cast<const TextEntity&>(e)), m,
                           strokeColor(e, inherited, color), isSelected(e, inherited), layerIndex,
                           inherited);
            return;
        case EntityType::MText:
            flushLines();
            drawTextLayout(layoutMText(m_doc, static_cast<const MTextEntity&>(e)), m,
                           strokeColor(e, inherited, color), isSelected(e, inherited), layerIndex,
                           inherited);
            return;
        case EntityType::Hatch:
            flushLines();
            drawHatch(static_cast<const HatchEntity&>(e), m, strokeColor(e, inherited, color),
                      isSelected(e, inherited));
            return;
        case EntityType::Solid: {
            flushLines();
            const auto& s = static_cast<const SolidEntity&>(e);
            // The corners are stored in a zigzag, as (0,0), (1,0), (0,1), (1,1). Taking the fourth
            // before the third walks round the outline; in stored order the shape would be a bow
            // tie.
            const QPointF pts[4] = {m.map(QPointF(s.corners[0].x, s.corners[0].y)),
                                    m.map(QPointF(s.corners[1].x, s.corners[1].y)),
                                    m.map(QPointF(s.corners[3].x, s.corners[3].y)),
                                    m.map(QPointF(s.corners[2].x, s.corners[2].y))};
            // Only the pen's colour is used: it is the selection colour when the entity is
            // selected.
            const QPen pen = makePen(e, inherited, color, layerIndex);
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(pen.color());
            m_painter.drawPolygon(pts, 4);
            m_painter.setBrush(Qt::NoBrush);
            m_penSet = false;
            return;
        }
        case EntityType::Insert: {
            const Inherited next = inheritedFrom(e, inherited, color, layerIndex);
            const auto& insert = static_cast<const InsertEntity&>(e);
            // Each attribute gets the insert's own placement, not that of a cell. The deeper level
            // matters to drawEntity, which shows attribute definitions at depth 0 only.
            drawInsert(insert, m, next, depth);
            // Its attributes stand in the insert's own coordinates, outside the block.
            if (insert.attributes)
                for (const CopyPtr<TextEntity>& attribute : insert.attributes->list)
                    if (attribute)
                        drawEntity(*attribute, at, next, depth + 1);
            return;
        }
        case EntityType::Dimension: {
            const auto& d = static_cast<const DimensionEntity&>(e);
            const Inherited next = inheritedFrom(e, inherited, color, layerIndex);
            // The block's contents take the dimension's own placement, with no insert transform
            // between. Without a block, a plain line between two of its points stands in.
            if (d.block >= 0 && depth < kMaxDepth) {
                drawBlock(d.block, at, next, depth + 1);
            } else {
                applyPen(e, inherited, color, layerIndex);
                m_lines.emplace_back(m.map(QPointF(d.point13.x, d.point13.y)),
                                     m.map(QPointF(d.point14.x, d.point14.y)));
            }
            return;
        }
        case EntityType::Viewport:
            applyPen(e, inherited, color, layerIndex);
            drawViewport(static_cast<const ViewportEntity&>(e), m, depth);
            return;
        case EntityType::Image:
            flushLines();
            drawImage(static_cast<const ImageEntity&>(e), m, strokeColor(e, inherited, color));
            return;
        case EntityType::Face:
        case EntityType::Leader:
        case EntityType::MultiLeader:
        case EntityType::MLine:
        case EntityType::Table:
        case EntityType::Tolerance:
            // These have no stroke code of their own: entityPicture gives them as simpler
            // entities, drawn like the contents of a block. The depth check ends the recursion
            // should a picture contain such entities again.
            if (depth < kMaxDepth) {
                const Inherited next = inheritedFrom(e, inherited, color, layerIndex);
                for (const auto& part : entityPicture(m_doc, e))
                    drawEntity(*part, at, next, depth + 1);
            }
            return;
        case EntityType::XLine:    // drawn above, before the bounds that it lacks
        case EntityType::Wipeout:  // drawn above, before the level of detail
        case EntityType::Other:    // kept, not drawn
            return;
    }
}

DrawingRenderer::Inherited DrawingRenderer::inheritedFrom(const Entity& e,
                                                          const Inherited& inherited,
                                                          const QColor& color,
                                                          int layerIndex) const {
    // BYLAYER and BYBLOCK are resolved once for this level, so the contents of a nested block see
    // the values that apply there. A BYBLOCK insert passes on what it inherited itself.
    const Layer& layer = m_doc.layers()[layerIndex];
    Inherited next;
    next.layer = layerIndex;
    next.color = color;
    next.lineweight = e.lineweight == Entity::kLineweightByLayer   ? layer.lineweight
                      : e.lineweight == Entity::kLineweightByBlock ? inherited.lineweight
                                                                   : e.lineweight;
    next.linetype = e.linetype == Entity::kLinetypeByLayer   ? layer.linetype
                    : e.linetype == Entity::kLinetypeByBlock ? inherited.linetype
                                                             : e.linetype;
    next.selected = isSelected(e, inherited);
    return next;
}

void DrawingRenderer::drawXLine(const XLineEntity& e, const QTransform& m,
                                const LinePattern* pattern, const QColor& color) {
    const QPointF a = m.map(QPointF(e.base.x, e.base.y));
    // The difference of two mapped points gives the direction in device units without the shift of
    // the transform.
    const QPointF d = m.map(QPointF(e.base.x + e.direction.x, e.base.y + e.direction.y)) - a;
    const Box device{m_deviceRect.left(), m_deviceRect.top(), m_deviceRect.right(),
                     m_deviceRect.bottom()};
    // The result is a range of multiples of d, cut to the device, so the painter never gets the
    // endless line; a line that misses the view ends here.
    const auto inside = clipEndlessLine({a.x(), a.y()}, {d.x(), d.y()}, e.ray, device);
    if (!inside)
        return;
    const double length = std::hypot(d.x(), d.y());
    if (pattern && length > 0) {
        // The pattern runs from the base point, so it stays in place as the view moves.
        const double period = pattern->period() / length;
        // Starts at the last whole period before the view: with a period of 10 and an entry at 37,
        // laying begins at 30, and the dashes fall where they would when counted from the base.
        const QPointF ends[2] = {a + d * (std::floor(inside->first / period) * period),
                                 a + d * inside->second};
        if (strokePattern(*pattern, ends, 2, true, color))
            return;
    }
    m_lines.emplace_back(a + d * inside->first, a + d * inside->second);
}

void DrawingRenderer::drawWipeout(const WipeoutEntity& e, const QTransform& m,
                                  const QColor& frameColor) {
    // The mask must cover all that was drawn before it, so both strokes and points go out first.
    flushLines();
    flushPoints();
    QPolygonF outline;
    for (const Point2& p : e.outline())
        outline << m.map(QPointF(p.x, p.y));
    if (outline.size() < 3)
        return;
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(m_options.background);
    m_painter.drawPolygon(outline);
    m_painter.setBrush(Qt::NoBrush);
    m_penSet = false;
    // Frames as the drawing sets them: 1 shown and printed, 2 shown only.
    if (m_wipeoutFrames == 1 || (m_wipeoutFrames == 2 && m_options.pixelsPerMillimetre == 0)) {
        // m_penSet was cleared above, so usePen sets this pen even if it equals the last one.
        QPen pen(frameColor);
        pen.setCosmetic(true);
        usePen(pen);
        // Repeats the first corner to close the frame.
        outline << outline.front();
        m_curves.addPolygon(outline);
    }
}

void DrawingRenderer::strokePath(const QPainterPath& worldPath, const QTransform& m) {
    // Mapped here rather than by the painter, so paths from inserts with different transforms can
    // share one batch. addPath starts a subpath of its own.
    m_curves.addPath(m.map(worldPath));
    if (m_curves.elementCount() > 8192)
        flushLines();
}

// Gives null where the stroke should be solid. The pattern is kept for the next entity with the
// same line type, scale and pen width, and the pointer refers to that one slot, so it must be used
// before the next call.
const LinePattern* DrawingRenderer::patternFor(const Entity& e, const Inherited& inherited,
                                               int layer, double scale) {
    int linetype = e.linetype;
    if (linetype == Entity::kLinetypeByBlock)
        linetype = inherited.linetype;
    if (linetype == Entity::kLinetypeByLayer)
        linetype = m_doc.layers()[layer].linetype;
    // A selected entity shows the selection's own dashes.
    if (linetype < 0 || linetype >= static_cast<int>(m_dashed.size()) || !m_dashed[linetype] ||
        isSelected(e, inherited))
        return nullptr;
    // Device pixels per unit of the pattern: a drawing scale of 2, an entity scale of 0.5, no
    // viewport factor and a zoom of 10 give 10, so a dash of 0.5 is 5 pixels long.
    const double units =
        m_doc.linetypeScale * entityLinetypeScale(e) * m_viewportLinetypeScale * scale;
    // The width of the entity's own pen, which is why applyPen has to be called before.
    const double width = m_pen.widthF();
    if (linetype != m_patternLinetype || units != m_patternScale || width != m_patternWidth) {
        std::vector<LinePattern::Element> elements;
        for (const LinetypeElement& element : m_doc.linetypes()[linetype].elements)
            elements.push_back({element.length * units, element.hasText() || element.hasShape()});
        // A pattern finer than a few pixels (or than twice the line's width) reads as a line.
        m_pattern = LinePattern(std::move(elements), std::max(4.0, 2 * width));
        m_patternLinetype = linetype;
        m_patternScale = m_patternUnits = units;
        m_patternWidth = width;
    }
    // An empty pattern was too fine to show, so the caller draws a solid line.
    return m_pattern.isEmpty() ? nullptr : &m_pattern;
}

bool DrawingRenderer::strokePattern(const LinePattern& pattern, const QPointF* points, int count,
                                    bool closed, const QColor& color) {
    // Texts of the pattern may reach into the view from just outside it.
    const double margin = pattern.period() + 2;
    // Lines and curves go into the shared batches and so take the current pen; marks are set aside
    // for drawMarks. A false return means that the caller still has to draw the stroke.
    LinePattern::Output out;
    out.lines = &m_lines;
    out.path = &m_curves;
    out.marks = &m_marks;
    // A dot has no length of its own, so it gets the pen's width and at least one pixel to be
    // seen.
    out.dotLength = std::max(1.0, m_pen.widthF());
    m_marks.clear();
    if (!pattern.lay(points, count, closed, m_deviceRect.adjusted(-margin, -margin, margin, margin),
                     out))
        return false;
    if (!m_marks.empty())
        drawMarks(color);
    if (m_lines.size() >= 4096 || m_curves.elementCount() > 8192)
        flushLines();
    return true;
}

void DrawingRenderer::strokePatternedPath(const QPainterPath& worldPath, const QTransform& m,
                                          const LinePattern& pattern, bool closed,
                                          const QColor& color) {
    // Curves become polygons after mapping, so their fineness and the dash lengths are both in
    // device units. Each subpath starts the pattern afresh, and one that cannot be patterned is
    // added as a solid polygon.
    for (const QPolygonF& polygon : m.map(worldPath).toSubpathPolygons()) {
        if (polygon.size() < 2)
            continue;
        if (!strokePattern(pattern, polygon.constData(), static_cast<int>(polygon.size()), closed,
                           color))
            m_curves.addPolygon(polygon);
    }
    if (m_curves.elementCount() > 8192)
        flushLines();
}

// The texts and shapes of a complex line type where the pattern placed them. Texts are laid
// out in device units with y up, turned with the stroke unless their angle is absolute; a
// shape, whose font file is not at hand, is drawn as the dash it stands on.
void DrawingRenderer::drawMarks(const QColor& color) {
    // Line type and scale are those of the last patternFor call, the one that produced these
    // marks. A pattern from elsewhere must not fill m_marks.
    const Linetype& linetype = m_doc.linetypes()[m_patternLinetype];
    const double units = m_patternUnits;
    struct Placed {
        const LinetypeElement* element;
        Point2 at;
        double rotation;
    };
    // Texts wait for a second pass, because drawing them changes the pen that the shape dashes
    // added below still need.
    std::vector<Placed> texts;
    for (const LinePattern::Mark& mark : m_marks) {
        const LinetypeElement& element = linetype.elements[mark.element];
        // Device y runs down, so it is turned over to work with y up. across is along turned left
        // by a quarter: a stroke to the right has along (1, 0) and across (0, 1), and a positive y
        // offset lies above it.
        const Point2 along{mark.direction.x(), -mark.direction.y()}, across{-along.y, along.x};
        const Point2 at = Point2{mark.at.x(), -mark.at.y()} + along * (element.offset.x * units) +
                          across * (element.offset.y * units);
        double rotation = drawableAngle(element.rotation);
        if (!(element.flags & 1))
            rotation += std::atan2(along.y, along.x) * 180.0 / kPi;
        if (element.hasText()) {
            texts.push_back({&element, at, rotation});
            continue;
        }
        const double length = std::abs(element.scale) * units, a = degToRad(rotation);
        const Point2 end = at + Point2{std::cos(a), std::sin(a)} * length;
        m_lines.emplace_back(QPointF(at.x, -at.y), QPointF(end.x, -end.y));
    }
    m_marks.clear();
    if (texts.empty())
        return;
    const QPen pen = m_pen;
    flushLines();  // the strokes first: texts take the painter's pen
    // Turns y over again, back to device coordinates.
    const QTransform up(1, 0, 0, -1, 0, 0);
    for (const Placed& placed : texts) {
        const LinetypeElement& element = *placed.element;
        const TextStyle* style = nullptr;
        for (const TextStyle& s : m_doc.textStyles())
            if (s.handle != 0 && s.handle == element.style)
                style = &s;
        TextEntity text;
        text.style = style ? style->name : QStringLiteral("Standard");
        // A fixed height in the style multiplies the element's scale: 0.2 at 4 units per pixel
        // length with a fixed height of 2.5 gives 0.2 * 4 * 2.5 = 2 pixels.
        text.height =
            element.scale * units * (style && style->fixedHeight > 0 ? style->fixedHeight : 1.0);
        text.widthFactor = style ? style->widthFactor : 1.0;
        text.oblique = style ? style->oblique : 0.0;
        text.position = placed.at;
        text.rotation = placed.rotation;
        text.text = element.text;
        drawTextLayout(layoutText(m_doc, text), up, color, false, -1, Inherited{});
    }
    flushLines();
    // The texts changed the painter's pen behind m_pen. Clearing the flag makes usePen set the
    // saved one again, so the entity's next strokes look as before.
    m_penSet = false;
    usePen(pen);
}

void DrawingRenderer::drawPolyline(const PolylineEntity& e, const QTransform& m,
                                   const LinePattern* pattern, const QColor& color) {
    // Such polylines have a drawn path that does not simply join their vertices, so the widths and
    // segments below are not looked at.
    if (drawsOtherThanVertices(e)) {
        if (pattern)
            strokePatternedPath(polylineDrawnPath(e), m, *pattern, false, color);
        else
            strokePath(polylineDrawnPath(e), m);
        return;
    }
    bool arcs = false, widths = e.constantWidth > 0;
    for (const PolylineVertex& v : e.vertices)
        arcs = arcs || v.bulge != 0.0;
    for (const auto& [start, end] : e.widths)
        widths = widths || start > 0 || end > 0;
    const double s = linearScale(m);
    if (widths) {
        // Wide segments as filled outlines, so their width follows the zoom. A pattern starts
        // again on each of them (it never runs on round tapered segments).
        flushLines();
        // Taken from the entity's pen, so a selected polyline is filled in the selection colour.
        const QColor c = m_pen.color();
        std::vector<QLineF> dashes;
        QPainterPath bends;
        // Lays the pattern along one segment into dashes and bends, emptied first so nothing of
        // the segment before is drawn twice. False means no pattern or none laid, and the segment
        // is drawn whole.
        auto laid = [&](const QPolygonF& device) {
            dashes.clear();
            bends.clear();
            const double margin = pattern ? pattern->period() : 0;
            return pattern &&
                   pattern->lay(device.constData(), static_cast<int>(device.size()), false,
                                m_deviceRect.adjusted(-margin, -margin, margin, margin),
                                {&dashes, &bends, nullptr, 1.0});
        };
        const size_t n = e.vertices.size();
        // A closed polyline has one segment per vertex, an open one fewer. The check for no
        // vertices matters: the count is unsigned, and 0 - 1 would wrap round to a huge number.
        const size_t segments = e.closed ? n : (n ? n - 1 : 0);
        for (size_t i = 0; i < segments; ++i) {
            const PolylineVertex& a = e.vertices[i];
            const PolylineVertex& b = e.vertices[(i + 1) % n];
            const double w0 = e.startWidth(i), w1 = e.endWidth(i);
            // Bent or very narrow segments are stroked with a pen of their mean width, so a bent
            // one does not taper: widths 4 and 2 at a scale of 3 give 9 pixels.
            if (a.bulge != 0.0 || std::max(w0, w1) * s < 1.5) {
                // In device pixels: a width in drawing units can exceed what a pen holds.
                QPen pen = m_pen;
                pen.setCosmetic(true);
                const double width = (w0 + w1) / 2 * s;
                pen.setWidthF(width > 1.0 ? std::min(width, kWidestPen) : 1.0);
                m_painter.setPen(pen);
                m_penSet = false;
                QPainterPath path;
                path.moveTo(a.p.x, a.p.y);
                if (a.bulge != 0.0) {
                    const BulgeArc arc = bulgeArc(a.p, b.p, a.bulge);
                    arcToPath(path, arc.center, arc.radius, arc.startAngle, arc.sweep);
                } else {
                    path.lineTo(b.p.x, b.p.y);
                }
                const QPainterPath device = m.map(path);
                const QList<QPolygonF> pieces = device.toSubpathPolygons();
                if (pieces.size() == 1 && laid(pieces.front())) {
                    m_painter.drawLines(dashes.data(), static_cast<int>(dashes.size()));
                    m_painter.drawPath(bends);
                } else {
                    m_painter.drawPath(device);
                }
                continue;
            }
            // A segment without length has no direction, and dividing by it below would give NaN
            // corners.
            const double dx = b.p.x - a.p.x, dy = b.p.y - a.p.y, len = std::hypot(dx, dy);
            if (len == 0)
                continue;
            // The unit normal, the direction turned left by a quarter; half the width is laid off
            // to both sides along it.
            const double nx = -dy / len, ny = dx / len;
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(c);
            m_penSet = false;
            // The outline from t0 to t1 along the segment, its width tapering as it does.
            auto fill = [&](double t0, double t1) {
                const Point2 p0 = a.p + (b.p - a.p) * t0, p1 = a.p + (b.p - a.p) * t1;
                // Half the width at each end of the piece: from 2 to 4 units, at t = 0.5, the
                // width is 3 and the half is 1.5.
                const double v0 = (w0 + (w1 - w0) * t0) / 2, v1 = (w0 + (w1 - w0) * t1) / 2;
                const QPointF quad[4] = {m.map(QPointF(p0.x + nx * v0, p0.y + ny * v0)),
                                         m.map(QPointF(p1.x + nx * v1, p1.y + ny * v1)),
                                         m.map(QPointF(p1.x - nx * v1, p1.y - ny * v1)),
                                         m.map(QPointF(p0.x - nx * v0, p0.y - ny * v0))};
                m_painter.drawPolygon(quad, 4);
            };
            const QPointF from = m.map(QPointF(a.p.x, a.p.y)), to = m.map(QPointF(b.p.x, b.p.y));
            const double deviceLength = std::hypot(to.x() - from.x(), to.y() - from.y());
            if (deviceLength > 0 && laid(QPolygonF({from, to}))) {
                // Each dash is turned back into fractions of the segment, so fill can taper it: 30
                // to 50 pixels of 100 become 0.3 to 0.5.
                for (const QLineF& dash : dashes)
                    fill(QLineF(from, dash.p1()).length() / deviceLength,
                         QLineF(from, dash.p2()).length() / deviceLength);
            } else {
                fill(0.0, 1.0);
            }
            m_painter.setBrush(Qt::NoBrush);
        }
        return;
    }
    if (pattern) {
        if (e.otherFlags & kContinuousPattern) {
            strokePatternedPath(polylinePath(e.vertices, e.closed), m, *pattern, false, color);
            return;
        }
        // Each segment starts and ends with a dash.
        const size_t n = e.vertices.size();
        // The same count as for wide polylines, with the same guard for an empty one.
        const size_t segments = e.closed ? n : (n ? n - 1 : 0);
        for (size_t i = 0; i < segments; ++i) {
            const PolylineVertex& a = e.vertices[i];
            const Point2 b = e.vertices[(i + 1) % n].p;
            QPainterPath segment;
            segment.moveTo(a.p.x, a.p.y);
            const BulgeArc arc =
                a.bulge != 0.0 && std::isfinite(a.bulge) ? bulgeArc(a.p, b, a.bulge) : BulgeArc{};
            // A bulge that is zero or not finite gives no radius and is drawn straight.
            if (arc.radius > 0.0)
                arcToPath(segment, arc.center, arc.radius, arc.startAngle, arc.sweep);
            else
                segment.lineTo(b.x, b.y);
            strokePatternedPath(segment, m, *pattern, false, color);
        }
        return;
    }
    if (!arcs) {
        // One subpath: its corners are joined, and it is written once per point.
        const size_t n = e.vertices.size();
        if (n == 0)
            return;
        m_curves.moveTo(m.map(QPointF(e.vertices[0].p.x, e.vertices[0].p.y)));
        for (size_t i = 1; i < n; ++i)
            m_curves.lineTo(m.map(QPointF(e.vertices[i].p.x, e.vertices[i].p.y)));
        // With two vertices, closing would only draw the same line back.
        if (e.closed && n > 2)
            m_curves.closeSubpath();
        if (m_curves.elementCount() > 8192)
            flushLines();
        return;
    }
    strokePath(polylinePath(e.vertices, e.closed), m);
}

void DrawingRenderer::drawInsert(const InsertEntity& e, const QTransform& m,
                                 const Inherited& inherited, int depth) {
    // The block index comes from the drawing and may point nowhere; such an insert draws nothing.
    if (e.block < 0 || e.block >= static_cast<int>(m_doc.blocks().size()) || depth >= kMaxDepth)
        return;
    const Block& block = m_doc.block(e.block);
    // Counts of zero or less mean a single cell. The upper limit keeps the product below within
    // 16.8 million, which fits any long.
    const int columns = std::clamp(e.columns, 1, 4096), rows = std::clamp(e.rows, 1, 4096);
    if (static_cast<long>(columns) * rows > kMaxArrayCells || m_nestedDrawn > kMaxNestedPerPass) {
        // A huge array: its outline stands for it.
        usePen(makePen(e, inherited, inherited.color, inherited.layer));
        // The bounds already lie in the coordinates around the insert, so they are mapped with m
        // and not with a cell's transform.
        strokePath(pathThrough({{e.bounds.minX, e.bounds.minY},
                                {e.bounds.maxX, e.bounds.minY},
                                {e.bounds.maxX, e.bounds.maxY},
                                {e.bounds.minX, e.bounds.maxY}},
                               true),
                   m);
        return;
    }
    // The extents are in the block's own coordinates and serve each cell, which is tested by
    // mapping them with its transform.
    const Box inner = m_doc.blockExtents(e.block);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // QTransform applies the left factor first: from the block into the surrounding
            // coordinates, and from there to the device.
            const QTransform cell = insertTransform(e, block, column, row) * m;
            const Placement at(cell);
            if (offScreen(inner, at))
                continue;
            QPointF center;
            // A whole cell smaller than a pixel becomes one pixel, without visiting the block's
            // contents.
            if (isTiny(inner, at, &center)) {
                plotPixel(center,
                          (inherited.selected ? m_options.selectionColor : inherited.color).rgba());
                continue;
            }
            drawBlock(e.block, at, inherited, depth + 1);
        }
    }
}

void DrawingRenderer::drawBlock(int blockIndex, const Placement& at, const Inherited& inherited,
                                int depth) {
    // A block that contains itself, however indirectly, is drawn once on that path.
    if (std::find(m_blockPath.begin(), m_blockPath.end(), blockIndex) != m_blockPath.end())
        return;
    m_blockPath.push_back(blockIndex);
    const Block& block = m_doc.block(blockIndex);
    for (const auto& child : block.entities) {
        // Leaves the loop rather than the function, so the block still comes off m_blockPath. The
        // count runs across all blocks of the renderer, so after the limit further ones stop at
        // their first entity.
        if (++m_nestedDrawn > kMaxNestedPerPass)
            break;
        drawEntity(*child, at, inherited, depth);
    }
    m_blockPath.pop_back();
}

// The rule of resolveRgb for a colour set inside the text. The layer is already resolved by the
// caller and is used as it is.
QRgb DrawingRenderer::textColorRgb(const EntityColor& c, int layerIndex,
                                   const Inherited& inherited) const {
    if (c.hasTrueColor)
        return shownRgb(c.rgb);
    if (c.index == EntityColor::kByBlock)
        return inherited.color.isValid() ? inherited.color.rgba() : m_paletteShown[7];
    int index = c.index;
    if (index == EntityColor::kByLayer) {
        const Layer& layer = m_doc.layers()[layerIndex];
        if (layer.color.hasTrueColor)
            return shownRgb(layer.color.rgb);
        index = layer.color.index;
    }
    return m_paletteShown[index >= 1 && index <= 255 ? index : 7];
}

void DrawingRenderer::drawTextLayout(const TextLayout& layout, const QTransform& m,
                                     const QColor& color, bool selected, int layerIndex,
                                     const Inherited& inherited) {
    if (layout.isEmpty())
        return;
    // Runs and strokes lie in the layout's own frame; the product takes them straight to the
    // device.
    const QTransform toDevice = layout.frame() * m;
    const double scale = linearScale(toDevice);
    double tallest = 0;
    for (const TextRun& run : layout.runs)
        tallest = std::max(tallest, run.height);
    // The negated form also drops a text whose size is NaN.
    if (!(tallest * scale <= kMaxTextPixels))
        return;
    // A selected text is drawn in the selection colour throughout, whatever colours its runs set.
    auto colorOf = [&](bool hasColor, const EntityColor& own) {
        return hasColor && !selected ? QColor(textColorRgb(own, layerIndex, inherited)) : color;
    };
    if (tallest * scale < 2.0 && m_options.levelOfDetail && !layout.ink.isEmpty()) {
        // Too small to read: a stroke where the line of text is.
        const auto outline = layout.outline();
        QPen pen(color);
        pen.setCosmetic(true);
        usePen(pen);
        // Averaging the corners at either end gives the middle of the left and right edges, so the
        // stroke runs through the centre of the text and turns with it.
        const Point2 a = {(outline[0].x + outline[3].x) / 2, (outline[0].y + outline[3].y) / 2};
        const Point2 b = {(outline[1].x + outline[2].x) / 2, (outline[1].y + outline[2].y) / 2};
        m_lines.emplace_back(m.map(QPointF(a.x, a.y)), m.map(QPointF(b.x, b.y)));
        return;
    }
    for (const TextRun& run : layout.runs)
        drawTextRun(run, toDevice, colorOf(run.hasColor, run.color));
    for (const TextStroke& stroke : layout.strokes) {
        QPen pen(colorOf(stroke.hasColor, stroke.color));
        pen.setCosmetic(true);
        // The thickness is 7 percent of the height on screen: 100 pixels give 7, and anything
        // under about 14 gives one.
        pen.setWidthF(std::clamp(stroke.height * 0.07 * scale, 1.0, 1000.0));
        pen.setCapStyle(Qt::FlatCap);
        usePen(pen);
        m_lines.emplace_back(toDevice.map(QPointF(stroke.from.x, stroke.from.y)),
                             toDevice.map(QPointF(stroke.to.x, stroke.to.y)));
    }
    // The strokes go out before the caller goes on with another pen. The flag is cleared because
    // runs set the painter's pen themselves.
    flushLines();
    m_penSet = false;
}

void DrawingRenderer::drawTextRun(const TextRun& run, const QTransform& toDevice,
                                  const QColor& color) {
    const double screenHeight = run.height * linearScale(toDevice);
    if (!(screenHeight > 0) || !(screenHeight <= kMaxTextPixels))
        return;
    QFont font = run.font;
    // Heights in a drawing measure capital letters, while a font's size measures its em: 14 pixels
    // at a ratio of 0.7 need a 20 pixel font. The size is a whole number within limits, and
    // glyphTransform makes up the difference.
    const int pixelSize = boundedInt(std::round(screenHeight / run.capRatio), 4, 2000);
    font.setPixelSize(pixelSize);
    QPointF baseline;
    double emPixels = 0;
    const int dpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 96;
    if (dpi > 0 && uprightPlacement(run, toDevice, &baseline, &emPixels) &&
        emPixels <= m_maxGlyphPixels) {
        // Level, unstretched text on an unrotated view needs no transformation of its own: the
        // font takes the size, which keeps paper output lean (no matrix and state around every
        // text).
        font.setPointSizeF(emPixels * 72.0 / dpi);
        // The size was given in points because these may be fractional while pixel sizes are
        // whole: 24 pixels at 96 dpi are 18 points.
        m_painter.setFont(font);
        // Text takes only the pen's colour: a pen of that colour stays, so paper output does
        // not switch line state back and forth around every text.
        if (m_painter.pen().color() != color || m_painter.pen().style() != Qt::SolidLine) {
            m_painter.setPen(color);
            m_penSet = false;
        }
        m_painter.drawText(baseline, run.text);
        return;
    }
    // Turned, stretched or oversized text comes here, with a matrix that scales the font from its
    // whole pixel size to the exact one.
    paintText(font, run.text, run.glyphTransform(pixelSize) * toDevice, color);
    m_penSet = false;
}

void DrawingRenderer::paintText(const QFont& font, const QString& text, const QTransform& t,
                                const QColor& color) {
    // How large a font pixel comes out along each of the font's axes, and how far the axes
    // lean towards each other: what the glyph rasteriser would have to cope with.
    const double along = std::hypot(t.m11(), t.m12()), across = std::hypot(t.m21(), t.m22());
    // The area spanned by the two axes over the product of their lengths is the sine of the angle
    // between them: 1 when they are square, 0 when they coincide. An axis of length zero gives
    // NaN, which the test below turns away too.
    const double sine = std::abs(t.m11() * t.m22() - t.m12() * t.m21()) / (along * across);
    if (!std::isfinite(along * across * t.dx() * t.dy()) || !(sine > 0))
        return;
    const double glyph = std::max(along, across) * font.pixelSize();
    // The cosine of 60 degrees is 0.5, so the axes must stand at least 30 degrees apart; a slant
    // of up to 60 degrees from square still goes to the rasteriser.
    if (glyph <= m_maxGlyphPixels && sine >= std::cos(degToRad(60.0))) {
        m_painter.setTransform(t, false);
        m_painter.setFont(font);
        m_painter.setPen(color);
        m_painter.drawText(QPointF(0, 0), text);
        // The rest of the class hands the painter device coordinates, so no transform may stay
        // behind.
        m_painter.resetTransform();
        return;
    }
    QPainterPath outlines;
    outlines.addText(QPointF(0, 0), font, text);
    m_painter.fillPath(t.map(outlines), color);
}

void DrawingRenderer::drawHatch(const HatchEntity& e, const QTransform& m, const QColor& color,
                                bool selected) {
    // The boundary is needed twice: in world units to size a gradient, and mapped for filling and
    // clipping.
    const QPainterPath world = hatchFillBoundary(e);
    const QPainterPath boundary = m.map(world);
    m_painter.setPen(Qt::NoPen);
    m_penSet = false;
    // A selected or monochrome hatch skips its gradient and is filled with the plain colour
    // further down.
    if (e.gradient && !e.gradient->colors.empty() && !selected && !m_options.monochrome) {
        const HatchGradient& g = *e.gradient;
        const QColor first = gradientColor(g.colors[0], color);
        // With a single colour, or one marked as such, the second end of the gradient is a tint of
        // the first.
        const QColor second = g.colors.size() > 1 && !g.oneColor ? gradientColor(g.colors[1], color)
                                                                 : tintedColor(first, g.tint);
        QBrush brush = gradientBrush(g, world, first, second);
        // The brush was made in world units but fills a path in device units, so the view's
        // transform is applied after its own.
        brush.setTransform(brush.transform() * m);
        m_painter.setBrush(brush);
        m_painter.drawPath(boundary);
        m_painter.setBrush(Qt::NoBrush);
        return;
    }
    if (e.solid || e.gradient) {
        m_painter.setBrush(color);
        m_painter.drawPath(boundary);
        m_painter.setBrush(Qt::NoBrush);
        return;
    }
    const double s = linearScale(m);
    // The clip and pen set here hold for the pattern lines only, until restore.
    m_painter.save();
    m_painter.setClipPath(boundary, Qt::IntersectClip);
    QPen pen(color);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(pen);
    const QTransform inverse = m.inverted();
    // Only the part of the hatch within the device is worked on; mapped back, it sets which lines
    // and dashes are laid, so a large hatch seen close up stays cheap.
    const QRectF shown = boundary.boundingRect().intersected(m_deviceRect);
    const QRectF visible = inverse.mapRect(shown);
    // The hatch's own lines as the file gave them, or those of its named pattern.
    const bool own = !e.patternLines.empty();
    const std::vector<HatchPatternLine> lines =
        own ? e.patternLines : hatchPatternLines(e.pattern, e.patternScale, e.patternAngle);
    // So many dashes that the hatch reads as a tint anyway.
    constexpr double kMostDashes = 500000;
    for (HatchPatternLine line : lines) {
        {
            // The offset along and across the line, as the loop below steps.
            const double a = degToRad(line.angle), cosA = std::cos(a), sinA = std::sin(a);
            // Turns the offset into the line's own axes, x along it and y across. At 90 degrees an
            // offset of (-3, 0) becomes 0 along and 3 across.
            line.offset = {line.offset.x * cosA + line.offset.y * sinA,
                           -line.offset.x * sinA + line.offset.y * cosA};
        }
        const double spacing = std::abs(line.offset.y);
        double period = 0.0;
        for (double dash : line.dashes)
            period += std::abs(dash);
        const double a = degToRad(line.angle);
        const Point2 d{std::cos(a), std::sin(a)}, n{-std::sin(a), std::cos(a)};
        // Lines from the file are placed as they stand; those of a named pattern are shifted by
        // the hatch's origin.
        const Point2 o = own ? line.origin : line.origin + e.origin;
        // The corners of the visible area are projected on the line's direction and normal. The
        // extremes tell how far lines must run and how many are needed to cover it.
        double nMin = 1e300, nMax = -1e300, tMin = 1e300, tMax = -1e300;
        for (const QPointF& c :
             {visible.topLeft(), visible.topRight(), visible.bottomLeft(), visible.bottomRight()}) {
            const double px = c.x() - o.x, py = c.y() - o.y;
            nMin = std::min(nMin, px * n.x + py * n.y);
            nMax = std::max(nMax, px * n.x + py * n.y);
            tMin = std::min(tMin, px * d.x + py * d.y);
            tMax = std::max(tMax, px * d.x + py * d.y);
        }
        // Line k lies k offsets across, on whichever side the offset points.
        const double across = line.offset.y;
        const double firstLine = std::floor(std::min(nMin / across, nMax / across)),
                     lastLine = std::ceil(std::max(nMin / across, nMax / across));
        // An estimate: 100 gaps between lines of 1000 units with a period of 2 make 50000 dashes.
        const double dashes = period > 0 ? (lastLine - firstLine) * (tMax - tMin) / period : 0;
        // Also catches lines without spacing, for which the divisions above gave infinity or NaN.
        // This has to happen before the conversion to long, which would be undefined for such
        // values.
        if (spacing * s < 3.0 || !(lastLine - firstLine <= 5000) || !(dashes <= kMostDashes)) {
            // Lines closer than a few pixels read as a tint.
            QColor tint = color;
            tint.setAlphaF(0.35);
            m_painter.fillPath(boundary, tint);
            continue;
        }
        const long first = static_cast<long>(firstLine), last = static_cast<long>(lastLine);
        // Dashes in device units, each line's pattern starting at its own base point.
        std::vector<LinePattern::Element> elements;
        for (double dash : line.dashes)
            elements.push_back({dash * s, false});
        const LinePattern pattern(std::move(elements), 3.0);
        const LinePattern::Output out{&m_lines, &m_curves, nullptr, 1.0};
        for (long k = first; k <= last; ++k) {
            // Each further line is also pushed along itself, as in a brick pattern. The range is
            // moved back by the same amount, so every line covers the same visible stretch.
            const double shift = k * line.offset.x;
            const Point2 base = o + n * (k * across) + d * shift;
            double t0 = tMin - shift, t1 = tMax - shift;
            if (!pattern.isEmpty()) {
                // Starting at a multiple of the period keeps the dashes fixed to the base point
                // while the view moves. At least one period is laid, even across a narrow view.
                t0 = std::floor(t0 / period) * period;
                t1 = std::max(t1, t0 + period);
            }
            const QPointF ends[2] = {m.map(QPointF(base.x + d.x * t0, base.y + d.y * t0)),
                                     m.map(QPointF(base.x + d.x * t1, base.y + d.y * t1))};
            // Without dashes, or when the pattern declines, the line is drawn solid over its whole
            // range.
            if (pattern.isEmpty() || !pattern.lay(ends, 2, true, shown, out))
                m_lines.emplace_back(ends[0], ends[1]);
            if (m_lines.size() >= 4096)
                flushLines();
        }
        // The lines must go out while the hatch's clip and pen are set; after restore they would
        // run past the boundary.
        flushLines();
    }
    m_painter.restore();
    m_penSet = false;
}

// A colour that is neither a true one nor a palette index, such as BYLAYER, gives the entity's
// own.
QColor DrawingRenderer::gradientColor(const EntityColor& c, const QColor& entity) const {
    if (c.hasTrueColor)
        return QColor(shownRgb(c.rgb));
    if (c.index >= 1 && c.index <= 255)
        return QColor(m_paletteShown[c.index]);
    return entity;
}

void DrawingRenderer::drawViewport(const ViewportEntity& e, const QTransform& m, int depth) {
    if (!e.showsModel())
        return;
    const Point2 corners[4] = {{e.center.x - e.width / 2, e.center.y - e.height / 2},
                               {e.center.x + e.width / 2, e.center.y - e.height / 2},
                               {e.center.x + e.width / 2, e.center.y + e.height / 2},
                               {e.center.x - e.width / 2, e.center.y + e.height / 2}};
    // The frame joins the gathered strokes and is drawn even where the contents are not shown.
    strokePath(pathThrough({corners, corners + 4}, true), m);
    // Only a layout's own viewports, and never from inside the model they show.
    if (!m_options.viewports || depth > 0 || m_inViewport)
        return;
    flushLines();
    flushPoints();
    // Paper units per model unit: a viewport 200 high that shows 1000 units of the model has a
    // scale of 0.2.
    const double k = e.height / e.viewHeight;
    QTransform modelToPaper;
    // Each call acts before those above it, so a point is first moved by the view's centre, then
    // scaled, then placed at the viewport's centre on the sheet.
    modelToPaper.translate(e.center.x, e.center.y);
    modelToPaper.scale(k, k);
    modelToPaper.translate(-e.viewCenter.x, -e.viewCenter.y);
    m_painter.save();
    QPolygonF window;
    for (const Point2& c : corners)
        window << m.map(QPointF(c.x, c.y));
    m_painter.setClipRegion(QRegion(window.toPolygon()), Qt::IntersectClip);
    const QRectF deviceRect = m_deviceRect;
    // The painter's clip alone would hide what lies outside but still have it drawn. Narrowing the
    // rectangle lets offScreen drop those entities early.
    m_deviceRect = m_deviceRect.intersected(window.boundingRect().adjusted(-2, -2, 2, 2));
    // Keeps viewports met while drawing the model from drawing the model again, without end.
    m_inViewport = true;
    // With $PSLTSCALE a dash is as long on the sheet whatever the viewport's scale.
    if (m_doc.lines.paperScaling && k > 0 && std::isfinite(k))
        m_viewportLinetypeScale = 1.0 / k;
    const QTransform toDevice = modelToPaper * m;
    const Placement at(toDevice);
    // Drawn as at the top level, with nothing inherited from the viewport and at depth 0, so
    // attribute definitions show their tags.
    for (const auto& entity : m_doc.modelSpace())
        drawEntity(*entity, at, Inherited(), 0);
    // Strokes and points of the model have to go out under the clip. Only then are scale,
    // rectangle and painter put back for the rest of the sheet.
    flushLines();
    flushPoints();
    m_viewportLinetypeScale = 1.0;
    m_inViewport = false;
    m_deviceRect = deviceRect;
    m_painter.restore();
    m_penSet = false;
}

void DrawingRenderer::drawImage(const ImageEntity& e, const QTransform& m, const QColor& color) {
    QString path = e.path;
    // A relative path is looked up from the folder in the options; an absolute one is used as it
    // is.
    if (QFileInfo(path).isRelative() && !m_options.imageFolder.isEmpty())
        path = QDir(m_options.imageFolder).filePath(path);
    const QImage image = path.isEmpty() ? QImage() : drawingPicture(m_doc, path);
    // u and v are the steps of one pixel, so multiplied by the pixel counts in the entity they
    // span its whole width and height.
    const Point2 u = e.u * e.pixelWidth, v = e.v * e.pixelHeight;
    // A picture that cannot be had shows as its frame with both diagonals, so its place stays
    // visible.
    if (image.isNull()) {
        QPen pen(color);
        pen.setCosmetic(true);
        usePen(pen);
        const Point2 c[4] = {e.position, e.position + u, e.position + u + v, e.position + v};
        for (int i = 0; i < 4; ++i)
            m_lines.emplace_back(m.map(QPointF(c[i].x, c[i].y)),
                                 m.map(QPointF(c[(i + 1) % 4].x, c[(i + 1) % 4].y)));
        m_lines.emplace_back(m.map(QPointF(c[0].x, c[0].y)), m.map(QPointF(c[2].x, c[2].y)));
        m_lines.emplace_back(m.map(QPointF(c[1].x, c[1].y)), m.map(QPointF(c[3].x, c[3].y)));
        return;
    }
    // Image pixels (y down from the top-left) onto the parallelogram.
    const double w = image.width(), h = image.height();
    const Point2 top = e.position + v;
    // Dividing by the size of the loaded image fits it to the entity even if the file has another
    // resolution. Rows run down from the top edge, hence the minus: pixel (0, h) lands on top - v,
    // which is the entity's position.
    QTransform local(u.x / w, u.y / w, -v.x / h, -v.y / h, top.x, top.y);
    m_painter.setTransform(local * m, false);
    m_painter.drawImage(QPointF(0, 0), image);
    // Taken off again because strokes drawn later are already in device coordinates.
    m_painter.resetTransform();
    m_penSet = false;
}

}  // namespace cad
