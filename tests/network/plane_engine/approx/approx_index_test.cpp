// The look-ups answer what the plain scans in list order answer.

#include "network/plane_engine/approx/approx_index.h"

#include <gtest/gtest.h>

#include <random>

namespace plane_engine::approx {
namespace {

double scanPair(const ApproxData& d, int p, int q)
{
    for (int k = 1; k <= d.distanceCount(); ++k)
        if ((d.DistanceFrom[k] == p && d.DistanceTo[k] == q) || (d.DistanceFrom[k] == q && d.DistanceTo[k] == p))
            return d.DistanceValue[k];
    return kNotComputed;
}

double scanAngle(const ApproxData& d, int i, int j, int k)
{
    for (int t = 1; t <= d.angleCount(); ++t) {
        if (d.AngleLeft[t] == i && d.AngleMiddle[t] == j && d.AngleRight[t] == k)
            return d.AngleValue[t];
        if (d.AngleLeft[t] == k && d.AngleMiddle[t] == j && d.AngleRight[t] == i)
            return kTwoPi - d.AngleValue[t];
    }
    return 0.0;
}

TEST(ApproxIndex, AgreesWithScansInListOrder)
{
    // Few points, many repeated observations: every "first in order" rule matters.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> point(1, 7);
    std::uniform_real_distribution<double> value(0.1, 6.0);
    ApproxData d;
    d.resizePoints(4, 3);
    for (int k = 0; k < 300; ++k) {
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
                EXPECT_EQ(v, scanned);
            }
            for (int k = 1; k <= 7; ++k)
                EXPECT_EQ(index.measuredAngleValue(i, j, k), scanAngle(d, i, j, k)) << i << j << k;
        }
    // Lists by point keep list order.
    for (int p = 1; p <= 7; ++p) {
        std::vector<int> expected;
        for (int k = 1; k <= d.distanceCount(); ++k)
            if (d.DistanceFrom[k] == p || d.DistanceTo[k] == p)
                expected.push_back(k);
        EXPECT_EQ(index.distancesAt(p), expected);
        std::vector<int> touching;
        for (int k = 1; k <= d.angleCount(); ++k)
            if (d.AngleLeft[k] == p || d.AngleMiddle[k] == p || d.AngleRight[k] == p)
                touching.push_back(k);
        EXPECT_EQ(index.anglesTouching(p), touching);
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
            EXPECT_EQ(found, common != geometry_constants::kAbsentPairValue) << i << j;
            if (found) {
                EXPECT_EQ(v, common) << i << j;
            }
            for (int k = 1; k <= 6; ++k)
                EXPECT_EQ(index.measuredAngleValue(i, j, k), FindAngleValue(angles, i, j, k)) << i << j << k;
        }
}

} // namespace
} // namespace plane_engine::approx
