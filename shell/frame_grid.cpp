/*
 * Builds a nine-column survey grid with its captions, widths and alignment, and keeps the check
 * boxes of its last three columns exclusive within a row. When MainForm exists, the constructor
 * passes the grid to its WireGrid. The global FrameGrid is set at the end of the constructor and
 * cleared by the destructor.
 */
#include "frame_grid.h"

#include "main_form.h"

#include "platform/grid/ui/grid_view.h"
#include "platform/skin/ui/skin_manager.h"

#include <QVBoxLayout>

TFrameGrid* FrameGrid = nullptr;

TFrameGrid::TFrameGrid(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 25, 0, 0);
    Gridtoado = new platform::GridView(9, 25, this);
    Gridtoado->setObjectName(QStringLiteral("Gridtoado"));
    layout->addWidget(Gridtoado);
    platform::GridModel& g = Gridtoado->grid();
    g.setRowCells(0, {QStringLiteral("TT"), QStringLiteral("Tên điểm đo"), QStringLiteral("X(m)"), QStringLiteral("Y(m)"),
                      QStringLiteral("H(m)"), QStringLiteral("Mã điểm"), QStringLiteral("Điểm đo vẽ"),
                      QStringLiteral("Điểm ĐC"), QStringLiteral("Điểm tam giác")});
    const int widths[9] = {45, 103, 109, 106, 82, 129, 88, 87, 92};
    for (int c = 0; c < 9; ++c)
        Gridtoado->setColumnWidth(c, widths[c]);
    Gridtoado->setDefaultRowHeight(22);
    Gridtoado->setDefaultAlignment(Qt::AlignCenter);
    connect(Gridtoado, &platform::GridView::checkBoxClicked, this, &TFrameGrid::GridtoadoCheckBoxClick);
    if (MainForm) {
        // The skin of this moment styles a grid made later.
        if (MainForm->sSkinManager1)
            MainForm->StyleGrid = TMainForm::GetStyleGrid(MainForm->sSkinManager1->skinName());
        MainForm->WireGrid(Gridtoado);
    }
    FrameGrid = this;
}

TFrameGrid::~TFrameGrid()
{
    // A frame made later has already taken over the global, so an older one being destroyed must
    // leave it alone.
    if (FrameGrid == this)
        FrameGrid = nullptr;
}

void TFrameGrid::GridtoadoCheckBoxClick(int col, int row, bool state)
{
    // Clearing a box needs no answer, so a row may have none of the three ticked.
    if (!state)
        return;
    platform::GridModel& g = Gridtoado->grid();
    const int n = g.columnCount();
    int others[2] = {-1, -1};
    // Columns are counted from the right end: with 9 columns, a tick in column 7 gives others {6,
    // 8}, and a tick in columns 0 to 5 changes nothing.
    if (col == n - 1)
        others[0] = col - 2, others[1] = col - 1;
    else if (col == n - 2)
        others[0] = col - 1, others[1] = col + 1;
    else if (col == n - 3)
        others[0] = col + 1, others[1] = col + 2;
    else
        return;
    for (int c : others) {
        bool ticked = false;
        if (g.getCheckBoxState(c, row, &ticked) && ticked)
            g.setCheckBoxState(c, row, false);
    }
}
