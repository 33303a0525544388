#pragma once
// The two angle checks of the general layout that follow the route
// closures: every station angle between three fixed points against the
// angle of their given coordinates, and the angles of each station closed
// around the horizon (or two determinations of one angle compared). Each
// writes numbered RTF lines the closure report prints under its heading,
// red beyond its limit while the limits are checked. Angles in radians,
// the printed misclosures in arc seconds.

#include "network/plane_engine/shared_adjustment_data.h"
#include "platform/report/report_language.h"

namespace plane_engine::closure {

using platform::report::ReportLanguage;

// FixedAngleCheckCount and FixedAngleCheckLines (1-based). FixedX/FixedY are
// read by point number, as the closure check holds them. The misclosure is
// folded into (-180°, 180°], so a measured angle just past a full turn of the
// given one reads as the small difference it is.
void CheckFixedAngles(SharedAdjustmentData& data, ReportLanguage language);

// One station of the round-point check.
struct Diemnut {
    int Ig = 0;                // the station
    int Id = 0;                // its angles in the node
    IntList it, ip;            // left and right point of each angle (1-based)
    std::vector<double> g;     // each angle's value (rad)
    int h = 0;                 // distinct end points
    double khv = kRoundNotComputed; // the round closure (rad)
    QString ssk;               // the middle part of the report line
};

// The nodes of the stations with at least two measured angles: for each
// angle s, the angles from s on at its station (a station of k angles gives
// nodes of k, k - 1, ..., 2 angles), in order of s.
std::vector<Diemnut> CollectStationRounds(const SharedAdjustmentData& data);
// Of the nodes, those with no more distinct end points than angles, the
// first of each station, with their closures computed.
std::vector<Diemnut> ComputeRoundClosures(const SharedAdjustmentData& data, ReportLanguage language);
// RoundPointCheckCount and RoundPointCheckLines (1-based); the limit of a
// node of n angles is KhGoc·√n.
void CheckRoundPoints(SharedAdjustmentData& data, ReportLanguage language);

} // namespace plane_engine::closure
