/*
 * Checks that the height shifts typed for stakes are added to the heights by CTDocaoTDTN and taken
 * off again by PhDocaoTDTN. Icong records that the shift is in the heights, which keeps a second
 * call of either from changing them twice. With RadioGSLTN 0 the section heights move along with
 * the stake's; with 1 only the stake heights do. Each test starts from the document built by
 * shifted().
 */
#include "profile_fixture.h"

#include "profile/editor/height_shift.h"
#include "profile/editor/section_computations.h"

#include <gtest/gtest.h>

using namespace profile;
using namespace profile_test;

namespace {

// K1 without a shift, K2 shifted by 0.25 with a section, K3 named but
// without a height, and an unnamed row.
std::unique_ptr<ProfileDocument> shifted(int entry)
{
    auto d = std::make_unique<ProfileDocument>();
    d->settings.RadioGSLTN = entry;
    typeStake(*d, 1, "K1", "0", "12.500");
    typeStake(*d, 2, "K2", "20", "10", {"", "", "", "", "", "", "", "0.25"});
    typeStake(*d, 3, "K3", "40", "", {"", "", "", "", "", "", "", "1"});
    typeStake(*d, 4, "", "60", "9.000", {"", "", "", "", "", "", "", "2"});
    // The empty height and the "x" are there to show that a shift leaves both as they are.
    typeRows(*d, 2, true, false, {{"2", "10.5", "bờ"}, {"3", "", ""}, {"4", "x"}});
    typeRows(*d, 2, false, false, {{"1.5", "9.75"}});
    typeRows(*d, 2, true, true, {{"2", "1400", "", "8950"}});
    return d;
}

QStringList cells(const ProfileDocument& d, int col)
{
    QStringList out;
    for (int k = 1; k <= 4; ++k)
        out << d.GridTracdoc.cell(col, k);
    return out;
}

} // namespace

TEST(HeightShift, AppliedOnceAndTakenOffAgainInHeightEntry)
{
    auto d = shifted(0);
    CTDocaoTDTN(*d, 2);
    EXPECT_TRUE(d->Icong);
    EXPECT_TRUE(d->Modified);
    // K2 gives 10 + 0.25 = 10.25. K1 is rewritten as a number even without a shift, while the
    // unnamed row keeps its text "9.000".
    EXPECT_EQ(cells(*d, kColH), (QStringList{"12.5", "10.25", "", "9.000"}));
    // Applying empties the shift cells of the named stakes; K2's amount stays readable through
    // dHH().
    EXPECT_EQ(cells(*d, kColdH), (QStringList{"", "", "", "2"}));
    const TTDTN& k2 = d->ListTDTN[2];
    EXPECT_DOUBLE_EQ(k2.Hi, 10.25);
    EXPECT_DOUBLE_EQ(k2.dHH(), 0.25);
    // 10.5 + 0.25 and 9.75 + 0.25, written with two decimals; the 1400 in LITC stays.
    EXPECT_EQ((QStringList{k2.LIT[1][2], k2.LIT[2][2], k2.LIT[3][2], k2.LIP[1][2], k2.LITC[1][2]}),
              (QStringList{"10.75", "", "x", "10.00", "1400"}));

    // Applied at most once.
    CTDocaoTDTN(*d, 2);
    // Adding the shift again would give 10.5 for K2.
    EXPECT_EQ(cells(*d, kColH), (QStringList{"12.5", "10.25", "", "9.000"}));

    // A run while the shift is in the heights does not add it again (the run
    // refuses a height that is no number, so that one is emptied first).
    CellRow third = d->ListTDTN[2].LIT[3];
    third[2].clear();
    d->ListTDTN[2].LIT.set(3, third);
    GetValueAllTN(*d);
    EXPECT_DOUBLE_EQ(k2.Hi, 10.25);
    EXPECT_DOUBLE_EQ(k2.dht[1], 10.75);
    EXPECT_DOUBLE_EQ(k2.dHH(), 0.25);
    EXPECT_EQ(d->GridTracdoc.cell(kColdH, 2), QString());

    PhDocaoTDTN(*d, 2);
    EXPECT_FALSE(d->Icong);
    EXPECT_EQ(cells(*d, kColH), (QStringList{"12.5", "10", "", "9.000"}));
    // The shifts come back into their cells, and K1, typed without one, now shows 0.
    EXPECT_EQ(cells(*d, kColdH), (QStringList{"0", "0.25", "1", "2"}));
    EXPECT_DOUBLE_EQ(k2.Hi, 10);
    EXPECT_EQ((QStringList{k2.LIT[1][2], k2.LIT[2][2], k2.LIP[1][2]}), (QStringList{"10.50", "", "9.75"}));
    // Nothing to take off twice.
    PhDocaoTDTN(*d, 2);
    // A second subtraction would give 9.75.
    EXPECT_EQ(d->GridTracdoc.cell(kColH, 2), QStringLiteral("10"));
}

TEST(HeightShift, MeasuredEntryShiftsOnlyTheStakeHeights)
{
    auto d = shifted(1);
    CTDocaoTDTN(*d, 3);
    const TTDTN& k2 = d->ListTDTN[2];
    EXPECT_EQ(d->GridTracdoc.cell(kColH, 2), QStringLiteral("10.25"));
    // Still "10.5" and not "10.50": the section texts weren't rewritten.
    EXPECT_EQ((QStringList{k2.LIT[1][2], k2.LIP[1][2], k2.LITC[1][2]}), (QStringList{"10.5", "9.75", "1400"}));
    PhDocaoTDTN(*d, 3);
    EXPECT_EQ(cells(*d, kColH), (QStringList{"12.5", "10", "", "9.000"}));
    EXPECT_EQ(cells(*d, kColdH), (QStringList{"0", "0.25", "1", "2"}));
}

TEST(HeightShift, ANewDocumentHasNoShiftApplied)
{
    auto d = shifted(0);
    CTDocaoTDTN(*d, 2);
    // Made while Icong is set on d, so a flag carried over into the new document would show in the
    // check below.
    auto read = NewDocumentLike(*d);
    MoveDocument(*d, *read);
    EXPECT_FALSE(d->Icong);
    CTDocaoTDTN(*d, 2);
    NewTN(*d);
    EXPECT_FALSE(d->Icong);
}
