#pragma once
// Station angles and closed triangles of the general layout.
//
// A station angle (left, station, right, value) turns clockwise at the
// station from the direction to the left point to the direction to the
// right point (radians, not reduced to [0, 2π): a sum may exceed 2π). From
// the measured angles (AngleLeft.., AngleValue in radians) every angle
// between two observed directions of a station that their explements,
// differences and sums give is formed once per triple, in the order the
// passes find them; the closed triangles of the network follow from the same
// material, with their angle closures in arc seconds.
//
// The passes combine angles of one station only, so each runs over the
// angles of its station (an index by station) and keeps the order in which a
// scan of the whole list would have found them. In big networks each
// station's passes run on their own, on several threads, and the stations'
// lists are merged in that order.

#include "network/plane_engine/plane_engine_host.h"

namespace plane_engine::closure {

// The station angles (StationAngleCount, StationAngleLeft..Value), the
// found triangles (FoundTriangle...) and the distinct triangles (Triangle...,
// TriangleClosure in seconds) with their report rows. PlaneRunMode := 0. The
// stop flag is tested at the head of the long passes and, on threads, after
// each block of stations this thread built (PlaneRun::StopTest, always on
// the calling thread).
void BuildStationAngles(plane_engine::PlaneRun& run);
// The same on `threads` threads: 1 builds the whole list on this thread;
// more build each station's list on its own and merge them into the same
// list (networks whose point numbers reach 2^21 stay on one thread). The
// form above takes 1 for small networks and the cores there are for big
// ones.
void BuildStationAngles(plane_engine::PlaneRun& run, int threads);

// The report rows of the first n distinct triangles: trimmed point names and
// the closure (seconds), which the report prints with AngleDecimals decimals,
// red beyond KhTg while the limits are checked.
void FillTriangleRows(plane_engine::SharedAdjustmentData& data, int n);

} // namespace plane_engine::closure
