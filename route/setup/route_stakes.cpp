#include "route_stakes.h"

#include "route/setup/alignment_build.h"

#include "route/alignment/route_geometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace route_setup {

namespace {
// The chainages compared to find an element, every finder's together.
std::atomic<uint64_t> comparedChainages{0};
} // namespace

uint64_t ElementFinder::chainagesCompared() { return comparedChainages.load(std::memory_order_relaxed); }

bool CheckTrung(const StakeList& stakes, double L)
{
    for (const TTD& t : stakes)
        if (std::fabs(t.Lt - L) < 1e-5)
            return false;
    return true;
}

void Sapxeplytrinh(StakeList& stakes)
{
    std::stable_sort(stakes.begin(), stakes.end(), [](const TTD& a, const TTD& b) { return a.Lt < b.Lt; });
}

namespace {

bool rightTurnArc(const TAline& e)
{
    if (e.GocB() > kPi)
        return true;
    if (e.GocB() < kPi)
        return false;
    return DieukienR(e.AC().xb, e.AC().yb, e.AC().xm, e.AC().ym, e.AC().Xtam, e.AC().Ytam) == QLatin1String("P");
}

bool isEntry(const AlineList& r, size_t k)
{
    return r[k].CPl && k + 1 < r.size() && r[k + 1].CAc && r[k].Xd() != kUnset && r[k].BK() > 0 && r[k].Ln() > 0;
}
bool isExit(const AlineList& r, size_t k)
{
    return r[k].CPl && k > 0 && r[k - 1].CAc && r[k].Xd() != kUnset && r[k].BK() > 0 && r[k].Ln() > 0;
}

// The segment end of the walk along a polyline: segment i ends at run + len,
// the last one a little further, to take what rounding left beyond the
// summed length.
double segmentEnd(double run, double len, bool last) { return run + len + (last ? 1e-6 : 0); }

// Along a stored polyline from its start chainage: the first segment whose
// end is at or beyond s; `ends` (the walk's segment ends, when given) finds
// it by a search in place of the walk.
bool alongPolyline(const TPline& p, double Lnd, double s, double* x, double* y, double* heading,
                   const std::vector<double>* ends = nullptr)
{
    const size_t n = std::min(p.x.size(), p.y.size());
    if (n < 2 || s < Lnd - 1e-9)
        return false;
    const auto at = [&](size_t i, double run) {
        const double len = PlaneDistance(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]);
        const double a = Azimuth(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]);
        const double u = std::min(std::max(s - run, 0.0), len);
        *x = p.x[i - 1] + u * std::cos(a);
        *y = p.y[i - 1] + u * std::sin(a);
        *heading = a;
        return true;
    };
    if (ends && ends->size() < n) {
        // the ends grow, as no length is negative
        if (std::isnan(s))
            return false;
        const auto it = std::lower_bound(ends->begin(), ends->end(), s);
        if (it == ends->end())
            return false;
        const size_t i = size_t(it - ends->begin()) + 1;
        return at(i, i == 1 ? Lnd : (*ends)[i - 2]);
    }
    double run = Lnd;
    for (size_t i = 1; i < n; ++i) {
        const double len = PlaneDistance(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]);
        if (s <= segmentEnd(run, len, i + 1 == n))
            return at(i, run);
        run += len;
    }
    return false;
}

// The exact clothoid of a transition: the point at distance l from its
// outer end and the route's heading there.
void entryPoint(const TAline& e, double s, double* x, double* y, double* heading)
{
    const double l = s - e.Lt;
    const double a = Azimuth(e.Pl().xnd, e.Pl().ynd, e.Xd(), e.Yd());
    const bool right = e.GocB() > kPi;
    const auto c = route_alignment::ClothoidXY(l, (long double)e.BK() * e.Ln());
    const double b = Norm2Pi(a + (right ? kPi / 2 : -kPi / 2));
    *x = e.Pl().xnd + double(c.x) * std::cos(a) + double(c.y) * std::cos(b);
    *y = e.Pl().ynd + double(c.x) * std::sin(a) + double(c.y) * std::sin(b);
    const double tau = l * l / (2 * e.BK() * e.Ln());
    *heading = Norm2Pi(a + (right ? tau : -tau));
}

void exitPoint(const TAline& e, double s, double* x, double* y, double* heading)
{
    const double l = e.Lt + e.Le - s;
    const double a = Azimuth(e.Xd(), e.Yd(), e.Pl().xnc, e.Pl().ync);
    const double T = PlaneDistance(e.Xd(), e.Yd(), e.Pl().xnc, e.Pl().ync);
    const bool right = e.GocB() > kPi;
    const auto c = route_alignment::ClothoidXY(l, (long double)e.BK() * e.Ln());
    const double b = Norm2Pi(a + (right ? kPi / 2 : -kPi / 2));
    *x = e.Xd() + (T - double(c.x)) * std::cos(a) + double(c.y) * std::cos(b);
    *y = e.Yd() + (T - double(c.x)) * std::sin(a) + double(c.y) * std::sin(b);
    const double tau = l * l / (2 * e.BK() * e.Ln());
    *heading = Norm2Pi(a + (right ? -tau : tau));
}

bool pointOnElement(const AlineList& r, size_t k, double s, double* x, double* y, double* heading,
                    const PolylineRuns* runs = nullptr)
{
    const TAline& e = r[k];
    if (e.Cl) {
        const double a = Azimuth(e.l().x1, e.l().y1, e.l().x2, e.l().y2);
        *x = e.l().x1 + (s - e.Lt) * std::cos(a);
        *y = e.l().y1 + (s - e.Lt) * std::sin(a);
        *heading = a;
        return true;
    }
    if (e.CAc) {
        if (e.AC().r <= 0)
            return false;
        const bool right = DieukienR(e.AC().xb, e.AC().yb, e.AC().xm, e.AC().ym, e.AC().Xtam, e.AC().Ytam) == QLatin1String("P");
        const double th = (s - e.Lt) / e.AC().r;
        const double phi = Norm2Pi(Azimuth(e.AC().Xtam, e.AC().Ytam, e.AC().xb, e.AC().yb) + (right ? th : -th));
        *x = e.AC().Xtam + e.AC().r * std::cos(phi);
        *y = e.AC().Ytam + e.AC().r * std::sin(phi);
        *heading = Norm2Pi(phi + (right ? kPi / 2 : -kPi / 2));
        return true;
    }
    if (isEntry(r, k) && k + 2 < r.size()) {
        entryPoint(e, s, x, y, heading);
        return true;
    }
    if (isExit(r, k)) {
        exitPoint(e, s, x, y, heading);
        return true;
    }
    return alongPolyline(e.Pl(), e.Lt, s, x, y, heading, runs ? runs->of(k) : nullptr);
}

// The heading a stake's section line is laid out square to.
void sides(double* laid, double heading) { *laid = heading; }

// Edge directions given: e left, e + π right.
void sidesLeftAt(double* laid, double eLeft) { sides(laid, eLeft + kPi / 2); }

// A stake on the vertex between two straights: its section line on the
// bisector of the vertex angle (a bend of nothing keeps it square).
void atVertex(const TTD& st, double bx, double by, double fx, double fy, double heading, double* laid)
{
    const double a1 = Azimuth(st.x, st.y, bx, by), a2 = Azimuth(st.x, st.y, fx, fy);
    const double f = Norm2Pi(a2 - a1);
    const double gIn = f > kPi ? kTwoPi - f : f;
    if (std::fabs(f - kPi) < 1e-9) {
        sides(laid, heading);
    } else if (f < kPi) {
        sidesLeftAt(laid, a1 + gIn / 2);
    } else {
        sidesLeftAt(laid, a2 + gIn / 2 + kPi);
    }
}

void copyCurve(const TAline& e, StakeCurve& c)
{
    c.Xd = e.Xd(), c.Yd = e.Yd();
    c.BK = e.BK(), c.Ln = e.Ln(), c.GocA = e.GocA(), c.GocB = e.GocB();
}

TTD newStake(double x, double y, double Lt)
{
    TTD t;
    t.x = x, t.y = y, t.Lt = Lt;
    return t;
}

// The heading the stake's section line is laid out square to in `laid`,
// and its curve values in `cv`.
void completeStake(const AlineList& r, size_t k, TTD& st, StakeCurve& cv, double* laid, const PolylineRuns* runs)
{
    const TAline& e = r[k];
    cv.Xd = e.Xd(), cv.Yd = e.Yd();
    if (e.Cl) {
        const double a = Azimuth(e.l().x1, e.l().y1, e.l().x2, e.l().y2);
        const double Dv = PlaneDistance(st.x, st.y, e.l().x2, e.l().y2);
        if (Dv < 0.0051 && k + 1 < r.size() && r[k + 1].Cl) {
            atVertex(st, e.l().x1, e.l().y1, r[k + 1].l().x2, r[k + 1].l().y2, a, laid);
            if (!e.Di().isEmpty()) {
                st.setDi(e.Di()), st.setTen(e.Di()), st.PG = true;
            }
            cv.BK = 0, cv.GocA = e.GocA(), cv.GocB = e.GocB();
        } else {
            sides(laid, a);
        }
        return;
    }
    if (e.CAc) {
        copyCurve(e, cv);
        cv.Xtd = e.AC().xb, cv.Ytd = e.AC().yb, cv.Xtc = e.AC().xe, cv.Ytc = e.AC().ye;
        cv.Xtam = e.AC().Xtam, cv.Ytam = e.AC().Ytam;
        cv.Ltd = e.Lt, cv.Ltc = e.Lt + e.Le;
        const double c = Azimuth(st.x, st.y, e.AC().Xtam, e.AC().Ytam);
        // a left turn has its centre on the left
        sidesLeftAt(laid, rightTurnArc(e) ? c + kPi : c);
        return;
    }
    copyCurve(e, cv);
    double x, y, h;
    if (isExit(r, k)) {
        cv.xnc = e.Pl().xnc, cv.ync = e.Pl().ync, cv.Lnc = e.Lt + e.Le, cv.Lnd = e.Lt;
        exitPoint(e, st.Lt, &x, &y, &h);
    } else if (isEntry(r, k) && k + 2 < r.size()) {
        cv.xnd = e.Pl().xnd, cv.ynd = e.Pl().ynd, cv.Lnd = e.Lt;
        entryPoint(e, st.Lt, &x, &y, &h);
    } else if (!alongPolyline(e.Pl(), e.Lt, st.Lt, &x, &y, &h, runs ? runs->of(k) : nullptr)) {
        h = Azimuth(e.Pl().xnd, e.Pl().ynd, e.Pl().xnc, e.Pl().ync);
    }
    sides(laid, h);
}

} // namespace

void CompleteStake(const AlineList& r, size_t k, const StakeGeometry& g, TTD& st, const TTD* like,
                   const PolylineRuns* runs)
{
    StakeCurve cv = st.curve();
    double laid = 0;
    completeStake(r, k, st, cv, &laid, runs);
    st.layOutSection(cv, laid, g.wL, g.wR, g.wN, like);
}

ElementFinder::ElementFinder(const AlineList& route) : n_(route.size())
{
    // the ranges as the scan compares them
    const auto lo = [&](size_t e) { return route[e].Lt - 1e-9; };
    const auto hi = [&](size_t e) { return route[e].Lt + route[e].Le + 1e-9; };
    // an element holds a chainage only when both ends are numbers in order
    const auto holds = [&](size_t e) { return lo(e) <= hi(e); };
    ends_.reserve(2 * n_);
    for (size_t e = 0; e < n_; ++e)
        if (holds(e))
            ends_.push_back(lo(e)), ends_.push_back(hi(e));
    std::sort(ends_.begin(), ends_.end());
    ends_.erase(std::unique(ends_.begin(), ends_.end()), ends_.end());
    if (ends_.empty() || n_ >= kNone)
        return;
    const size_t pieces = 2 * ends_.size() - 1;
    element_.assign(pieces, kNone);
    // each element, in list order, takes the pieces of its range that no
    // earlier element took; `next` skips the pieces already taken
    std::vector<uint32_t> next(pieces + 1);
    for (size_t p = 0; p <= pieces; ++p)
        next[p] = uint32_t(p);
    const auto free = [&](size_t p) {
        size_t r = p;
        while (next[r] != r)
            r = next[r];
        while (next[p] != r) {
            const size_t q = next[p];
            next[p] = uint32_t(r);
            p = q;
        }
        return r;
    };
    const auto at = [&](double v) { return size_t(std::lower_bound(ends_.begin(), ends_.end(), v) - ends_.begin()); };
    for (size_t e = 0; e < n_; ++e) {
        if (!holds(e))
            continue;
        const size_t last = 2 * at(hi(e));
        for (size_t p = free(2 * at(lo(e))); p <= last; p = free(p)) {
            element_[p] = uint32_t(e);
            next[p] = uint32_t(p + 1);
        }
    }
}

size_t ElementFinder::find(double s) const
{
    if (element_.empty() || std::isnan(s))
        return n_;
    uint64_t compared = 0;
    const size_t i = size_t(std::lower_bound(ends_.begin(), ends_.end(), s, [&compared](double end, double v) {
                                ++compared;
                                return end < v;
                            }) -
                            ends_.begin());
    comparedChainages.fetch_add(compared, std::memory_order_relaxed);
    size_t p;
    if (i < ends_.size() && ends_[i] == s)
        p = 2 * i;
    else if (i == 0 || i == ends_.size())
        return n_;
    else
        p = 2 * i - 1;
    return element_[p] == kNone ? n_ : element_[p];
}

bool PointOnElement(const AlineList& route, size_t k, double s, double* x, double* y, double* heading,
                    const PolylineRuns* runs)
{
    return k < route.size() && pointOnElement(route, k, s, x, y, heading, runs);
}

PolylineRuns::PolylineRuns(const AlineList& route)
{
    for (size_t k = 0; k < route.size(); ++k) {
        if (!route[k].CPl)
            continue;
        const TPline& p = route[k].Pl();
        const size_t n = std::min(p.x.size(), p.y.size());
        if (n < kFromVertices)
            continue;
        std::vector<double> ends;
        ends.reserve(n - 1);
        double run = route[k].Lt;
        for (size_t i = 1; i < n; ++i) {
            const double len = PlaneDistance(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]);
            const double end = segmentEnd(run, len, i + 1 == n);
            // once an end is not a number, no later end is one and the walk
            // stops on none of them
            if (std::isnan(end))
                break;
            ends.push_back(end);
            run += len;
        }
        elements_.push_back(k);
        ends_.push_back(std::move(ends));
    }
}

const std::vector<double>* PolylineRuns::of(size_t k) const
{
    const auto it = std::lower_bound(elements_.begin(), elements_.end(), k);
    return it != elements_.end() && *it == k ? &ends_[size_t(it - elements_.begin())] : nullptr;
}

bool PointAtChainage(const AlineList& route, double s, double* x, double* y, double* heading)
{
    for (size_t k = 0; k < route.size(); ++k) {
        const TAline& e = route[k];
        if (s >= e.Lt - 1e-9 && s <= e.Lt + e.Le + 1e-9)
            return pointOnElement(route, k, s, x, y, heading);
    }
    return false;
}

StakeList TinhtoadochitietDTM(const AlineList& r, const StakeGeometry& g)
{
    StakeList out;
    if (r.empty() || !(g.d > 0))
        return out;
    const size_t n = r.size();
    const double L0 = r.front().Lt, E = r.back().Lt + r.back().Le;
    // a route read from a damaged file may hold any numbers: no stakes for
    // a length that is no number or would need more than 10^6 of them
    if (!std::isfinite(L0) || !std::isfinite(E) || (E - L0) / g.d > 1e6)
        return out;
    // the chainages taken so far and their stakes, for CheckTrung's test
    // and the stakes at a chainage without a scan
    std::map<double, size_t> taken;
    const PolylineRuns runs(r);
    const auto add = [&](TTD st, size_t k) {
        const auto near = taken.lower_bound(st.Lt - 1e-5);
        if (near != taken.end() && near->first < st.Lt + 1e-5 && std::fabs(near->first - st.Lt) < 1e-5)
            return false;
        taken.emplace(st.Lt, out.size());
        CompleteStake(r, k, g, st, out.empty() ? nullptr : &out.back(), &runs);
        out.push_back(std::move(st));
        return true;
    };
    // flags every stake within 1e-5 of chainage L (the range searched is
    // wider than that, so rounding leaves none out)
    const auto flagAt = [&](double L, MainPoint flag) {
        for (auto it = taken.lower_bound(L - 2e-5); it != taken.end() && it->first <= L + 2e-5; ++it)
            if (std::fabs(out[it->second].Lt - L) < 1e-5)
                Mark(out[it->second], flag);
    };
    // start
    {
        TTD st = newStake(r[0].startX(), r[0].startY(), L0);
        if (r[0].CPl && isEntry(r, 0))
            st.ND = true;
        add(st, 0);
    }
    // main points and vertices
    for (size_t k = 0; k < n; ++k) {
        const TAline& e = r[k];
        if (g.mainPoints && e.CAc) {
            TTD td = newStake(e.AC().xb, e.AC().yb, e.Lt);
            td.TD = true;
            if (!add(td, k))
                flagAt(e.Lt, MainPoint::TD);
            TTD p = newStake(e.AC().xm, e.AC().ym, e.Lt + e.Le / 2);
            p.PG = true;
            p.setDi(e.Di());
            add(p, k);
            TTD tc = newStake(e.AC().xe, e.AC().ye, e.Lt + e.Le);
            tc.TC = true;
            if (!add(tc, k))
                flagAt(tc.Lt, MainPoint::TC);
        }
        if (g.mainPoints && e.CPl) {
            if (k > 0 && k + 1 < n && r[k - 1].Cl && (r[k + 1].CAc || r[k + 1].CPl)) {
                TTD nd = newStake(e.Pl().xnd, e.Pl().ynd, e.Lt);
                nd.ND = true;
                add(nd, k);
            }
            if (k > 0 && (r[k - 1].CAc || r[k - 1].CPl)) {
                TTD nc = newStake(e.Pl().xnc, e.Pl().ync, e.Lt + e.Le);
                nc.NC = true;
                add(nc, k);
            }
        }
        // every vertex between two straights, curve or not
        if (g.mainPoints && e.Cl && k + 1 < n && r[k + 1].Cl) {
            TTD v = newStake(e.l().x2, e.l().y2, e.Lt + e.Le);
            add(v, k);
        }
    }
    // regular stakes at L0 + k·d, not by repeated addition
    size_t from = 0;   // the chainages grow, so the search goes on from the last element
    for (long long i = 1;; ++i) {
        const double s = L0 + double(i) * g.d;
        if (s >= E - 1e-9)
            break;
        for (size_t k = from; k < n; ++k) {
            const TAline& e = r[k];
            if (s < e.Lt || s > e.Lt + e.Le)
                continue;
            double x, y, h;
            if (pointOnElement(r, k, s, &x, &y, &h, &runs))
                add(newStake(x, y, s), k);
            from = k;
            break;
        }
    }
    // the end, whatever the last element is
    {
        const TAline& e = r.back();
        TTD st = newStake(e.endX(), e.endY(), E);
        if (e.CPl && isExit(r, n - 1))
            st.NC = true;
        if (e.CAc && g.mainPoints)
            st.TC = true;
        add(st, n - 1);
    }
    Sapxeplytrinh(out);
    return out;
}

} // namespace route_setup
