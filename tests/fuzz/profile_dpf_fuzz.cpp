// The 3.22 profile table ".dpf" reader (no height table beside it)
// over any bytes; what was read is written again, which must not fail on
// anything the reader accepted.
#include "fuzz_support.h"
#include "profile_fuzz_support.h"

#include "profile/editor/profile_files.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dpf"));
    try {
        auto d = profile_fuzz::newDocument();
        profile::ReadFaults faults;
        if (profile::LoadFileTDTNDCF_OLD(*d, path, &faults))
            profile::SaveFileDPF(*d, path + QStringLiteral(".again.dpf"));
    } catch (const platform::Failure&) {
        // A read refused with its message is an answer, not a fault.
    }
    return 0;
}
