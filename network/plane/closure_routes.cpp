/*
 * Builds closure routes, as lists of point names, from the angles and distances entered, and
 * writes them into the route grid. Tutaotuyenkhep collects names from the grids, clears the route
 * grid and restores it if the search throws. Search first grows routes between known points, then
 * loops through junctions: a two-point start is extended one angle at a time, and ThemTuyen later
 * copies its front part to follow other angles at junctions. All steps share routes_, whose front
 * holds the routes handed in, so index boundaries such as kept_ must stay valid. Cutting and
 * removal of repeats come last, once all routes exist.
 */
#include "network/plane/closure_routes.h"

#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "platform/core/errors.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace plane {

namespace {

const QString kStopped = QStringLiteral("Dừng xử lý tạo tuyến khép");

// The search over one set of observations. Angles and routes are indexed
// for speed; every scan keeps the order of the tables, so the routes found
// are those a plain scan finds.
class Search {
public:
    // Both arguments are held by reference and must outlive the search. Distances are counted per
    // pair in either direction, so a side measured twice has a count of 2. Angle indices are
    // stored in table order, which decides which fitting angle is tried first.
    Search(const RouteSearchInput& in, const RouteSearchHost& host) : in_(in), host_(host)
    {
        for (const QString& k : in.known)
            known_.insert(k);
        for (const auto& [a, b] : in.distances)
            ++links_[pairKey(a, b)];
        for (int j = 0; j < int(in.angles.size()); ++j)
            atStation_[in.angles[j].S].push_back(j);
        maxPoints_ = in.maxRoutePoints;
        // At least one branching pass runs, even when the setting gives 0.
        passLimit_ = std::max(1, in.passLimit);
    }

    std::vector<TDiemKh> run()
    {
        // Routes handed in count as closed and come first, so that the growing steps can start at
        // kept_ and leave them alone.
        for (const QStringList& k : in_.kept) {
            TDiemKh r;
            r.Ten = k;
            r.Kh = true;
            routes_.push_back(r);
        }
        kept_ = int(routes_.size());
        // The junctions must be known before either search, because both branch at them.
        TimDiemnut();
        if (!known_.isEmpty())
            Tutaokhepdiemgoc();
        if (!junctions_.empty())
            Tutaokhepdiemnut();
        Loaitrunglancuoi();
        return std::move(routes_);
    }

private:
    // The smaller name goes first, so A-B and B-A share a key. The zero character keeps "A1" + "2"
    // apart from "A" + "12".
    static QString pairKey(const QString& a, const QString& b)
    {
        return a < b ? a + QChar(0) + b : b + QChar(0) + a;
    }
    // Returns the number of distances between two points; callers use it as a yes or no and also
    // as a repeat count.
    int linked(const QString& a, const QString& b) const { return links_.value(pairKey(a, b), 0); }
    bool known(const QString& x) const { return known_.contains(x); }
    const std::vector<int>& anglesAt(const QString& s) const
    {
        // A station without angles gets a reference to this shared empty list, so the result can
        // be returned by reference in both cases.
        static const std::vector<int> none;
        const auto it = atStation_.constFind(s);
        return it == atStation_.cend() ? none : *it;
    }
    const RouteSearchInput::Angle& A(int j) const { return in_.angles[j]; }

    void pump() const
    {
        if (host_.processEvents)
            host_.processEvents();
    }
    void stopTest() const
    {
        // platform::fail leaves by exception; Tutaotuyenkhep catches it, puts the old grid back
        // and throws it on.
        if (host_.stopRequested && host_.stopRequested())
            platform::fail(kStopped);
    }
    void status(const QString& t) const
    {
        if (host_.status)
            host_.status(t);
    }

    // A junction is a station with two or more angles that is not a known point. Ida keeps the
    // number, counted from 1, of the first angle there, and ThemTuyen compares angle numbers with
    // it.
    void TimDiemnut()
    {
        QSet<QString> seen;
        for (int i = 0; i < int(in_.angles.size()); ++i) {
            const QString& s = A(i).S;
            if (seen.contains(s) || known(s) || anglesAt(s).size() < 2)
                continue;
            seen.insert(s);
            junctions_.push_back({s, i + 1});
            junctionIndex_.insert(s, int(junctions_.size()) - 1);
        }
    }

    // A start is refused when a route already ends in the same two points in either order. Calling
    // it once per measured distance therefore adds one start, not several. The order given matters
    // for growth, which continues from b.
    void addStart(const QString& a, const QString& b)
    {
        for (int k = kept_; k < int(routes_.size()); ++k) {
            const QStringList& t = routes_[k].Ten;
            const int n = int(t.size());
            if (n >= 2 && ((t[n - 2] == a && t[n - 1] == b) || (t[n - 2] == b && t[n - 1] == a)))
                return;
        }
        TDiemKh r;
        r.Ten = {a, b};
        routes_.push_back(r);
    }

    void Taodiemkhoidau_goc()
    {
        for (const QString& K : in_.known) {
            for (int j = 0; j < int(in_.angles.size()); ++j) {
                pump();
                const auto& a = A(j);
                if (K == a.L) {
                    // Between two known points no measured distance is required; towards an
                    // unknown point there must be one.
                    if (known(a.S)) {
                        for (const QString& k : in_.known)
                            if (k == a.S)
                                addStart(a.L, a.S);
                    } else {
                        for (int n = linked(a.L, a.S); n > 0; --n)
                            addStart(a.L, a.S);
                    }
                }
                if (K == a.S) {
                    // With known points A and B and angle A-B-1 this gives the start A, B, which
                    // laplai extends to A, B, 1 if side B-1 was measured.
                    for (const QString& k : in_.known) {
                        if (a.L == k)
                            addStart(a.L, a.S);
                        if (a.R == k)
                            addStart(a.R, a.S);
                    }
                    // With no other known point in the angle, a route leaves K along each measured
                    // side.
                    if (!known(a.L) && !known(a.R)) {
                        for (int n = linked(a.S, a.R); n > 0; --n)
                            addStart(a.S, a.R);
                        for (int n = linked(a.S, a.L); n > 0; --n)
                            addStart(a.S, a.L);
                    }
                }
                if (K == a.R) {
                    if (known(a.S)) {
                        for (const QString& k : in_.known)
                            if (k == a.S)
                                addStart(a.R, a.S);
                    } else {
                        for (int n = linked(a.R, a.S); n > 0; --n)
                            addStart(a.R, a.S);
                    }
                }
            }
        }
    }

    // laplai: extends a route from a known point until it reaches one.
    void laplai(TDiemKh& r, int stepBase)
    {
        if (r.Ten.isEmpty())
            return;
        for (int p = 1;; ++p) {
            pump();
            bool appended = false;
            // The last two points must form one side of an angle at the last point, read in either
            // direction: 1, 2 and angle 1-2-3 give 1, 2, 3, provided side 2-3 was measured. Only
            // the first fitting angle is followed; the others are left to ThemTuyen.
            for (int j : anglesAt(r.Ten.last())) {
                const auto& a = A(j);
                int n = int(r.Ten.size());
                if (n >= 2 && a.L == r.Ten[n - 2] && a.S == r.Ten[n - 1] && linked(a.S, a.R)) {
                    r.Ten << a.R;
                    appended = true;
                    if (known(a.R))
                        r.Kh = true;
                }
                // The length is read again because the step above may have added a point.
                n = int(r.Ten.size());
                if (n >= 2 && a.R == r.Ten[n - 2] && a.S == r.Ten[n - 1] && linked(a.S, a.L)) {
                    r.Ten << a.L;
                    appended = true;
                    if (known(a.L))
                        r.Kh = true;
                }
                if (r.Kh || appended)
                    break;
            }
            // A closed route gains one more known point if an angle at its end leads there. With C
            // and D known, a route ending 3, C and angle 3-C-D end in 3, C, D. No distance is
            // needed for C-D. The result can be one point longer than maxPoints_.
            if (r.Kh) {
                const int n = int(r.Ten.size());
                if (n >= 2)
                    for (int j : anglesAt(r.Ten[n - 1])) {
                        const auto& a = A(j);
                        if (known(a.R) && a.R != r.Ten[n - 2] && a.L == r.Ten[n - 2]) {
                            r.Ten << a.R;
                            break;
                        }
                        if (known(a.L) && a.L != r.Ten[n - 2] && a.R == r.Ten[n - 2]) {
                            r.Ten << a.L;
                            break;
                        }
                    }
            }
            // The count p is needed besides the length: where no angle fits, the route stops
            // growing and only p ends the loop. Two starting points and a limit of 50 allow 48
            // steps.
            if (int(r.Ten.size()) >= maxPoints_ || p >= maxPoints_ - stepBase || r.Kh)
                return;
        }
    }

    // laplaiNut: extends a loop until it comes back to its first point.
    void laplaiNut(TDiemKh& r, int stepBase)
    {
        if (r.Ten.isEmpty())
            return;
        for (int p = 1;; ++p) {
            pump();
            for (int j : anglesAt(r.Ten.last())) {
                const auto& a = A(j);
                const int n = int(r.Ten.size());
                bool appended = false;
                if (n >= 2 && a.L == r.Ten[n - 2] && a.S == r.Ten[n - 1]) {
                    if (linked(a.S, a.R) && !r.Kh) {
                        r.Ten << a.R;
                        appended = true;
                        if (r.Ten.size() > 2 && a.R == r.Ten[0])
                            r.Kh = true;
                    }
                } else if (n >= 2 && a.R == r.Ten[n - 2] && a.S == r.Ten[n - 1] && linked(a.S, a.L)) {
                    r.Ten << a.L;
                    appended = true;
                    if (r.Ten.size() > 2 && a.L == r.Ten[0])
                        r.Kh = true;
                }
                if (appended || r.Kh)
                    break;
            }
            if (int(r.Ten.size()) >= maxPoints_ || p >= maxPoints_ - stepBase || r.Kh)
                return;
        }
    }

    // Notes in It the inner positions of each route that are junctions, and in Ig the number of
    // the first angle there. The lists are appended to, not cleared, so a route may pass through
    // here only once; iterate ensures that by moving `first` on to the newly added routes.
    void Getdiemnut(int first)
    {
        for (int k = first; k < int(routes_.size()); ++k) {
            TDiemKh& r = routes_[k];
            if (r.Ten.isEmpty())
                continue;
            pump();
            const int n = int(r.Ten.size());
            for (int q = 1; q <= n - 2 && q + 1 <= maxPoints_; ++q) {
                const auto it = junctionIndex_.constFind(r.Ten[q]);
                if (it == junctionIndex_.cend())
                    continue;
                r.It.push_back(q);
                r.Ig.push_back(junctions_[*it].Ida);
            }
        }
    }

    // One branching iteration; `loops` extends with laplaiNut.
    void ThemTuyen(int first, int t, bool loops, int* closedCount)
    {
        Getdiemnut(first);
        // Branches are collected apart, because adding to routes_ inside the loop could move its
        // elements while r still refers to one.
        std::vector<QStringList> branches;
        for (int k = first; k < int(routes_.size()); ++k) {
            stopTest();
            const TDiemKh& r = routes_[k];
            const int n = int(r.Ten.size());
            for (size_t i = 0; i < r.It.size(); ++i) {
                const int q = r.It[i];
                if (q < 1 || q >= n - 1)
                    continue;
                for (int j : anglesAt(r.Ten[q])) {
                    // The first angle at the junction is passed over; the later ones are tried.
                    if (j + 1 <= r.Ig[i])
                        continue;
                    const auto& a = A(j);
                    // Route K, 1, J, 2 with angle 1-J-5 gives the branch K, 1, J, 5 when side J-5
                    // was measured. An angle leading to the point the route already takes is
                    // skipped. A side measured twice gives two equal branches, which removeRepeats
                    // reduces later.
                    if (a.L == r.Ten[q - 1] && a.R != r.Ten[q + 1])
                        for (int c = linked(a.S, a.R); c > 0; --c)
                            branches.push_back(r.Ten.mid(0, q + 1) << a.R);
                    if (a.R == r.Ten[q - 1] && a.L != r.Ten[q + 1])
                        for (int c = linked(a.S, a.L); c > 0; --c)
                            branches.push_back(r.Ten.mid(0, q + 1) << a.L);
                }
            }
        }
        for (const QStringList& b : branches) {
            stopTest();
            TDiemKh r;
            r.Ten = b;
            routes_.push_back(r);
        }
        for (int k = first; k < int(routes_.size()); ++k) {
            stopTest();
            TDiemKh& r = routes_[k];
            // A closed route is done: it is not grown past its closing point.
            if (r.Kh)
                continue;
            // The current length serves as the step base, so a long branch gets correspondingly
            // fewer steps.
            if (loops)
                laplaiNut(r, int(r.Ten.size()));
            else
                laplai(r, int(r.Ten.size()));
            if (r.Kh) {
                ++*closedCount;
                status((loops ? QStringLiteral("Đang xử lý tuyến khép vòng tròn theo điểm nút, thứ:  ")
                              : QStringLiteral("Đang xử lý tuyến khép theo các điểm gốc, thứ:  ")) +
                       QString::number(*closedCount) + QStringLiteral(", lần lặp: ") + QString::number(t));
            }
        }
    }

    // Each pass branches only the routes added by the pass before. It ends when a pass adds none
    // or at passLimit_, since new branches can pass through junctions and branch again.
    void iterate(int start, bool loops)
    {
        int a = start, t = 0;
        for (;;) {
            const int m = int(routes_.size());
            ++t;
            ThemTuyen(a, t, loops, &closed_);
            a = m;
            if (int(routes_.size()) == m || t >= passLimit_)
                break;
        }
    }

    void Tutaokhepdiemgoc()
    {
        Taodiemkhoidau_goc();
        closed_ = 0;
        // Starts hold two points, hence the step base 2. They are grown before iterate, so the
        // first pass already finds the junctions along their full length.
        for (int k = kept_; k < int(routes_.size()); ++k) {
            laplai(routes_[k], 2);
            if (routes_[k].Kh) {
                ++closed_;
                status(QStringLiteral("Đang xử lý tuyến khép theo các điểm gốc, thứ:  ") + QString::number(closed_));
            }
        }
        iterate(kept_, false);
        // Open routes are dropped here, so the loop search begins behind closed ones only.
        std::erase_if(routes_, [](const TDiemKh& r) { return r.Ten.isEmpty() || r.Ten.size() < 3 || !r.Kh; });
    }

    void Tutaokhepdiemnut()
    {
        // Everything before index a is finished and passes through this step unchanged.
        const int a = int(routes_.size());
        for (const TDiemN& jn : junctions_) {
            pump();
            // A loop starts at the junction and runs along the right-hand side of each angle
            // there, if that side was measured.
            for (int j : anglesAt(jn.Ten))
                for (int c = linked(A(j).S, A(j).R); c > 0; --c)
                    addStart(A(j).S, A(j).R);
        }
        for (int k = a; k < int(routes_.size()); ++k) {
            laplaiNut(routes_[k], 2);
            if (routes_[k].Kh) {
                ++closed_;
                status(QStringLiteral("Đang xử lý tuyến khép vòng tròn theo điểm nút, thứ:  ") + QString::number(closed_));
            }
        }
        iterate(a, true);
        for (int k = a; k < int(routes_.size()); ++k)
            if (!routes_[k].Ten.isEmpty() && routes_[k].Ten.first() != routes_[k].Ten.last())
                routes_[k].Kh = false;
        std::vector<TDiemKh> kept(routes_.begin(), routes_.begin() + a);
        for (int k = a; k < int(routes_.size()); ++k)
            if (!(routes_[k].Ten.isEmpty() || routes_[k].Ten.size() < 3 || !routes_[k].Kh))
                kept.push_back(std::move(routes_[k]));
        routes_ = std::move(kept);
    }

    // A route and its reverse get one key: A, B, C and C, B, A both give A, B, C. A loop begun at
    // another point has a different key, so J, 1, 2, J and 1, 2, J, 1 both stay.
    static QString sequenceKey(const QStringList& names)
    {
        QStringList reversed(names.rbegin(), names.rend());
        const QString a = names.join(QChar(0)), b = reversed.join(QChar(0));
        return std::min(a, b);
    }

    // Removes the repeats among routes of equal `keyOf`. Of two repeats the
    // later goes, unless `keepLater` tells that the later stays instead; the
    // sweep then goes on with the one that stayed. Routes are grouped by
    // their key first, which gives the same routes as comparing every pair.
    template <typename KeyOf, typename KeepLater>
    void removeRepeats(KeyOf keyOf, KeepLater keepLater)
    {
        status(QStringLiteral("Đang xử lý loại bỏ các tuyến trùng, thứ:  ") + QString::number(1));
        QHash<QString, int> survivor; // key -> index of the route that stays so far
        std::vector<bool> gone(routes_.size(), false);
        bool deleted = false;
        for (size_t k = 0; k < routes_.size(); ++k) {
            stopTest();
            const QString key = keyOf(routes_[k]);
            const auto it = survivor.find(key);
            if (it == survivor.end()) {
                survivor.insert(key, int(k));
                continue;
            }
            deleted = true;
            // The arguments are the route kept so far and the later one. The map must then point
            // to the winner, or a third repeat would be compared with a route already marked as
            // gone.
            if (keepLater(routes_[*it], routes_[k])) {
                gone[*it] = true;
                *it = int(k);
            } else {
                gone[k] = true;
            }
        }
        if (!deleted)
            return;
        // A second sweep finds nothing more: one route of each key is left.
        status(QStringLiteral("Đang xử lý loại bỏ các tuyến trùng, thứ:  ") + QString::number(2));
        std::vector<TDiemKh> left;
        for (size_t k = 0; k < routes_.size(); ++k)
            if (!gone[k])
                left.push_back(std::move(routes_[k]));
        routes_ = std::move(left);
    }

    // Works on all routes, including those handed in. Their shape is settled first, because the
    // counts and keys below are derived from the final point lists.
    void Loaitrunglancuoi()
    {
        for (TDiemKh& r : routes_) {
            if (r.Ten.isEmpty())
                continue;
            pump();
            stopTest();
            int n = int(r.Ten.size());
            // A route that returns to its first point early is cut there: A, 1, 2, A, 3, A becomes
            // A, 1, 2, A.
            if (n >= 4)
                for (int q = 1; q <= n - 3; ++q)
                    if (r.Ten[q] == r.Ten[0]) {
                        r.Ten = r.Ten.mid(0, q + 1);
                        break;
                    }
            n = int(r.Ten.size());
            // Route A, B, C, D, B, A with an angle at A between D and B becomes A, B, C, D, A, B,
            // so it ends on the side it started with.
            if (n >= 4 && r.Ten[0] == r.Ten[n - 1] && r.Ten[1] == r.Ten[n - 2]) {
                for (int j : anglesAt(r.Ten[n - 1])) {
                    const auto& a = A(j);
                    if ((a.L == r.Ten[n - 3] && a.R == r.Ten[n - 2]) || (a.R == r.Ten[n - 3] && a.L == r.Ten[n - 2])) {
                        std::swap(r.Ten[n - 1], r.Ten[n - 2]);
                        break;
                    }
                }
            }
        }
        for (TDiemKh& r : routes_) {
            stopTest();
            r.Ik = 0;
            r.Ten1.clear();
            for (const QString& t : r.Ten) {
                if (known(t))
                    ++r.Ik;
                else
                    r.Ten1 << t;
            }
        }
        // Routes with the same unknown points in the same or reverse order count as repeats,
        // whatever known points they touch. The one with more known points stays: K0, K1, 1, 2, K2
        // replaces K1, 1, 2, K2. On a tie the earlier stays, which favours routes handed in.
        // Routes of known points alone share one key, so one is left.
        removeRepeats([](const TDiemKh& r) { return QString::number(r.Ten1.size()) + QChar(1) + sequenceKey(r.Ten1); },
                      [](const TDiemKh& p, const TDiemKh& q) { return q.Ik > p.Ik; });
        removeRepeats([](const TDiemKh& r) { return QString::number(r.Ten.size()) + QChar(1) + sequenceKey(r.Ten); },
                      [](const TDiemKh&, const TDiemKh&) { return false; });
    }

    const RouteSearchInput& in_;
    const RouteSearchHost& host_;
    QSet<QString> known_;
    QHash<QString, int> links_;
    QHash<QString, std::vector<int>> atStation_;
    std::vector<TDiemN> junctions_;
    // Holds positions in junctions_, which does not change after TimDiemnut.
    QHash<QString, int> junctionIndex_;
    std::vector<TDiemKh> routes_;
    // The number of routes handed in; those found by the search start at this index.
    int kept_ = 0;
    int closed_ = 0;
    int maxPoints_ = 50;
    int passLimit_ = 1;
};

// Text that is no integer gives 0. As pass limit Search raises that to 1; as point limit it stays
// 0, and then no route is written into a grid that was empty.
int integerOf(const QString& text)
{
    bool ok = false;
    const int v = ParseColumnInt(text.trimmed(), &ok);
    return ok ? v : 0;
}

} // namespace

std::vector<TDiemKh> FindClosureRoutes(const RouteSearchInput& in, const RouteSearchHost& host)
{
    Search s(in, host);
    return s.run();
}

void Tutaotuyenkhep(PlaneDocument& doc, const RouteSearchHost& host)
{
    if (doc.settings.singleTraverse()) {
        if (host.tell)
            host.tell(QStringLiteral("Tuyến đơn không cần tạo tuyến khép \"%1\"?").arg(QStringLiteral("OK thoát")));
        return;
    }
    // Only point names are taken, not measured values; rows with a missing name are left out.
    RouteSearchInput in;
    in.maxRoutePoints = integerOf(doc.settings.sEdit1);
    in.passLimit = integerOf(doc.settings.sEdit2);
    const platform::GridModel& t = doc.Gridtoadogoc;
    for (int r = 1; r < t.rowCount(); ++r)
        if (!Cleaned(t, 1, r).isEmpty())
            in.known << Cleaned(t, 1, r);
    const platform::GridModel& g = doc.Gridgoc;
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString L = Cleaned(g, 1, r), S = Cleaned(g, 2, r), R = Cleaned(g, 3, r);
        if (!L.isEmpty() && !S.isEmpty() && !R.isEmpty())
            in.angles.push_back({L, S, R});
    }
    const platform::GridModel& c = doc.Gridcanh;
    for (int r = 1; r < c.rowCount(); ++r) {
        const QString A = Cleaned(c, 1, r), B = Cleaned(c, 2, r);
        if (!A.isEmpty() && !B.isEmpty())
            in.distances.push_back({A, B});
    }

    platform::GridModel& v = doc.Gridvongkhep;
    const bool wasEmpty = GridIsEmpty(v);
    // The grid as it was, given back when the search is stopped.
    const int oldColumns = v.columnCount(), oldRows = v.rowCount();
    std::vector<QStringList> oldCells;
    // Starts at row 0 so that the headers can be put back too.
    for (int r = 0; r < oldRows; ++r)
        oldCells.push_back(v.rowCells(r));
    if (wasEmpty) {
        if (host.status)
            host.status(QStringLiteral("Đang xử lý tự tạo tuyến khép..."));
    } else {
        // Without an askYes callback the answer counts as no, and the existing routes are kept.
        const bool replace = host.askYes && host.askYes(QStringLiteral("Đã tồn tại các tuyến khép tại bảng tuyến kiểm tra khép \"%1\"?")
                                                            .arg(QStringLiteral("Có toàn bộ không")));
        if (!replace)
            for (int r = 1; r < v.rowCount(); ++r) {
                // A row needs its first three cells filled to be kept as a route. The fault column
                // is recognised by its header, so its text is not taken for a point name.
                if (Cleaned(v, 1, r).isEmpty() || Cleaned(v, 2, r).isEmpty() || Cleaned(v, 3, r).isEmpty())
                    continue;
                QStringList route;
                for (int k = 1; k < v.columnCount(); ++k)
                    if (!Cleaned(v, k, r).isEmpty() && HeaderOf(v, k) != kFaultHeader)
                        route << Cleaned(v, k, r);
                in.kept.push_back(route);
            }
        // Cleared only after the kept routes were copied into the input. From here until the
        // search returns, the catch below is what brings the old contents back.
        for (int r = 1; r < v.rowCount(); ++r)
            for (int k = 1; k < v.columnCount(); ++k)
                v.setCell(k, r, QString());
    }
    std::vector<TDiemKh> routes;
    try {
        routes = FindClosureRoutes(in, host);
    } catch (...) {
        // The size is restored before the cells, since the rows must exist to be filled.
        v.setColumnCount(oldColumns);
        v.setRowCount(oldRows);
        for (int r = 0; r < oldRows; ++r)
            v.setRowCells(r, oldCells[r]);
        throw;
    }
    if (v.rowCount() < int(routes.size()) + 1)
        v.setRowCount(int(routes.size()) + 1);
    int k = 0, width = 0;
    for (const TDiemKh& r : routes) {
        const int n = int(r.Ten.size());
        // The length limits apply only to a grid that was empty. With existing routes, kept or
        // replaced, closed routes of other lengths are written as well.
        if (!r.Kh || (wasEmpty && (n < 3 || n > in.maxRoutePoints)))
            continue;
        ++k;
        if (host.status)
            host.status(QStringLiteral("Đang ghi vào bảng dòng thứ :  ") + QString::number(k));
        if (v.columnCount() < n + 1)
            v.setColumnCount(n + 1);
        // Counts the number column too: a longest route of 5 points needs 6 columns.
        width = std::max(width, n + 1);
        v.setCell(0, k, QString::number(k));
        for (int c = 1; c <= n; ++c) {
            v.setCell(c, 0, QStringLiteral("Điểm ") + QString::number(c));
            v.setCell(c, k, r.Ten[c - 1]);
        }
    }
    // Removes surplus rows but leaves at least 30, the header included.
    v.setRowCount(std::max(k + 1, 30));
    // With no route written the width stays as it was; otherwise columns beyond the longest route
    // are dropped.
    if (width > 0)
        v.setColumnCount(width);
    PlaneDocument::DanhsoDong(v);
    v.setModified(true);
}

} // namespace plane
