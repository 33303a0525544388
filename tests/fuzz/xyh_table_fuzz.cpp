// The coordinate table of the report from coordinates (what the window's
// LoadFile opens) over any bytes: the point and baseline grids filled and the
// triangles built from them, or the file refused with its reason; never a
// crash or a hang.
#include "fuzz_support.h"

#include "gnss/report/xyh_table.h"
#include "gnss/report/xyh_triangles.h"

#include "platform/core/errors.h"
#include "platform/grid/grid_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("table.xyh"));
    platform::GridModel points(5, 2), baselines(4, 2);
    try {
        if (gnss_report::LoadXyhTableFile(path, points, baselines))
            gnss_report::BuildTriangleNetwork(points, baselines);
    } catch (const platform::Failure&) {
    }
    return 0;
}
