// The CHC Geomatics Office reader (the input as both of its reports).
#include "gnss_import_fuzz.h"

#include "gnss/import/reader_chc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("report.htm"));
    gnss_fuzz::run(folder, gnss_import::DocCHCGeo);
    return 0;
}
