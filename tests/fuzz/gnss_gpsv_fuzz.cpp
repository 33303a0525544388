// The GPSurvey baseline reader (its network report).
#include "gnss_import_fuzz.h"

#include "gnss/import/reader_gpsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("report.txt"));
    gnss_fuzz::run(folder, gnss_import::DocKLGPSV, folder + QStringLiteral("/report.txt"));
    return 0;
}
