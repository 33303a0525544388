#pragma once
// Solution and inversion of the normal equations of one iteration.
//
// Unknowns: two per new point, u = 2 * NewCount; point p owns columns 2p-1
// (dx, north) and 2p (dy, east), metres. The system is N x + b = 0 with
// v = A x + l; x = -N^-1 b and [pvv] = [pll] + b.x.
//
// Two solutions give the same results to rounding:
// - Dense: the packed augmented matrix (PlaneAdjustmentState::NormalMatrix)
//   reduced in place by symmetric Gaussian elimination without reordering
//   (SolveNormals), then the weight coefficients Q on the structural fill
//   pattern of the reduced matrix (InvertNormals). Work follows the fill;
//   memory is u^2/2 reals.
// - Sparse: an LDL^T factorization, supernodal with a nested-dissection
//   ordering from kSupernodalFrom unknowns on (below, and for a singular
//   matrix, simplicial with an approximate-minimum-degree ordering), and the
//   elements of Q over the pattern of the factor (SparseNormalFactor, which
//   the levelling adjustment uses too). Memory
//   and work follow the fill of the factor, close to linear for survey
//   networks.
// Both hold every unknown whose pivot is not positive or is below 1e-12 of
// its diagonal for singular: they ask the singular question; Yes stops the
// run, No holds that unknown at its approximate value (correction 0, Q 0)
// and goes on, so nothing divides by a vanished pivot.

#include "network/plane_engine/plane_engine_host.h"
#include "network/plane_engine/sparse_normal_factor.h"

#include <memory>

namespace plane_engine {

class NormalSystem {
public:
    virtual ~NormalSystem() = default;
    // Empties the system for u unknowns.
    virtual void begin(PlaneRun& run, int u) = 0;
    // Adds the current EquationRow (k row points) with weight p.
    virtual void addRow(PlaneRun& run, int k, double p) = 0;
    // Solves; may ask the singular question and stop the run.
    virtual void solve(PlaneRun& run) = 0;
    // Correction of unknown j (1-based), metres, after solve().
    virtual double correction(int j) const = 0;
    // [pvv] after solve().
    virtual double pvv() const = 0;
    // Forms the weight coefficients; may stop the run.
    virtual void invert(PlaneRun& run) = 0;
    // Q(i, j) of unknowns i, j (1-based) after invert(); defined for the
    // diagonal and for every pair of unknowns of points that share an
    // observation (or a fill entry).
    virtual double Q(int i, int j) const = 0;
    // Q(i, j) and Q(j, i) are the same number to the bit.
    virtual bool symmetricQ() const { return false; }
    virtual int unknowns() const = 0;
    virtual bool isSparse() const = 0;
    // The solution z of N z = rhs (u values, unknown j at j-1) with the
    // factor of the last solve(), before invert(). A held unknown gets 0.
    virtual std::vector<double> solveWith(std::vector<double> rhs) const = 0;
};

// The solution the settings choose for u unknowns.
std::unique_ptr<NormalSystem> MakeNormalSystem(SolverChoice choice, int u);
std::unique_ptr<NormalSystem> MakeDenseNormalSystem();
std::unique_ptr<NormalSystem> MakeSparseNormalSystem();

// The dense steps on PlaneAdjustmentState::NormalMatrix (order u+1).
// pattern: one flag per packed position, the structural pattern; it grows by
// the fill of the elimination. Null: taken from the non-zero elements and
// ZeroFillPositions.
void SolveNormals(PlaneRun& run, int u, std::vector<char>* pattern = nullptr);
void InvertNormals(PlaneRun& run, int u, std::vector<char>* pattern = nullptr);

// The singular question of the solution (true: Yes, stop).
bool AskSingularSolve(PlaneRun& run);
// The singular question of the inversion by EngineMethod (true: Yes).
bool AskSingularInvert(PlaneRun& run);

} // namespace plane_engine
