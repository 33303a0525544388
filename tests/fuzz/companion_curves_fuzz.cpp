// The profile page's companion curve file (".AddC", read when the document
// had no curve line) over any bytes: curves read into the curve grid or
// passed over with their faults, never a crash or a hang.
#include "fuzz_support.h"
#include "profile_fuzz_support.h"

#include "profile/editor/file_lines.h"
#include "profile/editor/profile_files.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz_support::ensureApplication();
    const QString companion = fuzz_support::inputFile(data + 1, size - 1, QStringLiteral("route.AddC"));
    const QString document = companion.left(companion.size() - 5) + QStringLiteral(".dcf");
    try {
        auto d = profile_fuzz::newDocument();
        profile::ReadFaults faults;
        profile::detail::readCompanionCurves(*d, document, false, data[0] & 1, data[0] & 2, &faults);
    } catch (const platform::Failure&) {
    }
    return 0;
}
