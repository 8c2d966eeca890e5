/*
 * Shows a drawing in a widget and turns mouse, wheel and keys into view changes, tool calls or
 * signals. Frames are rendered into an off-screen image: changes to the drawing, view or selection
 * mark it dirty through invalidate, and the next paintEvent renders it again, copies it to the
 * widget and lets the tools paint on top. Connections to the document keep the spatial index in
 * step with its entities, and picking, rectangle selection and drawing of a partial view query
 * that index. m_space chooses between the model and a layout, and picking works in the model only.
 */
#include "cadeditor/view/CadView.h"

#include <algorithm>

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "cadeditor/document/Curves.h"
#include "cadeditor/tools/Picking.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/ToolManager.h"
#include "cadeditor/view/DrawingRenderer.h"

namespace cad {

namespace {

// The zoom of one wheel notch. zoomIn and zoomOut take two at once, 1.25 * 1.25 = 1.5625.
constexpr double kZoomStep = 1.25;

}  // namespace

CadView::CadView(Document& document, Selection& selection, QWidget* parent)
    : QWidget(parent), m_document(document), m_selection(selection) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and cursorMoved and the tools
    // would miss the rest.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // The frame covers the whole widget, so Qt need not erase the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
    // The old layout index means nothing in the new drawing, so it is reset before zoomExtents,
    // which fits the space that m_space names. The index is rebuilt because it still holds the
    // previous entities.
    connect(&m_document, &Document::contentsReplaced, this, [this] {
        m_space = -1;
        m_lineweights.reset();
        emit lineweightsShownChanged(lineweightsShown());
        rebuildIndex();
        m_fitPending = true;
        zoomExtents();
    });
    connect(&m_document, &Document::entitiesAdded, this, [this](const std::vector<Entity*>& added) {
        for (Entity* e : added)
            m_index.insert(e);
        invalidate();
    });
    // The entities are still read here for their ids, so this has to run before they are freed.
    // Dropping them from index and selection together leaves neither naming an entity that is
    // gone.
    connect(&m_document, &Document::entitiesAboutToBeRemoved, this,
            [this](const std::vector<Entity*>& removed) {
                std::vector<uint32_t> ids;
                for (Entity* e : removed) {
                    m_index.remove(e);
                    ids.push_back(e->id);
                }
                m_selection.remove(ids);
                invalidate();
            });
    connect(&m_document, &Document::layersChanged, this, &CadView::invalidate);
    connect(&m_selection, &Selection::changed, this, &CadView::invalidate);
    rebuildIndex();
}

CadView::~CadView() = default;

void CadView::rebuildIndex() {
    m_index.rebuild(m_document.modelSpace());
}

// update only schedules a paint, so several changes in a row cost one frame. Calling update
// without this flag repaints the overlay over the kept frame.
void CadView::invalidate() {
    m_frameDirty = true;
    update();
}

void CadView::setBlackBackground(bool black) {
    m_black = black;
    invalidate();
}

QColor CadView::backgroundColor() const {
    return m_black ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

// A layout index out of range falls back to the model's extents, just as renderFrame then draws
// the model.
Box CadView::spaceExtents() const {
    if (m_space >= 0 && m_space < static_cast<int>(m_document.layouts().size()))
        return m_document.layoutExtents(m_document.layouts()[m_space]);
    return m_document.extents();
}

void CadView::zoomIn() {
    zoomAt(QPointF(width() / 2.0, height() / 2.0), kZoomStep * kZoomStep);
}
void CadView::zoomOut() {
    zoomAt(QPointF(width() / 2.0, height() / 2.0), 1.0 / (kZoomStep * kZoomStep));
}

void CadView::zoomExtents() {
    m_view.setViewport(size());
    m_view.fit(spaceExtents(), 20.0);
    // Before the widget is shown or given a size, the fit above used a size that will not last, so
    // paintEvent fits again.
    m_fitPending = !isVisible() && !testAttribute(Qt::WA_Resized);
    invalidate();
}

void CadView::zoomAt(QPointF screen, double factor) {
    m_view.zoomAt(screen, factor);
    invalidate();
}

void CadView::panBy(QPointF d) {
    m_view.panBy(d);
    invalidate();
}

// With three layouts, 2 is kept and 3 becomes -1. The view is fitted anew since the extents of one
// space say nothing about another.
void CadView::setSpace(int layout) {
    m_space = layout >= 0 && layout < static_cast<int>(m_document.layouts().size()) ? layout : -1;
    zoomExtents();
}

void CadView::drawVisibleEntities(DrawingRenderer& renderer) const {
    const Box visible = m_view.visibleWorld();
    const Box all = m_document.extents();
    // Most of the drawing in view: walking the list in order beats querying and sorting, and
    // drawing as it goes touches each entity once.
    if (visible.contains(all) || m_index.size() < 2000) {
        renderer.drawWithin(m_document.modelSpace(), visible);
        return;
    }
    std::vector<Entity*> found = m_index.query(visible);
    // The query's order is not the drawing order. Ascending ids put later entities on top, which
    // entityAt also assumes when it settles ties.
    std::sort(found.begin(), found.end(),
              [](const Entity* a, const Entity* b) { return a->id < b->id; });
    for (const Entity* e : found)
        renderer.draw(*e);
}

void CadView::renderFrame(QImage& image) {
    // Has to come before m_view.matrix() is read below, as the transform depends on the viewport.
    m_view.setViewport(image.size());
    image.fill(backgroundColor());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    RenderOptions options;
    options.background = backgroundColor();
    options.selection = &m_selection.ids();
    options.selectionColor = m_black ? QColor(90, 170, 255) : QColor(0, 100, 220);
    // The renderer writes single pixels into this memory as 32-bit values, so only formats laid
    // out that way are passed; otherwise such pixels go through the painter as points.
    options.target = image.format() == QImage::Format_ARGB32_Premultiplied ||
                             image.format() == QImage::Format_RGB32
                         ? &image
                         : nullptr;
    if (!m_document.fileName().isEmpty())
        options.imageFolder = QFileInfo(m_document.fileName()).absolutePath();
    options.viewports = m_space >= 0;
    options.lineweights = lineweightsShown();
    // An inch has 25.4 mm, so 96 dpi gives about 3.78 pixels per millimetre.
    if (logicalDpiX() > 0)
        options.screenPixelsPerMm = logicalDpiX() / 25.4;
    DrawingRenderer renderer(m_document, painter, m_view.matrix(), options);
    if (m_space >= 0 && m_space < static_cast<int>(m_document.layouts().size())) {
        const Layout& layout = m_document.layouts()[m_space];
        if (layout.block >= 0)
            renderer.drawAll(m_document.block(layout.block).entities);
    } else {
        drawVisibleEntities(renderer);
    }
    // Strokes and points still gathered in the renderer reach the image here.
    renderer.finish();
    m_lastDrawn = renderer.drawnCount();
}

// While no switch is set, even the value already shown is stored: from then on it no longer
// follows the drawing's setting.
void CadView::setLineweightsShown(bool shown) {
    if (shown == lineweightsShown() && m_lineweights)
        return;
    m_lineweights = shown;
    invalidate();
    emit lineweightsShownChanged(shown);
}

bool CadView::lineweightsShown() const {
    return m_lineweights.value_or(m_document.lines.showLineweights);
}

void CadView::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = size() * dpr;
    if (m_fitPending) {
        m_view.setViewport(size());
        m_view.fit(spaceExtents(), 20.0);
        m_fitPending = false;
        m_frameDirty = true;
    }
    if (m_frame.size() != size() || m_frameDirty) {
        Q_UNUSED(pixels);
        m_frame = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        renderFrame(m_frame);
        m_frameDirty = false;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_frame);
    if (m_tools)
        m_tools->paintOverlay(painter);
}

void CadView::resizeEvent(QResizeEvent*) {
    // Keep the centre; the scale stays, so more or less of the drawing shows.
    m_view.setViewport(size());
    // Qt follows the resize of a visible widget with a paint, so the flag is enough here.
    m_frameDirty = true;
}

void CadView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_panFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (m_tools)
        m_tools->mousePress(event);
}

void CadView::mouseMoveEvent(QMouseEvent* event) {
    const Point2 world = m_view.toWorld(event->position());
    emit cursorMoved(world.x, world.y);
    if (m_panning) {
        panBy(event->position() - m_panFrom);
        // Moves the start along, so each event pans by its own step; otherwise earlier steps would
        // be added again.
        m_panFrom = event->position();
        return;
    }
    if (m_tools)
        m_tools->mouseMove(event);
}

void CadView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && m_panning) {
        m_panning = false;
        setCursor(Qt::CrossCursor);
        return;
    }
    if (m_tools)
        m_tools->mouseRelease(event);
}

void CadView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton)
        zoomExtents();
}

void CadView::wheelEvent(QWheelEvent* event) {
    // A wheel notch reports 120. A finer device sending 60 gives half a step, a factor of about
    // 1.118, and negative values zoom out.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomAt(event->position(), std::pow(kZoomStep, steps));
    event->accept();
}

void CadView::keyPressEvent(QKeyEvent* event) {
    // The tools come first: a key they take neither pans nor zooms.
    if (m_tools && m_tools->keyPress(event))
        return;
    // An arrow key pans an eighth of the shorter side, 75 pixels in an 800 by 600 view. The
    // drawing moves against the arrow, as if the view moved with it.
    const double step = std::min(width(), height()) / 8.0;
    switch (event->key()) {
        case Qt::Key_Left:
            panBy(QPointF(step, 0));
            return;
        case Qt::Key_Right:
            panBy(QPointF(-step, 0));
            return;
        case Qt::Key_Up:
            panBy(QPointF(0, step));
            return;
        case Qt::Key_Down:
            panBy(QPointF(0, -step));
            return;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomIn();
            return;
        case Qt::Key_Minus:
            zoomOut();
            return;
        case Qt::Key_Home:
            zoomExtents();
            return;
        case Qt::Key_Delete:
            emit deleteRequested();
            return;
        default:
            break;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        emit selectAllRequested();
        return;
    }
    const std::pair<QKeySequence::StandardKey, const char*> editing[] = {
        {QKeySequence::Undo, "Undo"},
        {QKeySequence::Redo, "Redo"},
        {QKeySequence::Cut, "Cut"},
        {QKeySequence::Copy, "Copy"},
        {QKeySequence::Paste, "Paste"}};
    if (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier) {
        emit commandRequested(QStringLiteral("Redo"));  // as CAD programs have it everywhere
        return;
    }
    for (const auto& [key, word] : editing)
        if (event->matches(key)) {
            emit commandRequested(QString::fromLatin1(word));
            return;
        }
    QWidget::keyPressEvent(event);
}

uint32_t CadView::entityAt(QPoint screen, const std::function<bool(const Entity&)>& filter) const {
    if (m_space >= 0)
        return 0;
    const Point2 p = m_view.toWorld(screen);
    // The tolerance in world units: 4 pixels at a scale of 2 pixels per unit are 2 units.
    const double tolerance = kPickTolerance / m_view.scale();
    const std::vector<Entity*> near = m_index.query(Box::around(p, tolerance));
    const Entity* best = nullptr;
    double bestDistance = tolerance;
    for (const Entity* e : near) {
        if (!m_document.isShown(*e) || (filter && !filter(*e)))
            continue;
        // Distance 0 can mean a hit on an outline or a point inside a filled area. A second probe
        // two tolerances to the right tells them apart: if it is 0 too, the entity counts as 3 of
        // the 4 pixels away, and an outline closer than that wins.
        double d = entityDistance(m_document, *e, p);
        // Inside a hatch, text or picture: taken only when no outline is close.
        if (d == 0.0 && entityDistance(m_document, *e, {p.x + 2 * tolerance, p.y}) == 0.0)
            d = tolerance * 0.75;
        // On a tie the entity drawn last (on top) wins.
        if (d < bestDistance || (d == bestDistance && (!best || e->id > best->id))) {
            best = e;
            bestDistance = d;
        }
    }
    return best ? best->id : 0;
}

// A crossing selection takes what touches the rectangle; the other kind takes only entities whose
// bounds lie wholly inside. Layouts give an empty list.
std::vector<uint32_t> CadView::entitiesInRect(const QRect& screen, bool crossing) const {
    std::vector<uint32_t> ids;
    if (m_space >= 0)
        return ids;
    const Point2 a = m_view.toWorld(screen.bottomLeft()), b = m_view.toWorld(screen.topRight());
    const Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    for (const Entity* e : m_index.query(box)) {
        // An unknown layer index counts as layer 0, as in the renderer.
        const int layer =
            e->layer >= 0 && e->layer < static_cast<int>(m_document.layers().size()) ? e->layer : 0;
        if (!m_document.layers()[layer].visible())
            continue;
        if (crossing ? entityCrosses(m_document, *e, box) : box.contains(e->bounds))
            ids.push_back(e->id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace cad
