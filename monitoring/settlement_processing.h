#pragma once
// From the grids to chart records: settlements in mm (height changes from a
// benchmark's reference cycle, sinking negative) and drawing positions.
//
// Drawing units: 1 mm of settlement spans 1000/TyleDung units vertically; one
// day (benchmark charts) or one metre along an axis spans 1000/TyleNgang units
// horizontally. Charts stack downwards from y 500000, each in a band from its
// top Y0 to its bottom Ym around the zero line.

#include "monitoring/name_list.h"
#include "monitoring/settlement_document.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace monitoring {

// One benchmark (charts by benchmark).
struct TDiemLun {
    int C = 0;                 // index of the reference cycle (settlement 0)
    std::vector<double> CK;    // date of every cycle
    QString Ten;
    double X0 = 0, Y0 = 0, Ym = 0;
    std::vector<double> H;     // heights in m (height input), or kMissing
    std::vector<double> X, Y;  // plotted positions; Y kMissing where no value
    std::vector<double> S;     // settlements in mm, or kMissing
};

// One cycle (charts by cycle) or one axis (charts by axis).
struct TCKLun {
    double CK = 0;             // the cycle's date
    QString Tieude;            // the axis title
    NameList Ten;              // benchmark or point names
    double X0 = 0, Y0 = 0, Ym = 0, Y1 = 0;
    std::vector<double> H;     // heights (cycles) or settlements in mm (axes)
    std::vector<double> X, Y;
    std::vector<double> S;     // settlements in mm (cycles) or distances in m (axes)
};

struct SettlementRun {
    ChartKind chart = ChartKind::Benchmark;
    bool combined = false;     // all cycles on one chart
    double TyleDung = 1, TyleNgang = 1, BuocThang = 10;
    QString project;           // EditTCT
    QString period;            // EditCK
    std::vector<TDiemLun> ListDiemLun;
    std::vector<TCKLun> ListCKLun;
    QStringList skipped;       // benchmarks left out (no value at all)
};

// Reads the scales (a text that is no number, or 0, refuses the run naming
// its box), drops empty cycle rows (DeleteCK), builds the records and fills
// them. Raises platform::Failure on a bad cell (marked) or an unreadable date.
SettlementRun VeBieudoData(SettlementDocument& d);

// The steps, for tests.
void LoadData(SettlementDocument& d, SettlementRun& run);
void Xuly(SettlementRun& run, InputKind input);
void XulyT(SettlementRun& run);

} // namespace monitoring
