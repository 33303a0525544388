/*
 * Takes the tables of a plane network through a whole run. RunPlaneNetwork clears the earlier
 * results, refuses unusable input, copies the tables into the shared arrays, checks the
 * observations and then either closes the network or, for a design by coordinates, fills the point
 * table directly. The closure report follows, and the adjustment comes last unless only a check
 * was asked for. The steps pass their results on through run.data, so their order matters.
 */
#include "network/plane_engine/run/plane_run.h"

#include "common/angles.h"
#include "network/plane_engine/apriori.h"
#include "network/plane_engine/constrained_adjustment.h"
#include "network/plane_engine/closure/closure_check.h"

#include <algorithm>
#include <cmath>

namespace plane_engine::run {

using plane_engine::kNotComputed;
using plane_engine::PlaneRun;
using plane_engine::SharedAdjustmentData;

void PlugPlaneRunSteps(plane_engine::PlaneEngineHost& host, PlaneRunResults& results)
{
    plane_engine::approx::PlugApproximateCoordinates(host, results.placedBy);
    plane_engine::reports::PlugReportSteps(host, results.reports);
}

namespace {

// The one form in which names are stored and compared here: " a1" and "A1" are the same point.
QString key(const QString& name) { return name.trimmed().toUpper(); }

// Expects a name already passed through key(), because FixedName holds names in that form and the
// comparison is exact. Slot 0 is a placeholder and is skipped.
bool isFixedName(const SharedAdjustmentData& d, const QString& name)
{
    for (int j = 1; j <= d.FixedCount && j < int(d.FixedName.size()); ++j)
        if (d.FixedName[j] == name)
            return true;
    return false;
}

} // namespace

void LoadPlaneTables(PlaneRun& run, const PlaneNetworkTables& t)
{
    SharedAdjustmentData& d = run.data;
    // The shared arrays count from 1, so each starts with a dummy slot 0 and table row k lands at
    // index k. Assigning a single element also drops whatever an earlier load left.
    d.FixedName.assign(1, QString());
    d.FixedX.assign(1, 0.0);
    d.FixedY.assign(1, 0.0);
    d.FixedH.assign(1, 0.0);
    const plane_engine::PlaneEngineSettings& cfg = run.settings();
    std::vector<FixedPointRow> rows = t.fixedPoints;
    // Moves the ticked points behind the unticked ones while keeping the order within each group:
    // A ticked, B, C ticked, D becomes B, D, A, C. The ticked points are then the last
    // TickedFixedCount entries. In other tasks the rows keep the order of the table.
    if (cfg.task == plane_engine::PlaneTask::Design && cfg.designInput == plane_engine::DesignInput::ByCoordinates &&
        cfg.designMethod == plane_engine::PlaneMethod::Constrained)
        std::stable_partition(rows.begin(), rows.end(), [](const FixedPointRow& f) { return !f.ticked; });
    d.TickedFixedCount = 0;
    for (const FixedPointRow& f : rows) {
        if (f.ticked)
            ++d.TickedFixedCount;
        d.FixedName.push_back(key(f.name));
        d.FixedX.push_back(f.x);
        d.FixedY.push_back(f.y);
        d.FixedH.push_back(0.0);
    }
    d.FixedCount = int(t.fixedPoints.size());
    d.FixedRowCount = d.FixedCount;

    d.AngleLeftName = d.AngleMiddleName = d.AngleRightName = {QString()};
    d.AngleValue = d.AngleErrorOwn = {0.0};
    for (const AngleRow& a : t.angles) {
        d.AngleLeftName.push_back(key(a.left));
        d.AngleMiddleName.push_back(key(a.middle));
        d.AngleRightName.push_back(key(a.right));
        d.AngleValue.push_back(a.packed);
        d.AngleErrorOwn.push_back(a.ownError);
    }
    d.AngleCount = int(t.angles.size());

    d.DistanceFromName = d.DistanceToName = {QString()};
    d.DistanceValue = d.DistanceErrorOwn = d.HeightDifference = {0.0};
    d.DistanceNewName = {QString()};
    d.TraverseRowCount = 0;
    for (const DistanceRow& r : t.distances) {
        const QString a = key(r.from), b = key(r.to);
        d.DistanceFromName.push_back(a);
        d.DistanceToName.push_back(b);
        d.DistanceValue.push_back(r.distance);
        d.DistanceErrorOwn.push_back(r.ownError);
        d.HeightDifference.push_back(r.heightDifference);
        // The ends that are not fixed points join the point table.
        for (const QString& n : {a, b}) {
            // Needs the fixed points loaded first. A name is added for each end it appears at,
            // without removing repeats: with A fixed, the rows A-1 and 1-2 add 1, 1, 2 and make
            // TraverseRowCount 3. For a single traverse, RunPlaneNetwork sets that count anew
            // afterwards.
            if (!isFixedName(d, n)) {
                d.DistanceNewName.push_back(n);
                ++d.TraverseRowCount;
            }
        }
    }
    d.DistanceCount = int(t.distances.size());

    d.AzimuthFromName = d.AzimuthToName = {QString()};
    d.AzimuthValue = d.AzimuthErrorOwn = {0.0};
    for (const AzimuthRow& r : t.azimuths) {
        d.AzimuthFromName.push_back(key(r.from));
        d.AzimuthToName.push_back(key(r.to));
        d.AzimuthValue.push_back(r.packed);
        d.AzimuthErrorOwn.push_back(r.ownError);
    }
    d.AzimuthCount = int(t.azimuths.size());
}

// Lays out the point table with the new points at 1 to NewCount and the fixed points behind them.
// NewCount must be right before the call: with 3 new and 2 fixed points, PointCount is 5 and the
// fixed points take places 4 and 5.
void PrepareObservations(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    plane_engine::closure::ConvertObservationAngles(d);
    d.PointCount = d.NewCount + d.FixedCount;
    // New points keep the kNotComputed mark after this function; only the fixed ones get
    // coordinates below.
    d.PointX.assign(d.PointCount + 1, kNotComputed);
    d.PointY.assign(d.PointCount + 1, kNotComputed);
    d.PointX[0] = d.PointY[0] = 0.0;
    d.PointH.assign(d.PointCount + 1, 0.0);
    double sumY = 0;
    for (int j = 1; j <= d.FixedCount; ++j) {
        d.PointX[d.NewCount + j] = d.FixedX[j];
        d.PointY[d.NewCount + j] = d.FixedY[j];
        sumY += d.FixedY[j];
    }
    // The mean of the fixed points' Y, so 500100 and 500300 give 500200. Without fixed points it
    // is 0, which avoids dividing by zero.
    d.FixedMeanY = d.FixedCount > 0 ? sumY / d.FixedCount : 0.0;
}

// Gives the message for the first problem found, or an empty string when the tables can be used.
// It goes through fixed points, angles, distances and azimuths in that order and changes nothing,
// so it can run before the tables are loaded.
QString TablesRefusal(const PlaneNetworkTables& t)
{
    // Infinite values are refused as well as NaN.
    const auto bad = [](double v) { return !std::isfinite(v); };
    const auto nan = [](const QString& what) { return QStringLiteral("Lỗi số liệu: ") + what + QStringLiteral(" không phải là số"); };
    for (size_t j = 0; j < t.fixedPoints.size(); ++j) {
        const FixedPointRow& f = t.fixedPoints[j];
        if (bad(f.x) || bad(f.y))
            return nan(QStringLiteral("tọa độ điểm gốc ") + f.name.trimmed());
        // Compares with the earlier rows only, so each pair is met once. A repeated name is
        // accepted when both coordinates agree within kSameFixedCoordinate. The number test has to
        // come first: a NaN makes every such comparison false and would pass as equal.
        for (size_t i = 0; i < j; ++i) {
            const FixedPointRow& g = t.fixedPoints[i];
            if (key(g.name) == key(f.name) && (std::fabs(g.x - f.x) > plane_engine::kSameFixedCoordinate ||
                                               std::fabs(g.y - f.y) > plane_engine::kSameFixedCoordinate))
                return QStringLiteral("Lỗi số liệu: điểm gốc ") + f.name.trimmed() +
                       QStringLiteral(" được nhập hai lần với tọa độ khác nhau");
        }
    }
    for (const AngleRow& a : t.angles)
        if (bad(a.packed) || bad(a.ownError))
            return nan(QStringLiteral("góc ") + a.left.trimmed() + QStringLiteral("-") + a.middle.trimmed() +
                       QStringLiteral("-") + a.right.trimmed());
    for (const DistanceRow& r : t.distances)
        if (bad(r.distance) || bad(r.ownError) || bad(r.heightDifference))
            return nan(QStringLiteral("cạnh ") + r.from.trimmed() + QStringLiteral("-") + r.to.trimmed());
    for (const AzimuthRow& r : t.azimuths)
        if (bad(r.packed) || bad(r.ownError))
            return nan(QStringLiteral("phương vị ") + r.from.trimmed() + QStringLiteral("-") + r.to.trimmed());
    return QString();
}

void RunPlaneNetwork(PlaneRun& run, const PlaneNetworkTables& tables)
{
    // Comes before the refusals, so a refused run does not leave the previous network's results in
    // place.
    plane_engine::ResetPlaneAdjustment(run.data, run.state);
    // Refused before anything is read or written.
    QString refusal = TablesRefusal(tables);
    const plane_engine::PlaneEngineSettings& cfg = run.settings();
    // Each later test runs only while no refusal is set, so the user sees the first reason found.
    // This one and the next are left out for a check-only run, which returns before the
    // adjustment.
    if (refusal.isEmpty() && !cfg.checkOnlyRun)
        refusal = plane_engine::ResultFolderRefusal(cfg.fileName);
    if (refusal.isEmpty() && !cfg.checkOnlyRun && tables.fixedPoints.empty() && cfg.task == plane_engine::PlaneTask::Adjustment
        && cfg.adjustmentMethod == plane_engine::PlaneMethod::Constrained)
        refusal = plane_engine::kNoFixedPointRefusal;
    // There is no return in this block: the code below counts on StopBS to leave the function.
    if (!refusal.isEmpty()) {
        run.host.setErrorText(refusal);
        run.logError(refusal);
        run.showErrorBox(plane_engine::kPlaneCaption, refusal);
        run.StopBS();
    }
    plane_engine::ApplySettingsToData(run);
    plane_engine::ReadAprioriErrors(run);
    LoadPlaneTables(run, tables);
    if (run.settings().layout == plane_engine::DataLayout::SingleTraverse) {
        // The traverse table is read by its own check: its rows with an angle.
        run.data.TraverseRowCount = std::max(0, int(tables.grids.traverseRows.size()) - 1);
        plane_engine::checks::CheckAngleDistanceTable(run, tables.grids);
    } else {
        plane_engine::checks::CheckHangingObservations(run);
        // The closure routes: the rows of the route grid up to its last
        // row that names a point.
        int routes = 0;
        // Blank rows in between still count: with rows 1, 2 and 4 filled, RouteCount is 4. Row 0
        // and column 0 are not looked at, so text there does not make a route.
        for (int r = 1; r < int(tables.grids.routeRows.size()); ++r)
            for (int c = 1; c < tables.grids.routeRows[r].size(); ++c)
                if (!tables.grids.routeRows[r][c].trimmed().isEmpty())
                    routes = r;
        run.data.RouteCount = routes;
        plane_engine::checks::IndexObservations(run, tables.grids);
    }
    // A design by planned coordinates has nothing to close: the page fills
    // the point table from its fixed-point grid.
    if (cfg.task == plane_engine::PlaneTask::Design && cfg.designInput == plane_engine::DesignInput::ByCoordinates)
        PrepareObservations(run);
    else
        plane_engine::closure::CheckClosuresAndApproximateCoords(run);
    // Written before the check-only return, so a check still produces its closure report; both
    // branches above lead here.
    run.host.writeClosureReport(run);
    if (run.settings().checkOnlyRun)
        return;
    plane_engine::Binhsaimatbang(run);
}

} // namespace plane_engine::run
