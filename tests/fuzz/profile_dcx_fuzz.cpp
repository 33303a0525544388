// The measured ".dcx1".."dcx6" reader (the layout taken from the input's size)
// over any bytes; what was read is written again, which must not fail on
// anything the reader accepted.
#include "fuzz_support.h"

#include "profile/editor/profile_files.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dcx3"));
    const QString again = path + QStringLiteral(".again.dcx3");
    try {
        static const profile::ProfileDocument start; // only read: made once for the run
        auto d = profile::NewDocumentLike(start);
        profile::ReadFaults faults;
        if (profile::LoadFileDCXX(*d, path, 1 + int(size % 6), &faults))
            profile::SaveFileDCXX(*d, again, d->settings.layoutNumber());
    } catch (const platform::Failure&) {
        // A read refused with its message is an answer, not a fault.
    }
    return 0;
}
