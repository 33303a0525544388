#include "network/plane_engine/approx/approx_index.h"

#include <algorithm>

namespace plane_engine::approx {

namespace {
const std::vector<int> kEmpty;

void addTo(std::vector<std::vector<int>>& lists, int p, int item)
{
    if (p < 0)
        return;
    if (p >= int(lists.size()))
        lists.resize(p + 1);
    lists[p].push_back(item);
}
} // namespace

const std::vector<int>& ApproxIndex::lookup(const std::vector<std::vector<int>>& lists, int p)
{
    if (p < 0 || p >= int(lists.size()))
        return kEmpty;
    return lists[p];
}

ApproxIndex::ApproxIndex(const ApproxData& d) : d_(d)
{
    const int n = d.pointCount() + 1;
    byMiddle_.resize(n);
    anglesTouching_.resize(n);
    distancesAt_.resize(n);
    stationLeftOrRight_.resize(n);
    stationLeft_.resize(n);
    azimuthsAt_.resize(n);

    for (int k = 1; k <= d.distanceCount(); ++k) {
        const int a = d.DistanceFrom[k], b = d.DistanceTo[k];
        firstPair_.insert(key2(std::min(a, b), std::max(a, b)), k);
        addTo(distancesAt_, a, k);
        if (b != a)
            addTo(distancesAt_, b, k);
    }
    for (int k = 1; k <= d.angleCount(); ++k) {
        const int l = d.AngleLeft[k], m = d.AngleMiddle[k], r = d.AngleRight[k];
        firstAngle_.insert(key3(l, m, r), k);
        addTo(byMiddle_, m, k);
        addTo(anglesTouching_, l, k);
        if (m != l)
            addTo(anglesTouching_, m, k);
        if (r != l && r != m)
            addTo(anglesTouching_, r, k);
        middleRight_[key2(m, r)].push_back(k);
        leftMiddle_[key2(l, m)].push_back(k);
    }
    for (int k = 1; k <= d.azimuthCount(); ++k) {
        const int a = d.AzimuthFrom[k], b = d.AzimuthTo[k];
        addTo(azimuthsAt_, a, k);
        if (b != a)
            addTo(azimuthsAt_, b, k);
    }
    for (int k = 1; k <= d.stationAngleCount(); ++k) {
        const int l = d.StationAngleLeft[k], m = d.StationAngleAt[k], r = d.StationAngleRight[k];
        firstStation_.insert(key3(l, m, r), k);
        addTo(stationLeftOrRight_, l, k);
        if (r != l)
            addTo(stationLeftOrRight_, r, k);
        addTo(stationLeft_, l, k);
    }
}

int ApproxIndex::firstDistance(int p, int q) const
{
    return firstPair_.find(key2(std::min(p, q), std::max(p, q)));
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
    return firstAngle_.find(key3(l, m, r));
}

int ApproxIndex::firstStationAngle(int l, int m, int r) const
{
    return firstStation_.find(key3(l, m, r));
}

double ApproxIndex::measuredAngleValue(int i, int j, int k) const
{
    const int forward = firstMeasuredAngle(i, j, k);
    const int backward = firstMeasuredAngle(k, j, i);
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

const std::vector<int>& ApproxIndex::anglesMiddleRight(int m, int r) const
{
    const auto it = middleRight_.find(key2(m, r));
    return it == middleRight_.end() ? kEmpty : it->second;
}

const std::vector<int>& ApproxIndex::anglesLeftMiddle(int l, int m) const
{
    const auto it = leftMiddle_.find(key2(l, m));
    return it == leftMiddle_.end() ? kEmpty : it->second;
}

} // namespace plane_engine::approx
