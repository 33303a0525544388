// Points found on a route through what is made once for it, against the
// scans that found them before: points placed through the placer's index
// (the same element, chainage, offset and foot) and points at a chainage
// along a long polyline through its runs (the same point and heading), to
// the bit, on boundaries, on hostile values and on random routes.
#include "route/setup/box_index.h"
#include "route/setup/point_on_route.h"
#include "route/setup/route_stakes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

using namespace route_setup;

namespace {

// The scan as it stood: straights, then polylines vertex by vertex, then
// arcs, the first element that takes the point.
bool scannedPlace(const AlineList& route, double X, double Y, double ds, double* Lt, double* Ds, double* fx, double* fy,
                  size_t* element)
{
    *Lt = *Ds = kNoChainage;
    // The foot is shared by all three passes through the lambda's reference capture, so a branch
    // must have set Fx and Fy before it calls done. The offset Ds is measured from that foot, and
    // fy is written whenever fx is given, so a caller passes both or neither.
    double Fx = 0, Fy = 0;
    const auto done = [&](double lt, size_t k) {
        *Lt = lt;
        *Ds = PlaneDistance(Fx, Fy, X, Y);
        if (fx)
            *fx = Fx, *fy = Fy;
        if (element)
            *element = k;
        return true;
    };
    // Kind comes before route order: the passes run one after another over the whole route, so a
    // straight late in the list beats a polyline ahead of it. In the polyFirst case below, (50, 0)
    // lies on both, and the answer is element 1 at 1000 + 50 = 1050. An element flagged with
    // several kinds is tried in each of its passes.
    for (size_t k = 0; k < route.size(); ++k) {
        const TAline& e = route[k];
        if (!e.Cl)
            continue;
        // The point must be no farther from either end than the straight is long, with 1e-11 of
        // slack so that the ends themselves count. On the bend, (100, 0) is exactly 100 from the
        // start of element 0, so that element takes it at chainage 100 before element 1 is looked
        // at. A NaN distance makes the comparison false and the straight is passed over.
        const double L = PlaneDistance(e.l().x1, e.l().y1, e.l().x2, e.l().y2);
        if (L + 1e-11 >= PlaneDistance(X, Y, e.l().x1, e.l().y1) && L + 1e-11 >= PlaneDistance(X, Y, e.l().x2, e.l().y2)
            && DiemgiaocatVuonggoc(X, Y, e.l().x1, e.l().y1, e.l().x2, e.l().y2, &Fx, &Fy, ds))
            return done(PlaneDistance(Fx, Fy, e.l().x1, e.l().y1) + e.Lt, k);
    }
    for (size_t k = 0; k < route.size(); ++k) {
        const TAline& e = route[k];
        if (!e.CPl)
            continue;
        const TPline& p = e.Pl();
        // The whole polyline is gated by its stored end points, not by its vertices: a point
        // farther from either end than the chord length is refused even if it lies on a bulging
        // segment. The negated form also refuses NaN distances.
        const double chord = PlaneDistance(p.xnd, p.ynd, p.xnc, p.ync);
        if (!(chord + 1e-11 >= PlaneDistance(X, Y, p.xnd, p.ynd) && chord + 1e-11 >= PlaneDistance(X, Y, p.xnc, p.ync)))
            continue;
        const size_t n = std::min(p.x.size(), p.y.size());
        // After the addition below, run is the chainage at the end of segment i, and its start is
        // taken as run - len. In floating point that need not equal the previous run, so the same
        // expression has to be used wherever the result must match to the bit.
        double run = e.Lt;
        for (size_t i = 1; i < n; ++i) {
            const double len = PlaneDistance(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]);
            run += len;
            const bool at0 = std::fabs(X - p.x[i - 1]) < 1e-5 && std::fabs(Y - p.y[i - 1]) < 1e-5;
            const bool at1 = std::fabs(X - p.x[i]) < 1e-5 && std::fabs(Y - p.y[i]) < 1e-5;
            // Strict comparisons without slack leave the segment's ends to the vertex tests below.
            // On poly, (10, 0) is exactly 10 from (0, 0), so 10 < 10 fails, and at1 takes the
            // point at chainage 10.
            if (PlaneDistance(X, Y, p.x[i - 1], p.y[i - 1]) < len && PlaneDistance(X, Y, p.x[i], p.y[i]) < len
                && DiemgiaocatVuonggoc(X, Y, p.x[i - 1], p.y[i - 1], p.x[i], p.y[i], &Fx, &Fy, ds))
                return done(run - len + PlaneDistance(Fx, Fy, p.x[i - 1], p.y[i - 1]), k);
            // This can succeed for the first vertex alone, because a later vertex has already been
            // tried as at1 of the segment before it. Neither vertex test looks at ds: a point 5e-6
            // off in both coordinates is taken even with ds = 0.
            if (at0) {
                Fx = p.x[i - 1], Fy = p.y[i - 1];
                return done(run - len, k);
            }
            if (at1) {
                Fx = p.x[i], Fy = p.y[i];
                return done(run, k);
            }
        }
    }
    for (size_t k = 0; k < route.size(); ++k) {
        const TAline& e = route[k];
        if (!e.CAc)
            continue;
        const TArc& a = e.AC();
        const double dc = PlaneDistance(X, Y, a.Xtam, a.Ytam);
        double cx, cy;
        // An arc has a fixed band of 2 m on both sides, edges excluded, and ds plays no part. The
        // negation drops a NaN or infinite radius, and dc == 0 drops the centre, from which no
        // direction to the point exists.
        if (!(std::fabs(dc - a.r) < 2) || dc == 0 || !Giaocat1(a.Xtam, a.Ytam, X, Y, a.xb, a.yb, a.xe, a.ye, &cx, &cy))
            continue;
        const double az = Azimuth(a.Xtam, a.Ytam, X, Y);
        // The foot is the point moved along its radius onto the circle. For radius 100 and a point
        // at 101.999 on the 45 degree line, it is about (70.71, 70.71), and Ds is 1.999.
        Fx = a.Xtam + a.r * std::cos(az), Fy = a.Ytam + a.r * std::sin(az);
        const double a0 = Azimuth(a.Xtam, a.Ytam, a.xb, a.yb);
        // GocB above pi means the azimuth grows along the arc. At exactly pi it cannot tell the
        // side, so the middle point decides: less than half a turn ahead of the start means right.
        bool right = e.GocB() > kPi;
        if (e.GocB() == kPi)
            right = Norm2Pi(Azimuth(a.Xtam, a.Ytam, a.xm, a.ym) - a0) < kPi;
        // The angle from the start is taken in the direction of travel and folded into one turn,
        // so an arc that crosses azimuth zero still counts forward. With a0 = 0, az = pi/4 and a
        // right turn of radius 100, phi is pi/4 and the chainage is 25 pi beyond e.Lt.
        const double phi = right ? Norm2Pi(az - a0) : Norm2Pi(a0 - az);
        return done(a.r * phi + e.Lt, k);
    }
    // Here Lt and Ds hold kNoChainage while the foot and the element are untouched, and the placer
    // has to leave its outputs in the same state.
    return false;
}


// The odd starting values 7 and 99 mark outputs that were not written. If one side fills in a foot
// or an element for a point off the route and the other does not, the comparison fails.
struct Answer {
    bool on = false;
    double Lt = 0, Ds = 0, fx = 7, fy = 7;
    size_t k = 99;
    bool operator==(const Answer& o) const
    {
        // Comparing bits is stricter than == for zeros, since 0.0 and -0.0 differ, and looser for
        // NaN, since two NaNs of the same pattern match where == would never hold.
        const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
        return on == o.on && k == o.k && bits(Lt) == bits(o.Lt) && bits(Ds) == bits(o.Ds) && bits(fx) == bits(o.fx)
               && bits(fy) == bits(o.fy);
    }
};

std::ostream& operator<<(std::ostream& os, const Answer& a)
{
    return os << (a.on ? "on " : "off ") << a.k << " Lt " << a.Lt << " Ds " << a.Ds << " foot " << a.fx << ", "
              << a.fy;
}

Answer scanned(const AlineList& r, double X, double Y, double ds)
{
    Answer a;
    a.on = scannedPlace(r, X, Y, ds, &a.Lt, &a.Ds, &a.fx, &a.fy, &a.k);
    return a;
}

Answer placed(const PointPlacer& p, double X, double Y, double ds)
{
    Answer a;
    a.on = p.place(X, Y, ds, &a.Lt, &a.Ds, &a.fx, &a.fy, &a.k);
    return a;
}

TAline straight(double x1, double y1, double x2, double y2, double Lt)
{
    TAline a;
    // The scan finds an element's kind through these flags, so a builder sets the flag as well as
    // the geometry. Lt is whatever the caller gives and is not tied to the previous element, which
    // lets tests lay elements over each other with unrelated chainages.
    a.Cl = 1;
    a.l() = Tline{x1, y1, x2, y2, PlaneDistance(x1, y1, x2, y2)};
    a.Le = a.l().l, a.Lt = Lt;
    return a;
}

TAline polyline(std::vector<double> x, std::vector<double> y, double Lt)
{
    TAline a;
    a.CPl = 1;
    TPline p;
    // The ends and the length are read from x and y before the vectors are moved into p. Both must
    // hold at least one vertex, since front and back are undefined on an empty vector.
    p.xnd = x.front(), p.ynd = y.front(), p.xnc = x.back(), p.ync = y.back();
    for (size_t i = 1; i < x.size(); ++i)
        p.l += PlaneDistance(x[i - 1], y[i - 1], x[i], y[i]);
    p.x = std::move(x), p.y = std::move(y);
    a.Le = p.l, a.Lt = Lt;
    a.Pl() = std::move(p);
    return a;
}

// An arc about (cx, cy) from azimuth a0 to a1, turning right (clockwise)
// or left.
TAline arc(double cx, double cy, double r, double a0, double a1, bool right, double Lt)
{
    TAline a;
    a.CAc = 1;
    TArc c;
    c.Xtam = cx, c.Ytam = cy, c.r = r;
    // The middle point is halfway between the given azimuths without folding, so a0 and a1 must be
    // passed as a continuous sweep: from 6 to 7 rather than from 6 to 7 - 2 pi, which would put it
    // on the other side and change the length.
    const double am = (a0 + a1) / 2;
    c.xb = cx + r * std::cos(a0), c.yb = cy + r * std::sin(a0);
    c.xm = cx + r * std::cos(am), c.ym = cy + r * std::sin(am);
    c.xe = cx + r * std::cos(a1), c.ye = cy + r * std::sin(a1);
    c.l = r * std::fabs(a1 - a0);
    // The scan compares this value with pi and uses nothing else of it, so 1.5 pi and 0.5 pi
    // merely stand clear on either side. The flag is independent of the sign of a1 - a0, and a
    // caller wanting a consistent arc passes right with a1 > a0.
    a.GocB() = right ? 1.5 * kPi : 0.5 * kPi;
    a.AC() = c;
    a.Le = c.l, a.Lt = Lt;
    return a;
}

} // namespace

TEST(PointPlacer, BoundaryPointsGoWhereTheScanPutsThem)
{
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        const char* what;
        AlineList route;
        double X, Y, ds;
        int k;        // the element expected, −1 for none, −2 for the scan's answer only
        double Lt;    // the chainage expected (when k ≥ 0)
    };
    const AlineList bend{straight(0, 0, 100, 0, 0), straight(100, 0, 100, 100, 100)};
    const AlineList twice{straight(0, 0, 100, 0, 500), straight(0, 0, 100, 0, 0)};
    const AlineList parallel{straight(0, 0, 100, 0, 0), straight(0, 2, 100, 2, 100)};
    const AlineList poly{polyline({0, 10, 20, 30}, {0, 0, 5, 5}, 0)};
    const AlineList polyFirst{polyline({0, 50, 100}, {0, 0, 0}, 0), straight(0, 0, 100, 0, 1000)};
    // The straight is out of reach of the points tried with this route, so the arc alone decides.
    // The centre (0, 0), for instance, is about 111.8 from the end (-50, 100), more than the
    // straight's length of 100.
    const AlineList circle{arc(0, 0, 100, 0, kPi / 2, true, 0), straight(-50, 0, -50, 100, 0)};
    const double c45 = std::cos(kPi / 4), s45 = std::sin(kPi / 4);
    // Several cases sit where double arithmetic runs out. The length from 1e308 to -1e308
    // overflows to infinity, and near 1e15 neighbouring doubles are 0.125 apart, so a slack of
    // 1e-11 disappears when added to a coordinate. Where k is -2, no fixed answer is asked for,
    // only agreement between the two.
    const std::vector<Case> cases{
        {"at the end of a straight and the start of the next", bend, 100, 0, 0.1, 0, 100},
        {"at the start of the second straight's far end", bend, 100, 100, 0.1, 1, 200},
        {"past the end", bend, 100.001, 100, 0.1, -1, 0},
        {"on two straights lying on each other: the first", twice, 50, 0, 0.1, 0, 550},
        {"half way between two parallel straights: the first", parallel, 50, 1, 2, 0, 50},
        {"beyond the band of both", parallel, 50, 1, 0.5, -1, 0},
        {"a straight after a polyline that holds the point", polyFirst, 50, 0, 0.1, 1, 1050},
        {"on a polyline's inner vertex", poly, 10, 0, 0.1, 0, 10},
        {"on its next vertex", poly, 20, 5, 0.1, 0, 10 + std::hypot(10, 5)},
        {"within 10^-5 of a vertex, off the band", poly, 10 + 5e-6, -5e-6, 0, 0, 10},
        {"on its last vertex", poly, 30, 5, 0.1, 0, 20 + std::hypot(10, 5)},
        {"on a polyline's first vertex", poly, 0, 0, 0.1, 0, 0},
        {"1.999 m outside an arc", circle, 101.999 * c45, 101.999 * s45, 0.1, 0, 25 * kPi},
        {"1.999 m inside an arc", circle, 98.001 * c45, 98.001 * s45, 0.1, 0, 25 * kPi},
        {"2.001 m outside an arc", circle, 102.001 * c45, 102.001 * s45, 0.1, -1, 0},
        {"2 m outside an arc, on the line of its start", circle, 102, 0, 0.1, -2, 0},
        {"2 m outside an arc, on the line of its end", circle, 0, 102, 0.1, -2, 0},
        {"at an arc's centre", circle, 0, 0, 0.1, -1, 0},
        {"a straight of no length, then one through it", {straight(5, 0, 5, 0, 0), straight(0, 0, 10, 0, 0)}, 5, 0,
         0.1, 1, 5},
        {"an element of no numbers before the one", {straight(nan, 0, 5, nan, 0), straight(0, 0, 10, 0, 0)}, 5, 0,
         0.1, 1, 5},
        {"an arc of no centre before the one", {arc(nan, 0, 1, 0, 1, true, 0), straight(0, 0, 10, 0, 0)}, 5, 0, 0.1,
         1, 5},
        {"an arc of infinite radius", {arc(0, 0, inf, 0, 1, true, 0), straight(0, 0, 10, 0, 0)}, 5, 0, 0.1, 1, 5},
        {"a straight of 2·10^300", {straight(1e300, 0, -1e300, 0, 0)}, 0, 0, 1, 0, 1e300},
        {"a straight longer than the largest number", {straight(1e308, 0, -1e308, 0, 0)}, 0, 0, 1, -2, 0},
        {"coordinates of 10^15", {straight(1e15, 1e15, 1e15 + 100, 1e15, 0)}, 1e15 + 50, 1e15, 0.1, 0, 50},
        {"a point that is not a number", bend, nan, 0, 0.1, -1, 0},
        {"an infinite point", bend, inf, 0, 0.1, -1, 0},
        {"an infinite point on an infinite straight", {straight(0, 0, inf, 0, 0)}, inf, 0, 0.1, -2, 0},
        {"a route of no elements", {}, 0, 0, 0.1, -1, 0},
    };
    for (const Case& c : cases) {
        const PointPlacer p(c.route);
        // Two things are checked: the placer against the scan to the bit, then the scan against
        // numbers worked out by hand, so a mistake common to both would still show.
        const Answer want = scanned(c.route, c.X, c.Y, c.ds), got = placed(p, c.X, c.Y, c.ds);
        EXPECT_EQ(got, want) << c.what;
        if (c.k == -1) {
            EXPECT_FALSE(want.on) << c.what;
        }
        if (c.k >= 0) {
            EXPECT_TRUE(want.on) << c.what;
            EXPECT_EQ(want.k, size_t(c.k)) << c.what;
            // The tolerance is relative for large chainages and never below 1e-9: about 1e-6 at
            // 1050, and 1e291 at 1e300, where an absolute one would be far below the spacing of
            // doubles.
            EXPECT_NEAR(want.Lt, c.Lt, 1e-9 * std::max(1.0, std::fabs(c.Lt))) << c.what;
        }
    }
}

TEST(PointPlacer, AgreesWithTheScanOnRandomRoutes)
{
    // The seed is fixed so that a round named in a failure can be run again. Adding, removing or
    // reordering a draw changes all the routes and probes that follow it.
    std::mt19937 rng(80);
    std::uniform_int_distribution<int> grid(0, 20), pick(0, 99);
    std::uniform_real_distribution<double> any(-5, 25), turn(0, 2 * kPi);
    const double nan = std::nan("");
    // mostly whole numbers, so ends, vertices and distances meet exactly
    const auto coord = [&] { return pick(rng) < 70 ? double(grid(rng)) : any(rng); };
    size_t looked = 0, on = 0;
    for (int round = 0; round < 1200; ++round) {
        AlineList r;
        const int n = 1 + round % 30;
        for (int e = 0; e < n; ++e) {
            // One draw of odd picks the damage, with about one percent for each value. Low values
            // make degenerate shapes whose meaning depends on kind, 6 and 7 alter arcs only, and 8
            // to 10 apply to any kind, so new cases need values not already taken for that kind.
            const int kind = pick(rng) % 3, odd = pick(rng);
            const double Lt = pick(rng) < 80 ? double(grid(rng) * 10) : any(rng);
            TAline a;
            if (kind == 0) {
                const double x = coord(), y = coord();
                a = odd < 5 ? straight(x, y, x, y, Lt) : straight(x, y, coord(), coord(), Lt);
            } else if (kind == 1) {
                std::vector<double> x{coord()}, y{coord()};
                const int m = 1 + pick(rng) % 6;
                for (int v = 0; v < m; ++v) {
                    // Repeating both coordinates gives a segment of no length. Its strict distance
                    // tests cannot pass, since no distance is below 0, so such a segment can
                    // answer only through its vertices.
                    const bool same = pick(rng) < 10;
                    x.push_back(same ? x.back() : coord()), y.push_back(same ? y.back() : coord());
                }
                a = polyline(x, y, Lt);
                if (odd < 3)
                    a.Pl().xnd = coord();   // a chord that is not the polyline's
            } else {
                // Half of the arcs start on an axis, where the sine or cosine is near zero and
                // boxes touch the circle. The sweep is always forward and below pi, while the turn
                // flag is drawn separately, so arcs whose flag contradicts their sweep are covered
                // too.
                const double a0 = pick(rng) < 50 ? kPi / 2 * (pick(rng) % 4) : turn(rng);
                a = arc(coord(), coord(), odd < 5 ? 0.0 : 0.5 + grid(rng) * 0.5, a0, a0 + turn(rng) / 2,
                        pick(rng) < 50, Lt);
                if (odd == 6)
                    a.GocB() = kPi;   // the turn read from the middle point
                if (odd == 7)
                    a.AC().r = -1;
            }
            if (odd == 8)
                (kind == 0 ? a.l().x1 : kind == 1 ? a.Pl().x.front() : a.AC().Xtam) = nan;
            if (odd == 9)
                (kind == 0 ? a.l().y2 : kind == 1 ? a.Pl().y.back() : a.AC().r) = 1e300;
            if (odd == 10)
                a.Cl = a.CAc = a.CPl = 1;   // a damaged element of every kind
            r.push_back(std::move(a));
        }
        // The placer is built after the route is complete, and the route is not changed while it
        // is in use. All the probes of a round then go through this one index.
        const PointPlacer p(r);
        std::vector<std::pair<double, double>> probes;
        for (int i = 0; i < 30; ++i)
            probes.emplace_back(coord(), coord());
        for (const TAline& a : r) {
            // The offsets fall on both sides of the 1e-11 slack at the ends of straights and of
            // the 1e-5 reach around vertices. A box drawn slightly too tight would lose a point
            // here that the scan takes.
            for (double d : {0.0, 1e-11, -1e-11, 5e-6, -1e-5, 1e-5 + 1e-12})
                probes.emplace_back(a.l().x1 + d, a.l().y1 - d), probes.emplace_back(a.l().x2 - d, a.l().y2);
            for (size_t v = 0; v < a.Pl().x.size(); ++v)
                probes.emplace_back(a.Pl().x[v] + 9e-6, a.Pl().y[v] - 9e-6), probes.emplace_back(a.Pl().x[v], a.Pl().y[v]);
            const TArc& c = a.AC();
            // These stand on, just inside and well inside the edge of the 2 m band; nextafter(2.0,
            // 0.0) is the largest double below 2. For radii under 2 the inner offsets pass through
            // the centre to its far side.
            for (double d : {-2.0, -1.999, 0.0, 1.999, 2.0, std::nextafter(2.0, 0.0)}) {
                const double az = turn(rng);
                probes.emplace_back(c.Xtam + (c.r + d) * std::cos(az), c.Ytam + (c.r + d) * std::sin(az));
            }
            probes.emplace_back(c.Xtam, c.Ytam);
        }
        for (const auto& [X, Y] : probes)
            for (const double ds : {-1.0, 0.0, 0.5, 3.0}) {
                const Answer want = scanned(r, X, Y, ds);
                ASSERT_EQ(placed(p, X, Y, ds), want) << "round " << round << " at " << X << ", " << Y << " ds " << ds;
                ++looked, on += want.on;
            }
    }
    // the probes reach every kind of answer, not only "off the route"
    EXPECT_GT(on, looked / 5);
}

TEST(PointPlacer, ArcsOfLargeRadiiInNationalCoordinatesTakeThePointsTheScanTakes)
{
    // arcs one after another on circles of 10 m to 100 km, spans up to a
    // full turn: points at their ends' azimuths and just beside them, on
    // the far side of the centre, and 2 m off the circle
    std::mt19937 rng(80);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> pick(0, 99);
    const double radii[] = {10, 10.5, 100, 1000, 1e5};
    size_t looked = 0, on = 0;
    for (int round = 0; round < 400; ++round) {
        // At coordinates near 2.3 million, neighbouring doubles are about 4.7e-10 apart. An
        // azimuth step of 1e-12 moves a point by 1e-7 on a radius of 100 km, which survives, but
        // by 1e-11 on a radius of 10 m, which is lost in rounding.
        const double cx = 2300000 + 1e4 * unit(rng), cy = 560000 + 1e4 * unit(rng), r = radii[round % 5];
        AlineList route;
        double az = 2 * kPi * unit(rng), L = 0;
        for (int k = 0; k < 8; ++k) {
            const double span = pick(rng) < 70 ? 0.5 * unit(rng) : 2 * kPi * unit(rng), turn = pick(rng) < 50 ? 1 : -1;
            // Each arc starts at the azimuth and chainage where the last one ended. When the turn
            // changes sign, the new arc runs back over the same circle, so overlapping arcs
            // compete and the first in the route must win.
            route.push_back(arc(cx, cy, r, az, az + turn * span, turn > 0, L));
            L += route.back().Le;
            az += turn * span;
        }
        const PointPlacer p(route);
        for (const TAline& e : route) {
            const TArc& a = e.AC();
            // The azimuths are measured again from the stored end points, since rounding at these
            // coordinates moves them slightly from the az used to build the arc, and the steps of
            // 1e-12 need to start from what the scan sees.
            const double ab = Azimuth(cx, cy, a.xb, a.yb), ae = Azimuth(cx, cy, a.xe, a.ye);
            for (const double base : {ab, ae, ab + kPi, ae + kPi, (ab + ae) / 2})
                for (const double da : {0.0, 1e-12, -1e-12, 1e-9, -1e-9, 1e-6, -1e-6, 1e-3, -1e-3})
                    for (const double dr : {0.0, 1.999, -1.999, std::nextafter(2.0, 0.0), 2.0, 2.0000001}) {
                        const double X = cx + (r + dr) * std::cos(base + da), Y = cy + (r + dr) * std::sin(base + da);
                        const Answer want = scanned(route, X, Y, 0.1);
                        ASSERT_EQ(placed(p, X, Y, 0.1), want) << "round " << round << " at " << X << ", " << Y;
                        ++looked, on += want.on;
                    }
        }
    }
    EXPECT_GT(on, looked / 3);
}

TEST(PointPlacer, BoxIndexHandsOutEveryBoxThatHoldsThePointInOrder)
{
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> at(-100, 100), size(0, 1);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int round = 0; round < 200; ++round) {
        BoxIndex index;
        struct B {
            double x0, y0, x1, y1;
        };
        // Box k here must be number k in the index. That holds because both add and addEmpty take
        // up one number, so every pass of the loop makes exactly one of these calls and one
        // push_back.
        std::vector<B> boxes;
        for (int k = 0; k < 200; ++k) {
            // sizes from 10^-12 to 10^4, a few empty, huge or not numbers
            const double w = std::pow(10.0, -12 + 16 * size(rng)), x = at(rng), y = at(rng);
            const int odd = pick(rng);
            B b{x, y, x + w, y + w * size(rng)};
            if (odd < 3)
                std::swap(b.x0, b.x1);
            if (odd == 3)
                b.x1 = INFINITY;
            if (odd == 4)
                b.y0 = std::nan("");
            if (odd == 5)
                b = {-1e308, -1e308, 1e308, 1e308};
            boxes.push_back(b);
            if (odd == 6) {
                index.addEmpty();
                // The mirror gets a box with x0 > x1, so the check for empty boxes below covers it
                // like the swapped ones.
                boxes.back() = {1, 1, 0, 0};
            } else {
                index.add(b.x0, b.y0, b.x1, b.y1);
            }
        }
        // All boxes go in before build, and the queries come after it.
        index.build();
        std::vector<uint32_t> got;
        for (int i = 0; i < 200; ++i) {
            // Even turns probe a corner of an existing box, where the closed edges decide; odd
            // turns probe anywhere. The index is pick * 200 / 100, so it runs over the even
            // numbers from 0 to 198 and stays in range.
            const B& near = boxes[size_t(pick(rng)) * boxes.size() / 100];
            const double x = i % 2 ? at(rng) : near.x0, y = i % 2 ? at(rng) : near.y1;
            index.candidates(x, y, got);
            // Strictly ascending order is what lets a user of the index try candidates in turn and
            // keep the rule that the first element wins. The binary search below also depends on
            // it.
            ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
            ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end());
            for (uint32_t k = 0; k < boxes.size(); ++k) {
                const B& b = boxes[k];
                // The edges belong to the box, and a NaN bound makes this false, so nothing is
                // demanded of such a box. Handing out a box that does not hold the point is
                // allowed; the exception is an empty box with finite x bounds, which must never
                // come out.
                const bool holds = b.x0 <= x && x <= b.x1 && b.y0 <= y && y <= b.y1;
                const bool given = std::binary_search(got.begin(), got.end(), k);
                if (holds) {
                    ASSERT_TRUE(given) << "round " << round << " box " << k;
                }
                if (b.x0 > b.x1 && std::isfinite(b.x0) && std::isfinite(b.x1)) {
                    ASSERT_FALSE(given) << "round " << round << " empty box " << k;
                }
            }
        }
    }
}

namespace {

struct Along {
    bool on = false;
    double x = 7, y = 7, heading = 7;
    bool operator==(const Along& o) const
    {
        const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
        return on == o.on && bits(x) == bits(o.x) && bits(y) == bits(o.y) && bits(heading) == bits(o.heading);
    }
};

std::ostream& operator<<(std::ostream& os, const Along& a)
{
    return os << (a.on ? "at " : "none ") << a.x << ", " << a.y << " heading " << a.heading;
}

// A null runs asks for the plain walk and gives the reference answer; a non-null one lets the
// prepared runs be used. The tests call this both ways with the same arguments.
Along along(const AlineList& r, size_t k, double s, const PolylineRuns* runs)
{
    Along a;
    a.on = PointOnElement(r, k, s, &a.x, &a.y, &a.heading, runs);
    return a;
}

} // namespace

TEST(PolylineRuns, APointAlongALongPolylineIsOnTheSegmentOfTheWalk)
{
    // 10 m segments north to (100, 0), one of no length there, then east to
    // (100, 100): 22 vertices
    std::vector<double> x, y;
    for (int j = 0; j <= 10; ++j)
        x.push_back(10.0 * j), y.push_back(0);
    for (int j = 0; j <= 10; ++j)
        x.push_back(100), y.push_back(10.0 * j);
    const AlineList r{polyline(x, y, 1000)};
    const PolylineRuns runs(r);
    // Without this, a polyline too short to get runs would compare the walk with itself and the
    // cases below would prove nothing about the search.
    ASSERT_NE(runs.of(0), nullptr);
    const double nan = std::nan("");
    struct Case {
        const char* what;
        double s;
        bool on;
        double x, y, heading;
    };
    // The cases pin down a slack at the start between 5e-10 and 2e-9 and a wider one at the end
    // between 5e-7 and 2e-6. Chainage 1100 is shared by three segments, counting the one of no
    // length, and must give heading 0, from the first of them.
    const std::vector<Case> cases{
        {"the start", 1000, true, 0, 0, 0},
        {"just before the start", 1000 - 5e-10, true, 0, 0, 0},
        {"before the start", 1000 - 2e-9, false, 0, 0, 0},
        {"on a vertex: the segment before it", 1030, true, 30, 0, 0},
        {"at the corner: the last segment north", 1100, true, 100, 0, 0},
        {"past the corner: east", 1100.5, true, 100, 0.5, kPi / 2},
        {"the end", 1200, true, 100, 100, kPi / 2},
        {"within 10^-6 beyond the end", 1200 + 5e-7, true, 100, 100, kPi / 2},
        {"beyond the end", 1200 + 2e-6, false, 0, 0, 0},
        {"not a number", nan, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Along walked = along(r, 0, c.s, nullptr), searched = along(r, 0, c.s, &runs);
        EXPECT_EQ(searched, walked) << c.what;
        EXPECT_EQ(walked.on, c.on) << c.what;
        if (c.on) {
            EXPECT_NEAR(walked.x, c.x, 1e-9) << c.what;
            EXPECT_NEAR(walked.y, c.y, 1e-9) << c.what;
            EXPECT_NEAR(walked.heading, c.heading, 1e-12) << c.what;
        }
    }
    // a vertex that is no number, (100, 40): the walk ends before its segments
    AlineList broken = r;
    // Index 15 is (100, 40), as the corner is stored twice, at 10 and 11. The runs are built again
    // because the vertices have changed. Chainage 1130 is the last good vertex, (100, 30), while
    // 1135 falls in a segment whose length is NaN.
    broken[0].Pl().x[15] = nan;
    const PolylineRuns brokenRuns(broken);
    for (const double s : {1100.0, 1130.0, 1135.0, 1150.0, 1200.0})
        EXPECT_EQ(along(broken, 0, s, &brokenRuns), along(broken, 0, s, nullptr)) << s;
    EXPECT_TRUE(along(broken, 0, 1130, nullptr).on);
    EXPECT_FALSE(along(broken, 0, 1135, nullptr).on);
    // short polylines and other elements have no runs
    const AlineList other{polyline({0, 1, 2}, {0, 0, 0}, 0), straight(0, 0, 1, 0, 0)};
    const PolylineRuns none(other);
    EXPECT_EQ(none.of(0), nullptr);
    EXPECT_EQ(none.of(1), nullptr);
}

TEST(PolylineRuns, AgreesWithTheWalkOnRandomPolylines)
{
    std::mt19937 rng(80);
    std::uniform_int_distribution<int> grid(0, 20), pick(0, 99);
    std::uniform_real_distribution<double> any(-5, 25);
    const double nan = std::nan("");
    size_t looked = 0, on = 0;
    for (int round = 0; round < 1500; ++round) {
        AlineList r;
        for (int e = 0; e < 3; ++e) {
            std::vector<double> x, y;
            // Vertex counts run from two below the threshold for runs to 37 above it, so both
            // sides of the switch between walking and searching are exercised.
            const int n = int(PolylineRuns::kFromVertices) - 2 + pick(rng) % 40;
            for (int v = 0; v < n; ++v) {
                const bool same = v > 0 && pick(rng) < 10;
                x.push_back(same ? x.back() : pick(rng) < 70 ? double(grid(rng)) : any(rng));
                y.push_back(same ? y.back() : pick(rng) < 70 ? double(grid(rng)) : any(rng));
            }
            const int odd = pick(rng);
            if (odd < 3)
                x[size_t(pick(rng)) % x.size()] = nan;
            if (odd == 3)
                y[size_t(pick(rng)) % y.size()] = 1e300;
            if (odd == 4)
                y[size_t(pick(rng)) % y.size()] = -INFINITY;
            // At a start of 1e15 chainages are 0.125 apart, so short segments add rounded lengths
            // or nothing and several vertices can share a chainage. The search must then settle on
            // the same segment as the walk. A start of -0.0 checks that the sign of zero makes no
            // difference between them.
            const double Lt = odd == 5 ? nan : odd == 6 ? -0.0 : odd == 7 ? 1e15 : double(grid(rng) * 10);
            r.push_back(polyline(x, y, Lt));
        }
        const PolylineRuns runs(r);
        for (size_t k = 0; k < r.size(); ++k) {
            const TPline& p = r[k].Pl();
            std::vector<double> probes{r[k].Lt, r[k].Lt - 1e-9, r[k].Lt - 2e-9, -INFINITY, INFINITY, nan};
            double run = r[k].Lt;
            for (size_t i = 1; i < p.x.size(); ++i) {
                // Adding up from Lt vertex by vertex puts the probes on the rounded running sums,
                // where the choice between two segments is made. After a NaN vertex the sum stays
                // NaN, and the remaining probes test that input.
                run += PlaneDistance(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]);
                for (double d : {0.0, 1e-9, -1e-9, 5e-7, 1e-6, 2e-6})
                    probes.push_back(run + d);
                probes.push_back(std::nextafter(run, INFINITY));
                probes.push_back(std::nextafter(run, -INFINITY));
            }
            for (int i = 0; i < 20; ++i)
                probes.push_back(r[k].Lt + any(rng) * 20);
            for (const double s : probes) {
                const Along want = along(r, k, s, nullptr);
                ASSERT_EQ(along(r, k, s, &runs), want) << "round " << round << " element " << k << " at " << s;
                ++looked, on += want.on;
            }
            // a stake completed there has the same section line
            TTD a, b;
            // Both stakes get the same chainage, which may be NaN, infinite or off the polyline,
            // so stakes that cannot be placed are compared as well.
            a.Lt = b.Lt = probes[size_t(pick(rng)) % probes.size()];
            CompleteStake(r, k, StakeGeometry{}, a);
            CompleteStake(r, k, StakeGeometry{}, b, nullptr, &runs);
            const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
            ASSERT_EQ(bits(a.Xct()), bits(b.Xct())) << "round " << round;
            ASSERT_EQ(bits(a.Ycp()), bits(b.Ycp())) << "round " << round;
        }
    }
    EXPECT_GT(on, looked / 3);
}
