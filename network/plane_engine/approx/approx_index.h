#pragma once
// Look-ups over the observation lists that answer exactly what a scan in list
// order would answer ("the first row that ...", "in order"), so the methods
// cost near-linear time on large networks and place the same points as the
// plain scans would. Built once per driver call: the observation lists do
// not change while the approximate coordinates run. Each look-up builds its
// table on first use (most runs place every point by a few methods and never
// ask the others), each list of entries by point in one array. Kept beside
// common's FindPairValue and FindAngleValue (common/plane_geometry.h), which
// give the same answers by scanning the lists on every call.

#include "network/plane_engine/approx/approx_data.h"
#include "network/plane_engine/point_key_index.h"

#include <cstdint>
#include <span>
#include <vector>

namespace plane_engine::approx {

class ApproxIndex {
public:
    using List = std::span<const int>;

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
    List anglesAtMiddle(int m) const;
    List anglesMiddleRight(int m, int r) const;
    List anglesLeftMiddle(int l, int m) const;
    // Measured angles with p as left, middle or right point, in list order
    // (each angle once).
    List anglesTouching(int p) const;
    // Distance rows with p as either end, in list order (a row joining p with
    // itself appears once).
    List distancesAt(int p) const;
    // Station angles whose left or right point is p, in list order; those
    // whose left point is p.
    List stationAnglesLeftOrRight(int p) const;
    List stationAnglesLeft(int p) const;
    // Azimuths with p as either end, in list order.
    List azimuthsAt(int p) const;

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

    // The entries of rows 1..count by point, each point's in row order, in
    // one array: rows(k, add) calls add(p) for each point p row k is listed
    // under (negative points are left out).
    struct PointLists {
        bool built = false;
        std::vector<int> start; // start[p] .. start[p + 1]
        std::vector<int> items;
        template <typename Rows>
        void build(int count, const Rows& rows);
        List at(int p) const;
    };
    // The entries of rows 1..count grouped by a key, each group in row order.
    struct KeyedLists {
        bool built = false;
        std::vector<std::uint64_t> keys; // ascending, one a row
        std::vector<int> rows;
        List at(std::uint64_t key) const;
    };
    // The first row of each key.
    struct FirstRows {
        bool built = false;
        KeyIndex index;
    };

    const ApproxData& d_;
    mutable FirstRows firstPair_, firstAngle_, firstStation_;
    mutable KeyedLists middleRight_, leftMiddle_;
    mutable PointLists byMiddle_, anglesTouching_, distancesAt_, stationLeftOrRight_, stationLeft_, azimuthsAt_;
};

} // namespace plane_engine::approx
