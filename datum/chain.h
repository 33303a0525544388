#pragma once
// The datum chain of a cross-datum conversion, fixed for a run of many points:
// geodetic on the old ellipsoid -> earth-centred -> one or two seven-parameter
// steps -> geodetic on the new ellipsoid, with the transverse Mercator of
// either side on request. Built once from the conversion settings; then every
// point costs a handful of trigonometric calls and no look-up.
//
// Angles in radians, lengths in metres, plane X north and Y east with the
// false easting of 500000 m. The result equals the step-by-step calls of
// TConversionSettings (BLHtoXYZ, XYZtoXYZ, XYZ1toXYZ1, XYZtoBLH) and BLtoXY/XYtoBL.

#include "datum/geodesy.h"

namespace datum {

// One transverse Mercator setting: ellipsoid, central meridian, scale, surface height.
struct TMSetting {
    double a = kWgs84.a;     // semi-major axis (metres)
    double e2 = kWgs84.e2(); // first eccentricity squared
    double L0 = 105.0 * kRadiansPerDegree;  // central meridian (radians)
    double K0 = kScale3DegreeZone;          // scale on the central meridian
    double dR = 0.0;                        // projection-surface height (metres)
};

class DatumChain {
public:
    // `useStep2`: apply Thamso7Step2 after Thamso7 (VN2000 <-> UTM before 1975).
    DatumChain(const TConversionSettings& settings, bool useStep2);

    // Geodetic (old datum) to geodetic (new datum).
    void geodetic(double B, double L, double H, double& B1, double& L1, double& H1) const;
    // Earth-centred (old datum) to earth-centred (new datum).
    void geocentric(double X, double Y, double Z, double& X1, double& Y1, double& Z1) const;
    // Geodetic (old datum) to plane (new datum, setting `to`); H1 the new ellipsoidal height.
    void geodeticToPlane(double B, double L, double H, const TMSetting& to, double& X, double& Y, double& H1) const;
    // Plane (old datum, setting `from`) to geodetic (new datum).
    void planeToGeodetic(double X, double Y, double H, const TMSetting& from, double& B1, double& L1, double& H1) const;

private:
    double aOld_, e2Old_, aNew_, fNew_;
    SevenParameterTransform step1_, step2_;
    bool useStep2_;
};

} // namespace datum
