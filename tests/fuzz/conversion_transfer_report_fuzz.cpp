// Fuzz target of the reader of the outside transfer program's report: any
// text is read into a report (complete or not), into the point grid and
// into the common-point grid,
// never a crash or a hang.

#include "datum/transfer_bridge.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const datum::TTransferReport report = datum::parseTransferReport(text);
    platform::GridModel grid(10, 5);
    QStringList h{"TT", datum::kHeaderName};
    h << datum::kindHeaders(datum::kKindXY, datum::kSourcePacked) << datum::kHeaderName
      << datum::kindHeaders(datum::kKindXY, datum::kSourcePacked) << datum::kHeaderNote;
    grid.setRowCells(1, h);
    if (datum::TinhchuyenHN72toVN2000(grid, report) > 0 && !report.complete)
        __builtin_trap();
    // The same text as the report on the common-point export.
    platform::GridModel common(10, 5);
    common.setRowCells(1, h);
    datum::OpenGeoTooldao(common, grid, text);
    return 0;
}
