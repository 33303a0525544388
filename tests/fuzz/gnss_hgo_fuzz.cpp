// The Hi-Target readers: the input as the text and as the HTML form of
// every report of a folder (one file under both names).
#include "gnss_import_fuzz.h"

#include "gnss/import/reader_hgo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("report.htm"), {QStringLiteral("report.TXT")});
    gnss_fuzz::run(folder, [](gnss_import::TReaderContext& ctx, gnss_report::TGnssResults& r) {
        gnss_import::DocKLHGO(ctx, r);
        gnss_import::DocKLHGO_B3T(ctx, r);
        gnss_import::DocBSHGO(ctx, r);
        gnss_import::DocBS3DHGO(ctx, r);
    });
    return 0;
}
