/*
 * Finds where a line through a point crosses a polyline nearest to that point, looking both ways
 * along the line. The constructor sorts the segments into a uniform grid once; a query then clips
 * its line to the grid's box and walks the cells outwards from the point, testing only the
 * segments listed there. The plain scan tests them all by the same distance limit and needs no
 * grid. Queries change nothing in the object.
 */
#include "drawing/plan_crossings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace drawing {
namespace {
constexpr double kFarthest = 10000;
constexpr int kNone = std::numeric_limits<int>::max();
} // namespace

PolylineCrossings::PolylineCrossings(std::vector<PlanPoint> vertices) : v_(std::move(vertices))
{
    const int segments = int(v_.size()) - 1;
    if (segments < 1)
        return;
    double minX = v_[0].x, maxX = minX, minY = v_[0].y, maxY = minY, total = 0;
    for (size_t i = 0; i < v_.size(); ++i) {
        minX = std::min(minX, v_[i].x), maxX = std::max(maxX, v_[i].x);
        minY = std::min(minY, v_[i].y), maxY = std::max(maxY, v_[i].y);
        if (i)
            total += std::hypot(v_[i].x - v_[i - 1].x, v_[i].y - v_[i - 1].y);
    }
    // The root keeps the grid near four cells per segment. For 100 segments of total length 1000
    // in a 400 by 100 box, both terms give 10, and the grid becomes 41 by 11 cells.
    const double w = maxX - minX, h = maxY - minY;
    // cells about a segment long, but no more than a few per segment
    double cell = std::max(total / segments, std::sqrt(w * h / (4.0 * segments)));
    // Caps a side at about 4096 cells, which matters for long flat boxes, where the area term is
    // close to 0.
    cell = std::max(cell, std::max(w, h) / 4096);
    // Coinciding vertices give 0 and bad coordinates may give NaN or infinity; the negated test
    // catches NaN too.
    if (!(cell > 0) || !std::isfinite(cell))
        cell = 1;
    cell_ = cell;
    // a margin round the box, so points on its edge fall inside
    const double margin = cell * 1e-6 + 1e-9 * std::max({std::fabs(minX), std::fabs(minY), std::fabs(maxX), std::fabs(maxY), 1.0});
    x0_ = minX - margin;
    y0_ = minY - margin;
    nx_ = int(std::floor((w + 2 * margin) / cell)) + 1;
    ny_ = int(std::floor((h + 2 * margin) / cell)) + 1;
    // The lists of all cells lie in one array: cell c owns idx_ from start_[c] up to start_[c +
    // 1]. Counts 2, 0, 3 give starts 0, 2, 2, 5, which is why there is one entry more than cells.
    std::vector<int> count(size_t(nx_) * size_t(ny_) + 1, 0);
    const auto cellsOf = [&](int s, auto&& fn) {
        const PlanPoint a = v_[size_t(s)], b = v_[size_t(s) + 1];
        // Takes the cells of the segment's bounding box, more than it really crosses. That costs a
        // few extra tests but cannot miss a cell.
        const int cx0 = std::clamp(int(std::floor((std::min(a.x, b.x) - margin - x0_) / cell)), 0, nx_ - 1);
        const int cx1 = std::clamp(int(std::floor((std::max(a.x, b.x) + margin - x0_) / cell)), 0, nx_ - 1);
        const int cy0 = std::clamp(int(std::floor((std::min(a.y, b.y) - margin - y0_) / cell)), 0, ny_ - 1);
        const int cy1 = std::clamp(int(std::floor((std::max(a.y, b.y) + margin - y0_) / cell)), 0, ny_ - 1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                fn(cy * nx_ + cx);
    };
    for (int s = 0; s < segments; ++s)
        cellsOf(s, [&](int c) { ++count[size_t(c)]; });
    start_.assign(count.size(), 0);
    for (size_t c = 1; c < count.size(); ++c)
        start_[c] = start_[c - 1] + count[c - 1];
    idx_.resize(size_t(start_.back()));
    // A moving copy of the starts, so start_ itself stays valid for the queries.
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (int s = 0; s < segments; ++s)
        cellsOf(s, [&](int c) { idx_[size_t(fill[size_t(c)]++)] = s; });
}

bool PolylineCrossings::test(int s, PlanPoint q, PlanPoint towards, double* dist, PlanPoint* hit) const
{
    const PlanPoint a = v_[size_t(s)], b = v_[size_t(s) + 1];
    double x, y;
    if (!SegmentIntersection(q.x, q.y, towards.x, towards.y, a.x, a.y, b.x, b.y, &x, &y))
        return false;
    *dist = std::hypot(x - q.x, y - q.y);
    *hit = {x, y};
    return true;
}

// The cells the line q + t (dx, dy) passes for t from t0 to t1 (t0 >= 0), in
// order, until their entry lies beyond the best crossing found.
void PolylineCrossings::walk(PlanPoint q, double dx, double dy, double t0, double t1, PlanPoint towards, double* best,
                             int* bestSeg, PlanPoint* hit) const
{
    if (t0 > t1)
        return;
    const double px = q.x + t0 * dx - x0_, py = q.y + t0 * dy - y0_;
    int cx = std::clamp(int(std::floor(px / cell_)), 0, nx_ - 1);
    int cy = std::clamp(int(std::floor(py / cell_)), 0, ny_ - 1);
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const double inf = std::numeric_limits<double>::infinity();
    const double stepX = dx != 0 ? cell_ / std::fabs(dx) : inf, stepY = dy != 0 ? cell_ / std::fabs(dy) : inf;
    // nextX and nextY are the t at which the line leaves the current column and row. With cells of
    // 10, px = 3, dx = 0.5 and t0 = 0, nextX is 14 and then grows by 20.
    double nextX = dx != 0 ? t0 + ((cx + (dx > 0 ? 1 : 0)) * cell_ - px) / dx : inf;
    double nextY = dy != 0 ? t0 + ((cy + (dy > 0 ? 1 : 0)) * cell_ - py) / dy : inf;
    double entry = t0;
    // cells are entered and left through shared edges or corners: a corner
    // step also looks at both side cells, so rounding cannot skip one
    const auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= nx_ || y >= ny_)
            return;
        const int c = y * nx_ + x;
        for (int k = start_[size_t(c)]; k < start_[size_t(c) + 1]; ++k) {
            const int s = idx_[size_t(k)];
            double d;
            PlanPoint h;
            // On equal distance the lower segment wins, as in the scan, where the first one stays.
            // The kNone test keeps a crossing at exactly the limit from being accepted.
            if (test(s, q, towards, &d, &h) && (d < *best || (d == *best && *bestSeg != kNone && s < *bestSeg)))
                *best = d, *bestSeg = s, *hit = h;
        }
    };
    while (true) {
        // The slack keeps a tie on a cell edge from being cut off by rounding.
        if (entry * std::hypot(dx, dy) > *best * (1 + 1e-12) + 1e-12)
            return;
        visit(cx, cy);
        if (entry > t1)
            return;
        if (nextX < nextY) {
            entry = nextX, nextX += stepX, cx += sx;
            visit(cx, cy - sy), visit(cx, cy + sy);
        } else {
            entry = nextY, nextY += stepY, cy += sy;
            visit(cx - sx, cy), visit(cx + sx, cy);
        }
        if (cx < 0 || cy < 0 || cx >= nx_ || cy >= ny_)
            return;
    }
}

bool PolylineCrossings::nearest(PlanPoint q, PlanPoint towards, PlanPoint* hit) const
{
    if (v_.size() < 2 || nx_ == 0)
        return false;
    double dx = towards.x - q.x, dy = towards.y - q.y;
    const double len = std::hypot(dx, dy);
    // Coinciding points give no direction; NaN also ends here.
    if (!(len > 0))
        return false;
    dx /= len, dy /= len;
    // the stretch of the line inside the grid's box
    double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
    const double bx1 = x0_ + nx_ * cell_, by1 = y0_ + ny_ * cell_;
    const auto clip = [&](double p, double d, double a, double b) {
        if (d == 0)
            return p >= a && p <= b;
        double t0 = (a - p) / d, t1 = (b - p) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0), hi = std::min(hi, t1);
        return lo <= hi;
    };
    if (!clip(q.x, dx, x0_, bx1) || !clip(q.y, dy, y0_, by1))
        return false;
    // crossings 10000 or more away are none (a tick that long is no slope)
    double best = kFarthest;
    int bestSeg = kNone;
    if (hi >= 0)
        walk(q, dx, dy, std::max(lo, 0.0), hi, towards, &best, &bestSeg, hit);
    // The backward half uses the negated direction, so its range is mirrored: lo = -30 and hi = 50
    // give 0 to 50 forwards and 0 to 30 backwards. It starts with the best distance found forwards
    // and stops early when that is closer.
    if (lo <= 0)
        walk(q, -dx, -dy, std::max(-hi, 0.0), -lo, towards, &best, &bestSeg, hit);
    return bestSeg != kNone;
}

bool PolylineCrossings::nearestByScan(PlanPoint q, PlanPoint towards, PlanPoint* hit) const
{
    double best = kFarthest;
    bool found = false;
    // Adding 1 to s, rather than subtracting from the size, lets an empty polyline end the loop at
    // once.
    for (int s = 0; s + 1 < int(v_.size()); ++s) {
        double d;
        PlanPoint h;
        if (test(s, q, towards, &d, &h) && d < best)
            best = d, *hit = h, found = true;
    }
    return found;
}

} // namespace drawing
