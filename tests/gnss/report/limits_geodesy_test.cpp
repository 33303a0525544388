/*
 * Checks the tolerance limits against worked numbers and the coordinate conversions against
 * independent command-line tools, GeographicLib's and PROJ's. Each comparison formats its points
 * as text, runs the tool once over them and reads the numbers back line by line, so input and
 * output must keep the same order. Units differ between the functions: some take or give radians
 * and others degrees, which is why kDeg appears on one side of a check and not the other. The
 * height anomaly model is shared state, and its test must clear it again.
 */
#include "gnss/report/anomaly.h"
#include "gnss/report/geodesy.h"
#include "gnss/report/limits.h"
#include "tool.h"

#include "datum/parameter_sets.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gnss_report;

namespace {
constexpr double kDeg = M_PI / 180.0;
}

TEST(GnssLimits, BaselineAndSideLimitsOfTheStandards)
{
    struct Case {
        int standard;
        double S, rms;
    } cases[] = {{0, 150, 0.02}, {0, 199.999, 0.02}, {0, 200, 0.010198}, {0, 1000, 0.014142}, {1, 1000, 0.014}, {2, 1000, 0.014}, {3, 1000, 1e24}};
    // Standard 0 is flat at 0.02 below 200 and jumps down there. The values from 200 on fit
    // sqrt(0.01² + (S/100000)²): at 200 that is sqrt(0.0001 + 0.000004) = 0.010198. The 1e24 of
    // standard 3 means in effect no limit.
    for (const Case& c : cases)
        EXPECT_NEAR(BaselineRmsLimit(c.standard, c.S, 0), c.rms, 5e-7) << c.standard << " " << c.S;
    TTridocanhB1 b;
    b.DX = 600, b.DY = 800;
    SetBaselineLimit(0, b);
    // The length is worked out from the components: 600 and 800 give 1000.
    EXPECT_DOUBLE_EQ(b.DS, 1000);
    b.RmsCF = 7;
    SetBaselineLimit(9, b); // outside 0..3: left as it was
    EXPECT_EQ(b.RmsCF, 7);

    TTridocanhB7 s;
    s.DS = 399.99;
    SetSideLimits(1, s);
    EXPECT_EQ(s.mpvcf, 10);
    // 400 itself belongs to the longer class: 399.99 gives 10, 400 gives 5.
    s.DS = 400;
    SetSideLimits(1, s);
    EXPECT_EQ(s.mpvcf, 5);
    EXPECT_DOUBLE_EQ(s.mstcf, 400 / 50000.0);
    SetSideLimits(0, s);
    // The same side under standard 0: 400/45000 is about 0.0089, against 0.008 under standard 1.
    EXPECT_DOUBLE_EQ(s.mstcf, 400 / 45000.0);
    EXPECT_EQ(s.mpvcf, 2);

    EXPECT_EQ(GetGioihanchung(0).RatioCF, 2);
    EXPECT_EQ(GetGioihanchung(3).RatioCF, -1);
    // Standard 4 lies past the last one and yields zero, whereas standard 3 marks its ratio with
    // -1.
    EXPECT_EQ(GetGioihanchung(4).PdopCF, 0);
}

TEST(GnssLimits, LoopClosureLimits)
{
    EXPECT_DOUBLE_EQ(LoopLinearLimit(0, 3, 300), 300 / 8160.0);
    // Below the first node the ratio stays at 1/8160, and beyond the last it stays at 1/255000, so
    // the limit keeps growing with length at both ends.
    EXPECT_DOUBLE_EQ(LoopLinearLimit(0, 3, 200), 200 / 8160.0);
    EXPECT_DOUBLE_EQ(LoopLinearLimit(0, 3, 12000), 12000 / 255000.0);
    EXPECT_DOUBLE_EQ(LoopLinearLimit(0, 3, 20000), 20000 / 255000.0);
    // 525 lies halfway between the nodes 450 and 600. The limits themselves are averaged, not the
    // denominators: (0.036885 + 0.036810) / 2.
    EXPECT_NEAR(LoopLinearLimit(0, 3, 525), (450 / 12200.0 + 600 / 16300.0) / 2, 1e-15);
    // The doubled nodes: no step at 6000 m (triangles) and 400 m (quadrilaterals).
    EXPECT_NEAR(LoopLinearLimit(0, 3, 6000), LoopLinearLimit(0, 3, 5999.999), 1e-8);
    EXPECT_NEAR(LoopLinearLimit(0, 3, 6000), LoopLinearLimit(0, 3, 6000.001), 1e-8);
    EXPECT_NEAR(LoopLinearLimit(0, 4, 400), LoopLinearLimit(0, 4, 400.001), 1e-8);
    EXPECT_DOUBLE_EQ(LoopLinearLimit(0, 4, 400), 400 / 9430.0);
    EXPECT_DOUBLE_EQ(LoopLinearLimit(1, 3, 4999), 0.05);
    // Standard 1 has a floor of 0.05 up to 5000; above it the limit is length/100000, so 6000
    // gives 0.06.
    EXPECT_DOUBLE_EQ(LoopLinearLimit(1, 3, 5000), 0.05);
    EXPECT_DOUBLE_EQ(LoopLinearLimit(1, 3, 6000), 0.06);
    EXPECT_DOUBLE_EQ(LoopLinearLimit(2, 4, 1000), 0.02);
    EXPECT_EQ(LoopLinearLimit(3, 3, 1e9), 1e24);
    EXPECT_DOUBLE_EQ(LoopHeightLimit(2, 4000), 0.1);
}

TEST(GnssLimits, NormalHeightDifferences)
{
    TGnssResults r;
    r.ListPointGPS.emplace(2);
    (*r.ListPointGPS)[0].T1 = "A", (*r.ListPointGPS)[0].Htc = 12.345;
    (*r.ListPointGPS)[1].T1 = "B", (*r.ListPointGPS)[1].Htc = 10.0;
    r.ListB7.emplace(2);
    (*r.ListB7)[0].T1 = "A", (*r.ListB7)[0].T2 = "B", (*r.ListB7)[0].DH = 5;
    (*r.ListB7)[1].T1 = "A", (*r.ListB7)[1].T2 = "C", (*r.ListB7)[1].DH = 5;
    TinhdhTC(r);
    // The second point's height minus the first's: 10.0 - 12.345 = -2.345, replacing the 5 read
    // before.
    EXPECT_NEAR((*r.ListB7)[0].DH, -2.345, 1e-12);
    EXPECT_EQ((*r.ListB7)[1].DH, 5); // C is not listed: the report's own stays
}

TEST(GnssGeodesy, EarthCentredAgainstCartConvert)
{
    // Includes a height below the ellipsoid and a point both south of the equator and west of
    // Greenwich, to exercise the signs.
    const double pts[][3] = {{21.0, 105.8, 12.3}, {8.5, 104.7, -25.0}, {23.4, 102.1, 2500.0}, {-33.9, -70.6, 500.0}};
    for (int krass = 0; krass < 2; ++krass) {
        QString input;
        for (const auto& p : pts)
            input += QStringLiteral("%1 %2 %3\n").arg(p[0], 0, 'f', 12).arg(p[1], 0, 'f', 12).arg(p[2], 0, 'f', 6);
        QStringList args = {QStringLiteral("-p"), QStringLiteral("9")};
        // The second pass uses the HN72 functions, so the tool must be given the Krasovsky
        // ellipsoid; without -e it works on WGS84.
        if (krass)
            args << QStringLiteral("-e") << QStringLiteral("6378245") << QStringLiteral("1/298.3");
        const QStringList out = gnss_test::runTool(QStringLiteral("CartConvert"), args, input);
        // Stops here on a wrong count, since out is indexed by point below.
        ASSERT_EQ(out.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const auto ref = gnss_test::numbers(out[i]);
            double X, Y, Z, B, L, H;
            (krass ? BLHtoXYZHN72 : BLHtoXYZ)(pts[i][0] * kDeg, pts[i][1] * kDeg, pts[i][2], X, Y, Z);
            EXPECT_NEAR(X, ref[0], 1e-3);
            EXPECT_NEAR(Y, ref[1], 1e-3);
            EXPECT_NEAR(Z, ref[2], 1e-3);
            (krass ? XYZtoBLHHN72 : XYZtoBLH)(ref[0], ref[1], ref[2], B, L, H);
            // The inverse starts from the tool's coordinates, not from X, Y and Z above, so equal
            // errors in the two directions cannot cancel. Its angles are radians.
            EXPECT_NEAR(B / kDeg, pts[i][0], 1e-9);
            // West of Greenwich too: the longitude comes out in [0, 360).
            EXPECT_NEAR(L / kDeg, pts[i][1] < 0 ? pts[i][1] + 360 : pts[i][1], 1e-9);
            EXPECT_NEAR(H, pts[i][2], 1e-3);
        }
    }
    double X, Y, Z;
    BLHtoXYZ(0, 0, 0, X, Y, Z);
    // On the equator at longitude 0 and height 0, X is exactly the semi-major axis.
    EXPECT_EQ(X, 6378137);
    EXPECT_EQ(Y, 0);
}

TEST(GnssGeodesy, GridAgainstTransverseMercatorProj)
{
    const double L0 = 105.5;
    QString input;
    std::vector<std::pair<double, double>> pts;
    // Adding 0.7 repeatedly builds up rounding, so whether the last step still meets 3.5 is not
    // certain; later code uses pts.size() instead of a fixed count.
    for (double dl = -3.5; dl <= 3.5; dl += 0.7)
        for (double b = 8; b <= 24; b += 4)
            pts.emplace_back(b, L0 + dl);
    for (const auto& [b, l] : pts)
        input += QStringLiteral("%1 %2\n").arg(b, 0, 'f', 12).arg(l, 0, 'f', 12);
    const QStringList out = gnss_test::runTool(QStringLiteral("TransverseMercatorProj"),
                                               {QStringLiteral("-k"), QStringLiteral("0.9999"), QStringLiteral("-l"), QString::number(L0),
                                                QStringLiteral("-p"), QStringLiteral("6")},
                                               input);
    ASSERT_EQ(out.size(), qsizetype(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto ref = gnss_test::numbers(out[qsizetype(i)]);
        double x, y;
        BLtoGridXY(x, y, 6378137, 0.00669437999014132, pts[i].first * kDeg, pts[i].second * kDeg, L0 * kDeg, 0.9999);
        // The tool prints easting before northing, while x here is the northing, hence the crossed
        // indexes. The tool's easting has no 500000 offset.
        EXPECT_NEAR(x, ref[1], 2.5e-4);
        EXPECT_NEAR(y, ref[0] + 500000, 2.5e-4);
        double B, L;
        GridXYtoBL(6378137, 0.00669437999014132, x, y, L0 * kDeg, 0.9999, B, L);
        // Compared without kDeg: GridXYtoBL gives degrees, although BLtoGridXY took radians.
        EXPECT_NEAR(B, pts[i].first, 1e-9);
        EXPECT_NEAR(L, pts[i].second, 1e-9);
        // The meridian of a grid from one point's longitude and grid coordinates.
        EXPECT_NEAR(GridXYtoL(x, y, pts[i].second, 0.9999), L0, 1e-9);
    }
    double x, y;
    BLtoGridXY(x, y, 6378137, 0.00669437999014132, 21 * kDeg, 105 * kDeg, 105 * kDeg, 0.9996);
    // On the central meridian the easting is exactly the offset, whatever the latitude or scale.
    EXPECT_EQ(y, 500000);
    // An easting of 500000 puts the point on the meridian itself, so its own longitude comes back
    // unchanged.
    EXPECT_EQ(GridXYtoL(2300000, 500000, 106.25, 1.0), 106.25);
}

TEST(GnssGeodesy, SevenParametersAgainstCct)
{
    const double X = -1620000.123, Y = 5730000.456, Z = 2275000.789;
    for (int set = 0; set < 2; ++set) {
        // The set number passed to the conversions below must name the same parameters as this
        // choice: 0 for QD05_2007, 1 for GeoTools.
        const datum::TThamso7 p = datum::vn2000ToWgs84(set == 0 ? datum::Vn2000Set::QD05_2007 : datum::Vn2000Set::GeoTools);
        // PROJ wants the scale in parts per million, so a factor K of 1.000002 is passed as 2. The
        // convention fixes the sign of the rotations, and 17 digits carry each double over without
        // loss.
        const QStringList args = {QStringLiteral("+proj=helmert"), QStringLiteral("+exact"), QStringLiteral("+convention=coordinate_frame"),
                                  QStringLiteral("+x=%1").arg(p.DX, 0, 'g', 17), QStringLiteral("+y=%1").arg(p.DY, 0, 'g', 17),
                                  QStringLiteral("+z=%1").arg(p.DZ, 0, 'g', 17), QStringLiteral("+rx=%1").arg(p.RX, 0, 'g', 17),
                                  QStringLiteral("+ry=%1").arg(p.RY, 0, 'g', 17), QStringLiteral("+rz=%1").arg(p.RZ, 0, 'g', 17),
                                  QStringLiteral("+s=%1").arg((p.K - 1) * 1e6, 0, 'g', 17)};
        const QStringList out = gnss_test::runTool(QStringLiteral("cct"), QStringList{QStringLiteral("-d"), QStringLiteral("6")} + args,
                                                   QStringLiteral("%1 %2 %3 0\n").arg(X, 0, 'f', 6).arg(Y, 0, 'f', 6).arg(Z, 0, 'f', 6));
        ASSERT_EQ(out.size(), 1);
        const auto ref = gnss_test::numbers(out[0]);
        double x1, y1, z1, x2, y2, z2;
        XYZVN2000toXYZWGS84(set, X, Y, Z, x1, y1, z1);
        EXPECT_NEAR(x1, ref[0], 1e-3);
        EXPECT_NEAR(y1, ref[1], 1e-3);
        EXPECT_NEAR(z1, ref[2], 1e-3);
        // Goes back from the function's own result, so this checks that the two directions undo
        // each other.
        XYZWGS84toXYZVN2000(set, x1, y1, z1, x2, y2, z2);
        EXPECT_NEAR(x2, X, 1e-3);
        EXPECT_NEAR(y2, Y, 1e-3);
        EXPECT_NEAR(z2, Z, 1e-3);
    }
}

TEST(GnssGeodesy, AzimuthsOfComponents)
{
    EXPECT_EQ(AzimuthFromComponents(1, 0), 0);
    EXPECT_DOUBLE_EQ(AzimuthFromComponents(0, 1), M_PI / 2);
    EXPECT_DOUBLE_EQ(AzimuthFromComponents(-1, 0), M_PI);
    // Angles run from the first component towards the second and are kept in [0, 2π): atan2 would
    // give -π/2 here.
    EXPECT_DOUBLE_EQ(AzimuthFromComponents(0, -1), 3 * M_PI / 2);
    EXPECT_DOUBLE_EQ(AzimuthFromComponents(1, -1), 7 * M_PI / 4);
    EXPECT_EQ(AzimuthFromComponents(0, 0), 0);
    // A side of zero length has no direction; the error is 0 and not a division by zero.
    EXPECT_EQ(AzimuthErrorSeconds(0, 0, 0.01, 0.01), 0);
    // An error of 0.01 across 1000 is 0.00001 radian, about 2.06 seconds.
    EXPECT_NEAR(AzimuthErrorSeconds(1000, 0, 0, 0.01), 0.01 / 1000 * 206264.80624709636, 1e-9);
}

TEST(GnssGeodesy, HeightAnomalySeam)
{
    // With no model set the answer is the missing value, so this relies on no earlier test leaving
    // one behind.
    EXPECT_TRUE(isMissing(Getdithuongdocao(2300000, 500000)));
    setHeightAnomalyModel([](double x, double y) { return x > 0 && y > 0 ? -25.5 : MissingValue; });
    EXPECT_EQ(Getdithuongdocao(2300000, 500000), -25.5);
    // An empty function removes the model, which would otherwise stay for later tests in the same
    // process.
    setHeightAnomalyModel({});
    EXPECT_TRUE(isMissing(Getdithuongdocao(2300000, 500000)));
}
