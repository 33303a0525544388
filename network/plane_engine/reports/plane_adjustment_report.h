#pragma once
// The plane adjustment report ("<document>.rtf"): parameters and known points,
// the adjusted coordinates, the base-point stability of a free adjustment,
// the reciprocal positions, the accuracy summary, the tables of measured
// angles, distances and azimuths with their residuals, and the closure lists.
// The tables print the texts the adjustment prepared and empty them.

#include "network/plane_engine/reports/plane_report_sections.h"

namespace plane_engine::reports {

// A measured angle as one cell text: the degrees right-aligned in
// `degreeWidth`, then " mm" and " ss.s" with a leading 0 below ten (judged on
// the seconds as they will be rounded): 123 5 9.123 with 2 decimals gives
// " 123 05 09.12". `secondsWidth` is the width of the seconds before trimming.
QString MeasuredAngleText(int degrees, int minutes, double seconds, int degreeWidth, int decimals,
                          int secondsWidth = 5);

// The adjustment report's document; the prepared texts are emptied as their
// tables print them.
ReportDocument BuildPlaneAdjustmentReport(SharedAdjustmentData& data, const PlaneReportSettings& settings, int count);
// Writes, saves and shows the adjustment report. `count` is the number of
// rows of the adjusted-coordinate table (FigureNewCount for the constrained
// adjustment, NewCount for the free one). Once the report is written (under
// its own name or the "1.rtf" one) the closure lists are released
// (ReleaseReportLists) and the report is shown; when nothing could be written
// they are kept and nothing is shown.
SaveOutcome WritePlaneAdjustmentReport(SharedAdjustmentData& data, const PlaneReportSettings& settings, int count);

// The tables, also used by the design report.
void WriteAdjustedCoordinateTable(ReportDocument& document, SharedAdjustmentData& data,
                                  const PlaneReportSettings& settings, int count);
void WriteReciprocalTable(ReportDocument& document, SharedAdjustmentData& data, const PlaneReportSettings& settings);
void WriteAccuracySummary(ReportDocument& document, SharedAdjustmentData& data, const PlaneReportSettings& settings);

void WriteBaseStabilityByPosition(ReportDocument& document, SharedAdjustmentData& data,
                                  const PlaneReportSettings& settings);
void WriteBaseStabilityByDirection(ReportDocument& document, SharedAdjustmentData& data,
                                   const PlaneReportSettings& settings);
// Ruled table without the correction column ("CC góc" = "Không").
void WriteAngleTable(ReportDocument& document, SharedAdjustmentData& data, const PlaneReportSettings& settings);
// Light table with the arc-to-chord correction column ("CC góc" = "Có").
void WriteAngleTableCorrected(ReportDocument& document, SharedAdjustmentData& data,
                              const PlaneReportSettings& settings);
void WriteMeasuredDistanceTable(ReportDocument& document, SharedAdjustmentData& data,
                                const PlaneReportSettings& settings);
void WriteAzimuthTable(ReportDocument& document, SharedAdjustmentData& data, const PlaneReportSettings& settings);
void WriteAzimuthTableCorrected(ReportDocument& document, SharedAdjustmentData& data,
                                const PlaneReportSettings& settings);

// Empties the closure lists once both plane reports printed them, and the
// counts of the reciprocal rows, triangle rows, fixed-angle and round-point lines.
void ReleaseReportLists(SharedAdjustmentData& data);

} // namespace plane_engine::reports
