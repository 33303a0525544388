// A KMZ (or KML, GPX) opened on the map page (OpenKML): the package read with
// its network links followed and every feature put on the map. Any input is
// shown or refused with a message, never a crash or a hang.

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
    const bool zip = size >= 2 && data[0] == 'P' && data[1] == 'K';
    const bool gpx = !zip && fuzz_support::bytes(data, size).contains("topografix");
    const QString path = fuzz_support::inputFile(data, size, zip ? QStringLiteral("fuzz.kmz")
                                                             : gpx ? QStringLiteral("fuzz.gpx")
                                                                   : QStringLiteral("fuzz.kml"));
    webmap::FakeWebMap map;
    webmap::TFrameGoogleMaps f{map};
    QString message;
    f.OpenKML(path, true, &message);
    return 0;
}
