// The profile page in the main window, driven as a user would: files dropped
// on the window, a cell checked on Enter, the paper length and the cut
// length, Save of an unnamed document, the run waiting for its click in the
// section drawing, and a faulty height table shown once in the input-error
// window, and the interpolated section file written only when the page asks for it.
#include "profile_page_fixture.h"

#include "ui_frame_profile_section.h"

#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"
#include "profile/editor/profile_run.h"
#include "profile/editor/levelling.h"

#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"
#include "shell/main_form.h"
#include "shell/services/result_tabs.h"

#include "common/ui/amemo.h"
#include "common/ui/log.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"
#include "platform/grid/ui/grid_view.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::DialogAnswer;
using namespace profile;
using profile_ui_test::ProfilePage;

TEST_F(ProfilePage, DroppedMeasuredFileFillsTheGrids)
{
    window->DropFiles({copy("route.dcx3")});
    ProfileDocument& d = page->document();
    EXPECT_EQ(d.settings.RadioGSLTN, 1);
    EXPECT_EQ(d.settings.sComboBox1, 2);
    EXPECT_EQ(d.GridTracdoc.cell(kColTen, 2), QStringLiteral("K 1"));
    EXPECT_EQ(page->form().sComboBox1->currentIndex(), 2);
    EXPECT_EQ(d.TNTCGrid.cell(0, 0), QStringLiteral("TT"));
    EXPECT_EQ(d.TNTCGrid.cell(3, 0), QStringLiteral("Góc đứng"));
    EXPECT_EQ(d.TNTCGrid.cell(1, 1), QStringLiteral("2"));
    EXPECT_EQ(page->tabs()->tabText(3), QStringLiteral("Định dạng trắc ngang (K/C dồn, số đọc mia)"));
}

TEST_F(ProfilePage, CodeCellRefusesOtherValuesOnEnter)
{
    window->DropFiles({copy("route.dcx3")});
    ProfileDocument& d = page->document();
    page->TNTCGrid->setFocus();
    d.TNTCGrid.setCell(6, 1, QStringLiteral("5"));
    page->TNTCGrid->setCurrentCell(6, 1);
    QTest::keyClick(page->TNTCGrid, Qt::Key_Return);
    EXPECT_EQ(lastText(), QStringLiteral("5, Để trống hoặc nhập 1, hoặc 2"));
    EXPECT_TRUE(d.TNTCGrid.cell(6, 1).isEmpty());
}

TEST_F(ProfilePage, PaperLengthGivesTheCutLength)
{
    auto& u = page->form();
    u.RadioGroup2Item1->click();
    u.ComboBox8->setCurrentText(QStringLiteral("570"));
    EXPECT_EQ(u.Edit2->text(), QStringLiteral("514"));
    u.Edit2->setText(QString());
    QTest::keyClicks(u.Edit2, QStringLiteral("600"));
    EXPECT_EQ(lastText(), QStringLiteral("Khoảng cách này vượt quá cỡ giấy"));
    EXPECT_EQ(u.Edit2->text(), QStringLiteral("514"));
}

TEST_F(ProfilePage, SaveOfAnUnnamedDocumentOpensSaveAs)
{
    FileRequest asked;
    page->fileDialog = [&](const FileRequest& r, bool) {
        asked = r;
        return FileChoice{};
    };
    page->setEntry(0);
    page->Save();
    EXPECT_EQ(asked.title, QStringLiteral("Ghi tệp trắc dọc trắc ngang độ cao"));
    EXPECT_EQ(asked.defaultExt, QStringLiteral("*.dcfx"));
    EXPECT_EQ(asked.filterIndex, 1);
    window->DropFiles({copy("faults.dpf")});
    for (int i = 0; i < 3 && Log; ++i)
        Log->hide();
    page->document().FileNameDCF = kDefaultHeightName;
    page->Save();
    EXPECT_EQ(asked.filterIndex, 2); // after a 3.22 document: ".dcf"
}

TEST_F(ProfilePage, RunInToolMode2013WaitsForTheClick)
{
    window->DropFiles({copy("route.dcfx")});
    drawing::toolState().DrawingToolMode = 2013;
    page->Run();
    EXPECT_EQ(page->tabs()->currentIndex(), 1);
    ASSERT_NE(DrawingFrameProfile, nullptr);
    EXPECT_EQ(drawing::toolProtocol().activeMode(DrawingFrameProfile), 2013);
    double x = 10, y = 20, z = 0;
    drawing::toolProtocol().onCmdLBDown(*DrawingFrameProfile, 201, 0, &x, &y, &z);
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 0); // the click ran the page's run
    EXPECT_TRUE(page->document().TNDCF);
}

// The run's "Chọn điểm:" prompt takes a typed point, X north and Y east, the
// keyboard having been on the page's grid when "Vẽ TDTN" was pressed.
TEST_F(ProfilePage, RunInToolMode2013TakesATypedPoint)
{
    window->DropFiles({copy("route.dcfx")});
    QApplication::setActiveWindow(window.get());
    page->tabs()->setCurrentIndex(0);
    page->TNTCGrid->setFocus();
    QApplication::processEvents();
    drawing::toolState().DrawingToolMode = 2013;
    page->Run();
    QApplication::processEvents();
    ASSERT_NE(DrawingFrameProfile, nullptr);
    ASSERT_EQ(drawing::toolProtocol().activeMode(DrawingFrameProfile), 2013);
    QWidget* typing = QApplication::focusWidget();
    ASSERT_NE(typing, nullptr);
    EXPECT_TRUE(DrawingFrameProfile->isAncestorOf(typing)) << typing->metaObject()->className();
    // each key where the keyboard is, as the user's keys go
    for (const QChar ch : QStringLiteral("20,10"))
        QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 0); // the typed point ran the page's run
    EXPECT_TRUE(page->document().TNDCF);
}

TEST_F(ProfilePage, TheInterpolatedSectionFileIsWrittenOnlyWhenThePageAsksForIt)
{
    window->DropFiles({copy("route.dcfx")});
    auto& u = page->form();
    const QString written = dir.filePath(QStringLiteral("route_NS.dcfx"));
    u.Edit1->setText(QStringLiteral("30")); // a range to extend to ticks the file box by itself
    ASSERT_TRUE(u.CheckBox9->isChecked());
    u.CheckBox9->setChecked(false);
    page->tabs()->setCurrentIndex(0);
    page->Run();
    EXPECT_FALSE(QFileInfo::exists(written));
    u.CheckBox9->setChecked(true);
    page->tabs()->setCurrentIndex(0);
    page->Run();
    EXPECT_TRUE(QFileInfo::exists(written));
}

TEST_F(ProfilePage, FaultyHeightTableIsShownOnceWithItsLines)
{
    copy("faults.dcf");
    window->DropFiles({copy("faults.dpf")});
    ASSERT_NE(Log, nullptr);
    EXPECT_TRUE(Log->isVisible());
    EXPECT_EQ(Log->IdEr, 72);
    EXPECT_TRUE(Log->FileName.endsWith(QStringLiteral("faults.dcf")));
    const QString messages = Log->aMemo1->toPlainText();
    EXPECT_TRUE(messages.contains(QStringLiteral("độ cao không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: 3")));
    EXPECT_TRUE(messages.contains(QStringLiteral("dòng thứ: 9")));
    Log->hide();
}

namespace {

// The route code's side of the stake-out, as a recorder.
struct FakeRoute : RouteStakeOut {
    std::vector<StartPoints> shown;
    int centreLines = 0, sectionPoints = 0;
    size_t stakes = 0;
    bool confirmStartPoints(StartPoints* points, bool, bool) override
    {
        shown.push_back(*points);
        points->X1 = QStringLiteral("2100100.000");
        return true;
    }
    void ComputeCenterlineStakes(const QString&, std::vector<TTDOTN>& list) override
    {
        ++centreLines;
        stakes = list.size();
    }
    void ComputeSectionPointCoordinates(const QString&, std::vector<TTDOTN>&) override { ++sectionPoints; }
    void DrawCenterlineFromApexFile(const QString&) override {}
};

} // namespace

TEST_F(ProfilePage, StakeOutWritesTheStartPointsAndReadsThemOnARerun)
{
    FakeRoute route;
    RouteStakeOut* before = installRouteStakeOut(&route);
    window->DropFiles({copy("route.dcfx")});
    page->Raituyendiem();
    ASSERT_EQ(route.shown.size(), 1u);
    EXPECT_EQ(route.shown[0].X1, QStringLiteral("2100000.000")); // the defaults without road.dau
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("route.dau")));
    page->Raituyendiem();
    ASSERT_EQ(route.shown.size(), 2u);
    EXPECT_EQ(route.shown[1].X1, QStringLiteral("2100100.000"));
    EXPECT_EQ(route.centreLines, 2);
    EXPECT_EQ(route.sectionPoints, 2);
    EXPECT_EQ(int(route.stakes), page->document().GridTracdoc.rowCount());
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 0);
    installRouteStakeOut(before);
}

TEST_F(ProfilePage, LevellingTabRunsTheDetailTableAndItsHeightsGoToTheStakes)
{
    window->DropFiles({copy("route.dcfx")});
    const QString stake = page->document().GridTracdoc.cell(kColTen, 1).trimmed();
    ASSERT_FALSE(stake.isEmpty());
    platform::GridModel& g = page->GridDC->grid();
    ASSERT_EQ(g.columnCount(), 7);
    g.setRowCount(4);
    const QList<QStringList> rows{{"A", "1500", "", "", "10.000"}, {stake, "", "1200"}, {"B", "", "", "1000", "10.600"}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.setCell(c + 1, r + 1, rows[r][c]);
    page->FileNameDC = dir.filePath(QStringLiteral("levels.prn"));
    page->tabs()->setCurrentIndex(2);
    page->Run();
    EXPECT_EQ(g.cell(5, 2), QStringLiteral("10.350"));
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("levels.cdo"))));

    FileRequest asked;
    page->fileDialog = [&](const FileRequest& r, bool) {
        asked = r;
        return FileChoice{dir.filePath(QStringLiteral("levels.cdo"))};
    };
    page->OpenFiledocaoCTtoTD();
    EXPECT_EQ(asked.title, QStringLiteral("Mở tệp độ cao chi tiết nhập vào trắc dọc"));
    EXPECT_EQ(page->tabs()->currentIndex(), 0);
    EXPECT_EQ(page->document().GridTracdoc.cell(kColH, 1), QStringLiteral("10.350"));
}

TEST_F(ProfilePage, ADroppedLevellingTableOpensInTheLevellingTabAndIsSavedThere)
{
    const QString general = dir.filePath(QStringLiteral("lv.prn"));
    {
        QFile f(general);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("A       1500            100.25\r\n        1300    1000\r\nB               1100    1234.567\r\n");
    }
    window->DropFiles({general});
    EXPECT_EQ(page->tabs()->currentIndex(), 2);
    EXPECT_EQ(page->tabs()->tabText(2), kGeneralLevellingCaption);
    platform::GridModel& g = page->GridDC->grid();
    EXPECT_EQ(g.columnCount(), 8);
    EXPECT_EQ(g.cell(4, 3).trimmed(), QStringLiteral("1234.567"));
    g.setCell(4, 1, QStringLiteral("100.5"));
    page->Save();
    QFile f(general);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("A       1500            100.5\r\n"));

    // A table whose lines do not tell its kind is asked about.
    const QString shortTable = dir.filePath(QStringLiteral("s.prn"));
    {
        QFile s(shortTable);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("A 15\r\n");
    }
    dialogs.queue(DialogAnswer::Yes);
    window->DropFiles({shortTable});
    EXPECT_TRUE(lastText().contains(QStringLiteral("Không nhận ra loại bảng số liệu độ cao")));
    EXPECT_EQ(page->tabs()->tabText(2), kDetailLevellingCaption);
    EXPECT_EQ(g.columnCount(), 7);
}

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A key sequence as the user presses it, on the window in front.
void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers m = Qt::ControlModifier)
{
    QApplication::setActiveWindow(w->window());
    QTest::keyClick(w, key, m);
}

// Types `text` into cell (col, row) through the grid's own editor and ends
// the edit with the arrow down, as a user going on to the next row does.
void typeInto(platform::GridView* v, int col, int row, const QString& text)
{
    v->setFocus();
    v->setCurrentCell(col, row);
    // The first key opens the cell's editor in place of its text; the rest go into it.
    QTest::keyClick(v, text.at(0).toLatin1());
    ASSERT_TRUE(v->editorOpen());
    QTest::keyClicks(v->cellEditor(), text.mid(1));
    QTest::keyClick(v->cellEditor(), Qt::Key_Down);
    ASSERT_FALSE(v->editorOpen());
}

// The points of stored section rows: distance and height of each row that has a height.
QStringList pointsOf(const StoredRows& rows)
{
    QStringList p;
    for (qsizetype r = 1; r < rows.size(); ++r)
        if (!CellOf(rows[r], 2).trimmed().isEmpty())
            p << CellOf(rows[r], 1).trimmed() + QLatin1Char('/') + CellOf(rows[r], 2).trimmed();
    return p;
}

QStringList stakeNames(const ProfileDocument& d)
{
    QStringList n;
    for (int k = 1; k < d.stakeCount(); ++k)
        if (!d.ListTDTN[size_t(k)].Ten.isEmpty())
            n << d.ListTDTN[size_t(k)].Ten + QLatin1Char('@') + platform::formatShortest(d.ListTDTN[size_t(k)].lt);
    return n;
}

} // namespace

TEST_F(ProfilePage, RoadOfAHeightDocumentOpenEditInsertComputeSaveAndReopen)
{
    const QString path = copy("route.dcfx");
    QString chosen = path;
    page->fileDialog = [&](const FileRequest&, bool) { return FileChoice{chosen, 1}; };
    press(window.get(), Qt::Key_O);
    ProfileDocument& d = page->document();
    ASSERT_EQ(d.FileNameDCF, path);
    ASSERT_EQ(d.settings.RadioGSLTN, 0);
    ProfileDocument original;
    ReadFaults f;
    ASSERT_TRUE(LoadFileTDTN(original, path, &f));
    // H1's height typed through the grid.
    typeInto(page->GridTracdoc, kColH, 3, QStringLiteral("10.65"));
    EXPECT_DOUBLE_EQ(d.ListTDTN[3].Hi, 10.65);
    // "Chèn dòng", "Lên trên" on H1's row: H1 and every stake after it move
    // down with their own sections.
    page->GridTracdoc->setCurrentCell(kColTen, 3);
    window->findChild<QAction*>(QStringLiteral("InsLineT"))->trigger();
    ASSERT_EQ(d.ListTDTN[4].Ten, QStringLiteral("H1"));
    page->GridTracdoc->setCurrentCell(kColTen, 4);
    EXPECT_EQ(d.TNTGrid.cell(2, 1), QStringLiteral("10.50"));
    page->GridTracdoc->setCurrentCell(kColTen, 3);
    EXPECT_TRUE(d.TNTGrid.cell(2, 1).isEmpty());
    // The run computes the sections; the page then saves with Ctrl+S.
    window->runCommand(QStringLiteral("sBitBtn1"));
    dialogs.clear();
    page->tabs()->setCurrentIndex(0);
    press(window.get(), Qt::Key_S);
    EXPECT_TRUE(dialogs.asked().empty()) << lastText().toStdString();
    EXPECT_EQ(d.FileNameDCF, path);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("TDTNSolieudo.dcfx")));
    EXPECT_FALSE(QFileInfo::exists(platform::programPath(QStringLiteral("TDTNSolieudo.dcfx"))));
    // Save As: the same document under another name.
    chosen = dir.filePath(QStringLiteral("route2.dcfx"));
    window->findChild<QAction*>(QStringLiteral("SaveASAction"))->trigger();
    EXPECT_EQ(bytesOf(chosen), bytesOf(path));
    // Reopened: every stake, C1 at 180 too, each with its own sections.
    ProfileDocument back;
    ASSERT_TRUE(LoadFileTDTN(back, chosen, &f));
    EXPECT_EQ(stakeNames(back), stakeNames(original));
    for (int k = 1, j = 1; k < back.stakeCount() && j < original.stakeCount(); ++k, ++j) {
        if (back.ListTDTN[size_t(k)].Ten.isEmpty())
            continue;
        while (original.ListTDTN[size_t(j)].Ten != back.ListTDTN[size_t(k)].Ten && j + 1 < original.stakeCount())
            ++j;
        EXPECT_EQ(pointsOf(back.ListTDTN[size_t(k)].LIT), pointsOf(original.ListTDTN[size_t(j)].LIT)) << k;
        EXPECT_EQ(pointsOf(back.ListTDTN[size_t(k)].LIP), pointsOf(original.ListTDTN[size_t(j)].LIP)) << k;
    }
    EXPECT_EQ(back.GridTracdoc.cell(kColH, 3), QStringLiteral("10.65"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ProfilePage, RoadOfAMeasuredDocumentComputeSwitchSaveAndOpenAnother)
{
    const QString dcx = copy("route.dcx3");
    // Another route's heights lie under the name this document's heights take.
    const QString other = dir.filePath(QStringLiteral("route.dcfx"));
    {
        QFile o(other);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write("POLE\tX1\t0\t5\r\n");
    }
    const QByteArray otherBytes = bytesOf(other);
    QString chosen = dcx;
    page->fileDialog = [&](const FileRequest&, bool) { return FileChoice{chosen, 1}; };
    press(window.get(), Qt::Key_O);
    ProfileDocument& d = page->document();
    ASSERT_EQ(d.settings.RadioGSLTN, 1);
    // K 1's first left staff reading typed through the grid, saved with Ctrl+S into the file opened.
    page->GridTracdoc->setCurrentCell(kColTen, 2);
    typeInto(page->TNTCGrid, 2, 1, QStringLiteral("1510"));
    press(window.get(), Qt::Key_S);
    EXPECT_TRUE(dialogs.asked().empty()) << lastText().toStdString();
    ProfileDocument reread;
    ReadFaults f;
    ASSERT_TRUE(LoadFileDCXX(reread, dcx, 3, &f));
    EXPECT_EQ(CellOf(reread.ListTDTN[2].LITC[1], 2), QStringLiteral("1510"));
    // "Độ cao": the heights shown are the measured rows computed.
    page->form().RadioGSLTNItem0->click();
    ASSERT_EQ(d.settings.RadioGSLTN, 0);
    page->GridTracdoc->setCurrentCell(kColTen, 1);
    EXPECT_EQ(d.TNTGrid.cell(2, 1), QStringLiteral("9.97"));
    EXPECT_EQ(d.TNPGrid.cell(2, 1), QStringLiteral("10.04"));
    for (int k = 1; k < d.stakeCount(); ++k)
        for (const StoredRows* rows : {&d.ListTDTN[size_t(k)].LIT, &d.ListTDTN[size_t(k)].LIP})
            for (qsizetype r = 1; r < rows->size(); ++r)
                if (!CellOf((*rows)[r], 2).isEmpty()) {
                    EXPECT_LT(std::fabs(NumberOf(CellOf((*rows)[r], 2)) - d.ListTDTN[size_t(k)].Hi), 1.0);
                }
    // Ctrl+S would replace the other route's heights: asked first, No keeps them.
    dialogs.queue(DialogAnswer::No);
    press(window.get(), Qt::Key_S);
    EXPECT_EQ(lastText(), OverwriteQuestionText(other));
    EXPECT_EQ(bytesOf(other), otherBytes);
    // Save As elsewhere, and read back: the sections as computed.
    chosen = dir.filePath(QStringLiteral("route_h.dcfx"));
    window->findChild<QAction*>(QStringLiteral("SaveASAction"))->trigger();
    ProfileDocument heights;
    ASSERT_TRUE(LoadFileTDTN(heights, chosen, &f));
    EXPECT_EQ(pointsOf(heights.ListTDTN[1].LIT), pointsOf(d.ListTDTN[1].LIT));
    EXPECT_FALSE(pointsOf(heights.ListTDTN[1].LIP).isEmpty());
    // A change, then Ctrl+O: the page's save question first; Cancel keeps everything.
    typeInto(page->GridTracdoc, kColH, 2, QStringLiteral("10.40"));
    chosen = other;
    dialogs.clear();
    dialogs.queue(DialogAnswer::Cancel);
    press(window.get(), Qt::Key_O);
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked().front().text, SaveQuestionText(d));
    EXPECT_EQ(d.FileNameDCF, dir.filePath(QStringLiteral("route_h.dcfx")));
    EXPECT_EQ(d.GridTracdoc.cell(kColH, 2), QStringLiteral("10.40"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}
