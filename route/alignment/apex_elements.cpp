/*
 * Computes the curve at each apex of a route and writes the results into the apex's own entry.
 * Later steps read what earlier ones stored: the elements come first, then the centre, which needs
 * the external distance, then the main points, which need both and, in one variant, the chainages
 * too. Angles are in radians, and a zero radius means an apex without a curve.
 */
#include "route/alignment/apex_elements.h"

#include "platform/core/dialogs.h"

#include <cmath>

namespace route_alignment {

namespace {

const QString kCaption = QStringLiteral("Tính tọa độ trắc ngang");

bool rightTurn(const RouteApexEntry& e) { return e.TurnSide.trimmed().toUpper() == QLatin1String("P"); }

// The arc between the transitions would run backwards: the apex is reported
// and left out of the drawing and the stakes.
void notClosing(RouteApexEntry& e)
{
    e.closes = false;
    platform::Dialogs::current().ask(kCaption, ClothoidTooLongText(e.ApexName), platform::DialogButtons::Ok,
                                     platform::DialogIcon::Error);
}

void elements(RouteApexTable& t, int i, bool chainages)
{
    RouteApexEntry& e = Apex(t, i);
    const real R = e.Radius, L = e.TransitionLength, g = e.VertexAngle;
    // Reset on each computation, so an apex that failed before counts again once its values allow
    // a curve.
    e.closes = true;
    if (L != 0 && R != 0) {
        if (!ClothoidCanClose(R, L)) {
            e.TangentLength = e.ExternalDistance = e.CurveLength = 0;
            notClosing(e);
            return;
        }
        // The curve turns by π less the vertex angle: a vertex angle of 150° gives a turn of 30°.
        const CurveElements c = ClothoidCurveElements(R, L, kPi - g);
        e.TangentLength = c.T;
        e.ExternalDistance = c.E;
        e.CurveLength = c.K;
        if (chainages) {
            // With the middle at 500, K = 120 and L = 40, the curve runs from 440 to 560 and the
            // arc between the transitions from 480 to 520.
            e.NDChainage = e.MidChainage - c.K / 2;
            e.NCChainage = e.MidChainage + c.K / 2;
            e.TDChainage = e.NDChainage + L;
            e.TCChainage = e.NCChainage - L;
        }
        // K holds both transitions and the arc: K = 120 with L = 40 leaves an arc of 40, while K =
        // 70 would leave -10. The elements computed above stay in the entry.
        if (c.K < 2 * L)
            notClosing(e);
        return;
    }
    // Reached when either value is zero, so a transition length without a radius also gives no
    // curve.
    if (R == 0) {
        e.TangentLength = e.ExternalDistance = e.CurveLength = 0;
    } else {
        const CurveElements c = CircularCurveElements(R, std::fabs(kPi - g));
        e.TangentLength = c.T;
        e.ExternalDistance = c.E;
        e.CurveLength = c.K;
    }
    if (chainages) {
        e.TDChainage = e.MidChainage - e.CurveLength / 2;
        e.TCChainage = e.MidChainage + e.CurveLength / 2;
        // Without transitions the outer points coincide with the arc's ends; with a zero radius
        // all four chainages equal the middle one.
        e.NDChainage = e.TDChainage;
        e.NCChainage = e.TCChainage;
    }
}

void mainPoints(RouteApexTable& t, int i, bool fromChainages)
{
    RouteApexEntry& e = Apex(t, i);
    const RoutePoint A = e.Apex, prev = PreviousPoint(t, i), next = NextPoint(t, i);
    const real R = e.Radius, L = e.TransitionLength;
    if (R == 0) {
        e.ND = e.TD = e.P = e.TC = e.NC = A;
        return;
    }
    // The centre is used here only for its direction from the apex, but it must already be
    // computed for this entry.
    e.P = PolarPointAt(A, e.ExternalDistance, PlaneAzimuth(A, e.Centre));
    e.ND = PolarPointAt(A, e.TangentLength, PlaneAzimuth(A, prev));
    e.NC = PolarPointAt(A, e.TangentLength, PlaneAzimuth(A, next));
    if (L == 0) {
        e.TD = e.ND;
        e.TC = e.NC;
        return;
    }
    real hIn, hOut;
    // These are the angles at the centre from the curve's middle to each end of the arc. With R =
    // 200, K = 120 and L = 40 the symmetric form gives 40 / 400 = 0.1; the chainage form gives 20
    // / 200 = 0.1 but lets the two sides differ.
    if (fromChainages) {
        hIn = (e.MidChainage - e.TDChainage) / R;
        hOut = (e.TCChainage - e.MidChainage) / R;
    } else {
        hIn = hOut = (e.CurveLength - 2 * L) / (2 * R);
    }
    const real a0 = PlaneAzimuth(e.Centre, A);
    const bool right = rightTurn(e);
    // Azimuths grow from X towards Y, so a right turn passes round the centre with growing
    // azimuth: its arc starts before the direction to the apex and ends after it. A left turn is
    // the mirror image.
    real dIn = right ? a0 - hIn : a0 + hIn;
    real dOut = right ? a0 + hOut : a0 - hOut;
    for (real* d : {&dIn, &dOut}) {
        if (*d < 0)
            *d += 2 * kPi;
        else if (*d > 2 * kPi)
            *d -= 2 * kPi;
    }
    e.TD = PolarPointAt(e.Centre, R, dIn);
    e.TC = PolarPointAt(e.Centre, R, dOut);
}

} // namespace

real PlaneAzimuth(real X1, real Y1, real X2, real Y2)
{
    const real dX = X2 - X1, dY = Y2 - Y1;
    // Handled apart to avoid dividing by zero; two coinciding points also end here and give 3π/2.
    if (dX == 0)
        return dY > 0 ? kPi / 2 : 3 * kPi / 2;
    // The arctangent covers only half a circle, so the signs pick the quadrant: dX = dY = -1 gives
    // 45° + 180° = 225°, and dX = 1, dY = -1 gives -45° + 360° = 315°.
    real a = std::atan(dY / dX);
    if (dX < 0)
        a += kPi;
    else if (dY < 0)
        a += 2 * kPi;
    return a;
}

VertexAngleResult ApexVertexAngle(const RoutePoint& previous, const RoutePoint& apex, const RoutePoint& next)
{
    real o = PlaneAzimuth(apex, next) - PlaneAzimuth(apex, previous);
    if (o < 0)
        o += 2 * kPi;
    else if (o >= 2 * kPi)
        o -= 2 * kPi;
    // With the previous point at azimuth 180° and the next at 90°, the difference of -90° becomes
    // 270°, which is returned as 90° with side P.
    if (o > kPi)
        return {2 * kPi - o, QStringLiteral("P")};
    return {o, QStringLiteral("T")};
}

// Apexes are numbered from 1, so i must lie between 1 and the number of apexes.
RouteApexEntry& Apex(RouteApexTable& t, int i) { return t.apexes[size_t(i - 1)]; }
const RouteApexEntry& Apex(const RouteApexTable& t, int i) { return t.apexes[size_t(i - 1)]; }

// The route's end points stand in for the missing neighbours, so a single apex lies between
// StartPoint and EndPoint.
RoutePoint PreviousPoint(const RouteApexTable& t, int i) { return i <= 1 ? t.StartPoint : Apex(t, i - 1).Apex; }
RoutePoint NextPoint(const RouteApexTable& t, int i) { return i >= t.ApexCount() ? t.EndPoint : Apex(t, i + 1).Apex; }

QString ClothoidTooLongText(const QString& apexName)
{
    return apexName + QStringLiteral(" Không thể đóng cong Clothoid với thông số này");
}

void ComputeCurveElements(RouteApexTable& t, int i) { elements(t, i, false); }
void ComputeCurveElementsAndChainages(RouteApexTable& t, int i) { elements(t, i, true); }

void ComputeCurveCentre(RouteApexTable& t, int i)
{
    RouteApexEntry& e = Apex(t, i);
    const real aNext = PlaneAzimuth(e.Apex, NextPoint(t, i)), aPrev = PlaneAzimuth(e.Apex, PreviousPoint(t, i));
    real g = aNext - aPrev;
    if (g < 0)
        g += 2 * kPi;
    if (g > kPi)
        g = 2 * kPi - g;
    // A side that is neither T nor P is taken as a left turn.
    real b = rightTurn(e) ? aNext + g / 2 : aPrev + g / 2;
    if (b >= 2 * kPi)
        b -= 2 * kPi;
    // An apex without a radius still gets a point on the bisector, at the fixed distance 200.
    const real d = e.Radius != 0 ? e.Radius + e.ExternalDistance : 200.0L;
    e.Centre = PolarPointAt(e.Apex, d, b);
}

void ComputeCurveMainPoints(RouteApexTable& t, int i) { mainPoints(t, i, false); }
void ComputeCurveMainPointsFromChainages(RouteApexTable& t, int i) { mainPoints(t, i, true); }

QStringList NonClosingApexes(const RouteApexTable& t)
{
    QStringList names;
    // Reads the flags left by the last computation of the elements, so that must have run for the
    // apexes first.
    for (const RouteApexEntry& e : t.apexes)
        if (!e.closes)
            names << e.ApexName;
    return names;
}

} // namespace route_alignment
