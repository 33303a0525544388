// The table form's data (files, curve elements), the drawn tables read back
// by ezdxf, and the coordinate page's stake runs behind a scripted dialog.
#include "route/alignment/route_tables.h"
#include "route/alignment/stake_run.h"
#include "route/alignment/table_form_data.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"
#include "tests/route/ezdxf_script.h"
#include "tests/support/counted_heap.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace route_alignment;
using namespace std::chrono_literals;

namespace {

const QString kSupport = QString(BRELKO_BIN_DIR) + "/Support";


void fill(platform::GridModel& g, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        g.setCell(c + 1, row, cells[c]);
    g.setCell(0, row, QString::number(row));
}

} // namespace

TEST(TableForm, CurveElementsOfTypedApexes)
{
    // R = 0: no curve, the chainage runs on along the leg.
    const TinhCResult a = TinhC(2100100, 500000, 2100000, 500000, 2100100, 500100, 20, 0, 0);
    EXPECT_EQ(a.Stg, QStringLiteral("0.000"));
    EXPECT_EQ(a.Spg, QStringLiteral("0.000"));
    EXPECT_EQ(a.Skt, QStringLiteral("0.000"));
    EXPECT_EQ(a.Slt, QStringLiteral("120.000"));
    EXPECT_EQ(a.Hr, QStringLiteral("P"));
    EXPECT_EQ(a.SgocA, QString::fromUtf8("90°0'0.0\""));
    EXPECT_FALSE(a.clothoidOpen);

    platform::GridModel g(12, 6);
    fill(g, 1, {"A", "0", "2100000", "500000"});
    fill(g, 2, {"D1", "", "2100500", "500000", "", "", "300", "200"}); // a clothoid longer than its curve
    fill(g, 3, {"B", "", "2100600", "500020"});
    QStringList warned;
    ComputeCurveTable(g, [&](const QString& n) { warned << n; });
    EXPECT_EQ(warned, QStringList{QStringLiteral("D1")}); // one message per apex
    EXPECT_EQ(g.cellColor(1, 2), platform::kGridRed);
    EXPECT_EQ(TinhCClothoidText("D1"),
              QString::fromUtf8("Đỉnh: D1 không thể đóng cong Clothoid với thông số này \" Lỗi chiều dài cong nhỏ hơn 2 lần đoạn nối\""));
    g.setCell(7, 2, QStringLiteral("3OO"));
    try {
        ComputeCurveTable(g, {});
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Bán kính R, không đúng số thực"));
    }
}

TEST(TableForm, TextFilesRoundTrip)
{
    QTemporaryDir dir;
    platform::GridModel g(12, 25);
    fill(g, 1, {"A", "0", "2100000", "500000"});
    fill(g, 2, {"Đ1", "", "2100500", "500000", "", "", "300", "60"});
    fill(g, 3, {"B", "", "2100600", "500300"});
    const QString tdd = dir.filePath(QStringLiteral("r.tdd"));
    WriteTableFile(g, 2, tdd, QStringLiteral("Tọa độ đỉnh"));
    QFile f(tdd);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE")); // UTF-16 LE with its mark
    f.close();
    platform::GridModel back(12, 5);
    const TableRead r = LoadTableFile(back, 2, tdd);
    EXPECT_TRUE(r.apexes);
    EXPECT_EQ(r.title, QStringLiteral("Tọa độ đỉnh"));
    EXPECT_EQ(back.cell(1, 2), QStringLiteral("Đ1"));
    EXPECT_EQ(back.cell(7, 2), QStringLiteral("300"));
    EXPECT_EQ(back.cell(2, 1), QStringLiteral("0"));
    EXPECT_EQ(back.rowCount(), 25);

    // The curve-element table: rows with elements only, the angle in three numbers.
    ComputeCurveTable(g, {});
    const QStringList bdc = TableFileLines(g, 2, QStringLiteral(".bdc"), {});
    ASSERT_EQ(bdc.size(), 1);
    EXPECT_EQ(bdc[0].split(' ').size(), 13) << bdc[0].toStdString();
    const QString bdcFile = dir.filePath(QStringLiteral("r.bdc"));
    WriteTableFile(g, 2, bdcFile, {});
    platform::GridModel b2(12, 5);
    LoadTableFile(b2, 2, bdcFile);
    EXPECT_EQ(b2.cell(1, 1), QStringLiteral("Đ1"));
    EXPECT_EQ(b2.cell(6, 1), g.cell(6, 2));
}

// A save of many rows holds the bytes it writes and a line at a time (the
// lines, their text and its bytes were held at once, some three times the
// file), and writes the bytes the lines give, each line ended by CR LF.
TEST(TableForm, ASaveOfManyRowsWritesItsBytesAPieceAtATime)
{
    // The save writes its bytes as it makes them: it holds a piece of them
    // beside the grid, not the whole file (a peak of the bytes written once).
    QTemporaryDir dir;
    platform::GridModel g(12, 25);
    const int rows = 100000;
    g.setRowCount(rows + 2);
    fill(g, 1, {"A", "0", "2100000", "500000"});
    for (int r = 2; r <= rows; ++r)
        fill(g, r, {QStringLiteral("Đ%1").arg(r), "", QString::number(2100000 + 500 * r), QString::number(500000 + 300 * (r % 2)), "",
                    "", r % 3 ? "300" : "0", r % 2 ? "60" : ""});
    fill(g, rows + 1, {"B", "", QString::number(2100000 + 500 * (rows + 1)), "500000"});
    ComputeCurveTable(g, {});
    for (const QString& ext : {QStringLiteral("bdc"), QStringLiteral("tdd"), QStringLiteral("xyh")}) {
        const int mode = ext == "xyh" ? 1 : 2;
        const QString file = dir.filePath(QStringLiteral("r.") + ext);
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        WriteTableFile(g, mode, file, QStringLiteral("Tọa độ đỉnh"));
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_LT(peak / double(bytes.size()), 0.3) << ext.toStdString() << ": " << peak / 1048576 << " MB";
        const QStringList lines = TableFileLines(g, mode, QStringLiteral(".") + ext, QStringLiteral("Tọa độ đỉnh"));
        ASSERT_GT(lines.size(), rows / 2);
        const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        EXPECT_EQ(bytes, QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), 2 * text.size()))
            << ext.toStdString();
    }
    // no line: the mark alone, as before
    platform::GridModel empty(12, 25);
    WriteTableFile(empty, 2, dir.filePath(QStringLiteral("e.bdc")), {});
    QFile e(dir.filePath(QStringLiteral("e.bdc")));
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    EXPECT_EQ(e.readAll(), platform::encodeText(QString(), platform::TextEncoding::Utf16LE));
}

TEST(TableForm, AnApexFileOfFewRowsAmongAMillionEmptyLinesReadsInLittleMoreThanItsText)
{
    // Three apexes, a million empty lines, the last apex: the grid gets the
    // four rows, and what it held before is cleared and cut as before.
    QTemporaryDir dir;
    const QString tdd = dir.filePath(QStringLiteral("flood.tdd"));
    QByteArray text = "Tuyen\r\n0 20\r\nA 2100000 500000\r\nD1 2100500 500000 300 60\r\nD2 2100600 500300 200 0\r\n";
    const int empty = 1000000;
    text.reserve(text.size() + 2 * empty + 64);
    for (int i = 0; i < empty; ++i)
        text += "\r\n";
    text += "B 2100900 500900\r\n";
    {
        QFile f(tdd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    platform::GridModel g(12, 60);
    for (int r = 1; r < 60; ++r)
        fill(g, r, {"old", "1", "2", "3"});
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const double before = test_support::heapKb(test_support::Heap::Peak) / 1024.0;
    const TableRead r = LoadTableFile(g, 2, tdd);
    const double peak = test_support::heapKb(test_support::Heap::Peak) / 1024.0 - before;
    EXPECT_EQ(r.rows, 4);
    EXPECT_EQ(g.rowCount(), 25);
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(g.cell(1, row), QStringList({"A", "D1", "D2", "B"})[row - 1]);
    EXPECT_EQ(g.cell(7, 3), QStringLiteral("200"));
    EXPECT_EQ(g.cell(2, 1), QStringLiteral("0"));
    for (int row = 5; row < 25; ++row)
        EXPECT_TRUE(g.cell(1, row).isEmpty() && g.cell(4, row).isEmpty()) << row;
    // The file's text alone: a grid row a line was 58 times the file, its
    // line list 24 times.
    EXPECT_LT(peak / (text.size() / 1048576.0), 6) << peak << " MB";

    platform::GridModel small(12, 3);
    fill(small, 1, {"old"});
    QFile f(tdd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Tuyen\r\n0 20\r\nA 1 2\r\n\r\nB 3 4\r\n");
    f.close();
    EXPECT_EQ(LoadTableFile(small, 2, tdd).rows, 2);
    EXPECT_EQ(small.rowCount(), 25);
    EXPECT_EQ(small.cell(1, 2), QStringLiteral("B"));
}

TEST(DrawnTables, FormTablesAtScaleAndLanguage)
{
    platform::cad::CadDocument doc;
    doc.FileNew();
    platform::GridModel g(12, 25);
    fill(g, 1, {"A", "1234.5", "2100000", "500000"});
    fill(g, 2, {"D1", "-5", "2100500", "500000", "T", "90°0'0.0\"", "300", "0", "300.000", "124.264", "471.239"});
    fill(g, 3, {"B", "20", "2100600", "500300"});
    FormTableOptions o;
    o.mode = 1, o.language = 1, o.scale = 2, o.from = 1, o.to = 3;
    DrawFormTable(doc, g, o, 1000, 5000, kSupport);
    double top = -1e300;
    int inserts = 0;
    QStringList texts;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Line && doc.LayerGetName(e.layer) == QLatin1String("BangTDKC"))
            top = std::max(top, std::max(e.v[0].y, e.v[1].y));
        if (e.type == platform::cad::EntityType::Insert)
            ++inserts;
    });
    EXPECT_DOUBLE_EQ(top, 5000 - 48); // the bilingual header ends 24 below, twice at scale 2
    EXPECT_EQ(inserts, 1);
    platform::cad::CadDocument doc2;
    doc2.FileNew();
    o.mode = 2, o.language = 0, o.scale = 1, o.allRows = true;
    DrawFormTable(doc2, g, o, 0, 0, kSupport);
    doc2.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Text)
            texts << e.shape().text;
    });
    EXPECT_TRUE(texts.contains(QStringLiteral("Km1+234.500")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Km-0+5.000"))); // never "Km0+-5.000"
    EXPECT_TRUE(texts.contains(QStringLiteral("Km0+20.000")));
    EXPECT_FALSE(texts.contains(QStringLiteral("0"))); // an L of 0 is left empty
    EXPECT_EQ(DirectionInLanguage("t", 1), QStringLiteral("T (L)"));
    EXPECT_EQ(DirectionInLanguage("P", 2), QStringLiteral("R"));
    EXPECT_EQ(DirectionInLanguage("R", 0), QStringLiteral("P"));
}

TEST(DrawnTables, RouteTablesAndControlPointsReadByEzdxf)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    platform::cad::CadDocument doc;
    doc.FileNew();
    StakeRun run;
    run.doc = &doc;
    run.supportFolder = kSupport;
    run.options.drawStakeNames = run.options.drawStakePoints = run.options.plotAllPoints = false;
    run.start1 = {2100000, 500000};
    run.start2 = {2100100, 500000};
    RouteApexEntry c;
    c.ApexName = QStringLiteral("D1"), c.MidChainage = 500, c.Radius = 300, c.VertexAngle = 2.0, c.TurnSide = QStringLiteral("P");
    run.st.table.apexes = {c};
    StakeList stakes{{}, {}, {}};
    stakes[1].Ten = QStringLiteral("A"), stakes[1].LT = 0;
    stakes[2].Ten = QStringLiteral("B"), stakes[2].LT = 1200;
    ComputeCenterlineStakes(run, dir.filePath(QStringLiteral("Road.dcfx")), stakes);
    const QString xyh = dir.filePath(QStringLiteral("Road.xyh"));
    QFile f(xyh);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("GPS1 2100010.000 500010.000 5.000 *\r\nDC2 2100020.000 500020.000 6.000\r\nDC3 2100030 500030 7 x\r\n");
    f.close();
    DrawControlPointTable(run, xyh);
    DrawControlPointTable(run, dir.filePath(QStringLiteral("none.xyh")));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Tệp   ")));
    const QString file = dir.filePath(QStringLiteral("t.dxf"));
    QString error;
    ASSERT_TRUE(doc.FileSaveAs(file, &error)) << error.toStdString();
    const QStringList out = RunEzdxf(file, R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
print("errors %d" % len(doc.audit().errors))
for i in msp.query("INSERT"):
    if i.dxf.layer in ("Gps", "Dcc2", "BangDinh"):
        print("insert %s %s" % (i.dxf.layer, i.dxf.name.lower()))
print("rows %d" % len([t for t in msp.query("TEXT") if t.dxf.layer == "BangDinh" and t.dxf.text in ("1", "2", "3")]))
)");
    const QString all = out.join('\n');
    EXPECT_TRUE(out.contains(QStringLiteral("errors 0"))) << all.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("insert Gps gps"))) << all.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("insert Dcc2 dcc2")), 2) << all.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("insert BangDinh congp"))) << all.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("rows 3"))) << all.toStdString(); // start, apex, end
}

TEST(DrawnTables, AControlPointTableOfManyPointsGrowsTheDrawingOnce)
{
    // 52,430 points, five texts each: the drawing's entities just past 2^18,
    // where growing its lists by doubling held the old lists beside the new
    // at the end of the table.
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString xyh = dir.filePath(QStringLiteral("Many.xyh"));
    const int points = 52430;
    QByteArray text;
    text.reserve(points * 40);
    for (int i = 0; i < points; ++i)
        text += "P" + QByteArray::number(i) + " " + QByteArray::number(2100000 + i) + ".125 " + QByteArray::number(500000 + i)
                + ".5 " + QByteArray::number(i % 100) + (i % 7 ? "\r\n" : " *\r\n");
    {
        QFile f(xyh);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    platform::cad::CadDocument doc;
    doc.FileNew();
    StakeRun run;
    run.doc = &doc;
    const int before = doc.CountEntities();
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long start = test_support::heapKb(test_support::Heap::Peak);
    DrawControlPointTable(run, xyh);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - start) * 1024;
    const int made = doc.CountEntities() - before;
    EXPECT_GT(made, 1 << 18);
    EXPECT_LT(made, 5 * points + 32);
    const platform::cad::Entity* last = doc.entity(doc.lastEntityId());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->type, platform::cad::EntityType::Text);
    EXPECT_EQ(last->shape().text, QStringLiteral("29.000")); // the last point's height
    // An entity's record, box, shape and text: some 360 bytes; with the old
    // lists beside the new, 490.
    EXPECT_LT(peak / made, 400) << peak / 1048576 << " MB for " << made << " entities";
    EXPECT_TRUE(dialogs.asked().empty());
}

// A control-point file is read from the disk a block at a time on each walk
// of its lines: a file of a few points among a million blank lines held
// its text (twice its bytes) and, while it was decoded, its bytes too, a
// peak of some 2.7 times its bytes; now some 0.3 (the two blocks' drawings).
TEST(DrawnTables, AControlPointFileIsReadABlockAtATime)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString xyh = dir.filePath(QStringLiteral("Sparse.xyh"));
    QByteArray blanks;
    for (int i = 0; i < 100000; ++i)
        blanks += "     \r\n";
    QByteArray bytes;
    for (int k = 0; k < 10; ++k)
        bytes += "P" + QByteArray::number(k) + " 2100000.5 500000.25 " + QByteArray::number(k) + (k % 2 ? " *\r\n" : "\r\n") + blanks;
    {
        QFile f(xyh);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    platform::cad::CadDocument doc;
    doc.FileNew();
    StakeRun run;
    run.doc = &doc;
    run.supportFolder = kSupport;
    const double peak = test_support::peakBytesOf([&] { DrawControlPointTable(run, xyh); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    QStringList texts;
    int inserts = 0;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Text)
            texts << e.shape().text;
        inserts += e.type == platform::cad::EntityType::Insert;
    });
    // the last point's row: its number (its line's), name, X, Y and height
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts.mid(texts.size() - 5), (QStringList{"900010", "P9", "2100000.500", "500000.250", "9.000"}));
    EXPECT_EQ(inserts, 10);
    EXPECT_LT(peak / double(bytes.size()), 1.0) << peak / 1048576 << " MB for " << bytes.size() / 1048576.0 << " MB";
    EXPECT_TRUE(dialogs.asked().empty());
}

// The names are read as the file's lines are read everywhere: a mark, then
// UTF-8, then the code page (a tone byte joined to its letter); a UTF-16
// file is read whole.
TEST(DrawnTables, AControlPointFileIsReadInItsEncoding)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const struct {
        QByteArray bytes;
        QStringList names;
    } cases[] = {
        {"\xEF\xBB\xBF\xC4\x90i\xE1\xBB\x83m1 1 2 3\r\nB 4 5\n", {QStringLiteral("Điểm1"), "B"}},
        {"\xC4\x90\xE1\xBB\x89nh 1 2\rB 4 5", {QStringLiteral("Đỉnh"), "B"}},
        {"\xD0i\xEA\xD2m 1 2 3\r\n\r\nB 4 5\r\r\n", {QStringLiteral("Điểm"), "B"}},
        {QByteArray("\xFF\xFE", 2) + QByteArray("A\0 \0001\0 \0002\0\n\0", 14), {"A"}},
    };
    for (const auto& c : cases) {
        const QString xyh = dir.filePath(QStringLiteral("Names.xyh"));
        {
            QFile f(xyh);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        platform::cad::CadDocument doc;
        doc.FileNew();
        StakeRun run;
        run.doc = &doc;
        DrawControlPointTable(run, xyh);
        // the rows follow the heading, five texts each: number, name, X, Y, height
        QStringList texts;
        doc.forEachEntity([&](const platform::cad::Entity& e) {
            if (e.type == platform::cad::EntityType::Text)
                texts << e.shape().text;
        });
        QStringList got;
        for (qsizetype i = texts.indexOf(QStringLiteral("H(m)")) + 2; i > 1 && i < texts.size(); i += 5)
            got << texts[i];
        EXPECT_EQ(got, c.names) << c.bytes.toHex().toStdString();
    }
    EXPECT_TRUE(dialogs.asked().empty());
}

namespace {

class ScriptedStakeDialog : public StakeRunDialog {
public:
    QString cells[3][4];
    bool accept = true;
    int shown = 0;
    void loadStartPoints(const QString& dau) override
    {
        QFile f(dau);
        if (!f.open(QIODevice::ReadOnly))
            throw platform::Failure(QStringLiteral("Không mở được tệp tin"));
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        for (int r = 0; r < 2 && r < lines.size(); ++r) {
            const QStringList xy = lines[r].split('\t');
            cells[r + 1][2] = xy.value(0);
            cells[r + 1][3] = xy.value(1);
        }
    }
    QString startPointText(int row, int column) const override { return cells[row][column]; }
    void prepare(bool, bool, bool) override {}
    bool exec() override
    {
        ++shown;
        return accept;
    }
    StakeSettings settings() const override { return {}; }
    StakeRunOptions options() const override
    {
        StakeRunOptions o;
        o.createDrawing = o.drawStakeNames = o.drawStakePoints = o.plotAllPoints = o.insertControlPoints = false;
        return o;
    }
};

} // namespace

TEST(CoordinateStakeRuns, StartPointsAfterTheDialogCheckedAndKept)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Road.opex"));
    const auto read = [](StakeRun&, StakeList& s) {
        s = {{}, {}, {}};
        s[1].Ten = QStringLiteral("K1"), s[2].Ten = QStringLiteral("K2"), s[2].LT = 100;
        s[1].offsetT = s[1].offsetP = s[2].offsetT = s[2].offsetP = 5;
    };
    ScriptedStakeDialog d;
    d.cells[1][2] = "2100000", d.cells[1][3] = "500000", d.cells[2][2] = "2100000", d.cells[2][3] = "500200";
    StakeList stakes;
    {
        ScriptedStakeDialog cancel = d;
        cancel.accept = false;
        StakeRun run;
        EXPECT_THROW(ComputeTwoSideStakes(run, project, stakes, cancel, read), platform::Abort);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Road.tdt"))));
    }
    {
        ScriptedStakeDialog bad = d;
        bad.cells[2][3] = "5OO200";
        StakeRun run;
        try {
            ComputeTwoSideStakes(run, project, stakes, bad, read);
            FAIL();
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.message(), QStringLiteral("Tọa độ Y điểm đầu 2 không đúng số thực"));
        }
    }
    StakeRun run;
    ComputeTwoSideStakes(run, project, stakes, d, read);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Road.dau"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("RoadOS.tdt"))));
    // A changed start point is asked about before the .dau is replaced.
    StakeRun again;
    struct Moving : ScriptedStakeDialog {
        bool exec() override
        {
            cells[2][3] = "500300";
            return true;
        }
    } m;
    m.cells[1][2] = "2100000";
    dialogs.queue(platform::DialogAnswer::Yes);
    ComputeTwoSideStakes(again, project, stakes, m, read);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Tọa độ hai điểm đầu đã thay đổi")));
    QFile dau(dir.filePath(QStringLiteral("Road.dau")));
    ASSERT_TRUE(dau.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dau.readAll().contains("500300"));
}
