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
    for (int j = n_ - 1; j >= 0; --j) {
        if (beforeColumn)
            beforeColumn(j);
        const int p0 = outer[j], p1 = outer[j + 1];
        const int m = p1 - p0;
        const int* rows = inner + p0;
        const double* lj = lv + p0;
        acc.assign(m, 0.0);
        double* a = acc.data();
        for (int q = 0; q < m; ++q) {
            const int k = rows[q];
            const double lq = lj[q];
            double aq = a[q] - zd_[k] * lq;
            // Z(r_p, k) for the rows r_p > k of this column, from column k.
            const int* kRows = inner + outer[k];
            const double* kZ = zv + outer[k];
            const int kCount = outer[k + 1] - outer[k];
            int t = 0;
            for (int p = q + 1; p < m && t < kCount; ++p) {
                const int r = rows[p];
                while (t < kCount && kRows[t] < r)
                    ++t;
                if (t < kCount && kRows[t] == r) {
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
