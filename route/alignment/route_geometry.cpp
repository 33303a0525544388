/*
 * Computes the horizontal geometry of a route: azimuths and angle parts, the scale correction,
 * clothoid points, curve elements and chainage texts. The functions keep no state between calls.
 * The clothoid point is the base of the curve part: ClothoidXY picks one of three methods by how
 * far the spiral has turned, ClothoidCurveElements takes shift and tangent length from its end
 * point, and SolveRadiusForTangent inverts that tangent length by iteration.
 */
#include "route/alignment/route_geometry.h"

#include "platform/core/numtext.h"

#include <cmath>

namespace route_alignment {

real AzimuthDeg(real Xa, real Ya, real Xb, real Yb)
{
    const real dX = Xb - Xa, dY = Yb - Ya;
    if (dX == 0)
        return dY > 0 ? 90 : 270;
    // atan covers only half the circle, so the sign of dX picks the rest. dX = 1, dY = -1 gives
    // -45 + 360 = 315; dX = -1, dY = 1 gives -45 + 180 = 135. Due north has e = 0 and takes the +
    // 360 branch, hence 360 and not 0.
    const real e = std::atan(dY / dX) * 180 / kPi;
    if (dX > 0)
        return dY > 0 ? e : e + 360;
    return e + 180;
}

real NormalizeRad(real a)
{
    const real full = 2 * kPi;
    a = std::fmod(a, full);
    if (a < 0)
        a += full;
    // A tiny negative angle plus 2π can round to 2π itself, which is outside the range; this
    // brings it back to 0.
    if (a >= full)
        a -= full;
    return a;
}

real AzimuthRad(const RoutePoint& a, const RoutePoint& b)
{
    const real dX = b.X - a.X, dY = b.Y - a.Y;
    if (dX == 0 && dY == 0)
        return 0;
    // With X north and Y east, atan2(dY, dX) counts clockwise from north, so no axis swap is
    // needed.
    return NormalizeRad(std::atan2(dY, dX));
}

real PlaneDistance(const RoutePoint& a, const RoutePoint& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

RoutePoint PolarPoint(const RoutePoint& base, real azimuth, real distance)
{
    return {base.X + distance * std::cos(azimuth), base.Y + distance * std::sin(azimuth)};
}

// Truncates towards zero, so a negative angle gives parts that are negative or zero. The seconds
// are left unrounded; RoundedDms prepares them for display.
DmsParts SplitDegrees(real degrees)
{
    DmsParts p;
    const real d = std::trunc(degrees);
    p.D = int(d);
    const real minutes = (degrees - d) * 60;
    p.M = int(std::trunc(minutes));
    p.S = (minutes - p.M) * 60;
    return p;
}

DmsParts RoundedDms(const DmsParts& parts, int decimals, bool wrap360)
{
    DmsParts p = parts;
    p.S = real(platform::roundHalfEven(double(p.S), decimals));
    // The carries must run from seconds to minutes to degrees. 359°59'59.97" at one decimal
    // becomes 60.0 seconds, then 60 minutes, then 360 degrees, and reads 0 0 0.0 when wrap360 is
    // set.
    if (p.S >= 60) {
        p.S -= 60;
        ++p.M;
    }
    if (p.M >= 60) {
        p.M -= 60;
        ++p.D;
    }
    if (wrap360 && p.D >= 360)
        p.D -= 360;
    return p;
}

real DmsToRad(const DmsParts& parts) { return (real(parts.D) * 3600 + real(parts.M) * 60 + parts.S) / kSecondsPerRadian; }

ScaleCorrection ScaleCorrection::fromChoice(int choice)
{
    ScaleCorrection c;
    // Any choice outside 0 to 2 turns the correction off, not just 3.
    c.on = choice >= 0 && choice <= 2;
    c.k0 = choice == 1 ? 0.9999L : choice == 2 ? 0.9996L : 1.0L;
    return c;
}

real ScaleCorrection::at(real Y) const
{
    if (!on)
        return 0;
    const real dy = Y - 500000;
    // At Y = 600000 the first term is about 0.000123; with k0 = 0.9996 the sum is about -0.000277,
    // so the correction can have either sign.
    return dy * dy / (2 * kRouteEarthRadius * kRouteEarthRadius) + (k0 - 1);
}

// ---- Clothoid

namespace {

// x and y of the unit integrals ∫cos(s²/2A²), ∫sin(s²/2A²) by the series in τ
// up to τ = 6, by Gauss-Legendre panels (a quarter of a radian of τ each) up to
// kClothoidQuadratureLimit, and beyond it by the expansion at infinity, whose
// terms fall below the long double's precision before they start to grow
// again: so no point costs more than some hundred panels, whatever l and A.
constexpr real kClothoidQuadratureLimit = 24;

// Integrates the power series of e^(iτ) term by term. The powers of i send the terms in turn to
// +x, +y, -x and -y: k = 1 adds τ/3 to y, which times l is l³/6A², and k = 2 takes τ²/10 from x.
ClothoidPoint clothoidBySeries(real l, real tau)
{
    real term = 1; // τ^k / k!
    real x = 1, y = 0;
    for (int k = 1; k < 200; ++k) {
        term *= tau / k;
        const real part = term / (2 * k + 1);
        switch (k % 4) {
        case 0: x += part; break;
        case 1: y += part; break;
        case 2: x -= part; break;
        case 3: y -= part; break;
        }
        // The terms can grow until k passes τ, so a small term ends the sum only after that.
        if (k > tau && term < 1e-24L)
            break;
    }
    return {l * x, l * y};
}

ClothoidPoint clothoidByQuadrature(real l, real A2)
{
    static const real node[4] = {0.1834346424956498049394761L, 0.5255324099163289858177390L,
                                 0.7966664774136267395915539L, 0.9602898564975362316835609L};
    static const real weight[4] = {0.3626837833783619829651504L, 0.3137066458778872873379622L,
                                   0.2223810344533744705443560L, 0.1012285362903762591525314L};
    const real tau = l * l / (2 * A2);
    // At the limit τ = 24 this makes 97 panels of eight points each. The added one keeps the count
    // at least 1.
    const int panels = int(std::ceil(4 * tau)) + 1;
    // h keeps the sign of l, so a negative l gives the mirrored point without a separate case.
    const real h = l / panels;
    real x = 0, y = 0;
    for (int i = 0; i < panels; ++i) {
        const real mid = (i + 0.5L) * h;
        for (int j = 0; j < 4; ++j)
            for (int sign = -1; sign <= 1; sign += 2) {
                const real s = mid + sign * node[j] * h / 2;
                const real u = s * s / (2 * A2);
                x += weight[j] * std::cos(u);
                y += weight[j] * std::sin(u);
            }
    }
    return {x * h / 2, y * h / 2};
}

} // namespace

ClothoidPoint ClothoidXY(real l, real A2)
{
    // Without length or without a valid parameter the spiral is treated as its tangent, which also
    // avoids dividing by zero below.
    if (l == 0 || A2 <= 0)
        return {l, 0};
    const real tau = l * l / (2 * A2);
    if (tau <= 6)
        return clothoidBySeries(l, tau);
    if (!std::isfinite(tau))
        return {l, 0};
    if (tau <= kClothoidQuadratureLimit)
        return clothoidByQuadrature(l, A2);
    // Far along the spiral winds onto its limit point: with z = √τ,
    // ∫_0^z e^{it²} dt = (√π/2)·e^{iπ/4} − (i·e^{iτ}/2z)·Σ (−i)^n (2n−1)!!/(2τ)^n,
    // summed while its terms fall (the smallest is about e^{−τ}).
    const real z = std::sqrt(tau), A = std::sqrt(2 * A2), limit = A * std::sqrt(kPi / 8);
    real re = 1, im = 0, termRe = 1, termIm = 0, size = 1;
    for (int n = 1; n < 200; ++n) {
        const real f = (2 * n - 1) / (2 * tau);
        // The factor f grows with n, so the sum stops before terms would grow again, or earlier
        // once they no longer matter.
        if (f >= 1 || size * f < 1e-21L)
            break;
        // term *= −i·f
        const real nextRe = termIm * f, nextIm = -termRe * f;
        termRe = nextRe, termIm = nextIm, size *= f;
        re += termRe, im += termIm;
    }
    // i·e^{iτ}·(re + i·im) = (−sin τ + i·cos τ)(re + i·im)
    const real s = std::sin(tau), c = std::cos(tau);
    const real tailRe = (-s * re - c * im) / (2 * z), tailIm = (c * re - s * im) / (2 * z);
    // z is positive whatever the sign of l, so the sign is put back here; both coordinates are odd
    // in l.
    const real sign = l < 0 ? -1 : 1;
    return {sign * (limit - A * tailRe), sign * (limit - A * tailIm)};
}

// These are the first three terms each of x and y from clothoidBySeries, written out in powers of
// l. A2 must not be zero.
ClothoidPoint ClothoidSeriesXY(real l, real A2)
{
    const real l2 = l * l, l3 = l2 * l, l5 = l3 * l2, l7 = l5 * l2, l9 = l7 * l2, l11 = l9 * l2;
    const real A4 = A2 * A2, A6 = A4 * A2, A8 = A4 * A4, A10 = A8 * A2;
    return {l - l5 / (40 * A4) + l9 / (3456 * A8), l3 / (6 * A2) - l7 / (336 * A6) + l11 / (42240 * A10)};
}

// ---- Curve elements

CurveElements CircularCurveElements(real R, real alpha)
{
    CurveElements c;
    c.R = R;
    c.alpha = alpha;
    c.T = R * std::tan(alpha / 2);
    c.E = R / std::cos(alpha / 2) - R;
    c.K = R * alpha;
    return c;
}

namespace {

CurveElements withShift(real R, real L, real alpha, real t, real p)
{
    CurveElements c;
    c.R = R;
    c.L = L;
    c.alpha = alpha;
    c.t = t;
    c.p = p;
    c.T = std::tan(alpha / 2) * (R + p) + t;
    c.E = (R + p) / std::cos(alpha / 2) - R;
    // Each transition takes L/2R of the deflection, so the arc between them is R·α - L long;
    // adding the two lengths L gives R·α + L.
    c.K = R * alpha + L;
    return c;
}

} // namespace

CurveElements ClothoidCurveElements(real R, real L, real alpha)
{
    const ClothoidPoint end = ClothoidXY(L, R * L);
    // τ is the angle the tangent has turned at the end of the transition. Going back from that end
    // by R·sin τ and R·(1 - cos τ) gives the foot of the shifted circle, from which t and p are
    // read. R must not be zero.
    const real tau = L / (2 * R);
    return withShift(R, L, alpha, end.x - R * std::sin(tau), end.y - R * (1 - std::cos(tau)));
}

CurveElements ClothoidCurveElementsSeries(real R, real L, real alpha)
{
    // For R = 200 and L = 60, t is 30 - 0.0225 = 29.9775 and p is 0.75 - 0.0006 = 0.7494.
    const real t = L / 2 - L * L * L / (240 * R * R);
    const real p = L * L / (24 * R) - L * L * L * L / (2688 * R * R * R);
    return withShift(R, L, alpha, t, p);
}

// *R is written only on success. The negated comparisons in the first test turn away NaN as well
// as values out of range.
bool SolveRadiusForTangent(real L, real alpha, real D, real* R)
{
    if (!(L > 0) || !(alpha > 0) || !(alpha < kPi) || !(D > 0))
        return false;
    const real tanHalf = std::tan(alpha / 2);
    // A first radius from the series form R² + bR + c = 0 (five refinements),
    // then Newton's steps on the exact tangent length.
    real r = 0, t = L / 2, pp = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0 && r > 0) {
            t = L / 2 - L * L * L / (240 * r * r);
            pp = L * L * L * L / (2688 * r * r * r);
        }
        // Comes from T = tan(α/2)·(R + p) + t set equal to D and multiplied by R, with the small
        // terms t and pp taken from the last radius. For L = 60, α = 60° and D = 150 the first
        // pass has b = -207.85 and c = 150 and gives r = 207.12.
        const real b = -((D - t) / tanHalf + pp), c = L * L / 24, delta = b * b - 4 * c;
        if (delta >= 0)
            r = (-b + std::sqrt(delta)) / 2;
    }
    // If the quadratic had no real root, the start ignores the shift altogether; Newton's steps
    // then do the rest.
    if (!(r > 0))
        r = (D - L / 2) / tanHalf;
    if (!(r > 0))
        return false;
    for (int i = 0; i < 60; ++i) {
        const real T = ClothoidCurveElements(r, L, alpha).T;
        const real h = std::max<real>(r * 1e-7L, 1e-9L);
        // The slope is a forward difference. A tangent length that does not grow with the radius
        // gives no usable step, so the search gives up.
        const real slope = (ClothoidCurveElements(r + h, L, alpha).T - T) / h;
        if (!std::isfinite(slope) || slope <= 0)
            return false;
        const real next = r - (T - D) / slope;
        if (!std::isfinite(next))
            return false;
        const real step = next - r;
        // A step to zero or below is replaced by halving, since the curve elements divide by the
        // radius.
        r = next > 0 ? next : r / 2;
        if (std::fabs(step) < 1e-13L * std::max<real>(1, r))
            break;
    }
    // The loop may also end by running out of its 60 rounds, so the result is checked against D
    // afresh.
    const CurveElements c = ClothoidCurveElements(r, L, alpha);
    // The transitions must fit: a radius below L/α would need a negative arc.
    if (!(std::fabs(c.T - D) < 1e-7L) || r * alpha < L * (1 - 1e-12L))
        return false;
    *R = r;
    return true;
}

// ---- Chainage texts

QString Str(real x, int width, int decimals) { return platform::formatFixed(double(x), decimals, width); }

namespace {
// A whole number as its digits, however large (a chainage far past any road
// does not fit a 64-bit integer); never "-0".
QString wholeText(real whole) { return QString::number(double(whole) + 0.0, 'f', 0); }
} // namespace

QString ChainageText(real chainage)
{
    const bool negative = chainage < 0;
    // The sign is taken off before splitting, as truncating a negative value would leave negative
    // metres after the plus.
    const real value = negative ? -chainage : chainage;
    const real km = std::trunc(value / 1000);
    const real metres = (value / 1000 - km) * 1000;
    return QStringLiteral("Km") + (negative ? QStringLiteral("-") : QString()) + wholeText(km)
         + QLatin1Char('+') + Str(metres, 3, 3);
}

QString KmStakeName(real chainage)
{
    const real h = chainage / 100;
    // An exact comparison: a chainage even a fraction off the whole 100 m gets the blank name.
    if (h != std::trunc(h))
        return QString(9, QLatin1Char(' '));
    const real k = chainage / 1000;
    if (k == std::trunc(k))
        return (QStringLiteral("KM") + wholeText(k)).leftJustified(9, QLatin1Char(' '));
    // 12300 gives h = 123 and the digit 3, so " H3" and six blanks. The absolute value keeps a
    // minus out of the digit.
    const int digit = int(std::fmod(std::fabs(std::trunc(h)), 10));
    return QStringLiteral(" H") + QString::number(digit) + QString(6, QLatin1Char(' '));
}

QString ApexNumberText(const QString& apexName)
{
    if (apexName.startsWith(QLatin1Char('D'), Qt::CaseInsensitive))
        return apexName.mid(1) + QLatin1Char(' ');
    return apexName;
}

real ChainageFromStakeName(const QString& name, real s)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return 0;
    int first = -1;
    // Parsing starts at the first digit, so "K12" and "KM12" both give 12000. A name without
    // digits, or one whose rest is not a number, counts as 0.
    for (int i = 0; i < n.size(); ++i)
        if (n[i] >= QLatin1Char('0') && n[i] <= QLatin1Char('9')) {
            first = i;
            break;
        }
    bool ok = false;
    real q = first >= 0 ? real(platform::parseDouble(QStringView(n).mid(first), &ok)) : 0;
    if (!ok)
        q = 0;
    const QChar c = n[0].toUpper();
    if (c == QLatin1Char('K'))
        return q * 1000;
    // For "H3" with s = 12345.678 this is 12000 + 300 = 12300.
    if (c == QLatin1Char('H'))
        return std::trunc(s / 1000) * 1000 + q * 100;
    return 0;
}

// ChainageFromStakeName returns 0 for "K0" and for an ordinary name alike; this test tells the two
// apart.
bool StakeNameCarriesChainage(const QString& name)
{
    const QString n = name.trimmed();
    return !n.isEmpty() && (n[0].toUpper() == QLatin1Char('K') || n[0].toUpper() == QLatin1Char('H'));
}

} // namespace route_alignment
