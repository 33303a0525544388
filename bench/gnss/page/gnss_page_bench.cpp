// The report from coordinates at sizes beyond a network's: the network of a
// whole selected topographic sheet (10^5 entities), lookups in a national-size
// anomaly model (10^5 triangles), and the triangulated figure.
#include "gnss/report/anomaly_model.h"
#include "gnss/report/xyh_drawing.h"
#include "gnss/report/xyh_triangles.h"

#include "platform/cad/document.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A grid of lines (each drawn twice, once backwards) with a text at every node.
void buildSheet(platform::cad::CadDocument& doc, int entities)
{
    doc.AddLayer("LUOI");
    doc.SetCurLayerByName("LUOI");
    // The added 1 keeps the grid large enough after the square root is cut to a whole number: for
    // 100000 entities sqrt(25000) is 158.1, so side is 159 and its 25281 nodes could give 101124.
    // The tests on n then end both loops at the size asked for, to the next multiple of 4.
    const int side = int(std::sqrt(entities / 4.0)) + 1;
    int n = 0;
    for (int i = 0; i < side && n < entities; ++i)
        for (int j = 0; j < side && n < entities; ++j) {
            const double x = 500000 + 100.0 * i, y = 2300000 + 100.0 * j;
            // Adding alone leaves the selection empty, and the benchmark reads doc.selection(), so
            // what is added here is also selected.
            doc.SelectEntity(doc.AddLine(x, y, 0, x + 100, y, 0));
            doc.SelectEntity(doc.AddLine(x + 100, y, 0, x, y, 0));
            doc.SelectEntity(doc.AddLine(x, y, 0, x, y + 100, 0));
            doc.SelectEntity(doc.AddText(QStringLiteral("P%1_%2").arg(i).arg(j), x + 1, y + 1, 0, 2.0));
            n += 4;
        }
}

void BM_EntityBySelect(benchmark::State& state)
{
    platform::cad::CadDocument doc;
    buildSheet(doc, int(state.range(0)));
    // Read once before the timed loop, so neither building the sheet nor collecting the selection
    // counts in the time.
    const auto selection = doc.selection();
    for (auto _ : state) {
        const gnss_report::TDrawingNetwork net = gnss_report::EntityBySelect(doc, selection);
        benchmark::DoNotOptimize(net.segments.size());
    }
    state.counters["entities"] = double(selection.size());
}
BENCHMARK(BM_EntityBySelect)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A model of a regular grid of cells split into two triangles each.
QByteArray vertices, triangles;
// Refills the two global texts, so whoever parses them must call this first.
void buildModel(int triangleCount)
{
    // Rounded up like the sheet: 100000 triangles give sqrt(50000) = 223.6, so side is 224 and the
    // model holds 2 * 224 * 224 = 100352 triangles on 225 * 225 vertices.
    const int side = int(std::sqrt(triangleCount / 2.0)) + 1;
    vertices = "header\n";
    triangles = "header\n";
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= side; ++i)
            vertices += QByteArray::number(100000 + 1000.0 * i, 'f', 3) + ' ' + QByteArray::number(900000 + 1000.0 * j, 'f', 3) + ' '
                        + QByteArray::number(-20 + 0.001 * (i + j), 'f', 4) + '\n';
    // Vertex numbers start at 1 and follow the order the vertices were written in, i running
    // fastest. With side 224, v(0, 0) is 1 and v(0, 1) is 226; a change to the vertex loops has to
    // be made here too.
    auto v = [&](int i, int j) { return QByteArray::number(j * (side + 1) + i + 1); };
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            // Both triangles use the diagonal from (i, j) to (i + 1, j + 1), so together they
            // cover the cell without gap or overlap.
            triangles += v(i, j) + ' ' + v(i + 1, j) + ' ' + v(i + 1, j + 1) + " 0 0 0 1\n";
            triangles += v(i, j) + ' ' + v(i + 1, j + 1) + ' ' + v(i, j + 1) + " 0 0 0 1\n";
        }
}

void BM_AnomalyLookups(benchmark::State& state)
{
    buildModel(int(state.range(0)));
    const gnss_report::TAnomalyModel model = gnss_report::TAnomalyModel::parse(vertices, triangles);
    std::mt19937 rng(1);
    // Taken from the unrounded root, so the points stay inside the grid: 223607 against a grid
    // 224000 wide.
    const double extent = 1000.0 * std::sqrt(state.range(0) / 2.0);
    std::uniform_real_distribution<double> e(100000, 100000 + extent), n(900000, 900000 + extent);
    std::vector<std::pair<double, double>> points(10000);
    // The pair holds the 900000 range first, while the vertex text has the 100000 range first;
    // lookup is called with the values in this swapped order.
    for (auto& p : points)
        p = {n(rng), e(rng)};
    for (auto _ : state)
        for (const auto& [X, Y] : points)
            benchmark::DoNotOptimize(model.lookup(X, Y));
    state.counters["triangles"] = model.triangleCount();
}
BENCHMARK(BM_AnomalyLookups)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AnomalyParse(benchmark::State& state)
{
    buildModel(int(state.range(0)));
    // The texts are built once above; the parsing, with the model's release, is what is repeated
    // and timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(gnss_report::TAnomalyModel::parse(vertices, triangles).triangleCount());
}
BENCHMARK(BM_AnomalyParse)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TriangleBaselines(benchmark::State& state)
{
    // A fixed seed gives the same points at each run, so times can be compared between runs.
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(0, 20000);
    std::vector<QString> names;
    std::vector<double> X, Y;
    for (int i = 0; i < state.range(0); ++i) {
        names.push_back(QStringLiteral("GPS%1").arg(i));
        X.push_back(2300000 + u(rng));
        Y.push_back(500000 + u(rng));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(gnss_report::TriangleBaselines(names, X, Y).size());
}
BENCHMARK(BM_TriangleBaselines)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
