// The grid view over the model: headings and row numbers, check boxes with
// the grid's texts, comments shown as plain text, read-only cells, copy of a
// rectangle as tab-separated text, printing, and find and replace.

#include "platform/grid/grid_search.h"
#include "platform/grid/ui/grid_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// Drives a real GridView with simulated mouse and key events and checks the GridModel behind it,
// then tries the search functions on a bare model. Grid calls name a cell as (column, row) and
// count the fixed heading row and row-number column, while Qt indexes are (row, column) over the
// remaining cells. Tests that need layout or focus show the grid and run the event loop before
// sending input. Edits go through an editor that closes on a queued call, so the loop runs again
// before results are read. Clipboard and palette belong to the whole application.
TEST(GridView, FixedCellsAreHeadingsAndCellsCarryTheirLook)
{
    GridView v(4, 5);
    GridModel& g = v.grid();
    g.setRowCells(0, {QStringLiteral("TT"), QStringLiteral("Tên điểm"), QStringLiteral("X"), QStringLiteral("Đo")});
    g.setCell(0, 1, QStringLiteral("1"));
    g.setCell(1, 1, QStringLiteral("<b>P1</b>"));
    g.setComment(1, 1, QStringLiteral("Sai <số> & lỗi"));
    g.setCellColor(2, 1, kGridRed);
    g.setReadOnly(2, 1, true);
    g.addCheckBox(3, 1, true);
    // The table model leaves out the fixed row and column, so 4 by 5 grid cells become 3 columns
    // and 4 rows. Grid cell (2, 1) is therefore index(0, 1): row first, both one lower.
    GridTableModel* m = v.tableModel();
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Tên điểm"));
    EXPECT_EQ(m->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("1"));
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("<b>P1</b>"));
    // Qt shows a tool tip that looks like HTML as rich text, so the comment has to arrive escaped,
    // whereas the display text above keeps its raw tags.
    const QString tip = m->data(m->index(0, 0), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Sai &lt;số&gt; &amp; lỗi"))) << "comments are plain text";
    EXPECT_EQ(m->data(m->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, 1), QStringLiteral("x"), Qt::EditRole)) << "read-only";
    EXPECT_TRUE(m->data(m->index(0, 2), GridTableModel::CheckBoxRole).toBool());
    // A check box cell gives no display text, or its stored true text would be drawn beside the
    // box.
    EXPECT_EQ(m->data(m->index(0, 2), Qt::DisplayRole).toString(), QString());

    v.resize(400, 200);
    v.show();
    QApplication::processEvents();
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // view. It must turn the box from the true text to the false text as one undo step.
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.visualRect(m->index(0, 2)).center());
    EXPECT_EQ(g.cell(3, 1), g.checkFalseText());
    EXPECT_TRUE(g.undo());
    EXPECT_EQ(g.cell(3, 1), g.checkTrueText());

    // Rows inserted by the model show at once and keep their alignments.
    v.setCellAlignment(1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    // Two rows go in at row 1, so the alignment set on row 2 has to be found on row 4, and the
    // model grows from 4 rows to 6.
    g.insertRows(1, 2);
    EXPECT_EQ(m->rowCount(), 6);
    EXPECT_EQ(m->cellAlignment(1, 4), Qt::AlignLeft | Qt::AlignVCenter);
}

// A heading is never cut: a column at the default width, or one a style
// sizes to its contents, is at least as wide as its heading's text; a width
// the page chose stays when no style sizes the columns.
TEST(GridView, HeadingsAreShownWhole)
{
    GridView v(4, 3);
    GridModel& g = v.grid();
    // The default is narrower than the long heading of column 1 but wide enough for the "X" of
    // column 2. Column 3 gets its own width, so each of the three rules has a column that shows
    // it.
    v.setDefaultColumnWidth(30);
    v.setColumnWidth(3, 40);
    g.setRowCells(0, {QString(), QStringLiteral("Tọa độ X(m)"), QStringLiteral("X"), QStringLiteral("Ghi chú dài")});
    const QFontMetrics fm(v.horizontalHeader()->font());
    EXPECT_GT(v.columnWidthOf(1), fm.horizontalAdvance(QStringLiteral("Tọa độ X(m)")));
    EXPECT_EQ(v.columnWidthOf(2), 30);
    EXPECT_EQ(v.columnWidthOf(3), 40);
    v.setGridStyle(28);   // sizes its columns to their contents
    // Column 3 is in this loop too: under this style its chosen 40 no longer holds and the heading
    // decides.
    for (int c = 1; c < 4; ++c)
        EXPECT_GT(v.columnWidthOf(c), fm.horizontalAdvance(g.cell(c, 0))) << c;
}

// Headings set one by one in a grid of many columns (a benchmark's dates
// in a row) are fitted together when the events next run: every heading
// then stands whole, the widths the page chose kept.
TEST(GridView, HeadingsOfAWideGridSetOneByOneAreFittedWhenTheEventsRun)
{
    const int columns = 3000;
    GridView v(columns, 2);
    GridModel& g = v.grid();
    v.setDefaultColumnWidth(30);
    v.setColumnWidth(7, 200);
    // Days run from 01 to 28, padded to two digits, so the headings have the same number of
    // characters: column 7 gets 08/12/2024.
    for (int c = 1; c < columns; ++c)
        g.setCell(c, 0, QStringLiteral("%1/12/2024").arg(1 + c % 28, 2, 10, QLatin1Char('0')));
    // The widths are read after this call because the fitting waits for the event loop.
    QCoreApplication::processEvents();
    const QFontMetrics fm(v.horizontalHeader()->font());
    // ASSERT stops at the first narrow column, where EXPECT could print thousands of failures.
    for (int c = 1; c < columns; ++c)
        ASSERT_GT(v.columnWidthOf(c), fm.horizontalAdvance(g.cell(c, 0))) << c;
    EXPECT_EQ(v.columnWidthOf(7), 200);
}

TEST(GridView, HeadingToolTipsGiveTheWholeHeadingAndTheVietnameseOfEnglishOnes)
{
    GridView v(4, 3);
    GridModel& g = v.grid();
    g.setRowCells(0, {QString(), QStringLiteral("X-North(m)"), QStringLiteral("B-Lat(˚ ' \")"),
                      QStringLiteral("Tên hệ tọa độ VN2000 múi 3 độ kinh tuyến trục 105°45'")});
    GridTableModel* m = v.tableModel();
    // Sections leave out the fixed column, so section 0 is grid column 1.
    const auto tip = [&](int section) { return m->headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString(); };
    EXPECT_EQ(tip(0), QStringLiteral("X-North(m): tọa độ X, hướng bắc"));
    EXPECT_EQ(tip(1), QStringLiteral("B-Lat(˚ ' \"): vĩ độ B"));
    // A heading without a gloss is its own tool tip, with no colon after it. headingGloss signals
    // that case by an empty string, as the next check shows.
    EXPECT_EQ(tip(2), QStringLiteral("Tên hệ tọa độ VN2000 múi 3 độ kinh tuyến trục 105°45'"));
    EXPECT_EQ(headingGloss(QStringLiteral("Ghi chú")), QString());
}

// A system's name over its three columns does not widen the first of them
// to its whole length: the columns after stay in sight.
TEST(GridView, ATitleOverSeveralColumnsSharesTheirWidth)
{
    GridView v(6, 4);
    GridModel& g = v.grid();
    // Both rows are headings now: the upper one holds the title, followed by two empty cells for
    // the columns it spans, and the lower one names each column.
    g.setFixedRows(2);
    v.setDefaultColumnWidth(60);
    const QString title = QStringLiteral("Hệ tọa độ VN2000, kinh tuyến trục 105°45', múi chiếu 3°, độ cao chuẩn Hòn Dấu");
    g.setRowCells(0, {QStringLiteral("TT"), title, {}, {}, QStringLiteral("Ghi chú"), {}});
    g.setRowCells(1, {QStringLiteral("TT"), QStringLiteral("X-North(m)"), QStringLiteral("Y-East(m)"),
                      QStringLiteral("H-Height(m)"), QString(), QStringLiteral("Ghi chú")});
    const QFontMetrics fm(v.horizontalHeader()->font());
    // The two bounds pin the share from both sides. One column stays under half of the title, yet
    // three columns of that width hold all of it, so each carries roughly a third.
    EXPECT_LT(v.columnWidthOf(1), fm.horizontalAdvance(title) / 2);
    EXPECT_GT(v.columnWidthOf(1) * 3, fm.horizontalAdvance(title));
    EXPECT_GT(v.columnWidthOf(2), fm.horizontalAdvance(QStringLiteral("Y-East(m)")));
}

// A skin chosen after the grid was made gives it a dark cell background:
// the heading strip past the last column follows, it is not left white.
TEST(GridView, HeadingStripFollowsTheSkinChosenLater)
{
    GridView v(3, 2);
    v.setGridStyle(28);
    // The palette is shared by the whole application, so it is kept here and put back before the
    // check, or later tests would run with the dark one.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Base, QColor(0x20, 0x24, 0x30));
    QApplication::setPalette(dark);
    QApplication::processEvents();
    // The sheet is copied while the dark palette is still set, since putting the old one back may
    // rebuild it. The colour 0x20, 0x24, 0x30 appears in it as #202430.
    const QString sheet = v.styleSheet();
    QApplication::setPalette(before);
    EXPECT_TRUE(sheet.contains(QStringLiteral("QHeaderView { background: #202430; }"))) << sheet.toStdString();
}

TEST(GridView, CopyGivesTabSeparatedRowsAndPasteGrows)
{
    GridView v(3, 3);
    GridModel& g = v.grid();
    g.setRowCells(1, {QString(), QStringLiteral("a"), QStringLiteral("b")});
    g.setRowCells(2, {QString(), QStringLiteral("c"), QString()});
    // The rectangle is given as left, top, right, bottom. The empty cell (2, 2) still gets its
    // tab, so each copied row has the same number of fields.
    v.selectCells({1, 1, 2, 2});
    EXPECT_EQ(v.selectionText(), QStringLiteral("a\tb\r\nc\t\r\n"));
    v.copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\tb\r\nc\t\r\n"));
    // Pasting two by two cells at (2, 2) needs columns 2 to 3 and rows 2 to 3, so a 3 by 3 grid
    // grows to 4 by 4. The line break that ends the text must not count as a further row.
    v.setCurrentCell(2, 2);
    EXPECT_TRUE(v.pasteClipboard());
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.columnCount(), 4);
    EXPECT_EQ(g.cell(3, 2), QStringLiteral("b"));
    EXPECT_EQ(g.cell(2, 3), QStringLiteral("c"));
    EXPECT_EQ(v.tableModel()->rowCount(), 3);
    // Nothing is selected again here: the cut relies on (2, 2) still being in the selection after
    // the paste.
    v.cutSelection();
    EXPECT_EQ(g.cell(2, 2), QString());
    EXPECT_TRUE(g.undo());
    EXPECT_EQ(g.cell(2, 2), QStringLiteral("a"));
}

TEST(GridView, BackspaceEmptiesTheCellForANewValue)
{
    GridView v(3, 4);
    GridModel& g = v.grid();
    g.setRowCells(1, {QString(), QStringLiteral("P1"), QStringLiteral("12.5")});
    g.setReadOnly(2, 2, true);
    // Read-only holds back the user's editing, not the program: this setCell comes after the flag
    // and its text is still expected to be there.
    g.setCell(2, 2, QStringLiteral("fixed"));
    v.resize(400, 200);
    v.show();
    QApplication::processEvents();
    v.setFocus();
    v.setCurrentCell(2, 1);
    // Backspace opens the editor empty, so the digits typed next replace 12.5 and are not added to
    // it.
    QTest::keyClick(&v, Qt::Key_Backspace);
    ASSERT_TRUE(v.editorOpen());
    auto* editor = v.findChild<QLineEdit*>(QStringLiteral("CellEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QString());
    QTest::keyClicks(editor, QStringLiteral("8.75"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor closes on a queued call
    EXPECT_EQ(g.cell(2, 1), QStringLiteral("8.75"));
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("P1"));
    // a read-only cell keeps its text and opens nothing
    v.setCurrentCell(2, 2);
    QTest::keyClick(&v, Qt::Key_Backspace);
    EXPECT_FALSE(v.editorOpen());
    EXPECT_EQ(g.cell(2, 2), QStringLiteral("fixed"));
    // one undo step gives the old value back
    EXPECT_TRUE(g.undo());
    EXPECT_TRUE(g.undo());
    EXPECT_EQ(g.cell(2, 1), QStringLiteral("12.5"));
}

TEST(GridView, TypingRightAfterAClickOnTheCurrentCellKeepsEveryCharacter)
{
    GridView v(3, 4);
    GridModel& g = v.grid();
    g.setRowCells(1, {QString(), QStringLiteral("P1"), QStringLiteral("12.5")});
    v.resize(400, 200);
    v.show();
    QApplication::processEvents();
    v.setFocus();
    const QPoint cell = v.visualRect(v.tableModel()->index(0, 1)).center();
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, cell);
    // Waiting out the double-click interval makes the second click a single click on the cell that
    // is already current, which is the case under test.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, cell);
    // keys go where the focus is, as they would from the keyboard
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("105"));
    // An edit start that the second click put off by the double-click interval has come due by
    // now. It must not reopen the editor or select its text, or the ".25" typed next would replace
    // "105".
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    auto* editor = v.findChild<QLineEdit*>(QStringLiteral("CellEditor"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral(".25"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g.cell(2, 1), QStringLiteral("105.25"));
}

TEST(GridView, AnEditEndedByAnyKeyIsReportedForTheCellTypedInto)
{
    // Tab and Backtab move on before the editor's close returns; the page
    // reading the reported cell must get the one typed into.
    const struct {
        const char* name;
        Qt::Key key;
    } ends[] = {{"Return", Qt::Key_Return}, {"Tab", Qt::Key_Tab}, {"Backtab", Qt::Key_Backtab},
                {"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}};
    // Each key gets a new grid, so no selection or open editor carries over. Cell (2, 2) is the
    // middle of the 3 by 3 editable cells, which leaves every key a neighbour to move to.
    for (const auto& k : ends) {
        GridView v(4, 4);
        v.resize(400, 200);
        v.show();
        QApplication::processEvents();
        v.setFocus();
        v.setCurrentCell(2, 2);
        std::vector<std::pair<int, int>> reported;
        QObject::connect(&v, &GridView::cellEdited, [&](int col, int row) { reported.emplace_back(col, row); });
        QTest::keyClick(&v, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(v.cellEditor());
        ASSERT_NE(editor, nullptr) << k.name;
        QTest::keyClicks(editor, QStringLiteral("C90"));
        QTest::keyClick(editor, k.key);
        QApplication::processEvents();
        EXPECT_EQ(v.grid().cell(2, 2), QStringLiteral("C90")) << k.name;
        ASSERT_FALSE(reported.empty()) << k.name;
        // The first report is the one compared: after Tab, a wrong column would show here as (3,
        // 2).
        EXPECT_EQ(reported.front(), std::make_pair(2, 2)) << k.name;
        // The key may have opened an editor on the cell it moved to. Escape closes it before this
        // grid goes out of scope.
        if (QWidget* e = v.cellEditor())
            QTest::keyClick(e, Qt::Key_Escape);
    }
}

TEST(GridView, EnterInAnOpenCellIsSeenByThePageWithTheTextTyped)
{
    // A page checks the cell on the grid's Enter (keyDown): it reads what
    // was typed, and the cell moves on by one column, once.
    GridView v(5, 4);
    v.grid().setCell(2, 1, QStringLiteral("10.60"));
    v.resize(400, 200);
    v.show();
    QApplication::processEvents();
    v.setFocus();
    v.setCurrentCell(2, 1);
    QStringList seen;
    int edits = 0;
    // The slot reads the current cell at the moment of the signal. It sees the typed text just
    // when the edit is stored before keyDown is sent and the current cell has not yet moved on.
    QObject::connect(&v, &GridView::keyDown, [&](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return)
            seen.append(v.grid().cell(v.grid().col(), v.grid().row()));
    });
    QObject::connect(&v, &GridView::cellEdited, [&](int, int) { ++edits; });
    QTest::keyClick(&v, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(v.cellEditor());
    ASSERT_NE(editor, nullptr);
    // Selecting all first makes the typing replace 10.60, wherever F2 left the cursor. The new
    // text is no number, and it still has to reach the page unchanged.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("2x.5a"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // The second pass gives calls queued late their turn, so a second move or a second cellEdited
    // would show in the checks below.
    QApplication::processEvents();
    EXPECT_EQ(seen, QStringList{QStringLiteral("2x.5a")});
    EXPECT_EQ(v.grid().cell(2, 1), QStringLiteral("2x.5a"));
    EXPECT_EQ(v.grid().col(), 3);
    EXPECT_EQ(edits, 1);
}

TEST(GridView, RedoAnswersCtrlYAndCtrlShiftZInTheGridAndInTheOpenCell)
{
    // Desktops bind one or the other to redo (the X11 platform Ctrl+Shift+Z
    // alone); the grid takes both.
    const struct {
        const char* name;
        Qt::KeyboardModifiers mods;
    } redoKeys[] = {{"Ctrl+Y", Qt::ControlModifier}, {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier}};
    GridView v(3, 4);
    GridModel& g = v.grid();
    v.resize(400, 200);
    v.show();
    QApplication::processEvents();
    v.setFocus();
    for (const auto& k : redoKeys) {
        // The key follows from the modifiers: with Shift it is Z, without it Y.
        const Qt::Key key = k.mods & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y;
        g.setCell(1, 1, QStringLiteral("10.000"));
        v.setCurrentCell(1, 1);
        // Delete empties the cell, Ctrl+Z brings 10.000 back, and the redo key must empty it
        // again.
        QTest::keyClick(&v, Qt::Key_Delete);
        QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(g.cell(1, 1), QStringLiteral("10.000")) << k.name;
        QTest::keyClick(&v, key, k.mods);
        EXPECT_EQ(g.cell(1, 1), QString()) << k.name;

        v.setCurrentCell(2, 1);
        QTest::keyClick(&v, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(v.cellEditor());
        ASSERT_NE(editor, nullptr) << k.name;
        QTest::keyClicks(editor, QStringLiteral("12"));
        // While the editor is open, undo and redo act on its text. Both typed digits go in one
        // step and come back in one.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor->text(), QString()) << k.name;
        QTest::keyClick(editor, key, k.mods);
        EXPECT_EQ(editor->text(), QStringLiteral("12")) << k.name;
        // Escape drops the typed text, so (2, 1) is empty again when the next key pair starts
        // here.
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
    }
}

TEST(GridView, PrintsEveryRowOverPagesWithTheHeadings)
{
    QTemporaryDir dir;
    GridView v(3, 201);
    GridModel& g = v.grid();
    g.setRowCells(0, {QStringLiteral("TT"), QStringLiteral("Tên điểm"), QStringLiteral("Cao độ")});
    for (int r = 1; r <= 200; ++r)
        g.setRowCells(r, {QString::number(r), QStringLiteral("Mốc %1").arg(r), QString::number(r * 0.5)});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("g.pdf")));
    v.print(&printer, false);
    QProcess p;
    // pdftotext writes to standard output when the target is "-". The test needs that tool
    // installed and fails at the wait below without it.
    p.start(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("g.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Mốc 200")));
    // The character after the number matters, since "Mốc 1" alone would also be found in "Mốc 10"
    // or "Mốc 100".
    EXPECT_TRUE(text.contains(QStringLiteral("Mốc 1\n")) || text.contains(QStringLiteral("Mốc 1 ")));
    EXPECT_GE(text.count(QStringLiteral("Tên điểm")), 2) << "the headings on every page";

    v.selectCells({1, 10, 2, 11});
    QPrinter sel(QPrinter::HighResolution);
    sel.setOutputFormat(QPrinter::PdfFormat);
    sel.setOutputFileName(dir.filePath(QStringLiteral("s.pdf")));
    v.print(&sel, true);
    p.start(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("s.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString part = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(part.contains(QStringLiteral("Mốc 11")));
    // Row 12 comes right after the selection. Its text would also be found within "Mốc 120", so
    // later rows printed by mistake are caught too.
    EXPECT_FALSE(part.contains(QStringLiteral("Mốc 12")));
}

// Searches a small model whose matches lie at (1, 1), (3, 1) and (2, 3), with one more in the
// heading (1, 0). An empty GridCellPos means nothing was found, and the options are reset between
// cases so that one does not affect the next.
TEST(GridSearch, DirectionsScopesAndOptions)
{
    GridModel g(4, 5);
    g.setCell(1, 1, QStringLiteral("DC1"));
    g.setCell(3, 1, QStringLiteral("dc2"));
    g.setCell(2, 3, QStringLiteral("Mốc DC3"));
    g.setCell(1, 0, QStringLiteral("DC heading"));
    GridSearchOptions o;
    using D = GridSearchOptions::Direction;
    using S = GridSearchOptions::Scope;
    EXPECT_EQ(findInGrid(g, QStringLiteral("dc"), o), (GridCellPos{1, 1}));
    // The search goes on after the given cell and does not return it. By default it runs along the
    // row, so (3, 1) comes before (2, 3).
    EXPECT_EQ(findInGrid(g, QStringLiteral("dc"), o, {1, 1}), (GridCellPos{3, 1}));
    o.direction = D::LeftToRight;
    // Column by column, the rest of column 1 holds nothing and column 2 comes before column 3, so
    // the same start now gives (2, 3).
    EXPECT_EQ(findInGrid(g, QStringLiteral("dc"), o, {1, 1}), (GridCellPos{2, 3}));
    o.direction = D::BottomToTop;
    EXPECT_EQ(findInGrid(g, QStringLiteral("dc"), o), (GridCellPos{2, 3}));
    o = {};
    o.caseSensitive = true;
    EXPECT_EQ(findInGrid(g, QStringLiteral("dc"), o), (GridCellPos{3, 1}));
    o = {};
    o.matchFirstCharacter = true;
    // The search does not wrap round either: DC1 at (1, 1) does start with the text but lies
    // before the start cell.
    EXPECT_EQ(findInGrid(g, QStringLiteral("DC"), o, {3, 1}), GridCellPos{}) << "Mốc DC3 does not start so";
    o = {};
    o.fixedCells = true;
    EXPECT_EQ(findInGrid(g, QStringLiteral("heading"), o), (GridCellPos{1, 0}));
    o = {};
    o.wholeWords = true;
    // In DC1, dc2 and DC3 the letters run straight into a digit, so they are no whole word. "DC
    // heading" would match, but fixed cells are left out by default.
    EXPECT_EQ(findInGrid(g, QStringLiteral("DC"), o), GridCellPos{});
    o = {};
    o.wildcards = true;
    // The question mark stands for the one character "ố", and the star for " DC".
    EXPECT_EQ(findInGrid(g, QStringLiteral("M?c*3"), o), (GridCellPos{2, 3}));
    o = {};
    g.setCurrentCell(2, 3);
    o.scope = S::CurrentRow;
    // With no start cell given, the current cell itself is searched and can be the answer.
    EXPECT_EQ(findInGrid(g, QStringLiteral("dc"), o), (GridCellPos{2, 3}));
    o.scope = S::CurrentColumn;
    EXPECT_EQ(findInGrid(g, QStringLiteral("dc1"), o), GridCellPos{});
    o = {};
    g.setReadOnly(3, 1, true);
    // Case is ignored, so three body cells match. The read-only one is passed over, which leaves 2
    // replaced, and the heading stays as it is.
    EXPECT_EQ(replaceAllInGrid(g, QStringLiteral("DC"), QStringLiteral("GPS\\1"), o), 2);
    // The replacement is the plain text GPS\1, not a reference to a captured group: the DC of DC1
    // becomes GPS\1 and its own 1 follows.
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("GPS\\11"));
    EXPECT_EQ(g.cell(3, 1), QStringLiteral("dc2")) << "read-only";
    EXPECT_TRUE(g.undo());
    EXPECT_EQ(g.cell(2, 3), QStringLiteral("Mốc DC3"));
}

} // namespace
