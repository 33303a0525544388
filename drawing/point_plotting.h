#pragma once
// Point files plotted into a drawing: the loader that fills the plotting
// grid, the role check of its five columns and the plotting runs (survey
// point blocks, control points, stake names, apexes and clearance stakes,
// texts). The dialog reads its controls into PlotSettings and PlotRoles and
// calls these; questions go through platform::Dialogs.
//
// Survey terms: X northing, Y easting, metres; X goes to the drawing's y.
// Rotations are radians. Grid: column 0 the row number, data columns 1..5,
// row 0 the header.

#include "platform/cad/entity.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace platform {
class GridModel;
}
namespace platform::cad {
class CadDocument;
}

namespace drawing {

using platform::GridModel;
using platform::cad::CadDocument;

// Roles a column box can give (indexes of the role boxes' items).
enum PlotRole { RoleOrder = 0, RoleName = 1, RoleNorth = 2, RoleEast = 3, RoleElev = 4, RoleDesc = 5 };

// The loaded file, kept so that saving the grid keeps the lines that were
// not shown (headers, comments, short lines) where they stood.
struct PointFile {
    QString fileName;
    QString text;                // as read, its lines walked as views of it
    std::vector<int> rowLine;    // grid row i -> index of its line in `text` (rowLine[0] unused)
    int fieldCount = 0;          // the most fields of a line, a "*" fourth field not counted
};

// Loads `path` into `grid` (UTF-8, else the legacy code page). False when
// the file does not exist (then nothing changes). A ".TDD" file's first line
// is a header; lines of fewer than 3 columns get no row.
bool LoadPointFile(const QString& path, GridModel& grid, PointFile* file);
// The grid's rows written back over the loaded file: data rows replace their
// own lines, lines that were not shown stay, rows added at the end follow,
// empty rows are left out. False, with the reason, when it cannot be written.
bool SavePointFile(const PointFile& file, const GridModel& grid, QString* error = nullptr);

// Column numbers (1..5) of the six roles, 0 for a role no box holds.
struct RoleColumns {
    int nP = 0, nT = 0, nN = 0, nE = 0, nH = 0, nD = 0;
};
// `roles[i]` is the role of box CBB(i+1). False with the message of the
// first pair of boxes holding one role.
bool Tachdinhdang(const std::array<int, 5>& roles, RoleColumns* out, QString* message);

struct PlotSettings {
    double PlotTextSize = 2;
    double PlotRotation = 0;      // radians
    double PlotMaxH = 5000, PlotMinH = -500;
    QString PlotMaxText = QStringLiteral("5000"), PlotMinText = QStringLiteral("-500");
    QString PlotDefaultDesc;
    int PlotCounter = 1;
    int PlotDecimals = 3;
};
// Reads the option texts; a text that is not a number raises platform::Failure.
PlotSettings ReadPlotSettings(const QString& textSize, const QString& rotationDms, const QString& maxH,
                              const QString& minH, const QString& defaultDesc, const QString& counter,
                              int decimals);
// D.MMSS degrees as radians.
double DmsTextToRadians(const QString& text);

// Text page options.
struct TextPlotOptions {
    int layout = 4;               // 0..7, see PlotTexts
    double widthFactor = 1;
    int align = 0;                // 0 start of the text, 1 its middle
    QString font = QStringLiteral("Arial");
    bool marker = true;
    double markerScale = 0.7;
    bool names = true, namesEnabled = true;
    bool descriptions = true, descriptionsEnabled = false;
};

// The directions of stake labels for points in order (radians): the normal
// to the line, odd points (1-based) on the left, even ones on the right.
// A single point has direction 0.
std::vector<double> StakeDirections(const std::vector<double>& X, const std::vector<double>& Y);

// One plotting dialog's runs. ResumeRow and FlaggedColumn carry over: a run
// stopped at an elevation out of bounds starts there next time.
class TPointPlotter {
public:
    int ResumeRow = 1;
    int FlaggedColumn = -1;
    QString supportFolder;        // the program's "Support" folder
    QString note;                 // what the last run wants the user told, if anything
    bool Flagged = false;         // the last run met an elevation out of bounds

    // Survey point blocks of `blockFile` ("Point.dwg", "Pointx.dwg", "Pointx1.dwg") on `layer`.
    int PlotPointBlocks(CadDocument& doc, GridModel& grid, const std::array<int, 5>& roles,
                        const PlotSettings& s, const QString& blockFile, const QString& layer);
    // Control points with "dcc2.dwg" or "dcc2-1.dwg"; a "*" in the description makes a GPS point.
    int PlotControlPoints(CadDocument& doc, GridModel& grid, const std::array<int, 5>& roles,
                          const PlotSettings& s, const QString& blockFile, const QString& layer);
    // Stake names "TimT"/"TimP" at `offset` metres either side of the line.
    int PlotStakeNames(CadDocument& doc, GridModel& grid, const std::array<int, 5>& roles, const PlotSettings& s,
                       double offset, const QString& layer);
    // Apexes ("dinh1.dwg") and clearance stakes ("gpmb.dwg").
    int PlotDescBlocks(CadDocument& doc, GridModel& grid, const std::array<int, 5>& roles, const PlotSettings& s,
                       const QString& blockFile, const QString& layer);
    // Texts by layout: 0 "N E T", 1 "E N T", 2 "N E H", 3 "E N H", 4 "TD N E H",
    // 5 "TD E N H", 6 "TD N E H T", 7 "TD E N H T" (columns in that order).
    int PlotTexts(CadDocument& doc, GridModel& grid, const PlotSettings& s, const TextPlotOptions& o);

private:
    void clearFlag(GridModel& grid);
    void reset() { ResumeRow = 1, FlaggedColumn = -1; }
    // 0 in bounds, 1 out and skipped (No), 2 out and stopped (Yes).
    int checkBounds(GridModel& grid, int row, int col, double H, const PlotSettings& s);
    bool loadBlock(CadDocument& doc, const QString& file, int* index, QString* name = nullptr);
};

} // namespace drawing
