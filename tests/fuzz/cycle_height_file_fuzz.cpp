// The cycle height file reader ("CK_n.hh") over any text, and a folder of
// such files read into the settlement grids.
#include "monitoring/settlement_files.h"
#include "platform/core/encoding.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString text = platform::decodeText(fuzz_support::bytes(data, size)).text;
    const monitoring::CycleFile f = monitoring::ParseCycleFile(text);
    monitoring::TextToDate(f.dateText);
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("CK_1.hh"));
    monitoring::SettlementDocument doc;
    monitoring::ReadCycleFolder(doc, QFileInfo(path).absolutePath());
    return 0;
}
