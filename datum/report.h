#pragma once
// The conversion report: an RTF document of the page's header, a title
// block, the result tables of the job and the closing line, and the result
// point files ("_kq.xy", "_kq.xyh", "_kq.xyz", "_kq.blh", "_kq.t72",
// "_kq.vn2", "_kqmoi.xy") beside the job file.
//
// The writers read the grids as the run left them and compute no
// coordinates. Texts from the grids and the boxes are escaped for RTF; the
// result files are UTF-8 with a byte-order mark, like the point files, so
// every name survives.

#include "datum/plane_fit.h"
#include "platform/grid/grid_model.h"
#include "platform/report/rtf_document.h"

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

namespace datum {

// What the report reads of the page after a run.
struct TReportInput {
    const platform::GridModel* points = nullptr;  // GridToado
    const platform::GridModel* common = nullptr;  // GridDiemTrung (job 5)
    int job = 0;                                  // IDChuyen
    QString Matinh;                               // case code of the run
    int LineTF = 0;                               // last converted row
    int oldSystem = 0, newSystem = 0;             // CBoxHeTDCu, CBoxHeTDMoi
    int oldKind = 1, newKind = 1;                 // CBoxKieuTDcu, CBoxKieuTDmoi
    int sourceAngles = 0;                         // CBoxDinhdanggocSL (0..3)
    int resultAngles = 4;                         // CBoxDinhdanggocKQ (0..24)
    int lengthItem = 2;                           // CBoxDinhdangtoado (decimals - 1)
    QString EKTDoCu = QStringLiteral("105"), EKTPhutCu = QStringLiteral("00");
    QString EKTdoMoi = QStringLiteral("105"), EKTPhutMoi = QStringLiteral("00");
    QString EditHCcu = QStringLiteral("0"), EditHCMoi = QStringLiteral("0");
    int zoneOld = 1, zoneNew = 0;                 // RGroupMuichieuCu, RGroupMuichieuMoi
    double Heso = 0.9996, Heso1 = 0.9999;         // scale factors of the run
    double Xg = 0, Yg = 0;                        // construction origin of the run
    int Tpdai = 3;
    int method = 0;                               // RadioButton1..6 as 0..5; -1 none
    const TPlaneFit* fit = nullptr;               // parameter table of the last common-point fit
    platform::report::ReportLanguage language = platform::report::ReportLanguage::Vietnamese;
    QString FileNameTrf;                          // the job file; result files beside it
    QDate date = QDate::currentDate();
};

struct TResultFile {
    QString path;
    QStringList lines;
};

struct TReportOutput {
    platform::report::ReportDocument document;
    std::vector<TResultFile> resultFiles;
    // False when a job 0-4 run converted no row: then nothing is worth writing.
    bool hasContent = false;
};

// `CreatRTF`: the whole report of the job as the run left the page.
TReportOutput CreatRTF(const TReportInput& input);

// The page headers (portrait, landscape) and the closing line.
void DauRTFA4TimeNew(platform::report::ReportDocument& sL);
void DauRTFA4NATimeNew(platform::report::ReportDocument& sL);
void DuoiRTF(platform::report::ReportDocument& sL);

// Said instead of writing a report when no row was converted.
inline const QString kNothingConverted =
    QStringLiteral("Chưa có điểm nào được tính chuyển, không có báo cáo kết quả để ghi");

// The report's name for a job file: its extension replaced by ".rtf".
QString reportNameOf(const QString& jobFile);

// Writes the report to `path` and the result files beside the job; a report
// that cannot replace its file (a word processor holds it) asks under
// "TÍNH CHUYỂN HỆ TỌA ĐỘ" whether to write the name ending "1.rtf". Returns
// the report written, empty when none was. Result files that cannot be
// written are named in `problems`.
QString SaveReportFiles(const TReportOutput& report, const QString& path, QStringList* problems = nullptr);

} // namespace datum
