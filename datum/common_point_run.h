#pragma once
// The common-point plane conversion of the page: reading the common points
// and the points to convert from their tables, fitting, and converting.
// Tables follow the layout of the point table (grid_values.h): headings in
// rows 0 and 1, the system-1 and system-2 "X-North(m)"/"Y-East(m)" columns
// found by FineColT, the note column last.

#include "datum/engines.h"
#include "datum/plane_fit.h"

namespace datum {

inline const QString kCommonPointTableFaulty = QStringLiteral("Bảng số liệu các điểm trùng có lỗi");
inline const QString kPointTableFaulty = QStringLiteral("Bảng số liệu các điểm tính chuyển có lỗi");

// Reads every row of the common-point table whose system-1 X is not empty
// into `fit` (row numbers are written into empty column-0 cells). Faulty cells
// are marked and their messages appended to the row's note cell; any fault
// ends with Failure(kCommonPointTableFaulty) after the whole table was read.
void DocCacDiemTrung(TCellTable& grid, TPlaneFit& fit, TCellMarks& marks);
// Reads row i of the point table: true with X, Y for a point, false when its
// system-1 X is empty; a faulty cell throws Failure(kPointTableFaulty) after marking it.
bool DocCacDiemmoi(TCellTable& grid, int i, double& X, double& Y, TCellMarks& marks);
// The whole run: read and fit the common points (the fit's failures end the
// run before any row is written), then convert the rows from run.Dong, writing
// X2 and Y2 with 3 decimals into the system-2 columns.
RunResult TinhChuyenhephangsongtrung(TCellTable& commonPoints, TCellTable& points, TPlaneFit& fit,
                                     const FitOptions& options, TCellMarks& marks, TRunState& run,
                                     const platform::StopFlag* stop = nullptr);

} // namespace datum
