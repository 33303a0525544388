/*
 * Turns a drawing into a flat wireframe of itself seen from a chosen direction. A preset or an
 * azimuth and elevation becomes two screen axes, and projectDrawing runs the points of the visible
 * entities through them, adding the result to a second drawing. Lines, points, straight polylines
 * and 3D faces keep the height of each vertex; other shapes are first flattened in plan and take
 * one height.
 */
#include "platform/cad/view3d.h"

#include <algorithm>
#include <cmath>

namespace platform::cad {
namespace {

constexpr double kPi = 3.14159265358979323846;

// From the direction towards the eye: right = forward x up (z), up = right x forward.
ViewProjection fromEye(double dx, double dy, double dz)
{
    // The vector may have any length but zero. For (-1, -1, 1) n is 1.732, forward is (0.577,
    // 0.577, -0.577), right comes out as (0.707, -0.707, 0) and up as (0.408, 0.408, 0.816).
    const double n = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double fx = -dx / n, fy = -dy / n, fz = -dz / n;
    ViewProjection p;
    double rx = fy, ry = -fx, rz = 0;
    const double rn = std::hypot(rx, ry);
    // rn is the length of the view direction's horizontal part; near zero it gives no right axis,
    // and the divisions below would yield rounding noise or NaN.
    if (rn < 1e-12) {
        // straight down or up: north stays up, east right from above and left from below
        p.rx = fz < 0 ? 1 : -1; p.ry = 0; p.rz = 0;
        p.ux = 0; p.uy = 1; p.uz = 0;
        return p;
    }
    rx /= rn; ry /= rn;
    p.rx = rx; p.ry = ry; p.rz = rz;
    p.ux = ry * fz - rz * fy;
    p.uy = rz * fx - rx * fz;
    p.uz = rx * fy - ry * fx;
    return p;
}

void addPath(CadDocument& into, int color, const ViewProjection& p, const std::vector<Point3>& pts,
             bool closed)
{
    if (pts.empty()) return;
    Entity e;
    e.color = color;
    if (pts.size() == 1) {
        e.type = EntityType::Point;
        const XY q = p.project(pts[0].x, pts[0].y, pts[0].z);
        e.v = {PolyVertex{q.x, q.y, 0}};
    } else {
        e.type = pts.size() == 2 && !closed ? EntityType::Line : EntityType::Polyline;
        for (const Point3& a : pts) {
            const XY q = p.project(a.x, a.y, a.z);
            e.v.push_back(PolyVertex{q.x, q.y, 0});
        }
        e.closed = closed && pts.size() > 2;
    }
    into.addEntity(std::move(e));
}

// The corners of a kept 3D face (10..13, 20..23, 30..33).
bool faceCorners(const Entity& e, std::vector<Point3>& out)
{
    if (!e.extra || e.extra->raw.empty() || e.extra->raw[0] != RawTag{0, QByteArray("3DFACE")})
        return false;
    Point3 c[4];
    int got = 0;
    for (const RawTag& t : e.extra->raw) {
        // The code splits into axis and corner: 21 gives axis 2 and k 1, the y of the second
        // corner. Codes such as 8, 62 or 100 fall outside axes 1 to 3 and are skipped.
        const int k = t.first % 10, axis = t.first / 10;
        if (axis < 1 || axis > 3 || k > 3) continue;
        bool ok = false;
        const double v = t.second.trimmed().toDouble(&ok);
        if (!ok) continue;
        (axis == 1 ? c[k].x : axis == 2 ? c[k].y : c[k].z) = v;
        // Only x values raise the count, so corners are counted up to the highest one that has an
        // x.
        if (axis == 1) got = std::max(got, k + 1);
    }
    if (got < 3) return false;
    out.assign(c, c + got);
    // A triangle stored with its third corner repeated as the fourth would otherwise draw an edge
    // of no length.
    if (got == 4 && out[3] == out[2]) out.pop_back();
    return true;
}

} // namespace

ViewProjection presetProjection(ViewPreset v)
{
    switch (v) {
    case ViewPreset::Top: return fromEye(0, 0, 1);
    case ViewPreset::Bottom: return fromEye(0, 0, -1);
    case ViewPreset::Left: return fromEye(-1, 0, 0);
    case ViewPreset::Right: return fromEye(1, 0, 0);
    case ViewPreset::Front: return fromEye(0, -1, 0);
    case ViewPreset::Back: return fromEye(0, 1, 0);
    case ViewPreset::SWIsometric: return fromEye(-1, -1, 1);
    case ViewPreset::SEIsometric: return fromEye(1, -1, 1);
    case ViewPreset::NEIsometric: return fromEye(1, 1, 1);
    case ViewPreset::NWIsometric: return fromEye(-1, 1, 1);
    }
    return {};
}

ViewProjection directionProjection(double azimuthDeg, double elevationDeg)
{
    const double a = azimuthDeg * kPi / 180, e = std::clamp(elevationDeg, -90.0, 90.0) * kPi / 180;
    // Straight up or down the azimuth has no effect; taking the preset gives exact axes, so
    // isPlan() holds for the top. An elevation of 120 also ends here.
    if (std::abs(elevationDeg) >= 90 - 1e-9)
        return presetProjection(elevationDeg > 0 ? ViewPreset::Top : ViewPreset::Bottom);
    return fromEye(std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e));
}

bool presetOfCommand(int command, ViewPreset* preset)
{
    static const std::pair<int, ViewPreset> kMap[] = {
        {130, ViewPreset::NWIsometric}, {131, ViewPreset::Top},         {132, ViewPreset::Bottom},
        {133, ViewPreset::Left},        {134, ViewPreset::Right},       {135, ViewPreset::Front},
        {136, ViewPreset::Back},        {137, ViewPreset::SWIsometric}, {138, ViewPreset::SEIsometric},
        {139, ViewPreset::NEIsometric},
    };
    for (const auto& [n, v] : kMap)
        if (n == command) { *preset = v; return true; }
    return false;
}

void projectDrawing(const CadDocument& from, const ViewProjection& p, CadDocument& into)
{
    into.FileNew();
    into.beginBulkLoad();
    // Flattening tolerance: a ten-thousandth of the larger side, so a 500 by 200 drawing gets
    // 0.05; never below 1e-6, and 0.01 when there is no valid extent.
    const double tol = std::max(1e-6, [&] {
        const Box b = from.GetExtentRect();
        return b.valid() ? std::max(b.maxX - b.minX, b.maxY - b.minY) * 1e-4 : 0.01;
    }());
    std::vector<LineString> flat;
    std::vector<Point3> pts;
    from.forEachEntity([&](const Entity& e) {
        if (!from.LayerGetVisible(e.layer)) return;
        const int color = from.effectiveColor(e);
        pts.clear();
        switch (e.type) {
        case EntityType::Point:
        case EntityType::Line:
            for (const Vertex& v : e.v) pts.push_back({v.x, v.y, v.z});
            addPath(into, color, p, pts, false);
            return;
        case EntityType::Polyline:
            // A fitted curve or a nonzero bulge leaves this case and is flattened, since joining
            // the vertices with straight lines would lose the curve.
            if (e.shape().fit == 0 && [&] {
                    for (size_t i = 0; i < e.v.size(); ++i)
                        if (e.v.bulge(i) != 0) return false;
                    return true;
                }()) {
                for (const Vertex& v : e.v) pts.push_back({v.x, v.y, v.z});
                addPath(into, color, p, pts, e.closed);
                return;
            }
            break;
        case EntityType::Unknown:
            if (faceCorners(e, pts)) addPath(into, color, p, pts, true);
            // faceCorners fills pts only on success, so an empty list means no face was found and
            // the entity is flattened below.
            if (!pts.empty()) return;
            break;
        default:
            break;
        }
        // the rest at the height of its first point
        const double z = e.v.empty() ? 0 : e.v[0].z;
        flat.clear();
        flattenEntity(from, e, tol, flat);
        for (const LineString& ls : flat) {
            pts.clear();
            for (const XY& q : ls) pts.push_back({q.x, q.y, z});
            addPath(into, color, p, pts, false);
        }
    });
    into.endBulkLoad();
}

} // namespace platform::cad
