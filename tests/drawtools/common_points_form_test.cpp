// The common-point window driven as a user would: files, Enter, KMZ
// placemarks, and the fit, report and drawing run.
#include "drawtools/ui/common_points_form.h"

#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"
#include "tests/datum/exchange/exchange_test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using drawtools_ui::TFDiemSongTrung;
using namespace exchange_test;
using datum::CommonPointMode;
using datum::FitModel;

namespace {

// Runs the common-point window against a fresh drawing named plan.dxf in a temporary folder. Each
// test writes a point file, loads it into the grid, and then checks the cells, the messages, the
// report or the moved entities. The window reaches the drawing and the file dialog through two
// static hooks, activeFrame and fileDialog, which outlive a single test. SetUp therefore fills the
// first hook before the window is made, and TearDown clears both once the window is gone.
struct CommonPointWindow : ::testing::Test {
    QTemporaryDir dir;
    // Collects the messages the window puts up, so a test can read them from asked() and no box
    // waits for an answer.
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TFrameDrawing> frame;
    std::unique_ptr<TFDiemSongTrung> form;

    void SetUp() override
    {
        frame = std::make_unique<TFrameDrawing>();
        frame->MakeNewDrawing();
        // The name is set without saving a file. The window looks beside it for a point list, and
        // the moved drawing's name is built from it.
        frame->FileNameDWG = dir.filePath("plan.dxf");
        TFDiemSongTrung::activeFrame() = [this] { return frame.get(); };
        form = std::make_unique<TFDiemSongTrung>();
    }
    void TearDown() override
    {
        // The window goes first, while the hook still returns a living frame. The hook holds this
        // fixture's address and must not be left for the next test.
        form.reset();
        TFDiemSongTrung::activeFrame() = nullptr;
        // Tests put lambdas here that hold their own local variables by reference, so none may
        // stay behind.
        TFDiemSongTrung::fileDialog() = nullptr;
    }
    QString write(const QString& name, const QString& text)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope, so its text is on disk by the time the
        // caller has the path.
        f.write(text.toUtf8());
        return dir.filePath(name);
    }
    platform::GridModel& g() { return form->grid(); }
};

} // namespace

TEST_F(CommonPointWindow, ARptBesideTheDrawingLoadsWithItsCaptions)
{
    write("plan.rpt", "NAME ID X72 Y72 X2000 Y2000\n1 GPS1 2345678.1 567890.2 2345690.9 567880.4\n2 GPS2 2345000 567000 2345012 566990\n");
    // No file is named here: the list is found because plan.rpt shares its folder and base name
    // with plan.dxf.
    form->ShowMode(CommonPointMode::Plane);
    // Cells are addressed column first. Rows 0 and 1 hold the headings and the points start at row
    // 2; column 1 is the name, 2 and 3 are system 1, 4 is the name again, 5 and 6 are system 2.
    EXPECT_EQ(g().cell(2, 0), "Hệ tọa độ phẳng HN-72");
    EXPECT_EQ(g().cell(5, 0), "Hệ tọa độ phẳng VN-2000");
    EXPECT_EQ(g().cell(1, 2), "GPS1");
    EXPECT_EQ(g().cell(6, 3), "566990");
    EXPECT_EQ(form->FileNameTrf, dir.filePath("plan.rpt"));
    EXPECT_TRUE(form->runEnabled());
    // Save does not write the list's name over: it asks for a ".sl" name.
    int asked = 0;
    TFDiemSongTrung::fileDialog() = [&](const QString&, const QString&, const QString& name, bool save) {
        ++asked;
        EXPECT_TRUE(save);
        EXPECT_EQ(name, "plan");
        // Answers without an extension, so the ".sl" expected below has to be added by the window.
        return dir.filePath("plan");
    };
    form->SaveDiemTrung();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->FileNameTrf, dir.filePath("plan.sl"));
    EXPECT_TRUE(QFileInfo(dir.filePath("plan.sl")).isFile());
    // The list that was loaded still begins with its own heading, so saving did not write over it.
    EXPECT_TRUE(readAll(dir.filePath("plan.rpt")).startsWith("NAME ID"));
    form->hide();
}

TEST_F(CommonPointWindow, SlFileAndEnterOnTheNames)
{
    // The two lines differ on purpose: one has tabs and a leading number, the other has spaces and
    // no number.
    const QString sl = write("net.sl", "3\tP3\t2345678.1\t567890.2\t2345690.9\t567880.4\nP7 1000 2000 1010 2010\n");
    ASSERT_TRUE(form->OpenTrfFile(sl));
    // Points are numbered afresh by row, so the "3" in the file becomes "1".
    EXPECT_EQ(g().cell(0, 2), "1");
    EXPECT_EQ(g().cell(1, 2), "P3");
    EXPECT_EQ(g().cell(4, 2), "P3");
    EXPECT_EQ(g().cell(1, 3), "P7");
    // Two points leave empty rows below them; row 4 is used next for typing.
    EXPECT_EQ(g().rowCount(), 10);
    EXPECT_EQ(form->model(), FitModel::Helmert);

    g().setCell(1, 4, "M9");
    g().setCurrentCell(1, 4);
    // Enter on a name copies it to the name column of system 2 and moves on to X1.
    form->NextCell();
    EXPECT_EQ(g().cell(4, 4), "M9");
    EXPECT_EQ(g().col(), 2);
    form->NextCell();  // an empty X1 keeps the cursor, with the message
    EXPECT_EQ(g().col(), 2);
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked().back().text, "Chưa nhập X-North(m)");
    g().setCell(2, 4, "12a");
    // A faulty number gets another message than an empty cell, and the cursor stays in X1, since
    // the corrected value below is accepted from there.
    form->NextCell();
    EXPECT_EQ(dialogs.asked().back().text, "X-North(m); nhập không đúng số thực");
    g().setCell(2, 4, "1200");
    form->NextCell();
    EXPECT_EQ(g().col(), 3);
    g().setCell(3, 4, "2200");
    form->NextCell();  // a valid Y1 goes down
    EXPECT_EQ(g().col(), 3);
    EXPECT_EQ(g().row(), 5);
}

// Enter in a cell still being typed into checks what was typed there, as
// Enter on a closed cell does, instead of moving on past a faulty number.
TEST_F(CommonPointWindow, EnterInAnOpenCellChecksTheTypedNumber)
{
    ASSERT_TRUE(form->OpenTrfFile(write("net.sl", "1\tA\t1000\t2000\t5000\t7000\n")));
    form->show();
    platform::GridView& view = *form->gridView();
    // Types into a real cell editor of row 3, the first empty row, and closes it with Return.
    auto typeAndEnter = [&](int col, const QString& text) {
        view.setCurrentCell(col, 3);
        ASSERT_TRUE(view.openEditor());
        QWidget* editor = view.cellEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Return may leave work in the event queue, such as closing the editor, so a few rounds
        // are handled before the cells are read.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // Starts the count anew, so the single message expected below can come only from this entry.
    dialogs.clear();
    typeAndEnter(2, "12a");
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().back().text, "X-North(m); nhập không đúng số thực");
    EXPECT_EQ(g().cell(2, 3), "12a");
    EXPECT_EQ(g().col(), 2);
    EXPECT_EQ(g().row(), 3);
    typeAndEnter(1, "B");  // a name goes into system 2's name too
    EXPECT_EQ(g().cell(4, 3), "B");
    EXPECT_EQ(g().col(), 2);
    form->hide();
}

// "Mở" of a file that holds no common point says so and leaves the table,
// its name and its changes as they were.
TEST_F(CommonPointWindow, OpeningAFileOfNoPointsKeepsTheTable)
{
    const QString sl = write("net.sl", "1\tA\t1000\t2000\t5000\t7000\n2\tB\t1100\t2000\t5000\t7100\n");
    ASSERT_TRUE(form->OpenTrfFile(sl));
    // Makes an unsaved change below the two loaded points. Each refused file must leave both the
    // name and the modified mark in place.
    g().editCell(1, 4, "C");
    // Three ways to hold no point: an empty .sl, a line with too few numbers ("A 1000"), and an
    // empty .rpt.
    for (const QString& name : {QStringLiteral("empty.sl"), QStringLiteral("words.sl"), QStringLiteral("empty.rpt")}) {
        const QString other = write(name, name == "words.sl" ? "Diem trung\nA 1000\n" : "");
        // Returns the path of this round by reference, so the hook is set again for every file.
        TFDiemSongTrung::fileDialog() = [&](const QString&, const QString&, const QString&, bool) { return other; };
        dialogs.clear();
        form->OpenTrf();
        ASSERT_EQ(dialogs.asked().size(), 1u) << name.toStdString();
        EXPECT_EQ(dialogs.asked().back().text, drawtools_ui::kNoCommonPointsInFile.arg(other));
        EXPECT_EQ(g().cell(1, 3), "B");
        EXPECT_EQ(g().cell(6, 3), "7100");
        EXPECT_EQ(g().cell(1, 4), "C");
        EXPECT_TRUE(g().modified());
        EXPECT_EQ(form->FileNameTrf, sl);
    }
}

TEST_F(CommonPointWindow, KmzPlacemarksFillSystemTwoInDegrees)
{
    form->ShowMode(CommonPointMode::ToWgs84);
    EXPECT_EQ(g().cell(5, 1), datum::kCommonHeaderB);
    // The name differs from the placemark "Diem 1" in case. It must still be matched to this row,
    // although it is second in the file, while "Mốc 2" matches nothing and takes the next row.
    g().setCell(1, 2, "DIEM 1");
    g().setCell(2, 2, "1000");
    g().setCell(3, 2, "2000");
    const QByteArray kml =
        "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
        "<Placemark><name>Mốc 2</name><Point><coordinates>105.86,21.03,0</coordinates></Point></Placemark>"
        "<Placemark><name>Diem 1</name><Point><coordinates>105.851014,21.027963,0</coordinates></Point></Placemark>"
        "</Document></kml>";
    const QString kmz = makeZip(dir, "pts.kmz", {{"doc.kml", kml}});
    // Listed after the archive is made, so the KMZ itself is in both lists.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_TRUE(form->OpenTrfFile(kmz));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);  // nothing unpacked beside it
    EXPECT_EQ(g().cell(5, 2), "21.027963");
    EXPECT_EQ(g().cell(6, 2), "105.851014");
    EXPECT_EQ(g().cell(1, 3), "Mốc 2");
    EXPECT_EQ(g().cell(5, 3), "21.03");
    EXPECT_EQ(form->angleFormat(), 1);
    form->hide();
}

TEST_F(CommonPointWindow, RunFitsReportsAndMovesTheDrawing)
{
    platform::cad::CadDocument& doc = *frame->document();
    const auto line = doc.AddLine(2000, 1000, 0, 2100, 1100, 0);  // east, north
    const auto circle = doc.AddCircle(2050, 1050, 0, 4);
    // The points describe a quarter turn without a change of scale: north' = 5000 - (east - 2000)
    // and east' = 7000 + (north - 1000). C, at 1100, 2100, gives 4900, 7100 as in the file, and a
    // radius stays 4.
    const QString sl = write("net.sl",
                             "1\tA\t1000\t2000\t5000\t7000\n"
                             "2\tB\t1100\t2000\t5000\t7100\n"
                             "3\tC\t1100\t2100\t4900\t7100\n");
    ASSERT_TRUE(form->OpenTrfFile(sl));
    form->setModel(FitModel::Affine2);  // too few points: falls back, says so
    // RunTC reports the shortage by throwing, which runGuarded turns into Failed. The entities are
    // not touched, and the lower model is left selected for the next run.
    EXPECT_EQ(platform::runGuarded("BRELKO", [&] { form->RunTC(); }), platform::GuardResult::Failed);
    EXPECT_EQ(form->model(), FitModel::Affine1);
    EXPECT_FALSE(form->running());
    EXPECT_EQ(doc.entity(line)->v[0].x, 2000);

    form->RunTC();
    // The report takes its folder and base name from the point file, net.sl, and not from the
    // drawing.
    EXPECT_EQ(form->lastReport(), dir.filePath("net.rtf"));
    const QByteArray rtf = readAll(dir.filePath("net.rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("AFFINE B"));
    // North 1000, east 2000 is A: system 2 north 5000, east 7000.
    EXPECT_NEAR(doc.entity(line)->v[0].x, 7000, 1e-6);
    EXPECT_NEAR(doc.entity(line)->v[0].y, 5000, 1e-6);
    EXPECT_NEAR(doc.entity(circle)->shape().radius, 4, 1e-6);
    // The frame changes to the new name and is marked as modified.
    EXPECT_EQ(frame->FileNameDWG, dir.filePath("plan_He2.dxf"));
    EXPECT_TRUE(frame->isModified());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(CommonPointWindow, FaultyTableIsMarkedAndNothingMoves)
{
    platform::cad::CadDocument& doc = *frame->document();
    const auto line = doc.AddLine(2000, 1000, 0, 2100, 1100, 0);
    // The letter in place of B's Y1 does not stop the file from loading; it is the run that finds
    // it, at column 3, row 3.
    const QString sl = write("bad.sl", "1\tA\t1000\t2000\t5000\t7000\n2\tB\t1100\tx\t5000\t7100\n");
    ASSERT_TRUE(form->OpenTrfFile(sl));
    EXPECT_EQ(platform::runGuarded("BRELKO", [&] { form->RunTC(); }), platform::GuardResult::Failed);
    EXPECT_EQ(dialogs.asked().back().text, datum::kCommonPointTableFaulty);
    EXPECT_EQ(g().cellColor(3, 3), platform::kGridRed);
    EXPECT_EQ(doc.entity(line)->v[0].x, 2000);
    EXPECT_EQ(frame->FileNameDWG, dir.filePath("plan.dxf"));
    EXPECT_FALSE(form->running());

    // The message is the bad cell's mark; every other cell of the row keeps its
    // number, in the grid and in the saved table.
    EXPECT_EQ(g().comment(3, 3), ", Tọa độ Y-Đông (Hệ 1), nhập không đúng số thực");
    // The list counts from 0 and the columns from 1, hence c - 1.
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(g().cell(c, 3), QStringList({"B", "1100", "x", "B", "5000", "7100"})[c - 1]) << c;
    form->SaveGridToSl(sl);
    EXPECT_FALSE(QString::fromUtf8(readAll(sl)).contains("nhập")) << readAll(sl).toStdString();
    // Once the cell is mended the next run goes through.
    g().setCell(3, 3, "2000");
    form->RunTC();
    EXPECT_NEAR(doc.entity(line)->v[0].x, 7000, 1e-6);
}

TEST_F(CommonPointWindow, TheTitleBarRunMovesTheDrawingOnlyBetweenPlaneSystems)
{
    platform::cad::CadDocument& doc = *frame->document();
    const auto line = doc.AddLine(2000, 1000, 0, 2100, 1100, 0);
    const QString sl = write("net.sl", "1\tA\t1000\t2000\t5000\t7000\n2\tB\t1100\t2000\t5000\t7100\n");
    // Loads the table in a mode whose run must leave the drawing alone.
    form->ShowMode(CommonPointMode::Import);
    ASSERT_TRUE(form->OpenTrfFile(sl));
    form->TitleBarRun();
    EXPECT_EQ(doc.entity(line)->v[0].x, 2000);
    // The table stays loaded through the change of mode, so the second run works on the same two
    // points.
    form->ShowMode(CommonPointMode::Plane);
    form->TitleBarRun();
    EXPECT_NEAR(doc.entity(line)->v[0].x, 7000, 1e-6);
}
