#include "network/plane_engine/closure/station_angles.h"

#include "network/plane_engine/closure/closure_state.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <numbers>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#ifdef __linux__
#include <sched.h>
#endif
#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace plane_engine::closure {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Made by braces ({} for none): the lists of candidates leave their room
// unwritten until an entry is put there.
struct AngleRec {
    int l, m, r;
    double v;
    int gl, gr; // the rays of l and r at m (Rays)
};

// The rays of each station: the points its measured angles sight, each
// (station, point) one ray, the rays of a station numbered in a row. Every
// angle the passes form turns between two rays of its station.
class Rays {
public:
    // Stations with more rays keep their angles' triples in a hash, the
    // others in a bit table of ray by ray.
    static constexpr int kTableRays = 256;

    // `byPoint`: every point number of the angles is at least 0 and below
    // 2^21, where a table by station point finds a station and the keys of
    // the hash (tripleKey) would be exact too.
    Rays(const SharedAdjustmentData& d, bool byPoint)
        : byPoint_(byPoint)
    {
        std::vector<std::pair<int, int>> sighted; // (station, point)
        sighted.reserve(2 * size_t(std::max(d.AngleCount, 0)));
        if (byPoint_) {
            // By station point, then each station's points sorted.
            int top = 0;
            for (int k = 1; k <= d.AngleCount; ++k)
                top = std::max(top, d.AngleMiddle[k]);
            std::vector<int> from(size_t(top) + 2, 0), points(2 * size_t(std::max(d.AngleCount, 0)));
            for (int k = 1; k <= d.AngleCount; ++k)
                from[size_t(d.AngleMiddle[k]) + 1] += 2;
            for (size_t m = 1; m < from.size(); ++m)
                from[m] += from[m - 1];
            std::vector<int> next(from.begin(), from.end() - 1);
            for (int k = 1; k <= d.AngleCount; ++k) {
                points[size_t(next[size_t(d.AngleMiddle[k])]++)] = d.AngleLeft[k];
                points[size_t(next[size_t(d.AngleMiddle[k])]++)] = d.AngleRight[k];
            }
            for (int m = 0; m <= top; ++m) {
                const auto first = points.begin() + from[size_t(m)], last = points.begin() + from[size_t(m) + 1];
                std::sort(first, last);
                for (auto p = first; p != last; ++p)
                    if (p == first || *p != p[-1])
                        sighted.emplace_back(m, *p);
            }
            stationAt_.assign(size_t(top) + 1, -1);
        } else {
            for (int k = 1; k <= d.AngleCount; ++k) {
                sighted.emplace_back(d.AngleMiddle[k], d.AngleLeft[k]);
                sighted.emplace_back(d.AngleMiddle[k], d.AngleRight[k]);
            }
            std::sort(sighted.begin(), sighted.end());
            sighted.erase(std::unique(sighted.begin(), sighted.end()), sighted.end());
            index_.reserve(sighted.size());
        }
        station_.reserve(sighted.size());
        local_.reserve(sighted.size());
        point_.reserve(sighted.size());
        for (size_t i = 0; i < sighted.size(); ++i) {
            if (i == 0 || sighted[i].first != sighted[i - 1].first) {
                stations_.push_back({int(i), 0, 0, sighted[i].first});
                if (byPoint_)
                    stationAt_[size_t(sighted[i].first)] = int(stations_.size()) - 1;
            }
            Station& st = stations_.back();
            station_.push_back(int(stations_.size()) - 1);
            local_.push_back(st.count++);
            point_.push_back(sighted[i].second);
            if (!byPoint_)
                index_.insert(tripleKey(0, sighted[i].first, sighted[i].second), int(i) + 1);
        }
        // Each ray's way back: the ray of its station at its point.
        reverse_.resize(sighted.size());
        for (size_t i = 0; i < sighted.size(); ++i)
            reverse_[i] = of(sighted[i].second, sighted[i].first);
        for (Station& st : stations_) {
            st.words = st.count <= kTableRays ? (st.count + 63) / 64 : 0;
            tableWords_ += size_t(st.words) * size_t(st.count);
        }
        size_t at = 0;
        for (Station& st : stations_) {
            st.table = at;
            at += size_t(st.words) * size_t(st.count);
        }
        numberPairs();
    }
    int count() const { return int(station_.size()); }
    // The ray of point p at station m; -1 when no angle of m sights p.
    int of(int m, int p) const
    {
        if (!byPoint_)
            return index_.find(tripleKey(0, m, p)) - 1;
        if (m < 0 || m >= int(stationAt_.size()) || stationAt_[size_t(m)] < 0)
            return -1;
        const Station& st = stations_[size_t(stationAt_[size_t(m)])];
        const auto from = point_.begin() + st.first, to = from + st.count;
        const auto at = std::lower_bound(from, to, p);
        return at != to && *at == p ? int(at - point_.begin()) : -1;
    }
    // Where the bit of the rays (a, b) of one station lies in a table of
    // tableWords() words; false when the station keeps a hash instead.
    bool bit(int a, int b, size_t& word, std::uint64_t& mask) const
    {
        const Station& st = stations_[size_t(station_[size_t(a)])];
        if (st.words == 0)
            return false;
        const int lb = local_[size_t(b)];
        word = st.table + size_t(local_[size_t(a)]) * size_t(st.words) + size_t(lb >> 6);
        mask = std::uint64_t(1) << (lb & 63);
        return true;
    }
    size_t tableWords() const { return tableWords_; }
    // The number of rays of ray g's station.
    int raysBeside(int g) const { return stations_[size_t(station_[size_t(g)])].count; }
    // The stations in the order of their point numbers: ray g's, the first
    // ray of a station and its number of rays.
    int stationCount() const { return int(stations_.size()); }
    int stationOf(int g) const { return station_[size_t(g)]; }
    int firstRay(int station) const { return stations_[size_t(station)].first; }
    int rayCount(int station) const { return stations_[size_t(station)].count; }
    int stationPoint(int station) const { return stations_[size_t(station)].point; }
    // The ray (p, m) of the ray g = (m, p); -1 when no angle of p sights m.
    int reverse(int g) const { return reverse_[size_t(g)]; }
    // The ray of g's station at point p; -1 when none (a search among the
    // station's rays, which are numbered by point).
    int beside(int g, int p) const
    {
        const Station& st = stations_[size_t(station_[size_t(g)])];
        const auto from = point_.begin() + st.first, to = from + st.count;
        const auto at = std::lower_bound(from, to, p);
        return at != to && *at == p ? int(at - point_.begin()) : -1;
    }

    // Numbers of the ordered pairs of rays of one station: `pairs()` in
    // all, or -1 for the rays of a station of more than kPairRays rays.
    static constexpr int kPairRays = 64;
    size_t pairs() const
    {
        size_t n = 0;
        for (const Station& st : stations_)
            if (st.count <= kPairRays)
                n += size_t(st.count) * size_t(st.count);
        return n;
    }
    std::ptrdiff_t pair(int a, int b) const
    {
        const Station& st = stations_[size_t(station_[size_t(a)])];
        if (st.count > kPairRays)
            return -1;
        return std::ptrdiff_t(st.pairs + size_t(local_[size_t(a)]) * size_t(st.count) + size_t(local_[size_t(b)]));
    }
    void numberPairs()
    {
        size_t at = 0;
        for (Station& st : stations_) {
            st.pairs = at;
            if (st.count <= kPairRays)
                at += size_t(st.count) * size_t(st.count);
        }
    }

private:
    struct Station {
        int first, count;
        int words;
        int point;
        size_t table = 0;
        size_t pairs = 0;
    };
    std::vector<Station> stations_;
    std::vector<int> station_, local_, point_, reverse_; // by ray
    bool byPoint_ = false;
    std::vector<int> stationAt_; // by station point: its station, or -1
    KeyIndex index_;             // else (station, point) -> ray + 1
    size_t tableWords_ = 0;
};

// A list of angles with the set of its triples and, for each ray, its
// entries with that ray on the left and on the right (in list order).
class AngleList {
public:
    std::vector<AngleRec> items{AngleRec{}}; // 1-based

    // Without `lists`, no entries by ray (withLeft, withRight, reindex).
    explicit AngleList(const Rays* rays = nullptr, bool lists = true)
        : rays_(rays)
    {
        if (rays_)
            table_.assign(rays_->tableWords(), 0);
        if (rays_ && lists) {
            left_.resize(size_t(rays_->count()));
            right_.resize(size_t(rays_->count()));
            // A ray pairs with each other ray of its station once (angles
            // measured twice aside): room for that many entries in its
            // lists, up to kListRoom, so they rarely grow.
            for (int g = 0; g < rays_->count(); ++g) {
                const size_t room = size_t(std::min(rays_->raysBeside(g), kListRoom));
                left_[size_t(g)].reserve(room);
                right_[size_t(g)].reserve(room);
            }
        }
    }
    int count() const { return int(items.size()) - 1; }
    // The angle's rays from its points.
    AngleRec withRays(AngleRec a) const
    {
        a.gl = rays_->of(a.m, a.l);
        a.gr = rays_->of(a.m, a.r);
        return a;
    }
    bool has(const AngleRec& a) const
    {
        size_t word;
        std::uint64_t mask;
        if (rays_->bit(a.gl, a.gr, word, mask))
            return (table_[word] & mask) != 0;
        return triples_.contains(tripleKey(a.l, a.m, a.r));
    }
    // `a` with its rays.
    void append(const AngleRec& a)
    {
        items.push_back(a);
        size_t word;
        std::uint64_t mask;
        if (rays_->bit(a.gl, a.gr, word, mask))
            table_[word] |= mask;
        else
            triples_.insert(tripleKey(a.l, a.m, a.r), count());
        if (!left_.empty()) {
            left_[size_t(a.gl)].push_back(count());
            right_[size_t(a.gr)].push_back(count());
        }
    }
    // Appends unless the triple is there; true when appended.
    bool appendNew(const AngleRec& a)
    {
        if (has(a))
            return false;
        append(a);
        return true;
    }
    // Entries with ray g on the left, on the right, in list order.
    const std::vector<int>& withLeft(int g) const { return left_[size_t(g)]; }
    const std::vector<int>& withRight(int g) const { return right_[size_t(g)]; }
    // After the entries were reordered: the ray lists built again.
    void reindex()
    {
        for (std::vector<int>& list : left_)
            list.clear();
        for (std::vector<int>& list : right_)
            list.clear();
        for (int i = 1; i <= count(); ++i) {
            left_[size_t(items[i].gl)].push_back(i);
            right_[size_t(items[i].gr)].push_back(i);
        }
    }

private:
    static constexpr int kListRoom = 16;
    const Rays* rays_ = nullptr;
    std::vector<std::uint64_t> table_;
    KeyIndex triples_;
    std::vector<std::vector<int>> left_, right_;
};

// Calls f(s) for every entry s of the two ascending lists with from <= s <=
// last, in ascending order, each once.
template <typename F>
void eachOfBoth(const std::vector<int>& a, const std::vector<int>& b, int from, int last, F&& f)
{
    size_t i = size_t(std::lower_bound(a.begin(), a.end(), from) - a.begin());
    size_t j = size_t(std::lower_bound(b.begin(), b.end(), from) - b.begin());
    // By index: f may append to the lists (past `last`).
    for (;;) {
        const int x = i < a.size() && a[i] <= last ? a[i] : std::numeric_limits<int>::max();
        const int y = j < b.size() && b[j] <= last ? b[j] : std::numeric_limits<int>::max();
        if (x == std::numeric_limits<int>::max() && y == std::numeric_limits<int>::max())
            return;
        const int s = std::min(x, y);
        if (x == s)
            ++i;
        if (y == s)
            ++j;
        f(s);
    }
}

// Reorders items[1..n] by station, one swap per position: for b = 1..n the
// first s in b..n whose station is smaller than that of b is swapped with b.
// A segment tree of the stations finds that s in log time.
template <typename List>
void reorderByStation(List& items, int n)
{
    if (n < 2)
        return;
    int size = 1;
    while (size < n)
        size <<= 1;
    std::vector<int> tree(2 * size, std::numeric_limits<int>::max());
    for (int i = 1; i <= n; ++i)
        tree[size + i - 1] = items[i].m;
    for (int i = size - 1; i >= 1; --i)
        tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
    // Position s took a greater station: up while that raises a minimum.
    const auto raise = [&](int pos) {
        int i = size + pos - 1;
        tree[i] = items[pos].m;
        for (i >>= 1; i >= 1; i >>= 1) {
            const int least = std::min(tree[2 * i], tree[2 * i + 1]);
            if (tree[i] == least)
                break;
            tree[i] = least;
        }
    };
    // First position >= from whose station is below `limit`; 0 when none:
    // up from the leaf of `from` to the first subtree on its right holding
    // such a station, then down to its leftmost one.
    const auto firstBelow = [&](int from, int limit) {
        int i = size + from - 1;
        if (tree[i] < limit)
            return from;
        for (;;) {
            if (i == 1)
                return 0;
            if ((i & 1) == 0 && tree[i + 1] < limit) {
                ++i;
                break;
            }
            i >>= 1;
        }
        while (i < size) {
            i *= 2;
            if (tree[i] >= limit)
                ++i;
        }
        return i - size + 1;
    };
    // A search from b reads no position before b, so b's own leaf is left
    // as it was once b is done.
    for (int b = 1; b <= n; ++b) {
        const int s = firstBelow(b, items[b].m);
        if (s > 0 && s <= n) {
            std::swap(items[b], items[s]);
            raise(s);
        }
    }
}

double closureSeconds(double a, double b, double c)
{
    const auto inner = [](double v) { return v >= kPi ? kTwoPi - v : v; };
    const double w = inner(a) + inner(b) + inner(c) - kPi;
    return w * 180.0 * 3600.0 / kPi;
}

// Threads beside the calling one, started once a build, that share out the
// jobs of a step.
class Workers {
public:
    // Fewer when the system gives no more threads.
    explicit Workers(int count)
    {
        for (int w = 1; w < count; ++w) {
            try {
                threads_.emplace_back([this, w] { serve(w); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }
    int count() const { return int(threads_.size()) + 1; }

    // job(worker, index) for every index in [0, jobs), each once; this
    // thread is worker 0 and calls between() after each job it did. When
    // between() or a job throws, the others stop after the job they are on
    // and the exception goes on from here once they stopped.
    void run(int jobs, const std::function<void(int, int)>& job, const std::function<void()>& between = {})
    {
        {
            std::lock_guard lock(mutex_);
            job_ = &job;
            jobs_ = jobs;
            next_ = 0;
            stop_ = false;
            failure_ = nullptr;
            busy_ = int(threads_.size());
            ++round_;
        }
        wake_.notify_all();
        std::exception_ptr failure;
        try {
            while (!stop_.load(std::memory_order_relaxed)) {
                const int i = next_.fetch_add(1);
                if (i >= jobs)
                    break;
                job(0, i);
                if (between)
                    between();
            }
        } catch (...) {
            failure = std::current_exception();
            stop_ = true;
        }
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return busy_ == 0; });
        job_ = nullptr;
        if (!failure)
            failure = failure_;
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    void serve(int w)
    {
        std::uint64_t seen = 0;
        for (;;) {
            const std::function<void(int, int)>* job = nullptr;
            int jobs = 0;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || round_ != seen; });
                if (quit_)
                    return;
                seen = round_;
                job = job_;
                jobs = jobs_;
            }
            try {
                while (!stop_.load(std::memory_order_relaxed)) {
                    const int i = next_.fetch_add(1);
                    if (i >= jobs)
                        break;
                    (*job)(w, i);
                }
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!failure_)
                    failure_ = std::current_exception();
                stop_ = true;
            }
            std::lock_guard lock(mutex_);
            if (--busy_ == 0)
                done_.notify_all();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int, int)>* job_ = nullptr;
    int jobs_ = 0;
    int busy_ = 0;
    std::uint64_t round_ = 0;
    bool quit_ = false;
    std::atomic<int> next_{0};
    std::atomic<bool> stop_{false};
    std::exception_ptr failure_;
};

// The lists the workers grow take pages of their own once they are big:
// freed, they go back to the system at once, where a worker thread's heap
// would keep them for that thread alone while the run's later steps, on the
// calling thread, took as much again.
template <typename T>
struct PageAllocator {
    using value_type = T;
    static constexpr size_t kOwnPages = size_t(1) << 16; // bytes
    PageAllocator() = default;
    template <typename U>
    PageAllocator(const PageAllocator<U>&) {}
    T* allocate(size_t n)
    {
#if defined(__unix__)
        if (n * sizeof(T) >= kOwnPages) {
            void* p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
#endif
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n)
    {
#if defined(__unix__)
        if (n * sizeof(T) >= kOwnPages) {
            munmap(p, n * sizeof(T));
            return;
        }
#endif
        std::allocator<T>().deallocate(p, n);
    }
    // A list grown without values leaves the new room as it is: it is
    // written entry by entry after, by the workers.
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const PageAllocator<U>&) const { return true; }
};
template <typename T>
using PagedList = std::vector<T, PageAllocator<T>>;

// The threads a big network's build uses: the cores this process may run
// on, at most kMostWorkers.
constexpr int kMostWorkers = 8;
int workerCount()
{
    int n = int(std::thread::hardware_concurrency());
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        n = std::min(n, CPU_COUNT(&set));
#endif
    return std::clamp(n, 1, kMostWorkers);
}

// Below this many measured angles the build stays on one thread: the
// threads' start and the merge of the stations' lists cost more than the
// passes.
constexpr int kAnglesForThreads = 4000;
// Point numbers below this give every triple a key of its own
// (tripleKey): only then is a station's duplicate test, exact by its rays,
// the whole list's test.
constexpr int kExactKeyPoints = 1 << 21;

// An angle of one station as its own passes hold it: the rays numbered in
// the station.
struct LocalAngle {
    int l = 0, r = 0;
    double v = 0;
    int gl = 0, gr = 0;
};

// The pass that appended an angle and the entry b of the pair that formed it
// (b the entry of the explement's angle in the last pass). The passes in the
// order the whole list runs them: the differences' pass p as p, the sums of
// the measured ones, the sums' pass p, the explements.
struct Origin {
    int pass = 0, b = 0;
};
constexpr int kMeasured = 0;
constexpr int kFirstSums = 1 << 24;
constexpr int kExplements = 1 << 25;

// The angles of a run of stations, each station's in one stretch in its
// list order, with where each came from; `position` is its place in the
// whole list (filled by the merge).
struct StationBlock {
    PagedList<LocalAngle> angles;
    PagedList<Origin> origins;
    PagedList<int> position;
};

// The passes of steps 5 to 9 over the angles of one station, in the order
// in which the passes over the whole list meet them: within one station
// the whole list's entries keep their order, and every angle a pass forms
// turns between two rays of that station, so its duplicate test and its
// pairs never leave the station.
class StationPasses {
public:
    // The station's angles are angles[base..] (its `measured` ones there
    // already); its passes append theirs, with their origins.
    void run(int rays, PagedList<LocalAngle>& angles, PagedList<Origin>& origins, size_t base)
    {
        angles_ = &angles;
        origins_ = &origins;
        base_ = base;
        hashed_ = rays > kTableRays;
        words_ = (rays + 63) / 64;
        if (hashed_)
            pairs_.clear();
        else
            table_.assign(size_t(rays) * size_t(words_), 0);
        if (int(left_.size()) < rays) {
            left_.resize(size_t(rays));
            right_.resize(size_t(rays));
        }
        for (int g = 0; g < rays; ++g) {
            left_[size_t(g)].clear();
            right_[size_t(g)].clear();
        }
        const int measured = count();
        for (int i = 0; i < measured; ++i)
            note(at(i), i);
        differences();
        sums();
        const int n = count();
        for (int i = 0; i < n; ++i) {
            const LocalAngle a = at(i);
            appendNew({a.r, a.l, kTwoPi - a.v, a.gr, a.gl}, {kExplements, i});
        }
    }
    // The last pass of the differences and of the sums that appended here.
    int differencePasses = 0, sumPasses = 0;

private:
    static constexpr int kTableRays = 4096;
    int count() const { return int(angles_->size() - base_); }
    LocalAngle at(int i) const { return (*angles_)[base_ + size_t(i)]; }
    void note(const LocalAngle& a, int i)
    {
        if (hashed_)
            pairs_.insert(tripleKey(0, a.gl, a.gr), 1);
        else
            table_[size_t(a.gl) * size_t(words_) + size_t(a.gr >> 6)] |= std::uint64_t(1) << (a.gr & 63);
        left_[size_t(a.gl)].push_back(i);
        right_[size_t(a.gr)].push_back(i);
    }
    bool has(const LocalAngle& a) const
    {
        if (hashed_)
            return pairs_.contains(tripleKey(0, a.gl, a.gr));
        return (table_[size_t(a.gl) * size_t(words_) + size_t(a.gr >> 6)] >> (a.gr & 63) & 1) != 0;
    }
    bool appendNew(const LocalAngle& a, Origin from)
    {
        if (has(a))
            return false;
        angles_->push_back(a);
        origins_->push_back(from);
        note(a, count() - 1);
        return true;
    }
    // Step 5: as the whole list's passes, within the station.
    void differences()
    {
        int tried = 0;
        for (int pass = 1;; ++pass) {
            const int N = count();
            if (pass > 1 && tried == N)
                return;
            bool appended = false;
            for (int b = 0; b < N; ++b) {
                const LocalAngle A = at(b);
                eachOfBoth(left_[size_t(A.gl)], right_[size_t(A.gr)], std::max(b, tried), N - 1, [&](int s) {
                    const LocalAngle B = at(s);
                    const Origin from{pass, b};
                    if (A.l == B.l && A.r != B.r) {
                        if (A.v < B.v)
                            appended |= appendNew({A.r, B.r, B.v - A.v, A.gr, B.gr}, from);
                        else if (A.v > B.v)
                            appended |= appendNew({B.r, A.r, A.v - B.v, B.gr, A.gr}, from);
                    }
                    if (A.r == B.r && A.l != B.l) {
                        if (A.v < B.v)
                            appended |= appendNew({B.l, A.l, B.v - A.v, B.gl, A.gl}, from);
                        else if (A.v > B.v)
                            appended |= appendNew({A.l, B.l, A.v - B.v, A.gl, B.gl}, from);
                    }
                });
            }
            if (appended)
                differencePasses = pass;
            tried = N;
            if (!appended)
                return;
        }
    }
    // Steps 7 and 8.
    void sums()
    {
        const auto join = [&](const LocalAngle& b, const LocalAngle& s, Origin from) {
            bool appended = false;
            if (b.r == s.l && b.l != s.r)
                appended |= appendNew({b.l, s.r, b.v + s.v, b.gl, s.gr}, from);
            if (b.l == s.r && s.l != b.r)
                appended |= appendNew({s.l, b.r, b.v + s.v, s.gl, b.gr}, from);
            return appended;
        };
        const int measured = count();
        for (int b = 0; b < measured; ++b) {
            const LocalAngle B = at(b);
            eachOfBoth(left_[size_t(B.gr)], right_[size_t(B.gl)], 0, measured - 1,
                       [&](int s) { join(B, at(s), {kFirstSums, b}); });
        }
        int tried = measured;
        for (int pass = 1;; ++pass) {
            const int N = count();
            if (tried == N)
                return;
            bool appended = false;
            for (int b = 0; b < N; ++b) {
                const LocalAngle B = at(b);
                eachOfBoth(left_[size_t(B.gr)], right_[size_t(B.gl)], b >= tried ? 0 : tried, N - 1,
                           [&](int s) { appended |= join(B, at(s), {kFirstSums + pass, b}); });
            }
            if (appended)
                sumPasses = pass;
            tried = N;
            if (!appended)
                return;
        }
    }

    PagedList<LocalAngle>* angles_ = nullptr;
    PagedList<Origin>* origins_ = nullptr;
    size_t base_ = 0;
    bool hashed_ = false;
    int words_ = 0;
    std::vector<std::uint64_t> table_;
    KeyIndex pairs_;
    std::vector<std::vector<int>> left_, right_;
};

// Steps 5 to 9 on the whole list W: the station angles into d and the
// candidates (the list before the explements) into C.
void stepsOnOneList(plane_engine::PlaneRun& run, AngleList W, PagedList<AngleRec>& C)
{
    SharedAdjustmentData& d = run.data;
    W.reindex();
    // 5. Differences of two angles with a common ray, until none is new.
    // A pass can append at a station only when the pass before appended
    // there: the other stations' pairs were all tried already. Skipping them
    // keeps the order of the appends.
    const int stations = d.PointCount + 1;
    std::vector<char> active(std::max(stations, 1), 1), grown(std::max(stations, 1), 0);
    const auto isActive = [&](int m) { return m < 0 || m >= stations || active[m]; };
    const auto markGrown = [&](int m, bool appended) {
        if (appended && m >= 0 && m < stations)
            grown[m] = 1;
    };
    // A pair of entries gives the same angles in every pass: a pass tries
    // only the pairs with an entry appended by the pass before (above
    // `tried`), the others gave all they give already.
    int tried = 0;
    for (bool appended = true; appended;) {
        appended = false;
        run.StopTest();
        const int N = W.count();
        for (int b = 1; b <= N; ++b) {
            if (!isActive(W.items[b].m))
                continue;
            // The entries with b's left or b's right ray, from b on: only
            // those can share a ray with b.
            const AngleRec A = W.items[b];
            eachOfBoth(W.withLeft(A.gl), W.withRight(A.gr), std::max(b, tried + 1), N, [&](int s) {
                const AngleRec B = W.items[s];
                const int M = A.m;
                bool added = false;
                if (A.l == B.l && A.r != B.r) {
                    if (A.v < B.v)
                        added |= W.appendNew({A.r, M, B.r, B.v - A.v, A.gr, B.gr});
                    else if (A.v > B.v)
                        added |= W.appendNew({B.r, M, A.r, A.v - B.v, B.gr, A.gr});
                }
                if (A.r == B.r && A.l != B.l) {
                    if (A.v < B.v)
                        added |= W.appendNew({B.l, M, A.l, B.v - A.v, B.gl, A.gl});
                    else if (A.v > B.v)
                        added |= W.appendNew({A.l, M, B.l, A.v - B.v, A.gl, B.gl});
                }
                markGrown(M, added);
                appended |= added;
            });
        }
        active.swap(grown);
        std::fill(grown.begin(), grown.end(), 0);
        tried = N;
    }
    // 6. The station angles and the candidates start as W: S takes W's
    // list over, its first `measured` entries being W's.
    const int measured = W.count();
    C.assign(W.items.begin(), W.items.end());
    AngleList S = std::move(W);
    // 7, 8. Sums of adjacent angles: once from W, then over the station
    // angles until none is new.
    const auto sums = [&](const AngleRec b, const AngleRec s) {
        bool appended = false;
        const auto add = [&](const AngleRec& a) {
            if (S.appendNew(a)) {
                C.push_back(a);
                appended = true;
            }
        };
        if (b.r == s.l && b.l != s.r)
            add({b.l, b.m, s.r, b.v + s.v, b.gl, s.gr});
        if (b.l == s.r && s.l != b.r)
            add({s.l, b.m, b.r, b.v + s.v, s.gl, b.gr});
        return appended;
    };
    // Only the entries whose left ray is b's right one, or whose right ray
    // is b's left one, join b; the pairs of W's entries only.
    for (int b = 1; b <= measured; ++b) {
        const AngleRec B = S.items[b];
        eachOfBoth(S.withLeft(B.gr), S.withRight(B.gl), 1, measured, [&](int s) { sums(B, S.items[s]); });
    }
    // The pairs of W's entries were all tried.
    tried = measured;
    std::fill(active.begin(), active.end(), 1);
    for (bool appended = true; appended;) {
        appended = false;
        run.StopTest();
        const int N = S.count();
        for (int b = 1; b <= N; ++b) {
            const int M = S.items[b].m;
            if (!isActive(M))
                continue;
            // An entry tried already pairs only with those appended since.
            const AngleRec B = S.items[b];
            eachOfBoth(S.withLeft(B.gr), S.withRight(B.gl), b > tried ? 1 : tried + 1, N, [&](int s) {
                const bool added = sums(B, S.items[s]);
                markGrown(M, added);
                appended |= added;
            });
        }
        active.swap(grown);
        std::fill(grown.begin(), grown.end(), 0);
        tried = N;
    }
    // 9. The explements of every station angle.
    const int N = S.count();
    for (int i = 1; i <= N; ++i) {
        const AngleRec a = S.items[i];
        S.appendNew({a.r, a.m, a.l, kTwoPi - a.v, a.gr, a.gl});
    }
    d.StationAngleCount = S.count();
    d.StationAngleLeft.assign(1, 0);
    d.StationAngleAt.assign(1, 0);
    d.StationAngleRight.assign(1, 0);
    d.StationAngleValue.assign(1, 0.0);
    for (int i = 1; i <= S.count(); ++i) {
        d.StationAngleLeft.push_back(S.items[i].l);
        d.StationAngleAt.push_back(S.items[i].m);
        d.StationAngleRight.push_back(S.items[i].r);
        d.StationAngleValue.push_back(S.items[i].v);
    }
}

// Range k of [1, n] cut into `parts` ranges of about the same length (some
// empty when n < parts): its first and last.
std::pair<int, int> rangeOf(int n, int parts, int k)
{
    return {int(1 + std::int64_t(n) * k / parts), int(std::int64_t(n) * (k + 1) / parts)};
}

// Steps 5 to 9 station by station on `workers`, with the result of
// stepsOnOneList. Each station runs all its passes alone (a station is
// touched by a pass only when the pass before appended there, and its
// passes meet its entries in their list order); the whole list is then
// merged pass by pass: a pass appends in the order of the entries b whose
// pairs formed the angles, and within one b (one station) in the station's
// order.
void stepsByStation(plane_engine::PlaneRun& run, const Rays& rays, const AngleList& W, Workers& workers,
                    PagedList<AngleRec>& C)
{
    SharedAdjustmentData& d = run.data;
    const int stations = rays.stationCount();
    const int measured = W.count();
    // The entries of W by station, in list order.
    std::vector<int> firstOf(size_t(stations) + 1, 0), entries(static_cast<size_t>(measured));
    for (int g = 1; g <= measured; ++g)
        ++firstOf[size_t(rays.stationOf(W.items[g].gl)) + 1];
    for (int st = 0; st < stations; ++st)
        firstOf[size_t(st) + 1] += firstOf[size_t(st)];
    {
        std::vector<int> next(firstOf.begin(), firstOf.end() - 1);
        for (int g = 1; g <= measured; ++g)
            entries[size_t(next[size_t(rays.stationOf(W.items[g].gl))]++)] = g;
    }
    // Blocks of stations with about the same number of entries, a few
    // times more than the workers so that they finish together.
    const int blocks = std::max(1, std::min(stations, workers.count() * 16));
    std::vector<int> blockFirst{0};
    for (int st = 0; st < stations; ++st)
        if (std::int64_t(firstOf[size_t(st) + 1]) * blocks >= std::int64_t(measured) * int(blockFirst.size())
            && st + 1 < stations)
            blockFirst.push_back(st + 1);
    blockFirst.push_back(stations);
    const int blockCount = int(blockFirst.size()) - 1;
    std::vector<StationBlock> block(static_cast<size_t>(blockCount));
    // Where each station's stretch lies: its block and first place there.
    const size_t stationSlots = size_t(stations);
    std::vector<int> stationBlock(stationSlots), stationBase(stationSlots), stationSize(stationSlots);
    std::vector<int> differencePasses(block.size(), 0), sumPasses(block.size(), 0);
    std::vector<StationPasses> passes(static_cast<size_t>(workers.count()));
    run.StopTest();
    workers.run(
        blockCount,
        [&](int w, int k) {
            StationBlock& out = block[size_t(k)];
            const int from = firstOf[size_t(blockFirst[size_t(k)])];
            const int to = firstOf[size_t(blockFirst[size_t(k) + 1])];
            // About four times the measured ones in big networks.
            out.angles.reserve(size_t(to - from) * 4);
            out.origins.reserve(size_t(to - from) * 4);
            StationPasses& p = passes[size_t(w)];
            for (int st = blockFirst[size_t(k)]; st < blockFirst[size_t(k) + 1]; ++st) {
                const size_t base = out.angles.size();
                const int ray0 = rays.firstRay(st);
                for (int e = firstOf[size_t(st)]; e < firstOf[size_t(st) + 1]; ++e) {
                    const AngleRec& a = W.items[size_t(entries[size_t(e)])];
                    out.angles.push_back({a.l, a.r, a.v, a.gl - ray0, a.gr - ray0});
                    out.origins.push_back({kMeasured, 0});
                }
                p.differencePasses = p.sumPasses = 0;
                p.run(rays.rayCount(st), out.angles, out.origins, base);
                differencePasses[size_t(k)] = std::max(differencePasses[size_t(k)], p.differencePasses);
                sumPasses[size_t(k)] = std::max(sumPasses[size_t(k)], p.sumPasses);
                stationBlock[size_t(st)] = k;
                stationBase[size_t(st)] = int(base);
                stationSize[size_t(st)] = int(out.angles.size() - base);
            }
            out.position.assign(out.angles.size(), 0);
        },
        [&] { run.StopTest(); });
    // The merge, on the workers, a job a block of stations. The measured
    // ones keep their places.
    size_t total = 0;
    for (const StationBlock& b : block)
        total += b.angles.size();
    std::vector<int> ownerStation(total + 1, 0), ownerLocal(total + 1, 0);
    std::vector<int> merged(stationSlots); // each station's entries placed so far
    workers.run(blockCount, [&](int, int k) {
        StationBlock& b = block[size_t(k)];
        for (int st = blockFirst[size_t(k)]; st < blockFirst[size_t(k) + 1]; ++st) {
            for (int e = firstOf[size_t(st)]; e < firstOf[size_t(st) + 1]; ++e) {
                const int g = entries[size_t(e)];
                const int local = e - firstOf[size_t(st)];
                b.position[size_t(stationBase[size_t(st)] + local)] = g;
                ownerStation[size_t(g)] = st;
                ownerLocal[size_t(g)] = local;
            }
            merged[size_t(st)] = firstOf[size_t(st) + 1] - firstOf[size_t(st)];
        }
    });
    std::vector<int>().swap(entries);
    std::vector<int>().swap(firstOf);
    std::vector<int> order;
    const int lastDifference = *std::max_element(differencePasses.begin(), differencePasses.end());
    const int lastSum = *std::max_element(sumPasses.begin(), sumPasses.end());
    for (int p = 1; p <= lastDifference; ++p)
        order.push_back(p);
    order.push_back(kFirstSums);
    for (int p = 1; p <= lastSum; ++p)
        order.push_back(kFirstSums + p);
    order.push_back(kExplements);
    // For each pass: its appends counted by the place of their b (each b is
    // one station's, so one job's), the counts summed in the order of the
    // places, and each append given its place after the list so far: by the
    // place of its b, then in its station's order.
    std::vector<int> countAt(total + 2, 0), placeAt(total + 2, 0);
    const int parts = workers.count() * 4;
    std::vector<int> partFrom(size_t(parts) + 1, 0);
    const auto eachAppend = [&](int k, int pass, auto&& f) {
        StationBlock& b = block[size_t(k)];
        for (int st = blockFirst[size_t(k)]; st < blockFirst[size_t(k) + 1]; ++st) {
            const int base = stationBase[size_t(st)];
            int i = merged[size_t(st)];
            for (; i < stationSize[size_t(st)] && b.origins[size_t(base + i)].pass == pass; ++i)
                f(b, st, base, i, b.position[size_t(base + b.origins[size_t(base + i)].b)]);
        }
    };
    int placed = measured, candidates = 0;
    for (const int pass : order) {
        if (pass == kExplements)
            candidates = placed;
        const int before = placed;
        workers.run(blockCount, [&](int, int k) {
            eachAppend(k, pass, [&](StationBlock&, int, int, int, int key) { ++countAt[size_t(key)]; });
        });
        workers.run(parts, [&](int, int k) {
            const auto [first, last] = rangeOf(before, parts, k);
            int sum = 0;
            for (int g = first; g <= last; ++g)
                sum += countAt[size_t(g)];
            partFrom[size_t(k) + 1] = sum;
        });
        for (int k = 0; k < parts; ++k)
            partFrom[size_t(k) + 1] += partFrom[size_t(k)];
        workers.run(parts, [&](int, int k) {
            const auto [first, last] = rangeOf(before, parts, k);
            int at = partFrom[size_t(k)];
            for (int g = first; g <= last; ++g) {
                placeAt[size_t(g)] = at;
                at += countAt[size_t(g)];
                countAt[size_t(g)] = 0;
            }
        });
        workers.run(blockCount, [&](int, int k) {
            eachAppend(k, pass, [&](StationBlock& b, int st, int base, int i, int key) {
                const int at = before + 1 + placeAt[size_t(key)]++;
                b.position[size_t(base + i)] = at;
                ownerStation[size_t(at)] = st;
                ownerLocal[size_t(at)] = i;
                merged[size_t(st)] = i + 1;
            });
        });
        placed += partFrom[size_t(parts)];
    }
    // The station angles and the candidates in their places.
    const int N = placed;
    d.StationAngleCount = N;
    d.StationAngleLeft.assign(size_t(N) + 1, 0);
    d.StationAngleAt.assign(size_t(N) + 1, 0);
    d.StationAngleRight.assign(size_t(N) + 1, 0);
    d.StationAngleValue.assign(size_t(N) + 1, 0.0);
    C.clear();
    C.resize(size_t(candidates) + 1);
    C[0] = AngleRec{};
    workers.run(parts, [&](int, int k) {
        const auto [first, last] = rangeOf(N, parts, k);
        for (int g = first; g <= last; ++g) {
            const int st = ownerStation[size_t(g)];
            const LocalAngle& a =
                block[size_t(stationBlock[size_t(st)])].angles[size_t(stationBase[size_t(st)] + ownerLocal[size_t(g)])];
            const int m = rays.stationPoint(st);
            d.StationAngleLeft[size_t(g)] = a.l;
            d.StationAngleAt[size_t(g)] = m;
            d.StationAngleRight[size_t(g)] = a.r;
            d.StationAngleValue[size_t(g)] = a.v;
            if (g <= candidates) {
                const int ray0 = rays.firstRay(st);
                C[size_t(g)] = {a.l, m, a.r, a.v, a.gl + ray0, a.gr + ray0};
            }
        }
    });
}

} // namespace

void BuildStationAngles(plane_engine::PlaneRun& run)
{
    BuildStationAngles(run, 0);
}

void BuildStationAngles(plane_engine::PlaneRun& run, int threads)
{
    SharedAdjustmentData& d = run.data;
    const int n = d.AngleCount;
    if (threads <= 0)
        threads = n >= kAnglesForThreads ? workerCount() : 1;
    bool exactKeys = true;
    for (const IntList* points : {&d.AngleLeft, &d.AngleMiddle, &d.AngleRight})
        for (int k = 1; k <= n; ++k)
            if ((*points)[size_t(k)] < 0 || (*points)[size_t(k)] >= kExactKeyPoints)
                exactKeys = false;
    if (!exactKeys)
        threads = 1;
    // 1. The measured angles, each above π as its explement.
    const Rays rays(d, exactKeys);
    AngleList W(&rays, threads == 1);
    for (int k = 1; k <= n; ++k) {
        AngleRec a{d.AngleLeft[k], d.AngleMiddle[k], d.AngleRight[k], d.AngleValue[k], 0, 0};
        if (a.v > kPi)
            a = {a.r, a.m, a.l, kTwoPi - a.v, 0, 0};
        W.append(W.withRays(a));
    }
    // 2. Every measured angle in both turning senses.
    for (int k = 1; k <= n; ++k)
        W.appendNew(W.withRays({d.AngleRight[k], d.AngleMiddle[k], d.AngleLeft[k], kTwoPi - d.AngleValue[k], 0, 0}));
    // 3. The measured ones by station.
    reorderByStation(W.items, n);
    // 4. Within one left point and station, a smaller value moves forward.
    // The positions of one (left point, station) in a row of `order`, in
    // position order; a swap is within one group, so the group of a
    // position never changes.
    {
        std::vector<int> order(size_t(std::max(n, 0)));
        for (int i = 1; i <= n; ++i)
            order[size_t(i) - 1] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::pair(W.items[a].l, W.items[a].m) < std::pair(W.items[b].l, W.items[b].m);
        });
        std::vector<int> at(size_t(n) + 1, 0), groupEnd(order.size(), 0);
        for (size_t j = order.size(); j-- > 0;) {
            at[size_t(order[j])] = int(j);
            const bool last = j + 1 == order.size() || W.items[order[j + 1]].l != W.items[order[j]].l ||
                              W.items[order[j + 1]].m != W.items[order[j]].m;
            groupEnd[j] = last ? int(j) + 1 : groupEnd[j + 1];
        }
        for (int b = 1; b <= n; ++b) {
            run.StopTest();
            const int from = at[size_t(b)];
            for (int j = from + 1; j < groupEnd[size_t(from)]; ++j) {
                const int s = order[size_t(j)];
                if (W.items[s].v < W.items[b].v) {
                    std::swap(W.items[b], W.items[s]);
                    break;
                }
            }
        }
    }
    // 5-9. The differences, the sums and the explements; C, the
    // candidates, is the list before the explements.
    Workers workers(threads);
    PagedList<AngleRec> C;
    if (threads == 1) {
        stepsOnOneList(run, std::move(W), C);
    } else {
        stepsByStation(run, rays, W, workers, C);
        W = AngleList();
    }
    run.state.PlaneRunMode = 0;
    // 10. The candidates by station.
    const int cn = int(C.size()) - 1;
    reorderByStation(C, cn);
    // 11. Triangles A B D: the angles at B (A, B, D), at A (D, A, B) and at
    // D (B, D, A), in one turning sense, in the order of a nested scan.
    // The entries of each triple in list order: the first by the index,
    // each one's follower in `following`.
    // A triple at a station is a pair of the station's rays: its first
    // entry is found in a table by pair of rays (a hash for stations of
    // many rays).
    std::vector<int> firstByRays(rays.pairs(), 0);
    KeyIndex firstOf;
    std::vector<int> following(cn + 1, 0), lastOf(cn + 1, 0);
    for (int i = 1; i <= cn; ++i) {
        const std::ptrdiff_t at = rays.pair(C[i].gl, C[i].gr);
        const std::uint64_t key = at >= 0 ? 0 : tripleKey(C[i].l, C[i].m, C[i].r);
        const int first = at >= 0 ? firstByRays[size_t(at)] : firstOf.find(key);
        if (first == 0) {
            if (at >= 0)
                firstByRays[size_t(at)] = i;
            else
                firstOf.insert(key, i);
            lastOf[i] = i;
        } else {
            following[lastOf[first]] = i;
            lastOf[first] = i;
        }
    }
    std::vector<int>().swap(lastOf);
    // The first entry of the triple (l, m, r) whose rays at m are gl, gr
    // (-1 when m sights l or r by no angle: no entry).
    const auto firstOfTriple = [&](int gl, int gr, int l, int m, int r) {
        if (gl < 0 || gr < 0)
            return 0;
        const std::ptrdiff_t at = rays.pair(gl, gr);
        return at >= 0 ? firstByRays[size_t(at)] : firstOf.find(tripleKey(l, m, r));
    };
    // The triangles of the candidates b in [first, last], in order: the
    // entries at A, at B (b) and at D.
    struct Found {
        int s, b, e;
    };
    const auto trianglesOf = [&](int first, int last, PagedList<Found>& found) {
        for (int b = first; b <= last; ++b) {
            const int A = C[b].l, D = C[b].r;
            // At A from D to B: the rays (A, D) and (A, B), the second the
            // way back of b's left ray (B, A); at D from B to A likewise.
            const int aToB = rays.reverse(C[b].gl);
            const int aToD = aToB >= 0 ? rays.beside(aToB, D) : -1;
            const int atA = firstOfTriple(aToD, aToB, D, A, C[b].m);
            const int atD = atA ? firstOfTriple(rays.reverse(C[b].gr), aToD >= 0 ? rays.reverse(aToD) : -1, C[b].m, D, A) : 0;
            if (!atA || !atD)
                continue;
            for (int s = atA; s != 0; s = following[s])
                for (int e = atD; e != 0; e = following[e])
                    found.push_back({s, b, e});
        }
    };
    // In ranges of b on the workers, joined in order.
    const int parts = threads == 1 ? 1 : workers.count() * 8;
    std::vector<PagedList<Found>> foundIn(static_cast<size_t>(parts));
    workers.run(parts, [&](int, int k) {
        const auto [first, last] = rangeOf(cn, parts, k);
        trianglesOf(first, last, foundIn[size_t(k)]);
    });
    std::vector<int> foundFrom(size_t(parts) + 1, 0);
    for (int k = 0; k < parts; ++k)
        foundFrom[size_t(k) + 1] = foundFrom[size_t(k)] + int(foundIn[size_t(k)].size());
    const int found = foundFrom[size_t(parts)];
    d.FoundTriangleCount = found;
    d.FoundTriangleVertexA.assign(size_t(found) + 1, 0);
    d.FoundTriangleVertexB.assign(size_t(found) + 1, 0);
    d.FoundTriangleVertexC.assign(size_t(found) + 1, 0);
    d.FoundTrianglePointSum.assign(size_t(found) + 1, 0);
    d.FoundTriangleAngleA.assign(size_t(found) + 1, 0.0);
    d.FoundTriangleAngleB.assign(size_t(found) + 1, 0.0);
    d.FoundTriangleAngleC.assign(size_t(found) + 1, 0.0);
    std::vector<double> foundClosure(size_t(found) + 1, 0.0);
    workers.run(parts, [&](int, int k) {
        int t = foundFrom[size_t(k)];
        for (const Found& f : foundIn[size_t(k)]) {
            ++t;
            const int A = C[f.b].l, B = C[f.b].m, D = C[f.b].r;
            d.FoundTriangleAngleA[size_t(t)] = C[f.s].v;
            d.FoundTriangleAngleB[size_t(t)] = C[f.b].v;
            d.FoundTriangleAngleC[size_t(t)] = C[f.e].v;
            d.FoundTriangleVertexA[size_t(t)] = A;
            d.FoundTriangleVertexB[size_t(t)] = B;
            d.FoundTriangleVertexC[size_t(t)] = D;
            d.FoundTrianglePointSum[size_t(t)] = A + B + D;
            foundClosure[size_t(t)] = closureSeconds(C[f.s].v, C[f.b].v, C[f.e].v);
        }
        PagedList<Found>().swap(foundIn[size_t(k)]);
    });
    // 12. One triangle per set of vertices: the last discovery survives,
    // the first met from the end.
    const auto vertexKey = [&](int t) {
        int v[3] = {d.FoundTriangleVertexA[t], d.FoundTriangleVertexB[t], d.FoundTriangleVertexC[t]};
        std::sort(v, v + 3);
        return tripleKey(v[0], v[1], v[2]);
    };
    // The sets split among the workers by their key, each worker keeping
    // the last triangle of its own sets.
    PagedList<std::uint64_t> keys(size_t(found) + 1);
    workers.run(parts, [&](int, int k) {
        const auto [first, last] = rangeOf(found, parts, k);
        for (int t = first; t <= last; ++t)
            keys[size_t(t)] = vertexKey(t);
    });
    const int shares = workers.count();
    const auto shareOf = [&](std::uint64_t key) { return int((key * 0x9E3779B97F4A7C15ULL >> 32) % std::uint64_t(shares)); };
    std::vector<PagedList<int>> lastOfSets(static_cast<size_t>(shares));
    // Made here (a triangle's set is found about six times over), so that
    // their room is this thread's.
    std::vector<KeyIndex> seen(static_cast<size_t>(shares));
    for (KeyIndex& index : seen)
        index.reserve(size_t(found) / 4 / size_t(shares));
    workers.run(shares, [&](int, int k) {
        for (int t = found; t >= 1; --t)
            if (shareOf(keys[size_t(t)]) == k && seen[size_t(k)].insert(keys[size_t(t)], t))
                lastOfSets[size_t(k)].push_back(t);
    });
    std::vector<KeyIndex>().swap(seen);
    PagedList<std::uint64_t>().swap(keys);
    std::vector<char> survives(size_t(found) + 1, 0);
    for (const PagedList<int>& list : lastOfSets)
        for (const int t : list)
            survives[size_t(t)] = 1;
    d.TriangleA.assign(1, 0);
    d.TriangleB.assign(1, 0);
    d.TriangleC.assign(1, 0);
    d.TriangleClosure.assign(1, 0.0);
    d.TriangleCount = 0;
    for (int t = 1; t <= d.FoundTriangleCount; ++t) {
        if (!survives[size_t(t)])
            continue;
        ++d.TriangleCount;
        d.TriangleA.push_back(d.FoundTriangleVertexA[t]);
        d.TriangleB.push_back(d.FoundTriangleVertexB[t]);
        d.TriangleC.push_back(d.FoundTriangleVertexC[t]);
        d.TriangleClosure.push_back(foundClosure[t]);
    }
    // 13, 14.
    FillTriangleRows(d, d.TriangleCount);
    d.WorkAngleLeft.clear();
    d.WorkAngleAt.clear();
    d.WorkAngleRight.clear();
    d.WorkAngleValue.clear();
}

void FillTriangleRows(SharedAdjustmentData& d, int n)
{
    const auto name = [&](int p) { return p >= 0 && p < int(d.PointName.size()) ? d.PointName[p].trimmed() : QString(); };
    d.TriangleRowCount = n;
    d.TriangleRowNameA.assign(1, QString());
    d.TriangleRowNameB.assign(1, QString());
    d.TriangleRowNameC.assign(1, QString());
    d.TriangleRowClosure.assign(1, 0.0);
    for (int i = 1; i <= n; ++i) {
        d.TriangleRowNameA.push_back(name(d.TriangleA[i]));
        d.TriangleRowNameB.push_back(name(d.TriangleB[i]));
        d.TriangleRowNameC.push_back(name(d.TriangleC[i]));
        d.TriangleRowClosure.push_back(d.TriangleClosure[i]);
    }
}

} // namespace plane_engine::closure
