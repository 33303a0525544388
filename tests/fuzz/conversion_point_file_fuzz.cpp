// Fuzz target of the conversion page's point-file readers: any bytes, under
// any of the page's extensions, are read or refused with a message, never a
// crash or a hang. The first byte chooses the extension. The point files are
// also converted in one pass, in blocks of three lines, to a result file.

#include "datum/point_files.h"

#include "datum/grid_values.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void layOut(platform::GridModel& g)
{
    QStringList h{"TT", datum::kHeaderName};
    h << datum::kindHeaders(datum::kKindXY, datum::kSourcePacked) << datum::kHeaderName
      << datum::kindHeaders(datum::kKindXY, datum::kSourcePacked) << datum::kHeaderNote;
    g.setRowCells(1, h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir& dir = fuzz_support::runFolder();
    static const char* const extensions[] = {".dtl", ".xyh", ".blh", ".tdt", ".sl", ".xyt", ".rpt"};
    const int kind = size > 0 ? data[0] % 7 : 0;
    const QString path = dir.filePath(QStringLiteral("input") + QLatin1String(extensions[kind]));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        if (size > 1)
            f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    platform::GridModel points(10, 5), common(10, 5);
    layOut(points);
    layOut(common);
    try {
        if (kind <= 3) {
            // The page reads a file into its grid, or converts it in one
            // pass without it: the grid read goes before the pass.
            QStringList header;
            {
                platform::GridModel read(10, 5);
                layOut(read);
                datum::LoadFileToado(read, path);
                header = read.rowCells(1);
            }
            datum::ConvertPointFile(path, dir.filePath(QStringLiteral("result.txt")), header, {0, 1, 2, 3, 4},
                                    [](datum::TCellTable& t, datum::TCellMarks&, datum::TRunState&) {
                                        t.setCell(6, t.rowCount() - 1, QStringLiteral("kq"));
                                        return datum::RunResult::Completed;
                                    }, 3);
        }
        else if (kind == 4)
            datum::Opentext(common, points, path);
        else
            datum::OpenDiemtrung(common, path);
    } catch (const platform::Failure&) {
    }
    return 0;
}
