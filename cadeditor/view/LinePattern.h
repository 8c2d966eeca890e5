#pragma once

#include <vector>

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace cad {

// A line type's dashes, gaps and dots in device units, laid along strokes in device
// coordinates. A stroke that opens and ends (a line, an arc, a segment of a polyline) starts
// and ends with a dash: the first and last dash take up what the whole patterns leave over,
// half each; one too short for a whole pattern is drawn solid. A closed stroke (a circle)
// starts its pattern where it starts.
class LinePattern {
public:
    struct Element {
        double length = 0.0;  // > 0 dash, < 0 gap, 0 dot
        bool marked = false;  // carries a text or a shape, placed at its end
    };
    // Where a marked element ends along a stroke, and the stroke's direction there.
    struct Mark {
        int element = 0;
        QPointF at;
        QPointF direction;  // unit length
    };
    struct Output {
        std::vector<QLineF>* lines = nullptr;  // dashes on one straight piece
        QPainterPath* path = nullptr;          // dashes round a corner
        std::vector<Mark>* marks = nullptr;    // may be null
        double dotLength = 1.0;                // a dot is drawn as a dash this long
    };

    LinePattern() = default;
    // Lengths already in device units. No pattern when it has no length at all.
    LinePattern(std::vector<Element> elements, double shortestPeriod);

    bool isEmpty() const { return m_elements.empty(); }
    double period() const { return m_period; }
    const std::vector<Element>& elements() const { return m_elements; }

    // Lays the pattern along the polyline, within the visible rectangle; false when it is
    // too short for the pattern and should be drawn solid.
    bool lay(const QPointF* points, int count, bool closed, const QRectF& visible,
             const Output& out) const;

private:
    std::vector<Element> m_elements;
    double m_period = 0.0;
};

}  // namespace cad
