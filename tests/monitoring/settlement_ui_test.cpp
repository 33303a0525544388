// The settlement chart window driven as a user drives it: dates and names
// typed with Enter, the run into a drawing, the files saved and reopened, and
// the main window's ribbon button and dropped files.
#include "monitoring/ui/form_ve_bd_lun.h"

#include "ui_form_ve_bd_lun.h"

#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/dialogs.h"
#include "platform/core/file_io.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/main_form.h"
#include "shell/services/result_tabs.h"
#include "support/ribbon_press.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each settlement test a fresh window and a fresh drawing, joined by the window class's
// static hooks, so a run draws into the test's own frame and a file choice is answered from
// nextFile and nextFilter. Dialogs are scripted too: answers are queued before the action that
// asks, and asked() keeps the questions in order for the test to check.
struct SettlementWindow : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TFormVeBDLun> form;
    std::unique_ptr<TFrameDrawing> drawing;
    // The file hook reads this and nextFilter when it is called, so a test sets both before the
    // click that opens the file dialog.
    QString nextFile;
    int nextFilter = 1;

    void SetUp() override
    {
        form = std::make_unique<TFormVeBDLun>();
        form->show();
        drawing = std::make_unique<TFrameDrawing>();
        drawing->show();
        // The hooks belong to the class, not to this form, and the lambdas hold the fixture's this
        // pointer, so they must not outlive the test.
        TFormVeBDLun::drawingTarget() = [this] { return drawing.get(); };
        TFormVeBDLun::fileDialog() = [this](const QString&, const QString&, const QString&, bool, int* index) {
            *index = nextFilter;
            return nextFile;
        };
    }
    void TearDown() override
    {
        // The hooks go first, while the form and drawing they lead to still exist. Left in place,
        // they would point into a destroyed fixture when the next test runs.
        TFormVeBDLun::drawingTarget() = nullptr;
        TFormVeBDLun::fileDialog() = nullptr;
        form.reset();
        drawing.reset();
    }
    platform::GridModel& ck() { return form->document().GridCK; }
    platform::GridModel& dc() { return form->document().GridDC; }
    // Arguments go column first, then row, as in the grid's own calls. Return is sent to the
    // editor, not the grid, so the text takes the path of a real entry with its checks and
    // follow-up. A failed ASSERT here leaves only this helper; the calling test goes on.
    void typeInto(platform::GridView* g, int col, int row, const QString& text)
    {
        g->setCurrentCell(col, row);
        ASSERT_TRUE(g->openEditor());
        auto* e = qobject_cast<QLineEdit*>(g->cellEditor());
        ASSERT_NE(e, nullptr);
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_F(SettlementWindow, DatesTypedWithEnter)
{
    // Day, month and a two-digit year with dashes are rewritten as dd/MM/yyyy. Accepting the date
    // also appends the row of the next cycle: header, cycle 1 and the new cycle 2 make 3 rows, and
    // the cursor moves to row 2.
    typeInto(form->GridCK, 1, 1, QStringLiteral("5-3-21"));
    EXPECT_EQ(ck().cell(1, 1), QStringLiteral("05/03/2021"));
    ASSERT_EQ(ck().rowCount(), 3);
    EXPECT_EQ(ck().cell(0, 2), QStringLiteral("2"));
    EXPECT_EQ(ck().row(), 2);
    // The height table follows the cycle table: the new cycle gets its own column there, added at
    // the right end.
    EXPECT_EQ(dc().cell(dc().columnCount() - 1, 0), QStringLiteral("H(m)-C.kỳ 2"));
    EXPECT_TRUE(dialogs.asked().empty());

    // Without the editor: a cell's text and Enter on the grid.
    ck().editCell(1, 2, QStringLiteral("3/2021"));
    form->GridCK->setCurrentCell(1, 2);
    QTest::keyClick(form->GridCK, Qt::Key_Return);
    // A month and year without a day become the first of that month. The date lies before cycle
    // 1's 05/03/2021 and is still accepted, since a fourth row is added without a question.
    EXPECT_EQ(ck().cell(1, 2), QStringLiteral("01/03/2021"));
    EXPECT_EQ(ck().rowCount(), 4);

    // The text has the right shape, but February has no day 31. The entry is refused with one
    // message, no row is added and the cursor stays on row 3 for another try.
    typeInto(form->GridCK, 1, 3, QStringLiteral("31/02/2021"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Nhập thời gian của chu kỳ"));
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Chuỗi: \"31/02/2021\" không đúng định dạng ngày... \"Nhập lại\"!"));
    EXPECT_EQ(ck().rowCount(), 4);
    EXPECT_EQ(ck().row(), 3);

    // Settlement input: the columns of cycles 2 and 3 only.
    ck().setCell(1, 3, QStringLiteral("01/04/2021"));
    form->form().ComboBox1->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it by hand to make the form react.
    Q_EMIT form->form().ComboBox1->activated(1);
    // Four columns are column 0, the names in column 1, and cycles 2 and 3. Cycle 1 has none,
    // because settlement is measured from it.
    EXPECT_EQ(dc().columnCount(), 4);
    EXPECT_EQ(dc().cell(2, 0), QStringLiteral("S(mm)-C.kỳ 2"));
}

// A block of 10 rows and 6 columns copied from a sheet fills 60 cells from
// the current one, with the cell closed or open, as in every other grid.
TEST_F(SettlementWindow, PasteFillsTheCellsOfTheBlock)
{
    QStringList lines;
    for (int r = 0; r < 10; ++r) {
        // Each cell gets its own text, so a misplaced one shows up: row index 4, column 2 holds
        // "12.004", and the first row reads M1, 11.000, 12.000 and so on.
        QStringList row{QStringLiteral("M%1").arg(r + 1)};
        for (int c = 1; c < 6; ++c)
            row << QStringLiteral("%1.%2").arg(10 + c).arg(r, 3, 10, QLatin1Char('0'));
        lines << row.join(u'\t');
    }
    // Rows are parted by tabs and CRLF with a line break after the last one too, the form in which
    // spreadsheets copy cells.
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The second pass starts with the first pass's cells unsaved, so New() asks about them and
    // needs an answer queued beforehand. The first pass starts from an untouched document.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "cell open" : "cell closed");
        if (open)
            dialogs.queue(platform::DialogAnswer::No);  // the first paste is not kept
        form->New();
        form->activateWindow();
        form->GridDC->setFocus();
        form->GridDC->setCurrentCell(1, 1);
        QWidget* target = form->GridDC;
        if (open) {
            ASSERT_TRUE(form->GridDC->openEditor());
            // With a cell open the key press reaches the line editor, which by itself would take
            // the whole block as the text of one cell. The expected result is the same spread over
            // the grid, with the editor closed afterwards.
            target = form->GridDC->cellEditor();
        }
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(dc().cell(1 + c, 1 + r), lines[r].split(u'\t')[c]) << r << " " << c;
        EXPECT_FALSE(form->GridDC->editorOpen());
    }
}

TEST_F(SettlementWindow, NamesFollowWithoutOverwriting)
{
    typeInto(form->GridDC, 1, 1, QStringLiteral("M09"));
    // A typed name fills the empty row below with the next number, carrying over digits: M09 gives
    // M10.
    EXPECT_EQ(dc().cell(1, 2), QStringLiteral("M10"));
    // Row 4 is filled before row 3 is typed. M11 would give M12 below it, but a name already there
    // must stay.
    dc().setCell(1, 4, QStringLiteral("KEEP"));
    typeInto(form->GridDC, 1, 3, QStringLiteral("M11"));
    EXPECT_EQ(dc().cell(1, 4), QStringLiteral("KEEP"));
    // A decimal comma is not accepted as a height. The message appears once and the cursor stays
    // on row 1.
    typeInto(form->GridDC, 2, 1, QStringLiteral("9,5"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Nhập độ cao không đúng số thực"));
    EXPECT_EQ(dc().row(), 1);
}

TEST_F(SettlementWindow, RunDrawsSavesAndReopens)
{
    form->form().EditTCT->setText(QStringLiteral("Tòa nhà B"));
    // The row is read anew on each pass. Every accepted date moves the cursor down one, so the
    // three dates land in rows 1, 2 and 3.
    for (const QString& t : {QStringLiteral("1/3/21"), QStringLiteral("11/3/21"), QStringLiteral("31/3/21")})
        typeInto(form->GridCK, 1, ck().row(), t);
    // The rows cover three cases: M1 has all heights, M2 starts only in cycle 2, and M3 has none.
    // M3 gets no chart and is named in the status text instead.
    const QStringList rows[] = {{"M1", "10.000", "9.995", "9.9875"}, {"M2", "", "20", "19.99"}, {"M3", "", "", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            dc().editCell(c + 1, r + 1, rows[r][c]);
    form->form().ButtonRun->click();
    // A finished run hides the window, while a refused one leaves it open.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->lastStatus, QStringLiteral("Bỏ qua các mốc không có số liệu: M3"));
    const platform::cad::CadDocument& cad = *drawing->document();
    QStringList titles, values;
    // Texts are told apart by their layer. Titles are stored in TCVN3 and must be converted before
    // comparing; the values are plain digits and need no conversion.
    cad.forEachEntity([&](const platform::cad::Entity& e) {
        const QString layer = cad.LayerGetName(e.layer);
        if (layer == QStringLiteral("Text_TieuDe"))
            titles << platform::cad::tcvn3ToUnicode(e.shape().text);
        if (layer == QStringLiteral("Text_Dolun"))
            values << e.shape().text;
    });
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Biểu đồ lún, Tòa nhà B- Mốc: M1"),
                                   QStringLiteral("Biểu đồ lún, Tòa nhà B- Mốc: M2")}));
    // Values are millimetres from the benchmark's first measured height. M1: (9.9875 - 10.000) x
    // 1000 = -12.50. M2 has no height in cycle 1, so it counts from cycle 2: 0.00, then (19.99 -
    // 20) x 1000 = -10.00.
    EXPECT_EQ(values, (QStringList{QStringLiteral("0.00"), QStringLiteral("-5.00"), QStringLiteral("-12.50"),
                                   QStringLiteral("0.00"), QStringLiteral("-10.00")}));

    // The charts by cycle drawn next stand beside those by benchmark, not on them.
    const platform::cad::Box byBenchmark = cad.GetExtentRect();
    // Extent and last id are taken before the second run, so whatever has a higher id afterwards
    // belongs to the charts by cycle.
    const platform::cad::EntityId last = cad.lastEntityId();
    form->form().sComboBox1->setCurrentIndex(int(monitoring::ChartKind::Cycle));
    Q_EMIT form->form().sComboBox1->activated(int(monitoring::ChartKind::Cycle));
    // The window is still hidden from the first run; click() works on a hidden button all the
    // same.
    form->form().ButtonRun->click();
    platform::cad::Box byCycle;
    for (platform::cad::EntityId id = last + 1; id <= cad.lastEntityId(); ++id)
        if (cad.entity(id))
            byCycle.add(cad.entityBox(id));
    // Without this check, a run that drew nothing would leave an empty box and make the position
    // tests below meaningless.
    ASSERT_TRUE(byCycle.valid());
    EXPECT_GT(byCycle.minX, byBenchmark.maxX);
    EXPECT_FALSE(byCycle.intersects(byBenchmark));
    form->form().sComboBox1->setCurrentIndex(int(monitoring::ChartKind::Benchmark));
    Q_EMIT form->form().sComboBox1->activated(int(monitoring::ChartKind::Benchmark));

    // Saved as settlements, then opened again.
    nextFile = dir.filePath(QStringLiteral("toa_nha.txt"));
    // The chosen filter decides the format and the extension: with filter 2 the name toa_nha.txt
    // is saved as toa_nha.lun.
    nextFilter = 2;
    form->form().BSaveAs->click();
    const QString lun = dir.filePath(QStringLiteral("toa_nha.lun"));
    ASSERT_TRUE(QFile::exists(lun));
    // Saving clears the modified mark, which is why opening the file next asks nothing.
    EXPECT_FALSE(form->document().modified());
    nextFile = lun;
    form->Chndng1->trigger();
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(form->form().EditTCT->text(), QStringLiteral("Tòa nhà B"));
    EXPECT_EQ(form->form().ComboBox1->currentIndex(), 1);
    EXPECT_EQ(dc().cell(2, 1), QStringLiteral("-5.00"));
    EXPECT_EQ(dc().cell(3, 1), QStringLiteral("-12.50"));
    // Cycle 2 is the first one M2 was measured in, so its settlement there is saved as an empty
    // cell, although the chart shows 0.00. Cycle 3 still gives -10.00.
    EXPECT_EQ(dc().cell(2, 2), QString());
    EXPECT_EQ(dc().cell(3, 2), QStringLiteral("-10.00"));

    // Saving over it asks first; No writes nothing.
    dc().editCell(3, 1, QStringLiteral("-13"));
    nextFile = lun;
    // The answer must be queued before the click, because the question is asked and answered
    // inside it.
    dialogs.queue(platform::DialogAnswer::No);
    form->form().BSaveAs->click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin ")));
    platform::DecodedText text;
    // The file is read back from disk: it must still hold -12.50, not the -13 typed into the grid
    // after the save.
    ASSERT_TRUE(platform::readTextFile(lun, &text));
    EXPECT_TRUE(text.text.contains(QStringLiteral("-12.50")));
}

TEST_F(SettlementWindow, UnsavedAxesAreAskedAbout)
{
    form->form().sComboBox1->setCurrentIndex(2);
    Q_EMIT form->form().sComboBox1->activated(2);
    EXPECT_TRUE(form->GridT->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VẼ BIỂU ĐỒ LÚN THEO TRỤC"));
    EXPECT_EQ(form->form().sEdit1->text(), QStringLiteral("0.1"));
    // The scale step follows the vertical scale typed: 10 times it.
    form->form().sEdit1->clear();
    // Typed key by key, because QLineEdit emits textEdited for user input but not for setText.
    // Here 0.5 x 10 gives a step of 5.
    QTest::keyClicks(form->form().sEdit1, QStringLiteral("0.5"));
    EXPECT_EQ(form->form().sEdit3->text(), QStringLiteral("5"));
    // This edit makes the document unsaved, so New asks first. Cancel must leave the axis table as
    // it was.
    form->document().GridT.editCell(1, 2, QStringLiteral("A1"));
    dialogs.queue(platform::DialogAnswer::Cancel);
    form->form().NewBT->click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Số liệu có thay đổi, lưu thay đổi vào tệp tin ?"));
    EXPECT_EQ(form->document().GridT.cell(1, 2), QStringLiteral("A1"));
    // A scale of 0 refuses the run, naming its box.
    form->form().sEdit2->setText(QStringLiteral("0"));
    form->form().ButtonRun->click();
    ASSERT_EQ(dialogs.asked().size(), 2u);
    // The earlier question is still on record, so this one has index 1. It quotes both the box's
    // label and the text found in it, and the refused run leaves the window open and the drawing
    // empty.
    EXPECT_EQ(dialogs.asked()[1].text, QStringLiteral("Ô \"TL ngang: 1/\" phải là một số khác 0: \"0\"."));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(drawing->document()->CountEntities(), 0);
}

TEST_F(SettlementWindow, FolderReadingAsksBeforeClearing)
{
    QDir().mkpath(dir.filePath(QStringLiteral("ct")));
    QFile f(dir.filePath(QStringLiteral("ct/CK_1.hh")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A cycle file holds a title line, a date line, then one benchmark per line with a tab before
    // its height.
    f.write("X\r\n01/03/2021\r\nM1\t10\r\n");
    f.close();
    dc().editCell(1, 1, QStringLiteral("TYPED"));
    TFormVeBDLun::folderDialog() = [&] { return dir.filePath(QStringLiteral("ct")); };
    // The same command is run twice with different answers: Cancel keeps the typed name, No drops
    // it and reads the folder, so M1 takes its place.
    dialogs.queue(platform::DialogAnswer::Cancel);
    form->Chnct1->trigger();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dc().cell(1, 1), QStringLiteral("TYPED"));
    dialogs.queue(platform::DialogAnswer::No);
    form->Chnct1->trigger();
    EXPECT_EQ(dc().cell(1, 1), QStringLiteral("M1"));
    // This hook refers to the test's local variables and TearDown does not clear it, so the test
    // does.
    TFormVeBDLun::folderDialog() = nullptr;
}

// The main window: the ribbon button, and a dropped ".lun" and cycle file.
TEST(SettlementMainWindow, RibbonAndDroppedFiles)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TMainFormOptions o;
    // Settings go to the temporary folder so that the user's own are neither read nor changed.
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    auto window = std::make_unique<TMainForm>(o);
    window->show();
    // The main window creates the chart window together with itself but keeps it hidden until the
    // button or a dropped file shows it.
    ASSERT_NE(FormVeBDLun, nullptr);
    EXPECT_FALSE(FormVeBDLun->isVisible());
    window->selectPage(shell::PageLevelNet);
    pressRibbon(*window, QStringLiteral("sSpeedButton303"));
    EXPECT_TRUE(FormVeBDLun->isVisible());
    FormVeBDLun->hide();

    const QString folder = dir.filePath(QStringLiteral("ct"));
    QDir().mkpath(folder);
    for (int k = 1; k <= 2; ++k) {
        QFile f(folder + QStringLiteral("/CK_%1.hh").arg(k));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The cycle number goes into both date and height: file 1 holds 01/03/2021 and 10.001,
        // file 2 holds 02/03/2021 and 10.002.
        f.write(QStringLiteral("Cầu X\r\n0%1/03/2021\r\nM1\t10.00%1\r\n").arg(k).toUtf8());
    }
    // Only the second file is dropped, yet its height belongs in column 3, the place of cycle 2,
    // after the names in column 1 and cycle 1 in column 2.
    window->DropFiles({folder + QStringLiteral("/CK_2.hh")});
    EXPECT_TRUE(FormVeBDLun->isVisible());
    EXPECT_EQ(FormVeBDLun->document().GridDC.cell(3, 1), QStringLiteral("10.002"));
    EXPECT_EQ(FormVeBDLun->form().EditTCT->text(), QStringLiteral("Cầu X"));
    // Vẽ draws into the levelling page's drawing tab.
    FormVeBDLun->form().ButtonRun->click();
    ASSERT_NE(DrawingFrameLevelNet, nullptr);
    EXPECT_GT(DrawingFrameLevelNet->document()->CountEntities(), 10);
    EXPECT_GE(DrawingFrameLevelNet->document()->layerIndex(QStringLiteral("Text_ChuKy")), 0);
    // Destroying the main window must also clear the global pointer, so that no later code reaches
    // a deleted form.
    window.reset();
    EXPECT_EQ(FormVeBDLun, nullptr);
}

} // namespace

#include "monitoring/ui/form_ve_cdn.h"
#include "ui_form_ve_cdn.h"

namespace {

// The displacement window: a pair appended by Enter in the last column, the
// table and the diagrams from the buttons, and the main window's button and
// dropped ".cdn".
TEST(DisplacementWindow, TableChartAndFiles)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TFormVeCDN form;
    form.show();
    TFrameDrawing drawing;
    drawing.show();
    QString shown, nextFile = dir.filePath(QStringLiteral("mang.cdn"));
    // The three hooks capture locals of this test by reference and are cleared at its end, before
    // those locals go out of scope.
    TFormVeCDN::drawingTarget() = [&] { return &drawing; };
    TFormVeCDN::reportShown() = [&](const QString& p) { shown = p; };
    TFormVeCDN::fileDialog() = [&](const QString&, const QString&, const QString&, bool) { return nextFile; };
    platform::GridModel& g = form.document().GridTD;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("VẼ BIỂU ĐỒ CHUYỂN DỊCH NGANG MỐC QUAN TRẮC  THEO CHU KỲ "));
    EXPECT_EQ(form.form().CBoxCKi->currentText(), QStringLiteral("3"));
    // Enter in the last column adds cycle 5.
    form.GridTD->setCurrentCell(9, 2);
    QTest::keyClick(form.GridTD, Qt::Key_Return);
    EXPECT_EQ(g.columnCount(), 12);
    EXPECT_EQ(g.cell(10, 0), QStringLiteral("Chu kỳ 5"));
    EXPECT_EQ(form.form().CBoxCkcs->count(), 5);
    // One name and three coordinate pairs. Each cycle moves by 0.003 and 0.004, a shift of 0.005
    // in length; cycles 4 and 5 stay empty.
    const QStringList row{QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("10.003"),
                          QStringLiteral("20.004"), QStringLiteral("10.006"), QStringLiteral("20.008")};
    for (int c = 0; c < row.size(); ++c)
        g.editCell(c + 1, 2, row[c]);
    // The report of a document without a name asks for one first.
    form.form().BTXuatKQ->click();
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_TRUE(QFile::exists(nextFile));
    // The report's name is built from the document's name just chosen plus the cycles compared:
    // cycle 3 against 1 and 2.
    EXPECT_EQ(shown, dir.filePath(QStringLiteral("mang_CK-3 voi CK-1 va 2.rtf")));
    EXPECT_TRUE(QFile::exists(shown));
    form.form().VeBDBT->click();
    int crosses = 0;
    drawing.document()->forEachEntity([&](const platform::cad::Entity& e) {
        // The comparison counts as 1 or 0, so the sum is the number of lines on this layer. Six
        // fits two strokes for each of P1's three cycles.
        crosses += drawing.document()->LayerGetName(e.layer) == QStringLiteral("Bieudo") && e.type == platform::cad::EntityType::Line;
    });
    EXPECT_EQ(crosses, 6);
    TFormVeCDN::drawingTarget() = nullptr;
    TFormVeCDN::reportShown() = nullptr;
    TFormVeCDN::fileDialog() = nullptr;
}

TEST(DisplacementWindow, MainWindowButtonAndDroppedFile)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    auto window = std::make_unique<TMainForm>(o);
    window->show();
    ASSERT_NE(FormVeCDN, nullptr);
    window->selectPage(shell::PagePlaneNet);
    pressRibbon(*window, QStringLiteral("ButtonCDN"));
    EXPECT_TRUE(FormVeCDN->isVisible());
    FormVeCDN->hide();
    const QString path = dir.filePath(QStringLiteral("a.cdn"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header's cycle numbers are kept, not counted anew from 1: "CK 8" becomes the heading
    // "Chu kỳ 8" over the second pair, which starts at column 4. The point itself goes to row 2.
    f.write("\t\t\tCK 7\t\tCK 8\r\nQ1\t1.000\t2.000\t1.001\t2.000\r\n");
    f.close();
    window->DropFiles({path});
    EXPECT_TRUE(FormVeCDN->isVisible());
    EXPECT_EQ(FormVeCDN->document().GridTD.cell(4, 0), QStringLiteral("Chu kỳ 8"));
    EXPECT_EQ(FormVeCDN->document().GridTD.cell(1, 2), QStringLiteral("Q1"));
    FormVeCDN->form().VeBDBT->click();
    // This test sets no drawing hook, so the diagram goes to the plane network page's own frame.
    ASSERT_NE(DrawingFramePlaneNet, nullptr);
    EXPECT_GT(DrawingFramePlaneNet->document()->CountEntities(), 5);
    window.reset();
    EXPECT_EQ(FormVeCDN, nullptr);
}

// Closing the program with unsaved tables in the two monitoring windows asks
// for each as the pages are asked: Cancel keeps the program open, Yes saves.
TEST(MonitoringWindows, ProgramCloseAsksForTheirUnsavedTables)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    TMainFormOptions o;
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    auto window = std::make_unique<TMainForm>(o);
    window->show();
    ASSERT_NE(FormVeBDLun, nullptr);
    ASSERT_NE(FormVeCDN, nullptr);
    // With a name already set, answering Yes can save straight to this file without a file dialog.
    FormVeBDLun->document().filename = dir.filePath(QStringLiteral("lun.dca"));
    FormVeBDLun->document().GridDC.editCell(1, 2, QStringLiteral("M1"));
    FormVeCDN->document().GridTD.editCell(1, 2, QStringLiteral("P1"));
    // Counts only the questions about unsaved data, so other messages do not disturb the result.
    auto asked = [&] {
        int n = 0;
        for (const platform::AskedDialog& d : dialogs.asked())
            n += d.text.startsWith(QStringLiteral("Số liệu có thay đổi"));
        return n;
    };
    dialogs.queue(platform::DialogAnswer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(asked(), 1) << "Cancel asks no further window";
    // Empties the record of the first attempt, so the count below covers the second close alone.
    dialogs.clear();
    // Answers are used in the order asked: the settlement window comes first and is saved, the
    // displacement window second and is dropped. Its document has no file name, so Yes there would
    // need one.
    dialogs.queue(platform::DialogAnswer::Yes);
    dialogs.queue(platform::DialogAnswer::No);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(asked(), 2);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("lun.dca"))));
    window.reset();
}

} // namespace
