#pragma once
// Horizontal geometry of a road centreline defined by apexes: the angles at
// an apex, the curve elements of a circular curve with or without clothoid
// transitions, the transition points, the projection scale correction and
// the chainage texts.
//
// Conventions, said once: X is the northing and Y the easting (metres, Y with
// the false easting 500000). Azimuths run clockwise from north; `AzimuthDeg`
// gives degrees in (0, 360] as the route tables have them, everything else
// works in radians. Lengths, chainages and coordinates are metres, held as
// 80-bit reals (`real`).
#include <QString>

namespace route_alignment {

using real = long double;

inline constexpr real kPi = 3.14159265358979323846264338327950288L;
inline constexpr real kSecondsPerRadian = 206264.80624709636L; // 648000/π
inline constexpr real kRouteEarthRadius = 6372000.0L;          // metres, the scale correction's R

struct RoutePoint {
    real X = 0;
    real Y = 0;
};

// ---- Angles

// Azimuth from a to b in degrees: 90 or 270 when dX = 0 (270 also for a = b),
// due north 360, never 0.
real AzimuthDeg(real Xa, real Ya, real Xb, real Yb);
// Grid azimuth in radians in [0, 2π); coincident points give 0.
real AzimuthRad(const RoutePoint& a, const RoutePoint& b);
real PlaneDistance(const RoutePoint& a, const RoutePoint& b);
// The point at `distance` from `base` along azimuth `azimuth` (radians).
RoutePoint PolarPoint(const RoutePoint& base, real azimuth, real distance);
// `a` brought into [0, 2π).
real NormalizeRad(real a);

// Whole degrees (truncated), whole minutes and the seconds of x degrees.
struct DmsParts {
    int D = 0;
    int M = 0;
    real S = 0;
};
DmsParts SplitDegrees(real degrees);
// (D·3600 + M·60 + S) / 206264.80624709636.
real DmsToRad(const DmsParts& parts);
// The parts as a text shows them with `decimals` places of the second: the
// seconds rounded (halves to even) and a full 60 carried into the minutes and
// a full 60 minutes into the degrees, so 59°59'59.97" reads 60 0 0.0, never
// 59 59 60.0. `wrap360` turns a carried 360° into 0 (azimuths).
DmsParts RoundedDms(const DmsParts& parts, int decimals, bool wrap360 = false);

// ---- Projection scale correction

// k = (Y − 500000)² / (2 R⊕²) + (k0 − 1), R⊕ = 6372000 m, with k0 = 1 for
// choice 0 ("Cải chính Gauss (HN-72)"), 0.9999 for choice 1 (UTM 3°),
// 0.9996 for choice 2 (UTM 6°); choice 3 ("Không cải chính") turns it off
// (k = 0). Ground lengths laid out are multiplied by (1 + k), grid lengths
// between apexes reduced by (1 − k).
struct ScaleCorrection {
    bool on = false;
    real k0 = 1;
    static ScaleCorrection fromChoice(int choice);
    real at(real Y) const;
    real mid(real Ya, real Yb) const { return at((Ya + Yb) / 2); }
};

// ---- Clothoid

// The clothoid of parameter A² = R·L from its tangent point: the point at arc
// length l (metres) in the tangent frame, x along the tangent and y towards
// the centre. Exact: the Fresnel-type integrals x = ∫cos(s²/2A²) ds,
// y = ∫sin(s²/2A²) ds by their power series in τ = l²/2A² (relative error
// below 1e-17 for τ up to 6), by 8-point Gauss-Legendre panels up to τ = 24
// and by the expansion at infinity beyond, so a point costs at most some
// hundred panels however far along the spiral it lies.
struct ClothoidPoint {
    real x = 0;
    real y = 0;
};
ClothoidPoint ClothoidXY(real l, real A2);
// The three-term series x = l − l⁵/40A⁴ + l⁹/3456A⁸, y = l³/6A² − l⁷/336A⁶ +
// l¹¹/42240A¹⁰, kept only to measure what the exact form mends.
ClothoidPoint ClothoidSeriesXY(real l, real A2);

// ---- Curve elements of one apex

// t tangent extension, p shift, T tangent length, E external distance, K
// curve length (two transitions of L and the arc between them).
struct CurveElements {
    real R = 0;
    real L = 0;
    real alpha = 0; // deflection angle, radians
    real t = 0;
    real p = 0;
    real T = 0;
    real E = 0;
    real K = 0;
};
// L = 0: T = R·tan(α/2), E = R/cos(α/2) − R, K = R·α (R = 0: an angle point).
CurveElements CircularCurveElements(real R, real alpha);
// L > 0, R > 0: the exact clothoid's end, τ = L/2R, t = x(L) − R·sin τ,
// p = y(L) − R·(1 − cos τ); T = tan(α/2)·(R + p) + t, E = (R + p)/cos(α/2) − R,
// K = R·α + L.
CurveElements ClothoidCurveElements(real R, real L, real alpha);
// False when no deflection can close a clothoid of length L on radius R
// (L > π·R, or R, L not positive): its arc would run backwards whatever the
// angle, and the elements are not worth computing.
inline bool ClothoidCanClose(real R, real L) { return R > 0 && L > 0 && L <= kPi * R; }
// The same with the two-term series t = L/2 − L³/240R², p = L²/24R − L⁴/2688R³.
CurveElements ClothoidCurveElementsSeries(real R, real L, real alpha);
// The radius whose exact tangent length T equals D (the radius code 999: the
// curve starts where the previous one ends). False when no radius gives it
// (D not beyond what the transitions alone need).
bool SolveRadiusForTangent(real L, real alpha, real D, real* R);

// ---- Chainage texts

// "Km" + whole kilometres + "+" + metres with 3 decimals: 12345.678 gives
// "Km12+345.678", 12005.5 "Km12+5.500". A negative chainage gives
// "Km-0+5.000", never "+-".
QString ChainageText(real chainage);
// The name of a regular stake at a whole 100 m: "KM12" + blanks to 9
// characters at a whole kilometre, " H" + the hectometre digit + 6 blanks at
// another whole hectometre, 9 blanks otherwise.
QString KmStakeName(real chainage);
// The apex number of a stake name: "D5" gives "5 " (a leading D or d dropped,
// a blank added); any other name is taken whole.
QString ApexNumberText(const QString& apexName);
// The chainage a special stake's name sets: "K12" 12000, "H3" the third
// hectometre of the kilometre of `s`, any other name 0.
real ChainageFromStakeName(const QString& name, real s);
// True when the name begins with K or H (in any case), so that the chainage
// goes on from the value it names.
bool StakeNameCarriesChainage(const QString& name);

// Str(x:w:d) of an 80-bit real.
QString Str(real x, int width, int decimals);

} // namespace route_alignment
