/*
 * Linearises one observation at a time at the current coordinates and adds it, weighted, to the
 * packed normal matrix. An equation function leaves its coefficients, free term and point numbers
 * in EquationRow and RowPoints of the run state, and AddRowToNormals must read them before the
 * next equation overwrites them. Coordinates come from the shared data, so the rows have to be
 * formed again after a correction. The angle and azimuth equations also store their grid
 * reductions there when the reduction is switched on.
 */
#include "network/plane_engine/equations.h"

#include "common/plane_geometry.h"

#include <cmath>
#include <numbers>

namespace plane_engine {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Takes an angle less than one turn outside [0, 2 pi), such as the difference of two azimuths in
// that range. The last test is needed because a tiny negative value plus 2 pi can round to 2 pi
// itself.
double foldTurn(double a)
{
    if (a < 0)
        a += kTwoPi;
    else if (a >= kTwoPi)
        a -= kTwoPi;
    if (a >= kTwoPi)
        a = 0;
    return a;
}

bool applyGridCorrection(const PlaneRun& run)
{
    return run.data.NoGridReduction == 0 && run.settings().angleGridCorrection;
}

} // namespace

double FoldSeconds(double s)
{
    constexpr double half = 648000.0;
    if (!std::isfinite(s))
        return s;
    if (s > half || s <= -half) {
        // 1295990 becomes -10: fmod by 1296000 leaves it as it is, and being above 648000 it loses
        // one turn. -648000 becomes +648000.
        s = std::fmod(s, 2 * half);
        if (s > half)
            s -= 2 * half;
        else if (s <= -half)
            s += 2 * half;
    }
    return s;
}

void ReserveReductionSlots(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    if (!applyGridCorrection(run))
        return;
    // Observations count from 1, hence the extra slot. Growing the list while other equations are
    // being formed would move its storage under them.
    if (int(d.AngleReduction.size()) <= d.AngleCount)
        d.AngleReduction.resize(d.AngleCount + 1, 0.0);
    if (int(d.AzimuthReduction.size()) <= d.AzimuthCount)
        d.AzimuthReduction.resize(d.AzimuthCount + 1, 0.0);
}

double DistanceEquation(PlaneRun& run, int k)
{
    const SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    const int i = d.DistanceFrom[k];
    const int j = d.DistanceTo[k];
    const double dX = d.PointX[j] - d.PointX[i];
    const double dY = d.PointY[j] - d.PointY[i];
    const double S0 = std::sqrt(dX * dX + dY * dY);
    s.RowPoints[1] = i;
    s.RowPoints[2] = j;
    s.EquationRow.assign(8, 0.0);
    // The derivatives of the length by the coordinates of both ends; the points may not coincide,
    // as S0 divides. For dX = 3, dY = 4 the row is -0.6, -0.8, 0.6, 0.8.
    s.EquationRow[1] = -dX / S0;
    s.EquationRow[2] = -dY / S0;
    s.EquationRow[3] = dX / S0;
    s.EquationRow[4] = dY / S0;
    s.EquationRow[5] = S0 - d.DistanceValue[k];
    return S0;
}

double AngleEquation(PlaneRun& run, int k, double* freeTerm)
{
    SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    const int l = d.AngleLeft[k];
    const int m = d.AngleMiddle[k];
    const int r = d.AngleRight[k];
    const double dXl = d.PointX[l] - d.PointX[m], dYl = d.PointY[l] - d.PointY[m];
    const double dXr = d.PointX[r] - d.PointX[m], dYr = d.PointY[r] - d.PointY[m];
    const double sl = dXl * dXl + dYl * dYl;
    const double sr = dXr * dXr + dYr * dYr;
    s.RowPoints[1] = l;
    s.RowPoints[2] = m;
    s.RowPoints[3] = r;
    RealList& row = s.EquationRow;
    row.assign(8, 0.0);
    row[1] = kRho * dYl / sl;
    row[2] = -kRho * dXl / sl;
    row[5] = -kRho * dYr / sr;
    row[6] = kRho * dXr / sr;
    // Shifting all three points alike leaves the angle unchanged, so the coefficients in x and in
    // y must each sum to 0 and the middle point takes the negative sum of the outer two.
    row[3] = -row[1] - row[5];
    row[4] = -row[2] - row[6];
    const double beta = foldTurn(AzimuthByIndex(d, m, r) - AzimuthByIndex(d, m, l));
    double measured = d.AngleMin[k] * 60.0 + d.AngleSec[k] + d.AngleDeg[k] * 3600.0;
    if (applyGridCorrection(run)) {
        if (int(d.AngleReduction.size()) <= k)
            d.AngleReduction.resize(k + 1, 0.0);
        // The angle turns clockwise from the left ray to the right one, so its
        // correction is delta(m->r) - delta(m->l): common's function gives
        // delta(S->1) - delta(S->2), hence the right point goes first.
        d.AngleReduction[k] = ::AngleReductionToGrid(d.PointX[r], d.PointY[r], d.PointX[m], d.PointY[m], d.PointX[l],
                                                     d.PointY[l]);
        measured += d.AngleReduction[k];
    }
    row[7] = FoldSeconds(beta * kRho - measured);
    if (freeTerm)
        *freeTerm = row[7];
    return beta;
}

double AzimuthEquation(PlaneRun& run, int k, double* freeTerm)
{
    SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    const int i = d.AzimuthFrom[k];
    const int j = d.AzimuthTo[k];
    const double dX = d.PointX[j] - d.PointX[i];
    const double dY = d.PointY[j] - d.PointY[i];
    const double q = dX * dX + dY * dY;
    s.RowPoints[1] = i;
    s.RowPoints[2] = j;
    RealList& row = s.EquationRow;
    row.assign(8, 0.0);
    row[1] = kRho * dY / q;
    row[2] = -kRho * dX / q;
    row[3] = -row[1];
    row[4] = -row[2];
    const double alpha = foldTurn(AzimuthByIndex(d, i, j));
    double measured = d.AzimuthMin[k] * 60.0 + d.AzimuthSec[k] + d.AzimuthDeg[k] * 3600.0;
    if (applyGridCorrection(run)) {
        if (int(d.AzimuthReduction.size()) <= k)
            d.AzimuthReduction.resize(k + 1, 0.0);
        d.AzimuthReduction[k] =
            ::DirectionReductionToGrid(d.PointX[i], d.PointY[i], d.PointX[j], d.PointY[j]);
        measured += d.AzimuthReduction[k];
    }
    row[5] = FoldSeconds(alpha * kRho - measured);
    if (freeTerm)
        *freeTerm = row[5];
    return alpha;
}

void AddRowToNormals(PlaneAdjustmentState& s, int u, int k, double p)
{
    const int points = u / 2;
    const int n = 2 * k + 1;
    for (int q = 1; q <= k; ++q) {
        const int P = s.RowPoints[q];
        if (P >= 1 && P <= points) {
            s.RowColumns[2 * q - 1] = 2 * P - 1;
            s.RowColumns[2 * q] = 2 * P;
        } else {
            // A fixed point has no unknown. It gets column u + 2, past the free term's column u +
            // 1, and the loops below skip it.
            s.RowColumns[2 * q - 1] = u + 2;
            s.RowColumns[2 * q] = u + 2;
        }
    }
    s.RowColumns[n] = u + 1;
    const RealList& row = s.EquationRow;
    for (int a = 1; a <= n; ++a) {
        const long long ca = s.RowColumns[a];
        if (ca > u + 1)
            continue;
        for (int b = 1; b <= n; ++b) {
            const long long cb = s.RowColumns[b];
            // The matrix is symmetric, so just the pairs with cb >= ca are stored. Columns ca = 3
            // and cb = 5 go to position 5 * 4 / 2 + 3 = 13.
            if (cb > u + 1 || cb < ca)
                continue;
            const long long pos = cb * (cb - 1) / 2 + ca;
            if (s.IterationNo <= 1 && s.NormalMatrix[pos] == 0) {
                s.FirstFillPositions.push_back(pos);
                ++s.FirstFillCount;
            }
            s.NormalMatrix[pos] += p * row[a] * row[b];
        }
    }
}

void KeepZeroFillPositions(PlaneAdjustmentState& s)
{
    s.ZeroFillPositions.clear();
    for (long long pos : s.FirstFillPositions)
        if (s.NormalMatrix[pos] == 0)
            s.ZeroFillPositions.push_back(pos);
    s.ZeroFillCount = int(s.ZeroFillPositions.size());
    s.FirstFillPositions.clear();
    s.FirstFillCount = 0;
}

} // namespace plane_engine
