// The coordinate page's older stake tables over any bytes: the same input as
// a ".dpf" stake table, a ".dcf" of cross sections beside it and an ".ope".
#include "fuzz_support.h"

#include "coordinates/section_files.h"
#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString dpf = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dpf"));
    fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dcf"));
    const QString ope = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.ope"));
    for (const QString& path : {dpf, ope}) {
        try {
            // One data row to start: the reader grows the grids to the file.
            platform::GridModel stakes(9, 2), left(4, 2), right(4, 2);
            coordinates::TStakeGrids page(stakes, left, right,
                                          path == ope ? coordinates::ProjectKind::TwoSideStakes
                                                      : coordinates::ProjectKind::SectionStakes);
            page.NewTDO();
            coordinates::LoadStakeFile(page, path);
        } catch (const platform::Failure&) {
        }
    }
    return 0;
}
