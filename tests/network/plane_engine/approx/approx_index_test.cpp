// The look-ups answer what the plain scans in list order answer.

#include "network/plane_engine/approx/approx_index.h"

#include <gtest/gtest.h>

#include <random>

namespace plane_engine::approx {
namespace {

// Rows count from 1. A pair matches in either direction and the lowest row wins: with (2,5) in row
// 4 and (5,2) in row 9, both queries return the value of row 4.
double scanPair(const ApproxData& d, int p, int q)
{
    for (int k = 1; k <= d.distanceCount(); ++k)
        if ((d.DistanceFrom[k] == p && d.DistanceTo[k] == q) || (d.DistanceFrom[k] == q && d.DistanceTo[k] == p))
            return d.DistanceValue[k];
    // The first test compares with this exact value to learn that no row holds the pair.
    return kNotComputed;
}

double scanAngle(const ApproxData& d, int i, int j, int k)
{
    // Both senses are tested on one row before the next, so an earlier reversed row beats a later
    // direct one. With row 1 (3,2,1) = 1.5 and row 2 (1,2,3) = 2.0, the query (1,2,3) gives 2*pi -
    // 1.5, about 4.783. Two passes, direct then reversed, would give 2.0.
    for (int t = 1; t <= d.angleCount(); ++t) {
        if (d.AngleLeft[t] == i && d.AngleMiddle[t] == j && d.AngleRight[t] == k)
            return d.AngleValue[t];
        // When i equals k the direct test above has already matched, so such a row is returned as
        // stored and never turned round.
        if (d.AngleLeft[t] == k && d.AngleMiddle[t] == j && d.AngleRight[t] == i)
            return kTwoPi - d.AngleValue[t];
    }
    // Zero can only mean a miss here: the drawn values lie between 0.1 and 6.0, and a reversed one
    // is at least 2*pi - 6.0, about 0.283.
    return 0.0;
}

// Copying into a vector lets EXPECT_EQ compare length, content and order at once.
std::vector<int> list(ApproxIndex::List entries) { return {entries.begin(), entries.end()}; }

TEST(ApproxIndex, AgreesWithScansInListOrder)
{
    // Few points, many repeated observations: every "first in order" rule matters.
    std::mt19937 rng(99);
    // Seven points match resizePoints(4, 3) and form 28 unordered pairs, a point with itself
    // included, so 300 distances must repeat pairs.
    std::uniform_int_distribution<int> point(1, 7);
    std::uniform_real_distribution<double> value(0.1, 6.0);
    ApproxData d;
    d.resizePoints(4, 3);
    for (int k = 0; k < 300; ++k) {
        // C++ leaves the order in which these arguments draw from rng open, so the rows may differ
        // between compilers. The expectations still hold because they are scanned from the same d.
        d.addAngle(point(rng), point(rng), point(rng), value(rng));
        d.addDistance(point(rng), point(rng), value(rng));
    }
    const ApproxIndex index(d);
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 7; ++j) {
            double v = 0;
            const bool found = index.pairValue(i, j, &v);
            const double scanned = scanPair(d, i, j);
            EXPECT_EQ(found, scanned != kNotComputed);
            if (found) {
                // Equality is exact, without tolerance, because both sides should hand back the
                // stored number of the same row.
                EXPECT_EQ(v, scanned);
            }
            for (int k = 1; k <= 7; ++k)
                EXPECT_EQ(index.measuredAngleValue(i, j, k), scanAngle(d, i, j, k)) << i << j << k;
        }
    // Lists by point keep list order.
    for (int p = 1; p <= 7; ++p) {
        // A row with p at both ends is pushed once, so an index that listed it under each end
        // would fail.
        std::vector<int> expected;
        for (int k = 1; k <= d.distanceCount(); ++k)
            if (d.DistanceFrom[k] == p || d.DistanceTo[k] == p)
                expected.push_back(k);
        EXPECT_EQ(list(index.distancesAt(p)), expected);
        std::vector<int> touching;
        for (int k = 1; k <= d.angleCount(); ++k)
            if (d.AngleLeft[k] == p || d.AngleMiddle[k] == p || d.AngleRight[k] == p)
                touching.push_back(k);
        EXPECT_EQ(list(index.anglesTouching(p)), touching);
    }
}

// The index stands in for common's FindPairValue and FindAngleValue, which
// scan the lists on every call: it must give what they give.
TEST(ApproxIndex, AgreesWithCommonsPairAndAngleLookUps)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> point(1, 6);
    std::uniform_real_distribution<double> value(0.1, 6.0);
    ApproxData d;
    d.resizePoints(3, 3);
    for (int k = 0; k < 200; ++k) {
        d.addAngle(point(rng), point(rng), point(rng), value(rng));
        d.addDistance(point(rng), point(rng), value(rng));
    }
    const ApproxIndex index(d);
    const PairObservationsView pairs{d.DistanceFrom, d.DistanceTo, d.DistanceValue};
    const AngleObservationsView angles{d.AngleLeft, d.AngleMiddle, d.AngleRight, d.AngleValue, d.angleCount()};
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) {
            double v = 0;
            const bool found = index.pairValue(i, j, &v);
            const double common = FindPairValue(pairs, i, j, d.distanceCount());
            // Common reports a missing pair by its own sentinel, which must coincide with found
            // being false.
            EXPECT_EQ(found, common != geometry_constants::kAbsentPairValue) << i << j;
            if (found) {
                EXPECT_EQ(v, common) << i << j;
            }
            // There is no found flag for angles, so a miss is compared too: both sides must return
            // the same value for it.
            for (int k = 1; k <= 6; ++k)
                EXPECT_EQ(index.measuredAngleValue(i, j, k), FindAngleValue(angles, i, j, k)) << i << j << k;
        }
}

// Every list in row order and every "first row" look-up, against scans, on
// lists with repeated triples, points outside the table and a station angle
// set; each look-up first asked in another order than its table was built.
TEST(ApproxIndex, EveryListAndFirstRowAgreesWithAScan)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> point(1, 6);
    std::uniform_real_distribution<double> value(0.1, 6.0);
    ApproxData d;
    d.resizePoints(3, 3);
    for (int k = 0; k < 250; ++k) {
        d.addAngle(point(rng), point(rng), point(rng), value(rng));
        d.addStationAngle(point(rng), point(rng), point(rng), value(rng));
        // This holds for k = 0, 3, ..., 249 and gives 84 azimuths.
        if (k % 3 == 0)
            d.addAzimuth(point(rng), point(rng), value(rng));
    }
    d.addAngle(9, 8, 7, 1.0); // points beyond the table
    d.addStationAngle(9, 8, 7, 1.0);
    const ApproxIndex index(d);
    // Rows come out ascending because k only grows, which is the order the index lists must have.
    const auto scan = [](int count, const auto& take) {
        std::vector<int> rows;
        for (int k = 1; k <= count; ++k)
            if (take(k))
                rows.push_back(k);
        return rows;
    };
    // Zero stands for no match and cannot be mistaken for a row, since rows start at 1.
    const auto first = [&](int count, const auto& take) {
        const std::vector<int> rows = scan(count, take);
        return rows.empty() ? 0 : rows.front();
    };
    // The range takes in 7, 8 and 9, used only by the last added rows, and 0 and 10, which no row
    // names and which must give empty lists.
    for (int p = 0; p <= 10; ++p) {
        EXPECT_EQ(list(index.azimuthsAt(p)), scan(d.azimuthCount(), [&](int k) { return d.AzimuthFrom[k] == p || d.AzimuthTo[k] == p; }));
        EXPECT_EQ(list(index.stationAnglesLeft(p)), scan(d.stationAngleCount(), [&](int k) { return d.StationAngleLeft[k] == p; }));
        EXPECT_EQ(list(index.stationAnglesLeftOrRight(p)), scan(d.stationAngleCount(), [&](int k) {
                      return d.StationAngleLeft[k] == p || d.StationAngleRight[k] == p;
                  }));
        EXPECT_EQ(list(index.anglesAtMiddle(p)), scan(d.angleCount(), [&](int k) { return d.AngleMiddle[k] == p; }));
        EXPECT_EQ(index.angleCountAtMiddle(p), int(index.anglesAtMiddle(p).size()));
        for (int q = 0; q <= 10; ++q) {
            EXPECT_EQ(list(index.anglesMiddleRight(p, q)),
                      scan(d.angleCount(), [&](int k) { return d.AngleMiddle[k] == p && d.AngleRight[k] == q; }));
            // The roles shift against the check above: here p is the left point and q the middle
            // one.
            EXPECT_EQ(list(index.anglesLeftMiddle(p, q)),
                      scan(d.angleCount(), [&](int k) { return d.AngleLeft[k] == p && d.AngleMiddle[k] == q; }));
            for (int r = 0; r <= 10; ++r) {
                // Only the direct sense counts, unlike in measuredAngleValue: (9,8,7) finds row
                // 251, while (7,8,9) must give 0.
                EXPECT_EQ(index.firstStationAngle(p, q, r), first(d.stationAngleCount(), [&](int k) {
                              return d.StationAngleLeft[k] == p && d.StationAngleAt[k] == q && d.StationAngleRight[k] == r;
                          })) << p << q << r;
                EXPECT_EQ(index.firstMeasuredAngle(p, q, r), first(d.angleCount(), [&](int k) {
                              return d.AngleLeft[k] == p && d.AngleMiddle[k] == q && d.AngleRight[k] == r;
                          })) << p << q << r;
            }
        }
    }
    EXPECT_TRUE(index.distancesAt(3).empty()); // no distances at all
    // A negative number lies below the range looped over above and must also give an empty list.
    EXPECT_TRUE(index.anglesAtMiddle(-1).empty());
}

} // namespace
} // namespace plane_engine::approx
