// The report from coordinates, without a window: the table file and its
// settings, the network from a drawing, the triangulated figure, the
// geodesy, the anomaly model and the simulated lists.

#include "gnss/report/anomaly_model.h"
#include "gnss/report/xyh_drawing.h"
#include "gnss/report/xyh_geodesy.h"
#include "gnss/report/xyh_run.h"
#include "gnss/report/xyh_table.h"
#include "gnss/report/xyh_triangles.h"
#include "tool.h"

#include "tests/support/counted_heap.h"

#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/ini_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <random>
#include <set>

using namespace gnss_report;

namespace {

constexpr double kDeg = M_PI / 180.0;

struct Grids {
    platform::GridModel points, baselines;
    Grids()
    {
        SetupXyhPointGrid(points);
        SetupXyhBaselineGrid(baselines);
    }
    void point(int row, const QString& name, const QString& x, const QString& y, const QString& h, bool fxy = false,
               bool fh = false)
    {
        while (points.rowCount() <= row)
            AppendXyhPointRow(points);
        points.setCell(1, row, name);
        points.setCell(2, row, x);
        points.setCell(3, row, y);
        points.setCell(4, row, h);
        points.setCheckBoxState(5, row, fxy);
        points.setCheckBoxState(6, row, fh);
    }
    void baseline(int row, const QString& a, const QString& b, bool twice = false)
    {
        while (baselines.rowCount() <= row)
            AppendXyhBaselineRow(baselines);
        baselines.setCell(1, row, a);
        baselines.setCell(2, row, b);
        baselines.setCheckBoxState(3, row, twice);
    }
};

std::set<std::pair<QString, QString>> undirected(const std::vector<TXyhPair>& pairs)
{
    std::set<std::pair<QString, QString>> s;
    for (const auto& [a, b] : pairs)
        s.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
    return s;
}

QString python(const QString& script, const QString& input = {})
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    p.waitForStarted();
    p.write(input.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(XyhTable, FlagsNamesAndRoundTrip)
{
    Grids g;
    const QString text = QStringLiteral("\tMốc 1\t2300000.5\t500100.25\t12.5\tFxy\tFh\r\n"
                                        "\tĐ1\t2300100\t500200\t13\tfh\r\n"
                                        "\tP3\t2300200\t500300\t14\t*\tFH\r\n"
                                        "\tP4\t2300300\t500400\t15\tkhac\r\n"
                                        "Mốc 1\tĐ1\r\n"
                                        "P3 P4 ghichu\r\n"
                                        "lẻ\r\n");
    const TXyhReadCount n = ReadXyhTableText(text, g.points, g.baselines);
    EXPECT_EQ(n.points, 4);
    EXPECT_EQ(n.baselines, 2);
    EXPECT_EQ(g.points.cell(1, 1), QStringLiteral("Mốc 1"));
    EXPECT_EQ(g.points.cell(1, 2), QStringLiteral("Đ1"));
    struct Flags {
        bool fxy, fh;
    } expect[] = {{true, true}, {false, true}, {true, true}, {false, false}};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(XyhChecked(g.points, 5, r), expect[r - 1].fxy) << r;
        EXPECT_EQ(XyhChecked(g.points, 6, r), expect[r - 1].fh) << r;
    }
    EXPECT_EQ(g.points.cell(5, 4), QStringLiteral("khac"));
    EXPECT_EQ(g.baselines.cell(1, 1), QStringLiteral("Mốc 1"));
    EXPECT_EQ(g.baselines.cell(2, 1), QStringLiteral("Đ1"));
    EXPECT_EQ(g.baselines.cell(2, 2), QStringLiteral("P4"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("luoi.slxyh"));
    ASSERT_TRUE(SaveXyhTableFile(path, g.points, g.baselines));
    Grids back;
    ASSERT_TRUE(LoadXyhTableFile(path, back.points, back.baselines));
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(back.points.cell(c, r), g.points.cell(c, r)) << r << c;
        EXPECT_EQ(XyhChecked(back.points, 5, r), expect[r - 1].fxy);
        EXPECT_EQ(XyhChecked(back.points, 6, r), expect[r - 1].fh);
    }
    EXPECT_EQ(back.baselines.cell(1, 1), QStringLiteral("Mốc 1"));
    QByteArray bytes;
    platform::readFile(path, &bytes);
    EXPECT_TRUE(bytes.contains("\tFxy\tFh\r\n"));
}

TEST(XyhTable, RowsWithoutNameOrXAreNotWrittenAndTheGridGrows)
{
    Grids g;
    g.point(1, "A", "", "5", "1");
    g.point(2, "", "7", "5", "1");
    g.baseline(1, "A", "");
    EXPECT_TRUE(XyhTableText(g.points, g.baselines).isEmpty());
    QString text;
    for (int i = 1; i <= 40; ++i)
        text += QStringLiteral("\tP%1\t%2\t500000\t1\r\n").arg(i).arg(2300000 + 10 * i);
    Grids h;
    ReadXyhTableText(text, h.points, h.baselines);
    EXPECT_GE(h.points.rowCount(), 41);
    EXPECT_EQ(h.points.cell(1, 40), QStringLiteral("P40"));
    EXPECT_TRUE(h.points.hasCheckBox(5, 40));
    EXPECT_TRUE(h.points.hasCheckBox(6, 40));
}

TEST(XyhTable, SettingsFallbacksAndAnIndependentReader)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("luoi.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[XYHto7Bang]\r\nSSRatioMin=x\r\nSSMX=abc\r\nSSPdopMin=\r\nCombobox12=xx\r\nCombobox5=30\r\n");
    f.close();
    TXyhSettings s;
    ASSERT_TRUE(LoadXyhSettingsFile(ini, s));
    EXPECT_EQ(s.SSRatioMin, "1");
    EXPECT_EQ(s.SSMX, "5");
    EXPECT_EQ(s.SSPdopMin, "1.0");
    EXPECT_EQ(s.SSPv, "");
    EXPECT_EQ(s.Combobox5, "30");
    EXPECT_EQ(s.Combobox12, -1);
    EXPECT_EQ(s.RadioGroup1, 0);

    TXyhSettings w;
    w.SSMH = "20", w.Combobox12 = 62, w.RadioGroup1 = 1, w.Combobox4 = "105", w.Combobox5 = "45";
    const QString out = dir.filePath(QStringLiteral("moi.ini"));
    ASSERT_TRUE(SaveXyhSettingsFile(out, w));
    const QString read = python(QStringLiteral("import configparser,sys\n"
                                               "c=configparser.ConfigParser();c.optionxform=str;c.read(sys.argv[1] if len(sys.argv)>1 else '%1')\n"
                                               "s=c['XYHto7Bang'];print(len(s),s['SSMH'],s['Combobox12'],s['RadioGroup1'],s['Combobox5'],s['SSPdopMax'])")
                                    .arg(out));
    EXPECT_EQ(read, "14 20 62 1 45 3.99");
    TXyhSettings again;
    LoadXyhSettingsFile(out, again);
    EXPECT_EQ(again.Combobox12, 62);
    EXPECT_EQ(again.SSPv, "2");
}

TEST(XyhTriangles, SmallFiguresAndSharedPlaces)
{
    // Three points: one triangle, each side started by the earlier row.
    auto three = TriangleBaselines({"C", "A", "B"}, {0, 100, 0}, {0, 0, 100});
    ASSERT_EQ(three.size(), 3u);
    for (const auto& [a, b] : three)
        EXPECT_TRUE(a == "C" || (a == "A" && b == "B")) << a.toStdString() << b.toStdString();
    // A square: two triangles, five sides.
    EXPECT_EQ(TriangleBaselines({"1", "2", "3", "4"}, {0, 0, 100, 100}, {0, 100, 100, 0}).size(), 5u);
    // Two names at one place are both joined.
    QStringList same;
    const auto shared = undirected(TriangleBaselines({"A1", "A2", "B", "C"}, {0, 0, 100, 0}, {0, 0, 0, 100}, &same));
    EXPECT_EQ(same, QStringList{"A1 - A2"});
    for (const char* n : {"B", "C"}) {
        EXPECT_TRUE(shared.count({"A1", n}));
        EXPECT_TRUE(shared.count({"A2", n}));
    }
    // Collinear points, also on a line of constant northing: no sides.
    EXPECT_TRUE(TriangleBaselines({"1", "2", "3", "4"}, {5, 5, 5, 5}, {0, 10, 20, 30}).empty());
    EXPECT_TRUE(TriangleBaselines({"1", "2", "3"}, {0, 10, 20}, {0, 10, 20}).empty());
}

TEST(XyhTriangles, RandomPointsGiveTheEdgesOfQhull)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 5000);
    std::vector<QString> names;
    std::vector<double> X, Y;
    QString input;
    for (int i = 0; i < 60; ++i) {
        names.push_back(QStringLiteral("P%1").arg(i));
        X.push_back(2300000 + u(rng));
        Y.push_back(500000 + u(rng));
        input += QStringLiteral("%1 %2\n").arg(X.back(), 0, 'f', 6).arg(Y.back(), 0, 'f', 6);
    }
    const QString out = python(QStringLiteral("import sys,numpy\nfrom scipy.spatial import Delaunay\n"
                                              "p=numpy.loadtxt(sys.stdin)\nt=Delaunay(p)\ne=set()\n"
                                              "for s in t.simplices:\n"
                                              " for i in range(3):\n"
                                              "  a,b=sorted((int(s[i]),int(s[(i+1)%3])));e.add((a,b))\n"
                                              "print(' '.join('%d-%d'%x for x in sorted(e)))"),
                               input);
    std::set<std::pair<QString, QString>> expected;
    for (const QString& e : out.split(u' ', Qt::SkipEmptyParts)) {
        const QString a = names[size_t(e.section(u'-', 0, 0).toInt())], b = names[size_t(e.section(u'-', 1, 1).toInt())];
        expected.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(undirected(TriangleBaselines(names, X, Y)), expected);
}

// The sides of a large figure are held once, as the list handed back: the
// pairs met are numbers until the last is found. Repeated names (two points
// of one name join the others once) keep what names alone give.
TEST(XyhTriangles, ManyPointsHoldLittleMoreThanTheirSides)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 50000);
    constexpr int kPoints = 100000;
    std::vector<QString> names;
    std::vector<double> X, Y;
    for (int i = 0; i < kPoints; ++i) {
        names.push_back(QStringLiteral("P%1").arg(i % 99990));
        X.push_back(2300000 + u(rng));
        Y.push_back(500000 + u(rng));
    }
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const std::vector<TXyhPair> sides = TriangleBaselines(names, X, Y);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    ASSERT_GT(sides.size(), size_t(2.9 * kPoints));
    EXPECT_LT(sides.size(), size_t(3 * kPoints));
    const std::set<std::pair<QString, QString>> once = undirected(sides);
    EXPECT_EQ(once.size(), sides.size());
    EXPECT_LT(peak / double(sides.size()), 205.0) << peak / 1048576 << " MB";
}

// A line of a million fields reads as a row of its first fields, without
// a string for each of the others.
TEST(XyhTable, ALongLineReadsItsFirstFieldsAlone)
{
    QString text = QStringLiteral("GPS01 2300000 500000 10 * 5");
    text.reserve(8 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        text += QStringLiteral(" w");
    text += QStringLiteral("\nA GPS01\n");
    platform::GridModel points, baselines;
    SetupXyhPointGrid(points);
    SetupXyhBaselineGrid(baselines);
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const TXyhReadCount count = ReadXyhTableText(text, points, baselines);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_EQ(count.points, 1);
    EXPECT_EQ(count.baselines, 1);
    EXPECT_EQ(points.cell(1, 1), "GPS01");
    EXPECT_EQ(points.cell(4, 1), "10");
    bool fixed = false;
    EXPECT_TRUE(points.getCheckBoxState(5, 1, &fixed));
    EXPECT_TRUE(fixed); // "*": the position is fixed
    EXPECT_EQ(baselines.cell(2, 1), "GPS01");
    EXPECT_LT(peak, 20.0 * 1048576) << peak / 1048576 << " MB"; // the text: 4 MB
}

TEST(XyhTriangles, BuildFillsOnlyAnEmptyBaselineGrid)
{
    Grids g;
    g.point(1, "A", "2300000", "500000", "1");
    g.point(2, "B", "2300100", "500000", "1");
    g.point(3, "C", "2300000", "500100", "1");
    TTriangleBuild b = BuildTriangleNetwork(g.points, g.baselines);
    EXPECT_TRUE(b.ran);
    EXPECT_EQ(b.baselines, 3);
    EXPECT_FALSE(BaselineTableIncomplete(g.points, g.baselines));
    EXPECT_FALSE(BuildTriangleNetwork(g.points, g.baselines).ran);
    Grids bad;
    bad.point(1, "A", "23x", "500000", "1");
    bad.point(2, "B", "2300100", "500000", "1");
    EXPECT_THROW(BuildTriangleNetwork(bad.points, bad.baselines), platform::Failure);
    EXPECT_EQ(bad.points.cellColor(2, 1), platform::kGridRed);
    EXPECT_TRUE(bad.baselines.cell(1, 1).isEmpty());
}

TEST(XyhGeodesy, DistanceAgainstGeodSolve)
{
    // Lines of 0 to 50 km in all directions around Vietnam.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> lat(9, 23), lon(103, 109), az(0, 360), len(0, 50000);
    QString input;
    struct Line {
        double B1, L1, B2, L2;
    };
    std::vector<Line> lines;
    for (int i = 0; i < 40; ++i) {
        const double b = lat(rng), l = lon(rng), a = az(rng), s = i == 0 ? 0.5 : len(rng);
        const QStringList direct = gnss_test::runTool(QStringLiteral("GeodSolve"), {QStringLiteral("-p"), QStringLiteral("12")},
                                                      QStringLiteral("%1 %2 %3 %4\n").arg(b, 0, 'f', 12).arg(l, 0, 'f', 12).arg(a).arg(s, 0, 'f', 6));
        ASSERT_EQ(direct.size(), 1);
        const auto v = gnss_test::numbers(direct[0]);
        lines.push_back({b, l, v[0], v[1]});
        input += QStringLiteral("%1 %2 %3 %4\n").arg(b, 0, 'f', 12).arg(l, 0, 'f', 12).arg(v[0], 0, 'f', 12).arg(v[1], 0, 'f', 12);
    }
    const QStringList inverse = gnss_test::runTool(QStringLiteral("GeodSolve"), {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("12")}, input);
    ASSERT_EQ(inverse.size(), int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto v = gnss_test::numbers(inverse[int(i)]); // azi1 azi2 s12
        double s = 0, a = 0;
        ASSERT_TRUE(GetDistance(lines[i].B1 * kDeg, lines[i].L1 * kDeg, 0, lines[i].B2 * kDeg, lines[i].L2 * kDeg, 0, s, a));
        EXPECT_NEAR(s, v[2], 1e-4) << i;
        double mean = (v[0] + v[1]) / 2;
        if (mean < 0)
            mean += 360;
        if (std::fabs(v[0] - v[1]) > 180)
            mean = std::fmod(mean + 180, 360);
        if (v[2] > 10) { // the input's 12 decimals of a degree blur a shorter line's direction
            EXPECT_NEAR(std::fmod(a - mean + 540, 360) - 180, 0, 1e-6) << i;
        }
    }
}

TEST(XyhGeodesy, HeightsDirectionsAndTexts)
{
    const double B = 21 * kDeg, L = 105 * kDeg;
    double s0 = 0, a0 = 0, s1 = 0, a1 = 0;
    const double dB = 10000.0 / 6378137.0; // about 10 km north
    ASSERT_TRUE(GetDistance(B, L, 0, B + dB, L, 0, s0, a0));
    ASSERT_TRUE(GetDistance(B, L, 100, B + dB, L, 100, s1, a1));
    EXPECT_NEAR(s1 - s0, s0 * 100 / 6356752.314245, 1e-6);
    EXPECT_NEAR(s1 - s0, 0.1573 * s0 / 10000, 2e-3);
    EXPECT_NEAR(a0, 0, 1e-9);
    EXPECT_NEAR(a1, a0, 1e-12);
    ASSERT_TRUE(GetDistance(B, L, 0, B, L + dB, 0, s0, a0));
    EXPECT_NEAR(a0, 90, 1e-9);
    ASSERT_TRUE(GetDistance(B, L, 0, B - dB, L, 0, s0, a0));
    EXPECT_NEAR(a0, 180, 1e-9);

    EXPECT_EQ(Gocpvi1(45.5), "45 30 00.00");
    EXPECT_EQ(Gocpvi1(5.25), "5 15 00.00");
    // 12 34 59.996 carries into the minutes, and 59 59.996 into the degrees.
    EXPECT_EQ(Gocpvi1(12 + 34 / 60.0 + 59.996 / 3600), "12 35 00.00");
    EXPECT_EQ(Gocpvi1(12 + 59 / 60.0 + 59.996 / 3600), "13 00 00.00");
    EXPECT_EQ(Gocpvi1(360 - 0.002 / 3600), "0 00 00.00");
    TDmsParts p1, p2;
    double diff = 0;
    Gocphuongvi(10 + 59.996 / 3600, 10.5, 2, p1, p2, diff);
    EXPECT_EQ(p1.d, 10);
    EXPECT_EQ(p1.p, 1);
    EXPECT_EQ(p1.g, 0);
    EXPECT_NEAR(diff, 1740, 1e-9);

    TXyhZone z;
    SetZoneSettings("105", "45", 0, false, z);
    EXPECT_NEAR(z.XYHCentralMeridian, 105.75 * kDeg, 1e-15);
    EXPECT_EQ(z.XYHScaleFactor, 0.9999);
    EXPECT_EQ(z.GnssZoneTextXYH, QStringLiteral("MÚI: 3°"));
    EXPECT_EQ(z.GnssMeridianTextXYH, QStringLiteral("105°45'"));
    SetZoneSettings("107", "3x", 1, true, z);
    EXPECT_NEAR(z.XYHCentralMeridian, (107 + 3 / 60.0) * kDeg, 1e-15);
    EXPECT_EQ(z.XYHScaleFactor, 0.9996);
    EXPECT_EQ(z.GnssZoneTextXYH, "ZONE: 6°");
    SetZoneSettings("105", "00", -1, false, z);
    EXPECT_EQ(z.GnssZoneTextXYH, "ZONE: 6°");
    EXPECT_EQ(z.XYHScaleFactor, 0.9999);
}

// The network figure of 60,000 points: what it holds beside the rows it
// writes (the triangulation, the sides as numbers) is let go before or as
// the rows are written, so its peak is little more than the triangulation's
// own or the rows' (about 196 B a side when the sides were held as names;
// about 144 while the points' names and places were held through the
// triangulation, with a list of points a place and a table of names by
// text; now about 106, beside about 57 of rows kept).
TEST(XyhTriangles, TheNetworkFigureHoldsLittleBesideTheRowsItWrites)
{
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u(0, 50000);
    constexpr int kPoints = 60000;
    QString text;
    for (int i = 0; i < kPoints; ++i)
        text += QStringLiteral("\tP%1\t%2\t%3\t10\r\n").arg(i).arg(2300000 + u(rng), 0, 'f', 3).arg(500000 + u(rng), 0, 'f', 3);
    platform::GridModel points, baselines;
    SetupXyhPointGrid(points);
    SetupXyhBaselineGrid(baselines);
    ASSERT_EQ(ReadXyhTableText(text, points, baselines).points, kPoints);
    text = QString();
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const TTriangleBuild build = BuildTriangleNetwork(points, baselines);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    malloc_trim(0);
    const double kept = double(test_support::heapKb(test_support::Heap::Held) - before) * 1024;
    ASSERT_GT(build.baselines, int(2.9 * kPoints));
    EXPECT_LT(peak / double(build.baselines), 128.0)
        << peak / 1048576 << " MB at the peak, " << kept / 1048576 << " MB of rows kept";
}

// The table's text of 60,000 points and as many baselines is made once at
// its size: the peak of writing it is little more than the text itself.
TEST(XyhTable, TheTextIsMadeAtItsSize)
{
    QString text, sides;
    for (int i = 0; i < 60000; ++i) {
        text += QStringLiteral("\tP%1\t%2.125\t%3.5\t1%4.25\tFxy\r\n").arg(i).arg(2300000 + i).arg(500000 + i).arg(i % 90);
        sides += QStringLiteral("P%1\tQ%1\r\n").arg(i);
    }
    text += sides;
    sides = QString();
    platform::GridModel points, baselines;
    SetupXyhPointGrid(points);
    SetupXyhBaselineGrid(baselines);
    ASSERT_EQ(ReadXyhTableText(text, points, baselines).points, 60000);
    QString written;
    const double peak = test_support::peakBytesOf([&] { written = XyhTableText(points, baselines); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    EXPECT_EQ(written, text);
    const double bytes = double(written.size()) * 2;
    EXPECT_LT(peak, 1.15 * bytes) << peak / 1048576 << " MB for a text of " << bytes / 1048576 << " MB";
}

// The ends' names of a network drawing come from the nearest label however
// the labels crowd: one text and sides ending from 30 cm to a kilometre away
// (where the search's cells are a millimetre wide) cost a look at a few cells
// and the labels, not at the empty cells between.
TEST(XyhDrawing, EndsNearALoneLabelCostFewLooks)
{
    for (const double far : {0.3, 2.5, 1000.0}) {
        platform::cad::CadDocument d;
        d.FileNew();
        d.AddText(QStringLiteral("A"), 600000, 1200000, 0, 2);
        d.AddText(QStringLiteral("B"), 600000, 1200000, 0, 2);
        d.AddLine(600000 + far, 1200000, 0, 600000, 1200000 + far, 0);
        std::vector<platform::cad::EntityId> all;
        d.forEachEntity([&](const platform::cad::Entity& e) { all.push_back(e.id); });
        const TDrawingNetwork net = EntityBySelect(d, all);
        ASSERT_EQ(net.segments.size(), 1u) << far;
        // Both labels are as near: the first names both ends.
        EXPECT_EQ(net.segments[0].T1, "A") << far;
        EXPECT_EQ(net.segments[0].T2, "A") << far;
        ASSERT_LE(net.nameSearchSteps, 200) << far;
    }
}

// A network of many labels finds each end's name among the cells around it:
// a 60 by 60 mesh of control points 500 m apart, a baseline to each east and
// north neighbour, looks at some tens of cells and labels an end.
TEST(XyhDrawing, NamesOfAMeshAreFoundAmongTheirNeighbours)
{
    platform::cad::CadDocument d;
    d.FileNew();
    const int n = 60;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = 600000 + 500.0 * i, y = 1200000 + 500.0 * j;
            d.AddText(QStringLiteral("G%1_%2").arg(i).arg(j), x + 1, y + 1, 0, 2);
            if (i + 1 < n)
                d.AddLine(x, y, 0, x + 500, y, 0);
            if (j + 1 < n)
                d.AddLine(x, y, 0, x, y + 500, 0);
        }
    std::vector<platform::cad::EntityId> all;
    d.forEachEntity([&](const platform::cad::Entity& e) { all.push_back(e.id); });
    const TDrawingNetwork net = EntityBySelect(d, all);
    ASSERT_EQ(net.segments.size(), size_t(2 * n * (n - 1)));
    EXPECT_EQ(net.segments[0].T1, "G0_0");
    EXPECT_EQ(net.segments[0].T2, "G1_0");
    EXPECT_EQ(net.points.size(), size_t(n * n));
    EXPECT_LE(net.nameSearchSteps, 2LL * (long long)net.segments.size() * 40);
}
