#pragma once
// One ground cross section anywhere in the drawing, without a route: the
// terrain model and the drawing's 3D lines sampled along a picked line and
// drawn at a picked place, 5 drawing units per metre both ways, with its
// distance and elevation bands and its datum.

#include "route/setup/section_heights.h"

#include <QString>

#include <vector>

namespace platform::cad {
class CadDocument;
}
namespace terrain {
class TDTM;
}

namespace route_setup {

// One ground point: northing x, easting y, height h, plane distance S from
// the first end, code C (the layer of the 3D line; empty from the model).
struct TCNG {
    double x = 0, y = 0, h = 0, S = 0;
    QString C;
};

// The 3D lines of the drawing for the section: lines and polylines of every
// layer but "TIN" and "TINVIEW" that have a vertex off height 0.
BreaklineList3D QuickSectionLines(const platform::cad::CadDocument& doc);

// The ground points of the section from (x1, y1) to (x2, y2) (northing,
// easting), in ascending S; crossings within 1e-5 of each other kept once.
// With `layTN`, inside the stretch the 3D lines cover only their points.
std::vector<TCNG> ToadodocaoCng(const terrain::TDTM* dtm, const BreaklineList3D& lines, double x1, double y1, double x2,
                                double y2, bool layTN);

// The datum of a section whose heights run from minH to maxH.
double QuickSectionDatum(double minH, double maxH);

// Draws the points at (X0, Y0) (drawing X, Y); the header block from
// `headerFile` when it exists. The number of entities added.
int VeCng(platform::cad::CadDocument& doc, const std::vector<TCNG>& pts, double X0, double Y0, const QString& headerFile);

} // namespace route_setup
