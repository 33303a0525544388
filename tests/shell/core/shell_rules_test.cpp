/*
 * Pins down the rules that the main window applies to numbers and texts: scale factor, stored
 * settings, start size and place, progress text, page hint files and hint wrapping. The functions
 * get what they need as arguments, such as the screen size, the time or a function that measures
 * text, so no window is opened. Some results are input for others: an unreadable setting comes
 * back as -1, and startPage and startWindowGeometry are tested with that value.
 */
#include "shell/core/shell_rules.h"

#include "platform/core/ini_file.h"

#include <gtest/gtest.h>

TEST(ShellRules, ScaleFactorSnapsToQuarters)
{
    // Ratios of the text width of "a" to 6 pixels, as on the design machine.
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(6 / 6.0), 1.0);
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(8 / 6.0), 1.25);
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(9 / 6.0), 1.5);
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(17 / 6.0), 2.75);
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(18 / 6.0), 3.0);
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(5 / 6.0), 5 / 6.0);
    // A ratio just above 1 already gives 1.25, although 1.0001 lies nearest to 1. Below 1 the
    // ratio is kept as it is, as with 5 / 6.
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(1.0001), 1.25);
    // Halves between two quarters go up: 1.375 gives 1.5 and 1.625 gives 1.75, while 1.624 stays
    // at 1.5.
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(1.375), 1.5);
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(1.624), 1.5);
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(1.625), 1.75);
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(2.874), 2.75);
    EXPECT_DOUBLE_EQ(shell::snapScaleFactor(2.875), 3.0);
}

TEST(ShellRules, IntegerSettings)
{
    platform::IniFile ini;
    ini.parse(QStringLiteral("[brelko]\nWidth=abc\nHeight=\nsPageControl1=8\n"));
    // Text that is no number gives -1, not the default; the default is for an empty value or a
    // missing key.
    EXPECT_EQ(shell::readIniInteger(ini, QStringLiteral("Width"), 1270), -1);
    EXPECT_EQ(shell::readIniInteger(ini, QStringLiteral("Height"), 750), 750);
    EXPECT_EQ(shell::readIniInteger(ini, QStringLiteral("Top"), 7), 7);
    // Keys are found whatever their case.
    EXPECT_EQ(shell::readIniInteger(ini, QStringLiteral("SPAGECONTROL1"), 1), 8);
    EXPECT_EQ(shell::startPage(8), 8);
    // 9 and 10 fall back to page 3, while 8 and even -1 pass through unchanged.
    EXPECT_EQ(shell::startPage(9), 3);
    EXPECT_EQ(shell::startPage(10), 3);
    EXPECT_EQ(shell::startPage(-1), -1);
}

TEST(ShellRules, WindowSize)
{
    // The stored 1000 is raised to the least width, 1270. On a screen this large left stays unset.
    auto g = shell::startWindowGeometry(1000, 750, 1.0, 4000, 3000);
    EXPECT_EQ(g.width, 1270);
    EXPECT_FALSE(g.left.has_value());
    // The size is multiplied by the scale factor: 1400 * 1.25 = 1750 and 800 * 1.25 = 1000.
    g = shell::startWindowGeometry(1400, 800, 1.25, 4000, 3000);
    EXPECT_EQ(g.width, 1750);
    EXPECT_EQ(g.height, 1000);
    // With both sizes at -1 the least size is used. Its 750 is more than the screen's 720, so top
    // is set, to -40.
    g = shell::startWindowGeometry(-1, -1, 1.0, 1280, 720);
    EXPECT_EQ(g.width, 1270);
    EXPECT_EQ(g.height, 750);
    ASSERT_TRUE(g.top.has_value());
    EXPECT_EQ(*g.top, 720 - 750 - 10);
}

// A stored place and size that do not fit (another screen, another scale
// factor) come back inside the available area, title bar and status bar shown.
TEST(ShellRules, WindowFitsTheScreen)
{
    struct Case {
        QRect wanted, available, fitted;
    };
    // The height is held to the available height less 30: 1000 leaves 970 and 768 leaves 738. A
    // window that sticks out at the far side is moved back by its edge, so in the third case x =
    // 1600 - 1270 = 330 and y = 970 - 750 = 220.
    const Case cases[] = {
        {{-206, -93, 2100, 1350}, {0, 0, 1600, 1000}, {0, 0, 1600, 970}},
        {{100, 50, 1270, 750}, {0, 0, 1600, 1000}, {100, 50, 1270, 750}},          // fits: unchanged
        {{500, 400, 1270, 750}, {0, 0, 1600, 1000}, {330, 220, 1270, 750}},        // pushed back in
        {{1700, 20, 1270, 750}, {1600, 0, 1366, 768}, {1696, 0, 1270, 738}},       // a second screen
        {{-3000, -3000, 1270, 750}, {0, 40, 1366, 728}, {0, 40, 1270, 698}},       // a panel at the top
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::fitToScreen(c.wanted, c.available), c.fitted) << c.wanted.x() << "," << c.wanted.y();
}

// The text is an optional value that is missing for the steps in between, so a long loop can ask
// at each step and write only now and then. Fewer than 100 steps give no text at all.
TEST(ShellRules, ProgressTextEveryTenPercent)
{
    const QTime t(0, 1, 5);
    auto stepsWritten = [&](int64_t max, int64_t upTo) {
        std::vector<int64_t> steps;
        for (int64_t i = 0; i <= upTo; ++i)
            if (shell::mainformShowText(QStringLiteral("Lặp"), i, max, t))
                steps.push_back(i);
        return steps;
    };
    EXPECT_TRUE(stepsWritten(99, 120).empty());
    EXPECT_EQ(stepsWritten(100, 100), (std::vector<int64_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    // The percentage is rounded: step 24 is 9.6 and step 26 is 10.4, both 10. Step 25 is absent
    // although it is exactly 10 percent, which fits a rule that looks at every second step only
    // (250 / 100 = 2).
    EXPECT_EQ(stepsWritten(250, 100), (std::vector<int64_t>{0, 24, 26, 50, 74, 76, 100}));
    EXPECT_EQ(stepsWritten(1000, 1000).size(), 11u);
    EXPECT_EQ(*shell::mainformShowText(QStringLiteral("Bình sai"), 500, 1000, t),
              QStringLiteral("Bình sai Thời gian: 00:01:05, 50%"));
    // Beyond the end: the text without a percentage.
    EXPECT_EQ(*shell::mainformShowText(QStringLiteral("A"), 1100, 1000, t), QStringLiteral("A Thời gian: 00:01:05, "));
    // Steps beyond 2^31 / 100 do not overflow.
    EXPECT_EQ(*shell::mainformShowText(QStringLiteral("A"), 50'000'000, 100'000'000, t),
              QStringLiteral("A Thời gian: 00:01:05, 50%"));
    EXPECT_EQ(shell::mainformShow1Text(QStringLiteral("Đọc"), t), QStringLiteral("Đọc Thời gian: 00:01:05"));
    // An end earlier than the start means that midnight has passed: from 23:59 to 00:01 is two
    // minutes.
    EXPECT_EQ(shell::elapsedSince(QTime(23, 59, 0), QTime(0, 1, 0)), QTime(0, 2, 0));
}

// A dot in a folder name starts no extension, so ban.ve stays whole, and only the last dot of the
// file name counts: Tuyen.01.dwg gives Tuyen.01.64.
TEST(ShellRules, PageHintFileReplacesTheFileNameExtensionOnly)
{
    EXPECT_EQ(shell::pageHintFilePath(QStringLiteral("/data/ban.ve/khung")), QStringLiteral("/data/ban.ve/khung.64"));
    EXPECT_EQ(shell::pageHintFilePath(QStringLiteral("/Do dac/Tuyen A.dwg")), QStringLiteral("/Do dac/Tuyen A.64"));
    EXPECT_EQ(shell::pageHintFilePath(QStringLiteral("/x/Tuyen.01.dwg")), QStringLiteral("/x/Tuyen.01.64"));
    EXPECT_EQ(shell::bareFileName(QStringLiteral("/Do dac/Tuyen A.dwg")), QStringLiteral("Tuyen A.dwg"));
    EXPECT_EQ(shell::folderOf(QStringLiteral("/Do dac/Tuyen A.dwg")), QStringLiteral("/Do dac"));
    EXPECT_EQ(shell::pageCaptions().size(), 11);
    EXPECT_EQ(shell::pageCaptions().at(0), QString(10, QLatin1Char(' ')));
}

TEST(ShellRules, HintWrapping)
{
    // Ten pixels a character: the limit of 200 pixels is 20 characters.
    const auto width = [](const QString& s) { return int(s.size()) * 10; };
    EXPECT_EQ(shell::wrapHint(QStringLiteral("Mở tệp số liệu"), width), QStringLiteral("Mở tệp số liệu"));
    const QString noBlanks(30, QLatin1Char('x'));
    EXPECT_EQ(shell::wrapHint(noBlanks, width), noBlanks);
    // Breaks at the last blank before each 20th character; the last line starts with it.
    EXPECT_EQ(shell::wrapHint(QStringLiteral("Tính chuyển tọa độ theo tham số bảy"), width),
              QStringLiteral("Tính chuyển tọa độ <br> theo tham số bảy"));
    // The blank at the break appears twice, at the end of one part and at the start of the last. A
    // middle part does not repeat it, as ccccccc in the next case shows.
    EXPECT_EQ(shell::wrapHintParts(QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg hhhh"), width),
              (QStringList{QStringLiteral("aaaa bbbb cccc dddd "), QStringLiteral(" eeee ffff gggg hhhh")}));
    EXPECT_EQ(shell::wrapHintParts(QStringLiteral("aaaaaaa bbbbbbb ccccccc ddddddd eeeeeee fffffff"), width),
              (QStringList{QStringLiteral("aaaaaaa bbbbbbb "), QStringLiteral("ccccccc ddddddd "),
                           QStringLiteral(" eeeeeee fffffff")}));
    EXPECT_EQ(shell::wrapHint(QString(), width), QString());
}
