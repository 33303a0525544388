#pragma once
// The plane adjustment report ("<document>.rtf"): parameters and known points,
// the adjusted coordinates, the base-point stability of a free adjustment,
// the reciprocal positions, the accuracy summary, the tables of measured
// angles, distances and azimuths with their residuals, and the closure lists.
// The sections only read the data; releasing what the adjustment prepared for
// them is the caller's step (ReleasePreparedTexts, ReleaseReportLists).

#include "network/plane_engine/reports/plane_report_sections.h"

namespace plane_engine::reports {

// A measured angle as one cell text: the degrees right-aligned in
// `degreeWidth`, then " mm" and " ss.s" with a leading 0 below ten (judged on
// the seconds as they will be rounded): 123 5 9.123 with 2 decimals gives
// " 123 05 09.12". `secondsWidth` is the width of the seconds before trimming.
QString MeasuredAngleText(int degrees, int minutes, double seconds, int degreeWidth, int decimals,
                          int secondsWidth = 5);

// The adjustment report's document.
ReportDocument BuildPlaneAdjustmentReport(const SharedAdjustmentData& data, const PlaneReportSettings& settings,
                                          int count);
// The same lines added to `document`.
void BuildPlaneAdjustmentReport(ReportDocument& document, const SharedAdjustmentData& data,
                                const PlaneReportSettings& settings, int count);
// Writes, saves and shows the adjustment report. `count` is the number of
// rows of the adjusted-coordinate table (FigureNewCount for the constrained
// adjustment, NewCount for the free one). The prepared texts are released
// once the report is saved or given up (ReleasePreparedTexts). Once the report is
// written (under its own name or the "1.rtf" one) the closure lists are
// released (ReleaseReportLists) and the report is shown in `window`'s report
// tab; when nothing could be written they are kept and nothing is shown. The
// save questions go to `window` too. The report is written to its file as it
// is made (and made again for the "1.rtf" name).
SaveOutcome WritePlaneAdjustmentReport(SharedAdjustmentData& data, const PlaneReportSettings& settings, int count,
                                       const platform::RunHost& window = platform::windowHost());

// The tables, also used by the design report.
void WriteAdjustedCoordinateTable(ReportDocument& document, const SharedAdjustmentData& data,
                                  const PlaneReportSettings& settings, int count);
void WriteReciprocalTable(ReportDocument& document, const SharedAdjustmentData& data,
                          const PlaneReportSettings& settings);
void WriteAccuracySummary(ReportDocument& document, const SharedAdjustmentData& data,
                          const PlaneReportSettings& settings);
// The tests of the adjusted network after the accuracy lines (written by
// WriteAccuracySummary when the adjustment tested the network): the global
// test with its limit, the count of the observations whose standardised
// residual is beyond its limit and one line for each, all red when failed,
// and a closing line when the network failed.
void WriteAdjustmentTests(ReportDocument& document, const SharedAdjustmentData& data,
                          const PlaneReportSettings& settings);

void WriteBaseStabilityByPosition(ReportDocument& document, const SharedAdjustmentData& data,
                                  const PlaneReportSettings& settings);
void WriteBaseStabilityByDirection(ReportDocument& document, const SharedAdjustmentData& data,
                                   const PlaneReportSettings& settings);
// Ruled table without the correction column ("CC góc" = "Không").
void WriteAngleTable(ReportDocument& document, const SharedAdjustmentData& data, const PlaneReportSettings& settings);
// Light table with the arc-to-chord correction column ("CC góc" = "Có").
void WriteAngleTableCorrected(ReportDocument& document, const SharedAdjustmentData& data,
                              const PlaneReportSettings& settings);
void WriteMeasuredDistanceTable(ReportDocument& document, const SharedAdjustmentData& data,
                                const PlaneReportSettings& settings);
void WriteAzimuthTable(ReportDocument& document, const SharedAdjustmentData& data,
                       const PlaneReportSettings& settings);
void WriteAzimuthTableCorrected(ReportDocument& document, const SharedAdjustmentData& data,
                                const PlaneReportSettings& settings);

// Empties what the adjustment prepared for the report's tables once the
// report is built: the position errors, the stability, reciprocal, residual
// and adjusted-value texts, the stability conclusion and the accuracy lines
// (those keep their count, emptied one by one).
void ReleasePreparedTexts(SharedAdjustmentData& data);
// Empties the closure lists once both plane reports printed them, and the
// counts of the reciprocal rows, triangle rows, fixed-angle and round-point lines.
void ReleaseReportLists(SharedAdjustmentData& data);

} // namespace plane_engine::reports
