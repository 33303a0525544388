#pragma once
// Surveyed points read from the drawing: insertions of attributed blocks
// (the program's own point blocks and those of other software) and, on
// request, plain texts on chosen layers. Which attribute holds the height
// and which the description is proposed per block name in rows of the two
// mapping grids (centreline "TD" and sections "TN"); the user corrects the
// rows, and the points are read by them into the two point lists.

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace route_setup {

// One surveyed point: x northing (drawing Y), y easting (drawing X).
struct TPDat {
    double x = 0, y = 0, h = 0;
    QString C;          // description; empty for text points
    bool Lay = false;   // taken by a stake
};
using SurveyPointList = std::vector<TPDat>;

// One row of a mapping grid: block, height tag, "S" (whole height), the
// description tag, "S" (description), "L" and "R" (left and right part of a
// height split in two attributes).
struct BlockGridRow {
    QString block, elev, desc;
    bool el = false, de = false, left = false, right = false;
    bool operator==(const BlockGridRow&) const = default;
};
using BlockGridRows = std::vector<BlockGridRow>;

// The mapping of one block name; an empty tag maps nothing.
struct TBLockData {
    QString name, El, De, Elt, Elp;
    bool operator==(const TBLockData&) const = default;
};
using BlockMapping = std::vector<TBLockData>;

// The proposed rows of the centreline grid from the drawing's attributed
// blocks (names compared exactly; the chainage label blocks left out).
BlockGridRows GetBlockAtts(const platform::cad::CadDocument& doc);
// The section grid's proposal: the same rows, the ticks of "POINTX1" rows
// (centreline point blocks) cleared.
BlockGridRows SectionRowsOf(const BlockGridRows& td);

// The mapping of the ticked cells of a grid's rows.
BlockMapping GetBlockTDTN(const BlockGridRows& rows);
// The entry named `name` exactly (the first); all empty when none.
TBLockData GetnameBlock(const QString& name, const BlockMapping& list);

// One row of the text layer grid.
struct TextLayerRow {
    QString layer;
    bool td = false, tn = false;
};
// `layer` when a row ticked in column 1 (TD) or 2 (TN) names it (trimmed,
// any case); else "".
QString GetnameLayer(const QString& layer, int column, const std::vector<TextLayerRow>& rows);

struct SurveyPointSources {
    BlockGridRows td, tn;
    std::vector<TextLayerRow> layers;
    bool blocks = true;   // "Điểm Block"
    bool texts = false;   // "Điểm Text"
};

struct SurveyPoints {
    SurveyPointList ListPDatTD, ListPDatTN;
    // The points left out because their height is unknown (a text that is
    // no number and no elevation on the insertion), one line each.
    QStringList skipped;
};

// Reads the points of the drawing by the sources, in drawing order.
SurveyPoints GetAllData(const platform::cad::CadDocument& doc, const SurveyPointSources& src);

} // namespace route_setup
