#include "network/plane_engine/sparse_normal_factor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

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

namespace {

// The columns of the factor in the order the inversion forms them: a column
// needs the columns of its rows, which are all its ancestors in the
// elimination tree. `top` is formed first, then `first` on the calling
// thread beside `second` on another; each list runs from the last column down,
// so within a list every ancestor comes before its descendants.
struct InversionPlan {
    std::vector<int> top, first, second;
};

InversionPlan planInversion(int n, const int* outer, const int* inner)
{
    std::vector<int> parent(size_t(n), -1);
    std::vector<double> weight(size_t(n), 0.0);
    for (int j = 0; j < n; ++j) {
        const int m = outer[j + 1] - outer[j];
        if (m > 0)
            parent[j] = inner[outer[j]];
        weight[j] += double(m) * double(m + 1) + 1.0;
        if (parent[j] >= 0)
            weight[parent[j]] += weight[j];
    }
    std::vector<int> childStart(size_t(n) + 1, 0);
    std::vector<int> children(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        if (parent[j] >= 0)
            ++childStart[parent[j] + 1];
    for (int j = 0; j < n; ++j)
        childStart[j + 1] += childStart[j];
    {
        std::vector<int> fill(childStart.begin(), childStart.end() - 1);
        for (int j = 0; j < n; ++j)
            if (parent[j] >= 0)
                children[fill[parent[j]]++] = j;
    }
    // Subtrees not yet split: a root is moved to the top and its children
    // take its place until the subtrees part into two halves of about the
    // same work.
    std::vector<int> open;
    for (int j = 0; j < n; ++j)
        if (parent[j] < 0)
            open.push_back(j);
    std::vector<char> side(size_t(n), 0); // 0 top, 1 first, 2 second
    std::vector<int> topColumns;
    // (A tree of very many small subtrees parts well as it stands.)
    for (int step = 0; step < n && open.size() <= 1024; ++step) {
        std::sort(open.begin(), open.end(), [&](int a, int b) { return weight[a] > weight[b] || (weight[a] == weight[b] && a > b); });
        double a = 0, b = 0;
        for (int r : open)
            (a <= b ? a : b) += weight[r];
        if (open.empty() || std::min(a, b) >= 0.48 * (a + b))
            break;
        const int r = open.front();
        if (childStart[r + 1] == childStart[r])
            break; // a leaf: nothing to split further
        open.erase(open.begin());
        topColumns.push_back(r);
        open.insert(open.end(), children.begin() + childStart[r], children.begin() + childStart[r + 1]);
    }
    double a = 0, b = 0;
    for (int r : open) {
        const bool toFirst = a <= b;
        (toFirst ? a : b) += weight[r];
        side[r] = toFirst ? 1 : 2;
    }
    InversionPlan plan;
    std::vector<char> isTop(size_t(n), 0);
    for (int r : topColumns)
        isTop[r] = 1;
    for (int j = n - 1; j >= 0; --j) {
        if (isTop[j]) {
            plan.top.push_back(j);
            continue;
        }
        if (side[j] == 0 && parent[j] >= 0)
            side[j] = side[parent[j]];
        (side[j] == 2 ? plan.second : plan.first).push_back(j);
    }
    return plan;
}

} // namespace

void SparseNormalFactor::invert(const std::function<void(int j)>& beforeColumn, int threads)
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
    double* zv = zv_.data();
    double* zd = zd_.data();

    // What one thread needs to form a column: position[r], the place of row r
    // in the column being formed (-1 when the column has no such row), and
    // the sums of the column.
    struct Work {
        std::vector<int> position;
        std::vector<double> acc;
    };
    const auto formColumn = [&](int j, Work& w) {
        const int p0 = outer[j], p1 = outer[j + 1];
        const int m = p1 - p0;
        const int* rows = inner + p0;
        const double* lj = lv + p0;
        w.acc.assign(m, 0.0);
        double* a = w.acc.data();
        int* position = w.position.data();
        for (int p = 0; p < m; ++p)
            position[rows[p]] = p;
        for (int q = 0; q < m; ++q) {
            const int k = rows[q];
            const double lq = lj[q];
            double aq = a[q] - zd[k] * lq;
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
        zd[j] = diag;
        for (int p = 0; p < m; ++p)
            position[rows[p]] = -1;
    };

    if (threads <= 0)
        threads = (n_ >= kThreadedInversion && std::thread::hardware_concurrency() > 1) ? 2 : 1;
    Work own{std::vector<int>(size_t(n_), -1), {}};
    if (threads < 2) {
        for (int j = n_ - 1; j >= 0; --j) {
            if (beforeColumn)
                beforeColumn(j);
            formColumn(j, own);
        }
        return;
    }

    // Every column is formed from the same sums in the same order on either
    // thread, so the elements are those of the inversion on one thread.
    const InversionPlan plan = planInversion(n_, outer, inner);
    std::atomic<int> secondDone{0};
    std::atomic<bool> stop{false};
    int reported = 0; // calls of beforeColumn so far, for n-1 down to 0
    const auto report = [&](int formed) {
        if (!beforeColumn)
            return;
        while (reported < formed)
            beforeColumn(n_ - 1 - reported++);
    };
    for (int j : plan.top) {
        report(reported + 1);
        formColumn(j, own);
    }
    std::thread worker;
    struct Join {
        std::thread& t;
        std::atomic<bool>& stop;
        ~Join()
        {
            stop = true;
            if (t.joinable())
                t.join();
        }
    } join{worker, stop};
    worker = std::thread([&] {
        Work w{std::vector<int>(size_t(n_), -1), {}};
        for (int j : plan.second) {
            if (stop.load(std::memory_order_relaxed))
                return;
            formColumn(j, w);
            secondDone.fetch_add(1, std::memory_order_relaxed);
        }
    });
    int firstDone = 0;
    const int topCount = int(plan.top.size());
    for (int j : plan.first) {
        report(topCount + firstDone + secondDone.load(std::memory_order_relaxed) + 1);
        formColumn(j, own);
        ++firstDone;
    }
    while (secondDone.load() < int(plan.second.size())) {
        report(std::min(n_, topCount + firstDone + secondDone.load() + 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    report(n_);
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
