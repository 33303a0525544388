// Fuzz target of the stake table (.tdt) loader of the coordinate page's
// result grid: any bytes load without a crash or a hang.

#include "route/alignment/centerline_run.h"

#include "platform/core/errors.h"
#include "platform/grid/grid_model.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir& dir = fuzz_support::runFolder();
    const QString path = dir.filePath(QStringLiteral("input.tdt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    platform::GridModel grid(9, 2);
    try {
        route_alignment::LoadStakeTableIntoGrid(grid, path);
    } catch (const platform::Failure&) {
    }
    return 0;
}
