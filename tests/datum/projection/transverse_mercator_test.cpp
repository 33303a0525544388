#include "datum/projection/transverse_mercator.h"

#include "datum/projection/ellipsoid.h"
#include "datum/proj_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace datum;
using testing_support::ProjOracle;

namespace {

constexpr double kDeg = kRadiansPerDegree;

std::string tmercDefinition(const Ellipsoid& e, double lon0Deg, double k0, double dR)
{
    char text[256];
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
        EXPECT_EQ(Y, 500000.0);
        EXPECT_DOUBLE_EQ(X, 0.9999 * X1);
    }
    double X = 0, Y = 0;
    BLtoXY(kWgs84.a, kWgs84.e2(), -5.0 * kDeg, 106.0 * kDeg, 105.0 * kDeg, 0.9996, 0.0, X, Y);
    EXPECT_LT(X, 0.0) << "no false northing south of the equator";
}

// Forward and inverse within 1 mm of PROJ's tmerc (worst seen: 0.22 mm forward, 0.54 mm inverse), on the three
// ellipsoids and the three scales in use, over Vietnam's latitudes and up to
// 3.5 degrees either side of the central meridian; round trip within 1 mm.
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
            for (double dl = -3.5; dl <= 3.5 + 1e-9; dl += 0.5) {
                const double lon = s.lon0 + dl;
                double X = 0, Y = 0;
                BLtoXY(s.e.a, s.e.e2(), lat * kDeg, lon * kDeg, s.lon0 * kDeg, s.k0, s.dR, X, Y);
                const PJ_COORD p = proj.run(proj_torad(lon), proj_torad(lat));
                const double dForward = std::hypot(X - p.enu.n, Y - p.enu.e);
                worstForward = std::max(worstForward, dForward);
                EXPECT_LT(dForward, 0.001) << lat << " " << lon;

                // Inverse of PROJ's own plane coordinates.
                double B = 0, L = 0;
                XYtoBL(s.e.a, s.e.e2(), p.enu.n, p.enu.e, s.lon0 * kDeg, s.k0, s.dR, B, L);
                const double dInverse = std::hypot((B - lat) * kDeg * s.e.a, (L - lon) * kDeg * s.e.a * std::cos(lat * kDeg));
                worstInverse = std::max(worstInverse, dInverse);
                EXPECT_LT(dInverse, 0.001) << lat << " " << lon;

                // Our round trip, measured on the plane.
                double X2 = 0, Y2 = 0;
                BLtoXY(s.e.a, s.e.e2(), B * kDeg, L * kDeg, s.lon0 * kDeg, s.k0, s.dR, X2, Y2);
                double Bb = 0, Lb = 0;
                XYtoBL(s.e.a, s.e.e2(), X, Y, s.lon0 * kDeg, s.k0, s.dR, Bb, Lb);
                double X3 = 0, Y3 = 0;
                BLtoXY(s.e.a, s.e.e2(), Bb * kDeg, Lb * kDeg, s.lon0 * kDeg, s.k0, s.dR, X3, Y3);
                const double dRound = std::hypot(X3 - X, Y3 - Y);
                worstRound = std::max(worstRound, dRound);
                EXPECT_LT(dRound, 0.001) << lat << " " << lon;
            }
        }
    }
    RecordProperty("worst_forward_mm", std::to_string(worstForward * 1000));
    RecordProperty("worst_inverse_mm", std::to_string(worstInverse * 1000));
    RecordProperty("worst_round_trip_mm", std::to_string(worstRound * 1000));
}
