#include "network/plane_engine/closure/station_angles.h"

#include "network/plane_engine/closure/closure_state.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

namespace plane_engine::closure {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

struct AngleRec {
    int l = 0, m = 0, r = 0;
    double v = 0;
    int gl = 0, gr = 0; // the rays of l and r at m (Rays)
};

// The rays of each station: the points its measured angles sight, each
// (station, point) one ray, the rays of a station numbered in a row. Every
// angle the passes form turns between two rays of its station.
class Rays {
public:
    // Stations with more rays keep their angles' triples in a hash, the
    // others in a bit table of ray by ray.
    static constexpr int kTableRays = 256;

    explicit Rays(const SharedAdjustmentData& d)
    {
        std::vector<std::pair<int, int>> sighted; // (station, point)
        sighted.reserve(2 * size_t(std::max(d.AngleCount, 0)));
        for (int k = 1; k <= d.AngleCount; ++k) {
            sighted.emplace_back(d.AngleMiddle[k], d.AngleLeft[k]);
            sighted.emplace_back(d.AngleMiddle[k], d.AngleRight[k]);
        }
        std::sort(sighted.begin(), sighted.end());
        sighted.erase(std::unique(sighted.begin(), sighted.end()), sighted.end());
        station_.reserve(sighted.size());
        local_.reserve(sighted.size());
        point_.reserve(sighted.size());
        index_.reserve(sighted.size());
        for (size_t i = 0; i < sighted.size(); ++i) {
            if (i == 0 || sighted[i].first != sighted[i - 1].first)
                stations_.push_back({int(i), 0, 0});
            Station& st = stations_.back();
            station_.push_back(int(stations_.size()) - 1);
            local_.push_back(st.count++);
            point_.push_back(sighted[i].second);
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
    int of(int m, int p) const { return index_.find(tripleKey(0, m, p)) - 1; }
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
        size_t table = 0;
        size_t pairs = 0;
    };
    std::vector<Station> stations_;
    std::vector<int> station_, local_, point_, reverse_; // by ray
    KeyIndex index_; // (station, point) -> ray + 1
    size_t tableWords_ = 0;
};

// A list of angles with the set of its triples and, for each ray, its
// entries with that ray on the left and on the right (in list order).
class AngleList {
public:
    std::vector<AngleRec> items{AngleRec{}}; // 1-based

    explicit AngleList(const Rays* rays = nullptr)
        : rays_(rays)
    {
        if (rays_) {
            table_.assign(rays_->tableWords(), 0);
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
        left_[size_t(a.gl)].push_back(count());
        right_[size_t(a.gr)].push_back(count());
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
void reorderByStation(std::vector<AngleRec>& items, int n)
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
    const auto update = [&](int pos) {
        int i = size + pos - 1;
        tree[i] = items[pos].m;
        for (i >>= 1; i >= 1; i >>= 1)
            tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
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
    for (int b = 1; b <= n; ++b) {
        const int s = firstBelow(b, items[b].m);
        if (s > 0 && s <= n) {
            std::swap(items[b], items[s]);
            update(b);
            update(s);
        }
    }
}

double closureSeconds(double a, double b, double c)
{
    const auto inner = [](double v) { return v >= kPi ? kTwoPi - v : v; };
    const double w = inner(a) + inner(b) + inner(c) - kPi;
    return w * 180.0 * 3600.0 / kPi;
}

} // namespace

void BuildStationAngles(plane_engine::PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    const int n = d.AngleCount;
    // 1. The measured angles, each above π as its explement.
    const Rays rays(d);
    AngleList W(&rays);
    for (int k = 1; k <= n; ++k) {
        AngleRec a{d.AngleLeft[k], d.AngleMiddle[k], d.AngleRight[k], d.AngleValue[k]};
        if (a.v > kPi)
            a = {a.r, a.m, a.l, kTwoPi - a.v};
        W.append(W.withRays(a));
    }
    // 2. Every measured angle in both turning senses.
    for (int k = 1; k <= n; ++k)
        W.appendNew(W.withRays({d.AngleRight[k], d.AngleMiddle[k], d.AngleLeft[k], kTwoPi - d.AngleValue[k]}));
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
    std::vector<AngleRec> C = W.items;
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
    run.state.PlaneRunMode = 0;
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
    d.FoundTriangleCount = 0;
    d.FoundTriangleVertexA.assign(1, 0);
    d.FoundTriangleVertexB.assign(1, 0);
    d.FoundTriangleVertexC.assign(1, 0);
    d.FoundTrianglePointSum.assign(1, 0);
    d.FoundTriangleAngleA.assign(1, 0.0);
    d.FoundTriangleAngleB.assign(1, 0.0);
    d.FoundTriangleAngleC.assign(1, 0.0);
    std::vector<double> foundClosure{0.0};
    // The first entry of the triple (l, m, r) whose rays at m are gl, gr
    // (-1 when m sights l or r by no angle: no entry).
    const auto firstOfTriple = [&](int gl, int gr, int l, int m, int r) {
        if (gl < 0 || gr < 0)
            return 0;
        const std::ptrdiff_t at = rays.pair(gl, gr);
        return at >= 0 ? firstByRays[size_t(at)] : firstOf.find(tripleKey(l, m, r));
    };
    for (int b = 1; b <= cn; ++b) {
        const int A = C[b].l, B = C[b].m, D = C[b].r;
        // At A from D to B: the rays (A, D) and (A, B), the second the way
        // back of b's left ray (B, A); at D from B to A likewise.
        const int aToB = rays.reverse(C[b].gl);
        const int aToD = aToB >= 0 ? rays.beside(aToB, D) : -1;
        const int atA = firstOfTriple(aToD, aToB, D, A, B);
        const int atD = atA ? firstOfTriple(rays.reverse(C[b].gr), aToD >= 0 ? rays.reverse(aToD) : -1, B, D, A) : 0;
        if (!atA || !atD)
            continue;
        for (int s = atA; s != 0; s = following[s]) {
            for (int e = atD; e != 0; e = following[e]) {
                ++d.FoundTriangleCount;
                d.FoundTriangleAngleA.push_back(C[s].v);
                d.FoundTriangleAngleB.push_back(C[b].v);
                d.FoundTriangleAngleC.push_back(C[e].v);
                d.FoundTriangleVertexA.push_back(A);
                d.FoundTriangleVertexB.push_back(B);
                d.FoundTriangleVertexC.push_back(D);
                d.FoundTrianglePointSum.push_back(A + B + D);
                foundClosure.push_back(closureSeconds(C[s].v, C[b].v, C[e].v));
            }
        }
    }
    // 12. One triangle per set of vertices: the last discovery survives.
    const auto vertexKey = [&](int t) {
        int v[3] = {d.FoundTriangleVertexA[t], d.FoundTriangleVertexB[t], d.FoundTriangleVertexC[t]};
        std::sort(v, v + 3);
        return tripleKey(v[0], v[1], v[2]);
    };
    // The triangles sorted by their vertices and then by discovery: the
    // last of each set of vertices stays.
    std::vector<std::pair<std::uint64_t, int>> byKey(size_t(std::max(d.FoundTriangleCount, 0)));
    for (int t = 1; t <= d.FoundTriangleCount; ++t)
        byKey[size_t(t) - 1] = {vertexKey(t), t};
    std::sort(byKey.begin(), byKey.end());
    std::vector<char> survives(byKey.size() + 1, 0);
    for (size_t i = 0; i < byKey.size(); ++i)
        if (i + 1 == byKey.size() || byKey[i + 1].first != byKey[i].first)
            survives[size_t(byKey[i].second)] = 1;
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
