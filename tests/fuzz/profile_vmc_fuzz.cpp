// The ".vmc" conversion over any bytes: the three files are written beside
// the input (removed first, so no overwrite question is asked) and the
// ".ntd" is read back into a fresh document.
#include "fuzz_support.h"

#include "profile/editor/vmc_file.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.vmc"));
    for (const QString& t : profile::VmcTargets(path))
        QFile::remove(t);
    try {
        static const profile::ProfileDocument start; // only read: made once for the run
        auto d = profile::NewDocumentLike(start);
        profile::ReadFaults faults;
        profile::LoadFileVMC(*d, path, &faults);
    } catch (const platform::Failure&) {
        // A file refused with its message is an answer, not a fault.
    } catch (const platform::Abort&) {
    }
    return 0;
}
