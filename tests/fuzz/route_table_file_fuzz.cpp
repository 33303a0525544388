// Fuzz target of the table form's text files (.xyh, .tdd, .bdc): any bytes
// fill the grid or end with the reader's message; the curve elements of what
// was read are computed and written as the form's save writes them,
// without a crash.

#include "route/alignment/table_form_data.h"

#include "fuzz_support.h"
#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    for (const char* name : {"input.xyh", "input.tdd", "input.bdc"}) {
        const QString path = fuzz_support::inputFile(data, size, QString::fromLatin1(name));
        const int mode = name[6] == 'x' ? 1 : 2;
        platform::GridModel grid(mode == 1 ? 5 : 12, 25);
        try {
            route_alignment::LoadTableFile(grid, mode, path);
            if (mode == 2)
                route_alignment::ComputeCurveTable(grid, {});
            route_alignment::WriteTableFile(grid, mode, path + QStringLiteral(".bdc"), QStringLiteral("t"));
        } catch (const platform::Failure&) {
        } catch (const platform::Abort&) {
        }
    }
    return 0;
}
