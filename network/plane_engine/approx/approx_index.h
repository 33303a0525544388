#pragma once
// Look-ups over the observation lists that answer exactly what a scan in list
// order would answer ("the first row that ...", "in order"), so the methods
// cost near-linear time on large networks and place the same points as the
// plain scans would. Built once per driver call: the observation lists do
// not change while the approximate coordinates run. Kept beside common's
// FindPairValue and FindAngleValue (common/plane_geometry.h), which give the
// same answers by scanning the lists on every call.

#include "network/plane_engine/approx/approx_data.h"
#include "network/plane_engine/point_key_index.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace plane_engine::approx {

class ApproxIndex {
public:
    explicit ApproxIndex(const ApproxData& d);

    // Index of the first distance row joining p and q in either direction; 0 when none.
    int firstDistance(int p, int q) const;
    // FindPairValue: its value, false when absent.
    bool pairValue(int p, int q, double* value) const;

    // FindAngleValue over the measured angles: the first angle (in list
    // order) whose triple is (i, j, k) gives its value, or whose triple is
    // (k, j, i) gives 2*pi minus its value; 0 when neither occurs.
    double measuredAngleValue(int i, int j, int k) const;
    // FindAngleValue2: the same over the station angles.
    double stationAngleValue(int i, int j, int k) const;
    // First measured angle with exactly this triple; 0 when none.
    int firstMeasuredAngle(int l, int m, int r) const;
    // First station angle with exactly this triple; 0 when none.
    int firstStationAngle(int l, int m, int r) const;

    // Measured angles with middle m (in list order); with middle m and right r;
    // with left l and middle m.
    const std::vector<int>& anglesAtMiddle(int m) const { return lookup(byMiddle_, m); }
    const std::vector<int>& anglesMiddleRight(int m, int r) const;
    const std::vector<int>& anglesLeftMiddle(int l, int m) const;
    // Measured angles with p as left, middle or right point, in list order
    // (each angle once).
    const std::vector<int>& anglesTouching(int p) const { return lookup(anglesTouching_, p); }
    // Distance rows with p as either end, in list order (a row joining p with
    // itself appears once).
    const std::vector<int>& distancesAt(int p) const { return lookup(distancesAt_, p); }
    // Station angles whose left or right point is p, in list order; those
    // whose left point is p.
    const std::vector<int>& stationAnglesLeftOrRight(int p) const { return lookup(stationLeftOrRight_, p); }
    const std::vector<int>& stationAnglesLeft(int p) const { return lookup(stationLeft_, p); }
    // Azimuths with p as either end, in list order.
    const std::vector<int>& azimuthsAt(int p) const { return lookup(azimuthsAt_, p); }

    // Number of distance rows touching p; number of measured angles at p.
    int distanceCountAt(int p) const { return int(distancesAt(p).size()); }
    int angleCountAtMiddle(int p) const { return int(anglesAtMiddle(p).size()); }

private:
    static std::uint64_t key2(int a, int b) { return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b); }
    static std::uint64_t key3(int a, int b, int c)
    {
        return (std::uint64_t(std::uint32_t(a) & 0x1FFFFF) << 42) | (std::uint64_t(std::uint32_t(b) & 0x1FFFFF) << 21)
               | (std::uint64_t(std::uint32_t(c) & 0x1FFFFF));
    }
    static const std::vector<int>& lookup(const std::vector<std::vector<int>>& lists, int p);

    const ApproxData& d_;
    // The first rows by key2 and key3: flat, as the station angles of a
    // large network run to millions.
    KeyIndex firstPair_;
    KeyIndex firstAngle_;
    KeyIndex firstStation_;
    std::unordered_map<std::uint64_t, std::vector<int>> middleRight_;
    std::unordered_map<std::uint64_t, std::vector<int>> leftMiddle_;
    std::vector<std::vector<int>> byMiddle_;
    std::vector<std::vector<int>> anglesTouching_;
    std::vector<std::vector<int>> distancesAt_;
    std::vector<std::vector<int>> stationLeftOrRight_;
    std::vector<std::vector<int>> stationLeft_;
    std::vector<std::vector<int>> azimuthsAt_;
};

} // namespace plane_engine::approx
