// The Trimble Total Control reader (postprocessing, 2D and 3D reports).
#include "gnss_import_fuzz.h"

#include "gnss/import/reader_ttc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("report.htm"));
    gnss_fuzz::run(folder, gnss_import::DocKLBSTTC);
    return 0;
}
