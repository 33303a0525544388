#pragma once
// Synthetic plane networks built from true coordinates: a jittered grid of
// nx by ny points about 300 m apart, with a distance to the east and to the
// north neighbour, a north-east diagonal and one angle per point (about four
// observations per point), two fixed corner points and one azimuth. The
// observations are exact or carry Gaussian noise; the approximate
// coordinates are the truth moved by up to `approxOffset` metres.

#include "network/plane_engine/accuracy.h"
#include "network/plane_engine/shared_adjustment_data.h"

#include <cmath>
#include <random>
#include <vector>

namespace plane_engine::testing {

struct SyntheticOptions {
    int nx = 5, ny = 4;
    double spacing = 300;
    double angleNoise = 0;    // seconds (standard deviation)
    double distanceNoise = 0; // metres
    double azimuthNoise = 0;  // seconds
    double approxOffset = 0.5;
    int fixedCount = 2;       // 0, 1 or 2 corner points
    int azimuthCount = 1;     // 0 or 1
    unsigned seed = 7;
};

struct SyntheticNetwork {
    std::vector<double> trueX, trueY; // by point number
};

inline SyntheticNetwork BuildSyntheticNetwork(SharedAdjustmentData& d, const SyntheticOptions& o)
{
    std::mt19937 rng(o.seed);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::uniform_real_distribution<double> offset(-1.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const int count = o.nx * o.ny;
    // Grid index g = iy * nx + ix; fixed corners: g = 0 and g = count-1.
    std::vector<int> number(count);
    std::vector<bool> fixed(count, false);
    if (o.fixedCount >= 1)
        fixed[0] = true;
    if (o.fixedCount >= 2)
        fixed[count - 1] = true;
    int newCount = 0;
    for (int g = 0; g < count; ++g)
        if (!fixed[g])
            number[g] = ++newCount;
    int next = newCount;
    for (int g = 0; g < count; ++g)
        if (fixed[g])
            number[g] = ++next;
    d.NewCount = newCount;
    d.FixedCount = count - newCount;
    d.PointCount = count;
    d.FixedRowCount = d.FixedCount;
    d.PointName.assign(count + 1, QString());
    SyntheticNetwork truth;
    truth.trueX.assign(count + 1, 0.0);
    truth.trueY.assign(count + 1, 0.0);
    d.PointX.assign(count + 1, 0.0);
    d.PointY.assign(count + 1, 0.0);
    d.FixedName.assign(1, QString());
    d.FixedX.assign(1, 0.0);
    d.FixedY.assign(1, 0.0);
    for (int g = 0; g < count; ++g) {
        const int ix = g % o.nx, iy = g / o.nx;
        const int p = number[g];
        const double x = 2300000.0 + iy * o.spacing + jitter(rng) * o.spacing;
        const double y = 560000.0 + ix * o.spacing + jitter(rng) * o.spacing;
        truth.trueX[p] = x;
        truth.trueY[p] = y;
        d.PointName[p] = (fixed[g] ? QStringLiteral("GPS") : QStringLiteral("P")) + QString::number(g + 1);
    }
    for (int p = 1; p <= count; ++p) {
        const bool isFixed = p > newCount;
        d.PointX[p] = truth.trueX[p] + (isFixed ? 0 : o.approxOffset * offset(rng));
        d.PointY[p] = truth.trueY[p] + (isFixed ? 0 : o.approxOffset * offset(rng));
        if (isFixed) {
            d.FixedName.push_back(d.PointName[p]);
            d.FixedX.push_back(truth.trueX[p]);
            d.FixedY.push_back(truth.trueY[p]);
        }
    }
    auto dist = [&](int a, int b) { return std::hypot(truth.trueX[b] - truth.trueX[a], truth.trueY[b] - truth.trueY[a]); };
    auto az = [&](int a, int b) { return Azimuth(truth.trueX[a], truth.trueY[a], truth.trueX[b], truth.trueY[b]); };
    d.DistanceFrom.assign(1, 0);
    d.DistanceTo.assign(1, 0);
    d.DistanceValue.assign(1, 0.0);
    d.AngleLeft.assign(1, 0);
    d.AngleMiddle.assign(1, 0);
    d.AngleRight.assign(1, 0);
    d.AngleDeg.assign(1, 0);
    d.AngleMin.assign(1, 0);
    d.AngleSec.assign(1, 0.0);
    auto addDistance = [&](int a, int b) {
        d.DistanceFrom.push_back(a);
        d.DistanceTo.push_back(b);
        d.DistanceValue.push_back(dist(a, b) + o.distanceNoise * gauss(rng));
    };
    auto addAngle = [&](int l, int m, int r) {
        double beta = az(m, r) - az(m, l);
        if (beta < 0)
            beta += 2 * M_PI;
        beta += o.angleNoise * gauss(rng) / kRho;
        int D, M;
        double S;
        SplitDms(beta, &D, &M, &S);
        d.AngleLeft.push_back(l);
        d.AngleMiddle.push_back(m);
        d.AngleRight.push_back(r);
        d.AngleDeg.push_back(D);
        d.AngleMin.push_back(M);
        d.AngleSec.push_back(S);
    };
    for (int g = 0; g < count; ++g) {
        const int ix = g % o.nx, iy = g / o.nx;
        const int p = number[g];
        const bool east = ix + 1 < o.nx, north = iy + 1 < o.ny;
        if (east)
            addDistance(p, number[g + 1]);
        if (north)
            addDistance(p, number[g + o.nx]);
        if (east && north)
            addDistance(p, number[g + o.nx + 1]);
        // One angle per point, between two of its neighbours.
        const int left = east ? number[g + 1] : number[g - 1];
        const int right = north ? number[g + o.nx] : number[g - o.nx];
        addAngle(left, p, right);
    }
    d.DistanceCount = int(d.DistanceValue.size()) - 1;
    d.AngleCount = int(d.AngleSec.size()) - 1;
    d.AzimuthFrom.assign(1, 0);
    d.AzimuthTo.assign(1, 0);
    d.AzimuthDeg.assign(1, 0);
    d.AzimuthMin.assign(1, 0);
    d.AzimuthSec.assign(1, 0.0);
    d.AzimuthCount = 0;
    if (o.azimuthCount > 0) {
        const int a = number[0], b = number[1];
        double alpha = az(a, b) + o.azimuthNoise * gauss(rng) / kRho;
        int D, M;
        double S;
        SplitDms(alpha, &D, &M, &S);
        d.AzimuthFrom.push_back(a);
        d.AzimuthTo.push_back(b);
        d.AzimuthDeg.push_back(D);
        d.AzimuthMin.push_back(M);
        d.AzimuthSec.push_back(S);
        d.AzimuthCount = 1;
    }
    d.DistanceGridValue = d.DistanceValue;
    d.NoGridReduction = 1;
    d.AngleError = 5;
    d.DistanceErrorA = 0.3;
    d.DistanceErrorB = 0.2;
    d.AzimuthError = 1;
    d.LengthDecimals = 4;
    d.AngleDecimals = 3;
    return truth;
}

// Every point of `d` made a base point at its current coordinates (a
// monitoring network measured again).
inline void MakeEveryPointBase(SharedAdjustmentData& d)
{
    d.FixedCount = d.PointCount;
    d.NewCount = 0;
    d.FixedRowCount = d.FixedCount;
    d.FixedName.assign(1, QString());
    d.FixedX.assign(1, 0.0);
    d.FixedY.assign(1, 0.0);
    for (int p = 1; p <= d.PointCount; ++p) {
        d.FixedName.push_back(d.PointName[p]);
        d.FixedX.push_back(d.PointX[p]);
        d.FixedY.push_back(d.PointY[p]);
    }
}

} // namespace plane_engine::testing
