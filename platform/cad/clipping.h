#pragma once
// Cutting lines, polylines and the arc family at a convex quadrilateral
// window (a card's sketch window, a map sheet's outline). Every crossing of
// every segment is cut, axis-parallel segments too, and a segment that crosses
// the window with both ends outside keeps its inside part. The pieces are new
// entities (not yet in any drawing) with the source's look, moved by an
// offset; their heights are 0 or carried over from the source.

#include "platform/cad/entity.h"
#include "platform/cad/geometry.h"

#include <vector>

namespace platform::cad {

class CadDocument;

// A convex quadrilateral, corners in order around it (either direction), x easting, y northing.
struct ClipWindow {
    XY corner[4];

    static ClipWindow rectangle(double minX, double minY, double maxX, double maxY);
    // The axis-parallel box around the corners.
    Box box() const;
};

struct ClipOptions {
    double shiftX = 0, shiftY = 0;   // added to every point of a piece (easting, northing)
    bool interpolateHeight = false;  // false: pieces at height 0; true: heights carried over
    double arcTolerance = 0.001;     // chord tolerance of ellipses and bulged segments (drawing units)
};

// True when the point lies inside the window or on its boundary.
bool pointInWindow(const ClipWindow& w, double x, double y);
// The part of the segment p -> q inside the window as parameters 0 <= t0 <= t1 <= 1;
// false when no part of positive length is inside.
bool clipSegment(const ClipWindow& w, double px, double py, double qx, double qy, double& t0, double& t1);

// One point of a cut path: a source vertex kept inside (ic -1) or the k-th
// crossing of the path with the window's outline (ic k, from 1).
struct TLineCut {
    double x = 0, y = 0, z = 0;
    double width0 = 0, width1 = 0;  // start and end width of the segment from here
    int ic = -1;
};
using ClipPiece = std::vector<TLineCut>;
// The inside pieces of a path (closed: the segment from the last vertex to the first too).
std::vector<ClipPiece> clipPath(const ClipWindow& w, const std::vector<PolyVertex>& path, bool closed);

// The inside pieces of a line, polyline or arc-family entity as new entities.
// Other kinds give nothing (the caller copies them whole or not at all).
std::vector<Entity> clipEntity(const CadDocument& doc, const Entity& e, const ClipWindow& w, const ClipOptions& o = {});

} // namespace platform::cad
