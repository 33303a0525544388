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

// A drawing text typed with a legacy Vietnamese font, in Unicode letters. The
// font name (the entity's font, else its style's; a font file name is fine)
// chooses the code: VNI ("VNI-Times", "vni.shx"), VN ("VnTime"), SVN
// ("SVN-Arial") or TCVN3 (".VnTime", any other ".shx"). The text comes as the
// characters of its bytes in the drawing's code page `codePage` ("ANSI_1252"
// or a codec name; cp1252 when empty or unknown): a text that does not encode
// back in that code page already holds Unicode letters and is only cleaned.
// Cleaning: "&" becomes "+", CR a blank, other control characters, 127..160,
// "<" and ">" go. A converted text is upper-cased whole for a font name ending
// in "H", else its first letter (two characters or more).
QString TCVN3ToUnicode(const QString& fontName, const QString& text, const QString& codePage = {});

// The text as it shows in a style with `fontName`: decoded (and upper-cased for
// the upper-case fonts) for TCVN3 fonts, unchanged otherwise.
QString displayTextForFont(const QString& text, const QString& fontName);

} // namespace platform::cad
