/*
 * Turns the table rows and name lists of a plane network into numbered observations, and asks the
 * user about names that do not fit. There are two separate paths. For a single traverse,
 * CheckAngleDistanceTable forms points, angle triples, distance pairs and routes straight from the
 * rows. For the general layout, CheckHangingObservations runs first and has BuildPointTable number
 * the points, then IndexObservations replaces the names by numbers and clears the name lists. On
 * both paths new points take the numbers 1 to NewCount and the fixed points follow in table order;
 * lists are 1-based, and the number 0 means not found.
 */
#include "network/plane_engine/checks/data_checks.h"

#include "common/angles.h"
#include "common/column_rules.h"
#include "network/plane_engine/checks/levelling_file.h"
#include "network/plane_engine/result_files.h"
#include "platform/core/numtext.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace plane_engine::checks {

using plane_engine::NameList;
using plane_engine::PlaneGrid;
using plane_engine::PlaneRun;
using plane_engine::SharedAdjustmentData;

namespace {

// The traverse reading counts rows and columns from 1. A position outside the table reads as empty
// text, so short rows need no test of their own.
QString cell(const std::vector<QStringList>& rows, int row, int column)
{
    if (row < 0 || row >= int(rows.size()) || column < 0 || column >= rows[row].size())
        return QString();
    return rows[row][column];
}

template <typename T>
void ensureSize(std::vector<T>& v, int n)
{
    // Only grows the list; a longer one keeps its tail.
    if (int(v.size()) < n)
        v.resize(n);
}

// Positions of each name in PointName, ascending: search(name, s) is the
// first position >= s, as the upward scan from s finds it.
class NamePositions {
public:
    explicit NamePositions(const NameList& names, int count)
    {
        // Positions are pushed in ascending order, which the binary search below relies on.
        for (int p = 1; p <= count && p < int(names.size()); ++p)
            positions_[names[p]].push_back(p);
    }
    int search(const QString& name, int start) const
    {
        const auto it = positions_.constFind(name);
        if (it == positions_.constEnd())
            return 0;
        const auto& v = it.value();
        // With a name at 2 and 5, start 3 gives 5 and start 6 gives 0. A start below 1 counts as
        // 1.
        const auto at = std::lower_bound(v.begin(), v.end(), std::max(start, 1));
        return at == v.end() ? 0 : *at;
    }
    // The positions of a name in ascending order, or nullptr when it does not occur. The pointer
    // is into this object and must not outlive it.
    const std::vector<int>* all(const QString& name) const
    {
        const auto it = positions_.constFind(name);
        return it == positions_.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<QString, std::vector<int>> positions_;
};

// Keeps the entries of `v` (1-based) whose flag is set, in order.
template <typename T>
void compact(std::vector<T>& v, const std::vector<char>& keep)
{
    // A list that is empty or has only slot 0 stays as it is, so a list that was not filled for
    // this layout can be passed too.
    if (v.size() <= 1)
        return;
    int out = 1;
    for (int i = 1; i < int(v.size()); ++i) {
        // An entry beyond the end of keep is kept. With keep = {1, 1, 0, 1}, entries 1 and 3 of a
        // list of three move to slots 1 and 2, and the size becomes 3.
        if (i < int(keep.size()) && !keep[i])
            continue;
        v[out++] = v[i];
    }
    v.resize(out);
}

} // namespace

// The cells are read with common's column rule, GetFloatColumn, ColumnCount
// and AngleNumberToRad (common/column_rules.h, common/angles.h).

// ---------------------------------------------------------------------------
// Single-traverse layout

void CheckAngleDistanceTable(PlaneRun& run, const PlaneCheckGrids& g)
{
    SharedAdjustmentData& d = run.data;
    const int N = d.TraverseRowCount;
    const int cols = g.traverseColumns;
    // Eight columns mean slope distances, with the values that reduce them in columns 3 to 5. The
    // position of the name is counted from the right, so it holds for both table forms.
    const bool slope = cols == 8;
    const int nameCol = cols - 2;
    d.AngleCount = 0;
    d.DistanceCount = 0;
    d.NewCount = 0;
    NameList rowName(N + 1);
    NameList levellingRowName;
    if (slope)
        levellingRowName.assign(N + 1, QString());
    d.AngleValue.assign(1, 0.0);
    d.DistanceValue.assign(1, 0.0);
    d.HeightDifference.assign(1, 0.0);
    d.PointName.assign(1, QString());
    run.host.showStatus(QStringLiteral("Đang kiểm tra số liệu góc cạnh"));

    double opening = 0, closing = 0;
    QHash<QString, std::vector<int>> rowsByName; // earlier rows of each name, ascending
    QHash<QString, int> fixedIndex;
    // A fixed name that occurs twice keeps its first table row here; the route loop further down
    // goes through the table again to reach the others.
    for (int j = 1; j <= d.FixedCount && j < int(d.FixedName.size()); ++j)
        if (!fixedIndex.contains(d.FixedName[j]))
            fixedIndex.insert(d.FixedName[j], j);

    for (int i = 1; i <= N; ++i) {
        run.StopTest(QString(), false);
        const double a = GetFloatColumn(cell(g.traverseRows, i, 1).trimmed(), 1);
        if (i == 1)
            opening = a;
        if (i == N)
            closing = a;
        // An angle of 0 stands for no angle and adds no value. On the first and last rows this
        // decides whether the traverse has an opening or a closing direction.
        if (a != 0.0) {
            d.AngleValue.push_back(a);
            ++d.AngleCount;
        }
        const double dist = GetFloatColumn(cell(g.traverseRows, i, 2).trimmed(), 1);
        // A distance on the last row leads nowhere: there is no next station.
        if (dist > 0.0 && i < N) {
            double stored = dist;
            if (slope) {
                // V is counted from the vertical: at 90 degrees the whole distance is horizontal
                // and the height difference is ih - th. With dist = 100, V = 60 degrees and ih =
                // th, the stored distance is 86.603 and the height difference 50.
                const double V = AngleNumberToRad(GetFloatColumn(cell(g.traverseRows, i, 3).trimmed(), 1));
                const double ih = GetFloatColumn(cell(g.traverseRows, i, 4).trimmed(), 1);
                const double th = GetFloatColumn(cell(g.traverseRows, i, 5).trimmed(), 1);
                d.HeightDifference.push_back(dist * std::cos(V) + ih - th);
                stored = dist * std::sin(V);
            }
            d.DistanceValue.push_back(stored);
            ++d.DistanceCount;
        }
        const QString name = cell(g.traverseRows, i, nameCol).trimmed().toUpper();
        rowName[i] = name;
        // The earlier rows of the same name are gone through from the nearest one back, with one
        // question for each. Row i is entered only afterwards, so it is not compared with itself.
        // Empty names count as equal too.
        auto& earlier = rowsByName[name];
        for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
            const int j = *it;
            run.host.markGridCell(PlaneGrid::Angles, j, cols - 1);
            const QString text = QStringLiteral("Tên điểm dòng: ") + QString::number(i)
                                 + QStringLiteral(" trùng tên điểm dòng: ") + QString::number(j);
            run.host.setErrorText(text);
            if (run.AskStopRun(text)) {
                // The shared data is only partly filled here, so it is reset before the run is
                // stopped.
                plane_engine::ResetPlaneAdjustment(run.data, run.state);
                run.StopBS();
            }
        }
        earlier.push_back(i);
        if (slope)
            levellingRowName[i] = name;
        // A repeated name that the user lets pass gets a second number here. That is why the
        // look-ups below search from a position onwards instead of taking the first match.
        if (!fixedIndex.contains(name)) {
            ++d.NewCount;
            d.PointName.push_back(name);
        }
    }
    // The numbers are settled from here on. Example for the steps below: rows B, P1, P2, C with
    // the fixed table A, B, C, D give P1 = 1, P2 = 2, A = 3, B = 4, C = 5, D = 6.
    const int NC = d.NewCount;
    d.PointCount = NC + d.FixedCount;
    d.PointName.resize(d.PointCount + 1);
    for (int j = 1; j <= d.FixedCount; ++j)
        d.PointName[NC + j] = j < int(d.FixedName.size()) ? d.FixedName[j] : QString();
    d.AzimuthCount = 0;
    d.AzimuthError = 0;
    if (!slope)
        d.HeightDifference.clear();

    const NamePositions positions(d.PointName, d.PointCount);
    const auto isNew = [&](int p) { return p >= 1 && p <= NC; };

    // Angle triples.
    d.AngleLeft.assign(1, 0);
    d.AngleMiddle.assign(1, 0);
    d.AngleRight.assign(1, 0);
    int k = 0;
    int prevM = 0, prevR = 0;
    // Where the search for the next angle starts: at the previous middle point if it is new, else
    // at the previous right point if that is new, else at 1. A fixed number cannot be the start,
    // because the new points have lower numbers and would be passed over.
    const auto ruleFromPrevious = [&](int prevMiddle, int prevRight) {
        if (isNew(prevMiddle))
            return prevMiddle;
        if (isNew(prevRight))
            return prevRight;
        return 1;
    };
    for (int i = 1; i <= N; ++i) {
        run.StopTest(QString(), false);
        int l = 0, m = 0, r = 0;
        bool add = false;
        // The opening angle takes its points by position, not by name: the first two rows of the
        // fixed table must be the backsight and the start station, and row 2 must be the first new
        // point. The example gives 3, 4, 1.
        if (i == 1 && opening != 0.0 && N > 1) {
            l = NC + 1, m = NC + 2, r = 1, add = true;
        } else if (i > 1 && i < N) {
            // Each point is searched from the one before it when that one is new, so a repeated
            // name resolves to its next occurrence along the traverse. Row 3 of the example starts
            // at 1 and gives 1, 2, 5.
            const int sRule = k == 0 ? 1 : ruleFromPrevious(prevM, prevR);
            l = positions.search(rowName[i - 1], sRule);
            m = positions.search(rowName[i], isNew(l) ? l : sRule);
            r = positions.search(rowName[i + 1], isNew(m) ? m : sRule);
            add = true;
        } else if (i == N && N > 1 && closing != 0.0) {
            // Mirrors the opening angle: the last new point, the last but one fixed point as
            // station, and the last fixed point as foresight. The example gives 2, 5, 6.
            l = NC, m = d.PointCount - 1, r = d.PointCount, add = true;
        }
        if (add) {
            ++k;
            d.AngleLeft.push_back(l);
            d.AngleMiddle.push_back(m);
            d.AngleRight.push_back(r);
            prevM = m, prevR = r;
        }
    }

    // Distance pairs: pair k joins rows k and k + 1.
    d.DistanceFrom.assign(1, 0);
    d.DistanceTo.assign(1, 0);
    int prevFrom = 0, prevTo = 0;
    for (int i = 1; i <= N - 1; ++i) {
        run.StopTest(QString(), false);
        // The start rule of the angles again, with the far end of the previous pair tried first.
        // The example gives the pairs 4-1, 1-2 and 2-5.
        const int sRule = i == 1 ? 1 : (isNew(prevTo) ? prevTo : (isNew(prevFrom) ? prevFrom : 1));
        const int from = positions.search(rowName[i], sRule);
        const int to = positions.search(rowName[i + 1], isNew(from) ? from : sRule);
        d.DistanceFrom.push_back(from);
        d.DistanceTo.push_back(to);
        prevFrom = from, prevTo = to;
    }
    // Values and pairs agree by the page's row rules; never leave a value
    // without its pair or a pair without a value.
    const int pairs = std::min(int(d.DistanceFrom.size()) - 1, d.DistanceCount);
    d.DistanceCount = pairs;
    d.DistanceFrom.resize(pairs + 1);
    d.DistanceTo.resize(pairs + 1);
    d.DistanceValue.resize(pairs + 1);
    if (slope)
        d.HeightDifference.resize(pairs + 1);
    const int triples = std::min(int(d.AngleLeft.size()) - 1, d.AngleCount);
    d.AngleCount = triples;
    d.AngleLeft.resize(triples + 1);
    d.AngleMiddle.resize(triples + 1);
    d.AngleRight.resize(triples + 1);
    d.AngleValue.resize(triples + 1);

    // Fixed stations after the first row.
    int K = 0;
    // Row 1 is left out because it starts the first route. Each fixed station after it ends a
    // route, so K is the number of routes to expect.
    for (int i = 2; i <= N; ++i)
        if (fixedIndex.contains(rowName[i]))
            ++K;

    d.OutputNames.assign(1, QString());
    // The far points of the opening and closing directions are not rows of the table, so the first
    // and last fixed names are put around the row names.
    if (opening != 0.0 && d.FixedCount >= 1)
        d.OutputNames.push_back(d.FixedName[1]);
    for (int i = 1; i <= N; ++i)
        d.OutputNames.push_back(rowName[i]);
    if (closing != 0.0 && d.FixedCount >= 1)
        d.OutputNames.push_back(d.FixedName[d.FixedCount]);
    d.OutputNameCount = int(d.OutputNames.size()) - 1;

    // Routes between consecutive fixed stations.
    NameList routes(2, QString());
    int r = 1;
    // Route 1 begins at the start station. That is the second fixed point when an opening
    // direction uses the first as backsight, otherwise the first; in the former case the backsight
    // stands ahead of it.
    routes[1] = opening != 0.0 ? QString::number(NC + 1) + QChar(' ') + QString::number(NC + 2) : QString::number(NC + 1);
    const auto append = [&](int route, int number) {
        if (route >= int(routes.size()))
            routes.resize(route + 1);
        routes[route] += (routes[route].isEmpty() ? QString() : QStringLiteral(" ")) + QString::number(number);
    };
    for (int i = 1; i <= N; ++i) {
        run.StopTest(QString(), false);
        const QString& name = rowName[i];
        if (i > 1) {
            const auto fixedIt = fixedIndex.constFind(name);
            if (fixedIt != fixedIndex.constEnd()) {
                // Every fixed point of that name (the table may repeat one).
                for (int b = 1; b <= d.FixedCount; ++b) {
                    if (d.FixedName[b] != name)
                        continue;
                    // A fixed station ends the current route and, unless it is on the last row,
                    // begins the next one, so both routes carry its number.
                    append(r, NC + b);
                    if (i < N) {
                        ++r;
                        append(r, NC + b);
                    }
                }
            }
        }
        // Only new points are added here; fixed ones come from the branch above or from the start
        // of route 1. A repeated name adds each of its numbers.
        if (const auto* all = positions.all(name))
            for (int b : *all)
                if (b <= NC)
                    append(r, b);
        // The far point of the closing direction ends the last route. The example gives the single
        // route "3 4 1 2 5 6".
        if (i == N && closing != 0.0)
            append(r, d.PointCount);
    }
    // r grows at each fixed station before the last row, so it equals K when the last row is a
    // fixed station as well. An open traverse ends with r = K + 1 and raises the question too. A
    // fixed name listed twice in the fixed table moves r twice.
    if (r != K) {
        run.host.markGridCell(PlaneGrid::Angles, N, nameCol);
        const QString text = QStringLiteral("Vòng khép không đúng, tên điểm [các điểm gốc] nhập ở bảng góc cạnh không "
                                            "khớp với tên điểm gốc của bảng tọa độ gốc");
        run.host.setErrorText(text);
        if (run.AskStopRun(text)) {
            plane_engine::ResetPlaneAdjustment(run.data, run.state);
            run.StopBS();
        }
    }
    // Routes 1..K, then K-1 joined routes over two consecutive ones.
    d.RouteText.assign(1, QString());
    for (int i = 1; i <= K; ++i)
        d.RouteText.push_back(i < int(routes.size()) ? routes[i] : QString());
    // The next route starts with the fixed point that ends this one, so its first number is cut
    // before joining: "4 1 2 5" and "5 3 6" become "4 1 2 5 3 6".
    for (int i = 1; i <= K - 1; ++i) {
        const QString next = d.RouteText[i + 1].trimmed();
        const int blank = next.indexOf(QChar(' '), 1);
        const QString rest = blank < 0 ? QString() : next.mid(blank + 1);
        d.RouteText.push_back(d.RouteText[i] + QChar(' ') + rest);
    }
    if (K == 0) {
        // An open traverse: its one route is kept for the report, but there
        // is no closure to check.
        d.RouteText.push_back(routes[1]);
    }

    if (slope)
        WriteTraverseLevellingFile(run, g.levellingCriterionText, levellingRowName, N, 1, d.FixedCount, 1);
    // K single routes and K - 1 joined ones, so K = 2 gives 3. With K = 0 the count is 0 although
    // RouteText holds the open route.
    d.RouteCount = std::max(2 * K - 1, 0);
}

// ---------------------------------------------------------------------------
// General layout

namespace {

// One name column of the general layout: its name list, the grid and column to mark, and the
// beginning of its message.
struct KindInfo {
    NameList SharedAdjustmentData::*names;
    PlaneGrid grid;
    int column;
    const char* prefix;
};

// The order matters: countOf goes by these positions, and IndexObservations takes 0 to 2 as an
// angle, 3 and 4 as a distance, 5 and 6 as an azimuth.
const KindInfo kKinds[7] = {
    {&SharedAdjustmentData::AngleLeftName, PlaneGrid::Angles, 1, "Tên góc (điểm trái) dòng: "},
    {&SharedAdjustmentData::AngleMiddleName, PlaneGrid::Angles, 2, "Tên góc (điểm giữa) dòng: "},
    {&SharedAdjustmentData::AngleRightName, PlaneGrid::Angles, 3, "Tên góc (điểm phải) dòng: "},
    {&SharedAdjustmentData::DistanceFromName, PlaneGrid::Distances, 1, "Tên cạnh (điểm trước) dòng: "},
    {&SharedAdjustmentData::DistanceToName, PlaneGrid::Distances, 2, "Tên cạnh (điểm sau) dòng: "},
    {&SharedAdjustmentData::AzimuthFromName, PlaneGrid::Azimuths, 1, "Tên phương vị (điểm trước) dòng: "},
    {&SharedAdjustmentData::AzimuthToName, PlaneGrid::Azimuths, 2, "Tên phương vị (điểm sau) dòng: "},
};

int countOf(const SharedAdjustmentData& d, int kind)
{
    switch (kind) {
    case 0: case 1: case 2: return d.AngleCount;
    case 3: case 4: return d.DistanceCount;
    default: return d.AzimuthCount;
    }
}

// A position outside the list reads as an empty name, so a list may be shorter than its count.
QString nameAt(const NameList& v, int i) { return i >= 0 && i < int(v.size()) ? v[i] : QString(); }

} // namespace

void BuildPointTable(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    run.host.showStatus(QStringLiteral("Đang kiểm tra số liệu, xử lý tên điểm"));
    QHash<QString, int> seen;
    // Entering the fixed names first keeps them out of the new points; they are appended behind
    // those at the end.
    for (int j = 1; j <= d.FixedCount && j < int(d.FixedName.size()); ++j)
        seen.insert(d.FixedName[j], 0);
    NameList table(1, QString());
    const auto consider = [&](const QString& name) {
        run.StopTest(QString(), true);
        if (seen.contains(name))
            return;
        seen.insert(name, int(table.size()));
        table.push_back(name);
    };
    // The order of these four loops decides the numbers of the new points. Left and right names of
    // angles are not taken, so a point that occurs only as an angle's target gets no number.
    for (int k = 1; k <= d.AngleCount; ++k)
        consider(nameAt(d.AngleMiddleName, k));
    for (int k = 1; k <= d.TraverseRowCount; ++k)
        consider(nameAt(d.DistanceNewName, k).trimmed());
    for (int k = 1; k <= d.AzimuthCount; ++k)
        consider(nameAt(d.AzimuthFromName, k));
    for (int k = 1; k <= d.AzimuthCount; ++k)
        consider(nameAt(d.AzimuthToName, k));
    d.NewCount = int(table.size()) - 1;
    // TraverseRowCount serves here as the length of DistanceNewName, and both are used up. A
    // second call would miss the points named only in that list.
    d.DistanceNewName.clear();
    d.TraverseRowCount = 0;
    d.PointName = table;
    d.PointName.resize(d.NewCount + d.FixedCount + 1);
    for (int j = 1; j <= d.FixedCount; ++j)
        d.PointName[d.NewCount + j] = nameAt(d.FixedName, j);
}

void CheckHangingObservations(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    const bool check = run.settings().checkInvalidObservations;
    run.host.showStatus(QStringLiteral("Đang kiểm tra số liệu..."));
    if (check) {
        run.host.showStatus(QStringLiteral("Đang kiểm tra số liệu, đo treo"));
        // Mentions are counted over the seven name columns together, whatever the kind of
        // observation.
        QHash<QString, int> occurrences;
        for (int kind = 0; kind < 7; ++kind) {
            const NameList& names = d.*(kKinds[kind].names);
            for (int i = 1; i <= countOf(d, kind); ++i)
                ++occurrences[nameAt(names, i)];
        }
        QHash<QString, int> fixed;
        for (int j = 1; j <= d.FixedCount && j < int(d.FixedName.size()); ++j)
            fixed.insert(d.FixedName[j], j);
        for (int kind = 0; kind < 7; ++kind) {
            const NameList& names = d.*(kKinds[kind].names);
            for (int i = 1; i <= countOf(d, kind); ++i) {
                run.StopTest(QString(), false);
                const QString x = nameAt(names, i);
                // A point that is not fixed needs at least three mentions. One that is the station
                // of one angle and the end of one distance has two, and is reported at both
                // places.
                if (fixed.contains(x) || occurrences.value(x) >= 3)
                    continue;
                run.host.markGridCell(kKinds[kind].grid, i, kKinds[kind].column);
                const QString text = QString::fromUtf8(kKinds[kind].prefix) + QString::number(i)
                                     + QStringLiteral(", không hợp lệ hoặc treo");
                run.host.setErrorText(text);
                if (run.AskStopRun(text)) {
                    plane_engine::ResetPlaneAdjustment(run.data, run.state);
                    run.StopBS();
                }
            }
        }
    }
    // Runs with the check switched off too, because IndexObservations needs NewCount and
    // PointName.
    BuildPointTable(run);
    if (!check)
        return;
    // Gathered once, so that the loop over the new points can look up their angles without
    // rescanning the list.
    QHash<QString, int> stations;
    QHash<QString, std::vector<int>> asLeft, asRight;
    for (int j = 1; j <= d.AngleCount; ++j) {
        stations.insert(nameAt(d.AngleMiddleName, j), j);
        asLeft[nameAt(d.AngleLeftName, j)].push_back(j);
        asRight[nameAt(d.AngleRightName, j)].push_back(j);
    }
    for (int p = 1; p <= d.NewCount; ++p) {
        run.StopTest(QString(), false);
        const QString name = d.PointName[p];
        // Only new points at which no angle was measured go on to the reports.
        if (stations.contains(name))
            continue;
        const auto report = [&](const std::vector<int>& angles, int column, const QString& prefix) {
            for (int j : angles) {
                run.host.markGridCell(PlaneGrid::Angles, j, column);
                const QString text = prefix + QString::number(j) + QStringLiteral(", thiếu điểm đặt máy ") + QChar('"')
                                     + name + QChar('"');
                run.host.setErrorText(text);
                if (run.AskStopRun(text)) {
                    plane_engine::ResetPlaneAdjustment(run.data, run.state);
                    run.StopBS();
                }
            }
        };
        const auto left = asLeft.constFind(name);
        // The right column is looked at only when no angle has the point on its left, so a point
        // in both columns is reported for its left angles alone.
        if (left != asLeft.constEnd() && !left->empty()) {
            report(*left, 1, QStringLiteral("Tên góc (điểm trái) dòng: "));
        } else {
            const auto right = asRight.constFind(name);
            if (right != asRight.constEnd())
                report(*right, 3, QStringLiteral("Tên góc (điểm phải) dòng: "));
        }
    }
}

namespace {

// The staged search of one observation's names: c down to 1, then the fixed
// points, then c up to the end; in each stage a later equal entry overwrites
// an earlier one until every name has a number.
void stagedSearch(const SharedAdjustmentData& d, int c, const QString* names, int count, int* index)
{
    const int P = d.PointCount;
    const auto stage = [&](int from, int to, int step) {
        // The names still open when the stage begins. A number found in an earlier stage is not
        // overwritten.
        bool active[3] = {false, false, false};
        bool any = false;
        for (int n = 0; n < count; ++n) {
            active[n] = index[n] == 0;
            any |= active[n];
        }
        if (!any)
            return;
        // With X at 5 and 2 and Y at 3, a scan down from 6 stops at 3 and leaves X = 5. With Y at
        // 1 instead, it goes on and X becomes 2.
        for (int k = from; step > 0 ? k <= to : k >= to; k += step) {
            for (int n = 0; n < count; ++n)
                if (active[n] && d.PointName[k] == names[n])
                    index[n] = k;
            bool all = true;
            for (int n = 0; n < count; ++n)
                all &= index[n] != 0;
            if (all)
                return;
        }
    };
    stage(c, 1, -1);
    stage(d.NewCount + 1, P, 1);
    stage(c, P, 1);
}

} // namespace

void IndexObservations(PlaneRun& run, const PlaneCheckGrids& g)
{
    SharedAdjustmentData& d = run.data;
    // NewCount and the names come from BuildPointTable, which has to run first.
    d.PointCount = d.NewCount + d.FixedCount;
    const int P = d.PointCount;
    ensureSize(d.PointName, P + 1);

    // With unique names every stage order finds the one position; names that
    // occur more than once take the staged scan, which decides among them.
    QHash<QString, int> unique; // position, or -1 when repeated
    for (int p = 1; p <= P; ++p) {
        auto it = unique.find(d.PointName[p]);
        if (it == unique.end())
            unique.insert(d.PointName[p], p);
        else
            it.value() = -1;
    }
    bool anyRepeated = false;
    for (auto it = unique.cbegin(); it != unique.cend(); ++it)
        anyRepeated |= it.value() < 0;

    const auto lookup = [&](int i, const QString* names, int count, int* index) {
        bool needScan = false;
        for (int n = 0; n < count; ++n) {
            index[n] = 0;
            const auto it = unique.constFind(names[n]);
            // A name that is not in the table keeps 0, and indexKind then asks about it.
            if (it == unique.constEnd())
                continue;
            if (it.value() < 0)
                needScan = true;
            else
                index[n] = it.value();
        }
        // The numbers of unique names are cleared as well. The scan stops once every name of the
        // observation is found, so they take part in deciding which repeat is taken.
        if (needScan && anyRepeated) {
            for (int n = 0; n < count; ++n)
                index[n] = 0;
            // The scan starts at the observation's own number, capped at P to stay inside
            // PointName.
            stagedSearch(d, std::min(i, P), names, count, index);
        }
    };

    // One kind of observation: indices, questions for names not found, and
    // the per-observation lists compacted with the accepted ones.
    const auto indexKind = [&](int firstKind, int nameCount, int count, plane_engine::IntList* indexLists[3],
                               std::vector<char>& keep) {
        // The index lists are built anew from slot 0 and take entries only from complete
        // observations, so the lists of one kind stay parallel.
        for (int n = 0; n < nameCount; ++n)
            indexLists[n]->assign(1, 0);
        keep.assign(count + 1, 1);
        int accepted = 0;
        for (int i = 1; i <= count; ++i) {
            run.StopTest(QString(), false);
            QString names[3];
            for (int n = 0; n < nameCount; ++n)
                names[n] = nameAt(d.*(kKinds[firstKind + n].names), i);
            int index[3] = {0, 0, 0};
            lookup(i, names, nameCount, index);
            bool complete = true;
            for (int n = 0; n < nameCount; ++n) {
                if (index[n] != 0)
                    continue;
                // The loop goes on after a name that was not found, so the user is asked about
                // each such name of the observation.
                complete = false;
                const KindInfo& kind = kKinds[firstKind + n];
                const QString text = QString::fromUtf8(kind.prefix) + QString::number(i) + QStringLiteral(", cột: ")
                                     + QString::number(kind.column) + QStringLiteral(" không hợp lệ");
                run.host.setErrorText(text);
                if (run.MarkCellAndAskStop(kind.grid, text, i, kind.column))
                    run.StopBS();
            }
            // Reached with a missing name when the user chose to go on. The whole observation is
            // left out, and keep lets the value lists follow.
            if (!complete) {
                keep[i] = 0;
                continue;
            }
            ++accepted;
            for (int n = 0; n < nameCount; ++n)
                indexLists[n]->push_back(index[n]);
        }
        return accepted;
    };

    // Each kind indexed, and its per-observation lists compacted with the
    // accepted observations.
    std::vector<char> keep;
    const auto indexAndCompact = [&](int firstKind, int nameCount, int& count, plane_engine::IntList* lists[3],
                                     std::initializer_list<plane_engine::RealList*> values,
                                     std::initializer_list<plane_engine::NameList*> names) {
        const int accepted = indexKind(firstKind, nameCount, count, lists, keep);
        // The lists move only when something was dropped. The count is replaced last, because
        // indexKind reads the names by the old one.
        if (accepted != count) {
            for (plane_engine::RealList* v : values)
                compact(*v, keep);
            for (plane_engine::NameList* n : names)
                compact(*n, keep);
        }
        count = accepted;
    };
    plane_engine::IntList* angleLists[3] = {&d.AngleLeft, &d.AngleMiddle, &d.AngleRight};
    indexAndCompact(0, 3, d.AngleCount, angleLists, {&d.AngleValue, &d.AngleErrorOwn},
                    {&d.AngleLeftName, &d.AngleMiddleName, &d.AngleRightName});
    plane_engine::IntList* distanceLists[3] = {&d.DistanceFrom, &d.DistanceTo, nullptr};
    indexAndCompact(3, 2, d.DistanceCount, distanceLists, {&d.DistanceValue, &d.DistanceErrorOwn, &d.HeightDifference},
                    {&d.DistanceFromName, &d.DistanceToName});
    plane_engine::IntList* azimuthLists[3] = {&d.AzimuthFrom, &d.AzimuthTo, nullptr};
    indexAndCompact(5, 2, d.AzimuthCount, azimuthLists, {&d.AzimuthValue, &d.AzimuthErrorOwn},
                    {&d.AzimuthFromName, &d.AzimuthToName});

    // Routes as point numbers; the levelling routes from the same rows.
    const bool levelling = g.distanceColumns == 9;
    NameList levellingRoutes(1, QString());
    QHash<QString, std::vector<int>> all;
    for (int p = 1; p <= P; ++p)
        all[d.PointName[p]].push_back(p);
    if (d.RouteCount > 0) {
        d.RouteText.assign(d.RouteCount + 1, QString());
        for (int r = 1; r <= d.RouteCount; ++r) {
            run.StopTest(QString(), false);
            const QStringList cells = r < int(g.routeRows.size()) ? g.routeRows[r] : QStringList();
            // The columns are counted on the row joined into one text; cells 1 to n - 1 are then
            // taken as names and cell 0 is passed over.
            const int n = ColumnCount(cells.join(QChar(' ')).trimmed());
            QString text;
            QStringList names;
            for (int l = 1; l <= n - 1; ++l) {
                const QString name = (l < cells.size() ? cells[l] : QString()).trimmed().toUpper();
                names << name;
                const auto it = all.constFind(name);
                // A name that is not in the table adds no number to the route but stays in the
                // names for levelling. A repeated one adds each of its numbers.
                if (it != all.constEnd())
                    for (int m : it.value())
                        text += QChar(' ') + QString::number(m);
            }
            d.RouteText[r] = text;
            if (levelling)
                levellingRoutes.push_back(LevellingRouteText(d, names, [&](const QString& name) {
                    // The levelling route takes the first number of a repeated name, and 0 for one
                    // that is not in the table.
                    const auto it = all.constFind(name);
                    return it == all.constEnd() ? 0 : it.value().front();
                }));
        }
    }
    if (levelling)
        WriteNetworkLevellingFile(run, g.levellingCriterionText, levellingRoutes,
                                  plane_engine::StripFileExt(run.settings().fileName) + QStringLiteral(".dc"));
    // From here on the observations go by number alone. CheckHangingObservations and
    // BuildPointTable read these lists and have to run before this point.
    for (const KindInfo& kind : kKinds)
        (d.*(kind.names)).clear();
}

} // namespace plane_engine::checks
