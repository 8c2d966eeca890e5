#include "cadeditor/tools/Preview.h"

#include <unordered_set>

#include "cadeditor/view/CadView.h"
#include "cadeditor/view/DrawingRenderer.h"

namespace cad {

namespace {

constexpr size_t kMaxGhosts = 5000;

QTransform qtransform(const Affine& m) {
    return QTransform(m.m11, m.m21, m.m12, m.m22, m.dx, m.dy);
}

}  // namespace

Preview::Preview(QPainter& painter, CadView& view, const Document& document)
    : m_painter(painter),
      m_view(view),
      m_document(document),
      m_ink(view.isBlackBackground() ? QColor(235, 235, 235) : QColor(30, 30, 30)) {
    m_painter.setRenderHint(QPainter::Antialiasing, true);
}

QPointF Preview::screen(Point2 p) const {
    return m_view.viewTransform().toScreen(p);
}

void Preview::rubberBand(Point2 from, Point2 to) {
    QPen pen(m_ink, 1, Qt::DashLine);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawLine(screen(from), screen(to));
}

void Preview::polygon(const std::vector<Point2>& points, bool closed) {
    QPolygonF polygon;
    for (const Point2& p : points)
        polygon << screen(p);
    m_painter.setPen(QPen(m_ink, 1, Qt::DashLine));
    m_painter.setBrush(Qt::NoBrush);
    if (closed)
        m_painter.drawPolygon(polygon);
    else
        m_painter.drawPolyline(polygon);
}

void Preview::circle(Point2 center, double radius) {
    const double r = radius * m_view.viewTransform().scale();
    m_painter.setPen(QPen(m_ink, 1, Qt::DashLine));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawEllipse(screen(center), r, r);
}

void Preview::entity(const Entity& e) {
    // A shape being drawn has no bounds yet; the renderer skips what has none.
    std::unique_ptr<Entity> shape = e.clone();
    m_document.updateBounds(*shape);
    entities({shape.get()}, Affine());
}

void Preview::entities(const std::vector<const Entity*>& list, const Affine& m) {
    entitiesOf(m_document, list, m);
}

void Preview::entitiesOf(const Document& document, const std::vector<const Entity*>& list,
                         const Affine& m) {
    RenderOptions options;
    options.background = m_view.backgroundColor();
    options.levelOfDetail = false;
    m_painter.save();
    DrawingRenderer renderer(document, m_painter, qtransform(m) * m_view.viewTransform().matrix(),
                             options);
    for (size_t i = 0; i < list.size() && i < kMaxGhosts; ++i)
        renderer.draw(*list[i]);
    renderer.finish();
    m_painter.restore();
}

void Preview::highlight(const Entity& e) {
    const std::unordered_set<uint32_t> ids{e.id};
    RenderOptions options;
    options.background = m_view.backgroundColor();
    options.selection = &ids;
    options.selectionColor =
        m_view.isBlackBackground() ? QColor(255, 210, 80) : QColor(200, 120, 0);
    m_painter.save();
    DrawingRenderer renderer(m_document, m_painter, m_view.viewTransform().matrix(), options);
    renderer.draw(e);
    renderer.finish();
    m_painter.restore();
}

}  // namespace cad
