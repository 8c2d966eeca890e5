#pragma once

#include <vector>

#include <QColor>
#include <QPainter>

#include "cadeditor/document/Document.h"
#include "cadeditor/geometry/Affine.h"

namespace cad {

class CadView;

// What a tool shows while the member picks: rubber bands from the last point, the entity it
// would make, the selection as it would be moved, drawn over the view in world coordinates.
class Preview {
public:
    Preview(QPainter& painter, CadView& view, const Document& document);

    void rubberBand(Point2 from, Point2 to);
    void polygon(const std::vector<Point2>& points, bool closed);
    void circle(Point2 center, double radius);
    // An entity as it will be drawn.
    void entity(const Entity& entity);
    // Entities as they would be after the map (at most a few thousand, enough to see).
    void entities(const std::vector<const Entity*>& entities, const Affine& m);
    // Entities of another drawing (the clipboard's), whose layers and blocks they use.
    void entitiesOf(const Document& document, const std::vector<const Entity*>& entities,
                    const Affine& m);
    // An entity under the cursor that a pick would take.
    void highlight(const Entity& entity);

    QPainter& painter() { return m_painter; }
    QColor ink() const { return m_ink; }

private:
    QPointF screen(Point2 p) const;

    QPainter& m_painter;
    CadView& m_view;
    const Document& m_document;
    QColor m_ink;
};

}  // namespace cad
