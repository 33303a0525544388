// The alignment report reader over any bytes, renaming the stakes of a small
// profile and filling its curve grid; the vertex file is written beside it.
#include "fuzz_support.h"

#include "profile/editor/foreign_files.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.rpt"));
    try {
        static const profile::ProfileDocument start; // only read: made once for the run
        auto d = profile::NewDocumentLike(start);
        for (int k = 1; k <= 4; ++k) {
            d->GridTracdoc.setCell(profile::kColTen, k, QStringLiteral("K%1").arg(k));
            d->GridTracdoc.setCell(profile::kColLt, k, QString::number(50 * k));
            profile::GetRowValues(*d, k);
        }
        profile::ConfirmDTSSDK(profile::TDTSSDKValues{});
        profile::GetYtcSD(*d, path, int(size % 2));
    } catch (const platform::Failure&) {
        // A report refused with its message is an answer, not a fault.
    }
    return 0;
}
