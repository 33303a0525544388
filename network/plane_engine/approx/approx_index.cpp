/*
 * Answers look-ups by point, by point pair and by angle triple from tables derived once from the
 * observation rows, instead of scanning the rows for each question. A look-up builds its table
 * inside the first const call that needs it, sets the built flag and afterwards only reads, so
 * rows changed later would not be seen. Tables by point are one array cut into slices, tables by
 * key are sorted columns searched by halving. The spans handed out point into these arrays and
 * live as long as the index does.
 */
#include "network/plane_engine/approx/approx_index.h"

#include <algorithm>
#include <numeric>

namespace plane_engine::approx {

// Sweeps the rows twice, so rows(k, add) must name the same points both times. With row 1 listing
// point 2 and row 2 listing points 1 and 2, start becomes 0, 0, 1, 3 and items 2, 1, 2: point 1
// owns the slice 0..1 and point 2 the slice 1..3.
template <typename Rows>
void ApproxIndex::PointLists::build(int count, const Rows& rows)
{
    built = true;
    // Counted first, then filled row by row: each point's entries stay in
    // row order, and no point has a list of its own to allocate.
    std::vector<int> counts;
    for (int k = 1; k <= count; ++k)
        rows(k, [&](int p) {
            if (p < 0)
                return;
            // The count of point p is kept at p + 1, so that the running sum turns it into the end
            // of p's slice; hence the size p + 2.
            if (p + 1 >= int(counts.size()))
                counts.resize(size_t(p) + 2, 0);
            ++counts[size_t(p) + 1];
        });
    start.assign(counts.size(), 0);
    for (size_t p = 1; p < counts.size(); ++p)
        start[p] = start[p - 1] + counts[p];
    items.resize(start.empty() ? 0 : size_t(start.back()));
    // A moving copy: fill advances as rows are written, while start must stay as it is for at().
    std::vector<int> fill(start);
    for (int k = 1; k <= count; ++k)
        rows(k, [&](int p) {
            if (p >= 0)
                items[size_t(fill[size_t(p)]++)] = k;
        });
}

ApproxIndex::List ApproxIndex::PointLists::at(int p) const
{
    // A point above the highest one listed has no slot in start and gets an empty list.
    if (p < 0 || p + 1 >= int(start.size()))
        return {};
    return List(items.data() + start[size_t(p)], size_t(start[size_t(p) + 1] - start[size_t(p)]));
}

ApproxIndex::List ApproxIndex::KeyedLists::at(std::uint64_t key) const
{
    // A key that does not occur gives an empty range, and so an empty list.
    const auto [from, to] = std::equal_range(keys.begin(), keys.end(), key);
    return List(rows.data() + (from - keys.begin()), size_t(to - from));
}

namespace {

// The rows 1..count grouped by key(k), each group in row order.
template <typename Key>
void buildKeyed(std::vector<std::uint64_t>& keys, std::vector<int>& rows, int count, const Key& key)
{
    std::vector<std::uint64_t> of(size_t(std::max(count, 0)));
    for (int k = 1; k <= count; ++k)
        of[size_t(k) - 1] = key(k);
    rows.resize(of.size());
    std::iota(rows.begin(), rows.end(), 1);
    // The stable sort keeps rows with equal keys in ascending order, which callers looking for the
    // first match depend on.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return of[size_t(a) - 1] < of[size_t(b) - 1]; });
    keys.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys[i] = of[size_t(rows[i]) - 1];
}

} // namespace

ApproxIndex::ApproxIndex(const ApproxData& d) : d_(d) {}

int ApproxIndex::firstDistance(int p, int q) const
{
    if (!firstPair_.built) {
        firstPair_.built = true;
        firstPair_.index.reserve(size_t(std::max(d_.distanceCount(), 0)));
        for (int k = 1; k <= d_.distanceCount(); ++k) {
            const int a = d_.DistanceFrom[k], b = d_.DistanceTo[k];
            // The smaller point number goes first in the key, so a row 7-3 and a question for 3-7
            // meet in one entry.
            firstPair_.index.insert(key2(std::min(a, b), std::max(a, b)), k);
        }
    }
    return firstPair_.index.find(key2(std::min(p, q), std::max(p, q)));
}

bool ApproxIndex::pairValue(int p, int q, double* value) const
{
    const int k = firstDistance(p, q);
    if (k == 0)
        return false;
    *value = d_.DistanceValue[k];
    return true;
}

int ApproxIndex::firstMeasuredAngle(int l, int m, int r) const
{
    if (!firstAngle_.built) {
        firstAngle_.built = true;
        firstAngle_.index.reserve(size_t(std::max(d_.angleCount(), 0)));
        // Triples are kept as measured, direction included. The key holds 21 bits of each number,
        // so point numbers must stay below 2097152 to remain distinct.
        for (int k = 1; k <= d_.angleCount(); ++k)
            firstAngle_.index.insert(key3(d_.AngleLeft[k], d_.AngleMiddle[k], d_.AngleRight[k]), k);
    }
    return firstAngle_.index.find(key3(l, m, r));
}

int ApproxIndex::firstStationAngle(int l, int m, int r) const
{
    if (!firstStation_.built) {
        firstStation_.built = true;
        firstStation_.index.reserve(size_t(std::max(d_.stationAngleCount(), 0)));
        for (int k = 1; k <= d_.stationAngleCount(); ++k)
            firstStation_.index.insert(key3(d_.StationAngleLeft[k], d_.StationAngleAt[k], d_.StationAngleRight[k]), k);
    }
    return firstStation_.index.find(key3(l, m, r));
}

double ApproxIndex::measuredAngleValue(int i, int j, int k) const
{
    const int forward = firstMeasuredAngle(i, j, k);
    const int backward = firstMeasuredAngle(k, j, i);
    // The earlier row wins, whichever way round it was measured. With (i, j, k) in row 9 and (k,
    // j, i) in row 4 at 1.0 rad, the answer is 2*pi - 1.0 = 5.283.
    if (forward != 0 && (backward == 0 || forward <= backward))
        return d_.AngleValue[forward];
    if (backward != 0)
        return kTwoPi - d_.AngleValue[backward];
    return 0.0;
}

double ApproxIndex::stationAngleValue(int i, int j, int k) const
{
    const int forward = firstStationAngle(i, j, k);
    const int backward = firstStationAngle(k, j, i);
    if (forward != 0 && (backward == 0 || forward <= backward))
        return d_.StationAngleValue[forward];
    if (backward != 0)
        return kTwoPi - d_.StationAngleValue[backward];
    return 0.0;
}

ApproxIndex::List ApproxIndex::anglesAtMiddle(int m) const
{
    if (!byMiddle_.built)
        byMiddle_.build(d_.angleCount(), [&](int k, const auto& add) { add(d_.AngleMiddle[k]); });
    return byMiddle_.at(m);
}

ApproxIndex::List ApproxIndex::anglesMiddleRight(int m, int r) const
{
    if (!middleRight_.built) {
        middleRight_.built = true;
        buildKeyed(middleRight_.keys, middleRight_.rows, d_.angleCount(),
                   [&](int k) { return key2(d_.AngleMiddle[k], d_.AngleRight[k]); });
    }
    return middleRight_.at(key2(m, r));
}

ApproxIndex::List ApproxIndex::anglesLeftMiddle(int l, int m) const
{
    if (!leftMiddle_.built) {
        leftMiddle_.built = true;
        buildKeyed(leftMiddle_.keys, leftMiddle_.rows, d_.angleCount(),
                   [&](int k) { return key2(d_.AngleLeft[k], d_.AngleMiddle[k]); });
    }
    return leftMiddle_.at(key2(l, m));
}

ApproxIndex::List ApproxIndex::anglesTouching(int p) const
{
    if (!anglesTouching_.built)
        anglesTouching_.build(d_.angleCount(), [&](int k, const auto& add) {
            const int l = d_.AngleLeft[k], m = d_.AngleMiddle[k], r = d_.AngleRight[k];
            add(l);
            if (m != l)
                add(m);
            // A row that names one point twice is listed once under it, so callers do not count
            // that observation double.
            if (r != l && r != m)
                add(r);
        });
    return anglesTouching_.at(p);
}

ApproxIndex::List ApproxIndex::distancesAt(int p) const
{
    if (!distancesAt_.built)
        distancesAt_.build(d_.distanceCount(), [&](int k, const auto& add) {
            const int a = d_.DistanceFrom[k], b = d_.DistanceTo[k];
            add(a);
            if (b != a)
                add(b);
        });
    return distancesAt_.at(p);
}

ApproxIndex::List ApproxIndex::stationAnglesLeftOrRight(int p) const
{
    if (!stationLeftOrRight_.built)
        stationLeftOrRight_.build(d_.stationAngleCount(), [&](int k, const auto& add) {
            const int l = d_.StationAngleLeft[k], r = d_.StationAngleRight[k];
            add(l);
            if (r != l)
                add(r);
        });
    return stationLeftOrRight_.at(p);
}

ApproxIndex::List ApproxIndex::stationAnglesLeft(int p) const
{
    if (!stationLeft_.built)
        stationLeft_.build(d_.stationAngleCount(), [&](int k, const auto& add) { add(d_.StationAngleLeft[k]); });
    return stationLeft_.at(p);
}

ApproxIndex::List ApproxIndex::azimuthsAt(int p) const
{
    if (!azimuthsAt_.built)
        azimuthsAt_.build(d_.azimuthCount(), [&](int k, const auto& add) {
            const int a = d_.AzimuthFrom[k], b = d_.AzimuthTo[k];
            add(a);
            if (b != a)
                add(b);
        });
    return azimuthsAt_.at(p);
}

} // namespace plane_engine::approx
