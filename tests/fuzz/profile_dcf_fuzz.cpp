// The 3.22 height table ".dcf" reader, over a small profile of stakes K1..K3
// over any bytes; what was read is written again, which must not fail on
// anything the reader accepted.
#include "fuzz_support.h"

#include "profile/editor/profile_files.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dcf"));
    const QString again = path + QStringLiteral(".again.dcf");
    try {
        static const profile::ProfileDocument start; // only read: made once for the run
        auto d = profile::NewDocumentLike(start);
        for (int k = 1; k <= 3; ++k) {
            d->GridTracdoc.setCell(profile::kColTen, k, QStringLiteral("K%1").arg(k));
            d->GridTracdoc.setCell(profile::kColLt, k, QString::number(20 * k));
            profile::GetRowValues(*d, k);
        }
        profile::ReadFaults faults;
        if (profile::LoadFileDCF(*d, path, &faults))
            profile::SaveFileDCF(*d, again);
    } catch (const platform::Failure&) {
        // A read refused with its message is an answer, not a fault.
    }
    return 0;
}
