// Foreign plane formats: PICKNET/APNET point tables, route lines and point
// numbers, GEOSOFT slope distances, DPSurvey, the general layout made from
// a single traverse, and Excel workbooks read back by xlrd and LibreOffice.
#include "network/plane/plane_foreign.h"
#include "support/oracles.h"

#include "network/plane/foreign_points.h"
#include "network/plane/plane_file.h"
#include "tests/network/plane/plane_test_support.h"
#include "tests/support/counted_heap.h"

#include "common/grid_cells.h"
#include "platform/core/dialogs.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"
#include "platform/xls/xls_workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

using namespace plane;
using plane_testing::ErrorWindowRecorder;
using plane_testing::readText;
using plane_testing::row;
using platform::GridModel;

namespace {

// Writes the bytes as given, line ends included. The file closes when f goes out of scope, so it
// can be loaded as soon as the helper returns. A failed ASSERT leaves only this helper; the
// calling test would go on.
void writeLegacy(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Five new points and two known points, with angles, sides and a route.
void network(PlaneDocument& doc)
{
    doc.TaoMoiKieu(0, 0, 0);
    doc.settings.Edit1 = QStringLiteral("Lưới Đông Hà");
    doc.settings.ComboBox3 = QStringLiteral("0.2mm");
    row(doc.Gridtoadogoc, 1, {QStringLiteral("K1"), QStringLiteral("1000"), QStringLiteral("2000")});
    row(doc.Gridtoadogoc, 2, {QStringLiteral("K2"), QStringLiteral("1500"), QStringLiteral("2500")});
    const QStringList st{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4"),
                         QStringLiteral("P5")};
    // The angle is packed as degrees, minutes and seconds: 1200530.5 is 120° 05' 30.5", which the
    // APNET writer splits into "120 5 30.5".
    row(doc.Gridgoc, 1, {QStringLiteral("K1"), st[0], st[1], QStringLiteral("1200530.5"), QStringLiteral("2")});
    // Each pass puts the station one point further on: P1 P2 P3, P2 P3 P4, P3 P4 P5, and at i = 4
    // the right point becomes K2. With the first row that makes five angles in one chain from K1
    // to K2.
    for (int i = 1; i < 5; ++i)
        row(doc.Gridgoc, i + 1, {st[i - 1], st[i], i < 4 ? st[i + 1] : QStringLiteral("K2"), QStringLiteral("1800000")});
    row(doc.Gridcanh, 1, {QStringLiteral("K1"), st[0], QStringLiteral("100.25")});
    row(doc.Gridpv, 1, {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("450000")});
    row(doc.Gridvongkhep, 1, {QStringLiteral("K1"), st[2], QStringLiteral("K2")});
}

TEST(ForeignPlane, PickNetNamesRoutesAndKnownPoints)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    // The second line gives the counts: 1 angle, 1 distance, 0 azimuths, 2 new points and 1 known
    // point. Three name lines follow the known point's coordinates, and angles, distances and
    // routes refer to points by their place among those names. Both routes run 3, 1, 2, once
    // packed in threes and once separated by spaces.
    writeLegacy(path, "Luoi\r\n1 1 0 2 1\r\n5 0.3 0.2 1 10000\r\n3 1000 2000\r\nA1\r\na1 \r\nA1 12.5\r\n"
                      "1 3 1 2 120 5 7.25 2\r\n1 3 1 100.5\r\n001003001002\r\n2 3 1 2\r\n");
    PlaneDocument doc;
    LoadFilePickNet(doc, path);
    EXPECT_EQ(doc.Griddocao.cell(1, 1), QStringLiteral("A1"));
    // "A1", "a1 " and "A1" count as one name despite the case and the trailing space, so the
    // second and third get a letter added. Without that, the grids could not tell points 1, 2 and
    // 3 apart.
    EXPECT_EQ(doc.Griddocao.cell(1, 2), QStringLiteral("A1A"));
    EXPECT_EQ(doc.Griddocao.cell(1, 3), QStringLiteral("A1B"));
    EXPECT_EQ(doc.Griddocao.cell(2, 3), QStringLiteral("12.5"));
    EXPECT_EQ(doc.settings.RadioGroup9, 1);
    // The coordinates line starts with 3, so they belong to the third name, A1B, and not to the
    // first.
    EXPECT_EQ(doc.Gridtoadogoc.cell(1, 1), QStringLiteral("A1B"));
    EXPECT_EQ(doc.Gridgoc.cell(2, 1), QStringLiteral("A1"));
    // 120, 5 and 7.25 are packed with minutes and seconds padded to two digits: 120 05 07.25.
    EXPECT_EQ(doc.Gridgoc.cell(4, 1), QStringLiteral("1200507.25"));
    EXPECT_EQ(doc.Gridcanh.cell(3, 1), QStringLiteral("100.5"));
    // The file's 0.3 becomes 3mm, a factor of ten; the APNET test shows the other direction, where
    // 0.2mm is written as 0.02.
    EXPECT_EQ(doc.settings.ComboBox3, QStringLiteral("3mm"));
    // Column 2 holds the route's second point, number 1, so the packed line and the separated line
    // must both give A1.
    for (int r : {1, 2})
        EXPECT_EQ(doc.Gridvongkhep.cell(2, r), QStringLiteral("A1")) << r;
}

TEST(ForeignPlane, RouteLinesPackedOrSeparated)
{
    QString width;
    // Cut in threes this is 001, 005, 012, 007; the leading route number is dropped and the rest
    // are points.
    EXPECT_EQ(RouteLinePoints(QStringLiteral("001005012007"), 1, &width), (std::vector<int>{5, 12, 7}));
    EXPECT_EQ(RouteLinePoints(QStringLiteral("1 5 12 7"), 2, &width), (std::vector<int>{5, 12, 7}));
    // Twelve digits divide by three and by four. In threes the line would begin with 000, in fours
    // it begins with 0001, which agrees with the route number 1 passed in, so the points are 0005
    // and 1012.
    EXPECT_EQ(RouteLinePoints(QStringLiteral("000100051012"), 1, &width), (std::vector<int>{5, 1012}));
    EXPECT_EQ(RouteLinePoints(QStringLiteral("0002000710130001"), 2, &width), (std::vector<int>{7, 1013, 1}));
    // A line with nothing but its route number has no points.
    EXPECT_TRUE(RouteLinePoints(QStringLiteral("001"), 1, &width).empty());
}

TEST(ForeignPlane, ApnetOfFiveNewAndTwoKnownPointsReadsBack)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    network(doc);
    const QString path = dir.filePath(QStringLiteral("a.sl"));
    QString error;
    ASSERT_TRUE(SavePickNet(doc, path, ForeignFormat::ApNet, &error)) << error.toStdString();
    const QStringList l = readText(path).split(QStringLiteral("\r\n"));
    // The title loses its Vietnamese marks on the way out: "Lưới Đông Hà" becomes "Luoi Dong Ha".
    EXPECT_EQ(l.value(0), QStringLiteral("Luoi Dong Ha"));
    // 5 angles, 1 distance, 1 azimuth, 5 new points and 2 known points, as network() fills them
    // in.
    EXPECT_EQ(l.value(1), QStringLiteral("5 1 1 5 2"));
    EXPECT_EQ(l.value(2), QStringLiteral("5.0 0.02 0.2 1.0 10000"));
    // New points are numbered first, P1 to P5 as 1 to 5, so the known points K1 and K2 become 6
    // and 7.
    EXPECT_EQ(l.value(3), QStringLiteral("6 1000 2000"));
    EXPECT_EQ(l.value(4), QStringLiteral("7 1500 2500"));
    // Title, counts, accuracies, two coordinate lines and seven names take indexes 0 to 11, so the
    // first angle stands at 12: angle 1, left point 6 (K1), station 1 (P1), right point 2 (P2),
    // then the value and the last cell of the row.
    EXPECT_EQ(l.value(12), QStringLiteral("1 6 1 2 120 5 30.5 2"));
    // Route 1 through 6, 3 and 7, which is K1, P3, K2, each number padded to three digits.
    EXPECT_TRUE(l.contains(QStringLiteral("001 006 003 007")));

    PlaneDocument back;
    LoadFilePickNet(back, path);
    EXPECT_EQ(back.settings.ComboBox3, QStringLiteral("0.2mm"));
    EXPECT_EQ(back.Gridgoc.cell(4, 1), QStringLiteral("1200530.5"));
    EXPECT_EQ(back.Gridgoc.cell(3, 5), QStringLiteral("K2"));
    EXPECT_EQ(back.Gridpv.cell(3, 1), QStringLiteral("450000"));
    EXPECT_EQ(back.Gridvongkhep.cell(2, 1), QStringLiteral("P3"));
}

TEST(ForeignPlane, UnknownNameAsksAndYesWritesNothing)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    network(doc);
    // A left point that no station, distance or azimuth names.
    row(doc.Gridgoc, 1, {QStringLiteral("X9")});
    platform::ScriptedDialogs dialogs;
    // Yes means stop: the save throws Abort after this one question, before a file exists at the
    // path.
    dialogs.queue(platform::DialogAnswer::Yes);
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    QString error;
    EXPECT_THROW(SavePickNet(doc, path, ForeignFormat::PickNet, &error), platform::Abort);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Tên góc (điểm trái) dòng: 1, cột: 1 không hợp lệ \"Dừng kiểm tra điểm\"?"));
    EXPECT_FALSE(QFile::exists(path));
    // Going on past both questions leaves that angle out; the file reads back.
    dialogs.clear();
    dialogs.queue(platform::DialogAnswer::No);
    dialogs.queue(platform::DialogAnswer::No);
    ASSERT_TRUE(SavePickNet(doc, path, ForeignFormat::PickNet, &error));
    // The spoiled angle is not counted either: 4 angles where the whole network has 5.
    EXPECT_EQ(readText(path).split(QStringLiteral("\r\n")).value(1), QStringLiteral("4 1 1 5 2"));
    PlaneDocument back;
    LoadFilePickNet(back, path);
    // With the first angle left out, the old second one, P1 P2 P3, moves up to row 1.
    EXPECT_EQ(back.Gridgoc.cell(1, 1), QStringLiteral("P1"));
}

// An azimuth or a closure route naming a point the writer numbers nowhere
// is asked about like an angle, never left out without a word.
TEST(ForeignPlane, AzimuthsAndRoutesWithoutNumbersAreAskedAbout)
{
    // Each case spoils one cell of a whole network and gives the exact question expected for it.
    // Cells are addressed column first, while the question names the row first, so setCell(2, 1,
    // ...) is asked about as row 1, column 2.
    struct Case {
        const char* what;
        std::function<void(PlaneDocument&)> spoil;
        const char* question;
    };
    const Case cases[] = {
        {"azimuth", [](PlaneDocument& d) { d.Gridpv.setCell(2, 1, QString()); },
         "Tên phương vị (điểm cuối) dòng: 1, cột: 2 không hợp lệ \"Dừng kiểm tra điểm\"?"},
        {"route", [](PlaneDocument& d) { d.Gridvongkhep.setCell(2, 1, QStringLiteral("X9")); },
         "Tên điểm tuyến khép dòng: 1, cột: 2 không hợp lệ \"Dừng kiểm tra điểm\"?"},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure below, since both cases run through the same checks.
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PlaneDocument doc;
        network(doc);
        c.spoil(doc);
        const QString path = dir.filePath(QStringLiteral("a.dat"));
        QString error;
        platform::ScriptedDialogs dialogs;
        dialogs.queue(platform::DialogAnswer::Yes);
        EXPECT_THROW(SavePickNet(doc, path, ForeignFormat::PickNet, &error), platform::Abort);
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_EQ(dialogs.asked()[0].text, QString::fromUtf8(c.question));
        EXPECT_FALSE(QFile::exists(path));
        // Going on: the count question follows, and the file leaves that one out.
        dialogs.clear();
        dialogs.queue(platform::DialogAnswer::No);
        dialogs.queue(platform::DialogAnswer::No);
        ASSERT_TRUE(SavePickNet(doc, path, ForeignFormat::PickNet, &error));
        ASSERT_EQ(dialogs.asked().size(), 2u);
        // The leading space is part of the question's text.
        EXPECT_TRUE(dialogs.asked()[1].text.startsWith(QStringLiteral(" Tổng số "))) << dialogs.asked()[1].text.toStdString();
    }
}

TEST(ForeignPlane, PointNumberOutsideTheTableGoesToTheErrorWindow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    // The angle on the eighth line names point 9, but the counts allow only 2 new points and 1
    // known point. The line reported to the error window is counted from 1.
    writeLegacy(path, "T\r\n1 0 0 2 1\r\n5 0.3 0.2\r\n3 1000 2000\r\nA\r\nB\r\nC\r\n1 1 9 2 0 0 0\r\n");
    ErrorWindowRecorder errors;
    PlaneDocument doc;
    EXPECT_THROW(LoadFilePickNet(doc, path), platform::Failure);
    EXPECT_EQ(errors.line, 8);
    EXPECT_EQ(errors.file, path);
}

TEST(ForeignPlane, GeoSoftSlopeDistancesAndClasses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.sl"));
    // The new point P1 takes number 1 and the known points K1 and K2 take 2 and 3, so the angle "2
    // 1 3 90 0 0" is K1, P1, K2. The first distance has an angle of 89° behind it and is a slope
    // distance; the other two have none.
    writeLegacy(path, "Geo\r\n2 1 1 0 3 1\r\n2 0.00003 0.00002 5 0.00005 0.00003 0 1\r\nP1\r\n1 K1 1000 2000\r\n"
                      "2 K2 1200 2000\r\n2 1 3 90 0 0\r\n2 1 100.123 89 0 0\r\n2 1 100.123\r\n1 3 100.000\r\n1\r\n"
                      "1 2 1 3\r\n");
    PlaneDocument doc;
    LoadFileGeoSoft(doc, path);
    EXPECT_EQ(doc.Gridtoadogoc.cell(1, 2), QStringLiteral("K2"));
    EXPECT_EQ(doc.Gridgoc.cell(1, 1), QStringLiteral("K1"));
    EXPECT_EQ(doc.Gridgoc.cell(2, 1), QStringLiteral("P1"));
    EXPECT_EQ(doc.Gridgoc.cell(4, 1), QStringLiteral("900000"));
    // 89° is measured from the vertical, so the horizontal distance is 100.123 × sin 89° =
    // 100.108. The same length without an angle stays 100.123 in the next row.
    EXPECT_EQ(doc.Gridcanh.cell(3, 1), QStringLiteral("100.108"));
    EXPECT_EQ(doc.Gridcanh.cell(3, 2), QStringLiteral("100.123"));
    EXPECT_EQ(doc.Gridcanh.cell(3, 3), QStringLiteral("100"));
    // Class 1 (a = 3 mm, b = 2 mm/km) for the first distance, class 2 after.
    EXPECT_EQ(doc.Gridcanh.cell(4, 1), QStringLiteral("0.0032"));
    EXPECT_EQ(doc.Gridcanh.cell(4, 2), QStringLiteral("0.0053"));
    EXPECT_EQ(doc.settings.ComboBox3, QStringLiteral("3mm"));
    // The route line is its number, 1, and then points 2, 1, 3, so the third point is K2.
    EXPECT_EQ(doc.Gridvongkhep.cell(3, 1), QStringLiteral("K2"));
}

TEST(ForeignPlane, SingleTraverseAsTheGeneralLayout)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    doc.TaoMoiKieu(1, 0, 0);
    row(doc.Gridtoadogoc, 1, {QStringLiteral("K1"), QStringLiteral("1000"), QStringLiteral("2000")});
    row(doc.Gridtoadogoc, 2, {QStringLiteral("K2"), QStringLiteral("1000"), QStringLiteral("2400")});
    // In a single traverse a row of this grid holds an angle, a distance and one point name, not
    // the three names of the general layout. The writer has to work out the left and right points
    // from the neighbouring rows.
    row(doc.Gridgoc, 1, {QStringLiteral("900000"), QStringLiteral("100"), QStringLiteral("A")});
    row(doc.Gridgoc, 2, {QStringLiteral("1800000"), QStringLiteral("100"), QStringLiteral("B")});
    row(doc.Gridgoc, 3, {QStringLiteral("1800000"), QStringLiteral("100"), QStringLiteral("C")});
    row(doc.Gridgoc, 4, {QStringLiteral("2700000"), QStringLiteral("0"), QStringLiteral("K2x")});
    // The last station is the second known point's neighbour: three stations.
    doc.Gridgoc.setCell(1, 4, QString());
    const QString path = dir.filePath(QStringLiteral("c.mb"));
    QString error;
    ASSERT_TRUE(SaveFileC(doc, path, &error)) << error.toStdString();
    const QStringList l = readText(path).split(QStringLiteral("\r\n"));
    // K1 is set before the stations A, B, C and K2 after them, and each run of three names becomes
    // an angle: K1 A B, A B C, B C K2. The end name comes from the coordinates grid, so the K2x
    // left in row 4 appears nowhere. Short marker lines (td, g, c, vk) open the sections.
    EXPECT_EQ(l.mid(0, 11), (QStringList{"td", "K1\t1000\t2000", "K2\t1000\t2400", "g", "K1\tA\tB\t900000",
                                         "A\tB\tC\t1800000", "B\tC\tK2\t1800000", "c", "A\tB\t100", "B\tC\t100", "vk"}));
    EXPECT_EQ(l.value(11), QStringLiteral("K1\tA\tB\tC\tK2"));
    PlaneDocument back;
    // The saved file must also pass the ordinary loader, which puts the traverse's end point in
    // the third angle.
    ASSERT_EQ(LoadFile(back, path), LoadResult::Loaded);
    EXPECT_EQ(back.Gridgoc.cell(3, 3), QStringLiteral("K2"));
}

TEST(ForeignPlane, DpSurveyRoundTrip)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    network(doc);
    row(doc.Griddocao, 1, {QStringLiteral("P1"), QStringLiteral("12.5")});
    const QString path = dir.filePath(QStringLiteral("d.mb"));
    QString error;
    ASSERT_TRUE(SaveFileDPS(doc, path, &error));
    // The heights file's first two lines are a header to the DPSurvey reader.
    QFile h(dir.filePath(QStringLiteral("d.h")));
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    // "P9 1" looks like a height but stands on the second line, so it must be skipped. If it were
    // read, P9 and not P1 would be in row 1.
    h.write("Heights\r\nP9 1\r\nP1 12.5\r\n");
    h.close();
    PlaneDocument back;
    LoadFileDPSurvey(back, path);
    EXPECT_EQ(back.settings.Edit1, QStringLiteral("Luoi Dong Ha"));
    EXPECT_EQ(back.Gridgoc.cell(4, 1), QStringLiteral("1200530.5"));
    EXPECT_EQ(back.Gridpv.cell(3, 1), QStringLiteral("450000"));
    EXPECT_EQ(back.Gridvongkhep.cell(3, 1), QStringLiteral("K2"));
    EXPECT_EQ(back.Griddocao.cell(1, 1), QStringLiteral("P1"));
    EXPECT_EQ(back.settings.ComboBox3, QStringLiteral("0.2mm"));
}

// A DPSurvey file of 300,000 routes reads a grid row a route, and writes
// back the very bytes it read at a few times their size: the file's text,
// not a string for each line.
TEST(ForeignPlane, DpSurveyOfManyRoutesWritesItsOwnBytesAtAFewTimesTheirSize)
{
    QTemporaryDir dir;
    // CRLF line ends and tabs between names match what the writer puts out; the comparison at the
    // end is byte for byte, so any other spacing here would fail it.
    QByteArray bytes = "Luoi\r\n2 0 0 0\r\n2 2 3 1\r\nK1\t1000\t2000\r\nK2\t1100\t2000\r\n";
    const int routes = 300000;
    for (int k = 0; k < routes; ++k)
        bytes += k % 2 ? "K1\tK2\r\n" : "K2\r\n";
    const QString path = dir.filePath(QStringLiteral("big.mb"));
    writeLegacy(path, bytes);
    PlaneDocument doc;
    LoadFileDPSurvey(doc, path);
    // The last k, 299999, is odd, so the last row holds K1 and K2. Checking it shows that the
    // whole file was read before the save is measured.
    ASSERT_EQ(doc.Gridvongkhep.cell(2, routes), QStringLiteral("K2"));
    const QString again = dir.filePath(QStringLiteral("again.mb"));
    QString error;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // Taken right after the peak is restarted, so the loaded grid and the test's own bytes are in
    // this base and only what the save adds is measured.
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ASSERT_TRUE(SaveFileDPS(doc, again, &error)) << error.toStdString();
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / double(bytes.size()), 5.0) << peak / 1048576 << " MB";
    EXPECT_EQ(readText(again).toLatin1(), bytes);
}

// A DPSurvey file of 400,000 routes, one name a line: the routes' rows are
// filled from the file's last lines to its first, each block of lines let go
// of once read, so the grid grows where the file's text and line starts were
// (held beside the whole grid, they took the read to 7.8 times the file;
// now 5.2).
TEST(ForeignPlane, DpSurveyRoutesAreReadWhereTheFilesTextWas)
{
    QTemporaryDir dir;
    QByteArray bytes = "Luoi\r\n2 0 0 0\r\n2 2 3 1\r\nK1\t1000\t2000\r\nK2\t1100\t2000\r\n";
    const int routes = 400000;
    for (int k = 0; k < routes; ++k) {
        // One route in three has two names, split by a space, and the lines end in a bare LF,
        // unlike the CRLF and tabs of the header.
        bytes += k % 3 ? "K2\n" : "K1 P" + QByteArray::number(k) + "\n";
        if (k % 1000 == 0)
            bytes += "\n"; // an empty line is no route
    }
    const QString path = dir.filePath(QStringLiteral("routes.mb"));
    writeLegacy(path, bytes);
    PlaneDocument doc;
    const double peak = test_support::peakBytesOf([&] { LoadFileDPSurvey(doc, path); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    const GridModel& vk = doc.Gridvongkhep;
    // One row a route plus the heading row; the 400 empty lines put in at every thousandth route
    // must add none.
    ASSERT_EQ(vk.rowCount(), routes + 1);
    // Both ends, and neighbours near the start and around 4096. Column 0 shows a row that slipped
    // by one, and the sample mixes routes of two names (0, 3, 4095 and the last) with routes of
    // one.
    for (const int k : {0, 1, 2, 3, 4095, 4096, 4097, 299999, routes - 1}) {
        EXPECT_EQ(vk.cell(0, k + 1), QString::number(k + 1));
        EXPECT_EQ(vk.cell(1, k + 1), k % 3 ? QStringLiteral("K2") : QStringLiteral("K1"));
        EXPECT_EQ(vk.cell(2, k + 1), k % 3 ? QString() : QStringLiteral("P%1").arg(k));
    }
    EXPECT_EQ(vk.cell(2, 0), QStringLiteral("Điểm 2"));
    EXPECT_EQ(doc.Gridtoadogoc.cell(1, 2), QStringLiteral("K2"));
    EXPECT_LT(peak / double(bytes.size()), 6.5) << peak / 1048576 << " MB for " << bytes.size() / 1048576.0 << " MB";
}

// Routes of many blocks are written as the whole text would be: in the legacy
// code page when it holds every letter, else all of it, the blocks written
// before the letter too, as UTF-8 with a byte-order mark.
TEST(ForeignPlane, DpSurveyRoutesOfManyBlocksAreWrittenAsTheirWholeText)
{
    QTemporaryDir dir;
    const int routes = 20000;
    // The code page holds "Mốc" but not "北", so the two runs take the two ways of writing.
    for (const QString& last : {QStringLiteral("Mốc"), QStringLiteral("北")}) {
        PlaneDocument doc;
        doc.Gridvongkhep.setRowCount(routes + 2);
        QString want;
        for (int r = 1; r <= routes; ++r) {
            // Only the very last route gets the special name, so when it does not fit, all the
            // earlier routes have already gone through as legacy text and must be written again.
            const QString a = QStringLiteral("Mốc%1").arg(r), b = r == routes ? last : QStringLiteral("P%1").arg(r);
            row(doc.Gridvongkhep, r, {a, b});
            want += a + QLatin1Char('\t') + b + QStringLiteral("\r\n");
        }
        const QString path = dir.filePath(QStringLiteral("routes.mb"));
        QString error;
        ASSERT_TRUE(SaveFileDPS(doc, path, &error)) << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString text = readText(path);
        ASSERT_TRUE(text.endsWith(want)) << last.toStdString();
        // The text read back is encoded in one go and compared with the file, so a seam between
        // blocks or a leftover legacy part would show up.
        EXPECT_EQ(bytes, platform::encodeForWrite(text, platform::TextEncoding::Legacy)) << last.toStdString();
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), last == QStringLiteral("北"));
    }
}

// A save writes its bytes as it makes them, a block of lines at a time, and
// the heights file after it the same way (the bytes were gathered whole and
// grown by doubling, one to two times the file beside the grids): in the
// legacy code page, or all of it again as UTF-8 with a mark when a letter
// is not in the code page.
TEST(ForeignPlane, ADpSurveySaveOfManyRoutesWritesItsBytesAPieceAtATime)
{
    QTemporaryDir dir;
    const int routes = 300000;
    for (const QString& last : {QStringLiteral("Mốc"), QStringLiteral("北")}) {
        PlaneDocument doc;
        network(doc);
        doc.Gridvongkhep.setRowCount(routes + 2);
        // Half as many heights as routes, so the heights file is also long enough to count if it
        // were gathered whole.
        doc.Griddocao.setRowCount(routes / 2 + 2);
        QString want, heights;
        for (int r = 1; r <= routes; ++r) {
            const QString a = QStringLiteral("Mốc%1").arg(r), b = r == routes ? last : QStringLiteral("P%1").arg(r);
            row(doc.Gridvongkhep, r, {a, b, QStringLiteral("K1")});
            want += a + QLatin1Char('\t') + b + QStringLiteral("\tK1\r\n");
            if (r <= routes / 2) {
                row(doc.Griddocao, r, {a, QStringLiteral("12.%1").arg(r)});
                heights += a + QStringLiteral(" 12.%1\r\n").arg(r);
            }
        }
        const QString path = dir.filePath(QStringLiteral("routes.mb"));
        QString error;
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        // want and heights are complete by now, so they belong to the base and do not count
        // against the save.
        const long before = test_support::heapKb(test_support::Heap::Peak);
        ASSERT_TRUE(SaveFileDPS(doc, path, &error)) << error.toStdString();
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The limit is under a third of the routes file, so a save that held all its bytes at once
        // would fail.
        EXPECT_LT(peak / double(bytes.size()), 0.3) << peak / 1048576 << " MB for " << bytes.size() / 1048576.0 << " MB";
        const QString text = readText(path);
        ASSERT_TRUE(text.endsWith(want)) << last.toStdString();
        EXPECT_EQ(bytes, platform::encodeForWrite(text, platform::TextEncoding::Legacy)) << last.toStdString();
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), last == QStringLiteral("北"));
        QFile h(HeightsFileOf(path));
        ASSERT_TRUE(h.open(QIODevice::ReadOnly));
        // The heights contain only "Mốc" names, so they stay in the legacy code page even in the
        // run where the routes file turns to UTF-8: each file is encoded by its own letters.
        EXPECT_EQ(h.readAll(), platform::encodeForWrite(heights, platform::TextEncoding::Legacy));
    }
}

TEST(ForeignPlane, ExcelSheetsReadBackByXlrdLibreOfficeAndUs)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    network(doc);
    row(doc.Griddocao, 1, {QStringLiteral("Mốc Đ3"), QStringLiteral("12.5")});
    const QString path = dir.filePath(QStringLiteral("luoi.xls"));
    // An old file is replaced only by a whole workbook.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QString error;
    ASSERT_TRUE(SaveXLS(doc, path, &error)) << error.toStdString();
    using namespace std::chrono_literals;
    // xlrd counts sheets, rows and columns from 0 and takes the row first. Sheet 5, cell (1, 1) is
    // the first height's name; sheet 1, cell (1, 4) is the first angle's value.
    const auto r = platform::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import sys,xlrd\nb=xlrd.open_workbook(sys.argv[1])\n"
                                              "print('|'.join(b.sheet_names()))\nprint(b.sheet_by_index(5).cell_value(1,1))\n"
                                              "print(b.sheet_by_index(1).cell_value(1,4))"),
         path},
        {}, 60s);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    const QStringList out = QString::fromUtf8(r.standardOutput).split(QLatin1Char('\n'));
    EXPECT_EQ(out.value(0), QStringLiteral("Bảng tọa độ gốc|Bảng trị đo góc|Bảng trị đo cạnh|Bảng trị phương vị|Tuyến kiểm "
                                           "tra khép|Bảng độ cao"));
    EXPECT_EQ(out.value(1), QStringLiteral("Mốc Đ3"));
    // Compared as a number.
    EXPECT_EQ(out.value(2).toDouble(), 1200530.5);

    // LibreOffice: every sheet as text; the sixth keeps the Vietnamese name.
    const auto lo = testing_support::convertWithOffice(
        {path}, QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,false,false,false,-1"), dir.path(), {},
        120s);
    ASSERT_TRUE(lo.finished) << lo.standardError.constData();
    const QString sixth = readText(dir.filePath(QStringLiteral("luoi-Bảng độ cao.csv")));
    EXPECT_TRUE(sixth.contains(QStringLiteral("Mốc Đ3"))) << sixth.toStdString();

    PlaneDocument back;
    back.TaoMoiKieu(0, 0, 0);
    ASSERT_TRUE(LoadFileXLS(back, path, &error)) << error.toStdString();
    EXPECT_EQ(back.Griddocao.cell(1, 1), QStringLiteral("Mốc Đ3"));
    EXPECT_EQ(back.Gridvongkhep.cell(2, 1), QStringLiteral("P3"));
    EXPECT_EQ(back.settings.ComboBox3, QStringLiteral("0.2mm"));
}

TEST(ForeignPlane, FourSheetWorkbookLeavesRoutesAndHeights)
{
    QTemporaryDir dir;
    platform::xls::Writer book;
    for (const char* name : {"a", "b", "c", "d"}) {
        platform::xls::Sheet s;
        s.name = QString::fromLatin1(name);
        // One heading row and one data row whose column 1 repeats the sheet's name, so a cell
        // tells which sheet it was filled from.
        s.rows = {{QStringLiteral("STT"), QStringLiteral("X")}, {QStringLiteral("1"), QString::fromLatin1(name)}};
        ASSERT_TRUE(book.addSheet(s));
    }
    const QString path = dir.filePath(QStringLiteral("four.xls"));
    ASSERT_TRUE(book.save(path));
    PlaneDocument doc;
    // Rows put in beforehand in the two grids that the workbook has no sheet for; they must
    // survive the load.
    row(doc.Gridvongkhep, 1, {QStringLiteral("R")});
    row(doc.Griddocao, 1, {QStringLiteral("H")});
    QString error;
    ASSERT_TRUE(LoadFileXLS(doc, path, &error));
    // Sheets are taken by position, not by name: the fourth, "d", fills the azimuths.
    EXPECT_EQ(doc.Gridpv.cell(1, 1), QStringLiteral("d"));
    EXPECT_EQ(doc.Gridvongkhep.cell(1, 1), QStringLiteral("R"));
    EXPECT_EQ(doc.Griddocao.cell(1, 1), QStringLiteral("H"));
    // The grid keeps its own column heading; the sheet's heading row, "STT" and "X", is not taken
    // over as data or as headings.
    EXPECT_EQ(doc.Gridcanh.cell(2, 0), QStringLiteral("Điểm cuối"));
    EXPECT_EQ(doc.settings.RadioGroup9, 0);
}

} // namespace
