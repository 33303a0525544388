/*
 * Draws house symbols and slope ticks as plain lines and labels in a document. House drawing runs
 * through the one shared houseState(): the caller fills in the clicked corners,
 * DispatchHouseDrawing computes the corner deviations, the chosen routine completes or reorders
 * the corners, and houseMark adds the ridge, cross or label. Slope drawing keeps no such state; it
 * gets points and settings, refuses unusable settings before touching the document, and returns
 * the number of ticks. Double slopes take two passes, because the short ticks are sized from the
 * shortest long one.
 */
#include "drawing/plan_symbols.h"

#include "drawing/plan_crossings.h"
#include "platform/cad/edit_run.h"
#include "platform/cad/document.h"

#include <algorithm>
#include <cmath>

namespace drawing {
namespace {

using platform::cad::Entity;
using platform::cad::EntityType;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// Corrects by one turn at most, which is enough for the difference of two azimuths, as that lies
// between -2π and 2π.
double normalised(double a)
{
    if (a < 0)
        a += kTwoPi;
    else if (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

// Drawing terms: the azimuth from p to q, the unit vector of an azimuth.
double az(PlanPoint p, PlanPoint q) { return DirectionAzimuth(p.y, p.x, q.y, q.x); }
// An azimuth starts at north, so the sine goes with the easting x and the cosine with y: azimuth
// π/2 and length 5 lead from (0, 0) to (5, 0).
PlanPoint along(PlanPoint p, double azimuth, double length)
{
    return {p.x + length * std::sin(azimuth), p.y + length * std::cos(azimuth)};
}
double distance(PlanPoint p, PlanPoint q) { return std::hypot(q.x - p.x, q.y - p.y); }

void tick(CadDocument& doc, PlanPoint from, PlanPoint to) { doc.AddLine(from.x, from.y, 0, to.x, to.y, 0); }

void slopeLayer(CadDocument& doc, const QString& layer)
{
    // A blank layer name falls back to "Taluy". A layer that is already there is not added again;
    // colour 8 is only for a new one.
    const QString name = layer.trimmed().isEmpty() ? QStringLiteral("Taluy") : layer.trimmed();
    if (doc.layerIndex(name) < 0)
        doc.AddLayer(name, 8);
    doc.SetCurLayerByName(name);
    doc.SetCurColor(256);
}

// Counts from the start of an edge: with every = 2 the ticks 2, 4, 6 are long, with 1 all are.
// Tick 0 is not asked about; the callers draw it short.
bool isLong(long long i, int every) { return every <= 1 || i % every == 0; }

// ---- houses ----

void houseLine(CadDocument& doc, int i, int j)
{
    // Y is the easting, so it goes first as the drawing's x.
    const HouseState& h = houseState();
    doc.AddLine(h.Y[i], h.X[i], h.H[i], h.Y[j], h.X[j], h.H[j]);
}

void AddHouseLabel(CadDocument& doc, const QString& kind)
{
    // A height of 0 is replaced in the shared setting itself, so later labels find 2 there as
    // well.
    HouseLabelHeight& t = houseLabelHeight();
    if (t.height == 0)
        t.height = 2;
    const HouseState& h = houseState();
    doc.AddText2(kind, h.CentreY, h.CentreX, 0, 4, t.height, 1, 0, 0);
}

// The mark of corners 1, 2, 4, 3 (round the house in that order).
void houseMark(CadDocument& doc, const QString& kind)
{
    // Corners 1 and 4 lie across from each other, as do 2 and 3. Example in (X, Y): 1 (0, 0), 2
    // (0, 12), 3 (8, 0), 4 (8, 12) give far = 2, shortMate = 3, centre (4, 6) and inset 3, so the
    // ridge runs from 5 (4, 3) to 6 (4, 9), half the long side.
    HouseState& h = houseState();
    h.CentreX = (h.X[1] + h.X[2] + h.X[3] + h.X[4]) / 4;
    h.CentreY = (h.Y[1] + h.Y[2] + h.Y[3] + h.Y[4]) / 4;
    const double ridgeHeight = (h.H[1] + h.H[2] + h.H[3] + h.H[4]) / 4;
    const double side12 = std::hypot(h.X[2] - h.X[1], h.Y[2] - h.Y[1]);
    const double side13 = std::hypot(h.X[3] - h.X[1], h.Y[3] - h.Y[1]);
    // Equal sides take corner 3 as the far end.
    const int far = side12 > side13 ? 2 : 3;          // the other end of the long side
    const int shortMate = far == 2 ? 3 : 2;            // corner 1's mate on its short side
    const double longSide = std::max(side12, side13);
    h.RidgeInset = longSide / 4;
    // The unit vector points from the far end to corner 1, so ridge end 5 is the one on corner 1's
    // side. With all corners in one place it is zero, which avoids the division and puts both
    // ridge ends on the centre.
    const double ux = longSide > 0 ? (h.X[1] - h.X[far]) / longSide : 0;
    const double uy = longSide > 0 ? (h.Y[1] - h.Y[far]) / longSide : 0;
    h.X[5] = h.CentreX + h.RidgeInset * ux, h.Y[5] = h.CentreY + h.RidgeInset * uy;
    h.X[6] = h.CentreX - h.RidgeInset * ux, h.Y[6] = h.CentreY - h.RidgeInset * uy;
    h.H[5] = h.H[6] = ridgeHeight;
    switch (HouseKindOf(kind)) {
    case 'B':
        // One broken line: corner 1, the ridge, and the opposite corner 4.
        houseLine(doc, 1, 5), houseLine(doc, 5, 6), houseLine(doc, 6, 4);
        break;
    case 'T':
        // The two diagonals.
        houseLine(doc, 1, 4), houseLine(doc, 2, 3);
        break;
    case 'N':
        // Each ridge end is joined to both corners of the short side near it: 5 to corner 1 and
        // its mate, 6 to corner 4 and the far corner.
        houseLine(doc, 1, 5), houseLine(doc, shortMate, 5), houseLine(doc, 5, 6), houseLine(doc, 6, 4),
            houseLine(doc, far, 6);
        break;
    default:
        AddHouseLabel(doc, kind);
        break;
    }
}

void cornerDeviations()
{
    // Looks at corners 1 to 3 only, as a triangle. A difference of azimuths is folded into [0, π]
    // first: 10° less 280° is -270°, which becomes 90°, a deviation of 0.
    HouseState& h = houseState();
    const auto a = [&](int i, int j) { return DirectionAzimuth(h.X[i], h.Y[i], h.X[j], h.Y[j]); };
    const auto angle = [](double d) {
        if (d < 0)
            d += kTwoPi;
        return d > kPi ? kTwoPi - d : d;
    };
    h.CornerDeviation[1] = std::fabs(angle(a(1, 2) - a(1, 3)) - kPi / 2);
    h.CornerDeviation[2] = std::fabs(angle(a(2, 3) - a(2, 1)) - kPi / 2);
    h.CornerDeviation[3] = std::fabs(angle(a(3, 1) - a(3, 2)) - kPi / 2);
}

} // namespace

double DirectionAzimuth(double X1, double Y1, double X2, double Y2)
{
    const double dX = X2 - X1, dY = Y2 - Y1;
    double r;
    if (dX == 0) {
        r = dY > 0 ? kPi / 2 : dY < 0 ? 3 * kPi / 2 : 0;
    } else {
        // The absolute ratio gives an angle below or at π/2, and the signs of dX and dY then place
        // it in its quadrant: dX = -1, dY = 1 gives π/4 and so 3π/4.
        const double a = std::atan(std::fabs(dY) / std::fabs(dX));
        if (dX > 0)
            r = dY >= 0 ? a : kTwoPi - a;
        else
            r = dY >= 0 ? kPi - a : kPi + a;
    }
    // For a tiny negative dY, 2π - a can round to 2π itself; this keeps the result below a full
    // turn.
    if (r >= kTwoPi)
        r -= kTwoPi;
    return r;
}

HouseState& houseState()
{
    // One instance for the whole program. The three-point and four-point routines reorder its
    // corners, so fill them in again before drawing the next house.
    static HouseState s;
    return s;
}

HouseLabelHeight& houseLabelHeight()
{
    static HouseLabelHeight h;
    return h;
}

double HouseCornerAzimuth(int i, int j)
{
    const HouseState& h = houseState();
    const double dX = h.X[j] - h.X[i], dY = h.Y[j] - h.Y[i];
    if (dX == 0)
        return dY > 0 ? kPi / 2 : 3 * kPi / 2;
    // The signed ratio yields an angle between -π/2 and π/2, so a negative dX needs half a turn
    // more: dX = dY = -1 gives π/4 + π = 5π/4.
    double a = std::atan(dY / dX);
    if (dX < 0)
        a += kPi;
    else if (dY < 0)
        a += kTwoPi;
    return a;
}

char HouseKindOf(const QString& text)
{
    const QString k = text.trimmed().toUpper();
    if (k == QLatin1String("3") || k == QLatin1String("B"))
        return 'B';
    if (k == QLatin1String("2") || k == QLatin1String("N"))
        return 'N';
    if (k == QLatin1String("1") || k == QLatin1String("T"))
        return 'T';
    return 0;
}

void DrawHouseOutline(CadDocument& doc, const QString& kind)
{
    platform::cad::EditRun run(doc);
    // Corner 4 is diagonal to corner 1, hence 2, 4, 3 and not 2, 3, 4.
    houseLine(doc, 1, 2), houseLine(doc, 2, 4), houseLine(doc, 4, 3), houseLine(doc, 3, 1);
    houseMark(doc, kind);
}

void DrawHouseFromTwoPoints(CadDocument& doc, const QString& kind)
{
    HouseState& h = houseState();
    // d is the turn from side 1-2 to the side click; below π the click is to the right and the
    // width is laid off at beta + π/2. With 1 (0, 0), 2 (10, 0), the click at (5, 3) and width 6,
    // corners 3 and 4 become (0, 6) and (10, 6).
    const double a = DirectionAzimuth(h.X[1], h.Y[1], h.DirectionX, h.DirectionY);
    const double b = DirectionAzimuth(h.X[1], h.Y[1], h.X[2], h.Y[2]);
    double d = a - b;
    if (d < 0)
        d += kTwoPi;
    d = std::fmod(d, kTwoPi);
    const double beta = HouseCornerAzimuth(1, 2);
    const double theta = d < kPi ? beta + kPi / 2 : beta + 3 * kPi / 2;
    const double dx = h.Width * std::cos(theta), dy = h.Width * std::sin(theta);
    // The new corners take the height of the corner they are laid off from.
    h.X[3] = h.X[1] + dx, h.Y[3] = h.Y[1] + dy, h.H[3] = h.H[1];
    h.X[4] = h.X[2] + dx, h.Y[4] = h.Y[2] + dy, h.H[4] = h.H[2];
    DrawHouseOutline(doc, kind);
}

bool DrawHouseFromThreePoints(CadDocument& doc, const QString& kind)
{
    HouseState& h = houseState();
    // Filled in by cornerDeviations(), which therefore has to run after the corners are set and
    // before this routine.
    const double* dev = h.CornerDeviation;
    int r = 0;
    for (int k = 1; k <= 3; ++k) {
        // A corner wins only when it is closer to a right angle than both others. Angles of 80°,
        // 80° and 20° leave two at a deviation of 10°, so r stays 0 and nothing is drawn.
        bool least = true;
        // angles that differ by rounding alone are a tie
        for (int j = 1; j <= 3; ++j)
            if (j != k && !(dev[k] < dev[j] - 1e-9))
                least = false;
        if (least)
            r = k;
    }
    if (!r)
        return false;
    int others[2], n = 0;
    for (int k = 1; k <= 3; ++k)
        if (k != r)
            others[n++] = k;
    // Copied out first, as the loop below overwrites the corners it would still have to read.
    const double X[3] = {h.X[r], h.X[others[0]], h.X[others[1]]};
    const double Y[3] = {h.Y[r], h.Y[others[0]], h.Y[others[1]]};
    const double H[3] = {h.H[r], h.H[others[0]], h.H[others[1]]};
    // The height of the third click, taken before the reorder, whichever corner has the right
    // angle.
    const double fourthH = h.H[3];
    for (int k = 0; k < 3; ++k)
        h.X[k + 1] = X[k], h.Y[k + 1] = Y[k], h.H[k + 1] = H[k];
    // Completes the parallelogram across from the right angle: (0, 0), (0, 8) and (5, 0) give (5,
    // 8).
    h.X[4] = X[1] + X[2] - X[0];
    h.Y[4] = Y[1] + Y[2] - Y[0];
    h.H[4] = fourthH;
    DrawHouseOutline(doc, kind);
    return true;
}

void DrawHouseFromFourPoints(CadDocument& doc, const QString& kind)
{
    platform::cad::EditRun run(doc);
    HouseState& h = houseState();
    // These clicks go round the house, unlike the 1-2-4-3 order of houseMark. The outline must be
    // drawn before the swap; afterwards the same calls would draw both diagonals in place of two
    // sides.
    houseLine(doc, 1, 2), houseLine(doc, 2, 3), houseLine(doc, 3, 4), houseLine(doc, 4, 1);
    // the mark takes click 2 as its corner 1, clicks 1 and 3 as its corners 2 and 3
    std::swap(h.X[1], h.X[2]);
    std::swap(h.Y[1], h.Y[2]);
    std::swap(h.H[1], h.H[2]);
    houseMark(doc, kind);
}

bool DispatchHouseDrawing(CadDocument& doc, int mode, const QString& kind)
{
    // Has to come before the switch: mode 108 chooses its corner by these deviations.
    cornerDeviations();
    switch (mode) {
    case 107: DrawHouseFromTwoPoints(doc, kind); return true;
    case 108: return DrawHouseFromThreePoints(doc, kind);
    case 109: DrawHouseFromFourPoints(doc, kind); return true;
    default: return false;
    }
}

// ---- crossings ----

bool LineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double* x, double* y)
{
    // Zero for parallel lines and also when either pair is one point twice. For (0, 0)-(2, 0) and
    // (1, -1)-(1, 1), d is 4 and t is 0.5, so the crossing is (1, 0).
    const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0)
        return false;
    // along the first line from its first point: products of national
    // coordinates would cancel the digits of the crossing
    const double t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / d;
    *x = x1 + t * (x2 - x1);
    *y = y1 + t * (y2 - y1);
    // Nearly parallel lines can overflow to a crossing that is no finite number; that counts as
    // none.
    return std::isfinite(*x) && std::isfinite(*y);
}

bool SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         double* x, double* y)
{
    // x and y are written once the lines cross, even if the crossing then proves to lie outside
    // the segment.
    if (!LineIntersection(x1, y1, x2, y2, x3, y3, x4, y4, x, y))
        return false;
    // ends included: a crossing computed a rounding away from an end still counts
    const double len = std::hypot(x4 - x3, y4 - y3);
    // A point of the line lies between the ends when it is no farther from either end than the
    // segment is long. On a segment of length 10, a crossing 2 beyond the end is 12 from the start
    // and fails.
    const double within = len * (1 + 1e-12) + 1e-12;
    return std::hypot(*x - x3, *y - y3) <= within && std::hypot(*x - x4, *y - y4) <= within;
}

// ---- slopes ----

SlopeSettings& slopeSettings()
{
    static SlopeSettings s;
    return s;
}

DoubleSlopeSettings& doubleSlopeSettings()
{
    static DoubleSlopeSettings s;
    return s;
}

namespace {

QString commonError(int every, double spacing)
{
    // The period is the typed number plus one, so an entry of 0 passes as 1 and an entry of -1
    // arrives as 0 and is refused.
    if (every < 1)
        return QStringLiteral("Số taluy ngắn 1 taluy dài phải là số nguyên không âm");
    // Written as a negated comparison so that NaN is refused too; the spacing is a divisor later
    // on.
    if (!(spacing > 0) || !std::isfinite(spacing))
        return QStringLiteral("Khoảng cách giữa 2 taluy phải lớn hơn 0");
    return {};
}

bool lengthOk(double l) { return std::isfinite(l) && l >= 0; }

} // namespace

QString SlopeSettingsError(const SlopeSettings& s)
{
    QString e = commonError(s.LongEvery, s.Spacing);
    if (e.isEmpty() && (!lengthOk(s.ShortLength) || !lengthOk(s.LongLength)))
        e = QStringLiteral("Chiều dài taluy phải là số không âm");
    return e;
}

QString SlopeSettingsError(const DoubleSlopeSettings& s)
{
    QString e = commonError(s.LongEvery, s.Spacing);
    if (e.isEmpty() && (!lengthOk(s.MinShort) || !lengthOk(s.MaxShort)))
        e = QStringLiteral("Chiều dài taluy phải là số không âm");
    return e;
}

namespace {

// Ticks along one edge at side angle `v` (added to the edge's azimuth).
int ticksAlong(CadDocument& doc, PlanPoint p1, PlanPoint p2, double v, const SlopeSettings& s)
{
    const double theta = az(p1, p2);
    const double len = distance(p1, p2);
    // Needs a positive spacing, which the callers have tested. Length 5.5 at spacing 1 gives count
    // 5: ticks at 0 to 5, of which 2 and 4 are long for a period of 2, and a result of 6.
    const long long count = (long long)std::trunc(len / s.Spacing);
    tick(doc, p1, along(p1, theta + v, s.ShortLength));
    for (long long i = 1; i <= count; ++i) {
        // Measured from p1 each time, so rounding does not add up along a long edge.
        const PlanPoint q = along(p1, theta, double(i) * s.Spacing);
        tick(doc, q, along(q, theta + v, isLong(i, s.LongEvery) ? s.LongLength : s.ShortLength));
    }
    return int(count + 1);
}

double sideOf(PlanPoint p1, PlanPoint p2, PlanPoint target)
{
    // A turn below π means the target is to the right of the edge, answered by π/2; otherwise 3π/2
    // for the left. A target straight ahead counts as right.
    const double s = normalised(az(p1, target) - az(p1, p2));
    return s < kPi ? kPi / 2 : 3 * kPi / 2;
}

double shortFrom(double nearest, const DoubleSlopeSettings& s)
{
    // With bounds 1 and 2, a shortest long tick of 3 gives 1.5, one of 1 gives 1, and one of 10
    // gives 2.
    const double h = nearest / 2;
    double len = h;
    if (h < s.MinShort)
        len = s.MinShort;
    if (h > s.MaxShort)
        len = s.MaxShort;
    return len;
}

std::vector<PlanPoint> verticesOf(const Entity& e)
{
    std::vector<PlanPoint> out;
    out.reserve(e.v.size());
    for (const auto& v : e.v)
        out.push_back({v.x, v.y});
    return out;
}

} // namespace

int SingleSlopeAlongLine(CadDocument& doc, PlanPoint p1, PlanPoint p2, PlanPoint side, const SlopeSettings& s)
{
    // Tested before the layer is changed, so refused settings draw nothing and leave the current
    // layer alone.
    if (!SlopeSettingsError(s).isEmpty())
        return 0;
    platform::cad::EditRun run(doc);
    slopeLayer(doc, s.Layer);
    return ticksAlong(doc, p1, p2, sideOf(p1, p2, side), s);
}

int SingleSlopeAlongPolyline(CadDocument& doc, const std::vector<PlanPoint>& u, PlanPoint side, const SlopeSettings& s)
{
    if (!SlopeSettingsError(s).isEmpty() || u.size() < 2)
        return 0;
    double sideAngle = 0;
    for (size_t k = 0; k + 1 < u.size(); ++k) {
        const double theta = az(u[k], u[k + 1]);
        // The 200 only gives the perpendicular a direction; SegmentIntersection takes it as an
        // infinite line, so the foot is found at any distance and on either side.
        const PlanPoint r = along(side, theta + 3 * kPi / 2, 200);
        double fx, fy;
        if (SegmentIntersection(side.x, side.y, r.x, r.y, u[k].x, u[k].y, u[k + 1].x, u[k + 1].y, &fx, &fy)) {
            // The direction from the foot to the side point, relative to the segment: about π/2 or
            // 3π/2 for a point off the line. The value 0 is kept to mean that no segment had a
            // foot.
            sideAngle = normalised(az({fx, fy}, side) - theta);
            break;
        }
    }
    if (sideAngle == 0)
        return 0;
    platform::cad::EditRun run(doc);
    slopeLayer(doc, s.Layer);
    int n = 0;
    // The side found once serves all segments, while the tick count starts again at each vertex
    // with a short tick.
    for (size_t k = 0; k + 1 < u.size(); ++k)
        n += ticksAlong(doc, u[k], u[k + 1], sideAngle, s);
    return n;
}

int DrawSingleSlopes(CadDocument& doc, const std::vector<EntityId>& entities, PlanPoint side, const SlopeSettings& s)
{
    platform::cad::EditRun run(doc);
    int n = 0;
    for (EntityId id : entities) {
        const Entity* e = doc.entity(id);
        if (!e)
            continue;
        // The coordinates are passed on as copies and e is not read again after its ticks are
        // added.
        if (e->type == EntityType::Line && e->v.size() >= 2)
            n += SingleSlopeAlongLine(doc, {e->v[0].x, e->v[0].y}, {e->v[1].x, e->v[1].y}, side, s);
        else if (e->type == EntityType::Polyline)
            n += SingleSlopeAlongPolyline(doc, verticesOf(*e), side, s);
    }
    return n;
}

int DoubleSlopeBetweenLines(CadDocument& doc, PlanPoint a1, PlanPoint a2, PlanPoint b1, PlanPoint b2,
                            const DoubleSlopeSettings& s)
{
    if (!SlopeSettingsError(s).isEmpty())
        return 0;
    platform::cad::EditRun run(doc);
    slopeLayer(doc, s.Layer);
    const double theta = az(a1, a2);
    const double v = sideOf(a1, a2, b1);
    const long long count = (long long)std::trunc(distance(a1, a2) / s.Spacing);
    // Stands if no long tick gets drawn; shortFrom then halves it and applies the bounds.
    double shortest = 1000;
    int n = 0;
    for (long long i = 1; i <= count; ++i) {
        if (!isLong(i, s.LongEvery))
            continue;
        const PlanPoint q = along(a1, theta, double(i) * s.Spacing);
        // Gives only the direction of the perpendicular. Line B is taken as infinite, so a long
        // tick may end beyond b1 or b2.
        const PlanPoint q2 = along(q, theta + v, s.MinShort);
        double x, y;
        if (!LineIntersection(q.x, q.y, q2.x, q2.y, b1.x, b1.y, b2.x, b2.y, &x, &y))
            continue;
        tick(doc, q, {x, y});
        ++n;
        shortest = std::min(shortest, distance(q, {x, y}));
    }
    const double len = shortFrom(shortest, s);
    tick(doc, a1, along(a1, theta + v, len));
    ++n;
    for (long long j = 1; j <= count; ++j) {
        if (isLong(j, s.LongEvery))
            continue;
        const PlanPoint q = along(a1, theta, double(j) * s.Spacing);
        tick(doc, q, along(q, theta + v, len));
        ++n;
    }
    return n;
}

int DoubleSlopeBetweenPolylines(CadDocument& doc, const std::vector<PlanPoint>& a, const std::vector<PlanPoint>& b,
                                const DoubleSlopeSettings& s)
{
    if (!SlopeSettingsError(s).isEmpty() || a.size() < 2 || b.size() < 2)
        return 0;
    platform::cad::EditRun run(doc);
    slopeLayer(doc, s.Layer);
    // The edges may run in opposite directions, so the end of b nearer to the start of a tells the
    // side, which then holds for all of a.
    const PlanPoint target = distance(a[0], b.back()) < distance(a[0], b[0]) ? b.back() : b[0];
    const double v = sideOf(a[0], a[1], target);
    // Built once for b and asked for each long tick.
    const PolylineCrossings crossings(b);
    double shortest = 10000;
    int n = 0;
    for (size_t k = 0; k + 1 < a.size(); ++k) {
        const double theta = az(a[k], a[k + 1]);
        const long long count = (long long)std::trunc(distance(a[k], a[k + 1]) / s.Spacing);
        const double dx = std::sin(theta + v), dy = std::cos(theta + v);
        for (long long i = 1; i <= count; ++i) {
            if (!isLong(i, s.LongEvery))
                continue;
            const PlanPoint q = along(a[k], theta, double(i) * s.Spacing);
            PlanPoint hit;
            // Without a crossing the long tick is left out, and the second pass puts no short one
            // in its place.
            if (!crossings.nearest(q, {q.x + s.MinShort * dx, q.y + s.MinShort * dy}, &hit))
                continue;
            tick(doc, q, hit);
            ++n;
            shortest = std::min(shortest, distance(q, hit));
        }
    }
    const double len = shortFrom(shortest, s);
    for (size_t k = 0; k + 1 < a.size(); ++k) {
        const double theta = az(a[k], a[k + 1]);
        const long long count = (long long)std::trunc(distance(a[k], a[k + 1]) / s.Spacing);
        tick(doc, a[k], along(a[k], theta + v, len));
        ++n;
        for (long long j = 1; j <= count; ++j) {
            if (isLong(j, s.LongEvery))
                continue;
            const PlanPoint q = along(a[k], theta, double(j) * s.Spacing);
            tick(doc, q, along(q, theta + v, len));
            ++n;
        }
    }
    return n;
}

int DrawDoubleSlope(CadDocument& doc, const std::vector<EntityId>& entities, const DoubleSlopeSettings& s)
{
    const Entity* pair[2] = {nullptr, nullptr};
    int found = 0;
    for (EntityId id : entities) {
        const Entity* e = doc.entity(id);
        if (e && ((e->type == EntityType::Line && e->v.size() >= 2) || e->type == EntityType::Polyline))
            pair[found++] = e;
        // Also keeps the store above within the two elements of pair.
        if (found == 2)
            break;
    }
    if (found < 2)
        return 0;
    // The first entity found is the edge the ticks start from. Two lines let long ticks reach B's
    // extension; with a polyline involved they must hit a segment of B.
    if (pair[0]->type == EntityType::Line && pair[1]->type == EntityType::Line) {
        const auto& a = pair[0]->v;
        const auto& b = pair[1]->v;
        return DoubleSlopeBetweenLines(doc, {a[0].x, a[0].y}, {a[1].x, a[1].y}, {b[0].x, b[0].y}, {b[1].x, b[1].y}, s);
    }
    const std::vector<PlanPoint> a = verticesOf(*pair[0]);
    const std::vector<PlanPoint> b = verticesOf(*pair[1]);
    return DoubleSlopeBetweenPolylines(doc, a, b, s);
}

} // namespace drawing
