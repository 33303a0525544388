#pragma once
// What Vostel is given at start: the drawing on its command line and the page
// hint file that Brelko writes beside the drawing.

#include <QString>
#include <QStringList>
#include <functional>

namespace companion {

// Reads one token of a command line from `position`: skips characters of
// codes 1 to 32 and pairs of double quotes, then reads a run of characters
// above 32, where a double quote opens a part that runs to the next one (the
// quotes are not kept). Returns the position just after the token.
int GetParamStr(const QString& line, int position, QString* token);

// The drawing named by the program's arguments (the program itself left out):
// the whole rest of the command line is one path, so the arguments are joined
// by blanks and trimmed; when no such file exists, one leading and one
// trailing double quote are stripped and the text trimmed again. Empty when
// there is no argument or no such file.
QString drawingFromArguments(const QStringList& arguments,
                             const std::function<bool(const QString&)>& fileExists);

// The page hint file of a drawing: the extension of the file-name part
// replaced by ".64" (a dot in a folder name is not an extension).
QString pageHintFilePath(const QString& drawing);

// Reads the page hint: the whole number in the first line when that line holds
// exactly one column; 0 otherwise (also when the file cannot be read). The
// file is deleted after reading, whatever it held. `existed` tells whether
// there was a hint file at all.
int takePageHint(const QString& hintFile, bool* existed = nullptr);

} // namespace companion
