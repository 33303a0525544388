// The plane network page in the main window, driven as a user would: a
// sample dropped on the window, checked, adjusted, reported and drawn; a run
// stopped; bad data in a file and in the grids; a folder the results cannot
// be written to; the closure routes.
#include "network/plane/ui/frame_apnet.h"

#include "network/plane/plane_file.h"
#include "network/plane/table_checks.h"
#include "network/plane/plane_older.h"
#include "network/plane/ui/form_tinhnguoc_bsmb.h"
#include "network/plane/ui/form_tylebs.h"
#include "ui_tylebs.h"

#include "tests/network/plane/plane_test_support.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/editor/frame_editors.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "shell/services/ribbon_state.h"
#include "shell/frame_file.h"

#include "common/grid_cells.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/rtf/document_io.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include "tests/support/ribbon_press.h"

#include <gtest/gtest.h>

using platform::DialogAnswer;

namespace {

// Drives the plane page through a real main window and judges it by the grids, the ribbon
// captions, the questions asked and the files on disk. Each test gets its own temporary folder and
// window from the fixture. Input is copied or written into that folder, because results are named
// after the input and land beside it. Answers to dialogs are queued, and file choosers replaced,
// before the call that needs them, since the page asks in the middle of the call. The run methods
// report a stop or bad data by throwing, so several tests catch the failure and then look at the
// state left behind.
const QString kSample = QString(BRELKO_SOURCE_DIR) + "/resources/Solieumau/Luoi_mat_bang.mb";

// Members are destroyed in reverse order, so the scripted dialogs and the folder outlive the
// window that uses them. The page pointer is borrowed from the window and is not valid after the
// window is reset.
struct PlanePage : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    TFrameAPNET* page = nullptr;

    void SetUp() override
    {
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        window = std::make_unique<TMainForm>(o);
        window->show();
        // PlaneFrame is asked after the window is built and shown; the pointer it gives is used by
        // the test bodies without a further null check.
        page = PlaneFrame();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        // A test may end with unsaved data, and closing then raises save questions. The spare No
        // answers let the window close without writing anything back and without waiting for a
        // user.
        for (int i = 0; i < 8; ++i)
            dialogs.queue(DialogAnswer::No);
        window.reset();
    }

    // Gives the test its own copy of the sample to edit and save over. An older copy is removed
    // first because QFile::copy refuses to overwrite: a second call with the same name would
    // otherwise fail.
    QString sample(const QString& name = QStringLiteral("Luoi_mat_bang.mb"))
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(kSample, path));
        return path;
    }
    // Looks for part of a message in all the questions recorded so far, not just the latest. A
    // test that has to tell one step from another clears the record in between or compares its
    // size.
    bool asked(const QString& text) const
    {
        for (const auto& a : dialogs.asked())
            if (a.text.contains(text))
                return true;
        return false;
    }
    // Cuts exactly three characters, so it fits paths ending in ".mb": "copy.mb" gives "copy", to
    // which a result suffix such as "_kl.rtf" is added.
    QString stem(const QString& path) const { return path.left(path.size() - 3); }
    void press(const QString& name) { pressRibbon(*window, name); }
};

// Follows one document through check, adjustment and drawing in that order, with each step's
// output named after the dropped file.
TEST_F(PlanePage, TheRoadOfADroppedSample)
{
    const QString path = sample();
    window->DropFiles({path});
    EXPECT_EQ(window->activePage(), 3);
    plane::PlaneDocument& doc = page->document();
    EXPECT_EQ(doc.FileName, path);
    EXPECT_EQ(doc.Gridtoadogoc.cell(1, 1), QStringLiteral("GPS1"));
    EXPECT_EQ(doc.Gridgoc.cell(2, 2), QStringLiteral("DC1"));
    EXPECT_EQ(page->Edit1->text(), QStringLiteral("LƯỚI KHỐNG CHẾ MẶT BẰNG KHU MẪU"));
    // Loading fills the grids and the title box, yet must not count as an edit; otherwise closing
    // an untouched file would raise the save question.
    EXPECT_FALSE(doc.Cothaydoi());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Luoi_mat_bang.mb")));

    page->RunKT();
    const QString kl = stem(path) + QStringLiteral("_kl.rtf");
    EXPECT_TRUE(QFileInfo::exists(kl));
    // The editor frame is a global that can be null, so it is asserted before its file name is
    // read.
    ASSERT_NE(EditorFramePlaneNet, nullptr);
    EXPECT_EQ(QFileInfo(EditorFramePlaneNet->FileName).fileName(), QFileInfo(kl).fileName());
    EXPECT_EQ(page->ButtonKTMB.caption, QStringLiteral("Kiểm tra"));

    page->RunBS();
    for (const char* suffix : {".rtf", "_THTD.rtf", ".xyh", ".xy", ".vel"})
        EXPECT_TRUE(QFileInfo::exists(stem(path) + QLatin1String(suffix))) << suffix;
    // The adjustment's report takes the place of the check's "_kl.rtf" in the same editor frame.
    EXPECT_EQ(QFileInfo(EditorFramePlaneNet->FileName).fileName(), QStringLiteral("Luoi_mat_bang.rtf"));
    EXPECT_EQ(page->ButtonBSMB.caption, QStringLiteral("Bình sai"));
    EXPECT_FALSE(page->running());

    // The options dialog is replaced by a function that returns at once, leaving the options as
    // they are; otherwise Veluoi would wait for a user. It has to be set before the call.
    ShowDrawingOptionsModal = [](TTylebs&) {};
    page->Veluoi();
    ASSERT_NE(DrawingFramePlaneNet, nullptr);
    platform::cad::CadDocument* drawing = DrawingFramePlaneNet->document();
    int lines = 0;
    drawing->forEachEntity([&](const platform::cad::Entity& e) {
        // Lines are counted by type and layer together, so lines on other layers do not add to the
        // number of sides.
        if (e.type == platform::cad::EntityType::Line && drawing->LayerGetName(e.layer) == QStringLiteral("Canhdo"))
            ++lines;
    });
    EXPECT_EQ(lines, 6); // the six measured sides
    // The drawing already has a file name taken from the network, but it still counts as unsaved.
    EXPECT_TRUE(DrawingFramePlaneNet->isModified());
    EXPECT_EQ(DrawingFramePlaneNet->FileNameDWG, stem(path) + QStringLiteral(".dwg"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// Pressing the run button again during a run is how the user stops it, so the same method serves
// for start and stop. The stopped run must leave through its failure and still put back the
// caption and the running flag.
TEST_F(PlanePage, StopMidRunRestoresTheButton)
{
    window->DropFiles({sample()});
    // The second press comes while the run lets the window's events through.
    QTimer::singleShot(0, [this] { page->RunBS(); });
    // Stays empty if the run finishes without a failure, so a stop that had no effect shows up in
    // the comparison below.
    QString message;
    try {
        page->RunBS();
    } catch (const platform::Failure& f) {
        message = f.message();
    }
    EXPECT_EQ(message, QStringLiteral("Dừng bình sai mặt bằng"));
    EXPECT_EQ(page->ButtonBSMB.caption, QStringLiteral("Bình sai"));
    EXPECT_FALSE(page->running());
}

TEST_F(PlanePage, ABadNumberInTheFileOpensTheInputErrorWindowAtItsLine)
{
    const QString path = dir.filePath(QStringLiteral("bad.mb"));
    plane_testing::writeUtf16(path, QStringLiteral("td\r\n\tA\t2300000\t500000\r\n\tB\t23000x0\t500100\r\n"));
    // The recorder and the answer have to be in place before the drop, because the file is read
    // and the question asked inside DropFiles.
    plane_testing::ErrorWindowRecorder errors;
    dialogs.queue(DialogAnswer::Yes);
    window->DropFiles({path});
    EXPECT_EQ(errors.file, path);
    EXPECT_EQ(errors.line, 3);
    EXPECT_TRUE(asked(QStringLiteral("Đã dừng và mở lại")));
}

TEST_F(PlanePage, ADropAsksAboutUnsavedDataFirst)
{
    window->DropFiles({sample()});
    // editCell marks the document as changed, as the next line confirms; without a change the
    // second drop would have nothing to ask about.
    page->document().Gridtoadogoc.editCell(1, 1, QStringLiteral("GPS9"));
    ASSERT_TRUE(page->document().Cothaydoi());
    // Cancel has to stop the whole drop: the edited cell and the old file name both stay, and
    // nothing of other.mb is loaded.
    dialogs.queue(DialogAnswer::Cancel);
    window->DropFiles({sample(QStringLiteral("other.mb"))});
    EXPECT_TRUE(asked(QStringLiteral("Số liệu bình sai mặt bằng có thay đổi, lưu thay đổi vào tệp tin")));
    EXPECT_EQ(page->document().Gridtoadogoc.cell(1, 1), QStringLiteral("GPS9"));
    EXPECT_EQ(QFileInfo(page->document().FileName).fileName(), QStringLiteral("Luoi_mat_bang.mb"));
}

// A fault found by the check must lead the user to it: the failure carries the table's message,
// the tab with the table comes to the front and the cell turns red.
TEST_F(PlanePage, AFaultyTableEndsTheCheckWithItsMessage)
{
    window->DropFiles({sample()});
    // Puts a distance the check refuses into row 1 after a good load, so the fault comes from the
    // grid and not from reading the file.
    page->document().Gridcanh.setCell(3, 1, QStringLiteral("100000.01"));
    QString message;
    try {
        page->RunKT();
    } catch (const platform::Failure& f) {
        message = f.message();
    }
    EXPECT_EQ(message, plane::kDistanceTableFault);
    EXPECT_EQ(page->tabs()->currentIndex(), 2);
    EXPECT_EQ(page->document().Gridcanh.cellColor(3, 1), platform::kGridRed);
    // The caption must return to its idle text even though the run left by an exception.
    EXPECT_EQ(page->ButtonKTMB.caption, QStringLiteral("Kiểm tra"));
}

// When the report cannot be written, the user must be told, and the editor must not show a report
// under that name as if it were the new result.
TEST_F(PlanePage, ResultsThatCannotBeWrittenAreNotShownStale)
{
    const QString path = sample();
    // The report's name is taken by a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Luoi_mat_bang.rtf")));
    window->DropFiles({path});
    // Whether the run throws or handles the error itself is left open; what counts is the state
    // checked afterwards.
    try {
        page->RunBS();
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(dialogs.asked().empty());
    EXPECT_TRUE(!EditorFramePlaneNet || QFileInfo(EditorFramePlaneNet->FileName).fileName() != QStringLiteral("Luoi_mat_bang.rtf"));
    // The flag must be down after the failure too, since a run still marked as going would turn
    // the next press into a stop.
    EXPECT_FALSE(page->running());
}

// Each round edits or saves through one filter and reads the file back through the matching one.
// The second value of FileChoice is the filter's index, and the save and open dialogs number their
// filters differently: "copy.sl" is saved with 4 and opened with 3.
TEST_F(PlanePage, SaveAndReopenThroughTheDialogs)
{
    window->DropFiles({sample()});
    page->document().Gridtoadogoc.editCell(1, 4, QStringLiteral("GPS5"));
    const QString target = dir.filePath(QStringLiteral("copy.mb"));
    page->chooseSaveFile = [&](const FileRequest& r) {
        EXPECT_EQ(r.title, QStringLiteral("Ghi tệp"));
        return FileChoice{target, 1};
    };
    page->SaveAS();
    // A save in the program's own layout makes the target the document's file and clears the
    // change mark, so the Open that follows asks nothing.
    EXPECT_FALSE(page->document().Cothaydoi());
    EXPECT_EQ(page->document().FileName, target);
    page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{target, 1}; };
    page->Open();
    EXPECT_EQ(page->document().Gridtoadogoc.cell(1, 4), QStringLiteral("GPS5"));
    // An APNET copy and a "version 3.22" copy read back through their filters;
    // the copy is no save of the document, whose close question still asks.
    const QString sl = dir.filePath(QStringLiteral("copy.sl"));
    page->chooseSaveFile = [&](const FileRequest&) { return FileChoice{sl, 4}; };
    page->document().Gridtoadogoc.editCell(1, 4, QStringLiteral("GPS6"));
    page->SaveAS();
    EXPECT_TRUE(page->document().Cothaydoi());
    EXPECT_EQ(page->document().FileName, dir.filePath(QStringLiteral("copy.mb")));
    // No throws away the GPS6 held in memory, so the GPS6 found after the Open was read from
    // copy.sl.
    dialogs.queue(DialogAnswer::No);
    page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{sl, 3}; };
    page->Open();
    EXPECT_EQ(page->document().Gridtoadogoc.cell(1, 4), QStringLiteral("GPS6"));
    const QString old = dir.filePath(QStringLiteral("old.mb"));
    page->chooseSaveFile = [&](const FileRequest&) { return FileChoice{old, 2}; };
    page->SaveAS();
    EXPECT_EQ(page->document().OpenIP, 1);
    page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{old, 2}; };
    page->Open();
    EXPECT_EQ(page->document().Gridtoadogoc.cell(1, 4), QStringLiteral("GPS6"));
    EXPECT_FALSE(page->document().Cothaydoi());
}

// A DPSurvey network is a ".mb" of another program: the document read from
// it keeps its name on the title bar, but Ctrl+S asks where to write this
// program's layout and never writes it over the DPSurvey file.
TEST_F(PlanePage, ASaveOfADpSurveyFileAsksForANameAndLeavesItAsItWas)
{
    const QString path = dir.filePath(QStringLiteral("dps.mb"));
    ASSERT_TRUE(QFile::copy(QString(BRELKO_SOURCE_DIR) + "/tests/fuzz/seeds/mb_dpsurvey/dps.mb", path));
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Keeps the original bytes, so that even a rewrite with equal content in another layout would
    // be noticed.
    const QByteArray before = in.readAll();
    in.close();
    // Filter 5 selects the DPSurvey reader; the ending alone cannot, as both programs use ".mb".
    page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{path, 5}; };
    page->Open();
    EXPECT_EQ(page->document().FileName, path);
    EXPECT_FALSE(page->document().Gridtoadogoc.cell(1, 1).isEmpty());
    const QString copy = dir.filePath(QStringLiteral("own.mb"));
    // Counts how often the save dialog is reached, which tells a silent save from one that asks
    // for a name.
    int offered = 0;
    page->chooseSaveFile = [&](const FileRequest&) {
        ++offered;
        return FileChoice{copy, 1};
    };
    page->Save();
    EXPECT_EQ(offered, 1);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
    // The same QFile is opened again further down, and open fails on a file that is still open.
    in.close();
    EXPECT_TRUE(QFileInfo::exists(copy));
    // Saved under its own name, the document is saved there from then on.
    EXPECT_EQ(page->document().FileName, copy);
    // The document now belongs to own.mb, so this save goes straight there and the count stays at
    // 1.
    page->Save();
    EXPECT_EQ(offered, 1);
    // A cancelled name leaves both files alone.
    page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{path, 5}; };
    page->Open();
    page->chooseSaveFile = [&](const FileRequest&) {
        ++offered;
        // An empty FileChoice stands for a cancelled dialog.
        return FileChoice{};
    };
    page->Save();
    // Opening the DPSurvey file again brings back the need to ask, although the previous document
    // had a file of its own.
    EXPECT_EQ(offered, 2);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
}

// A PICKNET "x.dat" beside a document "x.mb" is named after that document,
// and so is a copy exported as "x.sl" beside it: the next Ctrl+S asks for a
// name and leaves the document as it was.
TEST_F(PlanePage, ASaveNamedAfterAnotherDocumentAsksForAName)
{
    const QString own = sample();
    QFile in(own);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();
    // Opens the file afresh on each call; a file that cannot be opened counts as changed.
    const auto unchanged = [&] {
        QFile f(own);
        return f.open(QIODevice::ReadOnly) && f.readAll() == before;
    };
    const QString dat = dir.filePath(QStringLiteral("Luoi_mat_bang.dat"));
    // The copy is given the sample's stem on purpose: "Luoi_mat_bang.dat" makes the document's
    // name "Luoi_mat_bang.mb", which is a file already there with other content.
    ASSERT_TRUE(QFile::copy(QString(BRELKO_SOURCE_DIR) + "/tests/fuzz/seeds/mb_picknet/picknet.dat", dat));
    int offered = 0;
    page->chooseSaveFile = [&](const FileRequest&) {
        ++offered;
        return FileChoice{};
    };
    page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{dat, 3}; };
    page->Open();
    EXPECT_EQ(page->document().FileName, own);
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Luoi_mat_bang.mb")));
    // The chooser cancels, so the save must write nothing; a save straight to FileName would
    // replace the sample with the PICKNET network.
    page->Save();
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(unchanged());

    const QString other = dir.filePath(QStringLiteral("khac.mb"));
    // A byte copy of the sample, so the bytes kept in "before" serve as the reference for khac.mb
    // as well.
    ASSERT_TRUE(QFile::copy(own, other));
    page->chooseSaveFile = [&](const FileRequest&) { return FileChoice{dir.filePath(QStringLiteral("khac.sl")), 4}; };
    page->SaveAS();
    // Exporting to khac.sl renames the document to khac.mb, a file it was neither read from nor
    // written to, so the next save has to ask again.
    EXPECT_EQ(page->document().FileName, other);
    page->chooseSaveFile = [&](const FileRequest&) {
        ++offered;
        return FileChoice{};
    };
    page->Save();
    EXPECT_EQ(offered, 2);
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), before);
}

// The road of a user's day on the page, judged by the files on disk: Ctrl+O,
// a distance retyped in its cell, Ctrl+S, the adjustment from the ribbon,
// "Ghi tệp tên khác" and the copy reopened and adjusted again.
TEST_F(PlanePage, TheRoadFromOpenToSaveAsJudgedOnDisk)
{
    // Sends the key the way a user's shortcut arrives. Qt matches window shortcuts against the
    // active window, so the window is activated and the grid focused before each key.
    const auto ctrl = [&](Qt::Key key) {
        QApplication::setActiveWindow(window.get());
        page->Gridcanh->setFocus();
        QTest::keyClick(page->Gridcanh, key, Qt::ControlModifier);
    };
    // Compares reports by their plain text, so differences in the RTF code alone do not matter. A
    // file that fails to load is reported with its path.
    const auto reportText = [](const QString& path) {
        QTextDocument doc;
        EXPECT_TRUE(platform::rtf::loadDocument(path, &doc).ok) << qPrintable(path);
        return doc.toPlainText();
    };
    const QString path = sample();
    // No file is dropped in this test, so the page has to be brought to the front by hand before
    // the shortcuts can mean this page.
    window->selectPage(shell::PagePlaneNet);
    page->chooseOpenFile = [&](const FileRequest& r) {
        EXPECT_EQ(r.title, QStringLiteral("Mở tệp"));
        return FileChoice{path, 1};
    };
    ctrl(Qt::Key_O);
    ASSERT_EQ(page->document().FileName, path);

    // The first side, GPS1-DC1, retyped 1 cm longer.
    page->tabs()->setCurrentIndex(2);
    platform::GridView* g = page->Gridcanh;
    g->setCurrentCell(3, 1);
    g->setFocus();
    // The first key opens the cell's editor and is kept as its first character; the rest goes to
    // the editor, so "3" and "91.546" make 391.546. Tab then commits the value to the document.
    QTest::keyClicks(g, QStringLiteral("3"));
    ASSERT_NE(g->cellEditor(), nullptr);
    QTest::keyClicks(g->cellEditor(), QStringLiteral("91.546"));
    QTest::keyClick(g->cellEditor(), Qt::Key_Tab);
    ASSERT_EQ(page->document().Gridcanh.cell(3, 1), QStringLiteral("391.546"));
    ASSERT_TRUE(page->document().Cothaydoi());

    ctrl(Qt::Key_S);
    EXPECT_FALSE(page->document().Cothaydoi());
    const QString saved = plane_testing::readText(path);
    EXPECT_TRUE(saved.contains(QStringLiteral("\tGPS1\tDC1\t391.546\t"))) << qPrintable(saved);
    // The sample's 391.536 must be gone, which shows that the save replaced the old distance and
    // did not add a second row.
    EXPECT_FALSE(saved.contains(QStringLiteral("391.536")));

    press(QStringLiteral("ButtonBSMB"));
    const QString report = stem(path) + QStringLiteral(".rtf");
    const QString points = stem(path) + QStringLiteral(".xyh");
    ASSERT_TRUE(QFileInfo::exists(report));
    ASSERT_TRUE(QFileInfo::exists(points));
    EXPECT_TRUE(reportText(report).contains(QStringLiteral("391.546")));
    EXPECT_FALSE(page->document().Cothaydoi()) << "a run is no edit of the network";

    // Save As from the title bar, back on the data (with the report in front
    // it would save the report); the copy holds what the original holds.
    page->tabs()->setCurrentIndex(2);
    ASSERT_FALSE(EditorFramePlaneNet && EditorFramePlaneNet->isVisible());
    const QString copy = dir.filePath(QStringLiteral("ban sao.mb"));
    page->chooseSaveFile = [&](const FileRequest& r) {
        EXPECT_EQ(r.title, QStringLiteral("Ghi tệp"));
        return FileChoice{copy, 1};
    };
    // Triggers the title bar's own action, so the choice between saving the data and saving the
    // report is tested as well.
    window->ribbonAction(QStringLiteral("sTitleBar1Items7"))->trigger();
    ASSERT_EQ(page->document().FileName, copy);
    EXPECT_EQ(plane_testing::readText(copy), plane_testing::readText(path));

    // Reopened and adjusted, the copy gives the original's points and report.
    page->NewBSPTC();
    page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{copy, 1}; };
    ctrl(Qt::Key_O);
    ASSERT_EQ(page->document().FileName, copy);
    EXPECT_EQ(page->document().Gridcanh.cell(3, 1), QStringLiteral("391.546"));
    EXPECT_EQ(page->Edit1->text(), QStringLiteral("LƯỚI KHỐNG CHẾ MẶT BẰNG KHU MẪU"));
    press(QStringLiteral("ButtonBSMB"));
    EXPECT_EQ(plane_testing::readText(stem(copy) + QStringLiteral(".xyh")), plane_testing::readText(points));
    // The two files differ in name, so equal text also means that the report does not carry the
    // file's name.
    EXPECT_EQ(reportText(stem(copy) + QStringLiteral(".rtf")), reportText(report));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(PlanePage, ClosureRoutesOfTheSample)
{
    window->DropFiles({sample()});
    // The sample already holds routes, and making new ones asks before replacing them; the answer
    // must be queued before RunTaoK.
    dialogs.queue(DialogAnswer::Yes); // replace the routes of the file
    page->RunTaoK();
    EXPECT_EQ(page->tabs()->currentIndex(), 4);
    EXPECT_FALSE(plane::Cleaned(page->document().Gridvongkhep, 1, 1).isEmpty());
    EXPECT_EQ(page->ButtonTutaokhep.caption, QStringLiteral("Tự tạo tuyến khép"));
    // The new routes are data of the network, so unlike an adjustment run they mark the grid as
    // changed.
    EXPECT_TRUE(page->document().Gridvongkhep.modified());
}

// A traverse hung from one fixed point and one azimuth is located by the
// azimuth: the check switches the page's positioning, the ribbon shows it and
// the fixed point's first free cell takes "0".
TEST_F(PlanePage, OneFixedPointAndOneAzimuthSwitchToLocationByDirection)
{
    const QString path = dir.filePath(QStringLiteral("treo.mb"));
    const QString text = QStringLiteral("\uFEFFtd\r\n\tGPS1\t2300000.000\t500000.000\r\n"
                                        "g\r\n\tGPS1\tDC1\tDC2\t2002658.4\t\r\n\tDC1\tDC2\tDC3\t2361835.8\t\r\n"
                                        "c\r\n\tGPS1\tDC1\t390.512\t\r\n\tDC1\tDC2\t403.113\t\r\n\tDC2\tDC3\t335.410\t\r\n"
                                        "pv\r\n\tGPS1\tDC1\t394820.1\t\r\n"
                                        "[BSMB]\r\nDinhvi=Định vị lưới theo vị trí điểm\r\nSaisogoc=5.0\r\n"
                                        "Saisocanh_a=0.3\r\nSaisocanh_b=0.2\r\nSaisophuongvi=1.0\r\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text is written as raw UTF-16 units of two bytes each, hence size() * 2: 100 units give
    // 200 bytes. The terminating zero is left out.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.write(utf16);
    f.close();
    window->DropFiles({path});
    ASSERT_EQ(page->document().FileName, path);
    // Confirms the starting state, so the change seen after RunKT is the check's work and not the
    // loader's.
    ASSERT_EQ(page->document().settings.sButton26, plane::kByPosition);
    page->RunKT();
    EXPECT_EQ(page->document().settings.sButton26, plane::kByDirection);
    // The ribbon keeps its positioning apart from the document's settings, and the two must agree
    // after the switch.
    EXPECT_EQ(PlaneNetPositioning, shell::PlanePositioning::ByDirection);
    EXPECT_EQ(page->document().Gridtoadogoc.cell(4, 1), QStringLiteral("0"));
}

// The refusal must undo the click completely: the message appears, the choice goes back to the
// first item and the fourth column's header is still the base one, with no half-done switch in the
// grid.
TEST_F(PlanePage, SlopeDistancesAreRefusedInDesign)
{
    page->NewTKPT();
    page->RadioGroup1.click(1);
    EXPECT_TRUE(asked(QStringLiteral("Thiết kế lưới không tính cạnh nghiêng")));
    EXPECT_EQ(page->RadioGroup1.ItemIndex(), 0);
    EXPECT_EQ(plane::HeaderOf(page->document().Gridtoadogoc, 4), plane::kBaseHeader);
}

// Return commits the typed name, proposes the next one in the cell to the right by raising its
// number, P5 to P6, and moves the cursor there.
TEST_F(PlanePage, EnterInTheAngleGridProposesNames)
{
    page->NewBSPTC();
    page->tabs()->setCurrentIndex(1);
    platform::GridView* g = page->Gridgoc;
    g->setCurrentCell(1, 1);
    g->setFocus();
    QTest::keyClicks(g, QStringLiteral("P")); // the first key opens the cell's editor
    ASSERT_NE(g->cellEditor(), nullptr);
    QTest::keyClicks(g->cellEditor(), QStringLiteral("5"));
    QTest::keyClick(g->cellEditor(), Qt::Key_Return);
    EXPECT_EQ(page->document().Gridgoc.cell(1, 1), QStringLiteral("P5"));
    EXPECT_EQ(page->document().Gridgoc.cell(2, 1), QStringLiteral("P6"));
    EXPECT_EQ(page->document().Gridgoc.col(), 2);
}

// A row holding nothing but the proposed start point is not data. The check must clear it and go
// on, but must keep the row and refuse it once the user has typed another name there.
TEST_F(PlanePage, TheHalfRowEnterProposesBelowTheLastDistanceDoesNotStopTheRun)
{
    window->DropFiles({sample()});
    plane::PlaneDocument& doc = page->document();
    platform::GridModel& m = doc.Gridcanh;
    int last = m.rowCount() - 1;
    // Walks up from the bottom of the grid to the last row with a start point; it stops at row 1
    // even if the table is empty.
    while (last > 1 && m.cell(1, last).trimmed().isEmpty())
        --last;
    const QString end = m.cell(2, last);
    platform::GridView* g = page->Gridcanh;
    // Finds the tab that holds the grid by ancestry instead of by a fixed index. It must be in
    // front, as a hidden grid cannot take the keyboard focus.
    for (int i = 0; i < page->tabs()->count(); ++i)
        if (page->tabs()->widget(i)->isAncestorOf(g))
            page->tabs()->setCurrentIndex(i);
    g->setFocus();
    g->setCurrentCell(3, last);
    QTest::keyClick(g, Qt::Key_Return);   // the distance taken: the next row starts at its end point
    ASSERT_EQ(m.cell(1, last + 1), end);
    EXPECT_NO_THROW(page->RunKT());
    EXPECT_FALSE(asked(QStringLiteral("chưa có"))) << dialogs.asked().size();
    EXPECT_TRUE(QFileInfo::exists(stem(doc.FileName) + QStringLiteral("_kl.rtf")));
    // The proposal is removed from the grid itself, not just skipped, so it cannot end up in a
    // later save.
    EXPECT_TRUE(m.cell(1, last + 1).isEmpty());

    // a name the user typed over the proposal is data: it stays, and the check says what is missing
    g->setCurrentCell(3, last);
    QTest::keyClick(g, Qt::Key_Return);
    // Differs from the proposed end point, and that marks the row as the user's own; its missing
    // parts then make the check fail.
    m.setCell(1, last + 1, QStringLiteral("DC9"));
    EXPECT_THROW(page->RunKT(), platform::Failure);
    EXPECT_EQ(m.cell(1, last + 1), QStringLiteral("DC9"));
}

TEST_F(PlanePage, TheFilePagesFormatButtonsAndCloseActOnThePageInFront)
{
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    {
        // Lives in a block of its own, so the file is closed and its buffered text written before
        // the page reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Luoi\r\n1 1 0 2 1\r\n5 0.3 0.2 1 10000\r\n3 1000 2000\r\nA1\r\na1 \r\nA1 12.5\r\n"
                "1 3 1 2 120 5 7.25 2\r\n1 3 1 100.5\r\n001003001002\r\n2 3 1 2\r\n");
    }
    window->selectPage(shell::PagePlaneNet);
    int offered = 0;
    page->chooseOpenFile = [&](const FileRequest& r) {
        offered = r.filterIndex;
        // Hands back the filter the page offered, so the file is read as the button intended and
        // the test does not choose the format itself.
        return FileChoice{path, r.filterIndex};
    };
    ASSERT_NE(FrameFile, nullptr);
    QToolButton* pickNet = FrameFile->button(QStringLiteral("OpenPN"));
    ASSERT_TRUE(pickNet && pickNet->isEnabled());
    pickNet->click();
    EXPECT_EQ(offered, 3);   // the dialog opens on the PICKNET and APNET filter
    plane::PlaneDocument& doc = page->document();
    EXPECT_EQ(doc.Gridcanh.cell(3, 1), QStringLiteral("100.5"));

    // "Đóng tệp": the save question, then an empty document of the page
    doc.Gridcanh.setCell(3, 1, QStringLiteral("100.6"));
    doc.SetModified(true);
    dialogs.queue(DialogAnswer::No);
    QToolButton* close = FrameFile->button(QStringLiteral("BTclose"));
    ASSERT_TRUE(close && close->isEnabled());
    close->click();
    // The question names a.mb although a.dat was opened, since the document takes the name of its
    // own layout from the file's stem.
    EXPECT_TRUE(asked(QStringLiteral("a.mb")));
    // The same document object is emptied and stays in use, so the reference taken before the
    // close is still valid.
    EXPECT_TRUE(doc.Gridcanh.cell(3, 1).isEmpty());
    EXPECT_FALSE(doc.Cothaydoi());
}

// Covers the three states a report can be in when a run wants to replace it: untouched, edited but
// unsaved in the tab, and edited and saved to disk. The first asks nothing; the other two ask, and
// the answer decides.
TEST_F(PlanePage, ARunAsksBeforeItReplacesAReportTheUserEdited)
{
    const QString path = sample();
    window->DropFiles({path});
    page->RunBS();
    const QString report = stem(path) + QStringLiteral(".rtf");
    ASSERT_TRUE(QFileInfo::exists(report));
    ASSERT_NE(EditorFramePlaneNet, nullptr);
    // A file that cannot be read gives an empty array.
    const auto bytes = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // a fresh run over an untouched report asks nothing
    dialogs.clear();
    page->RunBS();
    EXPECT_FALSE(asked(QStringLiteral("đã được sửa")));

    // edits in the report tab, not saved: No keeps the report and the edits
    QTextCursor c(EditorFramePlaneNet->document());
    // A fresh cursor stands at the start of the document, so the note goes in front of the report.
    // ZQXW is a marker in plain ASCII, which RTF stores unescaped, so it can be searched for in
    // the raw bytes later.
    c.insertText(QStringLiteral("Ghi chú ZQXW. "));
    ASSERT_TRUE(EditorFramePlaneNet->isModified());
    const QByteArray before = bytes(report);
    // Several No answers are queued so that further questions in the same run are refused as well.
    dialogs.clear();
    for (int i = 0; i < 4; ++i)
        dialogs.queue(DialogAnswer::No);
    page->RunBS();
    EXPECT_TRUE(asked(QStringLiteral("Báo cáo \"") + QDir::toNativeSeparators(report) + QStringLiteral("\" đã được sửa")));
    EXPECT_EQ(bytes(report), before);
    EXPECT_TRUE(EditorFramePlaneNet->document()->toPlainText().contains(QStringLiteral("Ghi chú ZQXW.")));

    // the edits saved into the report: Yes lets the new report replace it
    ASSERT_TRUE(EditorFramePlaneNet->saveTo(report));
    dialogs.clear();
    dialogs.queue(DialogAnswer::Yes);
    page->RunBS();
    EXPECT_TRUE(asked(QStringLiteral("đã được sửa")));
    // Both the file and the open tab must have lost the note: replacing the file alone would leave
    // the old text on screen, where a save would bring it back.
    EXPECT_FALSE(bytes(report).contains("ZQXW"));
    EXPECT_FALSE(EditorFramePlaneNet->isModified());
    EXPECT_FALSE(EditorFramePlaneNet->document()->toPlainText().contains(QStringLiteral("Ghi chú ZQXW.")));
}

} // namespace

// A coordinate list opened on the page goes to the network data builder,
// whichever filter the dialog showed; a text that holds no network is refused
// with a message. Neither changes the page's document: its grids, its a-priori
// boxes, its name and the side files stay as they were.
TEST_F(PlanePage, ACoordinateListGoesToTheBuilderAndATextThatIsNoNetworkIsRefused)
{
    window->DropFiles({sample()});
    // A reference to the live document, so later changes show through it; the values to compare
    // with are copied into strings first.
    const plane::PlaneDocument& doc = page->document();
    const QString fileName = doc.FileName;
    const QString name = doc.settings.Edit1;
    const QString boxes = doc.settings.ComboBox2 + "|" + doc.settings.ComboBox3 + "|" + doc.settings.ComboBox4;
    const QString firstKnown = doc.Gridtoadogoc.cell(1, 1);
    ASSERT_FALSE(firstKnown.isEmpty());
    const QString xyh = dir.filePath(QStringLiteral("toado.xyh"));
    {
        QFile f(xyh);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The star at the end of a line marks a known point, here A and B, which the builder must
        // turn into a ticked box.
        f.write("N1   2326300.000  585900.000     0.000\r\nN2   2326550.000  586150.000     0.000\r\n"
                "N3   2326050.000  586250.000     0.000\r\nN4   2325900.000  585750.000     0.000\r\n"
                "A   2326500.000  585500.000     0.000 *\r\nB   2326800.000  586300.000     0.000 *\r\n");
    }
    const QString text = dir.filePath(QStringLiteral("ghichu.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Ghi chu khu do\r\nN1 2326300.5 585900.5\r\nN3 2326050 586250\r\n");
    }
    const auto unchanged = [&](const char* what) {
        // The lambda is called from three places, and the trace tells which of them a failure
        // belongs to.
        SCOPED_TRACE(what);
        EXPECT_EQ(doc.FileName, fileName);
        EXPECT_EQ(doc.settings.Edit1, name);
        EXPECT_EQ(doc.settings.ComboBox2 + "|" + doc.settings.ComboBox3 + "|" + doc.settings.ComboBox4, boxes);
        EXPECT_EQ(doc.Gridtoadogoc.cell(1, 1), firstKnown);
        // Opening a file must not leave a settings file beside it when the file did not become the
        // page's document.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("toado.ini"))));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ghichu.ini"))));
    };
    // The same list is opened under two filters with the same expected result, so the content must
    // decide and not the filter chosen.
    for (int filter : {1, 9}) {
        page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{xyh, filter}; };
        page->Open();
        unchanged(filter == 1 ? "the .xyh under the first filter" : "the .xyh under \"Tất cả\"");
        ASSERT_NE(FTinhnguocBSMB, nullptr);
        EXPECT_TRUE(FTinhnguocBSMB->isVisible());
        const platform::GridModel& list = FTinhnguocBSMB->document().Gridtoado;
        EXPECT_EQ(list.cell(1, 1), QStringLiteral("N1"));
        EXPECT_EQ(list.cell(1, 6), QStringLiteral("B"));
        bool known = false;
        // The return value says whether the state could be read and the pointer receives it, so
        // both must be true. Row 6 is B, the second starred point.
        EXPECT_TRUE(list.getCheckBoxState(5, 6, &known) && known);
        // Hidden again so that the visibility check in the next pass proves the builder was shown
        // anew.
        FTinhnguocBSMB->hide();
    }
    // Counted before the Open, so exactly one new message is required whatever was asked earlier.
    const size_t before = dialogs.asked().size();
    page->chooseOpenFile = [&](const FileRequest&) { return FileChoice{text, 9}; };
    page->Open();
    unchanged("a text of no network");
    ASSERT_EQ(dialogs.asked().size(), before + 1);
    EXPECT_EQ(dialogs.asked().back().text, plane::NotNetworkMessage(text));
}
