// The cycle coordinate file reader ("CK_n.OXY") over any bytes, as a folder
// of one file read into the displacement table.
#include "monitoring/displacement.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("CK_1.OXY"));
    monitoring::DisplacementDocument doc;
    monitoring::ReadOxyFolder(doc, QFileInfo(path).absolutePath());
    return 0;
}
