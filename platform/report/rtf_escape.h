#pragma once
// The one RTF escape of text: every report writer and the report editor's
// writer (platform/rtf) bring text into RTF through it, so a "{", "}" or "\"
// in a name never changes a document's structure and every letter survives
// whatever code page a reader assumes.
//
// The rule, applied to the text in composed form (NFC, so a name decoded
// from windows-1258 with combining tone marks gives the same letters as one
// typed on the keyboard):
//   "\", "{", "}"                  a backslash before them
//   tab                            \tab
//   line feed, U+2028              \line (a line break, never a paragraph)
//   carriage return, the other
//   control characters (below
//   U+0020, and U+007F)            dropped: RTF has nothing to show for them
//   every character above ASCII    \uN and the fallback "?" (N the UTF-16
//                                  unit, negative above 32767 as RTF wants
//                                  it; a character beyond 16 bits is its two
//                                  surrogates; the \uc1 of every header makes
//                                  readers skip the "?")
//   everything else                as it is
// A control word written for tab or line break ends in a blank, so a letter
// after it never runs into it.

#include <QString>
#include <QStringView>

namespace platform::report {

// How a \u escape is spelt. The reports write "\u273 ?" (the blank ends the
// control word, as their files have always had it); the editor writes
// "\u273?". Every RTF reader reads both as the same letter.
enum class UnicodeEscape { Spaced, Compact };

// `text` as RTF text by the rule above.
QString rtfEscape(QStringView text, UnicodeEscape spelling = UnicodeEscape::Spaced);

// The escape of one UTF-16 unit above ASCII written into `buffer` (at least
// 12 characters); returns its length.
int unicodeEscape(char16_t unit, char* buffer, UnicodeEscape spelling = UnicodeEscape::Spaced);

} // namespace platform::report
