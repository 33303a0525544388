/*
 * Takes common points, known in two coordinate systems, through their whole life: read from ".sl"
 * or ".rpt" text, placed in a table, saved again, fitted, and reported. Reading and filling are
 * checked both through a list of points and straight from the text, and the two ways must agree
 * cell for cell. The fits are compared with values computed by numpy, for the prediction at a new
 * point, m0, parameter errors and residuals. Several tests also measure the heap, because these
 * paths must cope with very large files without keeping extra copies.
 */
#include "datum/common_points.h"

#include "platform/core/errors.h"
#include "platform/grid/grid_model.h"
#include "tests/support/counted_heap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace datum;

namespace {

// Seven columns under two heading rows, with no note column, so data starts at row 2 and messages
// about faulty cells have no place in the table itself.
TPointTable commonTable(CommonPointMode mode = CommonPointMode::Plane)
{
    TPointTable t;
    SetTitleGrid(t, kCaptionPlane1, kCaptionPlane2, mode);
    return t;
}

// Names run one behind the row: row 2 holds P1. The name is written for both systems, and system 2
// has its coordinates in columns 5 and 6.
void putRow(TPointTable& t, int row, const QString& x1, const QString& y1, const QString& x2, const QString& y2)
{
    t.setCell(1, row, QStringLiteral("P%1").arg(row - 1));
    t.setCell(2, row, x1);
    t.setCell(3, row, y1);
    t.setCell(4, row, QStringLiteral("P%1").arg(row - 1));
    t.setCell(5, row, x2);
    t.setCell(6, row, y2);
}

// Forty points over five kilometres and their targets (a smooth distortion of
// a few decimetres with centimetre noise); the predictions at one more point,
// and m0, by numpy.linalg.lstsq on the same terms.
const double kPoints[][4] = {
{2300625.477, 548837.997, 2301625.665, 549838.062},
{2301986.069, 551901.661, 2302985.586, 552902.419},
{2301378.428, 550048.954, 2302378.383, 551049.230},
{2298626.036, 551735.751, 2299626.018, 552735.770},
{2299000.831, 550698.586, 2300000.853, 551698.462},
{2301867.767, 551208.855, 2302867.493, 552209.434},
{2297526.327, 547957.478, 2298527.596, 548956.896},
{2301606.142, 550205.719, 2302606.088, 551206.047},
{2301485.347, 550038.861, 2302485.311, 551039.171},
{2299839.675, 551856.697, 2300839.344, 552856.927},
{2299015.162, 549306.320, 2300015.467, 550306.074},
{2298892.128, 550490.920, 2299892.212, 551490.755},
{2298774.348, 547796.258, 2299775.119, 548796.065},
{2299725.382, 549438.159, 2300725.524, 550438.062},
{2300022.741, 549115.182, 2301022.926, 550115.115},
{2300267.487, 548250.999, 2301267.797, 549251.044},
{2302477.501, 551581.691, 2303477.239, 552582.536},
{2301463.310, 549397.231, 2302463.381, 550397.465},
{2300610.896, 552393.739, 2301610.309, 553394.179},
{2302444.801, 550449.958, 2303444.846, 551450.525},
{2298576.543, 550525.281, 2299576.681, 551525.061},
{2298301.060, 550689.983, 2299301.274, 551689.762},
{2300562.698, 550882.251, 2301562.464, 551882.479},
{2297719.710, 548253.940, 2298720.769, 549253.372},
{2297678.401, 549701.567, 2298679.076, 550701.052},
{2300074.444, 548697.820, 2301074.686, 549697.774},
{2299831.030, 549512.491, 2300831.140, 550512.405},
{2302085.839, 547983.520, 2303086.140, 548983.890},
{2300646.131, 552339.140, 2301645.554, 553339.590},
{2300070.588, 548575.020, 2301070.862, 549574.994},
{2299984.367, 550858.826, 2300984.195, 551858.937},
{2298737.575, 549002.100, 2299738.020, 550001.767},
{2297558.970, 551870.385, 2298559.420, 552870.286},
{2298462.011, 550811.074, 2299462.148, 551810.887},
{2300960.161, 548158.079, 2301960.416, 549158.248},
{2298503.034, 551725.372, 2299503.055, 552725.369},
{2299347.682, 552224.741, 2300347.378, 553224.928},
{2297518.671, 552019.584, 2298519.142, 553019.496},
{2301650.239, 550348.596, 2302650.150, 551348.967},
{2298272.305, 548227.300, 2299273.127, 549226.902},
};
// X and Y are the prediction at (2300321.5, 549876.25), a place inside the network that isn't one
// of its points.
struct Expected {
    FitModel model;
    double X, Y, m0;
};
// Comparing predictions instead of coefficients leaves each model free to choose its own origin
// and scaling. m0 drops from 0.226 for Helmert to 0.0086 for Affine5, as more terms follow the
// smooth distortion.
const Expected kNumpy[] = {
    {FitModel::Helmert, 2301321.673452, 550876.411080, 0.226390},
    {FitModel::Affine1, 2301321.614791, 550876.373745, 0.127444},
    {FitModel::Affine2, 2301321.460146, 550876.297817, 0.047642},
    {FitModel::Affine3, 2301321.483540, 550876.291463, 0.012211},
    {FitModel::Affine4, 2301321.491097, 550876.290124, 0.009415},
    {FitModel::Affine5, 2301321.497002, 550876.299410, 0.008628},
};

} // namespace

TEST(CommonPointFiles, SlLinesByTabsAndColumns)
{
    // With tabs, a line has a number, a name and four coordinates. With spaces it has only the
    // name and the four coordinates, so "P7" is read as the name and not as a number.
    const QStringList lines{"3\tP3\t2345678.1\t567890.2\t2345690.9\t567880.4", "P7 1000 2000 1010 2010", "Điểm1 1 2 3 4",
                            "1 2 3", "", "P9 1 2 3 4"};
    const auto pts = ReadSlLines(lines);
    ASSERT_EQ(pts.size(), 3u);  // the blank line ends the file; "1 2 3" is no point
    EXPECT_EQ(pts[0].name, "P3");
    EXPECT_EQ(pts[0].x1, "2345678.1");
    EXPECT_EQ(pts[0].y2, "567880.4");
    EXPECT_EQ(pts[1].name, "P7");
    EXPECT_EQ(pts[1].x2, "1010");
    EXPECT_EQ(pts[2].name, "Điểm1");

    TPointTable t = commonTable();
    // The 10 is a minimum for the whole table, heading rows included. Three points need only 5
    // rows, so empty ones are added and numbered, the last being 9 - 1 = 8.
    FillCommonPoints(t, pts, 10);
    EXPECT_EQ(t.cell(0, 2), "1");
    EXPECT_EQ(t.cell(1, 2), "P3");
    EXPECT_EQ(t.cell(4, 2), "P3");
    EXPECT_EQ(t.cell(5, 2), "2345690.9");
    EXPECT_EQ(t.rowCount(), 10);
    EXPECT_EQ(t.cell(0, 9), "8");
}

TEST(CommonPointFiles, AnIncompleteRowKeepsItsLineAndTheRowsAfterIt)
{
    TPointTable t = commonTable();
    putRow(t, 2, "1000", "2000", "1010", "2010");
    putRow(t, 3, "1100", "", "", "");   // no Y1 and no system 2 yet
    putRow(t, 4, "1200", "2200", "1210", "2210");
    // Only the first row gets a number by hand; saving still writes 2 for the next one, counting
    // by itself.
    t.setCell(0, 2, "1");
    const QStringList lines = SaveSlLines(t);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "1\tP1\t1000\t2000\t1010\t2010");
    // The empty fields keep their tabs. Without them the line would read as three words and be
    // dropped on the way back, like "1 2 3".
    EXPECT_EQ(lines[1], "2\tP2\t1100\t\t\t");
    EXPECT_EQ(SaveSlText(t), lines.join("\r\n") + "\r\n");
    EXPECT_EQ(SaveSlText(commonTable()), "\r\n");
    const auto back = ReadSlLines(lines);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].x1, "1100");
    EXPECT_TRUE(back[1].y1.isEmpty());
    EXPECT_EQ(back[2].name, "P3");
}

TEST(CommonPointFiles, RptListAfterItsHeading)
{
    // Text before the heading is skipped. A list line needs a number, a name and four coordinates,
    // so the GPS2 line, one value short, gives no point.
    const QStringList lines{"GeoTools list", "NAME ID X72 Y72 X2000 Y2000", "1 GPS1 2345678.100 567890.200 2345690.900 567880.400",
                            "2 GPS2 1 2 3", "3 GPS3 2345000 567000 2345012 566990"};
    const auto pts = ReadRptLines(lines);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].name, "GPS1");
    EXPECT_EQ(pts[0].x2, "2345690.900");
    EXPECT_EQ(pts[1].y2, "566990");
}

// Common-point files with a line of 200,000 words, 400,000 one-word lines
// and (in a list, where no blank line ends the read) 1,000,000 empty lines
// among the points: the points of the file without them, from its lines or
// from its text walked as views, and a read that holds little beside them
// (every word of the long line was a string of its own; a text split into
// lines, a string for each).
TEST(CommonPointFiles, FloodedFilesGiveTheirPointsWithinTheirText)
{
    QString longLine, oneWord;
    for (int k = 0; k < 200000; ++k)
        longLine += QStringLiteral("1.5 ");
    for (int k = 0; k < 400000; ++k)
        oneWord += QStringLiteral("W\r\n");
    // P9 follows a blank line, so the ".sl" read must stop with two points. The one-word lines
    // before P7 are not blank and must not end it.
    const QString sl = QStringLiteral("3\tP3\t2345678.1\t567890.2\t2345690.9\t567880.4\t\t\n") + longLine + u'\n' +
                       oneWord + QStringLiteral("P7 1000 2000 1010 2010\r\n\nP9 1 2 3 4\n");
    const QString rpt = longLine + QStringLiteral("\rNAME ID X72 Y72 X2000 Y2000\n1 GPS1 2345678.100 567890.200 2345690.900 567880.400\n") +
                        oneWord + QString(1000000, QChar(u'\n')) + QStringLiteral("3 GPS3 2345000 567000 2345012 566990;\n");
    // The heading in rpt follows a lone carriage return, so cutting at line feeds leaves it in
    // section 0 behind the long line. Section 1 is therefore the GPS1 line.
    const QStringList slLines{sl.section(u'\n', 0, 0), longLine, QStringLiteral("P7 1000 2000 1010 2010")},
        rptLines{longLine, QStringLiteral("NAME ID X72 Y72 X2000 Y2000"), rpt.section(u'\n', 1, 1)};
    // The order matters: restart the peak, note what is already held, then read. The difference
    // covers only what the read adds, including the points it returns, in MB.
    const auto peakMb = [](const auto& read) {
        EXPECT_TRUE(test_support::restartHeapPeak());
        const long rss = test_support::heapKb(test_support::Heap::Held);
        const auto points = read();
        return std::pair{double(test_support::heapKb(test_support::Heap::Peak) - rss) / 1024, points};
    };
    const auto [slText, a] = peakMb([&] { return ReadSlText(sl); });
    const auto [slList, b] = peakMb([&] { return ReadSlLines(slLines); });
    const auto [rptText, c] = peakMb([&] { return ReadRptText(rpt); });
    const auto [rptList, d] = peakMb([&] { return ReadRptLines(rptLines); });
    // The long line's column starts are 1.6 MB; the texts 4 and 6 MB.
    EXPECT_LT(slText, 4.0);
    // A copy of the 4 MB text on top of the 1.6 MB of column starts would go over this limit.
    EXPECT_LT(slList, 4.0);
    EXPECT_LT(rptText, 4.0);
    EXPECT_LT(rptList, 4.0);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].name, "P3");
    EXPECT_EQ(a[0].y2, "567880.4");
    EXPECT_EQ(a[1].x2, "1010");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].name, "P7");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].name, "GPS1");
    EXPECT_EQ(c[1].y2, "566990");
    // The line list for this read has only the GPS1 line after its heading.
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].x2, "2345690.900");
}

// A table of 100,000 points is saved as its file's text made once: the
// page's save held a string for each line besides the joined text (4.4 times
// the text).
TEST(CommonPointFiles, ATableIsSavedAsItsTextMadeOnce)
{
    TPointTable t = commonTable();
    std::vector<TCommonPointLine> points;
    for (int k = 0; k < 100000; ++k)
        points.push_back({QStringLiteral("P%1").arg(k), QStringLiteral("2345678.%1").arg(k), QStringLiteral("567890.2"),
                          QStringLiteral("2345690.9"), QStringLiteral("5678%1.4").arg(k)});
    FillCommonPoints(t, points, 10);
    points.clear();
    ASSERT_TRUE(test_support::restartHeapPeak());
    const long rss = test_support::heapKb(test_support::Heap::Held);
    const QString text = SaveSlText(t);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - rss) * 1024;
    // The text takes two bytes per character, so the ratio is 1 for the result alone. A second
    // full copy would bring it to 2, well over the limit.
    EXPECT_LT(peak / double(text.size() * 2), 1.4) << peak / 1048576 << " MB";
    EXPECT_TRUE(text.startsWith(QStringLiteral("1\tP0\t2345678.0\t567890.2\t2345690.9\t56780.4\r\n2\tP1\t")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\t567899999.4\r\n")));
    EXPECT_EQ(ReadSlText(text).size(), 100000u);
}

TEST(CommonPointAngles, PackedTextsAndTheRangeQuestion)
{
    // Packed angles write degrees, minutes and seconds as one number. 21.5 is 21 degrees 30
    // minutes, so 213000. For 105.851014, 0.851014 * 60 = 51.06084 minutes and 0.06084 * 60 =
    // 3.6504 seconds, giving 1055103.6504.
    EXPECT_DOUBLE_EQ(DoToDDDMMSS(21.5), 213000);
    EXPECT_NEAR(DoToDDDMMSS(105.851014), 1055103.6504, 1e-3);
    EXPECT_DOUBLE_EQ(TextToDDDMMSS("21 1 40.5"), 210140.5);
    // Two groups are neither a packed number nor a full angle, so the result is 0. With three
    // groups, a one-digit minute is still placed correctly: "21 1 40.5" gives 210140.5.
    EXPECT_DOUBLE_EQ(TextToDDDMMSS("21 30"), 0);
    EXPECT_DOUBLE_EQ(TextToDDDMMSS("21°01'40.5\"N"), 210140.5);
    EXPECT_DOUBLE_EQ(TextToDDDMMSS("210140.5"), 210140.5);
    // An empty answer means the angle is in range. As a packed number (format 0), 21.0279630 is
    // only 21 seconds of arc and is questioned; as degrees (format 1) it is about 210140.67 and
    // passes.
    EXPECT_FALSE(VerifyBLRange("B", *GetGocDDDMMSS("21.0279630", 0), 0).isEmpty());
    EXPECT_TRUE(VerifyBLRange("B", *GetGocDDDMMSS("21.0279630", 1), 1).isEmpty());
    EXPECT_TRUE(VerifyBLRange("L", 1055103.65, 1).isEmpty());
    EXPECT_TRUE(VerifyBLRange("L", 1175103.65, 1).contains("Định dạng góc hiện tại là Độ"));
}

TEST(CommonPointFit, TwoPointsHelmertWithoutRedundancyAndTheFallBack)
{
    TPointTable t = commonTable();
    putRow(t, 2, "1000", "2000", "5000", "7000");
    putRow(t, 3, "", "9999", "1", "1");  // no X1: passed over, numbered
    putRow(t, 4, "1100", "2000", "5000", "7100");
    TPlaneFit fit;
    TCellMarks marks;
    FitOptions o;
    // Three points are needed and two are usable. The exception carries the model to fall back to,
    // and the caller has to set it and fit again, as done below.
    o.model = FitModel::Affine1;
    try {
        FitCommonPoints(t, fit, marks, o, {});
        FAIL() << "no fall-back";
    } catch (const ModelSwitchFailure& e) {
        EXPECT_EQ(e.model(), FitModel::Helmert);
        EXPECT_EQ(e.message(), "Không đủ điểm trùng theo phương pháp Affine bậc 1, chuyển sang phương pháp Helmert");
    }
    o.model = FitModel::Helmert;
    ASSERT_TRUE(FitCommonPoints(t, fit, marks, o, {}));
    EXPECT_EQ(t.cell(0, 3), "2");
    EXPECT_EQ(fit.FitPointCount, 2);
    // Two points give four equations for the four Helmert unknowns. Nothing is left over to
    // estimate precision from, so m0 is absent, not zero, and there are no parameter errors.
    EXPECT_FALSE(fit.m0.has_value());
    EXPECT_TRUE(fit.FitM0Text.isEmpty());
    EXPECT_TRUE(fit.FitParamErrors.isEmpty());
    double X = 0, Y = 0;
    X0Y0toX1Y1(fit, FitModel::Helmert, 1000, 2100, X, Y);  // 90 degrees: north goes east
    EXPECT_NEAR(X, 4900, 1e-6);
    EXPECT_NEAR(Y, 7000, 1e-6);
    const QString report = CommonPointReport(fit, FitModel::Helmert).text();
    EXPECT_TRUE(report.contains("HELMERT"));
    EXPECT_TRUE(report.contains("Xo"));
}

TEST(CommonPointFit, FaultyCellsAreMarkedAndRefused)
{
    TPointTable t = commonTable();
    putRow(t, 2, "1000", "2000", "5000", "7000");
    putRow(t, 3, "1100", "", "5000", "x");
    TPlaneFit fit;
    TCellMarks marks;
    try {
        FitCommonPoints(t, fit, marks, {}, {});
        FAIL();
    } catch (const platform::Failure& e) {
        EXPECT_EQ(e.message(), kCommonPointTableFaulty);
    }
    // Reading goes on past the first fault, so one pass marks both cells before the fit is
    // refused. Marks are looked up by column, then row.
    EXPECT_EQ(marks.list.size(), 2);
    EXPECT_EQ(marks.at(3, 3), ", Chưa nhập tọa độ Y-Đông (Hệ 1)");
    EXPECT_EQ(marks.at(6, 3), ", Tọa độ Y-Đông (Hệ 2), nhập không đúng số thực");
    EXPECT_EQ(t.cell(6, 3), "x") << "a table without a note column keeps its messages in the marks";

    // A note column beyond the data takes the row's messages.
    t.setCell(7, 1, "Báo lỗi");
    // Fresh marks, so that the ones from the first pass can't satisfy or disturb this check.
    TCellMarks again;
    EXPECT_THROW(FitCommonPoints(t, fit, again, {}, {}), platform::Failure);
    EXPECT_EQ(t.cell(6, 3), "x");
    // Both messages of the row are joined in column order, and the faulty cell keeps what was
    // typed.
    EXPECT_EQ(t.cell(7, 3), ", Chưa nhập tọa độ Y-Đông (Hệ 1), Tọa độ Y-Đông (Hệ 2), nhập không đúng số thực");
}

TEST(CommonPointFit, EveryModelEqualsLeastSquaresOfNumpy)
{
    TPointTable t = commonTable();
    int row = 2;
    for (const auto& p : kPoints)
        putRow(t, row++, QString::number(p[0], 'f', 3), QString::number(p[1], 'f', 3), QString::number(p[2], 'f', 3),
               QString::number(p[3], 'f', 3));
    // A new fit for each model, so nothing left by the previous one can hide a value that was not
    // set.
    for (const Expected& e : kNumpy) {
        TPlaneFit fit;
        TCellMarks marks;
        FitOptions o;
        o.model = e.model;
        ASSERT_TRUE(FitCommonPoints(t, fit, marks, o, {}));
        double X = 0, Y = 0;
        X0Y0toX1Y1(fit, e.model, 2300321.5, 549876.25, X, Y);
        EXPECT_NEAR(X, e.X, 1e-5) << int(e.model);
        EXPECT_NEAR(Y, e.Y, 1e-5) << int(e.model);
        ASSERT_TRUE(fit.m0.has_value());
        EXPECT_NEAR(*fit.m0, e.m0, 1e-5) << int(e.model);
        // One error for each unknown of the model. Forty points give 80 equations, enough
        // redundancy for all six models.
        EXPECT_EQ(fit.FitParamErrors.size(), unknownCount(e.model));
    }
}

// The Helmert fit of the forty points: the rotation's error in seconds and the
// scale's (propagated from the covariance of a and b), and the residuals,
// fitted minus given, all by numpy.linalg.lstsq and numpy.linalg.inv (both
// sides about their centroids, which keeps numpy's digits).
TEST(CommonPointFit, HelmertErrorsAndResidualsEqualNumpy)
{
    TPointTable t = commonTable();
    int row = 2;
    for (const auto& p : kPoints)
        putRow(t, row++, QString::number(p[0], 'f', 3), QString::number(p[1], 'f', 3), QString::number(p[2], 'f', 3),
               QString::number(p[3], 'f', 3));
    TPlaneFit fit;
    TCellMarks marks;
    ASSERT_TRUE(FitCommonPoints(t, fit, marks, {}, {}));
    ASSERT_EQ(fit.FitParamErrors.size(), 4);
    // The rotation is kept as text with a unit sign at its end, which must be cut off before it
    // reads as a number. Entry 2 is the rotation and entry 3 the scale.
    EXPECT_NEAR(fit.FitParamValues[2].chopped(1).toDouble(), 41.7417443863707, 1e-6);
    EXPECT_NEAR(fit.FitParamErrors[2].toDouble(), 3.631447041087533, 1e-7) << "seconds of arc";
    EXPECT_NEAR(fit.FitParamErrors[3].toDouble(), 1.760514994690131e-05, 1e-9);
    struct Residual {
        int point;
        double vx, vy;
    };
    const Residual want[] = {{1, 0.1851527877049648, 0.1931245177092933},
                             {2, 0.1896200961514296, -0.3293847681529769},
                             {40, -0.24473636556626843, 0.20082894687516273}};
    const QString report = CommonPointReport(fit, FitModel::Helmert).text();
    for (const Residual& r : want) {
        EXPECT_NEAR(fit.FitResidualX[size_t(r.point)], r.vx, 1e-6) << r.point;
        // The arrays count from 1, so a point's number is its index and 40 is the last entry.
        EXPECT_NEAR(fit.FitResidualY[size_t(r.point)], r.vy, 1e-6) << r.point;
        EXPECT_EQ(fit.FitPointNames[size_t(r.point)], QStringLiteral("P%1").arg(r.point));
        EXPECT_TRUE(report.contains(QString::number(r.vx, 'f', 4)) && report.contains(QString::number(r.vy, 'f', 4)))
            << r.point;
    }
    EXPECT_TRUE(report.contains("P40"));
}

TEST(CommonPointFit, PointsOnOneLineAreRefusedForAnAffineFit)
{
    TPointTable t = commonTable();
    // In these points Y - X is 1000 throughout, so the affine terms for X and Y depend on each
    // other and have no single solution. Four points are enough by count, so the refusal comes
    // from their layout, not from the fall-back to Helmert.
    for (int i = 0; i < 4; ++i)
        putRow(t, 2 + i, QString::number(1000 + 10 * i), QString::number(2000 + 10 * i), QString::number(5000 + 10 * i),
               QString::number(7000 + 10 * i));
    TPlaneFit fit;
    TCellMarks marks;
    FitOptions o;
    o.model = FitModel::Affine1;
    try {
        FitCommonPoints(t, fit, marks, o, {});
        FAIL();
    } catch (const platform::Failure& e) {
        EXPECT_EQ(e.message(), kSingularFit);
    }
}

TEST(CommonPointFit, WgsSystemTwoIsProjectedAndComesBack)
{
    TPointTable t = commonTable(CommonPointMode::ToWgs84);
    EXPECT_EQ(t.cell(5, 1), kCommonHeaderB);
    putRow(t, 2, "1000", "2000", "21.0279630", "105.851014");
    putRow(t, 3, "3000", "2500", "21.046", "105.856");
    putRow(t, 4, "2000", "5000", "21.037", "105.88");
    TPlaneFit fit;
    TCellMarks marks;
    // Three points for six unknowns: the affine fit passes through them exactly. That is why
    // converting the first point back can be held to 1e-9 degrees.
    FitOptions o;
    o.model = FitModel::Affine1;
    int asked = 0;
    TCommonReadOptions r;
    r.mode = CommonPointMode::ToWgs84;
    r.angleFormat = 1;
    // The answer true means stop and false means go on. Here the question must not come up,
    // because the values are good degrees.
    r.rangeQuestion = [&](const QString&) { ++asked; return false; };
    ASSERT_TRUE(FitCommonPoints(t, fit, marks, o, r));
    EXPECT_EQ(asked, 0);
    double B = 0, L = 0, H = 0;
    XYHtoBLH(fit, o.model, 1000, 2000, 12.5, B, L, H);
    EXPECT_NEAR(B, 21.0279630, 1e-9);
    EXPECT_NEAR(L, 105.851014, 1e-9);
    // The height is handed through unchanged; the plane fit has no part in it.
    EXPECT_EQ(H, 12.5);
    // The same degrees read as packed DDDMMSS lie outside Vietnam: asked, Yes stops.
    r.angleFormat = 0;
    r.rangeQuestion = [&](const QString&) { ++asked; return true; };
    // A stop chosen by the user returns false instead of throwing, and it comes at the first
    // question, so the count is 1.
    EXPECT_FALSE(FitCommonPoints(t, fit, marks, o, r));
    EXPECT_EQ(asked, 1);
}

TEST(CommonPointReport, BesideTheFileOrTheDrawing)
{
    QTemporaryDir dir;
    const QString sl = dir.filePath("net.sl");
    // The ".sl" file does not exist yet, so the report takes the drawing's name. Once the file is
    // created below, its own name comes first.
    EXPECT_EQ(CommonPointReportName(sl, dir.filePath("plan.dxf")), dir.filePath("plan.rtf"));
    QFile f(sl);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(CommonPointReportName(sl, dir.filePath("plan.dxf")), dir.filePath("net.rtf"));
    EXPECT_TRUE(CommonPointReportName({}, {}).isEmpty());
}

#include <QXmlStreamReader>

TEST(CommonPointLookAt, ProvinceViewPointsAndTheirDocument)
{
    // Longitude comes before latitude here, the order KML uses for coordinates.
    EXPECT_EQ(provinceLookAtText(19), "105.851014, 21.027963, 0");
    EXPECT_EQ(provinceLookAt(0).first, 103.471438);
    EXPECT_EQ(provinceLookAt(62).second, 10.820573);
    // An index outside the list falls back to entry 19 instead of failing.
    EXPECT_EQ(provinceLookAt(99), provinceLookAt(19));
    // Letter case and outer spaces don't matter; the accented letter tells the two provinces
    // apart.
    EXPECT_EQ(fixTypedProvince(" caâ "), "Cần Thơ");
    EXPECT_EQ(fixTypedProvince("CAÀ"), "Cà Mau");
    // Typed text goes into the document, so markup characters must be escaped. Unescaped, the "<"
    // and "&" would break the parse below.
    const QByteArray kml = GoogleEarthLookAtKml("105.851014", "21<&>");
    QXmlStreamReader x(kml);
    while (!x.atEnd())
        x.readNext();
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    EXPECT_TRUE(kml.contains("<latitude>21&lt;&amp;&gt;</latitude>"));
}

TEST(CommonPointFit, KeepingTheLengthScaleFitsRotationAndShiftOnly)
{
    // Rotation and shift by the closed form of least squares (numpy): the
    // angle 319228.676704", m0 3.794604 of the rigid fit's own residuals.
    TPointTable t = commonTable();
    putRow(t, 2, "1000", "2000", "5000.02", "7000.01");
    putRow(t, 3, "1100", "2010", "5000.5", "7100.03");
    putRow(t, 4, "1050", "2100", "4910.3", "7049.2");
    putRow(t, 5, "990", "2080", "4930.1", "6990.05");
    TPlaneFit fit;
    TCellMarks marks;
    FitOptions o;
    o.keepScale = true;
    ASSERT_TRUE(FitCommonPoints(t, fit, marks, o, {}));
    EXPECT_EQ(fit.FitParamValues.value(3).trimmed(), "1.0000000");
    // About 88.67 degrees, written in seconds with a unit sign to cut off.
    EXPECT_NEAR(fit.FitParamValues.value(2).trimmed().chopped(1).toDouble(), 319228.676704, 1e-5);
    ASSERT_TRUE(fit.m0.has_value());
    EXPECT_NEAR(*fit.m0, 3.794604, 1e-6);
    // The list still has four entries although the scale is held at 1, so readers can go on using
    // the same indexes.
    EXPECT_EQ(fit.FitParamErrors.size(), 4);
    double X = 0, Y = 0;
    X0Y0toX1Y1(fit, FitModel::Helmert, 1000, 2000, X, Y);
    // A rigid motion keeps lengths: the point must lie as far from (HelmertXo, HelmertYo) after
    // the conversion as it did from (Xtb, Ytb) before it.
    EXPECT_NEAR(std::hypot(X - fit.HelmertXo, Y - fit.HelmertYo), std::hypot(1000 - fit.Xtb, 2000 - fit.Ytb), 1e-9);
}

// The table a file's points fill takes the room of its cells: a row's list
// made at the heading row's width, the rows made at once, not grown a cell
// and a row at a time (344 B a row, 280 now).
TEST(CommonPointFiles, AFilledTableTakesTheRoomOfItsCells)
{
    TPointTable t = commonTable();
    std::vector<TCommonPointLine> points;
    for (int k = 0; k < 100000; ++k)
        points.push_back({QStringLiteral("P%1").arg(k), QStringLiteral("2345678.%1").arg(k), QStringLiteral("567890.2"),
                          QStringLiteral("2345690.9"), QStringLiteral("5678%1.4").arg(k)});
    const double peak = test_support::peakBytesOf([&] { FillCommonPoints(t, points, 10); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    // The limit sits between the 280 bytes a row takes now and the 344 it took when grown cell by
    // cell. The 10 rows asked for as a minimum have no effect at this size.
    EXPECT_LT(peak / 100000, 310) << peak / 1048576 << " MB";
    ASSERT_EQ(t.rowCount(), 100002);
    EXPECT_EQ(t.rows[2], (QStringList{"1", "P0", "2345678.0", "567890.2", "P0", "2345690.9", "56780.4"}));
    EXPECT_EQ(t.rows[100001][0], QStringLiteral("100000"));
    EXPECT_EQ(t.rows[100001][6], QStringLiteral("567899999.4"));
}

namespace {

// The cells of a grid, row by row.
QStringList gridCells(const platform::GridModel& g)
{
    QStringList all;
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.columnCount(); ++c)
            all << g.cell(c, r);
    return all;
}

} // namespace

// A file's text fills the page's grid straight from its lines: the cells are
// those its list of points fills, over a grid that held more rows before,
// with the blank line that ends a ".sl" file, the heading of a list and the
// lines that are no point.
TEST(CommonPointFiles, AFileFillsTheGridAsItsListOfPointsDoes)
{
    // All three line endings are mixed on purpose. Of the lines before the blank one, P3, P7 and
    // Điểm1 are points, while "1 2 3" and the line of tabs add none.
    const QString sl = QStringLiteral("3\tP3\t2345678.1\t567890.2\t2345690.9\t567880.4\t\t\r\nP7 1000 2000 1010 2010\n1 2 3\r"
                                      "Điểm1  1 2 3 4\n\t\t\t\t\t\n\nP9 1 2 3 4\n");
    const QString rpt = QStringLiteral("GeoTools list\r\nNAME ID X72 Y72 X2000 Y2000\n1 GPS1 2345678.100 567890.200 2345690.900 567880.400\n"
                                       "2 GPS2 1 2 3\n\n3\tGPS3\t2345000\t567000\t2345012\t566990;\n4 A 1,5 2 3 4 5 6\n");
    // Each text is also read as the other kind. As a list, sl gives only P3, the one line with
    // both a number and a name. As ".sl", rpt gives three from the lines before its blank one, the
    // heading among them.
    const struct {
        QString text;
        bool list;
        int minRows;
        size_t points;
    } cases[] = {{sl, false, 10, 3}, {sl, true, 0, 1}, {rpt, true, 0, 3}, {rpt, false, 10, 3},
                 {QString(), false, 10, 0}, {QString(), true, 0, 0}, {rpt, true, 12, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString() + (c.list ? " as a list" : " as .sl"));
        const auto points = c.list ? ReadRptText(c.text) : ReadSlText(c.text);
        EXPECT_EQ(points.size(), c.points);
        // The counting call must agree with the reader, because a caller sizes the grid from it
        // before filling.
        EXPECT_EQ(c.list ? CountRptPoints(c.text) : CountSlPoints(c.text), c.points);
        // Both grids start with 38 rows of old text, more than the new points need, so a cell that
        // is not cleared shows up in the comparison.
        platform::GridModel listed(7, 40), filled(7, 40);
        for (auto* g : {&listed, &filled}) {
            for (int r = 2; r < 40; ++r)
                for (int k = 0; k < 7; ++k)
                    g->setCell(k, r, QStringLiteral("cu %1").arg(r));
            TGridTable t(*g);
            SetTitleGrid(t, kCaptionPlane1, kCaptionPlane2);
        }
        TGridTable a(listed), b(filled);
        FillCommonPoints(a, points, c.minRows);
        c.list ? FillRptText(b, c.text, c.minRows) : FillSlText(b, c.text, c.minRows);
        EXPECT_EQ(gridCells(filled), gridCells(listed));
        // The same comparison on a plain table, since the fill works through the common table
        // interface and must not depend on the grid.
        TPointTable rows = commonTable(), text = commonTable();
        FillCommonPoints(rows, points, c.minRows);
        c.list ? FillRptText(text, c.text, c.minRows) : FillSlText(text, c.text, c.minRows);
        EXPECT_EQ(text.rows, rows.rows);
        EXPECT_EQ(SaveSlText(text), SaveSlText(rows));
    }
}

// A list of 100,000 points fills the page's grid without a list of them
// beside it: the points were 375 B each beside the grid (the fill 4.1 times
// the file's text), the fill is now the grid alone (1.2 times).
TEST(CommonPointFiles, AFileFillsTheGridWithoutAListOfItsPoints)
{
    QString text = QStringLiteral("NAME ID X72 Y72 X2000 Y2000\n");
    for (int k = 0; k < 100000; ++k)
        text += QStringLiteral("%1 GPS%1 2345%1.100 5678%1.200 2345690.900 567880.400\n").arg(k);
    const double bytes = double(text.size()) * 2;
    const auto fill = [&](auto&& into) {
        // A new grid of two rows for each run, so both measurements start from the same state.
        platform::GridModel grid(7, 2);
        TGridTable t(grid);
        SetTitleGrid(t, kCaptionHN72, kCaptionVN2000);
        const double peak = test_support::peakBytesOf([&] {
            // The two heading rows come on top of the points. Sizing happens inside the measured
            // part, so the grid's own growth counts in the peak.
            grid.setRowCount(int(CountRptPoints(text)) + 2);
            into(t);
        });
        EXPECT_EQ(grid.rowCount(), 100002);
        EXPECT_EQ(grid.cell(1, 100001), QStringLiteral("GPS99999"));
        EXPECT_EQ(grid.cell(6, 100001), QStringLiteral("567880.400"));
        return peak;
    };
    const double listed = fill([&](TCellTable& t) { FillCommonPoints(t, ReadRptText(text), 0); });
    const double filled = fill([&](TCellTable& t) { FillRptText(t, text, 0); });
    if (listed < 0 || filled < 0)
        GTEST_SKIP() << "the heap is not counted here";
    // Only the direct fill has a limit; the run with the list is measured to put its figure in the
    // message. Point k lands in row k + 2, so GPS99999 is in row 100001.
    EXPECT_LT(filled / bytes, 2.0) << filled / 1048576 << " MB, " << listed / 1048576 << " MB with the list, for "
                                   << bytes / 1048576 << " MB of text";
}
