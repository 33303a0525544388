// The companion's geodesy against PROJ's cct for the systems PROJ knows, and
// against the main program's HN72 chain for the system it does not.

#include "companion/geodesy.h"

#include "drawtools/point_transform_wgs84.h"
#include "platform/core/errors.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Central meridians are handed to the transforms in radians, while the points and the PROJ
// pipelines are in degrees.
constexpr double kDeg = M_PI / 180.0;

// cct on one point; false when cct is not installed.
bool cct(const QString& pipeline, double lon, double lat, double h, double* east, double* north)
{
    QProcess p;
    // No shell stands between, so the pipeline has to be split into one argument per word. Six
    // decimals of a metre leave the print rounding far below the 1 mm compared later.
    p.start(QStringLiteral("cct"), QStringList{QStringLiteral("-d"), QStringLiteral("6")} + pipeline.split(u' ', Qt::SkipEmptyParts));
    if (!p.waitForStarted(5000))
        return false;
    // PROJ's order is longitude, latitude, height, time; the companion's own calls take latitude
    // first.
    p.write(QStringLiteral("%1 %2 %3 0\n").arg(lon, 0, 'f', 12).arg(lat, 0, 'f', 12).arg(h, 0, 'f', 4).toLatin1());
    // cct reads until end of input. Without this close it would wait for more points and the next
    // line would run into its timeout.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    // The columns are padded with runs of blanks, so these are collapsed before the split. Empty
    // output still splits into one empty item, hence the test for two.
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).simplified().split(u' ');
    if (f.size() < 2)
        return false;
    *east = f[0].toDouble();
    *north = f[1].toDouble();
    return true;
}

// Written in the direction VN2000 to WGS84, so the pipelines below, which start from WGS84, apply
// it with +inv.
const QString kQd05 = QStringLiteral(
    "+x=-191.90441429 +y=-39.30318279 +z=-111.45032835 +rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 "
    "+s=0.252906278 +convention=coordinate_frame");

// A national table of common points around Hà Nội: HN72 is VN2000 turned and
// stretched a little.
datum::CommonPointList sampleCommonPoints()
{
    datum::CommonPointList list;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            datum::TDiemGoc p;
            p.Ten = QStringLiteral("D%1_%2").arg(i).arg(j);
            // scattered, so that the nearest eight never lie on two lines
            p.X2 = 2300000 + 3000.0 * i + 17 * j + 700.0 * std::sin(1.7 * i * j + j);
            p.Y2 = 550000 + 3000.0 * j - 11 * i + 650.0 * std::cos(2.3 * i + 0.7 * j * j);
            // The last term is a product of both coordinates, about 1.1 m at the far corner (33 km
            // by 33 km), so no single linear fit is exact over the whole table and the choice of
            // neighbours shows in the result. For i = j = 0: X2 = 2300000, Y2 = 550650, X7 =
            // 2299986.551, Y7 = 550679.387.
            p.X7 = p.X2 * 1.00002 + 1e-6 * p.Y2 - 60 + 1e-9 * (p.X2 - 2300000) * (p.Y2 - 550000);
            p.Y7 = p.Y2 * 0.99998 - 2e-6 * p.X2 + 45;
            list.push_back(p);
        }
    return list;
}

} // namespace

TEST(VostelGeodesy, NationalSystemsAgreeWithProjWithinAMillimetre)
{
    struct Case {
        int system;
        double L0, K0;
        QString pipeline;
    };
    // L0 and K0 of a case must repeat +lon_0 and +k of its pipeline, or the two sides project
    // differently.
    const Case cases[] = {
        {companion::kKmlWGS84, 105.0, 0.9999, QStringLiteral("+proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +ellps=WGS84")},
        {companion::kKmlVN2000, 105.75, 0.9999,
         QStringLiteral("+proj=pipeline +step +proj=cart +ellps=WGS84 +step +inv +proj=helmert ") + kQd05 +
             QStringLiteral(" +step +inv +proj=cart +ellps=WGS84 +step +proj=tmerc +lon_0=105.75 +k=0.9999 +x_0=500000 +ellps=WGS84")},
        {companion::kKmlVN2000, 105.0, 0.9996,
         QStringLiteral("+proj=pipeline +step +proj=cart +ellps=WGS84 +step +inv +proj=helmert ") + kQd05 +
             QStringLiteral(" +step +inv +proj=cart +ellps=WGS84 +step +proj=tmerc +lon_0=105 +k=0.9996 +x_0=500000 +ellps=WGS84")},
        {companion::kKmlUTM1975, 105.0, 0.9996,
         QStringLiteral("+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-198 +y=-881 +z=-317 "
                        "+step +inv +proj=cart +ellps=evrst30 +step +proj=tmerc +lon_0=105 +k=0.9996 +x_0=500000 +ellps=evrst30")},
    };
    // Longitude, latitude in degrees, then height in metres, as cct takes them; the companion
    // calls swap the first two.
    const double points[][3] = {{105.5, 21.0, 25}, {106.66, 10.78, 0}, {103.9, 22.4, 1200}};
    for (const Case& c : cases)
        for (const auto& p : points) {
            double east = 0, north = 0;
            if (!cct(c.pipeline, p[0], p[1], p[2], &east, &north))
                GTEST_SKIP() << "cct is not installed";
            companion::TCompanionGeodesy g(c.system, c.L0 * kDeg, c.K0);
            double X = 0, Y = 0, H = 0;
            ASSERT_TRUE(g.BLWGS84toXY(p[1], p[0], p[2], X, Y, H));
            // X is the northing and Y the easting, the reverse of PROJ's output order.
            EXPECT_NEAR(X, north, 0.001) << c.system << " " << p[0];
            EXPECT_NEAR(Y, east, 0.001) << c.system << " " << p[0];
            // The height must come through exactly as given, even where the datum changes.
            EXPECT_EQ(H, p[2]);
            // and back within a few millimetres on the ground (the reverse
            // VN2000 set is the published approximate one)
            double B = 0, L = 0;
            ASSERT_TRUE(g.XYtoBLWGS84(X, Y, p[2], B, L, H));
            // 3e-8 degrees of latitude is about 3.3 mm on the ground.
            EXPECT_NEAR(B, p[1], 3e-8) << c.system;
            EXPECT_NEAR(L, p[0], 3e-8) << c.system;
        }
}

TEST(VostelGeodesy, AngleSecondsAreNotCarriedIntoTheNextMinute)
{
    companion::TCompanionGeodesy g(companion::kKmlWGS84, 105.0 * kDeg, 0.9999);
    // 105°44'59.996" is 105.749998889. Seconds rounded up to 60 would give 105.75, off by 1.1e-6
    // degrees, some two thousand times the tolerance below.
    const double L = 105 + 44.0 / 60 + 59.996 / 3600;
    double X, Y, H, B1, L1;
    ASSERT_TRUE(g.BLWGS84toXY(21.0, L, 0, X, Y, H));
    ASSERT_TRUE(g.XYtoBLWGS84(X, Y, 0, B1, L1, H));
    EXPECT_NEAR(L1, 105.749998889, 5e-10);
}

TEST(VostelGeodesy, Hn72FollowsTheMainProgramsChainAndRefitsEvery2500Metres)
{
    // no common points: refused, and no conversion made
    companion::TCompanionGeodesy none(companion::kKmlHN72, 105.5 * kDeg, 1.0, nullptr);
    EXPECT_THROW(none.check(), platform::Failure);
    // Values no conversion would give, so that the checks tell an untouched output from a written
    // one: the refused forward call leaves X at 7, the refused reverse call sets B and L to 0.
    double X = 7, Y = 8, H = 0, B = 1, L = 1;
    EXPECT_FALSE(none.BLWGS84toXY(21, 105.6, 0, X, Y, H));
    EXPECT_EQ(X, 7);
    EXPECT_FALSE(none.XYtoBLWGS84(2330000, 560000, 0, B, L, H));
    EXPECT_EQ(B, 0);
    EXPECT_EQ(L, 0);

    const datum::CommonPointList points = sampleCommonPoints();
    companion::TCompanionGeodesy g(companion::kKmlHN72, 105.5 * kDeg, 1.0, &points);
    g.check();
    drawtools::TKmlTransform brelko;
    brelko.system = drawtools::KmlSystem::HN72;
    brelko.L0 = 105.5 * kDeg;
    // Only the address is stored, so the table must outlive the transform.
    brelko.commonPoints = &points;
    const double places[][2] = {{21.0, 105.55}, {21.05, 105.6}, {21.1, 105.52}};
    // Both objects walk the same places in the same order, because a local fit may be kept from
    // one point to the next and the result then depends on the points before it.
    for (const auto& p : places) {
        double north = 0, east = 0, h = 0;
        ASSERT_TRUE(g.BLWGS84toXY(p[0], p[1], 0, X, Y, H));
        ASSERT_TRUE(brelko.Wgs84ToDrawing(0, p[0], p[1], north, east, h));
        EXPECT_NEAR(X, north, 1e-9);
        EXPECT_NEAR(Y, east, 1e-9);
    }
    // Both sides drop their fit before the direction changes, so that they start the reverse run
    // from the same state.
    g.resetFit();
    brelko.reset();
    // The second point is 3000 m and 3500 m from the first, past the limit on both axes, so a fit
    // made at the first cannot serve it.
    const double plane[][2] = {{2330000, 560000}, {2333000, 563500}};
    for (const auto& p : plane) {
        double b2 = 0, l2 = 0, h = 0;
        ASSERT_TRUE(g.XYtoBLWGS84(p[0], p[1], 0, B, L, H));
        // This call takes easting before northing, though Wgs84ToDrawing gives northing first.
        ASSERT_TRUE(brelko.DrawingToWgs84(0, p[1], p[0], b2, l2, h));
        EXPECT_NEAR(B, b2, 1e-13);
        EXPECT_NEAR(L, l2, 1e-13);
    }

    // the 2500 m rule, X and Y each on its own
    companion::TCompanionGeodesy r(companion::kKmlHN72, 105.0 * kDeg, 1.0, &points);
    r.EnsureLocalFit(2320000, 570000, datum::kVN2000toHN72, false);
    EXPECT_EQ(r.fitsMade, 1);
    // The straight distance here is about 3534 m, so a rule by radius would have refitted.
    r.EnsureLocalFit(2320000 + 2499, 570000 + 2499, datum::kVN2000toHN72, false);
    EXPECT_EQ(r.fitsMade, 1) << "2499/2499 m keeps the fit";
    // Measured from the centre of the last fit, 2320000, this is exactly 2500 m. Had the kept call
    // above moved the centre to 2322499, the step would be 1 m and no refit would follow.
    r.EnsureLocalFit(2322500, 570000, datum::kVN2000toHN72, false);
    EXPECT_EQ(r.fitsMade, 2) << "2500 m in X alone refits";
    EXPECT_EQ(r.Xc, 2322500);
    // The point has not moved, so only the last argument can cause this third fit.
    r.EnsureLocalFit(2322500, 570000, datum::kVN2000toHN72, true);
    EXPECT_EQ(r.fitsMade, 3);
    EXPECT_EQ(r.Xc, 2322500) << "the always form keeps the centre";
}
