/*
 * Checks the conversion of typed coordinate texts to WGS-84 latitude, longitude and height.
 * GetThamsoHeMoiWGS84 runs first and turns the form's choices into settings and a case code that
 * lists any faults; TranAlltoBLWGS84 needs both for a point and returns no value when it refuses
 * the input. A plane point is compared with PROJ, then text formats and refusals are covered.
 */
#include "datum/export_wgs84.h"

#include "datum/proj_oracle.h"

#include <gtest/gtest.h>

using namespace datum;
using testing_support::ProjOracle;

TEST(ExportWgs84, Vn2000PlaneResultsAgreeWithProj)
{
    TConversionControls c;
    c.CBoxHeTDCu = kSystemWGS84;
    c.CBoxHeTDMoi = kSystemVN2000;
    c.RGroupMuichieuMoi = 0;
    // 105 degrees and 45 minutes make the central meridian 105.75 used in the PROJ pipeline below.
    c.EKTdoMoi = "105";
    c.EKTPhutMoi = "45";
    TConversionSettings s;
    const TCaseCode code = GetThamsoHeMoiWGS84(c, s);
    ASSERT_TRUE(code.faults.isEmpty());
    EXPECT_EQ(s.HCCu, 0);
    const auto p = TranAlltoBLWGS84(" 1190000.125", "612345.500", "12.5", kSystemVN2000, kKindXY, code.angle, s, code);
    ASSERT_TRUE(p.has_value());
    const ProjOracle proj(
        "+proj=pipeline +step +inv +proj=tmerc +lon_0=105.75 +k=0.9999 +x_0=500000 +ellps=WGS84 "
        "+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 +z=-111.45032835 "
        "+rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 +convention=coordinate_frame "
        "+step +inv +proj=cart +ellps=WGS84");
    // PROJ takes easting before northing, the reverse of the call above. The 1e-8 degrees allowed
    // below are about 1 mm on the ground.
    const PJ_COORD q = proj.run(612345.5, 1190000.125, 12.5);
    EXPECT_NEAR(p->BB, proj_todeg(q.lpz.phi), 1e-8);
    EXPECT_NEAR(p->LL, proj_todeg(q.lpz.lam), 1e-8);
    EXPECT_NEAR(p->sH1.toDouble(), q.lpz.z, 1e-3);
    EXPECT_LE(p->sX1.size(), 18);
    EXPECT_TRUE(p->sX1.startsWith("10.75"));
}

TEST(ExportWgs84, FormatsAndRefusals)
{
    TConversionControls c;
    c.CBoxHeTDMoi = kSystemWGS84;
    TConversionSettings s;
    const TCaseCode code = GetThamsoHeMoiWGS84(c, s);
    EXPECT_EQ(s.Thamso7, kIdentity7);
    const TAngleFormat degrees{kDegDecimal, 9};
    auto p = TranAlltoBLWGS84("21.123456789", "105.5", "3", kSystemWGS84, kKindBL, degrees, s, code);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->sX1, "21.123456789");
    EXPECT_EQ(p->sH1, "3");
    // Packed degrees, minutes and seconds: 1053000.00 is 105 degrees 30 minutes, so 105.5. An
    // empty height is accepted.
    p = TranAlltoBLWGS84("210000.00", "1053000.00", "", kSystemWGS84, kKindBL, TAngleFormat{kDegPacked, 2}, s, code);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->LL, 105.5);
    EXPECT_EQ(p->sY1, "105.50000000000000") << "cut to 18 characters";
    // A text that does not read is left out, never placed at 0, 0.
    EXPECT_FALSE(TranAlltoBLWGS84("abc", "105.5", "", kSystemWGS84, kKindBL, degrees, s, code));
    EXPECT_FALSE(TranAlltoBLWGS84("1", "2", "", kSystemConstruction, kKindXY, degrees, s, code));
    // Typed HN72 parameters that do not parse are reported.
    c.CBoxHeTDMoi = kSystemHN72;
    // Six values parse and the last does not, so exactly one fault is expected.
    c.EditOther = {"1", "2", "3", "0", "0", "0", "y"};
    const TCaseCode bad = GetThamsoHeMoiWGS84(c, s);
    ASSERT_EQ(bad.faults.size(), 1);
    EXPECT_EQ(bad.faults[0].control, "EditK");
    EXPECT_EQ(s.BKCu, kKrasovsky.a);
    EXPECT_EQ(bad.Heso, 1.0);
}
