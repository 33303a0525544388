/*
 * Keeps a terrain surface of triangles over plan points, answers elevations on it and applies
 * edits made by hand. Vertices and triangles are numbered from 1, so that 0 can mean none, and
 * tPoints is the next free vertex slot, one more than the count. AddPoint fills the vertex list
 * and turns away duplicates through a hash of small cells. Mesh sorts that list, lets triangulate
 * run the Delaunay build with the breaklines, then replays the recorded flips and removals, which
 * are matched by position because a build renumbers everything. Elevation queries walk from
 * triangle to triangle over a cached adjacency, built on first use; code that changes vertices or
 * triangles must drop the caches it makes stale.
 */
#include "terrain/dtm.h"

#include "terrain/delaunay.h"
#include "terrain/predicates.h"
#include "terrain/surface_limits.h"
#include "terrain/tin_drawing.h"

#include "common/plane_geometry.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"

#include <algorithm>
#include <cmath>

namespace terrain {
namespace {

constexpr double kSame = 1e-6;   // plan positions match within this, per axis
// Ten times kSame, so the window of one kSame to either side of a coordinate touches at most two
// cells per axis, and a lookup probes at most four.
constexpr double kCell = 1e-5;   // cell of the duplicate test

// The test is strict and per axis, so the match area is a square. It is not transitive: a may
// match b and b match c while a and c are too far apart.
bool samePlan(const dVertex& v, double x, double y) { return std::fabs(x - v.x) < kSame && std::fabs(y - v.y) < kSame; }

// A coordinate read from a file may lie beyond any cell count: those far out
// share the end cells (the cell only narrows the search; `samePlan` decides).
int64_t cellOf(double v)
{
    // The end value 9.0e18 lies inside the int64_t range, which keeps the conversion defined and
    // leaves room for the loops in hashFind to step past the last cell. NaN fails `c == c` and
    // goes to cell 0.
    const double c = std::floor(v / kCell);
    constexpr double kEnd = 9.0e18;
    return c >= kEnd ? int64_t(kEnd) : c <= -kEnd ? -int64_t(kEnd) : c == c ? int64_t(c) : 0;
}

QString planText(double x, double y)
{
    return QStringLiteral("(%1, %2)").arg(x, 0, 'f', 3).arg(y, 0, 'f', 3);
}

QString breaklineText(const TBreakline& b)
{
    return QStringLiteral("Đường ràng buộc %1-%2").arg(planText(b.x, b.y), planText(b.x1, b.y1));
}

size_t cellHash(int64_t kx, int64_t ky)
{
    // The caller keeps only the low bits. Products carry upwards only, so high bits of the keys
    // would have no say there without the final shift, which folds them down. The unsigned
    // arithmetic may wrap.
    uint64_t h = uint64_t(kx) * 0x9E3779B97F4A7C15ull ^ (uint64_t(ky) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    return size_t(h ^ (h >> 29));
}

// Works relative to a, which keeps the squares small when the coordinates are large. For (0,0),
// (4,0), (0,3): d = 24, ux = 3*16/24 = 2, uy = 4*9/24 = 1.5 and r = 2.5. The sign of d cancels, so
// either orientation gives the same circle.
void circumcircle(const dVertex& a, const dVertex& b, const dVertex& c, dTriangle& t)
{
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double d = 2 * (bx * cy - by * cx);
    // Collinear corners have no circle; PreCalc = 0 marks the zeros as no result and the division
    // is avoided.
    if (d == 0) {
        t.PreCalc = 0;
        t.xc = t.yc = t.r = 0;
        return;
    }
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    t.xc = a.x + ux;
    t.yc = a.y + uy;
    t.r = std::sqrt(ux * ux + uy * uy);
    t.PreCalc = 1;
}

} // namespace

TDTM::TDTM() { Reset(); }

void TDTM::Reset()
{
    FLevers.clear();
    // Slot 0 is the unused one and slot 1 the open slot that the first point will fill.
    Vertex.assign(2, dVertex{});
    Triangle.clear();
    Breaklines.clear();
    HandEdits.clear();
    DroppedEdits.clear();
    tPoints = 1;
    // The range starts crossed, low end above high end, so that the first elevation between the
    // two values sets both.
    ZMin = 15000;
    ZMax = -50000;
    Changed();
}

void TDTM::Xoabemat(platform::cad::CadDocument* doc)
{
    Reset();
    if (doc) XoaLines(*doc, CurrentSurfaceSettings());
}

// For changes that renumber or replace vertices: the hash and the adjacency both hold numbers, and
// the next walk starts again at triangle 1. AddPoint does not need it, since it enters its vertex
// in the hash itself.
void TDTM::Changed()
{
    hashValid_ = false;
    adjacencyValid_ = false;
    lastFound_ = 1;
}

void TDTM::UpdateRange()
{
    // A full scan, because an elevation that was the lowest or highest may have changed or gone.
    // With no vertices the range stays crossed.
    ZMin = 15000;
    ZMax = -50000;
    for (int i = 1; i < tPoints && i < int(Vertex.size()); ++i) {
        ZMin = std::min(ZMin, Vertex[size_t(i)].z);
        ZMax = std::max(ZMax, Vertex[size_t(i)].z);
    }
}

// ---- duplicate test

void TDTM::rebuildHash()
{
    // A power of two, so that `& mask` can stand for the remainder, and at least twice tPoints:
    // 3000 gives 8192. The table therefore stays at most half full while the loop below fills it,
    // and hashInsert does not call back here.
    size_t capacity = 1024;
    while (capacity < size_t(std::max(tPoints, 1)) * 2) capacity *= 2;
    cells_.assign(capacity, Cell{});
    cellsUsed_ = 0;
    nextInCell_.assign(Vertex.size() + 1, -1);
    hashValid_ = true;
    for (int i = 1; i < tPoints; ++i) hashInsert(i);
}

// Linear probing finds the slot of the vertex's cell, and vertices of one cell are chained through
// nextInCell_. The vertex must already be stored in Vertex, since its position is read from there.
void TDTM::hashInsert(int v)
{
    if (nextInCell_.size() <= size_t(v)) nextInCell_.resize(std::max(size_t(v) + 1, nextInCell_.size() * 2), -1);
    // At least half of the slots stay empty, which keeps probes short and guarantees that each one
    // ends.
    if ((cellsUsed_ + 1) * 2 > cells_.size()) {
        rebuildHash(); // takes v in when it is below tPoints
        // AddPoint inserts before it raises tPoints, so there the rebuild has not taken v and the
        // insertion goes on in the larger table.
        if (v < tPoints) return;
    }
    const dVertex& p = Vertex[size_t(v)];
    const int64_t kx = cellOf(p.x), ky = cellOf(p.y);
    const size_t mask = cells_.size() - 1;
    size_t s = cellHash(kx, ky) & mask;
    while (cells_[s].head >= 0 && (cells_[s].kx != kx || cells_[s].ky != ky)) s = (s + 1) & mask;
    if (cells_[s].head < 0) {
        cells_[s].kx = kx;
        cells_[s].ky = ky;
        ++cellsUsed_;
    }
    // The new vertex becomes the head of its cell's chain, so a lookup meets the latest one first.
    nextInCell_[size_t(v)] = cells_[s].head;
    cells_[s].head = v;
}

// Gives the vertex number, or 0 when none matches. Needs a built table with current numbers: with
// no cells at all the mask would wrap round.
int TDTM::hashFind(double x, double y) const
{
    const size_t mask = cells_.size() - 1;
    // Neighbouring cells are searched because a match can lie across a cell border. In units of
    // kCell, a coordinate at 3.05 has the window 2.95 to 3.15 and so needs cells 2 and 3.
    for (int64_t kx = cellOf(x - kSame); kx <= cellOf(x + kSame); ++kx)
        for (int64_t ky = cellOf(y - kSame); ky <= cellOf(y + kSame); ++ky) {
            size_t s = cellHash(kx, ky) & mask;
            while (cells_[s].head >= 0) {
                if (cells_[s].kx == kx && cells_[s].ky == ky) {
                    for (int v = cells_[s].head; v >= 0; v = nextInCell_[size_t(v)])
                        if (samePlan(Vertex[size_t(v)], x, y)) return v;
                    // A cell owns a single slot, so once its chain is done further probing cannot
                    // find it again.
                    break;
                }
                s = (s + 1) & mask;
            }
        }
    return 0;
}

// ---- vertices

bool TDTM::AddPoint(double x, double y, double z)
{
    // NaN would break the ordering that the sort in Mesh relies on, and an infinite coordinate has
    // no place in a triangulation.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    if (!Timmotdiemtrongduongbao(x, y)) return false;
    if (!hashValid_) rebuildHash();
    // The first point at a position wins: a later one is refused even when its elevation differs.
    if (hashFind(x, y)) return false;
    if (Vertex.size() <= size_t(tPoints)) Vertex.resize(size_t(tPoints) + 1);
    Vertex[size_t(tPoints)] = {x, y, z};
    // The slot is filled before this call because hashInsert reads the position from it.
    hashInsert(tPoints);
    ++tPoints;
    // Keeps one open slot after the last vertex.
    if (Vertex.size() <= size_t(tPoints)) Vertex.push_back(dVertex{});
    if (z > ZMax) ZMax = z;
    if (z < ZMin) ZMin = z;
    // The adjacency cache also holds the bounding box of the vertices, which the new point may
    // enlarge. The point is in no triangle until the next Mesh.
    adjacencyValid_ = false;
    platform::pumpEvents();
    return true;
}

void TDTM::AddPointLine(double x1, double y1, double z1, double x2, double y2, double z2, double Ds, int CC)
{
    const double L = PlaneDistance(y1, x1, y2, x2);
    AddPoint(x1, y1, z1);
    // A line no longer than Ds gets no points between its ends. Otherwise the spacing is stretched
    // to divide the line evenly: length 10 with Ds 3 gives c = 3 and points at 3.33 and 6.67.
    if (Ds > 0 && std::isfinite(L) && L > Ds) {
        // A spacing far below the line's length would make millions of points.
        const double c = std::min(platform::roundHalfEven(L / Ds), 1e7);
        const double az = Azimuth(y1, x1, y2, x2); // north = drawing y
        // The angle is counted from north, so the sine goes with x and the cosine with y.
        const double s = std::sin(az), co = std::cos(az);
        for (int d = 1; d < int(c); ++d) {
            const double g = (L / c) * d;
            AddPoint(x1 + g * s, y1 + g * co, z1 + (z2 - z1) * g / L);
        }
    }
    // With other values of CC the end is left out, so a caller going along a chain can leave it to
    // the next piece, which starts there.
    if (CC == 1) AddPoint(x2, y2, z2);
}

bool TDTM::ReMovePoint(double x, double y)
{
    for (int i = 1; i < tPoints; ++i)
        if (samePlan(Vertex[size_t(i)], x, y)) {
            // Later vertices move down by one, hence the Changed() below. The triangles still
            // carry the earlier numbers until Mesh makes new ones.
            Vertex.erase(Vertex.begin() + i);
            --tPoints;
            if (Vertex.size() <= size_t(tPoints)) Vertex.resize(size_t(tPoints) + 1);
            Changed();
            return true;
        }
    return false;
}

// ---- triangulation

void TDTM::Mesh(const SurfaceSettings& settings)
{
    const int n = tPoints - 1;
    platform::setStatusText(0, QStringLiteral("Đang xây dựng bề mặt, sắp xếp các cạnh tam giác..."));
    // Sorts the n real vertices and leaves slot 0 and the open slots alone. Whole records move, so
    // elevations stay with their positions, but the numbers change; that is why the caches and the
    // triangle list are dropped right after.
    std::sort(Vertex.begin() + 1, Vertex.begin() + 1 + n, [](const dVertex& a, const dVertex& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    Changed();
    Triangle.clear();
    // Emptied here and not in triangulate, since both triangulate and replayHandEdits add to the
    // list for the message at the end.
    DroppedEdits.clear();
    if (n >= 3) triangulate(settings);
    // Must follow the triangulation, whose triangles the edits are looked up in. With fewer than
    // three vertices there are none, so the recorded edits are all dropped.
    replayHandEdits();
    // The super-triangle of the earlier builds stands above the vertices: the
    // files keep its first corner in the open slot.
    const int m = tPoints - 1;
    if (m >= 1) {
        double xmin = Vertex[1].x, xmax = xmin, ymin = Vertex[1].y, ymax = ymin;
        for (int i = 2; i <= m; ++i) {
            xmin = std::min(xmin, Vertex[size_t(i)].x); xmax = std::max(xmax, Vertex[size_t(i)].x);
            ymin = std::min(ymin, Vertex[size_t(i)].y); ymax = std::max(ymax, Vertex[size_t(i)].y);
        }
        const double dmax = std::max(xmax - xmin, ymax - ymin);
        const double xmid = (xmax + xmin) / 2, ymid = (ymax + ymin) / 2;
        if (Vertex.size() < size_t(m) + 4) Vertex.resize(size_t(m) + 4);
        // For a box of 0..10 by 0..4, dmax is 10 and the middle (5, 2), so the corners are (-15,
        // -8), (5, 22) and (25, -8). They lie at or above tPoints, so loops bounded by it do not
        // see them.
        Vertex[size_t(m) + 1].x = xmid - 2 * dmax; Vertex[size_t(m) + 1].y = ymid - dmax;
        Vertex[size_t(m) + 2].x = xmid;            Vertex[size_t(m) + 2].y = ymid + 2 * dmax;
        Vertex[size_t(m) + 3].x = xmid + 2 * dmax; Vertex[size_t(m) + 3].y = ymid - dmax;
    }
    platform::setStatusText(0, QString());
    if (!DroppedEdits.isEmpty()) {
        constexpr int kListed = 20;
        QStringList shown = DroppedEdits.mid(0, kListed);
        if (DroppedEdits.size() > kListed) shown << QStringLiteral("... (+%1)").arg(DroppedEdits.size() - kListed);
        platform::showMessage(QStringLiteral("XÂY DỰNG BỀ MẶT"),
                              QStringLiteral("Mô hình TIN dựng lại không giữ được các sửa đổi sau:\n") + shown.join('\n'),
                              platform::DialogIcon::Warning);
    }
}

// Finds the triangle whose corners lie at the three given positions, in whatever order, or gives
// 0. Positions are compared because vertex numbers do not survive a build. Both arrays must hold
// at least three values.
int TDTM::findTriangleAt(const double* x, const double* y) const
{
    const int n = int(Vertex.size());
    for (size_t t = 1; t < Triangle.size(); ++t) {
        const dTriangle& r = Triangle[t];
        int found = 0;
        for (int v : {r.vv0, r.vv1, r.vv2}) {
            if (v <= 0 || v >= n) break;
            for (int k = 0; k < 3; ++k)
                if (samePlan(Vertex[size_t(v)], x[k], y[k])) { ++found; break; }
        }
        if (found == 3) return int(t);
    }
    return 0;
}

// Edits are replayed in the order they were made, as a later one may concern triangles that an
// earlier flip created. One whose triangles are gone is reported and forgotten, so later builds do
// not try it again.
void TDTM::replayHandEdits()
{
    std::vector<TTinEdit> kept;
    // Stops FlipEdge from recording the flip again, which would also grow HandEdits while the loop
    // runs over it.
    replaying_ = true;
    for (const TTinEdit& e : HandEdits) {
        if (e.kind == TTinEdit::Flip) {
            // Entries 0 and 1 are the ends of the edge, 2 and 3 the corners facing it from either
            // side. Both triangles must be back as they were, or the flip would act on a different
            // quadrilateral.
            const double ax[3] = {e.x[0], e.x[1], e.x[2]}, ay[3] = {e.y[0], e.y[1], e.y[2]};
            const double bx[3] = {e.x[0], e.x[1], e.x[3]}, by[3] = {e.y[0], e.y[1], e.y[3]};
            if (findTriangleAt(ax, ay) && findTriangleAt(bx, by) && FlipEdge(e.x[0], e.y[0], e.x[1], e.y[1], nullptr) == 1) {
                kept.push_back(e);
                continue;
            }
            DroppedEdits << QStringLiteral("Lật cạnh %1-%2: hai tam giác của cạnh đã thay đổi")
                                .arg(planText(e.x[0], e.y[0]), planText(e.x[1], e.y[1]));
        } else {
            if (const int t = findTriangleAt(e.x, e.y)) {
                // Erased directly, since RemoveTriangleWithEdge would record the removal a second
                // time.
                Triangle.erase(Triangle.begin() + t);
                if (Triangle.size() == 1) Triangle.clear();
                adjacencyValid_ = false;
                kept.push_back(e);
                continue;
            }
            DroppedEdits << QStringLiteral("Xóa tam giác %1 %2 %3: tam giác không còn trong mô hình")
                                .arg(planText(e.x[0], e.y[0]), planText(e.x[1], e.y[1]), planText(e.x[2], e.y[2]));
        }
    }
    replaying_ = false;
    HandEdits = std::move(kept);
}

// Gives for each line the vertices it must go through, from its start to its end: its two ends and
// the vertices already standing where it crosses other lines. These are crossings made by an
// earlier build, whose rounded positions need not lie exactly on the line. Uses hashFind, so the
// hash must be current.
std::vector<std::vector<int>> TDTM::breaklineChains(const std::vector<std::array<int, 2>>& ends) const
{
    const size_t n = ends.size();
    struct Box { double x0, x1, y0, y1; };
    std::vector<Box> box(n);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) {
        const dVertex &a = Vertex[size_t(ends[i][0])], &b = Vertex[size_t(ends[i][1])];
        box[i] = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
        order[i] = i;
    }
    // With the boxes sorted by left edge, the inner loop can stop at the first box that starts
    // beyond the right edge of the current one, instead of comparing every pair.
    std::sort(order.begin(), order.end(), [&](size_t i, size_t j) { return box[i].x0 < box[j].x0; });
    // (distance along the line, vertex) of the vertices met at crossings
    std::vector<std::vector<std::pair<double, int>>> through(n);
    const auto meet = [&](size_t i, int v) {
        // The ends are put into the chain separately.
        if (v == ends[i][0] || v == ends[i][1]) return;
        const dVertex &a = Vertex[size_t(ends[i][0])], &p = Vertex[size_t(v)];
        through[i].push_back({std::hypot(p.x - a.x, p.y - a.y), v});
    };
    for (size_t oi = 0; oi < n; ++oi) {
        const size_t i = order[oi];
        const dVertex &a = Vertex[size_t(ends[i][0])], &b = Vertex[size_t(ends[i][1])];
        for (size_t oj = oi + 1; oj < n && box[order[oj]].x0 <= box[i].x1; ++oj) {
            const size_t j = order[oj];
            if (box[j].y0 > box[i].y1 || box[j].y1 < box[i].y0) continue;
            const dVertex &c = Vertex[size_t(ends[j][0])], &d = Vertex[size_t(ends[j][1])];
            // strictly across each other, by exact signs
            const double oc = orient2d(a.x, a.y, b.x, b.y, c.x, c.y), od = orient2d(a.x, a.y, b.x, b.y, d.x, d.y);
            // Both ends of one line must lie strictly on opposite sides of the other. Lines that
            // only touch, or share an end, are left to insertConstraint.
            if (oc == 0 || od == 0 || (oc > 0) == (od > 0)) continue;
            const double oa = orient2d(c.x, c.y, d.x, d.y, a.x, a.y), ob = orient2d(c.x, c.y, d.x, d.y, b.x, b.y);
            if (oa == 0 || ob == 0 || (oa > 0) == (ob > 0)) continue;
            const double ec = orient2dExact(a.x, a.y, b.x, b.y, c.x, c.y), ed = orient2dExact(a.x, a.y, b.x, b.y, d.x, d.y);
            // Here the sizes count and not just the signs, hence the exact values. With ec = 6 and
            // ed = -2, f is 6/8, three quarters of the way from c to d. Opposite signs keep the
            // divisor from being zero.
            const double f = ec / (ec - ed);
            const int v = hashFind(c.x + f * (d.x - c.x), c.y + f * (d.y - c.y));
            // No vertex stands there yet; the crossing is then dealt with when the constraint is
            // inserted.
            if (!v) continue;
            meet(i, v);
            meet(j, v);
        }
    }
    std::vector<std::vector<int>> chains(n);
    for (size_t i = 0; i < n; ++i) {
        // Orders the vertices along the line. One met through several crossing lines has equal
        // entries, which end up side by side, so comparing with the last vertex taken is enough to
        // drop repeats.
        std::sort(through[i].begin(), through[i].end());
        chains[i].push_back(ends[i][0]);
        for (const auto& [along, v] : through[i])
            if (v != chains[i].back()) chains[i].push_back(v);
        chains[i].push_back(ends[i][1]);
    }
    return chains;
}

// Turns the sorted vertices and the breaklines into the Triangle list. The triangulation counts
// vertices from 0 and the model from 1, so numbers shift by one at each passage between them.
void TDTM::triangulate(const SurfaceSettings& settings)
{
    const int n = tPoints - 1;
    platform::setStatusText(0, QStringLiteral("Đang xây dựng bề mặt, tạo mô hình tam giác..."));
    std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        xs[size_t(i)] = Vertex[size_t(i) + 1].x;
        ys[size_t(i)] = Vertex[size_t(i) + 1].y;
    }
    Triangulation tin;
    tin.build(std::move(xs), std::move(ys));
    // The model's own sameness: a crossing within it of a vertex is that
    // vertex, so the crossings kept from an earlier build are met again.
    tin.setSnapTolerance(kSame);

    if (!Breaklines.empty()) {
        // Mesh has just sorted the vertices, and the hash must know the new numbers before the
        // breakline ends are looked up.
        rebuildHash();
        std::vector<double> zs(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) zs[size_t(i)] = Vertex[size_t(i) + 1].z;
        std::vector<Triangulation::SplitVertex> splits;
        std::vector<TBreakline> kept;
        std::vector<std::array<int, 2>> ends;
        // Points into Breaklines, which must stay untouched until the loop over the chains is
        // done. Entry i of ends, lines and chains belongs to the same line.
        std::vector<const TBreakline*> lines;
        for (const TBreakline& b : Breaklines) {
            const int a = hashFind(b.x, b.y), c = hashFind(b.x1, b.y1);
            // Also catches a line so short that both its ends fall on one vertex.
            if (!a || !c || a == c) {
                DroppedEdits << breaklineText(b) + QStringLiteral(": đầu đường không còn là đỉnh của mô hình");
                continue;
            }
            ends.push_back({a, c});
            lines.push_back(&b);
        }
        const std::vector<std::vector<int>> chains = breaklineChains(ends);
        for (size_t i = 0; i < chains.size(); ++i) {
            std::vector<int> chain;
            for (const int v : chains[i]) chain.push_back(v - 1);
            const size_t before = splits.size();
            if (tin.insertConstraint(chain, &splits)) kept.push_back(*lines[i]);
            else DroppedEdits << breaklineText(*lines[i]) + QStringLiteral(": không đưa được vào mô hình");
            // Handles just the vertices this line added, in order, because a later split may have
            // an earlier one as its end and need its elevation.
            for (size_t k = before; k < splits.size(); ++k) {
                const auto& s = splits[k];
                zs.resize(size_t(s.vertex) + 1);
                // The elevation comes from the earlier constraint, not from the line now going in:
                // with ends at 10 and 20 and t = 0.25 the crossing gets 12.5.
                zs[size_t(s.vertex)] = zs[size_t(s.a)] + s.t * (zs[size_t(s.b)] - zs[size_t(s.a)]);
            }
        }
        Breaklines = std::move(kept);
        // Crossings of breaklines are vertices of the model from now on.
        for (const auto& s : splits) {
            if (Vertex.size() <= size_t(tPoints) + 1) Vertex.resize(size_t(tPoints) + 2);
            // Appended in the order of the splits, so that the model number stays the
            // triangulation's number plus one. The triangle loop below relies on it.
            Vertex[size_t(tPoints)] = {tin.x(s.vertex), tin.y(s.vertex), zs[size_t(s.vertex)]};
            ++tPoints;
        }
        if (!splits.empty()) UpdateRange();
        // The table was built before the crossings were added.
        hashValid_ = false;
    }

    const bool limitEdges = settings.LimitTriangleEdges;
    // Squared lengths against squared limits: the same answer without roots.
    const double maxEdge2 = settings.MaxTriangleEdge * settings.MaxTriangleEdge;
    const double minEdge2 = settings.MinTriangleEdge * settings.MinTriangleEdge;
    if (!SurfaceBoundaryList.empty())
        platform::setStatusText(0, QStringLiteral("Đang xây dựng bề mặt, bỏ các tam giác cắt đường bao..."));
    if (!SurfaceHoleList.empty())
        platform::setStatusText(0, QStringLiteral("Đang xây dựng bề mặt, bỏ các tam giác cắt trong vùng lỗ thủng..."));
    const LimitEdgeIndex limits;
    Triangle.reserve(size_t(tin.triangleCount()) + 1);
    // Fills slot 0, so that real triangles start at 1.
    Triangle.push_back(dTriangle{});
    tin.forEachTriangle([&](int a, int b, int c) {
        const dVertex& A = Vertex[size_t(a) + 1];
        const dVertex& B = Vertex[size_t(b) + 1];
        const dVertex& C = Vertex[size_t(c) + 1];
        if (limitEdges) {
            const double l0 = (B.x - A.x) * (B.x - A.x) + (B.y - A.y) * (B.y - A.y);
            const double l1 = (C.x - B.x) * (C.x - B.x) + (C.y - B.y) * (C.y - B.y);
            const double l2 = (A.x - C.x) * (A.x - C.x) + (A.y - C.y) * (A.y - C.y);
            // Plan lengths, with the limits themselves allowed: a side of 30 by 40 under a maximum
            // of 50 compares 2500 with 2500 and stays. A triangle left out makes a gap, which
            // FindTriangle has to cope with.
            if (std::max({l0, l1, l2}) > maxEdge2 || std::min({l0, l1, l2}) < minEdge2) return;
        }
        if (!limits.empty() && (limits.crosses(A.x, A.y, B.x, B.y) || limits.crosses(B.x, B.y, C.x, C.y) ||
                                limits.crosses(C.x, C.y, A.x, A.y)))
            return;
        dTriangle t;
        t.vv0 = a + 1;
        t.vv1 = b + 1;
        t.vv2 = c + 1;
        circumcircle(A, B, C, t);
        Triangle.push_back(t);
        platform::pumpEvents();
    });
    // When the filters leave nothing, the list becomes empty rather than holding slot 0 alone.
    if (Triangle.size() == 1) Triangle.clear();
}

// Lines accepted by AddLine and waiting for AddLines(settings). The list belongs to no model, and
// Reset leaves it as it is.
std::vector<TBreakline> BreaklineList;

bool TDTM::AddLine(platform::cad::CadDocument* doc, double x, double y, double z, double x1, double y1, double z1,
                   const SurfaceSettings& settings)
{
    const QString caption = QStringLiteral("THÊM ĐƯỜNG");
    if (!hasTriangles()) {
        platform::showMessage(caption, QStringLiteral("Chưa có dữ liệu bề mặt !"), platform::DialogIcon::Warning);
        return false;
    }
    const double L = std::hypot(x1 - x, y1 - y);
    // Written as a negated condition so that a NaN length is refused too. These limits hold here
    // whether or not LimitTriangleEdges is set.
    if (!(L <= settings.MaxTriangleEdge && L >= settings.MinTriangleEdge)) {
        platform::showMessage(caption, QStringLiteral("Chiều dài cạnh nằm ngoài giới hạn cho phép !"),
                              platform::DialogIcon::Warning);
        return false;
    }
    // Without a document the line is still queued, just not drawn.
    if (doc) doc->AddLine(x, y, z, x1, y1, z1);
    BreaklineList.push_back({x, y, z, x1, y1, z1});
    return true;
}

bool TDTM::AddLines(const SurfaceSettings& settings)
{
    if (!hasTriangles()) return false; // the pending lines wait for a model
    // Emptied before the build, so a line queued while Mesh runs belongs to the next batch.
    const std::vector<TBreakline> lines = std::move(BreaklineList);
    BreaklineList.clear();
    return AddLines(lines, settings);
}

bool TDTM::AddLines(const std::vector<TBreakline>& lines, const SurfaceSettings& settings)
{
    if (!hasTriangles()) return false;
    for (const TBreakline& b : lines) {
        // The result is not needed: when a vertex already stands there it serves as the end and
        // keeps its own elevation. An end that is no vertex shows up in triangulate, which drops
        // the line and reports it.
        AddPoint(b.x, b.y, b.z);
        AddPoint(b.x1, b.y1, b.z1);
        Breaklines.push_back(b);
    }
    Mesh(settings);
    return true;
}

// ---- elevation at a point

double TDTM::Dientichtamgiac(double xa, double ya, double xb, double yb, double xc, double yc)
{
    // Half the cross product of two sides: (0,0), (4,0), (0,3) gives 12 / 2 = 6. Orientation does
    // not matter.
    return std::fabs((xb - xa) * (yc - ya) - (xc - xa) * (yb - ya)) / 2;
}

// Tests whether the point lies in the triangle, border included, and if so interpolates z. On
// false, z is left as it was. A triangle without area holds no point.
bool TDTM::Diemtrongtamgiac(double x, double y, double x0, double y0, double z0, double x1, double y1, double z1,
                            double x2, double y2, double z2, double& z)
{
    const double A = orient2d(x0, y0, x1, y1, x2, y2);
    if (A == 0) return false;
    const double o0 = orient2d(x1, y1, x2, y2, x, y); // opposite V0
    const double o1 = orient2d(x2, y2, x0, y0, x, y); // opposite V1
    const double o2 = orient2d(x0, y0, x1, y1, x, y); // opposite V2
    // A point is outside when it lies beyond a side as seen from the triangle's own orientation,
    // so both clockwise and counter-clockwise corners work.
    if (A > 0 ? (o0 < 0 || o1 < 0 || o2 < 0) : (o0 > 0 || o1 > 0 || o2 > 0)) return false;
    // Next to a corner the stored elevation is returned unchanged, free of interpolation rounding.
    if (std::fabs(x - x0) < kSame && std::fabs(y - y0) < kSame) { z = z0; return true; }
    if (std::fabs(x - x1) < kSame && std::fabs(y - y1) < kSame) { z = z1; return true; }
    if (std::fabs(x - x2) < kSame && std::fabs(y - y2) < kSame) { z = z2; return true; }
    auto along = [&](double ax, double ay, double az, double bx, double by, double bz) {
        // Cannot be zero, since the triangle has area. With az = 10, bz = 20, L = 5 and the point
        // 2 from a, the result is 14.
        const double L = std::hypot(bx - ax, by - ay);
        return az + (bz - az) * std::hypot(x - ax, y - ay) / L;
    };
    // On a side the facing corner has no influence, so the two triangles sharing that side agree
    // there up to rounding.
    if (o2 == 0) { z = along(x0, y0, z0, x1, y1, z1); return true; }
    if (o0 == 0) { z = along(x1, y1, z1, x2, y2, z2); return true; }
    if (o1 == 0) { z = along(x2, y2, z2, x0, y0, z0); return true; }
    // Inside: the plane through the corners, by areas measured from the point.
    const double w0 = (x1 - x) * (y2 - y) - (x2 - x) * (y1 - y);
    const double w1 = (x2 - x) * (y0 - y) - (x0 - x) * (y2 - y);
    const double w2 = (x0 - x) * (y1 - y) - (x1 - x) * (y0 - y);
    // For (0,0,0), (4,0,4), (0,4,8) and the point (1,1) the weights are 8, 4 and 4, so z = (0 + 16
    // + 32) / 16 = 3. Dividing by their sum makes the orientation cancel.
    z = (w0 * z0 + w1 * z1 + w2 * z2) / (w0 + w1 + w2);
    return true;
}

void TDTM::buildAdjacency() const
{
    const size_t T = Triangle.size();
    // Entry t*3 + k is the triangle across the side facing corner k of triangle t; 0 means that
    // there is none.
    adjacency_.assign(T * 3, 0);
    std::vector<std::pair<uint64_t, uint32_t>> edges;
    edges.reserve(T * 3);
    const auto vmax = uint32_t(Vertex.size());
    for (size_t t = 1; t < T; ++t) {
        const dTriangle& r = Triangle[t];
        const int32_t v[3] = {r.vv0, r.vv1, r.vv2};
        for (int k = 0; k < 3; ++k) {
            const auto a = uint32_t(v[(k + 1) % 3]), b = uint32_t(v[(k + 2) % 3]);
            // A negative number becomes a huge unsigned one, so this single comparison rejects
            // both ends of the range.
            if (a >= vmax || b >= vmax) continue;
            // The key puts the smaller vertex first, so both triangles of a side produce the same
            // one. The second value packs triangle and corner: t = 5, k = 2 gives 17, and 17 / 3
            // gives 5 back.
            edges.push_back({(uint64_t(std::min(a, b)) << 32) | std::max(a, b), uint32_t(t * 3 + size_t(k))});
        }
    }
    // Brings the entries of a shared side next to each other. A side that occurs once keeps 0 and
    // is a border.
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        if (edges[i].first == edges[i + 1].first && (i + 2 >= edges.size() || edges[i + 2].first != edges[i].first)) {
            adjacency_[edges[i].second] = int32_t(edges[i + 1].second / 3);
            adjacency_[edges[i + 1].second] = int32_t(edges[i].second / 3);
            ++i;
        }
    minX_ = minY_ = 1e300;
    maxX_ = maxY_ = -1e300;
    for (int i = 1; i < tPoints && i < int(Vertex.size()); ++i) {
        minX_ = std::min(minX_, Vertex[size_t(i)].x); maxX_ = std::max(maxX_, Vertex[size_t(i)].x);
        minY_ = std::min(minY_, Vertex[size_t(i)].y); maxY_ = std::max(maxY_, Vertex[size_t(i)].y);
    }
    adjacencyValid_ = true;
}

// Gives the number of a triangle that holds the point, or 0. It walks from the last triangle
// found, which is quick when successive queries lie close together, and falls back to a scan of
// the list.
int TDTM::FindTriangle(double x, double y) const
{
    if (!hasTriangles() || !std::isfinite(x) || !std::isfinite(y)) return 0;
    if (!adjacencyValid_) buildAdjacency();
    if (x < minX_ - kSame || x > maxX_ + kSame || y < minY_ - kSame || y > maxY_ + kSame) return 0;
    const int T = int(Triangle.size());
    const auto vertexOk = [&](const dTriangle& r) {
        const int n = int(Vertex.size());
        return r.vv0 > 0 && r.vv1 > 0 && r.vv2 > 0 && r.vv0 < n && r.vv1 < n && r.vv2 < n;
    };
    // Removals may have shortened the list since the last query.
    int t = lastFound_ > 0 && lastFound_ < T ? lastFound_ : 1;
    unsigned rot = 0;
    // Bounds the walk, which could otherwise go round in circles in an edited model. For T = 10000
    // it allows 64 + 400 = 464 steps.
    const int limit = 64 + 4 * int(std::sqrt(double(T)));
    for (int step = 0; step < limit; ++step, ++rot) {
        const dTriangle& r = Triangle[size_t(t)];
        if (!vertexOk(r)) break;
        const dVertex* V[3] = {&Vertex[size_t(r.vv0)], &Vertex[size_t(r.vv1)], &Vertex[size_t(r.vv2)]};
        const double A = orient2d(V[0]->x, V[0]->y, V[1]->x, V[1]->y, V[2]->x, V[2]->y);
        if (A == 0) break;
        int next = -1;
        for (int k = 0; k < 3 && next < 0; ++k) {
            // The side tested first changes with each step, which helps the walk out of a cycle.
            const int e = int((unsigned(k) + rot) % 3);
            const dVertex* u = V[(e + 1) % 3];
            const dVertex* w = V[(e + 2) % 3];
            const double o = orient2d(u->x, u->y, w->x, w->y, x, y);
            // The sign is judged against the triangle's own orientation, as FlipEdge writes
            // corners without regard to it.
            if ((A > 0 && o < 0) || (A < 0 && o > 0)) next = e;
        }
        // The point is beyond none of the three sides, so it is inside or on the border.
        if (next < 0) {
            lastFound_ = t;
            return t;
        }
        const int nb = adjacency_[size_t(t) * 3 + size_t(next)];
        if (nb <= 0) break; // left the model through its border: maybe a gap, search
        t = nb;
    }
    // The walk could not settle it (a gap, a concave border, an edited model):
    // the first triangle in list order that holds the point.
    for (int i = 1; i < T; ++i) {
        const dTriangle& r = Triangle[size_t(i)];
        if (!vertexOk(r)) continue;
        const dVertex &a = Vertex[size_t(r.vv0)], &b = Vertex[size_t(r.vv1)], &c = Vertex[size_t(r.vv2)];
        double z;
        if (Diemtrongtamgiac(x, y, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, z)) {
            lastFound_ = i;
            return i;
        }
    }
    return 0;
}

bool TDTM::ElevationAt(double x, double y, double& z) const
{
    const int t = FindTriangle(x, y);
    if (!t) return false;
    const dTriangle& r = Triangle[size_t(t)];
    const dVertex &a = Vertex[size_t(r.vv0)], &b = Vertex[size_t(r.vv1)], &c = Vertex[size_t(r.vv2)];
    return Diemtrongtamgiac(x, y, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, z);
}

// ---- edits

bool TDTM::EditPoint(double x, double y, double z)
{
    for (int i = 1; i < int(Vertex.size()) && i < tPoints; ++i)
        if (samePlan(Vertex[size_t(i)], x, y)) {
            Vertex[size_t(i)].z = z;
            // Hash and adjacency depend on plan positions alone and stay valid; the range is
            // scanned anew because the old elevation may have been one of its ends.
            UpdateRange();
            return true;
        }
    return false;
}

// Looks for the triangle on the other side of the edge i0-i1 from corner i2, and gives its third
// corner in i3 and its number in it. On false, an empty s means no usable neighbour, while a text
// explains why the flip is impossible; FlipEdge tells the two apart by this.
bool TDTM::RotateTangle(int i0, int i1, int i2, int& i3, int& it, QString& s) const
{
    s.clear();
    if (!hasTriangles()) return false;
    const int n = int(Vertex.size());
    for (int t = 1; t < int(Triangle.size()); ++t) {
        const dTriangle& r = Triangle[size_t(t)];
        const int pairs[3][3] = {{r.vv0, r.vv1, r.vv2}, {r.vv0, r.vv2, r.vv1}, {r.vv1, r.vv2, r.vv0}};
        for (const auto& p : pairs) {
            if (!((p[0] == i0 && p[1] == i1) || (p[0] == i1 && p[1] == i0)) || p[2] == i2) continue;
            const int D = p[2];
            if (i0 <= 0 || i1 <= 0 || i2 <= 0 || D <= 0 || i0 >= n || i1 >= n || i2 >= n || D >= n) return false;
            const dVertex &A = Vertex[size_t(i0)], &B = Vertex[size_t(i1)], &C = Vertex[size_t(i2)],
                          &E = Vertex[size_t(D)];
            // The new diagonal must cut the old edge. In a concave quadrilateral it would run
            // outside, and the two new triangles would overlap.
            if (!Giaocat(A.x, A.y, B.x, B.y, C.x, C.y, E.x, E.y, 1e-6)) {
                s = QStringLiteral("Tứ giác tạo bởi hai tam giác là tứ giác lõm, nên không thể lật cạnh đối với cạnh này");
                return false;
            }
            i3 = D;
            it = t;
            return true;
        }
    }
    return false;
}

// Returns 1 when flipped, 0 when no triangle has the edge, 2 when there is no usable triangle
// across it, as at the border, and -1 with a message when the quadrilateral is concave. The ends
// may be given in either order.
int TDTM::FlipEdge(double x1, double y1, double x2, double y2, QString* message, int newEdge[2])
{
    const int n = int(Vertex.size());
    for (int t = 1; t < int(Triangle.size()); ++t) {
        dTriangle& r = Triangle[size_t(t)];
        const int e[3][3] = {{r.vv0, r.vv1, r.vv2}, {r.vv1, r.vv2, r.vv0}, {r.vv2, r.vv0, r.vv1}};
        for (const auto& k : e) {
            if (k[0] <= 0 || k[1] <= 0 || k[2] <= 0 || k[0] >= n || k[1] >= n || k[2] >= n) continue;
            const dVertex &P = Vertex[size_t(k[0])], &Q = Vertex[size_t(k[1])];
            if (!((samePlan(P, x1, y1) && samePlan(Q, x2, y2)) || (samePlan(P, x2, y2) && samePlan(Q, x1, y1))))
                continue;
            const int E1 = k[0], E2 = k[1], C = k[2];
            int D = 0, T2 = 0;
            QString s;
            if (!RotateTangle(E1, E2, C, D, T2, s)) {
                if (s.isEmpty()) return 2;
                if (message) *message = s + QLatin1Char('!');
                return -1;
            }
            // Recorded by position and before the triangles are rewritten, in the layout
            // replayHandEdits expects: the edge's ends, then the two facing corners.
            if (!replaying_) {
                TTinEdit edit;
                edit.kind = TTinEdit::Flip;
                const int corner[4] = {E1, E2, C, D};
                for (int k = 0; k < 4; ++k) {
                    edit.x[k] = Vertex[size_t(corner[k])].x;
                    edit.y[k] = Vertex[size_t(corner[k])].y;
                }
                HandEdits.push_back(edit);
            }
            dTriangle& a = Triangle[size_t(t)];
            // Triangles E1-E2-C and E1-E2-D become E1-C-D and E2-C-D. They lie on opposite sides
            // of C-D, so the two corner orders run in opposite directions.
            a.vv0 = E1; a.vv1 = C; a.vv2 = D;
            dTriangle& b = Triangle[size_t(T2)];
            b.vv0 = E2; b.vv1 = C; b.vv2 = D;
            // The circle cache describes the new triangles, never the old ones.
            circumcircle(Vertex[size_t(E1)], Vertex[size_t(C)], Vertex[size_t(D)], a);
            circumcircle(Vertex[size_t(E2)], Vertex[size_t(C)], Vertex[size_t(D)], b);
            adjacencyValid_ = false;
            if (newEdge) {
                newEdge[0] = C;
                newEdge[1] = D;
            }
            return 1;
        }
    }
    return 0;
}

// Removes the first triangle in list order that has the edge, so of two triangles sharing it just
// one goes. Unlike FlipEdge, the elevations of the ends must match as well.
bool TDTM::RemoveTriangleWithEdge(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const int n = int(Vertex.size());
    auto at = [](const dVertex& v, double x, double y, double z) {
        return std::fabs(v.x - x) < kSame && std::fabs(v.y - y) < kSame && std::fabs(v.z - z) < kSame;
    };
    for (size_t t = 1; t < Triangle.size(); ++t) {
        const dTriangle& r = Triangle[t];
        const int e[3][2] = {{r.vv0, r.vv1}, {r.vv1, r.vv2}, {r.vv2, r.vv0}};
        for (const auto& k : e) {
            if (k[0] <= 0 || k[1] <= 0 || k[0] >= n || k[1] >= n) continue;
            const dVertex &P = Vertex[size_t(k[0])], &Q = Vertex[size_t(k[1])];
            if ((at(P, x1, y1, z1) && at(Q, x2, y2, z2)) || (at(P, x2, y2, z2) && at(Q, x1, y1, z1))) {
                TTinEdit edit;
                edit.kind = TTinEdit::Remove;
                const int corner[3] = {r.vv0, r.vv1, r.vv2};
                bool whole = true;
                for (int c = 0; c < 3; ++c) {
                    whole = whole && corner[c] > 0 && corner[c] < n;
                    if (!whole) break;
                    edit.x[c] = Vertex[size_t(corner[c])].x;
                    edit.y[c] = Vertex[size_t(corner[c])].y;
                }
                // A removal is recorded for later builds only when all three corners are valid,
                // because replay needs their positions; the triangle itself is removed either way.
                if (whole) HandEdits.push_back(edit);
                Triangle.erase(Triangle.begin() + long(t));
                if (Triangle.size() == 1) Triangle.clear();
                // Later triangles have moved down by one, so the stored neighbour numbers no
                // longer fit.
                adjacencyValid_ = false;
                return true;
            }
        }
    }
    return false;
}

} // namespace terrain
