// The sdr field-file reader of the coordinate page: any input converts or
// stops with a message; the rows it gives are whole lines of text.

#include "coordinates/field/field_files.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::ScriptedDialogs dialogs;
    try {
        const coordinates::field::Conversion c =
            coordinates::field::ConvertSDR33(fuzz_support::inputFile(data, size, QStringLiteral("input.sdr")));
        for (const QString& row : c.rows)
            if (row.contains(QLatin1Char('\n')))
                __builtin_trap();
    } catch (const platform::Failure&) {
    } catch (const platform::Abort&) {
    }
    return 0;
}
