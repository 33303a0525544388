#pragma once
// The levelling reports: the adjustment report, the closure-check report and
// the design report, written through the one report writer
// (platform/report) and saved by the report save protocol of the network
// engines (a temporary file renamed over the report; the question of the
// name ending "1.rtf" when an older report cannot be replaced).
//
// Names: the document path without its last extension, then "_DC.rtf"
// (adjustment, design) and "_kldc.rtf" (closure check) when a plane document
// "<stem>.mb" lies beside it, else ".rtf" and "_kl.rtf".
//
// Units the engine leaves its values in, which the sections turn into the
// page's result units (heights, differences and errors each in metres or
// millimetres):
//   constrained run: heights in centimetres (metres in a closure check),
//     errors in metres, differences in metres (centimetres in a design);
//   free run: heights, fixed heights, differences and errors in millimetres.
// An error that is undefined (no redundancy: NaN) is an empty cell.

#include "network/levelling/levelling_host.h"
#include "network/plane_engine/reports/report_files.h"
#include "platform/report/rtf_document.h"

#include <QString>

namespace levelling::reports {

using plane_engine::reports::SaveOutcome;
using platform::report::ReportDocument;

// Which report a name is for.
enum class LevellingReportKind { Adjustment, Closure };
QString LevellingReportFileName(const QString& documentPath, LevellingReportKind kind);

// ---- Sections --------------------------------------------------------------
void WriteLevellingAdjustmentTitle(ReportDocument& document, ReportLanguage language);
void WriteLevellingDesignTitle(ReportDocument& document, ReportLanguage language);
void WriteLevellingProjectLine(ReportDocument& document, ReportLanguage language, const QString& projectName);
void WriteLevellingParameters(ReportDocument& document, const LevellingRun& run);
// mode "BS": heights after the run; "KH": heights as read (closure check).
void WriteLevellingKnownPointTable(ReportDocument& document, const LevellingRun& run, const QString& mode);
// The heights of points 1..count with their errors; empties PointHeightError.
void WriteLevellingHeightTable(ReportDocument& document, LevellingRun& run, int count);
void WriteLevellingAccuracy(ReportDocument& document, const LevellingRun& run);
void WriteLevellingClosures(ReportDocument& document, const LevellingRun& run);
void WriteLevellingSignatureBlock(ReportDocument& document, ReportLanguage language, const QString& reportDate);
void WriteLevellingDesignSignatureBlock(ReportDocument& document, ReportLanguage language, const QString& reportDate);
// Measured, residual, adjusted and error of every height difference;
// empties HeightDifferenceError.
void WriteLevellingObservationTable(ReportDocument& document, LevellingRun& run);
// The base points' stability (free adjustment, two or more base points);
// always empties the base texts.
void WriteLevellingStabilityTable(ReportDocument& document, LevellingRun& run);
void WriteLevellingFreeAccuracy(ReportDocument& document, const LevellingRun& run);
void WriteLevellingDesignObservationTable(ReportDocument& document, LevellingRun& run);

// ---- Reports ------------------------------------------------------------------
// The adjustment report with `heightRows` rows in its height table (0: none);
// shown in the report tab once written; the closure lines are released.
SaveOutcome WriteLevellingAdjustmentReport(LevellingRun& run, int heightRows);
// The closure-check report; shown only when the check runs alone.
SaveOutcome WriteLevellingClosureReport(LevellingRun& run);
SaveOutcome WriteLevellingDesignReport(LevellingRun& run);

// Shows a written report in the levelling page's report tab (nothing when
// the file does not exist).
void OpenLevellingReportTab(const LevellingRun& run, const QString& path);

} // namespace levelling::reports
