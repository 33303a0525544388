// The conversion page's point workbooks over any bytes: the first sheet into
// the point grid ("Mở" of a job), and the first two sheets into the common
// points and the points to convert (the common-point job); what was read is
// written as a workbook again, as the page's save does.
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
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("points.xls"));
    const QString again = fuzz_support::runFolder().filePath(QStringLiteral("again.xls"));
    try {
        platform::GridModel points(10, 10);
        datum::OpenXLS(points, path);
        datum::SaveXLS(points, again);
    } catch (const platform::Failure&) {
        // a workbook refused with its message
    }
    try {
        platform::GridModel common(5, 10), points(10, 10);
        datum::OpenXLSf(common, points, path);
        datum::SaveXLSf(common, points, again);
    } catch (const platform::Failure&) {
    }
    return 0;
}
