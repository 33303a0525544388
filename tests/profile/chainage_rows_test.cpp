/*
 * Compares two fast lookups over chainages with plain loops that serve as the reference: finding
 * the first row within a tolerance, and sharing out curve elements among the stakes. Random
 * chainages are made to collide, to lie at the tolerance's edge and to include NaN, and the fast
 * result must equal the loop's exactly. The seeds are fixed, and a failure names its round.
 */
#include "profile/editor/chainage_rows.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

using profile::detail::ChainageRows;
using profile::detail::PlaceCurveElements;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Chainages that crowd together, repeat, sit a centimetre apart (the
// tolerance's edge) and hold a NaN now and then.
double chainage(std::mt19937_64& rnd, int spread)
{
    const int kind = int(rnd() % 10);
    // Multiples of 0.5 from a small range, so that equal chainages are common: a spread of 40
    // gives 0 to 19.5. The spread must be above zero, as it is the divisor.
    const double base = double(rnd() % unsigned(spread)) * 0.5;
    if (kind == 0)
        return kNaN;
    if (kind == 1)
        return base + 0.01;
    if (kind == 2)
        return base - 0.01;
    // Equal to 0.0 in comparisons though its bits differ, so a lookup that went by bits would miss
    // it.
    if (kind == 3)
        return -0.0;
    // Adds 0 to 0.01999, so that pairs fall on both sides of the 0.01 tolerance.
    if (kind == 4)
        return base + double(rnd() % 2000) * 1e-5;
    return base;
}

} // namespace

TEST(ChainageRows, TheFirstRowWithinTheToleranceIsTheOneAScanFromTheTopFinds)
{
    std::mt19937_64 rnd(7);
    for (int round = 0; round < 60; ++round) {
        const int n = 1 + int(rnd() % 300);
        const int spread = 1 + int(rnd() % 40);
        std::vector<std::pair<double, int>> rows;
        for (int k = 1; k <= n; ++k)
            rows.emplace_back(chainage(rnd, spread), k);
        std::vector<std::pair<double, int>> shuffled = rows;
        // The index gets its rows out of order and must still answer with the lowest row number,
        // not with the first pair it was given or the nearest chainage.
        std::shuffle(shuffled.begin(), shuffled.end(), rnd);
        const ChainageRows index(shuffled);
        for (int q = 0; q < 200; ++q) {
            // Every fiftieth query is NaN, for which the answer is -1, and the wider spread also
            // asks for chainages past the last row.
            const double lt = q % 50 == 0 ? kNaN : chainage(rnd, spread + 2);
            int scan = -1;
            for (const auto& [c, k] : rows)
                if (std::fabs(c - lt) <= 0.01) {
                    scan = k;
                    break;
                }
            ASSERT_EQ(index.first(lt, 0.01), scan) << "round " << round << " chainage " << lt;
        }
    }
    EXPECT_EQ(ChainageRows({}).first(0, 0.01), -1);
}

TEST(ChainageRows, CurveElementsGoWhereAWalkOverTheStakesPutsThem)
{
    std::mt19937_64 rnd(11);
    for (int round = 0; round < 200; ++round) {
        const int spread = 1 + int(rnd() % 30);
        std::vector<double> stakes(rnd() % 40), elements(rnd() % 60);
        for (double& s : stakes)
            s = chainage(rnd, spread);
        if (round % 3 == 0)
            std::sort(stakes.begin(), stakes.end()); // the usual order, NaNs apart
        for (double& e : elements)
            e = chainage(rnd, spread + 3);
        // the walk: each stake takes, by index, the elements not yet taken
        // from the stake before it up to its own chainage
        std::vector<std::vector<size_t>> want(stakes.size() + 1);
        // With stakes out of order an element can suit two of them. For stakes 5, 2, 10 an element
        // at 3 suits the first and also the third, and the first one keeps it.
        std::vector<bool> taken(elements.size(), false);
        const auto walk = [&](std::vector<size_t>& to, auto accept) {
            for (size_t e = 0; e < elements.size(); ++e)
                if (!taken[e] && accept(elements[e])) {
                    to.push_back(e);
                    taken[e] = true;
                }
        };
        for (size_t j = 0; j < stakes.size(); ++j)
            walk(want[j], [&](double lt) { return lt < stakes[j] && (j == 0 || lt >= stakes[j - 1]); });
        // What lies beyond the last stake goes to one extra place, or beyond 0 when there are no
        // stakes. The comparison is strict, so an element exactly at the last stake lands in no
        // place at all.
        walk(want[stakes.size()], [&](double lt) { return lt > (stakes.empty() ? 0.0 : stakes.back()); });

        const auto places = PlaceCurveElements(stakes, elements);
        // Place j covers order[start[j]] up to but not including order[start[j + 1]]. There is one
        // place more than there are stakes, and the last one needs an end as well, hence the 2.
        ASSERT_EQ(places.start.size(), stakes.size() + 2);
        for (size_t j = 0; j <= stakes.size(); ++j) {
            const std::vector<size_t> got(places.order.begin() + std::ptrdiff_t(places.start[j]),
                                          places.order.begin() + std::ptrdiff_t(places.start[j + 1]));
            ASSERT_EQ(got, want[j]) << "round " << round << " place " << j;
        }
    }
}
