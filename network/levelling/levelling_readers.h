#pragma once
// The readers of the levelling page's grids: they check every cell the
// layout and the task need, turn units, and fill the shared data for the
// closure check and the engine.
//
// Grids (row 0 the headers, column 0 the row numbers, the last column the
// note column "Ghi chú"):
//   fixed heights  1 "Tên điểm ", 2 "Độ cao H(m)", 3 "Điểm gốc" (design), 4 "Ghi chú"
//   differences    single line: 1 "Chênh cao (m)", 2 weighting, 3 "Tên điểm"
//                  general:     1 "Tên điểm trước", 2 "Tên điểm sau", 3 "Chênh cao", 4 weighting
//                  design by heights: 1 "Tên điểm trước", 2 "Tên điểm sau", 3 weighting
//   routes         1, 2, 3, ...: the names of one closure route per row
// The weighting is a line length in kilometres or a whole number of set-ups.
//
// Units stored: heights and differences in metres (typed in millimetres:
// divided by 1000), times 1000 for the free method of the task (the free
// computations work in millimetres). Lengths stay kilometres (the design by
// heights: metres), as the closure check expects them.
//
// A faulty cell is painted red with a short comment, the note column of its
// row gets a longer note, and the reader goes on to the end of its table.
// A table that ends with faults heads its error column "Báo lỗi", restores
// the page's run buttons and raises platform::Failure naming the table:
//   "Bảng độ cao gốc có lỗi, xem phần thông báo lỗi"
//   "Bảng trị đo chênh cao có lỗi, xem phần thông báo lỗi"
//   "Bảng trị đo có lỗi, xem phần thông báo lỗi" (design by heights)
//   "Bảng kiểm tra vòng khép có lỗi, xem phần thông báo lỗi"

#include "network/levelling/levelling_host.h"

#include "platform/grid/grid_model.h"

namespace levelling {

using platform::GridModel;

// Fixed heights, single-line layout.
void docsdocaogoc1(LevellingRun& run, GridModel& fixedHeights);
// Fixed heights, general layout.
void docsdocaogoc2(LevellingRun& run, GridModel& fixedHeights);
// Single-line layout with more than two fixed points: the line's points,
// its observations (each row holds a point and the leg to the next row's
// point) and its closure routes from fixed point to fixed point.
void docsldc1(LevellingRun& run, GridModel& fixedHeights, GridModel& differences);
// Single-line layout with one or two fixed points: the rows, the ends and
// the totals the single-line closure works on. Asks for a criterion of 0.
void docsldck1(LevellingRun& run, GridModel& fixedHeights, GridModel& differences);
// General layout, and the design by height differences: fixed heights,
// observations, candidate names and the closure routes of the route grid.
void docsldc2(LevellingRun& run, GridModel& fixedHeights, GridModel& differences, GridModel& routes);
// Design by heights: the point table with planned heights (the ticked points
// are fixed and go to the end of the list, so the design holds them) and
// the planned observations.
void docsldc3(LevellingRun& run, GridModel& fixedHeights, GridModel& differences);

// Rows from 1 of the fixed-height grid that hold both a name and a height,
// counted up to the first that lacks either.
int LeadingFixedRows(const GridModel& fixedHeights);

// The grids' normal look before a reading: the note columns emptied and
// headed "Ghi chú", the error marks removed, an error column of the route
// grid dropped.
void RestoreGridLook(GridModel& fixedHeights, GridModel& differences, GridModel* routes);

// Docsolieu: the reset, the settings, the grids' look restored and the reader
// the layout and the task choose.
void Docsolieu(LevellingRun& run, GridModel& fixedHeights, GridModel& differences, GridModel& routes);

// SettingBsDC: the run's date, the project name, the stability standard and
// the closure criterion into the data and the state.
void SettingBsDC(LevellingRun& run);

} // namespace levelling
