#pragma once
// Command-line words as a Windows program splits its own command line: blanks
// (and control characters) separate words, double quotes group blanks into a
// word and are dropped, and an empty pair of quotes before a word is skipped.

#include <QString>

namespace platform {

// Reads the word that starts at or after `position` in `line` into `token`
// (may be null) and returns the position just after it.
int nextCommandLineWord(const QString& line, int position, QString* token);

} // namespace platform
