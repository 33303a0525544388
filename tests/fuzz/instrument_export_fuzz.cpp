// The point file the instrument exports read: any input gives whole records
// without undefined arithmetic on its numbers.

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
    using namespace coordinates::field;
    platform::ScriptedDialogs dialogs;
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("input.xyz"));
    ExportOptions o;
    try {
        for (int kind = 0; kind < 3; ++kind) {
            ExportRandom random(7);
            // Every record is one line. The records are taken as they are
            // made, as the writers take them, and none is kept.
            const ExportRecord record = [](const QString& line) {
                if (line.contains(QLatin1Char('\n')))
                    __builtin_trap();
            };
            kind == 0 ? BuildRaw(path, o, random, record) : kind == 1 ? BuildSDR(path, o, random, record) : BuildGSI(path, o, random, record);
        }
    } catch (const platform::Failure&) {
    }
    return 0;
}
