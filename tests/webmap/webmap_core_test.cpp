// The web map's pure logic: colours, opacities, angle texts, lengths and
// areas (against PROJ's projection and geodesics), conversions (against PROJ
// pipelines), slope hachures and the crossing test.
#include "tests/datum/proj_oracle.h"
#include "webmap/colours.h"
#include "webmap/conversions.h"
#include "webmap/frame_google_maps.h"
#include "webmap/map_angles.h"
#include "webmap/measure.h"

#include <geodesic.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace webmap;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// Minutes and seconds are added to d as they stand, so the helper suits angles from zero up.
// dms(21, 5, 30.5) is 21 + 0.083333 + 0.008472 = 21.091806 degrees, returned in radians because
// the angle texts take radians.
double dms(int d, int m, double s) { return (d + m / 60.0 + s / 3600.0) * kDeg; }

} // namespace

TEST(WebMapColours, PaletteAndLookups)
{
    const auto& p = mapPalette();
    const struct { int index, r, g, b; } examples[] = {{20, 255, 63, 0},  {21, 255, 191, 170}, {61, 234, 255, 170},
                                                      {74, 64, 129, 0},   {103, 126, 189, 141}, {150, 0, 127, 255},
                                                      {241, 255, 170, 191}, {249, 79, 53, 59},  {8, 65, 65, 65},
                                                      {252, 105, 105, 105}};
    for (const auto& e : examples)
        EXPECT_EQ(p[size_t(e.index)], (std::array<int, 3>{e.r, e.g, e.b})) << e.index;

    EXPECT_EQ(ColortoCad(RGB(255, 0, 0)), 1);
    EXPECT_EQ(ColortoColorGPX(RGB(255, 0, 0)), "Red");
    // KML orders a colour as alpha, blue, green, red, so opaque red is ff, 00, 00, ff.
    EXPECT_EQ(ColorToKML(RGB(255, 0, 0), 255), "ff0000ff");
    EXPECT_EQ(ColortoCad(RGB(128, 128, 128)), 8);  // palette 9 counts as 8
    EXPECT_EQ(ColortoCad(RGB(255, 128, 0)), 30);
    // A CAD index does not imply a GPX name of the same hue: this orange has index 30 but is
    // written as Black.
    EXPECT_EQ(ColortoColorGPX(RGB(255, 128, 0)), "Black");
    EXPECT_EQ(ColortoCad(RGB(0, 127, 255)), 150);
    EXPECT_EQ(ColortoColorGPX(RGB(0, 127, 255)), "Blue");
    EXPECT_EQ(ColorGPXtoColor("DarkGreen"), RGB(1, 50, 32));
    // Names are matched with their case, and a name that is not found reads as white.
    EXPECT_EQ(ColorGPXtoColor("darkgreen"), RGB(255, 255, 255));

    // Alpha starts at an odd value so that a refused text can be seen to leave it alone: seven or
    // nine digits give colour 0 and alpha stays 77.
    int alpha = 77;
    EXPECT_EQ(KMLToColor("ff0000f", alpha), Colour(0));
    EXPECT_EQ(KMLToColor("ff0000ff0", alpha), Colour(0));
    EXPECT_EQ(alpha, 77);
    // Outer blanks are dropped; c8 is 12 * 16 + 8 = 200 for alpha, then ff is blue, 00 green and
    // 00 red.
    EXPECT_EQ(KMLToColor(" c8ff0000 ", alpha), RGB(0, 0, 255));
    EXPECT_EQ(alpha, 200);
    // Eight characters with a letter outside hexadecimal give no value, unlike a wrong length,
    // which gives colour 0.
    EXPECT_FALSE(KMLToColor("zzff0000", alpha).has_value());

    // The hover colour swaps red and blue; a value whose top byte is set comes back unchanged.
    EXPECT_EQ(ColorHover(RGB(10, 20, 30)), RGB(30, 20, 10));
    EXPECT_EQ(ColorHover(0xFF000005u), 0xFF000005u);
}

TEST(WebMapColours, Opacities)
{
    // A number is a percentage of 255 whether or not it carries the sign: 40 gives 102, 50 gives
    // 127.5 and so 128, 75 gives 191.25 and so 191. Leading digits are enough, so "12abc" is 12
    // percent, 30.6 and so 31.
    const struct { const char* text; int opacity; } in[] = {{"50%", 128}, {"40", 102}, {"100", 255}, {"100%", 255},
                                                           {"", 0},      {"%", 0},    {" 75 % ", 191}, {"12abc", 31}};
    for (const auto& c : in)
        EXPECT_EQ(OpacityFromText(QString::fromUtf8(c.text)), c.opacity) << c.text;
    // Whole percents lose detail: 128 / 255 is 50.2 percent, and 1 / 255 is 0.39 percent, which
    // reads back as 0.
    EXPECT_EQ(OpacityToText(128), "50%");
    EXPECT_EQ(OpacityToText(255), "100%");
    EXPECT_EQ(OpacityToText(1), "0%");
}

TEST(WebMapAngles, TextsBothWays)
{
    // The second argument is the number of decimals of the seconds: 0.000231 degrees is 0.8316
    // seconds, shown as 00.83.
    EXPECT_EQ(RatoGocS(21.000231 * kDeg, 2), QStringLiteral("21°00'00.83\""));
    EXPECT_EQ(RatoGocS(105.5 * kDeg, 2), QStringLiteral("105°30'00.00\""));
    EXPECT_EQ(RatoGocS(dms(21, 5, 30.5), 6), QStringLiteral("21°05'30.500000\""));
    // Rounded first, then carried: 59.996" with six decimals stays in its minute.
    EXPECT_EQ(RatoGocS(dms(59, 59, 59.996), 6), QStringLiteral("59°59'59.996000\""));
    EXPECT_EQ(AngleToText(6, 0, dms(59, 59, 59.996)), QStringLiteral("59°59'59.996000\""));
    // 59.9999 rounds to 60.00 at two decimals, so the minute goes from 4 to 5 instead of the text
    // showing 60 seconds.
    EXPECT_EQ(RatoGocS(dms(10, 4, 59.9999), 2), QStringLiteral("10°05'00.00\""));
    EXPECT_EQ(AngleToText(2, 1, 105.25 * kDeg), QStringLiteral("105.250000°"));
    // whole turns drop off; a value no angle can be gives no text
    EXPECT_EQ(RatoGocS((720 + 105.5) * kDeg, 2), QStringLiteral("105°30'00.00\""));
    // Neighbouring doubles lie far more than a turn apart at this size, so no particular angle can
    // be expected; the text must merely not turn negative.
    EXPECT_FALSE(RatoGocS(1e304, 2).contains(u'-'));
    EXPECT_EQ(RatoGocS(std::nan(""), 2), QString());

    // Packed text is cut from the decimal point leftwards: 15.25 are the seconds, 30 the minutes,
    // and what is left, 105, the degrees.
    const auto packed = TextToAngle("1053015.25", 0);
    ASSERT_TRUE(packed);
    EXPECT_NEAR(*packed, dms(105, 30, 15.25), 1e-12);
    const auto spaced = TextToAngle("21 01 05.5", 0);
    ASSERT_TRUE(spaced);
    EXPECT_NEAR(*spaced, dms(21, 1, 5.5), 1e-12);
    const auto own = TextToAngle(RatoGocS(dms(21, 1, 5.123456), 6), 0);
    ASSERT_TRUE(own);
    EXPECT_NEAR(*own, dms(21, 1, 5.123456), 1e-12);
    // Kind 0 needs degrees, minutes and seconds: three digits before the point cannot hold them,
    // and two fields are one short.
    EXPECT_FALSE(TextToAngle("105.5", 0));
    EXPECT_FALSE(TextToAngle("21 01", 0));
    EXPECT_FALSE(TextToAngle("21 0x 05", 0));
    const auto dec = TextToAngle("105.25°", 1);
    ASSERT_TRUE(dec);
    EXPECT_NEAR(*dec, 105.25 * kDeg, 1e-15);
}

TEST(WebMapMeasure, MeridianRuleAndTexts)
{
    // The meridian lies 0.75 degrees east of the first point up to and including 108, and 0.75
    // degrees west beyond it: 108.0001 - 0.75 = 107.2501.
    EXPECT_DOUBLE_EQ(measuringMeridian(108.0), 108.75);
    EXPECT_NEAR(measuringMeridian(108.0001), 107.2501, 1e-12);
    // Unit 0 is square metres with three decimals, 1 hectares with four (divided by 10,000), 2
    // square kilometres with six (divided by 1,000,000).
    EXPECT_EQ(AreaText(12345.6789, 0), QStringLiteral("Diện tích: 12345.679m2"));
    EXPECT_EQ(AreaText(12345.6789, 1), QStringLiteral("Diện tích: 1.2346ha"));
    EXPECT_EQ(AreaText(12345.6789, 2), QStringLiteral("Diện tích: 0.012346km2"));
    EXPECT_EQ(LengthText(1234.5678, 0), QStringLiteral("Chiều dài : 1234.568 m"));
    EXPECT_EQ(LengthText(1234.5678, 1), QStringLiteral("Chiều dài : 1.235 km"));
    EXPECT_EQ(PerimeterText(2 * kPi * 10, 0), QStringLiteral("Chu vi: 62.832 m"));
    EXPECT_EQ(AreaText(kPi * 100, 0), QStringLiteral("Diện tích: 314.159m2"));
}

TEST(WebMapMeasure, LengthsAndAreasAgreeWithProj)
{
    // A ring near Hà Nội, and one east of 108 degrees (meridian west of it).
    const std::vector<std::vector<LatLon>> rings = {
        {{21.0285, 105.8048}, {21.0301, 105.8102}, {21.0242, 105.8121}, {21.0229, 105.8060}},
        {{12.2401, 109.1901}, {12.2450, 109.1990}, {12.2380, 109.2030}},
    };
    geod_geodesic g;
    geod_init(&g, 6378137.0, 1 / 298.257223563);
    for (const auto& ring : rings) {
        // One meridian, taken from the first vertex, serves the whole ring, so its points share a
        // plane: 105.8048 gives 106.5548 and 109.1901 gives 108.4401. The six decimals of
        // std::to_string hold both.
        const double L0 = measuringMeridian(ring.front().lon);
        const testing_support::ProjOracle tm("+proj=tmerc +ellps=WGS84 +k=0.9999 +x_0=500000 +lon_0=" + std::to_string(L0));
        std::vector<std::pair<double, double>> xy;
        for (const LatLon& v : ring) {
            const PJ_COORD c = tm.run(proj_torad(v.lon), proj_torad(v.lat));
            xy.emplace_back(c.xy.x, c.xy.y);
        }
        double len = 0, per = 0, twice = 0, geodesic = 0;
        for (size_t i = 0; i < xy.size(); ++i) {
            const auto& a = xy[i];
            const auto& b = xy[(i + 1) % xy.size()];
            const double d = std::hypot(b.first - a.first, b.second - a.second);
            per += d;
            // The path stays open, so the side from the last vertex back to the first counts for
            // the perimeter alone.
            if (i + 1 < xy.size())
                len += d;
            // Shoelace sum, twice the signed area; its sign depends on the ring's direction, hence
            // std::abs below.
            twice += a.first * b.second - b.first * a.second;
            double s12, az1, az2;
            geod_inverse(&g, ring[i].lat, ring[i].lon, ring[(i + 1) % ring.size()].lat, ring[(i + 1) % ring.size()].lon,
                         &s12, &az1, &az2);
            geodesic += s12;
        }
        EXPECT_NEAR(pathLength(ring), len, 1e-6);
        EXPECT_NEAR(ringPerimeter(ring), per, 1e-6);
        // The tolerance is wider than for lengths because the products are near 1e12, where
        // neighbouring doubles lie some 1e-4 apart.
        EXPECT_NEAR(ringArea(ring), std::abs(twice) / 2, 1e-3);
        // The plane carries the projection's scale (about 0.99997 at 0.75 degrees from the meridian).
        EXPECT_NEAR(ringPerimeter(ring) / geodesic, 0.99997, 5e-5);
    }
}

TEST(WebMapConversions, AgainstProjPipelines)
{
    MapCoordinateSettings s;  // meridian 105 00, 3 degree zone
    s.kind = 2;
    double X, Y;
    // X is the northing and Y the easting. On the central meridian the easting is exactly the
    // false easting of 500,000.
    BLtoXY(s, 21.0, 105.0, X, Y);
    EXPECT_DOUBLE_EQ(Y, 500000.0);
    EXPECT_NEAR(X, 2323000, 1000);
    const testing_support::ProjOracle tm("+proj=tmerc +ellps=WGS84 +k=0.9999 +x_0=500000 +lon_0=105");
    for (const LatLon p : {LatLon{21.0, 105.0}, LatLon{10.8, 106.7}, LatLon{16.05, 108.2}}) {
        BLtoXY(s, p.lat, p.lon, X, Y);
        const PJ_COORD c = tm.run(proj_torad(p.lon), proj_torad(p.lat));
        EXPECT_NEAR(Y, c.xy.x, 1e-4);
        EXPECT_NEAR(X, c.xy.y, 1e-4);
    }

    // VN2000: the published sets as coordinate-frame Helmert steps, each direction its own set.
    const std::string vnToWgs[2] = {
        "+x=-191.90441429 +y=-39.30318279 +z=-111.45032835 +rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278",
        "+x=-192.87281891234164 +y=-39.381637014035576 +z=-111.20160036164359 +rx=0.002049 +ry=0.00050134 "
        "+rz=-0.00334617 +s=0.018783119"};
    // These are the sets above with their signs turned. That undoes a Helmert step to first order,
    // so the round trip is held to 2e-8 degrees, about 2 mm, rather than to rounding.
    const std::string wgsToVn[2] = {
        "+x=191.90441429 +y=39.30318279 +z=111.45032835 +rx=0.00928836 +ry=-0.01975479 +rz=0.00427372 +s=-0.252906278",
        "+x=192.87281891234164 +y=39.381637014035576 +z=111.20160036164359 +rx=-0.002049 +ry=-0.00050134 "
        "+rz=0.00334617 +s=-0.018783119"};
    double Xv[2], Yv[2];
    for (int set = 0; set < 2; ++set) {
        s.kind = 0;
        s.set = datum::Vn2000Set(set);
        const testing_support::ProjOracle fwd(
            "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +convention=coordinate_frame +exact " +
            wgsToVn[set] + " +step +inv +proj=cart +ellps=WGS84 +step +proj=tmerc +ellps=WGS84 +k=0.9999 +x_0=500000 +lon_0=105");
        const testing_support::ProjOracle back(
            "+proj=pipeline +step +inv +proj=tmerc +ellps=WGS84 +k=0.9999 +x_0=500000 +lon_0=105 +step +proj=cart "
            "+ellps=WGS84 +step +proj=helmert +convention=coordinate_frame +exact " +
            vnToWgs[set] + " +step +inv +proj=cart +ellps=WGS84");
        for (const LatLon p : {LatLon{21.0, 105.0}, LatLon{21.03, 105.85}, LatLon{20.5, 104.2}}) {
            BLtoXY(s, p.lat, p.lon, X, Y);
            const PJ_COORD c = fwd.run(proj_torad(p.lon), proj_torad(p.lat), 0.0);
            EXPECT_NEAR(Y, c.xy.x, 2e-3);
            EXPECT_NEAR(X, c.xy.y, 2e-3);
            double B, L;
            XYtoBL(s, X, Y, B, L);
            EXPECT_NEAR(B, p.lat, 2e-8);
            EXPECT_NEAR(L, p.lon, 2e-8);
            // PROJ takes the easting first, so Y goes in before X.
            const PJ_COORD q = back.run(Y, X, 0.0);
            EXPECT_NEAR(proj_todeg(q.lpz.phi), B, 2e-8);
            EXPECT_NEAR(proj_todeg(q.lpz.lam), L, 2e-8);
        }
        // Both sets are kept at one point, to be compared below with plain WGS-84 and with each
        // other.
        BLtoXY(s, 21.0, 105.0, Xv[set], Yv[set]);
    }
    s.kind = 2;
    s.set = datum::Vn2000Set::QD05_2007;
    BLtoXY(s, 21.0, 105.0, X, Y);
    EXPECT_NEAR(Xv[0] - X, 110, 20);   // north
    EXPECT_NEAR(Yv[0] - Y, -200, 30);  // west
    EXPECT_NEAR(std::hypot(Xv[0] - Xv[1], Yv[0] - Yv[1]), 0.7, 0.3);
    // BLHtoXYH is VN2000 even in a WGS-84 kind.
    double Xh, Yh, H;
    // The meridian goes in as radians while latitude and longitude stay in degrees. The result
    // must match set 0 although s.kind is 2.
    BLHtoXYH(s, 105 * kDeg, 0.9999, 21.0, 105.0, Xh, Yh, H);
    EXPECT_NEAR(Xh, Xv[0], 1e-6);
    EXPECT_EQ(H, 0.0);
}

TEST(WebMapSlopes, TicksOfASegment)
{
    // Defaults: spacing 1, short 1, long 2, every second long; a 5.5 m segment due north, ticks to the east.
    const auto ticks = slopeTicks(0, 0, 0, 5.5, kPi / 2, 1, 1, 2, 2);
    // Ticks stand at 0, 1, 2, 3, 4 and 5 m; the next, at 6 m, would pass the end at 5.5 m.
    ASSERT_EQ(ticks.size(), 6u);
    EXPECT_FALSE(ticks[0].onMap);
    for (size_t k = 0; k < ticks.size(); ++k) {
        EXPECT_NEAR(ticks[k].y1, double(k), 1e-12);
        // Tick 0 is short although 0 divides by the period; the long ones start at 2.
        EXPECT_EQ(ticks[k].isLong, k == 2 || k == 4) << k;
        EXPECT_NEAR(ticks[k].x2 - ticks[k].x1, ticks[k].isLong ? 2.0 : 1.0, 1e-12);
    }
    EXPECT_EQ(slopeTicks(0, 0, 0, 5.5, kPi / 2, 0, 1, 2, 2).size(), 1u);   // spacing 0: the first only
    EXPECT_EQ(slopeTicks(0, 0, 0, 5.5, kPi / 2, -1, 1, 2, 2).size(), 1u);
    for (const auto& t : slopeTicks(0, 0, 0, 5.5, kPi / 2, 1, 1, 2, 0))  // period 0: all short
        EXPECT_FALSE(t.isLong);
    for (const auto& t : slopeTicks(0, 0, 0, 5.5, 3 * kPi / 2, 1, 1, 2, 2))  // the other side points west
        EXPECT_LT(t.x2, t.x1);
}

TEST(WebMapSlopes, Crossing)
{
    double x = -1, y = -1;
    EXPECT_TRUE(Giaocatbatky(0, 0, 10, 0, 5, -1, 5, 1, x, y));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0);
    x = y = -1;
    // The lines would meet at (5, 0), but the second segment starts at y = 1; x keeps its old
    // value when nothing is found.
    EXPECT_FALSE(Giaocatbatky(0, 0, 10, 0, 5, 1, 5, 3, x, y));
    EXPECT_EQ(x, -1);
    // Parallel segments have no crossing.
    EXPECT_FALSE(Giaocatbatky(0, 0, 10, 0, 0, 1, 10, 1, x, y));
}
