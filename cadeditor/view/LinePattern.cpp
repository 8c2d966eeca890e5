/*
 * Lays a line type's dashes, dots and marks along a polyline. The constructor keeps the elements
 * only if their period is usable; lay then measures the stroke, chooses where the pattern starts,
 * finds the stretches inside the visible rectangle and appends the pieces there to the caller's
 * output. A false result comes before anything is appended, so the caller can still draw the
 * stroke solid.
 */
#include "cadeditor/view/LinePattern.h"

#include <algorithm>
#include <cmath>

namespace cad {

namespace {

// A stroke that would take more patterns than this is drawn solid: at that density no one
// sees the dashes, and drawing them would hold the frame up.
constexpr double kMostPeriods = 200000;

// The part of the segment a→b inside r, as parameters 0..1 along it (Liang–Barsky).
bool clipSegment(QPointF a, QPointF b, const QRectF& r, double* u0, double* u1) {
    // Each edge gives a limit t = q / p: a lower one where the segment enters, an upper one where
    // it leaves. From x = -10 to 30 with r from 0 to 20, that leaves 0.25 to 0.75.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double lo = 0.0, hi = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: wholly outside it, or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
        if (lo > hi)
            return false;
    }
    *u0 = lo;
    *u1 = hi;
    return true;
}

}  // namespace

LinePattern::LinePattern(std::vector<Element> elements, double shortestPeriod) {
    double period = 0.0;
    for (const Element& e : elements)
        period += std::abs(e.length);
    // The negated comparisons also catch NaN. A rejected pattern stays without elements, which
    // makes lay return false.
    if (!(period >= shortestPeriod) || !(period > 0) || !std::isfinite(period))
        return;
    m_elements = std::move(elements);
    m_period = period;
}

// The closed flag only changes the layout: no segment back to the first point is added, so the
// points must include it. Lines and path must be set; marks may be null.
bool LinePattern::lay(const QPointF* points, int count, bool closed, const QRectF& visible,
                      const Output& out) const {
    if (m_elements.empty() || count < 2)
        return false;
    // Kept between calls to save allocations, one per thread.
    thread_local std::vector<double> along;  // length up to each point
    along.resize(static_cast<size_t>(count));
    along[0] = 0.0;
    for (int i = 1; i < count; ++i) {
        const QPointF d = points[i] - points[i - 1];
        along[i] = along[i - 1] + std::hypot(d.x(), d.y());
    }
    const double total = along[count - 1], period = m_period;
    if (!(total > 0) || !std::isfinite(total) || total / period > kMostPeriods)
        return false;
    const Element& first = m_elements.front();
    // An open stroke that begins with a dash or dot is centred so that both ends look alike;
    // others start the pattern at 0 and cut it off at the end.
    const bool aligned = !closed && first.length >= 0;
    double origin = 0.0;
    long whole = 0;  // whole patterns; an aligned stroke closes with the first element again
    if (aligned) {
        const double n = std::floor((total - first.length) / period);
        if (n < 1)
            return false;
        // For a dash of 6, a gap of 4 and a total of 30: n = 2 and origin = 2, so the dashes start
        // at 2, 12 and 22, and stretching the outer ones gives 0–8, 12–18 and 22–30.
        origin = (total - first.length - n * period) / 2;
        whole = static_cast<long>(n);
    } else {
        if (total < period)
            return false;
        whole = static_cast<long>(std::ceil(total / period));
    }

    auto segmentAt = [&](double t) {
        const auto it = std::upper_bound(along.begin(), along.begin() + count, t);
        // The clamp puts t = total on the last segment rather than past it.
        return static_cast<int>(std::clamp<long>(it - along.begin() - 1, 0, count - 2));
    };
    auto pointAt = [&](int s, double t) {
        const double length = along[s + 1] - along[s];
        const double u = length > 0 ? (t - along[s]) / length : 0.0;
        return points[s] + (points[s + 1] - points[s]) * u;
    };
    auto directionAt = [&](int s) {
        const QPointF d = points[s + 1] - points[s];
        const double length = std::hypot(d.x(), d.y());
        return length > 0 ? d / length : QPointF(1, 0);
    };
    auto dash = [&](double a, double b) {
        const int sa = segmentAt(a), sb = segmentAt(b);
        if (sa == sb) {
            out.lines->emplace_back(pointAt(sa, a), pointAt(sa, b));
            return;
        }
        // A dash that turns a corner goes into the path as one piece, so that the pen joins it at
        // the vertices.
        out.path->moveTo(pointAt(sa, a));
        for (int v = sa + 1; v <= sb; ++v)
            out.path->lineTo(points[v]);
        out.path->lineTo(pointAt(sb, b));
    };

    // The visible stretches of the stroke, in order: only they are laid out.
    double rangeStart = -1.0, rangeEnd = -1.0;
    auto layRange = [&](double from, double to) {
        const long lastPattern = aligned ? whole : whole - 1;
        const long firstK = std::max(0L, static_cast<long>(std::floor((from - origin) / period)));
        const long lastK =
            std::min(lastPattern, static_cast<long>(std::floor((to - origin) / period)));
        for (long k = firstK; k <= lastK; ++k) {
            double at = origin + k * period;
            const bool closing = aligned && k == whole;
            for (size_t j = 0; j < m_elements.size(); ++j) {
                const Element& e = m_elements[j];
                double a = at, b = at + std::abs(e.length);
                if (e.length > 0) {
                    if (aligned && j == 0 && k == 0)
                        a = 0.0;  // the first dash reaches back to the start
                    if (closing)
                        b = total;  // and the last on to the end
                    a = std::max({a, from, 0.0});
                    b = std::min({b, to, total});
                    if (b > a)
                        dash(a, b);
                } else if (e.length == 0 && at >= from && at <= to && at <= total) {
                    const int s = segmentAt(at);
                    const QPointF p = pointAt(s, at), d = directionAt(s) * (out.dotLength / 2);
                    out.lines->emplace_back(p - d, p + d);
                }
                // The closing pattern consists of its first element alone.
                if (closing)
                    break;
                at += std::abs(e.length);
                // A mark sits where its element ends, after the step forward.
                if (e.marked && out.marks && at >= from && at < to && at <= total) {
                    const int s = segmentAt(at);
                    out.marks->push_back({static_cast<int>(j), pointAt(s, at), directionAt(s)});
                }
            }
        }
    };
    for (int i = 0; i + 1 < count; ++i) {
        double u0 = 0, u1 = 0;
        if (along[i + 1] == along[i] || !clipSegment(points[i], points[i + 1], visible, &u0, &u1))
            continue;
        const double length = along[i + 1] - along[i];
        const double a = along[i] + u0 * length, b = along[i] + u1 * length;
        // Stretches that meet at a vertex are merged, with a little room for rounding; otherwise
        // dashes would be split at every corner and a dot there laid twice.
        if (rangeEnd >= 0 && a <= rangeEnd + 1e-9) {
            rangeEnd = std::max(rangeEnd, b);
            continue;
        }
        if (rangeEnd >= 0)
            layRange(rangeStart, rangeEnd);
        rangeStart = a;
        rangeEnd = b;
    }
    if (rangeEnd >= 0)
        layRange(rangeStart, rangeEnd);
    // True even when nothing was visible: the stroke is dealt with and needs no solid line.
    return true;
}

}  // namespace cad
