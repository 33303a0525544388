#include "network/plane_engine/sparse_normal_factor.h"

#include <algorithm>
#include <cmath>

namespace plane_engine {

bool SingularPivot(double pivot, double diagonal)
{
    return !(diagonal > 0) || !(pivot > kSingularPivot * diagonal) || !std::isfinite(pivot);
}

void SparseNormalFactor::analyzePattern(const Matrix& A)
{
    solver_.analyzePattern(A);
    n_ = int(A.rows());
    orderedNonZeros_ = A.nonZeros();
}

void SparseNormalFactor::factorizeOrdered(const Matrix& A)
{
    if (int(A.rows()) != n_ || A.nonZeros() != orderedNonZeros_)
        analyzePattern(A);
    factorize(A);
}

void SparseNormalFactor::factorize(const Matrix& A)
{
    n_ = int(A.rows());
    solver_.factorize(A);
    const auto& perm = solver_.permutationP().indices();
    perm_.assign(perm.data(), perm.data() + n_);
}

int SparseNormalFactor::firstSingular(const Eigen::VectorXd& diagonal) const
{
    const Eigen::VectorXd& D = solver_.vectorD();
    std::vector<int> inverse(n_);
    for (int i = 0; i < n_; ++i)
        inverse[perm_[i]] = i;
    for (int k = 0; k < n_; ++k)
        if (SingularPivot(D[k], diagonal[inverse[k]]))
            return inverse[k];
    return -1;
}

void SparseNormalFactor::clear()
{
    n_ = 0;
    orderedNonZeros_ = -1;
    perm_.clear();
    zv_.clear();
    zd_.clear();
    outer_.clear();
    inner_.clear();
}

Eigen::VectorXd SparseNormalFactor::solve(const Eigen::VectorXd& b) const { return solver_.solve(b); }

void SparseNormalFactor::invert(const std::function<void(int j)>& beforeColumn)
{
    const Matrix& L = solver_.matrixL().nestedExpression();
    const Eigen::VectorXd& D = solver_.vectorD();
    const int* outer = L.outerIndexPtr();
    const int* inner = L.innerIndexPtr();
    const double* lv = L.valuePtr();
    zv_.assign(L.nonZeros(), 0.0);
    zd_.assign(n_, 0.0);
    outer_.assign(outer, outer + n_ + 1);
    inner_.assign(inner, inner + L.nonZeros());
    std::vector<double> acc;
    double* zv = zv_.data();
    // position[r]: the place of row r in the column being formed, -1 when
    // the column has no such row.
    std::vector<int> position(size_t(n_), -1);
    for (int j = n_ - 1; j >= 0; --j) {
        if (beforeColumn)
            beforeColumn(j);
        const int p0 = outer[j], p1 = outer[j + 1];
        const int m = p1 - p0;
        const int* rows = inner + p0;
        const double* lj = lv + p0;
        acc.assign(m, 0.0);
        double* a = acc.data();
        for (int p = 0; p < m; ++p)
            position[rows[p]] = p;
        for (int q = 0; q < m; ++q) {
            const int k = rows[q];
            const double lq = lj[q];
            double aq = a[q] - zd_[k] * lq;
            // Z(r_p, k) for the rows r_p > k of this column, from column k.
            const int* kRows = inner + outer[k];
            const double* kZ = zv + outer[k];
            const int kCount = outer[k + 1] - outer[k];
            const int rest = m - q - 1;
            if (kCount == rest && std::equal(kRows, kRows + kCount, rows + q + 1)) {
                // Column k holds exactly the rows below r_q here (the common
                // case inside a run of columns with one pattern).
                const double* ljRest = lj + q + 1;
                double* aRest = a + q + 1;
                for (int p = 0; p < rest; ++p) {
                    const double z = kZ[p];
                    aRest[p] -= z * lq;
                    aq -= z * ljRest[p];
                }
                a[q] = aq;
                continue;
            }
            // The rows of column k that this column holds too, in order:
            // all lie below r_q, and none lies past this column's last row.
            const int lastRow = rows[m - 1];
            for (int t = 0; t < kCount && kRows[t] <= lastRow; ++t) {
                const int p = position[kRows[t]];
                if (p >= 0) {
                    const double z = kZ[t];
                    a[p] -= z * lq;
                    aq -= z * lj[p];
                }
            }
            a[q] = aq;
        }
        double diag = 1.0 / D[j];
        for (int p = 0; p < m; ++p) {
            zv[p0 + p] = a[p];
            diag -= lj[p] * a[p];
        }
        zd_[j] = diag;
        for (int p = 0; p < m; ++p)
            position[rows[p]] = -1;
    }
}

double SparseNormalFactor::Q(int i, int j) const
{
    const int pi = perm_[i], pj = perm_[j];
    if (pi == pj)
        return zd_[pi];
    const int col = std::min(pi, pj), row = std::max(pi, pj);
    const int* first = inner_.data() + outer_[col];
    const int* last = inner_.data() + outer_[col + 1];
    const int* hit = std::lower_bound(first, last, row);
    if (hit == last || *hit != row)
        return 0;
    return zv_[hit - inner_.data()];
}

} // namespace plane_engine
