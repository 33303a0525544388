// Fuzz target of the conversion page's point-file readers: any bytes, under
// any of the page's extensions, are read or refused with a message, never a
// crash or a hang. The first byte chooses the extension. The point files are
// also converted in one pass, in blocks of three lines, to a result file,
// laid out in one pass into the very cells the grid takes, and converted by
// the page's engine (plane to latitude and longitude, or latitude and
// longitude in degrees to the plane, by the first byte) into the very rows
// and marks the engine gives on the grid.

#include "datum/point_files.h"

#include "datum/case_code.h"
#include "datum/engines.h"
#include "datum/grid_values.h"
#include "datum/job.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void layOut(platform::GridModel& g, bool angles = false)
{
    QStringList h{"TT", datum::kHeaderName};
    h << datum::kindHeaders(angles ? datum::kKindBL : datum::kKindXY, datum::kSourceDegrees) << datum::kHeaderName
      << datum::kindHeaders(angles ? datum::kKindXY : datum::kKindBL, datum::kSourcePacked) << datum::kHeaderNote;
    g.setRowCells(1, h);
}

// VN2000 plane (3 degree zone on 105 45') to WGS-84 latitude and longitude,
// or WGS-84 latitude and longitude in degrees to that plane.
datum::TEngineContext context(bool angles)
{
    datum::TConversionControls c;
    c.IDChuyen = datum::kJobOtherDatum;
    c.CBoxHeTDCu = angles ? datum::kSystemWGS84 : datum::kSystemVN2000;
    c.CBoxHeTDMoi = angles ? datum::kSystemVN2000 : datum::kSystemWGS84;
    c.CBoxKieuTDcu = angles ? datum::kKindBL : datum::kKindXY;
    c.CBoxKieuTDmoi = angles ? datum::kKindXY : datum::kKindBL;
    c.RGroupMuichieuCu = c.RGroupMuichieuMoi = 0;
    c.EKTPhutCu = c.EKTPhutMoi = QStringLiteral("45");
    c.CBoxDinhdanggocKQ = 10;
    datum::TEngineContext ctx;
    ctx.code = datum::GetMatinh(c, ctx.settings);
    ctx.oldSystem = c.CBoxHeTDCu;
    ctx.newSystem = c.CBoxHeTDMoi;
    ctx.oldKind = c.CBoxKieuTDcu;
    ctx.newKind = c.CBoxKieuTDmoi;
    if (angles)
        ctx.sourceAngles = datum::kSourceDegrees;
    return ctx;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
            // Converted without the grid, the rows and marks are the grid's.
            const bool angles = size > 0 && (data[0] / 7) % 2 == 1;
            platform::GridModel grid(10, 2);
            layOut(grid, angles);
            const int lines = datum::LoadFileToado(grid, path).lines;
            datum::TEngineContext gridContext = context(angles);
            datum::TGridTable table(grid);
            datum::TCellMarks gridMarks;
            datum::TRunState state;
            const QList<int> columns{0, 1, 6, 7, 8};
            if (datum::TinhChuyenKhacHe(table, gridContext, gridMarks, state) == datum::RunResult::Completed &&
                datum::RowsWithCoordinates(grid, lines) > 0) {
                datum::SaveResultFile(grid, dir.filePath(QStringLiteral("grid_kq.txt")), lines, columns);
                const QString converted = dir.filePath(QStringLiteral("kq.txt"));
                QFile::remove(converted);
                datum::TEngineContext passContext = context(angles);
                const datum::TPointFileRun pass = datum::ConvertPointFile(
                    path, converted, grid.rowCells(1), columns,
                    [&](datum::TCellTable& t, datum::TCellMarks& m, datum::TRunState& s) {
                        return datum::TinhChuyenKhacHe(t, passContext, m, s);
                    }, 2);
                if (pass.result != datum::RunResult::Completed || pass.marks.list != gridMarks.list ||
                    fileBytes(converted) != fileBytes(dir.filePath(QStringLiteral("grid_kq.txt"))))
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
