#pragma once
// Excel 97-2003 workbooks of the coordinate page: one sheet per data grid,
// named after its table. The reader takes the sheets by position and the
// kind from the side settings file beside the workbook (base name + ".ini")
// or else from the first sheet's name; the stake kinds are read from the
// older stake, curve and cross-section tables. The writer writes the
// workbook through a temporary file, so a failed save keeps the old one.
//
// A workbook that cannot be read, or a stake table holding a bad number,
// raises platform::Failure and leaves the page as it was.

#include "coordinates/coordinate_kinds.h"
#include "coordinates/stake_list.h"
#include "platform/grid/grid_model.h"

#include <QString>
#include <functional>

namespace coordinates {

using platform::GridModel;

// The sheet names the writer gives.
namespace sheetname {
inline const QString KnownPoints = QStringLiteral("Bảng tọa độ gốc");
inline const QString Observations = QStringLiteral("Bảng trị đo điểm mia");
inline const QString Apexes = QStringLiteral("Bảng tọa độ đỉnh");
inline const QString SpecialStakes = QStringLiteral("Bảng lý trình đặc biệt");
inline const QString Polar = QStringLiteral("Bảng tọa độ vuông góc");
inline const QString Traverse = QStringLiteral("Bảng số liệu góc cạnh");
inline const QString Profile = QStringLiteral("Trắc dọc");
} // namespace sheetname

// What the workbook reader and writer work on: the page's grids, its
// document names and what it does on a kind change.
struct WorkbookPage {
    GridModel* Gridtoadogoc2 = nullptr;
    GridModel* Gridtridotd = nullptr;
    GridModel* Gridtoadod = nullptr;
    GridModel* GridLTDB = nullptr;
    GridModel* GridKhac = nullptr;
    TStakeGrids* stakes = nullptr;
    QString* FileName = nullptr;     // staff points
    QString* FileNameTDD = nullptr;  // apexes
    QString* FileNameK = nullptr;    // polar points and traverse
    QString* FileNameTDTN = nullptr; // both stake kinds
    std::function<ProjectKind()> kind;
    // Makes `kind` the page's kind and starts a new project of it.
    std::function<void(ProjectKind)> startNew;
    // The side settings file: read (false when missing; it may set the kind)
    // and written.
    std::function<bool(const QString&)> loadIni;
    std::function<void(const QString&)> saveIni;
    // Shows the data of the kind (after a save).
    std::function<void()> show;
};

// The kind a workbook's first sheet names; false for another name.
bool KindOfFirstSheet(const QString& name, int sheetCount, ProjectKind* kind);

void LoadFileXLS(WorkbookPage& page, const QString& file);
void SaveFileXLS(WorkbookPage& page, const QString& file);
// Rearranges an imported observation sheet by its column count (7 or 4: the
// first and fifth layouts with their station rows; 6: a numbered layout).
void NormalizeObservationSheet(GridModel& grid);

} // namespace coordinates
