/*
 * Builds the closure routes of a general levelling network and writes them to the route grid.
 * Tutaotuyenkhep reads the settings, the fixed points and the observations into a
 * LevellingRouteInput, and Search swaps the names for small integers and works on index vectors.
 * It finds the junctions, grows a spanning forest from the fixed points, closes one route per line
 * left outside it, drops repeats and turns the numbers back into names. The host's callbacks carry
 * progress and the user's stop, which leaves the search as an exception; the grid is then put back
 * as it was.
 */
#include "network/levelling/levelling_routes.h"

#include "common/grid_cells.h"
#include "network/plane/plane_document.h"
#include "platform/core/errors.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace levelling {

using platform::GridModel;
using plane::Cleaned;

namespace {

const QString kStopText = QStringLiteral("Dừng xử lý tạo tuyến khép");

// A route over name numbers.
struct Route {
    std::vector<int> pts;
    // Search sets this on each route it stores; Tutaotuyenkhep writes no route without it.
    bool closed = false;
};

// One search over one input. It holds references to the input and the host, so both must outlive
// it. Points are numbers from id() throughout, and names return only in junctions() and result().
class Search {
public:
    Search(const LevellingRouteInput& in, const RouteSearchHost& host) : in_(in), host_(host)
    {
        maxPoints_ = in.maxRoutePoints;
        for (const QString& k : in.known)
            known_.push_back(id(k));
        knownSet_ = QSet<int>(known_.begin(), known_.end());
        const int n = int(in.observations.size());
        from_.resize(n);
        to_.resize(n);
        for (int j = 0; j < n; ++j) {
            from_[j] = id(in.observations[j].first);
            to_[j] = id(in.observations[j].second);
        }
        // Sized here, once the fixed points and both ends of the observations have their numbers,
        // because the loop below indexes these lists by point.
        starts_.assign(names_.size(), {});
        ends_.assign(names_.size(), {});
        touches_.assign(names_.size(), {});
        for (int j = 0; j < n; ++j) {
            starts_[from_[j]].push_back(j);
            ends_[to_[j]].push_back(j);
            touches_[from_[j]].push_back(j);
            if (to_[j] != from_[j])
                touches_[to_[j]].push_back(j);
        }
        // Kept rows go into routes_ first, so dropRepeats prefers them to a new route with the
        // same points. They may bring in names no observation uses; those numbers lie past the end
        // of starts_ and ends_, which findJunctions never indexes, as it takes its points from
        // from_.
        for (const QStringList& k : in.kept) {
            Route r;
            for (const QString& s : k)
                r.pts.push_back(id(s));
            r.closed = true;
            routes_.push_back(std::move(r));
        }
        // Must follow the kept rows: result() looks up each inner point of a route here, including
        // names found only in those rows.
        junctionOf_.assign(names_.size(), -1);
    }

    // Records as a junction each point that is not fixed, starts an observation i and is met by at
    // least two more. Stored with it is the smallest 1-based number among i and the first two
    // others: if P starts observations 2 and 3 and ends 1, the entry is (P, 1).
    void findJunctions()
    {
        const int n = int(from_.size());
        for (int i = 0; i < n; ++i) {
            pump();
            const int p = from_[i];
            if (knownSet_.contains(p) || junctionOf_[p] >= 0)
                continue;
            // The first two observations that meet P, besides i starting it.
            int m = n + 1, count = 0;
            std::size_t a = 0, b = 0;
            const std::vector<int>& st = starts_[p];
            const std::vector<int>& en = ends_[p];
            // Merges the two ascending lists, so observations come in table order. One that starts
            // and ends at P stands in both lists and is taken once.
            while (count < 2 && (a < st.size() || b < en.size())) {
                int j;
                if (b >= en.size() || (a < st.size() && st[a] < en[b]))
                    j = st[a++];
                else if (a < st.size() && st[a] == en[b])
                    j = st[a++], ++b;
                else
                    j = en[b++];
                // Observation i is what brought P here, so its start does not count again; it
                // counts only if it also ends at P.
                const bool touch = (j != i && from_[j] == p) || to_[j] == p;
                if (!touch)
                    continue;
                m = std::min({m, i + 1, j + 1});
                ++count;
            }
            if (count >= 2) {
                junctionOf_[p] = int(junctions_.size());
                junctions_.push_back({p, m});
            }
        }
    }

    std::vector<TDiemN> junctions() const
    {
        std::vector<TDiemN> out;
        for (const auto& [p, ida] : junctions_)
            out.push_back({names_[p], ida});
        return out;
    }

    void run()
    {
        findJunctions();
        basis();
        dropRepeats();
    }

    // Turns the routes into names and marks the junctions inside each: It gets the 0-based
    // position in Ten, Ig the observation number stored with that junction. The two end points are
    // left out, and so are positions beyond maxPoints_; the route itself keeps its full length.
    std::vector<TDiemKh> result() const
    {
        std::vector<TDiemKh> out;
        out.reserve(routes_.size());
        for (const Route& r : routes_) {
            TDiemKh k;
            for (int p : r.pts)
                k.Ten << names_[p];
            k.Kh = r.closed;
            for (int x = 1; x <= int(r.pts.size()) - 2 && x + 1 <= maxPoints_; ++x)
                if (const int j = junctionOf_[r.pts[x]]; j >= 0) {
                    k.It.push_back(x);
                    k.Ig.push_back(junctions_[j].second);
                }
            out.push_back(std::move(k));
        }
        return out;
    }

private:
    // Gives a name its number, the next free index of names_ at first sight. Names match only when
    // exactly equal, so callers must clean them beforehand.
    int id(const QString& name)
    {
        const auto it = ids_.constFind(name);
        if (it != ids_.constEnd())
            return *it;
        const int n = int(names_.size());
        ids_.insert(name, n);
        names_.push_back(name);
        return n;
    }

    void pump() const
    {
        if (host_.processEvents)
            host_.processEvents();
    }
    // Lets the host handle its events first, so a stop request made meanwhile is seen at once.
    void stopCheck() const
    {
        pump();
        if (host_.stopRequested && host_.stopRequested())
            platform::fail(kStopText);
    }
    void status(const QString& text) const
    {
        if (host_.status)
            host_.status(text);
    }

    bool isKnown(int p) const { return knownSet_.contains(p); }

    // The routes of a basis of the network's conditions: a spanning forest
    // grown from every fixed point at once (breadth first, so routes stay
    // short), then one route per section outside the forest. A section
    // joining the trees of two fixed points closes a route from fixed point
    // to fixed point; one inside a tree (or in a part of the network without
    // a fixed point) closes a loop at the point where its two paths meet.
    // Each route holds a section no earlier route holds, so the routes are
    // independent, and there are as many as the network has redundant
    // observations: sections - new points. No route runs a section twice.
    // A section measured both ways is one line of the network; with the
    // forward rule the return run closes a loop of its own (out and back).
    void basis()
    {
        const int points = int(names_.size());
        const int n = int(from_.size());
        // A root of -1 means not reached yet. A tree's root has itself as root, parent -1 and
        // depth 0.
        std::vector<int> parent(points, -1), root(points, -1), depth(points, 0);
        std::vector<int> queue;
        queue.reserve(points);
        for (int k : known_)
            if (root[k] < 0) {
                root[k] = k;
                queue.push_back(k);
            }
        // The sections of each pair of points, in table order.
        QHash<quint64, std::vector<int>> pairs;
        // The smaller number goes in the high half, so A-B and B-A share one key.
        const auto pairKey = [](int a, int b) { return (quint64(quint32(std::min(a, b))) << 32) | quint32(std::max(a, b)); };
        std::vector<int> line; // the first section of each pair: the network's lines
        for (int j = 0; j < n; ++j) {
            // An observation from a point to itself joins nothing and would close no route.
            if (from_[j] == to_[j])
                continue;
            std::vector<int>& on = pairs[pairKey(from_[j], to_[j])];
            if (on.empty())
                line.push_back(j);
            on.push_back(j);
        }
        std::vector<std::vector<int>> lines(points);
        for (int j : line) {
            lines[from_[j]].push_back(j);
            lines[to_[j]].push_back(j);
        }
        std::vector<char> inTree(n, 0);
        // Breadth first from position head of the queue. It walks by index because push_back
        // extends the queue during the loop. A point enters once, when its root is set, so the
        // line that first reaches it becomes its tree line and later lines to it stay outside the
        // forest.
        const auto grow = [&](std::size_t head) {
            for (; head < queue.size(); ++head) {
                if (head % 1024 == 0)
                    stopCheck();
                const int p = queue[head];
                for (int j : lines[p]) {
                    const int q = from_[j] == p ? to_[j] : from_[j];
                    if (root[q] >= 0)
                        continue;
                    root[q] = root[p];
                    parent[q] = p;
                    depth[q] = depth[p] + 1;
                    inTree[j] = 1;
                    queue.push_back(q);
                }
            }
        };
        grow(0);
        // Parts without a fixed point: loops only, from their first point.
        for (int j : line)
            for (int p : {from_[j], to_[j]})
                if (root[p] < 0) {
                    // Such a root is not a fixed point, so the isKnown test below sends all lines
                    // of this part to the loop branch.
                    root[p] = p;
                    const std::size_t head = queue.size();
                    queue.push_back(p);
                    grow(head);
                }
        // The points from p up towards the root, without stop itself; with stop -1 the root is
        // included.
        const auto pathUp = [&](int p, int stop) {
            std::vector<int> out;
            for (; p != stop && p >= 0; p = parent[p])
                out.push_back(p);
            return out;
        };
        int made = 0;
        for (int j : line) {
            if (inTree[j])
                continue;
            if (++made % 256 == 0)
                stopCheck();
            const int u = from_[j], v = to_[j];
            Route r;
            r.closed = true;
            // With fixed A and B and lines A-P and P-B, A reaches P first and P-B stays outside: u
            // = P gives A P, v = B adds B, and the route is A P B.
            if (root[u] != root[v] && isKnown(root[u]) && isKnown(root[v])) {
                // root(u) ... u v ... root(v)
                std::vector<int> up = pathUp(u, -1);
                r.pts.assign(up.rbegin(), up.rend());
                for (int q : pathUp(v, -1))
                    r.pts.push_back(q);
            } else {
                // The meeting point of the two paths, then the loop through it.
                int a = u, b = v;
                // Both ends have the same root here: a line joins them, so trees can differ only
                // where both roots are fixed. The climb therefore meets at the root at the latest
                // and never steps to parent -1. With tree lines A-P and A-Q, the line P-Q gives A
                // P Q A.
                while (depth[a] > depth[b])
                    a = parent[a];
                while (depth[b] > depth[a])
                    b = parent[b];
                while (a != b)
                    a = parent[a], b = parent[b];
                std::vector<int> left = pathUp(u, a), right = pathUp(v, a);
                r.pts.push_back(a);
                r.pts.insert(r.pts.end(), left.rbegin(), left.rend());
                r.pts.insert(r.pts.end(), right.begin(), right.end());
                r.pts.push_back(a);
            }
            routes_.push_back(std::move(r));
        }
        // Out and back over one line.
        if (in_.preferForward)
            for (int j : line) {
                const std::vector<int>& on = pairs[pairKey(from_[j], to_[j])];
                for (std::size_t k = 1; k < on.size(); ++k) {
                    Route r;
                    r.closed = true;
                    // Three points, the fewest Tutaotuyenkhep still writes to the grid.
                    r.pts = {from_[on[0]], to_[on[0]], from_[on[0]]};
                    routes_.push_back(std::move(r));
                }
            }
    }

    // Repeats: the first of the same points, in either order, stays (the
    // routes kept from the grid come first).
    void dropRepeats()
    {
        status(QStringLiteral("Đang xử lý loại bỏ các tuyến trùng, thứ:  1"));
        stopCheck();
        QSet<QString> seen;
        std::vector<Route> out;
        for (Route& r : routes_) {
            std::vector<int> rev(r.pts.rbegin(), r.pts.rend());
            // The lesser of the route and its reverse is the key, so 0,2,1 and 1,2,0 both give
            // "0,2,1,". The comma keeps 1,23 apart from 12,3. A loop listed from another starting
            // point has another key.
            const std::vector<int>& key = std::lexicographical_compare(rev.begin(), rev.end(), r.pts.begin(), r.pts.end())
                                              ? rev
                                              : r.pts;
            QString k;
            k.reserve(int(key.size()) * 3);
            for (int v : key)
                k += QString::number(v) + QLatin1Char(',');
            if (seen.contains(k))
                continue;
            seen.insert(k);
            out.push_back(std::move(r));
        }
        routes_ = std::move(out);
    }

    const LevellingRouteInput& in_;
    const RouteSearchHost& host_;
    QHash<QString, int> ids_;
    std::vector<QString> names_;
    std::vector<int> known_;
    QSet<int> knownSet_;
    std::vector<int> from_, to_;
    std::vector<std::vector<int>> starts_, ends_, touches_; // observation indexes, ascending
    std::vector<std::pair<int, int>> junctions_;            // name, Ida
    std::vector<int> junctionOf_;
    std::vector<Route> routes_;
    int maxPoints_ = 30;
};

// A route box: its leading digits; false when it has none.
bool leadingNumber(const QString& text, int* value)
{
    // "12 km" gives 12; an empty text or "-5" gives false. Only ASCII digits count, and reading
    // stops once the value reaches 1000000, so it cannot overflow.
    const QString t = text.trimmed();
    int k = 0;
    long long v = 0;
    while (k < t.size() && t[k].isDigit() && t[k].unicode() < 128 && v < 1000000)
        v = v * 10 + (t[k++].unicode() - '0');
    *value = int(v);
    return k > 0;
}

} // namespace

std::vector<TDiemN> FindJunctions(const LevellingRouteInput& in)
{
    // No callbacks are set, so pump() does nothing. It is a named object because Search keeps a
    // reference to it.
    const RouteSearchHost none;
    Search s(in, none);
    s.findJunctions();
    return s.junctions();
}

std::vector<TDiemKh> FindLevellingRoutes(const LevellingRouteInput& in, const RouteSearchHost& host)
{
    Search s(in, host);
    s.run();
    return s.result();
}

// Fills the route grid from the document. A single line needs no routes and returns at once, and a
// bad number in a settings box fails before the grid is touched.
void Tutaotuyenkhep(LevellingDocument& doc, const RouteSearchHost& host)
{
    if (doc.settings.singleLine()) {
        if (host.tell)
            host.tell(QStringLiteral("Tuyến đơn không cần tạo tuyến khép \"OK thoát\"?"));
        return;
    }
    LevellingRouteInput in;
    if (!leadingNumber(doc.settings.sEdit1, &in.maxRoutePoints))
        platform::fail(QStringLiteral("Số điểm tuyến khép nhập không đúng số nguyên: [") + doc.settings.sEdit1.trimmed() +
                       QLatin1Char(']'));
    if (!leadingNumber(doc.settings.sEdit2, &in.passLimit))
        platform::fail(QStringLiteral("Số lần tính lặp nhập không đúng số nguyên: [") + doc.settings.sEdit2.trimmed() +
                       QLatin1Char(']'));
    in.preferForward = doc.settings.sCheckBox1;
    const GridModel& h = doc.Gridcaodogoc;
    for (int r = 1; r < h.rowCount(); ++r)
        if (!Cleaned(h, 1, r).isEmpty())
            in.known << Cleaned(h, 1, r);
    const GridModel& d = doc.Gridtridochenhcao;
    // Rows lacking either name are skipped, so observation numbers in the search count complete
    // rows, not grid rows.
    for (int r = 1; r < d.rowCount(); ++r) {
        const QString a = Cleaned(d, 1, r), b = Cleaned(d, 2, r);
        if (!a.isEmpty() && !b.isEmpty())
            in.observations.emplace_back(a, b);
    }
    GridModel& g = doc.Gridvongkhep;
    // What the grid held, put back when the search is stopped.
    const int oldColumns = g.columnCount(), oldRows = g.rowCount();
    // Copied before the clearing below, which is what has to be undone if the search throws.
    std::vector<QStringList> oldCells;
    for (int r = 0; r < oldRows; ++r)
        oldCells.push_back(g.rowCells(r));
    if (GridIsEmpty(g)) {
        if (host.status)
            host.status(QStringLiteral("Đang xử lý tự tạo tuyến khép..."));
    } else {
        // Without an askYes callback the answer counts as no, and the existing routes are kept.
        const bool replace = host.askYes &&
                             host.askYes(QStringLiteral("Đã tồn tại các tuyến khép tại bảng tuyến kiểm tra khép \"Có xóa "
                                                        "toàn bộ và tạo lại ấn YES, hoặc dữ lại và tạo thêm ấn No\"?"));
        if (!replace)
            for (int r = 1; r < g.rowCount(); ++r) {
                // A row counts as a route only if its first three names are filled. Later gaps are
                // closed up, and the fault column is skipped so that its message is not read as a
                // point.
                if (Cleaned(g, 1, r).isEmpty() || Cleaned(g, 2, r).isEmpty() || Cleaned(g, 3, r).isEmpty())
                    continue;
                QStringList names;
                for (int c = 1; c < g.columnCount(); ++c)
                    if (plane::HeaderOf(g, c) != kLevellingFaultHeader && !Cleaned(g, c, r).isEmpty())
                        names << Cleaned(g, c, r);
                in.kept.push_back(names);
            }
        // Clears the cells in both cases, since kept rows are already copied and are written again
        // with the new routes. Row 0 and column 0 stay.
        for (int r = 1; r < g.rowCount(); ++r)
            for (int c = 1; c < g.columnCount(); ++c)
                g.setCell(c, r, QString());
    }
    std::vector<TDiemKh> routes;
    try {
        routes = FindLevellingRoutes(in, host);
    } catch (...) {
        // The size goes back before the cells so that each saved row fits. This runs for any
        // exception, not just a stop, and passes it on.
        g.setColumnCount(oldColumns);
        g.setRowCount(oldRows);
        for (int r = 0; r < oldRows; ++r)
            g.setRowCells(r, oldCells[std::size_t(r)]);
        throw;
    }
    if (g.rowCount() < int(routes.size()) + 1)
        g.setRowCount(int(routes.size()) + 1);
    int k = 0, widest = 0;
    for (const TDiemKh& r : routes) {
        const int n = int(r.Ten.size());
        // The limit counts a loop's starting point twice, so A P Q A has 4 points, and it applies
        // to kept rows too. Skipped routes use no number: k counts only the rows written.
        if (n == 0 || !r.Kh || n > in.maxRoutePoints || n < 3)
            continue;
        ++k;
        g.setCell(0, k, QString::number(k));
        if (g.columnCount() < n + 1)
            g.setColumnCount(n + 1);
        for (int j = 1; j <= n; ++j) {
            g.setCell(j, 0, QStringLiteral("Điểm ") + QString::number(j));
            g.setCell(j, k, r.Ten[j - 1]);
        }
        widest = std::max(widest, n);
    }
    // Row 0 is the header, so 40 routes need 41 rows; with 5 routes the grid still has 30.
    g.setRowCount(std::max(k + 1, 30));
    // Cuts off columns wider than the longest route written; with no route the width stays as it
    // was.
    if (k > 0)
        g.setColumnCount(widest + 1);
    LevellingDocument::DanhsoDong(g);
    g.setModified(true);
}

} // namespace levelling
