#pragma once
// The sparse factorization of a symmetric normal matrix and the elements of
// its inverse on the pattern of the factor, shared by the plane and the
// levelling adjustments.
//
// Method: from kSupernodalFrom unknowns on, A = P^T L D L^T P factored
// supernodal (CHOLMOD, from the lower
// triangle, its ordering and the pattern kept for the next factorization of
// the same pattern) and taken as unit lower L and diagonal D; a matrix CHOLMOD
// finds not positive definite, or with a pivot singular by SingularPivot, is
// factored again with Eigen's SimplicialLDLT and an approximate-minimum-degree
// ordering, so that the unknown named singular is the one it names; smaller
// matrices are factored that way from the start (there the ordering costs
// more than the supernodes save, and the results are those of before). Then
// the
// elements of A^-1 on the structural pattern of L by Takahashi's recursion,
// from the last column on: a supernodal factor a supernode at a time (its
// block of columns with dense products), in the factor's own place; a
// simplicial one column by column. Memory and work follow the fill of the
// factor, close to linear for survey networks; the pattern is structural, so
// an element that cancels to exactly 0 during the elimination is still
// computed.
//
// Units: none of its own; the elements of A^-1 carry the inverse unit of A.
// Indexes are 0-based in the numbering of A (not of the ordering).

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <functional>
#include <memory>
#include <vector>

namespace plane_engine {

// Relative pivot below which a normal matrix counts as singular.
inline constexpr double kSingularPivot = 1e-12;

// A pivot that is not clearly positive against the diagonal element it came
// from (also a pivot that is not finite).
bool SingularPivot(double pivot, double diagonal);

// Matrices of this many unknowns on are factored supernodal.
inline constexpr int kSupernodalFrom = 20000;

// Factors from this many columns on are inverted on several threads, at most
// kInversionThreads.
inline constexpr int kThreadedInversion = 4000;
inline constexpr int kInversionThreads = 4;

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
    // threads (0: inversionThreads(size())); the elements are the same to the
    // bit on any number of threads.
    // `beforeColumn` is called on the calling thread n times, with n-1 down to
    // 0, as the columns are formed (on one thread, just before column j); it
    // may throw to end the inversion.
    // A supernodal factor is inverted in its own place: from then on, ended
    // or stopped, solve() and invert() need a new factorize() (they throw
    // std::logic_error before it), and Q() reads 0 until an inversion ended.
    void invert(const std::function<void(int j)>& beforeColumn, int threads = 0);
    // The threads invert() takes for a factor of `columns` columns: one below
    // kThreadedInversion, else as many as the cores the process may run on,
    // at most kInversionThreads.
    static int inversionThreads(int columns);
    // Element (i, j) of A^-1 after invert(); 0 off the pattern of the factor.
    double Q(int i, int j) const;

    int size() const { return n_; }
    // The bytes the factor and its inverse hold (the ordering, the factor's
    // numbers and pattern, the elements of the inverse).
    size_t heldBytes() const;
    // Forgets the factor and the inverse (the next factorization orders the
    // pattern again).
    void clear();

    SparseNormalFactor();
    ~SparseNormalFactor();
    SparseNormalFactor(const SparseNormalFactor&) = delete;
    SparseNormalFactor& operator=(const SparseNormalFactor&) = delete;

    // Which factorization the last factorize() used (for the tests).
    bool supernodal() const { return supernodal_; }
    // Matrices of `unknowns` and more factored supernodal (0: all; INT_MAX:
    // none), from the next analyzePattern on.
    void setSupernodalFrom(int unknowns) { supernodalFrom_ = unknowns; }
    // The unknowns come in pairs (2k, 2k+1) of one point each: the
    // supernodal ordering is that of the points' graph, each point's two
    // unknowns one after the other (half the graph to order, and supernodes
    // that never part a point).
    void setPairedUnknowns(bool paired) { pairedUnknowns_ = paired; }

private:
    using Solver = Eigen::SimplicialLDLT<Matrix, Eigen::Lower, Eigen::AMDOrdering<int>>;
    struct Supernodal;

    // Factors with Eigen on its own ordering (analysed when not yet).
    void factorizeSimplicial(const Matrix& A);
    // The supernodal factor as it lies: supernode s holds the columns
    // first[s] .. first[s+1]-1 and the rows rows[rowStart[s] ..
    // rowStart[s+1]-1] (its own columns first), a dense block by columns at
    // values + valueStart[s]: unit L below the diagonal (its diagonal
    // element left as CHOLMOD put it), or A^-1 after the inversion.
    struct Blocks {
        int count;
        const int* first;
        const int* rowStart;
        const int* rows;
        const int* valueStart;
        double* values;
    };
    Blocks blocks() const;
    void invertColumns(const std::function<void(int j)>& beforeColumn, int threads);
    void invertSupernodal(const std::function<void(int j)>& beforeColumn, int threads);

    Solver solver_;
    bool solverOrdered_ = false;
    std::unique_ptr<Supernodal> super_;
    int supernodalFrom_ = kSupernodalFrom;
    bool pairedUnknowns_ = false;
    bool useSupernodal_ = false; // for the pattern last ordered
    bool supernodal_ = false;
    // Of the supernodal factor: 0 the factor, 1 being inverted in its place,
    // 2 the inverse.
    int blockState_ = 0;
    int n_ = 0;
    Eigen::Index orderedNonZeros_ = -1;
    std::vector<int> perm_; // perm_[i]: position of unknown i in the ordering
    // Of the supernodal path: D, and the supernode of each column.
    std::vector<double> d_;
    std::vector<int> columnSuper_;
    Eigen::VectorXd simplicialD_; // D of the simplicial factor, while inverting
    // A^-1 on the pattern of the simplicial factor (below the diagonal, on
    // the factor's pattern zOuter_/zInner_, and the diagonal).
    std::vector<double> zv_, zd_;
    const int* zOuter_ = nullptr;
    const int* zInner_ = nullptr;
};

} // namespace plane_engine
