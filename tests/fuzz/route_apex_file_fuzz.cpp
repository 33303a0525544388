// Fuzz target of the apex-file reader of the drawn centreline (.tdd): any
// bytes give an apex table with its curves, or the reader's message.

#include "route/alignment/apex_file.h"

#include "fuzz_support.h"
#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("input.tdd"));
    route_alignment::RouteApexTable table;
    try {
        route_alignment::ReadApexFile(path, table);
    } catch (const platform::Failure&) {
    } catch (const platform::Abort&) {
    }
    return 0;
}
