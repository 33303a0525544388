/*
 * Checks the route calculation against values that can be worked out by hand. Some tests pass a
 * start point, one apex and an end point through ComputeCenterline and read the apex results,
 * stakes, error count and messages it returns; the others call the azimuth, scale, text and
 * clothoid helpers directly. No state passes from one test to the next. Results of type real are
 * cast to double before they are compared, so agreement is tested to double precision at best.
 */
#include "route/alignment/centerline.h"
#include "route/alignment/route_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace route_alignment;

namespace {

// Each row gives name, X, Y, radius and transition length. The start and end rows leave out the
// last two.
std::vector<ApexRow> rows(std::initializer_list<ApexRow> list) { return std::vector<ApexRow>(list); }

} // namespace

TEST(RouteGeometry, AzimuthsAndTurnOfANorthThenEastRoute)
{
    // Azimuths run clockwise from north, from the first point to the second, and lie above 0 up to
    // 360. From (1000, 0) to the origin is due south, 180.
    EXPECT_DOUBLE_EQ(double(AzimuthDeg(1000, 0, 0, 0)), 180.0);
    EXPECT_DOUBLE_EQ(double(AzimuthDeg(1000, 0, 1000, 1000)), 90.0);
    EXPECT_DOUBLE_EQ(double(AzimuthDeg(0, 0, 100, 0)), 360.0); // due north, never 0
    EXPECT_DOUBLE_EQ(double(AzimuthDeg(5, 5, 5, 5)), 270.0);   // a zero leg
    CenterlineOptions o;
    const CenterlineResult r = ComputeCenterline(rows({{"A", 0, 0}, {"D1", 1000, 0, 0, 0}, {"B", 1000, 1000}}), {}, o);
    ASSERT_EQ(r.apexes.size(), 1u);
    const ApexResult& a = r.apexes[0];
    // Seen from D1, the leg back to A has azimuth 180 and the leg to B 90, and 90 − 180 + 360 is
    // 270.
    EXPECT_DOUBLE_EQ(double(a.beta), 270.0);
    EXPECT_EQ(a.side, "P");
    // The right angle comes out as 89 59 60.0: the parts are not carried, so code that prints them
    // has to do so.
    EXPECT_EQ(a.apexAngle().D, 89);
    EXPECT_EQ(a.apexAngle().M, 59);
    EXPECT_NEAR(double(a.apexAngle().S), 60.0, 1e-9);
    EXPECT_EQ(a.relation, QString(7, ' '));
}

TEST(RouteGeometry, ScaleCorrectionByChoice)
{
    EXPECT_NEAR(double(ScaleCorrection::fromChoice(2).at(500000)), -0.0004, 1e-15);
    EXPECT_NEAR(double(ScaleCorrection::fromChoice(1).at(500000)), -0.0001, 1e-15);
    EXPECT_EQ(double(ScaleCorrection::fromChoice(3).at(600000)), 0.0);
    const real dy = 100000;
    // For dy = 100000 the expected value is about 0.000123, and it grows with the square of the
    // distance from 500000.
    EXPECT_NEAR(double(ScaleCorrection::fromChoice(0).at(500000 + dy)), double(dy * dy / (2 * 6372000.0L * 6372000.0L)), 1e-18);
}

TEST(RouteGeometry, RadiusCodes)
{
    CenterlineOptions o;
    // 1001: the two transitions meet, K = 2L.
    CenterlineResult r = ComputeCenterline(rows({{"A", 0, 0}, {"D1", 1000, 0, 1001, 60}, {"B", 1500, 500}}), {}, o);
    ASSERT_EQ(r.apexes.size(), 1u);
    EXPECT_NEAR(double(r.apexes[0].curve.K), 120.0, 1e-9);
    // Each transition turns the route by L/(2R). With no arc between them the two make up the
    // whole turn, so R·α = L = 60; for this turn of 45° R is about 76.4.
    EXPECT_NEAR(double(r.apexes[0].curve.R * DmsToRad(r.apexes[0].alpha())), 60.0, 1e-9);
    // 999: the curve starts at the start point, T = D01 exactly.
    r = ComputeCenterline(rows({{"A", 0, 0}, {"D1", 400, 0, 999, 60}, {"B", 800, 400}}), {}, o);
    // The error count is asserted first, since the values below mean something only if the radius
    // was found.
    ASSERT_EQ(r.errorCount, 0) << r.messages.join("\n").toStdString();
    const ApexResult& a = r.apexes[0];
    EXPECT_NEAR(double(a.curve.T), 400.0, 1e-9);
    EXPECT_NEAR(double(a.ND.X), 0.0, 1e-9);
    EXPECT_NEAR(double(a.ND.Y), 0.0, 1e-9);
    EXPECT_NEAR(double(a.chND), 0.0, 1e-9);
    // 999 without transition is a radius of 999 m.
    r = ComputeCenterline(rows({{"A", 0, 0}, {"D1", 1000, 0, 999, 0}, {"B", 1500, 500}}), {}, o);
    EXPECT_DOUBLE_EQ(double(r.apexes[0].curve.R), 999.0);
}

TEST(RouteGeometry, DegenerateApexesAreCountedNotComputedAsNaN)
{
    CenterlineOptions o;
    // The cases are a zero radius with a transition, a 1001 curve on a straight route, where L/α
    // would divide by zero, an end point on top of the apex, and a right-angle turn of radius 300
    // whose tangent of 300 m does not fit the 100 m leg.
    struct Case {
        ApexRow apex;
        ApexRow end;
        const char* part;
    } cases[] = {
        {{"D1", 1000, 0, 0, 50}, {"B", 1500, 500}, "Bán kính (R) bằng 0"},
        {{"D1", 1000, 0, 1001, 50}, {"B", 2000, 0}, "Góc chuyển hướng bằng 0"},
        {{"D1", 1000, 0, 300, 0}, {"B", 1000, 0}, "chiều dài bằng 0"},
        {{"D1", 100, 0, 300, 0}, {"B", 100, 300}, "Không đủ đoạn nối"},
    };
    for (const Case& c : cases) {
        const CenterlineResult r = ComputeCenterline(rows({{"A", 0, 0}, c.apex, c.end}), {}, o);
        // One bad apex may be counted more than once, so only a minimum is asked for.
        EXPECT_GE(r.errorCount, 1) << c.part;
        EXPECT_TRUE(r.messages.join("\n").contains(QString::fromUtf8(c.part)))
            << r.messages.join("\n").toStdString();
        // A NaN in the curve would spread into the stake coordinates, so both a centre and a side
        // point are tested.
        for (const StakeRecord& s : r.stakes)
            ASSERT_TRUE(std::isfinite(double(s.centre.X)) && std::isfinite(double(s.left.Y))) << c.part;
    }
    // The 999 solve that has no radius: one counted line, no box.
    const CenterlineResult r = ComputeCenterline(rows({{"A", 0, 0}, {"D1", 20, 0, 999, 60}, {"B", 20, 100}}), {}, o);
    EXPECT_TRUE(r.messages.join("\n").contains(QStringLiteral("Delta < 0, Chọn lại thông số \" Lỗi thông số Delta không hợp lý\"")));
}

TEST(RouteGeometry, ChainageTextsAndStakeNames)
{
    EXPECT_EQ(ChainageText(12345.678L), "Km12+345.678");
    // Metres are not padded with zeros, and for -5 below the sign stays on the kilometre part
    // although that is 0.
    EXPECT_EQ(ChainageText(12005.5L), "Km12+5.500");
    EXPECT_EQ(ChainageText(20), "Km0+20.000");
    EXPECT_EQ(ChainageText(-5), "Km-0+5.000");
    // Names fill nine characters. Whole kilometres give KM, other whole hundreds H, and 150, being
    // neither, gives nine blanks.
    EXPECT_EQ(KmStakeName(100), " H1      ");
    EXPECT_EQ(KmStakeName(1000), "KM1      ");
    EXPECT_EQ(KmStakeName(12000), "KM12     ");
    EXPECT_EQ(KmStakeName(150), QString(9, ' '));
    // Chainages past what a 64-bit integer holds still give their digits.
    EXPECT_EQ(ChainageText(1e22L), "Km10000000000000000000+0.000");
    EXPECT_EQ(KmStakeName(1e22L).trimmed(), "KM10000000000000000000");
    EXPECT_GE(KmStakeName(1.0001e21L).size(), 9);   // no overflow on the way
    EXPECT_EQ(KmStakeName(-0.0L).trimmed(), "KM0");
    EXPECT_EQ(ApexNumberText("D5"), "5 ");
    EXPECT_EQ(ApexNumberText("A3"), "A3");
    EXPECT_DOUBLE_EQ(double(ChainageFromStakeName("K12", 11990)), 12000.0);
    // H3 gives only the hundreds, so the kilometre comes from the second argument: 12290 lies in
    // km 12, hence 12300. A name that is neither K nor H gives 0.
    EXPECT_DOUBLE_EQ(double(ChainageFromStakeName("H3", 12290)), 12300.0);
    EXPECT_DOUBLE_EQ(double(ChainageFromStakeName("A1", 500)), 0.0);
}

// 149 59 60.0 as the apex angle's parts leave it: the line carries the full
// minute into the degrees.
TEST(RouteGeometry, CurveFileLineOfTheExample)
{
    const DmsParts angle{149, 59, 60.0L};
    const QString line = YtcLine("P", 1234.5678L, angle, 500, 0, "D3");
    // The line has fixed columns: 1 + 9 + 13 + 4 + 3 + 5 + 11 + 11 + 4 + 9 = 70 characters.
    EXPECT_EQ(line.size(), 70);
    EXPECT_EQ(line, "P" + QString(9, ' ') + "     1234.568" + " 150" + "  0" + "  0.0" + "    500.000" + "      0.000" + " D3 "
                        + QString(9, ' '));
}

TEST(RouteGeometry, ExactClothoidMendsTheSeries)
{
    // R 300, L 150: the series' t is 0.27 mm off the exact clothoid's.
    const CurveElements exact = ClothoidCurveElements(300, 150, 0.6L);
    const CurveElements series = ClothoidCurveElementsSeries(300, 150, 0.6L);
    // The lower bound matters as much as the upper: it fails if both functions come to use the
    // same formula.
    EXPECT_GT(std::fabs(double(exact.t - series.t)), 0.0002);
    EXPECT_LT(std::fabs(double(exact.t - series.t)), 0.0004);
    // Both forms agree where τ is small.
    const ClothoidPoint a = ClothoidXY(30, 1000 * 30), b = ClothoidSeriesXY(30, 1000 * 30);
    EXPECT_NEAR(double(a.x), double(b.x), 1e-12);
    EXPECT_NEAR(double(a.y), double(b.y), 1e-12);
    // The series and the quadrature branches meet at τ = 6.
    const real A2 = 100;
    const real l = std::sqrt(2 * A2 * 6.0L);
    // At τ = 6 the length is √1200, about 34.64, so the two lengths differ by about 7e-8, just
    // inside the tolerance of 1e-7.
    const ClothoidPoint lo = ClothoidXY(l * (1 - 1e-9L), A2), hi = ClothoidXY(l * (1 + 1e-9L), A2);
    EXPECT_NEAR(double(lo.x), double(hi.x), 1e-7);
    EXPECT_NEAR(double(lo.y), double(hi.y), 1e-7);
}
