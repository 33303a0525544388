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
        const bool name = filled(g, 1, r), back = filled(g, 2, r), side = filled(g, 3, r), fore = filled(g, 4, r),
                   height = filled(g, 5, r);
        if (back)
            g.setCellColor(2, r, kLevelGreen);
        if (fore)
            g.setCellColor(4, r, kLevelGreen);
        if (name && side) {
            g.setCellColor(1, r, kLevelRose);
            g.setCellColor(3, r, kLevelRose);
            if (height)
                g.setCellColor(5, r, kLevelRose);
        }
        if (height && name && (back || fore)) {
            g.setCellColor(5, r, kLevelSkyBlue);
            g.setCellColor(1, r, kLevelHighlight);
        }
    }
}

void SetColorDCTQ(GridModel& g)
{
    for (int r = 1; r < g.rowCount(); ++r) {
        if (filled(g, 2, r))
            g.setCellColor(2, r, kLevelGreen);
        if (filled(g, 3, r))
            g.setCellColor(3, r, kLevelRose);
        if (filled(g, 4, r) && filled(g, 1, r)) {
            g.setCellColor(4, r, kLevelSkyBlue);
            g.setCellColor(1, r, kLevelHighlight);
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
