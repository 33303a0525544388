// Fuzz target of the conversion page's point-file readers: any bytes, under
// any of the page's extensions, are read or refused with a message, never a
// crash or a hang. The first byte chooses the extension. The point files are
// also converted in one pass, in blocks of three lines, to a result file,
// and laid out in one pass into the very cells the grid takes.

#include "datum/point_files.h"

#include "datum/grid_values.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
            QByteArray gridCells;
            int gridLines = -1;
            {
                platform::GridModel read(10, 5);
                layOut(read);
                gridLines = datum::LoadFileToado(read, path).lines;
                header = read.rowCells(1);
                datum::SaveResultFile(read, dir.filePath(QStringLiteral("grid.txt")), gridLines, {0, 1, 2, 3, 4, 5});
                QFile f(dir.filePath(QStringLiteral("grid.txt")));
                if (f.open(QIODevice::ReadOnly))
                    gridCells = f.readAll();
            }
            datum::ConvertPointFile(path, dir.filePath(QStringLiteral("result.txt")), header, {0, 1, 2, 3, 4},
                                    [](datum::TCellTable& t, datum::TCellMarks&, datum::TRunState&) {
                                        t.setCell(6, t.rowCount() - 1, QStringLiteral("kq"));
                                        return datum::RunResult::Completed;
                                    }, 3);
            // Laid out without the grid, the lines are the grid's cells.
            const QString cells = dir.filePath(QStringLiteral("cells.txt"));
            QFile::remove(cells);
            const datum::TPointFileRun run = datum::ConvertPointFile(
                path, cells, header, {0, 1, 2, 3, 4, 5},
                [](datum::TCellTable&, datum::TCellMarks&, datum::TRunState&) { return datum::RunResult::Completed; }, 2);
            if (run.result == datum::RunResult::Completed) {
                QFile f(cells);
                if (run.lines != gridLines || !f.open(QIODevice::ReadOnly) || f.readAll() != gridCells)
                    std::abort();
            }
        }
        else if (kind == 4)
            datum::Opentext(common, points, path);
        else
            datum::OpenDiemtrung(common, path);
    } catch (const platform::Failure&) {
    }
    return 0;
}
