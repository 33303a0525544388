// "Googlegmaps.ini", the map's default centre.

#include "tests/fuzz/fuzz_support.h"
#include "webmap/map_files.h"

#include <cmath>
#include <cstdlib>

// libFuzzer calls this once before the first input, so the set-up is not repeated for each one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("Googlegmaps.ini"));
    webmap::TMapOptions o;
    // The check that follows negates the in-range tests, so a NaN latitude or longitude aborts
    // too, as 24.1 or 101.9 would.
    webmap::LoadIniCf(path, o);
    // the centre always lands on the country
    if (!(o.DefaultLatitude >= 8 && o.DefaultLatitude <= 24) || !(o.DefaultLongitude >= 102 && o.DefaultLongitude <= 110))
        std::abort();
    return 0;
}
