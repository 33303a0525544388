// aStringList's loads: the input as a file, read by the reading rule, in each
// encoding a caller can force, and as a ".DXF" (strict UTF-8 first); then its
// lines by column, as the readers of both programs take them, the questions
// about faulty columns answered both ways.

#include "common/a_string_list.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Where a question was first asked: the line, the column and the accessor.
struct Place {
    int line = -1;
    int column = 0;
    int call = 0;
};

void read(aStringList& list, int line, int c, int call)
{
    switch (call) {
    case 0: list.GetString(line, c); break;
    case 1: list.GetString1(line, c); break;
    case 2: list.GetStringDC(line, c); break;
    case 3: list.GetDouble(line, c); break;
    case 4: list.GetDoubleDC(line, c); break;
    case 5: list.GetInteger(line, c); break;
    case 6: list.GetInteger64(line, c); break;
    default: list.GetIntegerDC(line, c); break;
    }
}

// Every accessor on every column of the first lines, the questions answered
// No; returns where the first question came up.
Place readColumns(aStringList& list, platform::ScriptedDialogs& dialogs)
{
    Place first;
    for (int line = 0; line < std::min(list.Count(), 64); ++line) {
        const int columns = list.NumberOfColumn(line);
        const int columnsDC = list.NumberOfColumnDC(line);
        for (int c = 0; c <= std::min(std::max(columns, columnsDC), 8); ++c) {
            for (int call = 0; call < 8; ++call) {
                read(list, line, c, call);
                if (!dialogs.asked().empty()) {
                    if (first.line < 0)
                        first = {line, c, call};
                    dialogs.clear();
                }
            }
        }
    }
    return first;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using platform::TextEncoding;
    const QString plain = fuzz_support::inputFile(data, size, QStringLiteral("input.txt"));
    const QString dxf = fuzz_support::inputFile(data, size, QStringLiteral("input.DXF"));
    for (int mode = 0; mode < 7; ++mode) {
        aStringList list;
        try {
            switch (mode) {
            case 0: list.LoadFromFile(plain); break;
            case 1: list.LoadFromFile(dxf); break;
            case 2: list.LoadFromFile(plain, TextEncoding::Utf8); break;
            case 3: list.LoadFromFile(plain, TextEncoding::Utf8Bom); break;
            case 4: list.LoadFromFile(plain, TextEncoding::Utf16LE); break;
            case 5: list.LoadFromFile(plain, TextEncoding::Utf16BE); break;
            default: list.LoadFromFile(plain, TextEncoding::Legacy); break;
            }
            if (mode == 0) {
                // Questions about missing columns and bad numbers answered No
                // (read on), then Yes (stop and show the file). Read again
                // with Yes, the lines give what they gave up to the first
                // question, which then ends the read: only that call is made
                // again.
                platform::ScriptedDialogs dialogs;
                const Place first = readColumns(list, dialogs);
                if (first.line >= 0) {
                    dialogs.queue(platform::DialogAnswer::Yes);
                    list.NumberOfColumn(first.line);
                    list.NumberOfColumnDC(first.line);
                    read(list, first.line, first.column, first.call);
                }
            }
        } catch (const platform::Failure&) {
            // a reader's own refusal, with its message
        }
    }
    return 0;
}
