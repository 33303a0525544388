#include "datum/projection/transverse_mercator.h"

#include "datum/projection/ellipsoid.h"

#include <cmath>

namespace datum {

void BLtoXY(double radius, double eccentricity_squared, double B, double L, double L0, double K0, double dR,
            double& X, double& Y)
{
    const double a = radius + dR;
    const double e2 = eccentricity_squared;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double ep2 = e2 / (1.0 - e2);

    const double sinB = std::sin(B);
    const double cosB = std::cos(B);
    const double N = a / std::sqrt(1.0 - e2 * sinB * sinB);
    const double T = sinB * (sinB / cosB) / cosB;
    const double C = ep2 * cosB * cosB;
    const double A = cosB * (L - L0);

    // sin 2B, sin 4B and sin 6B by the multiple-angle rules: one sine and one
    // cosine per point instead of four.
    const double sin2B = 2.0 * sinB * cosB;
    const double cos2B = cosB * cosB - sinB * sinB;
    const double sin4B = 2.0 * sin2B * cos2B;
    const double cos4B = cos2B * cos2B - sin2B * sin2B;
    const double sin6B = sin4B * cos2B + cos4B * sin2B;

    const double M = a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * B
                          - (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * sin2B
                          + (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * sin4B
                          - (35.0 * e6 / 3072.0) * sin6B);

    const double A2 = A * A;
    const double A3 = A2 * A;
    const double A4 = A2 * A2;
    const double A5 = A4 * A;
    const double A6 = A4 * A2;

    Y = K0 * N * (A + (1.0 - T + C) * A3 / 6.0 + (5.0 - 18.0 * T + T * T + 72.0 * C - 58.0 * ep2) * A5 / 120.0)
        + kFalseEasting;
    const double NtanB = sinB * N / cosB;
    X = K0 * (M + NtanB * (A2 / 2.0 + (5.0 - T + 9.0 * C + 4.0 * C * C) * A4 / 24.0
                           + (61.0 - 58.0 * T + T * T + 600.0 * C - 330.0 * ep2) * A6 / 720.0));
}

void XYtoBL(double radius, double eccentricity_squared, double UTMNorthingMeter, double UTMEastingMeter, double L0,
            double K0, double dR, double& B, double& L)
{
    const double a = radius + dR;
    const double e2 = eccentricity_squared;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double ep2 = e2 / (1.0 - e2);
    const double root = std::sqrt(1.0 - e2);
    const double e1 = (1.0 - root) / (1.0 + root);
    const double e1_2 = e1 * e1;
    const double e1_3 = e1_2 * e1;
    const double e1_4 = e1_2 * e1_2;

    const double mu = (UTMNorthingMeter / K0) / (a * (1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
    const double sin2mu = std::sin(2.0 * mu);
    const double cos2mu = std::cos(2.0 * mu);
    const double sin4mu = 2.0 * sin2mu * cos2mu;
    const double cos4mu = cos2mu * cos2mu - sin2mu * sin2mu;
    const double sin6mu = sin4mu * cos2mu + cos4mu * sin2mu;
    const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * e1_3 / 32.0) * sin2mu
                        + (21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0) * sin4mu + (151.0 * e1_3 / 96.0) * sin6mu;

    const double sinPhi = std::sin(phi1);
    const double cosPhi = std::cos(phi1);
    const double tanPhi = sinPhi / cosPhi;
    const double w = 1.0 - e2 * sinPhi * sinPhi;
    const double sqrtW = std::sqrt(w);
    const double N1 = a / sqrtW;
    const double T1 = tanPhi * tanPhi;
    const double C1 = ep2 * cosPhi * cosPhi;
    const double R1 = a * (1.0 - e2) / (sqrtW * w);
    const double D = (UTMEastingMeter - kFalseEasting) / (N1 * K0);
    const double D2 = D * D;
    const double D3 = D2 * D;
    const double D4 = D2 * D2;
    const double D5 = D4 * D;
    const double D6 = D4 * D2;

    const double lat = phi1 - (N1 * tanPhi / R1)
                                  * (D2 / 2.0 - (5.0 + 3.0 * T1 + 10.0 * C1 - 4.0 * C1 * C1 - 9.0 * ep2) * D4 / 24.0
                                     + (61.0 + 90.0 * T1 + 298.0 * C1 + 45.0 * T1 * T1 - 252.0 * ep2 - 3.0 * C1 * C1)
                                           * D6 / 720.0);
    const double lon = L0 + (D - (1.0 + 2.0 * T1 + C1) * D3 / 6.0
                             + (5.0 - 2.0 * C1 + 28.0 * T1 - 3.0 * C1 * C1 + 8.0 * ep2 + 24.0 * T1 * T1) * D5 / 120.0)
                                / cosPhi;
    B = lat * kDegreesPerRadian;
    L = lon * kDegreesPerRadian;
}

} // namespace datum
