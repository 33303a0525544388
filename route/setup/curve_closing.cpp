/*
 * Computes a curve at the shared end of two lines and puts it in their place. CloseCurve sets the
 * order: XacToadoDinh fills A, D and B, Tinhtoadotam derives the elements and the arc centre from
 * them, and DrawClosedCurve erases and draws. The last one does not check the elements, so it
 * needs a CurveClosure that Tinhtoadotam accepted. Points stay in northing, easting order until
 * they are handed to the document.
 */
#include "curve_closing.h"

#include "route/alignment/route_geometry.h"

#include "platform/cad/document.h"

#include <cmath>

namespace route_setup {

using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityId;
using platform::cad::EntityType;

bool GetCoordinateSelect(const CadDocument& doc, EntityId id, PickedLine* out)
{
    const Entity* e = doc.entity(id);
    if (!e || e->type != EntityType::Line || e->v.size() < 2)
        return false;
    out->x1 = e->v[0].y, out->y1 = e->v[0].x, out->x2 = e->v[1].y, out->y2 = e->v[1].x;
    out->id = id;
    return true;
}

// Tries the four pairings of ends. Lines (0, 0)–(100, 0) and (200, 50)–(100, 0) give A = (0, 0), D
// = (100, 0), B = (200, 50). If several pairings match, the last wins; two identical lines thus
// give A = B, which Tinhtoadotam refuses for its apex angle of 0.
bool XacToadoDinh(const PickedLine& l1, const PickedLine& l2, double A[2], double D[2], double B[2])
{
    const auto same = [](double ax, double ay, double bx, double by) {
        return std::fabs(ax - bx) < 1e-5 && std::fabs(ay - by) < 1e-5;
    };
    const auto set = [&](double ax, double ay, double dx, double dy, double bx, double by) {
        A[0] = ax, A[1] = ay, D[0] = dx, D[1] = dy, B[0] = bx, B[1] = by;
    };
    bool ok = false;
    if (same(l1.x2, l1.y2, l2.x1, l2.y1))
        set(l1.x1, l1.y1, l1.x2, l1.y2, l2.x2, l2.y2), ok = true;
    if (same(l1.x2, l1.y2, l2.x2, l2.y2))
        set(l1.x1, l1.y1, l1.x2, l1.y2, l2.x1, l2.y1), ok = true;
    if (same(l1.x1, l1.y1, l2.x1, l2.y1))
        set(l1.x2, l1.y2, l1.x1, l1.y1, l2.x2, l2.y2), ok = true;
    if (same(l1.x1, l1.y1, l2.x2, l2.y2))
        set(l1.x2, l1.y2, l1.x1, l1.y1, l2.x1, l2.y1), ok = true;
    return ok;
}

CurveMapCopy& curveMapCopy()
{
    static CurveMapCopy c;
    return c;
}

namespace {

const QString kCannot = QStringLiteral("Không thể đóng cong Clothoid với thông số này");

void polar(const double p[2], double az, double d, double out[2])
{
    out[0] = p[0] + d * std::cos(az);
    out[1] = p[1] + d * std::sin(az);
}

} // namespace

// Needs A, D and B filled in. For lines at a right angle, tool 202 with R = 100 gives T = 100, P =
// 41.42 and K = 157.08. On a refusal `c` may be partly filled.
QString Tinhtoadotam(const CurveElementsIn& in, CurveClosure* c)
{
    const double aA = Azimuth(c->D[0], c->D[1], c->A[0], c->A[1]);
    const double aB = Azimuth(c->D[0], c->D[1], c->B[0], c->B[1]);
    c->h = Norm2Pi(aB - aA);
    c->alpha = c->h <= kPi ? c->h : kTwoPi - c->h;
    // Half the angle by which the route turns at D: 0 for lines in one direction, near π/2 for
    // lines almost folded back.
    const double a = std::fabs(kPi - c->alpha) / 2;
    // two tangents in one line, or folded back on each other, close nothing
    if (!(a > 1e-9) || !(c->alpha > 1e-9))
        return kCannot;
    const double sec = 1 / std::cos(a) - 1;
    c->L = 0;
    switch (in.tool) {
    case 252:
        c->T = in.T;
        c->R = in.T / std::tan(a);
        c->P = c->R * sec;
        break;
    case 253:
        c->P = in.P;
        c->R = in.P / sec;
        c->T = c->R * std::tan(a);
        break;
    case 203: {
        c->R = in.R, c->L = in.L;
        // The negated tests refuse NaN as well as zero and negative values.
        if (!(c->R > 0) || !(c->L > 0))
            return kCannot;
        const double theta = kPi - c->alpha;
        const auto e = route_alignment::ClothoidCurveElements(c->R, c->L, theta);
        c->T = double(e.T), c->P = double(e.E), c->K = double(e.K);
        // K includes both transitions, so the arc between them is K - 2L long; below zero they
        // would overlap.
        if (c->K < 2 * c->L || !route_alignment::ClothoidCanClose(c->R, c->L))
            return kCannot;
        break;
    }
    default:
        c->R = in.R;
        c->T = c->R * std::tan(a);
        c->P = c->R * sec;
        break;
    }
    if (in.tool != 203)
        c->K = c->R * 2 * a;
    if (!(c->R > 0) || !std::isfinite(c->R) || !std::isfinite(c->T))
        return kCannot;
    // the tangents must be long enough to hold the curve
    if (c->T > PlaneDistance(c->D[0], c->D[1], c->A[0], c->A[1]) + 1e-9
        || c->T > PlaneDistance(c->D[0], c->D[1], c->B[0], c->B[1]) + 1e-9)
        return QStringLiteral("Tiếp tuyến T = %1 dài hơn đường đã chọn, không đóng được cong").arg(c->T, 0, 'f', 3);
    // The apex angle opens clockwise from beta, so beta + alpha/2 is its bisector: aA = 350° and
    // aB = 80° give h = 90° and a bisector at 35°. The centre lies on it, R + P from D.
    const double beta = c->h <= kPi ? aA : aB;
    polar(c->D, beta + c->alpha / 2, c->R + c->P, c->C);
    return {};
}

void DrawClosedCurve(CadDocument& doc, const CurveClosure& c, bool transition, bool joinApex, EntityId line1, EntityId line2)
{
    // Erasing and drawing share one undo group, so no path may return before it is closed at the
    // end.
    doc.beginUndoGroup();
    doc.EntityErase(line1);
    doc.EntityErase(line2);
    doc.AddLayer(QStringLiteral("Timtuyen"), 1, 1, 1);
    doc.AddLayer(QStringLiteral("Noidinh"), 3, 1, 1);
    doc.SetCurLayerByName(QStringLiteral("Timtuyen"));
    doc.SetCurColor(256);
    const double aA = Azimuth(c.D[0], c.D[1], c.A[0], c.A[1]);
    const double aB = Azimuth(c.D[0], c.D[1], c.B[0], c.B[1]);
    // Seen when travelling from A through D to B: with A south and B east of D, h is 270°, a turn
    // to the right.
    const bool right = c.h > kPi;
    double M[2];
    polar(c.C, Azimuth(c.C[0], c.C[1], c.D[0], c.D[1]), c.R, M);
    const auto line = [&](const double p[2], const double q[2]) { doc.AddLine(p[1], p[0], 0, q[1], q[0], 0); };
    const auto copy = [](std::vector<std::pair<double, double>> pts) {
        if (curveMapCopy())
            curveMapCopy()(pts, 255, 1);
    };
    // the arc from its two ends and middle, also as points for the map.
    // The ends move onto the arc as the drawing holds it (centre, radius and
    // angles), so that the pieces drawn next meet it exactly and the
    // centreline chains when it is picked.
    const auto arc = [&](double s[2], double e[2]) {
        // Must run before the tangents and transitions are drawn: it changes s and e in place, and
        // those pieces start from the changed points.
        const EntityId id = doc.AddArc3P(s[1], s[0], M[1], M[0], e[1], e[0]);
        if (const Entity* a = doc.entity(id); a && !a->v.empty()) {
            const double sa = a->shape().startAngle * kPi / 180, ea = (a->shape().startAngle + a->shape().sweep) * kPi / 180;
            double p0[2] = {a->v[0].y + a->shape().radius * std::sin(sa), a->v[0].x + a->shape().radius * std::cos(sa)};
            double p1[2] = {a->v[0].y + a->shape().radius * std::sin(ea), a->v[0].x + a->shape().radius * std::cos(ea)};
            // The stored arc may run from e to s; taking the end nearer to s keeps entry and exit
            // from changing places.
            if (PlaneDistance(p0[0], p0[1], s[0], s[1]) > PlaneDistance(p1[0], p1[1], s[0], s[1]))
                std::swap(p0, p1);
            s[0] = p0[0], s[1] = p0[1], e[0] = p1[0], e[1] = p1[1];
        }
        if (!curveMapCopy())
            return;
        const double a0 = Azimuth(c.C[0], c.C[1], s[0], s[1]);
        double sw = Norm2Pi(Azimuth(c.C[0], c.C[1], e[0], e[1]) - a0);
        double start = a0;
        // The curve turns by less than π, so a larger clockwise sweep means the arc runs the other
        // way, and the points start at e.
        if (sw > kPi)
            start = Azimuth(c.C[0], c.C[1], e[0], e[1]), sw = Norm2Pi(a0 - start);
        std::vector<std::pair<double, double>> pts;
        // About one point per unit of arc length: R = 100 over a quarter circle gives 157 steps.
        const int n = std::max(2, int(sw * c.R / 1.0));
        for (int i = 0; i <= n; ++i) {
            double p[2];
            polar(c.C, start + sw * i / n, c.R, p);
            pts.emplace_back(p[0], p[1]);
        }
        copy(pts);
    };
    if (!transition) {
        double TD[2], TC[2];
        polar(c.D, aA, c.T, TD);
        polar(c.D, aB, c.T, TC);
        arc(TD, TC);
        line(c.A, TD);
        line(TC, c.B);
        copy({{c.A[0], c.A[1]}, {TD[0], TD[1]}});
        copy({{TC[0], TC[1]}, {c.B[0], c.B[1]}});
        if (joinApex) {
            doc.SetCurLayerByName(QStringLiteral("Noidinh"));
            line(c.D, TC);
            line(TD, c.D);
        }
    } else {
        double ND[2], NC[2], TD[2], TC[2];
        polar(c.D, aA, c.T, ND);
        polar(c.D, aB, c.T, NC);
        const double g = Azimuth(c.C[0], c.C[1], c.D[0], c.D[1]);
        // Half the arc's angle without the transitions: R = 100, K = 200, L = 40 gives 60 / 100 =
        // 0.6 rad. Azimuths about the centre grow along a right-hand curve, so there the entry is
        // g - d.
        const double d = (c.K / 2 - c.L) / c.R;
        polar(c.C, Norm2Pi(right ? g - d : g + d), c.R, TD);
        polar(c.C, Norm2Pi(right ? g + d : g - d), c.R, TC);
        arc(TD, TC);
        line(c.A, ND);
        const long double A2 = (long double)c.R * c.L;
        // entry: from ND along the clothoid to TD
        const double f = Norm2Pi(aA + kPi);
        const double n = Norm2Pi(right ? f + kPi / 2 : f - kPi / 2);
        std::vector<std::pair<double, double>> pts{{ND[0], ND[1]}};
        // Points come every 0.1 along the clothoid. The 1e-9 keeps rounding noise from adding a
        // step: L = 50 stays at 500, with 499 points between the ends. The last point is TD
        // itself, so the polyline meets the arc.
        const int steps = int(std::ceil(c.L / 0.1 - 1e-9));
        for (int i = 1; i < steps; ++i) {
            const auto p = route_alignment::ClothoidXY(0.1L * i, A2);
            pts.emplace_back(ND[0] + double(p.x) * std::cos(f) + double(p.y) * std::cos(n),
                             ND[1] + double(p.x) * std::sin(f) + double(p.y) * std::sin(n));
        }
        pts.emplace_back(TD[0], TD[1]);
        const auto poly = [&](const std::vector<std::pair<double, double>>& v) {
            doc.ClearVertices();
            for (const auto& [x, y] : v)
                doc.AddVertex(y, x, 0);
            doc.AddPolyline(0, false);
            doc.ClearVertices();
        };
        poly(pts);
        copy({{c.A[0], c.A[1]}, {ND[0], ND[1]}});
        copy(pts);
        // exit: from TC back along the clothoid to NC
        const double m = Norm2Pi(right ? aB + kPi / 2 : aB - kPi / 2);
        pts = {{TC[0], TC[1]}};
        // This clothoid is measured from NC, so i runs down to keep the points in the direction of
        // travel, TC to NC.
        for (int i = steps - 1; i >= 1; --i) {
            const auto p = route_alignment::ClothoidXY(0.1L * i, A2);
            const double u = c.T - double(p.x);
            pts.emplace_back(c.D[0] + u * std::cos(aB) + double(p.y) * std::cos(m),
                             c.D[1] + u * std::sin(aB) + double(p.y) * std::sin(m));
        }
        pts.emplace_back(NC[0], NC[1]);
        poly(pts);
        copy(pts);
        line(NC, c.B);
        copy({{NC[0], NC[1]}, {c.B[0], c.B[1]}});
        if (joinApex) {
            doc.SetCurLayerByName(QStringLiteral("Noidinh"));
            line(c.D, NC);
            line(ND, c.D);
        }
    }
    doc.SetCurLayerByName(QStringLiteral("Timtuyen"));
    doc.endUndoGroup();
}

QString CloseCurve(CadDocument& doc, const PickedLine& l1, const PickedLine& l2, const CurveElementsIn& in, bool joinApex,
                   CurveClosure* out)
{
    CurveClosure c;
    if (!l1.id || !l2.id || l1.id == l2.id || !XacToadoDinh(l1, l2, c.A, c.D, c.B))
        return QStringLiteral("Hai đường đã chọn không chung đỉnh, chọn lại hai đường thẳng nối nhau tại đỉnh");
    const QString why = Tinhtoadotam(in, &c);
    if (out)
        *out = c;
    if (!why.isEmpty())
        return why;
    DrawClosedCurve(doc, c, in.tool == 203, joinApex, l1.id, l2.id);
    return {};
}

} // namespace route_setup
