// Fuzz target of the start-points file (.dau) reader: any bytes fill the
// start-point grid or fail with the file's message, never crash or hang.

#include "route/alignment/stake_settings.h"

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
    const QString path = dir.filePath(QStringLiteral("input.dau"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    platform::GridModel grid(4, 3);
    try {
        route_alignment::LoadStartPoints(grid, path);
    } catch (const platform::Failure&) {
    }
    return 0;
}
