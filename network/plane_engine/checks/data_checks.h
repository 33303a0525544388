#pragma once
// The data checks of a plane run that turn the page's tables into point
// numbers: the single-traverse table (CheckAngleDistanceTable) and the
// general layout (CheckHangingObservations, which builds the point table,
// then IndexObservations). They work on the run's SharedAdjustmentData and
// ask and mark through its host; the grid texts they read come in a
// PlaneCheckGrids filled by the page.

#include "network/plane_engine/plane_engine_host.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace plane_engine::checks {

// What the checks read of the page's grids (texts as shown, not trimmed).
struct PlaneCheckGrids {
    // Single-traverse table Gridgoc: 5 columns (horizontal distances) or 8
    // (slope distances); rows 1..N, cells 0..ColCount-1. Row 0 unused.
    int traverseColumns = 5;
    std::vector<QStringList> traverseRows;
    // Column count of the distance grid Gridcanh (9: slope distances with
    // heights, which also derives the levelling file).
    int distanceColumns = 6;
    // Route grid Gridvongkhep: rows 1..RouteCount, cells from column 0 (the
    // route number). Row 0 unused.
    std::vector<QStringList> routeRows;
    // The levelling page's closure criterion box (TFrameADNET.EditCT).
    QString levellingCriterionText = QStringLiteral("30mm");
};

// Single-traverse layout: angles, distances (slope ones reduced), the point
// table, index triples and pairs, closure routes and the result order; the
// derived levelling file for the 8-column table.
void CheckAngleDistanceTable(plane_engine::PlaneRun& run, const PlaneCheckGrids& grids);

// General layout: the optional check for points observed too few times, the
// point table (BuildPointTable), then the check for new points that are never
// a station. The hanging checks run only with settings().checkInvalidObservations.
void CheckHangingObservations(plane_engine::PlaneRun& run);
void BuildPointTable(plane_engine::PlaneRun& run);

// General layout: point numbers of every observation (names not in the point
// table are asked about; an observation left out takes its values, own
// errors, height difference and names with it, so every remaining value
// stays with its own points), routes as point numbers, and the derived
// levelling file for a 9-column distance grid.
void IndexObservations(plane_engine::PlaneRun& run, const PlaneCheckGrids& grids);

} // namespace plane_engine::checks
