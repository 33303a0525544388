// The cycle height file reader ("CK_n.hh") over any text, as a folder of one
// such file read into the settlement grids: its head gives the date, its
// benchmark lines go to the grid.
#include "monitoring/settlement_files.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("CK_1.hh"));
    monitoring::SettlementDocument doc;
    monitoring::ReadNotes notes;
    monitoring::ReadCycleFolder(doc, QFileInfo(path).absolutePath(), &notes);
    return 0;
}
