/*
 * Runs the computation of detail points from a grid of known points and a grid of observations,
 * and compares what it writes back: coordinates and remarks in the observation grid, the lines of
 * the result file, the counts and the shared adjustment data. In the observation grid a row
 * starting with "*" sets up a station (name, backsight, instrument height, circle reading), and
 * the rows below it are sights from that station until the next "*". X points north and Y east, so
 * azimuth 0 adds to X and 90 degrees adds to Y. Small hand-computed surveys cover the rules, and a
 * generated one is compared with an independent numpy computation.
 */
#include "coordinates/detail_points.h"
#include "coordinate_test_util.h"

#include "common/plane_geometry.h"
#include "network/plane_engine/shared_adjustment_data.h"
#include "platform/core/errors.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/TransverseMercator.hpp>

#include <gtest/gtest.h>

#include <random>

using namespace coordinates;
using coordtest::fill;
using platform::GridModel;

namespace {

// Results are written after the last role column: with the description in 4, X and Y land in
// columns 5 and 6 and the remark in 7.
const ColumnRoles kFourColumns = [] {
    ColumnRoles r;
    r.pt = 1;
    r.ha = 2;
    r.hd = 3;
    r.de = 4;
    return r;
}();
// Six role columns move X, Y and the height to columns 7, 8 and 9 and the remark to 10, so the
// observation grid needs 11 columns with the row header.
const ColumnRoles kSixColumns = [] {
    ColumnRoles r;
    r.pt = 1;
    r.ha = 2;
    r.sd = 3;
    r.va = 4;
    r.ht = 5;
    r.de = 6;
    return r;
}();

DetailOptions coordinatesOnly()
{
    // Correction 3 leaves distances as measured, which lets the expected coordinates be worked out
    // by hand: 100 m due east of Y 2000 is exactly 2100.000.
    DetailOptions o;
    o.heightsMode = 0;
    o.correction = 3;
    return o;
}

struct DetailRun {
    GridModel known{5, 4};
    GridModel obs{8, 4};
    QTemporaryDir dir;
    plane_engine::SharedAdjustmentData data;
    // The project path gives the result file its folder and base name: Toado.sle leads to Toado.xy
    // beside it.
    QString project() const { return dir.filePath(QStringLiteral("Toado.sle")); }
    DetailResult run(const DetailOptions& o, const ColumnRoles& roles = kFourColumns)
    {
        return ComputeDetailPoints(known, obs, roles, o, project(), data);
    }
};

} // namespace

TEST(DetailPoints, FourColumnLayoutStationOnKnownPoints)
{
    DetailRun t;
    fill(t.known, {{"K1", "1000", "2000"}, {"K2", "1100", "2000"}});
    // The station K1 sights K2 due north with reading 0, so readings equal azimuths here. P1 at 90
    // degrees and 100 m is (1000, 2100), point 5 at 0 degrees and 10 m is (1010, 2000), and K3 at
    // 270 degrees and 10 m is (1000, 1990).
    fill(t.obs, {{"*", "K1", "K2", "0"}, {"P1", "900000", "100", ""}, {"5", "0", "10", ""}, {"12", "1800000", "10", ""},
                 {"K3", "2700000", "10", ""}});
    const DetailResult r = t.run(coordinatesOnly());
    EXPECT_EQ(t.obs.cell(5, 2), QStringLiteral("1000.000"));
    EXPECT_EQ(t.obs.cell(6, 2), QStringLiteral("2100.000"));
    EXPECT_EQ(r.fileName, t.dir.filePath(QStringLiteral("Toado.xy")));
    const QStringList lines = coordtest::readText(r.fileName).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("P1        \t1000.000\t2100.000\tP1"));
    EXPECT_EQ(lines[1], QStringLiteral("5        \t1010.000\t2000.000\t")); // an integer name gets no description
    EXPECT_EQ(lines[3], QStringLiteral("K3        \t1000.000\t1990.000\tK3"));
    EXPECT_EQ(lines[4], QStringLiteral("13\t1000.000\t2000.000\tK1\t*")); // numbered after the largest name, 12
    EXPECT_EQ(lines[5], QStringLiteral("14\t1100.000\t2000.000\tK2\t*"));
    EXPECT_EQ(lines[6], QStringLiteral("NOI TRAM MAY"));
    EXPECT_EQ(lines[7], QStringLiteral("K1\tK2\t1000.000\t2000.000\t1100.000\t2000.000"));
    EXPECT_EQ(t.data.PointCount, 0);
    // An emptied set of shared data has a count of 0 but arrays of one element, not of none.
    EXPECT_EQ(t.data.PointX.size(), 1u);
}

TEST(DetailPoints, HeightsUnitsChecksAndMessagesThatDoNotBlock)
{
    DetailRun t;
    t.known.setColumnCount(6);
    t.obs.setColumnCount(11);
    fill(t.known, {{"K1", "1000", "2000", "10.4895"}, {"K2", "1100", "2000", "12"}});
    // Heights may be typed in millimetres or metres: 10.5 is taken as 0.0105 m and 1500 as 1.5 m,
    // while 1.5 stays 1.5 m. Zenith angles of 90 degrees keep the sights level, so only the
    // instrument and target heights change the result.
    fill(t.obs, {{"*", "K1", "K2", "10.5", "0"},
                 {"P1", "900000", "100", "900000", "1500", "COT"},
                 {"K2", "0", "100.04", "900000", "1.5", ""},
                 {"P3", "4001000", "1200", "900000", "1.5", ""}});
    DetailOptions o;
    o.correction = 3;
    t.run(o, kSixColumns);
    EXPECT_EQ(t.obs.cell(7, 2), QStringLiteral("1000.000"));
    EXPECT_EQ(t.obs.cell(9, 2), QStringLiteral("9.000")); // 10.4895 + 0.0105 - 1.5
    // Differences are computed minus known: 100.04 m against 100 m gives 0.040, and height 9.000
    // against the 12 of K2 gives -3.000.
    EXPECT_EQ(t.obs.cell(10, 3), QStringLiteral("∆s=0.040; ∆h=-3.000"));
    EXPECT_EQ(t.obs.cellColor(10, 3), platform::kGridRed);
    // One row can collect several faults, joined by a semicolon; here 400 degrees and 1200 m are
    // both reported without stopping the run.
    EXPECT_EQ(t.obs.cell(10, 4), QStringLiteral("Góc bằng phần độ=400(> 360); Cạnh đo quá dài > 1000 m"));
    EXPECT_TRUE(t.obs.cell(7, 4).isEmpty()); // an angle out of range gives no point
}

TEST(DetailPoints, BlockingFaultsNameTheCellAndLeaveTheTableEmpty)
{
    DetailRun t;
    fill(t.known, {{"K1", "1000", "2000"}});
    // One known point gives no direction to orient a station on, so the run stops with a Failure
    // before a result file is written.
    try {
        t.run(coordinatesOnly());
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral(" Chưa đủ số liệu tọa độ gốc để tính"));
    }
    EXPECT_FALSE(QFile::exists(t.dir.filePath(QStringLiteral("Toado.xy"))));
    EXPECT_EQ(t.data.PointCount, 0);

    fill(t.known, {{"K1", "1000", "2000"}, {"K2", "1100", "2000"}});
    fill(t.obs, {{"*", "K1", "K2", "0"}, {"P1", "9x", "100", ""}});
    try {
        t.run(coordinatesOnly());
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Dòng 2 cột 2, góc bằng không đúng số thực."));
    }
    // A blocking fault marks the cell it names, row 2 and column 2, and leaves the shared data
    // emptied, so no partial set of points remains.
    EXPECT_EQ(t.obs.cellColor(2, 2), platform::kGridRed);
    EXPECT_EQ(t.data.PointCount, 0);
    EXPECT_EQ(t.data.PointName.size(), 1u);
}

TEST(DetailPoints, StationsThroughDetailPointsAzimuthReadingsAndOneLegPerPair)
{
    DetailRun t;
    fill(t.known, {{"K1", "1000", "2000"}, {"K2", "1000", "2100"}}); // K2 due east of K1
    fill(t.obs, {{"*", "K1", "K2", "PV"}, {"A", "0", "50", ""},       // readings are azimuths: A due north
                 {"*", "A", "K1", "0"}, {"B", "0", "10", ""},          // station on A, K1 read 0
                 {"*", "K1", "A", "0"}, {"C", "900000", "10", ""},     // the pair again, reversed
                 {"*", "Q9", "K1", "0"}, {"D", "0", "10", ""}});      // a station without coordinates
    DetailOptions o = coordinatesOnly();
    o.zeroOrientation = false;
    const DetailResult r = t.run(o);
    EXPECT_EQ(t.obs.cell(5, 2), QStringLiteral("1050.000"));
    EXPECT_EQ(t.obs.cell(6, 2), QStringLiteral("2000.000"));
    EXPECT_EQ(t.obs.cell(5, 4), QStringLiteral("1040.000")); // A towards K1 plus 0°
    // A station without coordinates gets a remark on its own row, and the sights below it stay
    // empty instead of using the previous station.
    EXPECT_EQ(t.obs.cell(7, 7), QStringLiteral("Trạm máy: Q9, không có tọa độ"));
    EXPECT_TRUE(t.obs.cell(5, 8).isEmpty());
    // The legs are K1-K2 and A-K1; the reversed pair K1-A adds none, nor does the station Q9,
    // which has no coordinates.
    EXPECT_EQ(r.legs, 2);
    EXPECT_EQ(r.controlPoints, 3); // K1, K2 and A, which served as a station
}

TEST(DetailPoints, AngleCellsInEachFormat)
{
    int d, m;
    double s;
    // Format 0 packs degrees, minutes and seconds as DDDMMSS, format 1 writes them as D.MMSS,
    // format 2 is decimal degrees and format 3 packs degrees and minutes only, so 4530 is 45.5
    // degrees.
    EXPECT_NEAR(AngleCellToRad(QStringLiteral("453000"), 0, &d, &m, &s), 45.5 * M_PI / 180, 1e-15);
    EXPECT_NEAR(AngleCellToRad(QStringLiteral("0.5700"), 1, &d, &m, &s), 57.0 / 60 * M_PI / 180, 1e-15);
    // In doubles 0.57 * 100 is just below 57, so plain truncation would give 56 minutes and nearly
    // 60 seconds. The parts must come out as exactly 57 and 0.
    EXPECT_EQ(m, 57);
    EXPECT_EQ(s, 0.0);
    EXPECT_NEAR(AngleCellToRad(QStringLiteral("45.5"), 2), 45.5 * M_PI / 180, 1e-15);
    EXPECT_NEAR(AngleCellToRad(QStringLiteral("4530"), 3), 45.5 * M_PI / 180, 1e-15);
    AngleCellToRad(QStringLiteral("3600000"), 0, &d, &m, &s);
    // A full circle wraps to 0 degrees, but 75 minutes are handed back unreduced, which lets a
    // caller still see and report the bad part.
    EXPECT_EQ(d, 0);
    AngleCellToRad(QStringLiteral("1207500"), 0, &d, &m, &s);
    EXPECT_EQ(m, 75);
}

TEST(DetailPoints, GeneratedSurveyAgreesWithNumpy)
{
    // The grid shows millimetres: half a millimetre, plus what the display's rounding adds.
    const double kHalfMillimetre = 0.0005 + 1e-6;
    // The fixed seed gives the same survey on each run, so a failing row can be reproduced.
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> u(0, 1);
    GridModel known(6, 2), obs(11, 2);
    QTemporaryDir dir;
    QString oracleInput;
    const int knownCount = 40;
    std::vector<QStringList> krows;
    for (int i = 0; i < knownCount; ++i) {
        // Y around 560000 lies 60 km from the 500000 of the central meridian. There the grid
        // factor is about 1 + 0.000044 - 0.0001, which shortens a 500 m distance by some 28 mm,
        // far more than the tolerance, so a missing reduction would show.
        const QString x = QString::number(1200000 + 3000 * u(gen), 'f', 3), y = QString::number(560000 + 3000 * u(gen), 'f', 3);
        const QString h = QString::number(5 + 50 * u(gen), 'f', 3);
        krows.push_back({QStringLiteral("K%1").arg(i), x, y, h});
        oracleInput += QStringLiteral("K\tK%1\t%2\t%3\t%4\n").arg(i).arg(x, y, h);
    }
    fill(known, krows);
    // Writes an angle as DDDMMSS.s, with seconds cut down to tenths so that they cannot become
    // 60.0. For 12.5042 degrees the parts are 12, 30 and 15.1, giving 123015.1; the zero padding
    // keeps the digit positions fixed.
    const auto packed = [&](double lo, double hi) {
        const double deg = lo + (hi - lo) * u(gen);
        const int d = int(deg), m = int((deg - d) * 60);
        const double s = std::floor(((deg - d) * 60 - m) * 600) / 10;
        return QString::number(d) + QString::number(m).rightJustified(2, u'0') + QString::number(s, 'f', 1).rightJustified(4, u'0');
    };
    std::vector<QStringList> orows;
    int n = 0;
    for (int st = 0; n < 10000; ++st) {
        // Station and backsight must be different points, since a direction needs two. With 250
        // sights each, 40 stations make the 10000 points and use each known point once as a
        // station.
        const int a = st % knownCount, b = (st * 7 + 3) % knownCount == a ? (a + 1) % knownCount : (st * 7 + 3) % knownCount;
        const QString hi = QString::number(1.3 + 0.3 * u(gen), 'f', 3), reading = packed(0, 360);
        orows.push_back({"*", QStringLiteral("K%1").arg(a), QStringLiteral("K%1").arg(b), hi, reading});
        // The grid and the oracle get the same texts, so both sides start from identical rounded
        // values.
        oracleInput += QStringLiteral("S\tK%1\tK%2\t%3\t%4\n").arg(a).arg(b).arg(hi, reading);
        for (int k = 0; k < 250; ++k, ++n) {
            const QString name = QStringLiteral("P%1").arg(n), ha = packed(0, 360), sd = QString::number(5 + 495 * u(gen), 'f', 3);
            const QString va = packed(80, 100), ht = QString::number(1.2 + u(gen), 'f', 3);
            orows.push_back({name, ha, sd, va, ht, QStringLiteral("CODE")});
            oracleInput += QStringLiteral("O\t%1\t%2\t%3\t%4\t%5\n").arg(name, ha, sd, va, ht);
        }
    }
    fill(obs, orows);
    coordtest::writeText(dir.filePath(QStringLiteral("in.txt")), oracleInput);
    DetailOptions o;
    // Correction 1 turns on the reduction to the grid, matching the reduce flag and the scale
    // 0.9999 handed to the oracle below.
    o.correction = 1;
    plane_engine::SharedAdjustmentData data;
    ComputeDetailPoints(known, obs, kSixColumns, o, dir.filePath(QStringLiteral("gen.slk")), data);
    const auto expected = coordtest::oracle(QStringLiteral("detail"), dir.filePath(QStringLiteral("in.txt")),
                                            dir.filePath(QStringLiteral("out.txt")), 0.9999, true, true);
    ASSERT_EQ(expected.size(), 10000u);
    int row = 0, checked = 0;
    for (const QStringList& e : expected) {
        // Moves on to the row of this point, passing over the station rows. It relies on the
        // oracle returning the points in the order of the grid.
        do
            ++row;
        while (obs.cell(1, row) != e[0]);
        EXPECT_NEAR(obs.cell(7, row).toDouble(), e[1].toDouble(), kHalfMillimetre) << row;
        EXPECT_NEAR(obs.cell(8, row).toDouble(), e[2].toDouble(), kHalfMillimetre) << row;
        EXPECT_NEAR(obs.cell(9, row).toDouble(), e[3].toDouble(), kHalfMillimetre) << row;
        ++checked;
    }
    EXPECT_EQ(checked, 10000);
}

TEST(DetailPoints, GridFactorAgreesWithTransverseMercatorScale)
{
    // 1 + y²/(2R²) + (k0 - 1) against the exact point scale, within 1 ppm up
    // to 100 km from the central meridian.
    for (double k0 : {0.9999, 0.9996}) {
        const GeographicLib::TransverseMercator tm(GeographicLib::Constants::WGS84_a(), GeographicLib::Constants::WGS84_f(), k0);
        for (double lat : {9.0, 16.0, 21.0, 23.0})
            for (double lon : {0.0, 0.3, 0.6, 0.9}) {
                double x, y, gamma, k;
                tm.Forward(0.0, lat, lon, x, y, gamma, k);
                if (std::abs(x) > 100000)
                    continue;
                DistanceReductionSettings s;
                s.K = k0;
                // A distance of 1 comes back as the factor itself. Forward() gives the easting
                // from the central meridian, so 500000 is added to make the grid coordinate. The
                // farthest case, latitude 9 and 0.9 degrees, lies about 99 km out.
                const double factor = ReduceDistanceToGrid(1.0, 500000 + x, s);
                EXPECT_NEAR(factor, k, 1e-6) << k0 << " " << lat << " " << lon;
            }
    }
}

// A closed traverse of four stations, each sighting back onto the point it
// stands oriented on: the sights back are checks, shown in the grid with
// their difference; the result file holds each point once.
TEST(DetailPoints, ChecksOntoKnownPointsAndStationsAddNoSecondLine)
{
    DetailRun t;
    fill(t.known, {{"K1", "1000", "2000"}, {"K2", "1100", "2000"}});
    fill(t.obs, {{"*", "K2", "K1", "0"}, {"P1", "900000", "100", ""}, {"K1", "0", "100.004", ""},
                 {"*", "P1", "K2", "0"}, {"P2", "900000", "100", ""}, {"K2", "0", "100", ""},
                 {"*", "P2", "P1", "0"}, {"K1", "900000", "100", ""}, {"P1", "0", "100", ""},
                 {"*", "K1", "P2", "0"}, {"K2", "900000", "100", ""}, {"P2", "0", "100", ""}});
    DetailOptions o = coordinatesOnly();
    o.joinStations = true;
    const DetailResult r = t.run(o);
    QStringList names;
    for (const QString& l : r.lines) {
        // The heading separates the points from the station legs, whose lines also start with a
        // name and would be collected as points. Control lines are told apart by their closing tab
        // and star.
        if (l == QLatin1String("NOI TRAM MAY"))
            break;
        if (!l.endsWith(QLatin1String("\t*")))
            names << l.section(u'\t', 0, 0).trimmed();
    }
    EXPECT_EQ(names, (QStringList{"P1", "P2"}));
    EXPECT_EQ(r.controlPoints, 4); // K1, K2, and P1, P2 as stations
    EXPECT_EQ(r.legs, 4);          // the four sides
    EXPECT_EQ(t.obs.cell(7, 3), QStringLiteral("∆s=0.004")); // the check keeps its difference
    // From K2 towards K1 the azimuth is 180 degrees, so X is 1100 - 100.004 = 999.996. The grid
    // keeps this sighted value, although K1 itself stays at 1000.
    EXPECT_EQ(t.obs.cell(5, 3), QStringLiteral("999.996")); // and its coordinates
    EXPECT_EQ(t.obs.cell(7, 12), QStringLiteral("∆s=0.000"));
}
