#pragma once
// The page's tables of a network observed from its true points: the tests of
// whole runs build their networks with it.

#include "network/plane_engine/run/plane_run.h"

#include "common/plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <vector>

namespace plane_engine::testing {

struct TruePoint {
    QString name;
    double x, y; // m, X north, Y east
    bool fixed;
};

// `radians` as DDDMMSS.s: whole degrees and minutes, the seconds at full precision.
inline double packedAngle(double radians)
{
    // A noisy angle between two rays of almost one direction can fall below
    // 0: the book holds it as the full turn less its size, as an instrument
    // reads it, never as a negative value.
    radians = std::fmod(radians, 2 * std::numbers::pi);
    if (radians < 0)
        radians += 2 * std::numbers::pi;
    const double seconds = radians * 180.0 / std::numbers::pi * 3600.0;
    const double D = std::floor(seconds / 3600.0);
    const double M = std::floor((seconds - D * 3600.0) / 60.0);
    const double S = seconds - D * 3600.0 - M * 60.0;
    return D * 10000.0 + M * 100.0 + S;
}

// The fixed points; a side between every pair closer than 900 m that is not
// two fixed points; the angles at every station between neighbours next to
// each other by azimuth. `distanceOffset` (m) and `angleOffset` (radians)
// add an error to the k-th side or angle (0-based); none by default.
inline plane_engine::run::PlaneNetworkTables tablesOfTruth(const std::vector<TruePoint>& p,
                                                           const std::function<double(int)>& distanceOffset = {},
                                                           const std::function<double(int)>& angleOffset = {})
{
    plane_engine::run::PlaneNetworkTables t;
    for (const TruePoint& q : p)
        if (q.fixed)
            t.fixedPoints.push_back({q.name, q.x, q.y});
    std::map<int, std::vector<int>> neighbours;
    for (int i = 0; i < int(p.size()); ++i)
        for (int j = i + 1; j < int(p.size()); ++j) {
            const double s = PlaneDistance(p[i].x, p[i].y, p[j].x, p[j].y);
            if (s > 900)
                continue;
            neighbours[i].push_back(j);
            neighbours[j].push_back(i);
            if (!(p[i].fixed && p[j].fixed))
                t.distances.push_back(
                    {p[i].name, p[j].name, distanceOffset ? s + distanceOffset(int(t.distances.size())) : s});
        }
    for (auto& [station, list] : neighbours) {
        const TruePoint& s = p[station];
        std::sort(list.begin(), list.end(), [&](int a, int b) {
            return Azimuth(s.x, s.y, p[a].x, p[a].y) < Azimuth(s.x, s.y, p[b].x, p[b].y);
        });
        for (size_t k = 0; k + 1 < list.size(); ++k) {
            const TruePoint& l = p[list[k]];
            const TruePoint& r = p[list[k + 1]];
            double beta = Azimuth(s.x, s.y, r.x, r.y) - Azimuth(s.x, s.y, l.x, l.y);
            if (beta < 0)
                beta += 2 * std::numbers::pi;
            if (angleOffset)
                beta += angleOffset(int(t.angles.size()));
            t.angles.push_back({l.name, s.name, r.name, packedAngle(beta)});
        }
    }
    return t;
}

} // namespace plane_engine::testing
