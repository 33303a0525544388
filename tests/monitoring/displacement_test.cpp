// The displacement table: the ".cdn" file and its side file, the cycle
// coordinate folder, the scale, the report (read by LibreOffice) and the
// vector diagrams (read by ezdxf).
#include "monitoring/displacement.h"

#include "platform/cad/document.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/shell_ops.h"
#include "platform/report/rtf_document.h"
#include "support/oracles.h"
#include "support/test_paths.h"
#include "tests/platform/report/rtf_structure.h"
#include "tests/support/counted_heap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace monitoring;

void put(DisplacementDocument& d, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        d.GridTD.setCell(c + 1, row, cells[c]);
}

// A point moved by `mm` millimetres towards the azimuth (degrees) from (X0, Y0).
QStringList moved(double X0, double Y0, double mm, double azDeg)
{
    const double a = azDeg * M_PI / 180;
    return {QString::number(X0 + mm / 1000 * std::cos(a), 'f', 12), QString::number(Y0 + mm / 1000 * std::sin(a), 'f', 12)};
}

TEST(DisplacementFiles, CdnLayoutsAndRoundTrips)
{
    DisplacementDocument d;
    LoadCdnText(d, QStringLiteral("\t\t\tCK 1\t\tCK 2\t\tCK 3\r\n"
                                  "P1\t100.000\t200.000\t100.010\t200.000\tNO\tNO\r\n"
                                  "no\t1\t2\t3\t4\t5\t6\r\n"
                                  "P3\t1\t2\tNO\tNO\t1.002\t2\r\n"));
    EXPECT_EQ(d.cycles, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(d.GridTD.cell(4, 0), QStringLiteral("Chu kỳ 2"));
    EXPECT_EQ(d.GridTD.cell(5, 1), QStringLiteral("Y(m)"));
    EXPECT_EQ(d.GridTD.cell(1, 2), QStringLiteral("P1"));
    EXPECT_EQ(d.GridTD.cell(6, 2), QString());
    EXPECT_EQ(d.GridTD.cell(1, 3), QString());  // a point named "NO"
    EXPECT_EQ(d.CBoxCkcs, QStringLiteral("1"));
    EXPECT_EQ(d.CBoxCKi, QStringLiteral("3"));
    EXPECT_EQ(d.CBoxCKJ, QStringLiteral("2"));
    const std::vector<Tdatcdn> list = GetValues(d);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Ten, QStringLiteral("P3"));
    EXPECT_EQ(list[1].Id, 0);
    EXPECT_EQ(list[1].Ic, 2);
    EXPECT_EQ(list[1].X[1], kNoCoord);
    EXPECT_EQ(list[0].cK, (std::vector<int>{1, 2, 3}));
    EXPECT_NEAR(d.dMax, 10, 1e-6);

    // One, two and five cycles come back with their numbers and points, a
    // point below a blank row included.
    QTemporaryDir dir;
    for (const int cycles : {1, 2, 5}) {
        DisplacementDocument w;
        w.GridTD.setColumnCount(2 + 2 * cycles);
        for (int k = 0; k < cycles; ++k)
            SetPairHeader(w.GridTD, 2 + 2 * k, QString::number(k + 4));
        w.GridTD.setRowCount(12);
        put(w, 2, {QStringLiteral("A 1")});
        put(w, 9, {QStringLiteral("B'")});
        for (int k = 0; k < cycles; ++k) {
            w.GridTD.setCell(2 + 2 * k, 2, QString::number(1000 + k));
            w.GridTD.setCell(3 + 2 * k, 9, QString::number(2000 + k));
        }
        w.Etct = QStringLiteral("Đập thủy điện");
        const QString path = dir.filePath(QStringLiteral("c%1.cdn").arg(cycles));
        ASSERT_TRUE(SaveCdnFile(w, path));
        DisplacementDocument r;
        ASSERT_TRUE(LoadCdnFile(r, path));
        EXPECT_EQ(r.GridTD.cell(2, 0), QStringLiteral("Chu kỳ 4")) << cycles;
        EXPECT_EQ(r.GridTD.cell(2 * cycles, 0), QStringLiteral("Chu kỳ %1").arg(cycles + 3)) << cycles;
        EXPECT_EQ(r.GridTD.cell(1, 2), QStringLiteral("A 1")) << cycles;
        EXPECT_EQ(r.GridTD.cell(2 * cycles, 2), QString::number(1000 + cycles - 1)) << cycles;
        EXPECT_EQ(r.GridTD.cell(1, 3), QStringLiteral("B'")) << cycles;
        EXPECT_EQ(r.GridTD.cell(3, 3), QStringLiteral("2000")) << cycles;
        EXPECT_EQ(r.Etct, QStringLiteral("Đập thủy điện"));
    }
    // The side file is UTF-16 LE with its mark.
    QFile ini(dir.filePath(QStringLiteral("c1.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().startsWith("\xFF\xFET\0e\0n\0c\0"));
}

// A table read again into the same document: its point rows keep their
// numbers and their cells' colours, and lose their texts, a wide row in one
// write (it was emptied a cell at a time, each write moving the rest up).
TEST(DisplacementFiles, ClearingEmptiesThePointRowsAndKeepsTheirNumbers)
{
    QString wide = QStringLiteral("STT Ten");
    for (int k = 1; k <= 2000; ++k)
        wide += QStringLiteral(" %1.5 %1.25").arg(k);
    DisplacementDocument d;
    LoadCdnText(d, wide + QStringLiteral("\nA 1 2 3 4\n\nB 5 6 7 8\n"));
    platform::GridModel& g = d.GridTD;
    ASSERT_EQ(g.cell(4002, 2), QStringLiteral("2000.25"));
    g.setCellColor(3, 3, platform::kGridRed);
    const int rows = g.rowCount(), columns = g.columnCount();
    const QString heading = g.storedRowText(0), units = g.storedRowText(1);
    d.clear();
    EXPECT_EQ(g.rowCount(), rows);
    EXPECT_EQ(g.columnCount(), columns);
    EXPECT_EQ(g.storedRowText(0), heading);
    EXPECT_EQ(g.storedRowText(1), units);
    for (int r = 2; r < rows; ++r) {
        EXPECT_EQ(g.cell(0, r), QString::number(r - 1)) << r;
        for (const int c : {1, 2, 3, 4, 4002})
            EXPECT_EQ(g.cell(c, r), QString()) << c << " " << r;
    }
    EXPECT_EQ(g.cellColor(3, 3), platform::kGridRed);
    EXPECT_FALSE(g.modified());
    // and read again, as read into a new document
    LoadCdnText(d, QStringLiteral("STT Ten X1 Y1 X2 Y2\nC 1 2 1.5 2.5\n"));
    DisplacementDocument fresh;
    LoadCdnText(fresh, QStringLiteral("STT Ten X1 Y1 X2 Y2\nC 1 2 1.5 2.5\n"));
    EXPECT_EQ(CdnSaveText(d), CdnSaveText(fresh));
}

TEST(DisplacementFiles, OxyFolderInCycleOrder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    const std::pair<const char*, const char*> files[] = {
        {"CK_1.OXY", "Chu_ky: 2\r\nM1\t1000.0100\t2000.0000\r\nM3\t10.0000\t20.0000\r\n"},
        {"b/CK_2.OXY", "Chu_ky: 1\r\nM1\t1000.0000\t2000.0000\r\nM2\t5.0000\t6.0000\r\n"},
    };
    for (const auto& [name, text] : files) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    DisplacementDocument d;
    ASSERT_TRUE(ReadOxyFolder(d, dir.path()));
    EXPECT_EQ(d.filename, QDir(dir.path()).filePath(QStringLiteral("ToadoCDN")));
    EXPECT_EQ(d.GridTD.cell(2, 0), QStringLiteral("Chu kỳ 1"));
    EXPECT_EQ(d.GridTD.cell(4, 0), QStringLiteral("Chu kỳ 2"));
    EXPECT_EQ(d.GridTD.cell(1, 2), QStringLiteral("M1"));
    EXPECT_EQ(d.GridTD.cell(1, 3), QStringLiteral("M2"));
    EXPECT_EQ(d.GridTD.cell(1, 4), QStringLiteral("M3"));
    EXPECT_EQ(d.GridTD.cell(4, 2), QStringLiteral("1000.0100"));
    EXPECT_EQ(d.GridTD.cell(2, 4), QString());
    EXPECT_NEAR(d.dMax, 10, 1e-6);
    EXPECT_EQ(d.sEdit1, QStringLiteral("0.2"));
}

TEST(DisplacementScale, ChosenFromTheLargestDisplacement)
{
    const std::tuple<double, const char*, const char*> cases[] = {
        {0, "0.2", "2"}, {50, "0.2", "2"}, {50.1, "0.5", "5"}, {150, "1", "10"}, {7000, "50", "500"}, {20000, "100", "1000"},
    };
    for (const auto& [m, s, g] : cases) {
        DisplacementDocument d;
        d.dMax = m;
        SetTyle(d);
        EXPECT_EQ(d.sEdit1, QString::fromUtf8(s)) << m;
        EXPECT_EQ(d.sEdit3, QString::fromUtf8(g)) << m;
    }
    DisplacementDocument d;
    d.sEdit1 = QStringLiteral("0.5");
    ScaleChanged(d);
    EXPECT_EQ(d.sEdit1Hint, QStringLiteral("5mm thực địa ứng với 1cm trên bản vẽ"));
    EXPECT_EQ(d.sEdit3, QStringLiteral("5"));
    d.sEdit1 = QStringLiteral("2");
    ScaleChanged(d);
    EXPECT_EQ(d.sEdit1Hint, QStringLiteral("2cm thực địa ứng với 1cm trên bản vẽ"));
    EXPECT_EQ(d.sEdit3, QStringLiteral("20"));
}

TEST(DisplacementReport, TableValuesAndLibreOffice)
{
    QTemporaryDir dir;
    DisplacementDocument d;
    d.filename = dir.filePath(QStringLiteral("dap.cdn"));
    d.GridTD.setColumnCount(8);
    SetPairHeader(d.GridTD, 6, QStringLiteral("3"));
    const double az = 45 + 7.0 / 60 + 3.25 / 3600;
    put(d, 2, QStringList{QStringLiteral("P1"), QStringLiteral("100"), QStringLiteral("200")} + moved(100, 200, 4, 10)
                  + moved(100, 200, 10, az));
    // Only in the base cycle and in cycle 3: no group against cycle 2.
    put(d, 3, {QStringLiteral("P2"), QStringLiteral("50"), QStringLiteral("60"), QString(), QString(), QStringLiteral("50.002"),
               QStringLiteral("60")});
    put(d, 4, {QStringLiteral("P3"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
               QStringLiteral("1"), QStringLiteral("1")});
    d.cycles = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    SelectCycles(d);
    EXPECT_EQ(ReportFileName(d), dir.filePath(QStringLiteral("dap_CK-3 voi CK-1 va 2.rtf")));
    const std::vector<Tdatcdn> list = GetValues(d);
    QString path;
    ASSERT_TRUE(WriteReport(d, list, &path));
    const QString rtf = QString::fromLatin1([&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }());
    EXPECT_TRUE(rtf.contains(QStringLiteral("45 07 03.25")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("0 00 00.00")));
    // The title goes to the page of the table's head.
    const auto paragraphs = report_test::paragraphs(rtf);
    EXPECT_EQ(report_test::keptWithWhatFollows(paragraphs, report_test::paragraphStarting(paragraphs, QStringLiteral("CHUYỂN DỊCH NGANG"))),
              QString());

    const auto r = testing_support::convertWithOffice({path}, QStringLiteral("txt:Text (encoded):UTF8"), dir.path(), {},
                                                      std::chrono::seconds(120));
    if (!r.finished || r.exitCode != 0)
        GTEST_SKIP() << "LibreOffice did not convert the report";
    platform::DecodedText txt;
    ASSERT_TRUE(platform::readTextFile(dir.filePath(QStringLiteral("dap_CK-3 voi CK-1 va 2.txt")), &txt))
        << r.standardOutput.constData() << r.standardError.constData();
    const QString t = txt.text.simplified();
    EXPECT_TRUE(t.contains(QStringLiteral("CHUYỂN DỊCH NGANG GIỮA CHU KỲ: 3 SO VỚI CHU KỲ 1, 2"))) << qPrintable(t);
    // P1 against the base: 10 mm at 45°07'03.25"; P2 2 mm north.
    const double qx = 10 * std::cos(az * M_PI / 180), qy = 10 * std::sin(az * M_PI / 180);
    EXPECT_TRUE(t.contains(QStringLiteral("P1 %1 %2 10.0 45 07 03.25").arg(qx, 0, 'f', 1).arg(qy, 0, 'f', 1))) << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("P2 2.0 0.0 2.0 0 00 00.00"))) << qPrintable(t);
    // Signed means over the points of each group: P2 only counts against the base.
    const double mx = (qx + 2 + 0) / 3, my = (qy + 0 + 0) / 3, mq = (10 + 2 + 0) / 3.0;
    EXPECT_TRUE(t.contains(QStringLiteral("Trung bình: %1 %2 %3").arg(mx, 0, 'f', 1).arg(my, 0, 'f', 1).arg(mq, 0, 'f', 1)))
        << qPrintable(t);
}

TEST(DisplacementReport, CyclesOutOfOrderWriteNothing)
{
    QTemporaryDir dir;
    DisplacementDocument d;
    d.filename = dir.filePath(QStringLiteral("x.cdn"));
    put(d, 2, {QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")});
    d.CBoxCkcs = QStringLiteral("1");
    d.CBoxCKi = QStringLiteral("2");
    d.CBoxCKJ = QStringLiteral("3");
    QString path;
    EXPECT_THROW(WriteReport(d, GetValues(d), &path), platform::Failure);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    put(d, 3, {QStringLiteral("P2"), QStringLiteral("1,5")});
    try {
        GetValues(d);
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Dòng thứ 2, Cột 2, giá trị tọa độ X không phải số thực !"));
    }
}

TEST(DisplacementChart, DiagramsBelowOneAnother)
{
    QTemporaryDir dir;
    DisplacementDocument d;
    put(d, 2, {QStringLiteral("P1"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("100.004"),
               QStringLiteral("200.003"), QStringLiteral("100.006"), QStringLiteral("199.999")});
    put(d, 3, {QStringLiteral("P2"), QStringLiteral("1"), QStringLiteral("1")});
    const std::vector<Tdatcdn> list = GetValues(d);
    d.dMax = GetdMax(list);
    ASSERT_NEAR(d.dMax, 6, 1e-6);
    SetTyle(d);  // 0.2: a chart centimetre shows 2 mm
    platform::cad::CadDocument cad;
    MakeLayers(cad);
    DrawVectors(cad, d, list);
    const double half = 6 / 0.2;
    QStringList titles;
    std::vector<double> titleY;
    cad.forEachEntity([&](const platform::cad::Entity& e) {
        if (cad.LayerGetName(e.layer) == QStringLiteral("Text_Tieude")) {
            titles << platform::cad::tcvn3ToUnicode(e.shape().text);
            titleY.push_back(e.v[0].y);
        }
    });
    EXPECT_EQ(titles, (QStringList{QStringLiteral("biểu đồ chuyển dịch ngang mốc P1"), QStringLiteral("biểu đồ chuyển dịch ngang mốc P2")})
                          .replaceInStrings(QStringLiteral("biểu"), QStringLiteral("Biểu")));
    ASSERT_EQ(titleY.size(), 2u);
    EXPECT_NEAR(titleY[1], 1000 - 2 * (half + 15) + half + 10, 1e-9);

    const QString path = dir.filePath(QStringLiteral("cdn.dxf"));
    ASSERT_TRUE(cad.FileSaveAs(path));
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("monitoring/chart_check.py")), path}, {},
                                        std::chrono::seconds(60));
    ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.standardOutput).object();
    EXPECT_TRUE(o[QStringLiteral("errors")].toArray().isEmpty());
    EXPECT_TRUE(o[QStringLiteral("bad_layers")].toArray().isEmpty());
    const QJsonArray path1 = o[QStringLiteral("polylines")].toObject()[QStringLiteral("Bieudo")].toArray();
    ASSERT_EQ(path1.size(), 1);  // P2 has one cycle: no path
    const QJsonArray pts = path1[0].toArray();
    ASSERT_EQ(pts.size(), 3);
    // East 3 mm, north 4 mm at 1/0.2: 15 and 20 units from the centre (100, 1000).
    EXPECT_NEAR(pts[1].toArray()[0].toDouble(), 115, 1e-6);
    EXPECT_NEAR(pts[1].toArray()[1].toDouble(), 1020, 1e-6);
    EXPECT_NEAR(pts[2].toArray()[0].toDouble(), 95, 1e-6);
    EXPECT_NEAR(pts[2].toArray()[1].toDouble(), 1030, 1e-6);
    // Grid cells of 10 units, valued in mm.
    const QJsonArray grid = o[QStringLiteral("texts")].toObject()[QStringLiteral("TextGrid")].toArray();
    bool found = false;
    for (const auto& t : grid)
        found = found || (t.toArray()[0].toString() == QStringLiteral("-4") && std::abs(t.toArray()[2].toDouble() - 980) < 1e-6);
    EXPECT_TRUE(found);
}

} // namespace

// Values no drawing can hold are refused at their line before any figure is
// made of them; scales of the ".ini" beyond sense take the defaults, and the
// grid of a diagram stays bounded whatever they are.
// The diagrams of a run are one undo step and one word to the drawing's
// watchers: an undo takes them all away (each object was a step of its own,
// so an undo took one line of them and the first ones could not be undone).
TEST(DisplacementChart, TheDiagramsAreOneUndoStep)
{
    DisplacementDocument d;
    put(d, 2, {QStringLiteral("P1"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("100.004"),
               QStringLiteral("200.003"), QStringLiteral("100.006"), QStringLiteral("199.999")});
    put(d, 3, {QStringLiteral("P2"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1.05"), QStringLiteral("1")});
    const std::vector<Tdatcdn> list = GetValues(d);
    d.dMax = GetdMax(list);
    SetTyle(d);
    platform::cad::CadDocument cad;
    MakeLayers(cad);
    cad.AddLine(0, 0, 0, 1, 1, 0);
    const size_t levels = cad.undoLevels();
    int told = 0;
    cad.onChanged = [&] { ++told; };
    DrawVectors(cad, d, list);
    EXPECT_GT(cad.CountEntities(), 100);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(cad.undoLevels(), levels + 1);
    ASSERT_TRUE(cad.Undo());
    EXPECT_EQ(cad.CountEntities(), 1);
    ASSERT_TRUE(cad.Redo());
    EXPECT_GT(cad.CountEntities(), 100);
}

TEST(DisplacementChart, FarValuesAreRefusedAndScalesBounded)
{
    struct Case {
        const char* table;
        QString message;
    };
    const Case cases[] = {
        {"\t\t\tCK 1\t\tCK 2\r\nP1\t0\t0\t1e300\t0\r\n",
         QStringLiteral("Dòng thứ 1, Cột 4, giá trị tọa độ X vượt quá ±1000000000 m !")},
        {"\t\t\tCK 1\t\tCK 2\r\nP1\t0\t0\t0\t-1e22\r\n",
         QStringLiteral("Dòng thứ 1, Cột 5, giá trị tọa độ Y vượt quá ±1000000000 m !")},
        {"\t\t\tCK 1\t\tCK 2\r\nP1\t1000000000\t0\t-1000000000\t0\r\n", QString()},
    };
    for (const Case& c : cases) {
        DisplacementDocument d;
        LoadCdnText(d, QString::fromLatin1(c.table));
        if (!c.message.isEmpty()) {
            try {
                GetValues(d);
                ADD_FAILURE() << c.table;
            } catch (const platform::Failure& f) {
                EXPECT_EQ(f.message(), c.message);
            }
            continue;
        }
        const std::vector<Tdatcdn> list = GetValues(d);
        d.dMax = GetdMax(list);
        for (const auto& [scale, step] : {std::pair{"1e-300", "1e300"}, std::pair{"1e300", "1e-300"}, std::pair{"-5", "0"}}) {
            LoadIniText(d, QStringLiteral("Tyle %1\r\nThangghi %2\r\n").arg(QString::fromLatin1(scale), QString::fromLatin1(step)));
            platform::cad::CadDocument cad;
            MakeLayers(cad);
            DrawVectors(cad, d, list);
            int grid = 0;
            cad.forEachEntity([&](const platform::cad::Entity& e) { grid += cad.LayerGetName(e.layer) == QStringLiteral("Grid"); });
            EXPECT_LE(grid, 4 * 2000) << scale << " " << step;
        }
    }
}

TEST(DisplacementFile, HeaderOfManyCyclesReadsWhole)
{
    // A ".cdn" naming 20,000 cycles: each cycle once in the boxes, each pair
    // headed and filled.
    const int n = 20000;
    QString t = QStringLiteral("Tên");
    for (int k = 1; k <= n; ++k)
        t += QStringLiteral(" CK %1").arg(k);
    t += QStringLiteral("\r\nP1");
    for (int k = 1; k <= n; ++k)
        t += QStringLiteral(" %1 %2").arg(2000 + k).arg(500 + k);
    t += QStringLiteral("\r\n");
    DisplacementDocument d;
    LoadCdnText(d, t);
    ASSERT_EQ(d.cycles.size(), n);
    EXPECT_EQ(d.cycles.last(), QString::number(n));
    EXPECT_EQ(d.GridTD.cell(2 * n, 0), QStringLiteral("Chu kỳ %1").arg(n));
    EXPECT_EQ(d.GridTD.cell(2 * n, 2), QString::number(2000 + n));
    EXPECT_EQ(d.GridTD.cell(2 * n + 1, 2), QString::number(500 + n));
}

TEST(DisplacementFiles, BigOxyFoldersReadInLinearTime)
{
    // Two cycle files of n points, the second naming them in the other
    // order; then one file that names m cycles among 2m lines of two points:
    // every value in its cell, the later line of a point named twice kept.
    // The work is counted: each name found among the grid's in a cell or
    // two (a scan of the names so far reads n^2 cells), the file read once
    // (the read asks some 95 times the file's bytes in all, its lines and
    // cells; each cycle reading it again asks twice the file more, m times).
    // At 3,000 points and 500 cycles either fails at once; at 100,000 and
    // 5,000 it took minutes.
    const auto write = [](const QString& path, const QString& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    };
    for (const int n : {3000, 100000}) {
        QTemporaryDir dir;
        QString one = QStringLiteral("Chu_ky: 1\r\n"), two = QStringLiteral("Chu_ky: 2\r\n");
        for (int k = 0; k < n; ++k) {
            one += QStringLiteral("p%1\t%2.0000\t20.0000\r\n").arg(k).arg(k);
            two += QStringLiteral("P%1\t%2.0100\t20.0000\r\n").arg(n - 1 - k).arg(n - 1 - k);
        }
        write(dir.filePath(QStringLiteral("CK_1.OXY")), one);
        write(dir.filePath(QStringLiteral("CK_2.OXY")), two);
        DisplacementDocument d;
        const uint64_t before = platform::GridModel::cellsWalked();
        ASSERT_TRUE(ReadOxyFolder(d, dir.path()));
        const double walked = double(platform::GridModel::cellsWalked() - before);
        ASSERT_LT(walked, 40.0 * n) << walked << " cells read for " << n << " points";
        ASSERT_EQ(d.GridTD.rowCount(), n + 2);
        for (int k = 0; k < n; k += 997) {
            ASSERT_EQ(d.GridTD.cell(1, k + 2), QStringLiteral("P%1").arg(k));
            EXPECT_EQ(d.GridTD.cell(2, k + 2), QStringLiteral("%1.0000").arg(k));
            EXPECT_EQ(d.GridTD.cell(4, k + 2), QStringLiteral("%1.0100").arg(k));
        }
    }
    for (const int m : {500, 5000}) {
        QTemporaryDir dir;
        QString t;
        for (int s = 0; s < m; ++s)
            t += QStringLiteral("Chu_ky: %1\r\nM1\t%2.0000\t1.0000\r\nM3\t10.0000\t%3.0000\r\n").arg(s + 1).arg(s).arg(s);
        write(dir.filePath(QStringLiteral("CK_1.OXY")), t);
        const double bytes = double(t.toUtf8().size());
        DisplacementDocument d;
        bool read = false;
        const test_support::HeapUse use = test_support::heapUseOf([&] { read = ReadOxyFolder(d, dir.path()); });
        ASSERT_TRUE(read);
        if (test_support::countedHeapWorks()) {
            ASSERT_LT(use.allocated / bytes, 150.0) << use.allocated / bytes << " times the file asked for, " << m << " cycles";
        }
        ASSERT_EQ(d.cycles.size(), m);
        EXPECT_EQ(d.GridTD.cell(1, 2), QStringLiteral("M1"));
        EXPECT_EQ(d.GridTD.cell(1, 3), QStringLiteral("M3"));
        EXPECT_EQ(d.GridTD.cell(1, 4), QString());
        for (int s = 0; s < m; s += 499) {
            EXPECT_EQ(d.GridTD.cell(2 * s + 2, 0), QStringLiteral("Chu kỳ %1").arg(s + 1));
            EXPECT_EQ(d.GridTD.cell(2 * s + 2, 2), QStringLiteral("%1.0000").arg(m - 1));
            EXPECT_EQ(d.GridTD.cell(2 * s + 3, 3), QStringLiteral("%1.0000").arg(m - 1));
        }
    }
}

TEST(DisplacementChart, DiagramsOfMoreObjectsThanADrawingHoldsAreRefusedBeforeDrawing)
{
    // Points moved 2 m over three cycles: a grid of 1,000 cells a side on
    // each diagram, some 8,000 objects a point. 10 points are drawn, about as
    // many objects as counted; 1,000 points are refused with the count,
    // the drawing as it was.
    const auto table = [](int points) {
        QString t = QStringLiteral("\t\t\tCK 1\t\tCK 2\t\tCK 3\r\n");
        for (int k = 0; k < points; ++k)
            t += QStringLiteral("P%1\t%2\t100\t%3\t100\t%4\t100\r\n").arg(k).arg(1000 + k).arg(1001 + k).arg(1002 + k);
        return t;
    };
    DisplacementDocument d;
    LoadCdnText(d, table(10));
    std::vector<Tdatcdn> list = GetValues(d);
    d.dMax = GetdMax(list);
    LoadIniText(d, QStringLiteral("Tyle 0.2\r\nThangghi 2\r\n"));
    {
        platform::cad::CadDocument cad;
        MakeLayers(cad);
        const int layersOnly = cad.CountEntities();
        DrawVectors(cad, d, list);
        const size_t counted = DisplacementChartEntities(d, list);
        EXPECT_LE(size_t(cad.CountEntities() - layersOnly), counted);
        EXPECT_GE(size_t(cad.CountEntities() - layersOnly) + 10, counted);
        EXPECT_GT(counted, size_t(10 * 7000));
    }
    LoadCdnText(d, table(1000));
    list = GetValues(d);
    d.dMax = GetdMax(list);
    LoadIniText(d, QStringLiteral("Tyle 0.2\r\nThangghi 2\r\n"));
    EXPECT_GT(DisplacementChartEntities(d, list), kMaxDisplacementChartEntities);
    platform::cad::CadDocument cad;
    MakeLayers(cad);
    cad.AddLine(0, 0, 0, 1, 1, 0);
    const int before = cad.CountEntities();
    try {
        DrawVectors(cad, d, list);
        ADD_FAILURE() << "drawn";
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().startsWith(QStringLiteral("Các biểu đồ chuyển dịch cần khoảng ")));
        EXPECT_TRUE(f.message().contains(QStringLiteral("vượt quá 1500000 đối tượng của một lần vẽ")));
    }
    EXPECT_EQ(cad.CountEntities(), before);
}

// A table followed by a flood of empty lines, as a ".cdn" and as a cycle
// file: the table reads as before, the grid ending at its last line with
// text, and the read holds little more than the text (a grid row and a list
// entry for each empty line were 72 times it).
TEST(DisplacementFiles, AFloodOfEmptyLinesReadsIntoTheTableAndNothingMore)
{
    constexpr int kEmpty = 1000000;
    QString t = QStringLiteral("\t\t\tCK 1\t\tCK 2\t\tCK 3\r\nP1\t100.000\t200.000\t100.010\t200.000\t100.020\t200.000\r\n"
                               "\r\nP2\t1.000\t2.000\t1.000\t2.000\t1.000\t2.000\r\n");
    t += QString(kEmpty, QChar(u'\n'));
    DisplacementDocument d;
    ASSERT_TRUE(test_support::restartHeapPeak());
    long before = test_support::heapKb(test_support::Heap::Held);
    LoadCdnText(d, t);
    double peakMb = double(test_support::heapKb(test_support::Heap::Peak) - before) / 1024;
    EXPECT_EQ(d.GridTD.rowCount(), 19);
    EXPECT_EQ(d.GridTD.cell(1, 2), QStringLiteral("P1"));
    EXPECT_EQ(d.GridTD.cell(7, 2), QStringLiteral("200.000"));
    EXPECT_EQ(d.GridTD.cell(1, 3), QString());
    EXPECT_EQ(d.GridTD.cell(0, 3), QStringLiteral("2"));
    EXPECT_EQ(d.GridTD.cell(1, 4), QStringLiteral("P2"));
    EXPECT_EQ(CdnSaveLines(d).size(), 3);
    EXPECT_LT(peakMb, 8.0);

    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("CK_1.OXY")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Chu_ky: 1\r\nM1\t1000.0100\t2000.0000\r\n" + QByteArray(kEmpty, '\n') + "M2\t5.0000\t6.0000\r\n");
    }
    ASSERT_TRUE(test_support::restartHeapPeak());
    before = test_support::heapKb(test_support::Heap::Held);
    ASSERT_TRUE(ReadOxyFolder(d, dir.path()));
    peakMb = double(test_support::heapKb(test_support::Heap::Peak) - before) / 1024;
    EXPECT_EQ(d.GridTD.cell(1, 2), QStringLiteral("M1"));
    EXPECT_EQ(d.GridTD.cell(3, 3), QStringLiteral("6.0000"));
    EXPECT_LT(peakMb, 8.0);
}

// The report of a big table goes to its file as it is made: a row of the
// table is some 2,400 bytes of RTF against the 40 of its line in the ".cdn",
// so a report held whole (and again as the lines of a text) was some 180
// times its table.
TEST(DisplacementReport, ABigTableIsWrittenAsItIsMadeNotHeld)
{
    constexpr int kPoints = 20000;
    QString t = QStringLiteral("\t\t\tCK 1\t\tCK 2\t\tCK 3\r\n");
    for (int k = 0; k < kPoints; ++k)
        t += QStringLiteral("P%1\t%2\t100\t%3\t100.01\t%4\t100.02\r\n").arg(k).arg(1000 + k).arg(1000.01 + k).arg(1000.02 + k);
    const double input = double(t.toUtf8().size());
    QTemporaryDir dir;
    DisplacementDocument d;
    d.filename = dir.filePath(QStringLiteral("big.cdn"));
    LoadCdnText(d, t);
    const std::vector<Tdatcdn> list = GetValues(d);
    ASSERT_EQ(list.size(), size_t(kPoints));
    QString path;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    ASSERT_TRUE(WriteReport(d, list, &path));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / input, 8.0) << peak / 1048576 << " MB for " << input / 1048576 << " MB";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_GT(rtf.size(), qsizetype(kPoints) * 2000);
    EXPECT_TRUE(rtf.contains(" P19999\\cell"));
    EXPECT_TRUE(rtf.endsWith("}}\r\n"));
    // The file holds the lines of the report as they are made in memory.
    platform::report::ReportDocument lines;
    for (const QString& l : SaveKQLines(d, list))
        lines.Add(l);
    EXPECT_TRUE(rtf == lines.toBytes());
}

// A ".cdn" of one long header and one long point line: their words are read as
// views of the text, not as a list of strings each (some 64 bytes a word,
// twice over: 38 times the text, where the table, its headings and the cycle
// boxes' items now take some 19).
TEST(DisplacementFiles, LongLinesReadAsViewsOfTheText)
{
    constexpr int kCycles = 100000;
    QString t = QStringLiteral("\t");
    for (int k = 1; k <= kCycles; ++k)
        t += QStringLiteral("\t\tCK %1").arg(k);
    t += QStringLiteral("\r\nP1");
    for (int k = 1; k <= kCycles; ++k)
        t += QStringLiteral("\t1\t2");
    t += QStringLiteral("\r\nP2 5 6 7 8\r\n");
    const double input = double(t.toUtf8().size());
    DisplacementDocument d;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    LoadCdnText(d, t);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / input, 28.0) << peak / 1048576 << " MB for " << input / 1048576 << " MB";
    ASSERT_EQ(d.cycles.size(), kCycles);
    EXPECT_EQ(d.GridTD.cell(2 * kCycles, 0), QStringLiteral("Chu kỳ %1").arg(kCycles));
    EXPECT_EQ(d.GridTD.cell(2 * kCycles + 1, 2), QStringLiteral("2"));
    EXPECT_EQ(d.GridTD.cell(1, 3), QStringLiteral("P2"));
    EXPECT_EQ(d.GridTD.cell(5, 3), QStringLiteral("8"));
}

// A big table saved: its text is made once, as the file's lines, not as a
// list of lines joined into a second copy (9 times the file, now 3).
TEST(DisplacementFiles, ABigTableIsSavedFromOneText)
{
    constexpr int kPoints = 100000;
    QString t = QStringLiteral("\t\t\tCK 1\t\tCK 2\t\tCK 3\r\n");
    for (int k = 0; k < kPoints; ++k)
        t += QStringLiteral("P%1\t%2\t100\t%3\t100.01\tNO\tNO\r\n").arg(k).arg(1000 + k).arg(1000.01 + k);
    QTemporaryDir dir;
    DisplacementDocument d;
    LoadCdnText(d, t);
    const QString path = dir.filePath(QStringLiteral("big.cdn"));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    ASSERT_TRUE(SaveCdnFile(d, path));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_LT(peak / double(bytes.size()), 5.0) << peak / 1048576 << " MB for " << bytes.size() / 1048576.0 << " MB";
    EXPECT_EQ(bytes, CdnSaveLines(d).join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    EXPECT_TRUE(bytes.startsWith("\t\t\tCK 1\t\tCK 2\t\tCK 3\r\nP0\t1000\t100\t1000.01\t100.01\tNO\tNO\r\n"));
}

// A ".cdn" of 100,000 cycles on one header and one point line: the words are
// walked in place, not listed as views, the boxes' items found by their places
// in the list, not by a set of copies (the read was 11.4 times the file, now
// 9.4: the table's three long rows, their cell starts and the boxes' items),
// and the save writes each line's bytes to the file as the line is made (the
// file's whole text, then its bytes, were 5.3 times the file; now 2.7, the
// one long line's text and bytes).
TEST(DisplacementFiles, AFileOfManyCyclesIsReadAndSavedWithoutCopiesOfItsWords)
{
    constexpr int kCycles = 100000;
    QString t = QStringLiteral("\t");
    for (int k = 1; k <= kCycles; ++k)
        t += QStringLiteral("\t\tCK %1").arg(k);
    t += QStringLiteral("\r\nP1");
    for (int k = 1; k <= kCycles; ++k)
        t += QStringLiteral("\t%1.5\t%2.25").arg(k).arg(k + 7);
    t += QStringLiteral("\r\n");
    const double input = double(t.toUtf8().size());
    DisplacementDocument d;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    long before = test_support::heapKb(test_support::Heap::Held);
    LoadCdnText(d, t);
    const double readPeak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    ASSERT_EQ(d.cycles.size(), kCycles);
    EXPECT_EQ(d.cycles.last(), QString::number(kCycles));
    EXPECT_EQ(d.GridTD.cell(2 * kCycles + 1, 2), QStringLiteral("%1.25").arg(kCycles + 7));
    EXPECT_LT(readPeak / input, 10.5) << readPeak / 1048576 << " MB for " << input / 1048576 << " MB";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.cdn"));
    ASSERT_TRUE(test_support::restartHeapPeak());
    before = test_support::heapKb(test_support::Heap::Held);
    ASSERT_TRUE(SaveCdnFile(d, path));
    const double savePeak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, CdnSaveText(d).toLatin1());
    EXPECT_LT(savePeak / double(bytes.size()), 4.0) << savePeak / 1048576 << " MB for " << bytes.size() / 1048576.0 << " MB";
}

// A plain table of one line of 600,000 words (no cycle words: the line is the
// heading and a point row both): the two heading rows and the point row are
// each made once at their size and given to the table whole, not grown a
// cell at a time with the cell starts of each beside them (37 times the file
// before, then under 23), and the cycle boxes' items are one string of their
// names (56 bytes a cycle before): now 16, the three rows' text, the items
// and the point row's cell starts.
TEST(DisplacementFiles, APlainTableOfOneLongLineIsReadAtAFewTimesItsText)
{
    const QString unit = QStringLiteral("STT Ten X1 Y1 X2 Y2 ");
    QString t;
    t.reserve(2000000 + 2);
    while (t.size() + unit.size() <= 2000000)
        t += unit;
    t += QStringLiteral("\n");
    const qsizetype words = 6 * (t.size() / unit.size());
    const double input = double(t.toUtf8().size());
    DisplacementDocument d;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    LoadCdnText(d, t);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / input, 19.0) << peak / 1048576 << " MB for " << input / 1048576 << " MB";
    const platform::GridModel& g = d.GridTD;
    ASSERT_EQ(g.columnCount(), words + 2);
    ASSERT_EQ(d.cycles.size(), words / 2);
    EXPECT_EQ(d.cycles.last(), QString::number(words / 2));
    EXPECT_EQ(g.cell(0, 0), QStringLiteral("STT"));
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("Tên điểm "));
    EXPECT_EQ(g.cell(words, 0), QStringLiteral("Chu kỳ %1").arg(words / 2));
    EXPECT_EQ(g.cell(words + 1, 0), QString());
    EXPECT_EQ(g.cell(words, 1), QStringLiteral("X(m)"));
    EXPECT_EQ(g.cell(words + 1, 1), QStringLiteral("Y(m)"));
    EXPECT_EQ(g.cell(0, 2), QStringLiteral("1"));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("STT"));
    EXPECT_EQ(g.cell(words - 3, 2), QStringLiteral("X1"));
    EXPECT_EQ(g.cell(words, 2), QStringLiteral("Y2"));
    EXPECT_EQ(g.cell(words + 1, 2), QString());
    EXPECT_EQ(g.cell(1, 3), QString());
}

// The same long line saved and its values taken: the file's lines go out in
// pieces cut before a tab and each row's cells are read in one walk of the
// row, so neither the header of 300,000 cycles, nor the point's line, its
// bytes or the two rows' cell starts are held beside the table, and the
// point's values are made at their size (5.6 times the file before, now 2.3:
// the values).
TEST(DisplacementFiles, APlainTableOfOneLongLineIsSavedInPieces)
{
    // A point and 300,000 cycles of X and Y.
    const QString unit = QStringLiteral("1.5 2.25 ");
    QString t = QStringLiteral("P1 ");
    t.reserve(2700000 + 2);
    while (t.size() + unit.size() <= 2700000)
        t += unit;
    t += QStringLiteral("\n");
    const qsizetype cycles = (t.size() - 4) / unit.size();
    const double input = double(t.toUtf8().size());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dai.cdn"));
    DisplacementDocument d;
    LoadCdnText(d, t);
    ASSERT_EQ(d.GridTD.columnCount(), 2 * cycles + 2);
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    ASSERT_TRUE(SaveCdnFile(d, path));
    const std::vector<Tdatcdn> list = GetValues(d);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / input, 4.0) << peak / 1048576 << " MB for " << input / 1048576 << " MB";
    QByteArray header = "\t", point = "P1";
    for (qsizetype k = 1; k <= cycles; ++k) {
        header += "\t\tCK " + QByteArray::number(k);
        point += "\t1.5\t2.25";
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == header + "\r\n" + point + "\r\n");
    EXPECT_TRUE(CdnSaveText(d) == QString::fromLatin1(header + "\r\n" + point + "\r\n"));
    EXPECT_TRUE(CdnSaveLines(d) == (QStringList{QString::fromLatin1(header), QString::fromLatin1(point)}));
    // The one point's values, its cycles from the headings.
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].cK.size(), size_t(cycles));
    EXPECT_EQ(list[0].cK.back(), int(cycles));
    EXPECT_EQ(list[0].Ic, int(cycles));
    EXPECT_EQ(list[0].Y.back(), 2.25);
}

// A cycle file of 200,000 points, every name new: a point's row is found by
// a table of row numbers over the grid's own names, and a new row is written
// whole (a hash holding a copy of every name, rows made again to number them
// and a list of rows for other cycles came to 12.5 times the file; now 9 to
// 10.4 as the tests before it leave the allocator: the file's text twice,
// the table's rows and their text near 6 times).
TEST(DisplacementFiles, ACycleFileOfManyNamesHoldsNoCopyOfThem)
{
    QTemporaryDir dir;
    const int n = 200000;
    QByteArray bytes = "Chu_ky: 1\r\n";
    for (int k = 0; k < n; ++k)
        bytes += "M" + QByteArray::number(k) + "\t" + QByteArray::number(1000 + k) + ".1\t20.5\r\n";
    bytes += "M7\t1.5\t2.5\r\n";
    {
        QFile f(dir.filePath(QStringLiteral("CK_1.OXY")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    DisplacementDocument d;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    ASSERT_TRUE(ReadOxyFolder(d, dir.path()));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    ASSERT_EQ(d.GridTD.rowCount(), n + 2);
    EXPECT_EQ(d.GridTD.cell(1, n + 1), QStringLiteral("M%1").arg(n - 1));
    EXPECT_EQ(d.GridTD.cell(2, n + 1), QStringLiteral("%1.1").arg(1000 + n - 1));
    EXPECT_EQ(d.GridTD.cell(1, 9), QStringLiteral("M7"));
    EXPECT_EQ(d.GridTD.cell(2, 9), QStringLiteral("1.5"));
    EXPECT_LT(peak / double(bytes.size()), 10.0) << peak / 1048576 << " MB for " << bytes.size() / 1048576.0 << " MB";
}

// A folder of two cycle files of 100,000 points: each file's values go to the
// table as its lines are read, and the scale is set from the table a row at a
// time, with no list of the files' point lines nor a data list beside the
// table (18 times the files, now 8: the files' texts, the table, the names'
// hash).
TEST(DisplacementFiles, AFolderReadHoldsItsTableAndLittleElse)
{
    QTemporaryDir dir;
    const int n = 100000;
    QByteArray one = "Chu_ky: 1\r\n", two = "Chu_ky: 2\r\n";
    for (int k = 0; k < n; ++k) {
        one += "P" + QByteArray::number(k) + "\t" + QByteArray::number(1000 + k) + ".0000\t20.0000\r\n";
        two += "P" + QByteArray::number(k) + "\t" + QByteArray::number(1000 + k) + ".0100\t20.0030\r\n";
    }
    for (const auto& [name, bytes] : {std::pair{"CK_1.OXY", &one}, std::pair{"CK_2.OXY", &two}}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*bytes);
    }
    DisplacementDocument d;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    ASSERT_TRUE(ReadOxyFolder(d, dir.path()));
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024, input = double(one.size() + two.size());
    EXPECT_LT(peak / input, 10.0) << peak / 1048576 << " MB for " << input / 1048576 << " MB";
    EXPECT_DOUBLE_EQ(d.dMax, GetdMax(GetValues(d)));
    EXPECT_NEAR(d.dMax, 10, 1e-6);
    EXPECT_EQ(d.sEdit1, QStringLiteral("0.2"));
}
