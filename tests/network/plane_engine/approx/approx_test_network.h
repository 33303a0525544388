#pragma once
// Builds approximate-coordinate inputs from true coordinates: every angle,
// distance and azimuth is computed from the truth, so a method that is right
// reproduces the truth to rounding.

#include "network/plane_engine/approx/approx_data.h"
#include "network/plane_engine/approx/approx_geometry.h"

#include <random>
#include <vector>

namespace plane_engine::approx::testing {

class TrueNetwork {
public:
    // New points first (1..newPoints.size()), then the fixed points.
    TrueNetwork(const std::vector<PlanePoint>& newPoints, const std::vector<PlanePoint>& fixedPoints)
    {
        truth.push_back({});
        for (const auto& p : newPoints)
            truth.push_back(p);
        for (const auto& p : fixedPoints)
            truth.push_back(p);
        d.resizePoints(int(newPoints.size()), int(fixedPoints.size()));
        for (int p = d.NewCount + 1; p <= d.pointCount(); ++p)
            d.setFixed(p, truth[p].x, truth[p].y);
        d.grid.off = true;
    }

    // Clockwise angle at m from l to r (rad, [0, 2*pi)).
    double angleValue(int l, int m, int r) const
    {
        double a = Azimuth(truth[m], truth[r]) - Azimuth(truth[m], truth[l]);
        if (a < 0)
            a += kTwoPi;
        return a + noise(angleNoise);
    }
    double distanceValue(int a, int b) const { return PlaneDistance(truth[a], truth[b]) + noise(distanceNoise); }

    void angle(int l, int m, int r) { d.addAngle(l, m, r, angleValue(l, m, r)); }
    void station(int l, int m, int r) { d.addStationAngle(l, m, r, angleValue(l, m, r)); }
    // A measured angle that is also a station angle (single-traverse style).
    void angleAndStation(int l, int m, int r)
    {
        const double v = angleValue(l, m, r);
        d.addAngle(l, m, r, v);
        d.addStationAngle(l, m, r, v);
    }
    void distance(int a, int b) { d.addDistance(a, b, distanceValue(a, b)); }
    void azimuth(int a, int b) { d.addAzimuth(a, b, Azimuth(truth[a], truth[b]) + noise(angleNoise)); }
    // Triangle A B C with its angles at A (from C to B), B (from A to C), C (from B to A).
    void triangle(int A, int B, int C)
    {
        d.addFoundTriangle(A, B, C, angleValue(C, A, B), angleValue(A, B, C), angleValue(B, C, A));
    }

    double error(int p) const { return PlaneDistance(truth[p], {d.PointX[p], d.PointY[p]}); }

    std::vector<PlanePoint> truth;
    ApproxData d;
    double angleNoise = 0;    // rad, standard deviation
    double distanceNoise = 0; // m
    mutable std::mt19937 rng{12345};

private:
    double noise(double sigma) const
    {
        if (sigma == 0)
            return 0;
        std::normal_distribution<double> n(0.0, sigma);
        return n(rng);
    }
};

// Real-world sized coordinates: a shift onto VN-2000-like numbers.
inline PlanePoint at(double x, double y) { return {2300000.0 + x, 500000.0 + y}; }

} // namespace plane_engine::approx::testing
