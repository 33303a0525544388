/*
 * Decides which plan points may enter a model and which segments cross a limit, working from the
 * two program-wide polyline lists. Point tests go through limits(), a cache of banded polygons
 * built on first use and rebuilt when the generation counter or the list sizes change. Segment
 * tests go through LimitEdgeIndex, a grid that copies the edges when it is constructed, so a new
 * one is needed after the lists change. Code that moves vertices in place must call
 * SurfaceLimitsChanged() before the next point test.
 */
#include "terrain/surface_limits.h"

#include "terrain/predicates.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace terrain {

std::vector<TPlines> SurfaceBoundaryList;
std::vector<TPlines> SurfaceHoleList;
bool SurfaceRebuildFlag = false;

namespace {

// In metres. Band padding and distance tests share this value; padding smaller than the test
// tolerance would let a nearby edge be missed.
constexpr double kTol = 1e-6;
unsigned limitsGeneration = 0;

double distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// The edges of a closed polyline; the closing edge only when it is longer
// than 1 mm, so a polyline whose last vertex repeats its first is closed once.
template <typename Fn>
void forEachEdge(const TPlines& p, Fn fn)
{
    const size_t n = std::min(p.x.size(), p.y.size());
    for (size_t i = 0; i + 1 < n; ++i) fn(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1]);
    // A square given as 4 vertices yields 4 edges, and so does one given as 5 with the first
    // repeated, because its closing length is 0. One vertex yields no edge.
    if (n >= 1 && distance(p.x[n - 1], p.y[n - 1], p.x[0], p.y[0]) > 0.001)
        fn(p.x[n - 1], p.y[n - 1], p.x[0], p.y[0]);
}

bool usable(const TPlines& p) { return std::min(p.x.size(), p.y.size()) >= 3; }

double squared(double x1, double y1, double x2, double y2) { return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1); }

// Squared distance from the point to the segment, by projecting onto it and clamping to its ends.
// For (0,0)-(10,0) and the point (13,4), t is 1.3, clamped to 1, giving 9 + 16 = 25. A zero-length
// edge keeps t = 0 and measures to its first end.
double segmentDistance2(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return squared(px, py, ax + t * dx, ay + t * dy);
}

// One polyline with its edges sorted into horizontal bands, so a point test
// looks only at the edges near the point's y.
class PolygonBands {
public:
    // Needs a usable polyline: GetMaxMinBao leaves the box at zero when there are no vertices.
    explicit PolygonBands(const TPlines& p)
    {
        GetMaxMinBao(p, maxX_, maxY_, minX_, minY_);
        forEachEdge(p, [&](double x1, double y1, double x2, double y2) {
            ex1_.push_back(x1); ey1_.push_back(y1); ex2_.push_back(x2); ey2_.push_back(y2);
        });
        const size_t e = ex1_.size();
        // About one band for two edges: 10 edges give 5 bands, a triangle gives 1.
        bands_ = int(std::clamp<size_t>(e / 2, 1, 4096));
        // The range is widened by twice the tolerance, so edges padded by one tolerance still
        // start and end within it.
        lo_ = minY_ - 2 * kTol;
        const double span = (maxY_ + 2 * kTol) - lo_;
        h_ = span > 0 ? span / bands_ : 1;
        std::vector<int> count(size_t(bands_) + 1, 0);
        auto range = [&](size_t i, int& b0, int& b1) {
            // An edge is listed in each band its padded y range touches. A point within the
            // tolerance of an edge therefore finds it in the point's own band, and classify never
            // looks at neighbouring bands.
            b0 = band(std::min(ey1_[i], ey2_[i]) - kTol);
            b1 = band(std::max(ey1_[i], ey2_[i]) + kTol);
        };
        for (size_t i = 0; i < e; ++i) {
            int b0, b1;
            range(i, b0, b1);
            for (int b = b0; b <= b1; ++b) ++count[size_t(b) + 1];
        }
        // Counts were stored one slot ahead, so running sums turn them into band starts: 2, 0 and
        // 3 edges give {0, 2, 2, 5}, where band 1 is empty and band 2 owns items 2 to 4.
        for (int b = 0; b < bands_; ++b) count[size_t(b) + 1] += count[size_t(b)];
        // Copied before the filling loop, which advances count as its write position.
        start_ = count;
        items_.resize(size_t(count.back()));
        for (size_t i = 0; i < e; ++i) {
            int b0, b1;
            range(i, b0, b1);
            for (int b = b0; b <= b1; ++b) items_[size_t(count[size_t(b)]++)] = int(i);
        }
    }

    enum Where { Outside, OnVertex, OnEdge, Inside };

    // The vertices of the band are tried before its edges, since a point at a vertex is also
    // within the tolerance of an edge. Timmotdiemtrongduongbao relies on getting OnVertex there
    // rather than OnEdge.
    Where classify(double px, double py) const
    {
        if (px > maxX_ + kTol || py > maxY_ + kTol || px < minX_ - kTol || py < minY_ - kTol) return Outside;
        const int b = band(py);
        // A vertex within the tolerance is the end of an edge of this band.
        for (int k = start_[size_t(b)]; k < start_[size_t(b) + 1]; ++k) {
            const size_t i = size_t(items_[size_t(k)]);
            if (squared(px, py, ex1_[i], ey1_[i]) < kTol * kTol || squared(px, py, ex2_[i], ey2_[i]) < kTol * kTol)
                return OnVertex;
        }
        bool inside = false;
        for (int k = start_[size_t(b)]; k < start_[size_t(b) + 1]; ++k) {
            const size_t i = size_t(items_[size_t(k)]);
            const double ax = ex1_[i], ay = ey1_[i], bx = ex2_[i], by = ey2_[i];
            if (segmentDistance2(px, py, ax, ay, bx, by) <= kTol * kTol) return OnEdge;
            // Half-open rule: an edge counts when it spans py from below (inclusive) to above.
            if ((ay <= py) != (by <= py)) {
                // With edges from y 0 to 2 and 2 to 4 and py = 2, only the second passes the test
                // above, so the shared vertex counts once; horizontal edges do not pass it. The
                // sign is mirrored for rising and falling edges so that crossings on one side of
                // the point alone flip the state.
                const double o = orient2d(ax, ay, bx, by, px, py);
                if ((by > ay && o > 0) || (by < ay && o < 0)) inside = !inside;
            }
        }
        return inside ? Inside : Outside;
    }

private:
    // Edges are filed and points looked up through this same function, so rounding at a band
    // border affects both alike.
    int band(double y) const { return std::clamp(int(std::floor((y - lo_) / h_)), 0, bands_ - 1); }
    std::vector<double> ex1_, ey1_, ex2_, ey2_;
    double maxX_ = 0, maxY_ = 0, minX_ = 0, minY_ = 0, lo_ = 0, h_ = 1;
    int bands_ = 1;
    std::vector<int> start_, items_;
};

// Holds banded copies of the usable polylines only, so boundary can be empty while
// SurfaceBoundaryList is not. The starting generation differs from the counter's 0, which forces
// the first build.
struct LimitsCache {
    unsigned generation = ~0u;
    std::vector<size_t> signature;
    std::vector<std::unique_ptr<PolygonBands>> boundary, holes;
};

// Only sizes enter: one square boundary and no hole give {1, 0, 528}, from 4 * 131 + 4. Moved
// vertices leave it unchanged, which is why the generation counter exists beside it.
std::vector<size_t> signatureOf()
{
    std::vector<size_t> s{SurfaceBoundaryList.size(), SurfaceHoleList.size()};
    for (const auto* list : {&SurfaceBoundaryList, &SurfaceHoleList})
        for (const TPlines& p : *list) s.push_back(p.x.size() * 131 + p.y.size());
    return s;
}

// The returned reference is to one static object whose contents a later call may rebuild, so it
// must not be kept across a change of the lists.
const LimitsCache& limits()
{
    static LimitsCache cache;
    std::vector<size_t> sig = signatureOf();
    if (cache.generation != limitsGeneration || cache.signature != sig) {
        cache.generation = limitsGeneration;
        cache.signature = std::move(sig);
        cache.boundary.clear();
        cache.holes.clear();
        for (const TPlines& p : SurfaceBoundaryList)
            if (usable(p)) cache.boundary.push_back(std::make_unique<PolygonBands>(p));
        for (const TPlines& p : SurfaceHoleList)
            if (usable(p)) cache.holes.push_back(std::make_unique<PolygonBands>(p));
    }
    return cache;
}

} // namespace

// Refreshes the point tests only; SurfaceRebuildFlag is left alone, and a caller that wants the
// model rebuilt sets it as well, as FreeBao does.
void SurfaceLimitsChanged() { ++limitsGeneration; }

void FreeBao()
{
    // Freeing an empty list must not raise the flag, or the model would be rebuilt for no change.
    if (SurfaceBoundaryList.empty()) return;
    SurfaceBoundaryList.clear();
    SurfaceRebuildFlag = true;
    SurfaceLimitsChanged();
}

void FreeLothung()
{
    if (SurfaceHoleList.empty()) return;
    SurfaceHoleList.clear();
    SurfaceRebuildFlag = true;
    SurfaceLimitsChanged();
}

bool Timmotdiemnamngoailothung(double x, double y)
{
    for (const auto& h : limits().holes)
        if (h->classify(x, y) == PolygonBands::Inside) return false;
    return true;
}

bool Timmotdiemtrongduongbao(double x, double y)
{
    const LimitsCache& c = limits();
    // Asks the list itself, not the cache: when it holds only polylines too short to use, a
    // boundary still counts as chosen and the loop below accepts no point.
    if (SurfaceBoundaryList.empty()) return Timmotdiemnamngoailothung(x, y);
    // The first boundary that does not put the point outside decides; later ones are not
    // consulted.
    for (const auto& b : c.boundary) {
        const auto where = b->classify(x, y);
        if (where == PolygonBands::OnVertex) return true;
        if (where != PolygonBands::Outside) return Timmotdiemnamngoailothung(x, y);
    }
    return false;
}

bool Timdiemgiaocat(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                    double& x, double& y)
{
    // For (0,0)-(4,4) and (0,4)-(4,0), D is -32 and t is -16 / -32 = 0.5, so the crossing is
    // (2,2). D is also 0 when either pair of points coincides.
    const double D = (y2 - y1) * (x3 - x4) - (y4 - y3) * (x1 - x2);
    if (D == 0) return false;
    // along the first line from its first point: products of national
    // coordinates would cancel the digits of the crossing
    const double t = ((y3 - y1) * (x3 - x4) - (y4 - y3) * (x1 - x3)) / D;
    x = x1 + t * (x2 - x1);
    y = y1 + t * (y2 - y1);
    return true;
}

bool Giaocat(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double Delta)
{
    double X, Y;
    if (!Timdiemgiaocat(x1, y1, x2, y2, x3, y3, x4, y4, X, Y)) return false;
    const double L12 = distance(x1, y1, x2, y2), L34 = distance(x3, y3, x4, y4);
    // Nearness to one end is tested as distance from the other: on a 10 m segment with Delta 0.5,
    // a crossing 9.7 m from end 1 fails 9.7 < 9.5. Crossings beyond an end fail too, and segments
    // that merely share an end do not cross.
    return distance(X, Y, x1, y1) < L12 - Delta && distance(X, Y, x2, y2) < L12 - Delta &&
           distance(X, Y, x3, y3) < L34 - Delta && distance(X, Y, x4, y4) < L34 - Delta;
}

// A segment leaving a convex polygon crosses once and gives true; one passing right through
// crosses twice and gives false. A repeated closing vertex makes a zero-length edge, which Giaocat
// rejects.
bool Giaocatduongvoinhieuduong(double x1, double y1, double x2, double y2, const std::vector<double>& x,
                               const std::vector<double>& y)
{
    const size_t n = std::min(x.size(), y.size());
    if (n < 3) return false;
    int count = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = i + 1 < n ? i + 1 : 0;
        if (Giaocat(x1, y1, x2, y2, x[i], y[i], x[j], y[j], 1e-6)) ++count;
    }
    return count % 2 == 1;
}

// Follows the same crossing rule as PolygonBands::classify but walks all edges on each call,
// needing no preparation.
bool InsidePolygon(double px, double py, const std::vector<double>& X, const std::vector<double>& Y)
{
    const size_t n = std::min(X.size(), Y.size());
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = i + 1 < n ? i + 1 : 0;
        const double ax = X[i], ay = Y[i], bx = X[j], by = Y[j];
        if (segmentDistance2(px, py, ax, ay, bx, by) <= kTol * kTol) return false;
        if ((ay <= py) != (by <= py)) {
            const double o = orient2d(ax, ay, bx, by, px, py);
            if ((by > ay && o > 0) || (by < ay && o < 0)) inside = !inside;
        }
    }
    return inside;
}

void GetMaxAndMin(const std::vector<double>& x, const std::vector<double>& y, double& Xmax, double& Ymax,
                  double& Xmin, double& Ymin)
{
    const size_t n = std::min(x.size(), y.size());
    // Empty input leaves the four outputs as they were, so callers must initialise them.
    if (n == 0) return;
    Xmax = Xmin = x[0];
    Ymax = Ymin = y[0];
    for (size_t i = 1; i < n; ++i) {
        Xmax = std::max(Xmax, x[i]); Xmin = std::min(Xmin, x[i]);
        Ymax = std::max(Ymax, y[i]); Ymin = std::min(Ymin, y[i]);
    }
}

void GetMaxMinBao(const TPlines& PL, double& Xmax, double& Ymax, double& Xmin, double& Ymin)
{
    GetMaxAndMin(PL.x, PL.y, Xmax, Ymax, Xmin, Ymin);
}

LimitEdgeIndex::LimitEdgeIndex()
{
    for (const auto* list : {&SurfaceBoundaryList, &SurfaceHoleList})
        for (const TPlines& p : *list) {
            if (!usable(p)) continue;
            forEachEdge(p, [&](double x1, double y1, double x2, double y2) {
                ex1_.push_back(x1); ey1_.push_back(y1); ex2_.push_back(x2); ey2_.push_back(y2);
            });
        }
    if (ex1_.empty()) return;
    double maxX = ex1_[0], maxY = ey1_[0];
    minX_ = ex1_[0];
    minY_ = ey1_[0];
    for (size_t i = 0; i < ex1_.size(); ++i)
        for (auto [x, y] : {std::pair{ex1_[i], ey1_[i]}, std::pair{ex2_[i], ey2_[i]}}) {
            minX_ = std::min(minX_, x); maxX = std::max(maxX, x);
            minY_ = std::min(minY_, y); maxY = std::max(maxY, y);
        }
    // The 1 mm floor keeps the cell size above zero when all edges shrink to one spot.
    const double span = std::max({maxX - minX_, maxY - minY_, 1e-3});
    // 100 edges give 20 cells along the longer side. For an extent of 200 by 50 m the cells are 10
    // m, and the extra one in each direction, which takes the maximum coordinate, makes the grid
    // 21 by 6.
    const int cells = std::clamp(int(std::sqrt(double(ex1_.size()))) * 2, 1, 1024);
    cell_ = span / cells;
    nx_ = int((maxX - minX_) / cell_) + 1;
    ny_ = int((maxY - minY_) / cell_) + 1;
    std::vector<int> count(size_t(nx_) * size_t(ny_) + 1, 0);
    // Visits every cell of the edge's bounding box, including cells the edge itself misses;
    // Giaocat later makes the exact decision.
    auto each = [&](size_t i, auto fn) {
        const int c0 = std::clamp(int((std::min(ex1_[i], ex2_[i]) - minX_) / cell_), 0, nx_ - 1);
        const int c1 = std::clamp(int((std::max(ex1_[i], ex2_[i]) - minX_) / cell_), 0, nx_ - 1);
        const int r0 = std::clamp(int((std::min(ey1_[i], ey2_[i]) - minY_) / cell_), 0, ny_ - 1);
        const int r1 = std::clamp(int((std::max(ey1_[i], ey2_[i]) - minY_) / cell_), 0, ny_ - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) fn(size_t(r) * size_t(nx_) + size_t(c));
    };
    // The same count, running sum and fill as in PolygonBands, with start_ saved before the fill
    // moves the positions.
    for (size_t i = 0; i < ex1_.size(); ++i) each(i, [&](size_t k) { ++count[k + 1]; });
    for (size_t k = 0; k + 1 < count.size(); ++k) count[k + 1] += count[k];
    start_ = count;
    items_.resize(size_t(count.back()));
    for (size_t i = 0; i < ex1_.size(); ++i) each(i, [&](size_t k) { items_[size_t(count[k]++)] = int(i); });
}

bool LimitEdgeIndex::crosses(double x1, double y1, double x2, double y2) const
{
    if (ex1_.empty()) return false;
    const double lx = std::min(x1, x2), hx = std::max(x1, x2), ly = std::min(y1, y2), hy = std::max(y1, y2);
    if (hx < minX_ || hy < minY_ || lx > minX_ + nx_ * cell_ || ly > minY_ + ny_ * cell_) return false;
    const int c0 = std::clamp(int((lx - minX_) / cell_), 0, nx_ - 1);
    const int c1 = std::clamp(int((hx - minX_) / cell_), 0, nx_ - 1);
    const int r0 = std::clamp(int((ly - minY_) / cell_), 0, ny_ - 1);
    const int r1 = std::clamp(int((hy - minY_) / cell_), 0, ny_ - 1);
    // A crossing point lies in the bounding boxes of both segments, so the cell holding it is
    // visited and lists the edge. An edge listed in several cells may be tested again, which does
    // not alter the answer.
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const size_t k = size_t(r) * size_t(nx_) + size_t(c);
            for (int j = start_[k]; j < start_[k + 1]; ++j) {
                const size_t i = size_t(items_[size_t(j)]);
                if (Giaocat(x1, y1, x2, y2, ex1_[i], ey1_[i], ex2_[i], ey2_[i], 1e-6)) return true;
            }
        }
    return false;
}

} // namespace terrain
