#pragma once
// The stake list of a stake-list route and the state its runs share: the
// stakes read from a stake grid (name, chainage, centre height, description,
// side distances, cross-section rows), the curve table rebuilt into the
// apex table, the range of named stakes, the centreline point of every stake
// and the section outlines; the reading of a stake grid, and the plotting of
// a point file as survey point blocks.
//
// X is the northing and Y the easting (metres); chainages in metres.
#include "route/alignment/apex_elements.h"
#include "route/alignment/stake_settings.h"

#include "platform/grid/grid_model.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace route_alignment {

// One stake of the list (entry 0 stands for the grid's header row). The
// cross-section rows are the cells of the stake's left and right section
// grids ("TT", "K/cách", "Độ cao", "Mô tả"); row 0 is their header.
struct StakeEntry {
    QString Ten, Desp;
    real LT = 0, H = 0;
    real offsetT = 0, offsetP = 0;
    std::vector<QStringList> LIT, LIP;
};
using StakeList = std::vector<StakeEntry>;

// A curve of the coordinate page's own curve list: midpoint chainage, radius,
// transition, vertex angle (radians, above π a right turn) and apex name.
struct CurveListEntry {
    real LT = 0, BK = 0, LN = 0, Gocc = kPi;
    QString Di;
};

inline constexpr real kNoOutline = 1e16L;

// The state of one stake-list run.
struct StakeListState {
    RouteApexTable table;
    int FirstNamedStake = 0, LastNamedStake = 0;
    real RouteStartChainage = 0;
    std::vector<real> StakeX, StakeY;
    // The section outlines: the outer point of each side of a stake
    // (kNoOutline where none).
    std::vector<real> OutlineLeftX, OutlineLeftY, OutlineRightX, OutlineRightY;
    bool TakeApexesFromFile = false;
    bool InputErrorFlag = false;
    RoutePoint working; // the last placement
    // Brings the page's stake tab to front (a bad cell was found).
    std::function<void()> showStakeTab;
};

// The smallest and largest index in 1..n−1 of a stake with a name; 0, 0 when none.
void FindNamedStakeRange(const StakeList& stakes, StakeListState& st);
// StakeX, StakeY and the outlines sized n + 1 (n = −1 empties them); the
// outlines read kNoOutline.
void SetStakeArrayLength(StakeListState& st, int n);

// The cell as a number ("." decimal point), 0 when empty. A bad number: the
// cell is selected, painted red and commented, the error flag set, the stake
// tab brought to front, and platform::Failure(caption + " nhập không đúng số
// thực") raised.
real StakeGridCellReal(platform::GridModel& grid, int column, const QString& caption, int row, StakeListState& st);

struct StakeGridOptions {
    bool sideDistances = false;     // the both-sides project: read "K/c bên trái", "K/c bên phải"
    bool fixedSideDistance = false; // ... or give every stake the settings' distances
    real fixedLeft = 0, fixedRight = 0;
};

// The stake list and the curve table from a stake grid whose columns are
// found by their headers ("Tên cọc", "Lý trình", "Độ cao", "Mô tả", "K/c bên
// trái", "K/c bên phải", "Góc đỉnh cong", "Bán kính", "Đoạn nối", "Tên đỉnh"),
// then the curves of `curveList`, all sorted by midpoint chainage. The list
// grows to one entry per grid row.
void ReadStakeGrid(platform::GridModel& grid, StakeList& stakes, const std::vector<CurveListEntry>& curveList,
                   const StakeGridOptions& options, StakeListState& st);

// The stake-list checks the run needs: named stakes in increasing chainage
// and curves that do not overlap. Empty when sound, else the message.
QString CheckStakeOrder(const StakeList& stakes, const StakeListState& st);

// The fields of a line of the program's own files: split on tabs when the
// line holds one (empty fields kept, each trimmed, empty ones at the end
// dropped), else by the column rule.
QStringList LineFields(const QString& line);
// The same fields as views of the line: their number, the first `kept` of
// them in `out` (the others empty views).
int LineFieldViews(QStringView line, QStringView* out, int kept);

// Writes the lines of a route file (legacy code page, CR LF) through a
// temporary file; platform::Failure naming the file when it cannot.
void SaveRouteFile(const QStringList& lines, const QString& file);
// The same for a whole text whose lines end in CR LF.
void SaveRouteText(const QString& text, const QString& file);

// Plots a point file (name, X, Y, H, description) as "Point" blocks of
// `supportFolder` on the settings' point layer (colour 8). Lines with fewer
// than four columns are skipped. Nothing without a drawing or a file.
void PlotPointFile(platform::cad::CadDocument* doc, const QString& fileName, const StakeSettings& s,
                   const QString& supportFolder);

} // namespace route_alignment
