// The plane page's work on large documents: the table checks of a run over
// 10^4 rows of each kind, and the closure-route search on 1000 points.
#include "network/plane/closure_routes.h"
#include "network/plane/table_checks.h"

#include <benchmark/benchmark.h>

namespace {

QString name(int i) { return QStringLiteral("P%1").arg(i); }

// Cells go into the columns from 1 on; column 0 is left as it is.
void fillRow(platform::GridModel& g, int r, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        g.setCell(c + 1, r, cells[c]);
}

void BM_TableChecks(benchmark::State& state)
{
    const int n = int(state.range(0));
    plane::PlaneDocument doc;
    // One row more than the data, because rows are filled from 1 to n and row 0 is left alone.
    for (platform::GridModel* g : {&doc.Gridtoadogoc, &doc.Gridgoc, &doc.Gridcanh, &doc.Gridpv})
        g->setRowCount(n + 1);
    // Known points stop at row 1000, which already makes 499500 pairs; the rows after that stay
    // blank in their table. The known names begin with K and the observed ones with P, so the two
    // sets do not meet.
    for (int r = 1; r <= n; ++r) {
        // Distinct known points: the pairwise test of names and positions is the costly part.
        if (r <= 1000)
            fillRow(doc.Gridtoadogoc, r, {QStringLiteral("K%1").arg(r), QString::number(2300000 + r * 1.5, 'f', 3),
                                          QString::number(500000 + r * 2.5, 'f', 3)});
        // The rows form one long chain: row r has the angle at point r between r - 1 and r + 1,
        // and the side and direction from r to r + 1.
        fillRow(doc.Gridgoc, r, {name(r - 1), name(r), name(r + 1), QStringLiteral("1203045.5"), QStringLiteral("2")});
        fillRow(doc.Gridcanh, r, {name(r), name(r + 1), QStringLiteral("350.125"), QStringLiteral("0.002")});
        fillRow(doc.Gridpv, r, {name(r), name(r + 1), QStringLiteral("450000"), QStringLiteral("1")});
    }
    plane::CheckView view;
    view.angleBoxes = false;
    for (auto _ : state) {
        // The checks and their output tables are new in each iteration, so no rows pile up from
        // the one before; the document is shared by them.
        plane::TableChecks checks(doc, view);
        plane_engine::run::PlaneNetworkTables tables;
        checks.Kiemtratoadogoc(tables);
        checks.Kiemtragoc(tables);
        checks.Kiemtracanh(tables);
        checks.KiemtraPv(tables);
        benchmark::DoNotOptimize(tables.distances.size());
    }
}
BENCHMARK(BM_TableChecks)->Arg(10000)->Unit(benchmark::kMillisecond);

// A network of n new points: traverses of 50 points, each between two known
// directions, with a side loop at two of its points (junctions that give
// more routes).
void BM_ClosureRoutes(benchmark::State& state)
{
    const int n = int(state.range(0));
    // Whole traverses only: 1000 points make 20 of 50. Their two side points each come on top, 40
    // in this case.
    const int length = 50, traverses = n / length;
    for (auto _ : state) {
        state.PauseTiming();
        plane::PlaneDocument doc;
        std::vector<QStringList> known, angles, sides;
        for (int t = 0; t < traverses; ++t) {
            const auto p = [&](int i) { return QStringLiteral("T%1_%2").arg(t).arg(i); };
            // The traverse runs from p(0) to p(51), both known; a0 and b1 are the far ends of the
            // known directions. Names carry t, so traverses share no point.
            const QString a0 = QStringLiteral("A%1").arg(t), a = p(0), b = p(length + 1), b1 = QStringLiteral("B%1").arg(t);
            // The row count serves as both coordinates, which keeps the known points distinct: 0,
            // 1, 2 and so on.
            for (const QString& k : {a0, a, b, b1})
                known.push_back({k, QString::number(known.size()), QString::number(known.size())});
            angles.push_back({a0, a, p(1)});
            for (int i = 1; i <= length; ++i) {
                angles.push_back({p(i - 1), p(i), p(i + 1)});
                // A second way from p(i) to p(i + 1) through q, with the angles at p(i), q and p(i
                // + 1) that a route by q needs. Two such loops give 2 x 2 = 4 ways through a
                // traverse.
                if (i == 15 || i == 35) {
                    const QString q = QStringLiteral("Q%1_%2").arg(t).arg(i);
                    angles.push_back({p(i - 1), p(i), q});
                    angles.push_back({p(i), q, p(i + 1)});
                    angles.push_back({q, p(i + 1), p(i + 2)});
                    sides.push_back({p(i), q});
                    sides.push_back({q, p(i + 1)});
                }
            }
            angles.push_back({p(length), b, b1});
            for (int i = 0; i <= length; ++i)
                sides.push_back({p(i), p(i + 1)});
        }
        const auto fill = [](platform::GridModel& g, const std::vector<QStringList>& rows) {
            g.setRowCount(int(rows.size()) + 1);
            for (int r = 0; r < int(rows.size()); ++r)
                fillRow(g, r + 1, rows[r]);
        };
        fill(doc.Gridtoadogoc, known);
        fill(doc.Gridgoc, angles);
        fill(doc.Gridcanh, sides);
        // Follows the traverse length: 50 gives "60". The longest way through a traverse, with
        // four known points and both side points, has 56 points.
        doc.settings.sEdit1 = QString::number(length + 10);
        state.ResumeTiming();
        plane::Tutaotuyenkhep(doc, {});
        state.PauseTiming();
        // Rows with an empty first column are not counted as routes.
        int routes = 0;
        for (int r = 1; r < doc.Gridvongkhep.rowCount(); ++r)
            routes += doc.Gridvongkhep.cell(1, r).isEmpty() ? 0 : 1;
        state.counters["routes"] = routes;
        // The clock must run again here, since the next iteration opens by pausing it.
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ClosureRoutes)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
