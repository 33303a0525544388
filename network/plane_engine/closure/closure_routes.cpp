/*
 * Turns the typed closure routes into lists of point numbers, picks the closing computation that
 * fits each one and gathers the outcome as RTF lines in ClosureChecklist. CheckClosureRoutes
 * drives the work: it indexes the observations, then parses and shapes one route at a time, puts
 * the result in the ClosureState and calls a RouteCloser that works on that same state. The route
 * fields of the state must therefore be set before a closer runs. The lines on shared angles and
 * sides come last, because they need the records of all the routes and are placed by index into
 * the finished checklist.
 */
#include "network/plane_engine/closure/closure_check.h"

#include "network/plane_engine/closure/closure_texts.h"
#include "network/plane_engine/closure/route_closer.h"
#include "platform/report/rtf_document.h"

#include <QRegularExpression>

#include <algorithm>
#include <unordered_map>

namespace plane_engine::closure {

using platform::report::rtfEscape;

// Both lists are walked upwards from 1, so the lowest index of a repeated triple or pair is
// offered first. The indexes are emptied beforehand, since entries from an earlier call could
// point at observations that have changed.
void IndexClosureObservations(const SharedAdjustmentData& d, ClosureState& st)
{
    st.stationAngleFirst.clear();
    for (int i = 1; i <= d.StationAngleCount; ++i)
        st.stationAngleFirst.insert(tripleKey(d.StationAngleLeft[i], d.StationAngleAt[i], d.StationAngleRight[i]), i);
    st.distanceFirst.clear();
    for (int k = 1; k <= d.DistanceCount; ++k)
        st.distanceFirst.insert(pairKey(d.DistanceFrom[k], d.DistanceTo[k]), k);
}

// A1 is the fixed point the route starts from and B1 the first fixed point from position 4 on; a
// zero in either means there is no second anchor. With newCount 9, the route 10 11 1 2 12 13 3
// gives A1 = 10, B1 = 12 and q = 6, so the trailing 3 is cut. Fewer than three points leave only
// the dummy at index 0, so length() is 0.
ShapedRoute ShapeClosureRoute(const IntList& r, int newCount)
{
    ShapedRoute s;
    const int n = int(r.size()) - 1;
    const auto fixed = [&](int pos) { return r[pos] > newCount; };
    int h = 0;
    for (int pos = 1; pos <= std::min(3, n); ++pos)
        h += fixed(pos) ? 1 : 0;
    int A1 = 0, B1 = 0;
    const auto take = [&](int from, int to) {
        for (int pos = from; pos <= to; ++pos)
            s.points.push_back(r[pos]);
    };
    if (n >= 4) {
        for (int pos = 1; pos <= 3 && A1 == 0; ++pos)
            if (fixed(pos))
                A1 = r[pos];
        // Position 1 is dropped further down in this case, so the start moves to position 2.
        if (h == 3)
            A1 = r[2];
        int q = 0;
        for (int p = 4; p <= n; ++p) {
            if (!fixed(p))
                continue;
            B1 = r[p];
            q = p;
            // The cut falls on the next fixed point after B1, even with new points between them;
            // without one it stays at B1.
            for (int next = p + 1; next <= n; ++next) {
                if (fixed(next)) {
                    q = next;
                    break;
                }
            }
            break;
        }
        // Without a fixed point near the start nothing is cut. A1 is still 0, so 1 2 3 10 with
        // newCount 9 ends up as 1 2 3 10 1.
        if (h == 0)
            q = 0;
        if (q > 0 && h <= 2) {
            take(1, q);
        } else if (q > 0 && h == 3) {
            // With newCount 9, 10 11 12 1 2 13 becomes 11 12 1 2 13, keeping two fixed points for
            // the starting direction.
            take(2, q);
            s.columnOffset = 1;
        } else {
            take(1, n);
        }
    } else if (n == 3) {
        A1 = fixed(1) ? r[1] : 0;
        B1 = fixed(3) ? r[3] : 0;
        take(1, 3);
    }
    int L = s.length();
    // A loop typed as its fixed point's two sides at both ends starts and
    // ends at that fixed point.
    if (L >= 2 && L <= n && r[L - 1] == r[1] && r[L] == r[2] && h == 1 && B1 == A1 && r[2] == A1) {
        // With newCount 9, 1 10 2 3 1 10 becomes 10 2 3 1 10 and L drops from 6 to 5. The test
        // could index r by route position because h == 1 rules out the earlier drop of position 1.
        s.points.assign(1, 0);
        take(2, L);
        s.columnOffset = 1;
        --L;
    }
    // A route that does not end on a second fixed point closes on its first.
    if ((A1 == 0 || B1 == 0) && L >= 1 && s.points[L] != r[1]) {
        // Reached only if the last point differs from the first: 1 2 3 becomes 1 2 3 1, while 1 2
        // 3 1 stays as typed.
        s.points.push_back(r[1]);
        s.autoClosed = true;
    }
    return s;
}

namespace {

IntList parseRoute(const QString& text, int pointCount)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s,;]+"));
    IntList r{0};
    for (const QString& column : text.split(blanks, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int p = column.toInt(&ok);
        // A column that is no number or lies outside 0..pointCount keeps its place as 0, so later
        // points stay in their typed columns and each entry can index the point arrays.
        r.push_back(ok && p >= 0 && p <= pointCount ? p : 0);
    }
    return r;
}

void checkRepeatedRoutePoints(plane_engine::PlaneRun& run, ClosureState& st, int first, int last)
{
    if (!run.settings().checkInvalidObservations || run.settings().layout != DataLayout::General)
        return;
    for (int i = std::max(first, 1); i <= last; ++i) {
        for (int j = i + 1; j <= last && j <= st.RouteLength; ++j) {
            if (st.RoutePoints[i] != st.RoutePoints[j])
                continue;
            // The offset turns a route position into a grid column: position 3 of a route that
            // lost its first point is column 4.
            run.host.markGridCell(PlaneGrid::Routes, st.RouteNo, j + st.RouteColumnOffset);
            run.host.markGridCell(PlaneGrid::Routes, st.RouteNo, i + st.RouteColumnOffset);
            const QString q = text::RepeatedPointQuestion(st.RouteNo, i, j);
            run.host.setErrorText(q);
            if (run.AskStopRun(q))
                run.StopBS();
        }
    }
}

// The lines on the angles and sides that several failing routes share,
// after each failing route's last closure line.
void insertSuspectLines(plane_engine::PlaneRun& run, ClosureState& st)
{
    SharedAdjustmentData& d = run.data;
    const ReportLanguage lang = run.settings().language;
    // kh is the T of 1/T, so a smaller value is a worse closure: 1/4000 against a limit of 1/5000
    // fails because 5000 > 4000. Angles compare the other way round. A pair left at kNotComputed
    // is equal and does not count as failed.
    const auto failed = [](const TktraKhep& x) { return x.khgh > x.kh || x.kpv > x.kpvgh; };
    const auto sideFailed = [](const TktraKhep& x) { return x.khgh > x.kh; };
    // The outer points are put in order, so 3 7 5 and 5 7 3 are the same angle whichever way a
    // route runs.
    const auto angleKey = [](const IntList& T, int q) {
        return tripleKey(std::min(T[q - 1], T[q + 1]), T[q], std::max(T[q - 1], T[q + 1]));
    };
    const auto sideKey = [](const IntList& T, int q) { return pairKey(T[q], T[q + 1]); };
    // Tallies over the failing routes, taken from the points as typed. Angles count on either kind
    // of failure, sides only when the relative misclosure failed.
    std::unordered_map<std::uint64_t, int> angleUses, sideUses;
    for (const TktraKhep& x : st.ClosureChecks) {
        const int size = int(x.T.size());
        if (failed(x))
            for (int q = 1; q <= size - 2; ++q)
                ++angleUses[angleKey(x.T, q)];
        if (sideFailed(x))
            for (int q = 0; q <= size - 2; ++q)
                ++sideUses[sideKey(x.T, q)];
    }
    const auto name = [&](int p) {
        return rtfEscape(p >= 0 && p < int(d.PointName.size()) ? d.PointName[p] : QString());
    };
    std::vector<std::pair<int, QStringList>> inserts;
    for (const TktraKhep& x : st.ClosureChecks) {
        // Without a last closure line there is no place to insert anything.
        if (!failed(x) || x.d < 0)
            continue;
        QStringList lines;
        // Writes the heading with the first suspect only, so a route that shares nothing gets no
        // empty block.
        const auto head = [&] {
            if (lines.isEmpty())
                lines << text::kSuspectSeparator << text::SuspectHeading.in(lang);
        };
        const int size = int(x.T.size());
        if (d.AngleCount > 0) {
            std::unordered_map<std::uint64_t, int> own;
            for (int q = 1; q <= size - 2; ++q)
                ++own[angleKey(x.T, q)];
            for (int p = 1; p <= size - 2; ++p) {
                const std::uint64_t key = angleKey(x.T, p);
                // Uses by other failing routes only. An angle used once in each of three failing
                // routes gives 3 - 1 = 2, and c + 1 prints 3.
                const int c = angleUses[key] - own[key];
                if (c <= 0)
                    continue;
                head();
                lines << text::SuspectAngle.in(lang) + name(x.T[p - 1]) + QStringLiteral("  ") + name(x.T[p])
                             + QStringLiteral("  ") + name(x.T[p + 1]) + text::Occurrences.in(lang)
                             + QString::number(c + 1) + QStringLiteral("\\par");
            }
        }
        if (d.DistanceCount > 0 && sideFailed(x)) {
            std::unordered_map<std::uint64_t, int> own;
            for (int q = 0; q <= size - 2; ++q)
                ++own[sideKey(x.T, q)];
            for (int p = 0; p <= size - 2; ++p) {
                // A side between two fixed points is never listed, though it is in the tallies.
                if (x.T[p] > d.NewCount && x.T[p + 1] > d.NewCount)
                    continue;
                const std::uint64_t key = sideKey(x.T, p);
                const int c = sideUses[key] - own[key];
                if (c <= 0)
                    continue;
                head();
                lines << text::SuspectSide.in(lang) + name(x.T[p]) + QStringLiteral("  ") + name(x.T[p + 1])
                             + text::Occurrences.in(lang) + QString::number(c + 1) + QStringLiteral("\\par");
            }
        }
        if (!lines.isEmpty())
            inserts.push_back({x.d, lines});
    }
    if (inserts.empty())
        return;
    QStringList merged;
    size_t next = 0;
    // i runs over the original list, so the stored indexes stay valid while merged grows. The
    // inserts must be in ascending order of index, as one out of order would hold back those
    // behind it.
    for (int i = 0; i < d.ClosureChecklist.size(); ++i) {
        merged << d.ClosureChecklist[i];
        while (next < inserts.size() && inserts[next].first == i)
            merged << inserts[next++].second;
    }
    d.ClosureChecklist = merged;
}

} // namespace

// With no routes the checklist is left as it was; only the auto-closed flag and the traverse
// records are reset.
void CheckClosureRoutes(plane_engine::PlaneRun& run, ClosureState& st)
{
    SharedAdjustmentData& d = run.data;
    const PlaneEngineSettings& cfg = run.settings();
    st.RouteAutoClosed = false;
    const bool dupCheck = cfg.checkDuplicateNames;
    if (d.RouteCount > 0) {
        d.ClosureChecklist.clear();
        st.ClosureChecks.clear();
        st.ClosureLimitExceeded = false;
        if (dupCheck)
            st.Traverses.assign(d.RouteCount + 1, TXYKH{});
        d.TraverseX.assign(d.PointCount + 1, 0.0);
        d.TraverseY.assign(d.PointCount + 1, 0.0);
        // Only new points are marked as not computed; the entries of the fixed points stay at 0.0
        // here.
        for (int p = 1; p <= d.NewCount && p <= d.PointCount; ++p)
            d.TraverseX[p] = d.TraverseY[p] = kNotComputed;
        st.LoopRouteMark = 0;
        run.host.showStatus(text::kClosureStatus);
        IndexClosureObservations(d, st);
        RouteCloser closer(run, st);
        const ReportLanguage lang = cfg.language;
        for (st.RouteNo = 1; st.RouteNo <= d.RouteCount; ++st.RouteNo) {
            run.StopTest();
            st.RouteAutoClosed = false;
            st.RouteClosingAngleDone = false;
            const QString routeText = st.RouteNo < int(d.RouteText.size()) ? d.RouteText[st.RouteNo] : QString();
            const IntList r = parseRoute(routeText, d.PointCount);
            const int n = int(r.size()) - 1;
            // One record is pushed per route, even one too short to close, so CurrentCheck always
            // names this route's record.
            TktraKhep record;
            record.T.assign(r.begin() + 1, r.end());
            st.ClosureChecks.push_back(record);
            st.CurrentCheck = int(st.ClosureChecks.size()) - 1;
            const ShapedRoute shaped = ShapeClosureRoute(r, d.NewCount);
            st.RoutePoints = shaped.points;
            st.RouteLength = shaped.length();
            st.RouteAutoClosed = shaped.autoClosed;
            st.RouteColumnOffset = shaped.columnOffset;
            if (dupCheck) {
                TXYKH& t = st.Traverses[st.RouteNo];
                // An auto-closed route is one longer than typed: three columns give RouteLength 4
                // and arrays of 5, index 0 being unused.
                const int size = std::max(n, st.RouteLength) + 1;
                t.X.assign(size, kNotComputed);
                t.Y.assign(size, kNotComputed);
                t.id.assign(size, 0);
                for (int c = 1; c <= st.RouteLength; ++c)
                    t.id[c] = c <= n ? r[c] : st.RoutePoints[c];
                t.td = st.RouteLength;
            }
            const int N = st.RouteLength;
            if (N < 3) {
                // Nothing to close: the route says so in its block.
                if (st.RouteNo > 1)
                    d.ClosureChecklist << text::kRouteSeparator;
                QString title = d.RouteCount < 2 ? text::RouteTitleSingle.in(lang)
                                                 : text::RouteTitleNumbered.in(lang) + QString::number(st.RouteNo)
                                                       + QStringLiteral(":");
                for (int c = 1; c <= n; ++c)
                    title += QStringLiteral("  ")
                             + rtfEscape(r[c] < int(d.PointName.size()) ? d.PointName[r[c]].trimmed() : QString());
                d.ClosureChecklist << title + QStringLiteral("\\par") << text::TooShortRoute.in(lang);
                st.RoutePoints.assign(1, 0);
                continue;
            }
            const auto P = [&](int i) { return st.RoutePoints[i]; };
            const auto fixed = [&](int i) { return P(i) > d.NewCount; };
            // With both kinds of observation, the tests below separate the routes by whether
            // positions 2 and N - 1 are fixed, that is, whether a fixed direction exists at each
            // end. P and fixed read the state afresh at each call.
            const bool both = st.ClosureDistanceCount > 0 && d.AngleCount > 0;
            if (both && fixed(1) && fixed(2) && fixed(N - 1) && fixed(N)) {
                checkRepeatedRoutePoints(run, st, 3, N - 2);
                st.LoopRouteMark = 0;
                closer.CloseTraverseFixedDirections();
            }
            if (both && fixed(1) && fixed(2) && fixed(N) && !fixed(N - 1)) {
                checkRepeatedRoutePoints(run, st, 3, N - 2);
                st.LoopRouteMark = 0;
                closer.CloseTraverseFromFixedDirection();
            }
            if (both && fixed(1) && fixed(N - 1) && fixed(N) && !fixed(2)) {
                checkRepeatedRoutePoints(run, st, 3, N - 3);
                st.LoopRouteMark = 0;
                closer.CloseTraverseToFixedDirection();
            }
            if (both && fixed(1) && fixed(N) && !fixed(2) && !fixed(N - 1) && P(N) != P(1)) {
                checkRepeatedRoutePoints(run, st, 2, N - 1);
                st.LoopRouteMark = 0;
                closer.CloseTraverseWithoutDirections();
            }
            if (both && P(N) == P(1) && !st.RouteClosingAngleDone && !fixed(2) && !fixed(N - 1)) {
                // Counts loops in a row: two successive loop routes get 1 and 2, and the other
                // closings set it back to 0.
                ++st.LoopRouteMark;
                closer.CloseLoopAtFixedPoint();
            }
            if (st.ClosureDistanceCount == 0 && d.AngleCount > 0) {
                st.LoopRouteMark = 0;
                closer.CloseTriangleChain();
            }
            if (d.AngleCount == 0 && st.ClosureDistanceCount > 0) {
                st.LoopRouteMark = 0;
                closer.CloseTrilaterationRoute();
            }
            st.RoutePoints.assign(1, 0);
        }
        // Sharing needs at least two routes, so a single failing route gets no suspect lines.
        if (st.ClosureLimitExceeded && st.ClosureChecks.size() >= 2)
            insertSuspectLines(run, st);
        // The inserted lines have shifted the checklist, so the indexes kept in these records no
        // longer hold.
        st.ClosureChecks.clear();
    }
    st.RouteAutoClosed = false;
    if (dupCheck)
        st.Traverses.clear();
}

} // namespace plane_engine::closure
