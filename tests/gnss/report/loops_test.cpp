#include "gnss/report/geodesy.h"
#include "gnss/report/loops.h"
#include "gnss/report/loops_search.h"
#include "gnss/report/doubtful_baselines.h"
#include "gnss/report/report.h"
#include "platform/report/rtf_escape.h"
#include "tests/support/counted_heap.h"
#include "tool.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace gnss_report;

namespace {

TTridocanhB1 base(const char* a, const char* b, double dx, double dy, double dz, const char* symbol, double dh = 0)
{
    TTridocanhB1 t;
    t.T1 = a, t.T2 = b, t.DX = dx, t.DY = dy, t.DZ = dz, t.DH = dh, t.Kyhieu = symbol;
    return t;
}

QSet<QString> cornerSets(const std::vector<TLoop>& loops)
{
    QSet<QString> s;
    for (const TLoop& l : loops) {
        QStringList c(l.corners.begin(), l.corners.end());
        c.sort();
        s.insert(c.join(' '));
    }
    return s;
}

} // namespace

TEST(GnssLoops, OneTriangleWhateverTheDirections)
{
    for (int flip = 0; flip < 8; ++flip) {
        TGnssResults r;
        r.ListB1.emplace();
        auto add = [&](const char* a, const char* b, double dx, bool f, const char* k) {
            r.ListB1->push_back(f ? base(b, a, -dx, 0, 0, k) : base(a, b, dx, 0, 0, k));
        };
        add("A", "B", 100, flip & 1, "B01");
        add("B", "C", 50, flip & 2, "B02");
        add("C", "A", -149.99, flip & 4, "B03");
        SSKhep(r, 0);
        ASSERT_EQ(r.ListTamgiac->size(), 1u) << flip;
        EXPECT_NEAR(std::fabs(r.ListTamgiac->front().variants[0].DX), 0.01, 1e-9);
        EXPECT_EQ(r.ListTugiac->size(), 0u);
        EXPECT_FALSE(r.ListTugiac2); // no quadrilateral: the list stays absent
    }
}

TEST(GnssLoops, RepeatedSideGivesVariantsAndHeightsKeepTheirVariant)
{
    TGnssResults r;
    r.ListB1 = std::vector<TTridocanhB1>{base("A", "B", 100, 0, 0, "B01", 1.0), base("B", "C", 50, 0, 0, "B02", 2.0),
                                         base("C", "A", -150, 0, 0, "B03", -3.0), base("B", "A", -100.02, 0, 0, "B04", MissingValue)};
    SSKhepKBTG(r);
    ASSERT_EQ(r.ListTamgiac->size(), 1u);
    const TLoop& t = r.ListTamgiac->front();
    EXPECT_EQ(t.Shvk, "A_B_C");
    ASSERT_EQ(t.variantCount(), 2);
    EXPECT_EQ(t.variants[0].Ky[0], "B01");
    EXPECT_EQ(t.variants[1].Ky[0], "B04");
    EXPECT_EQ(t.variantSymbols(1), "B04_B02_B03");
    EXPECT_NEAR(t.variants[1].DX, 100.02 + 50 - 150, 1e-9); // against the side: negated
    // One height closure per variant; the variant over the missing height is marked.
    EXPECT_NEAR(t.variants[0].DH, 0, 1e-12);
    EXPECT_TRUE(isMissing(t.variants[1].DH));
    EXPECT_NEAR(t.variants[1].Ca, 100.02 + 50 + 150, 1e-9);
}

// Reports write one point as "GPS1", "gps1" or "GPS1 ": the triangle closes
// all the same, in the first spelling read, and its suspects are found.
TEST(GnssLoops, NamesMeetWhateverTheirCaseAndBlanks)
{
    TGnssResults r;
    r.ListB1 = std::vector<TTridocanhB1>{base("GPS1", "GPS2", 100, 0, 0, "B01"), base("gps2 ", "GPS3", 50, 0, 0, "B02"),
                                         base(" GPS3", "Gps1", -140, 0, 0, "B03")};
    SSKhep(r, 0);
    ASSERT_TRUE(r.ListTamgiac);
    ASSERT_EQ(r.ListTamgiac->size(), 1u);
    EXPECT_EQ(r.ListTamgiac->front().Shvk, "GPS1_GPS2_GPS3");
    EXPECT_NEAR(r.ListTamgiac->front().variants[0].DS, 10, 1e-9);
    SSKhepTKDLon(r, 0);
    Danhgiacanh(r);
    ASSERT_TRUE(r.ListCanhdanhgia);
    EXPECT_EQ(r.ListCanhdanhgia->size(), 3u);
}

// k repeated baselines on every side make k^3 variants: past the bound the
// loop keeps its best and its worst variant and the run says so.
TEST(GnssLoops, ManyRepeatedBaselinesKeepTheBestAndTheWorst)
{
    TGnssResults r;
    r.ListB1.emplace();
    for (int k = 0; k < 30; ++k) {
        const QByteArray s = QByteArray::number(k);
        r.ListB1->push_back(base("A", "B", 100 + 0.001 * k, 0, 0, ("AB" + s).constData(), 1));
        r.ListB1->push_back(base("B", "C", 0, 100, 0.002 * k, ("BC" + s).constData(), 1));
        r.ListB1->push_back(base("C", "A", -100, -100, 0, ("CA" + s).constData(), -2));
    }
    SSKhep(r, 0);
    ASSERT_EQ(r.ListTamgiac->size(), 1u);
    const TLoop& t = r.ListTamgiac->front();
    ASSERT_EQ(t.variantCount(), 2);
    EXPECT_EQ(t.variantsCut, 27000u);
    EXPECT_NEAR(t.variants[0].DS, 0, 1e-9);                          // AB0 BC0 CA0
    EXPECT_NEAR(t.variants[1].DS, std::hypot(0.029, 0.058), 1e-9);   // AB29 BC29
    EXPECT_EQ(t.variantSymbols(1), "AB29_BC29_CA0");
    EXPECT_EQ(t.variants[1].DH, 0);
    ASSERT_EQ(r.Notes.size(), 1);
    EXPECT_TRUE(r.Notes[0].startsWith("Vòng khép A_B_C có 27000 tổ hợp")) << r.Notes[0].toStdString();
    SSKhepTKDLon(r, 0);
    Danhgiacanh(r);
}

// The best and the worst variant of a loop whose variants are cut are those
// of every variant evaluated in turn, the first of equal closures, with
// measurements far apart, close together and repeated exactly.
TEST(GnssLoops, CutVariantsKeepTheFirstBestAndWorstOfAll)
{
    unsigned seed = 7;
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x7fff; };
    for (const double spread : {50.0, 0.01, 0.0}) {
        TGnssResults r;
        r.ListB1.emplace();
        const char* ends[4][2] = {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "A"}};
        const double mean[4][3] = {{100, 50, 20}, {-30, 80, 5}, {-60, -100, -15}, {-10, -30, -10}};
        int n = 0;
        for (int k = 0; k < 9; ++k)
            for (int side = 0; side < 4; ++side) {
                const auto d = [&](int c) { return mean[side][c] + spread * (double(next()) / 0x7fff - 0.5); };
                r.ListB1->push_back(base(ends[side][0], ends[side][1], d(0), d(1), d(2), QByteArray::number(++n).constData()));
            }
        SSKhep(r, 0);
        ASSERT_EQ(r.ListTugiac->size(), 1u);
        const TLoop& q = r.ListTugiac->front();
        ASSERT_EQ(q.variantsCut, 6561u);
        ASSERT_EQ(q.variantCount(), 2);
        double best = 0, worst = 0;
        QString bestSymbols, worstSymbols;
        for (int v = 0; v < 6561; ++v) {
            const int at[4] = {v / 729, v / 81 % 9, v / 9 % 9, v % 9};
            double x = 0, y = 0, z = 0;
            QStringList symbols;
            // Measurement k of a side is baseline 4k + side, all in the loop's direction.
            for (int side = 0; side < 4; ++side) {
                const TTridocanhB1& b = (*r.ListB1)[size_t(4 * at[side] + side)];
                x += b.DX, y += b.DY, z += b.DZ;
                symbols << b.Kyhieu;
            }
            const double ds = std::sqrt(x * x + y * y + z * z);
            if (v == 0 || ds < best)
                best = ds, bestSymbols = symbols.join('_');
            if (v == 0 || ds > worst)
                worst = ds, worstSymbols = symbols.join('_');
        }
        EXPECT_EQ(q.variants[0].DS, best) << spread;
        EXPECT_EQ(q.variants[1].DS, worst) << spread;
        EXPECT_EQ(q.variantSymbols(0), bestSymbols) << spread;
        EXPECT_EQ(q.variantSymbols(1), worstSymbols) << spread;
    }
}

namespace {

// The first best and worst closure of variants 0 .. looked - 1, each
// variant's closure computed on its own.
ClosureExtremes everyVariant(const LoopSides& s, size_t looked)
{
    ClosureExtremes e;
    double best = 0, worst = 0;
    for (size_t v = 0; v < looked; ++v) {
        std::array<size_t, 4> at{0, 0, 0, 0};
        size_t rest = v;
        for (int n = s.count - 1; n >= 0; --n)
            at[size_t(n)] = rest % s.size[size_t(n)], rest /= s.size[size_t(n)];
        const double ds = variantClosure(s, at);
        if (v == 0)
            best = worst = ds;
        if (ds < best)
            best = ds, e.best = v;
        if (ds > worst)
            worst = ds, e.worst = v;
    }
    return e;
}

struct RandomLoop {
    std::vector<std::vector<double>> x, y, z;
    LoopSides sides;
    size_t total = 1;
};

// Measurements of one kind: close repeats of a side, small whole numbers
// and tenths (many equal closures, some equal only up to rounding), exact
// copies of a few vectors, zeros of both signs, values whose squares
// underflow, values too large for the split search, values that are no
// finite number among close repeats, tenths on long sides (closures whose
// sums round differently in the last bits as they are added), and large
// loops of close repeats with one or two values out of the split search's
// range.
RandomLoop randomLoop(std::mt19937& rng, int kind, int most)
{
    RandomLoop l;
    const int sides = std::uniform_int_distribution<int>(3, 4)(rng);
    std::uniform_int_distribution<int> count(1, most);
    std::normal_distribution<double> noise(0, 0.004);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_int_distribution<int> pick(0, 2);
    std::uniform_real_distribution<double> unit(-1, 1);
    const double mean[4][3] = {{812.4, -35.2, 61.0}, {-22.3, 679.9, -81.3}, {-815.9, -42.8, 32.9}, {25.8, -601.9, -12.6}};
    // Kind 10: measurements of one scale, up to the split search's range.
    const double scale = kind == 10 ? std::array<double, 4>{1, 1e97, 1e100, 1e100}[size_t(std::uniform_int_distribution<int>(0, 3)(rng))] : 1;
    double pool[3][3];
    for (auto& p : pool)
        for (double& c : p)
            c = small(rng) * 0.5;
    // Long sides that close: the last is the others' sum reversed.
    double far[4][3] = {{1234567.1, -765432.7, 345678.9}, {-234567.3, 987654.3, -45678.1}, {-700000.2, -222221.5, 11.3}, {0, 0, 0}};
    for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int n = 0; n < sides - 1; ++n)
            sum += far[n][c];
        far[sides - 1][c] = -sum;
    }
    l.x.resize(size_t(sides)), l.y.resize(size_t(sides)), l.z.resize(size_t(sides));
    for (int n = 0; n < sides; ++n) {
        const int k = count(rng);
        for (int i = 0; i < k; ++i) {
            double v[3];
            for (int c = 0; c < 3; ++c) {
                switch (kind) {
                case 0:
                case 9: v[c] = mean[n][c] + noise(rng); break;
                case 10: v[c] = std::clamp(scale * (pick(rng) == 0 ? (mean[n][c] + noise(rng)) / 1000 : unit(rng)), -1e100, 1e100); break;
                case 1: v[c] = small(rng); break;
                case 2: v[c] = 0.1 * small(rng) + (n == sides - 1 ? -0.3 : 0.1); break;
                case 3: v[c] = pool[pick(rng)][c]; break;
                case 4: v[c] = pick(rng) == 0 ? 0.0 : pick(rng) == 0 ? -0.0 : 1e-3 * small(rng); break;
                case 5: v[c] = 1e-160 * small(rng) + (pick(rng) == 0 ? 1e-170 * unit(rng) : 0); break;
                case 6: v[c] = (pick(rng) == 0 ? 1e120 : 1) * (mean[n][c] + noise(rng)); break;
                case 8: v[c] = far[n][c] + 0.1 * small(rng); break;
                case 7: {
                    const int r = std::uniform_int_distribution<int>(0, 30)(rng);
                    v[c] = r == 0   ? std::numeric_limits<double>::quiet_NaN()
                           : r == 1 ? std::numeric_limits<double>::infinity()
                           : r == 2 ? -std::numeric_limits<double>::infinity()
                                    : mean[n][c] + noise(rng);
                }
                }
            }
            // Some measurements repeat an earlier one exactly.
            if (i > 0 && pick(rng) == 0) {
                const size_t j = std::uniform_int_distribution<size_t>(0, size_t(i) - 1)(rng);
                v[0] = l.x[size_t(n)][j], v[1] = l.y[size_t(n)][j], v[2] = l.z[size_t(n)][j];
            }
            l.x[size_t(n)].push_back(v[0]), l.y[size_t(n)].push_back(v[1]), l.z[size_t(n)].push_back(v[2]);
        }
    }
    // Close repeats with one or two measurements out of the split search's
    // range: the rest is split, those are walked.
    // Kind 10: values just past that range, beside which the others may
    // or may not vanish (some on one side only), and squares that overflow.
    if (kind == 9 || kind == 10) {
        const double out9[] = {1e120, -1e200, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
        const double out10[] = {2e100, -1.5e101, 1e116, -3e116, 1.4e154, -1e300};
        const double* out = kind == 9 ? out9 : out10;
        const size_t oneSide = std::uniform_int_distribution<size_t>(0, size_t(sides) - 1)(rng);
        for (int k = std::uniform_int_distribution<int>(1, 3)(rng); k > 0; --k) {
            const size_t n = kind == 10 && pick(rng) != 0 ? oneSide : std::uniform_int_distribution<size_t>(0, size_t(sides) - 1)(rng);
            const size_t i = std::uniform_int_distribution<size_t>(0, l.x[n].size() - 1)(rng);
            (pick(rng) == 0 ? l.x : pick(rng) == 0 ? l.y : l.z)[n][i] = out[std::uniform_int_distribution<int>(0, kind == 9 ? 4 : 5)(rng)];
        }
    }
    l.sides.count = sides;
    for (int n = 0; n < sides; ++n) {
        l.sides.x[size_t(n)] = l.x[size_t(n)].data(), l.sides.y[size_t(n)] = l.y[size_t(n)].data(), l.sides.z[size_t(n)] = l.z[size_t(n)].data();
        l.sides.size[size_t(n)] = l.x[size_t(n)].size();
        l.total *= l.x[size_t(n)].size();
    }
    return l;
}

} // namespace

// The split search and the walk give, over any prefix of the variants, the
// first best and the first worst that every variant computed on its own
// gives: close repeats, exact ties, ties up to rounding, zeros, underflow,
// values out of the split search's range and values that are no number.
TEST(GnssLoops, EverySearchFindsTheFirstBestAndWorstOfEveryVariant)
{
    std::mt19937 rng(80);
    int checked = 0;
    for (int kind = 0; kind < 11; ++kind)
        for (int trial = 0; trial < (kind >= 9 ? 120 : 400); ++trial) {
            // Mostly small loops; a few large enough for the chosen search to split.
            const int most = kind >= 9 ? 16 : trial % 40 == 0 ? 14 : 7;
            const RandomLoop l = randomLoop(rng, kind, most);
            for (const size_t looked : {l.total, std::uniform_int_distribution<size_t>(1, l.total)(rng)}) {
                const ClosureExtremes want = everyVariant(l.sides, looked);
                for (const LoopSearch how : {LoopSearch::Walk, LoopSearch::Split, LoopSearch::Chosen}) {
                    const ClosureExtremes got = loopExtremes(l.sides, looked, how);
                    ASSERT_EQ(got.best, want.best) << "kind " << kind << " trial " << trial << " looked " << looked << " of " << l.total
                                                   << " search " << int(how);
                    ASSERT_EQ(got.worst, want.worst) << "kind " << kind << " trial " << trial << " looked " << looked << " of "
                                                     << l.total << " search " << int(how);
                }
                ++checked;
            }
        }
    EXPECT_EQ(checked, (9 * 400 + 2 * 120) * 2);
}

// The run's budget of variants: a quadrilateral of 40 measurements a side
// is looked at over its first 2^21 variants, with the first best and worst
// of those, and the loop after it over its first variant only; both say so.
TEST(GnssLoops, TheRunsBudgetCutsTheVariantsLookedAtInTheirOrder)
{
    std::mt19937 rng(40);
    std::normal_distribution<double> noise(0, 0.004);
    TGnssResults r;
    r.ListB1.emplace();
    const char* ends[8][2] = {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "A"}, {"E", "F"}, {"F", "G"}, {"G", "H"}, {"H", "E"}};
    const double side[4][3] = {{812.4, -35.2, 61.0}, {-22.3, 679.9, -81.3}, {-815.9, -42.8, 32.9}, {25.8, -601.9, -12.6}};
    int n = 0;
    for (int loop = 0; loop < 2; ++loop)
        for (int k = 0; k < (loop == 0 ? 40 : 3); ++k)
            for (int s = 0; s < 4; ++s)
                r.ListB1->push_back(base(ends[4 * loop + s][0], ends[4 * loop + s][1], side[s][0] + noise(rng), side[s][1] + noise(rng),
                                         side[s][2] + noise(rng), QByteArray::number(++n).constData()));
    SSKhepKBTG(r);
    ASSERT_EQ(r.ListTugiac->size(), 2u);
    const TLoop& big = r.ListTugiac->at(0);
    const TLoop& next = r.ListTugiac->at(1);
    ASSERT_EQ(big.Shvk, "A_B_C_D");
    EXPECT_EQ(big.variantsCut, 2560000u);
    EXPECT_EQ(big.variantsLooked, 2097152u);
    // Measurement k of side s is baseline 4k + s, all in the loop's direction.
    std::vector<double> dx[4], dy[4], dz[4];
    for (size_t b = 0; b < 160; ++b) {
        const TTridocanhB1& t = (*r.ListB1)[b];
        dx[b % 4].push_back(t.DX), dy[b % 4].push_back(t.DY), dz[b % 4].push_back(t.DZ);
    }
    LoopSides sides;
    sides.count = 4;
    for (size_t s = 0; s < 4; ++s)
        sides.x[s] = dx[s].data(), sides.y[s] = dy[s].data(), sides.z[s] = dz[s].data(), sides.size[s] = dx[s].size();
    const ClosureExtremes want = everyVariant(sides, 2097152);
    const auto symbols = [&](size_t v) {
        QStringList k;
        for (int s = 3; s >= 0; --s, v /= 40)
            k.prepend((*r.ListB1)[size_t(4 * (v % 40) + size_t(s))].Kyhieu);
        return k.join('_');
    };
    ASSERT_EQ(big.variantCount(), 2);
    EXPECT_EQ(big.variantSymbols(0), symbols(want.best));
    EXPECT_EQ(big.variantSymbols(1), symbols(want.worst));
    EXPECT_EQ(next.variantsCut, 81u);
    EXPECT_EQ(next.variantsLooked, 1u);
    ASSERT_EQ(next.variantCount(), 1);
    EXPECT_EQ(next.variantSymbols(0), QStringLiteral("161_162_163_164"));
    EXPECT_EQ(r.Notes, QStringList({"Vòng khép A_B_C_D có 2560000 tổ hợp cạnh đo lặp: chỉ giữ tổ hợp có sai số khép nhỏ nhất và lớn nhất "
                                    "trong 2097152 tổ hợp đầu.",
                                    "Vòng khép E_F_G_H có 81 tổ hợp cạnh đo lặp: chỉ giữ tổ hợp có sai số khép nhỏ nhất và lớn nhất "
                                    "trong 1 tổ hợp đầu."}));
}

TEST(GnssLoops, FourPointsAllSixBaselines)
{
    TGnssResults r;
    r.ListB1 = std::vector<TTridocanhB1>{base("A", "B", 1, 0, 0, "1"), base("B", "C", 0, 1, 0, "2"), base("C", "D", -1, 0, 0, "3"),
                                         base("D", "A", 0, -1, 0, "4"), base("A", "C", 1, 1, 0, "5"), base("B", "D", -1, 1, 0, "6")};
    SSKhep(r, 0);
    EXPECT_EQ(r.ListTamgiac->size(), 4u);
    ASSERT_EQ(r.ListTugiac->size(), 1u);
    EXPECT_EQ(r.ListTugiac->front().Shvk, "A_B_C_D");
    EXPECT_TRUE(r.ListTugiac2->empty());
    // Without the diagonals the ring is a quadrilateral of Table 2.
    r.ListB1->resize(4);
    SSKhep(r, 0);
    EXPECT_TRUE(r.ListTamgiac->empty());
    ASSERT_EQ(r.ListTugiac2->size(), 1u);
}

TEST(GnssLoops, OverTheLimitAndSuspects)
{
    TGnssResults r;
    // Two triangles over the limit sharing A-B; the B-A remeasurement closes.
    r.ListB1 = std::vector<TTridocanhB1>{base("A", "B", 100.2, 0, 0, "B01"), base("B", "C", 0, 100, 0, "B02"),
                                         base("C", "A", -100, -100, 0, "B03"), base("B", "D", 0, -100, 0, "B04"),
                                         base("D", "A", -100, 100, 0, "B05"),  base("B", "A", -100, 0, 0, "B06")};
    SSKhepKBTG(r);
    SSKhepTKDLon(r, 0);
    SSKhepTGKDLon(r, 0);
    ASSERT_EQ(r.ListTamgiac2->size(), 2u); // the variants with B01
    EXPECT_EQ(r.ListTamgiac2->at(0).variantCount(), 1);
    Danhgiacanh(r);
    ASSERT_TRUE(r.ListCanhdanhgia);
    const Canhdanhgia& first = r.ListCanhdanhgia->front();
    EXPECT_EQ(first.Kyhieu, "B01");
    EXPECT_EQ(first.Frequency, 2u);
    // A limit reached exactly is not over it: the cadastral limit is 0.05 m
    // below a perimeter of 5000 m, and the closure 0.05 m exactly.
    TGnssResults e;
    e.ListB1 = std::vector<TTridocanhB1>{base("A", "B", 1000, 0, 0.05, "1"), base("B", "C", 0, 1000, 0, "2"),
                                         base("C", "A", -1000, -1000, 0, "3")};
    SSKhepKBTG(e);
    ASSERT_EQ(e.ListTamgiac->front().variantCount(), 1);
    ASSERT_EQ(e.ListTamgiac->front().variants[0].DS, 0.05);
    SSKhepTKDLon(e, 1);
    EXPECT_TRUE(e.ListTamgiac2->empty());
    (*e.ListB1)[0].DZ = 0.0500001;
    SSKhepKBTG(e);
    SSKhepTKDLon(e, 1);
    EXPECT_EQ(e.ListTamgiac2->size(), 1u);
}

TEST(GnssLoops, SuspectOrderSwapsEqualExcesses)
{
    TGnssResults r;
    r.ListB1 = std::vector<TTridocanhB1>{base("P", "Q1", 0, 0, 0, "a"), base("P", "Q2", 0, 0, 0, "b"), base("P", "Q3", 0, 0, 0, "c"),
                                         base("P", "Q4", 0, 0, 0, "d")};
    r.ListTamgiac2.emplace();
    const double excess[] = {5, 3, 5, 7};
    const char* k[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
        TLoop l;
        l.corners = {"P", QStringLiteral("Q%1").arg(i + 1), "R"};
        l.Shvk = QStringLiteral("L%1").arg(i);
        TLoopVariant& v = l.variants.emplace_back();
        v.Ky = {k[i], "x", "y"};
        v.Ks = 1.0;
        v.DS = 1.0 + excess[i] / 100;
        r.ListTamgiac2->push_back(l);
    }
    Danhgiacanh(r);
    ASSERT_EQ(r.ListCanhdanhgia->size(), 4u);
    QStringList order;
    for (const Canhdanhgia& c : *r.ListCanhdanhgia)
        order << c.Kyhieu;
    EXPECT_EQ(order, QStringList({"d", "c", "a", "b"}));
}

// Random networks against networkx's 3-cliques, an independent enumeration
// of 4-cycles and numpy's closures per variant.
TEST(GnssLoops, RandomNetworksAgainstNetworkx)
{
    std::mt19937 rng(7);
    QTemporaryDir dir;
    for (int n : {50, 200, 500}) {
        const int points = n / 3 + 5;
        std::vector<std::array<double, 3>> xyz(static_cast<size_t>(points));
        std::uniform_real_distribution<double> u(-0.05, 0.05);
        std::normal_distribution<double> noise(0, 0.01);
        for (auto& p : xyz)
            BLHtoXYZ((21 + u(rng)) * M_PI / 180, (105.8 + u(rng)) * M_PI / 180, 10 + 100 * u(rng), p[0], p[1], p[2]);
        TGnssResults r;
        r.ListB1.emplace();
        std::uniform_int_distribution<int> pick(0, points - 1);
        QString text;
        while (int(r.ListB1->size()) < n) {
            const int a = pick(rng), b = pick(rng);
            if (a == b)
                continue;
            TTridocanhB1 t;
            t.T1 = QStringLiteral("P%1").arg(a), t.T2 = QStringLiteral("P%1").arg(b);
            t.DX = xyz[size_t(b)][0] - xyz[size_t(a)][0] + noise(rng);
            t.DY = xyz[size_t(b)][1] - xyz[size_t(a)][1] + noise(rng);
            t.DZ = xyz[size_t(b)][2] - xyz[size_t(a)][2] + noise(rng);
            t.DH = (r.ListB1->size() % 17 == 3) ? MissingValue : noise(rng);
            t.Kyhieu = QStringLiteral("B%1").arg(r.ListB1->size() + 1);
            r.ListB1->push_back(t);
            text += QStringLiteral("%1 %2 %3 %4 %5 %6\n").arg(t.T1, t.T2).arg(t.DX, 0, 'g', 17).arg(t.DY, 0, 'g', 17).arg(t.DZ, 0, 'g', 17)
                        .arg(isMissing(t.DH) ? QStringLiteral("nan") : QString::number(t.DH, 'g', 17));
        }
        SSKhep(r, 0);
        const QString basePath = dir.filePath(QStringLiteral("b%1.txt").arg(n)), loopPath = dir.filePath(QStringLiteral("l%1.txt").arg(n));
        QFile bf(basePath), lf(loopPath);
        ASSERT_TRUE(bf.open(QIODevice::WriteOnly));
        bf.write(text.toUtf8());
        bf.close();
        ASSERT_TRUE(lf.open(QIODevice::WriteOnly));
        std::vector<const TLoop*> all;
        for (const TLoop& l : *r.ListTamgiac)
            all.push_back(&l);
        for (const TLoop& l : *r.ListTugiac)
            all.push_back(&l);
        for (const TLoop* l : all)
            lf.write(QStringList(l->corners.begin(), l->corners.end()).join(' ').toUtf8() + "\n");
        lf.close();
        const QStringList out = gnss_test::runTool(QStringLiteral("/usr/bin/python3"),
                                                   {QString(BRELKO_SOURCE_DIR) + "/tests/gnss/report/loops_oracle.py", basePath, loopPath},
                                                   QString());
        QSet<QString> triangles, quads;
        std::vector<std::vector<std::vector<double>>> variants(all.size());
        for (const QString& line : out) {
            if (line.startsWith("T "))
                triangles.insert(line.mid(2));
            else if (line.startsWith("Q "))
                quads.insert(line.mid(2));
            else if (line.startsWith("V ")) {
                const QStringList f = line.split(' ');
                std::vector<double> v;
                for (int i = 2; i < f.size(); ++i)
                    v.push_back(f[i] == "nan" ? NAN : f[i].toDouble());
                variants[size_t(f[1].toInt())].push_back(v);
            }
        }
        ASSERT_FALSE(triangles.isEmpty()) << n;
        EXPECT_EQ(cornerSets(*r.ListTamgiac), triangles) << n;
        EXPECT_EQ(cornerSets(*r.ListTugiac), quads) << n;
        for (size_t i = 0; i < all.size(); ++i) {
            const TLoop& l = *all[i];
            ASSERT_EQ(size_t(l.variantCount()), variants[i].size()) << l.Shvk.toStdString();
            for (int v = 0; v < l.variantCount(); ++v) {
                const auto& ref = variants[i][size_t(v)];
                EXPECT_NEAR(l.variants[size_t(v)].DX, ref[0], 1e-9);
                EXPECT_NEAR(l.variants[size_t(v)].DY, ref[1], 1e-9);
                EXPECT_NEAR(l.variants[size_t(v)].DZ, ref[2], 1e-9);
                EXPECT_NEAR(l.variants[size_t(v)].DS, ref[3], 1e-9);
                EXPECT_NEAR(l.variants[size_t(v)].Ca, ref[4], 1e-9);
                if (std::isnan(ref[5]))
                    EXPECT_TRUE(isMissing(l.variants[size_t(v)].DH));
                else
                    EXPECT_NEAR(l.variants[size_t(v)].DH, ref[5], 1e-9);
            }
        }
    }
}

// 20,000 networks of two triangles and a quadrilateral, every variant over
// its limit: the loops and the check run's records of them hold what their
// variants give (with each side's measurements kept in every loop and the
// lists grown as they were found they took about 4,500 bytes a loop).
TEST(GnssLoops, ManyLoopsHoldLittleMoreThanTheirVariants)
{
    TGnssResults r;
    r.ListB1.emplace();
    constexpr int kNetworks = 20000;
    r.ListB1->reserve(6 * kNetworks);
    for (int k = 0; k < kNetworks; ++k) {
        const QString a = QStringLiteral("A%1").arg(k), b = QStringLiteral("B%1").arg(k), c = QStringLiteral("C%1").arg(k),
                      d = QStringLiteral("D%1").arg(k);
        const auto add = [&](const QString& from, const QString& to, double dx, double dy, double dz, double dh) {
            TTridocanhB1 t;
            t.T1 = from, t.T2 = to, t.DX = dx, t.DY = dy, t.DZ = dz, t.DH = dh;
            t.Kyhieu = QStringLiteral("B%1").arg(r.ListB1->size() + 1);
            r.ListB1->push_back(t);
        };
        add(a, b, 100, 0, 0, 1);
        add(b, c, 0, 100, 0, 2);
        add(c, a, -100, -100, 0.01, -3);
        add(c, d, 5, 5, 5, MissingValue);
        add(d, a, 95, 95, -5, 0.5);
        add(a, b, 100.01, 0, 0, 1);
    }
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    SSKhepKBTG(r);
    for (int standard : {0, 2}) {
        SSKhepTGKT(r, standard);
        SSKhepTKDLon(r, standard);
        SSKhepTGKDLon(r, standard);
    }
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    ASSERT_EQ(r.ListTamgiac->size(), size_t(2 * kNetworks));
    ASSERT_EQ(r.ListTugiac->size(), size_t(kNetworks));
    const size_t loops = r.ListTamgiac->size() + r.ListTugiac->size();
    EXPECT_EQ(r.ListTamgiac2->size() + r.ListTugiac3->size(), size_t(5 * kNetworks)); // 2 + 1 + 2 variants a network
    EXPECT_LT(peak / double(loops), 1800.0) << peak / 1048576 << " MB";
}

// The quadrilateral check reads the baseline list where it is: over a list
// of 200,000 repeats of one network its peak is a small part of the list.
TEST(GnssLoops, TheQuadrilateralCheckHoldsNoCopyOfTheBaselines)
{
    TGnssResults r;
    r.ListB1.emplace();
    constexpr size_t kBaselines = 200000;
    r.ListB1->reserve(kBaselines);
    const QString names[] = {"A", "B", "C", "D"}, symbol = "B1";
    for (size_t i = 0; i < kBaselines; ++i) {
        TTridocanhB1 t;
        t.T1 = names[i % 4], t.T2 = names[(i + 1) % 4], t.Kyhieu = symbol;
        t.DX = 100, t.DY = double(i % 7), t.DZ = 1;
        r.ListB1->push_back(t);
    }
    r.ListTugiac.emplace();
    TLoop& loop = r.ListTugiac->emplace_back();
    loop.corners = {"A", "B", "C", "D"};
    loop.Shvk = "A_B_C_D";
    loop.variants.emplace_back().DS = 0.01;
    const double listBytes = double(kBaselines * sizeof(TTridocanhB1));
    const double peak = test_support::peakBytesOf([&] { SSKhepTGKT(r, 0); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    ASSERT_EQ(r.ListTugiac2->size(), 1u); // neither diagonal is measured
    EXPECT_LT(peak, listBytes / 4) << peak / 1048576 << " MB beside a list of " << listBytes / 1048576 << " MB";
}

// The search over baselines held as it reads them (end points as places in
// a table of names): over 200,000 repeats of a network of two triangles and
// a quadrilateral, measured in a few sessions, it holds little beside them
// (with its lists grown as it went and the largest component of every
// measurement kept it held about 78 bytes a baseline, now about 45).
TEST(GnssLoops, TheSearchHoldsLittleBesideTheBaselinesItReads)
{
    constexpr size_t kBaselines = 200000;
    struct Line {
        uint32_t from, to;
        double dx, dy, dz, dh;
    };
    const Line network[] = {{0, 1, 100, 0, 0, 1}, {1, 2, 0, 100, 0, 2}, {2, 0, -100, -100, 0.01, -3}, {2, 3, 5, 5, 5, MissingValue}, {3, 0, 95, 95, -5, 0.5}};
    LoopBaselines b;
    b.names = {"A", "B", "C", "D"};
    b.list.reserve(kBaselines);
    for (size_t i = 0; i < kBaselines; ++i) {
        const Line& l = network[i % 5];
        LoopBaselines::Baseline& t = b.list.emplace_back();
        t.T1 = l.from, t.T2 = l.to;
        t.DX = l.dx + 0.001 * double(i / 5 % 7), t.DY = l.dy, t.DZ = l.dz, t.DH = l.dh;
    }
    b.symbol = [](size_t i) { return QStringLiteral("B%1").arg(i + 1); };
    TGnssResults r;
    const double peak = test_support::peakBytesOf([&] {
        SSKhepKBTG(r, b);
        for (int standard : {0, 2}) {
            SSKhepTGKT(r, standard, b);
            SSKhepTKDLon(r, standard);
            SSKhepTGKDLon(r, standard);
        }
    });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    ASSERT_EQ(r.ListTamgiac->size(), 2u);
    ASSERT_EQ(r.ListTugiac->size(), 1u);
    EXPECT_FALSE(r.ListB1.has_value()); // the records are not made
    EXPECT_LT(peak / double(kBaselines), 60.0) << peak / 1048576 << " MB";
}

// The search reads the same loops from the records as from the baselines
// given apart: names spelt otherwise or with blanks around them are one
// point, shown as first met; a baseline from a point to itself closes none.
TEST(GnssLoops, TheRecordsAndTheBaselinesGivenApartFindOneSetOfLoops)
{
    TGnssResults fromRecords;
    fromRecords.ListB1.emplace();
    const auto add = [&](const QString& from, const QString& to, double dx, double dy, double dz, double dh) {
        TTridocanhB1 t;
        t.T1 = from, t.T2 = to, t.DX = dx, t.DY = dy, t.DZ = dz, t.DH = dh;
        t.Kyhieu = QStringLiteral("K%1").arg(fromRecords.ListB1->size() + 1);
        fromRecords.ListB1->push_back(t);
    };
    add("gps1 ", "B", 100, 0, 0, 1);
    add("B", "B", 1, 1, 1, 1);
    add("b", "C", 0, 100, 0, 2);
    add("C", "GPS1", -100, -100, 0.01, -3);
    add("C", "D", 5, 5, 5, MissingValue);
    add("D", " gps1", 95, 95, -5, 0.5);
    add("B", "gps1", -100.01, 0, 0, -1);
    TGnssResults apart;
    const LoopBaselines b = LoopBaselines::of(*fromRecords.ListB1);
    EXPECT_EQ(b.names.size(), 8u); // each text once
    SSKhep(fromRecords, 0);
    SSKhepKBTG(apart, b);
    SSKhepTGKT(apart, 0, b);
    for (const auto& [records, given] : {std::pair(&fromRecords.ListTamgiac, &apart.ListTamgiac), std::pair(&fromRecords.ListTugiac, &apart.ListTugiac)}) {
        ASSERT_TRUE(records->has_value() && given->has_value());
        ASSERT_EQ((*records)->size(), (*given)->size());
        for (size_t k = 0; k < (*records)->size(); ++k) {
            const TLoop &x = (**records)[k], &y = (**given)[k];
            EXPECT_EQ(x.corners, y.corners);
            EXPECT_EQ(x.Shvk, y.Shvk);
            ASSERT_EQ(x.variantCount(), y.variantCount());
            for (int v = 0; v < x.variantCount(); ++v) {
                EXPECT_EQ(x.variantSymbols(v), y.variantSymbols(v));
                EXPECT_EQ(x.variants[size_t(v)].DS, y.variants[size_t(v)].DS);
                EXPECT_EQ(x.variants[size_t(v)].DH, y.variants[size_t(v)].DH);
                EXPECT_EQ(x.variants[size_t(v)].Ks, y.variants[size_t(v)].Ks);
            }
        }
    }
    ASSERT_EQ(fromRecords.ListTamgiac->size(), 2u);
    EXPECT_EQ(fromRecords.ListTamgiac->front().Shvk, "gps1_B_C");
    EXPECT_EQ(fromRecords.ListTamgiac->front().variantCount(), 2); // the side gps1-B measured twice
    EXPECT_EQ(*fromRecords.ListTugiac2, *apart.ListTugiac2);
}

// A ring of four sides each measured k times has k^4 variants; every one is
// judged in the check run and counts in the suspect baselines, against a
// count made here variant by variant, whatever the loop keeps of them; the
// check report prints a loop's first 64 failing variants and says so.
TEST(GnssLoops, TheCheckCountsEveryVariantOfARing)
{
    struct Case {
        int k;          // measurements a side
        int badAB;      // measurements of A-B 0.1 m off
    };
    // (40 measurements a side, none off: 2,560,000 variants, every one within its limit)
    for (const Case c : {Case{3, 1}, Case{4, 2}, Case{40, 0}}) {
        SCOPED_TRACE(c.k);
        TGnssResults r;
        r.ListB1.emplace();
        // A-B, B-C, C-D, D-A of about 500 m; the last C-D 0.02 m off along A-B.
        const double side[4][3] = {{500, 0, 0}, {0, 500, 0}, {-500, 0, 0}, {0, -500, 0}};
        const char* ends[4][2] = {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "A"}};
        const char* names[4] = {"AB", "BC", "CD", "DA"};
        for (int s = 0; s < 4; ++s)
            for (int m = 1; m <= c.k; ++m) {
                double dx = side[s][0];
                if (s == 0 && m <= c.badAB)
                    dx += 0.1;
                if (s == 2 && m == c.k)
                    dx += 0.02; // shortens C-D: the closure grows with the A-B error
                r.ListB1->push_back(base(ends[s][0], ends[s][1], dx, side[s][1], side[s][2],
                                         (QByteArray(names[s]) + QByteArray::number(m)).constData()));
            }
        // The count made here: standard 2 allows [S] / 50000.
        size_t failing = 0;
        double worst = 0;
        std::array<int, 4> at{};
        for (at[0] = 0; at[0] < c.k; ++at[0])
            for (at[1] = 0; at[1] < c.k; ++at[1])
                for (at[2] = 0; at[2] < c.k; ++at[2])
                    for (at[3] = 0; at[3] < c.k; ++at[3]) {
                        double x = 0, y = 0, z = 0, length = 0;
                        for (int s = 0; s < 4; ++s) {
                            const TTridocanhB1& b = (*r.ListB1)[size_t(s * c.k + at[size_t(s)])];
                            x += b.DX, y += b.DY, z += b.DZ;
                            length += std::sqrt(b.DX * b.DX + b.DY * b.DY + b.DZ * b.DZ);
                        }
                        const double ds = std::sqrt(x * x + y * y + z * z), ks = length / 50000;
                        if (ds > ks) {
                            ++failing;
                            worst = std::max(worst, (ds - ks) * 100 / ks);
                        }
                    }
        ASSERT_EQ(failing > 0, c.badAB > 0);
        SSKhepKBTG(r);
        SSKhepTKDLon(r, 2);
        SSKhepTGKDLon(r, 2);
        ASSERT_EQ(r.ListTugiac->size(), 1u);
        const TLoop& ring = r.ListTugiac->front();
        EXPECT_EQ(ring.variantsAll, size_t(std::pow(c.k, 4)));
        EXPECT_EQ(ring.variantsChecked, ring.variantsAll); // counted work: every variant judged once
        EXPECT_EQ(ring.variantsFailing, failing);
        EXPECT_EQ(r.ListTugiac3->size(), std::min<size_t>(failing, kMaxPrintedVariants));
        Danhgiacanh(r);
        if (failing == 0) {
            EXPECT_FALSE(r.ListCanhdanhgia);
            continue;
        }
        ASSERT_TRUE(r.ListCanhdanhgia);
        ASSERT_EQ(r.ListCanhdanhgia->size(), 4u);
        for (const Canhdanhgia& s : *r.ListCanhdanhgia) {
            EXPECT_EQ(s.Frequency, failing) << s.Kyhieu.toStdString(); // every failing variant takes one baseline of each side
            EXPECT_NEAR(s.SSMax, worst, 1e-9);
        }
        // The largest excess: the first bad A-B with the bad C-D, the first of the rest.
        EXPECT_EQ(r.ListCanhdanhgia->front().KyKHMax, QStringLiteral("AB1_BC1_CD%1_DA1").arg(c.k));
        TGnssOptions o;
        o.Tieuchuan = 2;
        const QString report = CheckReport(o, r).lines().join('\n');
        EXPECT_TRUE(report.contains(platform::report::rtfEscape(QStringLiteral("Tổng số tứ giác không đạt : %1").arg(failing))));
        const QString cut = platform::report::rtfEscape(QStringLiteral("Vòng khép A_B_C_D: %1 tổ hợp cạnh đo lặp không đạt, bảng in 64 tổ hợp đầu")
                                                            .arg(failing));
        EXPECT_EQ(report.contains(cut), failing > kMaxPrintedVariants);
    }
}
