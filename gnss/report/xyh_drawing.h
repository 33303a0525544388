#pragma once
// The coordinate table from a drawing of the network, and the table drawn
// back as control-point blocks.
//
// Drawing terms: x east, y north. Table terms: X north, Y east (metres).
// Control points are inserts whose attribute "GPS" (fixed point) or "DCC2"
// (new point) holds the name and "ELEV" the elevation; the layer "khung"
// holds the sheet frame and is never read.

#include "platform/cad/entity.h"
#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace gnss_report {

// A segment of the drawn network.
struct TLineGPS {
    QString T1, T2;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // northing, easting of the ends
    double H1 = 0, H2 = 0;                 // drawing z of the ends
};

// A point or a label. A label of a text has no height (kNoLabelHeight).
inline constexpr double kNoLabelHeight = -9999999;
struct TPointGPS1 {
    QString T;
    double x = 0, y = 0;      // northing, easting
    double h = kNoLabelHeight;
    bool g = false;           // fixed (a "GPS" attribute)
    double textHeight = 0;    // a text's height (0 for a block)
};

struct TDrawingNetwork {
    std::vector<TLineGPS> segments;
    std::vector<TPointGPS1> points;
    // Segment ends named by a text more than ten text heights away ("A-B").
    QStringList farNames;
    long long nameSearchSteps = 0; // grid cells and labels the ends' name search looked at
};

// EntityBySelect: the network of the selected entities: lines and polyline
// sides (no closing side) as segments, a segment drawn twice (either way,
// within 0.0004) once; texts and attributed inserts as labels; every end
// named by the nearest label (the first of equal distances); the points are
// the named inserts, then the segment ends not yet named.
TDrawingNetwork EntityBySelect(const platform::cad::CadDocument& doc, const std::vector<platform::cad::EntityId>& selection);

// Fills the grids from row 1 (rows added as needed; later rows stay).
void FillGridsFromNetwork(const TDrawingNetwork& net, platform::GridModel& points, platform::GridModel& baselines);

// True when every point's height is exactly 0 (and when there is none).
bool AllHeightsZero(const TDrawingNetwork& net);

// Heights by name (any letter case) from the files of `folder`: every "*.h"
// (name, height), and only when they give nothing every "*.xyh" (name, X, Y,
// height); within a file the first line of a name counts, a later file
// overrides an earlier one. Writes them into column 4; the number of rows set.
int HeightsFromFolder(platform::GridModel& points, const QString& folder);
// The same from one "*.h" file.
int HeightsFromFile(platform::GridModel& points, const QString& file);

// InsertPointBM: on layer "DIEMKC" (colour 7), one block per row with a name,
// X and Y: "gps" (attribute "GPS") for a row fixed in position, else "dcc2"
// (attribute "DCC2"), at (Y, X, h), scale 3, the elevation with three
// decimals. Nothing unless rows 1 and 2 have a name and an X. The number of
// blocks inserted; `error` says which block file could not be read.
int InsertPointBM(platform::cad::CadDocument& doc, platform::GridModel& points, const QString& supportFolder,
                  bool blankZeroHeight, QString* error = nullptr);

} // namespace gnss_report
