/*
 * Checks how well levelling routes close and prepares the data for the computation that follows.
 * Kiemtrasolieubsaidc chooses between the single-line check and the route check. Both sum height
 * differences along a chain of point names, compare the misclosure with its limit, and leave RTF
 * lines in LevellingClosureLines and entries in results.closures, which are in place when the
 * closure report is written. Lengths are in kilometres during the check. Each path ends by turning
 * them into metres and dropping the observation names, so a check must run only once on data just
 * read.
 */
#include "network/levelling/levelling_closures.h"

#include "common/column_rules.h"
#include "network/levelling/levelling_equations.h"
#include "network/levelling/levelling_texts.h"
#include "network/plane_engine/checks/levelling_file.h"
#include "platform/report/rtf_document.h"

#include <QSet>

#include <cmath>

namespace levelling {

namespace {

using platform::report::F;
using platform::report::rtfEscape;

// The tables here count from 1 with element 0 unused. An index outside the table gives 0 or an
// empty text, so a short column reads as missing values.
template <class T>
T at(const std::vector<T>& list, int i)
{
    return i >= 0 && i < int(list.size()) ? list[size_t(i)] : T();
}

QString tr(const LevellingRun& run, const text::ReportText& t) { return t.in(run.settings().language); }

// The names are typed text and are escaped, since a brace or backslash in one would break the RTF.
// The arrow goes in unescaped.
QString joined(const QStringList& names)
{
    QString out;
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (k > 0)
            out += QString::fromUtf16(text::kArrow);
        out += rtfEscape(names[k]);
    }
    return out;
}

QString unitText(const LevellingRun& run)
{
    return run.settings().errorsInMm ? QStringLiteral(" (mm)") : QStringLiteral(" (m)");
}

// Lines a to d of a route or line: its section count, length or set-ups,
// misclosure and limit (both in the error unit). Returns the position of
// line d. `failed` gets whether |Wh| is beyond the limit.
int addRouteLines(LevellingRun& run, QStringList& lines, int sections, double lengthKm, long long setups, double wh,
                  double limit, bool* failed)
{
    // `wh` and `limit` must already share the error unit, as they are compared and printed as they
    // stand. A misclosure equal to the limit passes. A larger one is printed in colour 1 of the
    // document, and \cf0 restores the default colour for the unit after it.
    const int decimals = run.settings().errorDecimals;
    lines << tr(run, text::SectionCount) + QString::number(sections) + QStringLiteral("\\par");
    if (run.settings().byLength())
        lines << tr(run, text::RouteLength) + F(lengthKm, 3, 3) + QStringLiteral(" (Km)\\par");
    else
        lines << tr(run, text::RouteSetups) + QString::number(setups) + QStringLiteral("\\par");
    *failed = std::fabs(wh) > limit;
    QString whText = F(wh, 2, decimals);
    if (*failed)
        whText = QStringLiteral("\\cf1 ") + whText + QStringLiteral("\\cf0 ");
    lines << tr(run, text::Misclosure) + whText + unitText(run) + QStringLiteral("\\par");
    lines << tr(run, text::MisclosureLimit) + F(limit, 2, decimals) + unitText(run) + QStringLiteral("\\par");
    return int(lines.size()) - 1;
}

// The limit of a route in the error unit: sqrt([S]) ct or sqrt([N]) ct (mm).
double closureLimit(const LevellingRun& run, double lengthKm, long long setups)
{
    // With a criterion of 10 mm, a route of 4 km may misclose by sqrt(4) x 10 = 20 mm, returned as
    // 0.02 when errors are shown in metres. The clamp at 0 keeps a negative sum from giving NaN,
    // against which no misclosure would count as too large.
    const double ct = run.state.Criterion;
    const double mm = run.settings().byLength() ? std::sqrt(std::max(0.0, lengthKm)) * ct
                                                : std::sqrt(double(std::max(0LL, setups))) * ct;
    return run.settings().errorsInMm ? mm : mm / 1000.0;
}

// The end of every check: lengths in metres for the weights, the fixed
// heights in the point table, the observation names dropped (the
// computations rebuild them from the point numbers).
void finishCheck(LevellingRun& run)
{
    // Must come last: the route walk needs the names and sums kilometres, and a second call would
    // multiply the lengths again. The fixed points are numbered after the new ones, so with 3 new
    // and 2 fixed points the given heights go to PointH[4] and PointH[5]. The single-line check
    // does not come through here and finishes its own data.
    SharedAdjustmentData& d = run.data;
    if (run.settings().byLength())
        for (int i = 1; i <= d.ObservationCount && i < int(d.DistanceValue.size()); ++i)
            d.DistanceValue[i] *= 1000.0;
    d.PointH.resize(std::max<size_t>(d.PointH.size(), size_t(d.PointCount) + 1), 0.0);
    for (int j = 1; j <= d.FixedCount && d.NewCount + j <= d.PointCount; ++j)
        d.PointH[d.NewCount + j] = at(d.FixedH, j);
    d.DistanceFromName.assign(1, QString());
    d.DistanceToName.assign(1, QString());
    d.FixedName.assign(1, QString());
}

int gridRowOf(const LevellingRun& run, int i)
{
    // Without a recorded grid row the observation number itself serves as the row.
    const int r = at(run.state.ObservationGridRow, i);
    return r > 0 ? r : i;
}

// The hanging-observation check: a point that no other observation and no
// fixed point joins, and observations from a point to itself.
void checkHangingObservations(LevellingRun& run)
{
    // Counts how often each name begins and ends an observation, then asks of both ends whether
    // something else holds them. It works on names alone, so it can run before the points are
    // numbered. The joined tests speak up only in the general layout, the test for equal ends in
    // every layout.
    const SharedAdjustmentData& d = run.data;
    const bool general = run.settings().layout == LevellingLayout::General;
    run.window().showText(QStringLiteral("Đang kiểm tra số liệu, kiểm tra đo treo"));
    QHash<QString, int> fromCount, toCount;
    for (int i = 1; i <= d.ObservationCount; ++i) {
        ++fromCount[at(d.DistanceFromName, i)];
        ++toCount[at(d.DistanceToName, i)];
    }
    QSet<QString> fixed;
    for (int j = 1; j <= d.FixedCount; ++j)
        fixed.insert(at(d.FixedName, j));
    auto endRun = [&] { run.stop(QStringLiteral("Dừng chạy"), true); };
    for (int i = 1; i <= d.ObservationCount; ++i) {
        const QString a = at(d.DistanceFromName, i), b = at(d.DistanceToName, i);
        const int row = gridRowOf(run, i);
        if (a == b) {
            run.markCell(LevellingGrid::Differences, 1, row);
            if (run.AskLevellingStop(QStringLiteral("Tên điểm trước dòng %1, Trùng điểm sau").arg(row)))
                endRun();
        }
        // The observation's own share has to be left out: it is one of the starts at `a`, hence
        // more than 1, and it is among the ends at `a` only when both names are equal. With A
        // fixed and the observations A - B and B - C, B is held by the other observation, while C
        // has a single end and no start and is reported as hanging.
        const bool fromJoined = toCount.value(a) - (b == a ? 1 : 0) > 0 || fromCount.value(a) > 1 || fixed.contains(a);
        if (!fromJoined && general) {
            run.markCell(LevellingGrid::Differences, 1, row);
            if (run.AskLevellingStop(
                    QStringLiteral(
                        "Tên điểm trước dòng %1, không hợp lệ, muốn tính dạng treo bỏ kiểm tra chênh cao đo treo")
                        .arg(row)))
                endRun();
        }
        const bool toJoined = fromCount.value(b) - (a == b ? 1 : 0) > 0 || toCount.value(b) > 1 || fixed.contains(b);
        if (!toJoined && general) {
            run.markCell(LevellingGrid::Differences, 1, row);
            if (run.AskLevellingStop(
                    QStringLiteral("Trị đo %1 - %2 dòng %3, treo. Muốn tính dạng treo bỏ kiểm tra chênh cao đo treo")
                        .arg(a, b)
                        .arg(row)))
                endRun();
        }
    }
}

QStringList routeNames(const LevellingRun& run, int i)
{
    // Names already split are preferred; otherwise the route's text is cut into its columns. The
    // list counts from 0, so point p of a route is element p - 1.
    const LevellingState& s = run.state;
    if (i < int(s.RouteNames.size()) && !s.RouteNames[size_t(i)].isEmpty())
        return s.RouteNames[size_t(i)];
    const QString t = at(run.data.RouteText, i).trimmed();
    QStringList names;
    const int k = ColumnCountDC(t);
    for (int j = 1; j <= k; ++j)
        names << GetStrColumnDC(t, j);
    return names;
}

// The control character between the names keeps pairs apart that would otherwise run together,
// such as "A1" + "2" and "A" + "12".
QString pairKey(const QString& a, const QString& b) { return a + QChar(0x1F) + b; }
// The smaller name goes first, so A - B and B - A share one key.
QString sectionKey(const QString& a, const QString& b) { return a < b ? pairKey(a, b) : pairKey(b, a); }

} // namespace

// On entry PointCount is the number of rows read and PointName holds one name per row. The method
// turns these rows into numbered points and T - 1 observations, and computes the misclosure along
// the way. A line with one fixed point is treated as a loop back to it.
void CheckSingleLineClosures(LevellingRun& run, platform::GridModel&, platform::GridModel&)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const int T = d.PointCount;
    const bool two = d.FixedCount >= 2;
    // Copies, because the same tables are resized and refilled below under the new numbering while
    // the old rows are still being read.
    const NameList rowName = d.PointName; // rows 1..T as read
    const IntList rowOf = s.ObservationGridRow;
    const RealList dh = d.HeightDifference;
    const RealList length = d.DistanceValue;
    const IntList setups = d.SegmentStationCount;
    auto gridRow = [&](int k) { return at(rowOf, k) > 0 ? rowOf[size_t(k)] : k; };
    // Everything below reads rows 1 and T as the two ends of the line, so it needs at least two
    // rows.
    if (T < 2) {
        run.markCell(LevellingGrid::Differences, 3, gridRow(std::max(1, T)));
        run.stop(QStringLiteral("Tuyến đơn cần ít nhất hai dòng chênh cao: điểm đầu và điểm cuối"), true);
    }
    if (!two) {
        // The end takes over the start's name and height, so the misclosure of a loop is simply
        // the sum of its differences.
        s.LineEndName = s.LineStartName;
        s.LineEndHeight = s.LineStartHeight;
    }
    // A line entered from its end.
    if (two && rowName[1] == s.LineEndName && rowName[T] == s.LineStartName) {
        // Only the fixed points change places. The rows keep their order and the differences their
        // signs, so the sum still runs from row 1 to row T.
        std::swap(s.LineStartName, s.LineEndName);
        std::swap(s.LineStartHeight, s.LineEndHeight);
    }
    // The fixed heights belong to the line's ends: a line that starts or
    // ends elsewhere would carry them to other points.
    if (rowName[1] != s.LineStartName || (two && rowName[T] != s.LineEndName)) {
        const bool startWrong = rowName[1] != s.LineStartName;
        run.markCell(LevellingGrid::Differences, 3, gridRow(startWrong ? 1 : T));
        run.stop(two ? QStringLiteral("Tuyến đơn phải bắt đầu và kết thúc tại hai điểm gốc %1 và %2 (dòng %3)")
                           .arg(s.LineStartName, s.LineEndName)
                           .arg(gridRow(startWrong ? 1 : T))
                     : QStringLiteral("Tuyến đơn phải bắt đầu tại điểm gốc %1 (dòng %2)")
                           .arg(s.LineStartName)
                           .arg(gridRow(1)),
                 true);
    }
    // If the user goes on despite different names, the last row is still taken as the start point:
    // `number` gives it T - 1, and its own name is dropped.
    if (!two && rowName[1] != rowName[T]) {
        run.markCell(LevellingGrid::Differences, 3, gridRow(T));
        if (run.AskLevellingStop(QStringLiteral("Dạng số liệu vòng tròn, tên điểm, dòng %1 và dòng %2 phải giống nhau")
                                     .arg(gridRow(1))
                                     .arg(gridRow(T))))
            run.stop(QStringLiteral("Dừng chạy"), true);
    }

    // Numbering: rows 2..T-1 are the new points 1..T-2, the start point is
    // T-1 and the end point T (closed on T-1 with one fixed point).
    d.ObservationCount = T - 1;
    d.NewCount = T - 2;
    d.FixedCount = two ? 2 : 1;
    d.PointCount = d.NewCount + d.FixedCount;
    // For T = 5 the rows 1 to 5 become points 4, 1, 2, 3, 5 with two fixed points, and 4, 1, 2, 3,
    // 4 with one, which closes the loop on its start.
    auto number = [&](int k) { return k == 1 ? T - 1 : (k == T ? (two ? T : T - 1) : k - 1); };
    d.PointName.assign(d.PointCount + 1, QString());
    for (int k = 2; k <= T - 1; ++k)
        d.PointName[k - 1] = rowName[k];
    d.PointName[T - 1] = s.LineStartName;
    if (two)
        d.PointName[T] = s.LineEndName;
    d.FixedName = two ? NameList{QString(), s.LineStartName, s.LineEndName} : NameList{QString(), s.LineStartName};
    d.FixedH = two ? RealList{0.0, s.LineStartHeight, s.LineEndHeight} : RealList{0.0, s.LineStartHeight};
    d.DistanceFrom.assign(T, 0);
    d.DistanceTo.assign(T, 0);
    d.HeightDifference.assign(T, 0.0);
    d.DistanceValue.assign(T, 0.0);
    d.SegmentStationCount.assign(T, 0);
    s.ObservationGridRow.assign(T, 0);
    // Row i carries the difference and weight of the section to row i + 1. The last row therefore
    // gives only a name, and its difference is not read.
    for (int i = 1; i <= T - 1; ++i) {
        d.DistanceFrom[i] = number(i);
        d.DistanceTo[i] = number(i + 1);
        d.HeightDifference[i] = at(dh, i);
        d.DistanceValue[i] = at(length, i);
        d.SegmentStationCount[i] = at(setups, i);
        s.ObservationGridRow[i] = gridRow(i);
    }

    // Approximate heights along the line and its misclosure (metres).
    d.PointH.assign(std::max(T, d.PointCount) + 1, 0.0);
    double H = s.LineStartHeight;
    // Start 10.000, differences +1.200, -0.700 and +0.510, T = 4: the new points get 11.200 and
    // 10.500, and the sum arrives at 11.010. Against an end height of 11.000 the misclosure is
    // +0.010 m. The last sum is not stored, since that point is fixed.
    for (int j = 1; j <= T - 1; ++j) {
        H += at(dh, j);
        if (j <= T - 2)
            d.PointH[j] = H;
    }
    const double whMetres = H - s.LineEndHeight;
    d.PointH[T - 1] = s.LineStartHeight;
    if (two)
        d.PointH[T] = s.LineEndHeight;

    QStringList& lines = d.LevellingClosureLines;
    lines.clear();
    QStringList names;
    names << s.LineStartName;
    for (int k = 2; k <= T - 1; ++k)
        names << rowName[k];
    names << s.LineEndName;
    lines << QString::fromUtf16(text::kLineHeader) + tr(run, text::LineTitle) + joined(names) + QStringLiteral("\\par");
    const double lengthKm = d.LevellingTotalLength;
    const double wh = run.settings().errorsInMm ? whMetres * 1000.0 : whMetres;
    const double limit = closureLimit(run, lengthKm, s.TotalSetups);
    bool failed = false;
    addRouteLines(run, lines, int(names.size()) - 1, lengthKm, s.TotalSetups, wh, limit, &failed);
    s.results.closures.push_back({names, wh, limit, failed, true});

    // The lengths become metres only here, after the report lines are made. FixedName is kept,
    // unlike in finishCheck, and PointH already holds the fixed heights.
    if (run.settings().byLength())
        for (int i = 1; i <= d.ObservationCount; ++i)
            d.DistanceValue[i] *= 1000.0;
    d.DistanceFromName.assign(1, QString());
    d.DistanceToName.assign(1, QString());
}

// Numbers the observations and computes approximate heights for every caller, but walks the routes
// only for an adjustment that has any. Each route is walked by name and reported; the routes that
// fail are then compared, because a section shared by several of them is a likely cause.
void CheckLevellingClosures(LevellingRun& run, platform::GridModel&, platform::GridModel&,
                            platform::GridModel& routeGrid)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const LevellingSettings& c = run.settings();
    d.LevellingClosureLines.clear();
    if (c.checkInvalidObservations)
        checkHangingObservations(run);
    IndexLevellingObservations(run);
    d.PointCount = d.NewCount + d.FixedCount;
    ComputeApproximateHeights(run);
    // closureLimit reads Criterion, so it has to be set before the first route is walked.
    s.Criterion = plane_engine::checks::GetInFValue(c.criterionText, 30.0);

    if (c.task == LevellingTask::Adjustment && d.RouteCount >= 1) {
        // The first observation joining two names, each way.
        QHash<QString, int> forward;
        forward.reserve(d.ObservationCount);
        // Running backwards lets the lowest number win, as insert replaces an earlier entry: if
        // observations 3 and 7 both join A to B, 7 goes in first and 3 takes its place. The fixed
        // heights below use the same order.
        for (int i = d.ObservationCount; i >= 1; --i)
            forward.insert(pairKey(at(d.DistanceFromName, i), at(d.DistanceToName, i)), i);
        QHash<QString, double> fixedHeight;
        for (int j = d.FixedCount; j >= 1; --j)
            fixedHeight.insert(at(d.FixedName, j), at(d.FixedH, j));
        std::vector<TktraKhep> routes;
        QStringList& lines = d.LevellingClosureLines;
        s.RouteNumber = 0;
        bool cancelled = false;
        const bool several = d.RouteCount > 1;
        for (int i = 1; i <= d.RouteCount && !cancelled; ++i) {
            double lengthKm = 0;
            long long setups = 0;
            ++s.RouteNumber;
            const QStringList T = routeNames(run, i);
            const int k = int(T.size());
            routes.push_back(TktraKhep{T});
            const int gridRow = at(s.RouteGridRow, i);
            // Clears marks from an earlier check, so that only the cells reported this time stand
            // out.
            if (gridRow > 0)
                for (int j = 1; j <= k; ++j)
                    routeGrid.setCellColor(j, gridRow, platform::kGridWindow);
            // The first name is left out of the comparison, because a loop repeats it at the end:
            // A, B, C, A passes, while A, B, C, B is reported for points 2 and 4.
            if (c.checkInvalidObservations && c.layout == LevellingLayout::General)
                for (int p = 2; p <= k - 1; ++p)
                    for (int q = p + 1; q <= k; ++q)
                        if (T[p - 1] == T[q - 1]) {
                            if (gridRow > 0) {
                                run.markCell(LevellingGrid::Routes, p, gridRow);
                                run.markCell(LevellingGrid::Routes, q, gridRow);
                            }
                            if (run.AskLevellingStop(
                                    QStringLiteral("Vòng khép thứ: %1, điểm thứ: %2, trùng tên điểm thứ: %3. "
                                                   "Kiểm tra lại bảng trị đo có phải 2 điểm trùng tên không ?")
                                        .arg(i)
                                        .arg(p)
                                        .arg(q)))
                                run.stop(QStringLiteral("Dừng chạy"), true);
                        }
            // Known ends; a route back to its first name is a loop.
            const bool loop = k >= 1 && T.front() == T.back();
            // A loop needs no given height. Both ends stay at 0, so its misclosure is the plain
            // sum of the differences.
            bool hasStart = loop, hasEnd = loop;
            double startH = 0, endH = 0;
            if (!loop && k >= 1) {
                if (fixedHeight.contains(T.front())) {
                    hasStart = true;
                    startH = fixedHeight.value(T.front());
                }
                if (fixedHeight.contains(T.back())) {
                    hasEnd = true;
                    endH = fixedHeight.value(T.back());
                }
            }
            // Walk the route.
            double H = startH;
            for (int p = 2; p <= k && !cancelled; ++p) {
                const QString& A = T[p - 2];
                const QString& B = T[p - 1];
                const int fwd = forward.value(pairKey(A, B), 0);
                const int bwd = forward.value(pairKey(B, A), 0);
                int use = 0;
                bool isForward = true;
                // With the forward preference, an observation in the walking direction is taken
                // whenever there is one. Otherwise the one entered first decides: with A - B in
                // observation 7 and B - A in 3, number 3 is used and its sign turned. If neither
                // exists, `use` stays 0.
                if (c.preferForward) {
                    use = fwd > 0 ? fwd : bwd;
                    isForward = fwd > 0;
                } else if (fwd > 0 && (bwd == 0 || fwd < bwd)) {
                    use = fwd;
                } else {
                    use = bwd;
                    isForward = false;
                }
                // Yes stops the run and Cancel ends the checking of routes. With any other answer
                // the walk goes on without this section, whose difference, length and set-ups are
                // then missing from the route's sums.
                if (use == 0) {
                    if (gridRow > 0) {
                        run.markCell(LevellingGrid::Routes, p - 1, gridRow);
                        run.markCell(LevellingGrid::Routes, p, gridRow);
                    }
                    const platform::DialogAnswer answer = run.AskLevellingStopSkipCancel(
                        QStringLiteral(
                            " Vòng khép thứ %1, điểm đầu: %2 điểm cuối: %3 không đúng đường dẫn (không có trị đo "
                            "trong bảng trị đo chênh cao)")
                            .arg(i)
                            .arg(A, B));
                    if (answer == platform::DialogAnswer::Yes)
                        run.stop(QStringLiteral("Dừng chạy"), true);
                    if (answer == platform::DialogAnswer::Cancel)
                        cancelled = true;
                    continue;
                }
                // An observation B - A of +0.250 counts as -0.250 when the route goes from A to B.
                H += isForward ? d.HeightDifference[use] : -d.HeightDifference[use];
                lengthKm += at(d.DistanceValue, use);
                setups += at(d.SegmentStationCount, use);
            }
            // The unfinished route is recorded with its last flag false and gets no report lines.
            // The routes after it are not walked, but the lines of those before it stay.
            if (cancelled) {
                s.results.closures.push_back({T, 0, 0, false, false});
                break;
            }
            if (s.RouteNumber >= 2)
                lines << QString::fromUtf16(text::kRouteSeparator);
            // The heading tells which end has no given height. That end was left at 0 in the walk,
            // so the difference printed below is a true misclosure only under the black heading,
            // where both ends are known.
            const text::ReportText* header = nullptr;
            if (hasStart && hasEnd)
                header = several ? &text::RoutesBoth : &text::RouteBoth;
            else if (!hasStart && hasEnd)
                header = several ? &text::RoutesNoStart : &text::RouteNoStart;
            else if (hasStart)
                header = several ? &text::RoutesNoEnd : &text::RouteNoEnd;
            else
                header = several ? &text::RoutesNoEnds : &text::RouteNoEnds;
            QString headerText = tr(run, *header);
            if (several)
                headerText.replace(QStringLiteral("%1"), QString::number(s.RouteNumber));
            lines << QString::fromUtf16(hasStart && hasEnd ? text::kRouteHeaderBlack : text::kRouteHeaderRed)
                         + headerText + joined(T) + QStringLiteral("\\par");
            // Wh in the error unit: the constrained data are metres, the free ones millimetres.
            double wh = H - endH;
            if (c.free())
                wh = c.errorsInMm ? wh : wh / 1000.0;
            else
                wh = c.errorsInMm ? wh * 1000.0 : wh;
            const double limit = closureLimit(run, lengthKm, setups);
            bool failed = false;
            TktraKhep& route = routes.back();
            // The position of the limit line is kept so that the suspect sections can be placed
            // after it once all routes are known. Nothing may be inserted into `lines` before
            // then, or these positions would shift.
            route.d = addRouteLines(run, lines, k - 1, lengthKm, setups, wh, limit, &failed);
            route.kh = wh;
            route.khgh = limit;
            s.results.closures.push_back({T, wh, limit, failed, true});
        }

        // Sections shared by failing routes: listed under each of them.
        std::vector<int> failing;
        for (size_t r = 0; r < routes.size(); ++r)
            if (std::fabs(routes[r].kh) > routes[r].khgh)
                failing.push_back(int(r));
        if (!failing.empty() && routes.size() >= 2) {
            QHash<QString, int> uses;
            // Counts each section over all failing routes, in whichever direction it is walked.
            for (int r : failing)
                for (qsizetype p = 0; p + 1 < routes[size_t(r)].T.size(); ++p)
                    ++uses[sectionKey(routes[size_t(r)].T[p], routes[size_t(r)].T[p + 1])];
            std::vector<std::pair<int, QStringList>> inserts; // after line d
            for (int r : failing) {
                const QStringList& T = routes[size_t(r)].T;
                QHash<QString, int> own;
                for (qsizetype p = 0; p + 1 < T.size(); ++p)
                    ++own[sectionKey(T[p], T[p + 1])];
                QStringList added;
                for (qsizetype p = 0; p + 1 < T.size(); ++p) {
                    const QString key = sectionKey(T[p], T[p + 1]);
                    // Passes within this route are taken off, leaving those in the other failing
                    // routes. If three failing routes walk B - C once each, uses is 3 and own is
                    // 1, so j is 2 and the report says 3, this route included. A section met only
                    // here gives 0 and is skipped.
                    const int j = uses.value(key) - own.value(key);
                    if (j < 1)
                        continue;
                    if (added.isEmpty()) {
                        added << QString::fromUtf16(text::kSuspectRule);
                        added << tr(run, text::SuspectHeading);
                    }
                    added << tr(run, text::SuspectSection) + rtfEscape(T[p]) + QString::fromUtf16(text::kArrow)
                                 + rtfEscape(T[p + 1]) + tr(run, text::SuspectCount) + QString::number(j + 1)
                                 + QStringLiteral("\\par");
                }
                if (!added.isEmpty())
                    inserts.emplace_back(routes[size_t(r)].d, added);
            }
            QStringList merged;
            merged.reserve(lines.size());
            // One forward pass is enough, because the routes were listed in order and their limit
            // lines have rising positions. The positions refer to the old list, so q counts its
            // lines and not those of `merged`.
            size_t next = 0;
            for (qsizetype q = 0; q < lines.size(); ++q) {
                merged << lines[q];
                while (next < inserts.size() && inserts[next].first == int(q))
                    merged << inserts[next++].second;
            }
            lines = merged;
        }
    }
    // Also reached without any routes, since the computation needs metres and the fixed heights in
    // either case.
    finishCheck(run);
}

// Old closures are cleared first, so a repeated run does not add to them. The single-line check
// can hold at most two fixed points, so a line with more goes through the route check. A design
// based on differences uses that check only for the numbering and approximate heights, without
// routes or report; on any other basis nothing is prepared here.
void Kiemtrasolieubsaidc(LevellingRun& run, platform::GridModel& fixedHeights, platform::GridModel& differences,
                         platform::GridModel& routes)
{
    const LevellingSettings& c = run.settings();
    run.state.results.closures.clear();
    if (c.task == LevellingTask::Adjustment) {
        if (c.layout == LevellingLayout::SingleLine && run.data.FixedCount <= 2)
            CheckSingleLineClosures(run, fixedHeights, differences);
        else
            CheckLevellingClosures(run, fixedHeights, differences, routes);
        run.host.writeClosureReport(run);
    } else if (c.designBasis == DesignBasis::Differences) {
        CheckLevellingClosures(run, fixedHeights, differences, routes);
    }
}

} // namespace levelling
