#pragma once
// Accuracy of an adjusted network and the result tables: point errors, the
// side table (length error mS, relative error 1/T, azimuth error mA), the
// seven summary texts and the residual tables of angles, distances and
// azimuths, as ready texts for the adjustment report. Values beyond the
// limits of Thongso1Current are prefixed with the red mark "\cf1 " while its
// Check is on. The texts are RTF as the report prints them: the point names
// in the accuracy summary (AccuracySummaryText) are escaped here, once; the
// name lists (ReciprocalFromName, ...) stay plain and the report escapes them.

#include "network/plane_engine/normal_solver.h"

namespace plane_engine {

// The RTF prefix of a value beyond its limit.
inline const QString kRedMark = QStringLiteral("\\cf1 ");

// Common's RadToDms (common/angles.h): degrees and minutes by truncation,
// seconds real (radians in). Seconds of
// 59.995 or more carry one minute and keep |seconds - 60|; 60 minutes carry
// one degree; 360 degrees become 0.
void RadToDms(double angle, int* degrees, int* minutes, double* seconds);
// The exact split of an angle (rad, [0, 2pi)) into whole degrees, whole
// minutes and seconds, for storing a measured value.
void SplitDms(double angle, int* degrees, int* minutes, double* seconds);
// "DDDDD MM SS.ss": Int(D, 5), then " 0M" / " MM", then " 0S.s" / " SS.s"
// with `decimals` decimals of seconds (absolute value of the seconds).
QString FormatDirectionText(double angle, int decimals);
// T rounded by the chosen rule (halves to even), as trimmed text.
QString RoundRelative(double T, RelativeRounding rounding);
// The "0" rule of the seconds: below 9.5, 9.95, 9.995, 9.9995 for 0..3 decimals.
bool SecondsNeedLeadingZero(double seconds, int decimals);

// Neighbour rows of points 1..count: [0] = 1 + number of neighbours, [1] = i,
// [2..] neighbours in order of discovery (angles, then distances, then
// azimuths). Rows grow as needed.
void BuildPointLinks(PlaneRun& run, int count);
// f^T Q f over the unknowns of points a < b that are new points (number <= n);
// f = (f1, f2) for (dx, dy) of a and (f3, f4) for b.
double SideQuadraticForm(const NormalSystem& q, int a, int b, int n, double f1, double f2, double f3, double f4);

// The evaluation steps; m0 = UnitWeightErrorResult. `warning` is the stop
// warning of the calling adjustment.
void EvaluatePointErrors(PlaneRun& run, const NormalSystem& q, const QString& warning);
void EvaluateSides(PlaneRun& run, const NormalSystem& q);
void EvaluateObservationTables(PlaneRun& run, const QString& warning);
// All of the above, in that order, with the summary texts.
void EvaluateAccuracy(PlaneRun& run, const NormalSystem& q, const QString& warning);

} // namespace plane_engine
