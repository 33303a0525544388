#pragma once
// The closure of one route at a time: the members that close a traverse, a
// loop, a chain of triangles or a chain of distances, the lines of its block
// in the closure checklist and the questions of its walk. Used by the route
// search (closure_routes.h); the members read the route that the search
// shaped into ClosureState::RoutePoints.
//
// Units: X north, Y east, metres; angles radians; misclosures printed in arc
// seconds; point numbers as the shared data has them.

#include "network/plane_engine/closure/closure_state.h"
#include "network/plane_engine/plane_engine_host.h"

#include "common/plane_geometry.h"

#include <QStringList>

namespace plane_engine::closure {

class RouteCloser {
public:
    RouteCloser(plane_engine::PlaneRun& run, ClosureState& state);

    // ---- The members (one route prepared in the state) ----
    void CloseTraverseFixedDirections();
    void CloseTraverseFromFixedDirection();
    void CloseTraverseToFixedDirection();
    void CloseTraverseWithoutDirections();
    void CloseLoopAtFixedPoint();
    void CloseTriangleChain();
    void CloseTrilaterationRoute();
    // The two mirror-image chains of a distance-only route.
    void SolveDistanceRouteOdd();
    void SolveDistanceRouteEven();

    // ---- Blocks shared by the members ----
    // The first station angle with the triple, forward (its value) or
    // reversed (2π minus it); false when none.
    bool stationAngle(int left, int at, int right, double* value) const;
    // The first distance between a and b, either direction (m).
    bool distance(int a, int b, double* value) const;
    // The distance reduced to the grid at mean easting ym.
    double reduce(double d, double ym) const;
    // The angle at `at` of the loop's closing triple added to `sum`, less
    // (RouteLength - 3)π, by whole turns into [-π, π]; counts the angle.
    bool ClosingAngleMisclosure(int left, int at, int right, double sum, double* W);
    // The angle line of a loop (W in radians): its limit KhGoc·√LoopAngleCount.
    void WriteLoopAngleClosureLine(double W);

    bool fixed(int p) const { return p > d_.NewCount; }

private:
    // The counts and held lines of one walk.
    struct Walk {
        int missingAngles = 0;
        int missingDistances = 0;
        QStringList angleLines, distanceLines;
    };
    int P(int i) const { return st_.RoutePoints[i]; }
    int n() const { return st_.RouteLength; }
    QString name(int p) const;
    int addLine(const QString& line);
    TktraKhep& record() { return st_.ClosureChecks[st_.CurrentCheck]; }
    void copyFixedIntoTraverse();
    // The block's separator, title (positions 1..last) and auto-closed line.
    void writeHead(int last, bool autoClosedLine);
    // A missing angle at route position i (triple left, at, right) or side
    // (positions i, j): counted; its line held when `line`; its question
    // asked when `ask` and the duplicate-name check is on.
    void missingAngle(Walk& w, int i, int left, int at, int right, bool line, bool ask);
    void missingDistance(Walk& w, int i, int j, bool line, bool ask);
    void flushHeld(Walk& w);
    // Traverse step: from station s (back point b) to f with angle beta,
    // distance dist and correction v; returns the reduced distance. ym: the
    // mean easting of the reduction, or NaN for the side's own.
    double step(int s, int b, int f, double beta, double dist, double v, double ym);
    // Lines 1 to 3 (or the coordinate lines alone); T into the record.
    // Returns true when T fails its limit.
    bool writeMisclosureLines(double sum, int sides, double fx, double fy, double fs, bool lengthAndRelative,
                              bool chainNumbering);
    void closeTraverseFromOneDirection(bool backward);
    // An angle line: its lead, W (radians) against KhGoc·√m, red while the
    // limits are checked (closed by "\cf0 " when `closeMark`).
    void writeAngleLine(const QString& lead, const QString& limitLead, double W, int m, bool closeMark);
    void writeAzimuthLine(double W, int m);
    void writeChainAngleLine(double W, int m);
    void duplicateNameCheck(bool eligible, int loig, int loic);
    // The chain routines of the distance-only routes.
    void chain(bool forward, bool oddFar, bool askContinue);
    void distanceRoute(bool odd);
    double angleLimit(int m) const;

    plane_engine::PlaneRun& run_;
    SharedAdjustmentData& d_;
    ClosureState& st_;
    ReportLanguage lang_;
    bool general_;
    bool dupCheck_;
    DistanceReductionSettings grid_;
};

// The indexes of the station angles and the distances the members look up.
void IndexClosureObservations(const SharedAdjustmentData& data, ClosureState& state);

// W by whole turns into [-π, π] (the nearest number of turns, halves to even).
double ReduceAngleByTurns(double W);

} // namespace plane_engine::closure
