// The foreign levelling formats: PICKNET and APNET written and read back,
// GEOSOFT read, Excel workbooks read back by xlrd, and point numbers that
// name no point.
#include "network/levelling/levelling_foreign.h"

#include "tests/network/plane/plane_test_support.h"

#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

using namespace levelling;
using plane_testing::readText;
using plane_testing::row;

namespace {

// ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not the
// calling test. The text is written as UTF-8, and the file is closed when f goes out of scope.
void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// The smallest network with all three grids in use: 001 and 005 are known, 003 is new, and one
// route runs through them. The leading zeros of the names would be lost if they were handled as
// numbers.
void network(LevellingDocument& doc)
{
    row(doc.Gridcaodogoc, 1, {QStringLiteral("001"), QStringLiteral("10.5")});
    row(doc.Gridcaodogoc, 2, {QStringLiteral("005"), QStringLiteral("12.0")});
    row(doc.Gridtridochenhcao, 1, {QStringLiteral("001"), QStringLiteral("003"), QStringLiteral("0.7"), QStringLiteral("1.2")});
    row(doc.Gridtridochenhcao, 2, {QStringLiteral("003"), QStringLiteral("005"), QStringLiteral("0.8"), QStringLiteral("0.9")});
    row(doc.Gridvongkhep, 1, {QStringLiteral("001"), QStringLiteral("003"), QStringLiteral("005")});
}

TEST(LevellingForeign, PicknetAndApnetRoutesAndTheirRoundTrip)
{
    QTemporaryDir dir;
    LevellingDocument doc;
    network(doc);
    QString error;
    // Point numbers: 003 new (1), then the known 001 (2) and 005 (3).
    for (bool apnet : {true, false}) {
        // APNET puts spaces between the fields of a route, PICKNET runs them together at three
        // digits each. So the route 001, 003, 005 becomes 2, 1, 3 in both, after a leading 001.
        const QString path = dir.filePath(apnet ? QStringLiteral("a.sl") : QStringLiteral("p.dat"));
        ASSERT_TRUE(SavePickNet(doc, path, apnet, &error)) << error.toStdString();
        // The empty part after the final CRLF is dropped, otherwise last() would be an empty
        // string and not the route.
        const QStringList lines = readText(path).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.last(), apnet ? QStringLiteral("001 002 001 003") : QStringLiteral("001002001003"));
        LevellingDocument back;
        // One loader reads both forms and has to turn the point numbers back into names.
        LoadFilePickNet(back, path);
        EXPECT_EQ(back.Gridcaodogoc.cell(1, 2), QStringLiteral("005"));
        EXPECT_EQ(back.Gridcaodogoc.cell(2, 1), QStringLiteral("10.5"));
        EXPECT_EQ(back.Gridtridochenhcao.cell(2, 2), QStringLiteral("005"));
        EXPECT_EQ(back.Gridtridochenhcao.cell(4, 1), QStringLiteral("1.2"));
        EXPECT_EQ(back.Gridvongkhep.cell(3, 1), QStringLiteral("005"));
        EXPECT_EQ(back.settings.EditCT, QStringLiteral("30mm"));
    }
}

TEST(LevellingForeign, ThousandPointsGetFourDigitNumbers)
{
    QTemporaryDir dir;
    LevellingDocument doc;
    // 500 known and 600 new points make 1100, more than three digits can number. K1 is used by
    // every difference but counts once.
    for (int k = 1; k <= 500; ++k)
        row(doc.Gridcaodogoc, k, {QStringLiteral("K%1").arg(k), QStringLiteral("1")});
    for (int k = 1; k <= 600; ++k)
        row(doc.Gridtridochenhcao, k, {QStringLiteral("K1"), QStringLiteral("N%1").arg(k), QStringLiteral("0.1"), QStringLiteral("1")});
    row(doc.Gridvongkhep, 1, {QStringLiteral("K1"), QStringLiteral("N1"), QStringLiteral("K2")});
    const QString path = dir.filePath(QStringLiteral("big.sl"));
    QString error;
    ASSERT_TRUE(SavePickNet(doc, path, true, &error));
    const QStringList lines = readText(path).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // New points are numbered first, N1 to N600 as 1 to 600, and the known ones follow, so K1 is
    // 601 and K2 is 602. The route K1, N1, K2 is therefore 601, 1, 602.
    EXPECT_EQ(lines.last(), QStringLiteral("0001 0601 0001 0602"));
    QString width;
    // Without spaces the line is cut into groups of four: 0001, 0601, 0001, 0602. The first group
    // is not a point and is left out of the result.
    EXPECT_EQ(RouteLinePoints(QStringLiteral("0001060100010602"), 1, &width), (std::vector<int>{601, 1, 602}));
}

TEST(LevellingForeign, GeosoftLengthsInKilometresAndTheLastPositiveCriterion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.sl"));
    // P1 and P2 are points 1 and 2, and A is 3. The difference "3 1" runs from A to P1, and the
    // route "1 3 1 2 3" drops its first number and reads A, P1, P2, A.
    writeText(path, QStringLiteral("Lưới GEO\n1 2 2 0\n0 20 30\nP1 P2\n3 A 10.0\n3 1 0.5 2345.6\n1 2 0.25\n1\n1 3 1 2 3\n"));
    LevellingDocument doc;
    LoadFileGeoSoft(doc, path);
    // The criteria line is "0 20 30", and the last positive value, 30, is taken.
    EXPECT_EQ(doc.settings.EditCT, QStringLiteral("30mm"));
    EXPECT_EQ(doc.Gridcaodogoc.cell(1, 1), QStringLiteral("A"));
    EXPECT_EQ(doc.Gridtridochenhcao.cell(1, 1), QStringLiteral("A"));
    // The length is given in metres and stored in kilometres with three decimals: 2345.6 becomes
    // 2.346. The second difference has no length, and its cell stays empty instead of showing
    // zero.
    EXPECT_EQ(doc.Gridtridochenhcao.cell(4, 1), QStringLiteral("2.346"));
    EXPECT_TRUE(doc.Gridtridochenhcao.cell(4, 2).isEmpty());
    EXPECT_EQ(doc.Gridvongkhep.cell(3, 1), QStringLiteral("P2"));
    EXPECT_EQ(doc.Gridvongkhep.cell(4, 1), QStringLiteral("A"));
}

TEST(LevellingForeign, APointNumberOutsideTheTableIsReportedAtItsLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.dat"));
    writeText(path, QStringLiteral("Lưới\n1 1 1\n2 10.0\nP1\nA\n1 1 9 0.5 1\n"));
    // The recorder has to exist before the load, since the line is reported while the file is
    // being read and the load then ends in an exception.
    plane_testing::ErrorWindowRecorder errors;
    LevellingDocument doc;
    EXPECT_THROW(LoadFilePickNet(doc, path), platform::Failure);
    EXPECT_EQ(errors.line, 6);
}

TEST(LevellingForeign, ExcelSheetsReadBackByXlrdAndByUs)
{
    QTemporaryDir dir;
    LevellingDocument doc;
    network(doc);
    // A name without a height, with letters outside ASCII, shows that a half-filled row and its
    // text both reach the workbook.
    doc.Gridcaodogoc.setCell(1, 3, QStringLiteral("Mốc Đ3"));
    const QString path = dir.filePath(QStringLiteral("luoi.xls"));
    QString error;
    ASSERT_TRUE(SaveXLS(doc, path, &error)) << error.toStdString();
    using namespace std::chrono_literals;
    // An independent reader checks the workbook, so an error shared by our writer and our loader
    // cannot hide. It needs python3 with xlrd at this path. xlrd counts from 0 with the row first,
    // so cell_value(3,1) is column 1 of row 3 in the grid.
    const auto r = platform::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import sys,xlrd\nb=xlrd.open_workbook(sys.argv[1])\n"
                                              "print('|'.join(b.sheet_names()))\nprint(b.sheet_by_index(0).cell_value(3,1))\n"
                                              "print(b.sheet_by_index(1).cell_value(1,3))"),
         path},
        {}, 60s);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    // value() gives an empty string for a line that was not printed, so short output fails a
    // comparison instead of stopping the program.
    const QStringList out = QString::fromUtf8(r.standardOutput).split(QLatin1Char('\n'));
    EXPECT_EQ(out.value(0), QStringLiteral("Bảng độ cao gốc|Bảng trị đo chênh cao|Tuyến kiểm tra khép"));
    EXPECT_EQ(out.value(1), QStringLiteral("Mốc Đ3"));
    // Compared as a number, because the way a cell's value is printed is not what is being
    // checked.
    EXPECT_EQ(out.value(2).toDouble(), 0.7);
    LevellingDocument back;
    ASSERT_TRUE(LoadFileXLS(back, path, &error));
    EXPECT_EQ(back.Gridvongkhep.cell(3, 1), QStringLiteral("005"));
    EXPECT_EQ(back.Gridcaodogoc.cell(1, 3), QStringLiteral("Mốc Đ3"));
}

} // namespace
