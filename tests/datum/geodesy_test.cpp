/*
 * Checks geocentric conversions, seven-parameter shifts and ellipsoid names, mostly with PROJ as
 * the independent reference. A point goes through BLHtoXYZ on the old ellipsoid, XYZtoXYZ with
 * Thamso7, in the two-step chain also XYZ1toXYZ1 with Thamso7Step2, and at last XYZtoBLH on the
 * new ellipsoid. These calls read one TConversionSettings, so its ellipsoids and parameter sets
 * must be in place before them. Angles are in radians there, while published sets hold arc seconds
 * and pass through toRadians first.
 */
#include "datum/geodesy.h"

#include "datum/parameter_sets.h"
#include "datum/proj_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace datum;
using testing_support::ProjOracle;

namespace {

constexpr double kDeg = kRadiansPerDegree;

// Writes a parameter set as a PROJ step. The rotations must still be in arc seconds, as PROJ
// expects, so pass a published set and not the result of toRadians. K is a factor near 1 while
// PROJ wants parts per million: 1.00000025 becomes 0.25. Seventeen significant digits carry a
// double over without loss, and +exact asks for the full rotation matrix instead of the
// small-angle form.
std::string helmertStep(const TThamso7& arcSeconds)
{
    // Seven numbers of at most 24 characters plus the fixed text stay well below 400.
    char text[400];
    std::snprintf(text, sizeof text,
                  "+proj=helmert +x=%.17g +y=%.17g +z=%.17g +rx=%.17g +ry=%.17g +rz=%.17g +s=%.17g "
                  "+convention=coordinate_frame +exact",
                  arcSeconds.DX, arcSeconds.DY, arcSeconds.DZ, arcSeconds.RX, arcSeconds.RY, arcSeconds.RZ,
                  (arcSeconds.K - 1.0) * 1e6);
    return text;
}

// Metres between two geodetic positions near Vietnam (small differences).
double groundDistance(double B1deg, double L1deg, double B2deg, double L2deg)
{
    const double dn = (B1deg - B2deg) * kDeg * 6378137.0;
    // Meridians draw together away from the equator: 1e-8 degrees is about 1.11 mm northwards but
    // 1.04 mm eastwards at latitude 21. The longitude difference is not wrapped, so both must lie
    // in the same turn.
    const double de = (L1deg - L2deg) * kDeg * 6378137.0 * std::cos(B1deg * kDeg);
    return std::hypot(dn, de);
}

} // namespace

TEST(Geocentric, AgreesWithProjCartAndRoundTrips)
{
    struct Case {
        Ellipsoid e;
        const char* ellps;
    };
    const Case cases[] = {{kWgs84, "WGS84"}, {kKrasovsky, "krass"}, {kEverest1830, "evrst30"}};
    for (const Case& c : cases) {
        const ProjOracle cart(std::string("+proj=cart +ellps=") + c.ellps);
        for (double lat : {-10.0, 0.0, 8.5, 16.0, 21.0, 23.5, 60.0}) {
            for (double lon : {0.5, 102.0, 105.5, 109.9, 179.0, 200.0}) {
                for (double h : {-50.0, 0.0, 10.0, 3000.0}) {
                    TConversionSettings s;
                    // Both sides get the same ellipsoid because BLHtoXYZ uses the old one and
                    // XYZtoBLH the new one; otherwise the round trip would not come back to its
                    // start.
                    s.setOld(c.e);
                    s.setNew(c.e);
                    double X, Y, Z;
                    s.BLHtoXYZ(lat * kDeg, lon * kDeg, h, X, Y, Z);
                    // PROJ takes longitude before latitude, the reverse of BLHtoXYZ.
                    const PJ_COORD p = cart.run(proj_torad(lon), proj_torad(lat), h);
                    EXPECT_NEAR(X, p.xyz.x, 1e-4);
                    EXPECT_NEAR(Y, p.xyz.y, 1e-4);
                    EXPECT_NEAR(Z, p.xyz.z, 1e-4);

                    double B, L, H;
                    s.XYZtoBLH(X, Y, Z, B, L, H);
                    EXPECT_NEAR(B / kDeg, lat, 1e-9) << c.ellps << " " << lat << " " << lon << " " << h;
                    // Whole turns are ignored here; the range checks below then hold L to 0 or
                    // more and less than a full turn.
                    EXPECT_NEAR(std::remainder(L / kDeg - lon, 360.0), 0.0, 1e-9);
                    EXPECT_NEAR(H, h, 0.001);
                    EXPECT_GE(L, 0.0);
                    EXPECT_LT(L, 2 * kPi);
                }
            }
        }
    }
}

TEST(Geocentric, WorkedPointAndAwkwardPlaces)
{
    TConversionSettings s;  // WGS-84 on both sides
    double X, Y, Z, B, L, H;
    s.BLHtoXYZ(21.0 * kDeg, 105.5 * kDeg, 10.0, X, Y, Z);
    // East of 90 degrees X is negative. A plain arctangent of Y / X would give -74.5 degrees, so
    // the signs of both are needed to reach 105.5.
    EXPECT_LT(X, 0.0);
    EXPECT_GT(Y, 0.0);
    s.XYZtoBLH(X, Y, Z, B, L, H);
    EXPECT_NEAR(B, 21.0 * kDeg, 1e-12);
    EXPECT_NEAR(L, 105.5 * kDeg, 1e-12);
    EXPECT_NEAR(H, 10.0, 0.001);

    // On the equator, at the poles and on the X = 0 meridian plane.
    s.XYZtoBLH(6378137.0, 0.0, 0.0, B, L, H);
    EXPECT_NEAR(B, 0.0, 1e-15);
    EXPECT_EQ(L, 0.0);
    EXPECT_NEAR(H, 0.0, 1e-6);
    s.XYZtoBLH(0.0, 6378137.0, 0.0, B, L, H);
    EXPECT_NEAR(L, kPi / 2, 1e-15);
    // At a pole any longitude fits, and 0 is expected. This Z is the polar semi-axis, so the
    // height is 0; the next call lies 10 m further out at the south pole.
    s.XYZtoBLH(0.0, 0.0, 6356752.314245, B, L, H);
    EXPECT_NEAR(B, kPi / 2, 1e-15);
    EXPECT_EQ(L, 0.0);
    EXPECT_NEAR(H, 0.0, 1e-3);
    s.XYZtoBLH(0.0, 0.0, -6356762.314245, B, L, H);
    EXPECT_NEAR(B, -kPi / 2, 1e-15);
    EXPECT_NEAR(H, 10.0, 1e-3);
    // West of Greenwich the longitude goes on round the circle (75 W = 285 E).
    s.BLHtoXYZ(40.0 * kDeg, -75.0 * kDeg, 0.0, X, Y, Z);
    s.XYZtoBLH(X, Y, Z, B, L, H);
    EXPECT_NEAR(L / kDeg, 285.0, 1e-9);
}

TEST(SevenParameters, IdentityLeavesPointsAlone)
{
    TConversionSettings s;
    double x, y, z;
    // Compared exactly: the identity set must not add even a rounding error.
    s.XYZtoXYZ(-1234567.891, 5678901.234, 2273456.789, x, y, z);
    EXPECT_EQ(x, -1234567.891);
    EXPECT_EQ(y, 5678901.234);
    EXPECT_EQ(z, 2273456.789);
}

// The shift must follow the set as it stands at the time of the call, not values worked out once:
// from 10, a DX of 1 gives 11 and the edited DX of 5 gives 15. XYZ1toXYZ1 uses the second set, so
// Z goes from 30 to 27.
TEST(SevenParameters, SettingsFollowAChangedSet)
{
    TConversionSettings s;
    s.Thamso7 = TThamso7{1, 2, 3, 0, 0, 0, 1};
    double x, y, z;
    s.XYZtoXYZ(10, 20, 30, x, y, z);
    EXPECT_DOUBLE_EQ(x, 11);
    s.Thamso7.DX = 5;  // a caller edits the set in place between points
    s.XYZtoXYZ(10, 20, 30, x, y, z);
    EXPECT_DOUBLE_EQ(x, 15);
    s.Thamso7Step2 = TThamso7{-1, -2, -3, 0, 0, 0, 1};
    s.XYZ1toXYZ1(10, 20, 30, x, y, z);
    EXPECT_DOUBLE_EQ(z, 27);
}

// The full VN2000 -> WGS-84 chain against PROJ's coordinate-frame Helmert with
// the same seven parameters, within 1 mm, for both published sets and for the
// stored reverses against PROJ's exact inverse within 0.1 mm.
TEST(SevenParameters, ChainAgreesWithProjHelmert)
{
    for (Vn2000Set set : {Vn2000Set::QD05_2007, Vn2000Set::GeoTools}) {
        const TThamso7 published = vn2000ToWgs84(set);
        const ProjOracle proj("+proj=pipeline +step +proj=cart +ellps=WGS84 +step " + helmertStep(published)
                              + " +step +inv +proj=cart +ellps=WGS84");
        TConversionSettings forward;
        // PROJ was given the arc seconds, the settings need radians. Both ellipsoids stay at the
        // default WGS-84, matching the two cart steps.
        forward.Thamso7 = toRadians(published);
        TConversionSettings back;
        // Swapping the signs of seven parameters undoes a rotated and scaled shift just
        // approximately, so the reverse direction has its own set.
        back.Thamso7 = toRadians(wgs84ToVn2000(set));
        double worst = 0;
        for (double lat = 8.0; lat <= 24.0; lat += 2.0) {
            for (double lon = 102.0; lon <= 110.0; lon += 1.0) {
                for (double h : {0.0, 25.0, 1500.0}) {
                    double X, Y, Z, x1, y1, z1, B, L, H;
                    forward.BLHtoXYZ(lat * kDeg, lon * kDeg, h, X, Y, Z);
                    forward.XYZtoXYZ(X, Y, Z, x1, y1, z1);
                    forward.XYZtoBLH(x1, y1, z1, B, L, H);
                    const PJ_COORD p = proj.run(proj_torad(lon), proj_torad(lat), h);
                    const double d = groundDistance(B / kDeg, L / kDeg, proj_todeg(p.lpz.phi), proj_todeg(p.lpz.lam));
                    worst = std::max(worst, d);
                    EXPECT_LT(d, 0.001);
                    EXPECT_NEAR(H, p.lpz.z, 0.001);

                    // Stored reverse against PROJ's exact inverse.
                    double Xb, Yb, Zb, x2, y2, z2, B2, L2, H2;
                    back.BLHtoXYZ(B, L, H, Xb, Yb, Zb);
                    back.XYZtoXYZ(Xb, Yb, Zb, x2, y2, z2);
                    back.XYZtoBLH(x2, y2, z2, B2, L2, H2);
                    // The last argument runs the pipeline backwards, here from PROJ's own forward
                    // result.
                    const PJ_COORD q = proj.run(p.lpz.lam, p.lpz.phi, p.lpz.z, true);
                    EXPECT_LT(groundDistance(B2 / kDeg, L2 / kDeg, proj_todeg(q.lpz.phi), proj_todeg(q.lpz.lam)), 1e-4);
                    EXPECT_LT(groundDistance(B2 / kDeg, L2 / kDeg, lat, lon), 1e-4) << "round trip";
                    EXPECT_NEAR(H2, h, 1e-4);
                }
            }
        }
        // Keeps the largest deviation of each set in the test report, where a drift within the
        // limit can still be seen.
        RecordProperty(set == Vn2000Set::QD05_2007 ? "worst_qd05_m" : "worst_geotools_m", std::to_string(worst));
    }
}

TEST(SevenParameters, WorkedValueOfThePublishedSet)
{
    TConversionSettings s;
    s.Thamso7 = toRadians(vn2000ToWgs84(Vn2000Set::QD05_2007));
    double X, Y, Z, x1, y1, z1, B, L, H;
    s.BLHtoXYZ(21.0 * kDeg, 105.5 * kDeg, 10.0, X, Y, Z);
    s.XYZtoXYZ(X, Y, Z, x1, y1, z1);
    // The shift is about 192 m, 39 m and 111 m.
    EXPECT_NEAR(x1 - X, -192.0, 1.5);
    EXPECT_NEAR(y1 - Y, -39.0, 1.5);
    EXPECT_NEAR(z1 - Z, -111.0, 1.5);
    s.XYZtoBLH(x1, y1, z1, B, L, H);
    // The tolerances are half a unit of the last digit written: 5e-11 for ten decimals, and 5e-5
    // for the four decimals of the height.
    EXPECT_NEAR(B / kDeg, 20.9990178087, 5e-11);
    EXPECT_NEAR(L / kDeg, 105.5018831114, 5e-11);
    EXPECT_NEAR(H, -15.8039, 5e-5);
}

TEST(SevenParameters, UtmBefore1975ChainMatchesProj)
{
    // VN2000 -> WGS-84 -> Indian 1960 on Everest 1830, the two-step chain.
    const TThamso7 first = vn2000ToWgs84(Vn2000Set::QD05_2007);
    const ProjOracle proj("+proj=pipeline +step +proj=cart +ellps=WGS84 +step " + helmertStep(first) + " +step "
                          + helmertStep(wgs84ToUtm75()) + " +step +inv +proj=cart +ellps=evrst30");
    TConversionSettings s;
    // The old side stays WGS-84 for the input; Everest applies to the final XYZtoBLH. The sets
    // must keep this order, as the first leads to WGS-84 and the second starts from it.
    s.setNew(kEverest1830);
    s.Thamso7 = toRadians(first);
    s.Thamso7Step2 = toRadians(wgs84ToUtm75());
    for (double lat : {9.0, 14.5, 17.0, 22.0}) {
        double X, Y, Z, x1, y1, z1, x2, y2, z2, B, L, H;
        s.BLHtoXYZ(lat * kDeg, 106.0 * kDeg, 5.0, X, Y, Z);
        s.XYZtoXYZ(X, Y, Z, x1, y1, z1);
        s.XYZ1toXYZ1(x1, y1, z1, x2, y2, z2);
        s.XYZtoBLH(x2, y2, z2, B, L, H);
        const PJ_COORD p = proj.run(proj_torad(106.0), proj_torad(lat), 5.0);
        EXPECT_LT(groundDistance(B / kDeg, L / kDeg, proj_todeg(p.lpz.phi), proj_todeg(p.lpz.lam)), 0.001);
        EXPECT_NEAR(H, p.lpz.z, 0.001);
    }
}

// Takes the semi-axis and inverse flattening of two ellipsoids as text. Surrounding spaces are
// ignored, but a semi-axis off by 0.0001 no longer matches, and the name falls back to a numbered
// one for its side.
TEST(EllipsoidNames, ExactMatchesOnly)
{
    QString a, b;
    GetTenElipxoit("6378137", "298.257223563", " 6378245 ", "298.3", a, b);
    EXPECT_EQ(a, QStringLiteral("WGS84 toàn cầu"));
    EXPECT_EQ(b, QStringLiteral("Kraxovski"));
    GetTenElipxoit("6378137.0001", "298.257223563", "6377276.345", "300.8017", a, b);
    EXPECT_EQ(a, QStringLiteral("Hệ tọa độ 1"));
    EXPECT_EQ(b, QStringLiteral("UTM trước 1975"));
    // Both texts must match: a correct semi-axis with an empty flattening still gets the numbered
    // name.
    GetTenElipxoit("", "abc", "6378137", "", a, b);
    EXPECT_EQ(a, QStringLiteral("Hệ tọa độ 1"));
    EXPECT_EQ(b, QStringLiteral("Hệ tọa độ 2"));
}
