// The levelling network page in the main window, driven as a user would: a
// sample dropped on the window, checked, adjusted, reported and drawn; a run
// stopped; the single-line readers chosen by the fixed rows; a design by
// heights; save and reopen; one computation at a time on both pages.
#include "network/levelling/ui/frame_adnet.h"

#include "network/levelling/levelling_file.h"
#include "network/plane/ui/frame_apnet.h"

#include "tests/network/plane/plane_test_support.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/editor/frame_editors.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/report/rtf_escape.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using platform::DialogAnswer;
using plane_testing::row;

namespace {

// The path ends with a slash so that a file name can be appended directly. Tests work on copies of
// these files, because a run writes its reports beside the document it was given.
const QString kSampleDir = QString(BRELKO_SOURCE_DIR) + "/resources/Solieumau/";

// Every test gets a main window of its own, working in a temporary folder with scripted answers in
// place of message boxes. The members are destroyed in reverse order, so the folder and the
// dialogs outlive the window even when it is not reset by hand.
struct LevellingPage : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    TFrameADNET* page = nullptr;

    void SetUp() override
    {
        TMainFormOptions o;
        // The settings go into the temporary folder, so that one test's settings do not reach
        // another test.
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        window = std::make_unique<TMainForm>(o);
        window->show();
        // The page belongs to the window and can be looked up only once the window exists. If it
        // is null, the fatal assertion keeps the test body from running, so the bodies use `page`
        // unchecked.
        page = LevelFrame();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        // Several tests end with unsaved edits, and closing the window may ask about them. The
        // answers have to be queued before the reset; eight leaves room for more than one
        // question.
        for (int i = 0; i < 8; ++i)
            dialogs.queue(DialogAnswer::No);
        window.reset();
    }
    QString sample()
    {
        for (const char* ext : {".dc", ".xyh"}) {
            const QString to = dir.filePath(QStringLiteral("Luoi_do_cao") + QLatin1String(ext));
            // QFile::copy refuses to overwrite, so an earlier copy is removed first. This lets a
            // test call sample() twice and get the untouched sample again under the same name.
            QFile::remove(to);
            EXPECT_TRUE(QFile::copy(kSampleDir + QStringLiteral("Luoi_do_cao") + QLatin1String(ext), to));
        }
        return dir.filePath(QStringLiteral("Luoi_do_cao.dc"));
    }
    // Looks for a fragment in all the questions recorded so far. Nothing clears the record between
    // steps, so a question stays found once it has been asked, and a negative check covers
    // everything before it too.
    bool asked(const QString& text) const
    {
        for (const auto& a : dialogs.asked())
            if (a.text.contains(text))
                return true;
        return false;
    }
    // Cuts exactly three characters, so it fits only a path ending in ".dc" or another extension
    // of that length: "tuyen2.dc" gives "tuyen2", to which "_kl.rtf" or ".h" is added.
    QString stem(const QString& path) const { return path.left(path.size() - 3); }
    // Counts the polylines in the levelling drawing, which stand for the drawn sections. With no
    // drawing frame yet the count is 0, so it can be taken before the first drawing.
    int drawnLines() const
    {
        int lines = 0;
        if (DrawingFrameLevelNet)
            DrawingFrameLevelNet->document()->forEachEntity([&](const platform::cad::Entity& e) {
                if (e.type == platform::cad::EntityType::Polyline)
                    ++lines;
            });
        return lines;
    }
};

TEST_F(LevellingPage, TheRoadOfADroppedSample)
{
    const QString path = sample();
    window->DropFiles({path});
    levelling::LevellingDocument& doc = page->document();
    EXPECT_EQ(doc.FileName, path);
    // Cells are addressed column first, then row: this is the name in the second fixed row, and
    // cell(3, 1) below is the height difference of the first section.
    EXPECT_EQ(doc.Gridcaodogoc.cell(1, 2), QStringLiteral("B"));
    EXPECT_EQ(doc.Gridtridochenhcao.cell(3, 1), QStringLiteral("1.2352"));
    EXPECT_EQ(page->Edit34->text(), QStringLiteral("LƯỚI KHỐNG CHẾ ĐỘ CAO KỸ THUẬT KHU MẪU"));
    // Reading a file fills the grids but must not count as an edit, or closing straight afterwards
    // would ask to save.
    EXPECT_FALSE(doc.Cothaydoi());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Luoi_do_cao.dc")));

    page->RunKT();
    const QString kl = stem(path) + QStringLiteral("_kl.rtf");
    EXPECT_TRUE(QFileInfo::exists(kl));
    ASSERT_NE(EditorFrameLevelNet, nullptr);
    EXPECT_EQ(QFileInfo(EditorFrameLevelNet->FileName).fileName(), QFileInfo(kl).fileName());
    // The caption is compared after the run because the button must be back to its resting text
    // once the run has ended.
    EXPECT_EQ(page->ButtonKTDC.caption, QStringLiteral("Kiểm tra"));

    page->RunBS();
    EXPECT_TRUE(QFileInfo::exists(stem(path) + QStringLiteral(".rtf")));
    EXPECT_TRUE(QFileInfo::exists(stem(path) + QStringLiteral(".h")));
    EXPECT_EQ(QFileInfo(EditorFrameLevelNet->FileName).fileName(), QStringLiteral("Luoi_do_cao.rtf"));
    EXPECT_EQ(page->ButtonBSDC.caption, QStringLiteral("Bình sai"));
    EXPECT_FALSE(page->running());
    ASSERT_NE(DrawingFrameLevelNet, nullptr);
    // Seven lines, one for each of the seven difference rows that are compared after the save
    // below.
    EXPECT_EQ(drawnLines(), 7);
    EXPECT_EQ(dialogs.unexpected(), 0);

    // Saved and read back through the dialogs, every cell kept.
    const QString copy = dir.filePath(QStringLiteral("copy.dc"));
    // The lambda stands in for the file dialog: it returns the path and the number of the file
    // filter chosen. Filter 1 goes with the program's own ".dc" here.
    page->chooseSaveFile = [&](const FileRequest&) { return FileChoice{copy, 1}; };
    page->SaveAS();
    EXPECT_EQ(doc.FileName, copy);
    // A separate document is loaded, so the comparison is with what reached the disk and not with
    // the page's own grids.
    levelling::LevellingDocument back;
    ASSERT_EQ(levelling::LoadFile(back, copy), levelling::LevellingLoadResult::Loaded);
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(back.Gridtridochenhcao.cell(c, r), doc.Gridtridochenhcao.cell(c, r));
    EXPECT_EQ(back.settings.EditCT, QStringLiteral("30mm"));
}

// The road of a user: the sample opened through the window's Open, a height
// difference typed into the grid, the network adjusted, Ctrl+S and Save As
// through their actions, and both files read back with the typed value.
TEST_F(LevellingPage, RoadOpenEditComputeSaveAndReopen)
{
    const QString path = sample();
    // The window's Open acts on the page in front, so the levelling page is selected first.
    window->selectPage(shell::PageLevelNet);
    page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{path, 1}; };
    window->OpenExecute();
    levelling::LevellingDocument& doc = page->document();
    ASSERT_EQ(doc.FileName, path);

    // 5 cm into P1-P2 through the grid's own editor.
    page->tabs()->setCurrentIndex(1);
    platform::GridView* g = page->Gridtridochenhcao;
    g->setFocus();
    // Column 3, row 2, the same order as cell(3, 2): the height difference of the second section.
    g->setCurrentCell(3, 2);
    // The first key opens the cell editor and is itself typed into it. Ctrl+A then selects that
    // text, so that "1.8271" replaces the "1" and does not follow it as "11.8271".
    QTest::keyClicks(g, QStringLiteral("1"));
    ASSERT_TRUE(g->editorOpen());
    QTest::keyClick(g->cellEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(g->cellEditor(), QStringLiteral("1.8271"));
    // Return closes the editor and puts the text into the document; the save further down depends
    // on this.
    QTest::keyClick(g->cellEditor(), Qt::Key_Return);
    ASSERT_EQ(doc.Gridtridochenhcao.cell(3, 2), QStringLiteral("1.8271"));
    EXPECT_TRUE(doc.Cothaydoi());

    // The adjustment warns of the blunder and names its section; going on
    // gives the report with the test in it.
    dialogs.queue(DialogAnswer::No);
    page->RunBS();
    EXPECT_TRUE(asked(QStringLiteral("đoạn P1-P2")));
    const QString report = stem(path) + QStringLiteral(".rtf");
    ASSERT_TRUE(QFileInfo::exists(report));
    QFile rtf(report);
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    // RTF holds letters outside ASCII as escapes, so the heading must be escaped the same way
    // before it can be found in the file.
    EXPECT_TRUE(QString::fromUtf8(rtf.readAll()).contains(platform::report::rtfEscape(QStringLiteral("Kiểm định toàn cục"))));

    // Ctrl+S on the data tab writes the document where it was opened.
    page->tabs()->setCurrentIndex(1);
    g->setFocus();
    QTest::keySequence(window.get(), QKeySequence::Save);
    EXPECT_FALSE(doc.Cothaydoi());
    // Save As through its action, to another name.
    const QString copy = dir.filePath(QStringLiteral("ban_sao.dc"));
    page->chooseSaveFile = [&](const FileRequest&) { return FileChoice{copy, 1}; };
    window->SaveASExecute();
    EXPECT_EQ(doc.FileName, copy);
    // The first file was written by Ctrl+S and the second by Save As, so both ways of saving must
    // have kept the typed value.
    for (const QString& file : {path, copy}) {
        levelling::LevellingDocument back;
        ASSERT_EQ(levelling::LoadFile(back, file), levelling::LevellingLoadResult::Loaded) << file.toStdString();
        EXPECT_EQ(back.Gridtridochenhcao.cell(3, 2), QStringLiteral("1.8271")) << file.toStdString();
        for (int r = 1; r <= 7; ++r)
            for (int c = 1; c <= 4; ++c)
                EXPECT_EQ(back.Gridtridochenhcao.cell(c, r), doc.Gridtridochenhcao.cell(c, r));
    }
}

TEST_F(LevellingPage, StopMidRunRestoresTheButton)
{
    window->DropFiles({sample()});
    // The second press comes while the run lets the window's events through
    // (the first time it does, as the last pump is long past).
    QTimer::singleShot(0, [this] { page->RunBS(); });
    // Sleeping does not run the event loop, so the timer stays pending and fires inside the RunBS
    // below, not before it.
    QThread::msleep(100);
    bool ended = false;
    // A stopped run leaves by an exception, and either type counts. If RunBS returned normally,
    // `ended` would stay false and the test would fail.
    try {
        page->RunBS();
    } catch (const platform::Abort&) {
        ended = true;
    } catch (const platform::Failure&) {
        ended = true;
    }
    EXPECT_TRUE(ended);
    // The caption and the running state must be restored on the way out through the exception too,
    // or the page would be left unable to start another run.
    EXPECT_EQ(page->ButtonBSDC.caption, QStringLiteral("Bình sai"));
    EXPECT_FALSE(page->running());
}

TEST_F(LevellingPage, OneComputationAtATimeOnBothPages)
{
    window->DropFiles({sample()});
    TFrameAPNET* plane = PlaneFrame();
    ASSERT_NE(plane, nullptr);
    // Starts as true so that the test fails if the timer does not fire during the run or if the
    // button is not found.
    bool planeEnabled = true;
    QTimer::singleShot(0, [&] {
        if (auto* b = window->findChild<QAbstractButton*>(QStringLiteral("ButtonBSMB")))
            planeEnabled = b->isEnabled();
        plane->RunBS(); // refused while the levelling run holds the engine
        // Either an enabled button or a plane run that started leaves the flag true, so the one
        // check at the end covers both.
        planeEnabled = planeEnabled || plane->running();
    });
    QThread::msleep(100);
    page->RunBS();
    EXPECT_FALSE(planeEnabled);
}

// The same five-point line A, P1, B, P2, C is checked twice, with only the number of fixed points
// changed. With A and C fixed it is one route from end to end; with B fixed as well it splits into
// A-B and B-C.
TEST_F(LevellingPage, FixedRowsChooseTheSingleLineReaders)
{
    for (int fixedRows : {2, 3}) {
        SCOPED_TRACE(fixedRows);
        page->NewBSPTD();
        levelling::LevellingDocument& doc = page->document();
        const QString names[] = {QStringLiteral("A"), QStringLiteral("P1"), QStringLiteral("B"), QStringLiteral("P2"), QStringLiteral("C")};
        row(doc.Gridcaodogoc, 1, {QStringLiteral("A"), QStringLiteral("10")});
        row(doc.Gridcaodogoc, 2, {fixedRows == 2 ? QStringLiteral("C") : QStringLiteral("B"), QStringLiteral("12")});
        if (fixedRows == 3)
            row(doc.Gridcaodogoc, 3, {QStringLiteral("C"), QStringLiteral("14")});
        // Each row holds the difference to the next point, the length and the point's own name, so
        // five points make four legs and the last "0" only fills its row. With three fixed points,
        // 1.001 + 0.999 = 2.000 agrees with 12 - 10, and 1.002 + 0.998 = 2.000 with 14 - 12.
        const char* dh[] = {"1.001", "0.999", "1.002", "0.998", "0"};
        for (int k = 0; k < 5; ++k)
            row(doc.Gridtridochenhcao, k + 1, {QLatin1String(dh[k]), QStringLiteral("1"), names[k]});
        // Each pass has its own file name, so a report left by the first pass cannot satisfy the
        // second.
        doc.FileName = dir.filePath(QStringLiteral("tuyen%1.dc").arg(fixedRows));
        page->RunKT();
        // The single-line check with its two ends, the general one with a
        // route per pair of fixed points.
        const QString kl = stem(doc.FileName) + QStringLiteral("_kl.rtf");
        ASSERT_TRUE(QFileInfo::exists(kl));
        QFile f(kl);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        // One route from end to end, or one per pair of fixed points.
        EXPECT_TRUE(rtf.contains("P2"));
        // The search stops at "Tuy" because the next letter of the word is not ASCII and is
        // escaped in RTF. A second numbered route appears only when B is fixed too.
        EXPECT_EQ(rtf.contains("2. Tuy"), fixedRows == 3);
        // Meant for the question about unsaved data that starting the next new line can raise.
        dialogs.queue(DialogAnswer::No);
    }
}

TEST_F(LevellingPage, ADesignByHeightsWritesNoClosureReport)
{
    page->NewTKPT();
    levelling::LevellingDocument& doc = page->document();
    // The design by heights has no column for height differences, since they follow from the
    // heights in the fixed grid. The rows below therefore hold from, to and length.
    EXPECT_EQ(doc.Gridtridochenhcao.columnCount(), 5);
    row(doc.Gridcaodogoc, 1, {QStringLiteral("A"), QStringLiteral("10")});
    row(doc.Gridcaodogoc, 2, {QStringLiteral("P1"), QStringLiteral("11")});
    row(doc.Gridcaodogoc, 3, {QStringLiteral("P2"), QStringLiteral("12")});
    // Column 3 is the origin column: ticking row 1 makes A the origin, while P1 and P2 only supply
    // their heights.
    doc.Gridcaodogoc.addCheckBox(3, 1, true);
    doc.Gridcaodogoc.setCheckBoxState(3, 1, true);
    row(doc.Gridtridochenhcao, 1, {QStringLiteral("A"), QStringLiteral("P1"), QStringLiteral("1.0")});
    row(doc.Gridtridochenhcao, 2, {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("1.2")});
    row(doc.Gridtridochenhcao, 3, {QStringLiteral("P2"), QStringLiteral("A"), QStringLiteral("0.8")});
    doc.FileName = dir.filePath(QStringLiteral("thietke.dc"));
    // The outcome of the run is left open here. What is checked is that no closure report appears
    // and that the button shows its design caption, however the run ends.
    try {
        page->RunBS();
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("thietke_kl.rtf"))));
    EXPECT_EQ(page->ButtonBSDC.caption, QStringLiteral("Thiết kế"));
}

TEST_F(LevellingPage, ADropAsksAboutUnsavedDataFirst)
{
    window->DropFiles({sample()});
    page->document().Gridcaodogoc.editCell(1, 1, QStringLiteral("A9"));
    ASSERT_TRUE(page->document().Cothaydoi());
    // Cancel must abandon the drop altogether. Had the sample been read again, the first cell
    // would hold "A" and not the edited "A9".
    dialogs.queue(DialogAnswer::Cancel);
    window->DropFiles({sample()});
    EXPECT_TRUE(asked(QStringLiteral("Số liệu bình sai độ cao có thay đổi, lưu thay đổi vào tệp tin")));
    EXPECT_EQ(page->document().Gridcaodogoc.cell(1, 1), QStringLiteral("A9"));
}

TEST_F(LevellingPage, RoutesOfTheSampleAndTheDrawingCommand)
{
    window->DropFiles({sample()});
    page->RunTaoK();
    // Tab 2 holds the routes; building them brings it to the front.
    EXPECT_EQ(page->tabs()->currentIndex(), 2);
    EXPECT_FALSE(page->document().Gridvongkhep.cell(1, 1).isEmpty());
    EXPECT_EQ(page->ButtonTaotuyenkhepDC.caption, QStringLiteral("Tự tạo tuyến khép"));
    // The network is drawn without an adjustment before it, and the drawing takes its name from
    // the document, with ".dwg" in place of ".dc".
    page->VeLuoi();
    EXPECT_EQ(drawnLines(), 7);
    ASSERT_NE(DrawingFrameLevelNet, nullptr);
    EXPECT_EQ(DrawingFrameLevelNet->FileNameDWG, dir.filePath(QStringLiteral("Luoi_do_cao.dwg")));
}

} // namespace

namespace {

TEST_F(LevellingPage, ExportsKeepTheDocumentAndADroppedApnetFileIsAskedAndRead)
{
    window->DropFiles({sample()});
    page->RunTaoK();
    const QString sl = dir.filePath(QStringLiteral("xuat.sl"));
    // Filter 4 selects the export to ".sl". The routes were built before it so that they are part
    // of what is exported.
    page->chooseSaveFile = [&](const FileRequest&) { return FileChoice{sl, 4}; };
    page->SaveAS();
    EXPECT_TRUE(QFileInfo::exists(sl));
    // Named after the export in the current layout, not written into it.
    EXPECT_EQ(page->document().FileName, dir.filePath(QStringLiteral("xuat.dc")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("xuat.dc"))));

    page->document().Gridcaodogoc.editCell(1, 1, QStringLiteral("A9"));
    // No discards the edit and lets the drop go on, so "A" is expected back in the first cell
    // below.
    dialogs.queue(DialogAnswer::No);
    window->selectPage(shell::PageLevelNet);
    window->DropFiles({sl});
    EXPECT_TRUE(asked(QStringLiteral("Số liệu bình sai độ cao có thay đổi")));
    levelling::LevellingDocument& doc = page->document();
    EXPECT_EQ(doc.FileName, dir.filePath(QStringLiteral("xuat.dc")));
    EXPECT_EQ(doc.Gridcaodogoc.cell(1, 1), QStringLiteral("A"));
    EXPECT_EQ(doc.Gridtridochenhcao.cell(3, 7), QStringLiteral("0.5118"));
    // The routes must survive the export and the reading back, not only the heights and the
    // differences.
    EXPECT_FALSE(doc.Gridvongkhep.cell(2, 1).isEmpty());
    EXPECT_FALSE(doc.Cothaydoi());
}

} // namespace

namespace {

TEST_F(LevellingPage, ASingleLineIsDrawnLegByLegWithItsFixedEnds)
{
    QFile xyh(dir.filePath(QStringLiteral("tuyen.xyh")));
    ASSERT_TRUE(xyh.open(QIODevice::WriteOnly));
    // Holds a name and two coordinates for each point. It shares its stem with the document
    // "tuyen.dc" set below, which is how the drawing finds the positions.
    xyh.write("A 2300000 500000\nP1 2300500 500100\nB 2301000 500000\nP2 2301500 500100\nC 2302000 500000\n");
    xyh.close();
    for (int fixedRows : {2, 3}) {
        SCOPED_TRACE(fixedRows);
        page->NewBSPTD();
        levelling::LevellingDocument& doc = page->document();
        row(doc.Gridcaodogoc, 1, {QStringLiteral("A"), QStringLiteral("10")});
        row(doc.Gridcaodogoc, 2, {fixedRows == 2 ? QStringLiteral("C") : QStringLiteral("B"), QStringLiteral("12")});
        if (fixedRows == 3)
            row(doc.Gridcaodogoc, 3, {QStringLiteral("C"), QStringLiteral("14")});
        const char* names[] = {"A", "P1", "B", "P2", "C"};
        for (int k = 0; k < 5; ++k)
            row(doc.Gridtridochenhcao, k + 1, {QStringLiteral("1.0"), QStringLiteral("1"), QLatin1String(names[k])});
        doc.FileName = dir.filePath(QStringLiteral("tuyen.dc"));
        // Taken just before drawing, so that each pass counts only the lines it adds itself.
        const int before = drawnLines();
        page->VeLuoi();
        // Four legs, every point placed: nothing to report.
        EXPECT_EQ(drawnLines() - before, 4);
        EXPECT_FALSE(asked(QStringLiteral("không có các điểm sau")));
        dialogs.queue(DialogAnswer::No);
    }
}

} // namespace

namespace {

// Returns an empty array for a file that cannot be opened as well as for an empty one. The caller
// checks that the first reading is not empty, since two missing files would otherwise compare as
// equal.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A document read from another program's file is named after it: a DPSurvey
// ".dc" is that file itself, and a PICKNET "x.sl" beside a document "x.dc"
// names that document. The first Ctrl+S asks for a name and writes neither;
// the title bar keeps the name.
TEST_F(LevellingPage, ASaveOfAForeignFileWhoseNameIsTakenAsksForANameAndLeavesBothFiles)
{
    const QString dps = dir.filePath(QStringLiteral("dps.dc"));
    ASSERT_TRUE(QFile::copy(QString(BRELKO_SOURCE_DIR) + "/tests/fuzz/seeds/dc/dpsurvey.dc", dps));
    const QString own = sample();
    const QString sl = dir.filePath(QStringLiteral("Luoi_do_cao.sl"));
    ASSERT_TRUE(QFile::copy(QString(BRELKO_SOURCE_DIR) + "/tests/fuzz/seeds/dc_foreign/picknet.sl", sl));
    struct Case {
        QString path;
        int filter;
        QString taken; // the file the document is named after
    };
    // In the first case the file read and the file whose name is taken are the same; in the
    // second, "Luoi_do_cao.sl" leads to the name of the sample that already lies beside it.
    for (const Case& c : {Case{dps, 5, dps}, Case{sl, 3, own}}) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray before = bytesOf(c.taken), source = bytesOf(c.path);
        ASSERT_FALSE(before.isEmpty());
        page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{c.path, c.filter}; };
        page->Open();
        EXPECT_EQ(page->document().FileName, c.taken);
        EXPECT_FALSE(page->document().Gridcaodogoc.cell(1, 1).isEmpty());
        EXPECT_TRUE(window->windowTitle().contains(QFileInfo(c.taken).fileName()));
        int offered = 0;
        // An empty choice stands for a cancelled dialog. The counter shows that the name was asked
        // for, and the byte comparisons show that cancelling wrote nothing.
        page->chooseSaveFile = [&](const FileRequest&) {
            ++offered;
            return FileChoice{};
        };
        page->Save();
        EXPECT_EQ(offered, 1);
        EXPECT_EQ(bytesOf(c.taken), before);
        EXPECT_EQ(bytesOf(c.path), source);
        // Saved under a name of its own, it is saved there from then on.
        const QString copy = dir.filePath(QStringLiteral("rieng.dc"));
        // The copy from the first case would still be there in the second, so it is removed to
        // start both alike.
        QFile::remove(copy);
        page->chooseSaveFile = [&](const FileRequest&) {
            ++offered;
            return FileChoice{copy, 1};
        };
        // The cancelled save changed nothing, so the name is still taken and the dialog must come
        // up a second time.
        page->Save();
        EXPECT_EQ(offered, 2);
        EXPECT_EQ(page->document().FileName, copy);
        page->document().Gridcaodogoc.editCell(2, 1, QStringLiteral("11.5"));
        // The document now has a file of its own, so this save goes there unasked and the counter
        // stays at 2.
        page->Save();
        EXPECT_EQ(offered, 2);
        levelling::LevellingDocument saved;
        ASSERT_EQ(levelling::LoadFile(saved, copy), levelling::LevellingLoadResult::Loaded);
        // Compared as a number, because the file may write 11.5 with a different number of digits.
        EXPECT_EQ(saved.Gridcaodogoc.cell(2, 1).toDouble(), 11.5);
        EXPECT_EQ(bytesOf(c.taken), before);
    }
    // A file read whose name is free is saved there with Ctrl+S, unasked.
    const QString free = dir.filePath(QStringLiteral("moi.sl"));
    // There is no "moi.dc" in the folder, so the name derived from "moi.sl" is free.
    ASSERT_TRUE(QFile::copy(sl, free));
    page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{free, 3}; };
    page->Open();
    int offered = 0;
    // If the dialog did come up it would be cancelled, so both the counter and the missing
    // "moi.dc" would show it.
    page->chooseSaveFile = [&](const FileRequest&) {
        ++offered;
        return FileChoice{};
    };
    page->Save();
    EXPECT_EQ(offered, 0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("moi.dc"))));
}

} // namespace
