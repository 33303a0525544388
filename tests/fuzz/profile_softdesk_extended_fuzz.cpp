// The extended SoftDesk pair reader over any bytes: the first half is the
// profile ".dpf", the rest the listing ".prn". Nothing answers the order
// question, so unsorted stakes are read as they stand; the pair is written
// again from what was read.
#include "fuzz_support.h"
#include "profile_fuzz_support.h"

#include "profile/editor/foreign_files.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const size_t half = size / 2;
    const QString dpf = fuzz_support::inputFile(data, half, QStringLiteral("fuzz.dpf"));
    const QString prn = fuzz_support::inputFile(data + half, size - half, QStringLiteral("fuzz.prn"));
    try {
        auto d = profile_fuzz::newDocument();
        profile::ReadFaults faults;
        if (profile::LoadFileSDMR(*d, dpf, prn, &faults))
            profile::SaveToFileSDMR(*d, dpf + QStringLiteral(".again.dpf"), prn + QStringLiteral(".again.prn"));
    } catch (const platform::Failure&) {
        // A read refused with its message is an answer, not a fault.
    }
    return 0;
}
