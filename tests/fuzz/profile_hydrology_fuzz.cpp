// The hydrology table ".tv" over any bytes: read into the grid, the marks of
// its rows computed (a faulty cell is an answer) and the table written again.
#include "fuzz_support.h"

#include "profile/drawing/hydrology.h"
#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    profile_drawing::HydrologyTable t;
    std::vector<int> widths;
    if (!profile_drawing::readHydrologyBytes(fuzz_support::bytes(data, size), t.GridTV, &widths))
        return 0;
    try {
        profile_drawing::WaterMarks(t.GridTV, 1000, 5000, 1000, 100, -1e9, 1e9, 0);
    } catch (const platform::Failure&) {
    }
    platform::GridModel again(7, 2);
    profile_drawing::readHydrologyBytes(profile_drawing::hydrologyFileBytes(t.GridTV, widths), again);
    return 0;
}
