// Speed of the drawing tools: a drawing of 10^6 entities moved by a Helmert
// fit, a degree-5 fit of 500 common points, and 10^5 placemarks read and
// drawn into a drawing.

#include "datum/common_points.h"
#include "datum/exchange/exchange.h"
#include "datum/exchange/features.h"
#include "drawtools/common_points_transform.h"
#include "drawtools/kml_import.h"
#include "platform/cad/document.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

datum::TPlaneFit helmert()
{
    datum::TPlaneFit fit;
    fit.addPoint(2300000, 500000, 2300190.431, 499880.25);
    fit.addPoint(2300300.01, 500400.52, 2300490.712, 500280.104);
    fit.addPoint(2300150.5, 500200.33, 2300340.02, 500080.66);
    datum::Giainghiem(fit, {});
    return fit;
}

void BM_HelmertMillionEntities(benchmark::State& state)
{
    const datum::TPlaneFit fit = helmert();
    for (auto _ : state) {
        state.PauseTiming();
        platform::cad::CadDocument doc;
        doc.FileNew();
        doc.beginBulkLoad();
        for (int i = 0; i < 1000000; ++i) {
            const double x = 500000 + (i % 1000), y = 2300000 + (i / 1000);
            if (i % 2)
                doc.AddLine(x, y, 0, x + 1, y + 1, 0);
            else
                doc.AddPoint(x, y, 0);
        }
        doc.endBulkLoad();
        state.ResumeTiming();
        benchmark::DoNotOptimize(drawtools::ChangeTD(doc, drawtools::fitTransform(fit, datum::FitModel::Helmert)));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000000);
}
BENCHMARK(BM_HelmertMillionEntities)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Degree5Of500Points(benchmark::State& state)
{
    datum::TPointTable t;
    datum::SetTitleGrid(t, datum::kCaptionPlane1, datum::kCaptionPlane2);
    for (int i = 0; i < 500; ++i) {
        const double x = 2300000 + 37.1 * (i % 23) * 7, y = 500000 + 41.3 * (i / 23) * 7;
        const double u = (x - 2300000) / 1000, v = (y - 500000) / 1000;
        t.setCell(1, i + 2, QStringLiteral("P%1").arg(i));
        t.setCell(2, i + 2, QString::number(x, 'f', 3));
        t.setCell(3, i + 2, QString::number(y, 'f', 3));
        t.setCell(5, i + 2, QString::number(x + 190 + 0.05 * u * u - 0.002 * std::pow(v, 5), 'f', 3));
        t.setCell(6, i + 2, QString::number(y - 120 + 0.04 * v * v + 0.01 * u * u * v, 'f', 3));
    }
    datum::FitOptions o;
    o.model = datum::FitModel::Affine5;
    for (auto _ : state) {
        datum::TPlaneFit fit;
        datum::TCellMarks marks;
        benchmark::DoNotOptimize(datum::FitCommonPoints(t, fit, marks, o, {}));
    }
}
BENCHMARK(BM_Degree5Of500Points)->Unit(benchmark::kMillisecond);

void BM_ReadAndDrawPlacemarks(benchmark::State& state)
{
    std::vector<datum::exchange::TExchangeRow> rows(100000);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].name = QStringLiteral("Mốc %1").arg(i + 1);
        rows[i].B = 20.5 + double(i) * 1e-6;
        rows[i].L = 105.5 + double(i % 1000) * 1e-5;
    }
    const QByteArray kml = datum::exchange::writeKml(rows, {});
    for (auto _ : state) {
        platform::cad::CadDocument doc;
        doc.FileNew();
        drawtools::TKmlTransform t;
        t.system = drawtools::KmlSystem::VN2000;
        const auto lines = drawtools::ListLineD(datum::exchange::readKmlFeatures(kml));
        benchmark::DoNotOptimize(drawtools::DrawFeatures(doc, lines, t, {}));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_ReadAndDrawPlacemarks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
