#pragma once
// The levelling network drawn into a drawing: every measured height
// difference as a slightly bent line between its points (forward and back
// measurements bend to opposite sides) with an arrow block "Muiten" that
// carries the difference (DH) and the length (S), and a block with the point
// name (DESC) at every point: "dckt" for new points, "dch4" for fixed ones.
//
// A levelling network has no plan positions of its own: they come from the
// coordinate file beside the document (<name>.xyh: name, X north, Y east, in
// metres). Drawing x is the easting (survey Y), drawing y the northing.

#include "network/levelling/levelling_document.h"
#include "network/levelling/levelling_host.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace levelling {

// The network as the drawing needs it, in metres and kilometres.
struct LevellingFigure {
    QStringList names;           // new points, then the fixed points
    int newCount = 0;
    std::vector<double> x, y;    // m, per name
    std::vector<bool> placed;    // the coordinate file gave the point
    struct Observation {
        int from = 0, to = 0;    // indexes into names
        double dh = 0;           // m
        double length = 0;       // km as typed (by length)
    };
    std::vector<Observation> observations;
};

// The figure of a run after Docsolieu (the shared data and the state as the
// readers left them): the single line's legs in their order, the fixed
// points of every layout, differences in metres whatever the method.
LevellingFigure LevellingFigureOfRun(const LevellingRun& run);

// Reads the coordinate file into the figure: a line of three or more fields
// gives name (upper-cased in ASCII), X and Y. The names of the points the
// file does not give are returned.
QStringList ReadLevellingCoordinates(LevellingFigure& figure, const QString& coordinateFile);

// The block scale factor of a drawing scale text ("1/1000" gives 1.5).
double LevellingBlockFactor(const QString& scaleText);
// The arrow's texts: "dh = +0.500", "dh = -0.123"; "S = 1.10 km".
QString DifferenceLabel(double dh);
QString LengthLabel(double km);

// Draws the figure on layer "Luoi" with the blocks of `supportFolder`
// (Muiten, dckt, dch4, as DXF). Observations with an end without position
// are left out; so are the blocks of such points. `byLength`: S is the
// typed length; else the plane length lengthened by a tenth.
void DrawLevellingFigure(platform::cad::CadDocument& drawing, const LevellingFigure& figure, const QString& scaleText,
                         bool byLength, const QString& supportFolder);

// The message listing points the coordinate file does not give (empty when
// every point was placed).
QString UnplacedPointsMessage(const QStringList& names, const QString& coordinateFile);

} // namespace levelling
