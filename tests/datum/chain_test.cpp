/*
 * Runs one geodetic point at three latitudes through DatumChain and through the separate calls it
 * replaces: to XYZ, two seven-parameter steps, back to geodetic, then the projection. The settings
 * must be complete before the chain is built from them.
 */
#include "datum/chain.h"

#include "datum/parameter_sets.h"
#include "datum/projection/transverse_mercator.h"

#include <gtest/gtest.h>

using namespace datum;

// The bulk chain gives exactly what the step-by-step calls give.
TEST(DatumChain, EqualsTheStepByStepCalls)
{
    TConversionSettings s;
    s.setNew(kEverest1830);
    s.Thamso7 = toRadians(vn2000ToWgs84(Vn2000Set::GeoTools));
    s.Thamso7Step2 = toRadians(wgs84ToUtm75());
    // True asks for the second step too, matching the XYZ1toXYZ1 call below.
    const DatumChain chain(s, true);
    TMSetting tm;
    tm.a = kEverest1830.a;
    tm.e2 = kEverest1830.e2();
    tm.L0 = 105 * kRadiansPerDegree;
    tm.K0 = 0.9996;
    tm.dR = 40;
    for (double lat : {9.5, 15.25, 22.75}) {
        const double B = lat * kRadiansPerDegree, L = 106.3 * kRadiansPerDegree, H = 17.5;
        double X, Y, Z, x1, y1, z1, x2, y2, z2, B1, L1, H1, Xp, Yp;
        s.BLHtoXYZ(B, L, H, X, Y, Z);
        s.XYZtoXYZ(X, Y, Z, x1, y1, z1);
        s.XYZ1toXYZ1(x1, y1, z1, x2, y2, z2);
        s.XYZtoBLH(x2, y2, z2, B1, L1, H1);
        BLtoXY(tm.a, tm.e2, B1, L1, tm.L0, tm.K0, tm.dR, Xp, Yp);
        double cX, cY, cH;
        chain.geodeticToPlane(B, L, H, tm, cX, cY, cH);
        // Equality is exact, so even a reordered sum that changes the last bit fails.
        EXPECT_EQ(cX, Xp);
        EXPECT_EQ(cY, Yp);
        EXPECT_EQ(cH, H1);
    }
}
