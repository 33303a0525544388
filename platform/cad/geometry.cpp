/*
 * Turns entities into plain line strings and answers from them how large an entity is, how far a
 * point is from it and whether it touches a box. Flattening is the common path: curves become
 * chords within a tolerance, texts become the outline of their box, and inserts flatten their
 * block and map the result into the drawing. The bounding box takes shorter routes where the
 * extent follows directly from the data. Transforming edits an entity in place and has to keep
 * bulges, angles and axis vectors in the form that flattening reads. Text sizes come from one
 * shared measuring function, or from an estimate until it is set.
 */
#include "geometry.h"

#include "platform/cad/document.h"

#include <algorithm>
#include <cmath>

namespace platform::cad {
namespace {

constexpr double kPi = 3.14159265358979323846;
inline double rad(double d) { return d * kPi / 180.0; }
inline double deg(double r) { return r * 180.0 / kPi; }

// Upper limit for the chords of one arc, and so for the points a single curve can add.
constexpr int kMaxArcSegments = 720;

// Chords for an arc of radius r over `sweepRad`, each within `tol` of the arc:
// 4 to 720 of them. The count is bounded before it becomes an int, so a sweep
// of any size (a file's ellipse may run over millions of turns) stays in range.
int arcSegments(double r, double sweepRad, double tol)
{
    // Without a radius there is nothing to divide, and t / r below needs r above 0.
    if (r <= 0)
        return 1;
    // The tolerance is at least a ten-thousandth of the radius, so a tiny or zero tol cannot push
    // the step to 0.
    double t = std::max(tol, r * 1e-4);
    // A chord spanning the angle s leaves the arc by r * (1 - cos(s / 2)); solved for s this gives
    // the step. For r 1 and tol 0.01 the step is about 0.283 rad, so a full circle takes 23
    // chords. From t >= r on, a quarter turn is used.
    const double step = t >= r ? kPi / 2 : 2 * std::acos(1 - t / r);
    const double n = std::ceil(std::fabs(sweepRad) / step);
    if (!(n > 4))
        return 4;   // also a sweep that is not a number
    return n < kMaxArcSegments ? int(n) : kMaxArcSegments;
}

// True if any part of the segment lies in the box, its border included. [t0, t1] is the part of
// the segment still inside after each edge, as fractions of its length. From (0,0) to (10,0)
// against x 2 to 4, y -1 to 1, the left edge raises t0 to 0.2 and the right edge lowers t1 to 0.4,
// so it hits.
bool segIntersectsBox(double ax, double ay, double bx, double by, const Box& b)
{
    // Liang-Barsky clip
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - b.minX, b.maxX - ax, ay - b.minY, b.maxY - ay};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: there is no crossing to compute, and a start outside means the
        // whole segment is outside. A segment of zero length passes through here for all four
        // edges.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
        } else {
            const double t = q[i] / p[i];
            // A negative p means the segment enters across this edge, a positive one that it
            // leaves. Entering after it has left, or leaving before it has entered, is a miss.
            if (p[i] < 0) {
                if (t > t1) return false;
                if (t > t0) t0 = t;
            } else {
                if (t < t0) return false;
                if (t < t1) t1 = t;
            }
        }
    }
    return true;
}

// Appends n + 1 points, both ends included, so a full circle comes back to its start. A negative
// sweep runs clockwise.
void flattenArc(double cx, double cy, double r, double startDeg, double sweepDeg, double tol, LineString& out)
{
    const int n = arcSegments(r, rad(sweepDeg), tol);
    for (int i = 0; i <= n; ++i) {
        const double a = rad(startDeg + sweepDeg * i / n);
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

} // namespace

// Rows are x' = a*x + b*y + c and y' = d*x + e*y + f. The constant terms keep (cx, cy) in place:
// 90 degrees about (1,0) takes (2,0) to (1,1).
Affine Affine::rotation(double cx, double cy, double angleDeg)
{
    const double c = std::cos(rad(angleDeg)), s = std::sin(rad(angleDeg));
    return {c, -s, cx - c * cx + s * cy, s, c, cy - s * cx - c * cy};
}

Affine Affine::scaling(double cx, double cy, double k)
{
    return {k, 0, cx - k * cx, 0, k, cy - k * cy};
}

// With the line at angle w the linear part is cos 2w, sin 2w, sin 2w, -cos 2w. Its determinant is
// -1, which is how transformEntity recognises a mirroring. A line along the y axis gives a = -1, b
// = 0, so x changes its sign.
Affine Affine::mirror(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double L = dx * dx + dy * dy;
    // Two equal points give no direction, and the division below would fail; the default transform
    // is returned.
    if (L == 0)
        return {};
    const double a = (dx * dx - dy * dy) / L, b = 2 * dx * dy / L;
    // reflection about the line through (x1,y1)
    return {a, b, x1 - a * x1 - b * y1, b, -a, y1 - b * x1 + a * y1};
}

// The result applies this transform first and n second. The order matters: turning and then moving
// differs from moving and then turning.
Affine Affine::then(const Affine& n) const
{
    return {n.a * a + n.b * d, n.a * b + n.b * e, n.a * c + n.b * f + n.c,
            n.d * a + n.e * d, n.d * b + n.e * e, n.d * c + n.e * f + n.f};
}

bool circleThrough(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy,
                   double* r)
{
    // Worked about the second point: squares and products of national
    // coordinates (10^6 m) would cancel the digits of a small circle.
    const double ax = x1 - x2, ay = y1 - y2, bx = x3 - x2, by = y3 - y2;
    // Twice the cross product of the two vectors from the second point; it goes to 0 as the three
    // points approach one line.
    const double d = 2 * (ax * by - ay * bx);
    const double scale = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), 1e-300});
    // Measured against the square of the largest offset, so the test for points in line does not
    // depend on the drawing's size. On false the outputs stay unwritten.
    if (!(std::fabs(d) >= 1e-12 * scale * scale))
        return false;
    const double sa = ax * ax + ay * ay, sb = bx * bx + by * by;
    // Centre relative to the second point. For (1,0), (0,0), (0,1): d is 2, sa and sb are 1, so
    // the centre is (0.5, 0.5) and the radius about 0.707.
    const double ux = (by * sa - ay * sb) / d, uy = (ax * sb - bx * sa) / d;
    *cx = x2 + ux;
    *cy = y2 + uy;
    *r = std::hypot(ax - ux, ay - uy);
    return true;
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double L = dx * dx + dy * dy;
    // Position of the nearest point along the endless line, then clamped to the segment. For (5,3)
    // against (0,0) to (4,0), t is 1.25, becomes 1, and the distance is measured to the end (4,0).
    // A segment of zero length is treated as its start point.
    double t = L > 0 ? ((px - ax) * dx + (py - ay) * dy) / L : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

namespace {

// The points of the arc from p to q of `bulge` (q alone for a straight
// segment), each handed to `emit`: those appendBulgeArc appends.
template <class Emit>
void bulgeArcPoints(double px, double py, double bulge, double qx, double qy, double tol, Emit&& emit)
{
    const struct { double x, y; } p{px, py}, q{qx, qy};
    // Equal ends have a chord of 0, by which the unit vector below would be divided.
    if (bulge == 0 || (p.x == q.x && p.y == q.y)) {
        emit(q.x, q.y);
        return;
    }
    // The bulge is the tangent of a quarter of the sweep, positive for counterclockwise: 1 is a
    // half circle, 0.4142 a quarter.
    const double sweep = 4 * std::atan(bulge);
    const double chord = std::hypot(q.x - p.x, q.y - p.y);
    const double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
    const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
    // Goes negative once the sweep passes a half turn, which puts the centre on the other side of
    // the chord.
    const double h = r * std::cos(sweep / 2);  // centre distance from chord middle (signed by bulge side)
    const double ux = (q.x - p.x) / chord, uy = (q.y - p.y) / chord;
    const double sgn = bulge > 0 ? 1 : -1;
    // For a positive bulge the centre of a sweep below a half turn lies left of the direction p to
    // q. From (0,0) to (2,0) with bulge 0.4142, r is 1.414, h is 1 and the centre is (1,1).
    const double cx = mx - sgn * uy * h, cy = my + sgn * ux * h;
    const double a0 = std::atan2(p.y - cy, p.x - cx);
    const int n = arcSegments(r, sweep, tol);
    for (int i = 1; i <= n; ++i) {
        // The end is passed on exactly as given, not computed from the angle, so the next segment
        // joins without a rounding gap.
        if (i == n) {
            emit(q.x, q.y);
            break;
        }
        const double a = a0 + sweep * i / n;
        emit(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

} // namespace

// Does not append the start point: the caller must have put p into the string already, as the end
// of the segment before.
void appendBulgeArc(double px, double py, double bulge, double qx, double qy, double tol, LineString& out)
{
    bulgeArcPoints(px, py, bulge, qx, qy, tol, [&out](double x, double y) { out.push_back({x, y}); });
}

namespace {
// One instance for the whole process, created on first use, so it can be set while other statics
// are still being initialised.
TextMeasure& textMeasure()
{
    static TextMeasure m;
    return m;
}
} // namespace

void setTextMeasure(TextMeasure measure) { textMeasure() = std::move(measure); }

TextMetrics measureText(const QString& line)
{
    if (const TextMeasure& m = textMeasure())
        return m(line);
    // Estimate while no measuring function is set. Metrics are in multiples of the text height:
    // 0.6 for each character, so "ABC" is 1.8 wide. An empty line counts as one character and
    // keeps some width.
    TextMetrics t;
    t.advance = t.right = std::max<qsizetype>(line.size(), 1) * 0.6;
    return t;
}

// Works out the box in the text's own frame, with the base point at the origin and the baseline
// along x, then turns and moves it. The corners come in order lower left, lower right, upper
// right, upper left, so callers close the outline by repeating the first.
void textCorners(const Entity& e, const QString& shown, XY out[4])
{
    // A height of zero or less is treated as 1, so the box does not collapse.
    const double h = e.shape().height > 0 ? e.shape().height : 1;
    const double wf = e.shape().widthFactor;
    double xs[4], ys[4];
    double bx = e.v.empty() ? 0 : e.v[0].x, by = e.v.empty() ? 0 : e.v[0].y;
    if (e.type == EntityType::MText) {
        // the widest line, lines 1.4 heights apart from the top one's cap line
        const QStringList lines = shown.split(QLatin1Char('\n'));
        double left = 0, right = 0, above = 1, below = 0;
        for (const QString& l : lines) {
            const TextMetrics t = measureText(l);
            left = std::min(left, t.left);
            right = std::max({right, t.advance, t.right});
            above = std::max(above, t.above);
            below = std::max(below, t.below);
        }
        const double w = right * h * wf;
        // From the top line's cap line down to the last line's baseline: three lines of height 2
        // give 2 * 2 * 1.4 + 2 = 7.6.
        const double H = (qsizetype(lines.size()) - 1) * h * 1.4 + h;
        const int att = std::clamp(e.shape().align, 1, 9);
        // Alignments 1 to 9 run in rows of three: left, centre, right, from the top row down. 5 is
        // column 1 and row 1, so the box moves left by half its width and up by half of H.
        const double ox = ((att - 1) % 3) * -0.5 * right * h * wf;
        const double top = ((att - 1) / 3) * 0.5 * H;   // the top line's cap line; middle and bottom lift it
        const double oy = top - H;
        const double x0 = ox + left * h * wf, x1 = ox + w;
        const double y0 = oy - below * h, y1 = top + (above - 1) * h;
        const double bxs[4] = {x0, x1, x1, x0}, bys[4] = {y0, y0, y1, y1};
        std::copy(bxs, bxs + 4, xs);
        std::copy(bys, bys + 4, ys);
    } else {
        const TextMetrics t = measureText(shown);
        const double w = t.advance * h * wf;
        const int hz = TextAlign::horizontal(e.shape().align), vt = TextAlign::vertical(e.shape().align);
        double ox = 0;   // start of the baseline
        // Alignment is relative to the base point: 1 and 4 centre the text on it, 2 ends the text
        // there, and the rest start at it.
        if (hz == 1 || hz == 4) ox = -w / 2;
        else if (hz == 2) ox = -w;
        double oy = 0;
        // Moves the baseline so that the base point falls at the top (3), the middle (2, or
        // horizontal 4) or the bottom (1) of the text; vertical 0 leaves it on the baseline.
        if (vt == 3) oy = -h;
        else if (vt == 2 || hz == 4) oy = -h / 2;
        else if (vt == 1) oy = t.descent * h;
        // Glyphs may reach left of the start or past the advance, so the box takes the wider value
        // on either side.
        const double x0 = ox + std::min(0.0, t.left) * h * wf, x1 = ox + std::max(t.advance, t.right) * h * wf;
        const double y0 = oy - std::max(t.below, 0.0) * h, y1 = oy + std::max(t.above, 1.0) * h;
        const double bxs[4] = {x0, x1, x1, x0}, bys[4] = {y0, y0, y1, y1};
        std::copy(bxs, bxs + 4, xs);
        std::copy(bys, bys + 4, ys);
        // Aligned texts hang on the alignment point, others on the insertion point.
        if ((hz != 0 || vt != 0) && hz != 3 && hz != 5 && e.v.size() > 1) { bx = e.v[1].x; by = e.v[1].y; }
    }
    const double c = std::cos(rad(e.shape().rotation)), s = std::sin(rad(e.shape().rotation));
    for (int i = 0; i < 4; ++i)
        out[i] = {bx + xs[i] * c - ys[i] * s, by + xs[i] * s + ys[i] * c};
}

namespace {

// Scales, then rotates, then moves block coordinates so that the block's base point lands on the
// insertion point. With base (1,0), scale 2, no rotation and insertion (10,10), c is 10 - 2 = 8,
// and x 1 maps to 10. A missing block counts as base (0,0).
Affine insertTransform(const CadDocument& doc, const Entity& e)
{
    const Block* b = doc.GetBlockByID(e.shape().block);
    const double bx = b ? b->base.x : 0, by = b ? b->base.y : 0;
    const double c = std::cos(rad(e.shape().rotation)), s = std::sin(rad(e.shape().rotation));
    Affine m;
    m.a = e.shape().sx * c; m.b = -e.shape().sy * s;
    m.d = e.shape().sx * s; m.e = e.shape().sy * c;
    const double px = e.v.empty() ? 0 : e.v[0].x, py = e.v.empty() ? 0 : e.v[0].y;
    m.c = px - (m.a * bx + m.b * by);
    m.f = py - (m.d * bx + m.e * by);
    return m;
}

// Declared ahead because it and flattenBlock call each other for nested inserts.
void flattenInto(const CadDocument& doc, const Entity& e, double tol, std::vector<LineString>& out, int depth);

void flattenBlock(const CadDocument& doc, const Entity& ins, double tol, std::vector<LineString>& out, int depth)
{
    const Block* b = doc.GetBlockByID(ins.shape().block);
    const Affine m = insertTransform(doc, ins);
    // The depth limit ends the recursion when a block contains itself, directly or through others.
    if (b && depth < 8) {
        // Length of the block's x unit in the drawing. The block is flattened with tol / k because
        // its chord errors grow by k on the way out: at scale 100, a tol of 0.01 becomes 0.0001
        // inside. The floor avoids a division by 0.
        const double k = std::max(std::hypot(m.a, m.d), 1e-12);
        std::vector<LineString> local;
        for (const Entity& be : b->entities)
            flattenInto(doc, be, tol / k, local, depth + 1);
        for (LineString& ls : local) {
            for (XY& p : ls)
                p = m.apply(p.x, p.y);
            out.push_back(std::move(ls));
        }
    }
    // Attributes hold positions in the coordinates of the insert itself, so they skip the
    // transform m. They are drawn even if the block is missing.
    for (const AttribValue& a : ins.attribs()) {
        // entityBox skips the same attributes, so the box and the outlines agree.
        if (a.flags() & 1)
            continue;
        Entity t;
        t.type = EntityType::Text;
        t.v = {{a.position.x, a.position.y, a.position.z, 0, 0, 0}, {a.alignPoint().x, a.alignPoint().y, 0, 0, 0, 0}};
        t.shape().height = a.height(); t.shape().rotation = a.rotation(); t.shape().align = a.align(); t.shape().widthFactor = a.widthFactor();
        XY c[4];
        textCorners(t, a.value, c);
        out.push_back({c[0], c[1], c[2], c[3], c[0]});
    }
}

// Appends the entity's outline as line strings. A point gives a string of one vertex, which
// callers have to handle apart from segments; an entity without the data it needs adds nothing.
void flattenInto(const CadDocument& doc, const Entity& e, double tol, std::vector<LineString>& out, int depth)
{
    switch (e.type) {
    case EntityType::Point:
        if (!e.v.empty())
            out.push_back({{e.v[0].x, e.v[0].y}});
        break;
    case EntityType::Line:
        if (e.v.size() >= 2)
            out.push_back({{e.v[0].x, e.v[0].y}, {e.v[1].x, e.v[1].y}});
        break;
    case EntityType::Polyline:
    case EntityType::Rectangle:
    case EntityType::Multiline:
    case EntityType::Leader: {
        if (e.v.empty())
            break;
        LineString ls{{e.v[0].x, e.v[0].y}};
        for (size_t i = 1; i < e.v.size(); ++i)
            appendBulgeArc(e.v, i - 1, i, tol, ls);
        if (e.closed && e.v.size() > 1)
            appendBulgeArc(e.v, e.v.size() - 1, 0, tol, ls);
        out.push_back(std::move(ls));
        break;
    }
    case EntityType::Arc: {
        if (e.v.empty())
            break;
        LineString ls;
        if (e.shape().arcKind == ArcKind::Ellipse && e.extra) {
            const EntityExtra& x = *e.extra;
            const double ma = std::hypot(x.majorX, x.majorY);
            const double rot = std::atan2(x.majorY, x.majorX);
            double p0 = x.param0, p1 = x.param1;
            // A range ending at or before its start runs through 0: from 4.71 to 1.57 becomes 4.71
            // to 7.85. Equal ends give the whole ellipse.
            if (p1 <= p0) p1 += 2 * kPi;
            if (p1 - p0 > 2 * kPi) p1 = p0 + 2 * kPi;   // more than one turn is the whole ellipse
            const int n = arcSegments(ma, p1 - p0, tol);
            for (int i = 0; i <= n; ++i) {
                const double t = p0 + (p1 - p0) * i / n;
                // A point in the ellipse's own axes, with ratio as minor over major axis; the next
                // step turns it by rot and moves it to the centre.
                const double lx = ma * std::cos(t), ly = ma * x.ratio * std::sin(t);
                ls.push_back({e.v[0].x + lx * std::cos(rot) - ly * std::sin(rot),
                              e.v[0].y + lx * std::sin(rot) + ly * std::cos(rot)});
            }
        } else {
            flattenArc(e.v[0].x, e.v[0].y, e.shape().radius, e.shape().arcKind == ArcKind::Circle ? 0 : e.shape().startAngle,
                       e.shape().arcKind == ArcKind::Circle ? 360 : e.shape().sweep, tol, ls);
        }
        out.push_back(std::move(ls));
        break;
    }
    case EntityType::Text:
    case EntityType::MText: {
        XY c[4];
        textCorners(e, doc.displayText(e), c);
        out.push_back({c[0], c[1], c[2], c[3], c[0]});
        break;
    }
    case EntityType::Insert:
        flattenBlock(doc, e, tol, out, depth);
        break;
    case EntityType::Hatch:
        if (e.extra)
            for (const auto& path : e.extra->paths) {
                if (path.empty())
                    continue;
                LineString ls{{path[0].x, path[0].y}};
                for (size_t i = 1; i < path.size(); ++i)
                    appendBulgeArc(path.vertex(i - 1), path.vertex(i), tol, ls);
                // Hatch paths are closed without asking for a flag, by a segment from the last
                // vertex to the first.
                appendBulgeArc(path.vertex(path.size() - 1), path.vertex(0), tol, ls);
                out.push_back(std::move(ls));
            }
        break;
    case EntityType::Image:
        if (!e.v.empty() && e.extra) {
            const EntityExtra& x = *e.extra;
            const double w = x.param0, h = x.param1;
            // The image is a parallelogram: u and v are the steps for one unit of width and
            // height, so u = (0.5, 0) and a width of 200 span 100 drawing units.
            const XY p0{e.v[0].x, e.v[0].y};
            const XY p1{p0.x + x.ux * w, p0.y + x.uy * w};
            const XY p2{p1.x + x.vx * h, p1.y + x.vy * h};
            const XY p3{p0.x + x.vx * h, p0.y + x.vy * h};
            out.push_back({p0, p1, p2, p3, p0});
        }
        break;
    // Other types are drawn as straight lines through their vertices, left open.
    default:
        if (!e.v.empty()) {
            LineString ls;
            for (const Vertex& p : e.v)
                ls.push_back({p.x, p.y});
            out.push_back(std::move(ls));
        }
        break;
    }
}

} // namespace

// Adds to out without clearing it; tol is the allowed distance between curve and chord in drawing
// units.
void flattenEntity(const CadDocument& doc, const Entity& e, double tol, std::vector<LineString>& out)
{
    flattenInto(doc, e, tol, out, 0);
}

Box entityBox(const CadDocument& doc, const Entity& e)
{
    Box b;
    switch (e.type) {
    case EntityType::Point:
    case EntityType::Line:
        for (const Vertex& p : e.v)
            b.add(p.x, p.y);
        return b;
    case EntityType::Polyline:
    case EntityType::Rectangle: {
        bool arcs = false;
        double w = e.shape().width;
        for (size_t i = 0; i < e.v.size(); ++i) {
            b.add(e.v[i].x, e.v[i].y);
            if (e.v.bulge(i) != 0) arcs = true;
            w = std::max({w, e.v.startWidth(i), e.v.endWidth(i)});
        }
        if (arcs) {
            std::vector<LineString> ls;
            // Bulges can reach outside the vertices, so the arcs are added as well. The tolerance
            // is a thousandth of the vertex box's width plus height, which is why the vertices
            // come first; 1e-9 keeps it above 0 for a box without extent.
            flattenEntity(doc, e, 1e-9 + (b.maxX - b.minX + b.maxY - b.minY) * 1e-3, ls);
            for (const auto& l : ls)
                for (const XY& p : l)
                    b.add(p.x, p.y);
        }
        if (w > 0 && b.valid()) {
            // The widest width found is applied on all sides, half to each, so the box may be
            // somewhat larger than the drawn line.
            b.minX -= w / 2; b.minY -= w / 2; b.maxX += w / 2; b.maxY += w / 2;
        }
        return b;
    }
    case EntityType::Arc:
        // A circle's box follows from centre and radius; arcs and ellipses leave the switch and
        // are flattened below.
        if (!e.v.empty() && e.shape().arcKind == ArcKind::Circle) {
            b.add(e.v[0].x - e.shape().radius, e.v[0].y - e.shape().radius);
            b.add(e.v[0].x + e.shape().radius, e.v[0].y + e.shape().radius);
            return b;
        }
        break;
    case EntityType::Insert: {
        const Box lb = doc.blockBox(e.shape().block);
        const Affine m = insertTransform(doc, e);
        if (lb.valid()) {
            // The block's box is mapped by its corners, not by its contents. All four are needed
            // because of rotation: a square of 10 turned by 45 degrees takes 14.14 each way, even
            // if it only holds a circle.
            const XY c[4] = {m.apply(lb.minX, lb.minY), m.apply(lb.maxX, lb.minY), m.apply(lb.maxX, lb.maxY),
                             m.apply(lb.minX, lb.maxY)};
            for (const XY& p : c)
                b.add(p.x, p.y);
        } else if (!e.v.empty()) {
            // An insert with an empty or missing block still gets its insertion point as a box.
            b.add(e.v[0].x, e.v[0].y);
        }
        for (const AttribValue& a : e.attribs()) {
            if (a.flags() & 1)
                continue;
            Entity t;
            t.type = EntityType::Text;
            t.v = {{a.position.x, a.position.y, 0, 0, 0, 0}, {a.alignPoint().x, a.alignPoint().y, 0, 0, 0, 0}};
            t.shape().height = a.height(); t.shape().rotation = a.rotation(); t.shape().align = a.align(); t.shape().widthFactor = a.widthFactor();
            XY c[4];
            textCorners(t, a.value, c);
            for (const XY& p : c)
                b.add(p.x, p.y);
        }
        return b;
    }
    case EntityType::Hatch:
        // the points its outline is drawn with, without keeping them
        if (e.extra)
            for (const auto& path : e.extra->paths) {
                if (path.empty())
                    continue;
                // (a straight segment gives its end alone: most of a hatch's
                // points are flattened curves, so they are taken in place,
                // the bounds at hand, without a call for each)
                double minX = b.minX, minY = b.minY, maxX = b.maxX, maxY = b.maxY;
                auto add = [&](double x, double y) {
                    if (x < minX) minX = x;
                    if (x > maxX) maxX = x;
                    if (y < minY) minY = y;
                    if (y > maxY) maxY = y;
                };
                const Vertex* const first = path.data();
                const Vertex* const end = first + path.size();
                add(first->x, first->y);
                // bulge(i) belongs to the segment from vertex i to i + 1, so it is read one vertex
                // before the segment's end is reached.
                double bulge = path.bulge(0);   // of the segment ending at q
                for (const Vertex* q = first + 1; q != end; ++q) {
                    const double x = q->x, y = q->y;
                    if (bulge == 0) {
                        if (x < minX) minX = x;
                        if (x > maxX) maxX = x;
                        if (y < minY) minY = y;
                        if (y > maxY) maxY = y;
                    } else {
                        bulgeArcPoints(q[-1].x, q[-1].y, bulge, x, y, 1e-3, add);
                    }
                    bulge = path.bulge(size_t(q - first));
                }
                const Vertex& last = end[-1];
                // By now bulge is that of the last vertex, which shapes the closing segment back
                // to the first.
                if (bulge == 0)
                    add(first->x, first->y);
                else
                    bulgeArcPoints(last.x, last.y, bulge, first->x, first->y, 1e-3, add);
                // The local bounds started from b, so each path widens the box of the paths before
                // it.
                b.minX = minX;
                b.minY = minY;
                b.maxX = maxX;
                b.maxY = maxY;
            }
        return b;
    default:
        break;
    }
    std::vector<LineString> ls;
    flattenEntity(doc, e, 1e-3, ls);
    for (const auto& l : ls)
        for (const XY& p : l)
            b.add(p.x, p.y);
    return b;
}

// Measures to the flattened outline, so curves are exact only to within tol. An entity that yields
// no outline returns 1e300, which no search radius reaches.
double distanceToEntity(const CadDocument& doc, const Entity& e, double x, double y, double tol)
{
    if (e.type == EntityType::Text || e.type == EntityType::MText) {
        XY c[4];
        textCorners(e, doc.displayText(e), c);
        // inside the text box counts as on it
        bool inside = false;
        for (int i = 0, j = 3; i < 4; j = i++) {
            // Counts the box edges crossed by a ray to the right of the point; an odd number means
            // inside. The first condition has to come first: it rules out level edges, for which
            // the division would be by 0.
            if (((c[i].y > y) != (c[j].y > y)) &&
                (x < (c[j].x - c[i].x) * (y - c[i].y) / (c[j].y - c[i].y) + c[i].x))
                inside = !inside;
        }
        if (inside)
            return 0;
    }
    std::vector<LineString> ls;
    flattenEntity(doc, e, tol, ls);
    double best = 1e300;
    for (const LineString& l : ls) {
        if (l.size() == 1)
            best = std::min(best, std::hypot(x - l[0].x, y - l[0].y));
        for (size_t i = 1; i < l.size(); ++i)
            best = std::min(best, segmentDistance(x, y, l[i - 1].x, l[i - 1].y, l[i].x, l[i].y));
    }
    // The insertion point counts as part of the insert, so one with an empty block can still be
    // found.
    if (e.type == EntityType::Insert && !e.v.empty())
        best = std::min(best, std::hypot(x - e.v[0].x, y - e.v[0].y));
    return best;
}

// Tests outlines, not areas: a box lying wholly inside a closed shape or a text does not touch it.
bool entityTouchesBox(const CadDocument& doc, const Entity& e, const Box& box, double tol)
{
    std::vector<LineString> ls;
    flattenEntity(doc, e, tol, ls);
    for (const LineString& l : ls) {
        // A string of one point has no segment for the loop below, so it is tested for lying in
        // the box.
        if (l.size() == 1 && l[0].x >= box.minX && l[0].x <= box.maxX && l[0].y >= box.minY && l[0].y <= box.maxY)
            return true;
        for (size_t i = 1; i < l.size(); ++i)
            if (segIntersectsBox(l[i - 1].x, l[i - 1].y, l[i].x, l[i].y, box))
                return true;
    }
    return false;
}

void transformEntity(Entity& e, const Affine& m)
{
    // A negative determinant means the transform mirrors, which reverses the running direction of
    // arcs.
    const bool flip = m.det() < 0;
    // One factor for lengths without a direction, such as radii, heights and widths: scaling by 2
    // has determinant 4, so k is 2.
    const double k = std::sqrt(std::fabs(m.det()));
    const double turn = deg(std::atan2(m.d, m.a));
    for (Vertex& p : e.v) {
        const XY q = m.apply(p.x, p.y);
        p.x = q.x; p.y = q.y;
    }
    if (e.v.hasArcs())
        for (size_t i = 0; i < e.v.size(); ++i) {
            VertexArc a = e.v.arc(i);
            // Mirrored arcs bend to the other side of their direction, hence the change of sign.
            if (flip) a.bulge = -a.bulge;
            a.startWidth *= k; a.endWidth *= k;
            e.v.setArc(i, a);
        }
    if (e.hasShape())   // a width of 0 (no shape) stays 0
        e.shape().width *= k;
    switch (e.type) {
    case EntityType::Arc:
        e.shape().radius *= k;
        if (e.shape().arcKind == ArcKind::Arc) {
            if (flip) {
                // the mirrored arc runs the other way: start at the old end
                const double endDir = e.shape().startAngle + e.shape().sweep;
                const XY u = {std::cos(rad(endDir)), std::sin(rad(endDir))};
                const double nx = m.a * u.x + m.b * u.y, ny = m.d * u.x + m.e * u.y;
                e.shape().startAngle = deg(std::atan2(ny, nx));
            } else {
                e.shape().startAngle += turn;
            }
        } else if (e.shape().arcKind == ArcKind::Ellipse && e.extra) {
            EntityExtra& x = *e.extra;
            // The major axis is a vector from the centre, so it takes no shift either.
            const double nx = m.a * x.majorX + m.b * x.majorY, ny = m.d * x.majorX + m.e * x.majorY;
            x.majorX = nx; x.majorY = ny;
            if (flip) {
                const double p0 = x.param0;
                // In a mirrored ellipse the parameter runs backwards, so the range is negated and
                // its ends change places: 0 to 1.57 becomes -1.57 to 0.
                x.param0 = -x.param1; x.param1 = -p0;
            }
        }
        break;
    case EntityType::Text:
    case EntityType::MText:
        e.shape().height *= k;
        e.shape().rotation += turn;
        if (flip) e.shape().rotation = 2 * turn - e.shape().rotation + 180, e.shape().rotation = std::fmod(e.shape().rotation, 360.0);
        break;
    case EntityType::Insert:
        e.shape().sx *= k; e.shape().sy *= k; e.shape().sz *= k;
        e.shape().rotation += turn;
        if (flip) e.shape().sy = -e.shape().sy, e.shape().rotation = std::fmod(e.shape().rotation, 360.0);
        // flattenBlock draws attributes without the insert's transform, so their points, heights
        // and rotations must be changed along with it.
        if (e.hasAttribs())
            for (AttribValue& a : e.ownAttribs()) {
                a.movePoints([&m](Point3& p) {
                    const XY q = m.apply(p.x, p.y);
                    p.x = q.x; p.y = q.y;
                });
                AttribLook& look = a.ownLook();
                look.height *= k;
                look.rotation += turn;
            }
        break;
    case EntityType::Rectangle:
        // The corners have moved already; only the stored angle has to follow.
        e.shape().rotation += turn;
        break;
    case EntityType::Hatch:
        if (e.extra)
            for (auto& path : e.extra->paths)
                for (size_t i = 0; i < path.size(); ++i) {
                    Vertex& p = path[i];
                    const XY q = m.apply(p.x, p.y);
                    p.x = q.x; p.y = q.y;
                    if (flip && path.hasArcs()) path.setBulge(i, -path.bulge(i));
                }
        break;
    case EntityType::Image:
        if (e.extra) {
            EntityExtra& x = *e.extra;
            // The vectors for one unit of width and height carry scale and rotation, so the counts
            // in param0 and param1 stay unchanged.
            const double ux = m.a * x.ux + m.b * x.uy, uy = m.d * x.ux + m.e * x.uy;
            const double vx = m.a * x.vx + m.b * x.vy, vy = m.d * x.vx + m.e * x.vy;
            x.ux = ux; x.uy = uy; x.vx = vx; x.vy = vy;
        }
        break;
    default:
        break;
    }
}

// Area without a sign, whatever the running direction. The outline is taken as closed even when
// the closed flag is not set.
double polylineArea(const Entity& e)
{
    // the polygon of the vertices, plus the circular segment of each bulge
    const size_t n = e.v.size();
    if (n < 2)
        return 0;
    // about the first vertex, so the cross products keep their digits far out
    const double ox = e.v[0].x, oy = e.v[0].y;
    double a = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vertex& p = e.v[i];
        const Vertex& q = e.v[(i + 1) % n];
        // Half the cross product of each edge, positive for counterclockwise; the signed parts add
        // up to the polygon.
        a += ((p.x - ox) * (q.y - oy) - (q.x - ox) * (p.y - oy)) / 2;
        if (const double bulge = e.v.bulge(i); bulge != 0) {
            const double c = std::hypot(q.x - p.x, q.y - p.y);
            const double th = 4 * std::atan(bulge);
            const double r = c / (2 * std::sin(std::fabs(th) / 2));
            // The piece between chord and arc is r * r / 2 * (angle - sin(angle)), added or taken
            // away by the side it bulges to. Two vertices 2 apart, both with bulge 1, have no
            // polygon but two half circles of 1.571, together 3.142.
            a += (th > 0 ? 1 : -1) * r * r / 2 * (std::fabs(th) - std::sin(std::fabs(th)));
        }
    }
    return std::fabs(a);
}

double polylineLength(const Entity& e)
{
    double L = 0;
    const size_t n = e.v.size();
    // Four vertices give three segments when open and four when closed, the last one wrapping to
    // vertex 0. The test uses i + 1 because n - 1 would wrap round for an empty list.
    for (size_t i = 0; i + 1 < n + (e.closed ? 1 : 0); ++i) {
        const Vertex& p = e.v[i];
        const Vertex& q = e.v[(i + 1) % n];
        const double c = std::hypot(q.x - p.x, q.y - p.y);
        const double bulge = e.v.bulge(i);
        if (bulge == 0) {
            L += c;
        } else {
            const double sweep = 4 * std::atan(std::fabs(bulge));
            // Radius times sweep, the radius taken from the chord: chord 2 with bulge 1 gives 1 *
            // 3.142.
            L += c / (2 * std::sin(sweep / 2)) * sweep;
        }
    }
    return L;
}

} // namespace platform::cad
