/*
 * Turns analytic curves into plain points: splines and elliptical arcs into chords, endless lines
 * into a segment that fits a box. The functions share no state and can be called in any order. Bad
 * spline definitions give an empty list and a line without a usable direction gives false, so
 * callers must check before using the result. The arc code has no such refusal and always yields
 * at least five points.
 */
#include "platform/cad/dxf_curves.h"

#include <algorithm>
#include <cmath>

namespace platform::cad::dxf_detail {

std::vector<Point3> bsplinePoints(int degree, const std::vector<Point3>& control, const std::vector<double>& knots,
                                  const std::vector<double>& weights, int perSpan)
{
    std::vector<Point3> out;
    const int n = int(control.size());
    const int p = degree;
    // The knot count must match exactly, since the evaluation below indexes knots and control
    // points without further checks.
    if (p < 1 || p > 32 || n <= p || int(knots.size()) != n + p + 1 || perSpan < 1)
        return out;
    for (size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1]) || !std::isfinite(knots[i]))
            return out;
    // Weights of any other count are ignored, as if all were 1. Those used must be positive, which
    // keeps the divisor r.w above zero.
    const bool rational = int(weights.size()) == n;
    if (rational)
        for (double w : weights)
            if (!(w > 0) || !std::isfinite(w))
                return out;
    // The curve exists only between these knots: a cubic with 4 control points and knots 0 0 0 0 1
    // 1 1 1 runs from 0 to 1 in the single span 3.
    const double t0 = knots[size_t(p)], t1 = knots[size_t(n)];
    if (!(t1 > t0))
        return out;
    struct H { double x, y, z, w; };
    std::vector<H> d(size_t(p) + 1);
    auto at = [&](double t, int span) {
        for (int j = 0; j <= p; ++j) {
            const Point3& c = control[size_t(span - p + j)];
            const double w = rational ? weights[size_t(span - p + j)] : 1.0;
            d[size_t(j)] = {c.x * w, c.y * w, c.z * w, w};
        }
        // De Boor's algorithm on weighted coordinates. j runs downwards because d[j - 1] must
        // still hold the previous round's value.
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const double lo = knots[size_t(j + span - p)];
                const double hi = knots[size_t(j + 1 + span - r)];
                const double a = hi > lo ? (t - lo) / (hi - lo) : 0.0;
                H& q = d[size_t(j)];
                const H& s = d[size_t(j - 1)];
                q = {(1 - a) * s.x + a * q.x, (1 - a) * s.y + a * q.y, (1 - a) * s.z + a * q.z, (1 - a) * s.w + a * q.w};
            }
        const H& r = d[size_t(p)];
        return Point3{r.x / r.w, r.y / r.w, r.z / r.w};
    };
    for (int span = p; span < n; ++span) {
        const double a = knots[size_t(span)], b = knots[size_t(span + 1)];
        if (!(b > a))
            continue;
        // Later spans skip k = 0, the knot the previous span ended on: two spans of 16 chords give
        // 33 points, not 34.
        for (int k = out.empty() ? 0 : 1; k <= perSpan; ++k)
            out.push_back(at(a + (b - a) * k / perSpan, span));
    }
    return out;
}

std::vector<Point3> ellipseArcPoints(const Point3& centre, double majorX, double majorY, double ratio, double p0,
                                     double p1, bool ccw)
{
    std::vector<Point3> out;
    ellipseArcPoints(centre, majorX, majorY, ratio, p0, p1, ccw, out);
    return out;
}

void ellipseArcPoints(const Point3& centre, double majorX, double majorY, double ratio, double p0, double p1, bool ccw,
                      std::vector<Point3>& out)
{
    constexpr double kTurn = 2 * M_PI;
    double sweep = ccw ? p1 - p0 : p0 - p1;
    if (std::isfinite(sweep)) {
        // Brings the sweep into one turn: counter-clockwise from 270 to 90 degrees gives -180,
        // then 180. Equal ends mean the full ellipse.
        sweep = std::fmod(sweep, kTurn);
        if (sweep <= 1e-12) sweep += kTurn;
    } else {
        sweep = kTurn;
    }
    const int steps = std::max(4, int(std::ceil(sweep / kTurn * 64)));
    const double minorX = -majorY * ratio, minorY = majorX * ratio;
    out.resize(size_t(steps) + 1);
    Point3* at = out.data();
    for (int k = 0; k <= steps; ++k) {
        const double t = p0 + (ccw ? 1 : -1) * sweep * k / steps;
        const double c = std::cos(t), s = std::sin(t);
        at[k] = {centre.x + majorX * c + minorX * s, centre.y + majorY * c + minorY * s, centre.z};
    }
}

bool clipLine(const Point3& p, const Point3& dir, bool ray, Box box, Point3* a, Point3* b)
{
    // With a unit direction, lo and hi are distances in drawing units, comparable with diag and
    // pad.
    const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (!(len > 0) || !std::isfinite(len))
        return false;
    const Point3 u{dir.x / len, dir.y / len, dir.z / len};
    box.add(p.x, p.y);
    // a box of no size still gives the line a length
    const double pad = std::max({box.maxX - box.minX, box.maxY - box.minY, 1.0}) * 1e-3;
    if (box.maxX - box.minX < pad) { box.minX -= pad; box.maxX += pad; }
    if (box.maxY - box.minY < pad) { box.minY -= pad; box.maxY += pad; }
    double lo = ray ? 0.0 : -1e300, hi = 1e300;
    // Narrows lo..hi to the stretch between two parallel sides; a line parallel to them is only
    // tested for lying between.
    auto slab = [&](double o, double d, double mn, double mx) {
        if (std::fabs(d) < 1e-15)
            return o >= mn && o <= mx;
        double t0 = (mn - o) / d, t1 = (mx - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        return lo <= hi;
    };
    if (!slab(p.x, u.x, box.minX, box.maxX) || !slab(p.y, u.y, box.minY, box.maxY))
        return false;
    // a line along z meets no side: it keeps the box's size
    const double diag = std::hypot(box.maxX - box.minX, box.maxY - box.minY);
    // A line flat in z loses nothing here, as p is inside the box and no side is farther than the
    // diagonal.
    hi = std::min(hi, diag);
    lo = std::max(lo, -diag);
    if (!(hi > lo)) {
        // the line only touches the box: keep a short piece of it
        hi = lo + pad;
    }
    *a = {p.x + u.x * lo, p.y + u.y * lo, p.z + u.z * lo};
    *b = {p.x + u.x * hi, p.y + u.y * hi, p.z + u.z * hi};
    return true;
}

} // namespace platform::cad::dxf_detail
