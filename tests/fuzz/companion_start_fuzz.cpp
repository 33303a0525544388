// What Vostel is given at start: the page hint file beside the drawing, and
// the command line (the input's text) cut into words by the companion's own
// reader and by the programs' shared one.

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

    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList words;
    for (int at = 0, guard = 0; at < line.size() && guard <= line.size(); ++guard) {
        QString token;
        const int next = companion::GetParamStr(line, at, &token);
        if (next <= at)
            break;
        words << token;
        at = next;
    }
    for (int at = 0, guard = 0; at < line.size() && guard <= line.size(); ++guard) {
        const int next = platform::nextCommandLineWord(line, at, nullptr);
        if (next <= at)
            break;
        at = next;
    }
    companion::drawingFromArguments(words, [](const QString& path) { return path.size() % 2 == 0; });
    companion::pageHintFilePath(line);
    return 0;
}
