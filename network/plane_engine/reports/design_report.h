#pragma once
// The network design report ("<document>.rtf", the adjustment report's
// name): the design's counts, the fixed points, the planned angles,
// distances and azimuths, then the predicted accuracy in the adjustment
// report's tables (coordinates with point errors, sides, summary).

#include "network/plane_engine/plane_engine_host.h"
#include "network/plane_engine/reports/plane_report_sections.h"

namespace plane_engine::reports {

// The design report's sections.
void WriteDesignTitle(ReportDocument& document, ReportLanguage language);
void WriteDesignParameters(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage language);
void WriteDesignFixedPointTable(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage language);
void WriteDesignAngleTable(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage language);
void WriteDesignDistanceTable(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage language);
void WriteDesignAzimuthTable(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage language);
void WriteDesignSignatureBlock(ReportDocument& document, ReportLanguage language, const QString& reportDate);

// The whole document; the coordinate table lists points 1..NewCount.
ReportDocument BuildDesignReport(const SharedAdjustmentData& data, const PlaneReportSettings& settings);
// Builds, saves (the save protocol of the plane reports) and, once written,
// shows the design report in `window`'s report tab. The prepared texts are
// released once the document is built; ReciprocalCount and
// TriangleRowCount are 0 afterwards.
SaveOutcome WriteDesignReport(SharedAdjustmentData& data, const PlaneReportSettings& settings,
                              const platform::RunHost& window = platform::windowHost());
// The same for an engine run (its settings and window).
SaveOutcome WriteDesignReport(plane_engine::PlaneRun& run);

} // namespace plane_engine::reports
