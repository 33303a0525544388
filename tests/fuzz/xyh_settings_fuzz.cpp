// The settings side file of the report from coordinates (what the window's
// LoadIniFile reads, section "XYHto7Bang") over any bytes: each setting read
// or its fallback kept, never a crash.
#include "fuzz_support.h"

#include "gnss/report/xyh_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("table.ini"));
    gnss_report::TXyhSettings s;
    gnss_report::LoadXyhSettingsFile(path, s);
    return 0;
}
