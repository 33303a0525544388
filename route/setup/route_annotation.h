#pragma once
// Route annotation in the drawing: apex marks, chainage labels, stake names
// with their ticks, the ticks alone, centreline point blocks and the curve
// labels. Each command first removes what its earlier run drew (except the
// centreline points), loads its blocks from the "Support" folder (a block
// file that fails to load skips the items that need it) and draws on its
// own layers, colour by layer. Drawing points are (X = easting, Y =
// northing); rotations handed to the drawing are degrees counter-clockwise.

#include "route/setup/route_records.h"
#include "route/setup/setup_settings.h"

#include <QString>

namespace platform::cad {
class CadDocument;
}

namespace route_setup {

using platform::cad::CadDocument;

// Loads "<name>.dxf" of `supportFolder` (any letter case) as a block; its
// index, -1 when there is no such file or it cannot be read.
int LoadSupportBlock(CadDocument& doc, const QString& supportFolder, const QString& name);

// Whether a text whose direction is `radians` (counter-clockwise from the
// drawing's X axis) reads upside down: strictly between a quarter and three
// quarters of a turn; a text straight up or down reads.
bool ReadsUpsideDown(double radians);

// The interval and main-point chainage texts of a stake ("1+045.50").
QString LabelMetres(double Lt, int decimals, bool threeDigits);

void RaiDinhtuyen(CadDocument& doc, const AlineList& route, const RouteSettings& s, const QString& supportFolder);
void Railytrinh(CadDocument& doc, const StakeList& stakes, const RouteSettings& s, int decimals,
                const QString& supportFolder);
// Names on alternate sides (right first) and ticks; re-places the name
// positions at the name offset unless `keepNames` (a loaded file's names).
void Raitencoc(CadDocument& doc, StakeList& stakes, const RouteSettings& s, const QString& supportFolder,
               bool keepNames = false);
void Danhdaudiemtrentuyen(CadDocument& doc, const StakeList& stakes, const RouteSettings& s,
                          const QString& supportFolder);
void RaiDiemtim(CadDocument& doc, const StakeList& stakes, const RouteSettings& s, const QString& supportFolder);
// The curve labels "YTC-T"/"YTC-P" at the middle of every arc.
void DanYTC(CadDocument& doc, const AlineList& route, const RouteSettings& s, const QString& supportFolder);

// The tick of one stake ("gachtim" on "Gachtim", scale ts / 2).
void DrawTick(CadDocument& doc, const TTD& st, double ts);

} // namespace route_setup
