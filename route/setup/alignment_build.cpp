/*
 * Joins picked lines, arcs and polylines end to end from a start point into one route with running
 * chainages, then gives its curves apex, angles, radius and name. LytrinhdauAliment does this in
 * two passes. The first finds the next piece through an EndIndex per kind and turns it into the
 * direction of travel. The second relies on that direction and looks at neighbouring elements to
 * intersect tangents. Pieces that never connect are left out.
 */
#include "alignment_build.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace route_setup {

// The angle at V from the ray to point 1 round to the ray to point 3, in the sense of growing
// azimuth. With V (0,0), point 1 (1,0) and point 3 (0,1) it is a quarter turn; with the points
// swapped, three quarters.
double TinhgocA(double x1, double y1, double xV, double yV, double x3, double y3)
{
    return Norm2Pi(Azimuth(xV, yV, x3, y3) - Azimuth(xV, yV, x1, y1));
}

// An angle of up to half a turn gives "T", so three points in line count as "T"; a larger one
// gives "P".
QString DieukienR(double x1, double y1, double xV, double yV, double x3, double y3)
{
    return TinhgocA(x1, y1, xV, yV, x3, y3) <= kPi ? QStringLiteral("T") : QStringLiteral("P");
}

// Both lines are taken as endless, so the crossing may lie outside the given points. Parallel
// lines return false and leave *X and *Y untouched.
bool Giaodcatbatky(double* X, double* Y, double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                   double b2x, double b2y)
{
    // along the first line from its first point: products of national
    // coordinates would cancel the millimetres of the crossing
    const double a1 = a2y - a1y, b1 = a1x - a2x;
    const double a2 = b2y - b1y, b2 = b1x - b2x;
    const double d = a1 * b2 - a2 * b1;
    if (d == 0)
        return false;
    // t is the position along the first line as a fraction of its length. For (0,0)-(10,0) and
    // (4,-1)-(4,1), d is 20 and t is 8/20 = 0.4, so the crossing is (4,0).
    const double t = (b2 * (b1y - a1y) + a2 * (b1x - a1x)) / d;
    *X = a1x + t * (a2x - a1x);
    *Y = a1y + t * (a2y - a1y);
    return true;
}

namespace {

constexpr double kTouch = 1e-5;

// The end points of one list of pieces, hashed by cells of the touching
// distance, so that chaining 10^4 pieces looks at a few candidates per step.
class EndIndex {
public:
    void add(int index, double x, double y, int end) { cells_[key(cell(x), cell(y))].push_back({index, end, x, y}); }
    // The first piece in list order (not yet used) with an end within 1e-5
    // of (x, y) in both coordinates; its start end before its far end.
    bool find(double x, double y, const std::vector<char>& used, int* index, int* end) const
    {
        const long long cx = cell(x), cy = cell(y);
        int best = -1, bestEnd = 0;
        // Cells are as wide as the touching distance, so a matching end lies at most one cell
        // away: ends at 2.9 and 3.1 widths touch, yet fall into cells 2 and 3.
        for (long long i = cx - 1; i <= cx + 1; ++i)
            for (long long j = cy - 1; j <= cy + 1; ++j) {
                const auto it = cells_.find(key(i, j));
                if (it == cells_.end())
                    continue;
                for (const Item& c : it->second) {
                    // The real coordinates decide, because neighbouring cells also hold ends that
                    // are too far off and two cells may share a key.
                    if (used[size_t(c.index)] || std::fabs(c.x - x) >= kTouch || std::fabs(c.y - y) >= kTouch)
                        continue;
                    // The lowest index wins, then the start end, so the choice does not depend on
                    // the order in which cells are visited.
                    if (best < 0 || c.index < best || (c.index == best && c.end < bestEnd))
                        best = c.index, bestEnd = c.end;
                }
            }
        if (best < 0)
            return false;
        *index = best, *end = bestEnd;
        return true;
    }

private:
    struct Item {
        int index, end;
        double x, y;
    };
    // floor keeps the cells equally wide across zero; a plain cast would merge the two cells
    // beside it.
    static long long cell(double v) { return (long long)std::floor(v / kTouch); }
    static std::uint64_t key(long long a, long long b)
    {
        // Unsigned arithmetic wraps, so negative cell numbers are fine. Equal keys for different
        // cells only cost extra comparisons in find.
        return std::uint64_t(a) * 0x9E3779B97F4A7C15ull ^ (std::uint64_t(b) + 0x632BE59BD9B4E019ull);
    }
    std::unordered_map<std::uint64_t, std::vector<Item>> cells_;
};

// The curve angles from m, the angle at the apex from the ray to the tangent
// point to the ray to the centre.
void curveAngles(double m, TAline& e)
{
    // An angle of exactly kPi matches neither branch and leaves the angles the caller set.
    if (m < kPi) {
        e.GocA() = 2 * m;
        e.GocB() = e.GocA();
    } else if (m > kPi) {
        // For 300 degrees GocA is 2 * 60 = 120 and GocB 240, while 60 degrees gives 120 for both;
        // GocB thus keeps the side of the turn.
        e.GocA() = 2 * (kTwoPi - m);
        e.GocB() = kTwoPi - e.GocA();
    }
}

// The apex of an arc that no straight precedes (the first element, or an
// arc after an arc): from its tangent at the begin.
void apexWithoutStraight(AlineList& route, size_t i, const AskFirstCurveChainage& askTD, double* firstTD)
{
    TAline& e = route[i];
    TArc& a = e.AC();
    const double r = a.r;
    const bool right = DieukienR(a.xb, a.yb, a.xm, a.ym, a.Xtam, a.Ytam) == QLatin1String("P");
    // Only the first element of the route asks. The callback is offered the current chainage, and
    // a false answer leaves the arc as it is.
    if (i == 0 && askTD && r > 0) {
        double td = e.Lt;
        if (askTD(&td)) {
            *firstTD = td;
            if (std::fabs(td - e.Lt) > 0.001) {
                // Moves the begin along the circle while the end stays. With Lt 100, an answer of
                // 90 and r 50, delta is 0.2 radians backwards, Le grows by 10 and Lt becomes 90,
                // so Lt + Le and the chainages after it still hold.
                const double delta = (e.Lt - td) / r;
                const double phi = Norm2Pi(Azimuth(a.Xtam, a.Ytam, a.xb, a.yb) + (right ? -delta : delta));
                a.xb = a.Xtam + r * std::cos(phi);
                a.yb = a.Ytam + r * std::sin(phi);
                // Le has to be corrected before Lt is overwritten, since it uses the old value.
                e.Le += e.Lt - td;
                a.l = e.Le;
                e.Lt = td;
                // Half the new central angle; the middle point must move with the begin because
                // the apex is found from it.
                const double sigma = e.Le / (2 * r);
                const double psi = Norm2Pi(Azimuth(a.Xtam, a.Ytam, a.xb, a.yb) + (right ? sigma : -sigma));
                a.xm = a.Xtam + r * std::cos(psi);
                a.ym = a.Ytam + r * std::sin(psi);
            }
        }
    }
    // The tangent at the begin in the direction of travel, square to the radius. The 500 only
    // gives a second point on that line and does not limit the crossing.
    const double az = Azimuth(a.xb, a.yb, a.Xtam, a.Ytam) + (right ? 3 * kPi / 2 : kPi / 2);
    const double tx = a.xb + 500 * std::cos(az), ty = a.yb + 500 * std::sin(az);
    double X, Y;
    // The apex lies where the tangent meets the line through the arc's middle and centre. If the
    // two are parallel, as for a half circle, the apex stays kUnset and the angles kPi.
    if (Giaodcatbatky(&X, &Y, a.xb, a.yb, tx, ty, a.xm, a.ym, a.Xtam, a.Ytam)) {
        e.Xd() = X, e.Yd() = Y;
        curveAngles(TinhgocA(a.xb, a.yb, X, Y, a.Xtam, a.Ytam), e);
    }
}

} // namespace

// Takes the pieces by value because it moves polylines out of them. Without pieces the route is
// empty and the first curve's chainage is startChainage.
BuildResult LytrinhdauAliment(PickedPieces pieces, double startX, double startY, double startChainage,
                              const AskFirstCurveChainage& askTD)
{
    BuildResult out;
    out.FirstCurveTDChainage = startChainage;
    if (pieces.empty())
        return out;
    auto& lines = pieces.ListTline;
    auto& arcs = pieces.ListTArc;
    auto& plines = pieces.ListTPline;
    EndIndex il, ia, ip;
    for (size_t k = 0; k < lines.size(); ++k)
        il.add(int(k), lines[k].x1, lines[k].y1, 0), il.add(int(k), lines[k].x2, lines[k].y2, 1);
    for (size_t k = 0; k < arcs.size(); ++k)
        ia.add(int(k), arcs[k].xb, arcs[k].yb, 0), ia.add(int(k), arcs[k].xe, arcs[k].ye, 1);
    for (size_t k = 0; k < plines.size(); ++k)
        ip.add(int(k), plines[k].xnd, plines[k].ynd, 0), ip.add(int(k), plines[k].xnc, plines[k].ync, 1);
    std::vector<char> ul(lines.size()), ua(arcs.size()), up(plines.size());

    AlineList& route = out.route;
    double px = startX, py = startY;
    const auto append = [&](TAline e) {
        // Each element begins where the one before ends: from 0, a line of 100 and an arc of 50
        // get 0 and 100, and the next piece 150.
        e.Lt = route.empty() ? startChainage : route.back().Lt + route.back().Le;
        if (e.CPl)
            e.Pl().Lnd = e.Lt;
        route.push_back(std::move(e));
    };
    bool chained = true;
    // A round tries a line, an arc and a polyline in turn, each from the point reached so far, so
    // at a fork the line goes first in the round. Used pieces are not found again, so even a
    // closed loop ends.
    while (chained) {
        chained = false;
        int k, end;
        if (il.find(px, py, ul, &k, &end)) {
            ul[size_t(k)] = 1;
            Tline l = lines[size_t(k)];
            if (end == 1)
                std::swap(l.x1, l.x2), std::swap(l.y1, l.y2);
            TAline e;
            e.l() = l, e.Le = l.l, e.Cl = 1;
            px = l.x2, py = l.y2;
            append(std::move(e));
            chained = true;
        }
        if (ia.find(px, py, ua, &k, &end)) {
            ua[size_t(k)] = 1;
            TArc a = arcs[size_t(k)];
            // Only the ends change places; centre and middle point are the same in both
            // directions.
            if (end == 1)
                std::swap(a.xb, a.xe), std::swap(a.yb, a.ye);
            TAline e;
            e.AC() = a, e.Le = a.l, e.CAc = 1;
            px = a.xe, py = a.ye;
            append(std::move(e));
            chained = true;
        }
        if (ip.find(px, py, up, &k, &end)) {
            up[size_t(k)] = 1;
            // The emptied polyline is not looked at again: its used flag is set and the index
            // keeps its own copy of the coordinates.
            TPline p = std::move(plines[size_t(k)]);
            if (end == 1) {
                std::reverse(p.x.begin(), p.x.end());
                std::reverse(p.y.begin(), p.y.end());
                std::reverse(p.t.begin(), p.t.end());
                std::swap(p.xnd, p.xnc), std::swap(p.ynd, p.ync);
            }
            TAline e;
            e.Le = p.l, e.CPl = 1;
            px = p.xnc, py = p.ync;
            e.Pl() = std::move(p);
            append(std::move(e));
            chained = true;
        }
    }

    // vertex data
    int n = 0;
    const auto named = [&](TAline& e) { e.setDi(QStringLiteral("D") + QString::number(++n)); };
    for (size_t i = 0; i < route.size(); ++i) {
        TAline& e = route[i];
        // Defaults for elements that no case below fills. An entry polyline is reset in its own
        // turn and filled one step later, when its arc is handled, so the data survives.
        e.Xd() = e.Yd() = kUnset;
        e.GocA() = e.GocB() = kPi;
        e.setDi(QString());
        e.BK() = e.Ln() = 0;
        if (e.Cl) {
            e.Xd() = e.l().x2, e.Yd() = e.l().y2;
            if (i + 1 < route.size() && route[i + 1].Cl) {
                const Tline& nx = route[i + 1].l();
                e.GocB() = TinhgocA(e.l().x1, e.l().y1, e.l().x2, e.l().y2, nx.x2, nx.y2);
                // GocB keeps the full angle and GocA folds it to at most half a turn: 200 degrees
                // gives 160. Lines that run on straight within 1e-6 radians get no name.
                e.GocA() = e.GocB() <= kPi ? e.GocB() : kTwoPi - e.GocB();
                if (std::fabs(kPi - e.GocA()) > 1e-6)
                    named(e);
            }
        } else if (e.CAc && (i == 0 || route[i - 1].CAc)) {
            apexWithoutStraight(route, i, askTD, &out.FirstCurveTDChainage);
            named(e);
            e.BK() = e.AC().r;
        } else if (e.CAc && route[i - 1].Cl) {
            const Tline& b = route[i - 1].l();
            double X, Y;
            // Without a crossing the arc keeps its defaults and uses up no number, so the names
            // run on without a gap.
            if (Giaodcatbatky(&X, &Y, b.x1, b.y1, b.x2, b.y2, e.AC().xm, e.AC().ym, e.AC().Xtam, e.AC().Ytam)) {
                e.Xd() = X, e.Yd() = Y;
                curveAngles(TinhgocA(b.x2, b.y2, X, Y, e.AC().Xtam, e.AC().Ytam), e);
                named(e);
                e.BK() = e.AC().r;
            }
        } else if (e.CAc && i >= 2 && route[i - 1].CPl && route[i - 2].Cl) {
            // A polyline between line and arc is passed over: the tangent comes from the line
            // before it, and its length becomes Ln.
            const Tline& b = route[i - 2].l();
            double X, Y;
            if (Giaodcatbatky(&X, &Y, b.x1, b.y1, b.x2, b.y2, e.AC().xm, e.AC().ym, e.AC().Xtam, e.AC().Ytam)) {
                TAline& t = route[i - 1];
                e.Xd() = t.Xd() = X, e.Yd() = t.Yd() = Y;
                curveAngles(TinhgocA(b.x2, b.y2, X, Y, e.AC().Xtam, e.AC().Ytam), e);
                named(e);
                e.BK() = e.AC().r;
                e.Ln() = t.Le;
                // The entry polyline gets the curve's data and name too, without a number of its
                // own.
                t.BK() = e.BK(), t.GocA() = e.GocA(), t.GocB() = e.GocB(), t.shareDi(e), t.Ln() = t.Le;
            }
        } else if (e.CPl && i >= 2 && route[i - 1].CAc && route[i - 2].CPl) {
            // The polyline behind the arc copies from the one before it, which was filled when the
            // arc was handled; this depends on the loop running forwards.
            const TAline& s = route[i - 2];
            e.BK() = s.BK(), e.Ln() = s.Ln(), e.GocA() = s.GocA(), e.GocB() = s.GocB(), e.Xd() = s.Xd(), e.Yd() = s.Yd(), e.shareDi(s);
        }
    }
    return out;
}

} // namespace route_setup
