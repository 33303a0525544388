// The levelling tab of the profile page in the main window: its layouts and
// their menu, the run button on the ribbon, typing readings with Enter in the
// real grid, new and opened tables, and the older compressed tables refused
// on every road in.
#include "profile/editor/ui/frame_profile_section.h"
#include "profile_page_fixture.h"

#include "profile/editor/levelling.h"
#include "profile/editor/profile_files.h"

#include "common/ui/code_editor.h"
#include "common/ui/log.h"
#include "drawing/ui/frame_drawing.h"
#include "shell/frame_file.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"

#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/xls/xls_workbook.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::DialogAnswer;
using platform::GridModel;
using namespace profile;

namespace {

// Gives the tests the levelling grid and the ribbon of the window that ProfilePage has already
// shown. In the grid row 0 holds the headings and column 0 the row numbers, so data starts at cell
// (1, 1). Writing through grid() skips the cell editor and the Enter handling; typeEnter goes
// through the real view for the tests that need both.
struct LevellingTab : profile_ui_test::ProfilePage {
    GridModel& grid() const { return page->GridDC->grid(); }
    QAbstractButton* button(const char* name) const
    {
        return qobject_cast<QAbstractButton*>(window->ribbonControl(QString::fromLatin1(name)));
    }
    // Puts a file of exactly these bytes in the temporary folder and returns its full path. The
    // QFile is closed when it goes out of scope, so the caller can open the path at once.
    QString write(const char* name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        // EXPECT rather than ASSERT, because ASSERT leaves with a plain return and this function
        // has to return a path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Types `text` into the current cell as a user does and presses Enter.
    void typeEnter(int col, int row, const QString& text)
    {
        page->GridDC->setFocus();
        page->GridDC->setCurrentCell(col, row);
        // The first key opens the cell editor, the rest go into it.
        if (!text.isEmpty()) {
            // A text such as "15o0" sends its 1 to the grid here and "5o0" to the editor below.
            // The first character has to be one that Latin-1 can hold.
            QTest::keyClick(page->GridDC, text.at(0).toLatin1());
            if (page->GridDC->editorOpen())
                QTest::keyClicks(page->GridDC->cellEditor(), text.mid(1));
        }
        // Chosen after the typing, since the first key may have opened the editor. With no editor
        // open the Enter goes to the grid itself.
        QWidget* target = page->GridDC->editorOpen() ? page->GridDC->cellEditor() : page->GridDC;
        QTest::keyClick(target, Qt::Key_Return);
    }
};

} // namespace

// Visits the levelling tab (index 2), the layout tab (3) and the profile tab (0) in turn and
// checks what each switch does to the menu, the ribbon and the grid. The steps build on each
// other: the general kind chosen midway is still expected after the return to the profile tab.
TEST_F(LevellingTab, ShowingTheTabLaysItOutAndSwitchesTheRibbon)
{
    page->tabs()->setCurrentIndex(2);
    EXPECT_EQ(page->tabs()->tabText(3), QStringLiteral("Định dạng số liệu tính độ cao (Chi tiết)"));
    EXPECT_TRUE(page->ItemDD9->isVisible());
    EXPECT_TRUE(page->ItemDD9->isChecked());
    EXPECT_TRUE(page->ItemDD10->isVisible());
    // The menu is shared with the profile tab, so the entries other than the two levelling kinds
    // have to be hidden here.
    for (QAction* a : page->PopupMenu1->actions()) {
        if (a != page->ItemDD9 && a != page->ItemDD10) {
            EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
        }
    }
    EXPECT_EQ(button("sBitBtn1")->text(), kDetailLevellingCaption);
    EXPECT_EQ(button("sBitBtn1")->property("imageIndex").toInt(), 56);
    EXPECT_TRUE(button("sBitBtn1")->isEnabled());
    EXPECT_FALSE(button("sBitBtn8")->isVisible());
    EXPECT_EQ(window->FileName, QStringLiteral("DocaoCTTQ.prn"));
    EXPECT_EQ(ActiveDrawingFrame, nullptr);
    EXPECT_EQ(grid().columnCount(), 7);
    EXPECT_EQ(page->GridDC->columnWidthOf(6), 580);
    EXPECT_EQ(grid().cell(0, 3), QStringLiteral("3"));

    // The general kind re-labels the same cells.
    grid().setCell(3, 1, QStringLiteral("1234"));
    page->ItemDD10->trigger();
    EXPECT_EQ(page->tabs()->tabText(2), kGeneralLevellingCaption);
    EXPECT_EQ(page->tabs()->tabText(3), QStringLiteral("Định dạng số liệu tính độ cao (Tổng quát)"));
    EXPECT_EQ(grid().columnCount(), 8);
    EXPECT_EQ(grid().cell(3, 0), QStringLiteral("Số đọc trước"));
    EXPECT_EQ(grid().cell(3, 1), QStringLiteral("1234"));
    EXPECT_EQ(page->GridDC->columnWidthOf(7), 400);
    EXPECT_EQ(button("sBitBtn1")->text(), kGeneralLevellingCaption);
    EXPECT_EQ(page->PopupMenu1->defaultAction(), page->ItemDD10);

    // The layout tab gives the levelling tab back.
    page->tabs()->setCurrentIndex(3);
    EXPECT_EQ(page->tabs()->currentIndex(), 2);

    // The profile tab gets its own run button, tools and menu again.
    page->tabs()->setCurrentIndex(0);
    EXPECT_EQ(button("sBitBtn1")->text(), QStringLiteral("Vẽ TDTN"));
    EXPECT_EQ(button("sBitBtn1")->property("imageIndex").toInt(), 241);
    EXPECT_TRUE(button("sBitBtn8")->isVisible());
    EXPECT_FALSE(page->ItemDD9->isVisible());
    const QList<QAction*> items = page->PopupMenu1->actions();
    // Two unequal booleans mean that exactly one of the two entries is visible, whichever layout
    // the page is using.
    EXPECT_TRUE(items[0]->isVisible() != items[6]->isVisible()); // the layouts of the entry in use
    EXPECT_EQ(page->tabs()->tabText(2), kGeneralLevellingCaption);
}

// Presses the same ribbon button on two tabs to show that it follows the current one: the
// levelling tab computes its table and writes a file, the profile tab draws.
TEST_F(LevellingTab, TheRibbonsRunComputesTheTableAndDrawsTheProfileOnTheProfileTabs)
{
    page->tabs()->setCurrentIndex(2);
    // The result takes its folder and base name from here: levels.prn gives levels.cdo in the
    // temporary folder.
    page->FileNameDC = dir.filePath(QStringLiteral("levels.prn"));
    const QList<QStringList> rows{{"A", "1500", "", "", "10.000"}, {"P1", "", "1200"}, {"B", "", "", "1000", "10.600"}};
    // Three data rows and the heading row. The loop adds 1 to both indexes to skip row 0 and
    // column 0.
    grid().setRowCount(4);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid().setCell(c + 1, r + 1, rows[r][c]);
    button("sBitBtn1")->click();
    // B comes out at 10.000 + 1.500 - 1.000 = 10.500 against the given 10.600, so 0.100 is
    // missing. P1 is first 10.000 + 1.500 - 1.200 = 10.300 and takes half of that, 0.050, which
    // gives 10.350.
    EXPECT_EQ(grid().cell(5, 2), QStringLiteral("10.350"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("levels.cdo"))));
    EXPECT_TRUE(dialogs.asked().empty());

    // On the profile tab the same button draws the profile into the drawing tab.
    page->tabs()->setCurrentIndex(0);
    ProfileDocument& d = page->document();
    for (int k = 1; k <= 2; ++k) {
        // Row k exists once there are more than k entries, because the stakes are counted from 1.
        while (d.stakeCount() <= k)
            AddNew(d);
        d.GridTracdoc.setCell(kColTen, k, QStringLiteral("C%1").arg(k));
        d.GridTracdoc.setCell(kColLt, k, QString::number(20 * k));
        d.GridTracdoc.setCell(kColH, k, QStringLiteral("10"));
        GetRowValues(d, k);
    }
    button("sBitBtn1")->click();
    EXPECT_TRUE(dialogs.asked().empty()) << lastText().toStdString();
    EXPECT_EQ(page->tabs()->currentIndex(), 1);
}

// A loop runs from one given elevation to the next, here A to B and then B to C. Each has the back
// readings 1500 and 1400 but a single fore reading, so both must warn, and the warnings must
// neither stop the run nor ask a question.
TEST_F(LevellingTab, ReadingCountWarningsOfARunAreShownTogetherAfterIt)
{
    page->tabs()->setCurrentIndex(2);
    page->FileNameDC = dir.filePath(QStringLiteral("counts.prn"));
    // Two loops, each with one back reading more than its fore readings.
    const QList<QStringList> rows{{"A", "1500", "", "", "10.000"}, {"", "1400"}, {"B", "", "", "1000", "10.600"},
                                  {"B", "1500", "", "", "10.600"}, {"", "1400"}, {"C", "", "", "1200", "11.000"}};
    grid().setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid().setCell(c + 1, r + 1, rows[r][c]);
    button("sBitBtn1")->click();
    // No box per loop: the run finishes and the window lists both at once.
    EXPECT_TRUE(dialogs.asked().empty()) << lastText().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("counts.cdo"))));
    ASSERT_TRUE(Log->isVisible());
    const QStringList shown = Log->Editor->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(shown.size(), 2);
    for (const QString& line : shown)
        EXPECT_TRUE(line.endsWith(QStringLiteral("tổng số đọc sau lớn hơn tổng số đọc trước"))) << line.toStdString();
    // The lines must differ, so one warning repeated for both loops would not pass.
    EXPECT_NE(shown[0], shown[1]);
    Log->close();
}

// Types a whole loop through the view and checks what Enter does on the way: it adds rows, moves
// the cursor, adjusts the heights and starts the next loop. The cells are typed row by row because
// an Enter may add the row that a later call needs.
TEST_F(LevellingTab, EnterInTheGridMovesAsTheTableWantsAndClosesTheLoop)
{
    ASSERT_TRUE(FrameFile->commands().run(QStringLiteral("NewTDTNDCCT")));
    ASSERT_EQ(page->tabs()->currentIndex(), 2);
    // A heading row and one empty row, so the first Enter has to add row 2 itself.
    grid().setRowCount(2);
    typeEnter(1, 1, QStringLiteral("A"));
    EXPECT_EQ(grid().rowCount(), 3);
    EXPECT_EQ(grid().row(), 2);
    EXPECT_EQ(grid().col(), 1);
    // The cursor of the model and the current index of the view are two things, matched through
    // viewRow; both must have moved.
    EXPECT_EQ(page->GridDC->currentIndex().row(), page->GridDC->tableModel()->viewRow(2));
    typeEnter(2, 1, QStringLiteral("1500"));
    typeEnter(5, 1, QStringLiteral("10.000"));
    typeEnter(1, 2, QStringLiteral("P1"));
    typeEnter(3, 2, QStringLiteral("1200"));
    typeEnter(1, 3, QStringLiteral("B"));
    typeEnter(4, 3, QStringLiteral("1000"));
    typeEnter(5, 3, QStringLiteral("10.600"));
    // fh is the computed height minus the given one: 10.500 - 10.600 = -0.100.
    EXPECT_EQ(grid().cell(6, 3), QStringLiteral("Sai số khép mốc (A - B) fh = -0.100"));
    EXPECT_EQ(grid().cell(5, 2), QStringLiteral("10.350"));
    // The closing point also starts the next loop, so its name is carried into row 4, where the
    // cursor waits.
    EXPECT_EQ(grid().cell(1, 4), QStringLiteral("B"));
    EXPECT_EQ(grid().cellColor(1, 1), kLevelHighlight);
    EXPECT_EQ(grid().row(), 4);
    EXPECT_TRUE(grid().modified());
    EXPECT_TRUE(dialogs.asked().empty());

    // A bad reading: the message, the text kept, the cursor on it.
    typeEnter(2, 4, QStringLiteral("15o0"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("Số đọc sau nhập không đúng số thực"));
    EXPECT_EQ(dialogs.asked().back().caption, kCaption);
    EXPECT_EQ(grid().cell(2, 4), QStringLiteral("15o0"));
    EXPECT_EQ(grid().col(), 2);
    EXPECT_EQ(grid().row(), 4);
}

// Takes one changed table through Cancel, then Yes, and then saves the new table that follows.
// Each answer is queued before the command that will ask for it.
TEST_F(LevellingTab, ANewTableAsksForTheChangedOneAndCancelKeepsIt)
{
    page->tabs()->setCurrentIndex(2);
    page->FileNameDC = dir.filePath(QStringLiteral("mine.prn"));
    // This edit makes the table count as changed, which is what brings up the question.
    grid().editCell(1, 1, QStringLiteral("K1"));
    dialogs.queue(DialogAnswer::Cancel);
    // run() gives true even though the user cancels, so it does not tell whether a new table was
    // started; the cell and the tab text do.
    ASSERT_TRUE(FrameFile->commands().run(QStringLiteral("NewTDTNDCTQ")));
    EXPECT_EQ(lastText(), QStringLiteral("Số liệu độ cao chi tiết có thay đổi, lưu thay đổi vào tệp tin %1?").arg(page->FileNameDC));
    EXPECT_EQ(grid().cell(1, 1), QStringLiteral("K1"));
    EXPECT_EQ(page->tabs()->tabText(2), kDetailLevellingCaption);

    // Yes saves it under its name, then the new table starts.
    dialogs.queue(DialogAnswer::Yes);
    ASSERT_TRUE(FrameFile->commands().run(QStringLiteral("NewTDTNDCTQ")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mine.prn"))));
    EXPECT_EQ(grid().cell(1, 1), QString());
    EXPECT_EQ(page->tabs()->tabText(2), kGeneralLevellingCaption);
    EXPECT_EQ(grid().columnCount(), 8);
    EXPECT_EQ(page->FileNameDC, QStringLiteral("DocaoCTTQ.prn"));
    EXPECT_EQ(window->FileName, QStringLiteral("DocaoCTTQ.prn"));
    EXPECT_FALSE(grid().modified());

    // Save of the new table asks for a name and writes a ".prn" there.
    grid().editCell(1, 1, QStringLiteral("A"));
    FileRequest asked;
    // Stands in for the file dialog. It keeps the request for the checks and answers with the
    // extension .txt, which Save replaces: named.txt becomes named.prn.
    page->fileDialog = [&](const FileRequest& r, bool) {
        asked = r;
        return FileChoice{dir.filePath(QStringLiteral("named.txt"))};
    };
    page->Save();
    EXPECT_EQ(asked.title, QStringLiteral("Ghi tệp tính độ cao tổng quát"));
    EXPECT_EQ(asked.filter, QStringLiteral("Định dạng số liệu text (*.prn)|*.prn"));
    EXPECT_EQ(page->FileNameDC, dir.filePath(QStringLiteral("named.prn")));
    EXPECT_TRUE(QFile::exists(page->FileNameDC));
    EXPECT_FALSE(grid().modified());
}

// Three opens share one handler. It holds chosen and filter by reference, so changing these two
// variables is enough to answer the next open differently.
TEST_F(LevellingTab, OpenTakesTextTablesAndWorkbooks)
{
    const QString csv = write("table.csv", "A,1500,,,10.000\nP1,,1200,,\nB,,,1000,10.600\n");
    FileRequest asked;
    int filter = 1;
    QString chosen = csv;
    page->fileDialog = [&](const FileRequest& r, bool) {
        asked = r;
        FileChoice c{chosen};
        c.filterIndex = filter;
        return c;
    };
    ASSERT_TRUE(FrameFile->commands().run(QStringLiteral("OpenDCCT")));
    EXPECT_EQ(asked.title, QStringLiteral("Mở tệp số liệu tính cao độ chi tiết"));
    EXPECT_EQ(asked.filter, QStringLiteral("Định dạng brelko 3.22(*.prn, *.txt, *.csv)|*.prn; *.txt; *.csv|Định dạng "
                                           "Microsoft Excel 97 - 2003 (*.xls)|*.xls"));
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(page->tabs()->currentIndex(), 2);
    EXPECT_EQ(grid().cell(3, 2), QStringLiteral("1200"));
    // A table read from table.csv goes on under the name table.prn, so the name no longer points
    // at the source file.
    EXPECT_EQ(page->FileNameDC, dir.filePath(QStringLiteral("table.prn")));
    EXPECT_EQ(window->FileName, page->FileNameDC);
    EXPECT_FALSE(grid().modified());

    // A general workbook through the second filter.
    platform::xls::Writer book;
    platform::xls::Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    // The sheet has its headings and row numbers in the same places as the grid, so the elevation
    // of B is found again at column 4, row 2.
    sheet.rows = {{"TT", "Tên điểm", "Số đọc sau", "Số đọc trước", "Độ cao gốc"},
                  {"1", "A", "1500", "", "100"},
                  {"2", "B", "", "1000", "100.5"}};
    ASSERT_TRUE(book.addSheet(sheet));
    const QString xls = dir.filePath(QStringLiteral("book.xls"));
    ASSERT_TRUE(book.save(xls));
    chosen = xls;
    filter = 2;
    ASSERT_TRUE(FrameFile->commands().run(QStringLiteral("sBitBtn8")));
    EXPECT_EQ(asked.title, QStringLiteral("Mở tệp số liệu tính cao độ tổng quát"));
    EXPECT_EQ(page->tabs()->tabText(2), kGeneralLevellingCaption);
    EXPECT_EQ(grid().cell(4, 2), QStringLiteral("100.5"));
    EXPECT_EQ(grid().cellColor(4, 2), kLevelSkyBlue);
    EXPECT_EQ(page->FileNameDC, dir.filePath(QStringLiteral("book.prn")));

    // A cancelled dialog changes nothing.
    chosen.clear();
    ASSERT_TRUE(FrameFile->commands().run(QStringLiteral("OpenDCCT")));
    EXPECT_EQ(page->tabs()->tabText(2), kGeneralLevellingCaption);
    EXPECT_EQ(grid().cell(4, 2), QStringLiteral("100.5"));
}

// A drop, the levelling tab's own open command and the general Open must end the same way. A known
// cell is set and the file name noted first, so that a table loaded in part would show.
TEST_F(LevellingTab, ACompressedTableIsRefusedOnEveryRoadIn)
{
    page->tabs()->setCurrentIndex(2);
    grid().setCell(1, 1, QStringLiteral("KEEP"));
    const QString before = page->FileNameDC;
    // The lengths are given because the second part begins with a zero byte, where a plain C
    // string would end. The first literal is split before the A, which is a hexadecimal digit and
    // would otherwise be read into the escape \x14.
    const QByteArray archive = QByteArray("a\\\x04\x05\x14" "A\r\n", 8) + QByteArray("\x00\x01PK\x03\x04 packed", 13);
    const QString prn = write("old.prn", archive);
    const QString txt = write("old.txt", archive);
    // Checks one refusal, then clears the questions, so that the next road in cannot pass on the
    // message left by the last one.
    const auto refused = [&](const QString& path) {
        ASSERT_FALSE(dialogs.asked().empty());
        EXPECT_EQ(lastText(), CompressedDocumentText(path));
        EXPECT_TRUE(lastText().contains(QFileInfo(path).fileName()));
        EXPECT_EQ(grid().cell(1, 1), QStringLiteral("KEEP"));
        EXPECT_EQ(page->FileNameDC, before);
        EXPECT_EQ(page->tabs()->tabText(2), kDetailLevellingCaption);
        dialogs.clear();
    };
    window->DropFiles({prn});
    refused(prn);
    QString chosen = txt;
    int filter = 1;
    page->fileDialog = [&](const FileRequest&, bool) {
        FileChoice c{chosen};
        c.filterIndex = filter;
        return c;
    };
    ASSERT_TRUE(FrameFile->commands().run(QStringLiteral("sBitBtn8")));
    refused(txt);
    // The page's general Open with the levelling filters.
    chosen = prn;
    filter = 5;
    window->OpenExecute();
    refused(prn);
}
