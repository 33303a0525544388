#pragma once
// TCVN3 (the ".Vn" fonts' 8-bit Vietnamese code). Drawings keep such texts as
// byte strings: a QString whose characters are the byte values (U+0000..U+00FF).
// The code has lower-case letters only; the upper-case fonts (names ending in
// "H", "VnArialH") show the same codes as capitals.

#include <QString>

namespace platform::cad {

// Byte string (one char per byte) -> Unicode text.
QString tcvn3ToUnicode(const QString& bytes);
// Unicode text -> byte string. Capitals without a code of their own take the
// lower-case code (as the upper-case fonts expect). `lossless` is false when a
// character had no code at all (it is written as "?").
QString unicodeToTcvn3(const QString& text, bool* lossless = nullptr);

// True for font names of the TCVN3 family (".VnArial", "VnArialH", "Vnshx"...).
bool isTcvn3Font(const QString& fontName);
// True for the upper-case fonts of that family.
bool isTcvn3UpperFont(const QString& fontName);

// The text as it shows in a style with `fontName`: decoded (and upper-cased for
// the upper-case fonts) for TCVN3 fonts, unchanged otherwise.
QString displayTextForFont(const QString& text, const QString& fontName);

} // namespace platform::cad
