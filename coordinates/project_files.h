#pragma once
// The coordinate page's project files: staff points in the five fixed layouts
// (".sla" .. ".sle") and the self-describing layout (".slk", ".sl", ".txt"),
// route apexes (".tdd", UTF-16 LE with a byte-order mark, with the special
// stakes ".ltb" beside it), traverses (".slg") and polar points (".xyh").
//
// Lines of the program's own files that hold a TAB are split on TABs, so an
// empty cell keeps its place; other lines, and files from elsewhere, split on
// any run of blanks, tabs or commas. The writers write every cell up to the
// row's last filled one, so what is saved reads back into the same cells.
//
// What a read changes on the page besides the grids (the layout caption, the
// heights mode, the angle format, the layout form) goes through
// coordinatePage() of file_table.h.

#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>

namespace coordinates {

using platform::GridModel;

// ---- Staff points. The readers write into the grids without clearing them.
// By the current caption: layouts 1-5 to their fixed readers, any other to
// LoadFiletoadodiemmiaK.
void LoadFiletoadodiemmia(GridModel& known, GridModel& obs, const QString& file);
void LoadFiletoadodiemmia1(GridModel& known, GridModel& obs, const QString& file); // layout 1
void LoadFiletoadodiemmia2(GridModel& known, GridModel& obs, const QString& file); // layouts 2-4
void LoadFiletoadodiemmia3(GridModel& known, GridModel& obs, const QString& file); // layout 5
// The self-describing layout: header of role codes, side-file roles, star,
// "TRAM" and two-line stations, the known-point file question, and the
// Topcon GTS hand-over (converted beside the file, never onto it).
void LoadFiletoadodiemmiaK(GridModel& known, GridModel& obs, const QString& file);
// Writes exactly one observation block, chosen by the extension: ".sla" and
// ".sle" the layout-1 and layout-5 lines, ".slb", ".slc", ".sld" the
// layout 2-4 lines, any other extension the self-describing lines.
void SaveFiletoadodiemmia(GridModel& known, GridModel& obs, const QString& file);
// The lines SaveFiletoadodiemmia writes.
QStringList StaffPointLines(GridModel& known, GridModel& obs, const QString& file);

// ---- Apexes: the project name, start chainage and stake interval travel in
// `ApexHeader` (the page's Edit47, Edit48, Edit49).
struct ApexHeader {
    QString name, startChainage = QStringLiteral("0"), interval = QStringLiteral("20");
    int specialChoice = -1; // after a read: 0 "Tọa độ", 1 "Lý trình thông toàn tuyến  ", -1 unchanged
};
ApexHeader& apexHeader();
// The ".tdd" and, when the special-stake grid holds anything, the ".ltb";
// an empty special-stake grid removes an ".ltb" left from before.
void SaveFiletoadodinh(GridModel& apexes, GridModel& special, const QString& file);
void LoadFiletoadodinh(GridModel& apexes, GridModel& special, const QString& file);
// Traverse ".slg": line k is grid row k; "Điểm gốc" written as "*".
void SaveFiletinhchuyentoado(GridModel& grid, const QString& file);
void LoadFilechuyentoado(GridModel& grid, const QString& file);
// Polar ".xyh": name, X, Y, [H], [note]; a fourth field is a height only
// when it reads as a number.
void Ghiteptoadocuc(GridModel& grid, const QString& file);
void LoadFiletoadocuc(GridModel& grid, const QString& file);

// ---- Older compressed projects: recognised by their first line and
// refused with a message naming the file (their format cannot be read here).
bool IsCompressedOlderProject(const QString& file);
QString compressedOlderProjectText(const QString& file);
// The observation grid's rows numbered, and rows whose column k + 1 is empty
// painted as stations over columns 0..k (k 2 for layout 5, else 3).
void MarkStationRows(GridModel& grid, int k);

// Fills the page's file table (file_table.h) with the readers and writers above.
void InstallProjectFiles();

// "Chương trình khác đang mở, hoặc có lỗi trong việc đọc/ghi dữ liệu ..." + quoted name.
QString readFailureText(const QString& file);
QString writeFailureText(const QString& file);

} // namespace coordinates
