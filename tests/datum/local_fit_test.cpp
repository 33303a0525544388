#include "datum/local_fit.h"

#include "datum/proj_oracle.h"
#include "datum/projection/ellipsoid.h"
#include "datum/projection/transverse_mercator.h"
#include "tests/support/counted_heap.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace datum;
using testing_support::ProjOracle;

namespace {

// A smooth synthetic HN72 datum: VN2000 geodetic -> WGS-84 earth-centred ->
// an arbitrary Helmert -> Krasovsky geodetic -> HN72 plane (105, k0 1).
const char* kToHn72 =
    "+proj=pipeline +step +proj=cart +ellps=WGS84 "
    "+step +proj=helmert +x=-189 +y=-42 +z=-98 +rx=0.4 +ry=-0.3 +rz=0.2 +s=-0.6 +convention=coordinate_frame "
    "+step +inv +proj=cart +ellps=krass "
    "+step +proj=tmerc +lon_0=105 +k=1 +x_0=500000 +ellps=krass";

struct TruePoint {
    double X2, Y2, X7, Y7;
};

TruePoint truePoint(const ProjOracle& hn72, double lat, double lon)
{
    TruePoint p;
    BLtoXY(kWgs84A, kWgs84E2, lat * kRadiansPerDegree, lon * kRadiansPerDegree, kCommonPointMeridian,
           kScale6DegreeZone, 0.0, p.X2, p.Y2);
    const PJ_COORD c = hn72.run(proj_torad(lon), proj_torad(lat), 0.0);
    p.X7 = c.enu.n;
    p.Y7 = c.enu.e;
    return p;
}

// Common points every 0.15 degree (about 16 km) over part of the north.
QString syntheticTable(const ProjOracle& hn72)
{
    QString text = "Ten X2000 Y2000 X72 Y72\n";
    int k = 0;
    for (double lat = 20.0; lat <= 21.5; lat += 0.15)
        for (double lon = 104.8; lon <= 106.4; lon += 0.15) {
            const TruePoint p = truePoint(hn72, lat, lon);
            text += QStringLiteral("CP%1 %2 %3 %4 %5\n")
                        .arg(++k)
                        .arg(p.X2, 0, 'f', 4)
                        .arg(p.Y2, 0, 'f', 4)
                        .arg(p.X7, 0, 'f', 4)
                        .arg(p.Y7, 0, 'f', 4);
        }
    return text;
}

} // namespace

TEST(LocalFit, ReproducesASmoothDatumBothWays)
{
    const ProjOracle hn72(kToHn72);
    const CommonPointList table = parseCommonPoints(syntheticTable(hn72));
    ASSERT_GT(table.size(), 100u);
    double worst = 0;
    for (double lat : {20.33, 20.71, 21.07}) {
        for (double lon : {105.02, 105.55, 106.1}) {
            const TruePoint t = truePoint(hn72, lat, lon);
            TLocalFit local;
            double x1, y1, X, Y;
            local.XacdinhesoVN2000HN72(table, t.X2, t.Y2, kCommonPointMeridian, kScale6DegreeZone, false,
                                       kVN2000toHN72, x1, y1);
            EXPECT_EQ(local.fit.FitPointCount, 8);
            EXPECT_EQ(local.distinctPointCount(), 8);
            EXPECT_FALSE(local.fit.FitM0Text.isEmpty());
            local.convert(x1, y1, X, Y);
            worst = std::max(worst, std::hypot(X - t.X7, Y - t.Y7));
            EXPECT_LT(std::hypot(X - t.X7, Y - t.Y7), 0.005) << lat << " " << lon;

            local.XacdinhesoVN2000HN72(table, t.X7, t.Y7, kCommonPointMeridian, 1.0, false, kHN72toVN2000, x1, y1);
            local.convert(x1, y1, X, Y);
            EXPECT_LT(std::hypot(X - t.X2, Y - t.Y2), 0.005) << lat << " " << lon;
        }
    }
    RecordProperty("worst_local_fit_mm", std::to_string(worst * 1000));

    // A VN2000 point of a 3 degree zone (105 30', k0 0.9999) is reprojected first.
    const TruePoint t = truePoint(hn72, 20.9, 105.6);
    double B, L, X3, Y3;
    XYtoBL(kWgs84A, kWgs84E2, t.X2, t.Y2, kCommonPointMeridian, kScale6DegreeZone, 0, B, L);
    BLtoXY(kWgs84A, kWgs84E2, B * kRadiansPerDegree, L * kRadiansPerDegree, 105.5 * kRadiansPerDegree, 0.9999, 0, X3,
           Y3);
    TLocalFit local;
    double x1, y1, X, Y;
    local.XacdinhesoVN2000HN72(table, X3, Y3, 105.5 * kRadiansPerDegree, 0.9999, true, kVN2000toHN72, x1, y1);
    EXPECT_NEAR(x1, t.X2, 0.001);
    EXPECT_NEAR(y1, t.Y2, 0.001);
    local.convert(x1, y1, X, Y);
    EXPECT_LT(std::hypot(X - t.X7, Y - t.Y7), 0.005);
}

TEST(LocalFit, TableLinesAndChoiceRules)
{
    const QString text =
        "Ten X2 Y2 X7 Y7\n"
        "A 100 100 1100 1100\n"
        "short 1 2 3\n"
        "long 1 2 3 4 5\n"
        "B 100 -100 1100 900\n"   // same distance from the origin as A, later
        "A 0 50 1000 1050\n"      // same name as the first A
        "C bad 0 0 0\n"
        "D -300 0 700 1000\n"
        "E 0 -400 1000 600\n"
        "F 500 500 1500 1500\n";
    const CommonPointList table = parseCommonPoints(text);
    ASSERT_EQ(table.size(), 6u) << "4 and 6 columns, the header and unreadable numbers are no points";
    EXPECT_EQ(table.front().Ten, "A");

    TLocalFit local;
    local.GetDiemTrung(table, 0, 0, kVN2000toHN72);
    // A (0, 50) is nearest, then the first A is excluded by name; A(100,100)
    // and B tie, so nothing named A again: B, then D, E, F; then repeats.
    EXPECT_EQ(local.chosenNames, (QStringList{"A", "B", "D", "E", "F", "", "", ""}));
    EXPECT_EQ(local.fit.FitPointCount, 8);
    EXPECT_EQ(local.fit.FitSourceX[8], 500.0) << "the last point found fills the remaining places";
    EXPECT_EQ(local.fit.FitTargetX[8], 1500.0);
    EXPECT_DOUBLE_EQ(local.fit.Xtb, (0 + 100 - 300 + 0 + 500 * 4) / 8.0);
    EXPECT_EQ(local.distinctPointCount(), 5);
    EXPECT_THROW(local.Danhgiadochinhxac1(), platform::Failure) << "five distinct points cannot fix 12 unknowns";

    // Ties go to the earlier point.
    const CommonPointList tie = parseCommonPoints("h\nP 10 0 0 0\nQ -10 0 0 0\n");
    local.GetDiemTrung(tie, 0, 0, kVN2000toHN72);
    EXPECT_EQ(local.chosenNames.mid(0, 2), (QStringList{"P", "Q"}));

    // Farther than 2400 km from every point: nothing chosen, no fit.
    local.GetDiemTrung(table, 5e6, 5e6, kVN2000toHN72);
    EXPECT_EQ(local.distinctPointCount(), 0);
    EXPECT_EQ(local.fit.FitSourceX[1], 0.0);
    EXPECT_THROW(local.Danhgiadochinhxac1(), platform::Failure);

    // Another direction text chooses nothing; HN72 input measures to X7, Y7.
    local.GetDiemTrung(table, 0, 0, "VN2000toWGS84");
    EXPECT_EQ(local.fit.FitPointCount, 0);
    local.GetDiemTrung(table, 1000, 1000, kHN72toVN2000);
    EXPECT_EQ(local.chosenNames.first(), "A");
    EXPECT_EQ(local.fit.FitSourceX[1], 1000.0);
    EXPECT_EQ(local.fit.FitTargetX[1], 0.0);
}

TEST(LocalFit, ArchiveOfCommonPoints)
{
    platform::MemoryArchive archive;
    EXPECT_THROW(LoadFileDATA(archive), platform::Failure) << "a missing member is said, not ignored";
    archive.add(kCommonPointMember, QByteArray("\xEF\xBB\xBFTen X2 Y2 X7 Y7\r\nM\xE1\xBB\x91""c1 1 2 3 4\r\n"));
    const CommonPointList list = LoadFileDATA(archive);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Ten, QStringLiteral("Mốc1"));
    EXPECT_EQ(list[0].Y7, 4.0);
    platform::MemoryArchive empty;
    empty.add(kCommonPointMember, "header only\n");
    EXPECT_THROW(LoadFileDATA(empty), platform::Failure);
}

// A table of common points flooded with 1,000,000 empty and 400,000
// one-word lines: its points, and a read that holds the points and little
// else (a string for each line was 24 bytes a line and more).
TEST(LocalFit, AFloodedCommonPointTableIsReadWithoutAStringForEachLine)
{
    QString text = QStringLiteral("Ten X2 Y2 X7 Y7\nA 100 100 1100 1100\r\n");
    text += QString(1000000, QChar(u'\n'));
    for (int k = 0; k < 400000; ++k)
        text += QStringLiteral("W\r\n");
    text += QStringLiteral("B 1\r2 3 4\n");  // a lone carriage return parts columns, not lines
    ASSERT_TRUE(test_support::restartHeapPeak());
    const long rss = test_support::heapKb(test_support::Heap::Held);
    const CommonPointList table = parseCommonPoints(text);
    EXPECT_LT(double(test_support::heapKb(test_support::Heap::Peak) - rss) / 1024, 2.0);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].Ten, QStringLiteral("B"));
    EXPECT_EQ(table[1].X2, 1.0);
    EXPECT_EQ(table[1].Y7, 4.0);
}
