#pragma once
// The settlement charts drawn into a drawing document: by benchmark
// (settlement against time), by cycle (the benchmarks side by side, one chart
// per cycle or all cycles on one), and by axis (settlement along the axis).
// Fixed texts are stored in TCVN3 for the "vnArial" fonts; names, dates and
// numbers as they are. Entities are coloured by layer.

#include "monitoring/settlement_processing.h"

#include <cstddef>

namespace platform::cad {
class CadDocument;
}

namespace monitoring {

// The chart layers and text styles (by benchmark or by cycle; by axis).
void Mlayers(platform::cad::CadDocument& cad, ChartKind kind);
void MlayersT(platform::cad::CadDocument& cad);

void Vetheomoc(platform::cad::CadDocument& cad, const SettlementRun& run);
void Vetheochuky(platform::cad::CadDocument& cad, const SettlementRun& run);
void VetheochukyTrung(platform::cad::CadDocument& cad, const SettlementRun& run);
void Vetheotruc(platform::cad::CadDocument& cad, const SettlementRun& run);

// How many objects the run's charts draw, at most (each scale tick counted
// with its half tick).
size_t SettlementChartEntities(const SettlementRun& run);
// The most ticks one scale draws: at the charts' 1000 units to a millimetre of
// sheet, 500 of its 2 mm labels stand a metre tall, the longest sheet's side.
// A chart whose values span more ticks of the typed step draws every second,
// fifth, tenth ... tick of it instead.
inline constexpr int kMaxScaleTicks = 500;
// The most a run draws.
inline constexpr size_t kMaxSettlementChartEntities = 1'500'000;

// Layers and the charts of the run's kind. A run of more than
// kMaxSettlementChartEntities objects is refused (platform::Failure) before
// anything is drawn.
void DrawSettlementCharts(platform::cad::CadDocument& cad, const SettlementRun& run);

// The label texts of the scales: cycle charts in general decimal form, 15
// significant digits without trailing zeros (0, 10, -10, 2.5, 100000; an
// exponent only from 10^15 and below 0.00001), benchmark and axis charts
// rounded to whole numbers.
QString ScaleLabelGeneral(double v);
QString ScaleLabelWhole(double v);

} // namespace monitoring
