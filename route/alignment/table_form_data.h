#pragma once
// The table of the control-point and curve-element table form, without its
// widgets: its grid's files (".xyh" control points, ".tdd" apexes, ".bdc"
// curve elements, UTF-16 with a byte-order mark) and the curve elements of an
// apex table typed as coordinates with R and L.
//
// Mode 1: columns 1..4 name, X, Y, H. Mode 2: 1 name, 2 chainage, 3 X, 4 Y,
// 5 turn ("T" left, "P" right), 6 vertex angle, 7 R, 8 L, 9 T, 10 PG (the
// external distance), 11 KT (the curve length); row 1 the start point, the
// last filled row the end point. X north, Y east, metres.
#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace route_alignment {

// The lines a text file of the table holds: mode 1 ".xyh"; mode 2 ".tdd"
// (title `title`, then the start chainage and "  20" or "0   20", then name
// X Y R L of each row) or, for any other extension, ".bdc" (rows with a PG or
// KT). Cells joined by one blank; in mode 2 the marks ° ' " become blanks.
QStringList TableFileLines(const platform::GridModel& grid, int mode, const QString& extension, const QString& title);
// Their bytes as written: UTF-16 LE with a byte-order mark, each line ended
// by CR LF.
QByteArray TableFileBytes(const platform::GridModel& grid, int mode, const QString& extension, const QString& title);
// Writes them (UTF-16 LE with a byte-order mark, CR LF). platform::Failure
// "Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: "…"".
void WriteTableFile(const platform::GridModel& grid, int mode, const QString& file, const QString& title);

struct TableRead {
    int rows = 0;          // rows filled
    bool apexes = false;   // mode 2: an apex file (coordinates, R, L only)
    QString title;         // its first line
};
// Reads a text file into the grid (its rows replaced); nothing when it does
// not exist. A line that cannot be taken (a ".bdc" line whose numbers do not
// read) raises platform::Failure naming the line; the rows before it stay.
TableRead LoadTableFile(platform::GridModel& grid, int mode, const QString& file);

// The curve elements of one apex (TinhC): vertex angle and side from the
// coordinates, T, E, K of the exact clothoid (or the circle; none for R ≤ 0),
// the chainages. Lt0 is the through chainage at the previous point.
struct TinhCResult {
    QString Slt, SgocA, Hr, Spg, Stg, Skt, Slc;
    double next = 0;         // Lt0 of the next apex
    bool clothoidOpen = false; // K < 2L (θ < L/R)
};
TinhCResult TinhC(double Xi, double Yi, double Xd, double Yd, double Xc, double Yc, double Lt0, double L, double R);

// The message of an apex whose clothoid cannot close (one per apex).
QString TinhCClothoidText(const QString& apexName);

// TinhYTDC over rows 2.. of a mode-2 grid whose row after is filled. A cell
// that is not a number raises platform::Failure(label + ", không đúng số
// thực") with the cell selected and reddened; `warn` is told of each apex
// whose clothoid cannot close (its name cell reddened).
void ComputeCurveTable(platform::GridModel& grid, const std::function<void(const QString& apexName)>& warn);

} // namespace route_alignment
