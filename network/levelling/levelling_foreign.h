#pragma once
// Levelling networks of other programs and of Excel, read into a levelling
// document and written back from it.
//
//   PICKNET (".dat") and APNET (".sl"): title; counts (differences, new
//     points, known points [, criterion]); known heights by point number and
//     the point table (either first); numbered differences by point numbers;
//     closure routes as point numbers (APNET blank-separated, PICKNET packed
//     in fields of 3 digits, or 4 when the network has 1000 points or more).
//   GEOSOFT: title; counts; up to four criteria; the new points' names ten a
//     line; known points by number; differences by point numbers with the
//     length in metres; the route count and the routes.
//   Excel 97-2003: the sheets "Bảng độ cao gốc", "Bảng trị đo chênh cao" and
//     (general layout) "Tuyến kiểm tra khép", read by position; the settings
//     in <name>_dc.ini beside the workbook.
//
// The text formats are written in the legacy code page without byte-order
// mark (UTF-8 with one when a name cannot be written in it). Each reader
// fills the document its caller has just made new. A point number outside
// the file's point table is shown at its line in the input-error window and
// ends the read with platform::Failure.

#include "network/levelling/levelling_document.h"
#include "network/plane/foreign_points.h"

#include <QString>
#include <vector>

namespace levelling {

// The route-line rule the plane page's foreign formats share.
using plane::RouteLinePoints;

void LoadFilePickNet(LevellingDocument& doc, const QString& file);
// `apnet`: blank-separated route numbers (ForeignNetworkFormat 1), else packed.
bool SavePickNet(const LevellingDocument& doc, const QString& file, bool apnet, QString* error);
void LoadFileGeoSoft(LevellingDocument& doc, const QString& file);

// The workbook's sheets into the grids, then the side file beside it.
bool LoadFileXLS(LevellingDocument& doc, const QString& file, QString* error);
// The grids as a workbook (through a temporary file), then the side file.
bool SaveXLS(const LevellingDocument& doc, const QString& file, QString* error);

} // namespace levelling
