#pragma once
// A road centreline from an apex file (".tdd"): a start point, the apexes
// with the radius and transition length of their curves, an end point. Lines
// of three fields are point lines, of four or more apex lines (name, X, Y, R
// and optionally L); shorter lines, and lines whose second and third fields
// are not numbers (titles), are passed over. X north, Y east, metres.
#include "route/alignment/route_drawing.h"

#include <QString>

#include <functional>

namespace route_alignment {

// Reads the apex file into `table` (apex angles, curve elements, centres and
// main points computed). platform::Failure when an apex line holds a radius
// or transition that is not a number, or when the file gives no start or no
// end point.
void ReadApexFile(const QString& file, RouteApexTable& table);

// The apex file beside `fileName` (its name with ".tdd"); `chooseFile` is
// asked when it is missing (empty: cancelled, nothing done). The route is
// drawn into `doc` unless a clothoid cannot close (then it is reported and
// nothing is drawn). False when nothing was drawn.
bool DrawCenterlineFromApexFile(platform::cad::CadDocument* doc, const QString& fileName, const StakeSettings& s,
                                const std::function<QString()>& chooseFile);

} // namespace route_alignment
