// The GPSurvey readers: the network report and the project files beside it,
// each the same input (one file under every name).
#include "gnss_import_fuzz.h"

#include "gnss/import/reader_gpsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("report.txt"),
                                                 {QStringLiteral("OBSERVS.LOG"), QStringLiteral("SCRATCH.FIL"),
                                                  QStringLiteral("COORDS.LOG"), QStringLiteral("COVAR.LOG")});
    gnss_fuzz::run(
        folder,
        [](gnss_import::TReaderContext& ctx, gnss_report::TGnssResults& r) {
            gnss_import::DocKLGPSV(ctx, r);
            gnss_import::DocB3GPSV(ctx, r);
            gnss_import::DocB45GPSV(ctx, r);
            gnss_import::DocB6GPSV(ctx, r);
            gnss_import::DocB7GPSV(ctx, r);
        },
        folder + QStringLiteral("/report.txt"));
    return 0;
}
