// The section pairs' station search gives the station the walk from the last
// place gives, for every stake: near ties, repeated stations, chainages on the
// tolerance's edge, stations out of order.

#include "profile/editor/near_station.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using profile::detail::FirstNearStation;

size_t walked(const std::vector<double>& stations, size_t from, double chainage, double tolerance)
{
    for (size_t b = from; b < stations.size(); ++b)
        if (std::fabs(stations[b] - chainage) < tolerance)
            return b;
    return stations.size();
}

TEST(NearStation, TheSearchGivesTheStationTheWalkGives)
{
    constexpr double kTolerance = 0.0151;
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        const size_t n = size_t(rng() % 200);
        std::vector<double> stations;
        // on a grid near the tolerance, so many stations are near a chainage,
        // some just inside and some just outside it
        for (size_t i = 0; i < n; ++i) {
            double v = double(rng() % 40) * 0.0075 + (rng() % 3 == 0 ? double(rng() % 50) : 0);
            if (rng() % 7 == 0)
                v = std::nextafter(v, rng() % 2 ? 1e9 : -1e9);
            if (trial % 50 == 0 && i % 17 == 3)
                v = std::numeric_limits<double>::quiet_NaN();
            stations.push_back(v);
        }
        FirstNearStation search(stations, kTolerance);
        size_t from = 0;
        for (int q = 0; q < 120; ++q) {
            from = std::min(n, from + size_t(rng() % 3 == 0 ? rng() % 4 : 0));
            double c = double(rng() % 40) * 0.0075 + (rng() % 3 == 0 ? double(rng() % 50) : 0);
            switch (rng() % 6) {
            case 0: c += kTolerance; break;
            case 1: c -= kTolerance; break;
            case 2: c = std::nextafter(c + kTolerance, -1e9); break;
            default: break;
            }
            if (trial == 1 && q == 5)
                c = std::numeric_limits<double>::quiet_NaN();
            ASSERT_EQ(search.find(from, c), walked(stations, from, c, kTolerance))
                << "trial " << trial << " query " << q << " from " << from << " chainage " << c;
        }
    }
}

} // namespace
