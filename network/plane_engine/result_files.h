#pragma once
// Result coordinate files (".xyh" with heights, ".xy" without), the heights
// file (".h") and the approximate coordinates read from ".xy".
//
// Result line: the trimmed name, X right-aligned in at least 14 characters,
// Y in at least 12, H (".xyh" only) in at least 10, each with LengthDecimals
// decimals, then " *" for a fixed point. A field that outgrows its width is
// still parted from the one before by one blank, so the columns stay readable.

#include "network/plane_engine/plane_engine_host.h"

#include <QString>
#include <QStringList>

namespace plane_engine {

// The path without the extension of its last component ("a.b/c" stays "a.b/c"):
// common's StripPathExt (a leading dot names a hidden file, not an extension).
QString StripFileExt(const QString& path);

// One result line. withHeight: the ".xyh" form.
QString FormatResultLine(const QString& name, double x, double y, double h, bool withHeight, bool fixed,
                         int lengthDecimals);

// Writes lines ended by CR LF in the legacy code page (UTF-8 with a mark when
// that would lose characters). Fails (platform::Failure) when it cannot write.
void SaveLines(const QString& path, const QStringList& lines);

// General layout: new points in point order, then the fixed points with their
// given coordinates and " *". Writes base.xyh, then base.xy, then asks the
// host for the adjusted-coordinate report (base_THTD.rtf).
void WriteResultFiles(PlaneRun& run);
// Single-traverse layout: in the order of OutputNames (emptied afterwards).
void WriteResultFilesInOrder(PlaneRun& run);

// Reads base.h when it exists: names upper-cased, last entry of a name wins
// when matched. A height that is not a number asks "Dừng để xem và sửa không";
// Yes opens the file at that line and abandons the run.
void ReadHeightsFile(PlaneRun& run);
// Sets PointH of every point from the heights file (last match wins).
void AssignHeightsFromFile(PlaneRun& run);

// Approximate coordinates of the new points from base.xy (blank-separated
// name X Y; names compared in any case; the first line of a name wins).
// A new point the file does not hold stops the run with a message.
void ReadApproxCoordinatesXy(PlaneRun& run);

} // namespace plane_engine
