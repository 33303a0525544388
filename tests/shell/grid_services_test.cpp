// The shared grid services of the main window driven through real grid
// widgets: row growth and trimming by keys and wheel, the status read-outs,
// the shortcut switch around the cell editor, paste with growth and undo,
// the result-grid frame's exclusive check boxes, and the skins.

#include "shell/form_calculate.h"
#include "shell/form_skin.h"
#include "shell/frame_grid.h"
#include "shell/grid_hooks.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"

#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_find_dialog.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/skin/skin_tables.h"
#include "platform/skin/ui/skin_manager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include "shell/editor/frame_editors.h"
#include <gtest/gtest.h>

using platform::GridView;

namespace {

// Drives a real main window and real grid widgets with keys, mouse and wheel, and checks what the
// shared commands leave in cells, status panels, shortcuts and skins. The fixture gives each of
// its tests a new window with settings in a temporary directory. Its helper puts a grid on a work
// frame and wires it to the window; commands on the current grid follow a GetGridDi call. Cells
// are addressed as column, row with headers counted, while the table model starts at the first
// data cell, so index(0, 1) is grid cell (2, 1). The two skin tests at the end need no window.
struct GridServicesTest : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> main;

    void SetUp() override
    {
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        o.createForms = false;
        main = std::make_unique<TMainForm>(o);
        main->show();
        QApplication::setActiveWindow(main.get());
        // Keys and focus depend on an active window, so a test whose window does not become active
        // stops here and its body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    // The window goes first, while the scripted dialogs and the temporary directory with its
    // settings file still exist.
    void TearDown() override { main.reset(); }

    // A grid of `cols` x `rows` on the work frame `frame` (shown), wired to
    // the main window.
    GridView* grid(TWorkFrame* frame, const char* name, int cols, int rows, int fixedRows = 1)
    {
        // The page has to be in front before the grid is shown, or the grid could not become
        // visible and take the focus. Frames other than the two named here are taken to be on page
        // 5.
        main->selectPage(frame == FrameAPNET ? 3 : frame == FFrameChangeCoordinate ? 6 : 5);
        auto* g = new GridView(cols, rows, frame);
        g->setObjectName(QString::fromLatin1(name));
        g->grid().setFixedRows(fixedRows);
        // The fixed rows were changed on the model behind the widget, so the widget has to be
        // told.
        g->fixedChanged();
        // A second grid on the same frame joins the layout already there, because a widget can
        // have only one layout.
        auto* layout = frame->layout() ? frame->layout() : new QVBoxLayout(frame);
        layout->addWidget(g);
        g->show();
        main->WireGrid(g);
        g->setFocus();
        QApplication::processEvents();
        return g;
    }

    // Panel 0 holds Min and Max, panel 1 the sum or angle sum and panel 3 a usage hint. An empty
    // text means there is nothing to report.
    QString panel(int i) const { return main->StatusPanel(i)->text(); }
};

// Sends one wheel event to the viewport, which is where a scroll area receives them. A dy of 120
// is one notch up and -120 one notch down.
void wheel(GridView* g, int dy)
{
    QWheelEvent e(QPointF(20, 20), g->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, dy), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g->viewport(), &e);
}

// Growth happens only from the last row: at row 10 the count stays 25, at row 24 it becomes 26.
// The new row's number is its index less the header rows plus one, so row 25 under one header row
// gets 25, and row 5 under two header rows gets 4.
TEST_F(GridServicesTest, DownOnTheLastRowAppendsANumberedRow)
{
    GridView* g = grid(FrameCoordinate, "Gridtoadod", 5, 25);
    g->setCurrentCell(2, 10);
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(g->grid().rowCount(), 25) << "not on the last row";
    g->setCurrentCell(2, 24);
    QTest::keyClick(g, Qt::Key_Down);
    ASSERT_EQ(g->grid().rowCount(), 26);
    EXPECT_EQ(g->grid().cell(0, 25), QStringLiteral("25"));
    EXPECT_EQ(g->grid().row(), 25) << "the key then moves into the new row";
    // The table model leaves out the header row, so its section 24 is grid row 25.
    EXPECT_EQ(g->tableModel()->headerData(24, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("25"));
    EXPECT_FALSE(g->grid().modified()) << "an empty row is no edit";

    // The conversion grid numbers from its third row.
    GridView* two = grid(FFrameChangeCoordinate, "GridToado", 10, 5, 2);
    EXPECT_TRUE(TMainForm::IsTwoHeaderGrid(two));
    two->setCurrentCell(1, 4);
    QTest::keyClick(two, Qt::Key_Down);
    ASSERT_EQ(two->grid().rowCount(), 6);
    EXPECT_EQ(two->grid().cell(0, 5), QStringLiteral("4"));

    // The wheel turned down on the last row does the same.
    g->setCurrentCell(1, 25);
    wheel(g, -120);
    EXPECT_EQ(g->grid().rowCount(), 27);
    EXPECT_EQ(g->grid().cell(0, 26), QStringLiteral("26"));
}

// Trimming does not need the cursor on the last row; here it stands on row 3. Each step up removes
// at most one row, and only if that row is empty apart from its number in column 0 and more than
// 24 rows exist. A cell holding a single space counts as filled, so 26 rows stay until it is
// cleared and then become 25.
TEST_F(GridServicesTest, WheelUpAndUpTrimAnEmptyLastRowAbove24Rows)
{
    GridView* g = grid(FrameCoordinate, "Gridtoadod", 5, 25);
    g->grid().setCell(0, 24, QStringLiteral("24")); // the number does not count
    g->setCurrentCell(1, 3);
    wheel(g, 120);
    EXPECT_EQ(g->grid().rowCount(), 24);
    wheel(g, 120);
    EXPECT_EQ(g->grid().rowCount(), 24) << "24 rows stay";

    g->grid().setRowCount(26);
    g->grid().setCell(2, 25, QStringLiteral(" "));
    g->setCurrentCell(1, 3);
    QTest::keyClick(g, Qt::Key_Up);
    EXPECT_EQ(g->grid().rowCount(), 26) << "a blank is not empty";
    g->grid().setCell(2, 25, QString());
    QTest::keyClick(g, Qt::Key_Up);
    EXPECT_EQ(g->grid().rowCount(), 25);
}

// Angles are written as degrees, minutes and seconds run together, so 301530 is 30° 15' 30" and
// 453045 is 45° 30' 45". Adding them gives 75° 45' 75", which carries to 75° 46' 15". Min and Max
// still show the cells as typed. The second grid also has the heading for angles but gets a plain
// sum, so the heading alone does not select the angle form.
TEST_F(GridServicesTest, SelectedAnglesShowTheirSumAndNumbersTheirRange)
{
    GridView* g = grid(FrameAPNET, "Gridgoc", 4, 6);
    g->grid().setRowCells(0, {QString(), QStringLiteral("Tên"), QStringLiteral("Góc bằng"), QString()});
    g->grid().setCell(2, 1, QStringLiteral("301530"));
    g->grid().setCell(2, 2, QStringLiteral("453045"));
    g->setCurrentCell(2, 1);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->tableModel()->index(0, 1)).center());
    EXPECT_EQ(panel(0), QString()) << "one cell";
    EXPECT_EQ(panel(1), QString());
    EXPECT_EQ(main->Grid, g);
    // Shift extends the selection from the cell clicked before, giving rows 1 and 2 of column 2.
    // One selected cell leaves both panels empty, two fill them.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      g->visualRect(g->tableModel()->index(1, 1)).center());
    EXPECT_EQ(g->grid().selectedCellCount(), 2);
    EXPECT_TRUE(panel(1).startsWith(QStringLiteral("Σgóc = 75° 46' 15"))) << panel(1).toStdString();
    EXPECT_EQ(panel(0), QStringLiteral("Min = 301530, Max = 453045"));
    EXPECT_EQ(panel(3), QStringLiteral("Ấn phím Enter: Chuyển đổi ô trong bảng. Kích chuột phải: Hiện Menu"));

    // An ordinary grid sums.
    GridView* other = grid(FrameCoordinate, "Gridtoadod", 4, 6);
    other->grid().setRowCells(0, {QString(), QStringLiteral("Góc bằng"), QString(), QString()});
    other->grid().setCell(1, 1, QStringLiteral("2"));
    other->grid().setCell(1, 2, QStringLiteral("3.5"));
    other->grid().setCell(1, 3, QStringLiteral("x"));
    other->selectCells({1, 1, 1, 3});
    // The selection was made in code, so the read-outs are refreshed by a direct call. The text x
    // is left out of both sum and count: 2 + 3.5 = 5.5, and 5.5 / 2 = 2.75.
    main->UpdateCursorPosGrid(other);
    EXPECT_EQ(panel(1), QStringLiteral("Sum = 5.5, Avg = 2.75"));
    EXPECT_EQ(panel(0), QStringLiteral("Min = 2, Max = 3.5"));
}

// The window's paste and the line edit both want Ctrl+V. While a cell editor is open the window's
// shortcuts are emptied so that the key reaches the editor, and they return once it has closed.
// The test covers both sides: first the text lands in the editor and the cell stays empty, later
// the same key pastes into the grid.
TEST_F(GridServicesTest, TheOpenCellEditorTakesCtrlV)
{
    GridView* g = grid(FrameCoordinate, "Gridtoadod", 5, 25);
    g->setCurrentCell(1, 1);
    main->GetGridDi(g);
    EXPECT_EQ(main->PasteE->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    QApplication::clipboard()->setText(QStringLiteral("Mốc 7"));

    QTest::keyClick(g, Qt::Key_F2);
    ASSERT_TRUE(g->editorOpen());
    auto* editor = qobject_cast<QLineEdit*>(g->cellEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(main->PasteE->shortcut().isEmpty());
    EXPECT_TRUE(main->CopyE->shortcut().isEmpty());
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("Mốc 7"));
    // The cell is still empty because the editor writes its text back only when it is closed with
    // Enter.
    EXPECT_EQ(g->grid().cell(1, 1), QString()) << "not pasted through the shared paste";
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor closes on a queued call
    EXPECT_FALSE(g->editorOpen());
    EXPECT_EQ(g->grid().cell(1, 1), QStringLiteral("Mốc 7"));
    EXPECT_EQ(g->grid().col(), 2) << "Enter moves to the next column";
    EXPECT_EQ(main->PasteE->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V)) << "back on with the editor closed";

    // With the editor closed Ctrl+V is the shared paste into the grid.
    QApplication::clipboard()->setText(QStringLiteral("a\tb\r\n"));
    // Enter has moved the cursor to column 2, so the tab-separated pair fills columns 2 and 3 of
    // row 1.
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g->grid().cell(2, 1), QStringLiteral("a"));
    EXPECT_EQ(g->grid().cell(3, 1), QStringLiteral("b"));

    // Leaving the grid turns the keys off.
    main->SetShortCutNone();
    EXPECT_TRUE(main->DeleteArea->shortcut().isEmpty());
}

// The block is 1000 rows by 3 columns and starts at cell (1, 1). It needs rows 1 to 1000 and
// columns 1 to 3, so with the header row and number column the grid grows from 25 to 1001 rows and
// from 3 to 4 columns. The growth belongs to the same undo step as the cells, and redo brings both
// back.
TEST_F(GridServicesTest, PasteOfABigBlockGrowsTheGridAndOneUndoTakesItBack)
{
    GridView* g = grid(FrameCoordinate, "Gridtoadod", 3, 25);
    QString block;
    for (int r = 0; r < 1000; ++r)
        block += QStringLiteral("P%1\t%2.125\t-%3.5\r\n").arg(r).arg(1000 + r).arg(r);
    QApplication::clipboard()->setText(block);
    g->setCurrentCell(1, 1);
    main->GetGridDi(g);
    main->PasteEExecute();
    ASSERT_EQ(g->grid().rowCount(), 1001);
    EXPECT_EQ(g->grid().columnCount(), 4);
    EXPECT_EQ(g->grid().cell(1, 1000), QStringLiteral("P999"));
    EXPECT_EQ(g->grid().cell(3, 1000), QStringLiteral("-999.5"));
    EXPECT_EQ(g->grid().cell(0, 1000), QStringLiteral("1000"));
    EXPECT_EQ(g->tableModel()->rowCount(), 1000);
    main->UpdateCursorPosGrid(g);
    EXPECT_TRUE(main->UnDoE->isEnabled());

    main->UnDoEExecute();
    EXPECT_EQ(g->grid().rowCount(), 25);
    EXPECT_EQ(g->grid().columnCount(), 3);
    EXPECT_EQ(g->grid().cell(1, 1), QString());
    main->RedoEExecute();
    EXPECT_EQ(g->grid().rowCount(), 1001);
    EXPECT_EQ(g->grid().cell(2, 500), QStringLiteral("1499.125"));
}

// The list holds 100 steps and drops the oldest when another arrives. After 101 edits the first
// one, 0 in row 1, can no longer be undone, while the second, in row 2, is the last to be taken
// back. The grid has 120 rows so that each edit gets a row of its own.
TEST_F(GridServicesTest, UndoKeepsAHundredLevels)
{
    GridView* g = grid(FrameCoordinate, "Gridtoadod", 3, 120);
    for (int i = 0; i < 101; ++i)
        ASSERT_TRUE(g->tableModel()->setData(g->tableModel()->index(i, 0), QString::number(i), Qt::EditRole));
    int undone = 0;
    while (g->undo())
        ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(g->grid().cell(1, 1), QStringLiteral("0")) << "the oldest edit is beyond the list";
    EXPECT_EQ(g->grid().cell(1, 2), QString());
}

// The commands run one after another on the same grid, so each expectation builds on the state
// left by the steps before it.
TEST_F(GridServicesTest, EditingCommandsOnTheCurrentGrid)
{
    GridView* g = grid(FrameCoordinate, "Gridtoadod", 4, 6);
    g->grid().setRowCells(0, {QStringLiteral("TT"), QStringLiteral("X(m)"), QStringLiteral("Y(m)"), QStringLiteral("H")});
    g->grid().setRowCells(1, {QString(), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("-12.5 m")});
    main->GetGridDi(g);
    // selectCells takes left, top, right, bottom: columns 1 to 3 of rows 1 and 2. The new rows go
    // in below the data in row 1, which keeps its place for the next steps.
    g->selectCells({1, 1, 3, 2});
    main->InsertLineD();
    EXPECT_EQ(g->grid().rowCount(), 8) << "two selected rows, two new rows";
    EXPECT_EQ(g->grid().cell(0, 7), QStringLiteral("7"));
    main->ChangeColXY();
    EXPECT_EQ(g->grid().cell(1, 1), QStringLiteral("20"));
    EXPECT_EQ(g->grid().cell(2, 1), QStringLiteral("10"));
    g->setCurrentCell(3, 1);
    // Only the number is kept from the text, with its sign and decimal point: "-12.5 m" becomes
    // "-12.5".
    main->DeleteCellNonumber();
    EXPECT_EQ(g->grid().cell(3, 1), QStringLiteral("-12.5"));
    g->selectCells({1, 1, 2, 1});
    main->DeleteAreaExecute();
    EXPECT_EQ(g->grid().cell(1, 1), QString());
    EXPECT_TRUE(g->grid().modified());
    // Rows 2 to 7 are six of the eight rows, so deleting them leaves the header and one data row.
    // The second call finds two rows and removes nothing.
    g->selectCells({1, 2, 1, 7});
    main->DeleteRow();
    EXPECT_EQ(g->grid().rowCount(), 2);
    main->DeleteRow();
    EXPECT_EQ(g->grid().rowCount(), 2) << "two rows or fewer are kept";
}

// Matching ignores case, also for Vietnamese letters, so the search finds both spellings. The hit
// in row 3 comes before the one in row 5 although it is in a later column. A search that runs out
// after a hit is reported with a different message from one that finds nothing at all.
TEST_F(GridServicesTest, FindAndReplaceDialogsSearchTheCurrentGrid)
{
    GridView* g = grid(FrameCoordinate, "Gridtoadod", 4, 6);
    g->grid().setCell(2, 3, QStringLiteral("Mốc ĐC1"));
    g->grid().setCell(1, 5, QStringLiteral("mốc đc2"));
    main->GetGridDi(g);
    main->FineEExecute();
    platform::GridFindDialog* find = main->GridFindDialog;
    EXPECT_EQ(find->windowTitle(), QStringLiteral("Tìm văn bản"));
    find->findEdit()->setText(QStringLiteral("mốc"));
    EXPECT_TRUE(find->findNext());
    EXPECT_EQ(g->grid().col(), 2);
    EXPECT_EQ(g->grid().row(), 3);
    EXPECT_TRUE(find->findNext());
    EXPECT_EQ(g->grid().row(), 5);
    EXPECT_FALSE(find->findNext());
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("Không có văn bản xuất hiện thêm nữa"));
    find->findEdit()->setText(QStringLiteral("không có"));
    EXPECT_FALSE(find->findNext());
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("Không tìm thấy văn bản"));

    platform::GridFindDialog* rep = main->GridReplaceDialog;
    EXPECT_EQ(rep->windowTitle(), QStringLiteral("Thay thế văn bản"));
    // The replace dialog is not opened through the window here, so it is given its grid directly.
    rep->setGrid(g);
    rep->findEdit()->setText(QStringLiteral("ĐC"));
    rep->replaceEdit()->setText(QStringLiteral("GPS"));
    EXPECT_EQ(rep->replaceAll(), 2);
    EXPECT_EQ(g->grid().cell(2, 3), QStringLiteral("Mốc GPS1"));
    // The replacement goes in as typed and does not take on the case of the text it replaces:
    // "đc2" becomes "GPS2".
    EXPECT_EQ(g->grid().cell(1, 5), QStringLiteral("mốc GPS2"));
    EXPECT_TRUE(g->undo());
    EXPECT_EQ(g->grid().cell(2, 3), QStringLiteral("Mốc ĐC1")) << "one undo step";
}

// Clicking the box in column 7 turns it on and the boxes in columns 6 and 8 of the same row off.
// The frame's grid also has the window's grid style, although the test does not wire it itself.
TEST_F(GridServicesTest, ResultGridChecksExcludeEachOther)
{
    auto* frame = new TFrameGrid(FrameCoordinate);
    frame->show();
    platform::GridModel& g = frame->Gridtoado->grid();
    for (int c = 6; c <= 8; ++c)
        g.addCheckBox(c, 1, false);
    g.setCheckBoxState(6, 1, true);
    g.setCheckBoxState(8, 1, true);
    const QModelIndex cell = frame->Gridtoado->tableModel()->index(0, 6); // grid column 7
    // The frame has just been shown; pending layout work must be done before visualRect gives the
    // place to click.
    QApplication::processEvents();
    QTest::mouseClick(frame->Gridtoado->viewport(), Qt::LeftButton, {}, frame->Gridtoado->visualRect(cell).center());
    // Each variable starts as the opposite of the expected state, so a read that wrote nothing
    // would fail the test.
    bool s6 = true, s7 = false, s8 = true;
    g.getCheckBoxState(6, 1, &s6);
    g.getCheckBoxState(7, 1, &s7);
    g.getCheckBoxState(8, 1, &s8);
    EXPECT_TRUE(s7);
    EXPECT_FALSE(s6);
    EXPECT_FALSE(s8);
    EXPECT_EQ(g.cell(7, 1), g.checkTrueText());
    EXPECT_EQ(frame->Gridtoado->gridStyle(), main->StyleGrid);
    delete frame;
}

// Blanks around the operand are ignored, so " 0.5 " turns 100.125 into 100.625. A cell in the
// column that holds no number keeps its text. Dividing by 0 leaves the column unchanged.
TEST_F(GridServicesTest, ColumnArithmeticFromItsDialog)
{
    GridView* g = grid(FrameCoordinate, "Gridtoadod", 3, 4);
    g->grid().setCell(2, 1, QStringLiteral("100.125"));
    g->grid().setCell(2, 2, QStringLiteral("Mốc"));
    g->setCurrentCell(2, 1);
    main->GetGridDi(g);
    main->Calculate1();
    ASSERT_NE(FormCalculate, nullptr);
    EXPECT_TRUE(FormCalculate->isVisible());
    EXPECT_EQ(FormCalculate->windowTitle(), QStringLiteral("Phép tính cộng trừ, nhân chia"));
    FormCalculate->sEdit1->setText(QStringLiteral(" 0.5 "));
    QTest::mouseClick(FormCalculate->ButtonPlus, Qt::LeftButton);
    EXPECT_EQ(g->grid().cell(2, 1), QStringLiteral("100.625"));
    EXPECT_EQ(g->grid().cell(2, 2), QStringLiteral("Mốc"));
    FormCalculate->sEdit1->setText(QStringLiteral("0"));
    QTest::mouseClick(FormCalculate->ButtonDivide, Qt::LeftButton);
    EXPECT_EQ(g->grid().cell(2, 1), QStringLiteral("100.625"));
}

// The size is worked out in whole points: 10 * 9 / 8 = 11.25 gives 11, and 8 * 9 / 8 gives exactly
// 9. The ordinary, active and fixed cells have separate fonts, and all three must follow.
TEST_F(GridServicesTest, FontSizeIsNineEighthsOfTheWindowFont)
{
    GridView* g = grid(FrameCoordinate, "Gridtoadod", 3, 3);
    QFont f = main->font();
    f.setPointSize(10);
    main->setFont(f);
    main->SetGridFontsize(g);
    EXPECT_EQ(g->font().pointSize(), 11);
    EXPECT_EQ(g->activeCellFont().pointSize(), 11);
    EXPECT_EQ(g->fixedFont().pointSize(), 11);
    f.setPointSize(8);
    main->setFont(f);
    main->SetGridFontsize(g);
    EXPECT_EQ(g->font().pointSize(), 9);
}

// A grid that is already wired takes the new style as soon as the skin name changes; the test
// makes no call on the grid itself. The hue and saturation shift belongs to the skin it was set
// for, so 120 and 40 fall back to 0 when another skin is chosen.
TEST_F(GridServicesTest, SkinChangesRestyleGridsAndResetTheShift)
{
    GridView* g = grid(FrameCoordinate, "Gridtoadod", 3, 3);
    MainWindowShown = true;
    ASSERT_TRUE(main->sSkinManager1->setSkinName(QStringLiteral("BRELKO2019Black")));
    EXPECT_EQ(main->StyleGrid, 30);
    EXPECT_EQ(g->gridStyle(), 30);
    EXPECT_FALSE(main->LightSkinIcons);
    // the report page's desk and rulers follow the skin too
    const QList<TFrameEditors*> editors = main->findChildren<TFrameEditors*>();
    ASSERT_FALSE(editors.isEmpty());
    for (TFrameEditors* e : editors)
        EXPECT_EQ(e->deskColor(), QColor(0x33, 0x3C, 0x4E));
    main->sSkinManager1->setShift(120, 40);
    ASSERT_TRUE(main->sSkinManager1->setSkinName(QStringLiteral("STEEL (internal)")));
    EXPECT_EQ(main->sSkinManager1->hueOffset(), 0);
    EXPECT_EQ(main->sSkinManager1->saturation(), 0);
    EXPECT_EQ(g->gridStyle(), 24);
    EXPECT_TRUE(main->LightSkinIcons);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xE6, 0xE8, 0xEC));
}

// Restyling every widget of the window is what a skin costs: a skin set
// again as it stands restyles nothing, a changed shift changes the palette,
// and skinning off and on again gives the skin's palette and sheet back.
TEST_F(GridServicesTest, ASkinSetAsItStandsRestylesNothing)
{
    struct Count : QObject {
        int style = 0, palette = 0;
        // Adds one for each matching event and returns false, so the window still receives it. A
        // palette change can arrive as either of the two event types, hence the double test.
        bool eventFilter(QObject*, QEvent* e) override
        {
            style += e->type() == QEvent::StyleChange;
            palette += e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange;
            return false;
        }
    } count;
    auto* skins = main->sSkinManager1;
    ASSERT_TRUE(skins->setSkinName(QStringLiteral("BRELKO2019Black")));
    const QColor window = QApplication::palette().color(QPalette::Window);
    const QString sheet = qApp->styleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    main->installEventFilter(&count);
    // These three calls repeat the current state: same shift, already active, nothing pending.
    // None of them may cause a style or palette event.
    skins->setShift(skins->hueOffset(), skins->saturation());
    skins->setActive(true);
    skins->apply();
    EXPECT_EQ(count.style, 0);
    EXPECT_EQ(count.palette, 0);
    // The palette count is still 0 at this point, so any value above it comes from this shift.
    skins->setShift(120, 0);
    EXPECT_GT(count.palette, 0);
    EXPECT_NE(QApplication::palette().color(QPalette::Window), window);
    skins->setShift(0, 0);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), window);
    skins->setActive(false);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    skins->setActive(true);
    EXPECT_EQ(qApp->styleSheet(), sheet);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), window);
    // The counter is a local that ends with this test, while the window lives on until TearDown.
    main->removeEventFilter(&count);
}

// The menu is filled down each column before the next one starts. Item 44, the last of 45, lands
// in column 44 / 20 = 2 and row 44 % 20 = 4. The panel holds just the 45 skins from the folder,
// while the combo box offers the internal ones as well.
TEST_F(GridServicesTest, QuickSkinMenuInColumnsOfTwenty)
{
    QTemporaryDir skins;
    for (int i = 0; i < 45; ++i) {
        // The numbers are padded to two digits so that sorting by name gives the same order as
        // counting.
        QFile f(skins.filePath(QStringLiteral("s%1.skin").arg(i, 2, 10, QLatin1Char('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Skin]\r\nName=Skin %1\r\nWindow=#101820\r\n").arg(i, 2, 10, QLatin1Char('0')).toUtf8());
    }
    main->sSkinManager1->setSkinsDirectory(skins.path());
    main->GenerateSkinsList();
    auto* panel = main->Externalskins1->findChild<QWidget*>(QStringLiteral("SkinMenuPanel"));
    ASSERT_NE(panel, nullptr);
    auto* layout = qobject_cast<QGridLayout*>(panel->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->columnCount(), 3);
    EXPECT_EQ(layout->count(), 45);
    int row = -1, col = -1, span = 0;
    // Both spans go into one variable because only the row and column matter.
    layout->getItemPosition(44, &row, &col, &span, &span);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 4);
    EXPECT_TRUE(main->FormSkin->SkinsComboBox->findText(QStringLiteral("Skin 44")) >= 0);
    EXPECT_TRUE(main->FormSkin->SkinsComboBox->findText(QStringLiteral("ACAD (internal)")) >= 0);
}

// The button starts disabled and labelled for clearing the whole table. Making the grid current
// enables it and changes label and hint to clearing the selected area. The angle grid also decides
// which commands are offered: the angle splitter is visible, the command for stake grids is not.
TEST_F(GridServicesTest, EnteringAGridGivesTheClearButtonsTheirGridForm)
{
    auto* clear = new QToolButton(FrameAPNET);
    clear->setObjectName(QStringLiteral("sButton60"));
    clear->setText(QStringLiteral("Xóa bảng"));
    clear->setEnabled(false);
    GridView* g = grid(FrameAPNET, "Gridgoc", 4, 6);
    main->GetGridDi(g);
    EXPECT_EQ(clear->text(), QStringLiteral("Xóa vùng"));
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Xóa vùng (Ấn del)"));
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_TRUE(main->TachGocDPG->isVisible()) << "the angle splitter is offered for the angle grid";
    EXPECT_FALSE(main->CongtruCDTim->isVisible());
    EXPECT_TRUE(main->InsLineT->isVisible());
}

// The hooks write each notice into a list, so both the content and the order of the calls are
// checked. Three selected rows from row 2 give +3@2, one row deleted at row 3 gives -1@3, and the
// undo reports the cell the paste had filled, with its old empty text.
TEST_F(GridServicesTest, PagesAreToldOfRowsInsertedRemovedAndPasted)
{
    QStringList told;
    shell::GridEditHooks hooks;
    hooks.rowsInserted = [&](GridView* g, int at, int n) { told << QStringLiteral("%1 +%2@%3").arg(g->objectName()).arg(n).arg(at); };
    hooks.rowsRemoved = [&](GridView*, int at, int n) { told << QStringLiteral("-%1@%2").arg(n).arg(at); };
    hooks.pasted = [&](GridView*) { told << QStringLiteral("pasted"); };
    hooks.cellRestored = [&](GridView*, int c, int r, const QString& t) { told << QStringLiteral("(%1,%2)=%3").arg(c).arg(r).arg(t); };
    shell::registerGridEditHooks(QStringLiteral("FrameProfileSection"), hooks);
    GridView* g = grid(FrameCoordinate, "GridTracdoc", 4, 10);
    main->GetGridDi(g);
    g->selectCells({1, 2, 2, 4});
    main->InsertLineT();
    g->selectCells({1, 3, 1, 3});
    main->DeleteRow();
    QApplication::clipboard()->setText(QStringLiteral("x"));
    main->PasteG();
    main->UndoG();
    // The hooks refer to the local list and the registry outlives this test, so they must be
    // replaced by empty ones before it returns.
    shell::registerGridEditHooks(QStringLiteral("FrameProfileSection"), {});
    EXPECT_EQ(told, (QStringList{QStringLiteral("GridTracdoc +3@2"), QStringLiteral("-1@3"), QStringLiteral("pasted"),
                                 QStringLiteral("(1,3)=")}));
    EXPECT_TRUE(main->CongtruCDTim->isVisible()) << "a stake grid of the coordinate page";
}

// Skin name, shift and grid style must come back from the settings file alone, since the second
// window is given nothing else.
TEST_F(GridServicesTest, TheChosenSkinIsKeptForTheNextStart)
{
    MainWindowShown = true;
    ASSERT_TRUE(main->sSkinManager1->setSkinName(QStringLiteral("ACAD (internal)")));
    main->sSkinManager1->setShift(30, -20);
    main->WriteSkinSettings();
    // An assignment builds the new window before it frees the old one, so without this step two
    // main windows would exist at once.
    main.reset();
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.createForms = false;
    main = std::make_unique<TMainForm>(o);
    EXPECT_EQ(main->sSkinManager1->skinName(), QStringLiteral("ACAD (internal)"));
    EXPECT_EQ(main->sSkinManager1->hueOffset(), 30);
    EXPECT_EQ(main->sSkinManager1->saturation(), -20);
    EXPECT_EQ(main->StyleGrid, 35);
}

// A paste can be followed by rules that belong to the particular grid, and these rules share the
// paste's undo step. This grid sits on a form of its own, not on a work frame, so the test wires
// it without the helper.
TEST_F(GridServicesTest, PastedCommonPointsGetBothNamesAndConversionHeightsLock)
{
    auto* form = new QWidget(main.get());
    form->setObjectName(QStringLiteral("FDiemSongTrung"));
    auto* g = new GridView(8, 3, form);
    g->setObjectName(QStringLiteral("GridDiemTrung"));
    g->grid().setFixedRows(2);
    g->fixedChanged();
    main->WireGrid(g);
    main->GetGridDi(g);
    g->setCurrentCell(1, 2);
    QApplication::clipboard()->setText(QStringLiteral("P1\t10\t20\t11\t21\r\nP2\t30\t40\t31\t41\r\n"));
    main->PasteG();
    // Five pasted values fill six cells: the name P1 is repeated in column 4 and the second pair,
    // 11 and 21, moves to columns 5 and 6. Numbering starts at 1 in row 2, below two header rows.
    EXPECT_EQ(g->grid().rowCells(2), (QStringList{QStringLiteral("1"), QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("20"),
                                                   QStringLiteral("P1"), QStringLiteral("11"), QStringLiteral("21"), QString()}));
    EXPECT_EQ(g->grid().cell(0, 3), QStringLiteral("2"));
    EXPECT_TRUE(g->undo()) << "paste and rules are one step";
    EXPECT_EQ(g->grid().cell(6, 2), QString());
    EXPECT_EQ(g->grid().rowCount(), 3);

    // The conversion grid: VN2000 -> HN72 in plane coordinates keeps the heights.
    GridView* c = grid(FFrameChangeCoordinate, "GridToado", 10, 3, 2);
    c->grid().setRowCells(1, {QStringLiteral("TT"), QStringLiteral("Tên điểm"), QStringLiteral("X"), QStringLiteral("Y"),
                              QStringLiteral("H-Height(m)"), QStringLiteral("Tên điểm"), QStringLiteral("X"), QStringLiteral("Y"),
                              QStringLiteral("H-Height(m)"), QStringLiteral("Ghi chú")});
    // The paste rules ask this source for the chosen systems each time, so replacing it between
    // two pastes changes the outcome.
    shell::setConversionSystemsSource([] { return shell::ConversionSystems{0, 3, 1, 1}; });
    main->GetGridDi(c);
    c->setCurrentCell(1, 2);
    QApplication::clipboard()->setText(QStringLiteral("A\t1\t2\t\r\nB\t3\t4\t5\r\n"));
    main->PasteG();
    EXPECT_EQ(c->grid().cell(5, 2), QStringLiteral("A"));
    // Line A was pasted without a height, so its height cells in columns 4 and 8 are locked. Line
    // B brought the height 5 and its cell in column 4 stays editable, though shaded.
    EXPECT_TRUE(c->grid().isReadOnly(4, 2));
    EXPECT_TRUE(c->grid().isReadOnly(8, 2));
    EXPECT_FALSE(c->grid().isReadOnly(4, 3));
    EXPECT_EQ(c->grid().cellColor(4, 3), 0xE8EBEEu);
    shell::setConversionSystemsSource([] { return shell::ConversionSystems{0, 1, 1, 1}; });
    // Pasting the same text again under the other pair of systems must lift the lock and restore
    // the white background.
    main->PasteG();
    EXPECT_FALSE(c->grid().isReadOnly(4, 2));
    EXPECT_EQ(c->grid().cellColor(4, 2), platform::kGridWhite);
    // The source is shared by the whole program, so it is cleared for later tests. Only EXPECT
    // checks stand between setting and clearing it, and those do not leave the test early.
    shell::setConversionSystemsSource({});
}

// Reads the skins from the source tree without a main window. Each name listed for the folder must
// also be found by that name and define 16 colour roles.
TEST(SkinFiles, TheShippedSkinsAreReadable)
{
    const QString folder = QString(BRELKO_SOURCE_DIR) + "/resources/Skins";
    const QStringList names = platform::skin::folderSkinNames(folder);
    EXPECT_TRUE(names.contains(QStringLiteral("BRELKO2019")));
    EXPECT_TRUE(names.contains(QStringLiteral("BRELKO2019Black")));
    for (const QString& n : names) {
        platform::skin::SkinColors c;
        ASSERT_TRUE(platform::skin::findSkin(folder, n, &c)) << n.toStdString();
        EXPECT_EQ(c.roles.size(), 16) << n.toStdString();
    }
    platform::skin::SkinColors dark;
    ASSERT_TRUE(platform::skin::findSkin(folder, QStringLiteral("BRELKO2019Black"), &dark));
    const QPalette p = platform::skin::skinPalette(dark);
    // Lightness runs from 0 to 255, so these limits demand a dark background with light text.
    EXPECT_LT(p.color(QPalette::Base).lightness(), 80);
    EXPECT_GT(p.color(QPalette::Text).lightness(), 200);
    const QPalette shifted = platform::skin::skinPalette(dark, 180, -100);
    EXPECT_EQ(shifted.color(QPalette::Window).saturation(), 0) << "saturation -100 is grey";
}

// Checks the fixed lookup tables by exact name, where upper and lower case make a difference. A
// count that fills its column gives no empty one after it: 20 entries make one column, 45 make 20,
// 20 and 5.
TEST(SkinTables, NamesStylesDarknessAndIcons)
{
    using namespace platform::skin;
    EXPECT_EQ(GetStyleGrid(QStringLiteral("STEEL (internal)")), 24);
    EXPECT_TRUE(usesLightSkinIcons(QStringLiteral("STEEL (internal)")));
    EXPECT_TRUE(GetSkinNameB(QStringLiteral("BLACK")));
    EXPECT_FALSE(usesLightSkinIcons(QStringLiteral("BLACK")));
    EXPECT_FALSE(GetSkinNameB(QStringLiteral("Dark Gray")));
    EXPECT_TRUE(usesLightSkinIcons(QStringLiteral("Dark Gray")));
    EXPECT_FALSE(GetSkinNameB(QStringLiteral("black"))) << "case counts";
    EXPECT_EQ(GetStyleGrid(QStringLiteral("ACAD")), 35);
    EXPECT_EQ(menuColumns(45), (std::vector<int>{20, 20, 5}));
    EXPECT_EQ(menuColumns(20), (std::vector<int>{20}));
    const auto white = titleBarImages(QStringLiteral("WHITE"));
    EXPECT_EQ(white.filePage[0], 17);
    EXPECT_EQ(white.image[0], 41);
    EXPECT_EQ(titleBarImages(QStringLiteral("BLUE (internal)")).image[0], 131);
    const auto s29 = gridStyleColors(29);
    // A style without an entry, such as 23, gives an empty result, so this is checked before the
    // colours are read.
    ASSERT_TRUE(s29);
    EXPECT_EQ(*s29->fixedUpper, 0x9BA2ADu);
    EXPECT_EQ(s29->activeFont, 0xB60101u);
    EXPECT_FALSE(gridStyleColors(28)->activeBold);
    EXPECT_TRUE(gridStyleColors(28)->autoSizeColumns);
    EXPECT_TRUE(gridStyleColors(35)->activeBold);
    EXPECT_FALSE(gridStyleColors(23));
}

} // namespace
