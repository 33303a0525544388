#include "gnss/report/loops.h"

#include "gnss/report/doubtful_baselines.h"
#include "gnss/report/limits.h"
#include "gnss/report/loops_search.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <unordered_set>

namespace gnss_report {

QString TLoop::variantSymbols(int v) const
{
    QString s;
    for (int n = 0; n < sideCount(); ++n) {
        if (n > 0)
            s += QLatin1Char('_');
        s += variants[size_t(v)].Ky[size_t(n)];
    }
    return s;
}

namespace {

// Variants a loop keeps in full, and the variants one run evaluates at most.
constexpr size_t kMaxLoopVariants = 64;
constexpr size_t kVariantBudget = size_t(1) << 21;

// The baselines' end points by number, each name as the search compares
// them: without the blanks around it and in upper case ("gps1 " and "GPS1"
// are one point to a surveyor), with the first spelling met of each for the
// reports. Baselines by point and by unordered pair of points, each in list
// order; a baseline from a point to itself closes no loop and is in
// neither. Each list is one block, counted first.
struct BaselineIndex {
    std::vector<QString> shown;               // by point
    std::vector<int> pointOfName;             // by name of the baselines' table
    std::vector<int> pairOf;                  // by baseline (-1: from a point to itself)
    // The baselines of point p are byPoint[pointStart[p] .. pointStart[p + 1]),
    // those of pair q byPair[pairStart[q] .. pairStart[q + 1]).
    std::vector<int> pointStart, byPoint, pairStart, byPair;
    QHash<quint64, int> pairs;                // by pairKey()

    static quint64 pairKey(int a, int b)
    {
        return a < b ? quint64(quint32(a)) << 32 | quint32(b) : quint64(quint32(b)) << 32 | quint32(a);
    }
    static QString key(const QString& name) { return name.trimmed().toUpper(); }

    explicit BaselineIndex(const LoopBaselines& b) : list_(b.list)
    {
        const std::vector<LoopBaselines::Baseline>& list = b.list;
        pairOf.reserve(list.size());
        pointOfName.assign(b.names.size(), -1);
        {
            // Each name is keyed once, in the order the baselines meet it.
            QHash<QString, int> points;
            for (const LoopBaselines::Baseline& l : list) {
                std::array<int, 2> e{};
                for (int end = 0; end < 2; ++end) {
                    int& p = pointOfName[end ? l.T2 : l.T1];
                    if (p < 0) {
                        const QString trimmed = b.names[end ? l.T2 : l.T1].trimmed();
                        auto it = points.constFind(trimmed.toUpper());
                        if (it == points.cend()) {
                            it = points.insert(trimmed.toUpper(), int(shown.size()));
                            shown.push_back(trimmed);
                        }
                        p = *it;
                    }
                    e[size_t(end)] = p;
                }
                if (e[0] == e[1]) {
                    pairOf.push_back(-1);
                    continue;
                }
                auto it = pairs.constFind(pairKey(e[0], e[1]));
                if (it == pairs.cend())
                    it = pairs.insert(pairKey(e[0], e[1]), int(pairs.size()));
                pairOf.push_back(*it);
            }
        }
        pointStart.assign(shown.size() + 1, 0);
        pairStart.assign(size_t(pairs.size()) + 1, 0);
        for (size_t i = 0; i < list.size(); ++i) {
            if (pairOf[i] < 0)
                continue;
            const std::array<int, 2> e = ends(int(i));
            ++pointStart[size_t(e[0]) + 1], ++pointStart[size_t(e[1]) + 1];
            ++pairStart[size_t(pairOf[i]) + 1];
        }
        for (size_t p = 1; p < pointStart.size(); ++p)
            pointStart[p] += pointStart[p - 1];
        for (size_t q = 1; q < pairStart.size(); ++q)
            pairStart[q] += pairStart[q - 1];
        byPoint.resize(size_t(pointStart.back()));
        byPair.resize(size_t(pairStart.back()));
        std::vector<int> pointAt(pointStart.begin(), pointStart.end() - 1), pairAt(pairStart.begin(), pairStart.end() - 1);
        for (int i = 0; i < int(list.size()); ++i) {
            if (pairOf[size_t(i)] < 0)
                continue;
            const std::array<int, 2> e = ends(i);
            byPair[size_t(pairAt[size_t(pairOf[size_t(i)])]++)] = i;
            byPoint[size_t(pointAt[size_t(e[0])]++)] = i;
            byPoint[size_t(pointAt[size_t(e[1])]++)] = i;
        }
    }
    // The end points of baseline i: T1, T2.
    std::array<int, 2> ends(int i) const
    {
        const LoopBaselines::Baseline& l = list_[size_t(i)];
        return {pointOfName[l.T1], pointOfName[l.T2]};
    }
    int pair(int a, int b) const { return pairs.value(pairKey(a, b), -1); }
    bool joined(int a, int b) const { return pair(a, b) >= 0; }
    std::span<const int> atPoint(int p) const
    {
        return {byPoint.data() + pointStart[size_t(p)], byPoint.data() + pointStart[size_t(p) + 1]};
    }
    std::span<const int> ofPair(int q) const
    {
        return {byPair.data() + pairStart[size_t(q)], byPair.data() + pairStart[size_t(q) + 1]};
    }

private:
    const std::vector<LoopBaselines::Baseline>& list_;

public:

    // The baselines that share a point with baseline b, in list order (into
    // out, a buffer reused from call to call).
    void neighbours(int b, std::vector<int>& out) const
    {
        const std::array<int, 2> e = ends(b);
        const std::span<const int> a = atPoint(e[0]), c = atPoint(e[1]);
        out.clear();
        std::set_union(a.begin(), a.end(), c.begin(), c.end(), std::back_inserter(out));
    }
};

// Whether a baseline joins two points, by their names as the search
// compares them.
class JoinedPairs {
public:
    explicit JoinedPairs(const LoopBaselines& b)
    {
        std::vector<int> pointOfName(b.names.size(), -1);
        const auto named = [&](uint32_t name) {
            int& p = pointOfName[name];
            if (p < 0)
                p = point(BaselineIndex::key(b.names[name]));
            return p;
        };
        for (const LoopBaselines::Baseline& l : b.list) {
            const int a = named(l.T1), c = named(l.T2);
            if (a != c)
                pairs_.insert(BaselineIndex::pairKey(a, c));
        }
    }
    // Over the records themselves, which it reads where they are.
    explicit JoinedPairs(const std::vector<TTridocanhB1>& list)
    {
        for (const TTridocanhB1& b : list) {
            const int a = point(BaselineIndex::key(b.T1)), c = point(BaselineIndex::key(b.T2));
            if (a != c)
                pairs_.insert(BaselineIndex::pairKey(a, c));
        }
    }
    bool joined(const QString& a, const QString& b) const
    {
        const int pa = points_.value(BaselineIndex::key(a), -1), pb = points_.value(BaselineIndex::key(b), -1);
        return pa >= 0 && pb >= 0 && pairs_.contains(BaselineIndex::pairKey(pa, pb));
    }

private:
    int point(const QString& key)
    {
        auto it = points_.constFind(key);
        if (it == points_.cend())
            it = points_.insert(key, int(points_.size()));
        return *it;
    }
    QHash<QString, int> points_;
    QSet<quint64> pairs_;
};

// The pairs of points met in one pass: a pass is a new stamp, so nothing is
// cleared between passes.
class PairsMet {
public:
    explicit PairsMet(const BaselineIndex& index) : index_(index), stamp_(index.pairStart.size() - 1, -1) {}
    void nextPass() { ++pass_; }
    // True the first time in this pass the pair of end points of baseline b is met.
    bool first(int b)
    {
        int& s = stamp_[size_t(index_.pairOf[size_t(b)])];
        if (s == pass_)
            return false;
        s = pass_;
        return true;
    }

private:
    const BaselineIndex& index_;
    std::vector<int> stamp_;
    int pass_ = 0;
};

// The path of two baselines through their shared point: the four cases in
// order, a later one replacing an earlier one. False when none holds.
bool pathOf(const std::array<int, 2>& bi, const std::array<int, 2>& bj, int& p1, int& p2, int& p3)
{
    bool found = false;
    if (bj[0] == bi[1] && bj[1] != bi[0]) {
        p1 = bi[0], p2 = bi[1], p3 = bj[1], found = true;
    }
    if (bj[0] == bi[0] && bj[1] != bi[1]) {
        p1 = bi[1], p2 = bi[0], p3 = bj[1], found = true;
    }
    if (bj[1] == bi[0] && bj[0] != bi[1]) {
        p1 = bj[0], p2 = bi[0], p3 = bi[1], found = true;
    }
    if (bj[1] == bi[1] && bj[0] != bi[0]) {
        p1 = bi[0], p2 = bi[1], p3 = bj[0], found = true;
    }
    return found;
}

// The corners of a loop whatever their order, for its first finding only.
std::array<int, 4> cornerKey(std::array<int, 4> corners)
{
    std::sort(corners.begin(), corners.end());
    return corners;
}
struct CornerKeyHash {
    size_t operator()(const std::array<int, 4>& k) const
    {
        size_t h = 0;
        for (int c : k)
            h = h * 0x9e3779b97f4a7c15ull + size_t(uint32_t(c));
        return h ^ (h >> 29);
    }
};

// A loop's corners by point number; a triangle's fourth is -1.
using Corners = std::array<int, 4>;

TLoop newLoop(const Corners& corners, const BaselineIndex& index)
{
    TLoop loop;
    loop.corners.reserve(corners[3] < 0 ? 3 : 4);
    for (int c : corners)
        if (c >= 0)
            loop.corners.push_back(index.shown[size_t(c)]);
    loop.Shvk = loop.corners.join(QLatin1Char('_'));
    return loop;
}

// The measurements of each side of a loop, in list order: the baselines
// between its corners (the index's own list) and their components and
// height differences signed in the loop direction, held while its variants
// are made. A variant's symbols are read when it is kept.
struct SideMeasurements {
    std::array<std::span<const int>, 4> K;
    std::array<std::vector<double>, 4> Dx, Dy, Dz, Dh;
};

// The variants of a loop from its sides' measurements.
void fillLoop(TLoop& loop, const Corners& corners, const LoopBaselines& baselines, const BaselineIndex& index,
              size_t& budget, LoopSearchRoom& room)
{
    const int sides = loop.sideCount();
    SideMeasurements m;
    for (int n = 0; n < sides; ++n) {
        const int S = corners[size_t(n)];
        const int E = corners[size_t(n + 1) % size_t(sides)];
        const int on = index.pair(S, E);
        if (on < 0)
            continue;
        m.K[size_t(n)] = index.ofPair(on);
        const size_t measured = m.K[size_t(n)].size();
        const int first = m.K[size_t(n)].front();
        loop.sideBaselines[size_t(n)] = index.ends(first)[0] == S ? first + 1 : -(first + 1);
        m.Dx[size_t(n)].reserve(measured), m.Dy[size_t(n)].reserve(measured);
        m.Dz[size_t(n)].reserve(measured), m.Dh[size_t(n)].reserve(measured);
        for (int i : m.K[size_t(n)]) {
            const LoopBaselines::Baseline& b = baselines.list[size_t(i)];
            const double sign = index.ends(i)[0] == S ? 1.0 : -1.0;
            m.Dx[size_t(n)].push_back(sign * b.DX);
            m.Dy[size_t(n)].push_back(sign * b.DY);
            m.Dz[size_t(n)].push_back(sign * b.DZ);
            m.Dh[size_t(n)].push_back(isMissing(b.DH) ? MissingValue : sign * b.DH);
        }
    }
    // Sides repeated k times give k^3 or k^4 variants: past kMaxLoopVariants
    // only the loop's best and worst variant (by linear closure) are kept,
    // and past the run's budget of evaluations the rest are not looked at.
    double product = 1;
    for (int n = 0; n < sides; ++n)
        product *= double(m.K[size_t(n)].size());
    const size_t total = product > 1e18 ? size_t(1e18) : size_t(product);
    loop.variantsAll = total;
    if (total == 0)
        return;
    const bool cut = total > kMaxLoopVariants;
    const size_t looked = cut ? std::min<size_t>(total, std::max<size_t>(budget, 1)) : total;
    budget -= std::min(budget, looked);
    if (cut) {
        loop.variantsCut = total;
        loop.variantsLooked = looked;
    }
    loop.variants.reserve(cut ? 2 : total);
    struct Variant {
        std::array<int, 4> at{0, 0, 0, 0};
        double dx = 0, dy = 0, dz = 0, ds = 0, ca = 0, dh = 0;
    };
    const auto evaluate = [&](size_t v) {
        Variant r;
        // at[] counts in mixed radix, the last side fastest.
        size_t rest = v;
        for (int n = sides - 1; n >= 0; --n) {
            const size_t count = size_t(m.K[size_t(n)].size());
            r.at[size_t(n)] = int(rest % count);
            rest /= count;
        }
        bool heights = true;
        for (int n = 0; n < sides; ++n) {
            const size_t k = size_t(r.at[size_t(n)]);
            const double x = m.Dx[size_t(n)][k], y = m.Dy[size_t(n)][k], z = m.Dz[size_t(n)][k];
            r.dx += x, r.dy += y, r.dz += z;
            r.ca += std::sqrt(x * x + y * y + z * z);
            const double h = m.Dh[size_t(n)][k];
            if (isMissing(h))
                heights = false;
            else
                r.dh += h;
        }
        r.ds = std::sqrt(r.dx * r.dx + r.dy * r.dy + r.dz * r.dz);
        if (!heights)
            r.dh = MissingValue;
        return r;
    };
    const auto keep = [&](const Variant& r) {
        TLoopVariant& kept = loop.variants.emplace_back();
        for (int n = 0; n < sides; ++n)
            kept.Ky[size_t(n)] = baselines.symbol(size_t(m.K[size_t(n)][size_t(r.at[size_t(n)])]));
        kept.DX = r.dx, kept.DY = r.dy, kept.DZ = r.dz, kept.DS = r.ds, kept.Ca = r.ca, kept.DH = r.dh;
    };
    if (!cut) {
        for (size_t v = 0; v < total; ++v)
            keep(evaluate(v));
        return;
    }
    LoopSides measured;
    measured.count = sides;
    for (int n = 0; n < sides; ++n) {
        measured.x[size_t(n)] = m.Dx[size_t(n)].data();
        measured.y[size_t(n)] = m.Dy[size_t(n)].data();
        measured.z[size_t(n)] = m.Dz[size_t(n)].data();
        measured.size[size_t(n)] = m.Dx[size_t(n)].size();
    }
    const ClosureExtremes found = loopExtremes(measured, looked, room);
    keep(evaluate(found.best));
    if (looked > 1)
        keep(evaluate(found.worst));
}

// The loops whose variants were cut, said once per loop in the run's notes.
void noteCutLoops(TGnssResults& r, const std::vector<TLoop>& loops)
{
    for (const TLoop& loop : loops) {
        if (!loop.variantsCut)
            continue;
        QString note = QStringLiteral("Vòng khép %1 có %2 tổ hợp cạnh đo lặp: chỉ giữ tổ hợp có sai số khép nhỏ nhất và lớn nhất")
                           .arg(loop.Shvk)
                           .arg(qulonglong(loop.variantsCut));
        if (loop.variantsLooked < loop.variantsCut)
            note += QStringLiteral(" trong %1 tổ hợp đầu").arg(qulonglong(loop.variantsLooked));
        r.Notes << note + QLatin1Char('.');
    }
}

// One variant of a loop as a record of its own (the check run's lists).
TLoop variantRecord(const TLoop& loop, int v, bool heights)
{
    TLoop r;
    r.corners = loop.corners;
    r.Shvk = loop.Shvk;
    r.variants = {loop.variants[size_t(v)]};
    if (!heights)
        r.variants.front().DH = MissingValue, r.variants.front().Kh = 0;
    return r;
}

// The loops' corners as points of an index of the baselines, by their names
// as the search compares them.
class CornerPoints {
public:
    explicit CornerPoints(const BaselineIndex& index) : index_(index)
    {
        for (size_t p = 0; p < index.shown.size(); ++p)
            points_.insert(BaselineIndex::key(index.shown[p]), int(p));
    }
    // The pair joining corners n and n + 1 of `loop`, -1 when no baseline does.
    int side(const TLoop& loop, int n) const
    {
        const int a = points_.value(BaselineIndex::key(loop.T(n)), -1);
        const int b = points_.value(BaselineIndex::key(loop.T((n + 1) % loop.sideCount())), -1);
        return a < 0 || b < 0 ? -1 : index_.pair(a, b);
    }
    int point(const QString& name) const { return points_.value(BaselineIndex::key(name), -1); }

private:
    const BaselineIndex& index_;
    QHash<QString, int> points_;
};

// The hits of the failing variants a loop holds as its own records: on each
// side, every measurement of the side's pair with the variant's symbol.
void tallyHeldVariants(const TLoop& loop, size_t kind, size_t place, const LoopBaselines& baselines, const BaselineIndex& index,
                       const CornerPoints& corners, TSuspectTally& tally, const std::function<void(int)>& failing)
{
    const int sides = loop.sideCount();
    for (int v = 0; v < loop.variantCount(); ++v) {
        const TLoopVariant& variant = loop.variants[size_t(v)];
        if (!(variant.DS > variant.Ks))
            continue;
        if (failing)
            failing(v);
        const double excess = (variant.DS - variant.Ks) * 100.0 / variant.Ks;
        for (int n = 0; n < sides; ++n) {
            const int q = corners.side(loop, n);
            if (q < 0)
                continue;
            for (int b : index.ofPair(q))
                if (baselines.symbol && baselines.symbol(size_t(b)) == variant.Ky[size_t(n)])
                    tally.hit(size_t(q), uint32_t(b), {uint32_t(b), uint32_t(kind), uint32_t(place), uint32_t(n), uint32_t(v)}, excess,
                              loop.variantSymbols(v), loop.Shvk);
        }
    }
}

// Every variant of every loop of `source` against its limits: the failing
// ones counted, tallied and (a loop's first kMaxPrintedVariants) recorded.
void checkVariants(TGnssResults& r, List<TLoop>& source, List<TLoop>& out, int standard, size_t kind, const LoopBaselines& baselines)
{
    if (!source)
        return;
    const bool heights = !source->empty() && !source->front().variants.empty() && !isMissing(source->front().variants.front().DH);
    out.emplace();
    const BaselineIndex index(baselines);
    const size_t pairs = index.pairStart.size() - 1;
    if (!r.Suspects || r.Suspects->tallied[kind] || r.Suspects->pairs() != pairs)
        r.Suspects = std::make_shared<TSuspectTally>(pairs);
    TSuspectTally& tally = *r.Suspects;
    tally.tallied[kind] = true;
    // Names are looked up only for loops the search did not make.
    std::unique_ptr<CornerPoints> corners;
    size_t budget = kCheckVariantBudget;
    for (size_t l = 0; l < source->size(); ++l) {
        TLoop& loop = (*source)[l];
        GetGioihanLoop(standard, loop);
        loop.variantsChecked = loop.variantsFailing = 0;
        const int sides = loop.sideCount();
        // The sides as the search found them, when it went over these baselines.
        std::array<int, 4> pair{-1, -1, -1, -1};
        bool measured = sides >= 3;
        for (int n = 0; n < sides && measured; ++n) {
            const int s = loop.sideBaselines[size_t(n)];
            const size_t first = size_t(s < 0 ? -s : s) - 1;
            measured = s != 0 && first < baselines.list.size() && (pair[size_t(n)] = index.pairOf[first]) >= 0
                       && size_t(index.ofPair(pair[size_t(n)]).front()) == first;
        }
        if (!measured) {
            // A loop made without these baselines: the variants it holds.
            loop.variantsChecked = size_t(loop.variantCount());
            if (!corners)
                corners = std::make_unique<CornerPoints>(index);
            tallyHeldVariants(loop, kind, l, baselines, index, *corners, tally, [&](int v) {
                if (++loop.variantsFailing <= kMaxPrintedVariants)
                    out->push_back(variantRecord(loop, v, heights));
            });
            continue;
        }
        // Each side's measurements signed in the loop's direction, their
        // lengths, symbols and the measurements of the same symbol (a hit
        // goes to each: two baselines of a pair may share one).
        struct Side {
            std::vector<double> x, y, z, h, length;
            std::vector<QString> symbol;
            std::vector<int> place;
            std::vector<std::vector<int>> alike;
        };
        std::array<Side, 4> side;
        double product = 1;
        for (int n = 0; n < sides; ++n) {
            Side& s = side[size_t(n)];
            const std::span<const int> m = index.ofPair(pair[size_t(n)]);
            s.place.assign(m.begin(), m.end());
            // The side's start: the first baseline's start, or its end when it runs against the loop.
            const int start = index.ends(m.front())[loop.sideBaselines[size_t(n)] > 0 ? 0 : 1];
            for (int i : m) {
                const LoopBaselines::Baseline& b = baselines.list[size_t(i)];
                const double sign = index.ends(i)[0] == start ? 1.0 : -1.0;
                s.x.push_back(sign * b.DX), s.y.push_back(sign * b.DY), s.z.push_back(sign * b.DZ);
                s.h.push_back(isMissing(b.DH) ? MissingValue : sign * b.DH);
                s.length.push_back(std::sqrt(b.DX * b.DX + b.DY * b.DY + b.DZ * b.DZ));
                s.symbol.push_back(baselines.symbol ? baselines.symbol(size_t(i)) : QString());
            }
            s.alike.resize(m.size());
            for (size_t a = 0; a < m.size(); ++a)
                for (size_t c = 0; c < m.size(); ++c)
                    if (s.symbol[c] == s.symbol[a])
                        s.alike[a].push_back(m[c]);
            product *= double(m.size());
        }
        const size_t total = product > 1e18 ? size_t(1e18) : size_t(product);
        loop.variantsAll = total;
        // The variants in their order (the last side fastest), side by
        // side. Where even the largest closure the variants below a choice
        // can have (that of the choice with the rest's mean measurements,
        // plus each remaining side's farthest measurement from its mean) is
        // within the least limit their perimeters allow, none of them fails:
        // they are judged at once, without the budget's evaluations.
        struct Rest {
            double x = 0, y = 0, z = 0, spread = 0, shortest = 0, longest = 0;
            size_t variants = 1;
        };
        std::array<Rest, 5> rest{}; // rest[n]: the sides n .. last
        for (int n = sides - 1; n >= 0; --n) {
            const Side& s = side[size_t(n)];
            const double count = double(s.x.size());
            double mx = 0, my = 0, mz = 0;
            for (size_t k = 0; k < s.x.size(); ++k)
                mx += s.x[k], my += s.y[k], mz += s.z[k];
            mx /= count, my /= count, mz /= count;
            double far = 0;
            for (size_t k = 0; k < s.x.size(); ++k)
                far = std::max(far, std::sqrt((s.x[k] - mx) * (s.x[k] - mx) + (s.y[k] - my) * (s.y[k] - my) + (s.z[k] - mz) * (s.z[k] - mz)));
            Rest& r = rest[size_t(n)];
            const Rest& after = rest[size_t(n) + 1];
            r.x = after.x + mx, r.y = after.y + my, r.z = after.z + mz, r.spread = after.spread + far;
            r.shortest = after.shortest + *std::min_element(s.length.begin(), s.length.end());
            r.longest = after.longest + *std::max_element(s.length.begin(), s.length.end());
            const double more = double(after.variants) * double(s.x.size());
            r.variants = more > 1e18 ? size_t(1e18) : size_t(more);
        }
        struct Choice {
            double x = 0, y = 0, z = 0, ca = 0, h = 0;
            bool height = true;
        };
        std::array<size_t, 4> at{0, 0, 0, 0};
        size_t v = 0; // the number of the next variant
        const auto judge = [&](const Choice& c) {
            const double ds = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
            const double ks = LoopLinearLimit(standard, sides, c.ca);
            if (ds > ks) {
                if (++loop.variantsFailing <= kMaxPrintedVariants) {
                    TLoop& record = out->emplace_back();
                    record.corners = loop.corners;
                    record.Shvk = loop.Shvk;
                    TLoopVariant& f = record.variants.emplace_back();
                    for (int n = 0; n < sides; ++n)
                        f.Ky[size_t(n)] = side[size_t(n)].symbol[at[size_t(n)]];
                    f.DX = c.x, f.DY = c.y, f.DZ = c.z, f.DS = ds, f.Ca = c.ca, f.Ks = ks;
                    f.DH = heights && c.height ? c.h : MissingValue;
                    f.Kh = heights ? LoopHeightLimit(standard, c.ca) : 0;
                }
                const double excess = (ds - ks) * 100.0 / ks;
                std::array<uint32_t, 4> taken{};
                for (int n = 0; n < sides; ++n)
                    taken[size_t(n)] = uint32_t(side[size_t(n)].place[at[size_t(n)]]);
                for (int n = 0; n < sides; ++n)
                    for (int b : side[size_t(n)].alike[at[size_t(n)]])
                        tally.hit(size_t(pair[size_t(n)]), uint32_t(b), {uint32_t(b), uint32_t(kind), uint32_t(l), uint32_t(n), uint32_t(v)},
                                  excess, taken, sides, loop.Shvk);
            }
            ++v, ++loop.variantsChecked;
            --budget;
        };
        const auto walk = [&](const auto& self, int n, const Choice& c) -> void {
            if (budget == 0)
                return;
            if (n == sides) {
                judge(c);
                return;
            }
            const Rest& r = rest[size_t(n)];
            const double x = c.x + r.x, y = c.y + r.y, z = c.z + r.z;
            const double largest = std::sqrt(x * x + y * y + z * z) + r.spread;
            if (std::isfinite(largest)
                && largest * (1 + 1e-9) + 1e-9 < LoopLinearLimitLeast(standard, sides, c.ca + r.shortest, c.ca + r.longest)) {
                v += r.variants;
                loop.variantsChecked += r.variants;
                return;
            }
            const Side& s = side[size_t(n)];
            for (size_t k = 0; k < s.x.size() && budget > 0; ++k) {
                at[size_t(n)] = k;
                Choice next = c;
                next.x += s.x[k], next.y += s.y[k], next.z += s.z[k], next.ca += s.length[k];
                if (isMissing(s.h[k]))
                    next.height = false;
                else
                    next.h += s.h[k];
                self(self, n + 1, next);
            }
        };
        walk(walk, 0, Choice{});
    }
}

// The triangles and the quadrilaterals over one index of the baselines.
void findTriangles(TGnssResults& r, const LoopBaselines& baselines, const BaselineIndex& index)
{
    const std::vector<LoopBaselines::Baseline>& list = baselines.list;
    r.ListTamgiac.emplace();
    std::vector<Corners> found;
    std::unordered_set<std::array<int, 4>, CornerKeyHash> seen;
    int p1 = 0, p2 = 0, p3 = 0;
    // A baseline measured again between the same points finds no loop its
    // first measurement has not found: only the first of each pair is
    // walked, so repeated baselines cost nothing here.
    PairsMet walked(index), next(index);
    std::vector<int> around;
    for (int i = 0; i < int(list.size()); ++i) {
        const std::array<int, 2> bi = index.ends(i);
        if (bi[0] == bi[1] || !walked.first(i))
            continue;
        next.nextPass();
        index.neighbours(i, around);
        for (int j : around) {
            if (!next.first(j))
                continue;
            if (!pathOf(bi, index.ends(j), p1, p2, p3))
                continue;
            if (!index.joined(p3, p1))
                continue;
            if (!seen.insert(cornerKey({p1, p2, p3, -1})).second)
                continue;
            found.push_back({p1, p2, p3, -1});
        }
    }
    // The loops are made once all are found, each in the room it takes.
    around = std::vector<int>();
    r.ListTamgiac->reserve(found.size());
    size_t budget = kVariantBudget;
    LoopSearchRoom room;
    for (const Corners& corners : found) {
        r.ListTamgiac->push_back(newLoop(corners, index));
        fillLoop(r.ListTamgiac->back(), corners, baselines, index, budget, room);
    }
    noteCutLoops(r, *r.ListTamgiac);
}

void findQuadrilaterals(TGnssResults& r, const LoopBaselines& baselines, const BaselineIndex& index)
{
    const std::vector<LoopBaselines::Baseline>& list = baselines.list;
    r.ListTugiac.emplace();
    std::vector<Corners> found;
    std::unordered_set<std::array<int, 4>, CornerKeyHash> seen;
    int p1 = 0, p2 = 0, p3 = 0;
    PairsMet walked(index), next(index), last(index);
    std::vector<int> around;
    for (int i = 0; i < int(list.size()); ++i) {
        const std::array<int, 2> bi = index.ends(i);
        if (bi[0] == bi[1] || !walked.first(i))
            continue;
        next.nextPass();
        index.neighbours(i, around);
        for (int j : around) {
            if (!next.first(j))
                continue;
            if (!pathOf(bi, index.ends(j), p1, p2, p3))
                continue;
            last.nextPass();
            for (int k : index.atPoint(p3)) {
                if (!last.first(k))
                    continue;
                const std::array<int, 2> bk = index.ends(k);
                int p4 = -1;
                bool extended = false;
                if (bk[0] == p3 && bk[1] != p1 && bk[1] != p2)
                    p4 = bk[1], extended = true;
                if (bk[1] == p3 && bk[0] != p1 && bk[0] != p2)
                    p4 = bk[0], extended = true;
                if (!extended || !index.joined(p4, p1))
                    continue;
                if (!seen.insert(cornerKey({p1, p2, p3, p4})).second)
                    continue;
                found.push_back({p1, p2, p3, p4});
            }
        }
    }
    // The loops are made once all are found, each in the room it takes.
    around = std::vector<int>();
    r.ListTugiac->reserve(found.size());
    size_t budget = kVariantBudget;
    LoopSearchRoom room;
    for (const Corners& corners : found) {
        r.ListTugiac->push_back(newLoop(corners, index));
        fillLoop(r.ListTugiac->back(), corners, baselines, index, budget, room);
    }
    noteCutLoops(r, *r.ListTugiac);
}

// The limits of every quadrilateral, and those of which neither diagonal is
// a measured baseline.
void checkQuadrilaterals(TGnssResults& r, int standard, const JoinedPairs& index)
{
    r.ListTugiac2.emplace();
    for (int q = 0; q < int(r.ListTugiac->size()); ++q) {
        TLoop& loop = (*r.ListTugiac)[size_t(q)];
        GetGioihanLoop(standard, loop);
        if (!index.joined(loop.T(0), loop.T(2)) && !index.joined(loop.T(1), loop.T(3)))
            r.ListTugiac2->push_back(q);
    }
}

} // namespace

std::shared_ptr<TSuspectTally> TallyFailingRecords(const TGnssResults& r, const LoopBaselines& baselines)
{
    const BaselineIndex index(baselines);
    const CornerPoints corners(index);
    auto tally = std::make_shared<TSuspectTally>(index.pairStart.size() - 1);
    const List<TLoop>* lists[] = {&r.ListTamgiac2, &r.ListTugiac3};
    for (size_t kind = 0; kind < 2; ++kind)
        if (hasItems(*lists[kind]))
            for (size_t l = 0; l < (*lists[kind])->size(); ++l)
                tallyHeldVariants((**lists[kind])[l], kind, l, baselines, index, corners, *tally, {});
    return tally;
}

LoopBaselines LoopBaselines::of(const std::vector<TTridocanhB1>& list)
{
    LoopBaselines b;
    b.list.reserve(list.size());
    QHash<QString, uint32_t> names;
    const auto name = [&](const QString& text) {
        auto it = names.constFind(text);
        if (it == names.cend()) {
            it = names.insert(text, uint32_t(b.names.size()));
            b.names.push_back(text);
        }
        return *it;
    };
    for (const TTridocanhB1& l : list) {
        LoopBaselines::Baseline& e = b.list.emplace_back();
        e.T1 = name(l.T1);
        e.T2 = name(l.T2);
        e.DX = l.DX, e.DY = l.DY, e.DZ = l.DZ, e.DH = l.DH;
    }
    b.symbol = [&list](size_t i) { return list[i].Kyhieu; };
    return b;
}

void SSKhepT(TGnssResults& r)
{
    if (!hasItems(r.ListB1))
        return;
    const LoopBaselines b = LoopBaselines::of(*r.ListB1);
    findTriangles(r, b, BaselineIndex(b));
}

void SSKhepTG(TGnssResults& r)
{
    if (!hasItems(r.ListB1))
        return;
    const LoopBaselines b = LoopBaselines::of(*r.ListB1);
    findQuadrilaterals(r, b, BaselineIndex(b));
}

void SSKhepTGKT(TGnssResults& r, int standard)
{
    if (!hasItems(r.ListTugiac))
        return;
    // The baselines are read where they are: a list of none joins nothing.
    static const std::vector<TTridocanhB1> none;
    checkQuadrilaterals(r, standard, JoinedPairs(r.ListB1 ? *r.ListB1 : none));
}

void SSKhepTGKT(TGnssResults& r, int standard, const LoopBaselines& baselines)
{
    if (hasItems(r.ListTugiac))
        checkQuadrilaterals(r, standard, JoinedPairs(baselines));
}


void SSKhep(TGnssResults& r, int standard)
{
    if (!hasItems(r.ListB1)) {
        SSKhepTGKT(r, standard);
        return;
    }
    const LoopBaselines b = LoopBaselines::of(*r.ListB1);
    SSKhepKBTG(r, b);
    SSKhepTGKT(r, standard, b);
}

void SSKhepKBTG(TGnssResults& r)
{
    if (hasItems(r.ListB1))
        SSKhepKBTG(r, LoopBaselines::of(*r.ListB1));
}

void SSKhepKBTG(TGnssResults& r, const LoopBaselines& baselines)
{
    if (baselines.list.empty())
        return;
    const BaselineIndex index(baselines);
    findTriangles(r, baselines, index);
    findQuadrilaterals(r, baselines, index);
}

void SSKhepTKDLon(TGnssResults& r, int standard, const LoopBaselines& baselines)
{
    checkVariants(r, r.ListTamgiac, r.ListTamgiac2, standard, 0, baselines);
}

void SSKhepTGKDLon(TGnssResults& r, int standard, const LoopBaselines& baselines)
{
    checkVariants(r, r.ListTugiac, r.ListTugiac3, standard, 1, baselines);
}

void SSKhepTKDLon(TGnssResults& r, int standard)
{
    static const std::vector<TTridocanhB1> none;
    SSKhepTKDLon(r, standard, LoopBaselines::of(r.ListB1 ? *r.ListB1 : none));
}

void SSKhepTGKDLon(TGnssResults& r, int standard)
{
    static const std::vector<TTridocanhB1> none;
    SSKhepTGKDLon(r, standard, LoopBaselines::of(r.ListB1 ? *r.ListB1 : none));
}

} // namespace gnss_report
