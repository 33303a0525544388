// The levelling table readers over any bytes, detail and general; what was
// read is written again as a fixed-width table.
#include "fuzz_support.h"

#include "profile/editor/levelling.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.prn"));
    for (bool detail : {true, false}) {
        platform::GridModel g(detail ? 7 : 8, 2);
        try {
            detail ? profile::LoadFileDCCT(g, path) : profile::LoadFileDCTQ(g, path);
            detail ? profile::SaveFileDCCT(g, path + QStringLiteral(".again"))
                   : profile::SaveFileDCTQ(g, path + QStringLiteral(".again"));
        } catch (const platform::Failure&) {
            // A table refused with its message is an answer, not a fault.
        }
    }
    return 0;
}
