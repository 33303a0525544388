// Whether one file is a GNSS package's report (what may be deleted as one),
// over any bytes: every line tried against each package's heading.
#include "gnss/import/detection.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gnss_import::IsPackageReport(fuzz_support::inputFile(data, size, QStringLiteral("report.txt")));
    return 0;
}
