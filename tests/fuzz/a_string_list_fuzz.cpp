// aStringList's loads: the input as a file, read by the reading rule, in each
// encoding a caller can force, and as a ".DXF" (strict UTF-8 first); then its
// lines by column, as the readers of both programs take them, the questions
// about faulty columns answered both ways.

#include "common/a_string_list.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void readColumns(aStringList& list)
{
    for (int line = 0; line < std::min(list.Count(), 64); ++line) {
        const int columns = list.NumberOfColumn(line);
        const int columnsDC = list.NumberOfColumnDC(line);
        for (int c = 0; c <= std::min(std::max(columns, columnsDC), 8); ++c) {
            list.GetString(line, c);
            list.GetString1(line, c);
            list.GetStringDC(line, c);
            list.GetDouble(line, c);
            list.GetDoubleDC(line, c);
            list.GetInteger(line, c);
            list.GetInteger64(line, c);
            list.GetIntegerDC(line, c);
        }
    }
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
                // (read on), then Yes (stop and show the file).
                readColumns(list);
                platform::ScriptedDialogs dialogs;
                for (int i = 0; i < 4; ++i)
                    dialogs.queue(platform::DialogAnswer::Yes);
                readColumns(list);
            }
        } catch (const platform::Failure&) {
            // a reader's own refusal, with its message
        }
    }
    return 0;
}
