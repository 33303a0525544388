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
    bool closed = false;
};

class Search {
public:
    Search(const LevellingRouteInput& in, const RouteSearchHost& host) : in_(in), host_(host)
    {
        maxPoints_ = in.maxRoutePoints;
        passLimit_ = std::max(1, in.passLimit);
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
        for (const QStringList& k : in.kept) {
            Route r;
            for (const QString& s : k)
                r.pts.push_back(id(s));
            r.closed = true;
            routes_.push_back(std::move(r));
        }
        kept_ = int(routes_.size());
        junctionOf_.assign(names_.size(), -1);
    }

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
            while (count < 2 && (a < st.size() || b < en.size())) {
                int j;
                if (b >= en.size() || (a < st.size() && st[a] < en[b]))
                    j = st[a++];
                else if (a < st.size() && st[a] == en[b])
                    j = st[a++], ++b;
                else
                    j = en[b++];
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
        if (!known_.empty())
            fromFixedPoints();
        if (!junctions_.empty())
            fromJunctions();
        cleanUp();
    }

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

    // The pair a, b is consecutive in the route (in this order).
    static bool usedOwn(const std::vector<int>& r, int a, int b)
    {
        for (std::size_t k = 0; k + 1 < r.size(); ++k)
            if (r[k] == a && r[k + 1] == b)
                return true;
        return false;
    }
    static bool used(const std::vector<int>& r, int a, int b) { return usedOwn(r, a, b) || usedOwn(r, b, a); }

    // The two-way scan: the first observation in table order that leads on
    // from the last point, not back to the second-last, over an unused pair.
    int twoWay(const std::vector<int>& r) const
    {
        if (r.size() < 2)
            return -1;
        const int last = r.back(), before = r[r.size() - 2];
        for (int p : touches_[last]) {
            if (from_[p] == last && to_[p] != before && !used(r, from_[p], to_[p]))
                return to_[p];
            if (to_[p] == last && from_[p] != before && !used(r, from_[p], to_[p]))
                return from_[p];
        }
        return -1;
    }

    int forward(const std::vector<int>& r) const
    {
        if (r.size() < 2)
            return -1;
        const int last = r.back();
        for (int p : starts_[last])
            if (!usedOwn(r, from_[p], to_[p]))
                return to_[p];
        return -1;
    }

    // laplai (fromFixed) and laplaiNut.
    void extend(Route& r, bool fromFixed)
    {
        if (r.pts.empty())
            return;
        int steps = 0;
        for (;;) {
            pump();
            ++steps;
            int found = -1;
            if (fromFixed && in_.preferForward)
                found = forward(r.pts);
            if (found < 0)
                found = twoWay(r.pts);
            if (found >= 0) {
                if (fromFixed || !r.closed)
                    r.pts.push_back(found);
                if (!known_.empty() && isKnown(found) && r.pts.size() > 2)
                    r.closed = true;
                if (!fromFixed && r.pts.size() >= 3 && r.pts.back() == r.pts.front())
                    r.closed = true;
            }
            if (int(r.pts.size()) >= maxPoints_ || steps >= maxPoints_ - stepBase_ || r.closed)
                break;
            // Nothing found leaves the route as it was: the next step would
            // find nothing again.
            if (found < 0)
                break;
        }
    }

    void startPairs(int s, QSet<quint64>& ends)
    {
        pump();
        const auto add = [&](int a, int b) {
            const quint64 key = quint64(quint32(a)) << 32 | quint32(b);
            const quint64 rev = quint64(quint32(b)) << 32 | quint32(a);
            if (ends.contains(key) || ends.contains(rev))
                return;
            ends.insert(key);
            Route r;
            r.pts.reserve(std::size_t(std::max(maxPoints_, 2)) + 1);
            r.pts = {a, b};
            routes_.push_back(std::move(r));
        };
        if (!starts_[s].empty()) {
            for (int j : starts_[s])
                add(s, to_[j]);
        } else {
            for (int j : ends_[s])
                add(s, from_[j]);
        }
    }

    QSet<quint64> endPairs() const
    {
        QSet<quint64> ends;
        for (std::size_t k = std::size_t(kept_); k < routes_.size(); ++k) {
            const std::vector<int>& p = routes_[k].pts;
            if (p.size() >= 2)
                ends.insert(quint64(quint32(p[p.size() - 2])) << 32 | quint32(p.back()));
        }
        return ends;
    }

    void showClosed(bool fromFixed)
    {
        ++closedCount_;
        QString t = (fromFixed ? QStringLiteral("Đang xử lý tuyến khép theo các điểm gốc, thứ:  ")
                               : QStringLiteral("Đang xử lý tuyến khép theo các điểm nút, thứ:  ")) +
                    QString::number(closedCount_);
        if (pass_ > 0)
            t += QStringLiteral(", lần lặp: ") + QString::number(pass_);
        status(t);
    }

    // ThemTuyen / ThemTuyenNut. The interior junctions of each route
    // (Getdiemnut) are found as the route stands when the pass begins.
    void branchPass(std::size_t first, bool fromFixed)
    {
        const std::size_t end = routes_.size();
        // A branch: the route, the junction position it leaves at, the next name.
        struct Branch {
            std::size_t route;
            int x, name;
        };
        std::vector<Branch> branches;
        const int n = int(from_.size());
        for (std::size_t k = first; k < end; ++k) {
            stopCheck();
            const Route& r = routes_[k];
            if (r.pts.size() < 3)
                continue;
            for (int x = 1; x <= int(r.pts.size()) - 2 && x + 1 <= maxPoints_; ++x) {
                const int junction = junctionOf_[r.pts[x]];
                if (junction < 0)
                    continue;
                const int at = r.pts[x], next = r.pts[x + 1], prev = r.pts[x - 1];
                const auto branch = [&](int name) { branches.push_back({k, x, name}); };
                const int g = std::max(1, junctions_[std::size_t(junction)].second);
                // Observations from g on that touch the junction, in table order.
                const std::vector<int>& list = touches_[at];
                const auto from = std::lower_bound(list.begin(), list.end(), g - 1);
                for (auto it = from; it != list.end() && *it < n; ++it) {
                    const int j = *it;
                    if (from_[j] == at && to_[j] != next && to_[j] != prev)
                        branch(to_[j]);
                    if (!in_.preferForward && to_[j] == at && from_[j] != next && from_[j] != prev)
                        branch(from_[j]);
                }
                if (in_.preferForward)
                    for (auto it = from; it != list.end(); ++it) {
                        const int j = *it;
                        if (to_[j] == at && from_[j] != next && from_[j] != prev)
                            branch(from_[j]);
                    }
            }
        }
        routes_.reserve(routes_.size() + branches.size());
        for (const Branch& b : branches) {
            stopCheck();
            Route n;
            n.pts.reserve(std::size_t(b.x) + 8);
            const std::vector<int>& from = routes_[b.route].pts;
            n.pts.assign(from.begin(), from.begin() + b.x + 1);
            n.pts.push_back(b.name);
            routes_.push_back(std::move(n));
        }
        branches = std::vector<Branch>();
        for (std::size_t k = first; k < routes_.size(); ++k) {
            stopCheck();
            stepBase_ = int(routes_[k].pts.size());
            extend(routes_[k], fromFixed);
            if (routes_[k].closed)
                showClosed(fromFixed);
        }
    }

    void passes(std::size_t first, bool fromFixed)
    {
        std::size_t f = first;
        pass_ = 0;
        for (;;) {
            const std::size_t n = routes_.size();
            ++pass_;
            branchPass(f, fromFixed);
            f = n;
            if (routes_.size() == n || pass_ >= passLimit_)
                break;
        }
    }

    void purge(std::size_t first)
    {
        pump();
        const auto gone = std::remove_if(routes_.begin() + std::ptrdiff_t(first), routes_.end(),
                                         [](const Route& r) { return r.pts.size() < 3 || !r.closed; });
        routes_.erase(gone, routes_.end());
    }

    // Tutaokhepdiemgoc
    void fromFixedPoints()
    {
        QSet<quint64> ends = endPairs();
        for (int s : known_)
            startPairs(s, ends);
        closedCount_ = 0;
        pass_ = 0;
        const std::size_t count = routes_.size();
        for (std::size_t k = std::size_t(kept_); k < count; ++k) {
            stepBase_ = 2;
            extend(routes_[k], true);
            if (routes_[k].closed)
                showClosed(true);
        }
        passes(std::size_t(kept_), true);
        purge(0);
    }

    // Tutaokhepdiemnut
    void fromJunctions()
    {
        const std::size_t n = routes_.size();
        QSet<quint64> ends = endPairs();
        for (const auto& j : junctions_)
            startPairs(j.first, ends);
        pass_ = 0;
        for (std::size_t k = n; k < routes_.size(); ++k) {
            stepBase_ = 2;
            extend(routes_[k], false);
            if (routes_[k].closed)
                showClosed(false);
        }
        passes(n, false);
        purge(n);
        pass_ = 0;
    }

    // Loaitrunglancuoi
    void cleanUp()
    {
        for (Route& r : routes_) {
            pump();
            std::vector<int>& p = r.pts;
            if (p.empty())
                continue;
            if (p.size() >= 2 && isKnown(p[p.size() - 2]))
                p.pop_back();
            const int first = p.front(), last = p.back();
            if (!(isKnown(first) && isKnown(last)) && first != last) {
                bool joined = false;
                for (int j : touches_[last])
                    if ((from_[j] == last && to_[j] == first) || (from_[j] == first && to_[j] == last)) {
                        joined = true;
                        break;
                    }
                if (joined)
                    p.push_back(first);
                r.closed = joined;
            }
            if (p.size() > 3)
                for (std::size_t x = 1; x + 1 < p.size(); ++x)
                    if (p[x] == p[0]) {
                        p.resize(x + 1);
                        break;
                    }
        }
        // Repeats: the first of the same points, in either order, stays.
        // Being the same route is an equivalence, so one sweep removes all.
        status(QStringLiteral("Đang xử lý loại bỏ các tuyến trùng, thứ:  1"));
        stopCheck();
        QSet<QString> seen;
        std::vector<Route> out;
        for (Route& r : routes_) {
            stopCheck();
            if (r.pts.empty()) {
                out.push_back(std::move(r));
                continue;
            }
            std::vector<int> rev(r.pts.rbegin(), r.pts.rend());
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
    int kept_ = 0;
    int maxPoints_ = 30;
    int passLimit_ = 1;
    int stepBase_ = 2;
    int pass_ = 0;
    int closedCount_ = 0;
};

// A route box: its leading digits; false when it has none.
bool leadingNumber(const QString& text, int* value)
{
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
    for (int r = 1; r < d.rowCount(); ++r) {
        const QString a = Cleaned(d, 1, r), b = Cleaned(d, 2, r);
        if (!a.isEmpty() && !b.isEmpty())
            in.observations.emplace_back(a, b);
    }
    GridModel& g = doc.Gridvongkhep;
    // What the grid held, put back when the search is stopped.
    const int oldColumns = g.columnCount(), oldRows = g.rowCount();
    std::vector<QStringList> oldCells;
    for (int r = 0; r < oldRows; ++r)
        oldCells.push_back(g.rowCells(r));
    if (GridIsEmpty(g)) {
        if (host.status)
            host.status(QStringLiteral("Đang xử lý tự tạo tuyến khép..."));
    } else {
        const bool replace = host.askYes &&
                             host.askYes(QStringLiteral("Đã tồn tại các tuyến khép tại bảng tuyến kiểm tra khép \"Có xóa "
                                                        "toàn bộ và tạo lại ấn YES, hoặc dữ lại và tạo thêm ấn No\"?"));
        if (!replace)
            for (int r = 1; r < g.rowCount(); ++r) {
                if (Cleaned(g, 1, r).isEmpty() || Cleaned(g, 2, r).isEmpty() || Cleaned(g, 3, r).isEmpty())
                    continue;
                QStringList names;
                for (int c = 1; c < g.columnCount(); ++c)
                    if (plane::HeaderOf(g, c) != kLevellingFaultHeader && !Cleaned(g, c, r).isEmpty())
                        names << Cleaned(g, c, r);
                in.kept.push_back(names);
            }
        for (int r = 1; r < g.rowCount(); ++r)
            for (int c = 1; c < g.columnCount(); ++c)
                g.setCell(c, r, QString());
    }
    std::vector<TDiemKh> routes;
    try {
        routes = FindLevellingRoutes(in, host);
    } catch (...) {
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
    g.setRowCount(std::max(k + 1, 30));
    if (k > 0)
        g.setColumnCount(widest + 1);
    LevellingDocument::DanhsoDong(g);
    g.setModified(true);
}

} // namespace levelling
