// Station angles, triangles, fixed angles and round points of the closure
// check, on small stations observed from true coordinates.
#include "network/plane_engine/closure/fixed_angle_checks.h"
#include "network/plane_engine/closure/station_angles.h"
#include "tests/network/plane_engine/closure/closure_test_network.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using plane_engine::testing::ClosureTestNetwork;
using plane_engine::testing::kSecond;
using Lang = platform::report::ReportLanguage;

constexpr double kDeg = std::numbers::pi / 180.0;

// The value of a station angle by its three names; NaN when absent.
double stationAngle(const ClosureTestNetwork& n, const QString& l, const QString& m, const QString& r)
{
    const auto& d = n.data;
    for (int i = 1; i <= d.StationAngleCount; ++i)
        if (d.StationAngleLeft[i] == n.id(l) && d.StationAngleAt[i] == n.id(m) && d.StationAngleRight[i] == n.id(r))
            return d.StationAngleValue[i];
    // NaN makes EXPECT_NEAR fail, so an absent angle cannot pass for a small one.
    return std::nan("");
}

int tripleCount(const ClosureTestNetwork& n, const QString& l, const QString& m, const QString& r)
{
    // Counts the matches, since stationAngle stops at the first and would hide a duplicate.
    int c = 0;
    for (int i = 1; i <= n.data.StationAngleCount; ++i)
        c += n.data.StationAngleLeft[i] == n.id(l) && n.data.StationAngleAt[i] == n.id(m)
             && n.data.StationAngleRight[i] == n.id(r);
    return c;
}

// Two angles from the common ray L are enough to derive the rest: R1 to R2 is 75° - 30° = 45°, and
// the way back is 360° - 45° = 315°. The coordinates are all zero because the angles are given
// directly.
TEST(StationAngles, DifferencesExplementsAndSumsOfOneStation)
{
    ClosureTestNetwork n({{"L", 0, 0, false}, {"M", 0, 0, false}, {"R1", 0, 0, false}, {"R2", 0, 0, false}});
    n.angle("L", "M", "R1", 30 * kDeg);
    n.angle("L", "M", "R2", 75 * kDeg);
    plane_engine::closure::BuildStationAngles(n.run);
    EXPECT_NEAR(stationAngle(n, "R1", "M", "R2"), 45 * kDeg, 1e-12);
    EXPECT_NEAR(stationAngle(n, "R2", "M", "R1"), 315 * kDeg, 1e-12);
    // Every triple once.
    for (const char* l : {"L", "R1", "R2"})
        for (const char* r : {"L", "R1", "R2"})
            if (QString(l) != r) {
                EXPECT_EQ(tripleCount(n, l, "M", r), 1) << l << " M " << r;
            }
    // A ray paired with itself would be an angle of zero and must not be stored.
    EXPECT_EQ(tripleCount(n, "L", "M", "L"), 0);
    // Angles exist at M alone, and a triangle needs one at each of its corners.
    EXPECT_EQ(n.data.TriangleRowCount, 0);
}

// An angle over 180° is stored with its outer rays exchanged: 200° for L-M-R goes in as 160° for
// R-M-L. The 200° form is still found, as the explement, which makes two entries in all.
TEST(StationAngles, AnAngleAboveHalfATurnIsKeptAsItsExplement)
{
    ClosureTestNetwork n({{"L", 0, 0, false}, {"M", 0, 0, false}, {"R", 0, 0, false}});
    n.angle("L", "M", "R", 200 * kDeg);
    plane_engine::closure::BuildStationAngles(n.run);
    // The first slot shows which form was kept.
    EXPECT_EQ(n.data.StationAngleLeft[1], n.id("R"));
    EXPECT_NEAR(n.data.StationAngleValue[1], 160 * kDeg, 1e-12);
    EXPECT_EQ(n.data.StationAngleCount, 2);
    EXPECT_EQ(tripleCount(n, "R", "M", "L"), 1);
    EXPECT_NEAR(stationAngle(n, "L", "M", "R"), 200 * kDeg, 1e-12);
}

TEST(StationAngles, ATriangleGivesOneRowWithItsClosure)
{
    // Interior angles measured in both turning senses.
    for (bool reversed : {false, true}) {
        ClosureTestNetwork n({{"A", 0, 0, false}, {"B", 0, 0, false}, {"C", 0, 0, false}});
        const auto dms = [](int d, int m, int s) { return (d + m / 60.0 + s / 3600.0) * kDeg; };
        if (!reversed) {
            n.angle("C", "A", "B", dms(60, 0, 2));
            n.angle("A", "B", "C", dms(59, 59, 59));
            n.angle("B", "C", "A", dms(60, 0, 3));
        } else {
            // The first two are typed as explements and turn back into C-A-B and A-B-C. The third
            // is below half a turn already and stays A-C-B, against B-C-A in the other case. One
            // row with the same closure is expected all the same.
            n.angle("B", "A", "C", 2 * std::numbers::pi - dms(60, 0, 2));
            n.angle("C", "B", "A", 2 * std::numbers::pi - dms(59, 59, 59));
            n.angle("A", "C", "B", dms(60, 0, 3));
        }
        plane_engine::closure::BuildStationAngles(n.run);
        ASSERT_EQ(n.data.TriangleRowCount, 1) << reversed;
        // The three angles add up to 180°00'04", which is 4" over half a turn.
        EXPECT_NEAR(n.data.TriangleRowClosure[1], 4.0, 1e-6);
        EXPECT_GE(n.data.FoundTriangleCount, 1);
        // Sorted, so that the test does not depend on the corner from which the row was written.
        QStringList names{n.data.TriangleRowNameA[1], n.data.TriangleRowNameB[1], n.data.TriangleRowNameC[1]};
        names.sort();
        EXPECT_EQ(names, (QStringList{"A", "B", "C"}));
    }
}

// A centre sighting a ring of 70 points (more rays than a station's table
// of ray pairs holds, so its triples go to the hash) and every ring point
// the centre and its two neighbours (three rays, in the table): the triangles
// of the centre and two neighbours, each once, closed, and no other.
TEST(StationAngles, TrianglesOfAStationOfManyRaysAndOfFewAreFoundAlike)
{
    constexpr int kRing = 70;
    std::vector<ClosureTestNetwork::Point> points{{"O", 0, 0, false}};
    for (int i = 0; i < kRing; ++i) {
        const double a = 2 * std::numbers::pi * i / kRing;
        points.push_back({QString("P%1").arg(i), 1000 * std::cos(a), 1000 * std::sin(a), false});
    }
    ClosureTestNetwork n(points);
    // Wraps at both ends, so that P(-1) is P69 and P(70) is P0.
    const auto P = [](int i) { return QString("P%1").arg((i + kRing) % kRing); };
    // The errors run through -2, -1, 0, 1, 2 and cancel over 70 points. The last measured angle,
    // P69-O-P0, therefore agrees with what the other 69 imply.
    for (int i = 0; i < kRing; ++i)
        n.observedAngle(P(i), "O", P(i + 1), (i % 5) - 2.0);
    for (int i = 0; i < kRing; ++i) {
        // Each ring point sights the centre and its two neighbours and nothing else. Two ring
        // points further apart have no angle towards each other, so they form no triangle with the
        // centre.
        n.observedAngle(P(i + 1), P(i), "O");
        n.observedAngle("O", P(i), P(i - 1));
    }
    plane_engine::closure::BuildStationAngles(n.run);
    ASSERT_EQ(n.data.TriangleRowCount, kRing);
    std::set<int> ring;
    for (int t = 1; t <= kRing; ++t) {
        QStringList names{n.data.TriangleRowNameA[t], n.data.TriangleRowNameB[t], n.data.TriangleRowNameC[t]};
        names.sort();
        // "O" sorts before the names in P, so the two ring points are left at positions 1 and 2.
        ASSERT_EQ(names.front(), "O") << names.join(' ').toStdString();
        // The names are sorted as text, which puts P10 before P9, so the two numbers may come in
        // either order.
        const int a = names[1].mid(1).toInt(), b = names[2].mid(1).toInt();
        EXPECT_TRUE(std::abs(a - b) == 1 || std::abs(a - b) == kRing - 1) << names.join(' ').toStdString();
        // Finds the i whose centre angle belongs to this triangle: P3 and P4 give 3, and the pair
        // across the seam, P0 and P69, gives 69.
        const int i = std::min(a, b) == 0 && std::max(a, b) == kRing - 1 ? kRing - 1 : std::min(a, b);
        ring.insert(i);
        // Only the centre's angle carries an error: the triangle closes on it.
        EXPECT_NEAR(std::fabs(n.data.TriangleRowClosure[t]), std::fabs((i % 5) - 2.0), 1e-6) << names.join(' ').toStdString();
    }
    // Seventy rows with seventy different indices mean that each triangle appears once.
    EXPECT_EQ(int(ring.size()), kRing);
    double sum = 0;
    // The check above takes absolute values. The sum is taken with signs, so it also shows that
    // the rows share one sign convention.
    for (int t = 1; t <= kRing; ++t)
        sum += n.data.TriangleRowClosure[t];
    // The centre's errors (-2..2", five each) sum to zero over the ring.
    EXPECT_NEAR(sum, 0.0, 1e-6);
}

// Three fixed points A, B, C with the angle at B.
std::unique_ptr<ClosureTestNetwork> fixedAngleNetwork(double measuredSeconds)
{
    // A lies along the x axis from B and C on the diagonal, so the given angle A-B-C is 45°.
    auto n = std::make_unique<ClosureTestNetwork>(
        std::vector<ClosureTestNetwork::Point>{{"A", 1000, 0, true}, {"B", 0, 0, true}, {"C", 1000, 1000, true}});
    n->angle("A", "B", "C", measuredSeconds * kSecond);
    plane_engine::closure::BuildStationAngles(n->run);
    return n;
}

// Wv is the measured angle less the given one. With the limit at 8", a difference of 10" is red
// when the check is switched on and plain when it is off. Exactly 8" still passes, and a negative
// difference keeps its sign in the text.
TEST(FixedAngleChecks, MeasuredAgainstGivenAngleRedBeyondTheLimit)
{
    // The given angle at B is 45°.
    struct Case {
        double measured; // s
        bool check;
        QString text;
        bool red;
    } cases[] = {
        {45 * 3600 + 10, true, QStringLiteral(" Wv =  10.00\"\\par"), true},
        {45 * 3600 + 10, false, QStringLiteral(" Wv =  10.00\"\\par"), false},
        {45 * 3600 + 8, true, QStringLiteral(" Wv =   8.00\"\\par"), false},
        {45 * 3600 - 3, true, QStringLiteral(" Wv =  -3.00\"\\par"), false},
    };
    for (const Case& c : cases) {
        auto network = fixedAngleNetwork(c.measured);
        ClosureTestNetwork& n = *network;
        n.data.Thongso1Current.GocCD = 8;
        n.data.Thongso1Current.Check = c.check;
        // Works on the station angles, so they must have been built already; fixedAngleNetwork
        // does that.
        plane_engine::closure::CheckFixedAngles(n.data, Lang::Vietnamese);
        // The station holds both A-B-C and its explement C-B-A, yet the pair gives a single line.
        ASSERT_EQ(n.data.FixedAngleCheckCount, 1) << c.measured;
        const QString line = n.data.FixedAngleCheckLines[1];
        EXPECT_TRUE(line.endsWith(c.text)) << line.toStdString();
        // Red is recognised by the colour switch at the very start of the line.
        EXPECT_EQ(line.startsWith(QStringLiteral("\\cf1 ")), c.red) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("1.\tGóc cố định:\t(A_B_C)") + QString(24, u' ')))
            << line.toStdString();
    }
    auto en = fixedAngleNetwork(45 * 3600 + 10);
    plane_engine::closure::CheckFixedAngles(en->data, Lang::English);
    EXPECT_TRUE(en->data.FixedAngleCheckLines[1].contains(QStringLiteral("\tFixed angle:\t")));
}

TEST(FixedAngleChecks, AMisclosureAcrossNorthIsTheSmallDifference)
{
    // Given A-B-C of 0°00'02" (C just clockwise of A), measured 359°59'58",
    // kept as its explement C-B-A of 2" against the given 359°59'58": the
    // misclosure is 4", not a full turn.
    ClosureTestNetwork n({{"A", 1000, 0, true}, {"B", 0, 0, true},
                          {"C", 1000 * std::cos(2 * kSecond), 1000 * std::sin(2 * kSecond), true}});
    n.angle("A", "B", "C", 2 * std::numbers::pi - 2 * kSecond);
    plane_engine::closure::BuildStationAngles(n.run);
    plane_engine::closure::CheckFixedAngles(n.data, Lang::Vietnamese);
    ASSERT_EQ(n.data.FixedAngleCheckCount, 1);
    // The line names the angle in the form in which it was kept, not as it was typed.
    EXPECT_TRUE(n.data.FixedAngleCheckLines[1].contains(QStringLiteral("(C_B_A)")));
    // Measured less given is 2" - 359°59'58", or -359°59'56", and one full turn added makes it
    // +4".
    EXPECT_TRUE(n.data.FixedAngleCheckLines[1].endsWith(QStringLiteral(" Wv =   4.00\"\\par")))
        << n.data.FixedAngleCheckLines[1].toStdString();
}

// Each station shows one case. At M three angles go round the full turn and add up to
// 360°00'03.6". At N the same angle is measured twice, and the first less the second is -4". At K
// two angles neither close the turn nor repeat, so no line is written.
TEST(RoundPointChecks, FullTurnsRepeatedAnglesAndTooFewDirections)
{
    const auto dms = [](int d, int m, double s) { return (d + m / 60.0 + s / 3600.0) * kDeg; };
    ClosureTestNetwork n({{"A", 0, 0, false}, {"B", 0, 0, false}, {"C", 0, 0, false}, {"M", 0, 0, false},
                          {"N", 0, 0, false}, {"K", 0, 0, false}});
    n.angle("A", "M", "B", dms(60, 0, 0));
    n.angle("B", "M", "C", dms(120, 0, 0));
    n.angle("C", "M", "A", dms(180, 0, 3.6));
    n.angle("A", "N", "B", dms(30, 0, 0));
    n.angle("A", "N", "B", dms(30, 0, 4));
    n.angle("A", "K", "B", dms(40, 0, 0));
    n.angle("B", "K", "C", dms(50, 0, 0));
    n.data.Thongso1Current.KhGoc = 2;
    // The station angles are not built here: this check reads the measured angles themselves.
    plane_engine::closure::CheckRoundPoints(n.data, Lang::Vietnamese);
    ASSERT_EQ(n.data.RoundPointCheckCount, 2);
    const QString& m = n.data.RoundPointCheckLines[1];
    const QString& r = n.data.RoundPointCheckLines[2];
    // 3.6" against 2·√3 = 3.46": red.
    EXPECT_EQ(m, QStringLiteral("\\wpparid0\\plain\\fs24 \\cf1    1.\tKhép vòng điểm:\t(M)\t\tWv =   3.60\"\\par"));
    EXPECT_EQ(r, QStringLiteral("\\wpparid0\\plain\\fs24 \\cf1    2.\tKhép vòng điểm:\t(N)\t\tWv =  -4.00\"\\par"));
    // Raises the limit for M to 2.1·√3 = 3.64", just above its 3.6", so the same line must now
    // come without the red switch.
    n.data.Thongso1Current.KhGoc = 2.1;
    plane_engine::closure::CheckRoundPoints(n.data, Lang::English);
    EXPECT_TRUE(n.data.RoundPointCheckLines[1].startsWith(QStringLiteral("\\wpparid0\\plain\\fs24    1.\tRound point cloing:")))
        << n.data.RoundPointCheckLines[1].toStdString();
}

} // namespace
