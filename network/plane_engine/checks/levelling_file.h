#pragma once
// The levelling network file derived from slope distances (".dc", the older
// tab-separated layout of the levelling page), written beside the plane data
// file. An existing file that differs from what would be written is replaced
// only when the user says so: it may be a levelling document of its own.

#include "network/plane_engine/plane_engine_host.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace plane_engine::checks {

// Lines of the single-traverse form (layout code 1): rows 1..rowCount of
// rowNames with their height differences and distances (a last row without a
// distance carries its name only), fixed points first..last.
QStringList TraverseLevellingLines(const plane_engine::SharedAdjustmentData& data, const QString& title,
                                   const QString& criterionText, int lengthDecimals, const plane_engine::NameList& rowNames,
                                   int rowCount, int firstFixed, int lastFixed, int layoutCode);
// Lines of the general form (layout code 2); routeTexts 1..RouteCount.
QStringList NetworkLevellingLines(const plane_engine::SharedAdjustmentData& data, const QString& title,
                                  const QString& criterionText, int lengthDecimals,
                                  const plane_engine::NameList& routeTexts);

// Writes the file (CR LF, legacy code page). Asks before replacing a file
// with other contents; a failed write is shown and the check goes on.
// Returns true when the file now holds the lines.
bool WriteLevellingFile(plane_engine::PlaneRun& run, const QString& path, const QStringList& lines);

// WriteTraverseLevellingFile / WriteNetworkLevellingFile: the two writers of
// the data checks; both free FixedH and HeightDifference afterwards.
void WriteTraverseLevellingFile(plane_engine::PlaneRun& run, const QString& criterionText,
                                const plane_engine::NameList& rowNames, int rowCount, int firstFixed, int lastFixed,
                                int layoutCode);
void WriteNetworkLevellingFile(plane_engine::PlaneRun& run, const QString& criterionText,
                               const plane_engine::NameList& routeTexts, const QString& fileName);

// TFrameADNET::GetInFValue: the number in a text after commas become points
// and everything that is not part of a number is dropped; `fallback` when
// nothing numeric remains.
double GetInFValue(const QString& text, double fallback);

// The levelling route of one route row (names of cells 1..n-1, upper case):
// the first name is kept only when it is a fixed point followed by a new one,
// the last likewise only when it is a fixed point after a new one, so the
// orientation points of a traverse route are left out at both ends. Names are
// separated by one blank, the text begins with one when the first is left out.
// `numberOf` (optional) gives the first point number of a name, 0 when none.
QString LevellingRouteText(const plane_engine::SharedAdjustmentData& data, const QStringList& names,
                           const std::function<int(const QString&)>& numberOf = {});

} // namespace plane_engine::checks
