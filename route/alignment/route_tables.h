#pragma once
// Ruled tables drawn into a drawing: the table form's control-point table
// (mode 1) and apex and curve-element table (mode 2) at a picked point, under
// a header block of the Support folder; and the apex table and control-point
// table of a stake-list route, placed below and beside the route.
//
// Drawing x is the easting (survey Y), drawing y the northing (survey X).
// The route tables' texts are TCVN3 byte strings for the ".Vn" fonts.
#include "platform/grid/grid_model.h"

#include <QString>

namespace platform::cad {
class CadDocument;
}

namespace route_alignment {

// True when the row's cells joined (row number included) hold at least three columns.
bool FilledRow(const platform::GridModel& grid, int row);

struct FormTableOptions {
    int mode = 1;               // 1 control points, 2 apexes and curve elements
    int language = 0;           // 0 "Tiếng việt", 1 "Song ngữ", 2 "Tiếng anh"
    double scale = 1;           // "Tỷ lệ chèn:"
    int from = 0, to = 0;       // "Từ dòng", "đến"
    bool allRows = true;        // "Chèn cả điểm đầu và cuối"
    bool directionSymbols = true; // "Hướng rẽ theo ký hiệu"
};

// The header template of a mode and language: "BangKC-V.dwg" ... "BangYTC-E.dwg".
QString HeaderTemplateName(int mode, int language);
// How far below the insertion point the first row starts, at scale 1.
double HeaderHeight(int mode, int language);
// The turn direction in the table's language ("T" → "L" in English, "T (L)" bilingual...).
QString DirectionInLanguage(const QString& cell, int language);

// ChenBlock and Vebang: the header at (x, y), then rows from..to of the grid.
// Returns the rows drawn (first, last) in `be`, `en`.
void DrawFormTable(platform::cad::CadDocument& doc, const platform::GridModel& grid, const FormTableOptions& o,
                   double x, double y, const QString& supportFolder, int* be = nullptr, int* en = nullptr);

} // namespace route_alignment
