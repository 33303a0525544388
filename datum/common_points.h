#pragma once
// The common-point table of the drawing tools (and of the companion's
// common-point page): points known in two plane systems, or in a drawing's
// plane system and WGS-84 latitude and longitude. Its files (".sl" written
// and read, ".rpt" and ".tpt" point lists read), the reading of the table
// into a plane fit with the checks and messages of every cell, the angle
// texts of system 2, and the fit's accuracy report.
//
// The table follows the point table layout: row 0 the group captions, row 1
// the column headings, data from row 2, column 0 the row number. Its seven
// columns are TT, name, X1, Y1, name, X2, Y2 (X north, Y east). No widget
// here: the form shows the table in a grid.

#include "datum/common_point_run.h"
#include "datum/grid_values.h"
#include "platform/core/progress.h"
#include "datum/plane_fit.h"
#include "platform/report/rtf_document.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace datum {

// What the table serves: 0 two plane systems, 1 drawing plane to WGS-84 (the
// KML export), 2 the KML import.
enum class CommonPointMode { Plane = 0, ToWgs84 = 1, Import = 2 };

// Headings of the common-point table.
inline const QString kCommonHeaderB = QStringLiteral("B(° ' \")");
inline const QString kCommonHeaderL = QStringLiteral("L(° ' \")");
inline const QString kCaptionPlane1 = QStringLiteral("Hệ tọa độ phẳng 1");
inline const QString kCaptionPlane2 = QStringLiteral("Hệ tọa độ phẳng 2");
inline const QString kCaptionHN72 = QStringLiteral("Hệ tọa độ phẳng HN-72");
inline const QString kCaptionVN2000 = QStringLiteral("Hệ tọa độ phẳng VN-2000");
inline const QString kCaptionDrawing = QStringLiteral("Hệ tọa độ phẳng bản vẽ");
inline const QString kCaptionWgs84 = QStringLiteral("Hệ tọa độ trắc địa WGS-84");

// Writes the two heading rows: "TT", the group captions over columns 1-3 and
// 4-6 (in the middle one of each group), and the column headings of the mode (B and L for system 2 in mode 1).
void SetTitleGrid(TCellTable& grid, const QString& caption1, const QString& caption2,
                  CommonPointMode mode = CommonPointMode::Plane);

// Column finders on the heading row.
struct TCommonColumns {
    int CN = 1, CX = 2, CY = 3, CN1 = 4;
};
// The system-1 name and coordinate columns and the system-2 name column.
TCommonColumns FineCol(const QStringList& header);
// The four coordinate columns (0 when absent): first and second X, first and second Y.
TPlaneColumns FineColXY(const QStringList& header);
// The first and second "Tên điểm" columns (0 when absent).
std::pair<int, int> FineColName(const QStringList& header);
// True when the first two data rows hold X in both systems.
bool NotEmptyGrid(const TCellTable& grid);

// ---- Files ------------------------------------------------------------------

// One line of a common-point file as read.
struct TCommonPointLine {
    QString name, x1, y1, x2, y2;
};
// The points of ".sl" lines: 6 fields (number, name, X1, Y1, X2, Y2; the
// number is not kept) or 5 fields (name, X1, Y1, X2, Y2). Tab-separated lines
// split on tabs, others by the column rule. Reading ends at the first blank
// line; lines of other field counts are passed over.
std::vector<TCommonPointLine> ReadSlLines(const QStringList& lines);
// The same of a file's text, its lines walked as views (CR LF, LF or CR).
std::vector<TCommonPointLine> ReadSlText(QStringView text);
// The points of a ".rpt" or ".tpt" list: after the heading line "NAME ID X72
// Y72" (from the first line when there is none), every line of more than 5
// columns: column 1 name, 2-3 system 1, 4-5 system 2.
std::vector<TCommonPointLine> ReadRptLines(const QStringList& lines);
// The same of a file's text, its lines walked as views (CR LF, LF or CR).
std::vector<TCommonPointLine> ReadRptText(QStringView text);
// Fills the table with points: cells of data rows cleared, point k in row
// k + 1 with its number, the name in both name columns. The table gets
// `minRows` rows at least (10 for ".sl", none for ".rpt").
void FillCommonPoints(TCellTable& grid, const std::vector<TCommonPointLine>& points, int minRows);
// How many points ReadSlText and ReadRptText give of a text, none made.
size_t CountSlPoints(QStringView text);
size_t CountRptPoints(QStringView text);
// The table FillCommonPoints fills with ReadSlText(text) or ReadRptText(text),
// filled straight from the text's lines: no list of the points is made.
void FillSlText(TCellTable& grid, QStringView text, int minRows);
void FillRptText(TCellTable& grid, QStringView text, int minRows);
// The ".sl" lines of the table: rows from 2 until the first row whose name,
// X1 and Y1 are all blank, each "number TAB name TAB X1 TAB Y1 TAB X2 TAB Y2"
// (the number cell is the name when the name is blank). A row with some cells
// empty keeps its line with those fields empty, so nothing after it is lost.
QStringList SaveSlLines(const TCellTable& grid);
// The ".sl" file's text of the table, made once: its lines each ended by
// CR LF (a table of no line gives one CR LF, as an empty list joined does).
QString SaveSlText(const TCellTable& grid);
// The text of a failed write.
QString saveFailedMessage(const QString& fileName);

// The system-2 grid of common points for a point picked in the drawing (X
// north, Y east): GetHe1 writes row count + 1 with number, "Diem" + count and
// the name in both name columns; GetHe2 writes system 2 of that row.
void GetHe1(TCellTable& grid, int count, double X, double Y);
void GetHe2(TCellTable& grid, int count, double X, double Y);

// ---- Angles of system 2 (packed DDDMMSS.s numbers) --------------------------

double DoToDDDMMSS(double degrees);
double RadToDDDMMSS(double radians);
// A number as itself; "D M S" with seconds made of digits (marks dropped);
// anything else 0.
double TextToDDDMMSS(const QString& text);
// The digits, blanks and "." of a text.
QString GetDigitText(const QString& text);
// A cell as a packed angle in the angle format (0 packed, 1 degrees, 2 marked
// D°M'S", 3 radians); nothing when it does not read.
std::optional<double> GetGocDDDMMSS(const QString& text, int angleFormat);
// The question asked when a packed latitude ("B") or longitude ("L") lies
// outside Vietnam; empty when it lies inside.
QString VerifyBLRange(const QString& kind, double packed, int angleFormat);

// ---- Reading the table into the fit -----------------------------------------

struct TCommonReadOptions {
    CommonPointMode mode = CommonPointMode::Plane;
    int angleFormat = 0;
    // Asked with the range question of a latitude or longitude; true ends the
    // reading (the user changes the format). Nothing asked when empty.
    std::function<bool(const QString& question)> rangeQuestion;
    const platform::StopFlag* stop = nullptr;
};
// Reads every row whose system-1 X is not empty into `fit` (empty number cells
// get the row index - 1). Messages of faulty cells go to the row's last cell
// and to `marks`; any fault ends in Failure("Bảng số liệu các điểm trùng có
// lỗi") after the whole table was read. Returns false when the reading was
// stopped (the stop flag or a Yes to a range question).
bool DocsolieuDiemTrung(TCellTable& grid, TPlaneFit& fit, TCellMarks& marks, const TCommonReadOptions& options);

// The whole fit of the table: reading, the least-squares fit of the model with
// its accuracy. Raises the reading's failures, kTooFewCommonPoints, the model's
// ModelSwitchFailure and kSingularFit. False when the reading was stopped.
bool FitCommonPoints(TCellTable& grid, TPlaneFit& fit, TCellMarks& marks, const FitOptions& fitOptions,
                     const TCommonReadOptions& options);

// ---- The report -------------------------------------------------------------

// The report of the last fit: title with the method, the parameter table with
// the mean errors, the unit-weight error.
platform::report::ReportDocument CommonPointReport(const TPlaneFit& fit, FitModel model);
// Where the report goes: beside the common-point file when it exists, else
// beside the drawing; empty when neither is known.
QString CommonPointReportName(const QString& commonPointFile, const QString& drawingFile);

// The Google Earth view point of province `index` (the province combo's
// order, provinceNames()): longitude, latitude in degrees; Hà Nội when out of range.
std::pair<double, double> provinceLookAt(int index);
// The look-at text of a province combo: "longitude, latitude, 0".
QString provinceLookAtText(int index);
// A province typed by the user as "CAÂ" / "CAẦ" reads "Cần Thơ", "CAÀ" "Cà Mau".
QString fixTypedProvince(const QString& text);
// A KML document that opens a viewer looking at (longitude, latitude).
QByteArray GoogleEarthLookAtKml(const QString& longitude, const QString& latitude);

// The applied fit: system-1 north/east to system 2 with the model.
void X0Y0toX1Y1(const TPlaneFit& fit, FitModel model, double X0, double Y0, double& X1, double& Y1);
// X0Y0toX1Y1, then the inverse projection of WGS-84 (central meridian 105°,
// scale 0.9996): latitude and longitude in degrees; H unchanged.
void XYHtoBLH(const TPlaneFit& fit, FitModel model, double X, double Y, double Z, double& B, double& L, double& H);

} // namespace datum
