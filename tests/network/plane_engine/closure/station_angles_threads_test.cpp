// The station angles of a big network built station by station on several
// threads against the build of the whole list on one: every list entry for
// entry, on random networks with repeated angles, angles above half a turn,
// equal values, and stations of more than 64 and more than 256 rays.
#include "network/plane_engine/closure/station_angles.h"
#include "tests/network/plane_engine/scripted_plane_host.h"

#include "common/plane_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <type_traits>

namespace {

constexpr double kSecond = std::numbers::pi / 180.0 / 3600.0;

struct Network {
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    plane_engine::testing::ScriptedPlaneHost host;
    plane_engine::PlaneRun run{data, state, host};
};

struct Shape {
    unsigned seed;
    int points;
    int crowd;  // rays of the one crowded station (0: none)
    int groups; // its rays in this many groups of angles joined by none
};

// A jittered grid of points, most of them stations sighting a few
// neighbours with the angles between consecutive ones by azimuth (some
// full rounds), a few more between any two, some measured twice (one of
// them with the same value), some turned the other way (above half a turn);
// the crowded station sights `crowd` points.
void fill(Network& n, const Shape& shape)
{
    auto& d = n.data;
    std::mt19937 rng(shape.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 3.0);
    const int side = int(std::ceil(std::sqrt(double(shape.points))));
    std::vector<double> X{0.0}, Y{0.0};
    d.PointName = {QString()};
    for (int p = 1; p <= shape.points; ++p) {
        X.push_back(((p - 1) / side + 0.6 * (unit(rng) - 0.5)) * 200.0);
        Y.push_back(((p - 1) % side + 0.6 * (unit(rng) - 0.5)) * 200.0);
        d.PointName.push_back(QStringLiteral("P%1").arg(p));
    }
    d.PointCount = d.NewCount = shape.points;
    d.AngleLeft = d.AngleMiddle = d.AngleRight = {0};
    d.AngleValue = {0.0};
    const auto angle = [&](int l, int m, int r, double value) {
        d.AngleLeft.push_back(l);
        d.AngleMiddle.push_back(m);
        d.AngleRight.push_back(r);
        d.AngleValue.push_back(value);
    };
    const auto observe = [&](int l, int m, int r) {
        double b = Azimuth(X[m], Y[m], X[r], Y[r]) - Azimuth(X[m], Y[m], X[l], Y[l]);
        if (b < 0)
            b += 2 * std::numbers::pi;
        const double value = b + noise(rng) * kSecond;
        if (unit(rng) < 0.1) // turned the other way
            angle(r, m, l, 2 * std::numbers::pi - value);
        else
            angle(l, m, r, value);
        if (unit(rng) < 0.05) // measured twice
            angle(l, m, r, unit(rng) < 0.5 ? value : b + noise(rng) * kSecond);
    };
    const auto byAzimuth = [&](int m, std::vector<int>& sighted) {
        std::sort(sighted.begin(), sighted.end(), [&](int a, int b) {
            return Azimuth(X[m], Y[m], X[a], Y[a]) < Azimuth(X[m], Y[m], X[b], Y[b]);
        });
    };
    const int crowded = shape.crowd > 0 ? 1 + shape.points / 2 : 0;
    for (int m = 1; m <= shape.points; ++m) {
        if (m == crowded || unit(rng) < 0.15)
            continue;
        std::vector<int> sighted;
        const int row = (m - 1) / side, col = (m - 1) % side;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int r = row + dr, c = col + dc, p = r * side + c + 1;
                if ((dr || dc) && r >= 0 && c >= 0 && c < side && p <= shape.points && unit(rng) < 0.8)
                    sighted.push_back(p);
            }
        if (sighted.size() < 2)
            continue;
        byAzimuth(m, sighted);
        const size_t k = sighted.size();
        const bool round = unit(rng) < 0.3;
        for (size_t i = 0; i + (round ? 0 : 1) < k; ++i)
            observe(sighted[i], m, sighted[(i + 1) % k]);
        if (unit(rng) < 0.3)
            observe(sighted[size_t(rng() % k)], m, sighted[size_t(rng() % k)]);
    }
    if (crowded) {
        std::vector<int> sighted;
        for (int p = 1; p <= shape.points && int(sighted.size()) < shape.crowd; p += std::max(1, shape.points / shape.crowd))
            if (p != crowded)
                sighted.push_back(p);
        byAzimuth(crowded, sighted);
        const size_t per = (sighted.size() + size_t(shape.groups) - 1) / size_t(shape.groups);
        for (size_t i = 0; i + 1 < sighted.size(); ++i)
            if ((i + 1) % per != 0)
                observe(sighted[i], crowded, sighted[i + 1]);
    }
    d.AngleCount = int(d.AngleValue.size()) - 1;
}

// The first place where two lists differ (doubles by their bits), or -1.
template <typename T>
long firstDifference(const std::vector<T>& a, const std::vector<T>& b)
{
    const auto same = [](const T& x, const T& y) {
        if constexpr (std::is_same_v<T, double>)
            return std::memcmp(&x, &y, sizeof x) == 0;
        else
            return x == y;
    };
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!same(a[i], b[i]))
            return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

void expectSameLists(const plane_engine::SharedAdjustmentData& a, const plane_engine::SharedAdjustmentData& b)
{
    EXPECT_EQ(a.StationAngleCount, b.StationAngleCount);
    EXPECT_EQ(a.FoundTriangleCount, b.FoundTriangleCount);
    EXPECT_EQ(a.TriangleCount, b.TriangleCount);
    EXPECT_EQ(a.TriangleRowCount, b.TriangleRowCount);
#define SAME(list) EXPECT_EQ(firstDifference(a.list, b.list), -1) << #list
    SAME(StationAngleLeft);
    SAME(StationAngleAt);
    SAME(StationAngleRight);
    SAME(StationAngleValue);
    SAME(FoundTriangleVertexA);
    SAME(FoundTriangleVertexB);
    SAME(FoundTriangleVertexC);
    SAME(FoundTrianglePointSum);
    SAME(FoundTriangleAngleA);
    SAME(FoundTriangleAngleB);
    SAME(FoundTriangleAngleC);
    SAME(TriangleA);
    SAME(TriangleB);
    SAME(TriangleC);
    SAME(TriangleClosure);
    SAME(TriangleRowNameA);
    SAME(TriangleRowNameB);
    SAME(TriangleRowNameC);
    SAME(TriangleRowClosure);
#undef SAME
}

TEST(StationAnglesByStation, EveryListIsTheOneThreadBuildEntryForEntry)
{
    const Shape shapes[] = {
        {1, 300, 0, 1},    // small stations only
        {2, 900, 70, 1},   // one station of 70 rays joined in one chain
        {3, 1600, 300, 30}, // one of 300 rays in 30 groups
        {4, 2500, 120, 4},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.seed);
        Network one, many;
        fill(one, shape);
        fill(many, shape);
        plane_engine::closure::BuildStationAngles(one.run, 1);
        ASSERT_GT(one.data.StationAngleCount, 5000);
        ASSERT_GT(one.data.TriangleCount, 100);
        for (int threads : {2, 3, 4}) {
            SCOPED_TRACE(threads);
            plane_engine::closure::BuildStationAngles(many.run, threads);
            expectSameLists(one.data, many.data);
        }
    }
}

// Point numbers of 2^21 and more (beyond the keys' 21 bits a number, whose
// stations are found by key and built on one thread) give the lists of the
// same network numbered from 1.
TEST(StationAnglesByStation, PointNumbersBeyondTheKeysRangeGiveTheSameLists)
{
    constexpr int kShift = (1 << 21) + 7;
    const Shape shape{6, 900, 70, 3};
    Network low, high;
    fill(low, shape);
    fill(high, shape);
    for (plane_engine::IntList* list : {&high.data.AngleLeft, &high.data.AngleMiddle, &high.data.AngleRight})
        for (size_t k = 1; k < list->size(); ++k)
            (*list)[k] += kShift;
    plane_engine::closure::BuildStationAngles(low.run, 4);
    plane_engine::closure::BuildStationAngles(high.run, 4);
    auto& h = high.data;
    for (plane_engine::IntList* list : {&h.StationAngleLeft, &h.StationAngleAt, &h.StationAngleRight, &h.FoundTriangleVertexA,
                                        &h.FoundTriangleVertexB, &h.FoundTriangleVertexC, &h.TriangleA, &h.TriangleB, &h.TriangleC})
        for (size_t k = 1; k < list->size(); ++k)
            (*list)[k] -= kShift;
    for (size_t k = 1; k < h.FoundTrianglePointSum.size(); ++k)
        h.FoundTrianglePointSum[k] -= 3 * kShift;
    // Beyond the names: the rows name no point.
    h.TriangleRowNameA = low.data.TriangleRowNameA;
    h.TriangleRowNameB = low.data.TriangleRowNameB;
    h.TriangleRowNameC = low.data.TriangleRowNameC;
    ASSERT_GT(low.data.TriangleCount, 100);
    expectSameLists(low.data, h);
}

TEST(StationAnglesByStation, AStopAtTheHeadOfThePassesStopsTheRun)
{
    Network n;
    fill(n, {5, 900, 70, 2});
    // The measured ones reordered pump once an angle; the next pump is the
    // passes' first.
    n.host.stopAfterPumps = n.data.AngleCount;
    EXPECT_THROW(plane_engine::closure::BuildStationAngles(n.run, 4), plane_engine::PlaneRunStopped);
    EXPECT_EQ(n.host.stops, 1);
}

} // namespace
