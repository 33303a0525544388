#pragma once
// What Enter does in each input grid of the coordinate page: the cell just
// typed is tested against its column (a wrong value is told in an error box
// "TÍNH TỌA ĐỘ" and the cursor stays), otherwise the cursor moves on to the
// next cell to type, along the row or down the column by the entry
// direction, appending and numbering rows at the end and pre-filling the
// next point name. Each function is one grid's state machine over the grid
// model; true when the cell was accepted.

#include "coordinates/column_layout.h"
#include "coordinates/coordinate_kinds.h"

#include "platform/grid/grid_model.h"

namespace coordinates {

struct EntryContext {
    int direction = 1;                // 0 down the column, 1 along the row
    ProjectKind kind = ProjectKind::StaffPoints;
    int heightsMode = 1;              // polar and traverse grid: with heights
    int angleFormat = 0;              // observation angles (DetailOptions::angleFormat)
    bool rowBreakBeforeCode = false;  // "Nhập theo dòng -> xuống dòng trước cột <Mã điểm>"
    QString layoutCaption;            // the observation layout tab's caption
    const ObservationColumns* columns = nullptr;
    bool chainageChoice = true;       // special-chainage grid: chainages (else coordinates)
};

inline const char* kEntryCaption = "TÍNH TỌA ĐỘ";

// Station-row colours of the observation grid (0x00BBGGRR).
inline constexpr platform::GridColor kStationBackground = 0xFEE8DA;
inline constexpr platform::GridColor kStationText = 0xAA7035;

bool CheckTraverseCell(platform::GridModel& grid, const EntryContext& context);
bool CheckKnownPointCell(platform::GridModel& grid, const EntryContext& context);
bool CheckApexCell(platform::GridModel& grid, const EntryContext& context);
bool CheckSpecialChainageCell(platform::GridModel& grid, const EntryContext& context);
bool CheckObservationCell(platform::GridModel& grid, const EntryContext& context);

// The observation grid's headers for the type of its current row.
void SetObservationHeaders(platform::GridModel& grid, const EntryContext& context);
// True for row 1, a "*" in column 1, or "TRẠM", "TRAM", "TR" there.
bool IsStationRow(const platform::GridModel& grid, int row);

// Degrees, minutes and seconds of an angle as typed in `format`, split on its
// digits (never multiplied in binary).
void SplitAngleByFormat(const QString& text, int format, int* D, int* M, double* S);

// The name Enter puts into an empty name cell of `row`: the next name after
// the one above in `col` (P2 after P1), or the one before it when the two
// above count down.
QString ProposedName(const platform::GridModel& grid, int col, int row);
// The end (exclusive) of the rows a project writer keeps: the rows up to the
// last one holding text in columns 1 to `lastCol`, less a last row whose
// only text is the name Enter proposed for it in column 1 (the series name;
// in the observation grid also a station's first detail point): the next
// row the grid offered, which nobody typed. The computations pass such a
// row over too.
int RowsToWrite(const platform::GridModel& grid, int lastCol, bool observations = false);

// Writes the row numbers into empty cells of column 0.
void FillRowNumbers(platform::GridModel& grid);
// Makes (col, row) the current cell; a row or column beyond the grid's last
// becomes 1.
void RestoreGridCursor(platform::GridModel& grid, int col, int row);
// `a` written with `decimals` decimals and read back (0 when it cannot be).
double Getdb(double a, int decimals);

} // namespace coordinates
