/*
 * Checks the geometry of house outlines, slope ticks and the line crossings they rest on. House
 * drawing works through one shared HouseState: a test fills the corners, calls a draw function and
 * reads back both the drawn lines and the corners that were computed. Slope functions take points
 * and settings directly and leave their ticks as line entities, which the helpers collect for
 * measuring. Some results are also saved as DXF and measured by shapely, and the fast crossing
 * search is compared with a plain scan.
 */
#include "drawing/plan_crossings.h"
#include "drawing/plan_symbols.h"

#include "platform/cad/document.h"
#include "platform/core/shell_ops.h"
#include "support/test_paths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

using namespace drawing;
using namespace platform::cad;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A drawn line seen in plan, with heights dropped. For slope ticks the first point lies on the
// edge and the second is the free end.
struct Tick {
    double x1, y1, x2, y2;
    double length() const { return std::hypot(x2 - x1, y2 - y1); }
};

// Keeps the order of the document's walk, in which tests address lines by position. An id of 0
// ends the walk.
std::vector<Tick> linesOf(const CadDocument& doc)
{
    std::vector<Tick> out;
    for (EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        if (const Entity* e = doc.entity(id); e->type == EntityType::Line)
            out.push_back({e->v[0].x, e->v[0].y, e->v[1].x, e->v[1].y});
    return out;
}

// The pointers belong to the document, so the result must not outlive it.
std::vector<const Entity*> ofType(const CadDocument& doc, EntityType t)
{
    std::vector<const Entity*> out;
    for (EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        if (doc.entity(id)->type == t)
            out.push_back(doc.entity(id));
    return out;
}

// Fills the shared state from slot 1 on and sets those heights to 0. Further corners, width and
// direction keep what an earlier call or test left, so a test must set whatever else it depends
// on.
void corners(std::initializer_list<std::pair<double, double>> c)
{
    HouseState& h = houseState();
    int i = 1;
    for (auto [x, y] : c) {
        h.X[i] = x, h.Y[i] = y, h.H[i] = 0;
        ++i;
    }
}

// The shapely measure of each tick on `layer`: length and distance of its end from `edge`.
std::vector<std::pair<double, double>> shapelyTicks(const QString& dxf, const QString& layer,
                                                    const std::vector<PlanPoint>& edge)
{
    using namespace std::chrono_literals;
    QStringList args{testing_support::fixture(QStringLiteral("drawing/shapely_ticks.py")), dxf, layer};
    // 17 significant digits carry a double through text unchanged, which the 1e-9 comparisons rely
    // on.
    for (const PlanPoint& p : edge)
        args << QString::number(p.x, 'g', 17) << QString::number(p.y, 'g', 17);
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), args, {}, 60s);
    EXPECT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    std::vector<std::pair<double, double>> out;
    for (const QByteArray& line : r.standardOutput.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // Only lines with exactly two fields count, so the empty piece after the last newline
        // drops out. Other output is skipped silently; callers notice through the number of
        // results.
        if (f.size() == 2)
            out.push_back({f[0].toDouble(), f[1].toDouble()});
    }
    return out;
}

} // namespace

TEST(PlanSymbols, DirectionAzimuthByQuadrant)
{
    struct Case {
        double x, y, expected;
    };
    // The angle grows from the +x axis towards +y and stays within one turn: straight down is
    // 3π/2, not -π/2. Two equal points give 0.
    const Case cases[] = {{1, 0, 0}, {0, 1, kPi / 2}, {-1, 0, kPi}, {0, -1, 3 * kPi / 2}, {1, -1, 7 * kPi / 4}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(DirectionAzimuth(0, 0, c.x, c.y), c.expected, 1e-15) << c.x << ' ' << c.y;
    corners({{0, 0}, {0, 0}});
    // Equal corners give 3π/2 here, where DirectionAzimuth gives 0; for distinct corners the two
    // agree.
    EXPECT_NEAR(HouseCornerAzimuth(1, 2), 3 * kPi / 2, 1e-15);
    corners({{0, 0}, {-3, -4}});
    EXPECT_NEAR(HouseCornerAzimuth(1, 2), DirectionAzimuth(0, 0, -3, -4), 1e-15);
}

TEST(PlanSymbols, TwoPointHouseGoesToTheClickedSide)
{
    for (double side : {-5.0, 5.0}) {
        CadDocument doc;
        corners({{0, 0}, {0, 10}});
        HouseState& h = houseState();
        // The click lies on one side of the wall through corners 1 and 2, and its sign decides
        // where the house goes.
        h.DirectionX = side, h.DirectionY = 5;
        h.Width = 4;
        ASSERT_TRUE(DispatchHouseDrawing(doc, 107, QStringLiteral("1")));
        // Corners 3 and 4 are written back to the state: corner 3 is corner 1 moved by the width
        // of 4, and corner 4 is corner 2 moved likewise.
        EXPECT_NEAR(h.X[3], side < 0 ? -4 : 4, 1e-12);
        EXPECT_NEAR(h.Y[3], 0, 1e-12);
        EXPECT_NEAR(h.X[4], side < 0 ? -4 : 4, 1e-12);
        EXPECT_NEAR(h.Y[4], 10, 1e-12);
        EXPECT_EQ(linesOf(doc).size(), 6u);   // outline and the two diagonals
        ASSERT_TRUE(doc.Undo());               // one step
        EXPECT_EQ(doc.CountEntities(), 0);
    }
}

TEST(PlanSymbols, HouseMarksByKind)
{
    // tiled: 4 outline lines + the hip roof's 5; the ridge runs along the long side
    CadDocument doc;
    corners({{0, 0}, {0, 10}, {5, 0}, {5, 10}});
    DrawHouseOutline(doc, QStringLiteral("n"));
    EXPECT_EQ(linesOf(doc).size(), 9u);
    const HouseState& h = houseState();
    // Slots 5 and 6 receive the ridge ends. They lie half the short side in from each end: 5 / 2 =
    // 2.5, and 10 - 2.5 = 7.5.
    EXPECT_NEAR(h.X[5], 2.5, 1e-12);
    EXPECT_NEAR(h.Y[5], 2.5, 1e-12);
    EXPECT_NEAR(h.Y[6], 7.5, 1e-12);
    // the outline runs 1-2-4-3-1 at the corners' heights
    CadDocument raised;
    corners({{0, 0}, {0, 10}, {5, 0}, {5, 10}});
    // Has to come after corners(), which sets the heights to 0.
    for (int i = 1; i <= 4; ++i)
        houseState().H[i] = 2;
    DrawHouseOutline(raised, QStringLiteral("T"));
    const auto outline = ofType(raised, EntityType::Line);
    // Four outline lines and two diagonals; the outline comes first, so the loop below can take
    // indices 0 to 3.
    ASSERT_EQ(outline.size(), 6u);
    // State X is the northing and Y the easting, so they swap in the drawing: corner 2, stored as
    // (0, 10), is drawn at x 10, y 0.
    const double order[][4] = {{0, 0, 10, 0}, {10, 0, 10, 5}, {10, 5, 0, 5}, {0, 5, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(outline[size_t(i)]->v[0].x, order[i][0]);
        EXPECT_DOUBLE_EQ(outline[size_t(i)]->v[0].y, order[i][1]);
        EXPECT_DOUBLE_EQ(outline[size_t(i)]->v[1].x, order[i][2]);
        EXPECT_DOUBLE_EQ(outline[size_t(i)]->v[1].y, order[i][3]);
        EXPECT_DOUBLE_EQ(outline[size_t(i)]->v[0].z, 2);
        EXPECT_DOUBLE_EQ(outline[size_t(i)]->v[1].z, 2);
    }
    // flat: the broken diagonal
    corners({{0, 0}, {0, 10}, {5, 0}, {5, 10}});
    CadDocument flat;
    DrawHouseOutline(flat, QStringLiteral("B"));
    // Four outline lines and three pieces of the diagonal.
    EXPECT_EQ(linesOf(flat).size(), 7u);
    // any other text is a label at the centre, 2 high when no height was typed
    CadDocument other;
    // The label height is shared state as well; 0 stands for nothing typed and brings in the
    // default of 2.
    houseLabelHeight().height = 0;
    DrawHouseOutline(other, QStringLiteral("X"));
    const auto texts = ofType(other, EntityType::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->shape().text, "X");
    EXPECT_DOUBLE_EQ(texts[0]->shape().height, 2);
    // The corners are still those of the flat house. Their centre is X 2.5, Y 5, which the swap of
    // axes puts at x 5, y 2.5.
    EXPECT_NEAR(texts[0]->v[0].x, 5, 1e-12);
    EXPECT_NEAR(texts[0]->v[0].y, 2.5, 1e-12);
}

TEST(PlanSymbols, ThreePointHouseNeedsOneCornerNearestARightAngle)
{
    CadDocument doc;
    // An equilateral triangle: all three angles are 60 degrees, so no corner is nearer to a right
    // angle than the others. The call must refuse and draw nothing.
    corners({{0, 0}, {1, 0}, {0.5, std::sqrt(3.0) / 2}});
    EXPECT_FALSE(DispatchHouseDrawing(doc, 108, QStringLiteral("T")));
    EXPECT_EQ(doc.CountEntities(), 0);
    // a right angle at the second click: the fourth corner completes the parallelogram
    corners({{0, 5}, {0, 0}, {8, 0}});
    ASSERT_TRUE(DispatchHouseDrawing(doc, 108, QStringLiteral("T")));
    const HouseState& h = houseState();
    // First plus third corner minus the second: (0, 5) + (8, 0) - (0, 0) = (8, 5).
    EXPECT_NEAR(h.X[4], 8, 1e-12);
    EXPECT_NEAR(h.Y[4], 5, 1e-12);
    EXPECT_EQ(linesOf(doc).size(), 6u);
}

TEST(PlanSymbols, SingleSlopeTicksWithTheDefaultRhythm)
{
    CadDocument doc;
    SlopeSettings s;
    // a line 10.5 long, eastwards; the side point north of it
    const int n = SingleSlopeAlongLine(doc, {0, 0}, {10.5, 0}, {5, 3}, s);
    // Ticks stand at 0, 1 ... 10; the half unit left over gets none.
    EXPECT_EQ(n, 11);
    const auto ticks = linesOf(doc);
    ASSERT_EQ(ticks.size(), 11u);
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i].x1, double(i), 1e-12);
        // Every second tick is long, but the one at the start is short although 0 is even.
        const bool isLong = i > 0 && i % 2 == 0;
        EXPECT_NEAR(ticks[i].length(), isLong ? 2 : 1, 1e-12) << i;
        EXPECT_GT(ticks[i].y2, 0) << "towards the side point";
    }
    EXPECT_EQ(doc.LayerGetName(doc.entity(doc.lastEntityId())->layer), "Taluy");
    // entry 3: every fourth tick long; the other side flips the ticks
    CadDocument four;
    // The setting is one more than the typed entry: 3 short ticks between long ones means every
    // fourth is long.
    s.LongEvery = 4;
    SingleSlopeAlongLine(four, {0, 0}, {10.5, 0}, {5, -3}, s);
    const auto t4 = linesOf(four);
    for (size_t i = 0; i < t4.size(); ++i) {
        // The conditional covers the whole "or": 2 for ticks 4 and 8, otherwise 1.
        EXPECT_NEAR(t4[i].length(), i == 4 || i == 8 ? 2 : 1, 1e-12) << i;
        EXPECT_LT(t4[i].y2, 0);
    }
}

TEST(PlanSymbols, SlopeSettingsRefuseWhatCannotBeDrawn)
{
    SlopeSettings s;
    EXPECT_TRUE(SlopeSettingsError(s).isEmpty());
    // With no spacing the ticks would never advance along the line.
    s.Spacing = 0;
    EXPECT_FALSE(SlopeSettingsError(s).isEmpty());
    CadDocument doc;
    // The drawing function applies the same check itself, so bad settings give 0 ticks even if the
    // caller did not ask first.
    EXPECT_EQ(SingleSlopeAlongLine(doc, {0, 0}, {10, 0}, {1, 1}, s), 0);
    EXPECT_EQ(doc.CountEntities(), 0);
    DoubleSlopeSettings d;
    d.LongEvery = 0;   // a count entry of -1
    EXPECT_FALSE(SlopeSettingsError(d).isEmpty());
    EXPECT_EQ(DoubleSlopeBetweenLines(doc, {0, 0}, {10, 0}, {0, 5}, {10, 5}, d), 0);
}

TEST(PlanSymbols, PolylineSlopeKeepsTheSideFoundFirst)
{
    CadDocument doc;
    SlopeSettings s;
    // an L: east 4, then north 4; the side point inside the corner
    const std::vector<PlanPoint> l{{0, 0}, {4, 0}, {4, 4}};
    const int n = SingleSlopeAlongPolyline(doc, l, {2, 1}, s);
    // Each leg of length 4 carries ticks at 0 to 4, five in all, so the corner gets one from each
    // leg.
    EXPECT_EQ(n, 10);
    for (const Tick& t : linesOf(doc)) {
        // Leaves out ticks starting at the corner (4, 0), where both legs have one and the start
        // does not tell which leg it belongs to.
        if (t.y1 == 0 && t.x1 < 4) {
            EXPECT_GT(t.y2, t.y1);   // first leg: towards the north
        }
        if (t.x1 == 4 && t.y1 > 0) {
            EXPECT_LT(t.x2, t.x1);   // second leg: the same side of travel, towards the west
        }
    }
    // no perpendicular foot on any segment: nothing
    CadDocument none;
    // The side point projects to x = -3, before the start of the only segment, so no side can be
    // found.
    EXPECT_EQ(SingleSlopeAlongPolyline(none, {{0, 0}, {4, 0}}, {-3, 1}, s), 0);
}

TEST(PlanSymbols, DoubleSlopeBetweenLinesReachesTheSecondLine)
{
    QTemporaryDir dir;
    for (double apart : {10.0, 3.0}) {
        CadDocument doc;
        DoubleSlopeSettings s;
        DoubleSlopeBetweenLines(doc, {0, 0}, {20, 0}, {0, apart}, {20, apart}, s);
        const auto ticks = linesOf(doc);
        // A tick at each whole unit from 0 to 20, both ends included.
        ASSERT_EQ(ticks.size(), 21u);
        int longs = 0;
        for (const Tick& t : ticks) {
            // Long ticks stand at 2, 4 ... 20, ten of them; the start is short again.
            if (t.x1 > 0 && std::fmod(t.x1, 2) == 0) {
                ++longs;
                EXPECT_NEAR(t.length(), apart, 1e-9);
            } else {
                // A short tick is 2 long but at most half the gap: with 10 between the lines it
                // stays 2, with 3 it shrinks to 1.5.
                EXPECT_NEAR(t.length(), apart == 10 ? 2 : 1.5, 1e-9) << t.x1;
            }
        }
        EXPECT_EQ(longs, 10);
        // shapely sees the long ticks end on the second line
        const QString file = dir.filePath(QStringLiteral("kep.dxf"));
        ASSERT_TRUE(doc.FileSaveAs(file));
        const auto measured = shapelyTicks(file, QStringLiteral("Taluy"), {{0, apart}, {20, apart}});
        ASSERT_EQ(measured.size(), 21u);
        int onB = 0;
        for (const auto& [length, off] : measured)
            if (std::fabs(length - apart) < 1e-9)
                onB += off < 1e-9;
        EXPECT_EQ(onB, 10);
    }
}

TEST(PlanSymbols, DoubleSlopeBetweenPolylinesTakesTheShortestLongTick)
{
    QTemporaryDir dir;
    CadDocument doc;
    DoubleSlopeSettings s;
    // A straight; B bends from 2.4 to 10 away: the short ticks take half the
    // shortest long tick (1.2), not half the last one
    const std::vector<PlanPoint> a{{0, 0}, {10, 0}, {20, 0}};
    const std::vector<PlanPoint> b{{0, 2.4}, {10, 2.4}, {20, 10}};
    DoubleSlopeBetweenPolylines(doc, a, b, s);
    const QString file = dir.filePath(QStringLiteral("kep.dxf"));
    ASSERT_TRUE(doc.FileSaveAs(file));
    const auto measured = shapelyTicks(file, QStringLiteral("Taluy"), b);
    int longs = 0;
    for (const auto& [length, off] : measured) {
        // Everything above the short length counts as long and must end on B; the rest must be
        // exactly 1.2.
        if (length > 1.2 + 1e-9) {
            ++longs;
            EXPECT_LT(off, 1e-9) << length;
        } else {
            EXPECT_NEAR(length, 1.2, 1e-9);
        }
    }
    EXPECT_EQ(longs, 10);   // at 2, 4 ... 10 along each leg
    // a line beside a polyline is a polyline of two vertices
    CadDocument mixed;
    mixed.AddLine(0, 0, 0, 20, 0, 0);
    // Vertices gather in the document until AddPolyline uses them, so the list is emptied before
    // the new ones are added.
    mixed.ClearVertices();
    for (const PlanPoint& p : b)
        mixed.AddVertex(p.x, p.y);
    mixed.AddPolyline(0, false);
    // The line was added first and the polyline second, which gives them ids 1 and 2 in a new
    // document.
    const std::vector<EntityId> both{1, 2};
    EXPECT_GT(DrawDoubleSlope(mixed, both, s), 0);
    for (const Tick& t : linesOf(mixed)) {
        // The edge from x 0 to 20 is itself a line entity and has to be left out of the tick
        // check.
        if (t.x1 != 0 || t.x2 != 20) {
            EXPECT_LE(t.length(), 10 + 1e-9);
        }
    }
}

TEST(PlanSymbols, CrossingGridAgreesWithTheScan)
{
    // A fixed seed repeats the same polyline and queries on each run with the same library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<PlanPoint> b;
    double x = 0, y = 0;
    for (int i = 0; i < 2000; ++i) {
        b.push_back({x, y});
        // Each step moves x on by 0.5 to 1.5, so the polyline always runs forward and cannot cross
        // itself.
        x += 1 + u(rng) * 0.5;
        y += u(rng) * 2;
    }
    const PolylineCrossings grid(b);
    int agreed = 0;
    for (int i = 0; i < 3000; ++i) {
        // Queries spread over x -200 to 2200 and y -60 to 60, partly past the ends of the
        // polyline, so that misses are tested too.
        const PlanPoint q{u(rng) * 1200 + 1000, u(rng) * 60};
        const double a = u(rng) * kPi;
        const PlanPoint t{q.x + std::cos(a), q.y + std::sin(a)};
        PlanPoint g{}, s{};
        const bool fg = grid.nearest(q, t, &g), fs = grid.nearestByScan(q, t, &s);
        ASSERT_EQ(fg, fs) << i;
        if (fg) {
            // Compares distances and not points, since two crossings equally far away would both
            // be right.
            EXPECT_NEAR(std::hypot(g.x - q.x, g.y - q.y), std::hypot(s.x - q.x, s.y - q.y), 1e-9) << i;
            ++agreed;
        }
    }
    // Guards against a run in which both searches agree only because they find nothing.
    EXPECT_GT(agreed, 1000);
}

TEST(PlanSymbols, CrossingHelpers)
{
    double x, y;
    // Parallel lines have no crossing and must be reported as such.
    EXPECT_FALSE(LineIntersection(0, 0, 1, 0, 0, 1, 1, 1, &x, &y));
    ASSERT_TRUE(LineIntersection(0, 0, 1, 1, 0, 2, 2, 0, &x, &y));
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);
    // Only the second pair of points is bounded. The crossing (0, 5) lies well past the first
    // pair, (0, 0) to (0, 1), yet it counts because it is the end of the segment.
    EXPECT_TRUE(SegmentIntersection(0, 0, 0, 1, -1, 5, 0, 5, &x, &y));    // at the segment's end
    EXPECT_FALSE(SegmentIntersection(0, 0, 0, 1, 1, 5, 2, 5, &x, &y));    // beyond it
}

TEST(PlanSymbols, CrossingsFarOutAreTheOnesNearTheOrigin)
{
    struct Pair {
        double x1, y1, x2, y2, x3, y3, x4, y4;
    };
    // The last pair is only about a thousandth long, so rounding at large coordinates weighs most
    // there.
    const Pair pairs[] = {{0, 0, 0.3, 0.1, 0.1, -0.2, 0.12, 0.4},
                          {-2.5, 1, 7.5, 1.5, 3, -4, 3.5, 6},
                          {0, 0, 0.001, 0.0004, 0.0002, -0.001, 0.0003, 0.001}};
    // Products of such coordinates reach about 1.5e12, where neighbouring doubles lie some 0.0002
    // apart. A formula multiplying them directly would miss the tolerance by far.
    const double origins[][2] = {{684296.614, 2287467.628}, {1e6, 1e6}, {-1e6, 3e6}};
    for (const Pair& p : pairs) {
        // The crossing computed near the origin is the reference for each shifted copy.
        double x0, y0;
        ASSERT_TRUE(LineIntersection(p.x1, p.y1, p.x2, p.y2, p.x3, p.y3, p.x4, p.y4, &x0, &y0));
        for (const auto& o : origins) {
            double x, y;
            ASSERT_TRUE(LineIntersection(o[0] + p.x1, o[1] + p.y1, o[0] + p.x2, o[1] + p.y2, o[0] + p.x3,
                                         o[1] + p.y3, o[0] + p.x4, o[1] + p.y4, &x, &y));
            // Doubles near 2.3 million are about 5e-10 apart, so 2e-9 leaves room for only a few
            // rounding steps.
            EXPECT_NEAR(x - o[0], x0, 2e-9) << p.x2 << " at " << o[0];
            EXPECT_NEAR(y - o[1], y0, 2e-9) << p.x2 << " at " << o[0];
        }
    }
}
