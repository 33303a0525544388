// The cross-section preview on the profile page, opened from the ribbon's
// "Nổi cửa sổ xem TN": it shows the current stake, follows the profile grid
// from stake to stake, shows an edited side after Esc, and draws nothing
// while it is hidden.
#include "profile_page_fixture.h"

#include "ui_frame_profile_section.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/services/result_tabs.h"
#include "shell/services/ribbon_state.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/grid/ui/grid_view.h"

#include <QAbstractButton>
#include <QTest>

#include <array>
#include <cmath>

using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;
using namespace profile;

namespace {

struct Drawn {
    int inserts = 0;
    std::vector<std::array<double, 4>> ground; // lines on "TN"
    int drops = 0;                             // lines on "C"
};

Drawn drawnIn(const CadDocument& doc)
{
    Drawn d;
    doc.forEachEntity([&](const Entity& e) {
        const QString layer = doc.LayerGetName(e.layer);
        if (e.type == EntityType::Insert && doc.BlockGetName(e.shape().block) == QLatin1String("ViewTN"))
            ++d.inserts;
        else if (e.type == EntityType::Line && layer == QLatin1String("TN"))
            d.ground.push_back({e.v[0].x, e.v[0].y, e.v[1].x, e.v[1].y});
        else if (e.type == EntityType::Line && layer == QLatin1String("C"))
            ++d.drops;
    });
    return d;
}

struct SectionPreviewPage : profile_ui_test::ProfilePage {
    void SetUp() override
    {
        SectionViewShown = false;
        ProfilePage::SetUp();
        if (page)
            page->SupportFolder = QString(BRELKO_BIN_DIR) + "/Support";
    }
    void open(const char* name) { window->DropFiles({copy(name)}); }
    QString toggleCaption() const
    {
        auto* b = qobject_cast<QAbstractButton*>(window->ribbonControl(QStringLiteral("sBitBtn8")));
        return b ? b->text() : QString();
    }
};

} // namespace

TEST_F(SectionPreviewPage, OpensOnTheCurrentStakeAndFollowsTheProfileGrid)
{
    open("route.dcfx");
    EXPECT_EQ(toggleCaption(), QStringLiteral("Nổi cửa sổ xem TN"));
    ASSERT_TRUE(window->runCommand(QStringLiteral("sBitBtn8")));
    ASSERT_NE(DrawingFrameSectionView, nullptr);
    EXPECT_TRUE(DrawingFrameSectionView->isVisible());
    EXPECT_EQ(toggleCaption(), QStringLiteral("Ẩn cửa sổ xem TN"));

    // Stake Đ1 at 10.20, distances from the centre: left 2 m at 10.10, 5 m at
    // 9.90, 9 m at 10.00; right 3 m at 10.40, 7 m at 10.60.
    ASSERT_EQ(page->document().settings.sComboBox2, 1);
    Drawn d = drawnIn(*DrawingFrameSectionView->document());
    EXPECT_EQ(d.inserts, 1);
    ASSERT_EQ(d.ground.size(), 5u);
    EXPECT_EQ(d.drops, 5);
    const std::array<double, 4> first{50, 55, 46, 54.8}, right{50, 55, 56, 55.4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(d.ground[0][size_t(i)], first[size_t(i)], 1e-9);
        EXPECT_NEAR(d.ground[3][size_t(i)], right[size_t(i)], 1e-9);
    }
    EXPECT_NEAR(d.ground[2][2], 50 - 2 * 9, 1e-9);
    EXPECT_FALSE(DrawingFrameSectionView->isModified());

    // Once laid out, the view shows the whole section and little else.
    QTest::qWait(100);
    const platform::cad::CadViewport& vp = DrawingFrameSectionView->controller()->viewport();
    EXPECT_EQ(vp.width, DrawingFrameSectionView->view()->width());
    const platform::cad::Box all = DrawingFrameSectionView->document()->GetExtentRect(), seen = vp.visibleBox();
    EXPECT_TRUE(seen.minX <= all.minX && seen.minY <= all.minY && seen.maxX >= all.maxX && seen.maxY >= all.maxY);
    EXPECT_GT(std::max((all.maxX - all.minX) / (seen.maxX - seen.minX), (all.maxY - all.minY) / (seen.maxY - seen.minY)), 0.8);

    // Another stake gets a new drawing, not one more section over the last.
    ProfileDocument& doc = page->document();
    doc.ListTDTN[3].Hdt = doc.ListTDTN[3].Hi = 10.0; // H1's rows now stand 0.5 m above its centre
    page->GridTracdoc->setCurrentCell(kColTen, 3);
    d = drawnIn(*DrawingFrameSectionView->document());
    EXPECT_EQ(d.inserts, 1);
    ASSERT_EQ(d.ground.size(), 5u);
    EXPECT_NEAR(d.ground[0][3], 55 + 2 * (10.50 - 10.0), 1e-9);
}

TEST_F(SectionPreviewPage, EscShowsTheEditedSideWithoutItsOldLine)
{
    open("route.dcfx");
    ASSERT_TRUE(window->runCommand(QStringLiteral("sBitBtn8")));
    ASSERT_NE(DrawingFrameSectionView, nullptr);
    ProfileDocument& doc = page->document();
    page->TNTGrid->setFocus();
    doc.TNTGrid.setCell(2, 1, QStringLiteral("10.00"));
    // Not drawn before Esc.
    EXPECT_NEAR(drawnIn(*DrawingFrameSectionView->document()).ground[0][3], 54.8, 1e-9);
    QTest::keyClick(page->TNTGrid, Qt::Key_Escape);
    const Drawn d = drawnIn(*DrawingFrameSectionView->document());
    ASSERT_EQ(d.ground.size(), 5u);
    EXPECT_NEAR(d.ground[0][3], 55 + 2 * (10.00 - 10.20), 1e-9);
    for (const auto& l : d.ground)
        EXPECT_GT(std::abs(l[3] - 54.8), 1e-6) << "the old point is still drawn";
}

TEST_F(SectionPreviewPage, MeasuredEntryIsDrawnFromTheMeasuredGrids)
{
    open("route.dcx3");
    ASSERT_EQ(page->document().settings.RadioGSLTN, 1);
    ASSERT_TRUE(window->runCommand(QStringLiteral("sBitBtn8")));
    ASSERT_NE(DrawingFrameSectionView, nullptr);
    const Drawn d = drawnIn(*DrawingFrameSectionView->document());
    ASSERT_EQ(d.ground.size(), 5u);
    // Staff 1500 with instrument 1450 at 89°30': 10.00 + 1.45 - 1.50 + 2 cos(89°30').
    const double v = (89 + 30.0 / 60) * M_PI / 180;
    EXPECT_NEAR(d.ground[0][2], 50 - 2 * 2 * std::sin(v), 1e-9);
    EXPECT_NEAR(d.ground[0][3], 55 + 2 * (1.45 - 1.50 + 2 * std::cos(v)), 1e-9);
    // Both sides lie within a metre of the stake, the right one too.
    for (const auto& l : d.ground)
        EXPECT_LT(std::abs(l[3] - 55), 2.0) << l[2];
}

TEST_F(SectionPreviewPage, NothingIsDrawnWhileThePreviewIsHidden)
{
    open("route.dcfx");
    ASSERT_TRUE(window->runCommand(QStringLiteral("sBitBtn8")));
    ASSERT_NE(DrawingFrameSectionView, nullptr);
    ASSERT_TRUE(window->runCommand(QStringLiteral("sBitBtn8")));
    EXPECT_FALSE(DrawingFrameSectionView->isVisible());
    EXPECT_EQ(toggleCaption(), QStringLiteral("Nổi cửa sổ xem TN"));
    // The section grids stay where they were.
    EXPECT_TRUE(page->TNTGrid->isVisible());
    EXPECT_TRUE(page->TNPGrid->isVisible());

    // A mark a new drawing would clear.
    DrawingFrameSectionView->document()->AddPoint(0, 0);
    const int before = DrawingFrameSectionView->document()->CountEntities();
    page->GridTracdoc->setCurrentCell(kColTen, 2);
    page->TNTGrid->setFocus();
    QTest::keyClick(page->TNTGrid, Qt::Key_Escape);
    EXPECT_EQ(DrawingFrameSectionView->document()->CountEntities(), before);

    // The group's own close button hides it too.
    ASSERT_TRUE(window->runCommand(QStringLiteral("sBitBtn8")));
    EXPECT_EQ(drawnIn(*DrawingFrameSectionView->document()).ground.size(), 5u);
    page->form().sButton1->click();
    EXPECT_FALSE(DrawingFrameSectionView->isVisible());
    EXPECT_EQ(toggleCaption(), QStringLiteral("Nổi cửa sổ xem TN"));
    DrawingFrameSectionView->document()->AddPoint(0, 0);
    const int after = DrawingFrameSectionView->document()->CountEntities();
    page->GridTracdoc->setCurrentCell(kColTen, 3);
    EXPECT_EQ(DrawingFrameSectionView->document()->CountEntities(), after);
    // The next press of the toggle shows the preview again.
    ASSERT_TRUE(window->runCommand(QStringLiteral("sBitBtn8")));
    EXPECT_TRUE(DrawingFrameSectionView->isVisible());
    EXPECT_EQ(toggleCaption(), QStringLiteral("Ẩn cửa sổ xem TN"));
}

TEST_F(SectionPreviewPage, TheToggleComesBackWhenADroppedFileLeavesTheLevellingTab)
{
    page->tabs()->setCurrentIndex(2);
    auto* toggle = qobject_cast<QWidget*>(window->ribbonControl(QStringLiteral("sBitBtn8")));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isVisible());
    open("route.dcfx");
    EXPECT_EQ(page->tabs()->currentIndex(), 0);
    EXPECT_TRUE(toggle->isVisible());
}
