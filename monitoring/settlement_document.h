#pragma once
// The settlement chart document: the cycle grid (number, date), the benchmark
// grid (name, then a height in m or a settlement in mm per cycle) and the axis
// grid (three columns per characteristic axis: point, settlement in mm,
// distance in m), with the form's options. No widgets: the form binds views
// to these grids.
//
// Dates are whole days counted from 30/12/1899 (the program's date value),
// always written "dd/mm/yyyy" whatever the locale.

#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace monitoring {

// A benchmark without a value in a cycle (in lists, files and charts).
inline constexpr double kMissing = 99999999.0;
// An empty or unreadable date.
inline constexpr double kNoDate = -9999.0;

enum class InputKind { Height = 0, Settlement = 1 };     // "Nhập theo:"
enum class ChartKind { Benchmark = 0, Cycle = 1, Axis = 2 }; // "Vẽ theo:"

inline const QString kDefaultProject = QStringLiteral("Tên công trình");
inline const QString kDefaultPeriod = QStringLiteral(
    "Từ chu kỳ 1, ngày..../..../........đến chu kỳ 2, ngày..../..../.........");

struct SettlementDocument {
    SettlementDocument();
    platform::GridModel GridCK;   // "Chu kỳ", "Thời gian"; a cycle per row from row 1
    platform::GridModel GridDC;   // "TT", "Tên điểm", values per cycle from column 2
    platform::GridModel GridT;    // two heading rows; 3 columns per axis from column 1
    InputKind input = InputKind::Height;
    ChartKind chart = ChartKind::Benchmark;
    QString sEdit1 = QStringLiteral("1");   // "TL đứng: 1/"
    QString sEdit2 = QStringLiteral("1");   // "TL ngang: 1/"
    QString sEdit3 = QStringLiteral("10");  // "Thang ghi"
    QString EditTCT = kDefaultProject;
    QString EditCK = kDefaultPeriod;
    int PEditTruc = 2;                      // "Số trục:"
    bool CBoxVetren1dothi = false;          // "Các chu kỳ vẽ trên cùng một đồ thị"
    QString filename;                       // empty for a new document

    // Whether any grid holds edits not saved (the axis grid is watched too).
    bool modified() const { return GridCK.modified() || GridDC.modified() || GridT.modified(); }
    void setModified(bool on);
    // Empties the normal cells of the three grids and forgets the file name.
    void clear();
};

// "5-3-21" -> "05/03/2021", "3/2021" -> "01/03/2021"; other text unchanged.
QString NormalizeDateText(const QString& text);
// The date of a "dd/mm/yyyy" text (one- or two-digit day and month), or
// kNoDate. An unreadable text (not an empty one) also gets `error`: the
// message of the date error box.
double TextToDate(const QString& text, QString* error = nullptr);
// The date box's caption and the text of its message for `text`.
QString DateErrorCaption();
QString DateErrorText(const QString& text);
// A date value as "dd/mm/yyyy".
QString DateToText(double date);

// A line or cell that opens an axis: 4 characters or more, the 1st, 2nd and
// 4th being T, R, C in either case ("Trục 1", "TRUC A").
bool IsAxisTitle(QStringView text);

// The header of benchmark column `col` (2 on) for the input kind.
QString ValueHeader(InputKind input, int col);
// Sets the column count and headings of the benchmark grid for the cycle
// rows (height: cycles + 2 columns, settlement: cycles + 1).
void SetValueColumns(SettlementDocument& d);
// Renumbers and heads the grids for the chart kind and resets the scales.
void ArrangeGrids(SettlementDocument& d);
// The axis grid for `n` axes: the last group gets its labels and title,
// the groups before keep their cells.
void SetAxisCount(SettlementDocument& d, int n);
// Drops the cycle rows without a date with their value column.
void DeleteCK(SettlementDocument& d);

// The columns of a line of the settlement files: a line holding a tab is split
// on tabs (fields trimmed, empty fields at both ends dropped); any other line
// by the column rule.
QStringList SplitColumns(const QString& line);
// The same columns as views of the line, into `out` (emptied first): a line
// is split without a string made for each of its columns.
void SplitColumnViews(QStringView line, std::vector<QStringView>& out);

} // namespace monitoring
