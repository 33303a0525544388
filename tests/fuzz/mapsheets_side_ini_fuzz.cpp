// The map sheets' side settings file (the drawing's ".ini", section "KHUNG")
// over any bytes: four selections read or -1, never a crash or a hang.
#include "fuzz_support.h"

#include "mapsheets/sheets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("drawing.ini"));
    mapsheets::SideSelections sel;
    mapsheets::LoadIniF(path, sel);
    return 0;
}
