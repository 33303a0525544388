// The profile page's stake-list commands from the ribbon's menus: the height
// shift put in and taken out (each enabled only when it can run), the stake
// names from a name file, and the stakes added at the spacings of the
// spacing dialog.
#include "profile_page_fixture.h"

#include "profile/editor/ui/option_ad_tdoc.h"

#include "profile/editor/chainage_operations.h"

#include "platform/grid/ui/grid_view.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace profile;

namespace {

struct StakeListCommands : profile_ui_test::ProfilePage {
    void SetUp() override
    {
        ProfilePage::SetUp();
        window->DropFiles({copy("route.dcfx")});
        ASSERT_EQ(grid().cell(kColTen, 1), QStringLiteral("Đ1"));
    }
    platform::GridModel& grid() { return page->document().GridTracdoc; }
    QAction* action(const char* name) { return window->ribbonAction(QString::fromLatin1(name)); }
    bool enabled(const char* name) { return action(name) && action(name)->isEnabled(); }
};

} // namespace

TEST_F(StakeListCommands, HeightShiftRunsOnceAndIsTakenOffByTheRestore)
{
    EXPECT_TRUE(enabled("T15"));
    EXPECT_FALSE(enabled("P1"));
    // A shift typed into "± Độ cao" and still in its editor when the command runs.
    page->GridTracdoc->setCurrentCell(kColdH, 2);
    ASSERT_TRUE(page->GridTracdoc->openEditor());
    QTest::keyClicks(page->GridTracdoc->cellEditor(), QStringLiteral("0.5"));
    action("T15")->trigger();
    EXPECT_EQ((QStringList{grid().cell(kColH, 1), grid().cell(kColH, 2), grid().cell(kColdH, 2)}),
              (QStringList{"10.2", "10.75", ""}));
    EXPECT_EQ(page->document().ListTDTN[2].LIT[1][2], QStringLiteral("10.65"));
    EXPECT_FALSE(enabled("T15"));
    EXPECT_TRUE(enabled("P1"));
    action("T15")->trigger(); // disabled: nothing happens
    EXPECT_EQ(grid().cell(kColH, 2), QStringLiteral("10.75"));

    action("P1")->trigger();
    EXPECT_EQ((QStringList{grid().cell(kColH, 2), grid().cell(kColdH, 2), grid().cell(kColdH, 1)}),
              (QStringList{"10.25", "0.5", "0"}));
    EXPECT_EQ(page->document().ListTDTN[2].LIT[1][2], QStringLiteral("10.15"));
    EXPECT_TRUE(enabled("T15"));
    EXPECT_FALSE(enabled("P1"));

    // Another document starts with no shift applied.
    action("T15")->trigger();
    ASSERT_TRUE(enabled("P1"));
    dialogs.queue(platform::DialogAnswer::No);
    page->NewTN();
    EXPECT_TRUE(enabled("T15"));
    EXPECT_FALSE(enabled("P1"));
}

TEST_F(StakeListCommands, StakeNamesComeFromTheChosenNameFile)
{
    const QString ten = dir.filePath(QStringLiteral("route.ten"));
    {
        QFile f(ten);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TEN COC\r\nKM0\r\nC1\r\n");
    }
    FileRequest asked;
    page->fileDialog = [&](const FileRequest& r, bool save) {
        asked = r;
        return save ? FileChoice{} : FileChoice{ten};
    };
    page->tabs()->setCurrentIndex(2);
    ASSERT_TRUE(enabled("D1"));
    action("D1")->trigger();
    EXPECT_EQ(asked.title, QStringLiteral("Mở tệp"));
    EXPECT_EQ(asked.filter, QStringLiteral("Định dạng tệp tin tên cọc (*.ten)|*.ten|Tất cả (*.*)|*.*"));
    EXPECT_EQ(page->tabs()->currentIndex(), 0);
    EXPECT_EQ((QStringList{grid().cell(kColTen, 1), grid().cell(kColTen, 2), grid().cell(kColTen, 3)}),
              (QStringList{"KM0", "C1", "H1"}));
    EXPECT_EQ(page->document().ListTDTN[2].Ten, QStringLiteral("C1"));
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_TRUE(dialogs.asked().back().text.contains(QStringLiteral("giữ tên cũ")));

    // Cancelling the dialog changes nothing.
    page->fileDialog = [](const FileRequest&, bool) { return FileChoice{}; };
    action("D1")->trigger();
    EXPECT_EQ(grid().cell(kColTen, 1), QStringLiteral("KM0"));
}

TEST_F(StakeListCommands, AddedStakesTakeTheSpacingsOfTheDialogHoweverItCloses)
{
    ASSERT_NE(FOptionAdTDoc, nullptr);
    EXPECT_EQ(FOptionAdTDoc->windowTitle(), QStringLiteral("Đặt thông số"));
    EXPECT_EQ(FOptionAdTDoc->EditKcdt->text(), QStringLiteral("20m"));
    EXPECT_EQ(FOptionAdTDoc->EditKcCN->text(), QStringLiteral("10m"));
    // The user types 10 m for straights and closes the dialog by its box.
    QTimer::singleShot(0, [] {
        FOptionAdTDoc->EditKcdt->setText(QStringLiteral("10,0 m"));
        FOptionAdTDoc->close();
    });
    const int before = page->document().stakeCount();
    action("T13")->trigger();
    EXPECT_DOUBLE_EQ(FOptionAdTDocValues().KcThang, 10);
    EXPECT_DOUBLE_EQ(FOptionAdTDocValues().KcCong, 10);
    // Stakes 20 m apart get one stake between each pair.
    EXPECT_EQ(grid().cell(kColLt, 2), QStringLiteral("10.000"));
    EXPECT_EQ(grid().cell(kColTen, 2), QStringLiteral("1A"));
    EXPECT_GT(page->document().stakeCount(), before);
    FOptionAdTDocValues() = StakeSpacings{};
}
