// The COMPASS baseline-file reader (".isb" files).
#include "gnss_import_fuzz.h"

#include "gnss/import/reader_compass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three levels down, so the reader's climb to parent folders stays
    // inside the run's own folder.
    const QString folder = gnss_fuzz::folderWith(data, size, QStringLiteral("p/q/r/base0001.isb"));
    gnss_fuzz::run(folder + QStringLiteral("/p/q/r"), gnss_import::DocKLCOPM);
    return 0;
}
