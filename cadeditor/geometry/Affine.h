#pragma once

#include <cmath>

#include <QTransform>

#include "cadeditor/document/Geometry.h"

namespace cad {

// An affine map of the drawing plane in double precision: p' = (m11 x + m12 y + dx,
// m21 x + m22 y + dy). The modify tools build theirs from picked points; exploding an insert
// uses its block transform.
struct Affine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    Point2 map(Point2 p) const { return {m11 * p.x + m12 * p.y + dx, m21 * p.x + m22 * p.y + dy}; }
    Point2 mapVector(Point2 v) const { return {m11 * v.x + m12 * v.y, m21 * v.x + m22 * v.y}; }
    double determinant() const { return m11 * m22 - m12 * m21; }
    bool mirrors() const { return determinant() < 0; }
    // Lengths grow by this much in every direction (for similarities; otherwise their mean).
    double scale() const { return std::sqrt(std::abs(determinant())); }
    // A rotation, uniform scale, translation and perhaps a mirror: circles stay circles.
    bool isSimilarity() const {
        const double a = std::hypot(m11, m21), b = std::hypot(m12, m22);
        const double dot = m11 * m12 + m21 * m22;
        const double size = std::max(a, b);
        return size > 0 && std::abs(a - b) <= 1e-12 * size && std::abs(dot) <= 1e-12 * size * size;
    }
    // Where the x axis turns to, in degrees.
    double rotationDegrees() const { return std::atan2(m21, m11) * 180.0 / kPi; }

    // this after other: (a * b).map(p) == a.map(b.map(p)).
    friend Affine operator*(const Affine& a, const Affine& b) {
        return {a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
                a.m21 * b.m11 + a.m22 * b.m21,      a.m21 * b.m12 + a.m22 * b.m22,
                a.m11 * b.dx + a.m12 * b.dy + a.dx, a.m21 * b.dx + a.m22 * b.dy + a.dy};
    }

    static Affine translation(Point2 d) { return {1, 0, 0, 1, d.x, d.y}; }
    static Affine rotation(Point2 about, double degrees) {
        const double a = degToRad(degrees), c = std::cos(a), s = std::sin(a);
        return {
            c, -s, s, c, about.x - c * about.x + s * about.y, about.y - s * about.x - c * about.y};
    }
    static Affine scaling(Point2 about, double factor) {
        return {factor, 0, 0, factor, about.x * (1 - factor), about.y * (1 - factor)};
    }
    static Affine scaling(Point2 about, double sx, double sy) {
        return {sx, 0, 0, sy, about.x * (1 - sx), about.y * (1 - sy)};
    }
    // Qt's matrices map row vectors: x' = m11 x + m21 y + dx.
    static Affine of(const QTransform& t) {
        return {t.m11(), t.m21(), t.m12(), t.m22(), t.dx(), t.dy()};
    }
    // The reflection in the line through a and b.
    static Affine mirror(Point2 a, Point2 b) {
        const double vx = b.x - a.x, vy = b.y - a.y, len2 = vx * vx + vy * vy;
        if (len2 == 0)
            return {};
        const double c = (vx * vx - vy * vy) / len2, s = 2 * vx * vy / len2;
        return {c, s, s, -c, a.x - c * a.x - s * a.y, a.y - s * a.x + c * a.y};
    }
};

}  // namespace cad
