/*
 * Carries points from an old datum to a new one through earth-centred coordinates, with all
 * constants taken from the settings once, in the constructor.
 */
#include "datum/chain.h"

#include "datum/projection/transverse_mercator.h"

namespace datum {

// The old side needs e2 = 2f - f*f, about 0.0066944 for f = 1/298.257; the new side keeps f, which
// geocentricToGeodetic takes.
DatumChain::DatumChain(const TConversionSettings& s, bool useStep2)
    : aOld_(s.BKCu), e2Old_(2.0 * s.DodetCu - s.DodetCu * s.DodetCu), aNew_(s.BKMoi), fNew_(s.DodetMoi),
      step1_(s.Thamso7), step2_(s.Thamso7Step2), useStep2_(useStep2)
{
}

void DatumChain::geocentric(double X, double Y, double Z, double& X1, double& Y1, double& Z1) const
{
    step1_.apply(X, Y, Z, X1, Y1, Z1);
    if (useStep2_) {
        // Copies, because the second step writes to the same variables it would otherwise still be
        // reading.
        const double x = X1, y = Y1, z = Z1;
        step2_.apply(x, y, z, X1, Y1, Z1);
    }
}

void DatumChain::geodetic(double B, double L, double H, double& B1, double& L1, double& H1) const
{
    double X, Y, Z, X1, Y1, Z1;
    geodeticToGeocentric(aOld_, e2Old_, B, L, H, X, Y, Z);
    geocentric(X, Y, Z, X1, Y1, Z1);
    geocentricToGeodetic(aNew_, fNew_, X1, Y1, Z1, B1, L1, H1);
}

void DatumChain::geodeticToPlane(double B, double L, double H, const TMSetting& to, double& X, double& Y,
                                 double& H1) const
{
    double B1, L1;
    geodetic(B, L, H, B1, L1, H1);
    BLtoXY(to.a, to.e2, B1, L1, to.L0, to.K0, to.dR, X, Y);
}

void DatumChain::planeToGeodetic(double X, double Y, double H, const TMSetting& from, double& B1, double& L1,
                                 double& H1) const
{
    double Bdeg, Ldeg;
    // XYtoBL gives degrees, while geodetic takes radians.
    XYtoBL(from.a, from.e2, X, Y, from.L0, from.K0, from.dR, Bdeg, Ldeg);
    geodetic(Bdeg * kRadiansPerDegree, Ldeg * kRadiansPerDegree, H, B1, L1, H1);
}

} // namespace datum
