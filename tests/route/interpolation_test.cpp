// The interpolation run: section heights from the terrain model (against an
// independent shapely computation), the 3D lines, the thinning and repeated
// points, the written files read back, and the backups of rewritten tables.
#include "route/setup/interpolation_run.h"
#include "route/setup/interpolation_unit.h"
#include "route/setup/route_stakes.h"
#include "route/setup/route_unit.h"
#include "route/setup/section_heights.h"
#include "route/setup/section_stakes.h"

#include "profile/editor/profile_document.h"
#include "profile/editor/profile_files.h"

#include "terrain/dtm.h"
#include "terrain/surface_limits.h"

#include "platform/core/encoding.h"
#include "platform/core/shell_ops.h"

#include "tests/support/counted_heap.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStringEncoder>
#include <QTextStream>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>

using namespace route_setup;
using namespace std::chrono_literals;

namespace {

const QString kOracle = QString(BRELKO_SOURCE_DIR) + "/tests/route/section_oracle.py";

Tline line(double x1, double y1, double x2, double y2) { return {x1, y1, x2, y2, PlaneDistance(x1, y1, x2, y2)}; }

// A straight route from (n0, e0) 300 m north-east.
AlineList straightRoute(double n0, double e0, double length = 300)
{
    TAline a;
    const double c = std::cos(0.6), s = std::sin(0.6);
    a.l() = line(n0, e0, n0 + length * c, e0 + length * s);
    a.Cl = 1;
    a.Le = length;
    a.Lt = 0;
    a.Xd() = n0 + length * c, a.Yd() = e0 + length * s;
    return {a};
}

// A rolling terrain of random points over the route's strip (model axes:
// x east, y north).
void terrainAround(terrain::TDTM& m, double n0, double e0, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-120, 420);
    terrain::SurfaceSettings ss;
    ss.MaxTriangleEdge = 1000;
    for (int k = 0; k < count; ++k) {
        const double de = u(rng), dn = u(rng);
        m.AddPoint(e0 + de, n0 + dn, 10 + 3 * std::sin(de / 37.0) + 2 * std::cos(dn / 23.0));
    }
    m.Mesh(ss);
}

QString num(double v) { return QString::number(v, 'f', 9); }

// The crossings of the oracle per section: offset, height.
std::vector<std::vector<std::pair<double, double>>> oracle(const terrain::TDTM& m, const StakeList& stakes, const QString& dir)
{
    QFile f(dir + QStringLiteral("/tin.txt"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QTextStream t(&f);
    for (size_t v = 1; v < m.Vertex.size(); ++v)
        t << "V " << num(m.Vertex[v].x) << ' ' << num(m.Vertex[v].y) << ' ' << num(m.Vertex[v].z) << '\n';
    for (size_t k = 1; k < m.Triangle.size(); ++k)
        t << "T " << m.Triangle[k].vv0 << ' ' << m.Triangle[k].vv1 << ' ' << m.Triangle[k].vv2 << '\n';
    for (const TTD& st : stakes) {
        t << "S " << num(st.y) << ' ' << num(st.x) << ' ' << num(st.Yct()) << ' ' << num(st.Xct()) << '\n';
        t << "S " << num(st.y) << ' ' << num(st.x) << ' ' << num(st.Ycp()) << ' ' << num(st.Xcp()) << '\n';
    }
    f.close();
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), {kOracle, f.fileName()}, {}, 120s);
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const QString& l : QString::fromLatin1(r.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList p = l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::vector<std::pair<double, double>> sec;
        for (qsizetype k = 1; k + 1 < p.size(); k += 2)
            sec.emplace_back(p[k].toDouble(), p[k + 1].toDouble());
        out.push_back(sec);
    }
    return out;
}

const QString kWalk = QString(BRELKO_SOURCE_DIR) + "/tests/route/section_walk.py";

// One side of a section as scipy's walk finds it: whether its end lies in
// the triangulation, and its points (offset, height).
struct WalkedSide {
    bool inside = false;
    std::vector<std::pair<double, double>> points;
};

std::vector<WalkedSide> walk(const std::vector<terrain::dVertex>& points, const StakeList& stakes, const QString& dir)
{
    QFile f(dir + QStringLiteral("/walk.txt"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QTextStream t(&f);
    for (const terrain::dVertex& v : points)
        t << "V " << num(v.x) << ' ' << num(v.y) << ' ' << num(v.z) << '\n';
    for (const TTD& st : stakes) {
        t << "S " << num(st.y) << ' ' << num(st.x) << ' ' << num(st.Yct()) << ' ' << num(st.Xct()) << '\n';
        t << "S " << num(st.y) << ' ' << num(st.x) << ' ' << num(st.Ycp()) << ' ' << num(st.Xcp()) << '\n';
    }
    f.close();
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), {kWalk, f.fileName()}, {}, 120s);
    std::vector<WalkedSide> out;
    for (const QString& l : QString::fromLatin1(r.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList p = l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        WalkedSide w;
        w.inside = p.value(1) == QLatin1String("in");
        for (qsizetype k = 2; k + 1 < p.size(); k += 2)
            w.points.emplace_back(p[k].toDouble(), p[k + 1].toDouble());
        out.push_back(w);
    }
    return out;
}

StakeGeometry geometry()
{
    StakeGeometry g;
    g.d = 20, g.wL = 50, g.wR = 50;
    return g;
}

TTD stakeOnEastLine()
{
    // centre (0, 0), left end 50 m north... the section runs east here
    TTD st;
    st.x = 0, st.y = 0;
    st.setXct(0), st.setYct(50);
    st.setXcp(0), st.setYcp(-50);
    return st;
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Straights of 50 m and half turns of radius 10 m about a centre to the
// east, one after the other, from the origin northwards.
AlineList windingRoute(int elements)
{
    AlineList r;
    double x = 0, y = 0, L = 0;
    for (int k = 0; k < elements; ++k) {
        TAline a;
        if (k % 2 == 0) {
            a.Cl = 1;
            a.l() = line(x, y, x + 30, y + 40);
            a.Le = 50;
            x += 30, y += 40;
        } else {
            a.CAc = 1;
            a.AC() = TArc{x, y, x + 10, y + 10, x, y + 20, 10, kPi * 10, x, y + 10};
            a.Le = kPi * 10;
            y += 20;
        }
        a.Xd() = x, a.Yd() = y, a.Lt = L;
        L += a.Le;
        r.push_back(a);
    }
    return r;
}

} // namespace

TEST(InterpolationSections, CrossingsHalfAMetreFromEitherEndAreLeft)
{
    double X, Y;
    // section (0,0)-(50,0); an edge across it at 0.3 / 0.6 from the start and the end
    for (const auto& [at, taken] : std::vector<std::pair<double, bool>>{{0.3, false}, {0.6, true}, {49.7, false}, {49.4, true}}) {
        EXPECT_EQ(Giaocat(0, 0, 50, 0, at, -1, at, 1, &X, &Y), taken) << at;
        EXPECT_TRUE(Giaocat2(0, 0, 50, 0, at, -1, at, 1, &X, &Y));
    }
    EXPECT_FALSE(Giaocat(0, 0, 50, 0, 0, 1, 50, 1, &X, &Y));   // parallel
    // near VN2000 northings the crossing keeps its millimetres
    ASSERT_TRUE(Giaocat(2300000.25, 500000.5, 2300050.25, 500000.5, 2300010.123456, 499990, 2300010.123456, 500010, &X, &Y));
    EXPECT_NEAR(X, 2300010.123456, 1e-7);
    EXPECT_NEAR(Y, 500000.5, 1e-7);
}

TEST(InterpolationSections, HeightsEqualShapelysCrossingsOfTheTriangleEdges)
{
    QTemporaryDir dir;
    for (const auto& [n0, e0] : std::vector<std::pair<double, double>>{{1000, 2000}, {2300000, 560000}}) {
        terrain::TDTM m;
        terrainAround(m, n0, e0, 900, 7);
        ASSERT_TRUE(m.hasTriangles());
        StakeList stakes = TinhtoadochitietDTM(straightRoute(n0, e0), geometry());
        ASSERT_GT(stakes.size(), 10u);
        SectionHeightOptions o;
        ASSERT_EQ(SampleStakes(stakes, m, {}, {}, {}, o), int(stakes.size()));
        const auto want = oracle(m, stakes, dir.path());
        ASSERT_EQ(want.size(), 2 * stakes.size()) << "python3-shapely is needed";
        size_t points = 0;
        for (size_t i = 0; i < stakes.size(); ++i) {
            for (int side = 0; side < 2; ++side) {
                const TTD& st = stakes[i];
                const auto& s = side == 0 ? st.sec().st : st.sec().sp;
                const auto& h = side == 0 ? st.sec().ht : st.sec().hp;
                std::vector<std::pair<double, double>> got;
                for (size_t k = 0; k < s.size(); ++k)
                    if (std::abs(s[k] - 50) > 1e-6)   // the end point through its triangle: the oracle has none
                        got.emplace_back(s[k], h[k]);
                const auto& w = want[2 * i + size_t(side)];
                ASSERT_EQ(got.size(), w.size()) << "stake " << i << " side " << side;
                for (size_t k = 0; k < got.size(); ++k) {
                    EXPECT_NEAR(got[k].first, w[k].first, 1e-6);
                    EXPECT_NEAR(got[k].second, w[k].second, 1e-6);
                }
                points += got.size();
            }
            double z = 0;
            const int t = m.FindTriangle(stakes[i].y, stakes[i].x);
            ASSERT_GT(t, 0);
            const auto& tr = m.Triangle[size_t(t)];
            const auto &a = m.Vertex[size_t(tr.vv0)], &b = m.Vertex[size_t(tr.vv1)], &c = m.Vertex[size_t(tr.vv2)];
            ASSERT_TRUE(terrain::TDTM::Diemtrongtamgiac(stakes[i].y, stakes[i].x, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, z));
            EXPECT_NEAR(stakes[i].h, z, 1e-6);
        }
        EXPECT_GT(points, stakes.size() * 10);
    }
}

// Sections 30 m a side over a model that covers most of them: each side
// holds every crossing of scipy's own triangulation of the points and ends
// at the width asked on the model's height there; where the model ends
// first the side ends at its last crossing and is counted short.
TEST(InterpolationSections, SectionsReachTheWidthAskedWhereTheModelCoversIt)
{
    QTemporaryDir dir;
    for (const auto& [n0, e0] : std::vector<std::pair<double, double>>{{1000, 2000}, {2300000, 560000}}) {
        SCOPED_TRACE(n0);
        terrain::TDTM m;
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> north(-40, 250), east(-40, 200);
        std::vector<terrain::dVertex> points;
        for (int k = 0; k < 400; ++k) {
            const double dn = north(rng), de = east(rng);
            points.push_back({e0 + de, n0 + dn, 10 + 3 * std::sin(de / 37.0) + 2 * std::cos(dn / 23.0)});
            m.AddPoint(points.back().x, points.back().y, points.back().z);
        }
        terrain::SurfaceSettings ss;
        ss.MaxTriangleEdge = 1000;
        m.Mesh(ss);
        ASSERT_TRUE(m.hasTriangles());
        StakeGeometry g = geometry();
        g.wL = g.wR = 30;
        StakeList stakes = TinhtoadochitietDTM(straightRoute(n0, e0), g);
        SectionHeightOptions o;
        o.wL = o.wR = 30;
        int shortSides = -1;
        ASSERT_GT(SampleStakes(stakes, m, {}, {}, {}, o, &shortSides), 5);
        const std::vector<WalkedSide> want = walk(points, stakes, dir.path());
        ASSERT_EQ(want.size(), 2 * stakes.size()) << "python3-scipy is needed";
        int outside = 0, reached = 0;
        for (size_t i = 0; i < stakes.size(); ++i) {
            const TTD& st = stakes[i];
            if (!st.CheckTD)
                continue;
            for (int side = 0; side < 2; ++side) {
                SCOPED_TRACE(testing::Message() << "stake " << i << " side " << side);
                const auto& s = side == 0 ? st.sec().st : st.sec().sp;
                const auto& h = side == 0 ? st.sec().ht : st.sec().hp;
                const WalkedSide& w = want[2 * i + size_t(side)];
                ASSERT_EQ(s.size(), w.points.size());
                for (size_t k = 0; k < s.size(); ++k) {
                    EXPECT_NEAR(s[k], w.points[k].first, 1e-6);
                    EXPECT_NEAR(h[k], w.points[k].second, 1e-6);
                }
                if (w.inside) {
                    ASSERT_FALSE(s.empty());
                    EXPECT_NEAR(s.back(), 30, 1e-6);
                    ++reached;
                } else {
                    ++outside;
                }
            }
        }
        EXPECT_EQ(shortSides, outside);
        EXPECT_GT(outside, 0);
        EXPECT_GT(reached, 2 * outside);
    }
}

TEST(InterpolationSections, ThreeDLinesAndTheModelBeyondThem)
{
    terrain::TDTM m;
    terrainAround(m, 0, 0, 400, 3);
    StakeList base = TinhtoadochitietDTM(straightRoute(0, 0), geometry());
    StakeList tinOnly = base;
    SampleStakes(tinOnly, m, {}, {}, {}, {});
    TTD& st0 = tinOnly[3];
    ASSERT_GT(st0.sec().st.size(), 3u);
    // two 3D lines across the left section at offsets 3 and 12
    BreaklineList3D lines;
    const TTD& st = base[3];
    const double dx = (st.Xct() - st.x) / 50, dy = (st.Yct() - st.y) / 50;
    for (const auto& [off, z] : std::vector<std::pair<double, double>>{{12, 7.5}, {3, 9.0}}) {
        const double px = st.x + dx * off, py = st.y + dy * off;
        TPlineBV l;
        l.La = QStringLiteral("MEP");
        l.x = {px - dy * 5, px + dy * 5};   // across: perpendicular in plan
        l.y = {py + dx * 5, py - dx * 5};
        l.h = {z, z};
        lines.push_back(l);
    }
    SectionHeightOptions o;
    o.CheckBoxLayTN = true;
    StakeList merged = base;
    SampleStakes(merged, m, lines, {}, {}, o);
    std::vector<double> want{3, 12};
    for (double s : st0.sec().st)
        if (s > 12)
            want.push_back(s);
    ASSERT_EQ(merged[3].sec().st.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(merged[3].sec().st[k], want[k], 1e-6);
    EXPECT_EQ(merged[3].sec().ct[0], QStringLiteral("MEP"));
    EXPECT_NEAR(merged[3].sec().ht[0], 9.0, 1e-9);
    EXPECT_EQ(merged[3].sec().sp, tinOnly[3].sec().sp);   // no 3D line on the right: the model's points

    // only the 3D lines; a stake outside the model gets nothing
    o.CheckBoxLayTN = false, o.CheckBox3D = true;
    StakeList only3d = base;
    SampleStakes(only3d, m, lines, {}, {}, o);
    EXPECT_EQ(only3d[3].sec().st.size(), 2u);
    EXPECT_TRUE(only3d[3].sec().sp.empty());
    terrain::TDTM empty;
    StakeList none = base;
    EXPECT_EQ(SampleStakes(none, empty, lines, {}, {}, o), 0);
    EXPECT_TRUE(none[3].sec().st.empty());
    EXPECT_FALSE(none[3].CheckTD);
}

TEST(InterpolationSections, TheBoundaryCutsTheSectionsAtItsNearestCrossing)
{
    TTD st = stakeOnEastLine();
    // boundary square ±20 east, ±100 north (x east, y north)
    terrain::TPlines sq;
    sq.x = {-20, 20, 20, -20};
    sq.y = {-100, -100, 100, 100};
    terrain::TPlines hole;
    hole.x = {30, 40, 40, 30};
    hole.y = {-5, -5, 5, 5};
    double lx, ly, rx, ry;
    CutSectionAtLimits(st, {sq}, {hole}, &lx, &ly, &rx, &ry);
    EXPECT_NEAR(ly, 20, 1e-9);
    EXPECT_NEAR(ry, -20, 1e-9);
    // no boundary: the hole's nearest crossing on the left, the right untouched
    CutSectionAtLimits(st, {}, {hole}, &lx, &ly, &rx, &ry);
    EXPECT_NEAR(ly, 30, 1e-9);
    EXPECT_NEAR(ry, -50, 1e-9);
}

TEST(InterpolationFiles, RepeatedPointsAndIndividualDistances)
{
    for (const auto& [gap, left] : std::vector<std::pair<double, size_t>>{{0.03, 1}, {0.06, 2}}) {
        TTD st;
        st.sec().st = {10, 10 + gap};
        st.sec().ht = {10.0004, 10.0001};
        st.sec().xt = {1, 2}, st.sec().yt = {1, 2};
        st.sec().ct = QStringList{QString(), QString()};
        LoaiBotdiemTN(st);
        EXPECT_EQ(st.sec().st.size(), left);
        EXPECT_EQ(st.sec().xt.size(), left);
        EXPECT_EQ(st.sec().ct.size(), qsizetype(left));
    }
    TTD st;
    st.sec().st = {2, 5, 9};
    st.sec().sp = {};
    ChuyenDonthanhLe(st);
    EXPECT_EQ(st.sec().dst, (std::vector<double>{2, 3, 4}));
    EXPECT_TRUE(st.sec().dsp.empty());
}

TEST(InterpolationFiles, ThinningKeepsTheOuterPointRisesAndFallsOfTheThreshold)
{
    const QString e;
    // one point: its own distance
    EXPECT_EQ(ThinSide({7}, {11}, {e}, 10, 5, 0.3, 2), QStringList{QStringLiteral("7.00\t11.00\t")});
    // a rise of exactly Th kept, then plan distances; the outermost always
    EXPECT_EQ(ThinSide({1, 1, 1, 1, 1}, {10.3, 10.3, 10.3, 10.3, 10.3}, {e, e, e, e, e}, 10, 5, 0.3, 1),
              (QStringList{QStringLiteral("1.0\t10.3\t"), QStringLiteral("4.0\t10.3\t")}));
    // a fall of 2 m keeps its point too
    EXPECT_EQ(ThinSide({1, 1, 1}, {10, 8, 8}, {e, e, e}, 10, 5, 0.3, 1),
              (QStringList{QStringLiteral("2.0\t8.0\t"), QStringLiteral("1.0\t8.0\t")}));
    // next to the outermost point the plan threshold grows by one metre
    EXPECT_EQ(ThinSide({5.5, 1}, {10, 10}, {e, e}, 10, 5, 0.3, 1), QStringList{QStringLiteral("6.5\t10.0\t")});
    EXPECT_EQ(ThinSide({6, 1}, {10, 10}, {e, e}, 10, 5, 0.3, 1),
              (QStringList{QStringLiteral("6.0\t10.0\t"), QStringLiteral("1.0\t10.0\t")}));
}

TEST(InterpolationFiles, NumbersAndTheChainageList)
{
    EXPECT_EQ(FixedText(125.2, 0), QStringLiteral("125"));
    EXPECT_EQ(FixedText(0.5, 2), QStringLiteral("0.50"));
    EXPECT_EQ(FixedText(-0.0001, 3), QStringLiteral("0.000"));
    EXPECT_EQ(FixedText(-1.26, 1), QStringLiteral("-1.3"));
    EXPECT_EQ(GeneralText(1200), QStringLiteral("1200"));
    EXPECT_EQ(GeneralText(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(ParseSta({QStringLiteral("1234.5"), QStringLiteral("1234.5 10"), QString(), QStringLiteral("  "),
                        QStringLiteral("abc"), QStringLiteral("20\r")}),
              (std::vector<double>{1234.5, 20}));
}

// A curved stake's row goes to the profile page whole: the angle in three
// fields, the radius, the transition and the apex name in theirs; a table
// of the older layout (the angle as one field) reads the same; and a fault
// in the profile table is shown on the profile table, not on the height
// table read after it.
TEST(InterpolationFiles, CurveRowsReadBackWholeInTheProfilePage)
{
    QTemporaryDir dir;
    StakeList stakes(3);
    const double lts[] = {600, 638.068, 700};
    const QString names[] = {QStringLiteral("C1"), QStringLiteral("P1"), QStringLiteral("C2")};
    for (int k = 0; k < 3; ++k) {
        stakes[size_t(k)].setTen(names[k]);
        stakes[size_t(k)].Lt = lts[k];
        stakes[size_t(k)].h = 10 + k;
        stakes[size_t(k)].CheckTD = true;
        stakes[size_t(k)].sec().st = {5, 10};
        stakes[size_t(k)].sec().ht = {10.5, 11};
        stakes[size_t(k)].sec().ct = {QString(), QString()};
        stakes[size_t(k)].sec().sp = {5};
        stakes[size_t(k)].sec().hp = {9.5};
        stakes[size_t(k)].sec().cp = {QString()};
    }
    CurveTable curves(1);
    TYTC& c = curves[0];
    c.lp = 638.068;
    c.gA = (154 + 59 / 60.0 + 59.98 / 3600) * M_PI / 180;
    c.r = 500;
    c.l = 100;
    c.Hr = QStringLiteral("P");
    c.Di = QStringLiteral("D1");
    RouteSettings s;
    const InterpolationOutput o = BuildInterpolationOutput(stakes, curves, s);
    ASSERT_GE(o.dpf.size(), 6);
    EXPECT_EQ(o.dpf[4], QStringLiteral("1"));
    EXPECT_EQ(o.dpf[5], QStringLiteral("P\t638.068\t154\t59\t59.98\t500.000\t100.000\tD1"));

    const QString written = dir.filePath(QStringLiteral("Tuyen"));
    QStringList paths, errors;
    WriteInterpolationFiles(o, written, false, false, &paths, &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // the same table as older runs wrote it
    QStringList older = o.dpf;
    older[5] = QStringLiteral("P\t638.068\t154 59 59.98\t500.000\t100.000\tD1");
    const QString olderBase = dir.filePath(QStringLiteral("Cu"));
    ASSERT_TRUE(WriteLines(older, olderBase + QStringLiteral(".dpf"), nullptr));
    ASSERT_TRUE(WriteLines(o.dcf, olderBase + QStringLiteral(".dcf"), nullptr));
    for (const QString& base : {written, olderBase}) {
        SCOPED_TRACE(base.toStdString());
        profile::ProfileDocument d;
        profile::ReadFaults faults;
        ASSERT_TRUE(profile::LoadFilePDF(d, base + QStringLiteral(".dpf"), &faults));
        ASSERT_TRUE(profile::LoadFileDCF(d, base + QStringLiteral(".dcf"), &faults));
        EXPECT_TRUE(faults.empty()) << faults.messages.join(QLatin1Char('\n')).toStdString();
        const platform::GridModel& g = d.GridTracdoc;
        EXPECT_EQ(g.cell(profile::kColTen, 2), QStringLiteral("P1"));
        EXPECT_EQ(g.cell(profile::kColBK, 2), QStringLiteral("500.000"));
        EXPECT_EQ(g.cell(profile::kColLN, 2), QStringLiteral("100.000"));
        EXPECT_EQ(g.cell(profile::kColDi, 2), QStringLiteral("D1"));
        ASSERT_GT(d.ListTDTN.size(), 2u);
        EXPECT_NEAR(d.ListTDTN[2].Gocc(), 2 * M_PI - c.gA, 1e-7);
        EXPECT_NEAR(d.ListTDTN[2].BK(), 500, 1e-9);
        EXPECT_NEAR(d.ListTDTN[2].LN(), 100, 1e-9);
    }

    // minutes of 61 in the profile table: the fault names that table
    QStringList bad = o.dpf;
    bad[5] = QStringLiteral("P\t638.068\t154\t61\t59.98\t500.000\t100.000\tD1");
    const QString badBase = dir.filePath(QStringLiteral("Sai"));
    ASSERT_TRUE(WriteLines(bad, badBase + QStringLiteral(".dpf"), nullptr));
    ASSERT_TRUE(WriteLines(o.dcf, badBase + QStringLiteral(".dcf"), nullptr));
    profile::ProfileDocument d;
    profile::ReadFaults faults;
    ASSERT_TRUE(profile::LoadFilePDF(d, badBase + QStringLiteral(".dpf"), &faults));
    ASSERT_TRUE(profile::LoadFileDCF(d, badBase + QStringLiteral(".dcf"), &faults));
    ASSERT_EQ(faults.messages.size(), 1);
    EXPECT_EQ(faults.fileName, badBase + QStringLiteral(".dpf"));
    EXPECT_EQ(faults.lastLine, 6);
    EXPECT_NE(faults.IdEr, 72);
}

TEST(InterpolationFiles, BackupsKeepTheTwoOldestAndTheLastReplaced)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("Tuyen.dpf"));
    QString why;
    for (int v = 1; v <= 5; ++v) {
        ASSERT_TRUE(BackUpOlder(f, &why)) << why.toStdString();
        ASSERT_TRUE(WriteLines({QString::number(v)}, f, &why));
        if (v == 4) {
            EXPECT_EQ(readLines(f + QStringLiteral(".bak")), QStringList{QStringLiteral("1")});
            EXPECT_EQ(readLines(f + QStringLiteral(".bak1")), QStringList{QStringLiteral("2")});
            EXPECT_EQ(readLines(f + QStringLiteral(".bak2")), QStringList{QStringLiteral("3")});
        }
    }
    EXPECT_EQ(readLines(f + QStringLiteral(".bak2")), QStringList{QStringLiteral("4")});
    EXPECT_EQ(readLines(f), QStringList{QStringLiteral("5")});
}

TEST(InterpolationRun, WritesTheTablesTheListsAndReadsThemBack)
{
    QTemporaryDir dir;
    RouteSetup u;
    u.dataFolder = dir.path();
    u.drawingFile = dir.filePath(QStringLiteral("Tuyen.dwg"));
    RouteSettings s;
    s.ComboBoxTD = 0;   // "0m"
    s.RGroupSaveTDT = 1;
    u.applySettings(s);
    u.ListAline = straightRoute(1000, 2000);
    terrain::TDTM m;
    terrainAround(m, 1000, 2000, 600, 11);
    // a route longer than the model: the stakes beyond it stay out of the tables
    u.ListAline = straightRoute(1000, 2000, 600);
    const QString base = InterpolationBase(u, &u.drawingFile);
    EXPECT_EQ(base, dir.filePath(QStringLiteral("Tuyen")));
    EXPECT_EQ(InterpolationBase(u, nullptr), dir.filePath(QStringLiteral("Tracdoctracngang")));
    InterpolationResult r = Ghitep(u, &m, {}, base, true);
    ASSERT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.written.size(), 5);
    ASSERT_GT(r.profileStakes, 5);
    EXPECT_LT(r.profileStakes, r.stakes);

    const QStringList dpf = readLines(base + QStringLiteral(".dpf"));
    ASSERT_GT(dpf.size(), 2);
    EXPECT_EQ(dpf[0], QString::number(r.profileStakes));
    const QStringList first = dpf[1].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[1], QStringLiteral("0"));
    EXPECT_EQ(first[3], QStringLiteral("0.000"));
    EXPECT_FALSE(first[2].contains(QLatin1Char('.')));

    // every stake in the chainage list, in order
    const std::vector<double> sta = ParseSta(readLines(base + QStringLiteral(".sta")));
    ASSERT_EQ(sta.size(), u.ListTD.size());
    for (size_t k = 0; k < sta.size(); ++k)
        EXPECT_NEAR(sta[k], u.ListTD[k].Lt, 1e-9);

    // the easting first in the coordinate lists
    const QStringList tdt = readLines(base + QStringLiteral(".tdt"));
    ASSERT_EQ(tdt.size(), r.profileStakes);
    const TTD* firstIn = nullptr;
    for (const TTD& st : u.ListTD)
        if (st.CheckTD && !firstIn)
            firstIn = &st;
    ASSERT_TRUE(firstIn);
    EXPECT_EQ(tdt[0], QStringLiteral("1\t") + FixedText(firstIn->y, 3) + QLatin1Char('\t') + FixedText(firstIn->x, 3)
                          + QLatin1Char('\t') + FixedText(firstIn->h, 3) + QLatin1Char('\t') + firstIn->Ten());
    EXPECT_FALSE(readLines(base + QStringLiteral(".tdcn")).isEmpty());

    // the profile page's readers take the tables back with the same stakes
    profile::ProfileDocument d;
    profile::ReadFaults faults;
    ASSERT_TRUE(profile::LoadFilePDF(d, base + QStringLiteral(".dpf"), &faults));
    d.settings.sEdit1 = GeneralText(u.ListTD.back().Lt - u.ListTD.front().Lt);
    ASSERT_TRUE(profile::LoadFileDCF(d, base + QStringLiteral(".dcf"), &faults));
    std::vector<const TTD*> written;
    for (const TTD& st : u.ListTD)
        if (st.CheckTD)
            written.push_back(&st);
    ASSERT_GE(d.ListTDTN.size(), written.size());
    size_t j = d.ListTDTN.size() - written.size();   // the header stake first
    for (const TTD* st : written) {
        EXPECT_EQ(d.ListTDTN[j].Ten, st->Ten());
        EXPECT_NEAR(d.ListTDTN[j].lt, std::round(st->Lt), 1e-9);
        ++j;
    }
    EXPECT_TRUE(faults.empty()) << faults.messages.join(QLatin1Char('\n')).toStdString();

    // a second run keeps the first tables as ".bak"
    r = Ghitep(u, &m, {}, base, true);
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".dpf.bak")));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".dcf.bak")));
    EXPECT_EQ(readLines(base + QStringLiteral(".dpf.bak")), dpf);
}

TEST(InterpolationRun, NoRouteNoFilesAndTheMessageWhenNoStakes)
{
    QTemporaryDir dir;
    RouteSetup u;
    u.dataFolder = dir.path();
    u.drawingFile = dir.filePath(QStringLiteral("Khong.dwg"));
    InterpolationResult r = Ghitep(u, nullptr, {}, dir.filePath(QStringLiteral("Khong")), true);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_TRUE(r.written.isEmpty());
    RouteSettings s;
    s.EditKCCoc = QStringLiteral("0m");
    u.applySettings(s);
    u.ListAline = straightRoute(0, 0);
    r = Ghitep(u, nullptr, {}, dir.filePath(QStringLiteral("Khong")), true);
    EXPECT_EQ(r.message, QStringLiteral("Không có dữ liệu trắc dọc, trắc ngang, Làm lại từ bước chọn tuyến!"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A chainage text flooded with one-word lines is read line by line as views
// of it: the stake block and the chainages it gives, and no more than its
// values beside the text (a list of its lines was some 70 times the text).
TEST(InterpolationStakes, ChainageTextsFloodedWithOneWordLinesHoldTheirValues)
{
    QString text = QStringLiteral("\r\n3\r\nK1\t500\t12.5\t0.000\r\nK0 100 11.25\r\nbad abc 1\r\n");
    const int n = 600000;
    text.reserve(text.size() + 6 * n);
    for (int i = 0; i < n; ++i)
        text += i % 2 ? QStringLiteral("K\n") : QStringLiteral("20\r\n");
    const double bytes = double(text.size()) * 2;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const std::vector<ChainageStake> dpf = ParseDpfStakes(text);
    const std::vector<double> sta = ParseSta(text);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / bytes, 2.0) << peak / 1048576 << " MB";
    ASSERT_EQ(dpf.size(), 2u);
    EXPECT_EQ(dpf[1].Ten, QStringLiteral("K0"));
    EXPECT_DOUBLE_EQ(dpf[1].h, 11.25);
    ASSERT_EQ(sta.size(), size_t(n / 2 + 1));
    EXPECT_EQ(sta[0], 3);
    EXPECT_EQ(sta.back(), 20);
    // the same lines as a list give the same
    const QStringList lines{QString(), QStringLiteral("3"), QStringLiteral("K1\t500\t12.5\t0.000"), QStringLiteral("K0 100 11.25"),
                            QStringLiteral("bad abc 1"), QStringLiteral("20"), QStringLiteral("K")};
    EXPECT_EQ(ParseSta(lines.join(QLatin1Char('\n'))), ParseSta(lines));
    EXPECT_EQ(ParseDpfStakes(lines.join(QLatin1Char('\n'))).size(), ParseDpfStakes(lines).size());
}

TEST(InterpolationStakes, ChainageFilesSortedAndStakesOffTheRouteReported)
{
    // the stake block of a profile table ends at the blank line
    const std::vector<ChainageStake> dpf = ParseDpfStakes({QString(), QStringLiteral("3"), QStringLiteral("K1\t500\t12.5\t0.000"),
                                                           QStringLiteral("K0 100 11.25"), QStringLiteral("x 1"),
                                                           QStringLiteral("bad abc 1"), QString(), QStringLiteral("T 9 9 9")});
    ASSERT_EQ(dpf.size(), 2u);
    EXPECT_EQ(dpf[0].Ten, QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(dpf[1].h, 11.25);
    // a no-break space parts no columns: it stays in the name
    const std::vector<ChainageStake> nbsp = ParseDpfStakes({QString(), QStringLiteral("1"), QStringLiteral("K2\u00A0x\t300\t14")});
    ASSERT_EQ(nbsp.size(), 1u);
    EXPECT_EQ(nbsp[0].Ten, QStringLiteral("K2\u00A0x"));
    EXPECT_DOUBLE_EQ(nbsp[0].Lt, 300);

    const AlineList route = straightRoute(0, 0, 600);
    std::vector<ChainageStake> c{{QString(), 500, 0}, {QString(), 100, 0}, {QString(), -20, 0}, {QString(), 700, 0},
                                 {QString(), 100, 0}};
    std::vector<double> outside;
    const StakeList st = TinhtoadochitietLoadiem(route, geometry(), c, &outside);
    ASSERT_EQ(st.size(), 2u);
    EXPECT_DOUBLE_EQ(st[0].Lt, 100);
    EXPECT_DOUBLE_EQ(st[1].Lt, 500);
    EXPECT_NEAR(st[1].x, 500 * std::cos(0.6), 1e-9);
    EXPECT_NEAR(PlaneDistance(st[1].x, st[1].y, st[1].Xct(), st[1].Yct()), 50, 1e-9);
    EXPECT_EQ(outside, (std::vector<double>{-20, 700}));

    // the run on a ".dpf": its heights stay (the names are the route's), the
    // stake off the route in no file
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tuyen.DPF"));
    ASSERT_TRUE(WriteLines({QStringLiteral("3"), QStringLiteral("A\t200\t55.5\t0"), QStringLiteral("B\t40\t54\t0"),
                            QStringLiteral("C\t9000\t1\t0"), QString(), QStringLiteral("0")},
                           file, nullptr));
    RouteSetup u;
    u.dataFolder = dir.path();
    u.drawingFile = dir.filePath(QStringLiteral("Tuyen.dwg"));
    RouteSettings s;
    s.CBoxLoadTD = true;
    u.applySettings(s);
    u.ListAline = route;
    terrain::TDTM m;
    terrainAround(m, 0, 0, 300, 5);
    const InterpolationResult r = Ghitep(u, &m, {}, dir.filePath(QStringLiteral("Ra")), true, file);
    ASSERT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    EXPECT_EQ(r.outside, std::vector<double>{9000});
    const QStringList out = readLines(dir.filePath(QStringLiteral("Ra.dpf")));
    ASSERT_GE(out.size(), 3);
    EXPECT_EQ(out[0], QStringLiteral("2"));
    EXPECT_TRUE(out[1].endsWith(QStringLiteral("\t40.000\t54.000\t0.000"))) << out[1].toStdString();
    EXPECT_TRUE(out[2].endsWith(QStringLiteral("\t200.000\t55.500\t0.000"))) << out[2].toStdString();
    EXPECT_EQ(ParseSta(readLines(dir.filePath(QStringLiteral("Ra.sta")))), (std::vector<double>{40, 200}));
}

// The element the stake sources took before the finder: the first element
// whose closed range holds the chainage.
size_t scannedElement(const AlineList& route, double s)
{
    for (size_t e = 0; e < route.size(); ++e)
        if (s >= route[e].Lt - 1e-9 && s <= route[e].Lt + route[e].Le + 1e-9)
            return e;
    return route.size();
}

AlineList ranges(std::initializer_list<std::pair<double, double>> ltLe)
{
    AlineList r;
    for (const auto& [lt, le] : ltLe) {
        TAline a;
        a.Cl = 1, a.Lt = lt, a.Le = le;
        a.l() = line(0, lt, 0, lt + le);
        r.push_back(a);
    }
    return r;
}

TEST(InterpolationStakes, TheElementFinderPicksTheElementOfTheScanAtEndsAndOnEqualChainages)
{
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        const char* what;
        AlineList route;
        std::vector<std::pair<double, size_t>> at;   // chainage, element (99: none)
    };
    const std::vector<Case> cases{
        {"in order", ranges({{0, 100}, {100, 150}, {250, 150}}),
         {{0, 0}, {-1e-9, 0}, {-2e-9, 99}, {50, 0}, {100, 0}, {100 + 1e-9, 0}, {100 + 2e-9, 1}, {250, 1},
          {250.0000001, 2}, {400, 2}, {400 + 1e-9, 2}, {400.000001, 99}, {-0.0, 0}}},
        {"a zero length between", ranges({{0, 100}, {100, 0}, {100, 50}}), {{100, 0}, {100.0000001, 2}, {150, 2}}},
        {"the same element twice", ranges({{0, 100}, {0, 100}}), {{0, 0}, {100, 0}}},
        {"overlapping", ranges({{0, 100}, {50, 100}, {20, 10}}), {{25, 0}, {100, 0}, {120, 1}, {150, 1}}},
        {"out of order", ranges({{200, 100}, {0, 100}, {100, 100}}), {{50, 1}, {100, 1}, {150, 2}, {200, 0}, {250, 0}}},
        {"a negative length holds nothing", ranges({{100, -50}, {0, 200}}), {{75, 1}, {100, 1}, {120, 1}}},
        {"no numbers", ranges({{nan, 10}, {0, nan}, {0, 10}}), {{5, 2}, {nan, 99}}},
        {"infinities", ranges({{0, inf}, {-inf, 10}}), {{1e300, 0}, {inf, 0}, {-1e300, 99}, {-inf, 1}}},
        {"nested inside a later one", ranges({{40, 10}, {0, 100}}), {{40, 0}, {45, 0}, {39, 1}, {51, 1}}},
        {"no elements", {}, {{0, 99}}},
    };
    for (const Case& c : cases) {
        const ElementFinder f(c.route);
        for (const auto& [s, want] : c.at) {
            const size_t expected = want == 99 ? c.route.size() : want;
            EXPECT_EQ(f.find(s), expected) << c.what << " at " << s;
            EXPECT_EQ(scannedElement(c.route, s), expected) << c.what << " at " << s;
        }
    }
}

TEST(InterpolationStakes, TheElementFinderAgreesWithTheScanOnRandomRoutes)
{
    std::mt19937 rng(80);
    std::uniform_int_distribution<int> small(-3, 30), pick(0, 99);
    size_t looked = 0, held = 0;
    for (int round = 0; round < 2000; ++round) {
        AlineList r;
        const bool chained = round % 2 == 0;   // one element after another, as a route is
        double at = small(rng);
        const int n = 1 + round % 40;
        for (int e = 0; e < n; ++e) {
            TAline a;
            a.Cl = 1;
            const int k = pick(rng);
            a.Lt = chained ? at : small(rng) * (k < 50 ? 1.0 : 0.25);
            a.Le = k < 5 ? 0.0 : k < 8 ? -small(rng) : k < 10 ? std::nan("") : small(rng) * 0.5;
            if (k == 11)
                a.Lt = std::nan("");
            if (chained && std::isfinite(a.Le))
                at += a.Le;
            r.push_back(a);
        }
        const ElementFinder f(r);
        std::vector<double> probes;
        for (const TAline& a : r)
            for (double v : {a.Lt, a.Lt + a.Le})
                for (double d : {0.0, 1e-9, -1e-9, 2e-9, -2e-9, 1e-7, -1e-7})
                    probes.push_back(v + d);
        for (int i = 0; i < 50; ++i)
            probes.push_back(std::uniform_real_distribution<double>(-5, 40)(rng));
        for (double s : probes) {
            const size_t want = scannedElement(r, s);
            ASSERT_EQ(f.find(s), want) << "round " << round << " at " << s;
            ++looked, held += want < r.size();
        }
    }
    EXPECT_GT(held, looked / 2);
}

TEST(InterpolationStakes, StakesOnALongWindingRouteLieOnTheElementsTheScanPicks)
{
    // straights and arcs one after another, stakes at every element end
    // and between: each stake where the scan's element puts it
    const AlineList r = windingRoute(60);
    std::vector<ChainageStake> c;
    for (const TAline& a : r)
        for (double s : {a.Lt, a.Lt + a.Le / 3, a.Lt + a.Le, a.Lt + a.Le + 5e-10})
            c.push_back({QString(), s, 0});
    std::vector<double> outside;
    const StakeList st = TinhtoadochitietLoadiem(r, geometry(), c, &outside);
    EXPECT_TRUE(outside.empty());
    ASSERT_GT(st.size(), 100u);
    for (const TTD& t : st) {
        const size_t k = scannedElement(r, t.Lt);
        double px, py, h;
        ASSERT_TRUE(PointOnElement(r, k, t.Lt, &px, &py, &h));
        EXPECT_EQ(t.x, px) << t.Lt;
        EXPECT_EQ(t.y, py) << t.Lt;
        double qx, qy, qh;
        ASSERT_TRUE(PointAtChainage(r, t.Lt, &qx, &qy, &qh));
        EXPECT_EQ(qx, px);
        EXPECT_EQ(qh, h);
    }
}

TEST(InterpolationStakes, AMillionChainagesOnARouteOfTenThousandElementsLieWhereTheScanPutsThem)
{
    // straights and half turns in turn, n chainages spread over them with
    // every element end among them: each stake on the element the scan from
    // the first element picks (every 1,009th compared), each found in some
    // log2 of the route's ends compared (counted; the scan compares half the
    // route at each look-up: 4 million at 20,000 chainages on 200 elements
    // and at once, hours at 10^6 on 10,000)
    const struct {
        int elements, n;
    } sizes[] = {{200, 20000}, {10000, 1000000}};
    for (const auto& [elements, n] : sizes) {
        const AlineList r = windingRoute(elements);
        const double L = r.back().endChainage();
        std::vector<ChainageStake> c;
        c.reserve(size_t(n) + r.size());
        for (int i = 0; i < n; ++i)
            c.push_back({QString(), L * i / n, 0});
        for (const TAline& a : r)
            c.push_back({QString(), a.Lt + a.Le, 0});
        const double stakes = double(c.size());
        std::vector<double> outside;
        const uint64_t before = ElementFinder::chainagesCompared();
        const StakeList st = TinhtoadochitietLoadiem(r, geometry(), std::move(c), &outside);
        const double compared = double(ElementFinder::chainagesCompared() - before);
        ASSERT_LT(compared / stakes, 2.5 * std::log2(4.0 * elements)) << compared << " chainages compared for " << stakes << " stakes";
        EXPECT_TRUE(outside.empty());
        ASSERT_GT(st.size(), size_t(n));
        for (size_t i = 0; i < st.size(); i += 1009) {
            double px, py, h;
            ASSERT_TRUE(PointOnElement(r, scannedElement(r, st[i].Lt), st[i].Lt, &px, &py, &h)) << i;
            ASSERT_EQ(st[i].x, px) << i;
            ASSERT_EQ(st[i].y, py) << i;
        }
    }
}

namespace {

// A stake's section ends and name positions (Xct, Yct, Xcp, Ycp, XtenT,
// YtenT, XtenP, YtenP) as a stake laid out square to `heading` has them.
std::array<double, 8> laidOutEnds(double x, double y, double heading, double wL, double wR, double wN)
{
    const double l = heading - kPi / 2, r = heading + kPi / 2;
    return {x + wL * std::cos(l), y + wL * std::sin(l), x + wR * std::cos(r), y + wR * std::sin(r),
            x + wN * std::cos(l), y + wN * std::sin(l), x + wN * std::cos(r), y + wN * std::sin(r)};
}

std::array<double, 8> endsOf(const TTD& t)
{
    return {t.Xct(), t.Yct(), t.Xcp(), t.Ycp(), t.XtenT(), t.YtenT(), t.XtenP(), t.YtenP()};
}

std::array<std::uint64_t, 8> bitsOf(const std::array<double, 8>& v)
{
    std::array<std::uint64_t, 8> b;
    std::memcpy(b.data(), v.data(), sizeof(b));
    return b;
}

} // namespace

TEST(InterpolationStakes, AChainageListOfAMillionRowsIsStakedWholeAndWrittenBackTheSame)
{
    // 10^6 chainages written last first, with a blank line and two lines
    // the list leaves among them: every chainage staked on the route in
    // ascending order, none holding section lists, and the list written
    // from the stakes is the file's numbers sorted.
    constexpr int n = 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.sta"));
    QStringList sorted;
    sorted.reserve(n);
    for (int i = 0; i < n; ++i)
        sorted.append(GeneralText(2.5 * i + 0.125));
    {
        QByteArray bytes;
        for (int i = n - 1; i >= 0; --i) {
            bytes += sorted[i].toLatin1() + "\r\n";
            if (i == n / 2)
                bytes += "\r\n12 13\r\nabc\r\n";
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    std::vector<ChainageStake> read;
    bool heights = true;
    ASSERT_TRUE(LoadChainageFile(path, &read, &heights));
    EXPECT_FALSE(heights);
    ASSERT_EQ(read.size(), size_t(n));
    EXPECT_EQ(read.capacity(), read.size());
    std::vector<double> outside;
    const StakeList st = TinhtoadochitietLoadiem(straightRoute(0, 0, 2.5 * n), geometry(), std::move(read), &outside);
    EXPECT_TRUE(outside.empty());
    ASSERT_EQ(st.size(), size_t(n));
    for (int i = 0; i < n; i += 997) {
        ASSERT_DOUBLE_EQ(st[i].Lt, 2.5 * i + 0.125) << i;
        ASSERT_NEAR(st[i].x, st[i].Lt * std::cos(0.6), 1e-6) << i;
        ASSERT_NEAR(st[i].y, st[i].Lt * std::sin(0.6), 1e-6) << i;
        ASSERT_FALSE(st[i].hasSections()) << i;
        ASSERT_TRUE(st[i].Ten().isNull() && st[i].Di().isNull()) << i;
        // the element's curve values held once for all its stakes, and the
        // section ends where a line square to the route puts them
        ASSERT_TRUE(st[i].sharesCurveWith(st[0])) << i;
        const AlineList r = straightRoute(0, 0, 2.5 * n);
        const double a = Azimuth(r[0].l().x1, r[0].l().y1, r[0].l().x2, r[0].l().y2);
        ASSERT_EQ(bitsOf(endsOf(st[i])), bitsOf(laidOutEnds(st[i].x, st[i].y, a, 50, 50, geometry().wN))) << i;
    }
    EXPECT_EQ(StaLines(st), sorted);

    // The same stakes named and with heights, as the stake block of a
    // ".dpf": read back and staked again, each name, chainage and height as
    // written, and the block written from them the same.
    QStringList block{QString::number(n)};
    block.reserve(n + 1);
    for (int i = 0; i < n; ++i)
        block.append(QLatin1Char('K') + QString::number(i) + QLatin1Char('\t') + FixedText(st[i].Lt, 3) + QLatin1Char('\t')
                     + FixedText(0.25 * (i % 9), 3) + QStringLiteral("\t0.000"));
    const QString dpf = dir.filePath(QStringLiteral("stakes.dpf"));
    {
        QFile f(dpf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(block.join(QStringLiteral("\r\n")).toLatin1());
    }
    ASSERT_TRUE(LoadChainageFile(dpf, &read, &heights));
    EXPECT_TRUE(heights);
    const StakeList named = TinhtoadochitietLoadiem(straightRoute(0, 0, 2.5 * n), geometry(), std::move(read), &outside);
    ASSERT_EQ(named.size(), size_t(n));
    QStringList again{QString::number(n)};
    again.reserve(n + 1);
    for (const TTD& t : named)
        again.append(t.Ten() + QLatin1Char('\t') + FixedText(t.Lt, 3) + QLatin1Char('\t') + FixedText(t.h, 3)
                     + QStringLiteral("\t0.000"));
    EXPECT_EQ(again, block);
}

TEST(InterpolationStakes, AStakeEditedOrCopiedKeepsItsCurveValuesApartFromTheOthers)
{
    // stakes on one arc share its values; one edited gets its own and the
    // others keep theirs, a copied list edited leaves the first as it was
    AlineList r;
    TAline a;
    a.CAc = 1;
    TArc c;
    c.r = 100, c.Xtam = 0, c.Ytam = 100, c.xb = 0, c.yb = 0, c.xm = 100, c.ym = 100, c.xe = 0, c.ye = 200;
    c.l = kPi * 100;
    a.AC() = c;
    a.Le = c.l, a.Lt = 0, a.Xd() = 200, a.Yd() = 100, a.BK() = 100, a.GocA() = 0.5, a.GocB() = 5.5;
    r.push_back(a);
    std::vector<ChainageStake> ch;
    for (int i = 0; i < 10; ++i)
        ch.push_back({QString(), 10.0 * i, 0});
    std::vector<double> outside;
    StakeList st = TinhtoadochitietLoadiem(r, geometry(), ch, &outside);
    ASSERT_EQ(st.size(), 10u);
    for (const TTD& t : st) {
        EXPECT_TRUE(t.sharesCurveWith(st[0]));
        EXPECT_EQ(t.curve().BK, 100);
        EXPECT_EQ(t.curve().Xtam, 0);
        EXPECT_EQ(t.curve().Ytam, 100);
        EXPECT_EQ(t.curve().Ltc, c.l);
        EXPECT_EQ(t.curve().GocB, 5.5);
    }
    const StakeList copy = st;
    st[3].editCurve().BK = 250;
    EXPECT_EQ(st[3].curve().BK, 250);
    EXPECT_EQ(st[3].curve().Xtam, 0);
    EXPECT_FALSE(st[3].sharesCurveWith(st[2]));
    EXPECT_EQ(st[2].curve().BK, 100);
    EXPECT_EQ(copy[3].curve().BK, 100);
    st[3].editCurve().Ln = 30;   // its own now: edited in place
    EXPECT_EQ(st[3].curve().BK, 250);
    EXPECT_EQ(st[4].curve().Ln, 0);
    // a stake with a value of the same number but another sign keeps its own
    TTD z = st[0];
    StakeCurve v = z.curve();
    v.Lnd = -0.0;
    z.setCurve(v, &st[0]);
    EXPECT_FALSE(z.sharesCurveWith(st[0]));
    EXPECT_TRUE(std::signbit(z.curve().Lnd));
    z.setCurve(st[1].curve(), &st[1]);
    EXPECT_TRUE(z.sharesCurveWith(st[1]));
}

TEST(InterpolationStakes, AStakesEndsNamesAndTextsReadBackAsWrittenAfterEachKindOfWrite)
{
    // every accessor after each kind of write, to the bit (-0 and NaN kept)
    const double x = 2100000.5, y = 500000.25;
    const std::array<double, 8> none = {kUnset, kUnset, kUnset, kUnset, 0, 0, 0, 0};
    const std::array<double, 8> laid = laidOutEnds(x, y, 0.7, 50, 40, 70);
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::function<void(TTD&)> write;
        std::array<double, 8> ends;
    };
    const auto with = [](std::array<double, 8> e, int i, double v) { return e[size_t(i)] = v, e; };
    const StakeCurve arc = [] {
        StakeCurve c;
        c.BK = 120, c.Xtam = 5;
        return c;
    }();
    const std::vector<Case> cases = {
        {"nothing written", [](TTD&) {}, none},
        {"laid out", [&](TTD& t) { t.layOutSection(arc, 0.7, 50, 40, 70); }, laid},
        {"laid out, one end given", [&](TTD& t) { t.layOutSection(arc, 0.7, 50, 40, 70), t.setXcp(5); }, with(laid, 2, 5)},
        {"laid out, a name position given", [&](TTD& t) { t.layOutSection(arc, 0.7, 50, 40, 70), t.setYtenP(-0.0); },
         with(laid, 7, -0.0)},
        {"a name position given alone", [](TTD& t) { t.setXtenT(1); }, with(none, 4, 1)},
        {"an end given alone", [&](TTD& t) { t.setYct(nan); }, with(none, 1, nan)},
        {"given, then laid out again", [&](TTD& t) { t.setXct(3), t.layOutSection(arc, 0.7, 50, 40, 70); }, laid},
        {"laid out with -0 and NaN widths", [&](TTD& t) { t.layOutSection(arc, 0.7, -0.0, nan, 70); },
         laidOutEnds(x, y, 0.7, -0.0, nan, 70)},
        {"texts, distance and sections", [](TTD& t) {
             t.setTen(QStringLiteral("KM1")), t.setDi(QStringLiteral("D3")), t.setDesp(QStringLiteral("cống"));
             t.setDs(-0.0), t.sec().xt.push_back(4);
         }, none},
    };
    for (const Case& c : cases) {
        TTD t;
        t.x = x, t.y = y, t.Lt = 10, t.h = 3;
        c.write(t);
        EXPECT_EQ(bitsOf(endsOf(t)), bitsOf(c.ends)) << c.what;
        EXPECT_EQ(t.x, x) << c.what;
        EXPECT_EQ(t.Lt, 10) << c.what;
        const bool laidOut = c.ends[0] != kUnset;
        EXPECT_EQ(t.sectionLaidOut(), laidOut || c.ends != none) << c.what;
        if (c.ends == laid) {
            EXPECT_EQ(t.curve().BK, 120) << c.what;
        }
        const bool texts = std::string(c.what) == "texts, distance and sections";
        EXPECT_EQ(t.Ten(), texts ? QStringLiteral("KM1") : QString()) << c.what;
        EXPECT_EQ(t.Ten().isNull(), !texts) << c.what;
        EXPECT_EQ(t.Di(), texts ? QStringLiteral("D3") : QString()) << c.what;
        EXPECT_EQ(t.Desp(), texts ? QStringLiteral("cống") : QString()) << c.what;
        EXPECT_EQ(std::signbit(t.ds()), texts) << c.what;
        EXPECT_EQ(t.hasSections(), texts) << c.what;
        EXPECT_EQ(t.sec().xt, texts ? std::vector<double>{4} : std::vector<double>{}) << c.what;
    }
    // an empty name is not a missing one, and flags each keep their own bit
    TTD t;
    t.setTen(QStringLiteral(""));
    EXPECT_FALSE(t.Ten().isNull());
    EXPECT_FALSE(t.hasTen());
    t.setTen(QString());
    EXPECT_TRUE(t.Ten().isNull());
    for (MainPoint m : {MainPoint::ND, MainPoint::TD, MainPoint::PG, MainPoint::TC, MainPoint::NC}) {
        TTD f;
        Mark(f, m);
        f.CheckTN = true;
        EXPECT_EQ((std::array<bool, 8>{f.ND, f.TD, f.PG, f.TC, f.NC, f.CheckTD, f.CheckTN, f.TinhTD}),
                  (std::array<bool, 8>{m == MainPoint::ND, m == MainPoint::TD, m == MainPoint::PG, m == MainPoint::TC,
                                       m == MainPoint::NC, false, true, false}));
    }
}

TEST(InterpolationStakes, AStakeCopiedAndWrittenLeavesTheOriginalAsItWas)
{
    TTD a;
    a.x = 100, a.y = 200, a.Lt = 5;
    StakeCurve c;
    c.BK = 300;
    a.layOutSection(c, 1.1, 50, 50, 70);
    a.setTen(QStringLiteral("K1"));
    a.setDi(QStringLiteral("D1"));
    a.sec().st = {1, 2};
    const std::array<double, 8> ends = endsOf(a);
    TTD b = a;
    EXPECT_TRUE(b.sharesTenWith(a));
    EXPECT_TRUE(b.sharesCurveWith(a));
    b.setTen(QStringLiteral("K2"));
    b.setDi(QStringLiteral("D2"));
    b.setXct(1);
    b.layOutSection(c, 1.1, 30, 30, 70);
    b.editCurve().BK = 10;
    b.sec().st.push_back(3);
    b.setDs(2);
    b.ND = true;
    EXPECT_EQ(a.Ten(), QStringLiteral("K1"));
    EXPECT_EQ(a.Di(), QStringLiteral("D1"));
    EXPECT_EQ(bitsOf(endsOf(a)), bitsOf(ends));
    EXPECT_EQ(bitsOf(endsOf(b)), bitsOf(laidOutEnds(100, 200, 1.1, 30, 30, 70)));
    EXPECT_EQ(a.curve().BK, 300);
    EXPECT_EQ(b.curve().BK, 10);
    EXPECT_EQ(a.sec().st, (std::vector<double>{1, 2}));
    EXPECT_EQ(a.ds(), 0);
    EXPECT_FALSE(a.ND);
    EXPECT_FALSE(b.sharesTenWith(a) || b.sharesCurveWith(a));
}

namespace {

// The rows the whole decoded text gives, its lines cut at CR LF, LF or CR.
std::vector<ChainageStake> wholeTextRows(const QByteArray& bytes, bool heights)
{
    const QString text = platform::decodeText(bytes).text;
    QStringList lines;
    for (qsizetype b = 0, e = 0;; b = e) {
        while (e < text.size() && text[e] != QLatin1Char('\n') && text[e] != QLatin1Char('\r'))
            ++e;
        lines.append(text.mid(b, e - b));
        if (e == text.size())
            break;
        e += text[e] == QLatin1Char('\r') && e + 1 < text.size() && text[e + 1] == QLatin1Char('\n') ? 2 : 1;
    }
    if (heights)
        return ParseDpfStakes(lines);
    std::vector<ChainageStake> out;
    double v = 0;
    for (const QString& l : lines)
        if (StaValue(l, &v))
            out.push_back({QString(), v, 0});
    return out;
}

QByteArray utf16(const QString& s, bool le)
{
    QStringEncoder e(le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    return e.encode(s);
}

} // namespace

TEST(InterpolationStakes, ChainageFilesReadInBlocksGiveTheRowsOfTheirWholeText)
{
    // every file read a few bytes at a time and a block at a time: the
    // same names, chainages and heights as its whole text decoded gives
    const QString named = QStringLiteral("Cọc\t12.5\t1.25\nĐỉnh 20 2\r\nK3\t30.25\t-0\n");
    const QByteArray longLine = "L1 " + QByteArray(5000, '7') + ".5 3\n";
    const std::vector<QByteArray> files{
        "",
        "10\n20\n",
        "10\r\n20\r\n30",
        "10\r20\r30\r",
        "10\n\r20\r\n\n30\n\r\n",
        "K1 10 1\nK2 20 2\n\nK3 30 3\n",           // the block ends at its third line
        "K1 10 1\n\nK2 20 2\n",                    // an empty second line does not
        "x\ny 1\nK1 10 1\nK2 x 2\nK3 30 3 4\n",
        QByteArray("K1 10\0 1\nK2 20 2\n\0\n30\n", 22),
        "K\xe1 10 1\nK\xf4\xec 20 2\n40\n",       // the legacy code page
        "\xef\xbb\xbf" + named.toUtf8(),
        "\xef\xbb\xbf\xef\xbb\xbf" "10\n20\n",     // a second mark is text
        named.toUtf8(),
        named.toUtf8() + "K9 90 9\n\xff\n",        // not UTF-8 past the first lines
        utf16(named, true),
        utf16(named, false),
        utf16(named, true) + "\x31",               // cut inside a character
        QByteArray("\xff\xfe" "1\0\n\0" "2", 7),
        longLine + longLine + "K2 20 2\n",
        "K1 10 1\r",
        "12 13\n abc \n 1e999 \n5,\n;6;\n7 8\n",
        // a mark at a line's start past the first is the line's text
        "10\n\xef\xbb\xbf" "20\n\xef\xbb\xbfK1 30 3\n",
        "\xef\xbb\xbf" "10\n\xef\xbb\xbf" "20\n\xef\xbb\xbfK1 30 3\n",
        utf16(named, true) + QByteArray("\xff\xfe" "1\0 \0" "2\0 \0" "3\0\n\0" "4\0", 16),
        utf16(QStringLiteral("\uFEFF5\n\uFEFF6 7 8\n"), false),
    };
    for (size_t f = 0; f < files.size(); ++f)
        for (bool heights : {false, true}) {
            const std::vector<ChainageStake> want = wholeTextRows(files[f], heights);
            for (qsizetype block : {1, 2, 3, 5, 64, 4096, 1 << 20}) {
                QBuffer in;
                in.setData(files[f]);
                ASSERT_TRUE(in.open(QIODevice::ReadOnly));
                std::vector<ChainageStake> got;
                ASSERT_TRUE(ReadChainageLines(in, heights, &got, block));
                ASSERT_EQ(got.size(), want.size()) << f << ' ' << heights << ' ' << block;
                EXPECT_EQ(got.capacity(), got.size()) << f << ' ' << heights << ' ' << block;
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(got[i].Ten, want[i].Ten) << f << ' ' << heights << ' ' << block << ' ' << i;
                    EXPECT_EQ(got[i].Ten.isNull(), want[i].Ten.isNull()) << f << ' ' << i;
                    EXPECT_EQ(std::memcmp(&got[i].Lt, &want[i].Lt, sizeof(double)), 0) << f << ' ' << i;
                    EXPECT_EQ(std::memcmp(&got[i].h, &want[i].h, sizeof(double)), 0) << f << ' ' << i;
                }
                // the same rows read as stakes not yet staked
                ASSERT_TRUE(in.seek(0));
                StakeList rows;
                ASSERT_TRUE(ReadChainageStakes(in, heights, &rows, block));
                ASSERT_EQ(rows.size(), want.size()) << f << ' ' << heights << ' ' << block;
                EXPECT_EQ(rows.capacity(), rows.size()) << f << ' ' << heights << ' ' << block;
                for (size_t i = 0; i < rows.size(); ++i) {
                    EXPECT_EQ(rows[i].Ten(), want[i].Ten) << f << ' ' << i;
                    EXPECT_EQ(rows[i].Ten().isNull(), want[i].Ten.isNull()) << f << ' ' << i;
                    EXPECT_EQ(std::memcmp(&rows[i].Lt, &want[i].Lt, sizeof(double)), 0) << f << ' ' << i;
                    EXPECT_EQ(std::memcmp(&rows[i].h, &want[i].h, sizeof(double)), 0) << f << ' ' << i;
                    EXPECT_FALSE(rows[i].sectionLaidOut() || rows[i].TinhTD || rows[i].hasSections()) << f << ' ' << i;
                }
            }
        }
}

namespace {

// Every value a stake reads back, by its bits where a number.
void expectSameStake(const TTD& a, const TTD& b, size_t i)
{
    const auto bits = [](double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    EXPECT_EQ(bits(a.x), bits(b.x)) << i;
    EXPECT_EQ(bits(a.y), bits(b.y)) << i;
    EXPECT_EQ(bits(a.h), bits(b.h)) << i;
    EXPECT_EQ(bits(a.Lt), bits(b.Lt)) << i;
    EXPECT_EQ(a.Ten(), b.Ten()) << i;
    EXPECT_EQ(a.Ten().isNull(), b.Ten().isNull()) << i;
    EXPECT_EQ(bitsOf(endsOf(a)), bitsOf(endsOf(b))) << i;
    EXPECT_TRUE(a.curve().sameBits(b.curve())) << i;
    EXPECT_EQ((std::array<bool, 9>{a.ND, a.TD, a.PG, a.TC, a.NC, a.CheckTD, a.CheckTN, a.TinhTD, a.sectionLaidOut()}),
              (std::array<bool, 9>{b.ND, b.TD, b.PG, b.TC, b.NC, b.CheckTD, b.CheckTN, b.TinhTD, b.sectionLaidOut()}))
        << i;
    EXPECT_EQ(a.Di(), b.Di()) << i;
    EXPECT_EQ(a.Di().isNull(), b.Di().isNull()) << i;
    EXPECT_EQ(a.hasSections(), b.hasSections()) << i;
}

} // namespace

TEST(InterpolationStakes, RowsReadAsStakesAreStakedInPlaceAsTheirChainagesAre)
{
    // Rows out of order, equal chainages and ones within 0.01 mm, rows off
    // the route, names null, empty and given, heights of both zeros, an
    // apex named by its element: the rows staked in their own list give
    // the stakes the same rows staked as chainages give, each with the
    // name and height of its row, the first of equal chainages kept.
    AlineList r = windingRoute(20);
    r[5].setDi(QStringLiteral("D3"));
    const double L = r.back().endChainage();
    std::mt19937 rng(7);
    std::vector<double> lt;
    for (int i = 0; i < 400; ++i)
        lt.push_back(std::uniform_real_distribution<double>(-20, L + 20)(rng));
    for (const TAline& e : r)
        lt.push_back(e.Lt), lt.push_back(e.Lt + 4e-6);
    lt.push_back(lt[3]);
    lt.push_back(0), lt.push_back(L);
    std::shuffle(lt.begin(), lt.end(), rng);
    std::vector<ChainageStake> rows;
    for (size_t i = 0; i < lt.size(); ++i) {
        ChainageStake c;
        c.Lt = lt[i];
        c.h = i % 7 == 0 ? -0.0 : 0.5 * double(i);
        if (i % 5 == 1)
            c.Ten = QStringLiteral("");
        else if (i % 5 != 0)
            c.Ten = QStringLiteral("R") + QString::number(i);
        rows.push_back(c);
    }
    for (bool sorted : {false, true}) {
        std::vector<ChainageStake> in = rows;
        if (sorted)
            std::stable_sort(in.begin(), in.end(), [](const ChainageStake& a, const ChainageStake& b) { return a.Lt < b.Lt; });
        StakeList asStakes;
        for (const ChainageStake& c : in) {
            TTD& t = asStakes.emplace_back();
            t.Lt = c.Lt, t.h = c.h;
            if (!c.Ten.isNull())
                t.setTen(c.Ten);
        }
        std::vector<double> outA, outB;
        const StakeList want = TinhtoadochitietLoadiem(r, geometry(), in, &outA);
        const StakeList got = TinhtoadochitietLoadiem(r, geometry(), std::move(asStakes), &outB);
        EXPECT_EQ(outA, outB);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_GT(got.size(), 300u);
        EXPECT_FALSE(outB.empty());
        for (size_t i = 0; i < got.size(); ++i) {
            expectSameStake(got[i], want[i], i);
            if (i > 0) {
                EXPECT_GE(got[i].Lt - got[i - 1].Lt, 1e-5) << i;
                EXPECT_EQ(got[i].sharesCurveWith(got[i - 1]), want[i].sharesCurveWith(want[i - 1])) << i;
            }
        }
        // each stake is the first row of its chainage, with that row's name
        // and height (an apex keeps its element's name unless its row
        // gives one)
        for (const TTD& t : got) {
            size_t first = rows.size();
            for (size_t i = 0; i < rows.size(); ++i)
                if (std::abs(rows[i].Lt - t.Lt) < 1e-5 && (first == rows.size() || rows[i].Lt < rows[first].Lt
                                                            || (rows[i].Lt == rows[first].Lt && i < first)))
                    first = i;
            ASSERT_LT(first, rows.size());
            if (rows[first].Lt != t.Lt)
                continue;   // a row just before it came first
            EXPECT_EQ(std::signbit(t.h), std::signbit(rows[first].h)) << t.Lt;
            EXPECT_EQ(t.h, rows[first].h) << t.Lt;
            if (!rows[first].Ten.isEmpty() || !t.PG) {
                EXPECT_EQ(t.Ten(), rows[first].Ten) << t.Lt;
            }
        }
    }
}

TEST(InterpolationStakes, AChainageFileOfAMillionRowsIsReadAndStakedInLittleMoreThanItsStakes)
{
    // a ".sta" of 10^6 rows last first and the stake block of a ".dpf" of
    // 10^6 rows read as stakes, sorted and staked in place: at the peak the
    // stakes (and their names), a little more (the sort's places), never a
    // second list of the rows beside them
    constexpr int n = 1000000;
    QTemporaryDir dir;
    for (bool heights : {false, true}) {
        const QString path = dir.filePath(heights ? QStringLiteral("stakes.dpf") : QStringLiteral("list.sta"));
        {
            QByteArray bytes;
            for (int k = 0; k < n; ++k) {
                const int i = heights ? k : n - 1 - k;
                bytes += (heights ? "K" + QByteArray::number(i) + '\t' : QByteArray()) + QByteArray::number(2.5 * i, 'f', 1)
                         + (heights ? "\t12.50\r\n" : "\r\n");
            }
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const AlineList route = straightRoute(0, 0, 2.5 * n);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Held);
        StakeList read;
        bool h = false;
        ASSERT_TRUE(LoadChainageStakes(path, &read, &h));
        EXPECT_EQ(h, heights);
        std::vector<double> outside;
        const StakeList st = TinhtoadochitietLoadiem(route, geometry(), std::move(read), &outside);
        const double bytesARow = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / n;
        ASSERT_EQ(st.size(), size_t(n));
        EXPECT_TRUE(outside.empty());
        EXPECT_EQ(st[n - 1].Ten(), heights ? QStringLiteral("K999999") : QString());
        for (int i = 0; i < n; i += 9973)
            ASSERT_EQ(st[i].Lt, 2.5 * i) << i;
        // a name of seven characters held in the stake itself; the sort's
        // places 4 bytes a row and half that for its merges
        EXPECT_LT(bytesARow, double(sizeof(TTD)) + (heights ? 0 : 6) + 8) << heights;
    }
}

// A chainage list of which few rows lie on the route holds the room of its
// stakes once staked, not of every row read (its 64 MB stayed held).
TEST(InterpolationStakes, AChainageListOfFewRowsOnTheRouteKeepsTheRoomOfItsStakes)
{
    constexpr int n = 1000000;
    const AlineList route = straightRoute(0, 0, 100);
    std::vector<double> outside;
    outside.reserve(n);
    malloc_trim(0);
    const long before = test_support::heapKb(test_support::Heap::Held);
    StakeList rows(n);
    for (int i = 0; i < n; ++i)
        rows[size_t(i)].Lt = 2.5 * (i % 2 ? i : i % 40);
    const StakeList st = TinhtoadochitietLoadiem(route, geometry(), std::move(rows), &outside);
    malloc_trim(0);
    // what is held beside the chainages off the route (reserved before, each page of them touched now)
    const double held = double(test_support::heapKb(test_support::Heap::Held) - before) * 1024 - double(outside.size() * sizeof(double));
    ASSERT_EQ(st.size(), 40u); // 0, 2.5, ..., 97.5: the even rows 0 to 95, the odd ones 2.5 to 97.5
    EXPECT_EQ(outside.size(), size_t(n / 2 - 20));
    EXPECT_LT(held, 4.0 * 1048576) << held / 1048576 << " MB";
    EXPECT_EQ(st.back().Lt, 97.5);
}

// The chainages off the route are kept in a list that takes its room once:
// a chainage list past the route's end holds one number a chainage beside
// its rows, never the doubled room and the copy of a list that grows.
TEST(InterpolationStakes, TheChainagesOffTheRouteTakeTheirRoomOnce)
{
    // just past a power of two, where a list grown by doubling copies its
    // whole first half into the room of twice as many
    constexpr int n = (1 << 19) + 1010;
    const AlineList route = straightRoute(0, 0, 100);
    StakeList rows(n);
    for (int i = 0; i < n; ++i)
        rows[size_t(i)].Lt = i < 10 ? 10.0 * i : 1000.0 + i;
    std::vector<double> outside;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    const StakeList st = TinhtoadochitietLoadiem(route, geometry(), std::move(rows), &outside);
    const double bytesOff = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / double(n - 10);
    ASSERT_EQ(st.size(), 10u);
    ASSERT_EQ(outside.size(), size_t(n - 10));
    EXPECT_EQ(outside.front(), 1010.0);
    EXPECT_EQ(outside.back(), 1000.0 + (n - 1));
    EXPECT_LT(bytesOff, double(sizeof(double)) + 2) << bytesOff << " B a chainage off the route";
}

TEST(InterpolationStakes, AStakesNameOfAnyLengthAndLettersReadsBackAsSet)
{
    // names held in the stake's word (up to seven Latin-1 characters) and
    // by a pointer (longer, or a letter past Latin-1): each reads back as
    // set, copies hold it once and outlive the first, empty is not null
    const std::vector<QString> names{QStringLiteral(""),        QStringLiteral("K"),        QStringLiteral("K1"),
                                     QStringLiteral("KM0+100"), QStringLiteral("KM0+1000"), QStringLiteral("\u00ff\u00e9\u0080xyz"),
                                     QString(QChar(0)),         QString(7, QChar(0)),       QStringLiteral("C\u1ecdc"),
                                     QStringLiteral("\u0110"),  QString(300, QLatin1Char('n'))};
    for (const QString& n : names) {
        std::optional<TTD> a(std::in_place);
        a->setTen(n);
        EXPECT_EQ(a->Ten(), n) << n.size();
        EXPECT_FALSE(a->Ten().isNull()) << n.size();
        EXPECT_EQ(a->hasTen(), !n.isEmpty()) << n.size();
        TTD b = *a;
        EXPECT_TRUE(b.sharesTenWith(*a)) << n.size();
        TTD c;
        c.setTen(QStringLiteral("other"));
        c = b;
        a.reset();
        EXPECT_EQ(b.Ten(), n) << n.size();
        EXPECT_EQ(c.Ten(), n) << n.size();
        TTD d = std::move(c);
        EXPECT_EQ(d.Ten(), n) << n.size();
        d.setTen(QString());
        EXPECT_TRUE(d.Ten().isNull()) << n.size();
        EXPECT_EQ(b.Ten(), n) << n.size();
    }
}
