/*
 * Runs the two engines between VN2000 and HN72 on an artificial set of common points and compares
 * the results with positions computed independently by PROJ. truth() turns a latitude and
 * longitude into plane coordinates in both systems; a net of such pairs is what the engines fit
 * to, and two more positions are the points to convert. The same set serves both directions, so
 * the way back can be checked against the starting latitude and longitude.
 */
#include "datum/local_fit_engines.h"

#include "datum/proj_oracle.h"
#include "datum/projection/transverse_mercator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace datum;
using testing_support::ProjOracle;

namespace {

// The steps must stay in this order: WGS84 position to geocentric, seven-parameter shift, back to
// a position on the Krassovsky ellipsoid, then the projection. The shift is in metres, the
// rotations in arc seconds and the scale in parts per million; the convention fixes the sign of
// the rotations.
const char* kToHn72 =
    "+proj=pipeline +step +proj=cart +ellps=WGS84 "
    "+step +proj=helmert +x=-189 +y=-42 +z=-98 +rx=0.4 +ry=-0.3 +rz=0.2 +s=-0.6 +convention=coordinate_frame "
    "+step +inv +proj=cart +ellps=krass "
    "+step +proj=tmerc +lon_0=105 +k=1 +x_0=500000 +ellps=krass";

// X is north and Y east; 2 marks the VN2000 side and 7 the HN72 side.
struct Truth {
    double X2, Y2, X7, Y7;
};

Truth truth(const ProjOracle& hn72, double lat, double lon)
{
    Truth p;
    BLtoXY(kWgs84A, kWgs84E2, lat * kRadiansPerDegree, lon * kRadiansPerDegree, kCommonPointMeridian, 0.9996, 0,
           p.X2, p.Y2);
    // PROJ takes longitude first, in radians, with height 0 here.
    const PJ_COORD c = hn72.run(proj_torad(lon), proj_torad(lat), 0.0);
    p.X7 = c.enu.n;
    p.Y7 = c.enu.e;
    return p;
}

CommonPointList syntheticPoints(const ProjOracle& hn72)
{
    CommonPointList list;
    int k = 0;
    for (double lat = 20.0; lat <= 21.5; lat += 0.15)
        for (double lon = 104.8; lon <= 106.4; lon += 0.15) {
            const Truth t = truth(hn72, lat, lon);
            list.push_back(TDiemGoc{QStringLiteral("CP%1").arg(++k), t.X2, t.Y2, t.X7, t.Y7});
        }
    return list;
}

TPointTable table(int oldKind, int newKind, SourceAngleFormat form)
{
    TPointTable t;
    t.rows << QStringList{"", "old", "", "", "", "new", "", "", "", ""};
    QStringList h{"TT", kHeaderName};
    h << kindHeaders(oldKind, form) << kHeaderName << kindHeaders(newKind, form) << kHeaderNote;
    t.rows << h;
    return t;
}

TEngineContext context(int oldSys, int newSys, int oldKind, int newKind)
{
    TConversionControls c;
    c.CBoxHeTDCu = oldSys;
    c.CBoxHeTDMoi = newSys;
    c.CBoxKieuTDcu = oldKind;
    c.CBoxKieuTDmoi = newKind;
    c.IDChuyen = 2;
    c.RGroupMuichieuCu = 1;
    c.RGroupMuichieuMoi = 1;
    c.CBoxDinhdangtoado = "0.0000m";
    c.CBoxDinhdanggocKQ = 12;
    TEngineContext ctx;
    ctx.code = GetMatinh(c, ctx.settings);
    ctx.oldSystem = oldSys;
    ctx.newSystem = newSys;
    ctx.oldKind = oldKind;
    ctx.newKind = newKind;
    ctx.oldZoneId = c.RGroupMuichieuCu;
    ctx.newZoneId = c.RGroupMuichieuMoi;
    ctx.sourceAngles = kSourceDegrees;
    return ctx;
}

double num(const TPointTable& t, int c, int r) { return t.cell(c, r).trimmed().toDouble(); }

} // namespace

TEST(LocalFitEngines, Vn2000PlaneToHn72PlaneAndBack)
{
    const ProjOracle hn72(kToHn72);
    const CommonPointList points = syntheticPoints(hn72);
    // Neither position coincides with a common point, so the engine has to work between them.
    const Truth a = truth(hn72, 20.52, 105.31), b = truth(hn72, 21.2, 105.9);

    TEngineContext ctx = context(kSystemVN2000, kSystemHN72, kKindXY, kKindXY);
    TPointTable t = table(kKindXY, kKindXY, kSourceDegrees);
    t.setCell(1, 2, "A");
    t.setCell(2, 2, QString::number(a.X2, 'f', 4));
    t.setCell(3, 2, QString::number(a.Y2, 'f', 4));
    // The unreachable row stands between two good ones: the run must refuse it and still convert
    // row 4.
    t.setCell(1, 3, "far");
    t.setCell(2, 3, "-3000000");
    t.setCell(3, 3, "500000");
    t.setCell(1, 4, "B");
    t.setCell(2, 4, QString::number(b.X2, 'f', 4));
    t.setCell(3, 4, QString::number(b.Y2, 'f', 4));
    TCellMarks marks;
    TRunState run;
    EXPECT_EQ(TinhchuyenVN2000toHN72VQ(t, ctx, points, marks, run), RunResult::Completed);
    EXPECT_NEAR(num(t, 6, 2), a.X7, 0.005);
    EXPECT_NEAR(num(t, 7, 2), a.Y7, 0.005);
    EXPECT_NEAR(num(t, 6, 4), b.X7, 0.005);
    EXPECT_TRUE(t.cell(6, 3).isEmpty()) << "no common point within reach: nothing written";
    EXPECT_EQ(marks.at(2, 3), kLocalFitTooFewPoints);

    // 2200 km south the 8 nearest points all lie on the table's southern edge,
    // one line: they cannot fix a quadratic, and the row is refused too.
    t.setCell(2, 3, "100000");
    TRunState again;
    TinhchuyenVN2000toHN72VQ(t, ctx, points, marks, again);
    EXPECT_TRUE(t.cell(6, 3).isEmpty());
    // marks still holds the first run's message for this cell, and at() has to give the new one.
    EXPECT_EQ(marks.at(2, 3), kSingularFit);

    TEngineContext back = context(kSystemHN72, kSystemVN2000, kKindXY, kKindBL);
    TPointTable u = table(kKindXY, kKindBL, kSourceDegrees);
    u.setCell(1, 2, "A");
    u.setCell(2, 2, QString::number(a.X7, 'f', 4));
    u.setCell(3, 2, QString::number(a.Y7, 'f', 4));
    TRunState run2;
    TinhchuyenHN72toVN2000VQ(u, back, points, marks, run2);
    // 5e-8 degrees of latitude is about 5.5 mm on the ground, close to the 5 mm allowed above.
    EXPECT_NEAR(num(u, 6, 2), 20.52, 5e-8);
    EXPECT_NEAR(num(u, 7, 2), 105.31, 5e-8);

    EXPECT_THROW(TinhchuyenVN2000toHN72VQ(t, ctx, CommonPointList{}, marks, run), platform::Failure)
        << "a missing table of common points is said";
}
