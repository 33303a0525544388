/*
 * Computes traverses and polar elements from small grids and checks them against plain
 * trigonometry or an independent oracle fed with the same numbers. In a traverse the first two
 * rows are known points, the back sight and then the station; each later row gives the angle and
 * length measured at the point before it. PolarElementsFromGrid goes the other way, from
 * coordinates to lengths, azimuths and turning angles, and the last test joins the two in a round
 * trip. Random input comes from fixed seeds, so a failure can be repeated.
 */
#include "coordinates/traverse.h"
#include "coordinate_test_util.h"

#include "common/angles.h"
#include "coordinates/detail_points.h"
#include "coordinates/entry_checks.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "support/packed_angle_cases.h"

#include <gtest/gtest.h>

#include <random>

using namespace coordinates;
using coordtest::fill;
using platform::GridModel;

namespace {

// Heights 0 leaves the height column out and 1 reads it. Correction 3 applies no reduction, which
// is why it is the default; 1 goes with a scale of 0.9999 and 2 with 0.9996 in the tests below.
TraverseOptions options(int heights, int correction = 3, int decimals = 3)
{
    TraverseOptions o;
    o.heightsMode = heights;
    o.correction = correction;
    o.decimals = decimals;
    return o;
}

// X and Y of a traverse line ("3 X Y name").
std::pair<double, double> xy(const QString& line)
{
    // The columns are padded with runs of spaces, so empty parts are dropped; otherwise the
    // indexes would shift with the width of the numbers.
    const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return {f[1].toDouble(), f[2].toDouble()};
}

} // namespace

TEST(Traverse, StraightOnAndAnglesSplitOnTheirDigits)
{
    GridModel g(5, 2);
    // 1800000 is 180°00'00": seen from B, C lies straight on from A, so it lands at 100 + 50 = 150
    // on X.
    fill(g, {{"A", "0", "0"}, {"B", "100", "0"}, {"C", "1800000", "50"}});
    const QStringList lines = TraverseFromGrid(g, options(0));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("1          0.000        0.000 A      "));
    EXPECT_EQ(lines[2], QStringLiteral("3        150.000        0.000 C      "));

    // The last two digits are seconds, the two before them minutes and the rest degrees. A bare
    // "90" is therefore 90 seconds and not 90 degrees, and "453000" is 45°30'00".
    const struct {
        const char* angle;
        double seconds;
    } cases[] = {{"90", 90}, {"453000", 45 * 3600 + 30 * 60}, {"1234500", 123 * 3600 + 45 * 60}, {"2703000", 270 * 3600 + 30 * 60}};
    for (const auto& c : cases) {
        fill(g, {{"A", "0", "0"}, {"B", "100", "0"}, {"C", c.angle, "1000"}});
        // Seven decimals are asked for because the default three would round away far more than
        // the 1e-7 allowed below.
        const auto [X, Y] = xy(TraverseFromGrid(g, options(0, 3, 7))[2]);
        // From B the back sight A lies at azimuth 180°, so the new leg's azimuth is π plus the
        // measured angle.
        const double a = M_PI + c.seconds / 3600 * M_PI / 180;
        EXPECT_NEAR(X, 100 + 1000 * std::cos(a), 1e-7) << c.angle;
        EXPECT_NEAR(Y, 1000 * std::sin(a), 1e-7) << c.angle;
    }
}

TEST(Traverse, SixDegreeZoneReducesWithItsOwnScale)
{
    GridModel g(5, 2);
    fill(g, {{"A", "0", "500000"}, {"B", "100", "500000"}, {"C", "1800000", "1000"}});
    // Y = 500000 is on the central meridian, where the scale is k0 alone: 1000 m become 999.6 and
    // C lands at 1099.6. Without a reduction it lands at 1100.
    EXPECT_NEAR(xy(TraverseFromGrid(g, options(0, 2, 5))[2]).first, 100 + 1000 * 0.9996, 1e-5);
    EXPECT_NEAR(xy(TraverseFromGrid(g, options(0, 3, 5))[2]).first, 1100, 1e-5);
}

TEST(Traverse, BadCellsNameRowAndColumnAndNothingIsWritten)
{
    GridModel g(6, 2);
    QTemporaryDir dir;
    // B is the station and its height is blank. With heights on, this must stop the run with row
    // 2, column 4 in the message.
    fill(g, {{"A", "0", "0", ""}, {"B", "100", "0", ""}, {"C", "1800000", "50", "1"}});
    try {
        ComputeTraverse(g, dir.filePath(QStringLiteral("t.slg")), options(1));
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Dòng 2 cột 4, chưa nhập cao độ H điểm gốc đặt máy."));
    }
    // The results would go to t.xyz beside the given t.slg; a failed run must not create it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("t.xyz"))));
    // The angle is typed with letters O in place of zeros, so it is no number even though it looks
    // like 1800000.
    fill(g, {{"A", "0", "0", "1"}, {"B", "100", "0", "2"}, {"C", "18OOOOO", "50", "1"}});
    EXPECT_THROW(ComputeTraverse(g, dir.filePath(QStringLiteral("t.slg")), options(1)), platform::Failure);
    // The cell at fault, column 2 of row 3, is also marked red in the grid.
    EXPECT_EQ(g.cellColor(2, 3), platform::kGridRed);
}

TEST(Traverse, GeneratedTraverseAgreesWithNumpy)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0, 1);
    GridModel g(6, 2);
    std::vector<QStringList> rows{{"A", "1234567.123", "565432.987", "0"}, {"B", "1234890.456", "565987.654", "12.345"}};
    // The same known points as in rows, in the oracle's own form. The two inputs are built side by
    // side and must stay equal, or the comparison means nothing.
    QString in = QStringLiteral("K\tA\t1234567.123\t565432.987\t0\nK\tB\t1234890.456\t565987.654\t12.345\n");
    for (int i = 0; i < 300; ++i) {
        const int d = int(90 + 180 * u(gen)), m = int(60 * u(gen)), s = int(60 * u(gen));
        // Minutes and seconds are padded to two digits because the reader splits by position:
        // 95°4'7" must be written 950407, as 9547 would read as 0°95'47".
        const QString angle = QString::number(d) + QString::number(m).rightJustified(2, u'0') + QString::number(s).rightJustified(2, u'0');
        const QString dist = QString::number(50 + 400 * u(gen), 'f', 3), dh = QString::number(-5 + 10 * u(gen), 'f', 3);
        rows.push_back({QStringLiteral("T%1").arg(i), angle, dist, dh});
        in += QStringLiteral("O\tT%1\t%2\t%3\t%4\n").arg(i).arg(angle, dist, dh);
    }
    fill(g, rows);
    QTemporaryDir dir;
    coordtest::writeText(dir.filePath(QStringLiteral("in.txt")), in);
    // Correction 1 has to go with the 0.9999 passed to the oracle below.
    const QStringList lines = TraverseFromGrid(g, options(1, 1, 6));
    const auto expected = coordtest::oracle(QStringLiteral("traverse"), dir.filePath(QStringLiteral("in.txt")),
                                            dir.filePath(QStringLiteral("out.txt")), 0.9999, true, true);
    ASSERT_EQ(expected.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        // The first two lines are the known points, so observed point i is on line i + 2.
        const QStringList f = lines[i + 2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_NEAR(f[1].toDouble(), expected[i][1].toDouble(), 0.0005) << i;
        EXPECT_NEAR(f[2].toDouble(), expected[i][2].toDouble(), 0.0005) << i;
        EXPECT_NEAR(f[3].toDouble(), expected[i][3].toDouble(), 0.0005) << i;
    }
}

TEST(Polar, AzimuthsOfTheFourDirectionsAndShortNames)
{
    GridModel g(6, 2);
    // The path runs south twice, then west, then north, so the legs have azimuths 180, 180, 270
    // and a full turn. A[i] belongs to the leg that ends at point i, counted from 0.
    fill(g, {{"P123456789", "0", "0", "0"}, {"B", "-100", "0", "0"}, {"C", "-200", "0", "0"}, {"D", "-200", "-50", "0"}, {"E", "-100", "-50", "0"}});
    const PolarRun r = PolarElementsFromGrid(g, options(1));
    ASSERT_EQ(r.n, 5);
    // Names are cut to seven characters.
    EXPECT_EQ(r.name[1], QStringLiteral("P123456"));
    EXPECT_EQ(r.A[1].d, 180);
    EXPECT_EQ(r.A[2].d, 180);
    // The first turning angle is B[2], since two legs are needed: A, B and C lie on one line,
    // which gives 180.
    EXPECT_EQ(r.B[2].d, 180);
    EXPECT_EQ(r.A[3].d, 270);
    EXPECT_EQ(r.A[4].d, 360); // carried as 2π, printed as 0
    EXPECT_NEAR(r.S[1], 100, 1e-9);
}

TEST(Polar, RemarkColumnIsFreeTextWithoutHeights)
{
    GridModel g(5, 2);
    // With heights off the fourth column is a remark, so text in it must not be read as a number.
    fill(g, {{"A", "0", "0", "Điểm gốc"}, {"B", "10", "10", ""}});
    const PolarRun r = PolarElementsFromGrid(g, options(0));
    EXPECT_EQ(r.n, 2);
    // Y is still checked in the same mode, so ignoring the remark does not mean ignoring bad
    // coordinates.
    fill(g, {{"A", "0", "x", ""}, {"B", "10", "10", ""}});
    try {
        PolarElementsFromGrid(g, options(0));
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Tọa độ Y nhập không đúng số thực"));
    }
}

TEST(Polar, GeneratedElementsAgreeWithNumpy)
{
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> u(0, 1);
    GridModel g(6, 2);
    std::vector<QStringList> rows;
    QString in;
    for (int i = 0; i < 200; ++i) {
        const QString x = QString::number(1500000 + 2000 * u(gen), 'f', 3), y = QString::number(430000 + 2000 * u(gen), 'f', 3);
        // About one height in ten is exactly 0, so that zero is tried among ordinary values.
        const QString h = QString::number(u(gen) < 0.1 ? 0.0 : 20 * u(gen), 'f', 3);
        rows.push_back({QStringLiteral("N%1").arg(i), x, y, h});
        in += QStringLiteral("P\tN%1\t%2\t%3\t%4\n").arg(i).arg(x, y, h);
    }
    fill(g, rows);
    QTemporaryDir dir;
    coordtest::writeText(dir.filePath(QStringLiteral("in.txt")), in);
    const PolarRun r = PolarElementsFromGrid(g, options(1, 2));
    const auto e = coordtest::oracle(QStringLiteral("polar"), dir.filePath(QStringLiteral("in.txt")),
                                     dir.filePath(QStringLiteral("out.txt")), 0.9996, true, true);
    // 200 points give 199 legs and 198 turning angles. The oracle lists the legs first, so the
    // angle B[k] is found at 199 + k - 2.
    ASSERT_EQ(e.size(), 199u + 198u);
    const auto seconds = [](const PolarAngle& a) { return a.d * 3600.0 + a.m * 60.0 + a.s; };
    for (int i = 1; i < 200; ++i) {
        EXPECT_NEAR(r.S[i], e[i - 1][1].toDouble(), 0.0005);
        double want = e[i - 1][2].toDouble() * 3600;
        // An azimuth of zero is carried as a full turn by the program and as 0 by the oracle, so a
        // value under half a second is raised by 360° before comparing.
        if (want < 0.5)
            want += 360 * 3600;
        EXPECT_NEAR(seconds(r.A[i]), want, 1.0) << i;
    }
    // Both sides are reduced by 1296000 seconds, one full turn, so that 360° and 0° compare as
    // equal.
    for (int k = 2; k < 200; ++k)
        EXPECT_NEAR(std::fmod(seconds(r.B[k]), 1296000.0), std::fmod(e[199 + k - 2][1].toDouble() * 3600, 1296000.0), 1.0) << k;
}

// The packed angles of the one table, read by the traverse and by the page's
// other readers of its grids (the detail points' angle cells and the Enter
// checks), in the packed format and in the dotted one.
TEST(Traverse, EveryPackedAngleOfTheTableTurnsTheLeg)
{
    using namespace packedcases;
    GridModel g(5, 2);
    for (const Case& c : cases()) {
        const std::string t = c.text.toStdString();
        // B (0, 0), S (100, 0): the back sight points south, the leg turns by
        // the angle clockwise from it.
        fill(g, {{"B", "0", "0"}, {"S", "100", "0"}, {"N", c.text, "50"}});
        const auto [X, Y] = xy(TraverseFromGrid(g, options(0, 3, 7))[2]);
        const double a = M_PI + radians(c.degrees());
        EXPECT_NEAR(X, 100 + 50 * std::cos(a), 1e-7) << t;
        EXPECT_NEAR(Y, 50 * std::sin(a), 1e-7) << t;

        // The page's angle cells must read the text as the traverse does. The difference is taken
        // as a turn, so angles a full circle apart count as the same.
        EXPECT_NEAR(turnDifference(AngleCellToRad(c.text, 0), radians(c.degrees())), 0, kTolerance) << t;
        // The same angle typed as D.MMSS, the decimal point moved back by text.
        const QString dotted = c.text.contains(u'e', Qt::CaseInsensitive)
                                 ? QString::number(c.value / 10000, 'e', 6)
                                 : platform::formatPlain(c.d, 0) + u'.' + QString::number(c.m).rightJustified(2, u'0')
                                       + QString::number(c.s, 'f', 2).rightJustified(5, u'0').remove(u'.');
        // Format 1 is the dotted form: 45°30'05" is put together as 45.300500, with the seconds
        // padded and their own point removed. Negative angles are checked through the traverse and
        // the packed reader only.
        if (!c.negative) {
            EXPECT_NEAR(turnDifference(AngleCellToRad(dotted, 1), radians(c.degrees())), 0, kTolerance)
                << t << " as " << dotted.toStdString();
        }
        int D, M;
        double S;
        SplitAngleByFormat(c.text, 0, &D, &M, &S);
        if (!c.negative) {
            // Degrees and minutes have to match exactly. A split that gave 59 minutes and 60
            // seconds for a full degree would be the same angle but fail here.
            EXPECT_EQ(D, c.d) << t;
            EXPECT_EQ(M, c.m) << t;
            EXPECT_NEAR(S, c.s, 1e-9) << t;
        }
    }
}

TEST(Traverse, ARightAngleOnTheSecondLegKeepsEveryLaterPoint)
{
    // The grid of the report: 90 degrees typed as 900000 turned 9°00'05".
    GridModel g(5, 2);
    fill(g, {{"B", "0", "0"}, {"S", "100", "0"}, {"N", "900000", "50"}});
    const auto [X, Y] = xy(TraverseFromGrid(g, options(0, 3, 4))[2]);
    // The back sight is at azimuth 180°, so a turn of 90° gives 270°: X stays at 100 and Y becomes
    // -50. The tolerance is half a unit of the fourth decimal asked for.
    EXPECT_NEAR(X, 100.0, 5e-5);
    EXPECT_NEAR(Y, -50.0, 5e-5);

    // 25 legs, the second turning 90 degrees, the others straight on or by
    // round angles, against the independent reading of the digits.
    std::vector<QStringList> rows{{"A", "1000", "2000", "0"}, {"B", "1100", "2000", "10"}};
    QString in = QStringLiteral("K\tA\t1000\t2000\t0\nK\tB\t1100\t2000\t10\n");
    // Some angles are written with ".0", which must not move the digits: 2700000.0 is still
    // 270°00'00". The second leg is the right angle, so an error there would shift all the points
    // after it.
    const char* angles[] = {"1800000", "900000", "2700000.0", "1000000", "2000000", "3000000", "1800000.0", "1200000",
                            "2400000", "1500000", "2100000", "900000", "1800000", "2700000", "3000000", "1000000",
                            "1800000", "2000000", "1600000", "1800000", "2200000", "1400000", "1800000", "900000",
                            "2700000"};
    for (int i = 0; i < 25; ++i) {
        rows.push_back({QStringLiteral("T%1").arg(i + 1), QString::fromLatin1(angles[i]), "100.000", "0.500"});
        in += QStringLiteral("O\tT%1\t%2\t100.000\t0.500\n").arg(i + 1).arg(QString::fromLatin1(angles[i]));
    }
    fill(g, rows);
    QTemporaryDir dir;
    coordtest::writeText(dir.filePath(QStringLiteral("in.txt")), in);
    // Correction 3 leaves the lengths as typed and so goes with the scale 1.0 given to the oracle.
    const QStringList lines = TraverseFromGrid(g, options(1, 3, 6));
    const auto expected = coordtest::oracle(QStringLiteral("traverse"), dir.filePath(QStringLiteral("in.txt")),
                                            dir.filePath(QStringLiteral("out.txt")), 1.0, false, true);
    ASSERT_EQ(expected.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        const QStringList f = lines[i + 2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // With six decimals printed, 2e-6 leaves room for little more than rounding, even after 25
        // legs.
        EXPECT_NEAR(f[1].toDouble(), expected[i][1].toDouble(), 2e-6) << i;
        EXPECT_NEAR(f[2].toDouble(), expected[i][2].toDouble(), 2e-6) << i;
    }
}

TEST(Traverse, EachGridCorrectionUndoesThePolarLengthsOfTheSameChoice)
{
    // Points set out with the polar elements of a correction, measured back as
    // a traverse with the same correction, come out where they were: the
    // traverse reduces the ground lengths with the choice's own k0 (0.9996 in
    // the 6-degree zone), as the polar elements raise them.
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<QStringList> points;
    double X = 1500000, Y = 640000; // 140 km east of the central meridian
    for (int i = 0; i < 32; ++i) {
        // Coordinates are kept to four decimals, and the result is compared with this text and not
        // with the unrounded X and Y.
        points.push_back({QStringLiteral("P%1").arg(i), QString::number(X, 'f', 4), QString::number(Y, 'f', 4), "0"});
        X += 150 * u(gen);
        Y += 150 * u(gen);
    }
    // Correction 3 is left out because it reduces nothing, so there would be nothing to undo.
    for (int correction : {0, 1, 2}) {
        GridModel polar(6, 2);
        fill(polar, points);
        const PolarRun run = PolarElementsFromGrid(polar, options(0, correction));
        ASSERT_EQ(run.n, 32);
        // The first two points go in as known ones with name, X and Y only, as heights are off.
        std::vector<QStringList> rows{points[0].mid(0, 3), points[1].mid(0, 3)};
        // Row k needs the turning angle at point k - 1 and the length to point k, and both are
        // stored under k. Six decimals keep rounding from adding up over the 30 legs to the
        // millimetre allowed below.
        for (int k = 2; k < run.n; ++k)
            rows.push_back({points[k][0], RadToPackedDmsTextDec(run.B[k].rad, 6), QString::number(run.S[k], 'f', 6)});
        GridModel traverse(6, 2);
        fill(traverse, rows);
        const QStringList lines = TraverseFromGrid(traverse, options(0, correction, 6));
        ASSERT_EQ(lines.size(), 32);
        for (int k = 2; k < 32; ++k) {
            const auto [x, y] = xy(lines[k]);
            EXPECT_NEAR(x, points[k][1].toDouble(), 0.001) << correction << " " << k;
            EXPECT_NEAR(y, points[k][2].toDouble(), 0.001) << correction << " " << k;
        }
    }
}
