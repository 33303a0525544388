/*
 * Checks the operations that change the stakes of a route in place: filling intervals with new
 * stakes, and reversing the direction together with sections and height shifts. Small routes are
 * typed into a document, one operation runs, and the result is read from the stake list, the grid
 * or both, since the two have to stay in step. Row 0 of either holds no stake. The readers of
 * spacing texts and the stake letters are checked on their own, without a document.
 */
#include "profile_fixture.h"

#include "profile/editor/chainage_operations.h"
#include "profile/editor/height_shift.h"
#include "profile/editor/foreign_files.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

using namespace profile;
using namespace profile_test;

namespace {

// Starts at 1 because entry 0 is no stake, and stops at the first empty name, so spare entries
// after the last stake do not show up.
QStringList namesAndChainages(const ProfileDocument& d)
{
    QStringList out;
    for (int k = 1; k < d.stakeCount() && !d.ListTDTN[size_t(k)].Ten.isEmpty(); ++k)
        out << d.ListTDTN[size_t(k)].Ten + QLatin1Char('@') + QString::number(d.ListTDTN[size_t(k)].lt);
    return out;
}

std::unique_ptr<ProfileDocument> twoStakes(const char* a, const char* b)
{
    auto d = std::make_unique<ProfileDocument>();
    typeStake(*d, 1, "A", a, "10");
    typeStake(*d, 2, "B", b, "12");
    // List and grid are cut to entry 0 and the two stakes, so a stakeCount() of 3 means that
    // nothing was added.
    d->ListTDTN.resize(3);
    d->GridTracdoc.setRowCount(3);
    return d;
}

} // namespace

TEST(AddStakes, IntervalsAreFilledAndNamed)
{
    auto d = twoStakes("0", "100");
    // This state lies outside the document, so it is set to a known value before names are
    // compared. The second call below runs without another reset.
    DemTenCoc() = 0;
    AddTracdoc(*d, 20, 10);
    EXPECT_EQ(namesAndChainages(*d), (QStringList{"A@0", "1A@20", "1B@40", "1C@60", "1D@80", "B@100"}));
    // Heights are interpolated between the two old stakes: 40 of 100 along from 10 to 12 is 10 + 2
    // * 0.4 = 10.8.
    EXPECT_NEAR(d->ListTDTN[3].Hi, 10.8, 1e-12);
    EXPECT_EQ(d->GridTracdoc.cell(kColLt, 3), QStringLiteral("40.000"));
    EXPECT_EQ(d->GridTracdoc.fontColor(kColTen, 3), platform::kGridRed);

    auto e = twoStakes("980", "1050");
    AddTracdoc(*e, 20, 10);
    // From 980 the first new stake falls on 1000, a whole kilometre, and is named KM1; the
    // lettered names then start with the next one.
    EXPECT_EQ(namesAndChainages(*e), (QStringList{"A@980", "KM1@1000", "1A@1020", "1B@1040", "B@1050"}));
}

TEST(AddStakes, CurvesTakeTheirSpacingAndBadSpacingsAreRefused)
{
    auto d = twoStakes("0", "40");
    d->ListTDTN[1].setBK(500);
    AddTracdoc(*d, 20, 10);
    // A radius of exactly 500 still takes the curve spacing of 10, giving stakes at 10, 20 and 30.
    // At 500.01 the spacing of 20 applies and one stake at 20 is added. The end at 40 already has
    // its stake.
    EXPECT_EQ(d->stakeCount(), 3 + 3);
    auto e = twoStakes("0", "40");
    e->ListTDTN[1].setBK(500.01);
    AddTracdoc(*e, 20, 10);
    EXPECT_EQ(e->stakeCount(), 3 + 1);
    auto z = twoStakes("0", "0");
    AddTracdoc(*z, 20, 10);
    EXPECT_EQ(z->stakeCount(), 3);
    EXPECT_THROW(AddTracdoc(*z, 0, 10), platform::Failure);
}

TEST(AddStakes, LettersGoOnPastZ)
{
    // After Z the letters count on without a zero: 27 is 26 + 1, so AA, and 53 is 2 * 26 + 1, so
    // BA.
    EXPECT_EQ((QStringList{StakeLetters(1), StakeLetters(26), StakeLetters(27), StakeLetters(28), StakeLetters(53)}),
              (QStringList{"A", "Z", "AA", "AB", "BA"}));
}

TEST(Reversal, LastStakeFirstWithSidesSwapped)
{
    ProfileDocument d;
    d.settings.RadioGSLTN = 0;
    d.settings.sComboBox2 = 0;
    typeStake(d, 1, "K1", "100", "10");
    typeStake(d, 2, "K2", "300", "11", {"1500000", "200"});
    typeStake(d, 3, "K3", "500", "12");
    typeRows(d, 1, true, false, {{"2", "10.5", "bờ"}});
    typeRows(d, 1, false, false, {{"3", "9.5"}});
    d.FileNameDCF = QStringLiteral("/nowhere/road.dcfx");
    DaoLytrinhTDTN(d, 0);
    const auto& g = d.GridTracdoc;
    // The new chainage is the last one less the old: K3 becomes 500 - 500 = 0 and K1 becomes 500 -
    // 100 = 400.
    EXPECT_EQ((QStringList{g.cell(kColTen, 1), g.cell(kColLt, 1), g.cell(kColTen, 3), g.cell(kColLt, 3)}),
              (QStringList{"K3", "0.000", "K1", "400.000"}));
    // 150° is written as 210°.
    EXPECT_EQ(g.cell(kColGoc, 2), QStringLiteral("2100000.00"));
    const auto& s = d.ListTDTN[3];
    ASSERT_GE(s.LIT.size(), 2u);
    ASSERT_GE(s.LIP.size(), 2u);
    // K1 is now stake 3. Its right point at distance 3 has become a left one, and its left point,
    // with the description, a right one.
    EXPECT_EQ(s.LIT[1].value(1), QStringLiteral("3"));
    EXPECT_EQ(s.LIP[1].value(3), QStringLiteral("bờ"));
    EXPECT_TRUE(s.CheckTN);
    EXPECT_EQ(d.FileNameDCF, QStringLiteral("/nowhere/road.dcfx"));
    EXPECT_TRUE(d.Modified);
}

TEST(AddStakes, SpacingTextsReadAsTyped)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"20m", 20}, {" 25 m", 25}, {"12,5m", 12.5}, {"-5", 5}, {"Kc=7.5", 7.5}, {"mét", 30}, {"", 30}, {"1.2.3", 30}};
    // Text around the number is passed over, a comma counts as the decimal point and a minus sign
    // is kept. Where no single number can be read, as in "1.2.3" or an empty text, the fallback of
    // 30 comes back.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SpacingOf(QString::fromUtf8(c.text), 30), c.value) << c.text;
}

TEST(Reversal, HeightShiftsGoWithTheirStakesAndCanStillBeTakenOff)
{
    // Run once with the shifts merely typed and once with them added to the heights, since a
    // reversal has to carry either state along.
    for (const bool applied : {false, true}) {
        ProfileDocument d;
        d.settings.RadioGSLTN = 0;
        typeStake(d, 1, "K1", "100", "10", {"", "", "", "", "", "", "", "0.5"});
        typeStake(d, 2, "K2", "300", "11");
        typeStake(d, 3, "K3", "500", "12", {"", "", "", "", "", "", "", "-0.25"});
        if (applied)
            CTDocaoTDTN(d, 2);
        DaoLytrinhTDTN(d, 0);
        ASSERT_EQ(d.ListTDTN[1].Ten, QStringLiteral("K3"));
        EXPECT_EQ(d.Icong, applied);
        EXPECT_DOUBLE_EQ(d.ListTDTN[1].dHH(), -0.25);
        EXPECT_DOUBLE_EQ(d.ListTDTN[3].dHH(), 0.5);
        // Pending shifts still show in their cells; applied ones come off.
        EXPECT_EQ(d.GridTracdoc.cell(kColdH, 3), applied ? QString() : QStringLiteral("0.5"));
        // Applied, K3 stood at 12 - 0.25 = 11.75 and comes back to 12; pending, the heights were
        // never moved and must stay as typed. Both runs therefore end in the same figures.
        PhDocaoTDTN(d, 2);
        EXPECT_EQ(d.GridTracdoc.cell(kColH, 1), QStringLiteral("12"));
        EXPECT_EQ(d.GridTracdoc.cell(kColH, 3), QStringLiteral("10"));
    }
}
