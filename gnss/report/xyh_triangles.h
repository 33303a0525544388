#pragma once
// The network figure the program designs itself when the coordinate table has
// points but no baselines: the Delaunay triangulation of the table's points
// (the program's one triangulation, terrain/delaunay.h, on exact predicates),
// its triangle sides written into the baseline grid.

#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace gnss_report {

// One baseline of the figure: start and end names.
using TXyhPair = std::pair<QString, QString>;

// The sides of the triangulation of `names` at (X[i] northing, Y[i] easting),
// each once, started by the point that comes first in the list; points within
// 1e-6 m of each other stand at one vertex, and each of their names is joined
// to the points of the neighbouring vertices. Fewer than three points off one
// line give no sides. `coincident` gets the groups of names that share a
// vertex ("A1 - A2").
std::vector<TXyhPair> TriangleBaselines(const std::vector<QString>& names, const std::vector<double>& X,
                                        const std::vector<double>& Y, QStringList* coincident = nullptr);

struct TTriangleBuild {
    bool ran = false;          // the baseline grid was empty in rows 1 to 3
    int baselines = 0;         // rows written
    QStringList coincident;    // names that share a position
};

// BuildTriangleNetwork: only when rows 1 to 3 of the baseline grid have no
// start and no end. Reads every point row with a name, X, Y and h (a bad
// number marks its cell and raises platform::Failure, the baseline grid
// unchanged) and writes the sides into the baseline grid from row 1.
TTriangleBuild BuildTriangleNetwork(platform::GridModel& points, platform::GridModel& baselines);

// BaselineTableIncomplete: false only when both grids have their first two
// rows filled (points: name and X; baselines: start and end).
bool BaselineTableIncomplete(const platform::GridModel& points, const platform::GridModel& baselines);

} // namespace gnss_report
