/*
 * Fills a levelling grid from the first sheet of a workbook, then lays it out and colours it as a
 * detail or a general table. A repeated header row is dropped before colouring, because the marks
 * are set by row number and must match the final rows. The colouring functions only ask which
 * cells hold non-blank text, and they set colours without removing any.
 */
#include "profile/editor/levelling_workbook.h"

#include "profile/editor/levelling.h"

#include "platform/core/errors.h"
#include "platform/xls/xls_grid.h"

#include <QFileInfo>

namespace profile {

using platform::GridModel;

namespace {

bool filled(const GridModel& g, int col, int row) { return !g.cell(col, row).trimmed().isEmpty(); }

} // namespace

void SetColorDCCT(GridModel& g)
{
    for (int r = 1; r < g.rowCount(); ++r) {
        const bool name = filled(g, dName, r), back = filled(g, dBack, r), side = filled(g, dSide, r),
                   fore = filled(g, dFore, r), height = filled(g, dHeight, r);
        if (back)
            g.setCellColor(dBack, r, kLevelGreen);
        if (fore)
            g.setCellColor(dFore, r, kLevelGreen);
        if (name && side) {
            g.setCellColor(dName, r, kLevelRose);
            g.setCellColor(dSide, r, kLevelRose);
            if (height)
                g.setCellColor(dHeight, r, kLevelRose);
        }
        // Comes after the side shot marks so that it wins: a row with name, back, side and height
        // turns rose first, then its height and name take the benchmark colours while the side
        // cell stays rose.
        if (height && name && (back || fore)) {
            g.setCellColor(dHeight, r, kLevelSkyBlue);
            g.setCellColor(dName, r, kLevelHighlight);
        }
    }
}

void SetColorDCTQ(GridModel& g)
{
    for (int r = 1; r < g.rowCount(); ++r) {
        if (filled(g, gBack, r))
            g.setCellColor(gBack, r, kLevelGreen);
        if (filled(g, gFore, r))
            g.setCellColor(gFore, r, kLevelRose);
        if (filled(g, gKnown, r) && filled(g, gName, r)) {
            g.setCellColor(gKnown, r, kLevelSkyBlue);
            g.setCellColor(gName, r, kLevelHighlight);
        }
    }
}

bool LoadFileXLS(GridModel& GridDC, const QString& fName, int k)
{
    if (!QFileInfo(fName).isFile())
        return false;
    // The whole sheet is read before the grid is touched.
    platform::xls::Sheet sheet;
    QString error;
    if (!platform::xls::readSheet(fName, 0, &sheet, &error))
        throw platform::Failure(error);
    GridDC.clear();
    platform::xls::sheetToGrid(sheet, GridDC);
    for (int c = 0; c < GridDC.columnCount(); ++c)
        if (GridDC.cell(c, 1).trimmed() == QStringLiteral("Tên điểm")) {
            // The loop must stop after this: row 1 is now the row that followed, and going on
            // would test that one too.
            GridDC.removeRows(1);
            break;
        }
    if (k == 3) {
        ShowDCCT(GridDC);
        SetColorDCCT(GridDC);
    } else {
        ShowDCTQ(GridDC);
        SetColorDCTQ(GridDC);
    }
    return true;
}

} // namespace profile
