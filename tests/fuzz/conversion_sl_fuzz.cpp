// The plane transform's point file (".sl", what "Mở" of the points to convert
// reads) over any bytes: the points read into the page's grid, which is then
// saved as the job file again, as the page's save does.
#include "datum/grid_values.h"
#include "datum/point_files.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("points.sl"));
    QStringList h{QStringLiteral("TT"), datum::kHeaderName};
    h << datum::kindHeaders(datum::kKindXY, datum::kSourcePacked) << datum::kHeaderName
      << datum::kindHeaders(datum::kKindXY, datum::kSourcePacked) << datum::kHeaderNote;
    platform::GridModel points(10, int(h.size())), common(5, int(h.size()));
    points.setRowCells(1, h);
    common.setRowCells(1, h);
    try {
        datum::OpentextNew(points, path);
        datum::SavedataF(common, points, fuzz_support::runFolder().filePath(QStringLiteral("again.sl")));
    } catch (const platform::Failure&) {
        // a file refused with its message
    }
    return 0;
}
