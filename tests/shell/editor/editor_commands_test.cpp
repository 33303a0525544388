// The main window's editor commands that are plain rules: page lists, the
// zoom slider, the font size buttons, print sequences, the calculator.

#include "shell/editor/editor_commands.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <gtest/gtest.h>

using namespace editor_commands;

// Items are separated by commas or semicolons, and a range may be written with -, / or _. An item
// that makes no sense, such as the falling 7-5, the triple 3-5-7 or page 0, gives no pages and
// raises no error.
TEST(EditorCommands, GetPagesReadsRangeTexts)
{
    const struct {
        const char* text;
        QList<int> pages;
    } cases[] = {
        {"1, 3; 5-7", {1, 3, 5, 6, 7}},
        {"7-5", {}},
        {"3-5-7", {}},
        {"4", {4}},
        {"2/4", {2, 3, 4}},
        {"2_4", {2, 3, 4}},
        {"  ", {}},
        {"a-3", {}},
        {"0", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPages(QString::fromLatin1(c.text)), c.pages) << c.text;
    // Here the text is only split, not expanded, so 5-7 stays one item.
    EXPECT_EQ(pageRangeItems(QStringLiteral("1, 3; 5-7")), (QStringList{"1", "3", "5-7"}));
}

TEST(EditorCommands, ZoomSliderPositions)
{
    // Two straight lines meet at position 50. Below it each position adds 1.8 to 10 (25 gives 10 +
    // 45 = 55); above it each adds 18 to 100 (75 gives 100 + 450 = 550).
    const int cases[][2] = {{0, 10}, {100, 1000}, {50, 100}, {25, 55}, {49, 98}, {48, 96}, {51, 118}, {75, 550}, {1, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(zoomForSliderPosition(c[0]), c[1]) << c[0];
    // without an editor in front nothing moves
    const SliderZoom none = sTrackBar3Change(nullptr, 49);
    EXPECT_EQ(none.position, 49);
}

TEST(EditorCommands, FontSizeButtons)
{
    // Small sizes grow by 1, those from 16 go to the next even size, and from 30 on to the next
    // ten, so 39 gives 40 and 45 gives 50.
    const int grow[][2] = {{1, 2}, {2, 3}, {14, 15}, {15, 16}, {16, 18}, {28, 30}, {29, 30}, {30, 40}, {39, 40}, {45, 50}, {0, 1}};
    for (const auto& c : grow)
        EXPECT_EQ(growFontSize(c[0]), c[1]) << c[0];
    // Shrinking is not the exact reverse: 15 grows to 16, but 16 shrinks to 14. 35 drops to 28 and
    // 45 to 30, and sizes 1 and 0 stay.
    const int shrink[][2] = {{1, 1}, {0, 0}, {2, 1}, {14, 13}, {15, 14}, {16, 14}, {28, 26}, {29, 28}, {35, 28}, {45, 30}, {40, 30}};
    for (const auto& c : shrink)
        EXPECT_EQ(shrinkFontSize(c[0]), c[1]) << c[0];
    EXPECT_EQ(GrowFontExecute(nullptr, QStringLiteral("10.5")), QStringLiteral("11"));
    EXPECT_THROW(GrowFontExecute(nullptr, QStringLiteral("mười")), platform::Failure);
}

TEST(EditorCommands, PanelSequences)
{
    // The flag after the style collates the copies: false repeats each page in turn, true repeats
    // the whole run.
    EXPECT_EQ(panelPageSequence(PrintStyle::AllPages, false, 2, {}, 3, 1), (QList<int>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(panelPageSequence(PrintStyle::AllPages, true, 2, {}, 3, 1), (QList<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(panelPageSequence(PrintStyle::CurrentPage, true, 3, {}, 5, 2), (QList<int>{2, 2, 2}));
    // The falling range 7-5 drops out, so only pages 2 to 4 are doubled.
    EXPECT_EQ(panelPageSequence(PrintStyle::ChosenPages, false, 2, QStringLiteral("2/4; 7-5"), 9, 1),
              (QList<int>{2, 2, 3, 3, 4, 4}));
    EXPECT_TRUE(panelPageSequence(PrintStyle::AllPages, true, 0, {}, 3, 1).isEmpty());
}

TEST(EditorCommands, CalculatorFromTheSetting)
{
    platform::ScriptedDialogs dialogs;
    EXPECT_FALSE(Calculate(QString()));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QLatin1String("Calculator")));
    // Clearing the record lets the next check count the messages of one call alone.
    dialogs.clear();
    EXPECT_FALSE(Calculate(QStringLiteral("/nonexistent/calculator")));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Khởi động máy tính lỗi!"));
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("BRELKO2019"));
    dialogs.clear();
    // /bin/true stands for any program that can be started: success shows no message.
    EXPECT_TRUE(Calculate(QStringLiteral("/bin/true")));
    EXPECT_TRUE(dialogs.asked().empty());
}
