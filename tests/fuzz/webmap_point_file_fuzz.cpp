// The web map page's point text file and its settings file, read into the
// coordinate grid and the page's choices (the same bytes serve as both).

#include "tests/fuzz/fuzz_support.h"
#include "webmap/frame_google_maps.h"
#include "webmap/map_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("points.txt"));
    fuzz_support::inputFile(data, size, QStringLiteral("points.ini"));
    webmap::FakeWebMap map;
    webmap::TFrameGoogleMaps f{map};
    f.Open(path);
    f.GridNhapTF.setCurrentCell(2, 1);
    f.NhapToado();
    return 0;
}
