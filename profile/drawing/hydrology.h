#pragma once
// The hydrology table: high-water observations along the route (for a
// chainage and a year the highest, mean, lowest and ordinary levels), its
// ".tv" file and the water-level marks the profile run draws from it.
//
// The grid has 7 columns, headings in row 0 ("TT", "Lý trình", "Năm",
// "Hmax", "Htb", "Hmin", "Htx") and row numbers in column 0; every reader
// finds a column by its heading. An empty level cell was not observed.

#include "platform/grid/grid_model.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace profile_drawing {

struct HydrologyTable {
    platform::GridModel GridTV{7, 2};
    QString fileName;            // the ".tv" last opened or saved; empty for a new table
    std::vector<int> widths;     // column widths kept for the file (pixels)
    HydrologyTable();
};
// The program's one table (the form shows it, the profile run reads it).
HydrologyTable& Thuyvan();

// Headings in row 0 and the numbers 1, 2, ... in column 0.
void InitGridTV(platform::GridModel& g);
// A new table: 2 rows, the cursor on (1, 1), no file.
void TaoMoiTV(HydrologyTable& t);
// Enter in the current cell: checks it by its column's heading and moves on
// (the year carried down from the row above, a numbered row added after the
// last "Htx"). A faulty cell keeps the cursor and gives the message text.
QString EnterCellTV(platform::GridModel& g);

// The ".tv" file: UTF-16 with a byte-order mark; "columns,rows", one
// "cw <col>,<width>" line per column, then "col,row,text" per non-empty cell.
QByteArray hydrologyFileBytes(const platform::GridModel& g, const std::vector<int>& widths);
bool SaveHydrologyFile(const HydrologyTable& t, const QString& path);
// Reads file bytes into the grid; false (grid untouched) when they are no
// hydrology table. Widths read go to `widths` when given.
bool readHydrologyBytes(const QByteArray& bytes, platform::GridModel& g, std::vector<int>* widths = nullptr);
bool LoadHydrologyFile(HydrologyTable& t, const QString& path);
// The table beside a section file ("route.dcf" → "route.tv"), loaded when it exists.
void LoadHydrologyBeside(const QString& sectionFile);

// One water-level mark in paper millimetres.
struct WaterMark {
    double x = 0, y = 0;
    QString level;   // "CAODO": 3 decimals
    QString kind;    // "TB": "max2020", "tb", "min", "tx"
};
// The marks of the rows with chainages in ltdd .. ltdc, in the order they are
// inserted (per row tb, max, min, tx). A faulty number raises platform::Failure
// with its message, the cell marked.
std::vector<WaterMark> WaterMarks(platform::GridModel& g, double xdau, double ydau, double tl1, double tl2,
                                  double ltdd, double ltdc, double mss);

} // namespace profile_drawing
