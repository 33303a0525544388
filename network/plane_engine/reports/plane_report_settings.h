#pragma once
// What the plane reports read of the plane-network page and the main window.
// The page fills it from its controls before it calls a report, so the
// reports never touch a widget. Items are counted from 0 as on the page.

#include "network/plane_engine/plane_engine_host.h"
#include "network/plane_engine/reports/report_files.h"

#include <QString>

namespace plane_engine::reports {

struct PlaneReportSettings {
    QString documentPath;          // the plane data file; every report is named from it
    int languageItem = 0;          // "Ngôn ngữ": 0 "Việt Nam", 1 "English"
    int taskItem = 0;              // 0 "Bình sai" (adjustment), 1 "Thiết kế" (design)
    int methodItem = 0;            // 0 "Phụ thuộc" (constrained), 1 "Tự do" (free)
    bool stabilityWanted = true;   // "Báo cáo đánh giá ổn định mốc cơ sở"
    int angleGridCorrectionItem = 0; // "CC góc": 0 "Có", 1 "Không"
    int distanceReductionItem = 2; // 0 "Về mặt Ellipsoid", 1 "Về mặt có độ cao (m):", 2 "Không hiệu chỉnh"
    int projectionItem = 0;        // "Cải chính cạnh": 0 HN-72 Gauss, 1 VN-2000 3°, 2 VN-2000 6°, 3 none
    bool locatedByDirection = false; // the location button reads "Định vị lưới theo hướng"
    bool checkOnlyRun = false;     // the check command runs (the closure report is then shown)
    QString caption = QStringLiteral("BRELKO"); // the main window's caption, for the save messages

    ReportLanguage language() const { return reportLanguageFromItem(languageItem); }
};

// The report settings of an engine run's settings snapshot.
inline PlaneReportSettings planeReportSettings(const plane_engine::PlaneEngineSettings& s,
                                               const QString& caption = QStringLiteral("BRELKO"))
{
    PlaneReportSettings r;
    r.documentPath = s.fileName;
    r.languageItem = int(s.language);
    r.taskItem = int(s.task);
    r.methodItem = int(s.task == plane_engine::PlaneTask::Design ? s.designMethod : s.adjustmentMethod);
    r.stabilityWanted = s.stabilityReport;
    r.angleGridCorrectionItem = s.angleGridCorrection ? 0 : 1;
    r.distanceReductionItem = int(s.distanceReduction);
    r.projectionItem = int(s.projection);
    r.locatedByDirection = s.location == plane_engine::LocationMode::ByDirection;
    r.checkOnlyRun = s.checkOnlyRun;
    r.caption = caption;
    return r;
}

} // namespace plane_engine::reports
