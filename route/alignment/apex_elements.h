#pragma once
// Curve elements, circle centres and main points over the apex table of a
// stake-list or apex-file route.
//
// X is the northing and Y the easting (metres); azimuths are grid azimuths in
// radians, clockwise from north. The vertex angle γ at an apex lies in 0..π
// (π: straight on); the side "T" turns left, "P" right (any letter case).
// Apexes are numbered from 1, as the route tables number them; the previous
// point of apex 1 is StartPoint, the next point of the last apex EndPoint.
// No projection scale correction is applied here. Transition curves use the
// exact clothoid of route_geometry.h (A² = R·L).
#include "route/alignment/route_drawing.h"

#include <QStringList>

namespace route_alignment {

// Grid azimuth from (X1, Y1) to (X2, Y2) in [0, 2π): dX = 0 gives π/2 for
// dY > 0 and 3π/2 otherwise (so two coincident points give 3π/2).
real PlaneAzimuth(real X1, real Y1, real X2, real Y2);
inline real PlaneAzimuth(const RoutePoint& a, const RoutePoint& b) { return PlaneAzimuth(a.X, a.Y, b.X, b.Y); }
// (X + d·cos az, Y + d·sin az).
inline RoutePoint PolarPointAt(const RoutePoint& p, real d, real az) { return PolarPoint(p, az, d); }

struct VertexAngleResult {
    real gamma = kPi;
    QString side; // "T" or "P"
};
// γ and the turn side at `apex` between the legs to `previous` and `next`.
VertexAngleResult ApexVertexAngle(const RoutePoint& previous, const RoutePoint& apex, const RoutePoint& next);

// Apex i (1-based) and the points either side of it.
RouteApexEntry& Apex(RouteApexTable& t, int i);
const RouteApexEntry& Apex(const RouteApexTable& t, int i);
RoutePoint PreviousPoint(const RouteApexTable& t, int i);
RoutePoint NextPoint(const RouteApexTable& t, int i);

// The apex name followed by " Không thể đóng cong Clothoid với thông số này".
QString ClothoidTooLongText(const QString& apexName);

// T, E, K of apex i from R, L and γ (L ≠ 0 and R ≠ 0: transitions; R = 0: no
// curve, whatever L). A clothoid with K < 2L is warned about at once
// (caption "Tính tọa độ trắc ngang") and marked as not closing.
void ComputeCurveElements(RouteApexTable& t, int i);
// The same, and the four main-point chainages from MidChainage.
void ComputeCurveElementsAndChainages(RouteApexTable& t, int i);
// The circle centre on the inner bisector at R + E (200 m for R = 0).
void ComputeCurveCentre(RouteApexTable& t, int i);
// ND, TD, P, TC, NC; the arc half-angles from K and L (apex-file route) or
// from the chainages (stake-list route). Needs the centre.
void ComputeCurveMainPoints(RouteApexTable& t, int i);
void ComputeCurveMainPointsFromChainages(RouteApexTable& t, int i);

// The names of the apexes whose clothoid cannot close; empty when all can.
QStringList NonClosingApexes(const RouteApexTable& t);

} // namespace route_alignment
