#pragma once
// Excel 97-2003 workbooks of the profile page's height and measured documents
// (read only), and the steps that take the older grid tables into the stake
// model:
//   sheet 1  the profile in the older layout: 0 number, 1 "Tên cọc",
//            2 "Lý trình", 3 "Độ cao", 4 centre offset, 5 description
//   sheet 2  the curve table: 0 number, 1 turn "T"/"P", 2 chainage, 3
//            degrees, 4 minutes, 5 seconds of the vertex angle (at most
//            180°), 6 radius, 7 transition length, 8 vertex name
//   sheet 3  the cross sections as a list: a stake name on a row of one
//            value, for measured layouts 3, 4 and 6 its instrument height on
//            the next row of one value, the left points, an empty row, the
//            right points; the name of a measured sheet may end with the
//            layout, as in "Trắc ngang (DC5)"
// Cell (c, r) of a sheet is cell (c, r) of its grid, so row 1 of a sheet is
// the heading row and column A the number or label column.
//
// Readers expect a fresh document (NewDocumentLike) and fill it whole; what
// they find wrong but can pass over they collect in ReadFaults, shown once
// after the read. A workbook that cannot be read, or a curve cell that is no
// number, raises platform::Failure naming the file, or the row and the cell,
// so the page keeps the document it had.

#include "profile/editor/profile_document.h"

namespace profile {

// Kind k 1: height document, 2: measured document. False when the file does
// not exist.
bool LoadFileXLS(ProfileDocument& d, const QString& fName, int k, ReadFaults* faults);
// The reader the open commands use: the kind by the entry the read opens in
// (heights 1, measured data 2), the documents named after the workbook
// (base + ".dcfx"; measured base + ".dcx" and the layout).
bool OpenWorkbook(ProfileDocument& d, const QString& fName, ReadFaults* faults);

// The older profile table in d.GridTracdoc and the curve table `curves` into
// the model: the grid in the current layout, the stake records, the curves
// on their stakes or in ListAddC and GridBYTC. `curves` is handed back empty.
void LoadFileNenPDF(ProfileDocument& d, platform::GridModel& curves, ReadFaults* faults);
// A labelled cross-section table (column 0 "Tên cọc", "Cao máy", "T…",
// "P…" or empty, as coordinates::Danhsothutu gives) into the stakes found by
// name: heights into TNTGrid/TNPGrid and LIT/LIP; measured data of layout
// `Ik` (1..6) into TNTCGrid/TNPCGrid and LITC/LIPC. A later stake of a name
// is taken only within the search window "Giới hạn tìm cọc TD và TN" of the
// stake before; a stake found nowhere is reported and its points stored in
// none. `table` is handed back in its empty layout.
void LoadFileNenDCF(ProfileDocument& d, platform::GridModel& table, ReadFaults* faults);
void ImportNenDCX(ProfileDocument& d, platform::GridModel& table, int Ik, ReadFaults* faults);
void ImportNenDCX1(ProfileDocument& d, platform::GridModel& table, int Ik, ReadFaults* faults); // layouts 1, 2, 5
void ImportNenDCX2(ProfileDocument& d, platform::GridModel& table, int Ik, ReadFaults* faults); // layouts 3, 4, 6
// A height grid back in its empty layout: 4 columns, 10 rows, the headings.
void ShowDCF(ProfileDocument& d, platform::GridModel& g);

// The measured layout a sheet name carries: the last digit in a trimmed name
// that ends with ")" and has "C" third from its end ("Trắc ngang (DC5)" gives
// 5); 0 for any other name, or when that digit is no layout.
int LayoutOfSheetName(const QString& name);

} // namespace profile
