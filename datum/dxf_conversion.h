#pragma once
// Conversion of a whole drawing between coordinate systems, through the
// drawing model: every point that defines an entity (line and polyline
// vertices, centres, insertion and alignment points, hatch boundaries, the
// points of dimensions and of kinds the model keeps as they stood, block base
// points and block contents, attribute positions) goes through the same
// conversion engine as the page's point grid. Radii are recomputed from the
// converted centre and a converted point on the circle, arc angles from
// converted points at those angles, and an ellipse's major axis as the vector
// between its converted centre and its converted end.
//
// Points whose easting lies outside 100000 .. 1600000 m or whose northing
// reaches 9999999 m are no national grid coordinates (a block drawn about the
// origin, a tangent vector): they stay as they are. Heights stay as they are.
// Drawing units are metres, x easting and y northing; the conversion engines
// take X north and Y east.

#include "datum/engines.h"
#include "platform/cad/document.h"

#include <functional>

namespace datum {

// The easting and northing range of points that convert.
bool convertsInDrawing(double northing, double easting);

// Converts the points of `table` (laid out as the page's XY -> XY point grid,
// points from row 2) and writes the results into the new block, with at
// least micrometre decimals. The caller's engine of the job.
using DrawingEngine = std::function<RunResult(TPointTable& table, TCellMarks& marks, TRunState& run)>;

struct TDrawingConversion {
    RunResult result = RunResult::NothingToDo;
    int points = 0;      // points converted
    int kept = 0;        // points outside the national range, kept
    int failed = 0;      // points the engine could not convert (kept, named in `marks`)
    TCellMarks marks;    // the engine's marks, row r being point r - 2
};

// Converts `doc` in place. A stopped or failed engine leaves the drawing as it
// was: nothing is changed until every point has its result.
TDrawingConversion TinhchuyenDxf(platform::cad::CadDocument& doc, const DrawingEngine& engine);

// The centre of the drawing's extents as it was read (northing, easting),
// for the construction origin and the WGS-84 meridian of the drawing.
bool drawingCentre(const platform::cad::CadDocument& doc, double& northing, double& easting);

// The name of the converted drawing beside the source: jobs 0 and 4
// stem + "_T.dxf", job 1 stem + "_" + the first word of the new system's
// text + ".dxf", job 5 stem + "He2.dxf", job 2 stem + "_HN72.dxf", job 3 stem
// + "_VN2000.dxf".
QString dxfResultName(const QString& source, int job, const QString& newSystemText);

} // namespace datum
