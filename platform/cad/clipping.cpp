/*
 * Cuts lines, polylines, circles, arcs and ellipses to a four-cornered window and returns new
 * entities for the parts inside. clipEntity picks the way by type: straight segments go through
 * clipSegment, polylines and flattened ellipses through clipPath, which strings the kept segments
 * into pieces, and circular arcs are split at their crossings with the window's sides. Cutting
 * happens in source coordinates, and the shift from the options is added only when a result is
 * built. The half-plane tests need a convex window, but its corners may run in either direction.
 */
#include "platform/cad/clipping.h"

#include "platform/cad/document.h"

#include <algorithm>
#include <cmath>

namespace platform::cad {

namespace {

constexpr double kEps = 1e-12;

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// +1 when the corners run counter-clockwise, -1 clockwise.
double orientation(const ClipWindow& w)
{
    // about the first corner: a small window far out keeps its sense
    const XY& o = w.corner[0];
    // Twice the signed area. A window without area counts as counter-clockwise.
    double a = 0;
    for (int i = 0; i < 4; ++i) {
        const XY& p = w.corner[i];
        const XY& q = w.corner[(i + 1) % 4];
        a += cross(p.x - o.x, p.y - o.y, q.x - o.x, q.y - o.y);
    }
    return a < 0 ? -1.0 : 1.0;
}

// A tolerance in drawing units that scales with the window.
double lengthTolerance(const ClipWindow& w)
{
    const Box b = w.box();
    // Corner values near 2000000 give a tolerance of 2e-7, and windows near the origin never go
    // below 1e-13.
    const double size = std::max({std::fabs(b.minX), std::fabs(b.maxX), std::fabs(b.minY), std::fabs(b.maxY), 1.0});
    return size * 1e-13;
}

void copyLook(const Entity& from, Entity& to, bool lineweight)
{
    to.layer = from.layer;
    to.color = from.color;
    to.setTrueColor(from.trueColor());
    to.setLinetype(from.linetype());
    to.setLinetypeScale(from.linetypeScale());
    // Polylines are built with false and carry their own widths, so their lineweight stays at -1.
    to.setLineweight(lineweight ? from.lineweight() : -1);
}

double normalized(double deg)
{
    // fmod keeps the sign of its argument, hence the added turn: -90 gives 270.
    double a = std::fmod(deg, 360.0);
    return a < 0 ? a + 360.0 : a;
}

} // namespace

ClipWindow ClipWindow::rectangle(double minX, double minY, double maxX, double maxY)
{
    ClipWindow w;
    w.corner[0] = {minX, minY};
    w.corner[1] = {maxX, minY};
    w.corner[2] = {maxX, maxY};
    w.corner[3] = {minX, maxY};
    return w;
}

Box ClipWindow::box() const
{
    Box b;
    for (const XY& c : corner)
        b.add(c.x, c.y);
    return b;
}

// A point is inside when it lies on the inner side of the four edges. Points on the border count
// as inside.
bool pointInWindow(const ClipWindow& w, double x, double y)
{
    const double s = orientation(w), tol = lengthTolerance(w);
    for (int i = 0; i < 4; ++i) {
        const XY& a = w.corner[i];
        const XY& b = w.corner[(i + 1) % 4];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // The cross product is the distance from the side times the side's length, so the
        // tolerance is multiplied by that length too.
        if (s * cross(b.x - a.x, b.y - a.y, x - a.x, y - a.y) < -tol * std::max(len, 1.0))
            return false;
    }
    return true;
}

// Narrows the range t0..t1 side by side. In a window from 0 to 10, the segment (-5,5) to (15,5)
// gets t0 = 0.25 from the left side and t1 = 0.75 from the right. Both are also written on
// failure, so use them only when this returns true.
bool clipSegment(const ClipWindow& w, double px, double py, double qx, double qy, double& t0, double& t1)
{
    const double s = orientation(w);
    const double dx = qx - px, dy = qy - py;
    t0 = 0, t1 = 1;
    const double tol = lengthTolerance(w);
    for (int i = 0; i < 4; ++i) {
        const XY& a = w.corner[i];
        const XY& b = w.corner[(i + 1) % 4];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len = std::max(std::hypot(ex, ey), 1.0);
        const double num = s * cross(ex, ey, px - a.x, py - a.y);
        const double den = s * cross(ex, ey, dx, dy);
        if (std::fabs(den) <= kEps * len * std::max(std::hypot(dx, dy), 1.0)) {
            if (num < -tol * len)
                return false;  // parallel and outside this side
            // Parallel and inside: this side sets no bound, and dividing by den would blow up.
            continue;
        }
        const double t = -num / den;
        // A positive den means the segment runs towards the inside of this side, so the crossing
        // is an entry; otherwise it is an exit.
        if (den > 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // A segment that only touches a corner or side leaves no length and counts as outside.
    return (t1 - t0) * std::hypot(dx, dy) > tol;
}

// Pieces come in path order. Crossings with the window get ic 1, 2, 3 and so on, original vertices
// get -1. Fewer than two vertices give no pieces.
std::vector<ClipPiece> clipPath(const ClipWindow& w, const std::vector<PolyVertex>& path, bool closed)
{
    std::vector<ClipPiece> pieces;
    const size_t n = path.size();
    if (n < 2)
        return pieces;
    const size_t segments = closed ? n : n - 1;
    int crossings = 0;
    bool open = false;               // the last piece still runs on
    bool firstStartsAtVertex0 = false;
    constexpr double kT = 1e-12;
    for (size_t i = 0; i < segments; ++i) {
        const PolyVertex& p = path[i];
        const PolyVertex& q = path[(i + 1) % n];
        double t0, t1;
        if (!clipSegment(w, p.x, p.y, q.x, q.y, t0, t1)) {
            // A segment wholly outside ends the running piece, so the next one inside starts anew.
            open = false;
            continue;
        }
        auto at = [&](double t, int ic) {
            TLineCut c;
            c.x = p.x + t * (q.x - p.x);
            c.y = p.y + t * (q.y - p.y);
            c.z = p.z + t * (q.z - p.z);
            c.ic = ic;
            return c;
        };
        const double w0 = p.startWidth + t0 * (p.endWidth - p.startWidth);
        const double w1 = p.startWidth + t1 * (p.endWidth - p.startWidth);
        if (t0 > kT) {
            // Entering through a side always starts a new piece.
            pieces.push_back({at(t0, ++crossings)});
            open = true;
        } else if (!open) {
            TLineCut c = at(0, -1);
            c.z = p.z;
            pieces.push_back({c});
            if (i == 0)
                firstStartsAtVertex0 = true;
            open = true;
        }
        // The last point is now the start of this segment, whichever branch put it there. Widths
        // are cut like the coordinates: a width from 0 to 4 kept between t 0.25 and 0.5 becomes 1
        // to 2.
        TLineCut& last = pieces.back().back();
        last.width0 = w0;
        last.width1 = w1;
        if (t1 < 1 - kT) {
            pieces.back().push_back(at(t1, ++crossings));
            open = false;
        } else {
            TLineCut v = at(1, -1);
            // The vertex is copied rather than computed, so uncut corners keep their exact
            // coordinates.
            v.x = q.x, v.y = q.y, v.z = q.z;
            v.width0 = q.startWidth;
            v.width1 = q.endWidth;
            pieces.back().push_back(v);
        }
    }
    // A closed path cut somewhere: the piece that runs through vertex 0 is one.
    if (closed && pieces.size() > 1 && firstStartsAtVertex0 && open) {
        ClipPiece& tail = pieces.back();
        ClipPiece& head = pieces.front();
        // The tail ends and the head begins at vertex 0, so the head's first point is left out to
        // avoid a double vertex.
        tail.insert(tail.end(), head.begin() + 1, head.end());
        pieces.front() = std::move(tail);
        pieces.pop_back();
    }
    return pieces;
}

namespace {

// Turns bulged segments into short straight ones, since clipPath knows only straight segments. A
// path without bulges comes back unchanged.
std::vector<PolyVertex> flattenedPath(const Entity& e, double tol)
{
    std::vector<PolyVertex> out;
    const size_t n = e.v.size();
    bool bulged = false;
    for (size_t i = 0; i < n && !bulged; ++i)
        bulged = e.v.bulge(i) != 0;
    if (!bulged)
        return e.v;
    const size_t segments = e.closed ? n : n - 1;
    for (size_t i = 0; i < n; ++i) {
        PolyVertex v = e.v.vertex(i);
        v.bulge = 0;
        out.push_back(v);
        if (i >= segments || e.v.bulge(i) == 0)
            continue;
        LineString arc;
        appendBulgeArc(e.v, i, (i + 1) % n, tol, arc);
        if (!arc.empty())
            arc.pop_back();  // q itself follows
        for (const XY& p : arc) {
            PolyVertex a = e.v.vertex(i);
            a.x = p.x, a.y = p.y, a.bulge = 0;
            a.startWidth = a.endWidth = e.v.startWidth(i);
            out.push_back(a);
        }
    }
    return out;
}

// The result is an open polyline even when the source was closed. Without interpolateHeight its
// heights are 0 and it is no longer 3D.
Entity polylineOf(const Entity& src, const ClipPiece& piece, const ClipOptions& o, bool width)
{
    Entity p;
    p.type = EntityType::Polyline;
    copyLook(src, p, false);
    p.closed = false;
    p.shape().fit = 0;
    p.shape().width = width ? src.shape().width : 0;
    p.is3d = src.is3d && o.interpolateHeight;
    for (const TLineCut& c : piece) {
        PolyVertex v;
        v.x = c.x + o.shiftX;
        v.y = c.y + o.shiftY;
        v.z = o.interpolateHeight ? c.z : 0;
        if (width) {
            v.startWidth = c.width0;
            v.endWidth = c.width1;
        }
        p.v.push_back(v);
    }
    return p;
}

// The angles (degrees) at which the circle meets the window's sides.
std::vector<double> circleCrossings(const ClipWindow& w, double cx, double cy, double r)
{
    std::vector<double> out;
    for (int i = 0; i < 4; ++i) {
        const XY& a = w.corner[i];
        const XY& b = w.corner[(i + 1) % 4];
        const double dx = b.x - a.x, dy = b.y - a.y, fx = a.x - cx, fy = a.y - cy;
        // Solves for the position u along the side. For a circle of radius 5 about the origin and
        // the side (3,-5) to (3,5), u is 0.1 and 0.9: the points (3,-4) and (3,4).
        const double A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - r * r;
        if (A <= 0)
            continue;
        const double disc = B * B - 4 * A * C;
        if (disc < 0)
            continue;
        const double sq = std::sqrt(disc);
        // The margin lets a hit on a corner count for both sides that meet there; clipCircular
        // skips the empty span between such twins.
        for (double u : {(-B - sq) / (2 * A), (-B + sq) / (2 * A)})
            if (u >= -1e-12 && u <= 1 + 1e-12)
                out.push_back(normalized(std::atan2(fy + u * dy, fx + u * dx) * 180.0 / M_PI));
    }
    return out;
}

std::vector<Entity> clipCircular(const Entity& e, const ClipWindow& w, const ClipOptions& o)
{
    std::vector<Entity> out;
    if (e.v.empty() || !(e.shape().radius > 0))
        return out;
    const double cx = e.v[0].x, cy = e.v[0].y, r = e.shape().radius;
    const bool full = e.shape().arcKind == ArcKind::Circle;
    // A circle is handled as an arc from 0 over 360 degrees.
    const double start = full ? 0.0 : e.shape().startAngle, sweep = full ? 360.0 : std::clamp(e.shape().sweep, 0.0, 360.0);
    // Cut angles relative to the start, inside the arc.
    std::vector<double> cuts{0.0, sweep};
    for (double a : circleCrossings(w, cx, cy, r)) {
        // Measured from the arc's start, so that an arc over 0 degrees needs no special case:
        // start 350 and crossing 10 give 20.
        const double rel = normalized(a - start);
        if (rel > 1e-9 && rel < sweep - 1e-9)
            cuts.push_back(rel);
    }
    // The crossings come side by side and not by angle, while the spans below need neighbouring
    // cuts.
    std::sort(cuts.begin(), cuts.end());
    struct Span {
        double from, to;
    };
    std::vector<Span> spans;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double a = cuts[i], b = cuts[i + 1];
        if (b - a < 1e-9)
            continue;
        // No crossing lies between two neighbouring cuts, so the middle of the span decides for
        // the whole of it.
        const double mid = (start + (a + b) / 2) * M_PI / 180.0;
        if (!pointInWindow(w, cx + r * std::cos(mid), cy + r * std::sin(mid)))
            continue;
        if (!spans.empty() && std::fabs(spans.back().to - a) < 1e-9)
            spans.back().to = b;  // a touch, not a crossing
        else
            spans.push_back({a, b});
    }
    // The cut at 0 degrees is only where the circle's count starts. Spans 0 to 30 and 300 to 360
    // become one from -60 to 30, which is written as start 300 and sweep 90.
    if (full && spans.size() > 1 && spans.front().from < 1e-9 && spans.back().to > 360 - 1e-9) {
        spans.front().from = spans.back().from - 360.0;
        spans.pop_back();
    }
    for (const Span& s : spans) {
        Entity a;
        a.type = EntityType::Arc;
        copyLook(e, a, true);
        a.v = {PolyVertex{cx + o.shiftX, cy + o.shiftY, o.interpolateHeight ? e.v[0].z : 0}};
        a.shape().radius = r;
        // A circle that was never cut stays a circle instead of becoming an arc of a full turn.
        if (full && s.to - s.from >= 360 - 1e-9) {
            a.shape().arcKind = ArcKind::Circle;
        } else {
            a.shape().arcKind = ArcKind::Arc;
            a.shape().startAngle = normalized(start + s.from);
            a.shape().sweep = s.to - s.from;
        }
        out.push_back(std::move(a));
    }
    return out;
}

} // namespace

std::vector<Entity> clipEntity(const CadDocument& doc, const Entity& e, const ClipWindow& w, const ClipOptions& o)
{
    std::vector<Entity> out;
    switch (e.type) {
    case EntityType::Line: {
        if (e.v.size() < 2)
            return out;
        const Vertex& p = e.v[0];
        const Vertex& q = e.v[1];
        double t0, t1;
        if (!clipSegment(w, p.x, p.y, q.x, q.y, t0, t1))
            return out;
        Entity l;
        l.type = EntityType::Line;
        copyLook(e, l, true);
        for (double t : {t0, t1}) {
            PolyVertex v;
            v.x = p.x + t * (q.x - p.x) + o.shiftX;
            v.y = p.y + t * (q.y - p.y) + o.shiftY;
            // The height is taken at the same t as x and y, so it lies on the source line.
            v.z = o.interpolateHeight ? p.z + t * (q.z - p.z) : 0;
            l.v.push_back(v);
        }
        out.push_back(std::move(l));
        return out;
    }
    case EntityType::Polyline: {
        const std::vector<PolyVertex> path = flattenedPath(e, o.arcTolerance);
        for (const ClipPiece& piece : clipPath(w, path, e.closed))
            if (piece.size() > 1)
                out.push_back(polylineOf(e, piece, o, true));
        return out;
    }
    case EntityType::Arc: {
        // Circles and circular arcs stay true arcs; an ellipse is flattened within arcTolerance
        // and comes back as polylines.
        if (e.shape().arcKind != ArcKind::Ellipse)
            return clipCircular(e, w, o);
        std::vector<LineString> lines;
        flattenEntity(doc, e, o.arcTolerance, lines);
        for (const LineString& ls : lines) {
            std::vector<PolyVertex> path;
            path.reserve(ls.size());
            const double z = e.v.empty() ? 0 : e.v[0].z;
            for (const XY& p : ls)
                path.push_back(PolyVertex{p.x, p.y, z});
            for (const ClipPiece& piece : clipPath(w, path, false))
                if (piece.size() > 1) {
                    Entity p = polylineOf(e, piece, o, false);
                    // Set again because polylineOf leaves the lineweight at -1, and these pieces
                    // have no width of their own.
                    p.setLineweight(e.lineweight());
                    out.push_back(std::move(p));
                }
        }
        return out;
    }
    // Other types give an empty list, which the caller cannot tell from an entity that lies wholly
    // outside.
    default:
        return out;
    }
}

} // namespace platform::cad
