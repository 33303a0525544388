// The SoftDesk station-offset listing reader over any bytes, the stakes
// named by order or by description after the input's size.
#include "fuzz_support.h"

#include "profile/editor/foreign_files.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.prn"));
    try {
        static const profile::ProfileDocument start; // only read: made once for the run
        auto d = profile::NewDocumentLike(start);
        profile::LuachonTDValues().byOrder = size % 2;
        profile::ReadFaults faults;
        profile::LoadFileSoftOS(*d, path, &faults);
    } catch (const platform::Failure&) {
        // A read refused with its message is an answer, not a fault.
    }
    return 0;
}
