// The closure checks of synthetic grid networks (300, 2000 and 10000
// points): every point joined to its right, lower and lower-right
// neighbours by distances, the angles between consecutive directions at
// every station, the two first and two last points of every row fixed and
// every row a closure route between its fixed directions, and a loop of new
// points every few cells. Timed: the station angles and triangles, the
// height reduction and the route closures (RunClosureChecks), then the
// fixed-angle and round-point checks.

#include "network/plane_engine/closure/closure_check.h"
#include "network/plane_engine/closure/fixed_angle_checks.h"

#include "common/plane_geometry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>

namespace {

using plane_engine::SharedAdjustmentData;

// Turns radians into degrees, minutes and seconds written as one number: 1.5 rad is 309397.21", or
// 85 degrees 56' 37.21", and becomes 855637.21. The angle must not be negative, as floor would
// then take the degrees one too low.
double packed(double radians)
{
    const double s = radians * 180.0 / std::numbers::pi * 3600.0;
    const double D = std::floor(s / 3600), M = std::floor((s - D * 3600) / 60);
    return D * 10000 + M * 100 + (s - D * 3600 - M * 60);
}

SharedAdjustmentData gridNetwork(int rows, int cols)
{
    SharedAdjustmentData d;
    // The two first and two last columns are fixed, so cols must be large enough to leave new
    // points between them.
    const auto fixed = [&](int c) { return c <= 1 || c >= cols - 2; };
    // New points first, then the fixed ones.
    std::vector<std::vector<int>> no(rows, std::vector<int>(cols));
    // Numbering new points before fixed ones lets a plain comparison with NewCount tell them
    // apart, which join and byPointNumber rely on. In a 15 x 20 grid the new points are 1 to 240
    // and the fixed ones 241 to 300.
    int next = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (!fixed(c))
                no[r][c] = ++next;
    d.NewCount = next;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (fixed(c))
                no[r][c] = ++next;
    d.FixedCount = next - d.NewCount;
    d.PointCount = next;
    std::vector<double> X(next + 1), Y(next + 1);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-15.0, 15.0);
    // 206264.8 is the number of seconds in a radian, so the angles get a deviation of 2" and the
    // distances one of 4 mm.
    std::normal_distribution<double> angleNoise(0.0, 2.0 / 206264.8), distanceNoise(0.0, 0.004);
    d.PointName.assign(next + 1, QString());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int p = no[r][c];
            X[p] = 2300000.0 - 250.0 * r + jitter(rng);
            Y[p] = 500000.0 + 250.0 * c + jitter(rng);
            d.PointName[p] = QStringLiteral("P%1_%2").arg(r).arg(c);
        }
    // Here the fixed coordinates are numbered from 1 among themselves: entry j belongs to point
    // NewCount + j.
    d.FixedX = d.FixedY = {0.0};
    for (int p = d.NewCount + 1; p <= next; ++p) {
        d.FixedX.push_back(X[p]);
        d.FixedY.push_back(Y[p]);
    }
    d.PointX.assign(next + 1, 0.0);
    d.PointY.assign(next + 1, 0.0);
    // Kept sorted by point number, so the angles come grouped by station and the noise is drawn in
    // the same order on every run.
    std::map<int, std::vector<int>> around;
    d.DistanceFrom = d.DistanceTo = {0};
    d.DistanceValue = {0.0};
    // Both ends note each other as a direction for the angles. Between two fixed points it stops
    // there: the pair is sighted but has no measured distance.
    const auto join = [&](int a, int b) {
        around[a].push_back(b);
        around[b].push_back(a);
        if (a > d.NewCount && b > d.NewCount)
            return;
        d.DistanceFrom.push_back(a);
        d.DistanceTo.push_back(b);
        d.DistanceValue.push_back(std::hypot(X[b] - X[a], Y[b] - Y[a]) + distanceNoise(rng));
    };
    // Each point joins only those to the right and below, so no pair is joined twice. An inner
    // point ends up with six neighbours.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (c + 1 < cols)
                join(no[r][c], no[r][c + 1]);
            if (r + 1 < rows)
                join(no[r][c], no[r + 1][c]);
            if (r + 1 < rows && c + 1 < cols)
                join(no[r][c], no[r + 1][c + 1]);
        }
    d.DistanceCount = int(d.DistanceValue.size()) - 1;
    d.AngleLeft = d.AngleMiddle = d.AngleRight = {0};
    d.AngleValue = {0.0};
    for (auto& [centre, list] : around) {
        const int m = centre;
        // Sorting by azimuth puts the directions in clockwise order, which makes neighbours in the
        // list the sides of one angle.
        std::sort(list.begin(), list.end(), [&](int a, int b) {
            return Azimuth(X[m], Y[m], X[a], Y[a]) < Azimuth(X[m], Y[m], X[b], Y[b]);
        });
        // The gap from the last direction back to the first gets no angle, so six directions give
        // five angles.
        for (size_t k = 0; k + 1 < list.size(); ++k) {
            const int l = list[k], r = list[k + 1];
            double beta = Azimuth(X[m], Y[m], X[r], Y[r]) - Azimuth(X[m], Y[m], X[l], Y[l]);
            if (beta < 0)
                beta += 2 * std::numbers::pi;
            d.AngleLeft.push_back(l);
            d.AngleMiddle.push_back(m);
            d.AngleRight.push_back(r);
            d.AngleValue.push_back(packed(beta + angleNoise(rng)));
        }
    }
    d.AngleCount = int(d.AngleValue.size()) - 1;
    d.RouteText = {QString()};
    // A row's route opens and closes with a pair of fixed points, which are its known directions.
    // The first row of a 15 x 20 grid reads 241 242 1 ... 16 243 244.
    for (int r = 0; r < rows; ++r) {
        QStringList route;
        for (int c = 0; c < cols; ++c)
            route << QString::number(no[r][c]);
        d.RouteText.push_back(route.join(u' '));
    }
    // Loops take four new points around one cell, without repeating the first; the column limits
    // keep them off the fixed columns. A 15 x 20 grid has 20 of them, the first being "1 2 18 17".
    for (int r = 0; r + 1 < rows; r += 3)
        for (int c = 2; c + 3 < cols - 2; c += 4)
            d.RouteText.push_back(QStringLiteral("%1 %2 %3 %4")
                                      .arg(no[r][c]).arg(no[r][c + 1]).arg(no[r + 1][c + 1]).arg(no[r + 1][c]));
    d.RouteCount = int(d.RouteText.size()) - 1;
    return d;
}

// Given coordinates by point number, as the driver holds them during the checks.
void byPointNumber(SharedAdjustmentData& d)
{
    // New lists are filled because old and new positions overlap. Call it once per copy of the
    // network: a second call would read entries 1 to FixedCount of the longer lists, which belong
    // to new points and hold zeros.
    plane_engine::RealList x(d.PointCount + 1, 0.0), y(d.PointCount + 1, 0.0);
    for (int j = 1; j <= d.FixedCount; ++j) {
        x[d.NewCount + j] = d.FixedX[j];
        y[d.NewCount + j] = d.FixedY[j];
    }
    d.FixedX = x;
    d.FixedY = y;
}

void ClosurePhase(benchmark::State& state)
{
    const int rows = int(state.range(0)), cols = int(state.range(1));
    const SharedAdjustmentData network = gridNetwork(rows, cols);
    // The engine state and host are shared by the iterations; the data and the closure state are
    // made anew in each.
    plane_engine::PlaneAdjustmentState engine;
    plane_engine::PlaneEngineHost host;
    host.settings.distanceReduction = plane_engine::DistanceReduction::Ellipsoid;
    host.settings.surveyMeanHeight = 35;
    int lines = 0, triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The checks write into the data, so they get a copy, brought to numbering by point before
        // the run is set up on it.
        SharedAdjustmentData d = network;
        byPointNumber(d);
        d.GridScaleFactor = 0.9999;
        plane_engine::PlaneRun run(d, engine, host);
        plane_engine::closure::ClosureState st;
        state.ResumeTiming();
        plane_engine::closure::RunClosureChecks(run, st);
        plane_engine::closure::CheckFixedAngles(d, host.settings.language);
        plane_engine::closure::CheckRoundPoints(d, host.settings.language);
        // Read after the three checks, so the count takes in whatever lines each of them has left
        // in the list.
        lines = int(d.ClosureChecklist.size());
        triangles = d.TriangleCount;
    }
    state.counters["points"] = network.PointCount;
    state.counters["angles"] = network.AngleCount;
    state.counters["routes"] = network.RouteCount;
    state.counters["triangles"] = triangles;
    state.counters["lines"] = lines;
}

} // namespace

// Rows and columns: 300, 2000 and 10000 points.
BENCHMARK(ClosurePhase)->Args({15, 20})->Args({40, 50})->Args({100, 100})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
