// The control-point archive ("Geodata/WGS84.dat") over any bytes, opened as
// the map page's finder opens it: without a password and with the test's
// one. A damaged archive, a wrong password or a member past its limit give
// an empty list with the reason, never a crash.
#include "tests/fuzz/fuzz_support.h"
#include "webmap/control_points.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("WGS84.dat"));
    for (const QByteArray& password : {QByteArray(), QByteArray("fuzz")}) {
        QString error;
        const auto points = webmap::ExtractPointArchive(path, password, &error);
        if (!points.empty() && !error.isEmpty())
            __builtin_trap();  // a list read and refused at once
        if (!points.empty())
            webmap::FindControlPoint(points, points.back().Ten);
    }
    return 0;
}
