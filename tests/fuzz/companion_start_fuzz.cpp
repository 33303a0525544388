// What Vostel is given at start: the page hint file beside the drawing, and
// the command line (the input's text) cut into words by the companion's own
// reader and by the programs' shared one, the words taken as its arguments.

#include "companion/start_args.h"
#include "platform/core/command_line.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    companion::takePageHint(fuzz_support::inputFile(data, size, QStringLiteral("drawing.64")));

    QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int at = 0, guard = 0; at < line.size() && guard <= line.size(); ++guard) {
        const int next = platform::nextCommandLineWord(line, at, nullptr);
        if (next <= at)
            break;
        at = next;
    }
    companion::pageHintFilePath(line);
    // The words as the program's arguments: a command line holds a few
    // thousand at most, so the words past them are joined by blanks into the
    // last argument, which gives the path all of them give, at the cost of
    // the line and not of a string a word. The line goes once they are cut.
    constexpr int kArguments = 4096;
    QStringList words;
    QString token;
    for (int at = 0, guard = 0; at < line.size() && guard <= line.size(); ++guard) {
        const int next = companion::GetParamStr(line, at, &token);
        if (next <= at)
            break;
        if (words.size() < kArguments)
            words << token;
        else
            words.back() += QLatin1Char(' ') + token;
        at = next;
    }
    line = QString();
    companion::drawingFromArguments(words, [](const QString& path) { return path.size() % 2 == 0; });
    return 0;
}
