// The web map page's marker list: ten ";"-ended fields a line, put on the map.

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
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("DefaultMarkers.csv"));
    webmap::FakeWebMap map;
    webmap::TFrameGoogleMaps f{map};
    platform::GridModel list(3, 1);
    f.LoadCSVMarkers(path, &list);
    return 0;
}
