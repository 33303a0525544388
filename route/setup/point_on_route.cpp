#include "point_on_route.h"

#include "platform/core/encoding.h"
#include "platform/core/numtext.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace route_setup {

bool DiemgiaocatVuonggoc(double bx, double by, double c1x, double c1y, double c2x, double c2y, double* fx, double* fy,
                         double ds)
{
    const double L = PlaneDistance(c1x, c1y, c2x, c2y);
    if (L == 0)
        return false;
    const double ux = (c2x - c1x) / L, uy = (c2y - c1y) / L;
    const double t = (bx - c1x) * ux + (by - c1y) * uy;
    *fx = c1x + t * ux, *fy = c1y + t * uy;
    if (!(L + 1e-9 >= PlaneDistance(*fx, *fy, c1x, c1y) && L + 1e-9 >= PlaneDistance(*fx, *fy, c2x, c2y)))
        return false;
    return ds < 0 || PlaneDistance(*fx, *fy, bx, by) <= ds;
}

bool Giaocat1(double px, double py, double qx, double qy, double c1x, double c1y, double c2x, double c2y, double* X,
              double* Y)
{
    const double d = (qx - px) * (c2y - c1y) - (qy - py) * (c2x - c1x);
    if (d == 0)
        return false;
    const double t = ((c1x - px) * (c2y - c1y) - (c1y - py) * (c2x - c1x)) / d;
    *X = px + t * (qx - px), *Y = py + t * (qy - py);
    const double L = PlaneDistance(c1x, c1y, c2x, c2y);
    return L + 1e-13 >= PlaneDistance(*X, *Y, c1x, c1y) && L + 1e-13 >= PlaneDistance(*X, *Y, c2x, c2y);
}

bool DiemtaidinhDLD(double bx, double by, double dx, double dy, double ds, double* ox, double* oy)
{
    if (PlaneDistance(bx, by, dx, dy) < ds) {
        *ox = dx, *oy = dy;
        return true;
    }
    return false;
}

namespace {

// The tests of one element, as the scan runs them: each gives the chainage
// and the foot (Fx, Fy) of a point that falls on it.

bool onStraight(const TAline& e, double X, double Y, double ds, double* Fx, double* Fy, double* lt)
{
    const double L = PlaneDistance(e.l().x1, e.l().y1, e.l().x2, e.l().y2);
    if (L + 1e-11 >= PlaneDistance(X, Y, e.l().x1, e.l().y1) && L + 1e-11 >= PlaneDistance(X, Y, e.l().x2, e.l().y2)
        && DiemgiaocatVuonggoc(X, Y, e.l().x1, e.l().y1, e.l().x2, e.l().y2, Fx, Fy, ds)) {
        *lt = PlaneDistance(*Fx, *Fy, e.l().x1, e.l().y1) + e.Lt;
        return true;
    }
    return false;
}

// A polyline takes points within its chord's length of both its ends.
bool nearChord(const TPline& p, double X, double Y)
{
    const double chord = PlaneDistance(p.xnd, p.ynd, p.xnc, p.ync);
    return chord + 1e-11 >= PlaneDistance(X, Y, p.xnd, p.ynd) && chord + 1e-11 >= PlaneDistance(X, Y, p.xnc, p.ync);
}

// Segment i (vertices i − 1 and i) of a polyline; `run` is the chainage at
// vertex i, summed from the element's start segment by segment.
bool onSegment(const TPline& p, size_t i, double run, double X, double Y, double ds, double* Fx, double* Fy, double* lt)
{
    const double len = PlaneDistance(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]);
    const bool at0 = std::fabs(X - p.x[i - 1]) < 1e-5 && std::fabs(Y - p.y[i - 1]) < 1e-5;
    const bool at1 = std::fabs(X - p.x[i]) < 1e-5 && std::fabs(Y - p.y[i]) < 1e-5;
    if (PlaneDistance(X, Y, p.x[i - 1], p.y[i - 1]) < len && PlaneDistance(X, Y, p.x[i], p.y[i]) < len
        && DiemgiaocatVuonggoc(X, Y, p.x[i - 1], p.y[i - 1], p.x[i], p.y[i], Fx, Fy, ds)) {
        *lt = run - len + PlaneDistance(*Fx, *Fy, p.x[i - 1], p.y[i - 1]);
        return true;
    }
    if (at0) {
        *Fx = p.x[i - 1], *Fy = p.y[i - 1];
        *lt = run - len;
        return true;
    }
    if (at1) {
        *Fx = p.x[i], *Fy = p.y[i];
        *lt = run;
        return true;
    }
    return false;
}

bool onArc(const TAline& e, double X, double Y, double* Fx, double* Fy, double* lt)
{
    const TArc& a = e.AC();
    const double dc = PlaneDistance(X, Y, a.Xtam, a.Ytam);
    double cx, cy;
    if (!(std::fabs(dc - a.r) < 2) || dc == 0 || !Giaocat1(a.Xtam, a.Ytam, X, Y, a.xb, a.yb, a.xe, a.ye, &cx, &cy))
        return false;
    const double az = Azimuth(a.Xtam, a.Ytam, X, Y);
    *Fx = a.Xtam + a.r * std::cos(az), *Fy = a.Ytam + a.r * std::sin(az);
    const double a0 = Azimuth(a.Xtam, a.Ytam, a.xb, a.yb);
    bool right = e.GocB() > kPi;
    if (e.GocB() == kPi)
        right = Norm2Pi(Azimuth(a.Xtam, a.Ytam, a.xm, a.ym) - a0) < kPi;
    const double phi = right ? Norm2Pi(az - a0) : Norm2Pi(a0 - az);
    *lt = a.r * phi + e.Lt;
    return true;
}

struct Placing {
    double X, Y;
    double *Lt, *Ds, *fx, *fy;
    size_t* element;
    bool done(double lt, double Fx, double Fy, size_t k) const
    {
        *Lt = lt;
        *Ds = PlaneDistance(Fx, Fy, X, Y);
        if (fx)
            *fx = Fx, *fy = Fy;
        if (element)
            *element = k;
        return true;
    }
};

// Bounds of the boxes below: each is a little wider than the test it
// stands for, so rounding never leaves out a point the test takes.
constexpr double kWiden = 1 + 1e-9;

struct Box {
    double x0 = 0, y0 = 0, x1 = -1, y1 = -1;   // empty
    bool empty() const { return x0 > x1 || y0 > y1; }
    // The points within w of (x, y) in each coordinate.
    static Box around(double x, double y, double w) { return {x - w, y - w, x + w, y + w}; }
    Box operator&(const Box& o) const
    {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    Box operator|(const Box& o) const
    {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

bool finite2(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// The points within w of both ends of a segment (nothing for a w that is
// not a number, everything for an infinite one).
Box lens(double x1, double y1, double x2, double y2, double w)
{
    if (std::isnan(w))
        return {};
    if (std::isinf(w))
        return {-INFINITY, -INFINITY, INFINITY, INFINITY};
    return Box::around(x1, y1, w) & Box::around(x2, y2, w);
}

// An arc takes only points whose line through the centre crosses its
// chord, within 2 m of its circle: two boxes, one on each side of the
// centre, each holding the points c + s·(X − c) for X on the chord (made
// longer, well beyond what rounding moves the crossing) and s between the
// nearest and the farthest such a point may be. False for an arc too small
// or a chord too near the centre for the bound to hold.
bool arcWedge(const TArc& a, Box* near, Box* opposite)
{
    const double cx = a.Xtam, cy = a.Ytam;
    const double L = PlaneDistance(a.xb, a.yb, a.xe, a.ye);
    if (!(a.r >= 10 && std::isfinite(a.r) && L > 0 && std::isfinite(L) && finite2(cx, cy)))
        return false;
    const double ux = (a.xe - a.xb) / L, uy = (a.ye - a.yb) / L;
    const double m = 1e-6 * (L + a.r + std::fabs(cx) + std::fabs(cy)) + 1e-6;
    const double bx = a.xb - m * ux - cx, by = a.yb - m * uy - cy, ex = a.xe + m * ux - cx, ey = a.ye + m * uy - cy;
    // the distance from the centre to the chord's line, and to its far end
    const double h = std::fabs(bx * uy - by * ux) * (1 - 1e-9);
    const double rho = std::max(std::hypot(bx, by), std::hypot(ex, ey)) * kWiden;
    if (!(h >= 1e-3 * rho) || !std::isfinite(rho))
        return false;
    const double s0 = (a.r - 2) / rho * (1 - 1e-9), s1 = (a.r + 2) / h * kWiden;
    const double xs[4] = {s0 * bx, s0 * ex, s1 * bx, s1 * ex}, ys[4] = {s0 * by, s0 * ey, s1 * by, s1 * ey};
    const double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    const double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    const double pad = 1e-9 * (x1 - x0 + y1 - y0 + std::fabs(cx) + std::fabs(cy) + a.r) + 1e-9;
    *near = {cx + x0 - pad, cy + y0 - pad, cx + x1 + pad, cy + y1 + pad};
    *opposite = {cx - x1 - pad, cy - y1 - pad, cx - x0 + pad, cy - y0 + pad};
    return std::isfinite(pad);
}

} // namespace

bool PlacePointOnRoute(const AlineList& route, double X, double Y, double ds, double* Lt, double* Ds, double* fx,
                       double* fy, size_t* element)
{
    *Lt = *Ds = kNoChainage;
    const Placing put{X, Y, Lt, Ds, fx, fy, element};
    double Fx = 0, Fy = 0, lt = 0;
    for (size_t k = 0; k < route.size(); ++k)
        if (route[k].Cl && onStraight(route[k], X, Y, ds, &Fx, &Fy, &lt))
            return put.done(lt, Fx, Fy, k);
    for (size_t k = 0; k < route.size(); ++k) {
        const TAline& e = route[k];
        if (!e.CPl || !nearChord(e.Pl(), X, Y))
            continue;
        const TPline& p = e.Pl();
        const size_t n = std::min(p.x.size(), p.y.size());
        double run = e.Lt;
        for (size_t i = 1; i < n; ++i) {
            run += PlaneDistance(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]);
            if (onSegment(p, i, run, X, Y, ds, &Fx, &Fy, &lt))
                return put.done(lt, Fx, Fy, k);
        }
    }
    for (size_t k = 0; k < route.size(); ++k)
        if (route[k].CAc && onArc(route[k], X, Y, &Fx, &Fy, &lt))
            return put.done(lt, Fx, Fy, k);
    return false;
}

PointPlacer::PointPlacer(const AlineList& route) : route_(route)
{
    const auto add = [&](Part piece, const Box& b) {
        parts_.push_back(piece);
        if (b.empty())
            index_.addEmpty();
        else
            index_.add(b.x0, b.y0, b.x1, b.y1);
    };
    if (route.size() >= UINT32_MAX)
        return;
    for (size_t k = 0; k < route.size(); ++k) {
        if (!route[k].Cl)
            continue;
        const Tline& l = route[k].l();
        // within its length of both ends; a straight of no length takes nothing
        const double L = PlaneDistance(l.x1, l.y1, l.x2, l.y2);
        add({kStraight, uint32_t(k), 0, 0}, L > 0 ? lens(l.x1, l.y1, l.x2, l.y2, (L + 1e-11) * kWiden) : Box{});
    }
    for (size_t k = 0; k < route.size(); ++k) {
        if (!route[k].CPl)
            continue;
        const TPline& p = route[k].Pl();
        const double chord = PlaneDistance(p.xnd, p.ynd, p.xnc, p.ync);
        const Box near = lens(p.xnd, p.ynd, p.xnc, p.ync, (chord + 1e-11) * kWiden);
        const size_t n = std::min(p.x.size(), p.y.size());
        double run = route[k].Lt;
        for (size_t i = 1; i < n; ++i) {
            const double len = PlaneDistance(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]);
            run += len;
            if (parts_.size() >= UINT32_MAX - 1 || i >= UINT32_MAX) {
                parts_.clear();
                return;
            }
            // within its length of both vertices, or at either vertex
            Box b = finite2(p.x[i - 1], p.y[i - 1]) && finite2(p.x[i], p.y[i])
                        ? lens(p.x[i - 1], p.y[i - 1], p.x[i], p.y[i], len * kWiden)
                        : Box{};
            if (!(len > 0))
                b = {};
            if (finite2(p.x[i - 1], p.y[i - 1]))
                b = b | Box::around(p.x[i - 1], p.y[i - 1], 1e-5 * kWiden);
            if (finite2(p.x[i], p.y[i]))
                b = b | Box::around(p.x[i], p.y[i], 1e-5 * kWiden);
            add({kSegment, uint32_t(k), uint32_t(i), run}, b & near);
        }
    }
    for (size_t k = 0; k < route.size(); ++k) {
        if (!route[k].CAc)
            continue;
        // within 2 m of the circle; a centre that is not finite takes nothing
        const TArc& a = route[k].AC();
        const bool takes = a.r > -2 && finite2(a.Xtam, a.Ytam);
        const Box circle = takes ? Box::around(a.Xtam, a.Ytam, (a.r + 2) * kWiden + 1e-12) : Box{};
        Box near, opposite;
        if (takes && arcWedge(a, &near, &opposite)) {
            // the same arc twice, one after the other: the scan's order holds
            add({kArc, uint32_t(k), 0, 0}, circle & near);
            add({kArc, uint32_t(k), 0, 0}, circle & opposite);
        } else {
            add({kArc, uint32_t(k), 0, 0}, circle);
        }
    }
    if (parts_.size() >= UINT32_MAX)
        return;
    index_.build();
    indexed_ = true;
}

bool PointPlacer::place(double X, double Y, double ds, double* Lt, double* Ds, double* fx, double* fy,
                        size_t* element) const
{
    if (!indexed_ || !finite2(X, Y))
        return PlacePointOnRoute(route_, X, Y, ds, Lt, Ds, fx, fy, element);
    *Lt = *Ds = kNoChainage;
    const Placing put{X, Y, Lt, Ds, fx, fy, element};
    std::vector<uint32_t>& near = near_;
    index_.candidates(X, Y, near);
    double Fx = 0, Fy = 0, lt = 0;
    for (const uint32_t c : near) {
        const Part& piece = parts_[c];
        const TAline& e = route_[piece.element];
        bool on = false;
        switch (piece.kind) {
        case kStraight:
            on = onStraight(e, X, Y, ds, &Fx, &Fy, &lt);
            break;
        case kSegment:
            on = nearChord(e.Pl(), X, Y) && onSegment(e.Pl(), piece.vertex, piece.run, X, Y, ds, &Fx, &Fy, &lt);
            break;
        case kArc:
            on = onArc(e, X, Y, &Fx, &Fy, &lt);
            break;
        }
        if (on)
            return put.done(lt, Fx, Fy, piece.element);
    }
    return false;
}

void GetLytrinhKcOffset(const AlineList& route, double X, double Y, double ds, double* Lt, double* Ds)
{
    PlacePointOnRoute(route, X, Y, ds, Lt, Ds);
}

int GetAddpoint(const AlineList& route, StakeList& stakes, const StakeGeometry& g, double X, double Y)
{
    double Lt, Ds, fx, fy;
    size_t k = 0;
    if (!PlacePointOnRoute(route, X, Y, 0.1, &Lt, &Ds, &fx, &fy, &k))
        return -1;
    for (size_t i = 0; i + 1 < stakes.size(); ++i) {
        if (stakes[i].Lt < Lt && Lt < stakes[i + 1].Lt) {
            TTD st;
            st.x = fx, st.y = fy, st.Lt = Lt;
            CompleteStake(route, k, g, st);
            stakes.insert(stakes.begin() + long(i + 1), std::move(st));
            return int(i + 1);
        }
    }
    return -1;
}

QStringList TdtimLines(const StakeList& stakes, bool eastingFirst)
{
    QStringList out;
    int no = 0;
    for (const TTD& t : stakes) {
        const double a = eastingFirst ? t.y : t.x, b = eastingFirst ? t.x : t.y;
        out << QString::number(++no) + QLatin1Char('\t') + platform::formatFixed(t.Lt, 3) + QLatin1Char('\t')
                   + platform::formatFixed(a, 3) + QLatin1Char('\t') + platform::formatFixed(b, 3) + QLatin1Char('\t')
                   + t.Ten();
    }
    return out;
}

bool GhitepToadoTimtuyen(const StakeList& stakes, bool eastingFirst, const QString& path, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QString text = TdtimLines(stakes, eastingFirst).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    f.write(platform::encodeForWrite(text, platform::TextEncoding::Legacy));
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

std::vector<TdtimRow> ParseTdtim(QStringView text)
{
    // Each line and its fields are views of the text: a file of many short
    // lines holds its rows and no string for each line.
    std::vector<TdtimRow> out;
    for (QStringView line : text.tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        QStringView f[4];
        qsizetype from = 0;
        int n = 0;
        for (; n < 4; ++n) {
            const qsizetype tab = line.indexOf(u'\t', from);
            f[n] = line.sliced(from, (tab < 0 ? line.size() : tab) - from);
            if (tab < 0) {
                from = -1;
                break;
            }
            from = tab + 1;
        }
        if (n < 3)   // fewer than four fields
            continue;
        TdtimRow r;
        bool ok[4] = {};
        r.no = f[0].trimmed().toInt(&ok[0]);
        r.Lt = platform::parseDouble(f[1], &ok[1]);
        r.a = platform::parseDouble(f[2], &ok[2]);
        r.b = platform::parseDouble(f[3], &ok[3]);
        if (!(ok[0] && ok[1] && ok[2] && ok[3]))
            continue;
        // the fields past the fourth, tabs and all
        if (from >= 0)
            r.name = line.sliced(from).toString();
        out.push_back(r);
    }
    return out;
}

} // namespace route_setup
