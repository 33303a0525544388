// The coordinate page's NOVA section reader over any bytes.
#include "fuzz_support.h"

#include "coordinates/section_files.h"
#include "platform/core/errors.h"

// Only a platform::Failure counts as a refused read; any other exception escapes and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.ntd"));
    try {
        // Declared before the page built on them, the grids outlive it even when the load throws.
        platform::GridModel stakes(9, 30), left(4, 20), right(4, 20);
        coordinates::TStakeGrids page(stakes, left, right);
        page.NewTDO();
        coordinates::LoadFileNTD(page, path);
    } catch (const platform::Failure&) {
    }
    return 0;
}
