#include "network/plane_engine/sparse_normal_factor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include <QThread>

#include <cholmod.h>
#include <dlfcn.h>

namespace plane_engine {

namespace detail {
void denseKernelsLinked(); // dense_kernels.cpp
}

// CHOLMOD's workspace and the symbolic supernodal factor of the pattern last
// ordered.
struct SparseNormalFactor::Supernodal {
    cholmod_common c;
    cholmod_factor* L = nullptr;
    Supernodal()
    {
        detail::denseKernelsLinked();
        cholmod_start(&c);
        c.print = 0;
        c.error_handler = nullptr;
        c.supernodal = CHOLMOD_SUPERNODAL;
        c.final_super = true;
        c.final_ll = true;
        c.nmethods = 1;
        c.method[0].ordering = CHOLMOD_METIS;
        c.postorder = true;
    }
    ~Supernodal()
    {
        freeFactor();
        cholmod_finish(&c);
    }
    void freeFactor()
    {
        if (L)
            cholmod_free_factor(&L, &c);
        L = nullptr;
    }
    // A view of A's lower triangle (compressed, rows ascending).
    static cholmod_sparse view(const Matrix& A)
    {
        cholmod_sparse s{};
        s.nrow = size_t(A.rows());
        s.ncol = size_t(A.cols());
        s.nzmax = size_t(A.nonZeros());
        s.p = const_cast<int*>(A.outerIndexPtr());
        s.i = const_cast<int*>(A.innerIndexPtr());
        s.x = const_cast<double*>(A.valuePtr());
        s.stype = -1;
        s.itype = CHOLMOD_INT;
        s.xtype = CHOLMOD_REAL;
        s.dtype = CHOLMOD_DOUBLE;
        s.sorted = 1;
        s.packed = 1;
        return s;
    }
};

namespace {

// CHOLMOD clears and fills each supernode in loops it shares among a team of
// OpenMP threads (four, fixed when the library was built), a parallel region
// and its barrier for every big supernode, thousands in a big network; the
// dense products in between run on the calling thread. On a loaded machine
// a member of the team that lost its core held every barrier up, and a
// factorization of 0.3 s took up to 4 s. Those loops are a small part of the
// work: while CHOLMOD factors, the calling thread runs them alone (no region
// becomes active), the numbers the same. The OpenMP run-time comes with
// CHOLMOD; where it is not there, nothing is changed.
class SerialRegions {
public:
    SerialRegions()
    {
        static const Api api = find();
        if (!api.get || !api.set)
            return;
        set_ = api.set;
        saved_ = api.get();
        set_(0);
    }
    ~SerialRegions()
    {
        if (set_)
            set_(saved_);
    }
    SerialRegions(const SerialRegions&) = delete;
    SerialRegions& operator=(const SerialRegions&) = delete;

private:
    struct Api {
        int (*get)() = nullptr;
        void (*set)(int) = nullptr;
    };
    static Api find()
    {
        Api api;
        api.get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_active_levels"));
        api.set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
        return api;
    }
    void (*set_)(int) = nullptr;
    int saved_ = 0;
};

// The nested-dissection ordering of A's unknowns by that of its points'
// graph (unknowns 2k and 2k+1 are point k), each point's two unknowns kept
// together; empty when METIS gives none.
std::vector<int> pairedOrdering(const SparseNormalFactor::Matrix& A, cholmod_common& c)
{
    const int n = int(A.rows()), m = n / 2;
    std::vector<std::vector<int>> rows(static_cast<size_t>(m));
    for (int j = 0; j < n; ++j)
        for (SparseNormalFactor::Matrix::InnerIterator it(A, j); it; ++it)
            if (it.row() >= j)
                rows[size_t(j / 2)].push_back(int(it.row()) / 2);
    size_t entries = 0;
    for (std::vector<int>& r : rows) {
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        entries += r.size();
    }
    cholmod_sparse* points = cholmod_allocate_sparse(size_t(m), size_t(m), entries, true, true, -1, CHOLMOD_PATTERN, &c);
    if (!points)
        return {};
    int* p = static_cast<int*>(points->p);
    int* i = static_cast<int*>(points->i);
    p[0] = 0;
    for (int k = 0; k < m; ++k) {
        std::copy(rows[size_t(k)].begin(), rows[size_t(k)].end(), i + p[k]);
        p[k + 1] = p[k] + int(rows[size_t(k)].size());
    }
    rows = {};
    std::vector<int> order(static_cast<size_t>(m));
    const bool ordered = cholmod_metis(points, nullptr, 0, false, order.data(), &c);
    cholmod_free_sparse(&points, &c);
    if (!ordered)
        return {};
    std::vector<int> perm(static_cast<size_t>(n));
    for (int k = 0; k < m; ++k) {
        perm[size_t(2 * k)] = 2 * order[size_t(k)];
        perm[size_t(2 * k + 1)] = 2 * order[size_t(k)] + 1;
    }
    return perm;
}

} // namespace

SparseNormalFactor::SparseNormalFactor() = default;
SparseNormalFactor::~SparseNormalFactor() = default;

bool SingularPivot(double pivot, double diagonal)
{
    return !(diagonal > 0) || !(pivot > kSingularPivot * diagonal) || !std::isfinite(pivot);
}

void SparseNormalFactor::analyzePattern(const Matrix& A)
{
    n_ = int(A.rows());
    orderedNonZeros_ = A.nonZeros();
    solverOrdered_ = false;
    useSupernodal_ = n_ >= supernodalFrom_;
    if (super_)
        super_->freeFactor();
    if (!useSupernodal_) {
        solver_.analyzePattern(A);
        solverOrdered_ = true;
        return;
    }
    if (!super_)
        super_ = std::make_unique<Supernodal>();
    cholmod_sparse a = Supernodal::view(A);
    cholmod_common& c = super_->c;
    if (pairedUnknowns_ && n_ % 2 == 0) {
        std::vector<int> perm = pairedOrdering(A, c);
        if (!perm.empty()) {
            const int ordering = c.method[0].ordering;
            c.method[0].ordering = CHOLMOD_GIVEN;
            super_->L = cholmod_analyze_p(&a, perm.data(), nullptr, 0, &c);
            c.method[0].ordering = ordering;
            if (super_->L)
                return;
        }
    }
    super_->L = cholmod_analyze(&a, &c);
}

void SparseNormalFactor::factorizeSimplicial(const Matrix& A)
{
    if (!solverOrdered_) {
        solver_.analyzePattern(A);
        solverOrdered_ = true;
    }
    solver_.factorize(A);
    const auto& perm = solver_.permutationP().indices();
    perm_.assign(perm.data(), perm.data() + n_);
    supernodal_ = false;
    d_.clear();
    columnSuper_.clear();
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
    cholmod_factor* L = super_ ? super_->L : nullptr;
    if (!useSupernodal_ || !L || !L->is_super || int(L->n) != n_) {
        factorizeSimplicial(A);
        return;
    }
    cholmod_sparse a = Supernodal::view(A);
    cholmod_common& c = super_->c;
    bool factored;
    {
        SerialRegions serial;
        factored = cholmod_factorize(&a, L, &c) && c.status == CHOLMOD_OK && L->minor >= L->n;
    }
    if (!factored) {
        // Not positive definite: the simplicial factor names the unknown.
        factorizeSimplicial(A);
        return;
    }
    // L L^T taken as L D L^T in place: each column below its diagonal
    // element divided by it, its square the pivot. The factor keeps its
    // supernodes (a dense block of rows by columns each), which the solution
    // and the inverse read as they lie.
    const int* Lpi = static_cast<const int*>(L->pi);
    const int* Lpx = static_cast<const int*>(L->px);
    const int* Lsuper = static_cast<const int*>(L->super);
    double* Lx = static_cast<double*>(L->x);
    const int* P = static_cast<const int*>(L->Perm);
    d_.assign(size_t(n_), 0.0);
    columnSuper_.assign(size_t(n_), 0);
    for (size_t sn = 0; sn < L->nsuper; ++sn) {
        const int k1 = Lsuper[sn], k2 = Lsuper[sn + 1];
        const int nsrow = Lpi[sn + 1] - Lpi[sn];
        double* x = Lx + Lpx[sn];
        for (int jj = 0; jj < k2 - k1; ++jj) {
            const int j = k1 + jj;
            double* col = x + size_t(jj) * size_t(nsrow);
            const double ljj = col[jj];
            d_[j] = ljj * ljj;
            columnSuper_[j] = int(sn);
            for (int r = jj + 1; r < nsrow; ++r)
                col[r] = col[r] / ljj;
        }
    }
    perm_.assign(size_t(n_), 0);
    for (int k = 0; k < n_; ++k)
        perm_[P[k]] = k;
    blockState_ = 0;
    supernodal_ = true;
    // A pivot singular against its diagonal element: the simplicial factor
    // names the unknown as before.
    const double* diagonalOf = A.valuePtr();
    for (int j = 0; j < n_; ++j) {
        // A's diagonal element of column j is the first of its lower column.
        const int first = A.outerIndexPtr()[j];
        const double aii = first < A.outerIndexPtr()[j + 1] && A.innerIndexPtr()[first] == j ? diagonalOf[first] : 0.0;
        if (SingularPivot(d_[perm_[j]], aii)) {
            factorizeSimplicial(A);
            return;
        }
    }
}

int SparseNormalFactor::firstSingular(const Eigen::VectorXd& diagonal) const
{
    if (supernodal_)
        return -1; // every pivot was found sound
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
    solverOrdered_ = false;
    supernodal_ = false;
    blockState_ = 0;
    if (super_)
        super_->freeFactor();
    d_.clear();
    columnSuper_.clear();
    zv_.clear();
    zd_.clear();
    zOuter_ = zInner_ = nullptr;
}

Eigen::VectorXd SparseNormalFactor::solve(const Eigen::VectorXd& b) const
{
    if (!supernodal_)
        return solver_.solve(b);
    if (blockState_ != 0)
        throw std::logic_error("the supernodal factor was inverted in its place: factor again");
    std::vector<double> y(static_cast<size_t>(n_));
    for (int i = 0; i < n_; ++i)
        y[perm_[i]] = b[i];
    // Column by column, each column's rows in ascending order: the sums are
    // those of the factor stored by columns.
    const Blocks f = blocks();
    for (int sn = 0; sn < f.count; ++sn) {
        const int k1 = f.first[sn], ns = f.first[sn + 1] - k1;
        const int nsrow = f.rowStart[sn + 1] - f.rowStart[sn];
        const int* rows = f.rows + f.rowStart[sn];
        const double* x = f.values + f.valueStart[sn];
        for (int jj = 0; jj < ns; ++jj) {
            const double* col = x + size_t(jj) * size_t(nsrow);
            const double yj = y[k1 + jj];
            for (int r = jj + 1; r < nsrow; ++r)
                y[rows[r]] -= col[r] * yj;
        }
    }
    for (int j = 0; j < n_; ++j)
        y[j] /= d_[j];
    for (int sn = f.count - 1; sn >= 0; --sn) {
        const int k1 = f.first[sn], ns = f.first[sn + 1] - k1;
        const int nsrow = f.rowStart[sn + 1] - f.rowStart[sn];
        const int* rows = f.rows + f.rowStart[sn];
        const double* x = f.values + f.valueStart[sn];
        for (int jj = ns - 1; jj >= 0; --jj) {
            const double* col = x + size_t(jj) * size_t(nsrow);
            double yj = y[k1 + jj];
            for (int r = jj + 1; r < nsrow; ++r)
                yj -= col[r] * y[rows[r]];
            y[k1 + jj] = yj;
        }
    }
    Eigen::VectorXd x(n_);
    for (int i = 0; i < n_; ++i)
        x[i] = y[perm_[i]];
    return x;
}

namespace {

// The nodes of the elimination tree (the columns of the factor, or its
// supernodes) cut into runs for the threads of the inversion. A node needs
// the nodes of its rows, which are all its ancestors in the tree: a run
// holds the top of a subtree or a whole subtree, from its last node down
// (every ancestor before its descendants), and is begun when the run above
// it (`after`) is done. The top of the tree comes first; below it the
// subtrees part into two groups of about the same work for two halves of
// the threads, and each group parts again the same way.
struct InversionPlan {
    struct Run {
        std::vector<int> columns; // the nodes
        int after = -1; // the run that must be done first; -1: none
    };
    std::vector<Run> runs;
    std::vector<std::vector<int>> byThread; // the runs of each thread, in order
};

// parent[j] > j, or -1 for a root; weight[j]: the work of node j alone.
InversionPlan planInversion(const std::vector<int>& parent, std::vector<double> weight, int threads)
{
    const int n = int(parent.size());
    for (int j = 0; j < n; ++j)
        if (parent[j] >= 0)
            weight[parent[j]] += weight[j];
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

    InversionPlan plan;
    plan.byThread.resize(size_t(threads));
    std::vector<int> runOf(size_t(n), -1); // set for top columns and the roots of whole subtrees
    const auto newRun = [&](int after, int thread) {
        plan.runs.push_back({{}, after});
        plan.byThread[size_t(thread)].push_back(int(plan.runs.size()) - 1);
        return int(plan.runs.size()) - 1;
    };
    // The subtrees of `open` for the threads first .. first+count-1, after
    // run `after`.
    const auto part = [&](auto& self, std::vector<int> open, int count, int first, int after) -> void {
        if (open.empty())
            return;
        if (count < 2) {
            const int run = newRun(after, first);
            for (int r : open)
                runOf[r] = run;
            return;
        }
        // The two groups take shares of the work by their threads: a root is
        // moved to the top and its children take its place until the
        // subtrees part into groups within 4 % of their shares.
        const int countA = count / 2;
        const double shareA = double(countA) / count, shareB = 1.0 - shareA;
        const auto byWeight = [&](int a, int b) { return weight[a] > weight[b] || (weight[a] == weight[b] && a > b); };
        std::vector<char> inA;
        const auto split = [&] {
            std::sort(open.begin(), open.end(), byWeight);
            inA.assign(open.size(), 0);
            double a = 0, b = 0, total = 0;
            for (size_t k = 0; k < open.size(); ++k) {
                const bool toA = a / shareA <= b / shareB;
                (toA ? a : b) += weight[open[k]];
                inA[k] = toA;
                total += weight[open[k]];
            }
            return std::min(a / shareA, b / shareB) >= 0.96 * total;
        };
        std::vector<int> top;
        // (A tree of very many small subtrees parts well as it stands.)
        for (int step = 0; step < n && open.size() <= 1024; ++step) {
            if (split())
                break;
            const int r = open.front();
            if (childStart[r + 1] == childStart[r])
                break; // a leaf: nothing to split further
            open.erase(open.begin());
            top.push_back(r);
            open.insert(open.end(), children.begin() + childStart[r], children.begin() + childStart[r + 1]);
        }
        split();
        int below = after;
        if (!top.empty()) {
            below = newRun(after, first);
            for (int r : top)
                runOf[r] = below;
        }
        std::vector<int> a, b;
        for (size_t k = 0; k < open.size(); ++k)
            (inA[k] ? a : b).push_back(open[k]);
        self(self, std::move(a), countA, first, below);
        self(self, std::move(b), count - countA, first + countA, below);
    };
    std::vector<int> roots;
    for (int j = 0; j < n; ++j)
        if (parent[j] < 0)
            roots.push_back(j);
    part(part, std::move(roots), threads, 0, -1);
    // Every other column belongs to the run of its parent; going down from
    // the last column puts each run's columns in their order.
    for (int j = n - 1; j >= 0; --j) {
        if (runOf[j] < 0)
            runOf[j] = runOf[parent[j]];
        plan.runs[size_t(runOf[j])].columns.push_back(j);
    }
    return plan;
}

// Forms the nodes of `plan` on its threads, each node by form(node, thread)
// (thread 0 is the calling one), and calls beforeColumn on the calling
// thread for the columns n-1 down to 0 as they are formed (columnsOf(node):
// the columns a node forms). A throw of beforeColumn ends the inversion.
template <class Form, class Columns>
void formByPlan(const InversionPlan& plan, int n, Form&& form, Columns&& columnsOf,
                const std::function<void(int j)>& beforeColumn)
{
    const int threads = int(plan.byThread.size());
    std::vector<std::atomic<bool>> done(plan.runs.size());
    for (auto& flag : done)
        flag.store(false);
    std::atomic<int> formed{0};
    std::atomic<bool> stop{false};
    // Waits until run `r` is done; false when the inversion is stopped.
    const auto waitFor = [&](int r) {
        if (r < 0)
            return true;
        done[size_t(r)].wait(false);
        return !stop.load();
    };
    const auto finished = [&](int r) {
        done[size_t(r)].store(true);
        done[size_t(r)].notify_all();
    };
    std::vector<std::thread> workers;
    struct Join {
        std::vector<std::thread>& workers;
        std::atomic<bool>& stop;
        std::vector<std::atomic<bool>>& done;
        ~Join()
        {
            // A run that will not be done any more wakes its waiters.
            if (!stop.exchange(true))
                for (auto& flag : done) {
                    flag.store(true);
                    flag.notify_all();
                }
            for (std::thread& t : workers)
                if (t.joinable())
                    t.join();
        }
    } join{workers, stop, done};
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int r : plan.byThread[size_t(t)]) {
                if (!waitFor(plan.runs[size_t(r)].after))
                    return;
                for (int node : plan.runs[size_t(r)].columns) {
                    if (stop.load(std::memory_order_relaxed))
                        return;
                    form(node, t);
                    formed.fetch_add(columnsOf(node), std::memory_order_relaxed);
                }
                finished(r);
            }
        });
    int reported = 0; // calls of beforeColumn so far, for n-1 down to 0
    const auto report = [&](int upTo) {
        if (!beforeColumn)
            return;
        while (reported < upTo)
            beforeColumn(n - 1 - reported++);
    };
    for (int r : plan.byThread[0]) {
        // The runs of the calling thread wait on its own earlier runs only.
        for (int node : plan.runs[size_t(r)].columns) {
            report(std::min(n, formed.load(std::memory_order_relaxed) + columnsOf(node)));
            form(node, 0);
            formed.fetch_add(columnsOf(node), std::memory_order_relaxed);
        }
        finished(r);
    }
    while (formed.load() < n) {
        report(std::min(n, formed.load() + 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true; // every run is done: nothing waits
    for (std::thread& t : workers)
        t.join();
    report(n);
}

} // namespace

int SparseNormalFactor::inversionThreads(int columns)
{
    if (columns < kThreadedInversion)
        return 1;
    return std::clamp(QThread::idealThreadCount(), 1, kInversionThreads);
}

SparseNormalFactor::Blocks SparseNormalFactor::blocks() const
{
    const cholmod_factor* L = super_->L;
    return {int(L->nsuper),
            static_cast<const int*>(L->super),
            static_cast<const int*>(L->pi),
            static_cast<const int*>(L->s),
            static_cast<const int*>(L->px),
            static_cast<double*>(L->x)};
}

void SparseNormalFactor::invert(const std::function<void(int j)>& beforeColumn, int threads)
{
    if (threads <= 0)
        threads = inversionThreads(n_);
    threads = std::clamp(threads, 1, std::max(1, n_));
    if (!supernodal_) {
        invertColumns(beforeColumn, threads);
        return;
    }
    if (blockState_ != 0)
        throw std::logic_error("the supernodal factor was inverted in its place: factor again");
    blockState_ = 1;
    invertSupernodal(beforeColumn, threads);
    blockState_ = 2;
}

void SparseNormalFactor::invertColumns(const std::function<void(int j)>& beforeColumn, int threads)
{
    const Matrix& L = solver_.matrixL().nestedExpression();
    const int* outer = L.outerIndexPtr();
    const int* inner = L.innerIndexPtr();
    const double* lv = L.valuePtr();
    simplicialD_ = solver_.vectorD();
    const double* D = simplicialD_.data();
    const size_t nonZeros = size_t(outer[n_]);
    zv_.assign(nonZeros, 0.0);
    zd_.assign(n_, 0.0);
    // The factor stays: the elements are found on its pattern.
    zOuter_ = outer;
    zInner_ = inner;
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
        // Column k holds exactly the rows of this column below r_q (the
        // common case inside a run of columns with one pattern).
        const auto sameRowsBelow = [&](int q) {
            const int k = rows[q];
            const int kCount = outer[k + 1] - outer[k];
            return kCount == m - q - 1 && std::equal(inner + outer[k], inner + outer[k + 1], rows + q + 1);
        };
        for (int q = 0; q < m; ++q) {
            const int k = rows[q];
            const double lq = lj[q];
            double aq = a[q] - zd[k] * lq;
            // Z(r_p, k) for the rows r_p > k of this column, from column k.
            const int* kRows = inner + outer[k];
            const double* kZ = zv + outer[k];
            const int kCount = outer[k + 1] - outer[k];
            const int rest = m - q - 1;
            if (rest >= 2 && sameRowsBelow(q) && sameRowsBelow(q + 1)) {
                // Rows q and q+1 side by side: each element of a takes the
                // terms of q, then of q+1, and each of the two sums its
                // terms in the order of its rows, as one row after the other
                // would; the two sums no longer wait on each other.
                const int k1 = rows[q + 1];
                const double lq1 = lj[q + 1];
                const double* kZ1 = zv + outer[k1];
                {
                    const double z = kZ[0];
                    a[q + 1] -= z * lq;
                    aq -= z * lj[q + 1];
                }
                double aq1 = a[q + 1] - zd[k1] * lq1;
                const double* ljRest = lj + q + 2;
                double* aRest = a + q + 2;
                for (int p = 0; p < rest - 1; ++p) {
                    const double z = kZ[p + 1];
                    const double z1 = kZ1[p];
                    const double l = ljRest[p];
                    double e = aRest[p] - z * lq;
                    aq -= z * l;
                    e -= z1 * lq1;
                    aq1 -= z1 * l;
                    aRest[p] = e;
                }
                a[q] = aq;
                a[q + 1] = aq1;
                ++q;
                continue;
            }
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

    if (threads < 2) {
        Work own{std::vector<int>(size_t(n_), -1), {}};
        for (int j = n_ - 1; j >= 0; --j) {
            if (beforeColumn)
                beforeColumn(j);
            formColumn(j, own);
        }
        return;
    }
    // Every column is formed from the same sums in the same order on any
    // thread, so the elements are those of the inversion on one thread.
    std::vector<int> parent(size_t(n_), -1);
    std::vector<double> weight(size_t(n_), 0.0);
    for (int j = 0; j < n_; ++j) {
        const int m = outer[j + 1] - outer[j];
        if (m > 0)
            parent[j] = inner[outer[j]];
        weight[j] = double(m) * double(m + 1) + 1.0;
    }
    const InversionPlan plan = planInversion(parent, std::move(weight), threads);
    std::vector<Work> work(static_cast<size_t>(threads));
    for (Work& w : work)
        w.position.assign(size_t(n_), -1);
    formByPlan(
        plan, n_, [&](int j, int t) { formColumn(j, work[size_t(t)]); }, [](int) { return 1; }, beforeColumn);
}

// The inverse on the supernodes of the factor, each supernode's block of
// columns C and rows R below them at once and in place of the factor's
// block: with U the unit lower block of C, Y = L_RC U^-1 and W = U^-1,
//     Z_RC = -Z_RR Y,    Z_CC = W^T D_C^-1 W - Y^T Z_RC,
// Z_RR gathered from the blocks of C's ancestors, which are done before.
// Each block is formed from the same products on any thread.
void SparseNormalFactor::invertSupernodal(const std::function<void(int j)>& beforeColumn, int threads)
{
    const Blocks f = blocks();
    using Dense = Eigen::MatrixXd;
    using BlockMap = Eigen::Map<Dense, 0, Eigen::OuterStride<>>;
    const auto formBlock = [&](int sn) {
        const int k1 = f.first[sn], ns = f.first[sn + 1] - k1;
        const int nsrow = f.rowStart[sn + 1] - f.rowStart[sn], nb = nsrow - ns;
        const int* rows = f.rows + f.rowStart[sn];
        BlockMap block(f.values + f.valueStart[sn], nsrow, ns, Eigen::OuterStride<>(nsrow));
        const auto U = block.topRows(ns).triangularView<Eigen::UnitLower>();
        Dense W = Dense::Identity(ns, ns);
        U.solveInPlace(W);
        Dense zcc = W.transpose() * (Eigen::Map<const Eigen::VectorXd>(d_.data() + k1, ns).cwiseInverse().asDiagonal() * W);
        if (nb > 0) {
            Dense Y = block.bottomRows(nb);
            U.solveInPlace<Eigen::OnTheRight>(Y);
            // Z_RR, its lower triangle: Z(R[a], R[b]) for a >= b lies in the
            // block of R[b]'s supernode, whose rows hold every R[a] > R[b].
            Dense G(nb, nb);
            const int* R = rows + ns;
            for (int b = 0; b < nb; ++b) {
                const int k = R[b];
                const int t = columnSuper_[k];
                const int c = k - f.first[t];
                const int tRows = f.rowStart[t + 1] - f.rowStart[t];
                const int* tr = f.rows + f.rowStart[t];
                const double* z = f.values + f.valueStart[t] + size_t(c) * size_t(tRows);
                G(b, b) = z[c];
                int p = c + 1;
                for (int a = b + 1; a < nb; ++a) {
                    while (p < tRows && tr[p] < R[a])
                        ++p;
                    G(a, b) = p < tRows && tr[p] == R[a] ? z[p] : 0.0;
                }
            }
            auto zrc = block.bottomRows(nb);
            zrc.noalias() = -(G.selfadjointView<Eigen::Lower>() * Y);
            zcc.noalias() -= Y.transpose() * zrc;
        }
        block.topRows(ns).triangularView<Eigen::Lower>() = zcc;
    };
    if (threads < 2) {
        for (int sn = f.count - 1; sn >= 0; --sn) {
            if (beforeColumn)
                for (int j = f.first[sn + 1] - 1; j >= f.first[sn]; --j)
                    beforeColumn(j);
            formBlock(sn);
        }
        return;
    }
    std::vector<int> parent(size_t(f.count), -1);
    std::vector<double> weight(size_t(f.count), 0.0);
    for (int sn = 0; sn < f.count; ++sn) {
        const double ns = f.first[sn + 1] - f.first[sn];
        const int nsrow = f.rowStart[sn + 1] - f.rowStart[sn];
        const double nb = nsrow - ns;
        if (nb > 0)
            parent[size_t(sn)] = columnSuper_[f.rows[f.rowStart[sn] + int(ns)]];
        weight[size_t(sn)] = nb * nb * ns + ns * ns * (ns + nb) + 1.0;
    }
    const InversionPlan plan = planInversion(parent, std::move(weight), threads);
    formByPlan(
        plan, n_, [&](int sn, int) { formBlock(sn); }, [&](int sn) { return f.first[sn + 1] - f.first[sn]; },
        beforeColumn);
}

size_t SparseNormalFactor::heldBytes() const
{
    size_t bytes = perm_.capacity() * sizeof(int) + d_.capacity() * sizeof(double) +
                   columnSuper_.capacity() * sizeof(int) + size_t(simplicialD_.size()) * sizeof(double) +
                   (zv_.capacity() + zd_.capacity()) * sizeof(double);
    if (supernodal_ && super_ && super_->L) {
        const cholmod_factor* L = super_->L;
        bytes += L->xsize * sizeof(double) + (L->ssize + 3 * (L->nsuper + 1) + L->n) * sizeof(int);
    } else if (solverOrdered_) {
        const Matrix& L = solver_.matrixL().nestedExpression();
        bytes += size_t(L.nonZeros()) * (sizeof(double) + sizeof(int)) + size_t(L.outerSize() + 1) * sizeof(int);
    }
    return bytes;
}

double SparseNormalFactor::Q(int i, int j) const
{
    const int pi = perm_[i], pj = perm_[j];
    const int col = std::min(pi, pj), row = std::max(pi, pj);
    if (supernodal_) {
        if (blockState_ != 2)
            return 0;
        const Blocks f = blocks();
        const int sn = columnSuper_[col];
        const int c = col - f.first[sn];
        const int nsrow = f.rowStart[sn + 1] - f.rowStart[sn];
        const double* z = f.values + f.valueStart[sn] + size_t(c) * size_t(nsrow);
        if (row < f.first[sn + 1])
            return z[row - f.first[sn]];
        const int ns = f.first[sn + 1] - f.first[sn];
        const int* first = f.rows + f.rowStart[sn] + ns;
        const int* last = f.rows + f.rowStart[sn + 1];
        const int* hit = std::lower_bound(first, last, row);
        if (hit == last || *hit != row)
            return 0;
        return z[hit - (f.rows + f.rowStart[sn])];
    }
    if (pi == pj)
        return zd_[pi];
    const int* first = zInner_ + zOuter_[col];
    const int* last = zInner_ + zOuter_[col + 1];
    const int* hit = std::lower_bound(first, last, row);
    if (hit == last || *hit != row)
        return 0;
    return zv_[hit - zInner_];
}

} // namespace plane_engine
