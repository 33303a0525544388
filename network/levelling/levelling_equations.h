#pragma once
// The numeric core of the levelling engine: the point list and the numbering
// of the observations, approximate heights, the observation rows and the
// normal equations with the datum constraint of a free network, their
// solution, the cofactors on the pattern of the factor, and the questions
// every computation asks.
//
// Points: the new points first (1..NewCount), then the fixed points in the
// order of FixedName (NewCount+1..PointCount). During a solution the
// unknowns are the points 1..n; a point above n is held at its height.
// Observation i joins DistanceFrom[i] to DistanceTo[i] with the measured
// difference HeightDifference[i] (H(to) - H(from)), the line length
// DistanceValue[i] (metres during a computation) and the set-up count
// SegmentStationCount[i]. Heights and differences are in the unit the
// computation prepared (centimetres constrained, millimetres free).
//
// The solution: N x + [pl] = 0 with N = A^T P A, [pl] = A^T P l, the row of
// observation i being (-1 at from, +1 at to) and l = H(to) - H(from) - dh.
// x are the corrections to the heights; [pvv] = [pll] + [pl].x. N is
// factored sparse (plane_engine::SparseNormalFactor: LDL^T with a
// minimum-degree ordering, supernodal with a nested-dissection one for very
// large networks), and its inverse Q is formed on the pattern of the factor,
// which holds the diagonal and every pair of points joined by an
// observation.

#include "network/levelling/levelling_host.h"

#include "platform/grid/grid_model.h"

namespace levelling {

// Mark of a height not yet known (ComputeApproximateHeights).
inline constexpr double kUnknownHeight = -99999999999.0;

// The new points from the candidate names (each once, in first-appearance
// order), the point list (new points, then FixedName) and the point numbers
// of every observation. An observation name outside the point list is
// shown on the difference grid and raises "Tên chênh cao (điểm trước) dòng:
// <row>, cột: 1 không hợp lệ" (or "(điểm sau) ... cột: 2"), the from-name
// tested first. Reads Stop for every candidate and observation.
void IndexLevellingObservations(LevellingRun& run);

// The point list the network drawing uses: the new points are the to-names,
// then the from-names, of the observations that are not fixed names, each
// once; then FixedName. NewCount is set, PointCount is not changed.
void BuildLevellingPointList(LevellingRun& run);

// Approximate heights of the new points: the fixed heights first, then
// passes over the observations in order, each setting an unknown end from a
// known one (H(to) = H(from) + dh, or H(from) = H(to) - dh). The result is
// that of the passes; they are followed event by event, so a long line
// entered backwards costs one sweep, not one pass per point. A new point no
// chain of observations joins to a fixed point raises "Xem lại số liệu hoặc
// đồ hình lưới, không thể tính được cao độ gần đúng".
void ComputeApproximateHeights(LevellingRun& run);

// The row of observation i: (-1, +1, l) with l = H(to) - H(from) - dh, in
// the heights' unit.
struct ObservationRow {
    int from = 0, to = 0;
    double a = -1, b = 1, l = 0;
};
ObservationRow BuildHeightDifferenceRow(const SharedAdjustmentData& data, int i);

// The normal equations of one build: n unknowns, the weighted rows added one
// by one, the datum constraint of the stable base points, then the solution.
class LevellingNormals {
public:
    explicit LevellingNormals(int n);
    // AccumulateLevellingNormals: adds the row with weight p. An end above n
    // is held: it only adds to [pl] and [pll].
    void add(const ObservationRow& row, double p);
    // AddBaseDatumConstraint: the base points are c+1..c+B; a base point is
    // stable when it is not among the first u entries of `unstable`. Adds
    // 1000 to (k, i) for every pair of stable base points k >= i: the normal
    // equations of one pseudo-observation, the sum of the corrections of the
    // stable base points equal to 0, with weight 1000.
    void addBaseDatumConstraint(int B, int c, int u, const IntList& unstable);
    int unknowns() const { return n_; }

private:
    friend void SolveLevellingNormalEquations(LevellingRun& run, LevellingNormals& normals);
    int n_;
    std::vector<Eigen::Triplet<double>> triplets_;
    std::vector<double> pl_;
    double pll_ = 0;
};

// Solves the normal equations: the corrections into state.Corrections
// (1..n), [pvv] into state.Pvv, the factor kept for the inversion. Reads
// Stop before and after the factorization ("Dừng tính toán bình sai"). A
// singular matrix (a pivot not clearly positive) ends the run with the
// singular message of the run kind.
void SolveLevellingNormalEquations(LevellingRun& run, LevellingNormals& normals);

// Forms the cofactors Q on the pattern of the last factor, with progress at
// most a hundred times and the stop test at every column ("Cảnh báo: Dừng
// tính toán bình sai" into sErr).
void InvertLevellingNormalMatrix(LevellingRun& run);
// Q(a, b) of unknowns a, b (1..n) after the inversion.
double LevellingCofactor(const LevellingRun& run, int a, int b);
// The cofactor of H(b) - H(a): Q(a,a) + Q(b,b) - 2 Q(a,b) when both are
// unknowns, the diagonal cofactor of the unknown one when the other is held,
// 0 when both are held.
double HeightDifferenceCofactor(const LevellingRun& run, int a, int b, int n);

// The singular message of the run kind: its text into sErr, an error box,
// then the run ends ("Dừng chạy").
[[noreturn]] void StopSingular(LevellingRun& run);

// Every observation's names from its point numbers (the closure check
// drops the names it read).
void NamesFromPointNumbers(SharedAdjustmentData& data);

// Weights of the observations by the settings: 1000/L (L in metres) or 1/N,
// times `baseFactor` when both ends are above `baseAbove`. An observation
// whose length or set-up count is not above 0 ends the run with a message
// naming its row.
void FormWeights(LevellingRun& run, double baseFactor = 1.0, int baseAbove = -1);

// The largest and the smallest of a list of errors, as the summary texts
// name them.
struct ErrorExtremes {
    double largest = 0;
    double smallest = 99999999999999.0;
    int largestAt = 0, smallestAt = 0; // point or observation numbers (0: none)
};
ErrorExtremes PointErrorExtremes(const RealList& errors, int first, int last);
ErrorExtremes DifferenceErrorExtremes(const SharedAdjustmentData& data, const RealList& errors);

} // namespace levelling
