#pragma once
// The alignment file ".Aline": one block per route element ("LINE" and
// "PLINE" of 11 lines, "ARC" of 13), one value per line, coordinate pairs
// "x TAB y", numbers in the general form of 15 significant digits. ASCII,
// CR LF. Named after the drawing that holds the route (SideFileName).

#include "route/setup/route_records.h"

#include <QString>
#include <QStringList>

namespace route_setup {

// The lines of the file for `route` (empty for an empty route).
QStringList AlineLines(const AlineList& route);
// The bytes of the file as SaveAline writes them (Latin-1, each line ended
// by CR LF), made line by line.
QByteArray AlineBytes(const AlineList& route);
// Writes `route` to `path` through a temporary file, a block at a time (the
// file is never held whole); an empty route writes nothing (true). False with the reason in `error` when the file cannot be
// written.
bool SaveAline(const AlineList& route, const QString& path, QString* error = nullptr);

// What a read gives besides the elements: the start point and chainage of
// the first element.
struct AlineStart {
    bool hasPoint = false;
    double RouteStartX = 0, RouteStartY = 0;
    double RouteStartChainage = 0;
};
// Reads the lines of an alignment file. Keyword lines ("LINE", "PLINE",
// "ARC", trimmed, case-sensitive) start elements; a block whose last line is
// missing leaves its element zeroed; a value line that fails its column test
// leaves the field 0. Never fails.
AlineList ParseAline(const QStringList& lines, AlineStart* start = nullptr);
// The same of a whole text cut at each '\n', its lines walked as views of it.
AlineList ParseAline(QStringView text, AlineStart* start = nullptr);
// Reads `path`; false (nothing changed) when the file does not exist or
// cannot be read.
bool LoadAline(const QString& path, AlineList* route, AlineStart* start = nullptr);

// A side file of the route: the drawing's file name without its last
// extension followed by `extension` (".Aline", ".tdtim"). An unsaved
// drawing (no file name) gets "Drawing" + extension in `dataFolder`.
QString SideFileName(const QString& drawingFile, const QString& extension, const QString& dataFolder);

} // namespace route_setup
