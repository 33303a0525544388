#include "terrain/delaunay.h"

#include "terrain/predicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

#include <sys/mman.h>

namespace terrain {
namespace {

// Position along a Hilbert curve of order 16 of the cell (x, y); finer
// cells would not change the order of survey-sized sets. The curve is read
// one bit of each coordinate at a time: the quadrant's digit follows from
// the bits as the curve has turned so far (coordinates swapped, both
// complemented: four states), and the quadrant turns it further.
struct HilbertStep {
    uint8_t digits;  // four base-4 digits, the first in the high bits
    uint8_t state;
};
struct HilbertTable {
    // By state (bit 0 swapped, bit 1 complemented) and four bits of x and of y.
    HilbertStep step[4][16][16];
    HilbertTable()
    {
        for (int st = 0; st < 4; ++st)
            for (int xn = 0; xn < 16; ++xn)
                for (int yn = 0; yn < 16; ++yn) {
                    int swapped = st & 1, complemented = st >> 1, digits = 0;
                    for (int bit = 3; bit >= 0; --bit) {
                        int tx = (xn >> bit) & 1, ty = (yn >> bit) & 1;
                        if (swapped) std::swap(tx, ty);
                        tx ^= complemented;
                        ty ^= complemented;
                        digits = digits * 4 + ((3 * tx) ^ ty);
                        if (ty == 0) {
                            complemented ^= tx;
                            swapped ^= 1;
                        }
                    }
                    step[st][xn][yn] = {uint8_t(digits), uint8_t(swapped | complemented << 1)};
                }
    }
};

uint64_t hilbertKey(uint32_t x, uint32_t y)
{
    static const HilbertTable table;
    uint64_t d = 0;
    int state = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const HilbertStep& s = table.step[state][(x >> shift) & 15][(y >> shift) & 15];
        d = (d << 8) | s.digits;
        state = s.state;
    }
    return d;
}

// The triangle store of a large set is written once from end to end: huge
// pages spare most of the page faults of that first touch.
void adviseHugePages(void* p, size_t bytes)
{
    constexpr size_t kHuge = size_t(2) << 20;
    if (bytes < 4 * kHuge) return;
    const auto begin = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Sorts by the high 32 bits, keeping the order of equal ones (two passes of
// 16 bits from the low end).
void radixSortHigh(std::vector<uint64_t>& keys)
{
    std::vector<uint64_t> tmp(keys.size());
    std::vector<uint32_t> count(65537);
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = 32 + 16 * pass;
        std::fill(count.begin(), count.end(), 0);
        for (uint64_t k : keys) ++count[((k >> shift) & 0xffff) + 1];
        for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
        for (uint64_t k : keys) tmp[count[(k >> shift) & 0xffff]++] = k;
        keys.swap(tmp);
    }
}

inline int next3(int i) { return i == 2 ? 0 : i + 1; }
inline int prev3(int i) { return i == 0 ? 2 : i - 1; }

} // namespace

bool Triangulation::isGhost(int t) const
{
    const Tri& r = t_[size_t(t)];
    return r.v[0] < 0 || r.v[1] < 0 || r.v[2] < 0;
}

double Triangulation::orient(int a, int b, int c) const
{
    return orient2d(x_[size_t(a)], y_[size_t(a)], x_[size_t(b)], y_[size_t(b)], x_[size_t(c)], y_[size_t(c)]);
}

bool Triangulation::inConflict(int t, double px, double py) const
{
    const Tri& r = t_[size_t(t)];
    for (int k = 0; k < 3; ++k) {
        if (r.v[k] >= 0) continue;
        const int u = r.v[next3(k)], w = r.v[prev3(k)];
        const double ux = x_[size_t(u)], uy = y_[size_t(u)], wx = x_[size_t(w)], wy = y_[size_t(w)];
        const double o = orient2d(ux, uy, wx, wy, px, py);
        if (o != 0) return o > 0;
        // On the line of a hull edge: in conflict only strictly between its ends.
        if (ux != wx) return (px > std::min(ux, wx)) && (px < std::max(ux, wx));
        return (py > std::min(uy, wy)) && (py < std::max(uy, wy));
    }
    const int a = r.v[0], b = r.v[1], c = r.v[2];
    return incircle(x_[size_t(a)], y_[size_t(a)], x_[size_t(b)], y_[size_t(b)], x_[size_t(c)], y_[size_t(c)], px,
                    py) > 0;
}

int Triangulation::locate(double px, double py, int start, int* duplicate) const
{
    int t = start;
    unsigned rot = 0;
    const size_t limit = t_.size() * 3 + 16;
    for (size_t step = 0; step < limit; ++step) {
        const Tri& r = t_[size_t(t)];
        bool moved = false;
        for (int k = 0; k < 3; ++k) {
            const int i = int((unsigned(k) + rot) % 3);
            const int u = r.v[next3(i)], w = r.v[prev3(i)];
            if (orient2d(x_[size_t(u)], y_[size_t(u)], x_[size_t(w)], y_[size_t(w)], px, py) < 0) {
                t = r.n[i];
                moved = true;
                break;
            }
        }
        ++rot;
        if (!moved) {
            for (int k = 0; k < 3; ++k)
                if (x_[size_t(r.v[k])] == px && y_[size_t(r.v[k])] == py) *duplicate = r.v[k];
            return t;
        }
        if (isGhost(t)) return t;
    }
    // Never reached on a Delaunay triangulation; a linear search keeps it safe.
    for (size_t i = 0; i < t_.size(); ++i)
        if (!t_[i].dead && !isGhost(int(i)) && inConflict(int(i), px, py)) return int(i);
    return start;
}

int Triangulation::newTri(int a, int b, int c)
{
    int t;
    if (!free_.empty()) {
        t = free_.back();
        free_.pop_back();
    } else {
        t = int(t_.size());
        t_.emplace_back();
    }
    Tri& r = t_[size_t(t)];
    r.v[0] = a; r.v[1] = b; r.v[2] = c;
    r.n[0] = r.n[1] = r.n[2] = -1;
    r.fixed = 0;
    r.dead = false;
    return t;
}

void Triangulation::setVertexTri(int t)
{
    for (int v : t_[size_t(t)].v)
        if (v >= 0) vtri_[size_t(v)] = t;
}

int Triangulation::edgeIndex(int t, int a, int b) const
{
    const Tri& r = t_[size_t(t)];
    for (int i = 0; i < 3; ++i) {
        const int u = r.v[next3(i)], w = r.v[prev3(i)];
        if ((u == a && w == b) || (u == b && w == a)) return i;
    }
    return -1;
}

void Triangulation::build(std::vector<double> x, std::vector<double> y)
{
    x_ = std::move(x);
    y_ = std::move(y);
    const int n = int(std::min(x_.size(), y_.size()));
    x_.resize(size_t(n));
    y_.resize(size_t(n));
    rep_.resize(size_t(n));
    orig_.resize(size_t(n));
    toNew_.resize(size_t(n));
    for (int i = 0; i < n; ++i) rep_[size_t(i)] = orig_[size_t(i)] = toNew_[size_t(i)] = i;
    vtri_.assign(size_t(n), -1);
    t_.clear();
    free_.clear();
    stamp_ = 0;
    last_ = -1;
    scaleTolerance_ = 0;
    constraints_.clear();
    edgeConstraint_.clear();
    onLines_.clear();
    if (n < 3) return;

    // Points no plane test can take (not finite, or so far out that the
    // determinants would overflow) stay out of the triangulation.
    auto usable = [&](int i) {
        return std::fabs(x_[size_t(i)]) <= 1e100 && std::fabs(y_[size_t(i)]) <= 1e100;
    };
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (!usable(i)) continue;
        ++m;
        minX = std::min(minX, x_[size_t(i)]); maxX = std::max(maxX, x_[size_t(i)]);
        minY = std::min(minY, y_[size_t(i)]); maxY = std::max(maxY, y_[size_t(i)]);
    }
    if (m < 3) return;
    // Rounding of a computed crossing grows with the coordinates' magnitude.
    scaleTolerance_ = std::ldexp(std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)}), -44);
    const double span = std::max(maxX - minX, maxY - minY);
    const double scale = span > 0 ? 65535.0 / span : 0;
    // Hilbert position in the high half, the vertex number in the low half:
    // one sort of plain integers, ties settled by the number.
    std::vector<uint64_t> keys;
    keys.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (!usable(i)) {
            keys.push_back((uint64_t(0xffffffffu) << 32) | uint32_t(i)); // after every curve position
            continue;
        }
        const auto cx = uint32_t(std::clamp((x_[size_t(i)] - minX) * scale, 0.0, 65535.0));
        const auto cy = uint32_t(std::clamp((y_[size_t(i)] - minY) * scale, 0.0, 65535.0));
        keys.push_back((hilbertKey(cx, cy) << 32) | uint32_t(i));
    }
    // the numbers were pushed in order: a stable sort of the positions settles ties by them
    radixSortHigh(keys);
    {
        std::vector<double> nx, ny;
        nx.reserve(size_t(n));
        ny.reserve(size_t(n));
        for (int k = 0; k < n; ++k) {
            const int old = int(keys[size_t(k)] & 0xffffffffu);
            nx.push_back(x_[size_t(old)]);
            ny.push_back(y_[size_t(old)]);
            orig_[size_t(k)] = old;
            toNew_[size_t(old)] = k;
        }
        x_.swap(nx);
        y_.swap(ny);
    }
    keys = {};

    // The first triangle: two distinct points and the first point off their line.
    const int a = 0;
    int bi = -1, ci = -1;
    for (int k = 1; k < m && bi < 0; ++k)
        if (x_[size_t(k)] != x_[size_t(a)] || y_[size_t(k)] != y_[size_t(a)]) bi = k;
    if (bi < 0) return;
    const int b = bi;
    for (int k = bi + 1; k < m && ci < 0; ++k)
        if (orient(a, b, k) != 0) ci = k;
    if (ci < 0) return; // all on one line: no triangles
    int c = ci;
    int bb = b;
    if (orient(a, bb, c) < 0) std::swap(bb, c);

    t_.reserve(size_t(n) * 2 + 8);
    adviseHugePages(t_.data(), t_.capacity() * sizeof(Tri));
    const int t0 = newTri(a, bb, c);
    int g[3];
    for (int i = 0; i < 3; ++i) {
        const int u = t_[size_t(t0)].v[next3(i)], w = t_[size_t(t0)].v[prev3(i)];
        g[i] = newTri(w, u, kGhost);
        t_[size_t(t0)].n[i] = g[i];
        t_[size_t(g[i])].n[2] = t0;
    }
    // Ghost i holds (w_i, u_i, G); its edge (u_i, G) meets the ghost whose w is u_i.
    for (int i = 0; i < 3; ++i) {
        const int gi = g[i];
        for (int j = 0; j < 3; ++j) {
            if (j == i) continue;
            const int gj = g[j];
            // (w_i, u_i, G): edge opposite w_i is (u_i, G); opposite u_i is (G, w_i).
            if (t_[size_t(gj)].v[0] == t_[size_t(gi)].v[1]) t_[size_t(gi)].n[0] = gj;
            if (t_[size_t(gj)].v[1] == t_[size_t(gi)].v[0]) t_[size_t(gi)].n[1] = gj;
        }
    }
    setVertexTri(t0);
    last_ = t0;
    startAt_.clear();

    for (int p = 0; p < m; ++p) {
        if (p == a || p == b || p == ci) continue;
        insertPoint(p);
    }
    for (size_t i = 0; i < t_.size(); ++i)
        if (!t_[i].dead) setVertexTri(int(i));
}

bool Triangulation::insertPoint(int p)
{
    const double px = x_[size_t(p)], py = y_[size_t(p)];
    int dup = -1;
    const int t = locate(px, py, last_, &dup);
    if (dup >= 0) {
        rep_[size_t(orig_[size_t(p)])] = orig_[size_t(dup)];
        return false;
    }
    ++stamp_;
    cavity_.clear();
    stack_.clear();
    boundary_.clear();
    stack_.push_back(t);
    t_[size_t(t)].mark = stamp_;
    while (!stack_.empty()) {
        const int c = stack_.back();
        stack_.pop_back();
        cavity_.push_back(c);
        for (int i = 0; i < 3; ++i) {
            const int nb = t_[size_t(c)].n[i];
            if (t_[size_t(nb)].mark == stamp_) continue;
            if (t_[size_t(nb)].mark != -stamp_ && inConflict(nb, px, py)) {
                t_[size_t(nb)].mark = stamp_;
                stack_.push_back(nb);
                continue;
            }
            t_[size_t(nb)].mark = -stamp_;
            const int u = t_[size_t(c)].v[next3(i)], w = t_[size_t(c)].v[prev3(i)];
            // the edge of nb that faces c: the slot that names c
            const Tri& o = t_[size_t(nb)];
            boundary_.push_back({u, w, nb, o.n[0] == c ? 0 : o.n[1] == c ? 1 : 2});
        }
    }
    for (int c : cavity_) {
        t_[size_t(c)].dead = true;
        free_.push_back(c);
    }
    int lastReal = -1;
    const size_t k = boundary_.size();
    for (BoundaryEdge& e : boundary_) {
        const int nt = newTri(e.u, e.w, p);
        t_[size_t(nt)].n[2] = e.out;
        t_[size_t(e.out)].n[e.outEdge] = nt;
        e.out = nt;   // from here on: the new triangle on that edge
        if (e.u >= 0 && e.w >= 0) lastReal = nt;
    }
    // The new triangles fan around p: the one on (u, w) meets the one on
    // (w, ·) across (w, p). A small cavity is joined by looking along the
    // fan, a large one through a table by vertex.
    if (k <= 24) {
        for (const BoundaryEdge& e : boundary_)
            for (const BoundaryEdge& f : boundary_)
                if (f.u == e.w) {
                    t_[size_t(e.out)].n[0] = f.out;
                    t_[size_t(f.out)].n[1] = e.out;
                    break;
                }
    } else {
        const int ghostSlot = int(x_.size());
        if (startAt_.size() < x_.size() + 1) startAt_.resize(x_.size() + 1, -1);
        for (const BoundaryEdge& e : boundary_) startAt_[size_t(e.u < 0 ? ghostSlot : e.u)] = e.out;
        for (const BoundaryEdge& e : boundary_) {
            const int s = startAt_[size_t(e.w < 0 ? ghostSlot : e.w)];
            t_[size_t(e.out)].n[0] = s;
            t_[size_t(s)].n[1] = e.out;
        }
    }
    if (lastReal >= 0) last_ = lastReal;
    return true;
}

int Triangulation::findEdge(int a, int b, int* edge) const
{
    if (a < 0 || a >= int(vtri_.size())) return -1;
    const int start = vtri_[size_t(a)];
    if (start < 0) return -1;
    int t = start;
    for (size_t guard = 0; guard < t_.size() + 1; ++guard) {
        const Tri& r = t_[size_t(t)];
        const int e = edgeIndex(t, a, b);
        if (e >= 0) {
            if (edge) *edge = e;
            return t;
        }
        int i = 0;
        while (r.v[i] != a) ++i;
        t = r.n[prev3(i)]; // across (a, v[i+1]): the next triangle about a
        if (t == start || t < 0) break;
    }
    return -1;
}

void Triangulation::flip(int t, int e)
{
    const int s = t_[size_t(t)].n[e];
    Tri& T = t_[size_t(t)];
    Tri& S = t_[size_t(s)];
    const int p = T.v[e], u = T.v[next3(e)], w = T.v[prev3(e)];
    const int f = edgeIndex(s, u, w);
    const int q = S.v[f];
    // Outer edges with their neighbours and marks.
    const int A = T.n[next3(e)], B = T.n[prev3(e)];                  // (w,p), (p,u)
    const bool fA = T.fixed & (1 << next3(e)), fB = T.fixed & (1 << prev3(e));
    const int iC = edgeIndex(s, u, q), iD = edgeIndex(s, q, w);
    const int C = S.n[iC], D = S.n[iD];                               // (u,q), (q,w)
    const bool fC = S.fixed & (1 << iC), fD = S.fixed & (1 << iD);
    // t = (p, u, q), s = (q, w, p)
    T.v[0] = p; T.v[1] = u; T.v[2] = q;
    T.n[0] = C; T.n[1] = s; T.n[2] = B;
    T.fixed = uint8_t((fC ? 1 : 0) | (fB ? 4 : 0));
    S.v[0] = q; S.v[1] = w; S.v[2] = p;
    S.n[0] = A; S.n[1] = t; S.n[2] = D;
    S.fixed = uint8_t((fA ? 1 : 0) | (fD ? 4 : 0));
    if (C >= 0) t_[size_t(C)].n[edgeIndex(C, u, q)] = t;
    if (A >= 0) t_[size_t(A)].n[edgeIndex(A, w, p)] = s;
    setVertexTri(t);
    setVertexTri(s);
}

int Triangulation::splitEdge(int t, int e, double px, double py)
{
    const int X = int(x_.size());
    x_.push_back(px);
    y_.push_back(py);
    rep_.push_back(X);
    orig_.push_back(X);
    toNew_.push_back(X);
    vtri_.push_back(-1);
    const int s = t_[size_t(t)].n[e];
    const Tri T = t_[size_t(t)];
    const Tri S = t_[size_t(s)];
    const int p = T.v[e], u = T.v[next3(e)], w = T.v[prev3(e)];
    const int f = edgeIndex(s, u, w);
    const int q = S.v[f];
    const bool wasFixed = T.fixed & (1 << e);
    const int A = T.n[next3(e)], B = T.n[prev3(e)];
    const bool fA = T.fixed & (1 << next3(e)), fB = T.fixed & (1 << prev3(e));
    const int iC = edgeIndex(s, u, q), iD = edgeIndex(s, q, w);
    const int C = S.n[iC], D = S.n[iD];
    const bool fC = S.fixed & (1 << iC), fD = S.fixed & (1 << iD);
    const int t1 = t, t3 = s;
    const int t2 = newTri(p, X, w), t4 = newTri(q, X, u);
    Tri& R1 = t_[size_t(t1)];
    R1.v[0] = p; R1.v[1] = u; R1.v[2] = X;
    R1.n[0] = t4; R1.n[1] = t2; R1.n[2] = B;
    R1.fixed = uint8_t((wasFixed ? 1 : 0) | (fB ? 4 : 0));
    Tri& R2 = t_[size_t(t2)];
    R2.n[0] = t3; R2.n[1] = A; R2.n[2] = t1;
    R2.fixed = uint8_t((wasFixed ? 1 : 0) | (fA ? 2 : 0));
    Tri& R3 = t_[size_t(t3)];
    R3.v[0] = q; R3.v[1] = w; R3.v[2] = X;
    R3.n[0] = t2; R3.n[1] = t4; R3.n[2] = D;
    R3.fixed = uint8_t((wasFixed ? 1 : 0) | (fD ? 4 : 0));
    Tri& R4 = t_[size_t(t4)];
    R4.n[0] = t1; R4.n[1] = C; R4.n[2] = t3;
    R4.fixed = uint8_t((wasFixed ? 1 : 0) | (fC ? 2 : 0));
    if (A >= 0) t_[size_t(A)].n[edgeIndex(A, w, p)] = t2;
    if (C >= 0) t_[size_t(C)].n[edgeIndex(C, u, q)] = t4;
    for (int r : {t1, t2, t3, t4}) setVertexTri(r);
    if (wasFixed) {
        const auto found = edgeConstraint_.find(edgeKey(u, w));
        if (found != edgeConstraint_.end()) {
            const int id = found->second;
            edgeConstraint_.erase(found);
            edgeConstraint_.emplace(edgeKey(u, X), id);
            edgeConstraint_.emplace(edgeKey(X, w), id);
        }
    }
    std::vector<std::pair<int, int>> edges{{p, u}, {w, p}, {u, q}, {q, w}};
    legalize(edges);
    return X;
}

void Triangulation::legalize(std::vector<std::pair<int, int>>& edges)
{
    size_t guard = 0;
    while (!edges.empty() && guard++ < 64 * t_.size() + 1024) {
        const auto [a, b] = edges.back();
        edges.pop_back();
        if (a < 0 || b < 0) continue;
        int e = -1;
        const int t = findEdge(a, b, &e);
        if (t < 0 || (t_[size_t(t)].fixed & (1 << e)) || isGhost(t)) continue;
        const int s = t_[size_t(t)].n[e];
        if (s < 0 || isGhost(s)) continue;
        const Tri& T = t_[size_t(t)];
        const int q = t_[size_t(s)].v[edgeIndex(s, a, b)];
        if (incircle(x_[size_t(T.v[0])], y_[size_t(T.v[0])], x_[size_t(T.v[1])], y_[size_t(T.v[1])],
                     x_[size_t(T.v[2])], y_[size_t(T.v[2])], x_[size_t(q)], y_[size_t(q)]) <= 0)
            continue;
        const int p = T.v[e];
        flip(t, e);
        edges.push_back({p, a});
        edges.push_back({p, b});
        edges.push_back({q, a});
        edges.push_back({q, b});
    }
}

bool Triangulation::insertConstraint(int a, int b, std::vector<SplitVertex>* splits)
{
    return insertConstraint(std::vector<int>{a, b}, splits);
}

bool Triangulation::insertConstraint(const std::vector<int>& chain, std::vector<SplitVertex>* splits)
{
    std::vector<int> v;
    for (const int c : chain) {
        if (c < 0 || c >= vertexCount()) return false;
        const int n = toNew_[size_t(rep_[size_t(c)])];
        if (vtri_[size_t(n)] < 0) return false;
        if (v.empty() || v.back() != n) v.push_back(n);
    }
    if (v.size() < 2 || v.front() == v.back()) return false;
    const int id = int(constraints_.size());
    constraints_.push_back({v.front(), v.back()});
    for (size_t i = 1; i + 1 < v.size(); ++i) joinLine(v[i], id);
    // The segment goes in piece by piece: a piece that meets a vertex or an
    // earlier constraint on the way is cut there, and its two halves go on
    // the stack (the near one on top), so a long breakline across many
    // others needs no deep recursion.
    std::vector<std::pair<int, int>> pieces;
    for (size_t i = v.size() - 1; i > 0; --i) pieces.push_back({v[i - 1], v[i]});
    size_t guard = 0;
    const size_t limit = 16 * (x_.size() + 16);
    while (!pieces.empty()) {
        if (++guard > limit) return false;
        const auto [u, w] = pieces.back();
        pieces.pop_back();
        if (u == w) continue;
        const int via = insertConstraintStep(u, w, id, splits);
        if (via == kFailed) return false;
        if (via == kDone) continue;
        pieces.push_back({via, w});
        pieces.push_back({u, via});
    }
    return true;
}

double Triangulation::snapTolerance() const { return std::max(snap_, scaleTolerance_); }

uint64_t Triangulation::edgeKey(int a, int b)
{
    return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
}

void Triangulation::fixEdge(int t, int u, int w, int id)
{
    const int e = edgeIndex(t, u, w);
    t_[size_t(t)].fixed |= uint8_t(1 << e);
    const int s = t_[size_t(t)].n[e];
    if (s >= 0) t_[size_t(s)].fixed |= uint8_t(1 << edgeIndex(s, u, w));
    // an edge two constraints share keeps the first: both lie on its line
    edgeConstraint_.emplace(edgeKey(u, w), id);
}

void Triangulation::rerouteConstraint(int t, int u, int w)
{
    const int e = edgeIndex(t, u, w);
    const int s = t_[size_t(t)].n[e];
    const int c = t_[size_t(t)].v[e];
    t_[size_t(t)].fixed &= uint8_t(~(1 << e));
    t_[size_t(s)].fixed &= uint8_t(~(1 << edgeIndex(s, u, w)));
    const auto found = edgeConstraint_.find(edgeKey(u, w));
    const int id = found != edgeConstraint_.end() ? found->second : -1;
    if (found != edgeConstraint_.end()) edgeConstraint_.erase(found);
    fixEdge(t, u, c, id);
    fixEdge(t, c, w, id);
    std::vector<std::pair<int, int>> edge{{u, w}};
    legalize(edge);
}

void Triangulation::joinLine(int v, int id)
{
    if (onLines_.size() <= size_t(v)) onLines_.resize(std::max(size_t(v) + 1, x_.size()));
    auto& lines = onLines_[size_t(v)];
    if (std::find(lines.begin(), lines.end(), id) == lines.end()) lines.push_back(id);
}

bool Triangulation::onLineOf(int v, int id) const
{
    if (size_t(v) >= onLines_.size() || onLines_[size_t(v)].empty()) return false;
    const int a0 = constraints_[size_t(id)][0], b0 = constraints_[size_t(id)][1];
    for (const int k : onLines_[size_t(v)]) {
        if (k == id) return true;
        if (orient(a0, b0, constraints_[size_t(k)][0]) == 0 && orient(a0, b0, constraints_[size_t(k)][1]) == 0)
            return true;
    }
    return false;
}

bool Triangulation::anyAround(int v, const std::function<bool(int)>& test) const
{
    const int start = vtri_[size_t(v)];
    int t = start;
    for (size_t guard = 0; start >= 0 && guard < t_.size() + 1; ++guard) {
        const Tri& r = t_[size_t(t)];
        for (const int c : r.v)
            if (c >= 0 && test(c)) return true;
        int i = 0;
        while (r.v[i] != v) ++i;
        t = r.n[prev3(i)];
        if (t == start || t < 0) break;
    }
    return false;
}

int Triangulation::insertConstraintStep(int a, int b, int id, std::vector<SplitVertex>* splits)
{
    int e = -1;
    int t = findEdge(a, b, &e);
    if (t >= 0) {
        fixEdge(t, a, b, id);
        return kDone;
    }
    const int a0 = constraints_[size_t(id)][0], b0 = constraints_[size_t(id)][1];
    const double ax = x_[size_t(a)], ay = y_[size_t(a)], bx = x_[size_t(b)], by = y_[size_t(b)];
    // A vertex exactly on the constraint is a vertex of it: the segment goes
    // through it. One beside it, however near, is not: a point a nanometre
    // off a breakline is no point of it. A piece that starts or ends at a
    // crossing (rounded, so a little off the line) still goes through the
    // points of the line as given, and through any point exactly on itself,
    // which it could not pass.
    const bool whole = a == a0 && b == b0;
    const double L2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    auto onIt = [&](int v, double o) {
        if (!(o == 0 || (!whole && orient(a0, b0, v) == 0) || onLineOf(v, id))) return false;
        const double along = (x_[size_t(v)] - ax) * (bx - ax) + (y_[size_t(v)] - ay) * (by - ay);
        return along > 0 && along < L2;
    };
    // The triangle about a through whose far side the segment leaves.
    const int start = vtri_[size_t(a)];
    t = start;
    int right = -1, left = -1, from = -1;
    for (size_t guard = 0; guard < t_.size() + 1; ++guard) {
        const Tri& r = t_[size_t(t)];
        int i = 0;
        while (r.v[i] != a) ++i;
        const int u = r.v[next3(i)], w = r.v[prev3(i)];
        if (u >= 0 && w >= 0) {
            const double ou = orient(a, u, b), ow = orient(a, w, b);
            if (onIt(u, ou)) return u;
            if (onIt(w, ow)) return w;
            if (ou > 0 && ow < 0) {
                right = u;
                left = w;
                from = t;
                break;
            }
        }
        t = r.n[prev3(i)];
        if (t == start) break;
    }
    if (from < 0) return kFailed;

    // Walk along the segment, gathering the edges it crosses.
    std::deque<std::pair<int, int>> crossing;
    t = from;
    for (size_t guard = 0; guard < t_.size() + 1; ++guard) {
        const int ei = edgeIndex(t, right, left);
        if (t_[size_t(t)].fixed & (1 << ei)) return crossConstraint(t, ei, right, left, a, b, id, splits);
        crossing.push_back({right, left});
        const int s = t_[size_t(t)].n[ei];
        if (isGhost(s)) return kFailed;
        const int z = t_[size_t(s)].v[edgeIndex(s, right, left)];
        if (z == b) break;
        const double oz = orient(a, b, z);
        if (onIt(z, oz)) return z;
        if (oz > 0) left = z;
        else right = z;
        t = s;
    }

    // Flip the crossed edges away; a flip needs a convex quadrilateral.
    std::vector<std::pair<int, int>> made;
    size_t guard = 0;
    const size_t limit = 64 * crossing.size() * crossing.size() + 1024;
    while (!crossing.empty()) {
        if (++guard > limit) return kFailed;
        const auto [u, w] = crossing.front();
        crossing.pop_front();
        int ce = -1;
        const int ct = findEdge(u, w, &ce);
        if (ct < 0) continue;
        const int s = t_[size_t(ct)].n[ce];
        const int p = t_[size_t(ct)].v[ce];
        const int q = t_[size_t(s)].v[edgeIndex(s, u, w)];
        const int uu = t_[size_t(ct)].v[next3(ce)], ww = t_[size_t(ct)].v[prev3(ce)];
        if (orient(p, uu, q) <= 0 || orient(q, ww, p) <= 0) {
            crossing.push_back({u, w});
            continue;
        }
        flip(ct, ce);
        const bool endsOff = p != a && p != b && q != a && q != b;
        const double op = orient(a, b, p), oq = orient(a, b, q);
        if (endsOff && ((op > 0 && oq < 0) || (op < 0 && oq > 0)))
            crossing.push_back({p, q});
        else
            made.push_back({p, q});
    }
    t = findEdge(a, b, &e);
    if (t < 0) return kFailed;
    fixEdge(t, a, b, id);
    legalize(made);
    return kDone;
}

int Triangulation::crossConstraint(int t, int ei, int right, int left, int a, int b, int id,
                                   std::vector<SplitVertex>* splits)
{
    // Both meet at the crossing of the two constraints as given (not of their
    // pieces, whose ends may be rounded crossings): a new vertex unless a
    // vertex lies within the tolerance of it: an end of the crossed piece, or
    // a corner beside it (a crossing kept from an earlier build), through
    // which the crossed constraint then goes. The fraction comes from exact
    // orientations, so it holds where the lines meet at a small angle, and
    // the point is worked in extended precision, so a crossing that a double
    // can hold (on a lattice of survey points) is that double.
    const auto X = [&](int v) { return (long double)x_[size_t(v)]; };
    const auto Y = [&](int v) { return (long double)y_[size_t(v)]; };
    const auto along = [&](int p0, int p1, int c, int d) {
        const long double oc = orient2dExact(x_[size_t(p0)], y_[size_t(p0)], x_[size_t(p1)], y_[size_t(p1)],
                                             x_[size_t(c)], y_[size_t(c)]);
        const long double od = orient2dExact(x_[size_t(p0)], y_[size_t(p0)], x_[size_t(p1)], y_[size_t(p1)],
                                             x_[size_t(d)], y_[size_t(d)]);
        return oc != od ? std::clamp(oc / (oc - od), 0.0L, 1.0L) : 0.5L;
    };
    int a0 = constraints_[size_t(id)][0], b0 = constraints_[size_t(id)][1];
    const auto found = edgeConstraint_.find(edgeKey(right, left));
    const int crossed = found != edgeConstraint_.end() ? found->second : -1;
    int c0 = right, d0 = left;
    if (crossed >= 0) {
        c0 = constraints_[size_t(crossed)][0];
        d0 = constraints_[size_t(crossed)][1];
    }
    // Lines as given that do not cross within the crossed one (one along the
    // other, met where a crossing left a piece a little beside them) meet
    // where the pieces do.
    const double oc = orient(a0, b0, c0), od = orient(a0, b0, d0);
    if (!((oc > 0 && od < 0) || (oc < 0 && od > 0))) {
        a0 = a;
        b0 = b;
        c0 = right;
        d0 = left;
    }
    const long double g = along(a0, b0, c0, d0);
    double px = double(X(c0) + g * (X(d0) - X(c0)));
    double py = double(Y(c0) + g * (Y(d0) - Y(c0)));
    const double tol = snapTolerance();
    const auto near = [&](int v) {
        const double dx = px - x_[size_t(v)], dy = py - y_[size_t(v)];
        return dx * dx + dy * dy <= tol * tol;
    };
    // the vertex at the crossing is a point of both lines from now on
    const auto meet = [&](int v) {
        joinLine(v, id);
        if (crossed >= 0) joinLine(v, crossed);
        return v;
    };
    if (near(right)) return meet(right);
    if (near(left)) return meet(left);
    const int s = t_[size_t(t)].n[ei];
    for (const int side : {t, s}) {
        const int c = t_[size_t(side)].v[edgeIndex(side, right, left)];
        if (c < 0 || !near(c)) continue;
        rerouteConstraint(side, right, left);
        return meet(c);
    }
    const int p = t_[size_t(t)].v[ei], q = t_[size_t(s)].v[edgeIndex(s, right, left)];
    const int first = t_[size_t(t)].v[next3(ei)], second = t_[size_t(t)].v[prev3(ei)];
    // Never a vertex within the tolerance of another: one a little further
    // off (beyond a sliver) cannot take the crossing here, and the
    // constraint is refused rather than given a second point in its place.
    // Such a vertex lies outside the two triangles, so the crossing lies
    // within the tolerance of one of their outer sides.
    const auto closeToSide = [&](int u, int w) {
        const double ux = x_[size_t(u)], uy = y_[size_t(u)], wx = x_[size_t(w)], wy = y_[size_t(w)];
        return std::fabs(orient2d(ux, uy, wx, wy, px, py)) <= tol * std::hypot(wx - ux, wy - uy);
    };
    if (closeToSide(p, first) || closeToSide(second, p) || closeToSide(first, q) || closeToSide(q, second))
        for (const int corner : {right, left, p, q})
            if (anyAround(corner, near)) return kFailed;
    // The new corner must leave the four triangles about it turning the
    // right way. Where a sliver lies along the crossed piece (a point a
    // unit in the last place beside it), the crossing rounded to doubles
    // may fall outside it: the corner then moves toward a far corner by as
    // little as does, still far within the tolerance.
    const auto fits = [&](double x, double y) {
        const auto turns = [&](int u, int w) {
            return orient2d(x_[size_t(u)], y_[size_t(u)], x_[size_t(w)], y_[size_t(w)], x, y);
        };
        return turns(p, first) > 0 && turns(second, p) > 0 && turns(first, q) > 0 && turns(q, second) > 0;
    };
    if (!fits(px, py)) {
        bool moved = false;
        for (double k = std::ldexp(1.0, -48); !moved && k <= std::ldexp(1.0, -24); k *= 2)
            for (const int toward : {p, q}) {
                const double mx = px + k * (x_[size_t(toward)] - px), my = py + k * (y_[size_t(toward)] - py);
                if (fits(mx, my) && std::hypot(mx - px, my - py) <= tol) {
                    px = mx;
                    py = my;
                    moved = true;
                    break;
                }
            }
        if (!moved) return kFailed;
    }
    const double f = std::hypot(px - x_[size_t(right)], py - y_[size_t(right)]) /
                     std::hypot(x_[size_t(left)] - x_[size_t(right)], y_[size_t(left)] - y_[size_t(right)]);
    const int v = splitEdge(t, ei, px, py);
    if (splits) splits->push_back({orig_[size_t(v)], orig_[size_t(right)], orig_[size_t(left)], f});
    return meet(v);
}

bool Triangulation::isConstrained(int a, int b) const
{
    if (a < 0 || b < 0 || a >= vertexCount() || b >= vertexCount()) return false;
    a = toNew_[size_t(a)];
    b = toNew_[size_t(b)];
    int e = -1;
    const int t = findEdge(a, b, &e);
    return t >= 0 && (t_[size_t(t)].fixed & (1 << e));
}

void Triangulation::forEachTriangle(const std::function<void(int, int, int)>& fn) const
{
    for (size_t i = 0; i < t_.size(); ++i)
        if (!t_[i].dead && !isGhost(int(i)))
            fn(orig_[size_t(t_[i].v[0])], orig_[size_t(t_[i].v[1])], orig_[size_t(t_[i].v[2])]);
}

int Triangulation::triangleCount() const
{
    int n = 0;
    for (size_t i = 0; i < t_.size(); ++i)
        if (!t_[i].dead && !isGhost(int(i))) ++n;
    return n;
}

} // namespace terrain
