// The common-point table filled from a KML or KMZ's placemarks
// (ReadPlacemarkPoints, FillPlacemarks): any input fills the table or is
// refused with a message, never a crash or a hang. A table with named rows,
// with rows half filled and with room to grow meets every input.

#include "datum/grid_values.h"
#include "drawtools/kml_common_points.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool zip = size >= 2 && data[0] == 'P' && data[1] == 'K';
    const QString path = fuzz_support::inputFile(data, size, zip ? QStringLiteral("fuzz.kmz") : QStringLiteral("fuzz.kml"));
    try {
        const std::vector<drawtools::TPlacemarkPoint> points = drawtools::ReadPlacemarkPoints(path);
        datum::TPointTable grid;
        const char* names[] = {"M1", "m2", "", "M4"};
        for (int r = 0; r < 4; ++r) {
            grid.setCell(1, r + 2, QString::fromLatin1(names[r]));
            if (r % 2 == 0) {
                grid.setCell(2, r + 2, QStringLiteral("2323000"));
                grid.setCell(3, r + 2, QStringLiteral("585000"));
            }
        }
        drawtools::FillPlacemarks(grid, points);
    } catch (const platform::Failure&) {
        // refused with its message
    }
    return 0;
}
