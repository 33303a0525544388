#pragma once
// The two RTF documents of the compiler: the full report of a GNSS network
// (header, title, Tables 1 to 7, closing) and the closure-check report
// (loops over the limit and the suspect baselines). Each writer appends its
// lines to the report's line list; texts from the reports (names, symbols)
// are escaped, numbers are fixed-point with the form's decimals, and values
// over the standard are red (colour 1).

#include "gnss/report/options.h"
#include "gnss/report/records.h"
#include "network/plane_engine/network_figure.h"
#include "platform/report/rtf_document.h"

namespace gnss_report {

using platform::report::ReportDocument;

// What the tables of one full report leave besides their lines.
struct TReportOutputs {
    plane_engine::NetworkFigure figure; // Table 6: points (new, then fixed); Table 7: sides
    QStringList pointFileLines;         // Table 6's ".XYH" lines
    QString pointFileName;              // where they go (GnssXyhFileName)
    QStringList failedRows;             // loops whose Table 2 row could not be built
    QStringList emptyTables;            // each empty table and why (EmptyTableNotes)
    QStringList heights;                // what H holds without an anomaly (HeightNotes)
};

void DauRTF(ReportDocument& doc);
void DauRTFKT(ReportDocument& doc);
void TieuDe(ReportDocument& doc, const TGnssOptions& o);
void TieuDeKT(ReportDocument& doc);
void DuoiRTF(ReportDocument& doc);

void Bang1(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r);
void Bang2(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r, TReportOutputs& out);
void Bang2KT(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r);
void Bang3(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r);
void Bang4(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r);
void Bang5(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r);
void Bang6(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r, TReportOutputs& out);
void Bang7(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r, TReportOutputs& out);
void BangDBKT(ReportDocument& doc, TGnssResults& r);

// The datum name as Tables 4 to 7 print it: the HN-72 spellings "HN-72",
// every other name "VN-2000".
QString NormalisedDatumName(const QString& name);
// The azimuth text of Table 3-1 from whole degrees, minutes and seconds:
// rounded to the decimals first, then carried into minutes and degrees.
QString AzimuthCellText(int degrees, int minutes, double seconds, int decimals);

// A figure without sides (Table 7 gave none) takes the measured baselines
// between its points, once per pair, and the notes say so.
void FigureSidesFromBaselines(TGnssResults& r, plane_engine::NetworkFigure& figure);
// Each table of the full report that stays empty, with the reason.
QStringList EmptyTableNotes(const TGnssOptions& o, const TGnssResults& r);
// What the heights H of Tables 4 and 5 hold where no height anomaly was
// added to a normal height (no model, or a point outside it); empty when
// every H is ellipsoidal. In the report's language.
QStringList HeightNotes(const TGnssResults& r, bool english = false);
// The closing notes of the full report: the empty tables, the files read,
// what the run cut short or left out.
void Ghichu(ReportDocument& doc, const QStringList& notes);

// The closing notes of the check report: loops whose variants the check
// did not all judge, or whose table shows only some of them.
QStringList CheckNotes(const TGnssOptions& o, const TGnssResults& r);

// The full report's lines (header to closing) and what its tables leave.
ReportDocument FullReport(const TGnssOptions& o, TGnssResults& r, TReportOutputs& out);
// The check report's lines.
ReportDocument CheckReport(const TGnssOptions& o, TGnssResults& r);

// The name offered when a report cannot be written: the last digit of the
// stem counted up (9 becomes 10), else "1" appended; then ".rtf".
QString NextReportFileName(const QString& fileName);

} // namespace gnss_report
