#pragma once
// The settings of the stake-list computations and their drawing, and the
// start-points file (.dau) beside a document: two lines "X<tab>Y" of the
// route's two start points, as typed in the settings form's grid.
#include "platform/grid/grid_model.h"

#include <QString>

namespace route_alignment {

struct StakeSettings {
    double leftOffset = 10, rightOffset = 10; // side stakes (m)
    int scale = 1000;                         // drawing scale 1 : N
    double textHeight = 2;                    // drawing units (m)
    double gridSpacingX = 100, gridSpacingY = 100;
    double gridCross = 10;       // length of a grid cross
    double transitionStep = 0.1; // points along a drawn transition
    int labelEveryX = 1, labelEveryY = 1;
    double stakeNameDistance = 50;
    double pointTextSize = 1;
    int pointDecimals = 2;
    double trimDistance = 10;
    int edgeJoining = 1;  // 0 both sides of the centreline, 1 by the descriptions (MT, MP)
    bool fixedSideDistance = false;            // every side stake at leftOffset / rightOffset
    QString pointLayer = QStringLiteral("DiemBD"); // layer of plotted point files
    QString apexBlockFile = QStringLiteral("dinh1.dwg");
};

// The spacings, cross and text size for a drawing scale 1 : N: N·100/1000,
// N·5/1000, N·2/1000.
void ApplyDrawingScale(StakeSettings& s, int N);
// Empty when the settings can be drawn with; else what is wrong with them
// (a step or spacing of 0 or less, a label count below 1).
QString CheckDrawingSettings(const StakeSettings& s);

// The .dau name of a document: its name without the last extension + ".dau".
QString StartPointsFileName(const QString& document);
// "Toado.slk", "TDTNSolieudo.dcx2", "TDTNDocao.dcfx" (the names of a
// document never saved) get no .dau.
bool IsUnsavedDocumentName(const QString& document);
// Fills rows 1 and 2, columns 2 and 3, of the start-point grid from a .dau
// file, line by line (a missing column leaves its cell). A missing file or a
// missing line raises platform::Failure("Không mở được tệp tin \"file\"").
void LoadStartPoints(platform::GridModel& grid, const QString& file);
// Writes rows 1 and 2 of the grid as the .dau file (legacy code page, CR LF,
// through a temporary file). False with the reason when it fails.
bool WriteStartPoints(const platform::GridModel& grid, const QString& file, QString* error = nullptr);

} // namespace route_alignment
