// The profile page in the main window, driven as a user would: files dropped
// on the window, a cell checked on Enter, the paper length and the cut
// length, Save of an unnamed document, the run waiting for its click in the
// section drawing, and a faulty height table shown once in the input-error
// window.
#include "profile_page_fixture.h"

#include "ui_frame_profile_section.h"

#include "profile/editor/profile_files.h"
#include "profile/editor/profile_run.h"
#include "profile/editor/levelling.h"

#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"
#include "shell/main_form.h"
#include "shell/services/result_tabs.h"

#include "common/ui/amemo.h"
#include "common/ui/log.h"
#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::DialogAnswer;
using namespace profile;

namespace {

using ProfilePage = profile_test::ProfilePageFixture;

} // namespace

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
