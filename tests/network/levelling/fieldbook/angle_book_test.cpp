/*
 * Checks how a field book of angle and distance rounds is made up from final measurements.
 * Timtramdo groups the angles into stations with sorted directions, simulateStation spreads a
 * station over several rounds, and Xulycanh does the same for a distance. Doctuyendon comes before
 * these and turns a traverse table into the angle and distance lists. The central rule is that the
 * rounds scatter within the set limits but average exactly to the input. Packed input such as
 * 451020 for 45 10 20 becomes whole seconds, and the random source is seeded, so a failure can be
 * repeated.
 */
#include "network/levelling/fieldbook/angle_book.h"
#include "network/levelling/fieldbook/angle_book_rtf.h"
#include "support/packed_angle_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace fieldbook;

namespace {

// A station of three targets: 0, 45 10 20 and 120 00 05.
std::vector<AngleObservation> threeTargets()
{
    // The second angle is measured from B, so the directions add up: 45 10 20 plus 74 49 45 is 120
    // 00 05.
    return {{"A", "S", "B", 451020}, {"B", "S", "C", 744945}};
}

TramdoQ0 station(const std::vector<AngleObservation>& a, bool single = false)
{
    // Stations count from 1, and at() throws instead of reading past the end when none was found.
    return Timtramdo(a, single).at(1);
}

// Returns the sum over the n rounds, not the quotient. Callers compare it with n times the
// expected value, so no integer division can hide a remainder.
int mean(const RoundTable& t, int k, int n)
{
    int s = 0;
    for (int p = 1; p <= n; ++p)
        s += t[p][k];
    return s;
}

} // namespace

TEST(AngleBook, StationOfThreeTargetsIsClosedAndSorted)
{
    const TramdoQ0 t = station(threeTargets());
    // The first target is repeated at the end to close the round, so three targets take four
    // places. The closing direction is 0 again, not a full turn.
    ASSERT_EQ(t.Ih, 4);
    EXPECT_EQ(t.tenhc[1], "A");
    EXPECT_EQ(t.tenhc[2], "B");
    EXPECT_EQ(t.tenhc[3], "C");
    EXPECT_EQ(t.tenhc[4], "A");
    EXPECT_EQ(t.gi[2], DPGtoGi(45, 10, 20));
    EXPECT_EQ(t.gi[3], DPGtoGi(120, 0, 5));
    EXPECT_EQ(t.gi[4], 0);
}

TEST(AngleBook, LeftPointPlacedBackFromTheRightPoint)
{
    // Right point at 100 degrees; a later angle of 30 degrees to it places its new left point at 70.
    const TramdoQ0 t = station({{"A", "S", "B", 1000000}, {"C", "S", "B", 300000}});
    ASSERT_EQ(t.Ih, 4);
    EXPECT_EQ(t.tenhc[2], "C");
    // C was read in last but sorts before B at 100 degrees, hence place 2.
    EXPECT_EQ(t.gi[2], 70 * 3600);
}

TEST(AngleBook, AngleTexts)
{
    EXPECT_EQ(angleText(DPGtoGi(90, 5, 7)), "90 05 07");
    EXPECT_EQ(angleText(0), "0 00 00");
    // Negative seconds are taken round the circle: -5 becomes 1295995.
    EXPECT_EQ(angleText(-5), "359 59 55");
    const std::pair<int, const char*> cases[] = {{12, "12"}, {5, "05"}, {0, "00"}, {-7, "-07"}, {-15, "-15"}};
    for (const auto& [c, text] : cases)
        EXPECT_EQ(twoCText(c), text);
}

TEST(AngleBook, RoundsStartAtTheirNominalReadings)
{
    const TramdoQ0 t = station(threeTargets());
    // The starts are 180 degrees divided by the number of rounds, cut to whole degrees before
    // multiplying: 180 / 8 gives 22, so the eighth round starts at 7 * 22 = 154.
    const std::pair<int, std::vector<int>> cases[] = {
        {1, {0}}, {2, {0, 90}}, {4, {0, 45, 90, 135}}, {8, {0, 22, 44, 66, 88, 110, 132, 154}}};
    for (const auto& [n, starts] : cases) {
        AngleBookSettings s;
        s.Sovongdo = n;
        BookRandom rnd(7);
        const StationRounds r = simulateStation(t, s, rnd);
        for (int p = 1; p <= n; ++p)
            EXPECT_EQ(r.Bandotrai[p][1], starts[p - 1] * 3600) << n << " rounds, round " << p;
        // A single round has nothing to balance a deviation, so it must repeat the directions of
        // the station unchanged.
        if (n == 1) {
            for (int k = 1; k <= t.Ih; ++k) {
                EXPECT_EQ(r.Tramd[1][k], t.gi[k]);
            }
        }
    }
}

TEST(AngleBook, PropertiesHoldOverManySeeds)
{
    const TramdoQ0 t = station(threeTargets());
    for (int n : {1, 2, 3, 4, 6}) {
        for (int sign = 0; sign < 3; ++sign) {
            AngleBookSettings s;
            s.Sovongdo = n;
            s.RadioGroup2C = sign;
            s.CheckBoxQuy0 = sign != 1;
            for (uint64_t seed = 1; seed <= 60; ++seed) {
                BookRandom rnd(seed);
                const StationRounds r = simulateStation(t, s, rnd);
                for (int k = 1; k <= t.Ih; ++k) {
                    // The mean must hold to the second, so the deviations of the rounds cancel for
                    // every direction, the closing one included.
                    EXPECT_EQ(mean(r.Tramd, k, n), n * t.gi[k]) << "seed " << seed;
                    for (int p = 1; p <= n; ++p)
                        for (int q = 1; q <= n; ++q)
                            EXPECT_LT(std::abs(r.Tramd[p][k] - r.Tramd[q][k]), s.Chenhhuongquy0);
                }
                for (int p = 1; p <= n; ++p) {
                    const auto& c = r.HaiC[p];
                    // Index 0 is a filler and would distort the spread, so the search starts at 1.
                    const auto [lo, hi] = std::minmax_element(c.begin() + 1, c.end());
                    EXPECT_LE(*hi - *lo, s.Biendong2C) << "seed " << seed;
                    for (int k = 1; k <= t.Ih; ++k) {
                        // 648000 seconds are 180 degrees. The right reading is kept with this half
                        // turn added and not reduced to one circle, so a plain subtraction gives
                        // the 2C value.
                        EXPECT_EQ(r.Bandotrai[p][k] - (r.Bandophai[p][k] - 648000), c[k]);
                        // The sign setting still leaves one second of play: with 1 the value may
                        // be -1, with 2 it may be +1.
                        if (sign == 1) {
                            EXPECT_GT(c[k], -2);
                        }
                        if (sign == 2) {
                            EXPECT_LT(c[k], 2);
                        }
                    }
                }
            }
        }
    }
}

TEST(AngleBook, DistancesAverageToTheMeasuredDistance)
{
    const std::vector<DistanceObservation> d{{"B", "S", 1234.567}, {"S", "C", 0}};
    AngleBookSettings s;
    for (int n : {1, 2, 3, 5})
        for (uint64_t seed = 1; seed <= 50; ++seed) {
            BookRandom rnd(seed);
            DistanceRounds out;
            ASSERT_TRUE(Xulycanh(n, "S", "B", d, s, rnd, out)); // given the other way round
            int sum = 0;
            for (int k = 1; k <= n; ++k) {
                sum += out.motlan[k];
                EXPECT_EQ(out.thuan[k] - out.dao[k], out.chenh[k]);
                EXPECT_LT(std::abs(out.chenh[k]), 2 * s.Chenhcanh);
            }
            // Everything is in whole millimetres, 1234.567 m being 1234567, so the sum over the
            // rounds can be compared exactly.
            EXPECT_EQ(sum, n * 1234567);
        }
    DistanceRounds out;
    BookRandom rnd(1);
    // A distance of zero counts as not measured and is refused just like a pair that is not in the
    // list.
    EXPECT_FALSE(Xulycanh(2, "S", "C", d, s, rnd, out));
    EXPECT_FALSE(Xulycanh(2, "S", "X", d, s, rnd, out));
}

TEST(AngleBook, DistanceLimitFromTheAprioriError)
{
    AngleBookSettings s;
    s.RadioButton1 = false;
    s.AprioriDistanceA = 0.3; // 3 mm
    s.AprioriDistanceB = 0.2; // 2 mm/km
    // The constant part plus the part per kilometre: 3 + 2 * 1.5 = 6 mm.
    EXPECT_EQ(distanceLimit(s, 1500), 6);
}

TEST(AngleBook, ZeroLimitsAndRoundsAreTakenAsOne)
{
    AngleBookSettings s;
    s.Sovongdo = 0;
    s.Chenhhuongquy0 = 0;
    s.Biendong2C = 0;
    s.Khephuongmodau = 0;
    s.Chenhcanh = 0;
    BookRandom rnd(3);
    const TramdoQ0 t = station(threeTargets());
    const StationRounds r = simulateStation(t, s, rnd);
    // Zero rounds become one, and zero limits must not upset the drawing of the deviations.
    EXPECT_EQ(r.n, 1);
    DistanceRounds d;
    EXPECT_TRUE(Xulycanh(0, "S", "B", {{"S", "B", 100}}, s, rnd, d));
    EXPECT_EQ(d.motlan[1], 100000);
}

TEST(AngleBook, SingleTraverseClosesOnTheKnownNames)
{
    std::vector<AngleObservation> a;
    std::vector<DistanceObservation> d;
    // The last row has distance 0, so three angles come with only two distances. K1 and K4 are not
    // in the table; they are added as the outer targets of the first and last angle.
    Doctuyendon({"K1", "K2", "K3", "K4"}, {{"K2", 1000000, 100}, {"P1", 1800000, 200}, {"K3", 900000, 0}}, a, d);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].left, "K1");
    EXPECT_EQ(a[2].right, "K4");
    ASSERT_EQ(d.size(), 2u);
    const std::vector<TramdoQ0> st = Timtramdo(a, true);
    ASSERT_EQ(st.size(), 4u);
    // In single mode the station at P1 keeps its two directions, without a repeat of the first.
    EXPECT_EQ(st[2].Ih, 2);
    EXPECT_EQ(st[2].gi[2], 180 * 3600);
    // The first point first in the table: no known point before it.
    Doctuyendon({"K2", "K3"}, {{"K2", 1000000, 100}, {"K3", 900000, 0}}, a, d);
    // The list still held three angles from the first call, so this also shows that it is refilled
    // and not appended to.
    EXPECT_TRUE(a[0].left.isEmpty());
}

TEST(AngleBook, BookPathBesideTheDocument)
{
    EXPECT_EQ(fieldBookPath("/data/A.mb"), "/data/A_sdo.rtf");
}

TEST(AngleBook, PackedAnglesOfTheTableSplitAndTurn)
{
    // The single traverse splits each angle into whole seconds (the fraction
    // dropped), the general layout turns its directions by it.
    using namespace packedcases;
    for (const Case& c : cases()) {
        const std::string t = c.text.toStdString();
        int d = -1, p = -1, g = -1;
        Tachgoc(c.value, d, p, g);
        // The expected value drops the fraction of a second and takes out full turns of 1296000
        // seconds.
        const int want = int(std::fmod(std::trunc(c.d * 3600.0 + c.m * 60 + c.s), 1296000.0));
        const int got = DPGtoGi(d, p, g);
        // The remainder of a negative number is negative in C++, so a full turn is added and the
        // remainder taken again: -5 becomes 1295995.
        EXPECT_EQ(((c.negative ? -got : got) % 1296000 + 1296000) % 1296000, want % 1296000) << t;
        EXPECT_TRUE(d >= -359 && d <= 359 && std::abs(p) < 60 && std::abs(g) < 60) << t;
        EXPECT_NEAR(turnDifference(DotoRa(c.value), radians(c.degrees())), 0, kTolerance) << t;
    }
}
