#pragma once
// Angle texts of the web map: the degree-minute-second texts of the grid and
// the marker editor, and the reading of typed angles.

#include <QString>
#include <optional>

namespace webmap {

// Degrees, "°", two-digit minutes, "'", seconds with `decimals` places (at
// least two integer digits) and the double quote: 21°05'30.500000". The
// seconds are rounded to `decimals` first and carry into the minutes only when
// the rounded value reaches 60, so 59°59'59.996" with 6 decimals stays itself.
// 360 degrees or more lose 360. `radians` >= 0.
QString RatoGocS(double radians, int decimals);
// The marker editor's angle text: form 0 as RatoGocS, form 1 decimal degrees
// with decimals + 4 places and "°".
QString AngleToText(int decimals, int form, double radians);
// A typed angle in radians. Form 0: a packed DDDMMSS.s text, or three columns
// "21 01 05.5" / "21°01'05.5\""; form 1: decimal degrees with an optional "°".
// Nothing for a text without its parts (two columns, "105.5" in form 0) or
// whose parts are not numbers.
std::optional<double> TextToAngle(const QString& text, int form);

} // namespace webmap
