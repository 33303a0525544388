/*
 * Draws the contour lines of a triangulated surface into a CAD document. Vedongmuc() runs the job:
 * GetContour() lists the levels in dtm.DM, ScatterContour() cuts the triangles at them and
 * collects loose segments per level in dtm.FLevers, NoiDoanDM() joins these into chains that
 * become polylines, and Dannhan() reads the major ones back from the drawing to label them.
 * Contours and labels carry the kContourApp tag, by which clearDongmuc() finds and removes them
 * before the next drawing. Joining compares coordinates exactly, so neighbouring triangles must
 * compute a shared crossing point in the same way.
 */
#include "terrain/contours.h"

#include "terrain/surface_limits.h"
#include "terrain/tin_drawing.h"

#include "common/plane_geometry.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace terrain {
namespace {

const QString kQuestionCaption = QStringLiteral("ĐANG VẼ ĐƯỜNG ĐỒNG MỨC");
const QString kLabelLayer = QStringLiteral("NhanDM");

// A point by the bit patterns of its coordinates. There is no tolerance: two points that differ in
// the last bit are different nodes.
struct PointKey {
    uint64_t x, y;
    bool operator==(const PointKey&) const = default;
};
struct PointKeyHash {
    size_t operator()(const PointKey& k) const
    {
        // Round coordinates have bit patterns ending in many zeros, and multiplying keeps those
        // zeros. The shift folds the high bits down, so that the low bits of the hash vary too.
        const uint64_t h = k.x * 0x9E3779B97F4A7C15ull ^ (k.y + 0x7F4A7C15ull) * 0xC2B2AE3D27D4EB4Full;
        return size_t(h ^ (h >> 31));
    }
};
// +0 and -0 are one point.
PointKey keyOf(double x, double y) { return {std::bit_cast<uint64_t>(x + 0.0), std::bit_cast<uint64_t>(y + 0.0)}; }

// The hash and the comparison both depend on the order of a and b, so the ends must be put in a
// fixed order before a key is built, as NoiDoanDM() does.
struct SegmentKey {
    PointKey a, b;
    bool operator==(const SegmentKey&) const = default;
};
struct SegmentKeyHash {
    size_t operator()(const SegmentKey& k) const { return PointKeyHash{}(k.a) * 31 + PointKeyHash{}(k.b); }
};

// Counts the digits after the point in the interval's shortest text, for the labels: 0.5 gives 1,
// 0.25 gives 2 and 5 gives 0. A number written with an exponent gives 0.
int decimalsOf(double interval)
{
    const QString s = platform::formatGeneral(interval, 15);
    const int dot = int(s.indexOf(QLatin1Char('.')));
    if (dot < 0 || s.contains(QLatin1Char('e'))) return 0;
    return int(s.size()) - dot - 1;
}

platform::cad::RawTags contourTags(const char* kind, double level)
{
    // Extended data in DXF group codes: 1001 the application name, 1000 a string, 1040 a real. 17
    // digits bring the level back as the same double.
    return {{1001, QByteArray(kContourApp)}, {1000, QByteArray(kind)}, {1040, QByteArray::number(level, 'g', 17)}};
}

bool isTagged(const platform::cad::Entity& e)
{
    if (!e.extra) return false;
    for (const auto& t : e.extra->xdata)
        if (t.first == 1001 && t.second == kContourApp) return true;
    return false;
}

// Stop here? Yes stops (the drawing is left as it is).
bool stopAtRange(TDTM& dtm, const QString& text)
{
    // Any answer but Yes lets the drawing go on. Yes also drops the collected segments and clears
    // the status text and the rebuild flag, as a completed run does.
    const auto answer = platform::Dialogs::current().ask(kQuestionCaption, text, platform::DialogButtons::YesNo,
                                                          platform::DialogIcon::Error);
    if (answer != platform::DialogAnswer::Yes) return false;
    dtm.FLevers.clear();
    platform::setStatusText(0, QString());
    SurfaceRebuildFlag = false;
    return true;
}

} // namespace

int GetContour(TDTM& dtm, const SurfaceSettings& settings)
{
    dtm.DM.clear();
    const double I = settings.ContourInterval;
    // Written as a negation so that a NaN interval is refused as well. Without levels
    // ScatterContour() leaves dtm.FLevers empty, and Vedongmuc() then only removes the old
    // contours.
    if (!(I > 0) || !std::isfinite(dtm.ZMin) || !std::isfinite(dtm.ZMax) || dtm.ZMax < dtm.ZMin) {
        dtm.DMCount = 0;
        return 0;
    }
    // The first level is a multiple of the interval near ZMin, and the last is the first one to
    // reach ZMax. For heights from 12.3 to 13.2 and an interval of 0.5, q is 24 and the levels are
    // 12.0, 12.5, 13.0 and 13.5.
    const double q = dtm.ZMin < 0 ? platform::roundHalfEven(dtm.ZMin / I) : std::trunc(dtm.ZMin / I);
    double level = q * I;
    dtm.DM.push_back(level);
    // By repeated addition, as the levels have always been made; bounded, so a
    // tiny interval over a wide range cannot run away.
    while (level < dtm.ZMax && dtm.DM.size() < 1000000) {
        level += I;
        dtm.DM.push_back(level);
    }
    dtm.DMCount = int(dtm.DM.size());
    return dtm.DMCount;
}

bool IsMajorLevel(double level, double majorInterval)
{
    if (!(majorInterval > 0)) return false;
    const double r = level / majorInterval;
    // Levels made by repeated addition carry small rounding errors, hence the tolerance on the
    // quotient. With a major interval of 2.5, 12.5 gives 5 and is major, while 13 gives 5.2 and is
    // not.
    return std::fabs(r - platform::roundHalfEven(r)) < 1e-8;
}

void ScatterContour(TDTM& dtm, int ZCount, const std::vector<double>& z)
{
    // One entry per level, at the same index as in z; a ZCount that is negative or larger than z
    // is cut to fit.
    dtm.FLevers.assign(size_t(std::max(0, std::min(ZCount, int(z.size())))), TLever{});
    for (size_t i = 0; i < dtm.FLevers.size(); ++i) dtm.FLevers[i].FZ = z[i];
    if (dtm.FLevers.empty()) return;
    const int n = int(dtm.Vertex.size());
    // Vertices and triangles are counted from 1. A triangle with a corner number outside 1 to n -
    // 1 is skipped.
    for (size_t t = 1; t < dtm.Triangle.size(); ++t) {
        const dTriangle& r = dtm.Triangle[t];
        if (r.vv0 <= 0 || r.vv1 <= 0 || r.vv2 <= 0 || r.vv0 >= n || r.vv1 >= n || r.vv2 >= n) continue;
        const dVertex* V[3] = {&dtm.Vertex[size_t(r.vv0)], &dtm.Vertex[size_t(r.vv1)], &dtm.Vertex[size_t(r.vv2)]};
        const double tmin = std::min({V[0]->z, V[1]->z, V[2]->z}), tmax = std::max({V[0]->z, V[1]->z, V[2]->z});
        // Only levels between the triangle's lowest and highest corner are visited. The binary
        // search needs z in ascending order, which GetContour() provides.
        auto it = std::lower_bound(z.begin(), z.begin() + long(dtm.FLevers.size()), tmin);
        for (; it != z.begin() + long(dtm.FLevers.size()) && *it <= tmax; ++it) {
            const double L = *it;
            const double h[3] = {V[0]->z - L, V[1]->z - L, V[2]->z - L};
            const int s[3] = {(h[0] > 0) - (h[0] < 0), (h[1] > 0) - (h[1] < 0), (h[2] > 0) - (h[2] < 0)};
            // Linear interpolation to height 0 above the level: with h of -1 at a and 3 at b, the
            // point lies a quarter of the way from a to b. Called only for ends on opposite sides
            // of the level, so the divisor is not 0. Swapping a and b flips the sign of both
            // numerator and divisor, so the order in which a triangle lists the side does not
            // matter.
            auto side = [&](int a, int b, double& x, double& y) {
                x = (h[b] * V[a]->x - h[a] * V[b]->x) / (h[b] - h[a]);
                y = (h[b] * V[a]->y - h[a] * V[b]->y) / (h[b] - h[a]);
            };
            auto corner = [&](int a, double& x, double& y) { x = V[a]->x; y = V[a]->y; };
            Line seg;
            const int zeros = (s[0] == 0) + (s[1] == 0) + (s[2] == 0);
            if (zeros == 0) {
                // All corners are on one side of the level. Otherwise one corner stands alone, and
                // the segment joins the two sides that meet there.
                if (s[0] == s[1] && s[1] == s[2]) continue;
                if (s[0] == s[1]) { side(0, 2, seg.x1, seg.y1); side(1, 2, seg.x2, seg.y2); }
                else if (s[0] == s[2]) { side(0, 1, seg.x1, seg.y1); side(1, 2, seg.x2, seg.y2); }
                else { side(0, 1, seg.x1, seg.y1); side(0, 2, seg.x2, seg.y2); }
            } else if (zeros == 1) {
                const int k = s[0] == 0 ? 0 : (s[1] == 0 ? 1 : 2);
                // The two corners off the level. If they lie on opposite sides of it, the segment
                // runs from the corner on the level to the crossing on the side facing it.
                const int a = (k + 1) % 3, b = (k + 2) % 3;
                if (s[a] == s[b]) continue; // touches the level at one corner only
                corner(k, seg.x1, seg.y1);
                side(std::min(a, b), std::max(a, b), seg.x2, seg.y2);
            } else if (zeros == 2) {
                // Corner k alone is off the level, so the segment is the whole side opposite it.
                // The neighbour across that side may deliver it too; NoiDoanDM() drops the repeat.
                const int k = s[0] != 0 ? 0 : (s[1] != 0 ? 1 : 2);
                const int a = std::min((k + 1) % 3, (k + 2) % 3), b = std::max((k + 1) % 3, (k + 2) % 3);
                corner(a, seg.x1, seg.y1);
                corner(b, seg.x2, seg.y2);
            } else {
                corner(0, seg.x1, seg.y1);
                corner(2, seg.x2, seg.y2);
            }
            dtm.FLevers[size_t(it - z.begin())].Points.push_back(seg);
        }
    }
}

std::vector<ContourChain> NoiDoanDM(const std::vector<Line>& segments)
{
    // Distinct segments of positive length; a side on the level comes from both its triangles.
    std::vector<std::pair<int, int>> segs;
    std::vector<std::pair<double, double>> nodes;
    std::unordered_map<PointKey, int, PointKeyHash> nodeOf;
    std::unordered_set<SegmentKey, SegmentKeyHash> seen;
    nodeOf.reserve(segments.size() * 2);
    seen.reserve(segments.size());
    // Gives a point its node number, adding it on first sight. Segments that share an end thereby
    // share a node.
    auto node = [&](double x, double y) {
        const auto [it, added] = nodeOf.try_emplace(keyOf(x, y), int(nodes.size()));
        if (added) nodes.push_back({x, y});
        return it->second;
    };
    for (const Line& l : segments) {
        const PointKey a = keyOf(l.x1, l.y1), b = keyOf(l.x2, l.y2);
        if (a == b) continue;
        // The ends are sorted by their bits, so that a segment and its reverse have the same key.
        // The order serves the comparison alone and need not follow the coordinates' values.
        const SegmentKey k = (a.x < b.x || (a.x == b.x && a.y < b.y)) ? SegmentKey{a, b} : SegmentKey{b, a};
        if (!seen.insert(k).second) continue;
        segs.push_back({node(l.x1, l.y1), node(l.x2, l.y2)});
    }
    // Segments at each node.
    std::vector<int> start(nodes.size() + 1, 0), at(segs.size() * 2);
    // Counts the segments at node i in start[i + 1], then sums up, so that those of node i stand
    // in at[start[i]] up to before at[start[i + 1]]. For segments 0-1 and 1-2 the counts 1, 2, 1
    // give start = 0, 1, 3, 4.
    for (const auto& [a, b] : segs) { ++start[size_t(a) + 1]; ++start[size_t(b) + 1]; }
    for (size_t i = 0; i < nodes.size(); ++i) start[i + 1] += start[i];
    {
        // A copy serves as write positions, because start itself is still needed for the ranges.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (size_t s = 0; s < segs.size(); ++s) {
            at[size_t(fill[size_t(segs[s].first)]++)] = int(s);
            at[size_t(fill[size_t(segs[s].second)]++)] = int(s);
        }
    }
    auto degree = [&](int n) { return start[size_t(n) + 1] - start[size_t(n)]; };
    std::vector<char> used(segs.size(), 0);
    std::vector<ContourChain> chains;
    // Follows unused segments from a node until it is back there or reaches a node where other
    // than two segments meet. Marking segments as used on the way puts each into one chain and
    // lets the walk end.
    auto trace = [&](int from, int s) {
        ContourChain c;
        c.points.push_back(nodes[size_t(from)]);
        int cur = from;
        while (s >= 0) {
            used[size_t(s)] = 1;
            const int next = segs[size_t(s)].first == cur ? segs[size_t(s)].second : segs[size_t(s)].first;
            c.points.push_back(nodes[size_t(next)]);
            cur = next;
            if (cur == from || degree(cur) != 2) break;
            s = -1;
            for (int k = start[size_t(cur)]; k < start[size_t(cur) + 1]; ++k)
                if (!used[size_t(at[size_t(k)])]) { s = at[size_t(k)]; break; }
        }
        c.closed = c.points.size() > 2 && c.points.front() == c.points.back();
        chains.push_back(std::move(c));
    };
    // Open chains from their ends (and from saddle points), then the rings.
    for (size_t n = 0; n < nodes.size(); ++n) {
        // These must go first: a walk begun in the middle of an open chain would split it in two.
        // What remains unused afterwards has two segments at each node and so forms rings.
        if (degree(int(n)) == 2) continue;
        for (int k = start[n]; k < start[n + 1]; ++k)
            if (!used[size_t(at[size_t(k)])]) trace(int(n), at[size_t(k)]);
    }
    for (size_t s = 0; s < segs.size(); ++s)
        if (!used[s]) trace(segs[s].first, int(s));
    return chains;
}

void clearDongmuc(platform::cad::CadDocument& doc)
{
    // The ids are collected first, so that nothing is erased while the entities are being walked
    // through. Untagged polylines and texts stay.
    std::vector<platform::cad::EntityId> ids;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if ((e.type == platform::cad::EntityType::Polyline || e.type == platform::cad::EntityType::Text) && isTagged(e))
            ids.push_back(e.id);
    });
    for (auto id : ids) doc.EntityErase(id);
}

void Dannhan(platform::cad::CadDocument& doc, const SurfaceSettings& settings)
{
    if (!settings.LabelMajorContours) return;
    const int decimals = decimalsOf(settings.MajorContourInterval);
    const int layer = doc.layerIndex(kLabelLayer);
    const int style = doc.textStyleIndex(kLabelLayer);
    const int major = doc.layerIndex(settings.MajorContourLayer);
    platform::setStatusText(0, QStringLiteral("Đang vẽ đồng mức, dán nhãn đồng mức cái..."));
    // Gathered here and added after the walk, so that the document does not grow while it is being
    // read.
    std::vector<platform::cad::Entity> labels;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type != platform::cad::EntityType::Polyline || e.layer != major || !isTagged(e) || e.v.size() < 2)
            return;
        const size_t n = e.v.size();
        // The label goes on the middle of a segment about halfway along by vertex count: with 5
        // vertices between v[2] and v[3], with 2 between v[0] and v[1].
        const size_t i = n == 2 ? 0 : n / 2;
        const auto& A = e.v[i];
        const auto& B = e.v[std::min(i + 1, n - 1)];
        platform::cad::Entity t;
        t.type = platform::cad::EntityType::Text;
        t.layer = layer;
        t.color = 256;
        // A missing style falls back on index 0.
        t.shape().style = std::max(style, 0);
        t.shape().text = platform::formatFixed(B.z, decimals);
        const double mx = (A.x + B.x) / 2, my = (A.y + B.y) / 2;
        t.v = {{mx, my, 0, 0, 0, 0}, {mx, my, 0, 0, 0, 0}};
        t.shape().align = 4;
        t.shape().height = settings.ContourLabelHeight;
        t.shape().widthFactor = 1;
        // Along the contour from A to B: π/2 minus the grid azimuth.
        // a label centred on its point: one that would read upside down turns by 180°
        double rotation = std::fmod((M_PI / 2 - Azimuth(A.y, A.x, B.y, B.x)) * 180 / M_PI, 360.0);
        // fmod keeps the sign, so the angle is first brought into 0 to 360. An azimuth of 225°
        // gives -135, then 225, and is turned to 45. The small margins leave labels at 90° and
        // 270° unturned despite rounding.
        if (rotation < 0)
            rotation += 360;
        if (rotation > 90 + 1e-7 && rotation < 270 - 1e-7)
            rotation -= 180;
        t.shape().rotation = rotation;
        t.ext().xdata = contourTags("label", B.z);
        labels.push_back(std::move(t));
    });
    for (auto& t : labels) doc.addEntity(std::move(t));
}

bool Vedongmuc(TDTM& dtm, platform::cad::CadDocument& doc, const SurfaceSettings& settings)
{
    const QString quoted = QStringLiteral("\"Dừng để kiểm tra\"");
    // Both questions come before the undo group is opened and before the old contours are removed,
    // so stopping needs no undoing.
    if (dtm.ZMax > 5000 &&
        stopAtRange(dtm, QStringLiteral("Kiểm tra lại độ cao lớn nhất = ") + platform::formatGeneral(dtm.ZMax, 15) +
                             QStringLiteral("m > 5000m ") + quoted + QLatin1Char('?')))
        return false;
    if (dtm.ZMin < -1000 &&
        stopAtRange(dtm, QStringLiteral("Kiểm tra lại độ cao nhỏ nhất = ") + platform::formatGeneral(dtm.ZMin, 15) +
                             QStringLiteral("m < -1000m ") + quoted + QLatin1Char('?')))
        return false;

    doc.beginUndoGroup();
    dtm.DMCount = GetContour(dtm, settings);
    ScatterContour(dtm, dtm.DMCount, dtm.DM);
    clearDongmuc(doc);
    // The layers must exist before the polylines take their indices, and before Dannhan() looks up
    // the major layer by name.
    const int major = EnsureLayer(doc, settings.MajorContourLayer, settings.MajorContourColor);
    const int minor = EnsureLayer(doc, settings.MinorContourLayer, settings.MinorContourColor);
    if (settings.LabelMajorContours) {
        EnsureLayer(doc, kLabelLayer, settings.MajorContourColor);
        if (doc.textStyleIndex(kLabelLayer) < 0) doc.AddTStyle(kLabelLayer, QStringLiteral("Arial"));
    }
    // The application name is registered once, before entities with extended data under that name
    // are added.
    if (!doc.appIds().contains(QLatin1String(kContourApp), Qt::CaseInsensitive))
        doc.appIds().push_back(QLatin1String(kContourApp));
    const int decimals = decimalsOf(settings.MajorContourInterval);
    const int fit = GetNumberLamtron(settings.SmoothingPosition);
    for (const TLever& lever : dtm.FLevers) {
        const bool isMajor = IsMajorLevel(lever.FZ, settings.MajorContourInterval);
        for (const ContourChain& c : NoiDoanDM(lever.Points)) {
            platform::cad::Entity e;
            e.type = platform::cad::EntityType::Polyline;
            e.layer = isMajor ? major : minor;
            e.color = 256;
            e.shape().fit = fit;
            // The polyline is not flagged as closed even for a ring, because the chain's last
            // point already repeats its first.
            e.closed = false;
            e.shape().width = isMajor ? 0.2 : 0;
            e.v.reserve(c.points.size());
            for (const auto& [x, y] : c.points) e.v.push_back({x, y, lever.FZ, 0, 0, 0});
            e.ext().xdata = contourTags("contour", lever.FZ);
            doc.addEntity(std::move(e));
        }
        if (isMajor)
            platform::setStatusText(0, QStringLiteral("Đang vẽ đường đồng mức: ") +
                                           platform::formatFixed(lever.FZ, decimals) + QLatin1Char('m'));
        // Keeps the window responsive between levels. Code that runs from here must leave
        // dtm.FLevers alone, as the loop is still walking through it.
        platform::pumpEvents();
    }
    // Within the undo group, so that contours and labels are undone together; it comes after the
    // loop because the labels are placed on polylines already in the document.
    Dannhan(doc, settings);
    doc.endUndoGroup();
    dtm.FLevers.clear();
    platform::setStatusText(0, QString());
    SurfaceRebuildFlag = false;
    return true;
}

} // namespace terrain
