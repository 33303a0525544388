#pragma once
// The traverse (angle and distance transfer) and the polar setting-out
// elements of the coordinate page, both on its grid of rows:
//   traverse: row 1 the back point, row 2 the station (name, X, Y, H), rows 3
//   on a new point each: name, horizontal angle (packed DDDMMSS.s, clockwise
//   at the station from the back point), horizontal distance (m), with
//   heights the height difference (m);
//   polar: rows 1 on the points (name, X, Y, H).
// X northing, Y easting (metres, false easting 500000), azimuths from north
// towards east. A bad cell raises platform::Failure naming it, painted red.

#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace coordinates {

struct TraverseOptions {
    int heightsMode = 1; // 0 coordinates only, 1 with heights
    int correction = 3;  // 0 Gauss (k0 1), 1 UTM 3° (0.9999), 2 UTM 6° (0.9996), 3 none
    int decimals = 5;    // decimals of the result file
};

struct TraverseResult {
    QString fileName;
    QStringList lines;
};

// Reads and computes the traverse into lines ("1", X 14:d, Y 12:d, [H], name10 ...).
QStringList TraverseFromGrid(platform::GridModel& grid, const TraverseOptions& options);
// Base of `projectFile` + ".xy" (".xyz" with heights), written unless `write` is false.
TraverseResult ComputeTraverse(platform::GridModel& grid, const QString& projectFile, const TraverseOptions& options,
                               bool write = true);

// One polar run: points 1..n (index 0 unused), legs i -> i+1 and the included
// angles at the inner points, each angle in radians and as whole degrees,
// minutes and seconds (seconds rounded, halves to even).
struct PolarAngle {
    double rad = 0;
    int d = 0, m = 0, s = 0;
};
struct PolarRun {
    int n = 0;
    bool heights = false;
    std::vector<QString> name; // at most 7 characters
    std::vector<double> X, Y, H;
    std::vector<double> S;          // leg i: length brought to the ground at the mean height
    std::vector<PolarAngle> A;      // leg i: azimuth in (0, 2π]
    std::vector<PolarAngle> B;      // point k = 2..n-1: clockwise from k-1 to k+1
    double meanHeight = 0;
};
PolarRun PolarElementsFromGrid(platform::GridModel& grid, const TraverseOptions& options);
// The run and its report, base of `projectFile` + ".rtf"; returns the report's name.
QString ComputePolarElements(platform::GridModel& grid, const QString& projectFile, const TraverseOptions& options);

} // namespace coordinates
