#pragma once
// The rules of the route dialog that need no window: which check boxes of a
// block-attribute row a tick clears, the hints of those grids' columns, and
// the drawing's text layers for the layer grid.

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace route_setup {

// The columns of the same row that a tick in `column` (2, 4, 5 or 6) clears;
// `sameTags`: the elevation and description tags of the row are equal.
std::vector<int> UntickedBy(int column, bool sameTags);

// The hint of a column of the centreline (`sections` false) or the section
// block grid; empty for columns without one.
QString BlockGridHint(int column, bool sections);

// The layers that hold texts or multiline texts, in the drawing's layer order.
QStringList TextLayers(const platform::cad::CadDocument& doc);
// `rows` (column 0 of the layer grid from row 1, up to the first empty one)
// with every layer of `layers` not yet there appended once.
QStringList MergeLayerRows(const QStringList& rows, const QStringList& layers);

} // namespace route_setup
