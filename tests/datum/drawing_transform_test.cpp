// The whole-drawing transformation: the settings of every pair of systems,
// the point chains against PROJ, the VN2000-HN72 fit and its reuse, the
// construction cases, and the walk over a drawing's entities.

#include "datum/drawing_transform.h"
#include "datum/drawing_walk.h"

#include "platform/cad/dxf.h"
#include "platform/cad/geometry.h"
#include "platform/core/errors.h"
#include "proj_oracle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDir>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace datum;
using namespace testing_support;
namespace cad = platform::cad;

namespace {

// Fills the dialog's controls the way a user would type them: degrees and minutes are texts, and
// the old meridian is always 105 degrees 00. The new one is 105 degrees 45 unless the caller says
// otherwise, so even a pair with the same system on both sides really moves points, and the
// "10545" in the expected file suffixes comes from these defaults.
TTransformControls controls(int oldS, int newS, QString dNew = "105", QString mNew = "45")
{
    TTransformControls c;
    c.CBoxHetoadocu = oldS;
    c.CBoxHetoadomoi = newS;
    c.EDocu = "105";
    c.EPhutcu = "00";
    c.EDomoi = dNew;
    c.EPhutmoi = mNew;
    c.RGRgioihantc = 0;  // "Trong múi chiếu"
    return c;
}

// A refusal is only reported, and the settings are returned all the same, because GoogleTest's
// ASSERT macros cannot be used in a function that returns a value. Pairs with HN72 on either side
// need cp; for the others nullptr will do.
TDrawingTransform settings(const TTransformControls& c, const CommonPointList* cp = nullptr)
{
    TDrawingTransform t;
    const std::optional<QString> refused = ReadTransformSettings(c, nullptr, cp, t);
    EXPECT_FALSE(refused) << (refused ? refused->toStdString() : "");
    return t;
}

std::string tmerc(double lon, double k, const char* ellps)
{
    return "+proj=tmerc +lon_0=" + std::to_string(lon) + " +k=" + std::to_string(k) + " +x_0=500000 +ellps=" + ellps;
}

// The datum shift as a fragment to be set between an inverse and a forward projection: geographic
// to cartesian, seven parameters, back to geographic. It starts with "+step" and ends with a blank
// so that the neighbours can be joined directly. The convention fixes the sign of the rotations;
// with the other one the result would be off.
const std::string kVnToWgs =
    "+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 +z=-111.45032835 "
    "+rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 +convention=coordinate_frame "
    "+step +inv +proj=cart +ellps=WGS84 ";

// Synthetic common points: a grid over northern Viet Nam in the VN2000 105
// degree 6 degree plane, with "HN72" values a known affine map of them, so
// that the local fit reproduces the map exactly.
void hn72OfVn(double x2, double y2, double& x7, double& y7)
{
    // x is the northing and y the easting. 500000 is taken off the easting before the small
    // rotation and put back after it. For x2 = 2200000, y2 = 500000 this gives x7 = 2200044 - 28.5
    // = 2200015.5 and y7 = -22 + 500000 + 61.25 = 500039.25.
    x7 = 1.00002 * x2 + 0.00001 * (y2 - 500000) - 28.5;
    y7 = -0.00001 * x2 + 1.00002 * (y2 - 500000) + 500000 + 61.25;
}
void vnOfHn72(double x7, double y7, double& x2, double& y2)
{
    // Inverse of the 2x2 part.
    const double a = 1.00002, b = 0.00001, c = -0.00001, d = 1.00002, det = a * d - b * c;
    // The shifts come off first, since the 2x2 part was applied before they were added. v also
    // drops the 500000, which returns only after the solution. The determinant is about 1.00004,
    // so the division cannot fail.
    const double u = x7 + 28.5, v = y7 - 500000 - 61.25;
    x2 = (d * u - b * v) / det;
    y2 = (-c * u + a * v) / det + 500000;
}
// 45 by 45 points, 2025 in all, named P1 onwards so that no name occurs twice. Nothing is random:
// each call gives the same list, which lets tests refer to a point by its index.
CommonPointList commonPoints()
{
    CommonPointList list;
    int n = 0;
    for (double x = 2000000; x <= 2400000; x += 9000)
        for (double y = 300000; y <= 700000; y += 9000) {
            TDiemGoc p;
            p.Ten = QStringLiteral("P%1").arg(++n);
            // The shift is at most 13 m in northing and 7 m in easting, little against the spacing
            // of 9 km, so it breaks the regular grid without letting points meet. The HN72 values
            // are taken from the shifted position, so the affine relation stays exact.
            p.X2 = x + 13.0 * std::sin(y), p.Y2 = y + 7.0 * std::cos(x);
            hn72OfVn(p.X2, p.Y2, p.X7, p.Y7);
            list.push_back(p);
        }
    return list;
}

} // namespace

// The loops use the enumerators of the systems as table indexes, so the rows and columns must keep
// the order of the enumeration.
TEST(DrawingTransformSettings, CaseCodesAndSuffixesOfEveryPair)
{
    // old \ new: VN2000, WGS-84, HN72, UTM, construction.
    const int codes[5][5] = {{0, 1, 2, 1, 35}, {1, 0, 12, 1, 35}, {20, 21, 0, 23, 35}, {1, 1, 32, 0, 35}, {34, 34, 34, 34, 33}};
    // The case code alone does not tell all pairs apart: VN2000 to WGS-84 and VN2000 to UTM are
    // both code 1, and only this flag separates them. It is set for the four pairs that join UTM
    // with VN2000 or HN72.
    const bool twoStep[5][5] = {{0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {1, 0, 1, 0, 0}, {0, 0, 0, 0, 0}};
    const QString suffix[5] = {"_VN2000_10545.dxf", "_WGS84_10545.dxf", "_HN72_10545.dxf", "_UTM_10545.dxf", "_CT.dxf"};
    // Handed to every pair, though only those with HN72 need it, so that one loop can serve the
    // whole table.
    const CommonPointList cp = commonPoints();
    for (int o = 0; o < 5; ++o)
        for (int n = 0; n < 5; ++n) {
            const TDrawingTransform t = settings(controls(o, n), &cp);
            EXPECT_EQ(t.CaseCode, codes[o][n]) << o << " -> " << n;
            EXPECT_EQ(t.TwoStep, twoStep[o][n]) << o << " -> " << n;
            // When both sides are the same system its name is left out and only the meridian
            // remains. Construction to construction is the exception: it has no meridian to show
            // and keeps "_CT".
            EXPECT_EQ(t.OutputSuffix, o == n && n != kDrawConstruction ? QString("_10545.dxf") : suffix[n]) << o << n;
        }
    // The folder stays, blank included, and the suffix replaces the extension, so a .dwg source
    // also ends as .dxf.
    EXPECT_EQ(transformedFileName("/d/Khu A/binhdo.dwg", settings(controls(kDrawHN72, kDrawVN2000), &cp).OutputSuffix),
              "/d/Khu A/binhdo_VN2000_10545.dxf");
    EXPECT_EQ(transformedFileName("/d/plan.dxf", settings(controls(kDrawVN2000, kDrawConstruction)).OutputSuffix),
              "/d/plan_CT.dxf");

    // Scales: HN72 1 in either zone; the others by their zone.
    for (int zone : {0, 1}) {
        // Both zones are switched together, so one run checks the old scale (Heso), which must
        // ignore the zone, and the new one (Heso1), which must follow it: 0.9999 for zone 0 and
        // 0.9996 for zone 1.
        TTransformControls c = controls(kDrawHN72, kDrawWGS84);
        c.RGMuichieucu = zone;
        c.RGMuichieumoi = zone;
        const TDrawingTransform t = settings(c, &cp);
        EXPECT_EQ(t.Heso, 1.0);
        EXPECT_EQ(t.Heso1, zone == 1 ? 0.9996 : 0.9999);
        EXPECT_EQ(t.oldEllipsoid, kKrasovsky);
    }
    // Limits "Trong múi chiếu" by the old system and zone.
    TTransformControls c = controls(kDrawVN2000, kDrawVN2000);
    // For zone 0 the right limit lies 166982 m east of the 500000 m central easting, and the left
    // one, used in a later test, is 333018, the same distance west. Zone 1 reaches further, to
    // 166021 on the left.
    EXPECT_EQ(settings(c).LimitRight, 666982);
    c.RGMuichieucu = 1;
    EXPECT_EQ(settings(c).LimitLeft, 166021);
    EXPECT_EQ(settings(controls(kDrawHN72, kDrawVN2000), &cp).LimitTop, 10002138);
}

// The reader returns a message when it refuses and an empty optional when it accepts, so
// EXPECT_TRUE here means "refused". The same t is handed to each call, and nothing is read from it
// after a refusal.
TEST(DrawingTransformSettings, TextsThatAreNoNumbersAndMissingCommonPointsRefuseTheRun)
{
    TDrawingTransform t;
    TTransformControls c = controls(kDrawVN2000, kDrawVN2000);
    c.EPhutmoi = "4x5";
    EXPECT_TRUE(ReadTransformSettings(c, nullptr, nullptr, t));
    c = controls(kDrawConstruction, kDrawVN2000);
    // The height is needed only with a construction system, so the old side is switched to one
    // before the text is emptied; the meridian fields are valid again, which leaves the height as
    // the only reason to refuse.
    c.EHC = "";
    EXPECT_TRUE(ReadTransformSettings(c, nullptr, nullptr, t));
    // An HN72 case without at least 8 common points.
    CommonPointList few = commonPoints();
    // One below the minimum, so the test pins the limit itself and not just the empty list.
    few.resize(7);
    const std::optional<QString> refused = ReadTransformSettings(controls(kDrawHN72, kDrawVN2000), nullptr, &few, t);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains("điểm trùng"));
    // None at all: the message names the archive and the two places it is looked for.
    const std::optional<QString> none = ReadTransformSettings(controls(kDrawVN2000, kDrawHN72), nullptr, nullptr, t);
    // A null list is counted as zero points and refused with a message, not dereferenced.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->contains("có 0 điểm"));
    EXPECT_TRUE(none->contains("\"Geodata/VN2000-HN72.dat\"")) << none->toStdString();
    for (const QString& place : CommonPointArchivePlaces())
        EXPECT_TRUE(none->contains(QDir::toNativeSeparators(place))) << place.toStdString();
    // The construction and national systems need no common points.
    EXPECT_FALSE(ReadTransformSettings(controls(kDrawConstruction, kDrawWGS84), nullptr, nullptr, t));
}

// Each row sends the same points through our chain and through an equivalent PROJ pipeline, and
// the two must agree within 1 mm. A round trip follows, because a chain and its reverse use
// separate code paths that could drift apart.
TEST(DrawingPointTransform, NationalChainsAgreeWithProj)
{
    struct Row {
        int oldS, newS, zoneOld, zoneNew;
        double lonOld, lonNew;
        std::string pipeline;
    };
    const std::vector<Row> rows = {
        {kDrawVN2000, kDrawVN2000, 0, 0, 105, 105.75,
         "+proj=pipeline +step +inv " + tmerc(105, 0.9999, "WGS84") + " +step " + tmerc(105.75, 0.9999, "WGS84")},
        {kDrawVN2000, kDrawWGS84, 0, 1, 105, 105,
         "+proj=pipeline +step +inv " + tmerc(105, 0.9999, "WGS84") + " " + kVnToWgs + "+step " + tmerc(105, 0.9996, "WGS84")},
        {kDrawVN2000, kDrawUTM1975, 0, 1, 105, 105,
         "+proj=pipeline +step +inv " + tmerc(105, 0.9999, "WGS84") + " " + kVnToWgs +
             "+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-198 +y=-881 +z=-317 +step +inv +proj=cart "
             "+ellps=evrst30 +step " + tmerc(105, 0.9996, "evrst30")},
        {kDrawUTM1975, kDrawWGS84, 1, 1, 105, 105,
         "+proj=pipeline +step +inv " + tmerc(105, 0.9996, "evrst30") +
             " +step +proj=cart +ellps=evrst30 +step +proj=helmert +x=198 +y=881 +z=317 +step +inv +proj=cart "
             "+ellps=WGS84 +step " + tmerc(105, 0.9996, "WGS84")},
    };
    for (const Row& r : rows) {
        // The decimal meridian is split into the two texts of the dialog: 105.75 becomes "105" and
        // round(0.75 * 60) = "45". Rounding, not cutting, keeps a minute from being lost to a
        // binary fraction just below it.
        TTransformControls c = controls(r.oldS, r.newS, QString::number(int(r.lonNew)),
                                        QString::number(int(std::round((r.lonNew - int(r.lonNew)) * 60))));
        c.RGMuichieucu = r.zoneOld;
        c.RGMuichieumoi = r.zoneNew;
        DrawingPointTransform T(settings(c));
        const ProjOracle proj(r.pipeline);
        // The points lie 60 km east, 80 km west and 120 km east of the central meridian, at
        // northings from 1200 to 2320 km. For the VN2000 rows these eastings are inside the zone
        // limits; a point outside would be returned unchanged and fail the comparison.
        for (auto [n, e] : {std::pair{2320000.125, 560000.5}, {1200000.0, 420000.0}, {2100000.0, 620000.0}}) {
            double X, Y;
            T.X0Y0toX1Y1(n, e, X, Y);
            // PROJ takes the easting first, our transformation the northing. The result is read
            // back by the names n and e, so the two orders do not get mixed.
            const PJ_COORD p = proj.run(e, n);
            EXPECT_NEAR(X, p.enu.n, 1e-3) << r.oldS << "->" << r.newS;
            EXPECT_NEAR(Y, p.enu.e, 1e-3) << r.oldS << "->" << r.newS;
        }
    }
    // VN2000 -> WGS-84 -> VN2000 on one meridian closes within 2 mm.
    DrawingPointTransform there(settings(controls(kDrawVN2000, kDrawWGS84, "105", "00")));
    TTransformControls back = controls(kDrawWGS84, kDrawVN2000, "105", "00");
    DrawingPointTransform home(settings(back));
    for (auto [n, e] : {std::pair{2320000.125, 560000.5}, {1200000.0, 420000.0}}) {
        double X, Y, X2, Y2;
        there.X0Y0toX1Y1(n, e, X, Y);
        // Without this check two transformations that did nothing would also close the loop.
        EXPECT_GT(std::hypot(X - n, Y - e), 100.0) << "the datum moves the point";
        home.X0Y0toX1Y1(X, Y, X2, Y2);
        EXPECT_NEAR(X2, n, 2e-3);
        EXPECT_NEAR(Y2, e, 2e-3);
    }
}

// Northing and easting are compared exactly, which works because a point that stays must be handed
// back bit for bit. The new meridian differs from the old, so a point that is transformed cannot
// look kept. The limits themselves, 333018 and 666982, still count as inside.
TEST(DrawingPointTransform, PointsOutsideTheZoneStay)
{
    DrawingPointTransform T(settings(controls(kDrawVN2000, kDrawVN2000)));
    for (double e : {332000.0, 668000.0, 333018.0, 666982.0}) {
        double X, Y;
        T.X0Y0toX1Y1(2300000, e, X, Y);
        const bool kept = X == 2300000 && Y == e;
        EXPECT_EQ(kept, e == 332000.0 || e == 668000.0) << e;
    }
}

// Construction to national is code 34 and the way back is code 35. With the same origin and the
// same height they must undo each other, and each may only stretch the distance from the origin,
// never turn it.
TEST(DrawingPointTransform, ConstructionCasesRoundTripAndKeepTheirDirection)
{
    TTransformControls to = controls(kDrawConstruction, kDrawVN2000, "105", "00");
    to.EHC = "100";
    TDrawingTransform t1 = settings(to);
    TTransformControls from = controls(kDrawVN2000, kDrawConstruction);
    from.EHCmoi = "100";
    TDrawingTransform t2 = settings(from);
    ASSERT_EQ(t1.CaseCode, 34);
    ASSERT_EQ(t2.CaseCode, 35);
    // The test opens the limits and sets the origin itself, since the small distances are measured
    // about a chosen centre. This has to happen before T1 and T2 are built from the settings. In a
    // walk over a drawing, ChangeTD sets the origin from the extents.
    t1.LimitLeft = t2.LimitLeft = -1e9, t1.LimitRight = t2.LimitRight = 1e9, t1.LimitTop = t2.LimitTop = 1e9;
    t1.OriginX = t2.OriginX = 1500000, t1.OriginY = t2.OriginY = 560000;
    DrawingPointTransform T1(t1), T2(t2);
    // Angles in radians from north, so the cosine goes to the northing. 0.3, 2.0 and 4.1 fall in
    // the north-east, south-east and south-west quadrants, where a wrong sign on either axis would
    // show.
    for (double az : {0.3, 2.0, 4.1}) {
        const double n = 1500000 + 3000 * std::cos(az), e = 560000 + 3000 * std::sin(az);
        double X, Y, X2, Y2;
        T1.X0Y0toX1Y1(n, e, X, Y);
        // 100 m above the ellipsoid shortens 3 km by about 4.7 cm, the scale 0.9999 lengthens it back.
        const double D = std::hypot(X - 1500000, Y - 560000);
        // A lower bound only: it shows that the scale did something, as otherwise the round trip
        // below would also pass with two transformations that change nothing.
        EXPECT_GT(std::fabs(D - 3000), 0.01);
        // Scaling about the origin keeps the direction from it. The tolerance is 1e-12 rad, so
        // even a tiny rotation over the 3 km would be caught.
        EXPECT_NEAR(std::atan2(Y - 560000, X - 1500000), std::atan2(e - 560000, n - 1500000), 1e-12);
        T2.X0Y0toX1Y1(X, Y, X2, Y2);
        EXPECT_NEAR(X2, n, 1e-3);
        EXPECT_NEAR(Y2, e, 1e-3);
    }
    // Equal heights: every point stays; the origin itself stays.
    TTransformControls same = controls(kDrawConstruction, kDrawConstruction);
    // Equal old and new heights must cancel completely. The comparison below is exact, so not even
    // a rounding in the last digit is accepted.
    same.EHC = same.EHCmoi = "35";
    TDrawingTransform t3 = settings(same);
    t3.LimitLeft = -1e9, t3.LimitRight = 1e9, t3.LimitTop = 1e9;
    DrawingPointTransform T3(t3);
    double X, Y;
    T3.X0Y0toX1Y1(1234.5, 6789.25, X, Y);
    EXPECT_EQ(X, 1234.5);
    EXPECT_EQ(Y, 6789.25);
    // At the origin the offset is zero and has no direction, so this point must come through
    // exactly, in spite of the height and the scale.
    DrawingPointTransform T1b(t1);
    T1b.X0Y0toX1Y1(1500000, 560000, X, Y);
    EXPECT_EQ(X, 1500000);
    EXPECT_EQ(Y, 560000);
}

// The synthetic map is affine, so a fit made anywhere gives the same coordinates. The coordinates
// therefore cannot show which fit was used; only the counter fitsMade can, and the steps are
// chosen to move it at known places.
TEST(DrawingPointTransform, Hn72FitIsReusedWithin2500MetresAndGivesTheKnownMap)
{
    const CommonPointList cp = commonPoints();
    TTransformControls c = controls(kDrawHN72, kDrawVN2000);
    TDrawingTransform t = settings(c, &cp);
    DrawingPointTransform T(t);
    const ProjOracle proj("+proj=pipeline +step +inv " + tmerc(105, 0.9996, "WGS84") + " +step " + tmerc(105.75, 0.9999, "WGS84"));
    struct Step {
        double n, e;
        int fits;
    };
    // The reach is counted per axis from the point where the fit was made, not from the previous
    // point. (2202499, 502499) is about 3534 m from the first fit, yet only 2499 m on each axis,
    // so the fit is reused. (2202500, 500000) is 1 m north of the second step but exactly 2500 m
    // from the fit, so a new one is made. The last step lies 2499.5 m from the third fit and
    // reuses it.
    const Step steps[] = {{2200000, 500000, 1}, {2202499, 500000, 1}, {2202499, 502499, 1}, {2202500, 500000, 2},
                          {2202500, 497500, 3}, {2202500, 495000.5, 3}};
    // The order of the steps matters, because T carries its last fit from one point to the next.
    for (const Step& s : steps) {
        double X, Y;
        T.X0Y0toX1Y1(s.n, s.e, X, Y);
        EXPECT_EQ(T.fitsMade, s.fits) << s.n << " " << s.e;
        // HN72 on 105 degrees with scale 1 is the common points' own plane.
        double x2, y2;
        vnOfHn72(s.n, s.e, x2, y2);
        // The point is first taken to the common points' plane by the exact inverse; PROJ then
        // does only the change of meridian and scale. The easting y2 goes first.
        const PJ_COORD p = proj.run(y2, x2);
        EXPECT_NEAR(X, p.enu.n, 1e-3);
        EXPECT_NEAR(Y, p.enu.e, 1e-3);
    }
    // The per-point fit of code 21 fits at every point.
    DrawingPointTransform W(settings(controls(kDrawHN72, kDrawWGS84), &cp));
    double X, Y;
    // The two points are 1 m apart, near enough for the HN72 to VN2000 case above to share one
    // fit; here the count must still reach two.
    W.X0Y0toX1Y1(2200000, 500000, X, Y);
    W.X0Y0toX1Y1(2200001, 500000, X, Y);
    EXPECT_EQ(W.fitsMade, 2);
}

// The index is only a faster way to the same choice, so the full search serves as the reference.
// Names and fit values are compared without a tolerance.
TEST(CommonPointIndex, ChoosesWhatTheFullSearchChooses)
{
    CommonPointList cp = commonPoints();
    // A duplicate name nearer than its first occurrence, and points with equal distances.
    TDiemGoc dup = cp[100];
    // The copy lies about 1.4 m from the original and has the same name, P101, but stands at the
    // end of the list. Whichever rule the full search applies to a repeated name, the index has to
    // follow it.
    dup.X2 += 1, dup.Y2 += 1;
    cp.push_back(dup);
    const CommonPointIndex index(cp, true);
    // The fixed seed repeats the same queries on each run with a given standard library. The
    // ranges reach about 100 km beyond the grid on each side, so searches whose nearest points all
    // lie on one side, or far away, are covered too.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> nx(1900000, 2500000), ey(200000, 800000);
    for (int i = 0; i < 300; ++i) {
        // The first query stands exactly on the duplicated point, which random positions would
        // practically never hit: its distance to the first occurrence is zero.
        const double x = i == 0 ? cp[100].X2 : nx(rng), y = i == 0 ? cp[100].Y2 : ey(rng);
        TLocalFit full, fast;
        full.GetDiemTrung(cp, x, y, kVN2000toHN72);
        GetDiemTrungIndexed(fast, cp, index, x, y, kVN2000toHN72);
        ASSERT_EQ(fast.chosenNames, full.chosenNames) << x << " " << y;
        ASSERT_EQ(fast.fit.Xtb, full.fit.Xtb);
        ASSERT_EQ(fast.fit.Ytb, full.fit.Ytb);
    }
}

// ---------------------------------------------------------------- the walk

namespace {

// VN2000 105 degrees to 105 degrees 45 minutes, limits opened wide.
TTransformControls zoneChange()
{
    TTransformControls c = controls(kDrawVN2000, kDrawVN2000);
    c.RGRgioihantc = 1;
    return c;
}

// The expected result in the drawing's own axis order, x for the easting and y for the northing.
// That is also PROJ's order, so nothing is swapped here, unlike in the calls of X0Y0toX1Y1.
struct Reference {
    ProjOracle proj{"+proj=pipeline +step +inv " + tmerc(105, 0.9999, "WGS84") + " +step " + tmerc(105.75, 0.9999, "WGS84")};
    cad::XY operator()(double x, double y) const
    {
        const PJ_COORD p = proj.run(x, y);
        return {p.xy.x, p.xy.y};
    }
};

} // namespace

// Builds one entity of each rule, walks the drawing once and compares each entity with its points
// sent through PROJ. What must follow the projection and what must stay as drawn (heights, text
// size, widths) are both checked.
TEST(ChangeTD, EveryKindFollowsItsRule)
{
    cad::CadDocument doc;
    const Reference T;
    // A block of 8 x 6 units and one that reaches 15 units right of its base.
    cad::Block small;
    small.name = "NHO";
    cad::Block big;
    big.name = "LON";
    {
        cad::Entity l;
        l.type = cad::EntityType::Line;
        l.v = {{0, 0}, {8, 6}};
        small.entities.push_back(l);
        // push_back stores a copy, so the same l can be given new vertices for the second block
        // without changing the first.
        l.v = {{0, 0}, {15, 2}};
        big.entities.push_back(l);
    }
    // The inserts refer to a block by the number returned here, so the blocks must be added before
    // them.
    const int bSmall = doc.addBlock(small), bBig = doc.addBlock(big);
    const double x0 = 560000, y0 = 2300000;
    const cad::EntityId line = doc.AddLine(x0, y0, 0, x0 + 100, y0 + 50, 3);
    const cad::EntityId text = doc.AddText2("A", x0 + 10, y0 + 10, 0, 0, 2.5, 1, 30, 0);
    const cad::EntityId circle = doc.AddCircle(x0 + 200, y0 + 200, 0, 25);
    const cad::EntityId arc = doc.AddArc(x0 + 300, y0 + 300, 0, 30, 10, 90);
    const cad::EntityId ins1 = doc.AddInsBlock(bSmall, x0 + 400, y0 + 400, 0, 1, 0);
    const cad::EntityId ins2 = doc.AddInsBlock(bBig, x0 + 500, y0 + 500, 0, 1, 0);
    // A polyline is made of the vertices gathered since the last clearing. Without this call,
    // vertices left from before would become part of it.
    doc.ClearVertices();
    doc.AddVertex2(x0 + 600, y0 + 600, 0, 0, 1.5, 1.5);
    doc.AddVertex2(x0 + 700, y0 + 650, 0, 0, 1.5, 1.5);
    const cad::EntityId pline = doc.AddPolyline(0, false);

    std::vector<int> percents;
    const TWalkResult r = ChangeTD(doc, zoneChange(), nullptr, [&](int p) {
        percents.push_back(p);
        return true;
    });
    ASSERT_TRUE(r.completed) << r.error.toStdString();
    EXPECT_EQ(r.settings.OutputSuffix, "_10545.dxf");
    // One call for each of the seven entities in the drawing; the lines inside the two blocks are
    // not counted.
    ASSERT_EQ(int(percents.size()), 7);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(r.lastPercent, 100);
    EXPECT_TRUE(doc.modified());

    auto near = [](double a, double b, double tol = 1e-3) { return std::fabs(a - b) <= tol; };
    const cad::XY l0 = T(x0, y0), l1 = T(x0 + 100, y0 + 50);
    const cad::Entity* L = doc.entity(line);
    EXPECT_TRUE(near(L->v[0].x, l0.x) && near(L->v[0].y, l0.y) && near(L->v[1].x, l1.x) && near(L->v[1].y, l1.y));
    EXPECT_EQ(L->v[1].z, 3) << "heights stay";

    const cad::Entity* Tx = doc.entity(text);
    const cad::XY t0 = T(x0 + 10, y0 + 10);
    EXPECT_TRUE(near(Tx->v[0].x, t0.x) && near(Tx->v[0].y, t0.y));
    // A text only changes its place. Its height and its angle are the values it was drawn with,
    // although the grid turns a little under the new meridian.
    EXPECT_EQ(Tx->shape().height, 2.5);
    EXPECT_EQ(Tx->shape().rotation, 30);

    const cad::Entity* C = doc.entity(circle);
    // The circle's east and west points, 25 units either side of the centre. The new radius is the
    // mean of their distances from the new centre, as the scale differs slightly from one side to
    // the other.
    const cad::XY c0 = T(x0 + 200, y0 + 200), cs = T(x0 + 225, y0 + 200), ce = T(x0 + 175, y0 + 200);
    EXPECT_TRUE(near(C->v[0].x, c0.x) && near(C->v[0].y, c0.y));
    EXPECT_NEAR(C->shape().radius, (std::hypot(cs.x - c0.x, cs.y - c0.y) + std::hypot(ce.x - c0.x, ce.y - c0.y)) / 2, 1e-6);

    // The arc passes through its three transformed points.
    const cad::Entity* A = doc.entity(arc);
    // Start, middle and end of an arc that begins at 10 degrees and sweeps 90.
    for (double deg : {10.0, 55.0, 100.0}) {
        const double a = deg * M_PI / 180;
        const cad::XY p = T(x0 + 300 + 30 * std::cos(a), y0 + 300 + 30 * std::sin(a));
        EXPECT_NEAR(std::hypot(p.x - A->v[0].x, p.y - A->v[0].y), A->shape().radius, 1e-3) << deg;
    }
    // The radius check above holds for any arc on the right circle, so the start point is compared
    // as well; it fails if the start angle is wrong.
    const cad::XY as = T(x0 + 300 + 30 * std::cos(10 * M_PI / 180), y0 + 300 + 30 * std::sin(10 * M_PI / 180));
    EXPECT_NEAR(A->v[0].x + A->shape().radius * std::cos(A->shape().startAngle * M_PI / 180), as.x, 1e-3);
    EXPECT_NEAR(A->shape().sweep, 90, 0.5);

    // The small insert is only moved; the large one turned and scaled too.
    const cad::Entity* I1 = doc.entity(ins1);
    const cad::XY i1 = T(x0 + 400, y0 + 400);
    EXPECT_TRUE(near(I1->v[0].x, i1.x) && near(I1->v[0].y, i1.y));
    EXPECT_EQ(I1->shape().rotation, 0);
    EXPECT_EQ(I1->shape().sx, 1);
    const cad::Entity* I2 = doc.entity(ins2);
    // The far corner of the large block, 15 right and 2 up from its base. The expected turn is its
    // direction after the walk less its direction in the block, about 7.6 degrees; the expected
    // scale is its distance after the walk divided by hypot(15, 2), about 15.13.
    const cad::XY i2 = T(x0 + 500, y0 + 500), q2 = T(x0 + 515, y0 + 502);
    EXPECT_TRUE(near(I2->v[0].x, i2.x) && near(I2->v[0].y, i2.y));
    const double turn = (std::atan2(q2.y - i2.y, q2.x - i2.x) - std::atan2(2, 15)) * 180 / M_PI;
    EXPECT_NEAR(I2->shape().rotation, turn, 1e-6);
    // Guards the comparison before it, which would also hold if both the expected and the actual
    // turn were zero.
    EXPECT_NE(I2->shape().rotation, 0);
    EXPECT_NEAR(I2->shape().sx, std::hypot(q2.x - i2.x, q2.y - i2.y) / std::hypot(15, 2), 1e-9);

    const cad::Entity* P = doc.entity(pline);
    const cad::XY p1 = T(x0 + 700, y0 + 650);
    EXPECT_TRUE(near(P->v[1].x, p1.x) && near(P->v[1].y, p1.y));
    EXPECT_EQ(P->v.startWidth(1), 1.5);

    // One undo step gives the drawing back.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.entity(line)->v[0].x, x0);
    EXPECT_EQ(doc.entity(pline)->v[1].y, y0 + 650);
}

// Every kind, and an erased entity among them.
void fillEveryKind(cad::CadDocument& doc)
{
    cad::Block b;
    b.name = "LON";
    cad::Entity l;
    l.type = cad::EntityType::Line;
    l.v = {{0, 0}, {15, 2}};
    b.entities.push_back(l);
    const int bi = doc.addBlock(b);
    const double x0 = 560000, y0 = 2300000;
    doc.AddLine(x0, y0, 0, x0 + 100, y0 + 50, 3);
    // Erased at once, so that an erased entity stands between live ones when the walk and the
    // writer pass over the drawing.
    doc.EntityErase(doc.AddPoint(x0 + 1, y0 + 1, 0));
    doc.AddText2("A", x0 + 10, y0 + 10, 0, 0, 2.5, 1, 30, 0);
    doc.AddCircle(x0 + 200, y0 + 200, 0, 25);
    doc.AddArc(x0 + 300, y0 + 300, 0, 30, 10, 90);
    doc.AddEllipse(x0 + 350, y0 + 350, 0, 20, 5, 0.5);
    doc.AddInsBlock(bi, x0 + 400, y0 + 400, 0, 1, 0);
    doc.AddRect(x0 + 450, y0 + 450, 0, 20, 10, 15);
    doc.ClearVertices();
    doc.AddVertex2(x0 + 600, y0 + 600, 0, 0.5, 1.5, 1.5);
    doc.AddVertex2(x0 + 700, y0 + 650, 0, 0, 1.5, 1.5);
    doc.AddPolyline(0, false);
    // Building the drawing leaves undo steps behind. They are dropped so that canUndo() afterwards
    // speaks only of the walk.
    doc.clearUndo();
}

// Two drawings with the same content go through the two ways of walking, staged and in place, and
// must end equal in counts, written bytes and boxes.
TEST(ChangeTD, AWorkingCopyIsWalkedInPlaceToTheSameDrawing)
{
    const auto fill = fillEveryKind;
    cad::CadDocument staged, inPlace;
    fill(staged);
    fill(inPlace);
    TWalkOptions o;
    const TWalkResult a = ChangeTD(staged, zoneChange(), nullptr, {}, o);
    o.workingCopy = true;
    std::vector<int> percents;
    const TWalkResult b = ChangeTD(inPlace, zoneChange(), nullptr, [&](int p) {
        percents.push_back(p);
        return true;
    }, o);
    ASSERT_TRUE(a.completed && b.completed) << b.error.toStdString();
    EXPECT_EQ(b.changed, a.changed);
    EXPECT_EQ(b.total, a.total);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(inPlace.modified());
    EXPECT_FALSE(inPlace.canUndo()) << "a working copy keeps no undo";
    EXPECT_EQ(cad::writeDxf(inPlace, {cad::DxfVersion::R2000}), cad::writeDxf(staged, {cad::DxfVersion::R2000}));
    // The written DXF does not show the boxes the document answers with, so they are compared
    // separately. They must match exactly, as both walks are to do the same arithmetic.
    for (cad::EntityId id = staged.GetFirstEntity(); id; id = staged.GetNextEntity(id)) {
        const cad::Box p = staged.entityBox(id), q = inPlace.entityBox(id);
        EXPECT_TRUE(p.minX == q.minX && p.minY == q.minY && p.maxX == q.maxX && p.maxY == q.maxY) << id;
    }

    // a stop is said as in the staged walk (the copy is the caller's to throw away)
    cad::CadDocument stopped;
    fill(stopped);
    int calls = 0;
    // The callback returns true twice and false on the third call, so the stop comes when part of
    // the drawing is already changed.
    const TWalkResult s = ChangeTD(stopped, zoneChange(), nullptr, [&](int) { return ++calls < 3; }, o);
    EXPECT_TRUE(s.stopped);
    EXPECT_FALSE(s.completed);
    EXPECT_EQ(s.error, kTransformStopped);
    EXPECT_EQ(stopped.bulkEntity(stopped.GetFirstEntity()), nullptr) << "the bulk edit is closed";
}

// The walk keeps what it changed, not the drawing again: its one undo step
// gives back the drawing as it was, and redo the moved one, bit for bit, for
// every kind; the selection stays the drawing's; a stop half way gives back
// the drawing as it was.
TEST(ChangeTD, UndoRedoAndAStopGiveEitherDrawingBackBitForBit)
{
    cad::CadDocument doc;
    fillEveryKind(doc);
    const cad::EntityId first = doc.GetFirstEntity();
    // Selected before the walk and deselected before the undo, so an undo that brought back whole
    // old entities would bring the old selection back too.
    doc.SelectEntity(first, true);
    const QByteArray before = cad::writeDxf(doc, {cad::DxfVersion::R2000});
    const TWalkResult r = ChangeTD(doc, zoneChange(), nullptr);
    ASSERT_TRUE(r.completed) << r.error.toStdString();
    EXPECT_EQ(r.changed, r.total);
    const QByteArray after = cad::writeDxf(doc, {cad::DxfVersion::R2000});
    // If the walk had changed nothing, all the undo and redo comparisons below would pass without
    // proving anything.
    ASSERT_NE(after, before);
    doc.SelectEntity(first, false);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(cad::writeDxf(doc, {cad::DxfVersion::R2000}), before);
    EXPECT_FALSE(doc.entity(first)->selected) << "the selection is the drawing's";
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(cad::writeDxf(doc, {cad::DxfVersion::R2000}), after);
    // Back to the original again, as the box check and the stop loop below both start from it.
    ASSERT_TRUE(doc.Undo());
    for (cad::EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id)) {
        // The box the document returns is compared with one computed afresh from the entity, so a
        // box left over from the moved drawing is noticed after the undo.
        const cad::Box p = doc.entityBox(id), q = cad::entityBox(doc, *doc.entity(id));
        EXPECT_TRUE(p.minX == q.minX && p.minY == q.minY && p.maxX == q.maxX && p.maxY == q.maxY) << id;
    }
    // Stops at every possible call, from the first to the last one. The same document is used
    // throughout, so each round depends on the one before having restored it completely.
    for (int stopAt = 1; stopAt <= r.total; ++stopAt) {
        int calls = 0;
        const TWalkResult s = ChangeTD(doc, zoneChange(), nullptr, [&](int) { return ++calls < stopAt; });
        EXPECT_TRUE(s.stopped);
        EXPECT_EQ(cad::writeDxf(doc, {cad::DxfVersion::R2000}), before) << stopAt;
    }
}

TEST(ChangeTD, AStopOrAFailedSettingLeavesTheDrawingAsItWas)
{
    cad::CadDocument doc;
    for (int i = 0; i < 50; ++i)
        doc.AddLine(560000 + i, 2300000, 0, 560010 + i, 2300010, 0);
    // Adding the lines sets the modified flag and fills the undo list. Both are cleared, so
    // anything found there after the stop must come from the walk.
    doc.setModified(false);
    doc.clearUndo();
    int calls = 0;
    // Goes on for 29 calls and stops at the 30th of 50 entities.
    const TWalkResult r = ChangeTD(doc, zoneChange(), nullptr, [&](int) { return ++calls < 30; });
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.error, kTransformStopped);
    EXPECT_FALSE(doc.modified());
    EXPECT_FALSE(doc.canUndo());
    int i = 0;
    // Each line was drawn 1 m further east than the one before, so the exact values also show that
    // the order is unchanged.
    for (cad::EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id), ++i)
        EXPECT_EQ(doc.entity(id)->v[0].x, 560000 + i);

    TTransformControls hn = controls(kDrawHN72, kDrawVN2000);
    // HN72 without common points is refused while the settings are read, so the drawing must not
    // even be marked as modified.
    const TWalkResult refused = ChangeTD(doc, hn, nullptr);
    EXPECT_FALSE(refused.completed);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_FALSE(doc.modified());

    // An empty drawing: nothing to walk, still a completed run.
    cad::CadDocument empty;
    EXPECT_TRUE(ChangeTD(empty, zoneChange(), nullptr).completed);
}

TEST(ChangeTD, ConstructionDrawingScalesAboutTheCentreOfItsExtents)
{
    cad::CadDocument doc;
    doc.AddLine(1000, 1000, 0, 3000, 5000, 0);
    cad::Block b;
    b.name = "B";
    cad::Entity l;
    l.type = cad::EntityType::Line;
    l.v = {{0, 0}, {2, 1}};
    b.entities.push_back(l);
    const cad::EntityId ins = doc.AddInsBlock(doc.addBlock(b), 3000, 1000, 0, 1, 0);
    TTransformControls c = controls(kDrawConstruction, kDrawConstruction);
    c.RGRgioihantc = 1;
    c.EHC = "0";
    c.EHCmoi = "200";
    // Taken before the walk, since the extents themselves change with it.
    const cad::Box box = doc.GetExtentRect();
    // OriginX is a northing and OriginY an easting, so the drawing's y range gives ox and its x
    // range gives oy. Here ox = (1000 + 5000) / 2 = 3000.
    const double ox = (box.minY + box.maxY) / 2, oy = (box.minX + box.maxX) / 2;
    const TWalkResult r = ChangeTD(doc, c, nullptr);
    ASSERT_TRUE(r.completed) << r.error.toStdString();
    EXPECT_EQ(r.settings.OriginX, ox);
    EXPECT_EQ(r.settings.OriginY, oy);
    EXPECT_EQ(r.settings.OutputSuffix, "_CT.dxf");
    // From height 0 to 200 m distances grow in the ratio of the radii, about 1.0000314, and no
    // projection scale enters. The line's end at y = 5000 lies 2000 m from the origin and moves to
    // about 5000.063.
    const double k = 1 + 200 / kWgs84.a;
    const cad::Entity* L = doc.entity(doc.GetFirstEntity());
    EXPECT_NEAR(L->v[0].x, oy + (1000 - oy) * k, 1e-9);
    EXPECT_NEAR(L->v[1].y, ox + (5000 - ox) * k, 1e-9);
    // The insert's base point follows the same rule as the vertices of the line.
    EXPECT_NEAR(doc.entity(ins)->v[0].x, oy + (3000 - oy) * k, 1e-9);
}

// The walk's DXF is clean for ezdxf, and its vertices are ogr2ogr's.
TEST(ChangeTD, WrittenDrawingPassesTheAuditAndMatchesOgr2ogr)
{
    // Only ogr2ogr is looked for here. The test also needs /usr/bin/python3 with ezdxf, and
    // without it the exit code check further down fails.
    if (QStandardPaths::findExecutable("ogr2ogr").isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    QTemporaryDir dir;
    cad::CadDocument doc;
    // 20 polylines of 5 vertices each. The k * k term bends them, so no polyline is a straight run
    // whose vertices a writer might join.
    for (int i = 0; i < 20; ++i) {
        doc.ClearVertices();
        for (int k = 0; k < 5; ++k)
            doc.AddVertex(551000 + 137.5 * i + 11 * k, 2310000 + 91.25 * i + 17 * k * k, 0);
        doc.AddPolyline(0, false);
    }
    const QString source = dir.filePath("plan.dxf");
    QString error;
    // Written before the walk, because ogr2ogr must start from the coordinates that have not been
    // moved.
    ASSERT_TRUE(cad::writeDxfFile(source, doc, {}, &error)) << error.toStdString();
    const TWalkResult r = ChangeTD(doc, zoneChange(), nullptr);
    ASSERT_TRUE(r.completed);
    const QString ours = transformedFileName(source, r.settings.OutputSuffix);
    ASSERT_TRUE(cad::writeDxfFile(ours, doc, {}, &error)) << error.toStdString();
    const QString theirs = dir.filePath("ogr.dxf");
    QProcess ogr;
    // The same two projection texts as in the other tests, here as source and target system.
    // ogr2ogr expects the destination file before the source.
    ogr.start(QStringLiteral("ogr2ogr"), QStringList{"-f", "DXF", "-s_srs", QString::fromStdString(tmerc(105, 0.9999, "WGS84")), "-t_srs",
                          QString::fromStdString(tmerc(105.75, 0.9999, "WGS84")), theirs, source});
    ASSERT_TRUE(ogr.waitForFinished(60000));
    ASSERT_EQ(ogr.exitCode(), 0) << ogr.readAllStandardError().toStdString();
    // Prints one JSON record per file with the number of audit errors and all polyline vertices.
    // Both polyline kinds are read, so the two writers need not choose the same one.
    const char* read = R"(
import ezdxf, json, sys
from ezdxf import recover
out = []
for name in sys.argv[1:]:
    doc, auditor = recover.readfile(name)
    pts = []
    for e in doc.modelspace():
        if e.dxftype() == 'LWPOLYLINE':
            pts += [list(v)[:2] for v in e.get_points('xy')]
        elif e.dxftype() == 'POLYLINE':
            pts += [list(v.dxf.location)[:2] for v in e.vertices]
    out.append({'errors': len(auditor.errors), 'p': pts})
print(json.dumps(out))
)";
    QProcess py;
    // The order of the two names fixes the result: record 0 is our file, record 1 is ogr2ogr's.
    py.start(QStringLiteral("/usr/bin/python3"), QStringList{"-c", QString::fromUtf8(read), ours, theirs});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonArray back = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].toObject()["errors"].toInt(), 0);
    const QJsonArray a = back[0].toObject()["p"].toArray(), b = back[1].toObject()["p"].toArray();
    // 20 polylines times 5 vertices. Both counts are asserted before the loop, which pairs
    // vertices by index and so relies on both files keeping the order of the source.
    ASSERT_EQ(a.size(), 100);
    ASSERT_EQ(b.size(), 100);
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].toArray()[0].toDouble(), b[i].toArray()[0].toDouble(), 1e-3) << i;
        EXPECT_NEAR(a[i].toArray()[1].toDouble(), b[i].toArray()[1].toDouble(), 1e-3) << i;
    }
}

TEST(ChangeTD, ArcsAtNationalCoordinatesKeepTheirDigits)
{
    // From VN2000 105 45 to the same meridian: every arc, small or large,
    // stays where it was (its points within 0.01 mm).
    TTransformControls c = controls(kDrawVN2000, kDrawVN2000);
    // Old and new meridian are now equal, so the right answer is the drawing itself, and any
    // difference is the error of the arithmetic.
    c.EPhutcu = "45";
    c.RGRgioihantc = 1;
    const double x0 = 684296.614, y0 = 2287467.628;
    struct Arc {
        double r, start, sweep;
    };
    // The hard cases: the arc of radius 0.5 and sweep 3 degrees rises only about 0.17 mm above its
    // chord, which is easily lost beside a northing of 2.3 million; the sweep of 270 degrees is
    // more than half a circle; the radius of 5000 with 1.5 degrees is nearly straight.
    const Arc arcs[] = {{0.1, 10, 40}, {0.5, 200, 3}, {0.5, 0, 270}, {30, 75, 90}, {5000, 300, 1.5}};
    cad::CadDocument doc;
    std::vector<cad::EntityId> ids;
    for (const Arc& a : arcs)
        ids.push_back(doc.AddArc(x0, y0, 0, a.r, a.start, a.sweep));
    const TWalkResult r = ChangeTD(doc, c, nullptr, {});
    ASSERT_TRUE(r.completed) << r.error.toStdString();
    for (size_t k = 0; k < ids.size(); ++k) {
        const cad::Entity* e = doc.entity(ids[k]);
        const Arc& a = arcs[k];
        for (int i = 0; i <= 8; ++i) {
            // Nine points at equal shares of the sweep, on the drawn arc with t and on the walked
            // arc with u. For start 200 and sweep 3 the middle one, i = 4, is at 201.5 degrees.
            // Pairing them by share checks centre, radius, start and sweep together, and an arc
            // running the other way would fail at its ends.
            const double t = (a.start + a.sweep * i / 8) * M_PI / 180;
            const double u = (e->shape().startAngle + e->shape().sweep * i / 8) * M_PI / 180;
            EXPECT_NEAR(e->v[0].x + e->shape().radius * std::cos(u), x0 + a.r * std::cos(t), 1e-5) << a.r << " " << i;
            EXPECT_NEAR(e->v[0].y + e->shape().radius * std::sin(u), y0 + a.r * std::sin(t), 1e-5) << a.r << " " << i;
        }
    }
}
