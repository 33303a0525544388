/*
 * Turns the cycle and benchmark grids, or the axis grid, into records holding settlements and the
 * coordinates to draw them at. VeBieudoData reads the scales, has LoadData copy the cells into
 * ListDiemLun or ListCKLun according to the chart kind, then has Xuly or XulyT add the positions.
 * LoadData keeps heights as heights and Xuly turns them into settlements, so the order of the two
 * matters. A blank value cell travels through as kMissing, which the extremes pass over. Charts
 * are placed one below another by a cursor that starts at kFirstCursor.
 */
#include "monitoring/settlement_processing.h"

#include "common/grid_cells.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <algorithm>
#include <cmath>

namespace monitoring {

namespace {

constexpr double kFirstCursor = 500000;

// The two chart scales become divisors in bandOf and in the X formulas, so zero and infinite
// values are refused here together with text that is no number.
double readScale(const QString& text, const QString& box)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    if (!ok || v == 0 || !std::isfinite(v))
        throw platform::Failure(QStringLiteral("Ô \"") + box + QStringLiteral("\" phải là một số khác 0: \"")
                                + text.trimmed() + QStringLiteral("\"."));
    return v;
}

// A blank cell means no measurement and gives kMissing. It is tested first so that only cells that
// must hold a number reach GridCellToFloat.
double cellValue(platform::GridModel& g, int c, int r, const QString& caption)
{
    if (g.cell(c, r).trimmed().isEmpty())
        return kMissing;
    return GridCellToFloat(g, c, r, caption);
}

// Row r of GridCK is cycle r, so the same number serves as grid row and as the cycle named in the
// message. The reason from TextToDate is preferred; DateErrorText fills in when it gave none.
double cycleDate(const SettlementDocument& d, int row)
{
    QString err;
    const double v = TextToDate(d.GridCK.cell(1, row), &err);
    if (v == kNoDate)
        throw platform::Failure(QStringLiteral("Chu kỳ ") + QString::number(row) + QStringLiteral(": ")
                                + (err.isEmpty() ? DateErrorText(d.GridCK.cell(1, row).trimmed()) : err));
    return v;
}

// Y0 is the top, Ym the bottom, and zero the height at which a settlement of 0 mm is drawn.
struct Band {
    double Y0, Ym, zero;
};

// The band of a chart at cursor B from its extreme settlements.
Band bandOf(double smax, double smin, double B, double tyleDung)
{
    // With smax 5, smin -20, B 500000 and scale 1, R is 25000, T is 495000 and the margin 10000.
    // That gives Y0 505000, Ym 460000 and zero 490000, so +5 mm lands on T and -20 mm on 470000,
    // one margin above the bottom. A span under 10000 takes the wider margin, which leaves a flat
    // chart 40000 high.
    const double R = (smax - smin) * 1000 / tyleDung;
    const double T = B - smax * 1000 / tyleDung;
    const double margin = R >= 10000 ? 10000 : 20000;
    return {T + margin, T - R - margin, T - smax * 1000 / tyleDung};
}

// The caller seeds smax very low and smin very high. If no value is present both stay as seeded,
// and smax < smin then tells that there was nothing to measure.
void extremes(const std::vector<double>& s, double& smax, double& smin)
{
    for (double v : s)
        if (v != kMissing) {
            smax = std::max(smax, v);
            smin = std::min(smin, v);
        }
}

} // namespace

void LoadData(SettlementDocument& d, SettlementRun& run)
{
    // Empty cycle rows must go before the counting below, which stops at the first blank date and
    // would lose the cycles after a gap.
    DeleteCK(d);
    platform::GridModel& ck = d.GridCK;
    platform::GridModel& dc = d.GridDC;
    const QString caption = d.input == InputKind::Height ? QStringLiteral("Độ cao") : QStringLiteral("Độ lún");
    if (d.chart == ChartKind::Cycle) {
        if (ck.rowCount() < 2 || ck.cell(1, 1).trimmed().isEmpty())
            return;
        // Every cycle has the same benchmarks: their names are made once and
        // the cycles share the one list.
        int benchmarks = 0;
        qsizetype characters = 0;
        // The list of benchmarks ends at the first blank name; rows below it are not loaded.
        while (benchmarks + 1 < dc.rowCount()) {
            const qsizetype n = dc.cellView(1, benchmarks + 1).trimmed().size();
            if (n == 0)
                break;
            characters += n;
            ++benchmarks;
        }
        NameList names;
        names.reserve(benchmarks, characters);
        for (int b = 1; b <= benchmarks; ++b)
            names.append(dc.cellView(1, b).trimmed());
        int cycles = 0;
        while (cycles + 1 < ck.rowCount() && !ck.cellView(1, cycles + 1).trimmed().isEmpty())
            ++cycles;
        run.ListCKLun.reserve(size_t(cycles));
        for (int r = 1; r <= cycles; ++r) {
            TCKLun c;
            c.CK = cycleDate(d, r);
            c.Ten = names;
            const int i = r - 1;
            (d.input == InputKind::Height ? c.H : c.S).reserve(size_t(benchmarks));
            for (int b = 1; b <= benchmarks; ++b) {
                // Heights have a column for each cycle, settlements only from cycle 2 on. Cycle 3
                // (i = 2) is therefore column 4 as a height but column 3 as a settlement, and
                // cycle 1 is filled with zeros in settlement input.
                if (d.input == InputKind::Height)
                    c.H.push_back(cellValue(dc, i + 2, b, caption));
                else
                    c.S.push_back(i == 0 ? 0.0 : cellValue(dc, i + 1, b, caption));
            }
            run.ListCKLun.push_back(std::move(c));
        }
        return;
    }
    if (d.chart == ChartKind::Axis) {
        platform::GridModel& g = d.GridT;
        // An axis block is three columns wide: name, settlement, distance. The bound keeps c + 2
        // inside the grid, and the label in row 1 marks where a block starts.
        for (int c = 1; c <= g.columnCount() - 3; ++c) {
            if (g.cell(c, 1).trimmed() != QStringLiteral("Tên điểm"))
                continue;
            TCKLun a;
            a.Tieude = g.cell(c, 0).trimmed();
            for (int r = 2; r < g.rowCount(); ++r) {
                // An incomplete row is passed over without ending the block, so Ten, H and S stay
                // the same length and one index fits all three.
                if (g.cell(c, r).trimmed().isEmpty() || g.cell(c + 1, r).trimmed().isEmpty()
                    || g.cell(c + 2, r).trimmed().isEmpty())
                    continue;
                a.Ten.append(g.cellView(c, r).trimmed());
                // For an axis H carries the settlement in mm and S the distance in m, unlike the
                // cycle records.
                a.H.push_back(GridCellToFloat(g, c + 1, r, QStringLiteral("Độ lún")));
                a.S.push_back(GridCellToFloat(g, c + 2, r, QStringLiteral("Khoảng cách")));
            }
            run.ListCKLun.push_back(std::move(a));
        }
        return;
    }
    if (dc.rowCount() < 2 || dc.cell(1, 1).trimmed().isEmpty())
        return;
    std::vector<double> dates;
    int cycles = 0;
    while (cycles + 1 < ck.rowCount() && !ck.cellView(1, cycles + 1).trimmed().isEmpty())
        ++cycles;
    dates.reserve(size_t(cycles));
    for (int r = 1; r <= cycles; ++r)
        dates.push_back(cycleDate(d, r));
    int benchmarks = 0;
    while (benchmarks + 1 < dc.rowCount() && !dc.cellView(1, benchmarks + 1).trimmed().isEmpty())
        ++benchmarks;
    run.ListDiemLun.reserve(size_t(benchmarks));
    for (int b = 1; b <= benchmarks; ++b) {
        TDiemLun p;
        p.Ten = dc.cell(1, b).trimmed();
        p.CK = dates;
        if (d.input == InputKind::Height) {
            p.H.reserve(size_t(std::max(0, dc.columnCount() - 2)));
            // This reads every value column, even beyond the number of dates; Xuly cuts the
            // surplus.
            for (int c = 2; c < dc.columnCount(); ++c)
                p.H.push_back(cellValue(dc, c, b, caption));
        } else {
            // The cycle just before the first entered settlement becomes the reference. If the
            // first value is in column 4 (cycle 4), S gets two kMissing, then 0 for cycle 3 with C
            // = 2, then the value at index 3.
            int u = 2;
            while (u < dc.columnCount() && dc.cell(u, b).trimmed().isEmpty())
                ++u;
            // A row without any value falls back to column 2, which puts the reference zero on
            // cycle 1.
            if (u >= dc.columnCount())
                u = 2;
            p.S.reserve(size_t(std::max(0, dc.columnCount() - 1)));
            for (int k = 0; k < u - 2; ++k)
                p.S.push_back(kMissing);
            p.C = u - 2;
            p.S.push_back(0.0);
            for (int c = u; c < dc.columnCount(); ++c)
                p.S.push_back(cellValue(dc, c, b, caption));
        }
        run.ListDiemLun.push_back(std::move(p));
    }
}

// Appends to X and Y without clearing them, so it is meant for records fresh from LoadData.
void Xuly(SettlementRun& run, InputKind input)
{
    const double td = run.TyleDung, tn = run.TyleNgang;
    double cursor = kFirstCursor;
    if (run.chart == ChartKind::Cycle) {
        auto& list = run.ListCKLun;
        double gmax = -1e6, gmin = 1e6;
        for (size_t i = 0; i < list.size(); ++i) {
            TCKLun& c = list[i];
            if (input == InputKind::Height && c.S.empty()) {
                c.S.reserve(c.H.size());
                for (size_t j = 0; j < c.H.size(); ++j) {
                    if (c.H[j] == kMissing) {
                        c.S.push_back(kMissing);
                        continue;
                    }
                    // Finds the first cycle with a height for benchmark j, going no further than
                    // the current one. With cycle 1 blank, cycle 2 at 5.000 and cycle 3 at 4.997,
                    // cycle 2 becomes its own reference (0) and cycle 3 gives -3 mm.
                    size_t k = 0;
                    while (k < i && list[k].H.size() > j && list[k].H[j] == kMissing)
                        ++k;
                    const double ref = list[k].H.size() > j ? list[k].H[j] : kMissing;
                    c.S.push_back(ref == kMissing ? 0.0 : (c.H[j] - ref) * 1000);
                }
            }
            double smax = -1e10, smin = 1e10;
            extremes(c.S, smax, smin);
            // On a combined chart the band depends on all cycles, so this pass only gathers the
            // extremes and the positions wait for the loop below.
            if (run.combined) {
                gmax = std::max(gmax, smax);
                gmin = std::min(gmin, smin);
                continue;
            }
            if (c.S.empty())
                continue;
            // A cycle with no values at all still needs a finite band, so the seeds are replaced
            // by zero.
            if (smax < smin)
                smax = smin = 0;
            const Band b = bandOf(smax, smin, cursor, td);
            c.X0 = 1000;
            c.Y0 = b.Y0;
            c.Ym = b.Ym;
            c.Y1 = b.zero;
            c.X.reserve(c.S.size());
            c.Y.reserve(c.S.size());
            for (size_t j = 0; j < c.S.size(); ++j) {
                // Benchmarks are spaced evenly by their order, not by distance: the third one (j =
                // 2) is at 1000 + 30000 + 50000 = 81000.
                c.X.push_back(c.X0 + 30000 + 25000.0 * double(j));
                c.Y.push_back(c.S[j] == kMissing ? kMissing : c.Y1 + c.S[j] * 1000 / td);
            }
            cursor -= (c.Y0 - c.Ym) + 100000;
        }
        if (run.combined) {
            if (gmax < gmin)
                gmax = gmin = 0;
            const Band b = bandOf(gmax, gmin, cursor, td);
            for (TCKLun& c : list) {
                if (c.S.empty())
                    continue;
                c.X0 = 1000;
                c.Y0 = b.Y0;
                c.Ym = b.Ym;
                c.Y1 = b.zero;
                c.X.reserve(c.S.size());
                c.Y.reserve(c.S.size());
                for (size_t j = 0; j < c.S.size(); ++j) {
                    c.X.push_back(c.X0 + 30000 + 25000.0 * double(j));
                    c.Y.push_back(c.S[j] == kMissing ? kMissing : c.Y1 + c.S[j] * 1000 / td);
                }
            }
        }
        return;
    }
    // By benchmark.
    std::vector<TDiemLun> kept;
    kept.reserve(run.ListDiemLun.size());
    for (TDiemLun& p : run.ListDiemLun) {
        if (input == InputKind::Height) {
            p.S.clear();
            p.C = 0;
            // The first cycle with a height is the reference; a benchmark without one is reported
            // in skipped and gets no chart.
            while (p.C < int(p.H.size()) && p.H[p.C] == kMissing)
                ++p.C;
            if (p.C >= int(p.H.size())) {
                run.skipped.append(p.Ten);
                continue;
            }
            p.S.reserve(p.H.size());
            for (int k = 0; k < p.C; ++k)
                p.S.push_back(kMissing);
            p.S.push_back(0.0);
            for (size_t j = p.C + 1; j < p.H.size(); ++j)
                p.S.push_back(p.H[j] == kMissing ? kMissing : (p.H[j] - p.H[p.C]) * 1000);
        }
        // The values and the dates go together: a benchmark has no more
        // positions than there are cycles.
        if (p.S.size() > p.CK.size())
            p.S.resize(p.CK.size());
        // Cutting S to the dates may have removed the reference itself. Past this test S still
        // holds the zero at C, so the extremes below are real values.
        if (p.S.empty() || p.C >= int(p.S.size())) {
            run.skipped.append(p.Ten);
            continue;
        }
        double smax = -1e10, smin = 1e10;
        extremes(p.S, smax, smin);
        const Band b = bandOf(smax, smin, cursor, td);
        p.X0 = 1000;
        p.Y0 = b.Y0;
        p.Ym = b.Ym;
        p.X.reserve(p.S.size());
        p.Y.reserve(p.S.size());
        for (size_t j = 0; j < p.S.size(); ++j) {
            // Cycles are spaced by time: at scale 1 a cycle 30 days after the first is at 31000 +
            // 30000 = 61000.
            p.X.push_back(p.X0 + 30000 + (j == 0 ? 0.0 : (p.CK[j] - p.CK[0]) * 1000 / tn));
            p.Y.push_back(p.S[j] == kMissing ? kMissing : b.zero + p.S[j] * 1000 / td);
        }
        cursor -= (p.Y0 - p.Ym) + 100000;
        kept.push_back(std::move(p));
    }
    run.ListDiemLun = std::move(kept);
}

// Needs H and S of equal length, as LoadData builds them, because both are read with the same
// index.
void XulyT(SettlementRun& run)
{
    const double td = run.TyleDung, tn = run.TyleNgang;
    double cursor = kFirstCursor;
    auto& list = run.ListCKLun;
    // The first axis with points gives the span the others centre under.
    double firstSpan = 0;
    for (const TCKLun& a : list)
        if (!a.S.empty()) {
            firstSpan = (a.S.back() - a.S.front()) * 1000 / tn;
            break;
        }
    for (TCKLun& a : list) {
        const double span = a.S.empty() ? firstSpan : (a.S.back() - a.S.front()) * 1000 / tn;
        // Centres each axis under the first. At scale 1, a first axis of 100 m and another of 60 m
        // start at 1000 and 1000 + (100000 - 60000) / 2 = 21000.
        a.X0 = 1000 + (firstSpan - span) / 2;
        a.Ym = 1e8;
        if (a.H.empty())
            continue;
        double smax = -1e10, smin = 1e10;
        extremes(a.H, smax, smin);
        const Band b = bandOf(smax, smin, cursor, td);
        a.Y0 = b.Y0;
        a.Ym = b.Ym;
        a.Y1 = b.zero;
        a.X.reserve(a.H.size());
        a.Y.reserve(a.H.size());
        for (size_t k = 0; k < a.H.size(); ++k) {
            a.X.push_back(a.X0 + a.S[k] * 1000 / tn);
            a.Y.push_back(a.Y1 + a.H[k] * 1000 / td);
            a.Ym = std::min(a.Ym, a.Y.back());
        }
        // An axis without points has left the loop before this, so it takes up no room.
        cursor = a.Ym - 60000;
    }
}

SettlementRun VeBieudoData(SettlementDocument& d)
{
    SettlementRun run;
    run.chart = d.chart;
    run.combined = d.chart == ChartKind::Cycle && d.CBoxVetren1dothi;
    // The scales are read before LoadData, so a bad one refuses the run while the grids are still
    // as the user left them.
    run.TyleDung = readScale(d.sEdit1, QStringLiteral("TL đứng: 1/"));
    run.TyleNgang = readScale(d.sEdit2, QStringLiteral("TL ngang: 1/"));
    run.BuocThang = readScale(d.sEdit3, QStringLiteral("Thang ghi"));
    run.project = d.EditTCT;
    run.period = d.EditCK;
    LoadData(d, run);
    if (d.chart == ChartKind::Axis)
        XulyT(run);
    else
        Xuly(run, d.input);
    return run;
}

} // namespace monitoring
