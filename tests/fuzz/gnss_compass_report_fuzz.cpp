// The COMPASS network adjustment report reader.
#include "gnss_import_fuzz.h"

#include "gnss/import/reader_compass_report.h"

// Writes each input over report.htm in one reused folder, then reads it with FileName left empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("report.htm"));
    gnss_fuzz::run(folder, gnss_import::DocBSCOPM);
    return 0;
}
