/*
 * Solves and inverts the normal equations of the plane network behind the NormalSystem interface,
 * in two ways: a packed dense triangle worked on by SolveNormals and InvertNormals, and sparse
 * column sums handed to SparseNormalFactor. The order of use is begin, addRow for the equations,
 * solve, then corrections and pvv, then invert and Q. Both ways share the run state's
 * HeldUnknowns, the 1-based unknowns that get zero correction and zero cofactors. A singular pivot
 * during the solve asks the user: Yes resets the adjustment and calls StopBS, No holds that
 * unknown and goes on.
 */
#include "network/plane_engine/normal_solver.h"

#include "network/plane_engine/equations.h"
#include "network/plane_engine/sparse_normal_factor.h"

#include <algorithm>
#include <cmath>

namespace plane_engine {

// True means stop: the callers then reset the adjustment and call StopBS.
bool AskSingularSolve(PlaneRun& run)
{
    return run.askYes(kPlaneCaption,
                      QStringLiteral(" Ma trận suy biến  \"%1\"?").arg(QStringLiteral(" Dừng tính toán ")));
}

// EngineMethod picks the same entry of three parallel tables: 0 constrained adjustment, 1 free
// adjustment, 2 constrained design, 3 free design. The host's error text is set before the
// question, whatever the answer. True means stop.
bool AskSingularInvert(PlaneRun& run)
{
    static const char* const methods[] = {"bình sai là phụ thuộc", "bình sai là tự do", "thiết kế lưới là phụ thuộc",
                                          "thiết kế lưới là tự do"};
    static const char* const asked[] = {"bình sai là phụ thuộc", "bình sai là tự do", "thiết kế là phụ thuộc",
                                        "thiết kế là tự do"};
    static const char* const captions[] = {"BÌNH SAI LƯỚI MẶT BẰNG PHỤ THUỘC", "BÌNH SAI LƯỚI MẶT BẰNG TỰ DO",
                                           "THIẾT KẾ LƯỚI MẶT BẰNG PHỤ THUỘC", "THIẾT KẾ LƯỚI MẶT BẰNG TỰ DO"};
    const int m = std::clamp(run.state.EngineMethod, 0, 3);
    run.host.setErrorText(QStringLiteral("Lỗi: ma trận suy biến, do chọn phương pháp sai hoặc đồ hình không đúng "
                                         "[Đang chọn phương pháp %1]")
                              .arg(QString::fromUtf8(methods[m])));
    return run.askYes(QString::fromUtf8(captions[m]),
                      QStringLiteral("Đang chọn phương pháp %1, \"ma trận suy biến\" \"%2\"?")
                          .arg(QString::fromUtf8(asked[m]), QStringLiteral(" Dừng tính toán")));
}

namespace {

bool isHeld(const PlaneAdjustmentState& s, int j)
{
    return std::find(s.HeldUnknowns.begin(), s.HeldUnknowns.end(), j) != s.HeldUnknowns.end();
}

// Rebuilds the pattern of stored elements from the values when the caller kept none.
// ZeroFillPositions adds elements that belong to the pattern although their value happens to be 0.
std::vector<char> patternFromValues(const PlaneAdjustmentState& s)
{
    std::vector<char> p(s.NormalMatrix.size(), 0);
    for (size_t i = 1; i < s.NormalMatrix.size(); ++i)
        p[i] = s.NormalMatrix[i] != 0;
    for (long long pos : s.ZeroFillPositions)
        if (pos > 0 && pos < (long long)p.size())
            p[pos] = 1;
    return p;
}

} // namespace

// Reduces the packed lower triangle in place, column by column, without square roots. Row u + 1
// carries the right-hand side and its last element the weighted sum of squares, which the
// reduction turns into pvv. With one unknown, N = 4, right side 8 and sum 20, the last element
// becomes 20 - 8 * 8 / 4 = 4 and the correction -8 / 4 = -2.
void SolveNormals(PlaneRun& run, int u, std::vector<char>* patternIn)
{
    PlaneAdjustmentState& s = run.state;
    std::vector<char> local;
    if (!patternIn) {
        local = patternFromValues(s);
        patternIn = &local;
    }
    std::vector<char>& P = *patternIn;
    RealList& N = s.NormalMatrix;
    const long long n = u + 1;
    // 1-based packed position by rows; element (3, 2) is at 3 + 2 = 5.
    auto at = [](long long i, long long j) { return i * (i - 1) / 2 + j; }; // i >= j
    // The diagonal before reduction, which SingularPivot needs beside the reduced pivot.
    RealList diagonal(n + 1, 0.0);
    for (long long e = 1; e <= u; ++e)
        diagonal[e] = N[at(e, e)];

    // Takes unknown e out of the system: a unit pivot and zeros in the rest of its row and column.
    // The zero in row n makes its correction 0, and the cleared pattern keeps it out of later
    // columns.
    auto hold = [&](long long e) {
        N[at(e, e)] = 1;
        for (long long i = e + 1; i <= n; ++i) {
            N[at(i, e)] = 0;
            P[at(i, e)] = 0;
        }
        for (long long o = 1; o < e; ++o) {
            N[at(e, o)] = 0;
            P[at(e, o)] = 0;
        }
    };

    // Runs to n, not u: the last pass reduces only the corner element, which becomes pvv.
    for (long long e = 1; e <= n; ++e) {
        if (e >= 2)
            run.StopTest();
        for (long long o = 1; o < e; ++o) {
            const long long eo = at(e, o);
            if (!P[eo])
                continue;
            // Column o keeps its reduced values undivided, so each use divides by the pivot here;
            // InvertNormals and solveWith rely on that form.
            const double f = N[eo] / N[at(o, o)];
            for (long long i = e; i <= n; ++i) {
                const long long io = at(i, o);
                if (!P[io])
                    continue;
                const long long ie = at(i, e);
                N[ie] -= N[io] * f;
                // Fill-in: the product makes (i, e) part of the pattern even if the value cancels
                // to 0, and later columns must see it.
                P[ie] = 1;
            }
        }
        if (e <= u) {
            // Holding e only at its own turn is enough: earlier columns have changed nothing
            // through e outside its own row and column, and hold overwrites those.
            if (isHeld(s, int(e))) {
                hold(e);
            } else if (SingularPivot(N[at(e, e)], diagonal[e])) {
                if (AskSingularSolve(run)) {
                    ResetPlaneAdjustment(run.data, s);
                    run.StopBS();
                }
                s.HeldUnknowns.push_back(int(e));
                hold(e);
            }
        }
    }
    // Back substitution; the corrections go to row n.
    for (long long j = u; j >= 1; --j) {
        double sum = 0;
        const double pivot = N[at(j, j)];
        for (long long i = j + 1; i <= u; ++i) {
            const long long ij = at(i, j);
            const double xi = N[at(n, i)];
            if (xi != 0 && P[ij] && N[ij] != 0)
                sum -= xi * N[ij] / pivot;
        }
        // The minus sign makes the result the solution of N x + b = 0.
        N[at(n, j)] = sum - N[at(n, j)] / pivot;
    }
}

void InvertNormals(PlaneRun& run, int u, std::vector<char>* patternIn)
{
    PlaneAdjustmentState& s = run.state;
    if (u <= 0)
        return;
    std::vector<char> local;
    if (!patternIn) {
        local = patternFromValues(s);
        patternIn = &local;
    }
    const std::vector<char>& P = *patternIn;
    RealList& N = s.NormalMatrix;
    // Swaps the indices when needed, since the sums below read Q on both sides of the diagonal.
    auto at = [](long long i, long long j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; };
    N[at(u, u)] = 1.0 / N[at(u, u)];
    int c = 0;
    const int g = u / 100;
    std::vector<std::pair<int, double>> t;
    for (int e = u - 1; e >= 1; --e) {
        run.StopTest(QStringLiteral("Cảnh báo: Dừng tính toán bình sai"));
        // Below 100 unknowns g is 0 and the first test keeps the remainder from dividing by zero.
        if (g > 0 && e % g == 0) {
            ++c;
            run.host.showProgress(QStringLiteral("Đang nghịch đảo ma trận "), c, 100);
        }
        // Column e is copied first because the loop over j overwrites it while its old values are
        // still needed.
        t.clear();
        for (int i = e + 1; i <= u; ++i) {
            const long long ie = at(i, e);
            if (P[ie] && N[ie] != 0)
                t.emplace_back(i, N[ie]);
        }
        const double pivot = N[at(e, e)];
        if (pivot == 0) {
            if (AskSingularInvert(run)) {
                ResetPlaneAdjustment(run.data, s);
                run.StopBS();
            }
            continue;
        }
        // The diagonal comes last: its sum reads the elements (i, e) of the inverse that this same
        // loop has just stored.
        for (int j = u; j >= e; --j) {
            const long long je = at(j, e);
            // Elements outside the pattern are not computed, so Q is meaningful only for pairs
            // inside it. The sums need no others, because the reduction marked every pair of rows
            // that share a column.
            if (j != e && !P[je])
                continue;
            double sum = 0;
            for (const auto& [i, ti] : t) {
                const double q = N[at(i, j)];
                if (q != 0)
                    sum -= q * ti / pivot;
            }
            N[je] = (j == e) ? 1.0 / pivot + sum : sum;
        }
    }
    // The unit pivot of a held unknown would otherwise leave a cofactor of 1 on the diagonal.
    for (int h : s.HeldUnknowns)
        if (h >= 1 && h <= u)
            N[at(h, h)] = 0;
    // These positions described the matrix just inverted; kept, they would enter the pattern of
    // the next one.
    s.ZeroFillPositions.clear();
    s.ZeroFillCount = 0;
}

namespace {

// Keeps the matrix in the run state's NormalMatrix and only the pattern here. solve, invert and Q
// all work in that one array, so each step replaces what the step before left.
class DenseNormalSystem final : public NormalSystem {
public:
    void begin(PlaneRun& run, int u) override
    {
        u_ = u;
        PlaneAdjustmentState& s = run.state;
        s_ = &s;
        // A triangle of order u + 1: 6 elements for u = 2. The arrays get one more because element
        // 0 is unused.
        s.NormalMatrixSize = (long long)(u + 1) * (u + 2) / 2;
        s.NormalMatrix.assign(s.NormalMatrixSize + 1, 0.0);
        pattern_.assign(s.NormalMatrixSize + 1, 0);
    }
    void addRow(PlaneRun& run, int k, double p) override
    {
        PlaneAdjustmentState& s = run.state;
        AddRowToNormals(s, u_, k, p);
        const int n = 2 * k + 1;
        // Marks the places by column number, not by value, so a coefficient that happens to be 0
        // still counts. Columns beyond u + 1 belong to no unknown and are skipped; columns 2 and 5
        // mark position 10 + 2 = 12.
        for (int a = 1; a <= n; ++a) {
            const long long ca = s.RowColumns[a];
            if (ca > u_ + 1)
                continue;
            for (int b = 1; b <= n; ++b) {
                const long long cb = s.RowColumns[b];
                if (cb <= u_ + 1 && cb >= ca)
                    pattern_[cb * (cb - 1) / 2 + ca] = 1;
            }
        }
    }
    void solve(PlaneRun& run) override { SolveNormals(run, u_, &pattern_); }
    double correction(int j) const override { return s_->NormalMatrix[PackedPosition(u_ + 1, j)]; }
    double pvv() const override { return s_->NormalMatrix[PackedPosition(u_ + 1, u_ + 1)]; }
    void invert(PlaneRun& run) override { InvertNormals(run, u_, &pattern_); }
    double Q(int i, int j) const override
    {
        if (isHeld(*s_, i) || isHeld(*s_, j))
            return 0;
        return s_->NormalMatrix[PackedPosition(i, j)];
    }
    bool symmetricQ() const override { return true; } // one packed element
    int unknowns() const override { return u_; }
    bool isSparse() const override { return false; }
    // Solves N x = z without the sign change of the corrections. It needs the reduced matrix, so
    // it must be called after solve and before invert. With reduced values 4, 2, 2 and z = (8, 6),
    // the forward step gives 6 - 2 / 4 * 8 = 2, and the backward step gives x2 = 2 / 2 = 1 and x1
    // = (8 - 2 * 1) / 4 = 1.5.
    std::vector<double> solveWith(std::vector<double> z) const override
    {
        // Column o of the reduced matrix holds the reduced row o: N = L D L^T
        // with L(i, o) = N(i, o) / N(o, o).
        const RealList& N = s_->NormalMatrix;
        auto at = [](long long i, long long j) { return i * (i - 1) / 2 + j; }; // i >= j
        z.resize(u_, 0.0);
        for (int h : s_->HeldUnknowns)
            if (h >= 1 && h <= u_)
                z[h - 1] = 0;
        for (int e = 1; e <= u_; ++e) {
            double sum = z[e - 1];
            for (int o = 1; o < e; ++o) {
                const double n = N[at(e, o)];
                if (n != 0 && z[o - 1] != 0)
                    sum -= n / N[at(o, o)] * z[o - 1];
            }
            z[e - 1] = sum;
        }
        // Divides by the pivot and applies the transposed factor in one pass; the undivided column
        // values make the single division at the end enough.
        for (int e = u_; e >= 1; --e) {
            double sum = z[e - 1];
            for (int i = e + 1; i <= u_; ++i) {
                const double n = N[at(i, e)];
                if (n != 0 && z[i - 1] != 0)
                    sum -= n * z[i - 1];
            }
            z[e - 1] = isHeld(*s_, e) ? 0.0 : sum / N[at(e, e)];
        }
        return z;
    }

private:
    int u_ = 0;
    PlaneAdjustmentState* s_ = nullptr;
    std::vector<char> pattern_;
};

// Collects the normal matrix as sums by column, the right side in b_ and the weighted sum of
// squares in pll_. solve leaves these sums untouched, so it can build the matrix anew each time an
// unknown is held. Indices here are 0-based, while HeldUnknowns and the interface count from 1.
class SparseNormalSystem final : public NormalSystem {
public:
    using Matrix = SparseNormalFactor::Matrix;

    void begin(PlaneRun& run, int u) override
    {
        // Another size invalidates the stored ordering; with the same size it is kept for the next
        // iteration.
        if (u != u_)
            analyzed_ = false;
        u_ = u;
        columns_.resize(size_t(u));
        for (auto& column : columns_)
            column.clear();
        b_.assign(u, 0.0);
        pll_ = 0;
        run.state.NormalMatrix.clear();
        run.state.NormalMatrixSize = (long long)(u + 1) * (u + 2) / 2;
    }
    void addRow(PlaneRun& run, int k, double p) override
    {
        const PlaneAdjustmentState& s = run.state;
        const RealList& row = s.EquationRow;
        // Room for two coordinates of at most three points, so k must not exceed 3.
        int cols[7];
        const int points = u_ / 2;
        for (int q = 1; q <= k; ++q) {
            const int P = s.RowPoints[q];
            // Points numbered above u / 2 have no unknowns and get -1. Point 3 gets indices 4 and
            // 5.
            const bool unknown = P >= 1 && P <= points;
            cols[2 * q - 2] = unknown ? 2 * P - 2 : -1;
            cols[2 * q - 1] = unknown ? 2 * P - 1 : -1;
        }
        const double l = row[2 * k + 1];
        // Before the loop, so an equation without any unknown point still adds to pvv.
        pll_ += p * l * l;
        for (int a = 0; a < 2 * k; ++a) {
            const int ca = cols[a];
            if (ca < 0)
                continue;
            b_[ca] += p * row[a + 1] * l;
            for (int bb = 0; bb < 2 * k; ++bb) {
                const int cb = cols[bb];
                // The double loop meets each pair in both orders; this test keeps the one in the
                // lower triangle, so an off-diagonal term is added once.
                if (cb >= ca)
                    accumulate(cb, ca, p * row[a + 1] * row[bb + 1]);
            }
        }
    }
    void solve(PlaneRun& run) override
    {
        PlaneAdjustmentState& s = run.state;
        // Each pass builds and factors the whole matrix with the current held list, and a No to
        // the question adds one unknown and starts again.
        for (;;) {
            std::vector<char> held(u_, 0);
            for (int h : s.HeldUnknowns)
                if (h >= 1 && h <= u_)
                    held[h - 1] = 1;
            // The lower triangle from the sums, a held unknown's row and
            // column replaced by 1 on the diagonal.
            Matrix A(u_, u_);
            {
                // The exact number of elements per column, so that the inserts below do not have
                // to move storage.
                std::vector<int> counts(size_t(u_), 0);
                for (int j = 0; j < u_; ++j) {
                    if (held[j]) {
                        counts[j] = 1;
                        continue;
                    }
                    for (const auto& [i, v] : columns_[j])
                        counts[j] += held[i] ? 0 : 1;
                }
                A.reserve(counts);
                for (int j = 0; j < u_; ++j) {
                    if (held[j]) {
                        A.insert(j, j) = 1.0;
                        continue;
                    }
                    std::vector<std::pair<int, double>>& column = columns_[j];
                    // Sorted by row, each insert goes to the end of its column. accumulate keeps
                    // one entry per row, so no element is inserted twice.
                    std::sort(column.begin(), column.end(),
                              [](const auto& x, const auto& y) { return x.first < y.first; });
                    for (const auto& [i, v] : column)
                        if (!held[i])
                            A.insert(i, j) = v;
                }
            }
            A.makeCompressed();
            Eigen::VectorXd diagonal = A.diagonal();
            run.StopTest();
            // The pattern is the same in every iteration: order it once.
            if (!analyzed_ || analyzedHeld_ != s.HeldUnknowns.size() || analyzedNonZeros_ != A.nonZeros()) {
                factor_.setPairedUnknowns(true); // dx, dy of each point
                factor_.analyzePattern(A);
                analyzed_ = true;
                analyzedHeld_ = s.HeldUnknowns.size();
                analyzedNonZeros_ = A.nonZeros();
            }
            factor_.factorize(A);
            run.StopTest();
            const int singular = factor_.firstSingular(diagonal);
            if (singular < 0) {
                Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(b_.data(), u_);
                for (int j = 0; j < u_; ++j)
                    if (held[j])
                        b[j] = 0;
                // Same sign rule as SolveNormals. With N = 4, b = 8 and pll = 20, x is -2 and pvv
                // is 20 + 8 * (-2) = 4.
                x_ = -factor_.solve(b);
                pvv_ = pll_ + b.dot(x_);
                // The held unknowns this factor was built with, kept for solveWith.
                heldNow_.clear();
                for (int h : s.HeldUnknowns)
                    if (h >= 1 && h <= u_)
                        heldNow_.push_back(h);
                return;
            }
            if (AskSingularSolve(run)) {
                ResetPlaneAdjustment(run.data, s);
                run.StopBS();
            }
            // The factor counts from 0, HeldUnknowns from 1.
            s.HeldUnknowns.push_back(singular + 1);
        }
    }
    double correction(int j) const override { return x_[j - 1]; }
    double pvv() const override { return pvv_; }
    void invert(PlaneRun& run) override
    {
        const int g = u_ / 100;
        int c = 0;
        factor_.invert([&](int j) {
            run.StopTest(QStringLiteral("Cảnh báo: Dừng tính toán bình sai"));
            if (g > 0 && (j + 1) % g == 0) {
                ++c;
                run.host.showProgress(QStringLiteral("Đang nghịch đảo ma trận "), c, 100);
            }
        });
        // Q reads these flags, so invert must have run before Q is called.
        held_.assign(u_, 0);
        for (int h : run.state.HeldUnknowns)
            if (h >= 1 && h <= u_)
                held_[h - 1] = 1;
    }
    double Q(int i, int j) const override
    {
        if (held_[i - 1] || held_[j - 1])
            return 0;
        return factor_.Q(i - 1, j - 1);
    }
    bool symmetricQ() const override { return true; } // one stored element
    int unknowns() const override { return u_; }
    bool isSparse() const override { return true; }
    // Solves with the factor's own sign, not the corrections' minus. A short right side is filled
    // up with zeros, and held unknowns are zeroed both in it and in the result.
    std::vector<double> solveWith(std::vector<double> rhs) const override
    {
        rhs.resize(u_, 0.0);
        for (int h : heldNow_)
            rhs[h - 1] = 0;
        Eigen::VectorXd y = factor_.solve(Eigen::Map<const Eigen::VectorXd>(rhs.data(), u_));
        for (int h : heldNow_)
            y[h - 1] = 0;
        return std::vector<double>(y.data(), y.data() + u_);
    }

private:
    // Adds v to element (i, j) of the lower triangle: each element the sum of
    // its terms in the order they came, as a list of terms summed by
    // element would give it, without keeping the terms.
    void accumulate(int i, int j, double v)
    {
        std::vector<std::pair<int, double>>& column = columns_[j];
        // Searched from the newest entry back; a new row is appended unsorted, and solve sorts the
        // column later.
        for (auto it = column.rbegin(); it != column.rend(); ++it)
            if (it->first == i) {
                it->second += v;
                return;
            }
        column.emplace_back(i, v);
    }

    int u_ = 0;
    std::vector<std::vector<std::pair<int, double>>> columns_; // the lower triangle's sums, by column
    std::vector<double> b_;
    double pll_ = 0;
    SparseNormalFactor factor_;
    Eigen::VectorXd x_;
    double pvv_ = 0;
    std::vector<char> held_;
    std::vector<int> heldNow_;
    bool analyzed_ = false;
    size_t analyzedHeld_ = 0;
    Eigen::Index analyzedNonZeros_ = 0;
};

} // namespace

std::unique_ptr<NormalSystem> MakeDenseNormalSystem() { return std::make_unique<DenseNormalSystem>(); }
std::unique_ptr<NormalSystem> MakeSparseNormalSystem() { return std::make_unique<SparseNormalSystem>(); }

// Auto takes the dense system up to and including kSparseThreshold unknowns and the sparse one
// above it; an explicit choice ignores u.
std::unique_ptr<NormalSystem> MakeNormalSystem(SolverChoice choice, int u)
{
    if (choice == SolverChoice::Dense || (choice == SolverChoice::Auto && u <= kSparseThreshold))
        return MakeDenseNormalSystem();
    return MakeSparseNormalSystem();
}

} // namespace plane_engine
