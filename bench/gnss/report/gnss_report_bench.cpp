// The GNSS report compiler on a large network: 700 points, 2000 baselines
// (100 of them measured twice). Loop building, the seven tables, and the
// report's writing, each apart; the loop counts and networkx's triangle
// search of the same graph are printed once.
#include "gnss/report/geodesy.h"
#include "gnss/report/doubtful_baselines.h"
#include "gnss/report/loops.h"
#include "gnss/report/report.h"
#include "platform/core/file_io.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <set>

using namespace gnss_report;

namespace {

// Places random points, picks pairs of near neighbours, then fills the three lists a report starts
// from: baselines, points and adjusted sides. The seed is fixed and one generator serves all
// draws, so adding or moving a draw changes all that follows it.
TGnssResults network()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    std::normal_distribution<double> noise(0, 0.01);
    const int points = 700;
    std::vector<std::array<double, 3>> xyz(points);
    std::vector<std::array<double, 2>> plane(points);
    for (int i = 0; i < points; ++i) {
        const double b = 21.0 + 0.2 * u(rng), l = 105.5 + 0.2 * u(rng);
        plane[size_t(i)] = {b, l};
        // The degrees stay in plane for the neighbour search, while BLHtoXYZ gets radians and a
        // height between 0 and 20.
        BLHtoXYZ(b * M_PI / 180, l * M_PI / 180, 20 * u(rng), xyz[size_t(i)][0], xyz[size_t(i)][1], xyz[size_t(i)][2]);
    }
    // Each point joined to its nearest neighbours until 1900 distinct pairs.
    std::set<std::pair<int, int>> pairs;
    // Pass k adds the k-th nearest neighbour of each point. A pair can be met at most twice, from
    // its two ends, so k passes give at least 350 * k pairs and 1900 is reached by the sixth at
    // the latest.
    for (int k = 1; pairs.size() < 1900 && k < 10; ++k)
        for (int i = 0; i < points && pairs.size() < 1900; ++i) {
            std::vector<std::pair<double, int>> d;
            for (int j = 0; j < points; ++j)
                if (j != i)
                    d.emplace_back(std::hypot(plane[size_t(i)][0] - plane[size_t(j)][0], plane[size_t(i)][1] - plane[size_t(j)][1]), j);
            // A full sort of 699 distances per point is avoided: the k smallest are moved to the
            // front, then just those are sorted, which leaves the k-th nearest at index k - 1.
            std::nth_element(d.begin(), d.begin() + k, d.end());
            std::sort(d.begin(), d.begin() + k);
            const int j = d[size_t(k - 1)].second;
            // The smaller index goes first, so a pair found from both of its ends is stored once.
            pairs.insert({std::min(i, j), std::max(i, j)});
        }
    TGnssResults r;
    r.ListB1.emplace();
    // The vector runs from a to b, as b minus a, with fresh noise on each component; calling it
    // with the ends swapped gives the opposite signs and another error.
    auto add = [&](int a, int b) {
        TTridocanhB1 t;
        t.T1 = QStringLiteral("P%1").arg(a), t.T2 = QStringLiteral("P%1").arg(b);
        t.DX = xyz[size_t(b)][0] - xyz[size_t(a)][0] + noise(rng);
        t.DY = xyz[size_t(b)][1] - xyz[size_t(a)][1] + noise(rng);
        t.DZ = xyz[size_t(b)][2] - xyz[size_t(a)][2] + noise(rng);
        t.DH = noise(rng), t.Ratio = 5, t.Rms = 0.005, t.Pdop = 2;
        // The size is read before the push, so the names start at B1.
        t.Kyhieu = QStringLiteral("B%1").arg(r.ListB1->size() + 1);
        r.ListB1->push_back(t);
    };
    for (const auto& [a, b] : pairs)
        add(a, b);
    int repeats = 0;
    // The first 100 pairs are measured again from the other end, which brings 1900 baselines to
    // 2000 and makes the loop search deal with reversed sides.
    for (const auto& [a, b] : pairs)
        if (repeats++ < 100)
            add(b, a);
    r.ListPointGPS.emplace();
    for (int i = 0; i < points; ++i) {
        TPointGPS p;
        p.T1 = QStringLiteral("P%1").arg(i);
        p.X = xyz[size_t(i)][0], p.Y = xyz[size_t(i)][1], p.Z = xyz[size_t(i)][2];
        // Plane coordinates are scaled straight from the degrees, not projected, so they are not
        // meant to agree with X, Y and Z.
        p.Xf = 2300000 + 20000 * plane[size_t(i)][0], p.Yf = 500000 + 20000 * plane[size_t(i)][1];
        // The first five points carry MissingValue as Mx, so the tables also meet points without
        // that figure.
        p.Htc = 10, p.sH = "10", p.Mx = i < 5 ? MissingValue : 0.005, p.My = 0.004, p.Mh = 0.01, p.smH = "0.01";
        r.ListPointGPS->push_back(p);
    }
    r.ListB7.emplace();
    // One row per distinct pair: the repeated baselines add none, and the figures are the same in
    // all rows.
    for (const auto& [a, b] : pairs) {
        TTridocanhB7 s;
        s.T1 = QStringLiteral("P%1").arg(a), s.T2 = QStringLiteral("P%1").arg(b);
        s.DS = 1000, s.Ms = 0.01, s.Mstd = 100000, s.Mpv = 1, s.Pv = "  10 00 00.00", s.sH = "1", s.smH = "0.01", s.Mdh = 0.01;
        r.ListB7->push_back(s);
    }
    return r;
}

// Built at the first call and kept for the whole run. SSKhep writes into the results it is given,
// so callers work on a copy.
const TGnssResults& base()
{
    static const TGnssResults r = network();
    return r;
}

void BM_Loops(benchmark::State& state)
{
    for (auto _ : state) {
        // The copy is needed because a second SSKhep on the same object would not start from bare
        // baselines; its cost is part of the measured time.
        TGnssResults r = base();
        SSKhep(r, 0);
        benchmark::DoNotOptimize(r.ListTugiac->size());
    }
}
BENCHMARK(BM_Loops)->Unit(benchmark::kMillisecond);

void BM_LoopsAndSevenTables(benchmark::State& state)
{
    TGnssOptions o;
    o.PMBientap = "TBC";
    o.EFileKQ = "/tmp/KQBS_TBC.rtf";
    for (auto _ : state) {
        TGnssResults r = base();
        // The loops are built anew in each round, so this time includes the work of BM_Loops; the
        // difference between the two is roughly the tables.
        SSKhep(r, 0);
        TReportOutputs out;
        const ReportDocument doc = FullReport(o, r, out);
        benchmark::DoNotOptimize(doc.count());
    }
}
BENCHMARK(BM_LoopsAndSevenTables)->Unit(benchmark::kMillisecond);

void BM_WriteReport(benchmark::State& state)
{
    TGnssOptions o;
    o.PMBientap = "TBC";
    TGnssResults r = base();
    SSKhep(r, 0);
    TReportOutputs out;
    // The document is made once outside the loop. What is timed is toBytes and the write, which
    // replaces the same file each round.
    const ReportDocument doc = FullReport(o, r, out);
    QTemporaryDir dir;
    for (auto _ : state)
        platform::writeFileAtomically(dir.filePath("KQBS_TBC.rtf"), doc.toBytes());
}
BENCHMARK(BM_WriteReport)->Unit(benchmark::kMillisecond);

// The check run of a ring of four sides each measured k times (k^4
// variants), one measurement of a side 0.1 m off: every variant judged, the
// failing ones counted for the suspect baselines.
void BM_CheckRing(benchmark::State& state)
{
    const int k = int(state.range(0));
    TGnssResults ring;
    ring.ListB1.emplace();
    // The four vectors add up to zero in each component (for x: 812.4 - 22.3 - 815.9 + 25.8 = 0),
    // so any misclosure comes from the offsets added below.
    const double side[4][3] = {{812.4, -35.2, 61.0}, {-22.3, 679.9, -81.3}, {-815.9, -42.8, 32.9}, {25.8, -601.9, -12.6}};
    const char* ends[4][2] = {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "A"}};
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < k; ++i) {
            TTridocanhB1 b;
            b.T1 = ends[n][0], b.T2 = ends[n][1];
            // Measurements of a side differ by up to 2 mm in DX and 1 mm in DY. The first
            // measurement of side AB gets 0.1 m more, and it takes part in k^3 of the k^4
            // variants: 27 of 81 for k = 3, 27000 of 810000 for k = 30.
            b.DX = side[n][0] + 0.001 * (i % 3) + (n == 0 && i == 0 ? 0.1 : 0), b.DY = side[n][1] + 0.001 * (i % 2), b.DZ = side[n][2];
            b.Kyhieu = QStringLiteral("B%1").arg(n * k + i + 1);
            ring.ListB1->push_back(b);
        }
    // Run once on the shared ring; the later steps then work on a copy in each round, in the order
    // SSKhepTKDLon, SSKhepTGKDLon, Danhgiacanh.
    SSKhepKBTG(ring);
    size_t failing = 0;
    for (auto _ : state) {
        TGnssResults r = ring;
        SSKhepTKDLon(r, 0);
        SSKhepTGKDLon(r, 0);
        Danhgiacanh(r);
        // front() needs a non-empty list, so this relies on the ring having been found as a
        // quadrilateral.
        failing = r.ListTugiac->front().variantsFailing;
        benchmark::DoNotOptimize(r.ListCanhdanhgia);
    }
    state.counters["variants"] = double(k) * k * k * k;
    state.counters["failing"] = double(failing);
}
BENCHMARK(BM_CheckRing)->Arg(3)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

void printCounts()
{
    TGnssResults r = base();
    QElapsedTimer t;
    t.start();
    // The timer is read right after this call, so the printed milliseconds cover the loop building
    // alone and not the copy above.
    SSKhep(r, 0);
    const qint64 ms = t.elapsed();
    size_t variants = 0;
    for (const TLoop& l : *r.ListTamgiac)
        variants += l.variants.size();
    std::printf("network: %zu points, %zu baselines; %zu triangles (%zu variants), %zu quadrilaterals, %zu without diagonal; loops %lld ms\n",
                r.ListPointGPS->size(), r.ListB1->size(), r.ListTamgiac->size(), variants, r.ListTugiac->size(), r.ListTugiac2->size(),
                static_cast<long long>(ms));
    QTemporaryDir dir;
    QFile f(dir.filePath("edges.txt"));
    f.open(QIODevice::WriteOnly);
    // The 100 repeated baselines write an edge a second time. networkx's Graph is undirected and
    // keeps one edge per pair, so its count is of triangles between points, not of variants.
    for (const TTridocanhB1& b : *r.ListB1)
        f.write((b.T1 + ' ' + b.T2 + '\n').toUtf8());
    f.close();
    QProcess p;
    // The clock starts inside the script after the edges are read, which keeps interpreter start,
    // import and file reading out of the printed time.
    p.start("/usr/bin/python3", {"-c", "import sys,time,networkx as nx\n"
                                       "G=nx.read_edgelist(sys.argv[1])\n"
                                       "t=time.perf_counter();n=sum(1 for c in nx.enumerate_all_cliques(G) if len(c)==3)\n"
                                       "print('networkx: %d triangles in %.0f ms'%(n,(time.perf_counter()-t)*1000))",
                                 f.fileName()});
    // Waits at most two minutes. If python3 cannot be started there is no output, and the line is
    // simply absent.
    p.waitForFinished(120000);
    std::printf("%s", p.readAllStandardOutput().constData());
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the benchmark library reads its arguments, so the counts are printed whatever
    // filter is given.
    printCounts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
