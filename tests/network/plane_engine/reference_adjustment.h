/*
 * ReferenceAdjust starts from the coordinates in the shared data, moves the new points until the
 * corrections vanish, and returns a ReferenceResult whose mS and mA then derive side errors from Q
 * and m0. Its lambdas capture the result by reference, so shifting a coordinate in r.x or r.y
 * changes what the next misclosures call returns. Misclosures, weights and Jacobian share one row
 * order: angles, distances, azimuths. Points and observations are numbered from 1, and the new
 * points must come before the fixed ones, because column positions are computed from the point
 * number.
 */
#pragma once
// An independent dense least-squares reference for the tests: observation
// functions evaluated directly, a numerical Jacobian, Gauss-Newton to 1e-10 m
// with a dense Cholesky solve, and the full inverse of the normal matrix.

#include "network/plane_engine/shared_adjustment_data.h"

#include <Eigen/Dense>

#include <cmath>
#include <numbers>

namespace plane_engine::testing {

struct ReferenceResult {
    std::vector<double> x, y; // by point number
    double pvv = 0, m0 = 0;
    Eigen::MatrixXd Q;        // over the unknowns, (dx, dy) per new point
    // The pass that converged; 51 means that all 50 passes ran without reaching the limit.
    int iterations = 0;
    double mS(int a, int b) const { return side(a, b, false); }
    double mA(int a, int b) const { return side(a, b, true); }
    int newCount = 0;

private:
    // Propagates the covariance: f holds the derivatives of the side length, or of its azimuth in
    // seconds, by xa, ya, xb, yb, and the result is m0 * sqrt(f Q f'). The two points must not
    // coincide, since S is a divisor.
    double side(int a, int b, bool azimuth) const
    {
        const double dx = x[b] - x[a], dy = y[b] - y[a];
        const double S = std::hypot(dx, dy);
        const double c = dx / S, s = dy / S;
        double f[4] = {-c, -s, c, s};
        if (azimuth) {
            const double rho = 206264.806247096363;
            f[0] = rho * s / S;
            f[1] = -rho * c / S;
            f[2] = -rho * s / S;
            f[3] = rho * c / S;
        }
        int cols[4] = {2 * a - 2, 2 * a - 1, 2 * b - 2, 2 * b - 1};
        // Fixed points have no columns in Q and contribute no error. With three new points Q is 6
        // by 6, and point 4 would give columns 6 and 7, outside it.
        bool use[4] = {a <= newCount, a <= newCount, b <= newCount, b <= newCount};
        double q = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (use[i] && use[j])
                    q += f[i] * f[j] * Q(cols[i], cols[j]);
        return m0 * std::sqrt(q);
    }
};

// mu = mb; linear distance error a + b ppm; no reductions.
inline ReferenceResult ReferenceAdjust(const SharedAdjustmentData& d)
{
    const double rho = 206264.806247096363;
    const double pi = std::numbers::pi;
    ReferenceResult r;
    r.newCount = d.NewCount;
    r.x = d.PointX;
    r.y = d.PointY;
    const int u = 2 * d.NewCount;
    const int n = d.AngleCount + d.DistanceCount + d.AzimuthCount;
    auto azimuth = [&](int a, int b) {
        double v = std::atan2(r.y[b] - r.y[a], r.x[b] - r.x[a]);
        if (v < 0)
            v += 2 * pi;
        return v;
    };
    // Brings a difference into (-648000, 648000], half a turn either way. Azimuths of 10° right
    // and 350° left give -340°; against a measured 20° that is -1296000 seconds, which wraps to 0.
    auto wrap = [](double s) {
        while (s > 648000)
            s -= 1296000;
        while (s <= -648000)
            s += 1296000;
        return s;
    };
    // Computed minus measured, seconds for directions, metres for distances.
    auto misclosures = [&]() {
        Eigen::VectorXd l(n);
        int row = 0;
        for (int k = 1; k <= d.AngleCount; ++k) {
            const double beta = azimuth(d.AngleMiddle[k], d.AngleRight[k]) - azimuth(d.AngleMiddle[k], d.AngleLeft[k]);
            const double measured = d.AngleDeg[k] * 3600.0 + d.AngleMin[k] * 60.0 + d.AngleSec[k];
            l[row++] = wrap(beta * rho - measured);
        }
        for (int k = 1; k <= d.DistanceCount; ++k) {
            const int a = d.DistanceFrom[k], b = d.DistanceTo[k];
            l[row++] = std::hypot(r.x[b] - r.x[a], r.y[b] - r.y[a]) - d.DistanceGridValue[k];
        }
        for (int k = 1; k <= d.AzimuthCount; ++k) {
            const double measured = d.AzimuthDeg[k] * 3600.0 + d.AzimuthMin[k] * 60.0 + d.AzimuthSec[k];
            l[row++] = wrap(azimuth(d.AzimuthFrom[k], d.AzimuthTo[k]) * rho - measured);
        }
        return l;
    };
    Eigen::VectorXd p(n);
    {
        int row = 0;
        const double mu = d.AngleError;
        for (int k = 1; k <= d.AngleCount; ++k)
            p[row++] = 1.0;
        for (int k = 1; k <= d.DistanceCount; ++k) {
            // In metres, like the distance rows of the misclosures: A = 1, B = 1 and 1000 m give
            // 0.01 + 0.01 = 0.02.
            const double ms = d.DistanceErrorA / 100.0 + d.DistanceErrorB * d.DistanceGridValue[k] / 100000.0;
            p[row++] = (mu / ms) * (mu / ms);
        }
        for (int k = 1; k <= d.AzimuthCount; ++k)
            p[row++] = (mu / d.AzimuthError) * (mu / d.AzimuthError);
    }
    Eigen::MatrixXd A(n, u);
    Eigen::VectorXd l;
    for (r.iterations = 1; r.iterations <= 50; ++r.iterations) {
        l = misclosures();
        const double h = 1e-4;
        for (int j = 0; j < u; ++j) {
            std::vector<double>& coord = (j % 2 == 0) ? r.x : r.y;
            const int point = j / 2 + 1;
            // Restoring the saved value, rather than adding and subtracting h, leaves no rounding
            // behind for the next column.
            const double keep = coord[point];
            coord[point] = keep + h;
            const Eigen::VectorXd lp = misclosures();
            coord[point] = keep - h;
            const Eigen::VectorXd lm = misclosures();
            coord[point] = keep;
            A.col(j) = (lp - lm) / (2 * h);
        }
        const Eigen::MatrixXd N = A.transpose() * p.asDiagonal() * A;
        const Eigen::VectorXd b = A.transpose() * p.asDiagonal() * l;
        // The minus sign belongs to misclosures taken as computed minus measured. Cholesky needs N
        // positive definite, so the observations and fixed points must determine every new point.
        const Eigen::VectorXd dxy = -N.llt().solve(b);
        double largest = 0;
        for (int j = 0; j < u; ++j) {
            ((j % 2 == 0) ? r.x : r.y)[j / 2 + 1] += dxy[j];
            largest = std::max(largest, std::fabs(dxy[j]));
        }
        if (largest < 1e-10)
            break;
    }
    // The last corrections came after the previous evaluation, so pvv needs fresh misclosures. A
    // is still that of the last pass, taken less than 1e-10 m per coordinate away once converged.
    l = misclosures();
    r.pvv = l.dot(p.asDiagonal() * l);
    // Needs more observations than unknowns; with n equal to u there is no redundancy to divide
    // by.
    r.m0 = std::sqrt(r.pvv / (n - u));
    const Eigen::MatrixXd N = A.transpose() * p.asDiagonal() * A;
    r.Q = N.inverse();
    return r;
}

} // namespace plane_engine::testing
