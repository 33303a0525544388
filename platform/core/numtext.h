#pragma once
// Numbers as text, the same on every machine: "." is the decimal separator
// whatever the locale, fixed-width fields widen rather than cut, and rounding
// of halves is to the even neighbour where a writer asks for it.

#include <QString>
#include <QStringView>
#include <cstdint>

namespace platform {

// x rounded to `decimals` places, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4; 0.125 -> 0.12 at two places). The half is judged on the decimal
// text of x, so 2.675 (stored as 2.67499999...) still counts as a half.
double roundHalfEven(double x, int decimals = 0);
// Halves away from zero (2.5 -> 3, -2.5 -> -3).
double roundHalfAway(double x, int decimals = 0);

// The nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2), judged on the binary value of x (unlike roundHalfEven). A value
// beyond the range of int64 gives the nearest end of it and NaN gives 0: a
// reader checks its values with roundsToInt first and refuses the others.
int64_t roundToInt(double x);
// True when x is finite and rounds to an int64 (|x| below 2^63).
bool roundsToInt(double x);

// Fixed-point text with `decimals` places (halves to even), right-aligned in a
// field of at least `width` characters; a longer number widens the field. This
// is Str(x:width:decimals). Non-finite values give "NAN", "INF" or "-INF".
QString formatFixed(double x, int decimals, int width = 0);
// Same, halves away from zero (the C library's rounding of the exact binary
// value is neither; use this where a report must match hand rounding).
QString formatFixedAway(double x, int decimals, int width = 0);
// formatFixed's text (half to even on the shortest digits, padded on the
// left to `width`), made in one allocation for the numbers written by the
// million; other values go to formatFixed itself.
QString fixedText(double x, int decimals, int width = 0);
// The characters of fixedText written to `out` (room for kFixedTextRoom of
// them) and their count; -1 for the values fixedText leaves to formatFixed,
// and for a text longer than the room.
inline constexpr int kFixedTextRoom = 128;
int fixedTextChars(double x, int decimals, int width, char16_t* out);
// Fixed text with `decimals` places of x's first `significant` digits, the
// places past them zeros. 15 digits is what a double keeps of any decimal
// text: a value typed with up to 15 and carried through a conversion that
// lost its last bit (21.03 summed from 21°01'48" as 21.029999999999998)
// prints as typed, "21.030000000000000" at 15 places. Below 1 the places
// are the limit, and a whole part stays whole. -1 (for the chars) as
// fixedTextChars gives it.
int fixedTextCharsSignificant(double x, int decimals, int significant, char16_t* out);
QString formatFixedSignificant(double x, int decimals, int significant = 15);

// Integer right-aligned in a field of at least `width` characters.
QString formatInt(int64_t value, int width = 0);

// The shortest text that reads back as exactly x ("0.1", "1e-07", "123.456").
QString formatShortest(double x);
// General form with 15 significant digits, trailing zeros dropped ("0.3" for
// 0.1 + 0.2): how a real is shown where no format is given.
QString formatGeneral(double x, int significantDigits = 15);
// The same digits in fixed-point form, never an exponent: 900000 is "900000",
// 1e-05 is "0.00001", 1e15 is "1000000000000000"; zero is "0". With 0
// significant digits: the shortest digits that read back as exactly x
// ("0.1", "0.30000000000000004"). For texts whose digits are read by
// position (packed angles, moved decimal points).
QString formatPlain(double x, int significantDigits = 15);
// True for a text of digits with an optional leading sign and at most one
// ".", holding at least one digit ("12", "-0.5", "+7.", ".25"): a number
// whose digits stand where they mean. Surrounding blanks are allowed.
bool isPlainDecimal(QStringView text);

// Reads a real at full precision. Leading and trailing blanks are allowed;
// "." is the only decimal separator; "1e3", "+2", "-.5" are accepted; anything
// else left over makes it fail. `ok` (may be null) tells success.
double parseDouble(QStringView text, bool* ok = nullptr);
// Lenient form: a bad entry gives `fallback` without a message.
double parseDoubleOr(QStringView text, double fallback = 0.0);
int64_t parseInt(QStringView text, bool* ok = nullptr);

} // namespace platform
