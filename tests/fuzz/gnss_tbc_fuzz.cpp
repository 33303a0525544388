// The Trimble Business Center readers (baseline pages and network report).
#include "gnss_import_fuzz.h"

#include "gnss/import/reader_tbc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("report.htm"));
    gnss_fuzz::run(folder, [](gnss_import::TReaderContext& ctx, gnss_report::TGnssResults& r) {
        gnss_import::DocKLTBC(ctx, r);
        gnss_import::DocBSTBC(ctx, r);
    });
    return 0;
}
