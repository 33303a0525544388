/*
 * Numbers the points of a levelling network, finds approximate heights, and forms and solves the
 * least-squares normal equations for the height corrections. Point lists count from 1, new points
 * first and fixed points after them, and the unknowns follow the same numbers, which is how a row
 * tells an unknown from a known height. The order matters: numbering, approximate heights,
 * observation rows, normals, solution, then the inverse, from which the cofactors are read. Data
 * that cannot be computed is reported through the run's stop call.
 */
#include "network/levelling/levelling_equations.h"

#include "common/grid_cells.h"
#include "platform/core/numtext.h"

#include <QSet>

#include <cmath>
#include <queue>

namespace levelling {

namespace {

const QString kStopText = QStringLiteral("Dừng tính toán bình sai");

// Reads past either end yield a zero or an empty name, so lists a reader left short or unfilled
// need no separate test.
template <class T>
T at(const std::vector<T>& list, int i)
{
    return i >= 0 && i < int(list.size()) ? list[size_t(i)] : T();
}

} // namespace

// Joins the distinct candidate names, in order of first appearance, with the fixed names and turns
// the names of each observation into point numbers. The candidates are used up: a second call
// without refilling them sets NewCount to 0.
void IndexLevellingObservations(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    run.window().showText(QStringLiteral("Đang kiểm tra số liệu, xử lý tên điểm"));
    // Slot 0 stays an empty filler so that a position in the list is the point number.
    NameList points(1);
    if (s.CandidateCount < 1) {
        d.NewCount = 0;
    } else {
        QSet<QString> seen;
        seen.reserve(s.CandidateCount);
        for (int k = 1; k <= s.CandidateCount && k < int(s.CandidateName.size()); ++k) {
            run.stopTest(kStopText);
            const QString& name = s.CandidateName[k];
            if (seen.contains(name))
                continue;
            seen.insert(name);
            points.push_back(name);
        }
        d.NewCount = int(points.size()) - 1;
        s.CandidateName.assign(1, QString());
        s.CandidateCount = 0;
    }
    for (int j = 1; j <= d.FixedCount; ++j)
        points.push_back(at(d.FixedName, j));
    d.PointName = std::move(points);
    d.PointCount = d.NewCount + d.FixedCount;

    // Exact comparison; the first position of a name wins.
    QHash<QString, int> number;
    number.reserve(d.PointCount);
    // Counting down lets a lower position overwrite a higher one: a name at 2 and 5 ends as 2.
    for (int k = d.PointCount; k >= 1; --k)
        number.insert(d.PointName[k], k);
    d.DistanceFrom.assign(d.ObservationCount + 1, 0);
    d.DistanceTo.assign(d.ObservationCount + 1, 0);
    for (int i = 1; i <= d.ObservationCount; ++i) {
        run.stopTest(kStopText);
        // Numbers start at 1, so 0 is free to mean that the name was not found.
        const int from = number.value(at(d.DistanceFromName, i), 0);
        const int to = number.value(at(d.DistanceToName, i), 0);
        if (from == 0 || to == 0) {
            // The message and the mark need the row the user sees, which can differ from the
            // observation number; that number serves only when no row was recorded.
            const int row = at(s.ObservationGridRow, i) > 0 ? s.ObservationGridRow[i] : i;
            const int column = from == 0 ? 1 : 2;
            run.markCell(LevellingGrid::Differences, column, row);
            run.stop(from == 0 ? QStringLiteral("Tên chênh cao (điểm trước) dòng: %1, cột: 1 không hợp lệ").arg(row)
                               : QStringLiteral("Tên chênh cao (điểm sau) dòng: %1, cột: 2 không hợp lệ").arg(row));
        }
        d.DistanceFrom[i] = from;
        d.DistanceTo[i] = to;
    }
}

// Lists the new points by their first appearance among the to-names, then the from-names, and
// appends the fixed points. With A and B fixed, the observations P1 to A, P1 to P2 and P2 to B
// give P2, P1, A, B and NewCount 2. PointCount and the point numbers of the observations are not
// updated here.
void BuildLevellingPointList(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    QSet<QString> fixed, taken;
    for (int j = 1; j <= d.FixedCount; ++j)
        fixed.insert(at(d.FixedName, j));
    NameList points(1);
    auto take = [&](const QString& name) {
        if (fixed.contains(name) || taken.contains(name))
            return;
        taken.insert(name);
        points.push_back(name);
    };
    for (int i = 1; i <= d.ObservationCount; ++i)
        take(at(d.DistanceToName, i));
    for (int i = 1; i <= d.ObservationCount; ++i)
        take(at(d.DistanceFromName, i));
    d.NewCount = int(points.size()) - 1;
    for (int j = 1; j <= d.FixedCount; ++j)
        points.push_back(at(d.FixedName, j));
    d.PointName = std::move(points);
}

// Spreads heights from the fixed points along the observations until each new point has one. Needs
// the point numbers of the observations; a fixed height j belongs to point NewCount + j.
void ComputeApproximateHeights(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    const int n = d.NewCount;
    d.PointH.assign(d.PointCount + 1, 0.0);
    for (int j = 1; j <= d.FixedCount && n + j <= d.PointCount; ++j)
        d.PointH[n + j] = at(d.FixedH, j);
    if (n < 1)
        return;
    // The marker is compared exactly later on, so it must be a value that no real height takes.
    for (int k = 1; k <= n; ++k)
        d.PointH[k] = kUnknownHeight;
    run.window().showText(QStringLiteral("Đang tính cao độ gần đúng..."));

    // first[p] to first[p + 1] - 1 are the places of point p in incident. Counts go one slot
    // higher, so the running sum turns them into starts: observations 1-2 and 2-3 give the ranges
    // 0..0, 1..2 and 3..3.
    const int m = d.ObservationCount;
    // The observations at every point (compressed lists).
    std::vector<int> first(d.PointCount + 2, 0), incident;
    for (int i = 1; i <= m; ++i)
        for (int p : {d.DistanceFrom[i], d.DistanceTo[i]})
            if (p >= 1 && p <= d.PointCount)
                ++first[p + 1];
    for (int p = 1; p <= d.PointCount; ++p)
        first[p + 1] += first[p];
    incident.resize(first[d.PointCount + 1]);
    {
        // The filling moves its own copy of the starts forward, because the originals are still
        // needed for the lookups.
        std::vector<int> fill(first.begin(), first.end());
        for (int i = 1; i <= m; ++i)
            for (int p : {d.DistanceFrom[i], d.DistanceTo[i]})
                if (p >= 1 && p <= d.PointCount)
                    incident[fill[p]++] = i;
    }
    // Pass p visits the observations in order; a height set at observation i
    // of pass p reaches the later observations of the same pass and the
    // earlier ones of the next. The events (pass, observation) are taken in
    // that order, which gives the passes' result without their repeated
    // sweeps.
    using Event = std::pair<long long, int>;
    // std::greater puts the smallest pair on top, so lower passes come first and, within a pass,
    // lower observations.
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> events;
    for (int i = 1; i <= m; ++i)
        events.push({1, i});
    auto known = [&](int p) { return p >= 1 && p <= d.PointCount && d.PointH[p] != kUnknownHeight; };
    int set = 0;
    auto reached = [&](int p, long long pass, int i) {
        ++set;
        for (int q = first[p]; q < first[p + 1]; ++q) {
            // Each new point is set once and only a setting queues more events, so the loop ends
            // even when the network has closed loops.
            const int j = incident[q];
            // The observation that set the height is left out since both its ends are known. If
            // observation 2 sets P1 and observation 1 joins P1 to P2, observation 1 returns as
            // event (2, 1).
            if (j != i)
                events.push({j > i ? pass : pass + 1, j});
        }
    };
    while (!events.empty() && set < n) {
        const auto [pass, i] = events.top();
        events.pop();
        run.stopTest(kStopText);
        const int a = d.DistanceFrom[i], b = d.DistanceTo[i];
        if (a < 1 || b < 1 || a > d.PointCount || b > d.PointCount)
            continue;
        // A difference runs from the first point to the second: 10.000 and +0.500 give 10.500
        // forward, and the other branch subtracts it. Once one branch has set a height, the other
        // no longer applies.
        if (known(a) && !known(b)) {
            d.PointH[b] = d.PointH[a] + d.HeightDifference[i];
            reached(b, pass, i);
        }
        if (!known(a) && known(b)) {
            d.PointH[a] = d.PointH[b] - d.HeightDifference[i];
            reached(a, pass, i);
        }
    }
    // The events ran out first, so some new point has no chain of observations to a fixed point.
    if (set < n)
        run.stop(QStringLiteral("Xem lại số liệu hoặc đồ hình lưới, không thể tính được cao độ gần đúng"));
}

// The free term is computed minus measured: heights 10.000 and 10.502 with a measured 0.500 give l
// = 0.002. PointH must already hold the heights of both ends.
ObservationRow BuildHeightDifferenceRow(const SharedAdjustmentData& d, int i)
{
    ObservationRow row;
    row.from = d.DistanceFrom[i];
    row.to = d.DistanceTo[i];
    row.l = d.PointH[row.to] - d.PointH[row.from] - d.HeightDifference[i];
    return row;
}

LevellingNormals::LevellingNormals(int n) : n_(n), pl_(size_t(std::max(0, n)), 0.0) { }

// Adds one weighted observation to the normal equations. An end that is no unknown gets column -1
// and contributes no coefficient, but its free term still counts in pll_, which the final sum of
// squares needs.
void LevellingNormals::add(const ObservationRow& row, double p)
{
    const int ca = row.from >= 1 && row.from <= n_ ? row.from - 1 : -1;
    const int cb = row.to >= 1 && row.to <= n_ ? row.to - 1 : -1;
    pll_ += p * row.l * row.l;
    if (ca >= 0) {
        pl_[ca] += p * row.a * row.l;
        triplets_.emplace_back(ca, ca, p * row.a * row.a);
    }
    if (cb >= 0) {
        pl_[cb] += p * row.b * row.l;
        triplets_.emplace_back(cb, cb, p * row.b * row.b);
    }
    // Only the lower triangle is stored, so the larger column is the row: unknowns 2 and 5 go to
    // row 4, column 1. The product appears once, not mirrored.
    if (ca >= 0 && cb >= 0 && ca != cb)
        triplets_.emplace_back(std::max(ca, cb), std::min(ca, cb), p * row.a * row.b);
}

// Adds 1000 times the square of the summed corrections of the stable base points, which ties down
// a network that could otherwise shift as a whole. Base points are c + 1 to c + B, less those in
// unstable[1..u]: c = 4, B = 3 and unstable point 6 leave columns 4 and 6 and the entries (4,4),
// (6,4), (6,6). With no stable point left nothing is added.
void LevellingNormals::addBaseDatumConstraint(int B, int c, int u, const IntList& unstable)
{
    std::vector<int> stable;
    for (int k = c + 1; k <= c + B; ++k) {
        bool left = false;
        for (int q = 1; q <= u && q < int(unstable.size()); ++q)
            left = left || unstable[q] == k;
        if (!left && k <= n_)
            stable.push_back(k - 1);
    }
    for (size_t a = 0; a < stable.size(); ++a)
        for (size_t b = a; b < stable.size(); ++b)
            triplets_.emplace_back(stable[b], stable[a], 1000.0);
}

void StopSingular(LevellingRun& run)
{
    static const char* const method[] = {"bình sai là phụ thuộc", "bình sai là tự do", "thiết kế lưới là phụ thuộc",
                                         "thiết kế lưới là tự do"};
    static const char* const caption[] = {"BÌNH SAI LƯỚI ĐỘ CAO PHỤ THUỘC", "BÌNH SAI LƯỚI ĐỘ CAO TỰ DO",
                                          "THIẾT KẾ LƯỚI ĐỘ CAO PHỤ THUỘC", "THIẾT KẾ LƯỚI ĐỘ CAO TỰ DO"};
    // Clamped because the kind indexes both text tables, which have four entries each.
    const int k = std::clamp(run.state.LevellingRunKind, 0, 3);
    const QString text = QStringLiteral("Lỗi: ma trận suy biến, do chọn phương pháp sai hoặc đồ hình không đúng "
                                        "[Đang chọn phương pháp %1]")
                             .arg(QString::fromUtf8(method[k]));
    run.host.setErrorText(text);
    // A singular matrix has no solution: the run ends whatever is answered,
    // so the user is told rather than asked.
    run.window().showError(QString::fromUtf8(caption[k]), text);
    run.stop(QStringLiteral("Dừng chạy"), true);
}

// Solves N x + pl = 0 and stores the corrections from index 1. The factor stays in the state for
// the later inversion.
void SolveLevellingNormalEquations(LevellingRun& run, LevellingNormals& normals)
{
    LevellingState& s = run.state;
    const int n = normals.n_;
    s.Unknowns = n;
    // A new solution makes any earlier inverse stale; until the next inversion the cofactors read
    // as 0.
    s.Inverted = false;
    s.Corrections.assign(n + 1, 0.0);
    // With no unknowns there is nothing to adjust, and the weighted squares of the free terms are
    // already the result.
    if (n <= 0) {
        s.Pvv = normals.pll_;
        return;
    }
    using Matrix = plane_engine::SparseNormalFactor::Matrix;
    Matrix A(n, n);
    // Entries for the same place are summed here, which is why add can simply append.
    A.setFromTriplets(normals.triplets_.begin(), normals.triplets_.end());
    A.makeCompressed();
    const Eigen::VectorXd diagonal = A.diagonal();
    run.stopTest(kStopText);
    s.Factor.factorizeOrdered(A);
    run.stopTest(kStopText);
    // Tested before the solve, since a zero pivot would give meaningless corrections.
    if (s.Factor.firstSingular(diagonal) >= 0)
        StopSingular(run);
    const Eigen::VectorXd pl = Eigen::Map<const Eigen::VectorXd>(normals.pl_.data(), n);
    const Eigen::VectorXd x = -s.Factor.solve(pl);
    for (int k = 0; k < n; ++k)
        s.Corrections[k + 1] = x[k];
    // Saves a second pass over the observations. One unknown with coefficient 1, weights 1 and
    // free terms 0.002 and 0.004 has N = 2, pl = 0.006 and x = -0.003; the sum is 0.00002 -
    // 0.000018 = 0.000002, the squares of the residuals -0.001 and 0.001.
    s.Pvv = normals.pll_ + pl.dot(x);
}

// Works on the factor left by the solve, so that must have run first. Below 100 unknowns the step
// is 0 and no progress is shown.
void InvertLevellingNormalMatrix(LevellingRun& run)
{
    LevellingState& s = run.state;
    const int n = s.Unknowns;
    if (n <= 0)
        return;
    const int step = n / 100;
    int counter = 0;
    s.Factor.invert([&](int j) {
        run.stopTest(kStopText, QStringLiteral("Cảnh báo: Dừng tính toán bình sai"));
        const int e = j + 1;
        if (step > 0 && e < n && e % step == 0) {
            ++counter;
            run.window().showProgress(QStringLiteral("Đang nghịch đảo ma trận "), counter, 100);
        }
    });
    s.Inverted = true;
}

// Shifts point numbers to the factor's zero-based columns. A number outside the unknowns gives 0,
// as a fixed height carries no error.
double LevellingCofactor(const LevellingRun& run, int a, int b)
{
    const LevellingState& s = run.state;
    if (!s.Inverted || a < 1 || b < 1 || a > s.Unknowns || b > s.Unknowns)
        return 0;
    return s.Factor.Q(a - 1, b - 1);
}

// Error propagation for the difference of two heights: cofactors 0.5 and 0.4 with a mixed term of
// 0.3 give 0.5 + 0.4 - 0.6 = 0.3. With one end known only the other end's own cofactor remains.
double HeightDifferenceCofactor(const LevellingRun& run, int a, int b, int n)
{
    const bool ua = a >= 1 && a <= n, ub = b >= 1 && b <= n;
    if (ua && ub)
        return LevellingCofactor(run, a, a) + LevellingCofactor(run, b, b) - 2 * LevellingCofactor(run, a, b);
    if (ua)
        return LevellingCofactor(run, a, a);
    if (ub)
        return LevellingCofactor(run, b, b);
    return 0;
}

void NamesFromPointNumbers(SharedAdjustmentData& d)
{
    d.DistanceFromName.assign(d.ObservationCount + 1, QString());
    d.DistanceToName.assign(d.ObservationCount + 1, QString());
    for (int i = 1; i <= d.ObservationCount; ++i) {
        d.DistanceFromName[i] = at(d.PointName, at(d.DistanceFrom, i));
        d.DistanceToName[i] = at(d.PointName, at(d.DistanceTo, i));
    }
}

// Weights fall with length or set-ups: a length of 2 gives 500, four set-ups give 0.25. baseFactor
// applies only when both ends lie above baseAbove: with 6, observation 7-8 is scaled and 5-7 is
// not. A negative baseAbove turns it off.
void FormWeights(LevellingRun& run, double baseFactor, int baseAbove)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const bool byLength = run.settings().byLength();
    s.Weights.assign(d.ObservationCount + 1, 0.0);
    for (int i = 1; i <= d.ObservationCount; ++i) {
        const double v = byLength ? at(d.DistanceValue, i) : double(at(d.SegmentStationCount, i));
        // Written as a negated comparison so that NaN, which fails every comparison, is refused
        // too.
        if (!(v > 0) || !std::isfinite(v)) {
            // The readers refuse such rows; a weight of 1/0 must never reach
            // the normal equations.
            const int row = at(s.ObservationGridRow, i) > 0 ? s.ObservationGridRow[i] : i;
            run.stop(byLength ? QStringLiteral("Chiều dài đoạn đo dòng: %1 phải lớn hơn 0").arg(row)
                              : QStringLiteral("Số trạm đo dòng: %1 phải lớn hơn 0").arg(row));
        }
        double p = byLength ? 1000.0 / v : 1.0 / v;
        if (baseAbove >= 0 && d.DistanceFrom[i] > baseAbove && d.DistanceTo[i] > baseAbove)
            p *= baseFactor;
        s.Weights[i] = p;
    }
}

namespace {

// One error more for the largest (strictly greater) and the smallest
// (strictly smaller).
void consider(ErrorExtremes& e, double v, int k)
{
    if (v > e.largest) {
        e.largest = v;
        e.largestAt = k;
    }
    if (v < e.smallest) {
        e.smallest = v;
        e.smallestAt = k;
    }
}

} // namespace

ErrorExtremes PointErrorExtremes(const RealList& errors, int firstIndex, int lastIndex)
{
    ErrorExtremes e;
    for (int k = firstIndex; k <= lastIndex; ++k)
        consider(e, at(errors, k), k);
    return e;
}

// With equal errors on A-B, A-C and D-E, both extremes first rest on observation 1; the second
// also starts at A, so the third becomes the smallest. A smaller error met later still replaces
// it.
ErrorExtremes DifferenceErrorExtremes(const SharedAdjustmentData& d, const RealList& errors)
{
    ErrorExtremes e;
    auto from = [&](int i) { return i > 0 ? at(d.DistanceFromName, i) : QString(); };
    auto to = [&](int i) { return i > 0 ? at(d.DistanceToName, i) : QString(); };
    for (int i = 1; i <= d.ObservationCount; ++i) {
        const double v = at(errors, i);
        consider(e, v, i);
        // Equal errors everywhere: the smallest names the next observation
        // that starts at another point, so the two lines differ.
        if (e.largest == e.smallest && e.largestAt > 0 && e.smallestAt > 0 && from(e.largestAt) == from(e.smallestAt)
            && to(e.largestAt) == to(e.smallestAt) && v == e.largest && from(i) != from(e.largestAt))
            e.smallestAt = i;
    }
    return e;
}

} // namespace levelling
