/*
 * Makes stakes from the surveyed centreline points and hangs the section points on them.
 * TinhtoadochitietDLDiem puts each point on the route, then sorts the stakes, merges near ones and
 * marks the main points of curves. TinhdocaoTNDLDiem walks the finished list, projects nearby
 * points on each stake's left and right line, and may hand points of the previous stake over to
 * the current one. It works with chainage gaps between neighbours, so the stakes must already be
 * in order. Points that are used get Lay set in the caller's list and are skipped from then on.
 */
#include "survey_stakes.h"

#include "route/setup/point_on_route.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace route_setup {

namespace {

// Also marks the point as taken. The stored ds is how far the point lay from its place on the
// route; Loaibotdiemtimtrungtracngang later uses it to choose between near stakes.
TTD fromPoint(double x, double y, double Lt, TPDat& p)
{
    TTD st;
    st.x = x, st.y = y, st.Lt = Lt;
    st.h = p.h;
    st.setTen(p.C);
    st.setDs(PlaneDistance(x, y, p.x, p.y));
    st.CheckTD = true;
    p.Lay = true;
    return st;
}

bool finite2(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// A stake on a straight within e of a vertex between two straights stands on
// the vertex, its section line on the bisector.
bool snapToVertex(const AlineList& r, size_t* k, double* x, double* y, double* Lt, double e)
{
    const TAline& a = r[*k];
    if (!a.Cl)
        return false;
    // The vertex at the end of this straight; the next element must be a straight too, otherwise
    // the stake stays where it was projected.
    if (*k + 1 < r.size() && r[*k + 1].Cl && PlaneDistance(*x, *y, a.l().x2, a.l().y2) < e) {
        *x = a.l().x2, *y = a.l().y2, *Lt = a.Lt + a.Le;
        return true;
    }
    if (*k > 0 && r[*k - 1].Cl && PlaneDistance(*x, *y, a.l().x1, a.l().y1) < e) {
        // A vertex at the start is handed back as the end of the element before, so that both
        // cases give the same element, position and chainage for one vertex.
        --*k;
        const TAline& b = r[*k];
        *x = b.l().x2, *y = b.l().y2, *Lt = b.Lt + b.Le;
        return true;
    }
    return false;
}

} // namespace

StakeList TinhtoadochitietDLDiem(const AlineList& r, const StakeGeometry& g, SurveyPointList& td, double e)
{
    StakeList out;
    if (r.empty() || td.empty())
        return out;
    const TAline &first = r.front(), &last = r.back();
    const double sx = first.startX(), sy = first.startY(), ex = last.endX(), ey = last.endY();
    const PointPlacer placer(r);
    const PolylineRuns runs(r);
    // the vertices between two straights, each taking the points within e
    BoxIndex vertices;
    // The box number has to equal the element number, because the search below uses it as an index
    // into r; joints that do not count therefore get an empty box. The boxes are a trifle larger
    // than e so that rounding loses no point at exactly e, and the true distance is tested
    // afterwards.
    for (size_t j = 0; j + 1 < r.size(); ++j) {
        const double w = e * (1 + 1e-9);
        if (r[j].Cl && r[j + 1].Cl && e >= 0)
            vertices.add(r[j].l().x2 - w, r[j].l().y2 - w, r[j].l().x2 + w, r[j].l().y2 + w);
        else
            vertices.addEmpty();
    }
    vertices.build();
    std::vector<uint32_t> near;
    for (TPDat& p : td) {
        // Points already taken or without a finite position and height are left alone, as are
        // those farther than e from the route; their Lay does not change.
        if (p.Lay || !finite2(p.x, p.y) || !std::isfinite(p.h))
            continue;
        double Lt, Ds, fx, fy;
        size_t k = 0;
        if (placer.place(p.x, p.y, e, &Lt, &Ds, &fx, &fy, &k) && Ds <= e) {
            // Copied so that the point's own description can be set again after CompleteStake when
            // the stake sits on a vertex.
            const QString desc = p.C;
            const bool vertex = snapToVertex(r, &k, &fx, &fy, &Lt, e);
            TTD st = fromPoint(fx, fy, Lt, p);
            // The stake handed over is the last one made, in the order of the points and not of
            // chainage, since sorting comes after the loop.
            CompleteStake(r, k, g, st, out.empty() ? nullptr : &out.back(), &runs);
            if (vertex)
                st.setDesp(desc), st.setTen(desc);
            out.push_back(std::move(st));
            continue;
        }
        // beyond the ends of the route, or outside a bend between straights
        size_t kv = r.size();
        // A point outside a corner has no perpendicular foot on either straight, so it is tied to
        // the vertex itself. r.size() in kv means that no vertex is within e.
        vertices.candidates(p.x, p.y, near);
        for (const uint32_t j : near)
            if (PlaneDistance(p.x, p.y, r[j].l().x2, r[j].l().y2) <= e) {
                kv = j;
                break;
            }
        if (kv < r.size()) {
            TTD st = fromPoint(r[kv].l().x2, r[kv].l().y2, r[kv].Lt + r[kv].Le, p);
            CompleteStake(r, kv, g, st, nullptr, &runs);
            st.setDesp(p.C), st.setTen(p.C);
            out.push_back(std::move(st));
        } else if (PlaneDistance(p.x, p.y, sx, sy) <= e) {
            // Last resort, start before end: the point lies past an end of the route but within e
            // of it, and the stake takes the end's position and chainage.
            TTD st = fromPoint(sx, sy, first.Lt, p);
            CompleteStake(r, 0, g, st, nullptr, &runs);
            out.push_back(std::move(st));
        } else if (PlaneDistance(p.x, p.y, ex, ey) <= e) {
            TTD st = fromPoint(ex, ey, last.Lt + last.Le, p);
            CompleteStake(r, r.size() - 1, g, st, nullptr, &runs);
            out.push_back(std::move(st));
        }
    }
    // Sorting must come first: the merge compares neighbours in the list and CheckYTC searches it
    // by chainage. Merging before marking keeps a flagged stake from being dropped.
    Sapxeplytrinh(out);
    Loaibotdiemtimtrungtracngang(out, e);
    CheckYTC(out, r, e);
    return out;
}

void Loaibotdiemtimtrungtracngang(StakeList& stakes, double e)
{
    // near stakes are near in chainage too: one sweep over the sorted list
    StakeList kept;
    kept.reserve(stakes.size());
    for (TTD& st : stakes) {
        // Of two near stakes the one whose point lay closer to the route stays, the earlier one on
        // a tie. The next stake is measured from the survivor: with e = 0.5 on a straight, stakes
        // at 10.0, 10.4 and 10.8 with ds 0.3, 0.1 and 0.2 leave only 10.4.
        if (!kept.empty() && PlaneDistance(kept.back().x, kept.back().y, st.x, st.y) <= e) {
            if (st.ds() < kept.back().ds())
                kept.back() = std::move(st);
            continue;
        }
        kept.push_back(std::move(st));
    }
    stakes = std::move(kept);
}

// Creates no stakes: a main point with no stake near enough simply stays unmarked. The list must
// be sorted by chainage.
void CheckYTC(StakeList& stakes, const AlineList& route, double e)
{
    if (stakes.empty())
        return;
    const auto flag = [&](const TAline& el, double L, double x, double y, double tol, MainPoint f) {
        // The chainage range only narrows the search, with 1 to spare on both sides; the distance
        // in plan decides.
        auto it = std::lower_bound(stakes.begin(), stakes.end(), L - tol - 1,
                                   [](const TTD& s, double v) { return s.Lt < v; });
        TTD* best = nullptr;
        double bestD = tol;
        for (; it != stakes.end() && it->Lt <= L + tol + 1; ++it) {
            const double d = PlaneDistance(it->x, it->y, x, y);
            // bestD starts at the tolerance, so this both enforces it and finds the nearest stake;
            // on equal distances the later one wins.
            if (d <= bestD)
                best = &*it, bestD = d;
        }
        if (!best)
            return;
        Mark(*best, f);
        best->setDi(el.Di());
        StakeCurve& c = best->editCurve();
        c.Xd = el.Xd(), c.Yd = el.Yd();
        c.BK = el.BK(), c.Ln = el.Ln(), c.GocA = el.GocA(), c.GocB = el.GocB();
    };
    for (size_t k = 0; k < route.size(); ++k) {
        const TAline& el = route[k];
        // An element without an apex has no curve data to pass on.
        if (el.Xd() == kUnset)
            continue;
        if (el.CAc) {
            // The ends follow e but never go below 0.02, the middle is fixed at 0.02, and the
            // outer ends of the CPl elements allow at least 0.5. With e = 0.1 that is 0.1, 0.02
            // and 0.5.
            flag(el, el.Lt, el.AC().xb, el.AC().yb, std::max(e, 0.02), MainPoint::TD);
            flag(el, el.Lt + el.Le / 2, el.AC().xm, el.AC().ym, 0.02, MainPoint::PG);
            flag(el, el.Lt + el.Le, el.AC().xe, el.AC().ye, std::max(e, 0.02), MainPoint::TC);
        } else if (el.CPl) {
            // Which end counts depends on the side of the arc: before it the start of the element
            // is ND, after it the end is NC. The joints with the arc are already marked as TD and
            // TC by the arc itself.
            if (k + 1 < route.size() && route[k + 1].CAc)
                flag(el, el.Lt, el.Pl().xnd, el.Pl().ynd, std::max(e, 0.5), MainPoint::ND);
            if (k > 0 && route[k - 1].CAc)
                flag(el, el.Lt + el.Le, el.Pl().xnc, el.Pl().ync, std::max(e, 0.5), MainPoint::NC);
        }
    }
}

// Half the width of the strip in which a stake collects section points. If both gaps exceed 2 *
// DCXTN the full DCXTN applies; otherwise half the smaller gap less 0.1, so that neighbouring
// strips do not meet. With DCXTN = 5 and gaps of 8 and 20 the result is 8 / 2 - 0.1 = 3.9. An end
// stake has one gap to consider.
double SectionWindow(const StakeList& stakes, size_t i, double DCXTN)
{
    double smallest = -1;
    bool allWide = true;
    const auto gap = [&](double g) {
        if (!(g > 2 * DCXTN))
            allWide = false;
        smallest = smallest < 0 ? g : std::min(smallest, g);
    };
    if (i > 0)
        gap(stakes[i].Lt - stakes[i - 1].Lt);
    if (i + 1 < stakes.size())
        gap(stakes[i + 1].Lt - stakes[i].Lt);
    return allWide ? DCXTN : smallest / 2 - 0.1;
}

// SectionWindow measures along the centreline, but in a bend the section lines draw together on
// the inner side. This measures the room at the foot (fx, fy) itself, against the points at the
// same offset on the neighbours' lines. With w = 5 and a neighbour 6 away, 2 * 5 > 6 and the
// window shrinks to 6 / 2 - 0.01 = 2.99.
double GetDs(const StakeList& stakes, size_t i, bool left, double fx, double fy, double w)
{
    const TTD& s = stakes[i];
    const double r = PlaneDistance(s.x, s.y, fx, fy);
    double smallest = -1;
    bool near = false;
    const auto at = [&](const TTD& n) {
        const double A = left ? Azimuth(n.x, n.y, n.Xct(), n.Yct()) : Azimuth(n.x, n.y, n.Xcp(), n.Ycp());
        const double D = PlaneDistance(fx, fy, n.x + r * std::cos(A), n.y + r * std::sin(A));
        if (2 * w > D)
            near = true;
        smallest = smallest < 0 ? D : std::min(smallest, D);
    };
    if (i > 0)
        at(stakes[i - 1]);
    if (i + 1 < stakes.size())
        at(stakes[i + 1]);
    return near ? smallest / 2 - 0.01 : w;
}

namespace {

// Lets one piece of code serve both sides. The pointers lead into the stake's own section arrays,
// so a SideRef must not outlive the stake or a move of it; ex and ey are copies of the end of that
// side's line.
struct SideRef {
    std::vector<double>*x, *y, *s, *h, *xd, *yd, *ds;
    QStringList* c;
    double ex, ey;
};
// Filled by position: seven members share one type, so a swapped pair would compile without
// complaint.
SideRef leftOf(TTD& t) { return {&t.sec().xt, &t.sec().yt, &t.sec().st, &t.sec().ht, &t.sec().xdot, &t.sec().ydot, &t.sec().dst, &t.sec().ct, t.Xct(), t.Yct()}; }
SideRef rightOf(TTD& t) { return {&t.sec().xp, &t.sec().yp, &t.sec().sp, &t.sec().hp, &t.sec().xdop, &t.sec().ydop, &t.sec().dsp, &t.sec().cp, t.Xcp(), t.Ycp()}; }

// One entry goes into each array, which keeps them parallel by index. `ds` gets none here and may
// be shorter, so erase tests every length before removing.
void append(SideRef& s, double fx, double fy, double off, double h, const QString& c, double px, double py)
{
    s.x->push_back(fx), s.y->push_back(fy), s.s->push_back(off), s.h->push_back(h);
    s.c->append(c);
    s.xd->push_back(px), s.yd->push_back(py);
}

void erase(SideRef& s, size_t k)
{
    for (std::vector<double>* v : {s.x, s.y, s.s, s.h, s.xd, s.yd, s.ds})
        if (k < v->size())
            v->erase(v->begin() + long(k));
    if (qsizetype(k) < s.c->size())
        s.c->removeAt(qsizetype(k));
}

// Sorts an index by offset and then carries the other arrays along: offsets 7, 3, 5 give the order
// 1, 2, 0. Equal offsets keep their order of arrival. An array of another length cannot be matched
// by index and stays as it is.
void sortSide(SideRef s)
{
    const size_t n = s.s->size();
    std::vector<size_t> ord(n);
    for (size_t k = 0; k < n; ++k)
        ord[k] = k;
    std::stable_sort(ord.begin(), ord.end(), [&](size_t a, size_t b) { return (*s.s)[a] < (*s.s)[b]; });
    const auto apply = [&](std::vector<double>* v) {
        if (v->size() != n)
            return;
        std::vector<double> o(n);
        for (size_t k = 0; k < n; ++k)
            o[k] = (*v)[ord[k]];
        *v = std::move(o);
    };
    for (std::vector<double>* v : {s.x, s.y, s.s, s.h, s.xd, s.yd})
        apply(v);
    if (s.c->size() == qsizetype(n)) {
        QStringList o;
        for (size_t k = 0; k < n; ++k)
            o << (*s.c)[qsizetype(ord[k])];
        *s.c = o;
    }
}

// Where the lines through (ax, ay)-(bx, by) and (cx, cy)-(dx, dy) meet;
// false when they are parallel.
bool lineCrossing(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy, double* X,
                  double* Y)
{
    const double r1 = bx - ax, s1 = by - ay, r2 = dx - cx, s2 = dy - cy;
    const double den = r1 * s2 - s1 * r2;
    // The limit scales with the products, so the test does not depend on the length of the lines;
    // the tiny addend keeps it true when both products are 0. The crossing may lie beyond the
    // given end points, as t is not limited.
    if (std::fabs(den) < 1e-12 * (std::fabs(r1 * s2) + std::fabs(s1 * r2) + 1e-300))
        return false;
    const double t = ((cx - ax) * s2 - (cy - ay) * r2) / den;
    *X = ax + t * r1, *Y = ay + t * s1;
    return true;
}

// Points of a list by position, in cells of the section reach.
class PointGrid {
public:
    // With a cell no smaller than the search radius, everything within that radius lies in the 3 ×
    // 3 cells around a position. The grid stores list indices, so the list must not be reordered
    // while it is in use.
    PointGrid(const SurveyPointList& pts, double cell) : cell_(std::max(cell, 1.0))
    {
        for (size_t k = 0; k < pts.size(); ++k)
            if (finite2(pts[k].x, pts[k].y) && std::isfinite(pts[k].h))
                cells_[key(cellOf(pts[k].x), cellOf(pts[k].y))].push_back(int(k));
    }
    // The points of the 3 × 3 cells around (x, y), in list order.
    void near(double x, double y, std::vector<int>& out) const
    {
        out.clear();
        if (!finite2(x, y))
            return;
        const std::int64_t cx = cellOf(x), cy = cellOf(y);
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i)
            for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
                auto it = cells_.find(key(i, j));
                if (it != cells_.end())
                    out.insert(out.end(), it->second.begin(), it->second.end());
            }
        // Restores list order, so the result does not depend on how the cells were visited.
        std::sort(out.begin(), out.end());
    }

private:
    // Clamped before the cast, because converting a double outside the integer's range is
    // undefined.
    std::int64_t cellOf(double v) const { return std::int64_t(std::floor(std::clamp(v / cell_, -1e15, 1e15))); }
    static std::uint64_t key(std::int64_t a, std::int64_t b)
    {
        // Two cells could share a key; that would only add candidates, which the caller's distance
        // test drops.
        return (std::uint64_t(a) * 0x9E3779B97F4A7C15ULL) ^ std::uint64_t(b);
    }
    double cell_;
    std::unordered_map<std::uint64_t, std::vector<int>> cells_;
};

// Moves the points of one side of `prev` that lie nearer to `cur`'s line
// of that side (within g / 2) to `cur`.
void moveSide(TTD& prev, TTD& cur, bool left, double g)
{
    SideRef p = left ? leftOf(prev) : rightOf(prev);
    SideRef c = left ? leftOf(cur) : rightOf(cur);
    for (size_t k = 0; k < p.s->size();) {
        // Without a surveyed position an entry cannot be projected again, so it stays with prev.
        if (k >= p.xd->size() || k >= p.x->size()) {
            ++k;
            continue;
        }
        const double px = (*p.xd)[k], py = (*p.yd)[k];
        double fx, fy;
        // The surveyed position is projected, not the old foot on prev's line. A point 4 from its
        // old foot and 3 from the new one moves; at equal distances it stays.
        if (DiemgiaocatVuonggoc(px, py, cur.x, cur.y, c.ex, c.ey, &fx, &fy, g / 2)) {
            const double was = PlaneDistance(px, py, (*p.x)[k], (*p.y)[k]);
            if (PlaneDistance(px, py, fx, fy) < was) {
                append(c, fx, fy, PlaneDistance(cur.x, cur.y, fx, fy), (*p.h)[k],
                       qsizetype(k) < p.c->size() ? (*p.c)[qsizetype(k)] : QString(), px, py);
                cur.CheckTN = true;
                erase(p, k);
                // No step forward here: after the erase the next entry sits at the same k.
                continue;
            }
        }
        ++k;
    }
}

} // namespace

void SapXepTN(TTD& st)
{
    sortSide(leftOf(st));
    sortSide(rightOf(st));
}

void TinhdocaoTNDLDiem(StakeList& stakes, SurveyPointList& tn, const SectionPointOptions& o)
{
    if (tn.empty() || stakes.size() < 2)
        return;
    // The cell is the reach, which is what makes the 3 × 3 search in `near` complete.
    const PointGrid grid(tn, o.reach);
    std::vector<int> near;
    for (size_t i = 0; i < stakes.size(); ++i) {
        TTD& st = stakes[i];
        const double s = SectionWindow(stakes, i, o.DCXTN);
        grid.near(st.x, st.y, near);
        for (int k : near) {
            TPDat& p = tn[size_t(k)];
            // Written as a negated "less than", so that a distance that is not a number is
            // rejected too.
            if (p.Lay || !(PlaneDistance(st.x, st.y, p.x, p.y) < o.reach))
                continue;
            for (const bool left : {true, false}) {
                SideRef side = left ? leftOf(st) : rightOf(st);
                double fx, fy;
                // Two tests in turn: the strip from the chainage gaps decides whether there is a
                // foot at all, then GetDs tightens it for the room at that foot.
                if (!DiemgiaocatVuonggoc(p.x, p.y, st.x, st.y, side.ex, side.ey, &fx, &fy, s))
                    continue;
                const double w = GetDs(stakes, i, left, fx, fy, s);
                if (!(PlaneDistance(p.x, p.y, fx, fy) < w))
                    continue;
                const double off = PlaneDistance(st.x, st.y, fx, fy);
                // A point no farther than DCXTD from the stake and of exactly its height is passed
                // over and stays free for other stakes.
                if (p.h == st.h && !(off > o.DCXTD))
                    continue;
                append(side, fx, fy, off, p.h, p.C, p.x, p.y);
                // Later stakes skip the point from here on. The other side of this stake is still
                // tried, as Lay is tested before the loop over the sides.
                p.Lay = true;
                st.CheckTN = true;
            }
        }
        // Runs once this stake has its own points. prev was sorted in its own turn, and removing
        // entries does not disturb that order.
        if (i > 0) {
            TTD& prev = stakes[i - 1];
            const double g = st.Lt - prev.Lt;
            double cL = 0, cR = 0;
            const double bk = st.curve().BK;
            // Both stakes are in a curve of equal BK that is tight for the section width, so their
            // lines may cross within the sections.
            if (prev.CheckTN && bk > 0 && bk == prev.curve().BK && o.largestHalfWidth + g > bk) {
                double X, Y;
                if (!prev.sec().st.empty() && lineCrossing(prev.x, prev.y, prev.Xct(), prev.Yct(), st.x, st.y, st.Xct(), st.Yct(), &X, &Y)) {
                    cL = PlaneDistance(X, Y, st.x, st.y);
                    // A crossing beyond reach does not count: with the farthest point at 30 and g
                    // = 10, one at 45 is dropped and one at 38 kept. cL and cR act only as
                    // switches below, and either of them opens the move for both sides.
                    if (*std::max_element(prev.sec().st.begin(), prev.sec().st.end()) + g < cL)
                        cL = 0;
                }
                if (!prev.sec().sp.empty() && lineCrossing(prev.x, prev.y, prev.Xcp(), prev.Ycp(), st.x, st.y, st.Xcp(), st.Ycp(), &X, &Y)) {
                    cR = PlaneDistance(X, Y, st.x, st.y);
                    if (*std::max_element(prev.sec().sp.begin(), prev.sec().sp.end()) + g < cR)
                        cR = 0;
                }
            }
            // each side by itself: a side without points has nothing to move
            if ((g <= o.DCXTN || cL > 0 || cR > 0) && prev.CheckTN) {
                if (!prev.sec().st.empty())
                    moveSide(prev, st, true, g);
                if (!prev.sec().sp.empty())
                    moveSide(prev, st, false, g);
            }
        }
        // Last, because points are appended in the order they are found and those taken from prev
        // come after them.
        SapXepTN(st);
    }
}

} // namespace route_setup
