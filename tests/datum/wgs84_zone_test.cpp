/*
 * Projects a known longitude to plane coordinates and checks that the zone meridian recovered from
 * them matches, for two zone widths and for systems that give no answer.
 */
#include "datum/wgs84_zone.h"

#include "datum/projection/transverse_mercator.h"

#include <gtest/gtest.h>

using namespace datum;

TEST(Wgs84Zone, ZoneOfAnOldPlanePoint)
{
    TConversionControls c;
    c.CBoxHeTDCu = kSystemVN2000;
    c.CBoxHeTDMoi = kSystemWGS84;
    c.IDChuyen = 1;
    c.RGroupMuichieuCu = 0;
    c.EKTDoCu = "107";
    c.EKTPhutCu = "45";
    TConversionSettings s;
    const TCaseCode code = GetMatinh(c, s);
    // A point 60 km east of 107 45': longitude about 108.3, zone 49 (111) in 6
    // degrees, 108 in 3 degrees.
    double X, Y;
    // 108.31 lies between 108 and 114, so six degree zones give 111, while the nearest multiple of
    // three is 108.
    BLtoXY(kWgs84.a, kWgs84.e2(), 16.0 * kRadiansPerDegree, 108.31 * kRadiansPerDegree, code.L0, code.Heso, 0, X, Y);
    EXPECT_DOUBLE_EQ(*GetL0XY(X, Y, 1, kSystemVN2000, s, code, {}), 111.0 * kRadiansPerDegree);
    EXPECT_DOUBLE_EQ(*GetL0XY(X, Y, 0, kSystemVN2000, s, code, {}), 108.0 * kRadiansPerDegree);
    EXPECT_FALSE(GetL0XY(X, Y, 0, kSystemConstruction, s, code, {}).has_value());
    EXPECT_FALSE(GetL0XY(X, Y, 0, kSystemHN72, s, code, {}).has_value()) << "no common points: no answer";
}
