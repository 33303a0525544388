#include "gnss/report/xyh_triangles.h"

#include "common/grid_cells.h"
#include "gnss/report/xyh_table.h"
#include "terrain/delaunay.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <span>

namespace gnss_report {

namespace {

constexpr double kSamePlace = 1e-6;

// The vertex of every point, in list order: a point within kSamePlace of an
// earlier vertex (both coordinates) stands at it, any other makes a new one.
// The vertices are kept ordered by X, so only those within kSamePlace in X
// are compared.
std::vector<int> vertexOfPoints(const std::vector<double>& X, const std::vector<double>& Y, std::vector<int>& firstPoint)
{
    std::multimap<double, int> byX; // X of a vertex's point -> vertex
    std::vector<int> vertex(X.size(), -1);
    for (size_t i = 0; i < X.size(); ++i) {
        int found = -1;
        for (auto it = byX.lower_bound(X[i] - kSamePlace); it != byX.end() && it->first <= X[i] + kSamePlace; ++it)
            if (std::fabs(Y[size_t(firstPoint[size_t(it->second)])] - Y[i]) <= kSamePlace && (found < 0 || it->second < found))
                found = it->second;
        if (found < 0) {
            found = int(firstPoint.size());
            firstPoint.push_back(int(i));
            byX.emplace(X[i], found);
        }
        vertex[i] = found;
    }
    return vertex;
}

// Ordered pairs of numbers (open addressing: one block of memory).
class PairSet {
public:
    bool contains(uint32_t a, uint32_t b) const
    {
        if (slots_.empty())
            return false;
        const uint64_t key = keyOf(a, b);
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == kEmpty)
                return false;
            if (slots_[i] == key)
                return true;
        }
    }
    void insert(uint32_t a, uint32_t b)
    {
        if (4 * (count_ + 1) > 3 * slots_.size())
            grow();
        place(keyOf(a, b));
        ++count_;
    }

private:
    static constexpr uint64_t kEmpty = UINT64_MAX; // no pair: names are fewer than 2^32
    static uint64_t keyOf(uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; }
    static size_t hash(uint64_t k)
    {
        k = (k ^ (k >> 31)) * 0x7fb5d329728ea185ull;
        return size_t(k ^ (k >> 27));
    }
    void place(uint64_t key)
    {
        const size_t mask = slots_.size() - 1;
        size_t i = hash(key) & mask;
        while (slots_[i] != kEmpty)
            i = (i + 1) & mask;
        slots_[i] = key;
    }
    void grow()
    {
        std::vector<uint64_t> old(slots_.empty() ? 64 : 2 * slots_.size(), kEmpty);
        old.swap(slots_);
        for (uint64_t key : old)
            if (key != kEmpty)
                place(key);
    }
    std::vector<uint64_t> slots_;
    size_t count_ = 0;
};

// Plane coordinates beyond this are no survey grid's (and would overflow the
// triangulation's arithmetic).
constexpr double kLargestCoordinate = 1e12;

} // namespace

namespace {

// TriangleBaselines() as pairs of numbers in the list of names. letGo() is
// called once what the pairs need of the lists is taken: the caller may
// empty them then.
std::vector<std::array<int, 2>> trianglePairs(const std::vector<QString>& names, const std::vector<double>& X,
                                              const std::vector<double>& Y, QStringList* coincident,
                                              const std::function<void()>& letGo = {})
{
    std::vector<std::array<int, 2>> written;
    std::vector<int> firstPoint;
    const std::vector<int> vertex = vertexOfPoints(X, Y, firstPoint);
    // The points at vertex v, in list order: at[atStart[v] .. atStart[v + 1]).
    std::vector<int> atStart(firstPoint.size() + 1, 0), at(vertex.size());
    for (int v : vertex)
        ++atStart[size_t(v) + 1];
    for (size_t v = 1; v < atStart.size(); ++v)
        atStart[v] += atStart[v - 1];
    {
        std::vector<int> next(atStart.begin(), atStart.end() - 1);
        for (size_t i = 0; i < vertex.size(); ++i)
            at[size_t(next[size_t(vertex[i])]++)] = int(i);
    }
    const auto pointsAt = [&](int v) {
        return std::span<const int>(at.data() + atStart[size_t(v)], at.data() + atStart[size_t(v) + 1]);
    };
    if (coincident)
        for (int v = 0; v < int(firstPoint.size()); ++v)
            if (pointsAt(v).size() > 1) {
                QStringList group;
                for (int p : pointsAt(v))
                    group << names[size_t(p)];
                *coincident << group.join(QStringLiteral(" - "));
            }
    if (firstPoint.size() < 3)
        return written;
    std::vector<double> ex, ny;
    ex.reserve(firstPoint.size()), ny.reserve(firstPoint.size());
    for (int p : firstPoint) {
        ex.push_back(Y[size_t(p)]);
        ny.push_back(X[size_t(p)]);
    }
    // Names by number, so that a pair of names is a pair of numbers: each
    // name's number is the first point of that name (the points in order of
    // their names, then of their place in the list).
    std::vector<uint32_t> nameOf(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        nameOf[i] = uint32_t(i);
    std::sort(nameOf.begin(), nameOf.end(), [&](uint32_t a, uint32_t b) {
        const int c = names[a].compare(names[b]);
        return c < 0 || (c == 0 && a < b);
    });
    {
        // nameOf now lists the points by name; each takes the first of its run.
        std::vector<uint32_t> byName;
        byName.swap(nameOf);
        nameOf.resize(byName.size());
        for (size_t k = 0; k < byName.size(); ++k)
            nameOf[byName[k]] = k > 0 && names[byName[k]] == names[byName[k - 1]] ? nameOf[byName[k - 1]] : byName[k];
    }
    if (letGo)
        letGo();
    terrain::Triangulation t;
    t.build(ex, ny);
    // The pairs of names met, either way round, and the pairs of points
    // written: the list of names is made once all are known.
    PairSet seen;
    auto add = [&](int a, int b) {
        const uint32_t na = nameOf[size_t(a)], nb = nameOf[size_t(b)];
        if (seen.contains(na, nb) || seen.contains(nb, na))
            return;
        seen.insert(na, nb);
        written.push_back({a, b});
    };
    // A side's pairs in table order: a name at one end joined to the first
    // name at the other.
    std::vector<int> both;
    auto side = [&](int P, int Q) {
        both.assign(pointsAt(P).begin(), pointsAt(P).end());
        both.insert(both.end(), pointsAt(Q).begin(), pointsAt(Q).end());
        std::sort(both.begin(), both.end());
        for (int j : both) {
            const int other = vertex[size_t(j)] == P ? Q : P;
            add(j, pointsAt(other).front());
        }
    };
    t.forEachTriangle([&](int a, int b, int c) {
        side(a, b);
        side(b, c);
        side(c, a);
    });
    written.shrink_to_fit();
    return written;
}

} // namespace

std::vector<TXyhPair> TriangleBaselines(const std::vector<QString>& names, const std::vector<double>& X,
                                        const std::vector<double>& Y, QStringList* coincident)
{
    const std::vector<std::array<int, 2>> written = trianglePairs(names, X, Y, coincident);
    std::vector<TXyhPair> pairs;
    pairs.reserve(written.size());
    for (const std::array<int, 2>& w : written)
        pairs.emplace_back(names[size_t(w[0])], names[size_t(w[1])]);
    return pairs;
}

TTriangleBuild BuildTriangleNetwork(platform::GridModel& points, platform::GridModel& baselines)
{
    TTriangleBuild build;
    for (int r = 1; r <= 3; ++r)
        if (r < baselines.rowCount() && (!XyhCell(baselines, 1, r).isEmpty() || !XyhCell(baselines, 2, r).isEmpty()))
            return build;
    build.ran = true;
    // The points by number, each with its row: the sides are written from
    // the names in the point grid, the lists let go first.
    std::vector<QString> names;
    std::vector<double> X, Y;
    std::vector<int> rowOf;
    for (int r = 1; r < points.rowCount(); ++r) {
        if (XyhCell(points, 1, r).isEmpty() || XyhCell(points, 2, r).isEmpty() || XyhCell(points, 3, r).isEmpty()
            || XyhCell(points, 4, r).isEmpty())
            continue;
        const double x = GridCellToFloat(points, 2, r, points.cell(2, 0));
        const double y = GridCellToFloat(points, 3, r, points.cell(3, 0));
        GridCellToFloat(points, 4, r, points.cell(4, 0));
        if (!(std::fabs(x) <= kLargestCoordinate && std::fabs(y) <= kLargestCoordinate))
            continue;
        X.push_back(x);
        Y.push_back(y);
        names.push_back(XyhCell(points, 1, r));
        rowOf.push_back(r);
    }
    const std::vector<std::array<int, 2>> pairs = trianglePairs(names, X, Y, &build.coincident, [&] { names = {}, X = {}, Y = {}; });
    names = {}, X = {}, Y = {};
    if (pairs.empty())
        return build;
    if (baselines.rowCount() < int(pairs.size()) + 1)
        baselines.setRowCount(int(pairs.size()) + 1);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const int r = int(i) + 1;
        baselines.setCell(0, r, QString::number(r));
        baselines.setCell(1, r, XyhCell(points, 1, rowOf[size_t(pairs[i][0])]));
        baselines.setCell(2, r, XyhCell(points, 1, rowOf[size_t(pairs[i][1])]));
        baselines.removeCheckBox(3, r);
        baselines.setCell(3, r, QString());
        baselines.addCheckBox(3, r, false);
    }
    PrepareXyhBaselineRows(baselines);
    build.baselines = int(pairs.size());
    return build;
}

bool BaselineTableIncomplete(const platform::GridModel& points, const platform::GridModel& baselines)
{
    if (points.rowCount() < 3 || baselines.rowCount() <= 2)
        return true;
    for (int r = 1; r <= 2; ++r)
        if (XyhCell(points, 1, r).isEmpty() || XyhCell(points, 2, r).isEmpty() || XyhCell(baselines, 1, r).isEmpty()
            || XyhCell(baselines, 2, r).isEmpty())
            return true;
    return false;
}

} // namespace gnss_report
