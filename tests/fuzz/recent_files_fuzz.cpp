// The drawing engine's recent-file list ("recent.txt") over any bytes: read
// with its limit, a name added and the oldest one read removed, each saved
// again; the list never holds more than its limit nor a name twice, and the
// name added last comes first.
#include "platform/cad/recent_files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("recent.txt"));
    platform::cad::RecentFiles recent(path, 10);
    const QStringList read = recent.files();
    if (read.size() > 10 || QStringList(read).removeDuplicates() != 0)
        __builtin_trap();
    recent.RecentGetFileName(0);
    const QString added = QStringLiteral("/home/ks/Bản vẽ/tuyến 1.dxf");
    recent.RecentAdd(added);
    // the oldest name read goes, unless it is the one just added
    if (!read.isEmpty() && read.back() != added)
        recent.remove(read.back());
    if (recent.files().size() > 10 || recent.RecentGetFileName(0) != added)
        __builtin_trap();
    return 0;
}
