/*
 * Checks the plane projection BLtoXY and its inverse XYtoBL against fixed figures, PROJ and two
 * GeographicLib implementations. Angles go in as radians while XYtoBL hands back degrees, so
 * results are multiplied by kDeg only to be used again. X is the northing and Y the easting with
 * its false 500000 m, the reverse of the east-first order of both libraries. A surface height dR
 * acts as an addition to the semi-major axis with the flattening unchanged, and the oracles are
 * built that way. Each test stands alone and shares no state with the others.
 */
#include "datum/projection/transverse_mercator.h"

#include "datum/projection/ellipsoid.h"
#include "datum/proj_oracle.h"

#include <GeographicLib/TransverseMercator.hpp>
#include <GeographicLib/TransverseMercatorExact.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

using namespace datum;
using testing_support::ProjOracle;

namespace {

constexpr double kDeg = kRadiansPerDegree;

// Puts the height into +a and leaves +rf alone, so the whole ellipsoid grows by (a + dR) / a. The
// flattening must not be zero, since it is inverted here; a sphere needs another definition.
std::string tmercDefinition(const Ellipsoid& e, double lon0Deg, double k0, double dR)
{
    char text[256];
    // Twelve decimals of a degree keep a random meridian within about 0.06 micrometres on the
    // ground, far below the 0.01 mm limit; with six decimals the rounding alone could reach 5 cm.
    std::snprintf(text, sizeof text,
                  "+proj=tmerc +lat_0=0 +lon_0=%.12f +k=%.10f +x_0=500000 +y_0=0 +a=%.6f +rf=%.12f +units=m",
                  lon0Deg, k0, e.a + dR, 1.0 / e.f);
    return text;
}

} // namespace

// The worked values a surveyor checks first.
TEST(TransverseMercator, WorkedValues)
{
    struct Case {
        double B, L, L0, K0, dR, X, Y;
    };
    // The second row is the first with 500 m of height: the northing grows by 2322925.843 * 500 /
    // 6378137 = 182.101 and the offset 51980.496 from the false easting by 4.075.
    const Case cases[] = {
        {21.0, 105.5, 105.0, 0.9999, 0.0, 2322925.843, 551980.496},
        {21.0, 105.5, 105.0, 0.9999, 500.0, 2323107.944, 551984.571},
        {10.5, 108.2, 105.0, 0.9996, 0.0, 1162479.283, 850327.430},
    };
    for (const Case& c : cases) {
        double X = 0, Y = 0;
        BLtoXY(6378137.0, 0.00669437999014132, c.B * kDeg, c.L * kDeg, c.L0 * kDeg, c.K0, c.dR, X, Y);
        EXPECT_NEAR(X, c.X, 0.0005) << c.B << " " << c.L << " dR " << c.dR;
        EXPECT_NEAR(Y, c.Y, 0.0005) << c.B << " " << c.L << " dR " << c.dR;
    }

    double B = 0, L = 0;
    // The plane input carries six decimals because 1e-9 degrees is only 0.11 mm on the ground; the
    // values above, rounded to the millimetre, could be off by 0.5 mm.
    XYtoBL(6378137.0, 0.00669437999014132, 2322925.843462, 551980.495762, 105.0 * kDeg, 0.9999, 0.0, B, L);
    EXPECT_NEAR(B, 21.0, 1e-9);
    EXPECT_NEAR(L, 105.5, 1e-9);
}

TEST(TransverseMercator, CentralMeridianGivesFalseEastingAndScaledArc)
{
    for (double lat : {0.0, 8.5, 16.0, 23.4}) {
        double X = 0, Y = 0, X1 = 0, Y1 = 0;
        BLtoXY(kWgs84.a, kWgs84.e2(), lat * kDeg, 105.0 * kDeg, 105.0 * kDeg, 0.9999, 0.0, X, Y);
        BLtoXY(kWgs84.a, kWgs84.e2(), lat * kDeg, 105.0 * kDeg, 105.0 * kDeg, 1.0, 0.0, X1, Y1);
        // No tolerance: L and L0 are the same product 105.0 * kDeg, so their difference is exactly
        // zero and no easting may be left over.
        EXPECT_EQ(Y, 500000.0);
        // The scale factor only multiplies the meridian arc, so the run at scale 1 predicts this
        // one to the last few bits.
        EXPECT_DOUBLE_EQ(X, 0.9999 * X1);
    }
    double X = 0, Y = 0;
    BLtoXY(kWgs84.a, kWgs84.e2(), -5.0 * kDeg, 106.0 * kDeg, 105.0 * kDeg, 0.9996, 0.0, X, Y);
    EXPECT_LT(X, 0.0) << "no false northing south of the equator";
}

// Forward and inverse within 0.01 mm of PROJ's tmerc (worst seen: 2 nm forward, 3 nm inverse), on the three
// ellipsoids and the three scales in use, over Vietnam's latitudes and up to
// 3.5 degrees either side of the central meridian; round trip within 0.01 mm.
TEST(TransverseMercator, AgreesWithProjTmerc)
{
    struct Setting {
        Ellipsoid e;
        double lon0, k0, dR;
    };
    const Setting settings[] = {
        {kWgs84, 105.0, 0.9999, 0.0},   {kWgs84, 107.75, 0.9999, 350.0}, {kWgs84, 105.0, 0.9996, 0.0},
        {kKrasovsky, 105.0, 1.0, 0.0},  {kKrasovsky, 108.0, 1.0, 0.0},   {kEverest1830, 105.0, 0.9996, 0.0},
        {kWgs84, 103.0, 0.9999, -50.0},
    };
    double worstForward = 0, worstInverse = 0, worstRound = 0;
    for (const Setting& s : settings) {
        const ProjOracle proj(tmercDefinition(s.e, s.lon0, s.k0, s.dR));
        for (double lat = 8.0; lat <= 24.0; lat += 1.0) {
            // 17 latitudes by 15 longitudes for each setting. The added 1e-9 keeps the +3.5 end
            // inside the loop whatever the rounding of the step.
            for (double dl = -3.5; dl <= 3.5 + 1e-9; dl += 0.5) {
                const double lon = s.lon0 + dl;
                double X = 0, Y = 0;
                BLtoXY(s.e.a, s.e.e2(), lat * kDeg, lon * kDeg, s.lon0 * kDeg, s.k0, s.dR, X, Y);
                // PROJ takes longitude before latitude, in radians, and returns east before north,
                // hence X against enu.n and Y against enu.e.
                const PJ_COORD p = proj.run(proj_torad(lon), proj_torad(lat));
                const double dForward = std::hypot(X - p.enu.n, Y - p.enu.e);
                worstForward = std::max(worstForward, dForward);
                EXPECT_LT(dForward, 0.00001) << lat << " " << lon;

                // Inverse of PROJ's own plane coordinates.
                double B = 0, L = 0;
                XYtoBL(s.e.a, s.e.e2(), p.enu.n, p.enu.e, s.lon0 * kDeg, s.k0, s.dR, B, L);
                const double dInverse = std::hypot((B - lat) * kDeg * s.e.a, (L - lon) * kDeg * s.e.a * std::cos(lat * kDeg));
                worstInverse = std::max(worstInverse, dInverse);
                EXPECT_LT(dInverse, 0.00001) << lat << " " << lon;

                // Our round trip, measured on the plane.
                double X2 = 0, Y2 = 0;
                BLtoXY(s.e.a, s.e.e2(), B * kDeg, L * kDeg, s.lon0 * kDeg, s.k0, s.dR, X2, Y2);
                double Bb = 0, Lb = 0;
                XYtoBL(s.e.a, s.e.e2(), X, Y, s.lon0 * kDeg, s.k0, s.dR, Bb, Lb);
                double X3 = 0, Y3 = 0;
                BLtoXY(s.e.a, s.e.e2(), Bb * kDeg, Lb * kDeg, s.lon0 * kDeg, s.k0, s.dR, X3, Y3);
                const double dRound = std::hypot(X3 - X, Y3 - Y);
                worstRound = std::max(worstRound, dRound);
                EXPECT_LT(dRound, 0.00001) << lat << " " << lon;
            }
        }
    }
    RecordProperty("worst_forward_mm", std::to_string(worstForward * 1000));
    RecordProperty("worst_inverse_mm", std::to_string(worstInverse * 1000));
    RecordProperty("worst_round_trip_mm", std::to_string(worstRound * 1000));
}

namespace {

// Distance (metres) between two geodetic points a few millimetres apart, in degrees.
double groundDistance(const Ellipsoid& e, double lat1, double lon1, double lat2, double lon2)
{
    // Uses a as the radius both ways, which is within a percent at these latitudes and harmless
    // for millimetre gaps. Longitudes are subtracted as they are, so both must be on the same
    // turn.
    return std::hypot((lat1 - lat2) * kDeg * e.a, (lon1 - lon2) * kDeg * e.a * std::cos(lat1 * kDeg));
}

} // namespace

// Random points over Vietnam's latitudes up to 6 degrees either side of the
// meridian, on WGS-84 and Krasovsky, at the three scales in use and with
// surface heights, against both independent exact implementations: GeographicLib's
// TransverseMercatorExact (elliptic functions, no series) and PROJ's tmerc.
// Both directions within 0.01 mm; the series itself is good to a few nanometres.
TEST(TransverseMercator, AgreesWithExactTransverseMercatorSixDegreesOut)
{
    struct Setting {
        Ellipsoid e;
        double k0, dR;
    };
    const Setting settings[] = {
        {kWgs84, 0.9999, 0.0},     {kWgs84, 0.9996, 0.0},        {kWgs84, 1.0, 0.0},
        {kWgs84, 0.9999, 1200.0},  {kWgs84, 0.9996, -80.0},      {kKrasovsky, 1.0, 0.0},
        {kKrasovsky, 0.9999, 0.0}, {kKrasovsky, 0.9996, 350.0},
    };
    // A fixed seed repeats the same points on each run with one standard library; the
    // distributions may give other values under another.
    std::mt19937_64 rng(7741);
    std::uniform_real_distribution<double> latitude(8.0, 24.0), offset(-6.0, 6.0), meridian(102.0, 111.0);
    double worst[4] = {0, 0, 0, 0};  // forward and inverse against GeographicLib, then against PROJ
    for (const Setting& s : settings) {
        const double a = s.e.a + s.dR;
        const GeographicLib::TransverseMercatorExact exact(a, s.e.f, s.k0);
        for (int i = 0; i < 400; ++i) {
            // The offset is added to the meridian just drawn, which keeps the point within 6
            // degrees of it. The draws run left to right, so adding or reordering one changes the
            // points that follow.
            const double lat = latitude(rng), lon0 = meridian(rng), lon = lon0 + offset(rng);
            double X = 0, Y = 0;
            BLtoXY(s.e.a, s.e.e2(), lat * kDeg, lon * kDeg, lon0 * kDeg, s.k0, s.dR, X, Y);
            double east = 0, north = 0;
            exact.Forward(lon0, lat, lon, east, north);
            // Forward gives the easting from the meridian without a false origin, so 500000 m
            // comes off Y here and goes onto east before the inverse below.
            const double dForward = std::hypot(X - north, Y - kFalseEasting - east);

            double B = 0, L = 0;
            // Fed with the library's plane coordinates rather than X and Y; an error shared by our
            // two directions would otherwise cancel.
            XYtoBL(s.e.a, s.e.e2(), north, east + kFalseEasting, lon0 * kDeg, s.k0, s.dR, B, L);
            const double dInverse = groundDistance(s.e, lat, lon, B, L);

            // The meridian is part of a PROJ definition and changes with every point, so the
            // object is rebuilt each time, unlike exact, which takes lon0 per call.
            const ProjOracle proj(tmercDefinition(s.e, lon0, s.k0, s.dR));
            const PJ_COORD p = proj.run(proj_torad(lon), proj_torad(lat));
            const double dForwardProj = std::hypot(X - p.enu.n, Y - p.enu.e);
            XYtoBL(s.e.a, s.e.e2(), p.enu.n, p.enu.e, lon0 * kDeg, s.k0, s.dR, B, L);
            const double dInverseProj = groundDistance(s.e, lat, lon, B, L);

            const double d[4] = {dForward, dInverse, dForwardProj, dInverseProj};
            for (int k = 0; k < 4; ++k) {
                worst[k] = std::max(worst[k], d[k]);
                EXPECT_LT(d[k], 0.00001) << "check " << k << " at " << lat << " " << lon << " L0 " << lon0 << " k0 "
                                         << s.k0 << " dR " << s.dR;
            }
        }
    }
    RecordProperty("worst_forward_vs_exact_nm", std::to_string(worst[0] * 1e9));
    RecordProperty("worst_inverse_vs_exact_nm", std::to_string(worst[1] * 1e9));
    RecordProperty("worst_forward_vs_proj_nm", std::to_string(worst[2] * 1e9));
    RecordProperty("worst_inverse_vs_proj_nm", std::to_string(worst[3] * 1e9));
}

// The mended points: where the earlier series drifted by millimetres (6 degrees
// out, and a 6 degree zone point 4.5 degrees out) and on the meridian itself.
TEST(TransverseMercator, FarFromTheMeridianAndOnIt)
{
    struct Case {
        double lat, lon, lon0, k0;
    };
    const Case cases[] = {
        {12.6, 109.46, 105.0, 0.9996}, {16.0, 111.0, 105.0, 0.9999}, {23.0, 99.0, 105.0, 0.9996},
        {8.5, 105.0, 105.0, 0.9999},   {21.0, 105.0, 105.0, 1.0},    {10.0, 110.999999, 105.0, 1.0},
    };
    // Built at scale 1; the scale only multiplies plane coordinates, so c.k0 is applied to the
    // results and one object serves all the rows.
    const GeographicLib::TransverseMercatorExact exact(kWgs84.a, kWgs84.f, 1.0);
    for (const Case& c : cases) {
        double X = 0, Y = 0;
        BLtoXY(kWgs84.a, kWgs84.e2(), c.lat * kDeg, c.lon * kDeg, c.lon0 * kDeg, c.k0, 0.0, X, Y);
        double east = 0, north = 0;
        exact.Forward(c.lon0, c.lat, c.lon, east, north);
        EXPECT_NEAR(X, c.k0 * north, 1e-6) << c.lat << " " << c.lon;
        EXPECT_NEAR(Y, c.k0 * east + kFalseEasting, 1e-6) << c.lat << " " << c.lon;
        double B = 0, L = 0;
        XYtoBL(kWgs84.a, kWgs84.e2(), X, Y, c.lon0 * kDeg, c.k0, 0.0, B, L);
        EXPECT_LT(groundDistance(kWgs84, c.lat, c.lon, B, L), 1e-6) << c.lat << " " << c.lon;
    }
}

TEST(TransverseMercator, LongitudeTakenModulo360AboutTheMeridian)
{
    double X = 0, Y = 0, X1 = 0, Y1 = 0;
    BLtoXY(kWgs84.a, kWgs84.e2(), 16.0 * kDeg, 107.0 * kDeg, 105.0 * kDeg, 0.9999, 0.0, X, Y);
    // Each is 107 plus whole turns: 467 - 360, -253 + 360, 827 - 720. Without the reduction, 467
    // would lie 362 degrees from the meridian instead of 2.
    for (double lon : {467.0, -253.0, 107.0 + 720.0}) {
        BLtoXY(kWgs84.a, kWgs84.e2(), 16.0 * kDeg, lon * kDeg, 105.0 * kDeg, 0.9999, 0.0, X1, Y1);
        EXPECT_NEAR(X1, X, 1e-6) << lon;
        EXPECT_NEAR(Y1, Y, 1e-6) << lon;
    }
    // A meridian given as -255 degrees is 105 degrees.
    BLtoXY(kWgs84.a, kWgs84.e2(), 16.0 * kDeg, 107.0 * kDeg, -255.0 * kDeg, 0.9999, 0.0, X1, Y1);
    EXPECT_NEAR(X1, X, 1e-6);
    EXPECT_NEAR(Y1, Y, 1e-6);
}

TEST(TransverseMercator, PolesAndTheSouthernHemisphere)
{
    const GeographicLib::TransverseMercatorExact exact(kKrasovsky.a, kKrasovsky.f, 1.0);
    struct Case {
        double lat, dlon;
    };
    // At 90 degrees the meridians meet, so the easting must vanish although dlon is 3. 89.999
    // stands about 110 m from the pole, where the longitude must still come back.
    for (const Case c : {Case{90.0, 3.0}, Case{-90.0, 0.0}, Case{-33.5, -4.0}, Case{-0.0, 2.0}, Case{0.0, -5.5},
                         Case{89.999, 5.0}}) {
        double X = 0, Y = 0;
        BLtoXY(kKrasovsky.a, kKrasovsky.e2(), c.lat * kDeg, (105.0 + c.dlon) * kDeg, 105.0 * kDeg, 1.0, 0.0, X, Y);
        double east = 0, north = 0;
        exact.Forward(105.0, c.lat, 105.0 + c.dlon, east, north);
        EXPECT_NEAR(X, north, 1e-6) << c.lat << " " << c.dlon;
        EXPECT_NEAR(Y, east + kFalseEasting, 1e-6) << c.lat << " " << c.dlon;
        double B = 0, L = 0;
        XYtoBL(kKrasovsky.a, kKrasovsky.e2(), X, Y, 105.0 * kDeg, 1.0, 0.0, B, L);
        EXPECT_NEAR(B, c.lat, 1e-10) << c.lat << " " << c.dlon;
        // At a pole each longitude names the same point, so the one put in cannot be recovered and
        // is not compared.
        if (std::abs(c.lat) < 90.0) {
            EXPECT_NEAR(L, 105.0 + c.dlon, 1e-9) << c.lat << " " << c.dlon;
        }
    }
}

// Arguments that name no point on an ellipsoid give NaN, never a plausible
// number a grid cell could show.
TEST(TransverseMercator, OutOfDomainGivesNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double radius, e2, B, L, K0, dR;
    };
    // B and L are radians here: 0.3 is about 17.2 degrees, an ordinary latitude, so only the named
    // argument is at fault. In the height row the axis becomes 6378137 - 7000000 = -621863.
    const Case cases[] = {
        {"latitude beyond 90", kWgs84.a, kWgs84.e2(), 90.0001 * kDeg, 105.0 * kDeg, 0.9999, 0.0},
        {"latitude beyond -90", kWgs84.a, kWgs84.e2(), -91.0 * kDeg, 105.0 * kDeg, 0.9999, 0.0},
        {"zero axis", 0.0, kWgs84.e2(), 0.3, 105.0 * kDeg, 0.9999, 0.0},
        {"negative axis", -6378137.0, kWgs84.e2(), 0.3, 105.0 * kDeg, 0.9999, 0.0},
        {"surface height below the centre", kWgs84.a, kWgs84.e2(), 0.3, 105.0 * kDeg, 0.9999, -7e6},
        {"zero scale", kWgs84.a, kWgs84.e2(), 0.3, 105.0 * kDeg, 0.0, 0.0},
        {"negative scale", kWgs84.a, kWgs84.e2(), 0.3, 105.0 * kDeg, -0.9996, 0.0},
        {"eccentricity 1", kWgs84.a, 1.0, 0.3, 105.0 * kDeg, 0.9999, 0.0},
        {"negative eccentricity", kWgs84.a, -0.01, 0.3, 105.0 * kDeg, 0.9999, 0.0},
        {"NaN latitude", kWgs84.a, kWgs84.e2(), nan, 105.0 * kDeg, 0.9999, 0.0},
        {"infinite longitude", kWgs84.a, kWgs84.e2(), 0.3, inf, 0.9999, 0.0},
        {"NaN longitude", kWgs84.a, kWgs84.e2(), 0.3, nan, 0.9999, 0.0},
        {"infinite axis", inf, kWgs84.e2(), 0.3, 105.0 * kDeg, 0.9999, 0.0},
        {"NaN surface height", kWgs84.a, kWgs84.e2(), 0.3, 105.0 * kDeg, 0.9999, nan},
    };
    for (const Case& c : cases) {
        // Both outputs start at 0, so a call that returned without writing them would fail too.
        double X = 0, Y = 0;
        BLtoXY(c.radius, c.e2, c.B, c.L, 105.0 * kDeg, c.K0, c.dR, X, Y);
        EXPECT_TRUE(std::isnan(X) && std::isnan(Y)) << c.what << ": " << X << " " << Y;
    }
    for (const Case& c : cases) {
        // The exact comparison works because the other rows repeat the same literal 0.3; a NaN
        // latitude also compares unequal and is skipped. A new row meant for the inverse must keep
        // B at 0.3.
        if (c.B != 0.3 || !std::isfinite(c.L))
            continue;  // the inverse takes no latitude or longitude
        double B = 0, L = 0;
        XYtoBL(c.radius, c.e2, 2322925.8, 551980.5, 105.0 * kDeg, c.K0, c.dR, B, L);
        EXPECT_TRUE(std::isnan(B) && std::isnan(L)) << c.what << ": " << B << " " << L;
    }
    for (const double v : {nan, inf}) {
        double B = 0, L = 0;
        XYtoBL(kWgs84.a, kWgs84.e2(), v, 551980.5, 105.0 * kDeg, 0.9999, 0.0, B, L);
        EXPECT_TRUE(std::isnan(B)) << v;
        XYtoBL(kWgs84.a, kWgs84.e2(), 2322925.8, v, 105.0 * kDeg, 0.9999, 0.0, B, L);
        EXPECT_TRUE(std::isnan(B) && std::isnan(L)) << v;
        XYtoBL(kWgs84.a, kWgs84.e2(), 2322925.8, 551980.5, v, 0.9999, 0.0, B, L);
        EXPECT_TRUE(std::isnan(B) && std::isnan(L)) << v;
    }
    // The edges themselves are points: the poles, a sphere.
    double X = 0, Y = 0;
    // 90 * kDeg must count as inside while 90.0001 degrees does not, so the limit has to include
    // its end after the conversion to radians.
    BLtoXY(kWgs84.a, kWgs84.e2(), 90.0 * kDeg, 105.0 * kDeg, 105.0 * kDeg, 0.9999, 0.0, X, Y);
    EXPECT_TRUE(std::isfinite(X) && Y == kFalseEasting);
    BLtoXY(6371000.0, 0.0, 0.3, 106.0 * kDeg, 105.0 * kDeg, 1.0, 0.0, X, Y);
    EXPECT_TRUE(std::isfinite(X) && std::isfinite(Y));
}

TEST(TransverseMercator, MeridianInverseIsExact)
{
    // On the meridian the inverse returns L0 itself and the latitude of the arc.
    for (double lat : {0.0, 8.5, 16.0, 23.4}) {
        double X = 0, Y = 0, B = 0, L = 0;
        BLtoXY(kWgs84.a, kWgs84.e2(), lat * kDeg, 105.0 * kDeg, 105.0 * kDeg, 0.9999, 0.0, X, Y);
        XYtoBL(kWgs84.a, kWgs84.e2(), X, Y, 105.0 * kDeg, 0.9999, 0.0, B, L);
        EXPECT_NEAR(B, lat, 1e-12);
        // L0 goes in as radians and returns as degrees, so the comparison leaves room for the last
        // bits of that conversion.
        EXPECT_DOUBLE_EQ(L, 105.0);
    }
}

// Far from the meridian, beyond 90 degrees (the far side) and past the pole
// the series is folded as GeographicLib's series transverse Mercator of the
// same order folds it.
TEST(TransverseMercator, FarSideFoldedAsTheSeriesDefines)
{
    const GeographicLib::TransverseMercator series(kWgs84.a, kWgs84.f, 0.9996);
    struct Case {
        double lat, dlon;
    };
    // Offsets of 120, -150, 179 and 179.9 lie beyond 90 degrees; 20, 60 and -89 stay on the near
    // side but well outside a normal zone.
    for (const Case c : {Case{30.0, 20.0}, Case{-45.0, 60.0}, Case{10.0, -89.0}, Case{40.0, 120.0}, Case{-20.0, -150.0},
                         Case{0.0, 179.0}, Case{70.0, 179.9}}) {
        double X = 0, Y = 0;
        BLtoXY(kWgs84.a, kWgs84.e2(), c.lat * kDeg, (105.0 + c.dlon) * kDeg, 105.0 * kDeg, 0.9996, 0.0, X, Y);
        double east = 0, north = 0;
        series.Forward(105.0, c.lat, 105.0 + c.dlon, east, north);
        EXPECT_NEAR(X, north, 1e-6) << c.lat << " " << c.dlon;
        EXPECT_NEAR(Y - kFalseEasting, east, 1e-6) << c.lat << " " << c.dlon;
        double B = 0, L = 0, lat = 0, lon = 0;
        XYtoBL(kWgs84.a, kWgs84.e2(), X, Y, 105.0 * kDeg, 0.9996, 0.0, B, L);
        // The reference is the library's own inverse, not c.lat and c.dlon: the two must fold
        // alike, and a return to the starting point is not asked.
        series.Reverse(105.0, east, north, lat, lon);
        EXPECT_NEAR(B, lat, 1e-11) << c.lat << " " << c.dlon;
        // Longitudes may differ by a whole turn: 284.9 against -75.1 leaves 360, whose remainder
        // is 0.
        EXPECT_NEAR(std::remainder(L - lon, 360.0), 0.0, 1e-11) << c.lat << " " << c.dlon;
    }
}
