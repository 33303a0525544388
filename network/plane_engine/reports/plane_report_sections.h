#pragma once
// The sections shared by the plane reports: titles, the project line, the
// signature block, the network parameters, the known-point table and the
// closure lists; and the closure-check report ("_kl.rtf") made of them.

#include "network/plane_engine/reports/plane_report_settings.h"
#include "network/plane_engine/reports/report_files.h"
#include "platform/report/rtf_document.h"
#include "network/plane_engine/shared_adjustment_data.h"

namespace plane_engine::reports {

using plane_engine::SharedAdjustmentData;

// The centred bold titles of the adjustment and closure-check reports.
void WriteAdjustmentTitle(ReportDocument& document, ReportLanguage language);
void WriteClosureTitle(ReportDocument& document, ReportLanguage language);

// "Project: " / "Tên công trình:" with the project name (trimmed, escaped),
// then an empty paragraph.
void WriteProjectLine(ReportDocument& document, ReportLanguage language, const QString& projectName);

// The rule, the date line ("dd/mm/yyyy" date) and the signature lines.
void WriteSignatureBlock(ReportDocument& document, ReportLanguage language, const QString& reportDate);

// Counts, a-priori errors, reduction height and coordinate system.
void WriteNetworkParameters(ReportDocument& document, const SharedAdjustmentData& data,
                            const PlaneReportSettings& settings);
// The fixed points (FixedX, FixedY by fixed-point number 1..FixedCount), or
// for one fixed point with one azimuth the one-row table closed by the
// orientation azimuth row. No table for other single-point networks.
void WriteKnownPointTable(ReportDocument& document, const SharedAdjustmentData& data,
                          const PlaneReportSettings& settings);

// The closure lists collected by the checks; each writes nothing when empty.
void WriteTraverseClosureList(ReportDocument& document, const SharedAdjustmentData& data,
                              ReportLanguage language);
void WriteTriangleClosureList(ReportDocument& document, const SharedAdjustmentData& data,
                              ReportLanguage language);
void WriteFixedAngleClosureList(ReportDocument& document, const SharedAdjustmentData& data,
                                ReportLanguage language);
void WriteRoundPointClosureList(ReportDocument& document, const SharedAdjustmentData& data,
                                ReportLanguage language);

// The closure-check report's document. Sets FigureNewCount to NewCount (the
// known points follow the new ones in the point table).
ReportDocument BuildPlaneClosureReport(SharedAdjustmentData& data, const PlaneReportSettings& settings);
// The whole closure-check report: built, saved as "<document>_kl.rtf" and,
// for the check command, shown in `window`'s report tab. Sets FigureNewCount
// to NewCount. The closure lists stay for the adjustment report.
SaveOutcome WritePlaneClosureReport(SharedAdjustmentData& data, const PlaneReportSettings& settings,
                                    const platform::RunHost& window = platform::windowHost());

} // namespace plane_engine::reports
