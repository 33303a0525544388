// The profile page's workbook reader over any bytes, as a height workbook or
// a measured one (taken from the input's size); what was read is written
// again as the page's own file, which must not fail on anything accepted.
#include "fuzz_support.h"

#include "profile/editor/profile_files.h"
#include "profile/editor/profile_workbooks.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.xls"));
    try {
        static const profile::ProfileDocument start; // only read: made once for the run
        auto d = profile::NewDocumentLike(start);
        profile::ReadFaults faults;
        const int kind = 1 + int(size % 2);
        if (profile::LoadFileXLS(*d, path, kind, &faults)) {
            if (kind == 1)
                profile::SaveFileTDTN(*d, path + QStringLiteral(".again.dcfx"));
            else
                profile::SaveFileDCXX(*d, path + QStringLiteral(".again.dcx"), d->settings.layoutNumber());
        }
    } catch (const platform::Failure&) {
        // A workbook refused with its message is an answer, not a fault.
    }
    return 0;
}
