// The national control point list (the archive's member "WGS84.BL") and the
// finder's search of it with each of its own names and lines.

#include "tests/fuzz/fuzz_support.h"
#include "webmap/control_points.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz_support::bytes(data, size);
    const auto points = webmap::ParseControlPoints(bytes);
    int asked = 0;
    for (const auto& p : points) {
        if (++asked > 32)
            break;
        webmap::FindControlPoint(points, p.Ten);
    }
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n').mid(0, 16))
        webmap::FindControlPoint(points, line);
    return 0;
}
