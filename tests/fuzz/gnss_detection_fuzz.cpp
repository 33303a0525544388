// The package detection over one report of any content.
#include "gnss_import_fuzz.h"

#include "gnss/import/detection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("report.txt"));
    gnss_import::DetectReportPackage(folder);
    gnss_import::GetLoaiPMFile(folder + QStringLiteral("/report.txt"), QStringLiteral(".TXT"));
    return 0;
}
