// The stake grids of the coordinate page in the main window: moving between
// stakes shows their cross sections, and the window's paste, insert and
// delete commands keep the stake list one record per stake row.
#include "coordinates/ui/frame_coordinate.h"

#include "coordinates/file_table.h"
#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/main_form.h"
#include "drawing/point_blocks.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using coordinates::ProjectKind;
using coordinates::StakeSectionList;

namespace {

// Each test gets its own main window, but the stake list is shared by the whole process and so is
// reset on both sides of a test. The page pointer is borrowed from the window and is dead once
// TearDown has run.
struct StakePage : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    TFrameCoordinate* page = nullptr;

    void SetUp() override
    {
        coordinates::resetCoordinateFiles();
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        o.updateCheck = false;
        window = std::make_unique<TMainForm>(o);
        window->show();
        window->selectPage(shell::PageCoordinate);
        page = CoordinateFrame();
        // A fatal failure here makes gtest skip the test body, so the tests use page without
        // checking it.
        ASSERT_NE(page, nullptr);
        page->NewTDTN();
    }
    void TearDown() override
    {
        // The window goes first, so that no grid is still alive when the shared stake data is
        // reset.
        window.reset();
        coordinates::resetCoordinateFiles();
    }
    platform::GridView* view(platform::GridModel& g) const { return page->view(g); }
    // Types into an entry grid's cell as the cell editor does.
    void type(platform::GridModel& g, int col, int row, const QString& text)
    {
        // The edit goes straight to the model, so the view's signal has to be sent by hand for the
        // page to hear of it.
        g.editCell(col, row, text);
        Q_EMIT view(g)->cellEdited(col, row);
    }
    // Compares the shared list with the grid by index. Record 0 pairs with the header row, so both
    // sizes are equal and the names are compared from 1. A failed ASSERT leaves only this helper,
    // not the calling test.
    void checkRecordsFollowRows()
    {
        ASSERT_EQ(int(StakeSectionList().size()), page->GridTracdoc.rowCount());
        for (int r = 1; r < page->GridTracdoc.rowCount(); ++r)
            ASSERT_EQ(StakeSectionList()[size_t(r)].Ten, page->GridTracdoc.cell(1, r)) << r;
    }
};

} // namespace

TEST_F(StakePage, EachStakeShowsItsOwnCrossSections)
{
    // A new project has 30 records, counting the one for the header row.
    EXPECT_EQ(StakeSectionList().size(), 30u);
    page->GridTracdoc.setCell(1, 3, QStringLiteral("K3"));
    page->GridTracdoc.setCell(1, 7, QStringLiteral("K7"));
    view(page->GridTracdoc)->setCurrentCell(1, 3);
    EXPECT_EQ(page->findChild<QGroupBox*>(QStringLiteral("GroupTN"))->title(), QStringLiteral("Trắc ngang cọc: K3"));
    type(page->TNTGrid, 1, 1, QStringLiteral("2.5"));
    type(page->TNTGrid, 2, 1, QStringLiteral("10.1"));
    type(page->TNPGrid, 1, 2, QStringLiteral("4"));
    EXPECT_TRUE(page->Modified);
    // K7 has no entries yet, so K3's values must vanish from the shared side grids without being
    // lost from K3's record.
    view(page->GridTracdoc)->setCurrentCell(1, 7);
    EXPECT_EQ(page->TNTGrid.cell(1, 1), QString());
    type(page->TNTGrid, 1, 3, QStringLiteral("6"));
    view(page->GridTracdoc)->setCurrentCell(1, 3);
    EXPECT_EQ(page->TNTGrid.cell(1, 1), QStringLiteral("2.5"));
    EXPECT_EQ(page->TNTGrid.cell(2, 1), QStringLiteral("10.1"));
    EXPECT_EQ(page->TNPGrid.cell(1, 2), QStringLiteral("4"));
    // Coming back to K3 puts the cursor on the last cell filled on its left side, row 1, column 2;
    // K7 below comes back to row 3.
    EXPECT_EQ(page->TNTGrid.row(), 1);
    EXPECT_EQ(page->TNTGrid.col(), 2);
    view(page->GridTracdoc)->setCurrentCell(1, 7);
    EXPECT_EQ(page->TNTGrid.cell(1, 3), QStringLiteral("6"));
    EXPECT_EQ(page->TNTGrid.row(), 3);
}

TEST_F(StakePage, PasteInsertAndDeleteKeepOneRecordPerRow)
{
    QString text;
    // K0 to K99 go to rows 1 to 100, so row r holds K(r-1) and the last record's LT is 99 * 20 =
    // 1980.
    for (int r = 0; r < 100; ++r)
        text += QStringLiteral("K%1\t%2\t5.%3\n").arg(r).arg(r * 20).arg(r % 10);
    QApplication::clipboard()->setText(text);
    platform::GridView* v = view(page->GridTracdoc);
    v->setCurrentCell(1, 1);
    // Names the grid that the window's edit commands act on; the cursor set just before is where
    // the paste begins.
    window->GetGridDi(v);
    window->PasteG();
    EXPECT_EQ(page->GridTracdoc.rowCount(), 101);
    checkRecordsFollowRows();
    EXPECT_DOUBLE_EQ(StakeSectionList()[100].LT, 1980);

    v->setCurrentCell(1, 10);
    v->selectCells({1, 10, 1, 10});
    // The new empty row lands below the selected one, at 11, and pushes K10 from row 11 to row 12.
    window->InsertLineD();
    ASSERT_EQ(page->GridTracdoc.rowCount(), 102);
    checkRecordsFollowRows();
    EXPECT_EQ(StakeSectionList()[11].Ten, QString());
    v->selectCells({1, 20, 1, 24});
    window->DeleteRow();
    checkRecordsFollowRows();
    EXPECT_EQ(page->GridTracdoc.rowCount(), 97);
    // After the insert, row r beyond 11 holds K(r-2). Removing the five rows 20 to 24 brings old
    // row 25, K23, up to row 20 and leaves 102 - 5 = 97 rows.
    EXPECT_EQ(StakeSectionList()[20].Ten, QStringLiteral("K23"));

    // The entries of a stake follow its entry rows through the same commands.
    v->setCurrentCell(1, 5);
    type(page->TNTGrid, 1, 2, QStringLiteral("3"));
    platform::GridView* t = view(page->TNTGrid);
    t->setCurrentCell(1, 1);
    t->selectCells({1, 1, 1, 1});
    window->GetGridDi(t);
    window->InsertLineT();
    // The 3 typed in row 2 must have moved to entry 3 of the stake's record, not just in the grid.
    // Cell 0 of an entry is the row number, so the first typed column is at 1.
    EXPECT_EQ(coordinates::RowTextCells(StakeSectionList()[5].LIT[3]).value(1), QStringLiteral("3"));
}

TEST_F(StakePage, EscWalksTheGridsAndTheLastStakeStays)
{
    platform::GridView* s = view(page->GridTracdoc);
    platform::GridView* l = view(page->TNTGrid);
    platform::GridView* r = view(page->TNPGrid);
    s->setCurrentCell(1, 4);
    // The keys are sent to the three views in turn: stakes, left side, right side. Only after the
    // right side does the stake cursor move on, from row 4 to 5.
    Q_EMIT s->keyDown(Qt::Key_Escape, Qt::NoModifier);
    Q_EMIT l->keyDown(Qt::Key_Escape, Qt::NoModifier);
    Q_EMIT r->keyDown(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(page->GridTracdoc.row(), 5);
    const int last = page->GridTracdoc.rowCount() - 1;
    s->setCurrentCell(1, last);
    // On the last stake there is no next row to go to, so the cursor must stay.
    Q_EMIT r->keyDown(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(page->GridTracdoc.row(), last);
}

TEST_F(StakePage, HousesFromPointCodesRunFromTheRibbon)
{
    TFrameDrawing frame;
    const auto active = TFormDrawing::activeFrame();
    // The ribbon commands find their drawing through this replaceable function. It now points at a
    // local frame, so the saved function is put back at the end of the test.
    TFormDrawing::activeFrame() = [&frame] { return &frame; };
    EXPECT_TRUE(formDrawing().action(QStringLiteral("NoiNha"))->isEnabled());
    platform::cad::CadDocument& doc = *frame.document();
    ASSERT_GE(doc.AddBlockFile(QString(BRELKO_SOURCE_DIR) + "/resources/Support/POINT.dxf"), 0);
    const struct {
        const char* code;
        double X, Y;
    } pts[] = {{"N1", 10, 0}, {"N2", 0, 0}, {"N3", 0, 6}, {"MSB", 20, 0}, {"MSE", 20, 10}};
    for (const auto& p : pts)
        drawing::InsertSurveyPointBlock(doc, QStringLiteral("POINT"), p.X, p.Y, 1, 1, 0, QStringLiteral("1"),
                                        QString::fromUtf8(p.code), 2);
    // Counts Line entities on one layer; an id of zero ends the walk.
    const auto linesOn = [&](const char* layer) {
        int n = 0;
        for (platform::cad::EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
            if (doc.entity(id)->type == platform::cad::EntityType::Line && doc.entity(id)->layer == doc.layerIndex(QLatin1String(layer)))
                ++n;
        return n;
    };
    ASSERT_TRUE(window->commandTable().run(QStringLiteral("NoiNha")));
    // Three corners are enough for the house, and the count exceeds the four sides of a rectangle
    // because further lines are drawn on the same layer.
    EXPECT_EQ(linesOn("Nha"), 9);
    ASSERT_TRUE(window->commandTable().run(QStringLiteral("NoiDuong")));
    EXPECT_EQ(linesOn("MD"), 1);
    TFormDrawing::activeFrame() = active;
}
