// The profile page's start points file (".dau": two lines of X, a tab, Y)
// over any bytes: read, or false when short; never a crash.
#include "fuzz_support.h"

#include "profile/editor/profile_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("route.dau"));
    profile::StartPoints points;
    profile::ReadStartPoints(path, &points);
    return 0;
}
