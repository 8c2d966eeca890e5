/*
 * Interpolates a cubic B-spline through a list of points. The distances between neighbouring
 * points become parameters, these become a clamped knot vector, and cubicBasis evaluated at the
 * knots supplies the rows of a tridiagonal system whose solution is the control points. For n
 * points there are n + 2 control points and n + 6 knots, the two extra rows holding the end
 * conditions. The results leave through knots and control, which are meant to be used only after a
 * true return.
 */
#include "cadeditor/formats/dwg/FitSpline.h"

#include <cmath>

namespace cad::dwg {

namespace {

double distance(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Exact zero stands for a tangent that is not given; a tiny but nonzero vector still counts as a
// tangent.
bool isZero(const Point3& p) {
    return p.x == 0 && p.y == 0 && p.z == 0;
}

// The four cubic basis functions that are not zero on knot span s, and their first and second
// derivatives, at u (the triangular scheme of the B-spline recurrence).
void cubicBasis(const std::vector<double>& U, size_t s, double u, double ders[3][4]) {
    // The diagonal and what lies above it collect the basis values by degree, the part below it
    // the knot differences they were divided by, which the derivative loop needs again.
    double ndu[4][4];
    double left[4], right[4];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= 3; ++j) {
        left[j] = u - U[s + 1 - j];
        right[j] = U[s + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            // Repeated knots make the difference zero; the term then counts as 0, as the
            // recurrence defines it.
            const double temp = ndu[j][r] != 0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= 3; ++j)
        ders[0][j] = ndu[j][3];
    for (int r = 0; r <= 3; ++r) {
        // Two rows are enough, since the coefficients for derivative k need just those for k - 1;
        // s1 and s2 swap roles after each order.
        double a[2][4] = {{1.0, 0, 0, 0}, {0, 0, 0, 0}};
        int s1 = 0, s2 = 1;
        for (int k = 1; k <= 2; ++k) {
            double d = 0.0;
            const int rk = r - k, pk = 3 - k;
            if (r >= k) {
                a[s2][0] = ndu[pk + 1][rk] != 0 ? a[s1][0] / ndu[pk + 1][rk] : 0.0;
                d = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = r - 1 <= pk ? k - 1 : 3 - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = ndu[pk + 1][rk + j] != 0
                               ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j]
                               : 0.0;
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = ndu[pk + 1][r] != 0 ? -a[s1][k - 1] / ndu[pk + 1][r] : 0.0;
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k][r] = d;
            std::swap(s1, s2);
        }
    }
    for (int r = 0; r <= 3; ++r) {
        // The factors 3 and 3 * 2 of differentiating a cubic once and twice, left out of the loop
        // above.
        ders[1][r] *= 3;
        ders[2][r] *= 6;
    }
}

}  // namespace

bool fitCubicSpline(const std::vector<Point3>& fit, const Point3& startTangent,
                    const Point3& endTangent, std::vector<double>& knots,
                    std::vector<Point3>& control) {
    const size_t n = fit.size();
    if (n < 2)
        return false;
    std::vector<double> u(n, 0.0);
    for (size_t k = 1; k < n; ++k) {
        const double step = distance(fit[k], fit[k - 1]);
        // Written as a negation so that a NaN step is refused too.
        if (!(step > 0) || !std::isfinite(step))
            return false;  // a repeated point: no chord-length parameters
        u[k] = u[k - 1] + step;
    }
    const size_t m = n + 2;
    // Points 3 and then 4 apart give u = 0, 3, 7 and the knots 0 0 0 0 3 7 7 7 7, for five control
    // points.
    knots.assign(m + 4, 0.0);
    for (size_t k = 1; k + 1 < n; ++k)
        knots[k + 3] = u[k];
    for (size_t i = m; i < m + 4; ++i)
        knots[i] = u[n - 1];

    // One row per control point, each with at most the three coefficients lo, mid, hi of
    // the columns row-1, row, row+1: a tridiagonal system.
    std::vector<double> lo(m, 0), mid(m, 0), hi(m, 0);
    std::vector<Point3> rhs(m);
    double ders[3][4];
    mid[0] = 1;
    rhs[0] = fit[0];
    // Start: the given unit tangent as the first derivative, or no curvature.
    cubicBasis(knots, 3, 0.0, ders);
    const int startOrder = isZero(startTangent) ? 2 : 1;
    lo[1] = ders[startOrder][0];
    mid[1] = ders[startOrder][1];
    hi[1] = ders[startOrder][2];
    rhs[1] = startOrder == 1 ? startTangent : Point3{};
    for (size_t k = 1; k + 1 < n; ++k) {
        // At the left end of span k + 3 the fourth basis function is zero, so ders[0][3] can be
        // left out and the row keeps three coefficients.
        cubicBasis(knots, k + 3, u[k], ders);
        const size_t row = k + 1;
        lo[row] = ders[0][0];
        mid[row] = ders[0][1];
        hi[row] = ders[0][2];
        rhs[row] = fit[k];
    }
    // Span m - 1 is the last that is not empty, taken at its right end. There the first of the
    // four functions has zero first and second derivatives, so entries 1 to 3 fill the row.
    cubicBasis(knots, m - 1, u[n - 1], ders);
    const int endOrder = isZero(endTangent) ? 2 : 1;
    lo[m - 2] = ders[endOrder][1];
    mid[m - 2] = ders[endOrder][2];
    hi[m - 2] = ders[endOrder][3];
    rhs[m - 2] = endOrder == 1 ? endTangent : Point3{};
    mid[m - 1] = 1;
    rhs[m - 1] = fit[n - 1];

    // Elimination down the diagonal, then back substitution.
    for (size_t i = 1; i < m; ++i) {
        // Rows are not exchanged, so a zero pivot ends the fit; knots is already filled by then.
        if (mid[i - 1] == 0)
            return false;
        const double f = lo[i] / mid[i - 1];
        mid[i] -= f * hi[i - 1];
        rhs[i].x -= f * rhs[i - 1].x;
        rhs[i].y -= f * rhs[i - 1].y;
        rhs[i].z -= f * rhs[i - 1].z;
    }
    control.assign(m, Point3{});
    for (size_t i = m; i-- > 0;) {
        if (mid[i] == 0)
            return false;
        Point3 p = rhs[i];
        if (i + 1 < m) {
            p.x -= hi[i] * control[i + 1].x;
            p.y -= hi[i] * control[i + 1].y;
            p.z -= hi[i] * control[i + 1].z;
        }
        control[i] = {p.x / mid[i], p.y / mid[i], p.z / mid[i]};
    }
    control.front() = fit.front();
    control.back() = fit.back();
    return true;
}

}  // namespace cad::dwg
