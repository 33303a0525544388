#pragma once
// Detail points (staff points) observed from instrument stations: their plane
// coordinates, and on request their heights, from the known-point grid and
// the observation grid of the coordinate page, with the result file beside
// the project.
//
// Conventions: X northing, Y easting (metres, false easting 500000 in Y);
// angles in radians inside, typed in the page's angle format; horizontal
// readings clockwise from the orientation point; zenith angles from the
// vertical. A station may be a known point or a detail point computed above
// it in the same run. The first blocking fault raises platform::Failure with
// a text naming the grid row and column, the bad cell painted red; faults
// that do not block are written into the row's message cell.

#include "coordinates/column_layout.h"

#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace plane_engine {
struct SharedAdjustmentData;
}

namespace coordinates {

// The options the run reads from the page's controls.
struct DetailOptions {
    int heightsMode = 1;        // 0 coordinates only, 1 coordinates and heights
    int correction = 3;         // 0 Gauss (k0 1), 1 UTM 3° (0.9999), 2 UTM 6° (0.9996), 3 none
    int angleFormat = 0;        // 0 DDDMMSS.s, 1 D.MMSS, 2 decimal degrees, 3 DDDMM
    int verticalCircle = 0;     // 0 zenith angles, 1 vertical angles
    bool zeroOrientation = true; // the circle reads the orientation reading on the orientation point
    bool joinStations = true;   // record the station legs
    double toleranceXY = 5.0;   // cm, plane tolerance of check measurements
    double toleranceH = 10.0;   // cm, height tolerance
};

// The grid scale factor on the central meridian for a correction index.
double scaleFactorOf(int correction);

// A number typed in an angle cell -> radians, with the signed degree, minute
// and second parts the conversion reports (after its carries: exactly 60″,
// exactly 60′ and exactly 360° carry, any other value out of range stays as
// typed). `format` as DetailOptions::angleFormat; the dotted and DDDMM forms
// move the decimal point in the text, never multiply, so 0.5700 stays 0°57′.
// Any other format gives 0. The text must be a number (callers check).
double AngleCellToRad(const QString& text, int format, int* D = nullptr, int* M = nullptr, double* S = nullptr);

// Paints a cell as a blocking fault: current cell, red with white text. The
// page installs a hook that shows the data sheet and focuses the grid.
void MarkCellError(platform::GridModel& grid, int col, int row);
using CellMarkHook = std::function<void(platform::GridModel& grid, int col, int row)>;
void SetCellMarkHook(CellMarkHook hook);
// The cell as a real: 0 when empty; a text that is not a number marks the
// cell and raises `label` + " nhập không đúng số thực".
double ReadGridReal(platform::GridModel& grid, int col, const QString& label, int row);
// True when every observation cell of the row but the point name is empty.
bool IsNameOnlyRow(const platform::GridModel& obs, int row, const ColumnRoles& roles);
// True when `row` is past the grid or its first three cells are empty.
bool EndsGridTable(const platform::GridModel& grid, int row);

struct DetailResult {
    QString fileName;      // the result file written
    int points = 0;        // detail points computed
    int controlPoints = 0; // control-point lines
    int legs = 0;          // station legs
    int skippedRows = 0;   // observation rows given no point: an angle part out of range
    QStringList lines;     // the file's lines
};

// Writes a result file's lines, each ended by CR LF, in the legacy code page
// (UTF-8 with a byte-order mark when that cannot hold them), through a
// temporary file. A failure raises platform::Failure naming the file.
void SaveResultLines(const QStringList& lines, const QString& fileName);

// The run. `roles` are the 1-based columns of the observation layout;
// `projectFile` the project's path (the result is its base + ".xy" or
// ".xyz"). The shared point table is the run's working table and is left
// empty on every exit. With `write` false no file is written.
DetailResult ComputeDetailPoints(platform::GridModel& known, platform::GridModel& observations,
                                 const ColumnRoles& roles, const DetailOptions& options,
                                 const QString& projectFile, plane_engine::SharedAdjustmentData& data,
                                 bool write = true);

} // namespace coordinates
