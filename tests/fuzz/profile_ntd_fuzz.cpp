// The NOVA ".ntd" reader over any bytes; what was read is written again as
// version 3.2 or 3.5 after the input's size.
#include "fuzz_support.h"

#include "profile/editor/nova_files.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.ntd"));
    try {
        static const profile::ProfileDocument start; // only read: made once for the run
        auto d = profile::NewDocumentLike(start);
        profile::ReadFaults faults;
        if (profile::LoadFileNTD(*d, path, &faults))
            profile::SaveToFileNTD(*d, path + QStringLiteral(".again"), 1 + int(size % 2));
    } catch (const platform::Failure&) {
        // A read refused with its message is an answer, not a fault.
    }
    return 0;
}
