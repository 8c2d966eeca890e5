#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace cad {

struct Point2 {
    double x = 0.0;
    double y = 0.0;

    friend Point2 operator+(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Point2 operator-(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Point2 operator*(Point2 a, double s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Point2 a, Point2 b) = default;
};

inline double distance(Point2 a, Point2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// An axis-aligned box that, unlike QRectF, keeps degenerate (zero-width) extents: a vertical
// line still has bounds.
struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    static Box around(Point2 c, double r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }

    bool isEmpty() const { return !(minX <= maxX && minY <= maxY); }
    double width() const { return isEmpty() ? 0.0 : maxX - minX; }
    double height() const { return isEmpty() ? 0.0 : maxY - minY; }
    Point2 center() const { return {(minX + maxX) / 2, (minY + maxY) / 2}; }

    void add(Point2 p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    void addBox(const Box& b) {
        if (b.isEmpty())
            return;
        add(Point2{b.minX, b.minY});
        add(Point2{b.maxX, b.maxY});
    }
    bool intersects(const Box& b) const {
        return !isEmpty() && !b.isEmpty() && minX <= b.maxX && b.minX <= maxX && minY <= b.maxY &&
               b.minY <= maxY;
    }
    bool contains(const Box& b) const {
        return !isEmpty() && !b.isEmpty() && minX <= b.minX && b.maxX <= maxX && minY <= b.minY &&
               b.maxY <= maxY;
    }
    bool contains(Point2 p) const {
        return minX <= p.x && p.x <= maxX && minY <= p.y && p.y <= maxY;
    }
};

// Bounds kept with every entity in single precision, rounded outwards so they still hold
// the entity: half the memory of a Box, and precise enough for culling and picking.
struct CompactBox {
    float minX = std::numeric_limits<float>::infinity();
    float minY = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity();
    float maxY = -std::numeric_limits<float>::infinity();

    CompactBox() = default;
    CompactBox(const Box& b) { *this = b; }  // NOLINT: converts like a number does
    CompactBox& operator=(const Box& b) {
        if (b.isEmpty()) {
            *this = CompactBox();
            return *this;
        }
        minX = down(b.minX);
        minY = down(b.minY);
        maxX = up(b.maxX);
        maxY = up(b.maxY);
        return *this;
    }
    operator Box() const { return {minX, minY, maxX, maxY}; }  // NOLINT

    bool isEmpty() const { return !(minX <= maxX && minY <= maxY); }
    double width() const { return isEmpty() ? 0.0 : double(maxX) - minX; }
    double height() const { return isEmpty() ? 0.0 : double(maxY) - minY; }
    Point2 center() const { return Box(*this).center(); }
    bool intersects(const Box& b) const { return Box(*this).intersects(b); }
    bool contains(Point2 p) const { return Box(*this).contains(p); }

    static float down(double v) {
        const float f = static_cast<float>(v);
        return f > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
    }
    static float up(double v) {
        const float f = static_cast<float>(v);
        return f < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
    }
};

constexpr double kPi = 3.14159265358979323846;
inline double degToRad(double d) {
    return d * kPi / 180.0;
}

}  // namespace cad
