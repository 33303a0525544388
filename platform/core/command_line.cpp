/*
 * Splits a command line one word per call; passing the returned position back in reads the next
 * word.
 */
#include "command_line.h"

namespace platform {

int nextCommandLineWord(const QString& line, int position, QString* token)
{
    int i = position;
    const int n = int(line.size());
    for (;;) {
        while (i < n && line.at(i).unicode() >= 1 && line.at(i).unicode() <= 32)
            ++i;
        if (i + 1 < n && line.at(i) == QLatin1Char('"') && line.at(i + 1) == QLatin1Char('"'))
            i += 2;
        else
            break;
    }
    QString t;
    // Quotes may open in mid-word: `a" b"c` gives `a bc`. An unclosed quote runs to the end of the
    // line, and a NUL outside quotes ends the word.
    while (i < n && line.at(i).unicode() > 32) {
        if (line.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n && line.at(i) != QLatin1Char('"'))
                t += line.at(i++);
            if (i < n)
                ++i;
        } else {
            t += line.at(i++);
        }
    }
    if (token)
        *token = t;
    return i;
}

} // namespace platform
