// The COMPASS SOLUTION readers (full and check run) on one report file.
#include "gnss_import_fuzz.h"

#include "gnss/import/reader_comps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("solution.htm"));
    gnss_fuzz::run(
        folder,
        [](gnss_import::TReaderContext& ctx, gnss_report::TGnssResults& r) {
            gnss_import::DocCOMPS(ctx, r);
            gnss_report::TGnssResults check;
            gnss_import::DocKLCOMPS(ctx, check);
        },
        folder + QStringLiteral("/solution.htm"));
    return 0;
}
