/*
 * Converts plane points between two systems with a fit made from points known in both.
 * TinhChuyenhephangsongtrung reads the common points into the shared TPlaneFit, fits, then walks
 * the second table row by row and writes the results back into it. Both readers go through
 * readCell, which marks a bad cell, notes it in the row and counts it, so a whole table or row is
 * examined before a fault ends the run. TRunState carries the row at which a stopped run resumes.
 */
#include "datum/common_point_run.h"

#include "platform/core/numtext.h"

namespace datum {

namespace {

struct CellRead {
    double value = 0;
    bool ok = false;
};

void appendNote(TCellTable& grid, int row, const QString& message)
{
    // The last heading is the note column. Index 0 is refused because that column holds the row
    // numbers.
    const int note = int(grid.header().size()) - 1;
    if (note > 0)
        grid.setCell(note, row, grid.cell(note, row) + message);
}

// One coordinate cell: empty and non-number faults with their messages.
CellRead readCell(TCellTable& grid, int column, int row, const QString& emptyMessage, const QString& badMessage,
                  TCellMarks& marks, int& faults)
{
    CellRead r;
    const QString text = grid.cell(column, row).trimmed();
    if (text.isEmpty()) {
        marks.select(column, row, emptyMessage);
        appendNote(grid, row, emptyMessage);
        ++faults;
        return r;
    }
    // On a bad number `value` must not be used; the callers rely on the fault count and not on
    // `ok`.
    r.value = platform::parseDouble(text, &r.ok);
    if (!r.ok) {
        marks.select(column, row, badMessage);
        appendNote(grid, row, badMessage);
        ++faults;
    }
    return r;
}

} // namespace

void DocCacDiemTrung(TCellTable& grid, TPlaneFit& fit, TCellMarks& marks)
{
    // Emptied before the column check, so a table without the needed headings leaves no points
    // from an earlier read.
    fit.FitPointCount = 0;
    fit.SetlengthsXY(1);
    const int note = int(grid.header().size()) - 1;
    for (int r = 2; r < grid.rowCount(); ++r)
        if (note > 0)
            grid.setCell(note, r, QString());
    const TPlaneColumns c = FineColT(grid.header());
    if (c.CX <= 0 || c.CY <= 0 || c.CX1 <= 0 || c.CY1 <= 0)
        return;
    const int name = FineColCu(grid.header()).name;  // for the report's residuals
    int faults = 0;
    for (int r = 2; r < grid.rowCount(); ++r) {
        if (grid.cell(0, r).trimmed().isEmpty())
            grid.setCell(0, r, QString::number(r - 1));
        // A blank system-1 X means the row is no point, which is why the read of X below passes an
        // empty message for that case.
        if (grid.cell(c.CX, r).trimmed().isEmpty())
            continue;
        const CellRead x1 = readCell(grid, c.CX, r, QString(), QStringLiteral(", Tọa độ X (Hệ 1), nhập không đúng số thực"), marks, faults);
        const CellRead y1 = readCell(grid, c.CY, r, QStringLiteral(", Chưa nhập tọa độ Y (Hệ 1)"),
                                     QStringLiteral(", Tọa độ Y (Hệ 1), nhập không đúng số thực"), marks, faults);
        const CellRead x2 = readCell(grid, c.CX1, r, QStringLiteral(", Chưa nhập tọa độ X (Hệ 2)"),
                                     QStringLiteral(", Tọa độ X (Hệ 2), nhập không đúng số thực"), marks, faults);
        const CellRead y2 = readCell(grid, c.CY1, r, QStringLiteral(", Chưa nhập tọa độ Y (Hệ 2)"),
                                     QStringLiteral(", Tọa độ Y (Hệ 2), nhập không đúng số thực"), marks, faults);
        // A row with a bad cell is added too, which does no harm because the failure below ends
        // the read before the fit is used.
        fit.addPoint(x1.value, y1.value, x2.value, y2.value, name > 0 ? grid.cell(name, r).trimmed() : QString());
    }
    if (faults > 0)
        platform::fail(kCommonPointTableFaulty);
}

bool DocCacDiemmoi(TCellTable& grid, int i, double& X, double& Y, TCellMarks& marks)
{
    const TPlaneColumns c = FineColT(grid.header());
    if (c.CX <= 0 || c.CY <= 0 || c.CX1 <= 0 || c.CY1 <= 0)
        return false;
    const int note = int(grid.header().size()) - 1;
    if (note > 0)
        grid.setCell(note, i, QString());
    if (grid.cell(c.CX, i).trimmed().isEmpty())
        return false;
    int faults = 0;
    const CellRead x = readCell(grid, c.CX, i, QString(), QStringLiteral(", Tọa độ X (Hệ 1), nhập không đúng số thực"), marks, faults);
    const CellRead y = readCell(grid, c.CY, i, QStringLiteral(", Chưa nhập tọa độ Y (Hệ 1)"),
                                QStringLiteral(", Tọa độ Y (Hệ 1), nhập không đúng số thực"), marks, faults);
    // Thrown before X and Y are assigned, so the caller's values are untouched by a bad row.
    if (faults > 0)
        platform::fail(kPointTableFaulty);
    X = x.value;
    Y = y.value;
    return true;
}

RunResult TinhChuyenhephangsongtrung(TCellTable& commonPoints, TCellTable& points, TPlaneFit& fit,
                                     const FitOptions& options, TCellMarks& marks, TRunState& run,
                                     const platform::StopFlag* stop)
{
    DocCacDiemTrung(commonPoints, fit, marks);
    Danhgiadochinhxac(fit, options);
    const TPlaneColumns c = FineColT(points.header());
    if (c.CX <= 0 || c.CY <= 0 || c.CX1 <= 0 || c.CY1 <= 0)
        return RunResult::NothingToDo;
    // Rows 0 and 1 are headings, so a smaller start row is lifted to 2.
    run.Dong = std::max(run.Dong, 2);
    for (int i = run.Dong; i < points.rowCount(); ++i) {
        if (stop && platform::pollStop(*stop)) {
            // Row i has not been converted yet, so a resumed run begins with it and repeats
            // nothing.
            run.Dong = i;
            return RunResult::Stopped;
        }
        double X, Y, X2, Y2;
        if (!DocCacDiemmoi(points, i, X, Y, marks))
            continue;
        applyFit(fit, options.model, X, Y, X2, Y2);
        points.setCell(c.CX1, i, platform::formatFixed(X2, 3));
        points.setCell(c.CY1, i, platform::formatFixed(Y2, 3));
        // Row 2 is point 1, hence i - 1; a number already there is kept.
        if (points.cell(0, i).trimmed().isEmpty())
            points.setCell(0, i, QString::number(i - 1));
        run.LineTF = i;
    }
    // Reset on completion only, so that the next run starts at the top.
    run.Dong = 2;
    return RunResult::Completed;
}

} // namespace datum
