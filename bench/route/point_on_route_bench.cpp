// Surveyed points placed on a winding route of 10^4 elements (straights,
// arcs and drawn transitions in turn): n, 2n, 4n and 8n points placed one
// by one with the scan of every element, through the placer's index, and
// turned into stakes as the survey does. Time per point stays flat where
// the work is linear in the points. Last, the points turned into stakes on
// a route that grows with them, one element per 10 points. And a stored
// polyline of n to 8n vertices 1 m apart, staked every 20 m: the points
// found by the walk along its vertices, through its runs, and the stakes.
// Then a route of arcs one after another, each start on the stake of the
// arc before.
#include "route/setup/point_on_route.h"
#include "route/setup/route_stakes.h"
#include "route/setup/survey_stakes.h"

#include "bench/support/scaling_table.h"

#include <cmath>
#include <cstdio>

using namespace route_setup;

namespace {

// Straight, right arc, straight, left transition drawn as a polyline of
// ten segments, over and over: 100 m straights, turns of 30° on 200 m.
AlineList makeRoute(int elements)
{
    {
        AlineList r;
        double x = 2300000, y = 560000, heading = 0.3, L = 0;
        const double R = 200, turn = kPi / 6;
        for (int k = 0; k < elements; ++k) {
            TAline a;
            a.Lt = L;
            if (k % 2 == 0) {
                a.Cl = 1;
                const double x2 = x + 100 * std::cos(heading), y2 = y + 100 * std::sin(heading);
                a.l() = Tline{x, y, x2, y2, 100};
                a.Le = 100;
                x = x2, y = y2;
            } else {
                const bool right = k % 4 == 1;
                const double side = right ? kPi / 2 : -kPi / 2;
                const double cx = x + R * std::cos(heading + side), cy = y + R * std::sin(heading + side);
                const double a0 = heading - side, a1 = right ? a0 + turn : a0 - turn;
                const auto at = [&](double az, double* px, double* py) { *px = cx + R * std::cos(az), *py = cy + R * std::sin(az); };
                if (right) {
                    a.CAc = 1;
                    TArc c;
                    c.Xtam = cx, c.Ytam = cy, c.r = R, c.l = R * turn;
                    at(a0, &c.xb, &c.yb), at((a0 + a1) / 2, &c.xm, &c.ym), at(a1, &c.xe, &c.ye);
                    a.AC() = c;
                    a.GocB() = 1.5 * kPi;
                    a.Le = c.l;
                } else {
                    a.CPl = 1;
                    TPline p;
                    for (int j = 0; j <= 10; ++j) {
                        double px, py;
                        at(a0 + (a1 - a0) * j / 10, &px, &py);
                        if (j > 0)
                            p.l += PlaneDistance(p.x.back(), p.y.back(), px, py);
                        p.x.push_back(px), p.y.push_back(py), p.t.push_back(0);
                    }
                    p.xnd = p.x.front(), p.ynd = p.y.front(), p.xnc = p.x.back(), p.ync = p.y.back();
                    a.Le = p.l;
                    a.Pl() = std::move(p);
                }
                at(a1, &x, &y);
                heading += right ? turn : -turn;
            }
            L += a.Le;
            r.push_back(std::move(a));
        }
        return r;
    }
}

const AlineList& longRoute()
{
    static const AlineList r = makeRoute(10000);
    return r;
}

struct Points {
    AlineList own;   // a route of its own, made with the points; none for the long route
    const AlineList& route() const { return own.empty() ? longRoute() : own; }
    SurveyPointList p;
    size_t size() const { return p.size() * sizeof(TPDat); }
};

// n centreline points spread along the whole route, a few centimetres off
// it; one in ten 5 m off, placed on no element.
Points alongRoute(long long n, const AlineList& r)
{
    const ElementFinder elements(r);
    const double L = r.back().Lt + r.back().Le;
    Points out;
    out.p.reserve(size_t(n));
    for (long long i = 0; i < n; ++i) {
        const double s = L * (double(i) + 0.5) / double(n);
        double x = 0, y = 0, heading = 0;
        PointOnElement(r, elements.find(s), s, &x, &y, &heading);
        const double off = i % 10 == 9 ? 5 : 0.05 * double(i % 5 - 2);
        out.p.push_back({x + off * std::cos(heading + kPi / 2), y + off * std::sin(heading + kPi / 2), 10, QStringLiteral("TIM")});
    }
    return out;
}

Points along(long long n) { return alongRoute(n, longRoute()); }

// n points on a route of n / 10 elements (the same spacing as the rest).
Points alongItsOwn(long long n)
{
    AlineList r = makeRoute(int(n / 10));
    Points out = alongRoute(n, r);
    out.own = std::move(r);
    return out;
}

void expect(size_t placed, size_t n)
{
    if (placed != n - n / 10)
        std::printf("!! %zu of %zu points placed\n", placed, n);
}

void scanned(const Points& pts)
{
    size_t on = 0;
    for (const TPDat& p : pts.p) {
        double Lt, Ds;
        on += PlacePointOnRoute(longRoute(), p.x, p.y, 0.2, &Lt, &Ds);
    }
    expect(on, pts.p.size());
}

void indexed(const Points& pts)
{
    const PointPlacer placer(longRoute());
    size_t on = 0;
    for (const TPDat& p : pts.p) {
        double Lt, Ds;
        on += placer.place(p.x, p.y, 0.2, &Lt, &Ds);
    }
    expect(on, pts.p.size());
}

void staked(const Points& pts)
{
    SurveyPointList td = pts.p;
    const StakeList st = TinhtoadochitietDLDiem(pts.route(), StakeGeometry{}, td, 0.2);
    if (st.empty())
        std::printf("!! no stakes\n");
}

struct Polyline {
    AlineList r;
    size_t size() const { return r.front().Pl().x.size() * 3 * sizeof(double); }
};

// A gentle meander of n vertices 1 m apart.
Polyline meander(long long n)
{
    TPline p;
    double x = 2300000, y = 560000;
    for (long long i = 0; i < n; ++i) {
        const double a = 0.3 + 0.2 * std::sin(double(i) / 200);
        if (i > 0)
            x += std::cos(a), y += std::sin(a), p.l += 1;
        p.x.push_back(x), p.y.push_back(y), p.t.push_back(0);
    }
    p.xnd = p.x.front(), p.ynd = p.y.front(), p.xnc = p.x.back(), p.ync = p.y.back();
    TAline e;
    e.CPl = 1, e.Le = p.l, e.Pl() = std::move(p);
    return {{e}};
}

template <bool withRuns>
void every20m(const Polyline& p)
{
    const PolylineRuns runs(p.r);
    size_t found = 0;
    for (double s = 0; s < p.r.front().Le; s += 20) {
        double x, y, h;
        found += PointOnElement(p.r, 0, s, &x, &y, &h, withRuns ? &runs : nullptr);
    }
    if (found == 0)
        std::printf("!! no points\n");
}

void stakedAlong(const Polyline& p)
{
    if (TinhtoadochitietDTM(p.r, StakeGeometry{}).size() < 2)
        std::printf("!! no stakes\n");
}

struct Arcs {
    AlineList r;
    size_t size() const { return r.size() * sizeof(TAline); }
};

// n arcs of 10 m on a circle of radius 10^5 m.
Arcs arcs(long long n)
{
    Arcs out;
    double L = 0;
    const double R = 1e5;
    for (long long k = 0; k < n; ++k) {
        const double a0 = double(k) * 10 / R, a1 = double(k + 1) * 10 / R;
        TAline e;
        e.CAc = 1;
        TArc c;
        c.Xtam = 2300000, c.Ytam = 560000, c.r = R, c.l = 10;
        c.xb = c.Xtam + R * std::cos(a0), c.yb = c.Ytam + R * std::sin(a0);
        c.xm = c.Xtam + R * std::cos((a0 + a1) / 2), c.ym = c.Ytam + R * std::sin((a0 + a1) / 2);
        c.xe = c.Xtam + R * std::cos(a1), c.ye = c.Ytam + R * std::sin(a1);
        e.AC() = c;
        e.GocB() = 1.5 * kPi;
        e.Lt = L, e.Le = 10;
        L += e.Le;
        out.r.push_back(std::move(e));
    }
    return out;
}

void stakedArcs(const Arcs& a)
{
    if (TinhtoadochitietDTM(a.r, StakeGeometry{}).size() < a.r.size())
        std::printf("!! too few stakes\n");
}

void placedOnArcs(const Arcs& a)
{
    const PointPlacer placer(a.r);
    size_t on = 0;
    for (const TAline& e : a.r) {
        double Lt, Ds;
        on += placer.place(e.AC().xm + 0.05, e.AC().ym, 0.2, &Lt, &Ds);
    }
    if (on != a.r.size())
        std::printf("!! %zu of %zu placed\n", on, a.r.size());
}

} // namespace

int main()
{
    longRoute();
    bench_scaling::table("Points placed on a route of 10^4 elements, each by the scan", "points", 12500, along, scanned);
    bench_scaling::table("Points placed on a route of 10^4 elements, through the placer", "points", 12500, along, indexed);
    bench_scaling::table("Surveyed centreline points into stakes on a route of 10^4 elements", "points", 12500, along,
                         staked);
    bench_scaling::table("Surveyed centreline points into stakes on a route of one element per 10 points", "points", 12500,
                         alongItsOwn, staked);
    bench_scaling::table("Points every 20 m along a polyline, by the walk along its vertices", "vertices", 12500, meander,
                         every20m<false>);
    bench_scaling::table("Points every 20 m along a polyline, through its runs", "vertices", 12500, meander,
                         every20m<true>);
    bench_scaling::table("Stakes every 20 m along a polyline", "vertices", 12500, meander, stakedAlong);
    bench_scaling::table("Stakes on a route of arcs one after another", "arcs", 2500, arcs, stakedArcs);
    bench_scaling::table("Points placed on a route of arcs one after another, one on each arc, through the placer", "arcs", 2500, arcs, placedOnArcs);
    return 0;
}
