#pragma once
// Plotting the result grid of the coordinate page into a drawing: a survey
// point block for every point, a control-point block (and its symbol) for
// every control point, and a line for each station leg after the row "NOI
// TRAM MAY". Drawing x is the easting Y, drawing y the northing X, z the
// height. Block files come from the Support folder (X.dwg found as X.dxf).

#include "platform/cad/document.h"
#include "platform/grid/grid_model.h"

#include <QHash>
#include <QString>

namespace coordinates {

struct PlotOptions {
    QString supportFolder;       // the folder of the block files
    QString pointBlockFile;      // "Point.dwg", "Pointx.dwg" or "Pointx1.dwg"
    QString controlBlockFile;    // "dcc2-1.dwg" or "dcc2.dwg"
    int decimals = 2;            // decimals of the elevation texts
    double scale = 2.0;          // block scale
    QString rotation = QStringLiteral("0.0000"); // block rotation, D.MMSS
    bool controlAsSurvey = true; // control points get a survey point block too
    QString kindCaption;         // the project kind
    QString projectFile;         // names the drawing
};

struct PlotResult {
    int markerRow = 0;         // row of "NOI TRAM MAY"; 0 when none
    int surveyBlocks = 0;
    int controlBlocks = 0;
    QString drawingName;       // base of the project + ".dxf"; empty when that
                               // file exists already (the drawing then asks for a name)
};

// Inserts `blockName` with the attribute values given (tags absent from the
// block are passed over); nothing when the drawing has no such block.
// Angle in degrees. The one place the coordinate page puts point blocks into
// a drawing.
platform::cad::EntityId InsertPointBlock(platform::cad::CadDocument& doc, const QString& blockName,
                                         const QHash<QString, QString>& attributes, double x, double y, double z,
                                         double scale, double angleDeg);

// Plots the points; a point cell that is not a number raises
// platform::Failure (the blocks inserted before stay).
PlotResult PlotResultPoints(platform::cad::CadDocument& doc, platform::GridModel& grid, const PlotOptions& options);
// Lines on layer "Tram_may" for the legs after `markerRow`; their count.
int JoinStationPoints(platform::cad::CadDocument& doc, const platform::GridModel& grid, int markerRow);

} // namespace coordinates
