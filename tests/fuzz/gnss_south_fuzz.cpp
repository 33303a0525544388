// The South GPSPro reader (its one text report).
#include "gnss_import_fuzz.h"

#include "gnss/import/reader_south.h"

// Feeds one text report to two readers in turn, sharing a context but not their results.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("report.txt"));
    gnss_fuzz::run(
        folder,
        [](gnss_import::TReaderContext& ctx, gnss_report::TGnssResults& r) {
            gnss_import::DocBSGPSSOUTH(ctx, r);
            // Keeps the first reader's results out of the second, which runs only if the first did
            // not throw.
            gnss_report::TGnssResults check;
            gnss_import::DocKLGPSSOUTH(ctx, check);
        },
        folder + QStringLiteral("/report.txt"));
    return 0;
}
