/*
 * Turns a terrain model and 3D lines into ground points along each stake's two section lines.
 * SampleStakes drives the work: it builds one TriangleGrid, cuts each stake's section ends at the
 * limits, then samples from the centre outwards and stores the left and right lists in the stake.
 * Crossings with triangle edges and with 3D lines are collected in a Side, which drops duplicates
 * and sorts by offset. Stakes and 3D lines hold northing in x and easting in y, while the model
 * and the limit polylines hold easting in x, so the coordinates are swapped wherever the two meet.
 */
#include "section_heights.h"

#include "platform/cad/document.h"
#include "terrain/dtm.h"
#include "terrain/surface_limits.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace route_setup {

namespace {

// The crossing of line P1P2 with line P3P4, computed from P1 so that large
// grid coordinates keep their millimetres; false for parallel lines.
bool lineCrossing(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double* X,
                  double* Y)
{
    const double ax = x2 - x1, ay = y2 - y1;
    const double bx = x4 - x3, by = y4 - y3;
    // The cross product of the two directions. It is zero for parallel lines and also when either
    // pair of points coincides, so a zero-length segment never gives a crossing.
    const double D = ax * by - ay * bx;
    if (D == 0)
        return false;
    // t is the position along P1P2 as a fraction, 0 at P1 and 1 at P2. It may fall outside that
    // range: the lines are endless here, and the callers test the segment limits.
    const double t = ((x3 - x1) * by - (y3 - y1) * bx) / D;
    *X = x1 + t * ax;
    *Y = y1 + t * ay;
    return true;
}

double dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// The crossing is already on both lines, so it is within a segment when it is no farther from
// either end than the segment's length. For a length of 10, a point 12 from one end and 2 from the
// other is rejected because 12 > 10. A negative endTol1 keeps the crossing away from both ends of
// the first segment.
bool crossingOn(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double endTol1,
                double tol2, double* X, double* Y)
{
    double ix, iy;
    if (!lineCrossing(x1, y1, x2, y2, x3, y3, x4, y4, &ix, &iy))
        return false;
    const double L1 = dist(x1, y1, x2, y2), L2 = dist(x3, y3, x4, y4);
    if (dist(ix, iy, x1, y1) > L1 + endTol1 || dist(ix, iy, x2, y2) > L1 + endTol1)
        return false;
    if (dist(ix, iy, x3, y3) > L2 + tol2 || dist(ix, iy, x4, y4) > L2 + tol2)
        return false;
    *X = ix, *Y = iy;
    return true;
}

// A crossing of the section line from its centre P1 to its end P2 with
// the edge P3P4: at least 0.5 from the centre, up to the end itself (the end
// point is a point of the section, so a crossing next to it is kept), and
// on the edge (1e-5).
bool crossingFromCentre(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double* X,
                        double* Y)
{
    double ix, iy;
    if (!lineCrossing(x1, y1, x2, y2, x3, y3, x4, y4, &ix, &iy))
        return false;
    const double L1 = dist(x1, y1, x2, y2), L2 = dist(x3, y3, x4, y4);
    // The two limits differ on purpose: the distance to P2 keeps crossings off the centre, the
    // distance to P1 lets them reach the end. On a 50 m line a crossing 0.3 from the centre is
    // 49.7 from the end, more than 49.5, and is dropped; one at 49.9 from the centre is kept.
    if (dist(ix, iy, x1, y1) > L1 + 1e-9 || dist(ix, iy, x2, y2) > L1 - 0.5)
        return false;
    if (dist(ix, iy, x3, y3) > L2 + 1e-5 || dist(ix, iy, x4, y4) > L2 + 1e-5)
        return false;
    *X = ix, *Y = iy;
    return true;
}

// One side's points, parallel lists.
struct Side {
    std::vector<double> x, y, h, s;
    QStringList c;
    // Compares each axis by itself with a tolerance of 1e-5, so a point met again with a slightly
    // different rounding counts as the same one.
    bool has(double px, double py) const
    {
        for (size_t k = 0; k < x.size(); ++k)
            if (std::abs(x[k] - px) < 1e-5 && std::abs(y[k] - py) < 1e-5)
                return true;
        return false;
    }
    // The five lists are read by a common index, so points are added only through here to keep
    // their lengths equal.
    void add(double px, double py, double ph, double ps, const QString& code)
    {
        x.push_back(px), y.push_back(py), h.push_back(ph), s.push_back(ps), c.append(code);
    }
    // Stable sort by offset.
    void sort()
    {
        // Sorts indices rather than values, so that one order can be applied to all five lists
        // together.
        std::vector<size_t> idx(x.size());
        std::iota(idx.begin(), idx.end(), size_t(0));
        std::stable_sort(idx.begin(), idx.end(), [this](size_t a, size_t b) { return s[a] < s[b]; });
        Side o;
        for (size_t k : idx)
            o.add(x[k], y[k], h[k], s[k], c[qsizetype(k)]);
        *this = std::move(o);
    }
};

// The height of the model at (e, n) (easting, northing) through the first
// triangle that holds the point; false outside the model.
bool modelHeight(const TriangleGrid& grid, double e, double n, double* h)
{
    const terrain::TDTM& m = grid.dtm();
    bool found = false;
    // A segment of no length asks the grid for the single cell around the point. The walk cannot
    // be stopped from inside the callback, so `found` makes it ignore the triangles after the
    // first hit.
    grid.along(e, n, e, n, [&](int t) {
        if (found)
            return;
        const terrain::dTriangle& tr = m.Triangle[size_t(t)];
        const terrain::dVertex& a = m.Vertex[size_t(tr.vv0)];
        const terrain::dVertex& b = m.Vertex[size_t(tr.vv1)];
        const terrain::dVertex& c = m.Vertex[size_t(tr.vv2)];
        double z = 0;
        if (terrain::TDTM::Diemtrongtamgiac(e, n, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, z)) {
            found = true;
            *h = z;
        }
    });
    return found;
}

// The ground points of one section line from the model: every edge of every
// triangle along it, and the end point, its height from the triangle that
// holds it, wherever the model covers it. False when the model ends before
// the end point.
bool sampleSide(const TriangleGrid& grid, double cx, double cy, double ex, double ey, Side& side)
{
    // Returns the points in the order the grid meets the triangles, not by offset, so the caller
    // has to sort. The crossings found stay in `side` even when the result is false.
    const terrain::TDTM& m = grid.dtm();
    // in the model's axes: x east, y north
    const double ce = cy, cn = cx, ee = ey, en = ex;
    grid.along(ce, cn, ee, en, [&](int t) {
        const terrain::dTriangle& tr = m.Triangle[size_t(t)];
        const terrain::dVertex* v[3] = {&m.Vertex[size_t(tr.vv0)], &m.Vertex[size_t(tr.vv1)], &m.Vertex[size_t(tr.vv2)]};
        static constexpr int edges[3][2] = {{0, 1}, {0, 2}, {2, 1}};
        for (const auto& e : edges) {
            const terrain::dVertex& A = *v[e[0]];
            const terrain::dVertex& B = *v[e[1]];
            double ie, in;
            if (!crossingFromCentre(ce, cn, ee, en, A.x, A.y, B.x, B.y, &ie, &in))
                continue;
            const double lab = dist(A.x, A.y, B.x, B.y);
            // Linear height along the edge: with A at 10, B at 14, an edge of 8 and the crossing 2
            // from A, z = 10 + 2 · 4 / 8 = 11.
            const double z = lab > 0 ? A.z + dist(ie, in, A.x, A.y) * (B.z - A.z) / lab : A.z;
            // An edge shared by two triangles is met once from each, and a line through a vertex
            // meets several edges there; only the first crossing is kept.
            if (!side.has(in, ie))
                side.add(in, ie, z, dist(ie, in, ce, cn), QString());
        }
    });
    // the section reaches the width asked where the model covers its end
    double z = 0;
    // Looked up after the walk above has ended, not within it: both use the grid's one set of
    // visit marks, and a nested walk would upset the outer one.
    if (!modelHeight(grid, ee, en, &z))
        return false;
    if (!side.has(en, ee))
        side.add(en, ee, z, dist(ee, en, ce, cn), QString());
    return true;
}

// `best` carries the shortest distance so far in and out, so calls can be chained over several
// sets of polylines. When nothing nearer is found, the end point and `best` keep their values.
void nearestCut(const std::vector<terrain::TPlines>& polys, double cx, double cy, double ex, double ey, double* bx,
                double* by, double* best)
{
    for (const terrain::TPlines& p : polys) {
        const size_t n = std::min(p.x.size(), p.y.size());
        if (n < 2)
            continue;
        for (size_t k = 0; k < n; ++k) {
            // Wraps from the last vertex to the first, so each polyline is treated as closed. If
            // the first vertex is repeated at the end, the extra segment has no length and gives
            // no crossing.
            const size_t j = (k + 1) % n;
            double ie, in;
            // section in (easting, northing); the polylines are x east, y north
            if (!Giaocat2(cy, cx, ey, ex, p.x[k], p.y[k], p.x[j], p.y[j], &ie, &in))
                continue;
            const double d = dist(ie, in, cy, cx);
            if (d < *best) {
                *best = d;
                *bx = in, *by = ie;
            }
        }
    }
}

} // namespace

bool Giaocat2(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double* X, double* Y)
{
    return crossingOn(x1, y1, x2, y2, x3, y3, x4, y4, 1e-9, 1e-9, X, Y);
}

bool Giaocat(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double* X, double* Y)
{
    // The -0.5 is a required distance from both ends, so a first segment shorter than 1 can have
    // no crossing at all.
    return crossingOn(x1, y1, x2, y2, x3, y3, x4, y4, -0.5, 1e-5, X, Y);
}

// ---- the grid ----

TriangleGrid::TriangleGrid(const terrain::TDTM& dtm) : dtm_(dtm)
{
    // Entry 0 of the triangle and vertex lists is not used: the loops start at 1, and a triangle
    // with a vertex index of 0 or past the list is left out. The grid keeps a reference to the
    // model, which must outlive it unchanged.
    const size_t nt = dtm.Triangle.size();
    if (nt <= 1)
        return;
    double emin = 1e300, emax = -1e300, nmin = 1e300, nmax = -1e300;
    size_t usable = 0;
    auto valid = [&](const terrain::dTriangle& t) {
        const auto nv = int64_t(dtm.Vertex.size());
        return t.vv0 > 0 && t.vv1 > 0 && t.vv2 > 0 && t.vv0 < nv && t.vv1 < nv && t.vv2 < nv;
    };
    for (size_t t = 1; t < nt; ++t) {
        const terrain::dTriangle& tr = dtm.Triangle[t];
        if (!valid(tr))
            continue;
        ++usable;
        for (int32_t vi : {tr.vv0, tr.vv1, tr.vv2}) {
            const terrain::dVertex& v = dtm.Vertex[size_t(vi)];
            emin = std::min(emin, v.x), emax = std::max(emax, v.x);
            nmin = std::min(nmin, v.y), nmax = std::max(nmax, v.y);
        }
    }
    if (!usable)
        return;
    // The small lower bounds keep a model without width or height from giving a cell size of zero.
    // For 1000 by 1000 with 20000 usable triangles, the size is sqrt(1000 · 1000 · 2 / 20000) =
    // 10.
    const double w = std::max(emax - emin, 1e-6), h = std::max(nmax - nmin, 1e-6);
    // about two triangles per cell, never more than 4·10^6 cells
    size_ = std::max(std::sqrt(w * h * 2.0 / double(usable)), 1e-3);
    while ((w / size_ + 1) * (h / size_ + 1) > 4e6)
        size_ *= 1.5;
    e0_ = emin, n0_ = nmin;
    cols_ = long(w / size_) + 1, rows_ = long(h / size_) + 1;
    std::vector<int> count(size_t(cols_ * rows_) + 1, 0);
    // Visits each cell under the triangle's bounding box, not just those its area touches. It
    // relies on cellsOf, so the origin, cell size and cell counts must be set before it is used.
    auto forCells = [&](const terrain::dTriangle& tr, auto&& f) {
        const terrain::dVertex& a = dtm.Vertex[size_t(tr.vv0)];
        const terrain::dVertex& b = dtm.Vertex[size_t(tr.vv1)];
        const terrain::dVertex& c = dtm.Vertex[size_t(tr.vv2)];
        long c0, c1, r0, r1;
        cellsOf(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}),
                &c0, &c1, &r0, &r1);
        for (long r = r0; r <= r1; ++r)
            for (long col = c0; col <= c1; ++col)
                f(size_t(r * cols_ + col));
    };
    // Each cell is counted one place later, so that the running sum gives the first entry of each
    // cell: cells with 2, 0 and 3 entries are counted as 0, 2, 0, 3 and become 0, 2, 2, 5.
    for (size_t t = 1; t < nt; ++t)
        if (valid(dtm.Triangle[t]))
            forCells(dtm.Triangle[t], [&](size_t cell) { ++count[cell + 1]; });
    for (size_t k = 1; k < count.size(); ++k)
        count[k] += count[k - 1];
    start_ = count;
    tris_.assign(size_t(count.back()), 0);
    // A moving write position per cell, starting at the cell's first entry. This pass must pick
    // the same triangles and cells as the counting pass, or entries would run into the next cell.
    std::vector<int> fill(count.begin(), count.end() - 1);
    for (size_t t = 1; t < nt; ++t)
        if (valid(dtm.Triangle[t]))
            forCells(dtm.Triangle[t], [&](size_t cell) { tris_[size_t(fill[cell]++)] = int(t); });
    // One visit mark per triangle index. `along` writes these marks although it is const, so two
    // threads must not walk the same grid at once.
    seen_.assign(nt, 0);
}

void TriangleGrid::cellsOf(double e1, double n1, double e2, double n2, long* c0, long* c1, long* r0, long* r1) const
{
    const double lo_e = std::min(e1, e2), hi_e = std::max(e1, e2), lo_n = std::min(n1, n2), hi_n = std::max(n1, n2);
    // Limits the value while it is still a double, since converting one too large for a long is
    // undefined. The limits -1 and n lie just outside the grid, so a box wholly to one side gives
    // an empty range: to the west c0 = 0 and c1 = -1.
    auto clampc = [](double v, long n) { return long(std::clamp(v, -1.0, double(n))); };
    *c0 = std::max(0L, clampc(std::floor((lo_e - e0_) / size_), cols_));
    *c1 = std::min(cols_ - 1, clampc(std::floor((hi_e - e0_) / size_), cols_));
    *r0 = std::max(0L, clampc(std::floor((lo_n - n0_) / size_), rows_));
    *r1 = std::min(rows_ - 1, clampc(std::floor((hi_n - n0_) / size_), rows_));
    if (!(lo_e == lo_e) || !(hi_n == hi_n))   // NaN: nothing
        *c0 = 1, *c1 = 0;
}

// ---- cutting and sampling ----

void CutSectionAtLimits(const TTD& st, const std::vector<terrain::TPlines>& boundary,
                        const std::vector<terrain::TPlines>& holes, double* lx, double* ly, double* rx, double* ry)
{
    *lx = st.Xct(), *ly = st.Yct(), *rx = st.Xcp(), *ry = st.Ycp();
    // 1e300 stands for no crossing found. An end without a crossing keeps the full section end set
    // above.
    double bl = 1e300, br = 1e300;
    nearestCut(boundary, st.x, st.y, st.Xct(), st.Yct(), lx, ly, &bl);
    nearestCut(boundary, st.x, st.y, st.Xcp(), st.Ycp(), rx, ry, &br);
    // One side without a boundary crossing is enough for both sides to be tested against the
    // holes. The distances carry over, so on a side already cut a hole counts only when it is
    // nearer to the centre.
    if (!holes.empty() && (bl == 1e300 || br == 1e300)) {
        nearestCut(holes, st.x, st.y, st.Xct(), st.Yct(), lx, ly, &bl);
        nearestCut(holes, st.x, st.y, st.Xcp(), st.Ycp(), rx, ry, &br);
    }
}

void Laydiemcat3D(const BreaklineList3D& lines, double w, double ex, double ey, double cx, double cy, std::vector<double>& xs,
                  std::vector<double>& ys, QStringList& cs, std::vector<double>& hs, std::vector<double>& ss)
{
    Side side;
    const double lo_x = std::min(cx, ex), hi_x = std::max(cx, ex), lo_y = std::min(cy, ey), hi_y = std::max(cy, ey);
    for (const TPlineBV& l : lines) {
        const size_t n = std::min({l.x.size(), l.y.size(), l.h.size()});
        // Stops before the last vertex: unlike the limit polylines, a 3D line is open and no
        // segment joins its end to its start.
        for (size_t k = 0; k + 1 < n; ++k) {
            // A cheap test of the extents before the exact crossing, since most segments of a
            // drawing may lie far from this section.
            if (std::max(l.x[k], l.x[k + 1]) < lo_x - 1e-5 || std::min(l.x[k], l.x[k + 1]) > hi_x + 1e-5
                || std::max(l.y[k], l.y[k + 1]) < lo_y - 1e-5 || std::min(l.y[k], l.y[k + 1]) > hi_y + 1e-5)
                continue;
            double ix, iy;
            if (!Giaocat(cx, cy, ex, ey, l.x[k], l.y[k], l.x[k + 1], l.y[k + 1], &ix, &iy))
                continue;
            const double lk = dist(l.x[k], l.y[k], l.x[k + 1], l.y[k + 1]);
            const double z = lk > 0 ? l.h[k] + dist(ix, iy, l.x[k], l.y[k]) * (l.h[k + 1] - l.h[k]) / lk : l.h[k];
            const double d = dist(ix, iy, cx, cy);
            // Where two lines cross the section at the same point, the one listed first gives the
            // height and the layer code.
            if (d <= w && !side.has(ix, iy))
                side.add(ix, iy, z, d, l.La);
        }
    }
    side.sort();
    xs = side.x, ys = side.y, hs = side.h, ss = side.s, cs = side.c;
}

bool ToadoDC_TN_DCTD_Chitiet(const TriangleGrid& grid, const BreaklineList3D& lines, const SectionHeightOptions& o, TTD& st,
                             double lx, double ly, double rx, double ry, int* shortSides)
{
    if (grid.empty())
        return false;
    // the centre
    double hc = st.h, z = 0;
    // The centre must lie in the model even when only 3D lines are sampled or profile heights are
    // loaded; in the latter case st.h is kept and z serves only as this test.
    if (!modelHeight(grid, st.y, st.x, &z))
        return false;
    if (!o.ProfileHeightsLoaded)
        hc = z;
    Side left, right;
    if (!o.CheckBox3D) {
        if (!sampleSide(grid, st.x, st.y, lx, ly, left) && shortSides)
            ++*shortSides;
        if (!sampleSide(grid, st.x, st.y, rx, ry, right) && shortSides)
            ++*shortSides;
        left.sort();
        right.sort();
    }
    if (o.CheckBox3D || o.CheckBoxLayTN) {
        // Replaces a side's model points with the 3D crossings or, with CheckBoxLayTN, joins the
        // two. `tin` is empty when CheckBox3D is set, because the model was not sampled.
        auto with3D = [&](Side& tin, double w, double ex, double ey) {
            Side d3;
            Laydiemcat3D(lines, w, ex, ey, st.x, st.y, d3.x, d3.y, d3.c, d3.h, d3.s);
            if (o.CheckBoxLayTN) {
                if (d3.x.empty()) {
                    d3 = tin;
                } else {
                    // Both lists are sorted by offset, so appending what lies beyond the last
                    // point keeps the order. 3D offsets 4 and 12 with model offsets 3, 8, 15 and
                    // 50 give 4, 12, 15, 50.
                    for (size_t k = 0; k < tin.x.size(); ++k)
                        if (tin.s[k] > d3.s.back())
                            d3.add(tin.x[k], tin.y[k], tin.h[k], tin.s[k], tin.c[qsizetype(k)]);
                }
            }
            tin = std::move(d3);
        };
        with3D(left, o.wL, lx, ly);
        with3D(right, o.wR, rx, ry);
    }
    // The stake is written only from here on, after the last failing return, so a failed call
    // leaves it untouched.
    st.h = hc;
    st.sec().xt = left.x, st.sec().yt = left.y, st.sec().ht = left.h, st.sec().st = left.s, st.sec().ct = left.c;
    st.sec().xp = right.x, st.sec().yp = right.y, st.sec().hp = right.h, st.sec().sp = right.s, st.sec().cp = right.c;
    st.sec().dst.clear(), st.sec().dsp.clear();
    return true;
}

int SampleStakes(StakeList& stakes, const terrain::TDTM& dtm, const BreaklineList3D& lines,
                 const std::vector<terrain::TPlines>& boundary, const std::vector<terrain::TPlines>& holes,
                 const SectionHeightOptions& o, int* shortSides)
{
    const TriangleGrid grid(dtm);
    if (shortSides)
        *shortSides = 0;
    int valid = 0;
    for (TTD& st : stakes) {
        // Emptied before any test, so a stake that is skipped or lies off the model ends without
        // lists from an earlier run.
        st.sec().xt.clear(), st.sec().yt.clear(), st.sec().st.clear(), st.sec().ht.clear(), st.sec().dst.clear(), st.sec().ct.clear();
        st.sec().xp.clear(), st.sec().yp.clear(), st.sec().sp.clear(), st.sec().hp.clear(), st.sec().dsp.clear(), st.sec().cp.clear();
        st.CheckTD = false;
        if (st.x == kUnset || st.Xct() == kUnset || st.Xcp() == kUnset)
            continue;
        double lx, ly, rx, ry;
        CutSectionAtLimits(st, boundary, holes, &lx, &ly, &rx, &ry);
        int sides = 0;
        st.CheckTD = ToadoDC_TN_DCTD_Chitiet(grid, lines, o, st, lx, ly, rx, ry, &sides);
        if (st.CheckTD && shortSides)
            *shortSides += sides;
        valid += st.CheckTD ? 1 : 0;
    }
    return valid;
}

// ---- the 3D lines of the drawing ----

QStringList Line3DLayers(const platform::cad::CadDocument& doc)
{
    QStringList out;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.erased || (e.type != platform::cad::EntityType::Line && e.type != platform::cad::EntityType::Polyline))
            return;
        const QString name = doc.LayerGetName(e.layer);
        // Names are compared exactly here, whereas GetLine3D ignores case and outer spaces when it
        // matches them.
        if (!out.contains(name))
            out << name;
    });
    return out;
}

bool Line3DLayerTickedFirst(const QString& layer)
{
    static const QStringList own{QStringLiteral("TINVIEW"), QStringLiteral("TIN"), QStringLiteral("TIMTUYEN"),
                                 QStringLiteral("TIM"), QStringLiteral("DM_CON"), QStringLiteral("DM_CAI")};
    return !own.contains(layer.trimmed().toUpper());
}

BreaklineList3D GetLine3D(const platform::cad::CadDocument& doc, const QStringList& ticked)
{
    QStringList up;
    for (const QString& t : ticked)
        up << t.trimmed().toUpper();
    BreaklineList3D out;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.erased || (e.type != platform::cad::EntityType::Line && e.type != platform::cad::EntityType::Polyline))
            return;
        const QString name = doc.LayerGetName(e.layer);
        if (!up.contains(name.trimmed().toUpper()))
            return;
        TPlineBV l;
        l.La = name;
        for (const platform::cad::Vertex& v : e.v) {
            // The drawing has easting in x; the swap puts the line in the stakes' axis order,
            // which Laydiemcat3D relies on.
            l.x.push_back(v.y);
            l.y.push_back(v.x);
            l.h.push_back(v.z);
        }
        // A single vertex makes no segment, so such an entity is dropped.
        if (l.x.size() >= 2)
            out.push_back(std::move(l));
    });
    return out;
}

} // namespace route_setup
