// The stake name file reader over any bytes, into a document of a few
// stakes (one row of them unnamed).
#include "fuzz_support.h"

#include "profile/editor/stake_names.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString ten = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.ten"));
    try {
        profile::ProfileDocument d;
        for (int k = 1; k <= 4; ++k) {
            d.GridTracdoc.setCell(profile::kColTen, k, k == 3 ? QString() : QStringLiteral("K%1").arg(k));
            d.GridTracdoc.setCell(profile::kColLt, k, QString::number(20 * k));
            profile::GetRowValues(d, k);
        }
        profile::ReadStakeNames(d, ten);
    } catch (const platform::Failure&) {
        // A read refused with its message is an answer, not a fault.
    }
    return 0;
}
