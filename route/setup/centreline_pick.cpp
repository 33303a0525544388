/*
 * Turns picked CAD entities into separate lists of straights, arcs and polylines. Both selection
 * functions pass loose entities through readEntity; if that gave polylines alone, TachPline breaks
 * them up by segment length. SelectAliment then explodes its inserts through GetBlock, while
 * SelectAlimentLayer walks the whole drawing instead. The angle and distance helpers take northing
 * first and easting second, and the curve closing relies on them too.
 */
#include "centreline_pick.h"

#include "platform/cad/document.h"

#include <cmath>

namespace route_setup {

using platform::cad::ArcKind;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityId;
using platform::cad::EntityType;
using platform::cad::VertexList;
using platform::cad::Vertex;

double Norm2Pi(double a)
{
    a = std::fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    // A tiny negative angle such as -1e-20 plus 2π rounds to 2π itself, which lies outside the
    // range [0, 2π) kept here.
    if (a >= kTwoPi)
        a = 0;
    return a;
}

// With x as northing and y as easting, atan2(dy, dx) counts clockwise from north: a point due east
// (dx 0, dy 1) gives π/2.
double Azimuth(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0)
        return 0;
    return Norm2Pi(std::atan2(dy, dx));
}

double PlaneDistance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

QString PickFailedText() { return QStringLiteral("Chọn tuyến chưa được") + QStringLiteral(", hãy chọn tuyến lại !"); }

// Works from half the chord c and the bulge b, the tangent of a quarter of the arc's angle. With c
// = 4 and b = 0.5 the radius is 5, the centre lies 3 from the chord and the arc's middle 2 on the
// other side. `out` is untouched on failure.
bool Radi_Ang(double x1, double y1, double x2, double y2, double b, BulgeArc* out)
{
    if (b == 0 || !std::isfinite(b))
        return false;
    // in drawing terms (X east, Y north), where the bulge is defined
    const double X1 = y1, Y1 = x1, X2 = y2, Y2 = x2;
    const double c = std::hypot(X2 - X1, Y2 - Y1) / 2;
    if (c == 0)
        return false;
    const double r = std::fabs((b * b + 1) * c / (2 * b));
    const double MX = (X1 + X2) / 2, MY = (Y1 + Y2) / 2;
    // unit normal to the left of P1 -> P2
    const double nX = -(Y2 - Y1) / (2 * c), nY = (X2 - X1) / (2 * c);
    // Beyond |b| = 1, an arc of more than a half circle, 1 - b² turns negative and the centre
    // moves to the arc's own side of the chord.
    const double d = c * (1 - b * b) / (2 * b);   // signed, towards the left
    const double CX = MX + d * nX, CY = MY + d * nY;
    const double s = b * c;                        // sagitta, signed towards the right
    out->Ytam = CX, out->Xtam = CY;
    out->r = r;
    out->l = r * 4 * std::atan(std::fabs(b));
    // Stepped against the left normal, because a counter-clockwise arc bulges to the right of its
    // chord; a negative s reverses the step.
    out->ym = MX - s * nX, out->xm = MY - s * nY;
    return true;
}

// The offset from the base is scaled before it is turned, so the scales act along the block's own
// axes. With scales 1 and ro = π/2, a point 1 east of the base lands 1 north of (x, y).
void XYrotate(double px, double py, double x, double y, double bx, double by, double sx, double sy, double ro,
              double* ox, double* oy)
{
    // drawing terms: offset (east, north) scaled, turned counter-clockwise
    const double dE = sy * (py - by), dN = sx * (px - bx);
    const double c = std::cos(ro), s = std::sin(ro);
    *oy = y + dE * c - dN * s;
    *ox = x + dE * s + dN * c;
}

namespace {

// Adds chords for straight segments and true arc lengths for bulged ones, where half the chord
// over sin(th/2) is the radius: chord 10 with bulge 1 gives 5π. The list must not be empty, as n -
// 1 would wrap round; readEntity passes three vertices or more.
double plineLength(const VertexList& v, bool closed)
{
    double sum = 0;
    const size_t n = v.size();
    const size_t segs = closed ? n : n - 1;
    for (size_t k = 0; k < segs; ++k) {
        const Vertex& a = v[k];
        const Vertex& b = v[(k + 1) % n];
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        if (v.bulge(k) == 0) {
            sum += chord;
        } else {
            const double th = 4 * std::atan(std::fabs(v.bulge(k)));
            sum += chord / 2 / std::sin(th / 2) * th;
        }
    }
    return sum;
}

// Reads start angle and sweep in degrees. The middle is taken at half the sweep, so it lies on the
// arc also when the sweep is negative or exceeds a half circle.
void arcPiece(const Entity& e, TArc* a)
{
    const double cx = e.v.empty() ? 0 : e.v[0].x, cy = e.v.empty() ? 0 : e.v[0].y;
    const double sa = e.shape().startAngle * kPi / 180, sw = e.shape().sweep * kPi / 180, r = e.shape().radius;
    const auto at = [&](double t, double* x, double* y) {
        *y = cx + r * std::cos(t);
        *x = cy + r * std::sin(t);
    };
    at(sa, &a->xb, &a->yb);
    at(sa + sw / 2, &a->xm, &a->ym);
    at(sa + sw, &a->xe, &a->ye);
    a->Xtam = cy, a->Ytam = cx;
    a->r = r;
    a->l = std::fabs(sw * r);
}

// Reads one line, polyline or arc. `polylines` collects the long polylines.
void readEntity(const Entity& e, PickedPieces* p)
{
    if (e.type == EntityType::Line && e.v.size() >= 2) {
        Tline l{e.v[0].y, e.v[0].x, e.v[1].y, e.v[1].x, 0};
        l.l = PlaneDistance(l.x1, l.y1, l.x2, l.y2);
        p->ListTline.push_back(l);
    } else if (e.type == EntityType::Polyline) {
        if (e.v.size() > 2) {
            TPline pl;
            for (size_t k = 0; k < e.v.size(); ++k) {
                pl.x.push_back(e.v[k].y);
                pl.y.push_back(e.v[k].x);
                pl.t.push_back(e.v.bulge(k));
            }
            if (e.closed) {   // a closed polyline runs back to its first vertex
                pl.x.push_back(e.v[0].y);
                pl.y.push_back(e.v[0].x);
                pl.t.push_back(0);
            }
            pl.xnd = pl.x.front(), pl.ynd = pl.y.front(), pl.xnc = pl.x.back(), pl.ync = pl.y.back();
            pl.l = plineLength(e.v, e.closed);
            p->ListTPline.push_back(std::move(pl));
        } else if (e.v.size() == 2) {
            Tline l{e.v[0].y, e.v[0].x, e.v[1].y, e.v[1].x, 0};
            l.l = PlaneDistance(l.x1, l.y1, l.x2, l.y2);
            p->ListTline.push_back(l);
        }
    } else if (e.type == EntityType::Arc && e.shape().arcKind == ArcKind::Arc) {
        TArc a;
        arcPiece(e, &a);
        p->ListTArc.push_back(a);
    }
}

void splitWhenOnlyPolylines(long double E, PickedPieces* p)
{
    if (p->ListTline.empty() && p->ListTArc.empty() && !p->ListTPline.empty()) {
        // Moved aside because TachPline appends to the very list it would otherwise be reading.
        const std::vector<TPline> in = std::move(p->ListTPline);
        p->ListTPline.clear();
        TachPline(in, E, p);
    }
}

// Explodes an insert: its block's lines, polylines and arcs, placed.
void GetBlock(const CadDocument& doc, const Entity& ins, PickedPieces* p)
{
    const platform::cad::Block* b = doc.GetBlockByID(ins.shape().block);
    // Without its block or an insertion point the insert adds no piece. Inserts nested in the
    // block match no case below and are passed over.
    if (!b || ins.v.empty())
        return;
    const double x = ins.v[0].y, y = ins.v[0].x, bx = b->base.y, by = b->base.x;
    const double sx = ins.shape().sy, sy = ins.shape().sx, ro = ins.shape().rotation * kPi / 180;
    const auto put = [&](double px, double py, double* ox, double* oy) { XYrotate(px, py, x, y, bx, by, sx, sy, ro, ox, oy); };
    for (const Entity& e : b->entities) {
        if (e.type == EntityType::Line && e.v.size() >= 2) {
            Tline l;
            put(e.v[0].y, e.v[0].x, &l.x1, &l.y1);
            put(e.v[1].y, e.v[1].x, &l.x2, &l.y2);
            l.l = PlaneDistance(l.x1, l.y1, l.x2, l.y2);
            p->ListTline.push_back(l);
        } else if (e.type == EntityType::Polyline && e.v.size() > 2) {
            TPline pl;
            for (size_t k = 0; k < e.v.size(); ++k) {
                double ox, oy;
                put(e.v[k].y, e.v[k].x, &ox, &oy);
                if (!pl.x.empty())
                    pl.l += PlaneDistance(pl.x.back(), pl.y.back(), ox, oy);
                pl.x.push_back(ox), pl.y.push_back(oy), pl.t.push_back(e.v.bulge(k));
            }
            pl.xnd = pl.x.front(), pl.ynd = pl.y.front(), pl.xnc = pl.x.back(), pl.ync = pl.y.back();
            p->ListTPline.push_back(std::move(pl));
        } else if (e.type == EntityType::Polyline && e.v.size() == 2) {
            Tline l;
            put(e.v[0].y, e.v[0].x, &l.x1, &l.y1);
            put(e.v[1].y, e.v[1].x, &l.x2, &l.y2);
            l.l = PlaneDistance(l.x1, l.y1, l.x2, l.y2);
            p->ListTline.push_back(l);
        } else if (e.type == EntityType::Arc && e.shape().arcKind == ArcKind::Arc) {
            TArc a, t;
            arcPiece(e, &a);
            put(a.xb, a.yb, &t.xb, &t.yb);
            put(a.xm, a.ym, &t.xm, &t.ym);
            put(a.xe, a.ye, &t.xe, &t.ye);
            put(a.Xtam, a.Ytam, &t.Xtam, &t.Ytam);
            // Measured again between the placed points, since the scale changes it: radius 10 at
            // scale 2 on both axes gives 20.
            t.r = PlaneDistance(t.xm, t.ym, t.Xtam, t.Ytam);
            t.l = std::fabs(e.shape().sweep * kPi / 180 * t.r);
            p->ListTArc.push_back(t);
        }
    }
}

} // namespace

// Gathers neighbouring short segments in `cur` until a long one or the end closes the run. With E
// = 1 and vertices at 0, 10, 10.5, 11 and 21 along a line, it yields a straight 0–10, a polyline
// piece 10, 10.5, 11 and a straight 11–21. It appends to `out`, so `input` must not be a list of
// `out`.
void TachPline(const std::vector<TPline>& input, long double E, PickedPieces* out)
{
    for (const TPline& pl : input) {
        const size_t n = std::min(pl.x.size(), pl.y.size());
        if (n < 2)
            continue;
        bool prevShort = false;
        TPline cur;
        const auto close = [&] {
            if (cur.x.size() >= 2) {
                cur.xnd = cur.x.front(), cur.ynd = cur.y.front(), cur.xnc = cur.x.back(), cur.ync = cur.y.back();
                cur.l = 0;
                for (size_t i = 1; i < cur.x.size(); ++i)
                    cur.l += PlaneDistance(cur.x[i - 1], cur.y[i - 1], cur.x[i], cur.y[i]);
                out->ListTPline.push_back(std::move(cur));
            }
            cur = TPline();
        };
        const auto add = [&](size_t k) {
            cur.x.push_back(pl.x[k]), cur.y.push_back(pl.y[k]), cur.t.push_back(0);
        };
        for (size_t k = 0; k + 1 < n; ++k) {
            const double len = PlaneDistance(pl.x[k], pl.y[k], pl.x[k + 1], pl.y[k + 1]);
            const bool isShort = len <= E;
            if (isShort) {
                // Stores only the segment's start; its end comes in as the next segment's start or
                // when the run is closed.
                add(k);
            } else {
                if (prevShort) {
                    // Vertex k ends the run just passed. It is left out when it repeats the stored
                    // point, so a run of one zero-length segment keeps a single point and close()
                    // drops it.
                    if (cur.x.empty() || cur.x.back() != pl.x[k] || cur.y.back() != pl.y[k])
                        add(k);
                    close();
                }
                const double b = k < pl.t.size() ? pl.t[k] : 0;
                BulgeArc a;
                if (b == 0) {
                    out->ListTline.push_back({pl.x[k], pl.y[k], pl.x[k + 1], pl.y[k + 1], len});
                } else if (Radi_Ang(pl.x[k], pl.y[k], pl.x[k + 1], pl.y[k + 1], b, &a)) {
                    out->ListTArc.push_back({pl.x[k], pl.y[k], a.xm, a.ym, pl.x[k + 1], pl.y[k + 1], a.r, a.l, a.Xtam, a.Ytam});
                }
            }
            prevShort = isShort;
        }
        // A run still open after the last segment lacks its end vertex, so it is added here.
        if (prevShort) {
            add(n - 1);
            close();
        }
    }
}

std::vector<EntityId> WithoutApexLines(const CadDocument& doc, const std::vector<EntityId>& ids, int* left)
{
    std::vector<EntityId> kept;
    kept.reserve(ids.size());
    for (EntityId id : ids) {
        const Entity* e = doc.entity(id);
        // The layer name is matched without regard to case. Inserts stay whatever their layer, and
        // so do ids without an entity, which SelectAliment skips.
        if (e && e->type != EntityType::Insert && doc.LayerGetName(e->layer).compare(QLatin1String("Noidinh"), Qt::CaseInsensitive) == 0)
            continue;
        kept.push_back(id);
    }
    // With two apex lines among five ids `left` is 2; with nothing but apex lines it is 0, as the
    // whole selection is returned.
    const bool keepAll = kept.empty();
    if (left)
        *left = keepAll ? 0 : int(ids.size() - kept.size());
    return keepAll ? ids : kept;
}

bool SelectAliment(const CadDocument& doc, const std::vector<EntityId>& ids, long double splitLength, PickedPieces* pieces)
{
    if (ids.empty())
        return false;
    *pieces = PickedPieces();
    std::vector<const Entity*> inserts;
    for (EntityId id : ids) {
        const Entity* e = doc.entity(id);
        if (!e)
            continue;
        if (e->type == EntityType::Insert)
            inserts.push_back(e);
        else
            readEntity(*e, pieces);
    }
    // Must come before the inserts are exploded: lines or arcs from a block would stop the split,
    // and block polylines would be split too.
    splitWhenOnlyPolylines(splitLength, pieces);
    if (pieces->empty() && inserts.empty())
        return false;
    for (const Entity* e : inserts)
        GetBlock(doc, *e, pieces);
    return !pieces->empty();
}

bool SelectAlimentLayer(const CadDocument& doc, EntityId picked, const QString& layer, long double splitLength,
                        PickedPieces* pieces)
{
    const Entity* first = doc.entity(picked);
    if (layer.isEmpty() || !first)
        return false;
    *pieces = PickedPieces();
    // The picked entity is read whatever its layer; the walk below passes it over so that it does
    // not come in twice.
    if (first->type != EntityType::Insert)
        readEntity(*first, pieces);
    for (EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id)) {
        if (id == picked)
            continue;
        const Entity* e = doc.entity(id);
        if (e && e->type != EntityType::Insert && doc.LayerGetName(e->layer) == layer)
            readEntity(*e, pieces);
    }
    splitWhenOnlyPolylines(splitLength, pieces);
    return !pieces->empty();
}

} // namespace route_setup
