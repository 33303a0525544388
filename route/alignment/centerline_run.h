#pragma once
// The centreline run of the coordinate page's route-apex project: reads and
// checks the apex grid and the special-stake grid, walks the route, writes
// the seven route files and the report beside the apex file, and tells the
// caller what to show.
//
// Apex grid: column 1 name, 2 X, 3 Y, 4 R, 5 L (metres); row 1 the start
// point, the apexes, the last row whose name, X and Y are filled the end
// point. Special-stake grid: column 1 name, column 2 the chainage (chainage
// modes) or X and column 3 Y (coordinate mode).
#include "route/alignment/centerline.h"

#include "platform/core/run_host.h"
#include "platform/grid/grid_model.h"

#include <functional>

namespace route_alignment {

struct CenterlineRunOptions : CenterlineOptions {
    QString apexFileName = QStringLiteral("Toadodinh.tdd"); // FileNameTDD
    // Shows a bad apex cell (column, row of the grid) before the run ends.
    std::function<void(int column, int row)> showBadApexCell;
};

struct RouteFileNames {
    QString tdt, bdc, ytc, dpf, asc, ofsT, ofsP, report;
};
// The base name (the apex file's name without its last extension) with the
// suffixes ".tdt", ".bdc", ".ytc", ".dpf", ".asc", "T.ofs", "P.ofs", ".rtf".
RouteFileNames SetRouteFileNames(const QString& apexFileName);

struct CenterlineRunResult {
    bool computed = false;      // false: fewer than three rows, nothing done
    bool reportShown = false;   // the report was written (under `files.report`)
    bool stopped = false;       // the run ended at the report save or at a route file
    QString writeError;         // a route file that could not be written: why (nothing else was written after it)
    RouteFileNames files;
    CenterlineResult result;
};

// The last row (from RowCount−1 down to 1) whose cells 1, 2 and 3 are all
// filled; 0 when none.
int CountApexRows(const platform::GridModel& grid);
// Rows 1..n of the apex grid; a cell that is empty or not a number raises
// platform::Failure("Dòng r cột c, ...") after `showBad` was told of it.
std::vector<ApexRow> ReadApexRows(const platform::GridModel& grid, int n,
                                  const std::function<void(int, int)>& showBad = {});
// The special-stake list: rows whose column 2 holds a number, names trimmed
// and upper-cased. In the through-chainage mode the chainages are re-based.
std::vector<SpecialStake> ReadSpecialStakes(const platform::GridModel& grid, SpecialStakeMode mode);

// Writes the seven route files (legacy code page, CR LF) through temporary
// files; a file that cannot be written raises platform::Failure naming it.
void SaveRouteLists(const CenterlineResult& result, const RouteFileNames& files);

// The whole run. Geometry problems are collected in result.messages and
// counted; input errors raise platform::Failure; a route file that cannot be
// written ends the run with `writeError` set and `stopped`; a special
// stake whose name neither begins with K nor H is asked about first (No ends
// the run with platform::Abort).
CenterlineRunResult RunCenterlineComputation(const platform::GridModel& apexGrid, const platform::GridModel& specialGrid,
                                             const CenterlineRunOptions& options, const platform::RunHost& host);

// The result grid from the written .tdt: one row per line, columns 0 and 1
// the line number, 2 and 3 the third and fourth fields, 5 the rest from the
// fifth. False when the file cannot be read.
bool LoadStakeTableIntoGrid(platform::GridModel& grid, const QString& tdtFile);

} // namespace route_alignment
