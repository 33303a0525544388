// The settlement document, its files and cycle folders, the processing into
// chart records and the charts, checked against hand computations and ezdxf.
#include "monitoring/settlement_charts.h"
#include "monitoring/settlement_document.h"
#include "monitoring/settlement_files.h"
#include "monitoring/settlement_processing.h"

#include "../platform/cad/cad_test_util.h"
#include "platform/cad/document.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "support/test_paths.h"
#include "tests/support/counted_heap.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace {

using namespace monitoring;

QString readAll(const QString& path)
{
    platform::DecodedText t;
    EXPECT_TRUE(platform::readTextFile(path, &t)) << qPrintable(path);
    return t.text;
}

void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// A document with cycles on the given dates and benchmark rows of cells.
void fill(SettlementDocument& d, const QStringList& dates, const QList<QStringList>& rows,
          InputKind input = InputKind::Height)
{
    d.input = input;
    d.GridCK.setRowCount(int(dates.size()) + 1);
    for (int k = 0; k < dates.size(); ++k)
        d.GridCK.setCell(1, k + 1, dates[k]);
    SetValueColumns(d);
    d.GridDC.setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            d.GridDC.setCell(c + 1, r + 1, rows[r][c]);
    ArrangeGrids(d);
}

// Every entity of a layer as (x, y) of its first point and text.
struct Drawn {
    QString layer;
    platform::cad::EntityType type;
    std::vector<platform::cad::PolyVertex> v;
    QString text;
};
std::vector<Drawn> drawn(const platform::cad::CadDocument& cad, const QString& layer)
{
    std::vector<Drawn> out;
    cad.forEachEntity([&](const platform::cad::Entity& e) {
        if (cad.LayerGetName(e.layer).compare(layer, Qt::CaseInsensitive) == 0)
            out.push_back({layer, e.type, e.v, e.shape().text});
    });
    return out;
}
std::vector<Drawn> texts(const platform::cad::CadDocument& cad, const QString& layer)
{
    std::vector<Drawn> out;
    for (const Drawn& d : drawn(cad, layer))
        if (d.type == platform::cad::EntityType::Text)
            out.push_back(d);
    return out;
}

TEST(SettlementDates, TypedFormsAndTheErrorText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"5-3-21", "05/03/2021"}, {"3/2021", "01/03/2021"}, {"15/03/2020", "15/03/2020"}, {"2020", "2020"},
        {"7-11-2019", "07/11/2019"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizeDateText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    QString err;
    EXPECT_EQ(TextToDate(QStringLiteral("31/02/2021"), &err), kNoDate);
    EXPECT_EQ(err, QStringLiteral("Chuỗi: \"31/02/2021\" không đúng định dạng ngày... \"Nhập lại\"!"));
    err.clear();
    EXPECT_EQ(TextToDate(QStringLiteral("  "), &err), kNoDate);
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(TextToDate(QStringLiteral("11/03/2021")) - TextToDate(QStringLiteral("01/03/2021")), 10);
    EXPECT_EQ(DateToText(TextToDate(QStringLiteral("1/3/2021"))), QStringLiteral("01/03/2021"));
}

TEST(SettlementDocument, EmptyCycleRowsGoWithTheirColumns)
{
    // Heights: cycle row r owns column r + 1; settlements: column r.
    for (const InputKind input : {InputKind::Height, InputKind::Settlement}) {
        SettlementDocument d;
        d.input = input;
        d.GridCK.setRowCount(5);
        d.GridCK.setCell(1, 1, QStringLiteral("01/03/2021"));
        d.GridCK.setCell(1, 3, QStringLiteral("01/05/2021"));
        SetValueColumns(d);
        for (int c = 2; c < d.GridDC.columnCount(); ++c)
            d.GridDC.setCell(c, 1, QStringLiteral("v%1").arg(c));
        DeleteCK(d);
        EXPECT_EQ(d.GridCK.rowCount(), 3);
        EXPECT_EQ(d.GridCK.cell(1, 2), QStringLiteral("01/05/2021"));
        if (input == InputKind::Height) {
            // Cycle 2 (column 3) and the empty last row (column 5) are gone.
            EXPECT_EQ(d.GridDC.cell(2, 1), QStringLiteral("v2"));
            EXPECT_EQ(d.GridDC.cell(3, 1), QStringLiteral("v4"));
        } else {
            // Cycle 2's column 2 is gone; cycle 3's settlements stay.
            EXPECT_EQ(d.GridDC.cell(2, 1), QStringLiteral("v3"));
            EXPECT_EQ(d.GridDC.cell(2, 0), QStringLiteral("S(mm)-C.kỳ 2"));
        }
    }
}

TEST(SettlementFiles, InputKindFollowsTheColumnCounts)
{
    SettlementDocument d;
    ReadSettlementText(d, QStringLiteral("Nhà A\r\n\t01/03/2021\t01/04/2021\t01/05/2021\r\n"
                                         "M1\t10.000\t9.995\t99999999\r\nM2\t11\t10.99\t10.98\r\n"));
    EXPECT_EQ(d.input, InputKind::Height);
    EXPECT_EQ(d.EditTCT, QStringLiteral("Nhà A"));
    EXPECT_EQ(d.GridDC.columnCount(), 5);
    EXPECT_EQ(d.GridDC.cell(2, 0), QStringLiteral("H(m)-C.kỳ 1"));
    EXPECT_EQ(d.GridDC.cell(4, 0), QStringLiteral("H(m)-C.kỳ 3"));
    EXPECT_EQ(d.GridDC.cell(4, 1), QString());      // 99999999 is no value
    EXPECT_EQ(d.GridCK.cell(1, 3), QStringLiteral("01/05/2021"));

    // "12 5" on line 2 is passed over; n - 1 values are settlements.
    ReadSettlementText(d, QStringLiteral("Nhà B\n12 5\n1-3-21 1-4-21 1-5-21\nM1 -5 -12.5\n"));
    EXPECT_EQ(d.input, InputKind::Settlement);
    EXPECT_EQ(d.GridCK.cell(1, 1), QStringLiteral("01/03/2021"));
    EXPECT_EQ(d.GridDC.columnCount(), 4);
    EXPECT_EQ(d.GridDC.cell(2, 0), QStringLiteral("S(mm)-C.kỳ 2"));
    EXPECT_EQ(d.GridDC.cell(3, 0), QStringLiteral("S(mm)-C.kỳ 3"));
    EXPECT_EQ(d.GridDC.cell(3, 1), QStringLiteral("-12.5"));
    // 61 days / 120 truncates to 0: the scale stays 1.
    EXPECT_EQ(d.sEdit2, QStringLiteral("1"));
}

TEST(SettlementFiles, HeightsSavedAsSettlements)
{
    QTemporaryDir dir;
    SettlementDocument d;
    fill(d, {"01/03/2021", "01/04/2021", "01/05/2021", "01/06/2021"},
         {{"M1", "10.000", "9.995", "9.9875", ""}, {"M2", "", "", "20.000", "19.99"}, {}, {"M4", "1", "", "", ""}});
    d.EditTCT = QStringLiteral("Công trình Đ1");
    const QString lun = dir.filePath(QStringLiteral("a.lun"));
    ASSERT_TRUE(WriteSettlementFile(d, lun));
    const QByteArray bytes = [&] { QFile f(lun); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("\r\n"));
    EXPECT_EQ(readAll(lun), QStringLiteral("Công trình Đ1\r\n\t01/03/2021\t01/04/2021\t01/05/2021\t01/06/2021\r\n"
                                           "M1\t-5.00\t-12.50\t99999999\r\n"
                                           "M2\t99999999\t99999999\t-10.00\r\n"
                                           "M4\t99999999\t99999999\t99999999\r\n"));
    // Read back: settlements, the reference cycle before the first value.
    SettlementDocument back;
    ASSERT_TRUE(ReadSettlementFile(back, lun));
    EXPECT_EQ(back.input, InputKind::Settlement);
    EXPECT_EQ(back.GridDC.cell(2, 1), QStringLiteral("-5.00"));
    EXPECT_EQ(back.GridDC.cell(4, 2), QStringLiteral("-10.00"));
    back.chart = ChartKind::Benchmark;
    SettlementRun run = VeBieudoData(back);
    // M4 keeps only its reference cycle: a chart of one zero.
    ASSERT_EQ(run.ListDiemLun.size(), 3u);
    EXPECT_EQ(run.ListDiemLun[1].C, 2);     // M2: first measured in cycle 3
    EXPECT_EQ(run.ListDiemLun[1].S, (std::vector<double>{kMissing, kMissing, 0, -10}));
    EXPECT_EQ(run.ListDiemLun[2].S, (std::vector<double>{0, kMissing, kMissing, kMissing}));
}

TEST(SettlementFiles, SettlementInputAndOtherNamesRoundTrip)
{
    QTemporaryDir dir;
    SettlementDocument d;
    fill(d, {"01/03/2021", "01/04/2021", "01/05/2021"}, {{"M1", "-5", "-12.5"}, {"M2", "", "-3"}, {"M3", "1.5", ""}},
         InputKind::Settlement);
    for (const QString& name : {QStringLiteral("s.lun"), QStringLiteral("s.dca"), QStringLiteral("s.sl"), QStringLiteral("DocaoLun")}) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(WriteSettlementFile(d, path)) << qPrintable(name);
        SettlementDocument back;
        ASSERT_TRUE(ReadSettlementFile(back, path));
        EXPECT_EQ(back.input, InputKind::Settlement) << qPrintable(name);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                EXPECT_EQ(back.GridDC.cell(c, r), d.GridDC.cell(c, r)) << qPrintable(name) << " " << c << "," << r;
    }
    // Heights kept as entered in the ".dca" layout, an empty cell as 99999999.
    SettlementDocument h;
    fill(h, {"01/03/2021", "01/04/2021"}, {{"M1", "10.000", ""}, {}, {"M3", "9", "8"}});
    const QString dca = dir.filePath(QStringLiteral("h.dca"));
    ASSERT_TRUE(WriteSettlementFile(h, dca));
    EXPECT_EQ(readAll(dca), QStringLiteral("Tên công trình\r\n\t01/03/2021\t01/04/2021\r\n\tM1\t10.000\t99999999\r\n\r\n\tM3\t9\t8\r\n"));
    SettlementDocument back;
    ASSERT_TRUE(ReadSettlementFile(back, dca));
    EXPECT_EQ(back.input, InputKind::Height);
    EXPECT_EQ(back.GridDC.cell(3, 1), QString());
    EXPECT_EQ(back.GridDC.cell(1, 2), QStringLiteral("M3"));
}

TEST(SettlementFiles, BadHeightRefusesTheSave)
{
    QTemporaryDir dir;
    SettlementDocument d;
    fill(d, {"01/03/2021", "01/04/2021"}, {{"M1", "10.000", "9,99"}});
    const QString lun = dir.filePath(QStringLiteral("bad.lun"));
    try {
        WriteSettlementFile(d, lun);
        FAIL() << "written";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("H(m)-C.kỳ 2 nhập không đúng số thực"));
    }
    EXPECT_EQ(d.GridDC.cellColor(3, 1), platform::kGridRed);
    EXPECT_FALSE(QFile::exists(lun));
}

TEST(SettlementFiles, AxisBlocksOpenAndSaveBack)
{
    QTemporaryDir dir;
    SettlementDocument d;
    ReadSettlementText(d, QStringLiteral("Trục 1\nA1 0 0\nA2 -5.5 20\nA3 -3 40 xx\nx\nTRUC B\nB1\t-1\t0\nB2\t-2\t10\n"));
    EXPECT_EQ(d.chart, ChartKind::Axis);
    EXPECT_EQ(d.PEditTruc, 2);
    EXPECT_EQ(d.GridT.cell(1, 0), QStringLiteral("Trục 1"));
    EXPECT_EQ(d.GridT.cell(4, 0), QStringLiteral("TRUC B"));
    EXPECT_EQ(d.GridT.cell(2, 3), QStringLiteral("-5.5"));
    EXPECT_EQ(d.GridT.cell(6, 3), QStringLiteral("10"));
    EXPECT_EQ(d.GridT.cell(0, 2), QStringLiteral("1"));
    const QString path = dir.filePath(QStringLiteral("t.dca"));
    ASSERT_TRUE(WriteSettlementFile(d, path));
    EXPECT_EQ(readAll(path), QStringLiteral("Trục 1\r\nA1\t0\t0\r\nA2\t-5.5\t20\r\nA3\t-3\t40\r\nTRUC B\r\nB1\t-1\t0\r\nB2\t-2\t10\r\n"));

    // Titles of the user's kept, others named by their group.
    d.GridT.setCell(1, 0, QStringLiteral("TRỤC A"));
    d.GridT.setCell(4, 0, QStringLiteral("X1"));
    ArrangeGrids(d);
    EXPECT_EQ(d.GridT.cell(1, 0), QStringLiteral("TRỤC A"));
    EXPECT_EQ(d.GridT.cell(4, 0), QStringLiteral("Trục: X2"));
    SetAxisCount(d, 3);
    EXPECT_EQ(d.GridT.columnCount(), 10);
    EXPECT_EQ(d.GridT.cell(7, 0), QStringLiteral("Trục: X3"));
    EXPECT_EQ(d.GridT.cell(1, 2), QStringLiteral("A1"));
}

TEST(SettlementFiles, CycleFolderInDateOrder)
{
    QTemporaryDir dir;
    // Twelve cycles, a month apart, named out of date order; written as the
    // levelling adjustment writes them (name, tab, padded height).
    for (int k = 1; k <= 12; ++k) {
        const int month = (k * 5) % 12 + 1;  // CK_1 is June, CK_2 November...
        QString text = QStringLiteral("Công trình X\r\n%1/%2/2021\r\n").arg(1, 2, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
        text += QStringLiteral("m1\t    10.%1\r\n").arg(month, 6, 10, QChar(u'0'));
        if (month >= 3)
            text += QStringLiteral("M9\t    20.%1\r\n").arg(month, 6, 10, QChar(u'0'));
        const QString sub = k > 6 ? QStringLiteral("sub/") : QString();
        QDir(dir.path()).mkpath(QStringLiteral("sub"));
        writeText(dir.filePath(sub + QStringLiteral("CK_%1.hh").arg(k)), text);
    }
    // A heading line "SỐ ..." puts the data one line lower, three columns.
    SettlementDocument d;
    d.GridDC.setCell(1, 5, QStringLiteral("OLD"));
    ASSERT_TRUE(ReadCycleFolder(d, dir.path()));
    EXPECT_EQ(d.filename, QDir(dir.path()).filePath(QStringLiteral("DocaoLun")));
    EXPECT_EQ(d.EditTCT, QStringLiteral("Công trình X"));
    ASSERT_EQ(d.GridCK.rowCount(), 13);
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(d.GridCK.cell(1, m), QStringLiteral("01/%1/2021").arg(m, 2, 10, QChar(u'0')));
    EXPECT_EQ(d.GridDC.cell(1, 1), QStringLiteral("M1"));
    EXPECT_EQ(d.GridDC.cell(1, 2), QStringLiteral("M9"));
    EXPECT_EQ(d.GridDC.cell(2, 1), QStringLiteral("10.000001"));
    EXPECT_EQ(d.GridDC.cell(13, 1), QStringLiteral("10.000012"));
    EXPECT_EQ(d.GridDC.cell(2, 2), QString());
    EXPECT_EQ(d.GridDC.cell(3, 2), QString());
    EXPECT_EQ(d.GridDC.cell(4, 2), QStringLiteral("20.000003"));
    EXPECT_EQ(d.GridDC.cell(1, 5), QString());  // what was there before is gone
    EXPECT_EQ(d.GridDC.cell(13, 0), QStringLiteral("H(m)-C.kỳ 12"));

    const CycleFile numbered = ParseCycleFile(QStringLiteral("T\n01/01/2021\nSỐ TT  Tên  H\n1 a1 5.5\n2\tB 2\t6.5\n"));
    EXPECT_EQ(numbered.names, (QStringList{QStringLiteral("A1"), QStringLiteral("B 2")}));
    EXPECT_EQ(numbered.heights, (QStringList{QStringLiteral("5.5"), QStringLiteral("6.5")}));
}

// A cycle file with a million empty lines among its benchmarks reads its
// benchmarks, holding little more than its text (a list entry for each line
// was 12 times the text).
TEST(SettlementFiles, ACycleFileFloodedWithEmptyLinesHoldsLittleMoreThanItsText)
{
    QString text = QStringLiteral("T\r\n01/01/2021\r\nSỐ TT  Tên  H\r\n1 a1 5.5\r");
    text += QString(1000000, QChar(u'\n')) + QStringLiteral("2\tB 2\t6.5\r\n") + QString(1000000, QChar(u'\n'));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const CycleFile f = ParseCycleFile(text);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_EQ(f.project, QStringLiteral("T"));
    EXPECT_EQ(f.dateText, QStringLiteral("01/01/2021"));
    EXPECT_EQ(f.names, (QStringList{QStringLiteral("A1"), QStringLiteral("B 2")}));
    EXPECT_EQ(f.heights, (QStringList{QStringLiteral("5.5"), QStringLiteral("6.5")}));
    EXPECT_LT(peak / double(text.size() * 2), 1.0) << peak / 1048576 << " MB";
}

// A height file of four benchmarks with a million empty lines among them
// reads its benchmarks into a grid of their rows, holding little more than
// its text (a list entry for each line was 14 times the text).
TEST(SettlementFiles, AHeightFileFloodedWithEmptyLinesHoldsLittleMoreThanItsText)
{
    QString text = QStringLiteral("Công trình\r\n\t01/03/2021\t01/04/2021\r\n\tM1\t10.000\t9.995\r\n");
    text += QString(1000000, QChar(u'\n')) + QStringLiteral("\tM2\t11\t10.99\r\n\tM3\t12\t11.98\r");
    text += QString(1000000, QChar(u'\n')) + QStringLiteral("\tM4\t9\t8.99\r\n");
    SettlementDocument d;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ReadSettlementText(d, text);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_EQ(d.EditTCT, QStringLiteral("Công trình"));
    ASSERT_EQ(d.GridDC.rowCount(), 5);
    EXPECT_EQ(d.GridDC.cell(1, 3), QStringLiteral("M3"));
    EXPECT_EQ(d.GridDC.cell(3, 4), QStringLiteral("8.99"));
    EXPECT_LT(peak / double(text.size() * 2), 1.0) << peak / 1048576 << " MB";
}

// A height file of 100,000 benchmarks: each line's columns go straight to
// the grid as views of the text (a list of every line's columns held beside
// the grid came to some 13 times the file).
TEST(SettlementFiles, ManyBenchmarkLinesGoStraightToTheGrid)
{
    constexpr int kBenchmarks = 100000;
    QString text = QStringLiteral("Công trình\r\n\t01/03/2021\t01/04/2021\t01/05/2021\r\n");
    for (int k = 0; k < kBenchmarks; ++k)
        text += QStringLiteral("M%1\t10.000\t9.995\t99999999\r\n").arg(k);
    const double input = double(text.toUtf8().size());
    SettlementDocument d;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ReadSettlementText(d, text);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_EQ(d.input, InputKind::Height);
    ASSERT_EQ(d.GridDC.rowCount(), kBenchmarks + 1);
    ASSERT_EQ(d.GridDC.columnCount(), 5);
    EXPECT_EQ(d.GridDC.cell(0, kBenchmarks), QString::number(kBenchmarks));
    EXPECT_EQ(d.GridDC.cell(1, kBenchmarks), QStringLiteral("M%1").arg(kBenchmarks - 1));
    EXPECT_EQ(d.GridDC.cell(3, kBenchmarks), QStringLiteral("9.995"));
    EXPECT_EQ(d.GridDC.cell(4, kBenchmarks), QString());
    EXPECT_LT(peak / input, 8.0) << peak / 1048576 << " MB for " << input / 1048576 << " MB";
}

// A save of a grid of a row for each of two million lines, three benchmarks
// among them: the ".dca" keeps an empty line for each blank row, written as
// its bytes are made (a list of the lines and the text of them were some 30
// times the file).
TEST(SettlementFiles, AFloodedGridIsSavedWithoutAListOfItsLines)
{
    QString text = QStringLiteral("Công trình\r\n\t01/03/2021\t01/04/2021\r\nM1\t10.000\t9.995\r\nM2\t11\t10.99\r\n");
    text += QString(2000000, QChar(u'\n'));
    SettlementDocument d;
    ReadSettlementText(d, text);
    ASSERT_EQ(d.GridDC.rowCount(), 2000004);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flood.dca"));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    QString error;
    ASSERT_TRUE(WriteSettlementFile(d, path, &error)) << error.toStdString();
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    QByteArray bytes;
    ASSERT_TRUE(platform::readFile(path, &bytes));
    const QByteArray head = "\xEF\xBB\xBF" "Công trình\r\n\t01/03/2021\t01/04/2021\r\n\tM1\t10.000\t9.995\r\n\tM2\t11\t10.99\r\n";
    EXPECT_TRUE(bytes.startsWith(head));
    EXPECT_EQ(bytes.size(), head.size() + 2 * (2000004 - 3));
    EXPECT_EQ(SettlementSaveLines(d, path).size(), 2000004 + 1);
    EXPECT_LT(peak / double(bytes.size()), 3.0) << peak / 1048576 << " MB for " << bytes.size() / 1048576.0 << " MB";
}

// A file of two benchmarks and two million empty lines, read and drawn as
// "Vẽ" does (which numbers every row of the grid) and saved: the numbered
// rows cost a few bytes each (each was once a row of 48 bytes, some 50 times
// the file).
TEST(SettlementFiles, AFloodOfEmptyLinesIsNumberedAndDrawnInLittleMoreThanItsText)
{
    constexpr int kLines = 2000000;
    QString text = QStringLiteral("Công trình\r\n\t01/03/2021\t01/04/2021\r\nM1\t10.000\t9.995\r\nM2\t11\t10.99\r\n");
    text += QString(kLines, QChar(u'\n'));
    const double input = double(text.toUtf8().size());
    SettlementDocument d;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ReadSettlementText(d, text);
    const SettlementRun run = VeBieudoData(d);
    const QByteArray bytes = SettlementSaveBytes(d, QStringLiteral("flood.lun"));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    ASSERT_EQ(d.GridDC.rowCount(), kLines + 4);
    EXPECT_EQ(d.GridDC.cell(0, kLines + 3), QString::number(kLines + 3));
    EXPECT_EQ(d.GridDC.cell(1, 2), QStringLiteral("M2"));
    EXPECT_EQ(run.ListDiemLun.size(), 2u);
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF" "Công trình\r\n\t01/03/2021\t01/04/2021\r\nM1\t-5.00\r\nM2\t-10.00\r\n"));
    EXPECT_LT(peak / input, 8.0) << peak / 1048576 << " MB for " << input / 1048576 << " MB";
}

// Charts by cycle of a height file of 100,000 benchmarks and three cycles:
// every cycle lists the same benchmarks, and their names are held once, one
// string for them all (each cycle's list of them, a string a name, took
// the run to 12 times the file; now 5).
TEST(SettlementProcessing, TheCyclesOfAChartByCycleHoldTheirBenchmarksNamesOnce)
{
    constexpr int kBenchmarks = 100000;
    QString text = QStringLiteral("Công trình\r\n\t01/03/2021\t01/04/2021\t01/05/2021\r\n");
    for (int k = 0; k < kBenchmarks; ++k)
        text += QStringLiteral("M%1\t10.000\t9.995\t9.990\r\n").arg(k);
    const double input = double(text.toUtf8().size());
    SettlementDocument d;
    ReadSettlementText(d, text);
    text.clear();
    d.chart = ChartKind::Cycle;
    VeBieudoData(d); // the grids are arranged once
    SettlementRun run;
    const double peak = test_support::peakBytesOf([&] { run = VeBieudoData(d); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    ASSERT_EQ(run.ListCKLun.size(), 3u);
    for (const TCKLun& c : run.ListCKLun) {
        ASSERT_EQ(c.Ten.size(), kBenchmarks);
        EXPECT_EQ(c.Ten[0], QStringLiteral("M0"));
        EXPECT_EQ(c.Ten.value(kBenchmarks - 1), QStringLiteral("M%1").arg(kBenchmarks - 1));
        EXPECT_EQ(c.Ten.value(kBenchmarks), QString());
    }
    EXPECT_NEAR(run.ListCKLun[2].S[kBenchmarks - 1], -10, 1e-9);
    EXPECT_LT(peak / input, 8.0) << peak / 1048576 << " MB for " << input / 1048576 << " MB";
}

TEST(SettlementProcessing, BenchmarkBandsAndPositions)
{
    SettlementDocument d;
    fill(d, {"01/03/2021", "11/03/2021", "31/03/2021"}, {{"M1", "10.000", "9.995", "9.9875"}, {"M2", "", "5", "5.015"}});
    SettlementRun run = VeBieudoData(d);
    ASSERT_EQ(run.ListDiemLun.size(), 2u);
    const TDiemLun& a = run.ListDiemLun[0];
    ASSERT_EQ(a.S.size(), 3u);
    EXPECT_NEAR(a.S[1], -5, 1e-9);
    EXPECT_NEAR(a.S[2], -12.5, 1e-9);
    // smax 0: zero line at T = 500000; range 12500 >= 10000: margins 10000.
    EXPECT_DOUBLE_EQ(a.Y0, 510000);
    EXPECT_NEAR(a.Ym, 500000 - 12500 - 10000, 1e-6);
    EXPECT_NEAR(a.Y[0] - a.Y[1], 5000, 1e-6);
    EXPECT_NEAR(a.Y[0] - a.Y[2], 12500, 1e-6);
    EXPECT_DOUBLE_EQ(a.X[0], 31000);
    EXPECT_DOUBLE_EQ(a.X[1], 41000);   // 10 days at TL ngang 1
    EXPECT_DOUBLE_EQ(a.X[2], 61000);
    const TDiemLun& b = run.ListDiemLun[1];
    EXPECT_EQ(b.C, 1);
    EXPECT_EQ(b.Y[0], kMissing);
    // The next band starts 100000 below the first one.
    const double cursor = 500000 - (a.Y0 - a.Ym) - 100000;
    // M2: smax 15, range 15000, margin 10000.
    EXPECT_NEAR(b.Y0, cursor - 15000 + 10000, 1e-6);
    // The highest point at T = cursor - smax: the zero line another smax below.
    EXPECT_NEAR(b.Y[2], cursor - 15000, 1e-6);
    EXPECT_NEAR(b.Y[1], cursor - 30000, 1e-6);

    // Two cycles with plotted ranges 5000 and 15000: margins 20000 and 10000.
    SettlementDocument c;
    c.chart = ChartKind::Cycle;
    fill(c, {"01/03/2021", "01/04/2021", "01/05/2021"}, {{"M1", "-5", "-15"}, {"M2", "0", "0"}},
         InputKind::Settlement);
    c.sEdit2 = QStringLiteral("2");
    SettlementRun cr = VeBieudoData(c);
    ASSERT_EQ(cr.ListCKLun.size(), 3u);
    EXPECT_NEAR(cr.ListCKLun[1].Y0 - cr.ListCKLun[1].Ym, 5000 + 40000, 1e-6);
    EXPECT_NEAR(cr.ListCKLun[2].Y0 - cr.ListCKLun[2].Ym, 15000 + 20000, 1e-6);
    EXPECT_DOUBLE_EQ(cr.ListCKLun[1].X[1], 1000 + 30000 + 25000);
}

TEST(SettlementProcessing, CycleHeightsCountFromTheFirstMeasurement)
{
    SettlementDocument d;
    d.chart = ChartKind::Cycle;
    fill(d, {"01/03/2021", "01/04/2021", "01/05/2021"}, {{"M1", "", "7.000", "6.990"}, {"M2", "1", "1.002", ""}});
    SettlementRun run = VeBieudoData(d);
    ASSERT_EQ(run.ListCKLun.size(), 3u);
    EXPECT_EQ(run.ListCKLun[0].S, (std::vector<double>{kMissing, 0}));
    EXPECT_NEAR(run.ListCKLun[1].S[0], 0, 1e-9);
    EXPECT_NEAR(run.ListCKLun[2].S[0], -10, 1e-9);
    EXPECT_NEAR(run.ListCKLun[1].S[1], 2, 1e-9);
    EXPECT_EQ(run.ListCKLun[2].S[1], kMissing);
    EXPECT_EQ(run.ListCKLun[2].Y[1], kMissing);
}

TEST(SettlementProcessing, AxesCentredUnderTheFirst)
{
    SettlementDocument d;
    d.chart = ChartKind::Axis;
    d.PEditTruc = 3;
    ArrangeGrids(d);
    const double spans[] = {100, 80, 120};
    for (int a = 0; a < 3; ++a) {
        const int c = 1 + 3 * a;
        d.GridT.setCell(c, 2, QStringLiteral("P1"));
        d.GridT.setCell(c + 1, 2, QStringLiteral("0"));
        d.GridT.setCell(c + 2, 2, QStringLiteral("0"));
        d.GridT.setCell(c, 3, QStringLiteral("P2"));
        d.GridT.setCell(c + 1, 3, QStringLiteral("-4"));
        d.GridT.setCell(c + 2, 3, QString::number(spans[a]));
    }
    d.sEdit1 = QStringLiteral("0.1");
    SettlementRun run = VeBieudoData(d);
    ASSERT_EQ(run.ListCKLun.size(), 3u);
    EXPECT_DOUBLE_EQ(run.ListCKLun[0].X0, 1000);
    EXPECT_DOUBLE_EQ(run.ListCKLun[1].X0, 11000);
    EXPECT_DOUBLE_EQ(run.ListCKLun[2].X0, -9000);
    EXPECT_DOUBLE_EQ(run.ListCKLun[2].X[1], -9000 + 120000);
    EXPECT_NEAR(run.ListCKLun[0].Y[1] - run.ListCKLun[0].Y1, -40000, 1e-6);
    EXPECT_NEAR(run.ListCKLun[1].Y0, run.ListCKLun[0].Ym - 60000 + 10000, 1e-6);
}

TEST(SettlementProcessing, RefusedRuns)
{
    struct Case {
        const char* edit1;
        const char* edit2;
        const char* edit3;
        const char* date;
        const char* height;
        const char* message;
    } cases[] = {
        {"abc", "1", "10", "01/04/2021", "9.9", "Ô \"TL đứng: 1/\" phải là một số khác 0: \"abc\"."},
        {"1", "0", "10", "01/04/2021", "9.9", "Ô \"TL ngang: 1/\" phải là một số khác 0: \"0\"."},
        {"1", "1", "", "01/04/2021", "9.9", "Ô \"Thang ghi\" phải là một số khác 0: \"\"."},
        {"1", "1", "10", "31/02/2021", "9.9",
         "Chu kỳ 2: Chuỗi: \"31/02/2021\" không đúng định dạng ngày... \"Nhập lại\"!"},
        {"1", "1", "10", "01/04/2021", "9.9x", "Độ cao nhập không đúng số thực"},
    };
    for (const Case& k : cases) {
        SettlementDocument d;
        fill(d, {"01/03/2021", QString::fromUtf8(k.date)}, {{"M1", "10", QString::fromUtf8(k.height)}});
        d.sEdit1 = QString::fromUtf8(k.edit1);
        d.sEdit2 = QString::fromUtf8(k.edit2);
        d.sEdit3 = QString::fromUtf8(k.edit3);
        try {
            VeBieudoData(d);
            ADD_FAILURE() << k.message;
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.message(), QString::fromUtf8(k.message));
        }
    }
}

TEST(SettlementCharts, BenchmarkChartInTheDrawing)
{
    QTemporaryDir dir;
    SettlementDocument d;
    d.EditTCT = QStringLiteral("Nhà máy");
    fill(d, {"01/03/2021", "11/03/2021", "31/03/2021"}, {{"M1", "10.000", "9.995", "9.987655"}});
    SettlementRun run = VeBieudoData(d);
    platform::cad::CadDocument cad;
    DrawSettlementCharts(cad, run);
    const TDiemLun& b = run.ListDiemLun[0];
    const double Z = b.Y[0];
    // The line through the three points; values with two decimals 3000 below.
    const auto line = drawn(cad, QStringLiteral("DoThiLun"));
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(line[0].v.size(), 3u);
    EXPECT_NEAR(line[0].v[2].y, Z - 12345, 1e-6);
    const auto values = texts(cad, QStringLiteral("Text_Dolun"));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].text, QStringLiteral("0.00"));
    EXPECT_EQ(values[2].text, QStringLiteral("-12.35"));
    EXPECT_NEAR(values[2].v[0].y, Z - 12345 - 3000, 1e-6);
    // Scale labels 0 up, then -10 at Z - 10000; the cycle marks over every cycle.
    QStringList labels;
    QStringList marks;
    for (const Drawn& t : texts(cad, QStringLiteral("Text_ChuKy"))) {
        if (t.v[0].x == b.X0 - 5000) {
            labels << t.text;
            if (t.text == QStringLiteral("-10")) {
                EXPECT_NEAR(t.v[0].y, Z - 10000, 1e-6);
            }
        } else {
            marks << platform::cad::tcvn3ToUnicode(t.text);
        }
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("-10"), QStringLiteral("-20")}));
    EXPECT_EQ(marks, (QStringList{QStringLiteral("Chu kỳ"), QStringLiteral("01/03/2021"), QStringLiteral("Chu kỳ"),
                                  QStringLiteral("11/03/2021"), QStringLiteral("Chu kỳ"), QStringLiteral("31/03/2021")}));
    const auto title = texts(cad, QStringLiteral("Text_TieuDe"));
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(platform::cad::tcvn3ToUnicode(title[0].text), QStringLiteral("Biểu đồ lún, Nhà máy- Mốc: M1"));

    // ezdxf reads the same drawing back clean, the points where we put them.
    const QString path = dir.filePath(QStringLiteral("moc.dxf"));
    ASSERT_TRUE(cad.FileSaveAs(path));
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("monitoring/chart_check.py")), path},
                                        {}, std::chrono::seconds(60));
    ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.standardOutput).object();
    EXPECT_TRUE(o[QStringLiteral("errors")].toArray().isEmpty());
    EXPECT_TRUE(o[QStringLiteral("bad_layers")].toArray().isEmpty());
    EXPECT_EQ(o[QStringLiteral("layers")].toObject()[QStringLiteral("Cotdung")].toInt(), 4);
    const QJsonArray pl = o[QStringLiteral("polylines")].toObject()[QStringLiteral("DoThiLun")].toArray();
    ASSERT_EQ(pl.size(), 1);
    const QJsonArray pts = pl[0].toArray();
    ASSERT_EQ(pts.size(), 3);
    EXPECT_NEAR(pts[1].toArray()[0].toDouble(), 41000, 1e-6);
    EXPECT_NEAR(pts[1].toArray()[1].toDouble(), Z - 5000, 1e-6);
    const QJsonArray vt = o[QStringLiteral("texts")].toObject()[QStringLiteral("Text_Dolun")].toArray();
    ASSERT_EQ(vt.size(), 3);
    EXPECT_EQ(vt[2].toArray()[0].toString(), QStringLiteral("-12.35"));
    EXPECT_NEAR(vt[2].toArray()[1].toDouble(), 61000, 1e-6);
    EXPECT_NEAR(vt[2].toArray()[2].toDouble(), Z - 12345 - 3000, 1e-6);
}

TEST(SettlementCharts, CycleChartsScalesAndTitles)
{
    for (const double td : {1.0, 2.0}) {
        SettlementDocument d;
        d.chart = ChartKind::Cycle;
        fill(d, {"01/03/2021", "01/04/2021", "01/05/2021"}, {{"M1", "10", "10.015", "9.98"}, {"M2", "10", "10", "10"}});
        d.sEdit1 = QString::number(td);
        SettlementRun run = VeBieudoData(d);
        platform::cad::CadDocument cad;
        DrawSettlementCharts(cad, run);
        QStringList titles;
        for (const Drawn& t : texts(cad, QStringLiteral("Text_TieuDe")))
            titles << platform::cad::tcvn3ToUnicode(t.text);
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Biểu đồ lún, Tên công trình- Chu kỳ 2 (01/04/2021)"),
                                       QStringLiteral("Biểu đồ lún, Tên công trình- Chu kỳ 3 (01/05/2021)")}));
        // Chart 3: settlements -20 and 0, zero line Y1; labels every 10 mm.
        const TCKLun& c = run.ListCKLun[2];
        std::map<QString, double> labels;
        for (const Drawn& t : texts(cad, QStringLiteral("Text_Moc")))
            if (t.v[0].x == c.X0 - 5000 && t.v[0].y <= c.Y0 + 1 && t.v[0].y >= c.Ym - 30000)
                labels[t.text] = (t.v[0].y - c.Y1) * td;
        EXPECT_NEAR(labels[QStringLiteral("0")], 0, 1e-6) << td;
        EXPECT_NEAR(labels[QStringLiteral("10")], 10000, 1e-6) << td;
        EXPECT_NEAR(labels[QStringLiteral("-10")], -10000, 1e-6) << td;
        EXPECT_NEAR(labels[QStringLiteral("-20")], -20000, 1e-6) << td;
    }
}

TEST(SettlementCharts, CombinedChartLabelsAndLayers)
{
    // Five cycles; benchmark 0 at position 3 is 1.5 mm above, 1.5 below, 2 below
    // and 2.5 below its position-1 value.
    const double deltas[] = {1.5, -1.5, -2.0, -2.5};
    const double expect[] = {1000, -2000, -2000, -1000};
    for (int k = 0; k < 4; ++k) {
        SettlementDocument d;
        d.chart = ChartKind::Cycle;
        d.CBoxVetren1dothi = true;
        fill(d, {"15/03/2020", "15/04/2020", "15/05/2020", "15/06/2020", "15/07/2020"},
             {{"M1", "-10", "-3", QString::number(-10 + deltas[k]), "-4"}, {"M2", "-1", "-1", "-1", "-1"}},
             InputKind::Settlement);
        SettlementRun run = VeBieudoData(d);
        platform::cad::CadDocument cad;
        DrawSettlementCharts(cad, run);
        const auto t = texts(cad, QStringLiteral("Text_Dolun_15-06-2020"));
        ASSERT_EQ(t.size(), 2u);
        const TCKLun& c3 = run.ListCKLun[3];
        EXPECT_NEAR(t[0].v[0].y - c3.Y[0], expect[k], 1e-6) << k;
        EXPECT_NEAR(t[0].v[0].x, c3.X[0] - 1000, 1e-6);
        if (k == 0) {
            EXPECT_GE(cad.layerIndex(QStringLiteral("DoThiLun_15-04-2020")), 0);
            EXPECT_EQ(cad.GetLayerByID(cad.layerIndex(QStringLiteral("DoThiLun_15-05-2020")))->color, 2);
            // Marks once per benchmark; bars to the lowest point over all cycles.
            int marks = 0;
            for (const Drawn& m : texts(cad, QStringLiteral("Text_Moc")))
                marks += platform::cad::tcvn3ToUnicode(m.text).startsWith(QStringLiteral("mốc"), Qt::CaseInsensitive);
            EXPECT_EQ(marks, 2);
            const auto bars = drawn(cad, QStringLiteral("Cotdung"));
            ASSERT_EQ(bars.size(), 2u);
            EXPECT_NEAR(bars[0].v[1].y, c3.Y1 - 10000, 1e-6);
        }
    }
}

TEST(SettlementCharts, AxisChartTicksInsideTheBand)
{
    SettlementDocument d;
    ReadSettlementText(d, QStringLiteral("Trục 1\nA1 0 0\nA2 -25 20\nA3 -3 40\n"));
    d.sEdit1 = QStringLiteral("0.1");
    d.sEdit3 = QStringLiteral("10");
    SettlementRun run = VeBieudoData(d);
    platform::cad::CadDocument cad;
    DrawSettlementCharts(cad, run);
    const TCKLun& a = run.ListCKLun[0];
    for (const Drawn& t : texts(cad, QStringLiteral("Text_Dolun"))) {
        EXPECT_GT(t.v[0].y, a.Ym);
        EXPECT_LT(t.v[0].y, a.Y0);
    }
    QStringList labels;
    for (const Drawn& t : texts(cad, QStringLiteral("Text_Dolun")))
        labels << t.text;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("-10"), QStringLiteral("-20"), QStringLiteral("0")}));
    // The first point has no bar; every point its name.
    EXPECT_EQ(drawn(cad, QStringLiteral("Cotdung")).size(), 2u);
    EXPECT_EQ(texts(cad, QStringLiteral("Text_Moc")).size(), 3u);
}


TEST(SettlementCharts, BenchmarkLinesAgreeWithNumpy)
{
    QTemporaryDir dir;
    SettlementDocument d;
    fill(d, {"05/01/2021", "15/02/2021", "30/03/2021", "10/05/2021"},
         {{"M1", "10.0000", "9.9962", "9.9921", "9.9898"},
          {"M2", "", "11.2000", "11.2035", "11.1949"},
          {"M3", "9.8000", "", "9.7968", "9.7951"}});
    d.sEdit1 = QStringLiteral("0.5");
    d.sEdit2 = QStringLiteral("3");
    SettlementRun run = VeBieudoData(d);
    platform::cad::CadDocument cad;
    DrawSettlementCharts(cad, run);
    const QString path = dir.filePath(QStringLiteral("oracle.dxf"));
    ASSERT_TRUE(cad.FileSaveAs(path));
    const QString json = QStringLiteral(
        R"({"days": [0, 41, 84, 125], "TyleDung": 0.5, "TyleNgang": 3,
            "heights": [[10.0, 9.9962, 9.9921, 9.9898], [null, 11.2, 11.2035, 11.1949], [9.8, null, 9.7968, 9.7951]]})");
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("monitoring/settlement_oracle.py")), path, json},
                                        {}, std::chrono::seconds(60));
    ASSERT_EQ(r.exitCode, 0) << r.standardOutput.constData() << r.standardError.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.standardOutput).object();
    EXPECT_LT(o[QStringLiteral("worst")].toDouble(), 1e-6);
    EXPECT_EQ(o[QStringLiteral("errors")].toInt(), 0);
}

} // namespace

TEST(SettlementCharts, TheObjectCountBoundsWhatEachKindDraws)
{
    // Every kind and input, on a small project: the count the run is judged
    // by is never below what is drawn, and the drawing's watchers hear of the
    // charts once.
    struct Case {
        ChartKind chart;
        bool combined;
        InputKind input;
    };
    const Case cases[] = {{ChartKind::Benchmark, false, InputKind::Height}, {ChartKind::Benchmark, false, InputKind::Settlement},
                          {ChartKind::Cycle, false, InputKind::Height},     {ChartKind::Cycle, true, InputKind::Height},
                          {ChartKind::Cycle, true, InputKind::Settlement}};
    for (const Case& k : cases) {
        SettlementDocument d;
        d.chart = k.chart;
        d.CBoxVetren1dothi = k.combined;
        const bool height = k.input == InputKind::Height;
        fill(d, {"01/03/2021", "11/03/2021", "31/03/2021", "30/04/2021"},
             {{"M1", height ? "10" : "0", height ? "9.995" : "-5", height ? "99999999" : "", height ? "9.96" : "-40"},
              {"M2", height ? "12" : "0", height ? "12.01" : "10", height ? "11.98" : "-20", height ? "11.97" : "-30"}},
             k.input);
        const SettlementRun run = VeBieudoData(d);
        platform::cad::CadDocument cad;
        int told = 0;
        cad.onChanged = [&] { ++told; };
        DrawSettlementCharts(cad, run);
        const size_t drawnCount = size_t(cad.CountEntities());
        EXPECT_GT(drawnCount, 10u);
        EXPECT_LE(drawnCount, SettlementChartEntities(run)) << int(k.chart) << k.combined;
        EXPECT_GE(drawnCount * 3 / 2, SettlementChartEntities(run)) << int(k.chart) << k.combined;
        EXPECT_EQ(told, 1);
    }
    SettlementDocument axes;
    ReadSettlementText(axes, QStringLiteral("Trục 1\r\nA1\t0\t0\r\nA2\t-12.5\t15\r\nA3\t-18.2\t30\r\nTrục 2\r\nB1\t0\t0\r\nB2\t-6.5\t20\r\n"));
    const SettlementRun run = VeBieudoData(axes);
    platform::cad::CadDocument cad;
    DrawSettlementCharts(cad, run);
    EXPECT_LE(size_t(cad.CountEntities()), SettlementChartEntities(run));
    EXPECT_GE(size_t(cad.CountEntities()) * 3 / 2, SettlementChartEntities(run));
}

TEST(SettlementCharts, AHundredThousandDatesOfOneBenchmark)
{
    // The file of the report: one benchmark measured on 100,000 dates.
    QString t = QStringLiteral("Công trình\r\n");
    const int n = 100000;
    for (int k = 0; k < n; ++k)
        t += QStringLiteral("\t%1/%2/%3").arg(1 + k % 28).arg(1 + k / 28 % 12).arg(2000 + k / 336);
    t += QStringLiteral("\r\n\tM1");
    for (int k = 0; k < n; ++k)
        t += QStringLiteral("\t%1").arg(10 + 0.001 * (k % 1000), 0, 'f', 3);
    t += QStringLiteral("\r\n");
    SettlementDocument d;
    ReadSettlementText(d, t);
    ASSERT_EQ(d.GridCK.rowCount(), n + 1);

    // By benchmark: one chart along the dates, drawn whole, its watchers told once.
    SettlementRun run = VeBieudoData(d);
    {
        platform::cad::CadDocument cad;
        int told = 0;
        cad.onChanged = [&] { ++told; };
        DrawSettlementCharts(cad, run);
        EXPECT_EQ(told, 1);
        EXPECT_LE(size_t(cad.CountEntities()), SettlementChartEntities(run));
        EXPECT_GE(cad.CountEntities(), 5 * n);
        EXPECT_EQ(texts(cad, QStringLiteral("Text_Dolun")).size(), size_t(n));
    }

    // By cycle: a chart for each of the 100,000 cycles, each with its scale
    // of about a hundred ticks, is more than a drawing holds: refused before
    // anything is drawn, the drawing and its undo untouched.
    d.chart = ChartKind::Cycle;
    run = VeBieudoData(d);
    EXPECT_GT(SettlementChartEntities(run), kMaxSettlementChartEntities);
    platform::cad::CadDocument cad;
    cad.AddLine(0, 0, 0, 1, 1, 0);
    const int before = cad.CountEntities();
    try {
        DrawSettlementCharts(cad, run);
        ADD_FAILURE() << "drawn";
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().startsWith(QStringLiteral("Các biểu đồ lún cần khoảng ")));
        EXPECT_TRUE(f.message().contains(QStringLiteral("vượt quá 1500000 đối tượng của một lần vẽ")));
    }
    EXPECT_EQ(cad.CountEntities(), before);
    EXPECT_TRUE(cad.Undo());
    EXPECT_EQ(cad.CountEntities(), 0);

    // All cycles on one chart: drawn, a value for each cycle.
    d.CBoxVetren1dothi = true;
    run = VeBieudoData(d);
    platform::cad::CadDocument one;
    DrawSettlementCharts(one, run);
    EXPECT_LE(size_t(one.CountEntities()), SettlementChartEntities(run));
    EXPECT_EQ(texts(one, QStringLiteral("Text_Dolun_02-01-2000")).size(), 1u);
    EXPECT_GT(one.CountEntities(), n);
}

// The big settlement files of a hostile sweep read at a few times their
// bytes: a date line of 50,000 dates of one benchmark (read where it lies,
// not as a list of its dates beside a copy of the line), a thousand axes of
// a hundred points (each point straight to the grid, not a list of blocks
// of points first), and the records of a chart by cycle made at their count.
TEST(SettlementFiles, ManyDatesAndManyAxesAreHeldAtAFewTimesTheirFile)
{
    const int n = 50000;
    QString dates = QStringLiteral("Kho Cái Mép\r\n");
    for (int k = 0; k < n; ++k)
        dates += QStringLiteral("\t%1/%2/%3").arg(1 + k % 28).arg(1 + k / 28 % 12).arg(70 + k / 336 % 30);
    dates += QStringLiteral("\r\nMK-9");
    for (int k = 0; k < n; ++k)
        dates += QStringLiteral("\t%1").arg(25 + 0.1 * (k % 3), 0, 'f', 1);
    dates += QStringLiteral("\r\n");
    QString axes;
    for (int a = 0; a < 1000; ++a) {
        axes += QStringLiteral("Trục %1\r\n").arg(a + 1);
        for (int p = 0; p < 100; ++p)
            axes += QStringLiteral("P%1\t%2\t%3\r\n").arg(p).arg(-0.5 * (p % 7)).arg(5 * p);
    }
    SettlementDocument d;
    const test_support::HeapUse byDate = test_support::heapUseOf([&] { ReadSettlementText(d, dates); });
    ASSERT_EQ(d.GridCK.rowCount(), n + 1);
    EXPECT_EQ(d.GridCK.cell(1, n), QStringLiteral("20/10/2098"));
    ASSERT_EQ(d.GridDC.columnCount(), n + 2);
    EXPECT_EQ(d.GridDC.cell(1, 1), QStringLiteral("MK-9"));
    EXPECT_EQ(d.GridDC.cell(n + 1, 1), QStringLiteral("25.%1").arg((n - 1) % 3));
    // The chart by benchmark drawn into a drawing of its own: the drawing's
    // objects and no box kept beside each (only a drawing that held charts
    // before is asked its extents).
    {
        const SettlementRun one = VeBieudoData(d);
        platform::cad::CadDocument cad;
        const test_support::HeapUse drawn = test_support::heapUseOf([&] { DrawSettlementCharts(cad, one); });
        ASSERT_GE(cad.CountEntities(), 5 * n);
        if (test_support::countedHeapWorks()) {
            EXPECT_LT(drawn.held / cad.CountEntities(), 165.0) << drawn.held / cad.CountEntities() << " bytes an object";
        }
    }
    d.chart = ChartKind::Cycle;
    SettlementRun run;
    const test_support::HeapUse byCycle = test_support::heapUseOf([&] { run = VeBieudoData(d); });
    ASSERT_EQ(run.ListCKLun.size(), size_t(n));
    EXPECT_EQ(run.ListCKLun.capacity(), size_t(n));
    SettlementDocument t;
    const test_support::HeapUse byAxis = test_support::heapUseOf([&] { ReadSettlementText(t, axes); });
    ASSERT_EQ(t.chart, ChartKind::Axis);
    EXPECT_EQ(t.GridT.cell(1 + 3 * 999, 0), QStringLiteral("Trục 1000"));
    EXPECT_EQ(t.GridT.cell(2 + 3 * 999, 101), QStringLiteral("-0.5"));
    EXPECT_EQ(t.GridT.cell(3 + 3 * 999, 101), QStringLiteral("495"));
    const double dateBytes = double(dates.toUtf8().size()), axisBytes = double(axes.toUtf8().size());
    if (test_support::countedHeapWorks()) {
        // the grids' rows: some 80 bytes a date of 13, 5 a byte of axis points
        EXPECT_LT(byDate.peak / dateBytes, 12.0) << byDate.peak / 1048576 << " MB";
        EXPECT_LT(byAxis.peak / axisBytes, 7.0) << byAxis.peak / 1048576 << " MB";
        // the records of the Part, 305 bytes a cycle, made once at their count
        EXPECT_LT(byCycle.held / n, 320.0);
    }
}

TEST(SettlementFiles, LargeFilesReadWhole)
{
    // 10,000 cycles of 20 benchmarks, one benchmark of 100,000 dates and
    // 2,000 axes: every value in its cell.
    const auto date = [](int k) {
        return QStringLiteral("%1/%2/%3").arg(1 + k % 28, 2, 10, QLatin1Char('0')).arg(1 + k / 28 % 12, 2, 10, QLatin1Char('0')).arg(2000 + k / 336);
    };
    const auto benchmarks = [&](int cycles, int rows) {
        QString t = QStringLiteral("Công trình\r\n");
        for (int k = 0; k < cycles; ++k)
            t += u'\t' + date(k);
        t += QStringLiteral("\r\n");
        for (int b = 0; b < rows; ++b) {
            t += QStringLiteral("M%1").arg(b);
            for (int k = 0; k < cycles; ++k)
                t += QStringLiteral("\t%1.%2").arg(10 + b).arg(k, 4, 10, QLatin1Char('0'));
            t += QStringLiteral("\r\n");
        }
        return t;
    };
    for (const auto& [cycles, rows] : std::vector<std::pair<int, int>>{{10000, 20}, {100000, 1}}) {
        SettlementDocument d;
        ReadSettlementText(d, benchmarks(cycles, rows));
        ASSERT_EQ(d.GridDC.columnCount(), cycles + 2);
        EXPECT_EQ(d.GridCK.cell(1, cycles), date(cycles - 1));
        for (int c = 2; c < cycles + 2; c += 331)
            ASSERT_EQ(d.GridDC.cell(c, rows), QStringLiteral("%1.%2").arg(10 + rows - 1).arg(c - 2, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(d.GridDC.cell(cycles + 1, rows), QStringLiteral("%1.%2").arg(10 + rows - 1).arg(cycles - 1, 4, 10, QLatin1Char('0')));
    }
    QString axes;
    const int n = 2000;
    for (int a = 0; a < n; ++a) {
        axes += QStringLiteral("Trục %1\r\n").arg(a + 1);
        for (int p = 0; p < 3; ++p)
            axes += QStringLiteral("A%1_%2\t%3\t%4\r\n").arg(a).arg(p).arg(-p).arg(10 * p);
    }
    SettlementDocument d;
    ReadSettlementText(d, axes);
    ASSERT_EQ(d.chart, ChartKind::Axis);
    ASSERT_GE(d.GridT.columnCount(), 3 * n + 1);
    EXPECT_EQ(d.GridT.cell(1 + 3 * (n - 1), 0), QStringLiteral("Trục %1").arg(n));
    EXPECT_EQ(d.GridT.cell(1 + 3 * (n - 1), 4), QStringLiteral("A%1_2").arg(n - 1));
    EXPECT_EQ(d.GridT.cell(3 + 3 * (n - 1), 4), QStringLiteral("20"));
}

TEST(SettlementFiles, ACycleFolderOfManyBenchmarksReadsInLinearTime)
{
    // Two cycles of n benchmarks each, the second naming them in the other
    // order and adding one: every height in its benchmark's row, each name
    // found among the grid's in a cell or two (the cells read are counted;
    // a scan of the names so far reads n^2 of them: 4.5 million at 3,000
    // benchmarks and at once, minutes at 100,000).
    for (const int n : {3000, 100000}) {
        QTemporaryDir dir;
        QString first = QStringLiteral("Công trình\r\n01/01/2021\r\n"), second = QStringLiteral("Công trình\r\n01/02/2021\r\n");
        for (int b = 0; b < n; ++b) {
            first += QStringLiteral("m%1\t%2.001\r\n").arg(b).arg(b);
            second += QStringLiteral("M%1\t%2.002\r\n").arg(n - 1 - b).arg(n - 1 - b);
        }
        second += QStringLiteral("NEW\t7.5\r\n");
        writeText(dir.filePath(QStringLiteral("CK_2.hh")), second);
        writeText(dir.filePath(QStringLiteral("CK_1.hh")), first);
        SettlementDocument d;
        const uint64_t before = platform::GridModel::cellsWalked();
        ASSERT_TRUE(ReadCycleFolder(d, dir.path()));
        const double walked = double(platform::GridModel::cellsWalked() - before);
        ASSERT_LT(walked, 40.0 * n) << walked << " cells read for " << n << " benchmarks";
        ASSERT_EQ(d.GridDC.rowCount(), n + 2);
        for (int b = 0; b < n; b += 997) {
            ASSERT_EQ(d.GridDC.cell(1, b + 1), QStringLiteral("M%1").arg(b));
            EXPECT_EQ(d.GridDC.cell(2, b + 1), QStringLiteral("%1.001").arg(b));
            EXPECT_EQ(d.GridDC.cell(3, b + 1), QStringLiteral("%1.002").arg(b));
        }
        EXPECT_EQ(d.GridDC.cell(1, n + 1), QStringLiteral("NEW"));
        EXPECT_EQ(d.GridDC.cell(2, n + 1), QString());
        EXPECT_EQ(d.GridDC.cell(3, n + 1), QStringLiteral("7.5"));
    }
}

// Five cycles of the same 40,000 benchmarks: each file's lines go straight to
// the grid in date order (the names and heights of every file held as lists
// until all were read came to some 12 times the files).
TEST(SettlementFiles, ACycleFolderIsReadStraightIntoTheGrid)
{
    QTemporaryDir dir;
    const int n = 40000, cycles = 5;
    double input = 0;
    for (int k = cycles; k >= 1; --k) {
        QString t = QStringLiteral("Công trình %1\r\n0%1/01/2021\r\n").arg(k);
        for (int b = 0; b < n; ++b)
            t += QStringLiteral("m%1\t%2.00%3\r\n").arg(b).arg(b).arg(k);
        writeText(dir.filePath(QStringLiteral("CK_%1.hh").arg(k)), t);
        input += double(t.toUtf8().size());
    }
    SettlementDocument d;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ASSERT_TRUE(ReadCycleFolder(d, dir.path()));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_EQ(d.EditTCT, QStringLiteral("Công trình 1"));
    ASSERT_EQ(d.GridCK.rowCount(), cycles + 1);
    EXPECT_EQ(d.GridCK.cell(1, cycles), QStringLiteral("05/01/2021"));
    ASSERT_EQ(d.GridDC.rowCount(), n + 1);
    EXPECT_EQ(d.GridDC.cell(0, n), QString::number(n));
    EXPECT_EQ(d.GridDC.cell(1, n), QStringLiteral("M%1").arg(n - 1));
    EXPECT_EQ(d.GridDC.cell(2, n), QStringLiteral("%1.001").arg(n - 1));
    EXPECT_EQ(d.GridDC.cell(cycles + 1, n), QStringLiteral("%1.005").arg(n - 1));
    EXPECT_LT(peak / input, 8.0) << peak / 1048576 << " MB for " << input / 1048576 << " MB";
}

TEST(SettlementCharts, ValuesFarApartWidenTheScaleToASheetOfTicks)
{
    // A 92-byte file of heights kilometres apart at the typed step of 10 mm:
    // its scales once held 100,000 ticks each way, about 1.2 million objects.
    QByteArray bytes;
    QString why;
    ASSERT_TRUE(platform::readFile(QString(BRELKO_SOURCE_DIR)
                                       + "/tests/fuzz/corpus/settlement_file/slow-heights_far_apart_at_the_typed_step.lun",
                                   &bytes, &why))
        << qPrintable(why);
    SettlementDocument d;
    ReadSettlementText(d, platform::decodeText(bytes).text);
    for (const ChartKind kind : {ChartKind::Benchmark, ChartKind::Cycle}) {
        d.chart = kind;
        const SettlementRun run = VeBieudoData(d);
        platform::cad::CadDocument cad;
        DrawSettlementCharts(cad, run);
        const size_t charts = kind == ChartKind::Benchmark ? run.ListDiemLun.size() : run.ListCKLun.size();
        EXPECT_LE(size_t(cad.CountEntities()), charts * (3 * kMaxScaleTicks + 100)) << int(kind);
        EXPECT_LE(size_t(cad.CountEntities()), SettlementChartEntities(run)) << int(kind);
    }

    // One benchmark sunk 2 km, 2,000,000 mm, at steps of 10 mm: 200,000
    // ticks of the typed step span the chart. Every 500th stands, labelled.
    SettlementDocument far;
    fill(far, {"01/03/2021", "11/03/2021"}, {{"M1", "100", "-1900"}});
    far.chart = ChartKind::Cycle;
    far.CBoxVetren1dothi = true;
    const SettlementRun run = VeBieudoData(far);
    platform::cad::CadDocument cad;
    DrawSettlementCharts(cad, run);
    QStringList labels;
    for (const Drawn& t : texts(cad, QStringLiteral("Text_Moc")))
        labels << t.text;
    ASSERT_GE(labels.size(), 400);
    EXPECT_LE(labels.size(), kMaxScaleTicks);
    EXPECT_TRUE(labels.contains(QStringLiteral("0")));
    EXPECT_TRUE(labels.contains(QStringLiteral("-5000")));
    EXPECT_TRUE(labels.contains(QStringLiteral("-1995000")));
    // Round values too, in decimals: no "-1e+05" or "-1e+06".
    EXPECT_TRUE(labels.contains(QStringLiteral("-100000")));
    EXPECT_TRUE(labels.contains(QStringLiteral("-1000000")));
    EXPECT_FALSE(labels.contains(QStringLiteral("-10")));
    // The major ticks stand at the heights of the typed scale's ticks.
    const TCKLun& c = run.ListCKLun[1];
    int major = 0, between = 0;
    for (const Drawn& l : drawn(cad, QStringLiteral("Luoi")))
        if (l.v[0].x == c.X0 && l.v[1].x == c.X0 - 3000) {
            const double steps = (c.Y1 - l.v[0].y) / 10000;
            ++major;
            between += std::abs(steps - std::round(steps / 500) * 500) > 1e-6;
        }
    EXPECT_EQ(major, labels.size() - 1);
    EXPECT_EQ(between, 0);
}

// A cycle chart's scale labels: the value in decimals, up to 15 significant
// digits and without trailing zeros, whatever its size (an exponent only
// beyond the digits a label holds).
TEST(SettlementCharts, CycleScaleLabelsInGeneralDecimalForm)
{
    const struct {
        double value;
        const char* label;
    } cases[] = {
        {0, "0"},
        {10, "10"},
        {-10, "-10"},
        {2.5, "2.5"},
        {-0.5, "-0.5"},
        {3 * 0.1, "0.3"},             // 0.30000000000000004 as k times a typed step of 0.1
        {7 * 0.1, "0.7"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {-0.00025, "-0.00025"},
        {99999, "99999"},
        {-99999, "-99999"},
        {100000, "100000"},
        {-100000, "-100000"},
        {123456.5, "123456.5"},
        {1000000, "1000000"},
        {2000000, "2000000"},
        {-2000000, "-2000000"},
        {1e12, "1000000000000"},
        {-2.5e13, "-25000000000000"},
        {999999999999999, "999999999999999"},
        {1e15, "1e+15"},
        {-3e20, "-3e+20"},
        {1e-6, "1e-06"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleLabelGeneral(c.value).toStdString(), c.label) << c.value;
}
