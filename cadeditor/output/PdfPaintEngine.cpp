/*
 * Turns QPainter calls into PDF content operators, page by page. State changes are only stored by
 * updateState; a drawing call then brings the clip up to date, writes those alpha, colour and pen
 * values that differ from the ones last written, and appends its geometry in device units. The
 * clip has to come before the other state, because opening a clip group forgets what counts as
 * written. Content gathers in one buffer that is cut into streams as it grows, and finishPage
 * binds these streams and the resources used into a page object.
 */
#include "cadeditor/output/PdfPaintEngine.h"

#include <charconv>
#include <cmath>

#include <QImage>
#include <QPixmap>
#include <QRegion>

#include "cadeditor/output/PdfPaintDevice.h"

namespace cad::pdf {

namespace {

constexpr size_t kPiece = 512 * 1024;  // content bytes per stream deflated apart
const char* const kHex = "0123456789ABCDEF";

}  // namespace

// Claiming all features keeps QPainter from emulating transformations, gradients and opacity, so
// they arrive here through updateState and have to be handled below.
PdfPaintEngine::PdfPaintEngine(PdfPaintDevice& device)
    : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}

bool PdfPaintEngine::begin(QPaintDevice*) {
    // A false here makes QPainter::begin fail, so nothing is painted into a file that could not be
    // opened or has already failed.
    if (!m_device.isOpen())
        return false;
    startPage();
    setActive(true);
    return true;
}

bool PdfPaintEngine::end() {
    finishPage();
    setActive(false);
    return !m_device.m_file->failed();
}

void PdfPaintEngine::newPage() {
    finishPage();
    startPage();
}

void PdfPaintEngine::startPage() {
    // Only the number is taken now; the page object itself needs the streams and resources that
    // are known in finishPage.
    m_pageObject = m_device.m_file->reserve();
    m_pageOpen = true;
    // Device units, y down, onto the page's points.
    const double unit = 72.0 / m_device.m_resolution;
    // The matrix is [unit 0 0 -unit 0 height]. At 600 dpi a unit is 0.12 points, so on a page 842
    // points high the device point (0, 100) lands at 842 - 12 = 830 points from the bottom.
    num(unit, 6);
    op("0 0 ");
    num(-unit, 6);
    op("0 ");
    num(m_device.m_page.height(), 4);
    op("cm\n");
    m_groupOpen = false;
    m_written = Written();
    m_writtenClips.clear();
    m_writtenClipEnabled = false;
    // Makes the first drawing call open a group even when there is no clip. All later state is
    // then set inside a group, and a Q always leads back to the page's initial state.
    m_clipDirty = true;
    m_inText = false;
}

void PdfPaintEngine::finishPage() {
    if (!m_pageOpen)
        return;
    // The text object and the clip group are closed before the last piece is flushed, so the
    // operators balance within the page.
    endText();
    if (m_groupOpen)
        op("Q\n");
    flushPiece(true);
    PdfFile& file = *m_device.m_file;
    QByteArray resources = "/Resources<<";
    if (!m_pageFaces.empty()) {
        resources += "/Font<<";
        // Fonts are named by their face index, as showText selects them, and mapped to an object
        // number. Images, shadings and states carry their object number in the name itself, such
        // as /Im15 15 0 R.
        for (int face : m_pageFaces)
            resources += "/F" + QByteArray::number(face) + " " +
                         QByteArray::number(m_device.m_fonts->objectNumber(face, file)) + " 0 R";
        resources += ">>";
    }
    if (!m_pageImages.empty()) {
        resources += "/XObject<<";
        for (int image : m_pageImages)
            resources +=
                "/Im" + QByteArray::number(image) + " " + QByteArray::number(image) + " 0 R";
        resources += ">>";
    }
    if (!m_pageShadings.empty()) {
        resources += "/Shading<<";
        for (int shading : m_pageShadings)
            resources +=
                "/Sh" + QByteArray::number(shading) + " " + QByteArray::number(shading) + " 0 R";
        resources += ">>";
    }
    if (!m_pageStates.empty()) {
        resources += "/ExtGState<<";
        for (int state : m_pageStates)
            resources +=
                "/G" + QByteArray::number(state) + " " + QByteArray::number(state) + " 0 R";
        resources += ">>";
    }
    resources += ">>";
    // A reader joins the streams of this array in order and treats them as one, so graphics state
    // carries over from piece to piece.
    QByteArray contents = "[";
    for (int piece : m_pieces)
        contents += QByteArray::number(piece) + " 0 R ";
    contents += "]";
    const auto points = [](double v) { return QByteArray::number(v, 'f', 2); };
    file.writeObject(m_pageObject, "<</Type/Page/Parent " +
                                       QByteArray::number(m_device.m_pagesObject) +
                                       " 0 R/MediaBox[0 0 " + points(m_device.m_page.width()) +
                                       " " + points(m_device.m_page.height()) + "]" + resources +
                                       "/Contents" + contents + ">>");
    m_device.pageWritten(m_pageObject);
    m_pieces.clear();
    m_pageFaces.clear();
    m_pageImages.clear();
    m_pageStates.clear();
    m_pageShadings.clear();
    m_pageOpen = false;
}

// Drawing methods call this after their last operator, so a cut never falls inside a token or an
// operator's operands. The limit is a threshold and not a maximum: a single large path stays in
// one piece. With always set, whatever is left goes out, however short.
void PdfPaintEngine::flushPiece(bool always) {
    if (m_out.size() < kPiece && !(always && !m_out.empty()))
        return;
    PdfFile& file = *m_device.m_file;
    const int number = file.reserve();
    m_pieces.push_back(number);
    file.writeStream(number, {}, m_out.take());
}

void PdfPaintEngine::updateState(const QPaintEngineState& state) {
    const DirtyFlags flags = state.state();
    // Taken before the clip below, which is mapped with m_matrix and may arrive in the same
    // update.
    if (flags & DirtyTransform) {
        m_matrix = state.transform();
        m_identity = m_matrix.isIdentity();
        // One factor for pen widths and dot sizes, the root of the area scale: a transformation
        // scaling by 2 across and 8 down gives 4.
        m_scale = std::sqrt(std::abs(m_matrix.determinant()));
    }
    if (flags & DirtyPen)
        m_pen = state.pen();
    if (flags & DirtyBrush)
        m_brush = state.brush();
    if (flags & DirtyOpacity)
        m_opacity = std::clamp(state.opacity(), 0.0, 1.0);
    // Switching the clip off leaves m_clips as it is, so switching it on again brings the same
    // clip back.
    if (flags & DirtyClipEnabled) {
        m_clipEnabled = state.isClipEnabled();
        m_clipDirty = true;
    }
    if (flags & (DirtyClipPath | DirtyClipRegion)) {
        QPainterPath path;
        if (flags & DirtyClipPath) {
            path = state.clipPath();
        } else {
            for (const QRect& r : state.clipRegion())
                path.addRect(r);
        }
        const Qt::ClipOperation operation = state.clipOperation();
        switch (operation) {
            case Qt::NoClip:
                m_clips.clear();
                m_clipEnabled = false;
                break;
            case Qt::ReplaceClip:
                // Clips are stored in device units, so a later change of the transformation does
                // not move them.
                m_clips = {m_matrix.map(path)};
                m_clipEnabled = true;
                break;
            case Qt::IntersectClip:
                // Intersections are kept as a list and not computed: syncClip writes one clip
                // after the other and the reader intersects them.
                m_clips.push_back(m_matrix.map(path));
                m_clipEnabled = true;
                break;
        }
        m_clipDirty = true;
    }
}

// A clip can only narrow within its q…Q group: a new one closes the group and opens another,
// after which the state is the page's initial one.
void PdfPaintEngine::syncClip() {
    if (!m_clipDirty)
        return;
    m_clipDirty = false;
    const bool enabled = m_clipEnabled && !m_clips.empty();
    // A dirty flag does not mean a different clip, for example after a save and restore. When the
    // open group already has this clip, it is kept and the state written in it stays valid.
    if (m_groupOpen && enabled == m_writtenClipEnabled && (!enabled || m_clips == m_writtenClips))
        return;
    endText();
    if (m_groupOpen)
        op("Q\n");
    op("q\n");
    m_groupOpen = true;
    // The Q undid the colours, widths, dashes and alphas set in the old group, so they have to
    // count as unwritten and go out again when needed.
    m_written = Written();
    m_writtenClipEnabled = enabled;
    m_writtenClips = enabled ? m_clips : std::vector<QPainterPath>();
    for (const QPainterPath& clip : m_writtenClips) {
        // These paths are in device units already, hence no mapping. The n after W ends the path
        // without painting it.
        appendPath(clip, false);
        if (clip.fillRule() == Qt::OddEvenFill)
            op("W* n\n");
        else
            op("W n\n");
    }
}

// Paths, images and q/Q may not stand inside a text object, so whatever writes them calls this
// first. Consecutive texts with the same clip share one BT…ET.
void PdfPaintEngine::endText() {
    if (!m_inText)
        return;
    op("ET\n");
    m_inText = false;
}

bool PdfPaintEngine::hasStroke() const {
    return m_pen.style() != Qt::NoPen && m_pen.brush().style() != Qt::NoBrush;
}

bool PdfPaintEngine::hasFill() const {
    return m_brush.style() != Qt::NoBrush;
}

// Patterns, which the drawing never paints, and gradients other than linear and radial ones
// fill in their first colour.
QColor PdfPaintEngine::brushColor() const {
    if (const QGradient* gradient = m_brush.gradient(); gradient && !gradient->stops().isEmpty())
        return gradient->stops().front().second;
    return m_brush.color();
}

// Alphas of 0..255 through an ExtGState; opaque needs none until a translucent one was set.
void PdfPaintEngine::applyAlpha(int strokeAlpha, int fillAlpha) {
    strokeAlpha = std::clamp(strokeAlpha, 0, 255);
    fillAlpha = std::clamp(fillAlpha, 0, 255);
    const bool opaque = strokeAlpha == 255 && fillAlpha == 255;
    if (opaque && m_written.alphaState == 0)
        return;
    const int state = m_device.alphaState(strokeAlpha, fillAlpha);
    // The device gives equal alphas the same object, so comparing numbers is enough. A state
    // skipped here is in m_pageStates already, because startPage resets m_written.
    if (state == m_written.alphaState)
        return;
    m_pageStates.insert(state);
    op("/G");
    m_out.integer(state);
    op("gs\n");
    m_written.alphaState = state;
}

namespace {

template <size_t N>
void appendColor(PdfContent& out, QRgb rgb, const char (&operator_)[N]) {
    for (int channel : {qRed(rgb), qGreen(rgb), qBlue(rgb)})
        out.number(channel / 255.0, 3);
    out.op(operator_);
}

}  // namespace

void PdfPaintEngine::applyFill(const QColor& color) {
    // Alpha is masked out of the comparison, as it travels separately through applyAlpha.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    if (rgb != (m_written.fill & 0xFFFFFF)) {
        appendColor(m_out, rgb, "rg\n");
        m_written.fill = rgb;
    }
}

void PdfPaintEngine::applyStroke() {
    // A gradient pen strokes in a single flat colour; only fills become shadings.
    const QColor color = m_pen.brush().gradient() ? m_pen.color() : m_pen.brush().color();
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    if (rgb != (m_written.stroke & 0xFFFFFF)) {
        appendColor(m_out, rgb, "RG\n");
        m_written.stroke = rgb;
    }
    // Cosmetic widths are device units already; others grow with the transformation.
    const double width = m_pen.isCosmetic() ? m_pen.widthF() : m_pen.widthF() * m_scale;
    if (width != m_written.width) {
        num(width, 3);
        op("w\n");
        m_written.width = width;
    }
    const int cap = m_pen.capStyle() == Qt::RoundCap    ? 1
                    : m_pen.capStyle() == Qt::SquareCap ? 2
                                                        : 0;
    if (cap != m_written.cap) {
        m_out.integer(cap);
        op("J\n");
        m_written.cap = cap;
    }
    const int join = m_pen.joinStyle() == Qt::RoundJoin   ? 1
                     : m_pen.joinStyle() == Qt::BevelJoin ? 2
                                                          : 0;
    if (join != m_written.join) {
        m_out.integer(join);
        op("j\n");
        m_written.join = join;
    }
    // The limit matters for miter joins only. PDF wants at least 1, so 0.5 is written as 1, but
    // the pen's own value is remembered so that the next comparison with the pen matches.
    if (join == 0 && m_pen.miterLimit() != m_written.miter) {
        num(std::max(1.0, m_pen.miterLimit()), 3);
        op("M\n");
        m_written.miter = m_pen.miterLimit();
    }
    // Dashes in units of the pen's width, as Qt takes them; a width of 0 is one device unit.
    std::string dash;
    const QList<qreal> pattern =
        m_pen.style() != Qt::SolidLine ? m_pen.dashPattern() : QList<qreal>();
    double total = 0;
    for (qreal d : pattern)
        total += std::max(0.0, d);
    if (total > 0) {  // a pattern of nothing but zeros is no pattern to a reader
        // With a width of 3, a pattern of 4 2 and an offset of 1 become [12 6] 3 d. The lengths
        // depend on the width, so a new width also gives a new dash string.
        const double unit = width > 0 ? width : 1.0;
        PdfContent lengths, offset;
        for (qreal d : pattern)
            lengths.number(std::max(0.0, d * unit), 3);
        offset.number(m_pen.dashOffset() * unit, 3);
        dash = lengths.take();
        dash.pop_back();  // the blank after the last length
        dash = "[" + dash + "] " + offset.take() + "d\n";
    }
    // The finished operator text is compared, which covers lengths and offset at once; an empty
    // string means a solid line.
    if (dash != m_written.dash) {
        if (dash.empty())
            op("[] 0 d\n");
        else
            m_out.put(dash);
        m_written.dash = dash;
    }
}

void PdfPaintEngine::appendPoint(QPointF p) {
    num(p.x());
    num(p.y());
}

// The path's operators. A subpath that ends where it began is closed, as Qt joins it: its
// last straight segment is the one the closing draws.
void PdfPaintEngine::appendPath(const QPainterPath& path, bool mapped) {
    const int n = path.elementCount();
    QPointF start, pending;
    bool hasPending = false;  // a straight segment not written yet: it may close the subpath
    int segments = 0;
    // A rectangle of four segments is written as one m, three l and an h, since its last segment
    // returns to the start. A lone segment back to its own start is still written as an l, so that
    // a zero-length line keeps its segment.
    auto endSubpath = [&] {
        if (hasPending && segments > 1 && pending == start) {
            op("h\n");
        } else if (hasPending) {
            appendPoint(pending);
            op("l\n");
        }
        hasPending = false;
    };
    // With mapped set, the points are in the painter's coordinates and go through the matrix here;
    // without it they are taken as device units.
    auto at = [&](int i) {
        const QPainterPath::Element& e = path.elementAt(i);
        return mapped ? map(QPointF(e.x, e.y)) : QPointF(e.x, e.y);
    };
    QPointF last;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::ElementType type = path.elementAt(i).type;
        const QPointF p = at(i);
        if (type == QPainterPath::MoveToElement) {
            endSubpath();
            appendPoint(p);
            op("m\n");
            start = last = p;
            segments = 0;
        } else if (type == QPainterPath::LineToElement) {
            if (hasPending) {
                appendPoint(pending);
                op("l\n");
            }
            pending = last = p;
            hasPending = true;
            // A curve takes three elements: two control points and the end. The test of i + 2
            // keeps the reads inside the path.
            ++segments;
        } else if (type == QPainterPath::CurveToElement && i + 2 < n) {
            if (hasPending) {
                appendPoint(pending);
                op("l\n");
                hasPending = false;
            }
            appendPoint(p);
            appendPoint(at(i + 1));
            last = at(i + 2);
            appendPoint(last);
            i += 2;
            ++segments;
            // After h the current point is the subpath's start, which is also where this curve
            // ended, so a segment that follows continues from the right place.
            if (last == start && segments > 1)
                op("c h\n");
            else
                op("c\n");
        }
    }
    endSubpath();
}

// Ends the path just appended, which has to happen in every case: without pen and brush the n
// drops it. The fill argument only permits filling; the brush decides.
void PdfPaintEngine::paint(bool fill, bool oddEven) {
    const bool stroke = hasStroke();
    fill = fill && hasFill();
    if (!stroke && !fill) {
        op("n\n");
        return;
    }
    if (stroke && fill) {
        if (oddEven)
            op("B*\n");
        else
            op("B\n");
    } else if (fill) {
        if (oddEven)
            op("f*\n");
        else
            op("f\n");
    } else {
        op("S\n");
    }
}

void PdfPaintEngine::drawPath(const QPainterPath& path) {
    if (path.isEmpty() || (!hasStroke() && !hasFill()))
        return;
    // Ending the text and syncing the clip come before any state is written, because a new clip
    // group would discard that state.
    endText();
    syncClip();
    if (const int shading = hasFill() ? shadingOf(m_brush) : 0) {
        fillShaded(path, shading);
        if (hasStroke()) {
            // The outline goes on top of the shading. With the brush taken away, the nested call
            // cannot come back to this branch and only strokes.
            const QBrush brush = m_brush;
            m_brush = Qt::NoBrush;
            drawPath(path);
            m_brush = brush;
        }
        return;
    }
    const bool stroke = hasStroke(), fill = hasFill();
    const QColor fillColor = brushColor();
    // A side that is not painted counts as opaque, so it does not call for a state of its own.
    // Colour alpha and painter opacity multiply: 0.5 and 0.5 give 64 of 255.
    applyAlpha(stroke ? qRound(m_pen.color().alphaF() * m_opacity * 255) : 255,
               fill ? qRound(fillColor.alphaF() * m_opacity * 255) : 255);
    if (stroke)
        applyStroke();
    if (fill)
        applyFill(fillColor);
    appendPath(path, true);
    paint(true, path.fillRule() == Qt::OddEvenFill);
    flushPiece(false);
}

// A linear or radial gradient as a PDF shading: an axial or radial one through a function of
// its stops, extended beyond its ends as Qt pads it. 0 for any other brush.
int PdfPaintEngine::shadingOf(const QBrush& brush) {
    const QGradient* gradient = brush.gradient();
    // Only gradients in logical coordinates with pad spread are converted. The others return 0,
    // and drawPath then fills with the flat brushColor.
    if (!gradient || gradient->coordinateMode() != QGradient::LogicalMode ||
        gradient->spread() != QGradient::PadSpread || gradient->stops().isEmpty())
        return 0;
    QByteArray coords;
    auto number = [](double v) { return QByteArray::number(v, 'f', 4); };
    if (gradient->type() == QGradient::LinearGradient) {
        const auto* linear = static_cast<const QLinearGradient*>(gradient);
        coords = "/ShadingType 2/Coords[" + number(linear->start().x()) + " " +
                 number(linear->start().y()) + " " + number(linear->finalStop().x()) + " " +
                 number(linear->finalStop().y()) + "]";
    } else if (gradient->type() == QGradient::RadialGradient) {
        const auto* radial = static_cast<const QRadialGradient*>(gradient);
        // The first circle is the focal one, where the stops begin, and the second the outer one,
        // where they end.
        coords = "/ShadingType 3/Coords[" + number(radial->focalPoint().x()) + " " +
                 number(radial->focalPoint().y()) + " " + number(radial->focalRadius()) + " " +
                 number(radial->center().x()) + " " + number(radial->center().y()) + " " +
                 number(radial->radius()) + "]";
    } else {
        return 0;
    }
    // The stops over the whole domain, the first and last colour padding out to its ends.
    QGradientStops stops = gradient->stops();
    // Stops at 0.25 and 0.75 become four, at 0, 0.25, 0.75 and 1. Even a single stop yields at
    // least two this way, which the functions below need.
    if (stops.front().first > 0)
        stops.prepend({0.0, stops.front().second});
    if (stops.back().first < 1)
        stops.append({1.0, stops.back().second});
    auto rgb = [&](const QColor& c) {
        return "[" + number(c.redF()) + " " + number(c.greenF()) + " " + number(c.blueF()) + "]";
    };
    auto piece = [&](const QColor& from, const QColor& to) {
        return "<</FunctionType 2/Domain[0 1]/C0" + rgb(from) + "/C1" + rgb(to) + "/N 1>>";
    };
    QByteArray function;
    if (stops.size() == 2) {
        function = piece(stops[0].second, stops[1].second);
    } else {
        // Each pair of neighbouring stops gets its own interpolation, and the stitching function
        // joins them. Bounds lists only the inner stops, one fewer than the functions: the four
        // stops above give three functions, the bounds 0.25 and 0.75, and 0 1 three times in
        // Encode.
        QByteArray functions, bounds, encode;
        for (int i = 0; i + 1 < stops.size(); ++i) {
            functions += piece(stops[i].second, stops[i + 1].second);
            encode += "0 1 ";
            if (i > 0)
                bounds += number(std::clamp(stops[i].first, 0.0, 1.0)) + " ";
        }
        function = "<</FunctionType 3/Domain[0 1]/Functions[" + functions + "]/Bounds[" +
                   bounds.trimmed() + "]/Encode[" + encode.trimmed() + "]>>";
    }
    const int object = m_device.m_file->reserve();
    m_device.m_file->writeObject(object, "<<" + coords + "/ColorSpace/DeviceRGB/Function" +
                                             function + "/Extend[true true]>>");
    return object;
}

// The path as a clip, and the shading painted through it in the gradient's own coordinates.
void PdfPaintEngine::fillShaded(const QPainterPath& path, int shading) {
    // The shading has colours only, so one alpha, that of the first stop times the opacity, holds
    // for the whole area. It is set before the q, so it outlasts the Q and m_written stays true.
    applyAlpha(255, qRound(brushColor().alphaF() * m_opacity * 255));
    m_pageShadings.insert(shading);
    op("q\n");
    appendPath(path, true);
    if (path.fillRule() == Qt::OddEvenFill)
        op("W* n\n");
    else
        op("W n\n");
    // The brush's own transformation applies first, then the painter's. The clip path was written
    // before this matrix and is in device units, so the matrix moves the shading alone.
    const QTransform t = m_brush.transform() * m_matrix;
    for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        num(v, 6);
    op("cm /Sh");
    m_out.integer(shading);
    op(" sh Q\n");
    flushPiece(false);
}

void PdfPaintEngine::drawLines(const QLineF* lines, int count) {
    if (!hasStroke() || count <= 0)
        return;
    endText();
    syncClip();
    applyAlpha(qRound(m_pen.color().alphaF() * m_opacity * 255), 255);
    applyStroke();
    // Each line is a subpath of its own, and one S strokes them together, so translucent lines of
    // one call do not darken where they cross.
    for (int i = 0; i < count; ++i) {
        appendPoint(map(lines[i].p1()));
        op("m ");
        appendPoint(map(lines[i].p2()));
        op("l\n");
    }
    op("S\n");
    flushPiece(false);
}

void PdfPaintEngine::drawLines(const QLine* lines, int count) {
    // The bound keeps a negative count from forming an invalid range; the overload called next
    // returns on such a count.
    std::vector<QLineF> f(lines, lines + std::max(count, 0));
    drawLines(f.data(), count);
}

void PdfPaintEngine::drawRects(const QRectF* rects, int count) {
    QPainterPath path;
    for (int i = 0; i < count; ++i)
        path.addRect(rects[i]);
    drawPath(path);
}

void PdfPaintEngine::drawRects(const QRect* rects, int count) {
    QPainterPath path;
    for (int i = 0; i < count; ++i)
        path.addRect(QRectF(rects[i]));
    drawPath(path);
}

void PdfPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
    if (count <= 0)
        return;
    QPainterPath path(points[0]);
    for (int i = 1; i < count; ++i)
        path.lineTo(points[i]);
    if (mode == PolylineMode) {
        if (!hasStroke())
            return;
        // A polyline is open and never filled, so the brush is set aside while drawPath runs and
        // restored afterwards.
        const QBrush brush = m_brush;
        m_brush = Qt::NoBrush;
        drawPath(path);
        m_brush = brush;
        return;
    }
    path.closeSubpath();
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    drawPath(path);
}

void PdfPaintEngine::drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) {
    std::vector<QPointF> f(points, points + std::max(count, 0));
    drawPolygon(f.data(), count, mode);
}

// A point is a square dot of the pen's width (a device unit at least) in the pen's colour.
void PdfPaintEngine::drawPoints(const QPointF* points, int count) {
    if (!hasStroke() || count <= 0)
        return;
    endText();
    syncClip();
    // The dots are filled rectangles, so the pen's alpha goes into the fill side.
    applyAlpha(255, qRound(m_pen.color().alphaF() * m_opacity * 255));
    applyFill(m_pen.color());
    const double size =
        std::max(1.0, m_pen.isCosmetic() ? m_pen.widthF() : m_pen.widthF() * m_scale);
    for (int i = 0; i < count; ++i) {
        const QPointF p = map(points[i]);
        // Centred on the point: a dot of size 4 at (10, 10) is the rectangle 8 8 4 4. The size is
        // in device units, so a rotation moves the dots but does not turn them.
        appendPoint(p - QPointF(size / 2, size / 2));
        num(size);
        num(size);
        op("re\n");
    }
    op("f\n");
    flushPiece(false);
}

void PdfPaintEngine::drawPoints(const QPoint* points, int count) {
    std::vector<QPointF> f(points, points + std::max(count, 0));
    drawPoints(f.data(), count);
}

void PdfPaintEngine::drawEllipse(const QRectF& rect) {
    QPainterPath path;
    path.addEllipse(rect);
    drawPath(path);
}

void PdfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& item) {
    if (!hasStroke())
        return;
    const QFont font = item.font();
    // Qt reports a pixel size of -1 for a font set in points; 12 points at 600 dpi are then 100
    // device units.
    const double size =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_device.m_resolution / 72.0;
    if (!showText(p, m_matrix, font, size, item.text(), m_pen.color()))
        QPaintEngine::drawTextItem(p, item);  // a face that cannot be embedded: its outlines
}

// The position and size are in device units and the painter's transformation is not applied,
// though its clip and opacity are. False means that nothing was drawn and the caller has to draw
// outlines.
bool PdfPaintEngine::drawText(QPointF p, const QFont& font, double pixelSize, const QString& text,
                              const QColor& color) {
    return showText(p, QTransform(), font, pixelSize, text, color);
}

bool PdfPaintEngine::showText(QPointF p, const QTransform& matrix, const QFont& font, double size,
                              const QString& text, const QColor& color) {
    // Nothing to draw counts as success, so no fallback is started. Writing the test as !(size >
    // 0) also catches a NaN.
    if (text.isEmpty() || !(size > 0) || !std::isfinite(size))
        return true;
    bool actualText = false;
    // Failure is reported before any operator is written, so a fallback to outlines starts from
    // untouched content.
    if (!m_device.m_fonts->layout(font, text, &m_glyphs, &actualText))
        return false;
    if (m_glyphs.empty())
        return true;
    syncClip();
    applyAlpha(255, qRound(color.alphaF() * m_opacity * 255));
    applyFill(color);
    if (!m_inText) {
        op("BT\n");
        // BT resets the text matrix, so the first run needs a full Tm; clearing the face makes it
        // select its font again as well.
        m_inText = true;
        m_textFace = -1;
        m_lineSet = false;
    }
    if (actualText) {
        // Opened and closed within the same text object, as marked content has to nest properly
        // with BT and ET.
        const QByteArray span = "/Span<</ActualText" + textString(text) + ">>BDC\n";
        m_out.put(span.constData(), size_t(span.size()));
    }
    // Text space is y up: the page's matrix flips it back.
    const double line[4] = {matrix.m11(), matrix.m12(), -matrix.m21(), -matrix.m22()};
    const bool plain = line[0] == 1 && line[1] == 0 && line[2] == 0 && line[3] == -1;
    size_t i = 0;
    while (i < m_glyphs.size()) {
        const PlacedGlyph& first = m_glyphs[i];
        if (first.face != m_textFace || size != m_textSize) {
            m_pageFaces.insert(first.face);
            op("/F");
            m_out.integer(first.face);
            num(size, 3);
            op("Tf\n");
            m_textFace = first.face;
            m_textSize = size;
        }
        const QPointF origin = matrix.map(p + QPointF(first.x * size, first.y * size));
        // Positions become whole thousandths of a device unit, and differences between such
        // integers are exact.
        const long long x = std::llround(origin.x() * 1000), y = std::llround(origin.y() * 1000);
        // Td moves within the current line matrix, so it serves only when both the last run and
        // this one are unrotated and unscaled. Its y is reversed: a run 20 units further down gets
        // -20.
        if (plain && m_lineSet && m_line[0] == 1 && m_line[1] == 0 && m_line[2] == 0 &&
            m_line[3] == -1) {
            // Relative to the last line's start, exactly: no error adds up along a page.
            m_out.fixed(x - m_lineX);
            m_out.put(' ');
            m_out.fixed(m_lineY - y);
            op(" Td\n");
        } else {
            for (double v : line)
                num(v, 5);
            m_out.fixed(x);
            m_out.put(' ');
            m_out.fixed(y);
            op(" Tm\n");
            std::copy(line, line + 4, m_line);
            m_lineSet = true;
        }
        m_lineX = x;
        m_lineY = y;
        // The glyphs of one face on one baseline; where one stands off the advances of those
        // before it, a TJ adjustment moves it (thousandths of an em).
        std::string shown = "<";
        bool adjusted = false;
        double expected = first.x;
        size_t k = i;
        for (; k < m_glyphs.size() && m_glyphs[k].face == first.face && m_glyphs[k].y == first.y;
             ++k) {
            const PlacedGlyph& g = m_glyphs[k];
            // A positive adjustment moves the next glyph back: one expected at 1.20 em but placed
            // at 1.15 gives 50, as in <0041> 50 <0042>. Differences of up to half a thousandth are
            // ignored.
            const double shift = (expected - g.x) * 1000;
            if (std::abs(shift) > 0.5) {
                shown += "> ";
                // Large enough for any 64-bit integer with its sign; to_chars writes no
                // terminator, hence the explicit length.
                char buffer[24];
                const char* end = std::to_chars(buffer, buffer + sizeof buffer,
                                                static_cast<long long>(std::llround(shift)))
                                      .ptr;
                shown.append(buffer, static_cast<size_t>(end - buffer));
                shown += " <";
                adjusted = true;
            }
            // Identity-H reads two bytes per glyph, so the index is always four hex digits: glyph
            // 44 is 002C.
            for (int shiftBits : {12, 8, 4, 0})
                shown += kHex[(g.glyph >> shiftBits) & 0xF];
            expected = g.x + m_device.m_fonts->advance(g.face, g.glyph);
        }
        shown += ">";
        if (adjusted) {
            m_out.put('[');
            m_out.put(shown);
            op("]TJ\n");
        } else {
            m_out.put(shown);
            op("Tj\n");
        }
        // The run stopped at a change of face or baseline. It holds at least the glyph it began
        // with, so the loop moves on.
        i = k;
    }
    if (actualText)
        op("EMC\n");
    flushPiece(false);
    return true;
}

void PdfPaintEngine::drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                               Qt::ImageConversionFlags) {
    if (image.isNull() || rect.isEmpty())
        return;
    const QRect whole = image.rect();
    // The source is widened to whole pixels and cut to the image.
    const QRect part = source.toAlignedRect().intersected(whole);
    if (part.isEmpty())
        return;
    // An image used whole keeps its cache key, so drawing it again finds the object already
    // written.
    const int object = m_device.imageObject(part == whole ? image : image.copy(part));
    endText();
    syncClip();
    // Images take the fill alpha; only the painter's opacity goes in here, as the image's own
    // transparency is in its soft mask.
    applyAlpha(255, qRound(m_opacity * 255));
    m_pageImages.insert(object);
    // The image's unit square onto the rectangle, its first row at the top.
    const QTransform placed =
        QTransform(rect.width(), 0, 0, -rect.height(), rect.x(), rect.y() + rect.height()) *
        m_matrix;
    op("q ");
    for (double v :
         {placed.m11(), placed.m12(), placed.m21(), placed.m22(), placed.dx(), placed.dy()})
        num(v, 4);
    op("cm /Im");
    m_out.integer(object);
    op("Do Q\n");
    flushPiece(false);
}

void PdfPaintEngine::drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) {
    drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
}

}  // namespace cad::pdf
