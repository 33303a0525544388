#pragma once
// Colour forms of the web map's partners: the drawing's colour indexes, the
// display colour names of GPX files, the aabbggrr texts of KML files, the
// hover colours of the map, and the opacity percentages of the dialogs.
//
// A program colour is 24-bit RGB with red in the low byte and blue in the
// high byte; a value above 24 bits is a system colour or "none".

#include "webmap/web_map.h"

#include <QString>
#include <array>
#include <optional>

namespace webmap {

constexpr Colour RGB(int r, int g, int b) { return Colour(r) | (Colour(g) << 8) | (Colour(b) << 16); }
constexpr int redOf(Colour c) { return int(c & 0xFF); }
constexpr int greenOf(Colour c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(Colour c) { return int((c >> 16) & 0xFF); }
constexpr bool isRgb(Colour c) { return c <= 0xFFFFFF; }

// The map editor's 256-entry drawing palette (red, green, blue of each index).
// It is its own table: it differs from the drawing engine's standard palette.
const std::array<std::array<int, 3>, 256>& mapPalette();

// The drawing colour index of a colour: the first palette entry with exactly
// its bytes (9 gives 8), else the list of further colours, else the nearest
// palette entry of 1 to 255; a system colour outside the list gives 7.
int ColortoCad(Colour colour);
// The display colour name of a GPX file ("Red", "DarkGreen", ...; "Black" for the rest).
QString ColortoColorGPX(Colour colour);
// The colour of a display colour name, compared exactly; unknown names give white.
Colour ColorGPXtoColor(const QString& name);
// A KML colour text aabbggrr: the colour, and `alpha` filled. A text that is not
// 8 characters gives 0 and leaves `alpha`; one that is not hexadecimal gives nothing.
std::optional<Colour> KMLToColor(const QString& text, int& alpha);
// aabbggrr, lower case.
QString ColorToKML(Colour colour, int alpha);
// Red and blue exchanged; a system colour unchanged.
Colour ColorHover(Colour colour);

// The whole number a box's text starts with (sign and digits after trimming), 0 when none.
int leadingInt(const QString& text);
// An opacity box's percentage ("50%", "40", "") as a map opacity 0..255: one
// trailing "%" removed, the leading whole number, times 255/100, halves to even.
int OpacityFromText(const QString& text);
// A map opacity as the box shows it: percent, halves to even, then "%".
QString OpacityToText(int opacity);

} // namespace webmap
