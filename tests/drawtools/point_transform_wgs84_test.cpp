// Drawing coordinates to and from WGS-84 against PROJ pipelines of the same
// systems.
#include "drawtools/point_transform_wgs84.h"

#include "platform/core/errors.h"
#include "tests/datum/proj_oracle.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace drawtools;
using testing_support::ProjOracle;

namespace {

// Takes VN2000 geocentric coordinates to WGS-84; the HN72 test below runs it the other way with
// +inv. It has no space at either end, so each pipeline that splices it in supplies its own.
const std::string kVn2000Helmert =
    "+proj=helmert +x=-191.90441429 +y=-39.30318279 +z=-111.45032835 +rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 "
    "+s=0.252906278 +convention=coordinate_frame";
// An HN72 set for the fixture's common points (the national table is a data file).
const std::string kHn72Helmert = "+proj=helmert +x=-17.51 +y=-108.32 +z=-62.39 +convention=coordinate_frame";

// 105 degrees 45 minutes in radians, about 1.8457. The pipelines spell the same meridian as
// lon_0=105.75, so both must change together.
constexpr double kL0 = 105.75 * 3.14159265358979323846 / 180.0;

// 1 mm in degrees of latitude is about 9e-9.
constexpr double kMm = 9e-9;

// k0 goes to the transform as Heso and stands again as +k in the pipeline text; unless the two are
// equal, two different planes are compared.
struct Case {
    KmlSystem system;
    double k0;
    std::string pipeline;  // plane (east, north, height) to WGS-84 degrees
};

} // namespace

TEST(KmlTransform, EachSystemBothWaysEqualsProj)
{
    const Case cases[] = {
        {KmlSystem::VN2000, 0.9999,
         "+proj=pipeline +step +inv +proj=tmerc +lon_0=105.75 +k=0.9999 +x_0=500000 +ellps=WGS84 +step +proj=cart "
         "+ellps=WGS84 +step " + kVn2000Helmert + " +step +inv +proj=cart +ellps=WGS84"},
        {KmlSystem::WGS84, 0.9996, "+proj=pipeline +step +inv +proj=tmerc +lon_0=105.75 +k=0.9996 +x_0=500000 +ellps=WGS84"},
        {KmlSystem::UTM1975, 0.9996,
         "+proj=pipeline +step +inv +proj=tmerc +lon_0=105.75 +k=0.9996 +x_0=500000 +ellps=evrst30 +step +proj=cart "
         "+ellps=evrst30 +step +proj=helmert +x=198 +y=881 +z=317 +step +inv +proj=cart +ellps=WGS84"},
    };
    // East, north, height, the order PROJ takes. The eastings lie on both sides of the 500000
    // false easting, so a wrong sign about the meridian shows, and one height is negative.
    const double pts[][3] = {{512345.678, 2334567.891, 12.5}, {468000.25, 2101000.75, -3}, {551000, 1190000, 850}};
    for (const Case& c : cases) {
        const ProjOracle proj(c.pipeline);
        TKmlTransform t;
        t.system = c.system;
        t.L0 = kL0;
        t.Heso = c.k0;
        for (const auto& p : pts) {
            double B = 0, L = 0, H = 0;
            ASSERT_TRUE(t.DrawingToWgs84(p[2], p[0], p[1], B, L, H));
            const PJ_COORD q = proj.run(p[0], p[1], p[2]);
            EXPECT_NEAR(B, proj_todeg(q.lpz.phi), kMm) << int(c.system);
            EXPECT_NEAR(L, proj_todeg(q.lpz.lam), kMm) << int(c.system);
            // The height passes through untouched, so it is held to the input exactly and not to
            // PROJ's, which a datum shift alters.
            EXPECT_EQ(H, p[2]);
            // Back, against PROJ's inverse of the same pipeline.
            double n = 0, e = 0, h = 0;
            // The way back gives north before east, while DrawingToWgs84 takes east before north;
            // swapping n and e would still compile.
            ASSERT_TRUE(t.Wgs84ToDrawing(H, B, L, n, e, h));
            const PJ_COORD r = proj.run(proj_torad(L), proj_torad(B), H, true);
            EXPECT_NEAR(n, r.enu.n, 0.001) << int(c.system);
            EXPECT_NEAR(e, r.enu.e, 0.001) << int(c.system);
            EXPECT_EQ(h, p[2]);
        }
    }
}

TEST(KmlTransform, Hn72ThroughTheLocalFitOfCommonPoints)
{
    // Common points on a 20 km grid: HN72 (105 degrees, k 1, Krasovsky) and
    // VN2000 (105 degrees, k 0.9996) of the same places by PROJ.
    const ProjOracle toVn2000("+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=1 +x_0=500000 +ellps=krass +step +proj=cart "
                              "+ellps=krass +step " + kHn72Helmert + " +step +inv " + kVn2000Helmert +
                              " +step +inv +proj=cart +ellps=WGS84 +step +proj=tmerc +lon_0=105 +k=0.9996 +x_0=500000 +ellps=WGS84");
    datum::CommonPointList points;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            // x is north and y east, so they are swapped for PROJ. The 49 points span north
            // 2270000 to 2390000 and east 520000 to 640000, well around the points tried below.
            const double x = 2330000 + 20000 * i, y = 580000 + 20000 * j;
            const PJ_COORD q = toVn2000.run(y, x, 0);
            points.push_back({QStringLiteral("G%1_%2").arg(i).arg(j), q.enu.n, q.enu.e, x, y});
        }
    TKmlTransform t;
    t.system = KmlSystem::HN72;
    t.L0 = 105.0 * 3.14159265358979323846 / 180.0;  // the plane of the local fit itself
    t.commonPoints = &points;
    const ProjOracle proj("+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=1 +x_0=500000 +ellps=krass +step +proj=cart "
                          "+ellps=krass +step " + kHn72Helmert + " +step +inv +proj=cart +ellps=WGS84");
    const double x0 = 554321.25, y0 = 2331234.5;
    // The third value is the running count of fits. The first point makes one; the second, about
    // 3.5 km away, still uses it; the third, about 5.6 km from the first, needs another.
    for (const auto& [dx, dy, fits] : {std::tuple{0.0, 0.0, 1}, {2499.0, 2499.0, 1}, {2499.0, 4999.0, 2}}) {
        double B = 0, L = 0, H = 0;
        ASSERT_TRUE(t.DrawingToWgs84(7.5, x0 + dx, y0 + dy, B, L, H));
        EXPECT_EQ(t.localFits(), fits);
        const PJ_COORD q = proj.run(x0 + dx, y0 + dy, 7.5);
        EXPECT_NEAR(B, proj_todeg(q.lpz.phi), kMm);
        EXPECT_NEAR(L, proj_todeg(q.lpz.lam), kMm);
        EXPECT_EQ(H, 7.5);
    }
    t.reset();
    double B = 0, L = 0, H = 0, n = 0, e = 0, h = 0;
    const PJ_COORD q = proj.run(x0, y0, 0);
    ASSERT_TRUE(t.Wgs84ToDrawing(0, proj_todeg(q.lpz.phi), proj_todeg(q.lpz.lam), n, e, h));
    EXPECT_NEAR(n, y0, 0.001);
    EXPECT_NEAR(e, x0, 0.001);
    (void)B, (void)L, (void)H;

    // Without common points: refused, never 0, 0.
    t.commonPoints = nullptr;
    try {
        t.check();
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), kHn72WithoutCommonPoints);
    }
    double keepN = 11, keepE = 22;
    // The conversion refuses by returning false instead of throwing, and keepN still holding 11
    // shows that the output was not written.
    EXPECT_FALSE(t.Wgs84ToDrawing(0, 21, 105, keepN, keepE, h));
    EXPECT_EQ(keepN, 11);
}
