// The 3.22 profile table ".dpf" reader (no height table beside it)
// over any bytes; what was read is written again, which must not fail on
// anything the reader accepted. Written in memory: the bytes the save would
// put down (its temporary file and rename are the platform's, not the
// writer's).
#include "fuzz_support.h"
#include "profile_fuzz_support.h"

#include "profile/editor/profile_files.h"

#include "platform/core/encoding.h"
#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dpf"));
    try {
        auto d = profile_fuzz::newDocument();
        profile::ReadFaults faults;
        if (profile::LoadFileTDTNDCF_OLD(*d, path, &faults))
            platform::encodeForWrite(profile::DPFFileLines(*d).Text(), d->encoding);
    } catch (const platform::Failure&) {
        // A read refused with its message is an answer, not a fault.
    }
    return 0;
}
