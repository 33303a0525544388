#include "datum/projection/transverse_mercator.h"

#include "datum/projection/ellipsoid.h"

#include <cmath>
#include <limits>

namespace datum {

namespace {

constexpr double kHalfPi = kPi / 2.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A sum c[1] sin 2x + ... + c[6] sin 12x as sin 2x times a polynomial in
// y = cos 2x (sin 2kx = sin 2x U(k-1)(cos 2x), U the Chebyshev polynomials of
// the second kind), so it is evaluated with a short chain of operations.
struct SinePolynomial {
    double p[6] = {};  // coefficients of y^0 .. y^5
};

SinePolynomial toPolynomial(const double (&c)[7])
{
    return SinePolynomial{{c[1] - c[3] + c[5], 2.0 * c[2] - 4.0 * c[4] + 6.0 * c[6], 4.0 * c[3] - 12.0 * c[5],
                           8.0 * c[4] - 32.0 * c[6], 16.0 * c[5], 32.0 * c[6]}};
}

// The coefficients of one ellipsoid, all from its third flattening n. Index k
// of each series multiplies sin(2k angle); index 0 is unused.
struct KruegerSeries {
    double A = 0;             // rectifying radius (metres): a quarter meridian is A pi / 2
    double alpha[7] = {};     // conformal sphere -> ellipsoid plane (forward)
    double beta[7] = {};      // ellipsoid plane -> conformal sphere (inverse)
    double toConformal[7] = {};  // geodetic -> conformal latitude
    double toGeodetic[7] = {};   // conformal -> geodetic latitude
    SinePolynomial alphaP, betaP, toConformalP, toGeodeticP;
};

bool validSetting(double radius, double a, double e2, double K0)
{
    return radius > 0.0 && a > 0.0 && K0 > 0.0 && e2 >= 0.0 && e2 < 1.0 && std::isfinite(radius) && std::isfinite(a)
           && std::isfinite(K0);
}

// Karney (2011), eqs. 14, 35, 36, and the conformal latitude series of his
// eqs. 10-11, each to n^6, nested in powers of n.
KruegerSeries makeSeries(double a, double e2)
{
    const double f = e2 / (1.0 + std::sqrt(1.0 - e2));  // 1 - sqrt(1 - e2) without cancellation
    const double n = f / (2.0 - f);
    const double n2 = n * n;
    KruegerSeries s;
    s.A = a / (1.0 + n) * (1.0 + n2 * (1.0 / 4 + n2 * (1.0 / 64 + n2 / 256)));

    double np = n;
    s.alpha[1] = np * (1.0 / 2 + n * (-2.0 / 3 + n * (5.0 / 16 + n * (41.0 / 180 + n * (-127.0 / 288 + n * (7891.0 / 37800))))));
    s.beta[1] = np * (1.0 / 2 + n * (-2.0 / 3 + n * (37.0 / 96 + n * (-1.0 / 360 + n * (-81.0 / 512 + n * (96199.0 / 604800))))));
    s.toConformal[1] = np * (-2.0 + n * (2.0 / 3 + n * (4.0 / 3 + n * (-82.0 / 45 + n * (32.0 / 45 + n * (4642.0 / 4725))))));
    s.toGeodetic[1] = np * (2.0 + n * (-2.0 / 3 + n * (-2.0 + n * (116.0 / 45 + n * (26.0 / 45 + n * (-2854.0 / 675))))));
    np *= n;
    s.alpha[2] = np * (13.0 / 48 + n * (-3.0 / 5 + n * (557.0 / 1440 + n * (281.0 / 630 + n * (-1983433.0 / 1935360)))));
    s.beta[2] = np * (1.0 / 48 + n * (1.0 / 15 + n * (-437.0 / 1440 + n * (46.0 / 105 + n * (-1118711.0 / 3870720)))));
    s.toConformal[2] = np * (5.0 / 3 + n * (-16.0 / 15 + n * (-13.0 / 9 + n * (904.0 / 315 + n * (-1522.0 / 945)))));
    s.toGeodetic[2] = np * (7.0 / 3 + n * (-8.0 / 5 + n * (-227.0 / 45 + n * (2704.0 / 315 + n * (2323.0 / 945)))));
    np *= n;
    s.alpha[3] = np * (61.0 / 240 + n * (-103.0 / 140 + n * (15061.0 / 26880 + n * (167603.0 / 181440))));
    s.beta[3] = np * (17.0 / 480 + n * (-37.0 / 840 + n * (-209.0 / 4480 + n * (5569.0 / 90720))));
    s.toConformal[3] = np * (-26.0 / 15 + n * (34.0 / 21 + n * (8.0 / 5 + n * (-12686.0 / 2835))));
    s.toGeodetic[3] = np * (56.0 / 15 + n * (-136.0 / 35 + n * (-1262.0 / 105 + n * (73814.0 / 2835))));
    np *= n;
    s.alpha[4] = np * (49561.0 / 161280 + n * (-179.0 / 168 + n * (6601661.0 / 7257600)));
    s.beta[4] = np * (4397.0 / 161280 + n * (-11.0 / 504 + n * (-830251.0 / 7257600)));
    s.toConformal[4] = np * (1237.0 / 630 + n * (-12.0 / 5 + n * (-24832.0 / 14175)));
    s.toGeodetic[4] = np * (4279.0 / 630 + n * (-332.0 / 35 + n * (-399572.0 / 14175)));
    np *= n;
    s.alpha[5] = np * (34729.0 / 80640 + n * (-3418889.0 / 1995840));
    s.beta[5] = np * (4583.0 / 161280 + n * (-108847.0 / 3991680));
    s.toConformal[5] = np * (-734.0 / 315 + n * (109598.0 / 31185));
    s.toGeodetic[5] = np * (4174.0 / 315 + n * (-144838.0 / 6237));
    np *= n;
    s.alpha[6] = np * (212378941.0 / 319334400);
    s.beta[6] = np * (20648693.0 / 638668800);
    s.toConformal[6] = np * (444337.0 / 155925);
    s.toGeodetic[6] = np * (601676.0 / 22275);
    s.alphaP = toPolynomial(s.alpha);
    s.betaP = toPolynomial(s.beta);
    s.toConformalP = toPolynomial(s.toConformal);
    s.toGeodeticP = toPolynomial(s.toGeodetic);
    return s;
}

// The series of the ellipsoid in use. A run projects many points on one
// ellipsoid, so the last one is kept per thread. The library is linked into
// the programs themselves, so the thread's copy sits at a fixed offset
// (initial-exec) instead of being looked up on every call.
struct SeriesCache {
    double a = 0.0, e2 = -1.0;
    KruegerSeries series;
};
__attribute__((tls_model("initial-exec"))) thread_local SeriesCache cache;

const KruegerSeries& seriesFor(double a, double e2)
{
    SeriesCache& c = cache;
    if (a != c.a || e2 != c.e2) {
        c.series = makeSeries(a, e2);
        c.a = a;
        c.e2 = e2;
    }
    return c.series;
}

// sum c[k] sin(2k x), k = 1..6, from sin 2x and cos 2x (Estrin's scheme on
// the polynomial form).
double sineSum(const SinePolynomial& c, double sin2x, double cos2x)
{
    const double y = cos2x, y2 = y * y;
    const double q0 = c.p[0] + c.p[1] * y, q1 = c.p[2] + c.p[3] * y, q2 = c.p[4] + c.p[5] * y;
    return sin2x * (q0 + y2 * (q1 + y2 * q2));
}

// sum c[k] sin(2k z), k = 1..6, for the complex z = x + i y, from sin 2x,
// cos 2x, sinh 2y and cosh 2y: sin 2z times the polynomial in cos 2z, in
// complex arithmetic written out (no library complex product with its NaN checks).
void complexSineSum(const SinePolynomial& c, double sin2x, double cos2x, double sinh2y, double cosh2y, double& re,
                    double& im)
{
    const double yr = cos2x * cosh2y, yi = -sin2x * sinh2y;  // cos 2z
    const double sr = sin2x * cosh2y, si = cos2x * sinh2y;   // sin 2z
    const double y2r = (yr - yi) * (yr + yi), y2i = 2.0 * yr * yi;
    const double q0r = c.p[0] + c.p[1] * yr, q0i = c.p[1] * yi;
    const double q1r = c.p[2] + c.p[3] * yr, q1i = c.p[3] * yi;
    const double q2r = c.p[4] + c.p[5] * yr, q2i = c.p[5] * yi;
    // t = q1 + y2 q2, then P = q0 + y2 t.
    const double tr = q1r + y2r * q2r - y2i * q2i, ti = q1i + y2r * q2i + y2i * q2r;
    const double pr = q0r + y2r * tr - y2i * ti, pi = q0i + y2r * ti + y2i * tr;
    re = sr * pr - si * pi;
    im = sr * pi + si * pr;
}

// sin and cos of x + d from those of x. For |d| < 0.01 (the latitude and
// plane corrections here stay below 2n, 0.0034 on the Earth) sin d and cos d
// come from their series, exact in double (the next terms are below 1e-18).
inline void addAngle(double sinX, double cosX, double d, double& sinSum, double& cosSum)
{
    double sinD, cosD;
    if (std::abs(d) < 0.01) {
        const double d2 = d * d;
        sinD = d * (1.0 - d2 * (1.0 / 6) * (1.0 - d2 * (1.0 / 20) * (1.0 - d2 * (1.0 / 42))));
        cosD = 1.0 - d2 * 0.5 * (1.0 - d2 * (1.0 / 12) * (1.0 - d2 * (1.0 / 30) * (1.0 - d2 * (1.0 / 56))));
    } else {
        sinD = std::sin(d);
        cosD = std::cos(d);
    }
    sinSum = sinX * cosD + cosX * sinD;
    cosSum = cosX * cosD - sinX * sinD;
}

// exp(d), by its series for |d| < 0.01 (next term below 1e-20).
inline double expSmall(double d)
{
    if (!(std::abs(d) < 0.01))
        return std::exp(d);
    return 1.0
           + d * (1.0 + d * 0.5 * (1.0 + d * (1.0 / 3) * (1.0 + d * 0.25 * (1.0 + d * 0.2 * (1.0 + d * (1.0 / 6) * (1.0 + d * (1.0 / 7)))))));
}

// sin x and cos x in one call: the values of std::sin and std::cos, one
// argument reduction instead of two.
inline void sinCos(double x, double& sinX, double& cosX) { ::sincos(x, &sinX, &cosX); }

// atan2(y, x) for x >= 0, the half plane every angle here lies in; NaN stays NaN.
inline double angleRight(double y, double x)
{
    if (x <= 0.0)
        return y > 0.0 ? kHalfPi : y < 0.0 ? -kHalfPi : y;
    return std::atan(y / x);
}

} // namespace

void BLtoXY(double radius, double eccentricity_squared, double B, double L, double L0, double K0, double dR,
            double& X, double& Y)
{
    const double a = radius + dR;
    const double e2 = eccentricity_squared;
    if (!validSetting(radius, a, e2, K0) || !(std::abs(B) <= kHalfPi)) {
        X = Y = kNaN;
        return;
    }
    const KruegerSeries& s = seriesFor(a, e2);

    // Work in the first quadrant and restore the signs at the end; beyond 90
    // degrees from the meridian the point is folded onto the near side.
    double lambda = L - L0;
    if (!(std::abs(lambda) <= kPi))
        lambda = std::remainder(lambda, 2.0 * kPi);  // NaN for a non-finite longitude
    const bool west = std::signbit(lambda);
    bool south = std::signbit(B);
    lambda = std::abs(lambda);
    const double phi = std::abs(B);
    const bool backside = lambda > kHalfPi;
    if (backside) {
        if (phi == 0.0)
            south = true;
        lambda = kPi - lambda;
    }

    // Conformal latitude chi = phi + delta.
    double sinPhi, cosPhi;
    sinCos(phi, sinPhi, cosPhi);
    const double delta = sineSum(s.toConformalP, 2.0 * sinPhi * cosPhi, (cosPhi - sinPhi) * (cosPhi + sinPhi));
    double sinChi, cosChi;
    addAngle(sinPhi, cosPhi, delta, sinChi, cosChi);
    double sinLambda, cosLambda;
    sinCos(lambda, sinLambda, cosLambda);

    // Spherical transverse Mercator of the conformal sphere: xi' = atan2(p, q),
    // eta' = atanh(t), with p^2 + q^2 = 1 - t^2; p, q, t >= 0.
    const double p = sinChi, q = cosChi * cosLambda, t = cosChi * sinLambda;
    const double xiP = angleRight(p, q);
    const double etaP = 0.5 * std::log1p(2.0 * t / (1.0 - t));
    const double invR2 = 1.0 / (p * p + q * q);
    const double sin2xi = 2.0 * p * q * invR2, cos2xi = (q - p) * (q + p) * invR2;
    const double sinh2eta = 2.0 * t * invR2, cosh2eta = (1.0 + t * t) * invR2;

    double dXi, dEta;
    complexSineSum(s.alphaP, sin2xi, cos2xi, sinh2eta, cosh2eta, dXi, dEta);
    double xi = xiP + dXi;
    const double eta = etaP + dEta;
    if (backside)
        xi = kPi - xi;

    const double scale = K0 * s.A;
    X = scale * (south ? -xi : xi);
    Y = scale * (west ? -eta : eta) + kFalseEasting;
}

void XYtoBL(double radius, double eccentricity_squared, double UTMNorthingMeter, double UTMEastingMeter, double L0,
            double K0, double dR, double& B, double& L)
{
    const double a = radius + dR;
    const double e2 = eccentricity_squared;
    if (!validSetting(radius, a, e2, K0) || !std::isfinite(L0)) {
        B = L = kNaN;
        return;
    }
    const KruegerSeries& s = seriesFor(a, e2);
    const double scale = K0 * s.A;
    double xi = UTMNorthingMeter / scale;
    double eta = (UTMEastingMeter - kFalseEasting) / scale;
    const bool south = std::signbit(xi), west = std::signbit(eta);
    xi = std::abs(xi);
    eta = std::abs(eta);
    // Past the pole along the meridian: the point lies on the far side.
    const bool backside = xi > kHalfPi;
    if (backside)
        xi = kPi - xi;

    // Ellipsoid plane to the conformal sphere's plane: xi' = xi - dXi,
    // eta' = eta - dEta.
    double sinXi, cosXi;
    sinCos(xi, sinXi, cosXi);
    const double expEta = std::exp(eta), expEtaInv = 1.0 / expEta;
    const double exp2Eta = expEta * expEta, exp2EtaInv = expEtaInv * expEtaInv;
    const double sinh2eta = 0.5 * (exp2Eta - exp2EtaInv), cosh2eta = 0.5 * (exp2Eta + exp2EtaInv);
    double dXi, dEta;
    complexSineSum(s.betaP, 2.0 * sinXi * cosXi, (cosXi - sinXi) * (cosXi + sinXi), sinh2eta, cosh2eta, dXi, dEta);

    // Spherical inverse: conformal latitude chi and longitude lambda.
    double sinXiP, cosXiP;
    addAngle(sinXi, cosXi, -dXi, sinXiP, cosXiP);
    if (cosXiP < 0.0)
        cosXiP = 0.0;  // cos(pi/2) may round below 0
    const double expEtaP = expEta * expSmall(-dEta), expEtaPInv = expEtaInv * expSmall(dEta);
    const double sinhEtaP = 0.5 * (expEtaP - expEtaPInv), coshEtaP = 0.5 * (expEtaP + expEtaPInv);
    const double r = std::sqrt(sinhEtaP * sinhEtaP + cosXiP * cosXiP);
    double lambda = angleRight(sinhEtaP, cosXiP);
    const double chi = angleRight(sinXiP, r);

    // Geodetic latitude from the conformal one; sin chi = sin xi' / cosh eta'
    // and cos chi = r / cosh eta'.
    const double invC2 = 1.0 / (coshEtaP * coshEtaP);
    double phi = chi + sineSum(s.toGeodeticP, 2.0 * sinXiP * r * invC2, (r - sinXiP) * (r + sinXiP) * invC2);
    if (phi > kHalfPi)
        phi = kHalfPi;

    if (backside)
        lambda = kPi - lambda;
    B = (south ? -phi : phi) * kDegreesPerRadian;
    L = (L0 + (west ? -lambda : lambda)) * kDegreesPerRadian;
}

} // namespace datum
