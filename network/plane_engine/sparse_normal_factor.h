#pragma once
// The sparse factorization of a symmetric normal matrix and the elements of
// its inverse on the pattern of the factor, shared by the plane and the
// levelling adjustments.
//
// Method: A = P^T L D L^T P with an approximate-minimum-degree ordering P
// (Eigen SimplicialLDLT on the lower triangle), then the elements of A^-1 on
// the structural pattern of L by Takahashi's recursion, column by column from
// the last one. Memory and work follow the fill of the factor, close to
// linear for survey networks; the pattern is structural, so an element that
// cancels to exactly 0 during the elimination is still computed.
//
// Units: none of its own; the elements of A^-1 carry the inverse unit of A.
// Indexes are 0-based in the numbering of A (not of the ordering).

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <functional>
#include <vector>

namespace plane_engine {

// Relative pivot below which a normal matrix counts as singular.
inline constexpr double kSingularPivot = 1e-12;

// A pivot that is not clearly positive against the diagonal element it came
// from (also a pivot that is not finite).
bool SingularPivot(double pivot, double diagonal);

// Factors from this many columns on are inverted on two threads.
inline constexpr int kThreadedInversion = 4000;

class SparseNormalFactor {
public:
    using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

    // Orders the pattern of A (n x n, the lower triangle is read).
    void analyzePattern(const Matrix& A);
    // Orders the pattern when it is not the one last ordered (another size or
    // another count of stored elements), then factors A.
    void factorizeOrdered(const Matrix& A);
    // Factors A on the pattern last ordered.
    void factorize(const Matrix& A);

    // The first unknown, in elimination order, whose pivot is singular
    // against `diagonal` (A's diagonal before the factorization, in A's
    // numbering); -1 when every pivot is sound.
    int firstSingular(const Eigen::VectorXd& diagonal) const;

    // The solution y of A y = b.
    Eigen::VectorXd solve(const Eigen::VectorXd& b) const;

    // Forms the elements of A^-1 on the pattern of the factor, on `threads`
    // threads (0: two from kThreadedInversion columns on when the machine has
    // two cores, else one); the elements are the same to the bit either way.
    // `beforeColumn` is called on the calling thread n times, with n-1 down to
    // 0, as the columns are formed (on one thread, just before column j); it
    // may throw to end the inversion.
    void invert(const std::function<void(int j)>& beforeColumn, int threads = 0);
    // Element (i, j) of A^-1 after invert(); 0 off the pattern of the factor.
    double Q(int i, int j) const;

    int size() const { return n_; }
    // Forgets the factor and the inverse (the next factorization orders the
    // pattern again).
    void clear();

private:
    using Solver = Eigen::SimplicialLDLT<Matrix, Eigen::Lower, Eigen::AMDOrdering<int>>;

    Solver solver_;
    int n_ = 0;
    Eigen::Index orderedNonZeros_ = -1;
    std::vector<int> perm_; // perm_[i]: position of unknown i in the ordering
    std::vector<double> zv_, zd_; // A^-1 on the pattern of L (below the diagonal, diagonal)
    std::vector<int> outer_, inner_; // the pattern of L
};

} // namespace plane_engine
