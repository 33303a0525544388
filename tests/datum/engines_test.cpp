/*
 * Runs the conversion engines on small hand-filled point tables and compares the cells they write
 * with PROJ pipelines, closed formulas or exact texts. A test chooses systems, coordinate kinds
 * and job in the controls, turns them into an engine context, fills the rows and then reads the
 * results from the same table. Data rows start at 2, with the old coordinates in columns 2 to 4
 * and the new ones in columns 6 to 8. Plane coordinates are north first, then east, the reverse of
 * PROJ's order. Complaints about cells go to the marks, and progress goes to the run state, which
 * can carry a stopped run on.
 */
#include "datum/engines.h"

#include "datum/plane_scaling.h"
#include "datum/proj_oracle.h"
#include "datum/projection/transverse_mercator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace datum;
using testing_support::ProjOracle;

namespace {

constexpr double kDeg = kRadiansPerDegree;

// Row 0 holds the group titles and row 1 the column headers. The source angle format enters a test
// only here, through the header texts, so it has to match the way the rows are typed.
TPointTable table(int oldKind, int newKind, SourceAngleFormat form = kSourcePacked)
{
    TPointTable t;
    t.rows << QStringList{"", "old", "", "", "", "new", "", "", "", ""};
    QStringList h{"TT", kHeaderName};
    h << kindHeaders(oldKind, form) << kHeaderName << kindHeaders(newKind, form) << kHeaderNote;
    t.rows << h;
    return t;
}

// `row` is the table row, so row 2 is point 1, "P1". The result columns are not filled, which lets
// a test recognise a skipped row by its empty cells.
void putRow(TPointTable& t, int row, const QString& a, const QString& b, const QString& c = {})
{
    t.setCell(0, row, QString::number(row - 1));
    t.setCell(1, row, QStringLiteral("P%1").arg(row - 1));
    t.setCell(2, row, a);
    t.setCell(3, row, b);
    t.setCell(4, row, c);
    t.setCell(9, row, QString());
}

// The controls come by value, so a test can change its own copy and build a second context from
// it. GetMatinh gets only the settings, not the context, so the systems and the new zone are
// copied here.
TEngineContext context(TConversionControls c)
{
    TEngineContext ctx;
    ctx.code = GetMatinh(c, ctx.settings);
    EXPECT_TRUE(ctx.code.faults.isEmpty());
    ctx.oldSystem = c.CBoxHeTDCu;
    ctx.newSystem = c.CBoxHeTDMoi;
    ctx.newZoneId = c.RGroupMuichieuMoi;
    return ctx;
}

// The output formats are fine enough (12 decimals of a degree, 5 of a metre) that rounding in the
// cell texts stays below the tolerances. Tests that check the texts themselves set their own
// format afterwards.
TConversionControls controls(int oldSys, int newSys, int oldKind, int newKind, int job)
{
    TConversionControls c;
    c.CBoxHeTDCu = oldSys;
    c.CBoxHeTDMoi = newSys;
    c.CBoxKieuTDcu = oldKind;
    c.CBoxKieuTDmoi = newKind;
    c.IDChuyen = job;
    c.CBoxDinhdanggocKQ = 12;  // decimal degrees, 12 decimals
    c.CBoxDinhdangtoado = "0.00000m";
    return c;
}

// An empty or unreadable cell reads as 0, so tests of skipped rows look at the cell text instead.
double num(const TPointTable& t, int c, int r) { return t.cell(c, r).trimmed().toDouble(); }

} // namespace

TEST(SameSystemEngine, PlaneToGeodeticAndBackAgreeWithProj)
{
    TConversionControls c = controls(kSystemVN2000, kSystemVN2000, kKindXY, kKindBL, 0);
    c.RGroupMuichieuCu = 0;
    c.EKTDoCu = "105";
    c.EKTPhutCu = "30";
    TEngineContext ctx = context(c);
    ASSERT_EQ(ctx.code.Matinh, "XYtoBL");
    TPointTable t = table(kKindXY, kKindBL, kSourceDegrees);
    putRow(t, 2, "2322925.843", "551980.496");
    putRow(t, 3, "1162479.283", "650327.430");
    putRow(t, 4, "", "");
    putRow(t, 5, "abc", "500000");
    TCellMarks marks;
    TRunState run;
    EXPECT_EQ(TinhChuyenCungHe(t, ctx, marks, run), RunResult::Completed);
    // LineTF is the last converted row, not a count: rows 2 and 3 convert, 4 is blank and 5 has an
    // unreadable X.
    EXPECT_EQ(run.LineTF, 3);
    const ProjOracle proj("+proj=tmerc +lon_0=105.5 +k=0.9999 +x_0=500000 +ellps=WGS84");
    for (int row : {2, 3}) {
        // The east in column 3 goes first, and `true` runs the projection backwards; PROJ returns
        // radians.
        const PJ_COORD p = proj.run(num(t, 3, row), num(t, 2, row), 0, true);
        EXPECT_NEAR(num(t, 6, row), proj_todeg(p.lp.phi), 1e-8);
        EXPECT_NEAR(num(t, 7, row), proj_todeg(p.lp.lam), 1e-8);
    }
    EXPECT_TRUE(t.cell(6, 4).isEmpty());
    EXPECT_TRUE(t.cell(6, 5).isEmpty());
    EXPECT_EQ(marks.at(2, 5), kMsgXBad);

    // With HC 50 m on the old side the point first moves towards (0, 500000).
    c.EditHCcu = 50;
    TEngineContext hc = context(c);
    TPointTable t2 = table(kKindXY, kKindBL, kSourceDegrees);
    putRow(t2, 2, "2322925.843", "551980.496");
    TRunState run2;
    TinhChuyenCungHe(t2, hc, marks, run2);
    // The factor equals a / (a + 50), about 1 - 7.84e-6. It takes some 18.21 m off the X, but only
    // 0.41 m off the Y, because just the offset from 500000 is scaled.
    const double f = 1 - 50 / (6378137.0 + 50);
    const PJ_COORD p = proj.run(500000 + 51980.496 * f, 2322925.843 * f, 0, true);
    EXPECT_NEAR(num(t2, 6, 2), proj_todeg(p.lp.phi), 1e-8);
}

TEST(SameSystemEngine, HeightScalingAndAutomaticWgsZones)
{
    TConversionControls c = controls(kSystemVN2000, kSystemVN2000, kKindXY, kKindXY, 0);
    c.RGroupMuichieuCu = c.RGroupMuichieuMoi = 0;
    c.EditHCMoi = 100;
    TEngineContext ctx = context(c);
    TPointTable t = table(kKindXY, kKindXY);
    putRow(t, 2, "2322925.84300", "551980.49600");
    TCellMarks marks;
    TRunState run;
    TinhChuyenCungHe(t, ctx, marks, run);
    const double X = num(t, 6, 2), Y = num(t, 7, 2);
    // A height of 100 m on the new side enlarges distances from (0, 500000) by 1 + 100 / a, about
    // 36.4 m on this X. The next check shows that the direction from that origin is unchanged.
    EXPECT_NEAR(std::hypot(X, Y - 500000) / std::hypot(2322925.843, 51980.496), 1 + 100 / 6378137.0, 1e-10)
        << "the projection round trip adds its 0.1 mm";
    EXPECT_NEAR((Y - 500000) / X, 51980.496 / 2322925.843, 1e-9);

    // BL -> XY into WGS-84 without a typed meridian: every point in its own 6 degree zone.
    TConversionControls w = controls(kSystemWGS84, kSystemWGS84, kKindBL, kKindXY, 0);
    w.RGroupMuichieuMoi = 1;
    TEngineContext wctx = context(w);
    wctx.automaticWgsMeridian = true;
    TPointTable b = table(kKindBL, kKindXY);
    // Angles are packed as degrees, minutes, seconds: "1043000" is 104°30'00". (104.5 + 180) / 6
    // is 47.4, hence zone 48 with its meridian at 48 * 6 - 183 = 105.
    putRow(b, 2, "210000", "1043000");  // zone 48, 105
    putRow(b, 3, "210000", "1083000");  // zone 49, 111
    putRow(b, 4, "210000", "1025000");  // 50000 m west of 105: out of the zone's range? no: 400 km
    TRunState wrun;
    TinhChuyenCungHe(b, wctx, marks, wrun);
    for (auto [row, lon0] : {std::pair{2, 105.0}, std::pair{3, 111.0}}) {
        double X2, Y2;
        BLtoXY(kWgs84.a, kWgs84.e2(), 21 * kDeg, PackedDmsToRad(num(b, 3, row)), lon0 * kDeg, 0.9996, 0, X2, Y2);
        EXPECT_NEAR(num(b, 7, row), Y2, 1e-5) << row;
    }
    // A typed meridian far from the point: Y below 100000 is written and marked.
    TConversionControls v = controls(kSystemVN2000, kSystemVN2000, kKindBL, kKindXY, 0);
    v.EKTdoMoi = "110";
    TEngineContext vctx = context(v);
    TPointTable far = table(kKindBL, kKindXY);
    // 105°30' lies 4.5 degrees west of the typed 110, about 468 km at this latitude, so Y comes
    // out near 32000.
    putRow(far, 2, "210000", "1053000");
    TCellMarks farMarks;
    TRunState frun;
    TinhChuyenCungHe(far, vctx, farMarks, frun);
    EXPECT_LT(num(far, 7, 2), 100000);
    EXPECT_EQ(farMarks.at(7, 2), kMsgYOutOfZone);
}

TEST(SameSystemEngine, GeocentricRows)
{
    TConversionControls c = controls(kSystemWGS84, kSystemWGS84, kKindXYZ, kKindBL, 0);
    TEngineContext ctx = context(c);
    TPointTable t = table(kKindXYZ, kKindBL);
    putRow(t, 2, "6378137", "0", "0");          // on the equator: Z of 0 is a value
    putRow(t, 3, "-1637000.5", "5900000.25", "");  // no Z: not converted
    putRow(t, 4, "-1637000.5", "5900000.25", "2270000");
    TCellMarks marks;
    TRunState run;
    TinhChuyenCungHe(t, ctx, marks, run);
    EXPECT_NEAR(num(t, 6, 2), 0.0, 1e-12);
    EXPECT_NEAR(num(t, 8, 2), 0.0, 1e-5);
    EXPECT_TRUE(t.cell(6, 3).isEmpty());
    // A skipped row does not end the run: row 4 converts after row 3 was passed over, and LineTF
    // is 4.
    EXPECT_FALSE(t.cell(6, 4).isEmpty());
    EXPECT_EQ(run.LineTF, 4);

    c.CBoxKieuTDmoi = kKindXYZ;
    TEngineContext copy = context(c);
    ASSERT_EQ(copy.code.Matinh, "XYZtoXYZ");
    TPointTable z = table(kKindXYZ, kKindXYZ);
    // From XYZ to XYZ the cells are copied as text and never parsed, so the trailing blank and
    // even "x" must survive. Row 3 has no X and is left out whole, although its Y and Z are
    // filled.
    putRow(z, 2, "1.5", "2.25 ", "x");
    putRow(z, 3, "", "7", "8");
    TRunState zrun;
    TinhChuyenCungHeBL_XYZ(z, copy, marks, zrun);
    EXPECT_EQ(z.cell(6, 2), "1.5");
    EXPECT_EQ(z.cell(7, 2), "2.25 ");
    EXPECT_EQ(z.cell(8, 2), "x");
    EXPECT_TRUE(z.cell(7, 3).isEmpty());
}

// VN2000 plane (3 degree zone 105 45') to WGS-84 geodetic and to UTM-before-1975
// plane, against PROJ pipelines of the same chain.
TEST(CrossDatumEngine, AgreesWithProjPipelines)
{
    TConversionControls c = controls(kSystemVN2000, kSystemWGS84, kKindXY, kKindBL, 1);
    c.RGroupMuichieuCu = 0;
    c.EKTDoCu = "105";
    c.EKTPhutCu = "45";
    TEngineContext ctx = context(c);
    ASSERT_EQ(ctx.code.Matinh, "XYHtoBLH");
    TPointTable t = table(kKindXY, kKindBL, kSourceDegrees);
    putRow(t, 2, "1190000.125", "612345.5", "12.5");
    // An empty height does not stop the row: it is converted as height 0, which is also what num()
    // passes to PROJ below.
    putRow(t, 3, "2300000", "480000", "");
    TCellMarks marks;
    TRunState run;
    EXPECT_EQ(TinhChuyenKhacHe(t, ctx, marks, run), RunResult::Completed);
    // The chain goes from plane to geodetic, to geocentric, through the seven-parameter shift and
    // back to geodetic. The coordinate_frame convention settles the sign of the rotations;
    // position_vector would turn them the other way.
    const ProjOracle proj(
        "+proj=pipeline +step +inv +proj=tmerc +lon_0=105.75 +k=0.9999 +x_0=500000 +ellps=WGS84 "
        "+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 +z=-111.45032835 "
        "+rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 +convention=coordinate_frame "
        "+step +inv +proj=cart +ellps=WGS84");
    for (int row : {2, 3}) {
        const PJ_COORD p = proj.run(num(t, 3, row), num(t, 2, row), num(t, 4, row));
        // 1e-8 degrees is 1 mm: the inverse projection series against PROJ's exact one.
        EXPECT_NEAR(num(t, 6, row), proj_todeg(p.lpz.phi), 1e-8);
        EXPECT_NEAR(num(t, 7, row), proj_todeg(p.lpz.lam), 1e-8);
        EXPECT_NEAR(num(t, 8, row), p.lpz.z, 1e-4);
    }

    // Two steps to UTM before 1975 (6 degree zone of 105 degrees on Everest 1830).
    TConversionControls u = controls(kSystemVN2000, kSystemUTM1975, kKindXY, kKindXY, 1);
    u.RGroupMuichieuCu = 0;
    u.EKTDoCu = "105";
    u.EKTPhutCu = "45";
    // No new meridian is typed. The point lies near longitude 106.8, inside the 6 degree zone from
    // 102 to 108, so the pipeline below projects on 105.
    u.RGroupMuichieuMoi = 1;
    TEngineContext uctx = context(u);
    ASSERT_TRUE(uctx.code.UTM);
    TPointTable ut = table(kKindXY, kKindXY);
    putRow(ut, 2, "1790000.125", "612345.5", "12.5");
    TRunState urun;
    TinhChuyenKhacHe(ut, uctx, marks, urun);
    // The shift to WGS-84 is the one used above; the second helmert step is a plain translation on
    // to the Everest ellipsoid.
    const ProjOracle utm(
        "+proj=pipeline +step +inv +proj=tmerc +lon_0=105.75 +k=0.9999 +x_0=500000 +ellps=WGS84 "
        "+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 +z=-111.45032835 "
        "+rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 +convention=coordinate_frame "
        "+step +proj=helmert +x=-198 +y=-881 +z=-317 +step +inv +proj=cart +ellps=evrst30 "
        "+step +proj=tmerc +lon_0=105 +k=0.9996 +x_0=500000 +ellps=evrst30");
    const PJ_COORD q = utm.run(612345.5, 1790000.125, 12.5);
    EXPECT_NEAR(num(ut, 6, 2), q.enu.n, 0.001);
    EXPECT_NEAR(num(ut, 7, 2), q.enu.e, 0.001);
    EXPECT_NEAR(num(ut, 8, 2), q.enu.u, 0.001);
}

TEST(CrossDatumEngine, StoppedRunResumesAndKeepsHeightsWithTheirRows)
{
    TConversionControls c = controls(kSystemWGS84, kSystemVN2000, kKindBL, kKindXY, 1);
    TEngineContext ctx = context(c);
    TPointTable t = table(kKindBL, kKindXY);
    // The row number becomes the seconds of the longitude, 105°00'02" to 105°00'59", so the loop
    // has to end before 60 for the packed angle to stay valid.
    for (int row = 2; row < 60; ++row)
        putRow(t, row, "210000", QString::number(1050000 + row), "10");
    // A stop flag raised before the run: it stops at its first row.
    platform::StopFlag stop;
    TCellMarks marks;
    TRunState run;
    // Dong is the row a run starts from. The stopped run must leave it at 40, so that the same
    // state can go on from there.
    run.Dong = 40;
    stop.request();
    EXPECT_EQ(TinhChuyenKhacHe(t, ctx, marks, run, &stop), RunResult::Stopped);
    EXPECT_EQ(run.Dong, 40);
    EXPECT_TRUE(t.cell(6, 40).isEmpty());
    // The flag stays raised until it is reset, and a second run would stop at once.
    stop.reset();
    EXPECT_EQ(TinhChuyenKhacHe(t, ctx, marks, run, &stop), RunResult::Completed);
    EXPECT_TRUE(t.cell(6, 39).isEmpty()) << "rows before the resume point are not redone";
    for (int row = 40; row < 60; ++row) {
        EXPECT_FALSE(t.cell(6, row).isEmpty());
        EXPECT_FALSE(t.cell(8, row).isEmpty()) << "each converted row has its height";
    }
    EXPECT_EQ(run.LineTF, 59);
    // A completed run puts Dong back to the first data row, so the state does not carry the old
    // resume point into another run.
    EXPECT_EQ(run.Dong, 2);
}

TEST(ConstructionEngine, OriginsAndScales)
{
    TConversionControls c = controls(kSystemVN2000, kSystemConstruction, kKindXY, kKindXY, 4);
    c.CBoxDinhdangtoado = "0.0000m";
    TEngineContext ctx = context(c);
    ASSERT_EQ(ctx.code.Matinh, "KXYtoCTXY");
    ctx.code.Heso = ctx.code.HesoD = 1.0;  // a national grid with scale 1, so only the grid term acts
    // Choice 2 takes the origin from the typed EditTTX and EditTTY, and the engine stores it in
    // Xg.
    ctx.originChoice = 2;
    ctx.EditTTX = "1000000";
    ctx.EditTTY = "600000";
    TPointTable t = table(kKindXY, kKindXY);
    putRow(t, 2, "1000000", "610000");
    TCellMarks marks;
    TRunState run;
    EXPECT_EQ(Tinhchuyenhecongtrinh(t, ctx, marks, run), RunResult::Completed);
    // Between the origin and the point the middle Y is 605000, 105000 m from the central line.
    // (105000 / 6372020)² / 2 is 1.358e-4, which makes 1.358 m over the 10000 m.
    EXPECT_NEAR(610000 - num(t, 7, 2), 1.358, 0.0005);
    EXPECT_EQ(ctx.Xg, 1000000.0);
    EXPECT_EQ(ctx.settings.BKCu, kConstructionEarthRadius);

    // The centroid origin: a single point converts to itself whatever the heights.
    TEngineContext one = context(c);
    // The height is changed to show that it has no effect: a single point is its own centroid, and
    // scaling about it moves nothing.
    one.settings.HCMoi = 300;
    TPointTable s = table(kKindXY, kKindXY);
    putRow(s, 2, "1234567.891", "567890.123");
    TRunState r1;
    Tinhchuyenhecongtrinh(s, one, marks, r1);
    EXPECT_EQ(s.cell(6, 2).trimmed(), "1234567.8910");
    EXPECT_EQ(s.cell(7, 2).trimmed(), "567890.1230");

    // Between two construction systems 100 m apart in height.
    TConversionControls cc = controls(kSystemConstruction, kSystemConstruction, kKindXY, kKindXY, 4);
    cc.EditHCcu = 20;
    cc.EditHCMoi = 120;
    TEngineContext two = context(cc);
    // Choice 0 scales about (0, 500000), as the Yg check at the end confirms.
    two.originChoice = 0;
    TPointTable u = table(kKindXY, kKindXY);
    // The offsets from that origin are 3000 and 4000, so the distance is 5000 m; 100 m of height
    // adds 5000 * 100 / 6372020, about 0.078 m.
    putRow(u, 2, "3000", "504000");
    TRunState r2;
    Tinhchuyenhecongtrinh(u, two, marks, r2);
    EXPECT_NEAR(std::hypot(num(u, 6, 2), num(u, 7, 2) - 500000), 5000 * (1 + 100 / 6372020.0), 1e-4);
    EXPECT_EQ(two.Yg, 500000.0);
}

TEST(SameSystemEngine, GeodeticToGeodeticRewritesTheAngleTexts)
{
    TConversionControls c = controls(kSystemVN2000, kSystemVN2000, kKindBL, kKindBL, 0);
    c.CBoxDinhdanggocKQ = 14;  // marked text, 3 second decimals
    TEngineContext ctx = context(c);
    ASSERT_EQ(ctx.code.Matinh, "BLtoBL");
    TPointTable t = table(kKindBL, kKindBL);
    putRow(t, 2, "210233.5", "1053045.25", "12");
    putRow(t, 3, "21 02", "1053045.25");
    TCellMarks marks;
    TRunState run;
    TinhChuyenCungHeBL_XYZ(t, ctx, marks, run);
    // Compared character by character: minutes lose their leading zero, 02 becoming 2, seconds are
    // filled to three decimals, and the degree mark is U+02DA, not the usual U+00B0.
    EXPECT_EQ(t.cell(6, 2), QString::fromUtf8("21\u02DA2'33.500\"N"));
    EXPECT_EQ(t.cell(7, 2), QString::fromUtf8("105\u02DA30'45.250\"E"));
    EXPECT_TRUE(t.cell(8, 2).isEmpty()) << "heights are not converted";
    EXPECT_TRUE(t.cell(6, 3).isEmpty());
    // "21 02" cannot be read as a packed latitude, so its own cell is marked and the row gets no
    // result.
    EXPECT_EQ(marks.at(2, 3), kMsgLatitudeBad);
}
