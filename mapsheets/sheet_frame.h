#pragma once
// Drawing one map sheet into a drawing: the content (counted, or copied and
// cut into the sheet's place), then frame, grid, labels, title and scale note,
// each kind on a layer of the sheet's own. Four layouts: free frame, cadastral
// sheet, topographic sheet with a plane grid, graticule sheet.

#include "mapsheets/sheets.h"
#include "platform/cad/entity.h"

#include <QString>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace mapsheets {

// At most this many grid lines each way on one sheet, and this many of its
// crosses (the lines each way multiplied: a frame typed far too wide would
// ask 10^8 of them).
inline constexpr int kMaxGridLines = 10000;
inline constexpr int kMaxGridCrosses = 250000;

// The seven layer parts of a sheet, in the order they are made.
const QStringList& sheetLayerParts();   // "KhungN", "KhungT", "LuoiN", "LuoiT", "TextLuoi", "TextTieuDe", "TextGhichu"
// "Manh_" + sheet + "_" + part for standard sheets, the bare part for a free frame.
QString SheetLayerName(const QString& sheet, const QString& part, bool standard);

// Leading and trailing texts of a plane grid label; false when the value has
// fewer than three whole kilometre digits (then r is empty and s the whole text).
bool GetTextKm(QChar separator, double g, double v, QString& r, QString& s);
// The two texts of a latitude or longitude at the scale TL.
void GetTextDMS(double TL, double radians, QString& r, QString& s);
// Crossing of the infinite lines P1-P2 and P3-P4, points as (northing, easting).
bool LineCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
               double& easting, double& northing);
// "1 Cm trªn b¶n ®å b»ng " ... (TCVN3): metres below 1000 m, else exact kilometres.
QString ScaleNote(double TL);
// Kilometre and metre texts of a plane coordinate on a rectangular frame.
void KmMetreTexts(double v, QString& km, QString& m);

struct SheetDrawResult {
    bool drawn = false;         // the sheet had content and its frame was drawn
    bool gridCapped = false;    // the grid was cut at kMaxGridLines lines
};

// Draws one sheet (the run's `kcp` as it goes). `entList`: the drawing's
// entities before the run (GetListEnt), empty in the free-frame mode.
SheetDrawResult Vekhung(platform::cad::CadDocument& doc, SheetSettings& s, TManhBD& m,
                        const std::vector<platform::cad::EntityId>& entList);

} // namespace mapsheets
