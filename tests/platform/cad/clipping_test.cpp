// Cutting at a convex window: hand-computed cases, then random paths and
// windows against shapely's intersection.

#include "platform/cad/clipping.h"
#include "platform/cad/document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace platform::cad;

namespace {

std::vector<PolyVertex> path(std::initializer_list<XY> pts)
{
    std::vector<PolyVertex> v;
    for (const XY& p : pts)
        v.push_back(PolyVertex{p.x, p.y, 0});
    return v;
}

void expectPiece(const ClipPiece& got, std::initializer_list<XY> want)
{
    ASSERT_EQ(got.size(), want.size());
    size_t i = 0;
    for (const XY& p : want) {
        EXPECT_NEAR(got[i].x, p.x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, p.y, 1e-9) << i;
        ++i;
    }
}

const ClipWindow kSquare = ClipWindow::rectangle(0, 0, 100, 100);

} // namespace

TEST(Clipping, PolylinePiecesAtEveryCrossing)
{
    // Enters, two vertices inside, leaves: one piece.
    auto one = clipPath(kSquare, path({{-50, 50}, {20, 50}, {40, 60}, {150, 60}}), false);
    ASSERT_EQ(one.size(), 1u);
    expectPiece(one[0], {{0, 50}, {20, 50}, {40, 60}, {100, 60}});
    EXPECT_EQ(one[0].front().ic, 1);
    EXPECT_EQ(one[0][1].ic, -1);
    EXPECT_EQ(one[0].back().ic, 2);

    // In, out, in: two pieces; the second starts at its entry.
    auto two = clipPath(kSquare, path({{10, 10}, {50, 10}, {50, -30}, {80, -30}, {80, 20}, {90, 20}}), false);
    ASSERT_EQ(two.size(), 2u);
    expectPiece(two[0], {{10, 10}, {50, 10}, {50, 0}});
    expectPiece(two[1], {{80, 0}, {80, 20}, {90, 20}});

    // Axis-parallel segments across a side are cut there.
    auto axis = clipPath(kSquare, path({{50, -20}, {50, 130}}), false);
    ASSERT_EQ(axis.size(), 1u);
    expectPiece(axis[0], {{50, 0}, {50, 100}});

    // Outside to outside across a corner region; outside wholly: nothing.
    auto across = clipPath(kSquare, path({{-10, 50}, {50, 110}}), false);
    ASSERT_EQ(across.size(), 1u);
    expectPiece(across[0], {{0, 60}, {40, 100}});
    EXPECT_TRUE(clipPath(kSquare, path({{-10, -10}, {-20, 150}}), false).empty());

    // A closed ring cut on one side stays one piece through its first vertex.
    auto ring = clipPath(kSquare, path({{50, 50}, {150, 50}, {150, 80}, {50, 80}}), true);
    ASSERT_EQ(ring.size(), 1u);
    expectPiece(ring[0], {{100, 80}, {50, 80}, {50, 50}, {100, 50}});
}

TEST(Clipping, EntitiesKeepTheirLookWidthAndTakeTheOffset)
{
    CadDocument doc;
    Entity line;
    line.type = EntityType::Line;
    line.v = {{-50, 50, 10}, {150, 50, 30}};
    line.color = 3, line.layer = 0, line.setLineweight(50);
    ClipOptions sheet;
    sheet.shiftX = 1000, sheet.shiftY = 2000, sheet.interpolateHeight = true;
    auto cut = clipEntity(doc, line, kSquare, sheet);
    ASSERT_EQ(cut.size(), 1u) << "both ends outside: the inside part";
    EXPECT_EQ(cut[0].v[0].x, 1000);
    EXPECT_EQ(cut[0].v[0].y, 2050);
    EXPECT_NEAR(cut[0].v[0].z, 15, 1e-12);
    EXPECT_NEAR(cut[0].v[1].z, 25, 1e-12);
    EXPECT_EQ(cut[0].color, 3);
    EXPECT_EQ(cut[0].lineweight(), 50);
    auto card = clipEntity(doc, line, kSquare, {});
    EXPECT_EQ(card[0].v[0].z, 0) << "cards draw at height 0";

    Entity pl;
    pl.type = EntityType::Polyline;
    pl.shape().width = 0.35;
    pl.setLineweight(50);
    pl.v = {{-50, 50}, {50, 50}, {50, 150}};
    auto pieces = clipEntity(doc, pl, kSquare, {});
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].shape().width, 0.35);
    EXPECT_EQ(pieces[0].lineweight(), -1);
    EXPECT_EQ(pieces[0].v.size(), 3u);

    // An arc crossing one side becomes the inside arc of the same circle.
    Entity arc;
    arc.type = EntityType::Arc;
    arc.shape().arcKind = ArcKind::Arc;
    arc.v = {{90, 50}};
    arc.shape().radius = 20;
    arc.shape().startAngle = -90;
    arc.shape().sweep = 180;
    auto arcs = clipEntity(doc, arc, kSquare, {});
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR(arcs[0].shape().startAngle, 270, 1e-9);
    EXPECT_NEAR(arcs[0].shape().sweep, 30, 1e-9);  // from -90 to the side at x = 100 (-60 degrees)
    EXPECT_NEAR(arcs[1].shape().startAngle, 60, 1e-9);
    EXPECT_NEAR(arcs[1].shape().sweep, 30, 1e-9);
    // A circle through the side: one arc across its start angle.
    arc.shape().arcKind = ArcKind::Circle;
    auto circ = clipEntity(doc, arc, kSquare, {});
    ASSERT_EQ(circ.size(), 1u);
    EXPECT_NEAR(circ[0].shape().startAngle, 60, 1e-9);
    EXPECT_NEAR(circ[0].shape().sweep, 240, 1e-9);
    // Wholly inside: the circle itself.
    arc.v = {{50, 50}};
    auto whole = clipEntity(doc, arc, kSquare, {});
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].shape().arcKind, ArcKind::Circle);
}

namespace {

// shapely's part of each segment inside each window, as JSON.
const char* kShapely = R"(
import json, sys
from shapely.geometry import LineString, Polygon
cases = json.loads(sys.stdin.read())
out = []
for c in cases:
    win = Polygon(c['window'])
    parts = []
    for a, b in zip(c['path'], c['path'][1:]):
        g = LineString([a, b]).intersection(win)
        if g.is_empty or g.geom_type != 'LineString' or g.length < 1e-9:
            parts.append(None)
        else:
            parts.append([list(g.coords[0]), list(g.coords[-1])])
    out.append(parts)
print(json.dumps(out))
)";

} // namespace

// Every segment of random paths (axis-parallel ones among them) through
// random convex windows: the pieces hold exactly shapely's inside parts.
TEST(Clipping, RandomPathsAgreeWithShapely)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-60, 160);
    std::uniform_real_distribution<double> jitter(-15, 15);
    QJsonArray cases;
    std::vector<std::vector<ClipPiece>> ours;
    for (int k = 0; k < 300; ++k) {
        const double a = jitter(rng) / 30, c = std::cos(a), s = std::sin(a);
        ClipWindow w;
        const XY base[4] = {{0, 0}, {100 + jitter(rng), 0}, {100, 80 + jitter(rng)}, {jitter(rng), 80}};
        for (int i = 0; i < 4; ++i)
            w.corner[i] = {20 + c * base[i].x - s * base[i].y, 10 + s * base[i].x + c * base[i].y};
        if (k % 3 == 0)
            w = ClipWindow::rectangle(0, 0, 100, 100);
        std::vector<PolyVertex> p;
        const int n = 2 + int(rng() % 6);
        for (int i = 0; i < n; ++i) {
            double x = u(rng), y = u(rng);
            if (i > 0 && rng() % 3 == 0)
                (rng() % 2 ? x : y) = rng() % 2 ? p.back().x : p.back().y;  // axis-parallel segments
            p.push_back(PolyVertex{x, y, 0});
        }
        ours.push_back(clipPath(w, p, false));
        QJsonArray pts, win;
        for (const PolyVertex& v : p)
            pts.append(QJsonArray{v.x, v.y});
        for (const XY& q : w.corner)
            win.append(QJsonArray{q.x, q.y});
        cases.append(QJsonObject{{"path", pts}, {"window", win}});
    }
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kShapely)});
    py.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(60000));
    if (py.exitCode() != 0)
        GTEST_SKIP() << "shapely is not available: " << py.readAllStandardError().toStdString();
    const QJsonArray theirs = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    ASSERT_EQ(theirs.size(), cases.size());
    for (int k = 0; k < theirs.size(); ++k) {
        // Our pieces as segments, in path order; shapely's inside parts in the same order.
        std::vector<std::pair<XY, XY>> mine;
        for (const ClipPiece& piece : ours[size_t(k)])
            for (size_t i = 1; i < piece.size(); ++i)
                mine.push_back({{piece[i - 1].x, piece[i - 1].y}, {piece[i].x, piece[i].y}});
        std::vector<std::pair<XY, XY>> want;
        for (const QJsonValue& part : theirs[k].toArray())
            if (part.isArray()) {
                const QJsonArray a = part.toArray()[0].toArray(), b = part.toArray()[1].toArray();
                want.push_back({{a[0].toDouble(), a[1].toDouble()}, {b[0].toDouble(), b[1].toDouble()}});
            }
        ASSERT_EQ(mine.size(), want.size()) << "case " << k;
        for (size_t i = 0; i < mine.size(); ++i) {
            // shapely may give a segment's part reversed.
            const auto& [p, q] = mine[i];
            const auto& [a, b] = want[i];
            const double same = std::hypot(p.x - a.x, p.y - a.y) + std::hypot(q.x - b.x, q.y - b.y);
            const double flip = std::hypot(p.x - b.x, p.y - b.y) + std::hypot(q.x - a.x, q.y - a.y);
            EXPECT_LT(std::min(same, flip), 1e-7) << "case " << k << " segment " << i;
        }
        // A piece ends only at a crossing or at the path's end.
        for (size_t i = 0; i + 1 < ours[size_t(k)].size(); ++i)
            EXPECT_GT(ours[size_t(k)][i].back().ic, 0) << "case " << k;
    }
}

TEST(Clipping, ASmallTurnedWindowFarOutCutsAsNearTheOrigin)
{
    // windows a few millimetres across, turned, at national coordinates and near the origin
    for (const double s : {0.002, 0.0007, 0.0003})
    for (const auto& o : {std::pair{0.0, 0.0}, {684296.614, 2287467.628}, {684296.6, 2287467.9}, {1e6, 3e6}}) {
        ClipWindow w;
        const double c[4][2] = {{s, 0}, {0, s}, {-s, 0}, {0, -s}};
        for (int k = 0; k < 4; ++k) w.corner[k] = {o.first + c[k][0], o.second + c[k][1]};
        EXPECT_TRUE(pointInWindow(w, o.first, o.second)) << s << " at " << o.first;
        double t0 = 0, t1 = 0;
        ASSERT_TRUE(clipSegment(w, o.first - 1, o.second, o.first + 1, o.second, t0, t1)) << s << " at " << o.first;
        EXPECT_NEAR(t0, 0.5 - s / 2, 1e-9) << s << " at " << o.first;
        EXPECT_NEAR(t1, 0.5 + s / 2, 1e-9) << s << " at " << o.first;
    }
}
