// The route forms and the coordinate page's centreline run, driven as a user
// would, with scripted answers.
#include "route/alignment/ui/form_tdtd2b.h"
#include "route/alignment/ui/lt_form.h"

#include "coordinates/file_table.h"
#include "coordinates/ui/frame_coordinate.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/rtf/document_io.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>


#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder, scripted dialog answers and a shown main window with
// the coordinate page selected, so the tests drive the page through commands, keys and clicks and
// then check its grids and the files it left in the folder.
struct RoutePage : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    TFrameCoordinate* page = nullptr;

    void SetUp() override
    {
        // The coordinate file state is reached through a global accessor, so it is reset here
        // before the window exists and again in TearDown once the window is gone; otherwise one
        // test's state could reach the next.
        coordinates::resetCoordinateFiles();
        TMainFormOptions o;
        // Settings go into the temporary folder, so a run neither reads nor changes those of the
        // person running the tests.
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        o.updateCheck = false;
        window = std::make_unique<TMainForm>(o);
        window->show();
        window->selectPage(shell::PageCoordinate);
        page = CoordinateFrame();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use page
        // without checking it again.
        ASSERT_NE(page, nullptr);
        page->chooseKind(coordinates::ProjectKind::Apexes);
        // Result files take their folder and stem from this name: Road.tdd leads to Road.tdt,
        // Road.dpf and Road.rtf beside it.
        page->FileNameTDD = dir.filePath(QStringLiteral("Road.tdd"));
    }
    void TearDown() override
    {
        // The window goes first, while dialogs and dir are still alive and before the file state
        // is reset under it.
        window.reset();
        coordinates::resetCoordinateFiles();
    }
    // Fills columns 1 to 5 of grid row r with name, X, Y, R and L. setCell takes the column before
    // the row. An omitted R or L is written as an empty string, so calling this again for a row
    // also clears what stood there.
    void row(int r, const QString& n, const QString& X, const QString& Y, const QString& R = {}, const QString& L = {})
    {
        for (int c = 1; c <= 5; ++c)
            page->Gridtoadod.setCell(c, r, QStringList{n, X, Y, R, L}[c - 1]);
    }
};

} // namespace

TEST_F(RoutePage, RunShowsTheStakesAndTheReport)
{
    row(1, "A", "2100000", "500000");
    // Both legs are 1000 long and meet at a right angle, which leaves ample room for a radius of
    // 300; compare the short leg in the next test.
    row(2, "D1", "2101000", "500000", "300", "60");
    row(3, "B", "2101000", "501000");
    ASSERT_TRUE(window->commandTable().run(QStringLiteral("BTTinhChuyen3")));
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("Road.tdt")));
    EXPECT_EQ(page->FileNameKQ, dir.filePath("Road.rtf"));
    EXPECT_GT(page->Gridtoado.rowCount(), 50);
    // Row 2 is the second stake: its X of 2100020.000 lies 20 further along the first leg than A
    // at 2100000.
    EXPECT_EQ(page->Gridtoado.cell(0, 2), "2");
    EXPECT_EQ(page->Gridtoado.cell(2, 2), "2100020.000");
    EXPECT_FALSE(page->Memo1->isVisible());
    EXPECT_EQ(page->tabs()->tabText(page->tabs()->currentIndex()), "Kết quả");
}

TEST_F(RoutePage, ProblemsShowTheMessagesInsteadAndBadCellsStop)
{
    row(1, "A", "0", "0");
    // The turn is a right angle, so an arc of radius 300 needs a tangent of 300 · tan 45° = 300,
    // but the leg from A is only 100 long. The run must report this.
    row(2, "D1", "100", "0", "300", "0");
    row(3, "B", "100", "500");
    ASSERT_TRUE(window->commandTable().run(QStringLiteral("BTTinhChuyen3")));
    EXPECT_TRUE(page->Memo1->isVisible());
    EXPECT_TRUE(page->Memo1->toPlainText().contains("Không đủ đoạn nối"));
    EXPECT_TRUE(page->sButton1->isVisible());
    // A curve that does not fit still yields the stake file, unlike a cell that cannot be read.
    EXPECT_TRUE(QFile::exists(dir.filePath("Road.tdt")));

    // The first run left this file behind; without removing it, the last check could not tell
    // whether the second run had stopped before writing.
    QFile::remove(dir.filePath("Road.tdt"));
    // The X holds the letter O in place of the last zero, so it is not a number. The message must
    // name row 3, column 2, and the grid cursor must land on that same cell.
    row(3, "B", "10O", "500");
    row(4, "C", "200", "500");
    window->commandTable().run(QStringLiteral("BTTinhChuyen3"));
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked().back().text, "Dòng 3 cột 2, tọa độ đỉnh (X), không đúng số thực.");
    EXPECT_EQ(page->Gridtoadod.col(), 2);
    EXPECT_EQ(page->Gridtoadod.row(), 3);
    EXPECT_FALSE(QFile::exists(dir.filePath("Road.tdt")));
}

TEST_F(RoutePage, AFileThatCannotBeWrittenLeavesNoOldResultShown)
{
    row(1, "A", "2100000", "500000");
    row(2, "D1", "2101000", "500000", "300", "60");
    row(3, "B", "2101000", "501000");
    ASSERT_TRUE(window->commandTable().run(QStringLiteral("BTTinhChuyen3")));
    ASSERT_GT(page->Gridtoado.rowCount(), 50);
    // A folder bearing the file's name cannot be opened for writing, which makes the second run
    // fail. The file has to be removed first, or mkdir would fail instead.
    ASSERT_TRUE(QFile::remove(dir.filePath("Road.dpf")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Road.dpf"));
    window->commandTable().run(QStringLiteral("BTTinhChuyen3"));
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_TRUE(dialogs.asked().back().text.contains("Road.dpf"));
    // This cell held the first stake's X after the successful run, so finding it empty shows that
    // the old result was cleared.
    EXPECT_TRUE(page->Gridtoado.cell(2, 1).isEmpty());
}

// The road of a route on the page, judged by the files on disk: an apex
// table opened with Ctrl+O, a radius retyped in its cell, the centreline
// computed from the ribbon, Ctrl+S and Save As, the copy reopened and
// computed again.
TEST_F(RoutePage, TheRoadFromAnApexTableToTheRouteFilesOnDisk)
{
    const QString tdd = dir.filePath(QStringLiteral("Tuyen A.tdd"));
    // The first leg heads 30°, the second 120°.
    row(1, "A", "2100000", "500000");
    // X grows by 1000 · cos 30° = 866.025 and Y by 1000 · sin 30° = 500. The next leg changes X by
    // -500 and Y by 866.025, so it is also 1000 long and the turn is 90°.
    row(2, "D1", "2100866.025", "500500", "300", "60");
    row(3, "B", "2100366.025", "501366.025");
    // The table is written to disk directly, then the grid is emptied and the page given another
    // file name. What the checks after Ctrl+O find can then only have come from the opened file.
    coordinates::coordinateFiles().SaveFiletoadodinh(page->Gridtoadod, page->GridLTDB, tdd);
    for (int r = 1; r <= 3; ++r)
        row(r, {}, {}, {});
    page->Gridtoadod.setModified(false);
    page->FileNameTDD = dir.filePath(QStringLiteral("Toado.tdd"));

    // Sends Ctrl plus a key to the view showing the apex grid. The window is made active and the
    // view focused first, because Qt matches shortcuts against the active window and the focused
    // widget.
    const auto ctrl = [&](Qt::Key key) {
        QApplication::setActiveWindow(window.get());
        platform::GridView* v = page->view(page->Gridtoadod);
        v->setFocus();
        QTest::keyClick(v, key, Qt::ControlModifier);
    };
    // Clicks a ribbon button by name. The enabled check matters because click() does nothing on a
    // disabled button. A failed ASSERT leaves only this lambda, not the whole test.
    const auto press = [&](const char* name) {
        auto* button = qobject_cast<QToolButton*>(window->ribbonControl(QString::fromLatin1(name)));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    };
    // Returns the raw bytes, or an empty array if the file cannot be opened. The comparisons
    // further down are therefore made against files already shown to have content.
    const auto text = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Stands in for the file chooser: it checks which filter the page asks for and answers with
    // the saved table.
    page->chooseOpenFile = [&](const CoordinateFileRequest& r) {
        EXPECT_EQ(r.filterIndex, 4) << "the apex tables' filter";
        return CoordinateFileChoice{tdd, 4};
    };
    ctrl(Qt::Key_O);
    ASSERT_EQ(page->FileNameTDD, tdd);
    ASSERT_EQ(page->Gridtoadod.cell(1, 2), QStringLiteral("D1"));

    // The radius of D1 retyped: 300 becomes 250.
    platform::GridView* g = page->view(page->Gridtoadod);
    // Column 4 is R and row 2 is D1. The first digit typed on the grid opens the cell editor and
    // is kept, the remaining digits go to that editor, and Tab commits them: "2" followed by "50"
    // gives 250.
    g->setCurrentCell(4, 2);
    g->setFocus();
    QTest::keyClicks(g, QStringLiteral("2"));
    ASSERT_NE(g->cellEditor(), nullptr);
    QTest::keyClicks(g->cellEditor(), QStringLiteral("50"));
    QTest::keyClick(g->cellEditor(), Qt::Key_Tab);
    ASSERT_EQ(page->Gridtoadod.cell(4, 2), QStringLiteral("250"));

    ctrl(Qt::Key_S);
    EXPECT_FALSE(page->Gridtoadod.modified());
    platform::DecodedText saved;
    // The file is read back from disk, so the new radius has to be in the saved row and not just
    // in the grid.
    ASSERT_TRUE(platform::readTextFile(tdd, &saved));
    EXPECT_TRUE(saved.text.contains(QStringLiteral("D1 2100866.025 500500 250 60"))) << qPrintable(saved.text);

    press("BTTinhChuyen3");
    const QString stem = dir.filePath(QStringLiteral("Tuyen A"));
    // QFileInfo::size() is 0 for a missing file too, so one check covers both a file not written
    // and an empty one.
    for (const char* suffix : {".tdt", ".dpf", ".rtf", ".bdc", ".ytc"})
        EXPECT_TRUE(QFileInfo(stem + QLatin1String(suffix)).size() > 0) << suffix;
    EXPECT_TRUE(text(stem + QStringLiteral(".bdc")).contains("250.00")) << "the curve as retyped";
    // The report gives the first leg its own heading, not the reverse one.
    QTextDocument report;
    ASSERT_TRUE(platform::rtf::loadDocument(stem + QStringLiteral(".rtf"), &report).ok);
    const QString printed = report.toPlainText();
    // The heading is printed as degrees, minutes and seconds. Taken from D1 back to A, the same
    // leg would read 30 + 180 = 210.
    EXPECT_TRUE(printed.contains(QStringLiteral(" 30  0  0.0"))) << qPrintable(printed.left(1500));
    EXPECT_FALSE(printed.contains(QStringLiteral("210  0  0.0")));
    // Kept in memory as the reference for the stakes computed later from the copy.
    const QByteArray stakes = text(stem + QStringLiteral(".tdt"));

    // Save As, back on the apexes; the copy reopened computes the same stakes.
    page->showPage(0);
    const QString copy = dir.filePath(QStringLiteral("Tuyen B.tdd"));
    page->chooseSaveFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{copy, 1}; };
    window->ribbonAction(QStringLiteral("sTitleBar1Items7"))->trigger();
    // After Save As the page works on the copy, whose bytes must equal those of the table saved
    // before.
    ASSERT_EQ(page->FileNameTDD, copy);
    EXPECT_EQ(text(copy), text(tdd));
    page->chooseOpenFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{copy, 4}; };
    ctrl(Qt::Key_O);
    EXPECT_EQ(page->Gridtoadod.cell(4, 2), QStringLiteral("250"));
    press("BTTinhChuyen3");
    // Identical bytes show that the stakes follow from the table's contents and do not depend on
    // the file name.
    EXPECT_EQ(text(dir.filePath(QStringLiteral("Tuyen B.tdt"))), stakes);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST(RouteForms, SettingsDialogScaleInterlocksAndStartPoints)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TFormtdtd2b form;
    form.ComboBox1->setCurrentIndex(form.ComboBox1->findText("500"));
    // The handler is called directly because setCurrentIndex emits no change signal when the entry
    // is already current.
    form.ComboBox1Change();
    EXPECT_EQ(form.Edit1->text(), "50");
    EXPECT_EQ(form.Edit2->text(), "50");
    EXPECT_EQ(form.Edit3->text(), "2.5");
    EXPECT_EQ(form.Edit4->text(), "1");
    // With "Tạo bản vẽ" clear, ticking a load box is undone.
    form.CheckBox2->click();
    EXPECT_FALSE(form.CheckBox5->isChecked());
    form.CheckBox5->click();
    EXPECT_FALSE(form.CheckBox5->isChecked());
    // The second click returns CheckBox2 to its state on opening, and that alone ticks CheckBox5,
    // whose own click was undone just before.
    form.CheckBox2->click();
    EXPECT_TRUE(form.CheckBox5->isChecked());
    // A fixed offset enables the offsets.
    form.RadioButton3->click();
    EXPECT_TRUE(form.Edit5->parentWidget()->isEnabled());
    // "Chấp thuận" writes a missing .dau, keeps an existing one, none for Toado.slk.
    QString document = dir.filePath("Road.dcfx");
    // The lambda captures document by reference, so assigning a new path later redirects the form
    // without setting the callback again.
    form.currentDocument = [&] { return document; };
    // Column 2 holds X and column 3 holds Y, one start point per row. Each row becomes one line of
    // the .dau file, tab between the values and CRLF at the end.
    form.Grid.setCell(2, 1, "2100000.000");
    form.Grid.setCell(3, 1, "500000.000");
    form.Grid.setCell(2, 2, "2100000.000");
    form.Grid.setCell(3, 2, "500200.000");
    EXPECT_TRUE(form.OKClick());
    EXPECT_EQ(form.values().gridSpacingX, 50);
    EXPECT_DOUBLE_EQ(form.startY(2), 500200.0);
    QFile dau(dir.filePath("Road.dau"));
    ASSERT_TRUE(dau.open(QIODevice::ReadOnly));
    const QByteArray first = dau.readAll();
    dau.close();
    EXPECT_EQ(first, "2100000.000\t500000.000\r\n2100000.000\t500200.000\r\n");
    // The point is changed before the second OKClick; with the same points, a rewritten file would
    // look just like a kept one.
    form.Grid.setCell(3, 2, "500300.000");
    EXPECT_TRUE(form.OKClick());
    ASSERT_TRUE(dau.open(QIODevice::ReadOnly));
    EXPECT_EQ(dau.readAll(), first);
    dau.close();
    document = dir.filePath("Toado.slk");
    EXPECT_TRUE(form.OKClick());
    EXPECT_FALSE(QFile::exists(dir.filePath("Toado.dau")));
    // A bad start point, a step of 0: refused, the dialog stays open.
    form.Grid.setCell(2, 2, "21OOOOO");
    EXPECT_THROW(form.OKClick(), platform::Failure);
    EXPECT_EQ(form.Grid.cellColor(2, 2), platform::kGridRed);
    // The start point is made valid again so that the next refusal can only come from the step of
    // 0.
    form.Grid.setCell(2, 2, "2100000");
    form.Edit7->setText("0");
    EXPECT_THROW(form.OKClick(), platform::Failure);
    // The refused 0 did not replace the step held before.
    EXPECT_EQ(form.values().transitionStep, 0.1);
    // A one-line .dau fills row 1, then names the file.
    QFile one(dir.filePath("One.dau"));
    ASSERT_TRUE(one.open(QIODevice::WriteOnly));
    one.write("1.5\t2.5\r\n");
    one.close();
    // A try block is used because the message is checked too; ADD_FAILURE is reached only if the
    // load returns without throwing.
    try {
        form.LoadFileDD(one.fileName());
        ADD_FAILURE();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), "Không mở được tệp tin \"" + one.fileName() + "\"");
    }
    EXPECT_EQ(form.Grid.cell(2, 1), "1.5");
}

namespace {

// A small stake table held in memory for the offset dialog. Row 0 is the header, and index r in H,
// Hdt and sides belongs to row r of the grid, so all of them need three entries.
struct FakeStakes : TStakeTable {
    platform::GridModel grid{3, 3};
    platform::GridModel left{4, 2}, right{4, 2};
    std::vector<double> H{0, 10, 12.25}, Hdt{0, 1, 2};
    // Each stake has a list of multi-line texts, in which a line of item 1 pairs with the same
    // line of item 2. The second stake has only the header item, so the dialog must cope with a
    // stake without side rows.
    std::vector<QStringList> sides{{}, {"hdr", "1\n2\n5.5\nMT", "4\n\n6\n"}, {"hdr"}};
    FakeStakes()
    {
        grid.setCell(1, 0, "Lý trình");
        grid.setCell(2, 0, "Độ cao");
        grid.setCell(1, 1, "0");
        grid.setCell(2, 1, "10.50");
        grid.setCell(1, 2, "20");
        grid.setCell(2, 2, "12.25");
    }
    platform::GridModel& stakeGrid() override { return grid; }
    // The two numbers are used differently: h is the new elevation and replaces the old one, while
    // v is the shift and adds up in Hdt over successive calls.
    void elevationShifted(int r, double h, double v) override
    {
        H[size_t(r)] = h;
        Hdt[size_t(r)] += v;
    }
    void chainageShifted(int, double) override {}
    // The left side gets a pointer into sides, so the vector must not be resized while it is in
    // use. The right side answers nullptr, meaning no rows.
    QStringList* sideRows(int r, bool isLeft) override { return isLeft ? &sides[size_t(r)] : nullptr; }
    platform::GridModel* sideGrid(bool isLeft) override { return isLeft ? &left : &right; }
};

} // namespace

TEST(RouteForms, OffsetDialogShiftsTheFocusedStakeGrid)
{
    platform::ScriptedDialogs dialogs;
    TLTForm form;
    FakeStakes stakes;
    form.currentStakeTable = [&] { return static_cast<TStakeTable*>(&stakes); };
    form.setWindowTitle("Nhập giá trị cộng trừ cao độ tim");
    // Empty: a shift of 0 rewrites 10.50 as 10.5, the dialog stays open.
    form.Edit1->setText("");
    EXPECT_FALSE(form.OKClick());
    EXPECT_EQ(stakes.grid.cell(2, 1), "10.5");
    // 1.5 on 10 and 12.25, the cross sections too.
    stakes.grid.setCell(2, 1, "10");
    form.Edit1->setText("1.5");
    form.sCheckBox1->setChecked(true);
    EXPECT_TRUE(form.OKClick());
    EXPECT_EQ(stakes.grid.cell(2, 1), "11.5");
    EXPECT_EQ(stakes.grid.cell(2, 2), "13.75");
    // Hdt started at 1 and 2; the earlier shift of 0 added nothing, so 1.5 gives 2.5 and 3.5.
    EXPECT_DOUBLE_EQ(stakes.Hdt[1], 2.5);
    EXPECT_DOUBLE_EQ(stakes.Hdt[2], 3.5);
    // Only the third line moves, 5.5 + 1.5 = 7, with 6 as its partner. The first line stays 1 even
    // though its partner is 4.
    EXPECT_EQ(stakes.sides[1][1], "1\n2\n7\nMT");
    EXPECT_EQ(stakes.sides[1][2], "4\n\n6\n"); // a row without its distance is left as it is
    // Not a number: the error box, nothing changes.
    form.Edit1->setText("1,5");
    // A comma is not accepted as the decimal separator.
    EXPECT_FALSE(form.OKClick());
    EXPECT_EQ(dialogs.asked().back().text, "Giá trị nhập vào không đúng số thực");
    EXPECT_EQ(stakes.grid.cell(2, 1), "11.5");
    // Chainages; a grid without the column is refused, its first column untouched.
    form.setWindowTitle("Nhập giá trị cộng trừ lý trình cọc tim");
    // Changing the window title is enough to switch the dialog from elevations to chainages: the
    // second stake goes from 20 to 20 - 20 = 0.
    form.Edit1->setText("-20");
    EXPECT_TRUE(form.OKClick());
    EXPECT_EQ(stakes.grid.cell(1, 2), "0");
    // The column is found by its header text. Had the shift been applied regardless, the cell
    // would now read -20.
    stakes.grid.setCell(1, 0, "Tên");
    EXPECT_THROW(form.OKClick(), platform::Failure);
    EXPECT_EQ(stakes.grid.cell(1, 2), "0");
}
