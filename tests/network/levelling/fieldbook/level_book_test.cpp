/*
 * Checks how levelling sections become a field book: the grid is read into sections, Xaydungdoan
 * splits a section into set-ups, and the RTF writers print them. Readings are integers, so sums
 * are compared exactly, without a tolerance. A LevelBookState and a BookRandom pass from one
 * section to the next, so sections of one line must be built in order with the same pair. The
 * set-up arrays count from 1, and index 0 is unused.
 */
#include "network/levelling/fieldbook/level_book.h"
#include "network/levelling/fieldbook/level_book_rtf.h"
#include "network/levelling/fieldbook/level_book_source.h"

#include <gtest/gtest.h>

using namespace fieldbook;

TEST(LevelBook, SetupsByLength)
{
    int nA = 0, nB = 0;
    // 250 / 100 / 2 = 1.25 rounds to 1, and 1 + 1 = 2 is already even, so nothing is raised.
    EXPECT_EQ(setupsByLength(250, 0.2, 100, 3, &nA, &nB), 2);
    EXPECT_EQ(nA, 2);
    EXPECT_EQ(nB, 1);
    // Round(1000 / 100 / 2) + 1 = 6 + 1 (halves to even: 5) ... 5 + 1 = 6; 1200 m: 7, raised to 8.
    EXPECT_EQ(setupsByLength(1200, 0.1, 100, 3), 8);
}

TEST(LevelBook, SetupMeansAddUpToTheSection)
{
    // The first three sections form a chain A-B-C-D. X-Y starts at a new point, and its 90 m makes
    // it the shortest.
    const std::vector<LevelSection> sections{{"A", "B", 1.2346, 800, 0}, {"B", "C", -0.4321, 1300, 0},
                                             {"C", "D", 2.5, 400, 0},    {"X", "Y", 0.01, 90, 0}};
    // A tight back-fore limit (1 m) makes the repair pass even out set-ups.
    for (int page = 0; page < 2; ++page)
        for (bool twoFace : {true, false})
            for (uint64_t seed = 1; seed <= 40; ++seed) {
                // The settings are rebuilt for each seed because twoFace and ChenhS are changed
                // below. Even seeds run with the tight limit, odd seeds with the page's default.
                LevelBookSettings s = page == 0 ? mmPageDefaults() : hundredthPageDefaults();
                s.twoFace = twoFace;
                if (seed % 2 == 0)
                    s.ChenhS = 1;
                // Fresh for each seed but shared by its four sections, so that a section starting
                // where the last one ended can continue from it.
                LevelBookState state;
                BookRandom rnd(seed);
                for (const LevelSection& sec : sections) {
                    // A section reported as too short has no set-ups to add up, so the checks
                    // below are skipped for it.
                    const SectionSetups t = Xaydungdoan(sec, s, state, rnd);
                    if (t.tooShort)
                        continue;
                    // The means of the set-ups must meet the section's difference to the last
                    // unit. Whatever rounding leaves over has to be absorbed by some set-up.
                    EXPECT_EQ(t.sumDh(), t.H) << "seed " << seed;
                    // The sight lengths add up to the section's totals, and
                    // the totals to its length.
                    int back = 0, fore = 0;
                    for (int i = 1; i <= t.n; ++i)
                        back += t.b[i], fore += t.f[i];
                    EXPECT_EQ(back, t.B) << "seed " << seed;
                    EXPECT_EQ(fore, t.F) << "seed " << seed;
                    // Sights are held in tenths of a metre: a section of 800 m must give t.B + t.F
                    // = 8000. A book made by set-ups has no length to compare with.
                    if (!s.bySetups) {
                        EXPECT_EQ(t.B + t.F, int(std::lround(10 * sec.length))) << "seed " << seed;
                    }
                    // The section's difference is in mm on page 0 and in hundredths of a mm on
                    // page 1: 1.2346 m becomes 1235 or 123460.
                    EXPECT_EQ(t.H, page == 0 ? int(std::lround(sec.dH * 1000)) : int(std::lround(sec.dH * 100000)));
                    for (int i = 1; i <= t.n; ++i) {
                        EXPECT_EQ(t.dhc[i], t.MB[i] - t.MF[i]);
                        // With the usual stadia factor of 100, an interval of 1 mm on the staff is
                        // 0.1 m of distance, which is the unit of t.b. A 40 m sight is therefore
                        // 400 on both sides of this check.
                        EXPECT_EQ(t.uB[i] - t.oB[i], t.b[i]);
                        if (twoFace) {
                            EXPECT_TRUE(t.KB[i] == s.Hsmia1 || t.KB[i] == s.Hsmia2);
                        }
                        // The reading limits hold just for sections that did not fail. The sums
                        // above are required of failed sections too.
                        if (!t.failed) {
                            const int lowest = page == 0 ? 100 : 300;
                            EXPECT_GT(t.oB[i], lowest);
                            EXPECT_LT(t.uF[i], 3000);
                        }
                    }
                }
            }
}

// With bySetups the last field of the section gives the number of set-ups, and the length stays 0.
TEST(LevelBook, OneSetupTakesTheWholeSection)
{
    LevelBookSettings s;
    s.bySetups = true;
    LevelBookState state;
    BookRandom rnd(5);
    // A single set-up has no neighbour to share with, so it must carry the full 0.5 m, which is
    // 500 mm.
    const SectionSetups t = Xaydungdoan({"A", "B", 0.5, 0, 1}, s, state, rnd);
    ASSERT_EQ(t.n, 1);
    EXPECT_EQ(t.dh[1], 500);
    const SectionSetups odd = Xaydungdoan({"B", "C", 0.5, 0, 3}, s, state, rnd);
    EXPECT_EQ(odd.n, 3); // from the grid: stays odd
    // Zero set-ups is reported through tooShort, the same flag that a caller tests for short
    // lengths.
    const SectionSetups none = Xaydungdoan({"C", "D", 0.5, 0, 0}, s, state, rnd);
    EXPECT_TRUE(none.tooShort);
}

// The staff that stood on B as the last foresight of A-B stays there for the first backsight of
// B-C. Both readings must therefore use the same constant, whichever of the two staffs it was.
TEST(LevelBook, ContinuingSectionKeepsTheStaffOnThePoint)
{
    LevelBookSettings s;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        LevelBookState state;
        BookRandom rnd(seed);
        const SectionSetups a = Xaydungdoan({"A", "B", 0.3, 700, 0}, s, state, rnd);
        const SectionSetups b = Xaydungdoan({"B", "C", 0.3, 700, 0}, s, state, rnd);
        EXPECT_EQ(b.KB[1], a.KF[a.n]);
    }
    // A constant that matches neither staff (left by another generation): as the first section.
    LevelBookState stale{12345, "B", false};
    BookRandom rnd(1);
    // The stale state does name B, the start of this section, so it is the constant 12345 that
    // keeps it from being continued.
    const SectionSetups c = Xaydungdoan({"B", "C", 0.3, 700, 0}, s, stale, rnd);
    EXPECT_EQ(c.KB[1], s.Hsmia1);
}

TEST(LevelBook, DecimalsAndSpinButtons)
{
    // The result is the largest number of decimals in the list. Trailing zeros count, so 1.250
    // gives 3, while blanks around a number and empty cells do no harm.
    EXPECT_EQ(Getsaudauphay(QStringList{"1.250", " 0.5 ", "", "7"}), 3);
    EXPECT_EQ(Getsaudauphay(QStringList{"12", "7"}), 0);
    // The number with five decimals stands in place 21, behind twenty whole ones, and no longer
    // influences the result.
    QStringList late(20, "1");
    late << "1.12345";
    EXPECT_EQ(Getsaudauphay(late), 0);
    // Stepping down stops at 0.0, and a text that is not a number comes back unchanged.
    EXPECT_EQ(spinTenth("0.1", false), "0.0");
    EXPECT_EQ(spinTenth("0.0", false), "0.0");
    EXPECT_EQ(spinTenth("0.5", true), "0.6");
    EXPECT_EQ(spinTenth("abc", true), "abc");
}

// DaudoanRTF takes the running line count by reference and sets it to 0 when it starts a new page,
// which is how the loop detects a break.
TEST(LevelBook, PageBreaksByLineCount)
{
    platform::report::ReportDocument sl;
    int ndong = -20;
    std::vector<int> counts;
    std::vector<int> breaks;
    for (int i = 1; i <= 7; ++i) {
        // Adds 32 lines a round. From -20 the counts are 12, 44 and 76, where the page breaks.
        // From 0 they are 32, 64 and 96, where it breaks again, hence sections 3 and 6.
        ndong += 4 * 4 + 16;
        // Saved before the call, since DaudoanRTF may reset ndong.
        const int before = ndong;
        DaudoanRTF(sl, i, "A", "B", ndong);
        counts.push_back(before);
        if (ndong == 0)
            breaks.push_back(i);
    }
    EXPECT_EQ(counts[0], 12);
    EXPECT_EQ(counts[1], 44);
    EXPECT_EQ(counts[2], 76);
    EXPECT_EQ(breaks, (std::vector<int>{3, 6}));
    EXPECT_TRUE(sl.lines()[2].startsWith("\\pard\\plain\\plain\\fs22\\page"));
    // The start point follows "Đo từ: " after a page break too, never "Đo từ:A".
    for (int k : {0, 2}) {
        EXPECT_TRUE(sl.lines()[k].contains("Đo từ: A") || sl.lines()[k].contains("\\u272 ?o t\\u7915 ?: A")) << k;
        EXPECT_FALSE(sl.lines()[k].contains("Đo từ:A") || sl.lines()[k].contains("\\u272 ?o t\\u7915 ?:A")) << k;
    }
    EXPECT_TRUE(sl.lines()[0].startsWith("{"));
}

TEST(LevelBook, OddTotalAndNumberFormats)
{
    SectionSetups t;
    // One set-up needs arrays of two elements, since index 0 is unused.
    t.n = 1;
    for (auto* v : {&t.dh, &t.dhc, &t.dhp, &t.b, &t.f, &t.MB, &t.MF, &t.RB, &t.RF, &t.KB, &t.KF, &t.oB, &t.oF, &t.uB, &t.uF})
        v->assign(2, 0);
    // The two face differences 6 and 5 add up to 11, whose half is not whole, while the mean is 5.
    // The writer prints 1599 for 1600, so 1599 - 1594 = 5 and the printed mean agrees with both
    // faces.
    t.dh[1] = 5;
    t.dhc[1] = 6;
    t.dhp[1] = 5;
    t.MB[1] = 1600;
    t.MF[1] = 1594;
    LevelBookSettings s;
    platform::report::ReportDocument sl;
    BangdoanRTF(sl, t, s);
    const QString line = sl.lines()[0];
    EXPECT_TRUE(line.contains(" 1599\\cell")); // MB written one smaller
    EXPECT_TRUE(line.contains(" 5\\cell"));    // dhc too
    EXPECT_EQ(t.MB[1], 1600);                  // the caller's arrays are untouched
    // With 1 as second argument the value is in hundredths and gets two decimals; with 0 it is
    // printed as it stands.
    EXPECT_EQ(meanText(-12345, 1), "-123.45");
    EXPECT_EQ(meanText(200000, 1), "2000.00");
    EXPECT_EQ(meanText(-12, 0), "-12");
}

// With one face there is no staff constant to show, so neither the "K +" head nor a staff label
// may appear.
TEST(LevelBook, OneFaceStaffHeadsAndLabels)
{
    LevelBookSettings s;
    s.twoFace = false;
    LevelBookState state;
    BookRandom rnd(2);
    const SectionSetups t = Xaydungdoan({"A", "B", 0.3, 700, 0}, s, state, rnd);
    platform::report::ReportDocument sl;
    BangdoanRTF(sl, t, s);
    const QString line = sl.lines()[0];
    EXPECT_FALSE(line.contains("K +"));
    EXPECT_FALSE(line.contains("K1"));
    EXPECT_TRUE(line.contains("L\\u7847 ?n"));
    EXPECT_EQ(staffLabel(4575, true, mmPageDefaults()), "K1");
    EXPECT_EQ(staffLabel(4475, true, mmPageDefaults()), "K2");
    // With equal constants the value can't tell the staffs apart. The call with false then gives
    // K2.
    LevelBookSettings equal;
    equal.Hsmia2 = equal.Hsmia1;
    EXPECT_EQ(staffLabel(equal.Hsmia1, false, equal), "K2");
}

TEST(LevelBook, MillimetreDifferencesAreMetres)
{
    levelling::LevellingDocument doc;
    doc.settings.ComboBoxD = 0;
    doc.settings.RadioGroupNcc = 1;
    doc.settings.RadioGroup15 = 1;
    // Under these settings the difference is read in mm and the length in km: 200 becomes 0.2 m
    // and 0.5 becomes 500 m.
    doc.Gridtridochenhcao.setRowCells(1, {"", "A", "B", "200", "0.5"});
    const std::vector<LevelSection> s = DocsolieuTC(doc);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(s[0].dH, 0.2);
    EXPECT_DOUBLE_EQ(s[0].length, 500);
}

TEST(LevelBook, BadCellsAreMarkedAndStopTheBook)
{
    levelling::LevellingDocument doc;
    doc.settings.RadioGroup15 = 1;
    doc.Gridtridochenhcao.setRowCells(1, {"", "A", "B", "x", "0.5"});
    doc.Gridtridochenhcao.setRowCells(2, {"", "", "C", "0.1", ""});
    // The failure is thrown after the whole table has been looked through. Faults in row 1 and row
    // 2 are both marked, so the user can mend them in one go.
    try {
        DocsolieuTC(doc);
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), kLevelTableFault);
    }
    // comment takes the column first, then the row: the "x" sits in column 3 of row 1.
    EXPECT_EQ(doc.Gridtridochenhcao.comment(3, 1), "Chênh cao không đúng số thực");
    EXPECT_EQ(doc.Gridtridochenhcao.comment(4, 2), "Chưa nhập chiều dài");
    EXPECT_EQ(doc.Gridtridochenhcao.comment(1, 2), "Tên điểm đầu, chưa nhập");
}
