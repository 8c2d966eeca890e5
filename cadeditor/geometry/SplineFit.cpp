#include "cadeditor/geometry/SplineFit.h"

#include <cmath>

namespace cad {

namespace {

// The B-spline basis function N(i, p) at u (Cox-de Boor), with the end of the last span
// closed so the curve reaches its last point.
double basis(const std::vector<double>& knots, int i, int p, double u) {
    if (p == 0) {
        const bool last = u == knots.back() && knots[i] < u && knots[i + 1] == u;
        return (knots[i] <= u && u < knots[i + 1]) || last ? 1.0 : 0.0;
    }
    double value = 0.0;
    const double left = knots[i + p] - knots[i];
    if (left > 0)
        value += (u - knots[i]) / left * basis(knots, i, p - 1, u);
    const double right = knots[i + p + 1] - knots[i + 1];
    if (right > 0)
        value += (knots[i + p + 1] - u) / right * basis(knots, i + 1, p - 1, u);
    return value;
}

// Solves a * x = b (both coordinates at once) by elimination with partial pivoting.
std::vector<Point2> solve(std::vector<std::vector<double>> a, std::vector<Point2> b) {
    const size_t n = b.size();
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < n; ++row)
            if (std::abs(a[row][col]) > std::abs(a[pivot][col]))
                pivot = row;
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        if (a[col][col] == 0)
            continue;
        for (size_t row = col + 1; row < n; ++row) {
            const double f = a[row][col] / a[col][col];
            if (f == 0)
                continue;
            for (size_t k = col; k < n; ++k)
                a[row][k] -= f * a[col][k];
            b[row] = b[row] - b[col] * f;
        }
    }
    std::vector<Point2> x(n);
    for (size_t i = n; i-- > 0;) {
        Point2 sum = b[i];
        for (size_t k = i + 1; k < n; ++k)
            sum = sum - x[k] * a[i][k];
        x[i] = a[i][i] != 0 ? sum * (1.0 / a[i][i]) : sum;
    }
    return x;
}

}  // namespace

SplineEntity splineThrough(const std::vector<Point2>& fit) {
    SplineEntity spline;
    spline.flags = 8;  // planar
    spline.fitPoints = fit;
    const int n = static_cast<int>(fit.size());
    if (n < 2)
        return spline;
    const int p = std::min(3, n - 1);
    spline.degree = p;

    std::vector<double> u(n, 0.0);
    double total = 0.0;
    for (int k = 1; k < n; ++k)
        total += distance(fit[k], fit[k - 1]);
    for (int k = 1; k < n; ++k)
        u[k] = total > 0 ? u[k - 1] + distance(fit[k], fit[k - 1]) / total
                         : static_cast<double>(k) / (n - 1);
    u[n - 1] = 1.0;

    std::vector<double> knots(n + p + 1, 0.0);
    for (int j = 1; j <= n - 1 - p; ++j) {
        double sum = 0.0;
        for (int i = j; i < j + p; ++i)
            sum += u[i];
        knots[j + p] = sum / p;
    }
    for (int j = n; j < n + p + 1; ++j)
        knots[j] = 1.0;

    std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            a[k][i] = basis(knots, i, p, u[k]);
    spline.controlPoints = solve(std::move(a), fit);
    spline.controlPoints.front() = fit.front();  // exactly, not within rounding
    spline.controlPoints.back() = fit.back();
    spline.knots = std::move(knots);
    return spline;
}

}  // namespace cad
