// The page's point files, common-point tables, side files and Excel tables.

#include "datum/point_files.h"
#include "datum/case_code.h"
#include "datum/engines.h"
#include "datum/job.h"

#include "page_grids.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/progress.h"
#include "tests/support/counted_heap.h"

#include <chrono>
#include <thread>
#include <gtest/gtest.h>

using namespace datum;
using namespace testing_support;

namespace {

class PointFiles : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        writeAll(path, text);
        return path;
    }
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(PointFiles, NumberedLineWithHeightGivesOneRowAndUnlocksTheHeights)
{
    auto g = pageGrid(5);
    const TPointFileLoad r = LoadFileToado(*g, file("a.dtl", "1 A 2345.678 575000.125 12.5\n"));
    EXPECT_EQ(r.lines, 1);
    EXPECT_EQ(g->rowCells(2).mid(0, 6), (QStringList{"1", "A", "2345.678", "575000.125", "12.5", "A"}));
    ASSERT_TRUE(r.heightLocked.has_value());
    EXPECT_FALSE(*r.heightLocked);
    EXPECT_FALSE(r.zoneMeridian.has_value());
    // Without the height the column locks.
    auto h = pageGrid(5);
    EXPECT_TRUE(*LoadFileToado(*h, file("b.dtl", "1 A 2345.678 575000.125\n")).heightLocked);
}

TEST_F(PointFiles, ZonePrefixedEastingSetsASixDegreeZoneOnceWithoutTouchingTheSideFile)
{
    auto g = pageGrid(5);
    const QString path = file("z.dtl", "1 A 2345.678 18 575000.125 12.5\n2 B 2346 18 575001 13\n");
    const TPointFileLoad r = LoadFileToado(*g, path);
    EXPECT_EQ(g->cell(3, 2), QStringLiteral("18 575000.125"));
    EXPECT_EQ(g->cell(4, 2), QStringLiteral("12.5"));
    ASSERT_TRUE(r.zoneMeridian.has_value());
    EXPECT_EQ(*r.zoneMeridian, 105);
    EXPECT_FALSE(QFile::exists(sideFileName(path)));
}

TEST_F(PointFiles, CentreLineAndXyhLayouts)
{
    auto g = pageGrid(5);
    LoadFileToado(*g, file("c.tdt", "0 Km0+000 1234.5 567.8 T1\n0 Km0+100 1300 600\n0 Km0+200\n"));
    EXPECT_EQ(g->rowCells(2).mid(1, 5), (QStringList{"T1", "1234.5", "567.8", "0.000", "T1"}));
    EXPECT_EQ(g->cell(1, 3), QStringLiteral("CT"));
    EXPECT_EQ(g->cell(1, 4), QStringLiteral("CT"));
    EXPECT_TRUE(g->cell(2, 4).isEmpty());
    EXPECT_TRUE(dialogs.asked().empty());
    auto x = pageGrid(5);
    const TPointFileLoad r = LoadFileToado(*x, file("d.xyh", "A 2345.678 575000.125 12.5 *\n"));
    EXPECT_EQ(x->rowCells(2).mid(1, 4), (QStringList{"A", "2345.678", "575000.125", "12.5"}));
    EXPECT_TRUE(*r.heightLocked);
}

TEST_F(PointFiles, AHeadingLineAsksAboutItsNumberAndABlankLineLeavesANumberedRow)
{
    auto g = pageGrid(5);
    dialogs.queue(platform::DialogAnswer::No);
    LoadFileToado(*g, file("h.dtl", "STT Ten X Y H\n\n1 A 2345.678 575000.125 12.5\n"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("UASTRINGLIST"));
    EXPECT_EQ(g->cell(0, 3), QStringLiteral("2"));
    EXPECT_TRUE(g->cell(1, 3).isEmpty());
    EXPECT_EQ(g->cell(1, 4), QStringLiteral("A"));
}

TEST_F(PointFiles, AHeadingAfterTabbedBlocksAsksOnceOnEveryThreadCount)
{
    // Lines of our own (tabbed) never ask; a heading among the blocks that
    // follow them asks once, whichever thread lays its block out.
    const QString source = file("h2.dtl", "1\tA\t2345678.125\t575000.125\t1\r\n2\tB\t2345679\t575001\t2\r\n"
                                          "3\tC\t2345680\t575002\t3\r\nSTT Ten X Y H\r\n5 E 2345681 575003 4\r\n");
    const QStringList header = pageGrid(2)->rowCells(1);
    const auto engine = [](TCellTable&, TCellMarks&, TRunState&) { return RunResult::Completed; };
    QByteArray first;
    for (const int threads : {0, 2}) {
        dialogs.clear();
        dialogs.queue(platform::DialogAnswer::No);
        const QString result = dir.filePath(QStringLiteral("kq_h%1.txt").arg(threads));
        const TPointFileRun run = ConvertPointFile(source, result, header, {0, 1, 2, 3}, [&] { return TBlockEngine(engine); },
                                                   threads, nullptr, 2);
        EXPECT_EQ(run.result, RunResult::Completed) << threads;
        ASSERT_EQ(dialogs.asked().size(), 1u) << threads;
        EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("UASTRINGLIST"));
        if (threads == 0)
            first = readAll(result);
        else
            EXPECT_EQ(readAll(result), first);
    }
    EXPECT_TRUE(first.contains("5\tE\t2345681\t575003\r\n")) << first.constData();
}

TEST_F(PointFiles, CompressedProjectsOfOlderVersionsAreRefused)
{
    auto g = pageGrid(5);
    const QString path = file("old.dtl", QByteArray("\x61\x5C\x04\x05\x14\x41", 6) + QByteArray(40, '\x01'));
    EXPECT_TRUE(isCompressedProject(path));
    try {
        LoadFileToado(*g, path);
        FAIL() << "read";
    } catch (const platform::Failure& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("phiên bản cũ")));
    }
    EXPECT_TRUE(g->cell(1, 2).isEmpty());
}

TEST_F(PointFiles, SaveDataWritesTheOldSideAndReadsBack)
{
    auto g = pageGrid(8);
    g->setRowCells(2, {"1", "Mốc 1", "2345.678", "575000.125", "", "Mốc 1"});
    g->setRowCells(3, {"2", "", "2346.1", "575001.5", "3.25"});
    g->setRowCells(4, {"3", "P3", "", "575002"});
    g->setRowCells(5, {"4", "P4", "2347", "575003"});
    const QString path = dir.filePath("o.xyh");
    SaveData(*g, path, 1, kKindXY);
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(linesOf(path), (QStringList{"1\tMốc 1\t2345.678\t575000.125\t0", "2\t2\t2346.1\t575001.5\t3.25",
                                          "4\tP4\t2347\t575003\t0"}));
    // Names with blanks come back whole.
    auto back = pageGrid(5);
    LoadFileToado(*back, path);
    EXPECT_EQ(back->cell(1, 2), QStringLiteral("Mốc 1"));
    EXPECT_EQ(back->cell(3, 4), QStringLiteral("575003"));
    EXPECT_EQ(back->cell(4, 3), QStringLiteral("3.25"));
    // Other jobs leave a blank height out.
    const QString dtl = dir.filePath("o.dtl");
    SaveData(*g, dtl, 0, kKindXY);
    EXPECT_EQ(linesOf(dtl)[0], QStringLiteral("1\tMốc 1\t2345.678\t575000.125"));
    auto again = pageGrid(5);
    LoadFileToado(*again, dtl);
    EXPECT_EQ(again->cell(1, 2), QStringLiteral("Mốc 1"));
}

TEST_F(PointFiles, AFailedWriteSaysWhichFileAndLeavesTheOldOne)
{
    auto g = pageGrid(3);
    g->setRowCells(2, {"1", "A", "1", "2"});
    try {
        SaveData(*g, dir.filePath("no/such/folder/a.dtl"), 0, kKindXY);
        FAIL() << "written";
    } catch (const platform::Failure& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Chương trình khác đang mở")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("a.dtl\"")));
    }
}

TEST_F(PointFiles, CommonPointJobStopsAtItsFirstBlankLine)
{
    auto c = pageGrid(5), p = pageGrid(5);
    const int n = Opentext(*c, *p, file("j.sl", "1 T1 100 200 110 210\nT2 101 201 111 211\n1 P1 150 250\nP2 151 251\n\nP9 1 2\n"));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(c->rowCells(3).mid(0, 8), (QStringList{"2", "T2", "101", "201", "", "T2", "111", "211"}));
    EXPECT_EQ(p->rowCells(3).mid(0, 4), (QStringList{"2", "P2", "151", "251"}));
    EXPECT_TRUE(p->cell(1, 4).isEmpty());
    EXPECT_EQ(c->rowCount(), 5);
    EXPECT_EQ(p->rowCount(), 10);
    // Written back and read again.
    const QString out = dir.filePath("k.sl");
    SavedataF(*c, *p, out);
    auto c2 = pageGrid(5), p2 = pageGrid(5);
    EXPECT_EQ(Opentext(*c2, *p2, out), 2);
    EXPECT_EQ(p2->cell(2, 3), QStringLiteral("151"));
}

TEST_F(PointFiles, CommonPointTablesOfOurOwnAndOfTheTransferProgram)
{
    auto c = pageGrid(5);
    c->setRowCells(2, {"1", "T1", "100.5", "200.5", "", "T1", "110", "210"});
    c->setRowCells(3, {"2", "T2", "101", "201", "", "T2", "", ""});
    c->setRowCells(4, {"3", "T3", "102", "202", "", "T3", "112", "212"});
    const QString xyt = dir.filePath("a.xyt");
    SavedataFTrung(*c, xyt);
    EXPECT_EQ(linesOf(xyt)[1], QStringLiteral("2\tT2\t101\t201"));
    auto back = pageGrid(5);
    const TCommonPointRead r = OpenDiemtrung(back.operator*(), xyt);
    EXPECT_EQ(r.points, 2);  // the row without system-2 values is no common point
    EXPECT_EQ(back->cell(1, 3), QStringLiteral("T3"));
    EXPECT_EQ(r.title1, kTitlePlane1);
    // A report's heading below its first line.
    auto rpt = pageGrid(5);
    const TCommonPointRead q = readCommonPointText(
        *rpt, QStringLiteral("Report\n\tName\tID\tX72\tY72\n\t1\tA\t100\t200\t110\t210\n\nignored 1 2 3 4 5\n"),
        QStringLiteral(".RPT"));
    EXPECT_EQ(q.points, 1);
    EXPECT_EQ(rpt->rowCells(2).mid(5, 3), (QStringList{"A", "110", "210"}));
    EXPECT_EQ(q.title1, kTitleHN72);
    // On the first line the heading is an ordinary line.
    auto first = pageGrid(5);
    EXPECT_EQ(readCommonPointText(*first, QStringLiteral("Name ID X72 Y72\n1 A 100 200 110 210\n"), ".TPT").points, 1);
}

// A common-point table with 400,000 one-word lines, a line of 200,000 words
// and, where no blank line ends the read, 400,000 empty lines among its
// points: the grids get the points of the table without them, and the read
// holds little more than the file's text (a list entry for each line, a copy
// of the text and every word of the long line as a string of its own were
// 30 to 100 times the file).
TEST_F(PointFiles, FloodedCommonPointTablesHoldLittleMoreThanTheirText)
{
    QByteArray oneWord, longLine, empty(400000, '\n');
    for (int k = 0; k < 400000; ++k)
        oneWord += "W\n";
    for (int k = 0; k < 200000; ++k)
        longLine += "1.5 ";
    longLine += "\n";
    const QByteArray common = "1 T1 100 200 110 210\nT2 101 201 111 211\n";
    struct Case {
        const char* name;
        QByteArray plain, flooded;
    } cases[] = {
        {"t.xyt", common, "1 T1 100 200 110 210\n" + oneWord + longLine + empty + "T2 101 201 111 211\n" + empty},
        {"t.sl", common + "1 P1 150 250\nP2 151 251\n",
         "1 T1 100 200 110 210\n" + oneWord + longLine + "T2 101 201 111 211\n1 P1 150 250\n" + oneWord +
             "P2 151 251\n\n" + oneWord},
    };
    for (const Case& c : cases) {
        const bool sl = QByteArray(c.name).endsWith(".sl");
        auto wantC = pageGrid(5), wantP = pageGrid(5), gotC = pageGrid(5), gotP = pageGrid(5);
        const QString plain = file(QStringLiteral("plain_") + c.name, c.plain);
        const QString flooded = file(QStringLiteral("flood_") + c.name, c.flooded);
        const int want = sl ? Opentext(*wantC, *wantP, plain) : OpenDiemtrung(*wantC, plain).points;
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        const int got = sl ? Opentext(*gotC, *gotP, flooded) : OpenDiemtrung(*gotC, flooded).points;
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        EXPECT_LT(peak / double(c.flooded.size()), 6.0) << c.name << ": " << peak / 1048576 << " MB";
        EXPECT_EQ(got, 2) << c.name;
        EXPECT_EQ(got, want) << c.name;
        for (int r = 2; r < 4; ++r) {
            EXPECT_EQ(gotC->rowCells(r), wantC->rowCells(r)) << c.name << " " << r;
            EXPECT_EQ(gotP->rowCells(r), wantP->rowCells(r)) << c.name << " " << r;
        }
        if (sl) {
            EXPECT_EQ(gotP->rowCount(), wantP->rowCount());
        }
    }
}

// A point file of 100,000 numbered lines below a heading on its third line:
// the heading is asked about once, naming its line, and the grid holds a row
// for each line while the read holds the file's text beside the grid (a list
// of the file's lines was 40 bytes a line more than the text).
TEST_F(PointFiles, APointFileIsLoadedWithoutAListOfItsLines)
{
    QByteArray text = "\n\nSTT Ten X Y H\n";
    for (int k = 1; k <= 100000; ++k)
        text += QByteArray::number(k) + " P" + QByteArray::number(k) + " 2345678.125 575000.125 12.5\n";
    const QString path = file("nhieu_dong.dtl", text);
    auto g = pageGrid(5);
    dialogs.queue(platform::DialogAnswer::No);
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const TPointFileLoad r = LoadFileToado(*g, path);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // The grid's rows are about 5 times the file, the text read twice its size.
    EXPECT_LT(peak / double(text.size()), 7.2) << peak / 1048576 << " MB";
    EXPECT_EQ(r.lines, 100003);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("dòng 3,"))) << dialogs.asked()[0].text.toStdString();
    EXPECT_EQ(g->rowCount(), 100005);
    EXPECT_EQ(g->rowCells(100004).mid(0, 6),
              (QStringList{"100003", "P100000", "2345678.125", "575000.125", "12.5", "P100000"}));
}

// A point file converted in blocks of three lines: the blocks waiting between
// the reading thread and the converting one hold little more than their
// lines (a batch of 8,192 lines in parts of three was 2,731 parts, each with
// room for more than a kilobyte).
TEST_F(PointFiles, ShortBlocksWaitingToBeConvertedHoldLittleMoreThanTheirLines)
{
    QByteArray text;
    for (int k = 1; k <= 60000; ++k)
        text += QByteArray::number(k) + "\tP" + QByteArray::number(k) + "\t2345678.125\t575000.125\t12.5\r\n";
    const QString source = file("ngan.dtl", text);
    const QStringList header = pageGrid(2)->rowCells(1);
    const auto engine = [](TCellTable&, TCellMarks&, TRunState&) { return RunResult::Completed; };
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const TPointFileRun run = ConvertPointFile(source, dir.filePath("kq.txt"), header, {0, 1, 2}, engine, 3);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / double(text.size()), 6.0) << peak / 1048576 << " MB";
    EXPECT_EQ(run.lines, 60000);
    EXPECT_EQ(run.converted, 60000);
}

TEST_F(PointFiles, SideFileKeepsTheJobsSettings)
{
    TJobSettings s;
    s.CBoxHeTDCu = 3;
    s.EKTDoCu = "107";
    s.EKTPhutCu = "45";
    s.CheckBoxSuaW84_VN2000 = true;
    s.EditW84_VN2000 = {"1", "2", "3", "0.1", "0.2", "0.3", "1.000001"};
    s.RGroupTrongtamHct = 2;
    s.EditTTX = "2300000";
    const QString ini = sideFileName(dir.filePath("job.dtl"));
    EXPECT_TRUE(ini.endsWith(QStringLiteral("job.ini")));
    SaveIni(ini, s, 4);
    TJobSettings r;
    r.CBoxDinhdangtoado = 0;
    ASSERT_TRUE(LoadIni(ini, r));
    EXPECT_EQ(r.CBoxHeTDCu, 3);
    EXPECT_EQ(r.EKTDoCu, QStringLiteral("107"));
    EXPECT_EQ(r.EditW84_VN2000[6], QStringLiteral("1.000001"));
    EXPECT_EQ(r.EditTTX, QStringLiteral("2300000"));
    EXPECT_EQ(r.CBoxDinhdangtoado, 2);
    // A whole number that is not one reads -1; a missing file changes nothing.
    writeAll(ini, "[TCTD]\nCBoxHeTDMoi=abc\n");
    LoadIni(ini, r);
    EXPECT_EQ(r.CBoxHeTDMoi, -1);
    EXPECT_EQ(r.EKTDoCu, QStringLiteral("107"));
    EXPECT_FALSE(LoadIni(dir.filePath("none.ini"), r));
}

TEST_F(PointFiles, ExcelTablesRoundTrip)
{
    auto p = pageGrid(4);
    p->setRowCells(2, {"1", "Điểm A", "2345.678", "575000.125"});
    const QString xls = dir.filePath("a.xls");
    SaveXLS(*p, xls);
    auto back = pageGrid(2);
    OpenXLS(*back, xls);
    EXPECT_EQ(back->cell(1, 2), QStringLiteral("Điểm A"));
    EXPECT_EQ(back->cell(3, 2), QStringLiteral("575000.125"));
    auto c = pageGrid(3);
    c->setRowCells(2, {"1", "T1", "1", "2", "", "T1", "3", "4"});
    SaveXLSf(*c, *p, xls);
    auto c2 = pageGrid(2), p2 = pageGrid(2);
    OpenXLSf(*c2, *p2, xls);
    EXPECT_EQ(c2->cell(7, 2), QStringLiteral("4"));
    EXPECT_EQ(p2->cell(1, 2), QStringLiteral("Điểm A"));
    writeAll(dir.filePath("bad.xls"), "not a workbook");
    EXPECT_THROW(OpenXLS(*back, dir.filePath("bad.xls")), platform::Failure);
}

namespace {

// The bench's job: VN2000 plane (3 degree zone on 105 45') to WGS-84
// latitude and longitude in decimal degrees.
TEngineContext planeToWgs84()
{
    TConversionControls c;
    c.IDChuyen = kJobOtherDatum;
    c.CBoxHeTDCu = kSystemVN2000;
    c.CBoxHeTDMoi = kSystemWGS84;
    c.CBoxKieuTDcu = kKindXY;
    c.CBoxKieuTDmoi = kKindBL;
    c.RGroupMuichieuCu = 0;
    c.EKTPhutCu = "45";
    c.CBoxDinhdanggocKQ = 10;
    TEngineContext ctx;
    ctx.code = GetMatinh(c, ctx.settings);
    ctx.oldSystem = kSystemVN2000;
    ctx.newSystem = kSystemWGS84;
    ctx.oldKind = kKindXY;
    ctx.newKind = kKindBL;
    return ctx;
}

} // namespace

// The other way: WGS-84 latitude and longitude (packed) to the VN2000
// plane on the same zone.
TEngineContext wgs84ToPlane()
{
    TConversionControls c;
    c.IDChuyen = kJobOtherDatum;
    c.CBoxHeTDCu = kSystemWGS84;
    c.CBoxHeTDMoi = kSystemVN2000;
    c.CBoxKieuTDcu = kKindBL;
    c.CBoxKieuTDmoi = kKindXY;
    c.RGroupMuichieuMoi = 0;
    c.EKTPhutMoi = "45";
    TEngineContext ctx;
    ctx.code = GetMatinh(c, ctx.settings);
    ctx.oldSystem = kSystemWGS84;
    ctx.newSystem = kSystemVN2000;
    ctx.oldKind = kKindBL;
    ctx.newKind = kKindXY;
    return ctx;
}

TEST_F(PointFiles, AFileConvertedWithoutTheGridGivesTheGridsCellsAndMarks)
{
    // Our own tabbed lines with a Vietnamese name, a zone before the easting,
    // blanks, a faulty X, a line of three fields, LF and CR LF breaks; a file
    // in the legacy code page; one of CR breaks alone, blanks about tabbed
    // fields, an empty X and a last line without a break; and latitudes and
    // longitudes converted the other way, to the plane.
    const QByteArray own = "\xEF\xBB\xBF" "1\tĐiểm 1\t2345678.125\t575000.125\t12.5\r\n"
                           "2\tP2\t2345999.5\t18 575001\t13\r\n"
                           "\r\n"
                           "4 P4 23x5 575002 1\n"
                           "P5 2346100.25 576000.5\n"
                           "6 P6 2346200 576100 14.25\n";
    const QByteArray legacy = "1 \xD0T1 2345678.125 575000.125 12.5\r\n2 B 2345700 575010 13\r\n";
    const QByteArray bare = "1\t P1 \t2345678.125\t575000.125\t12.5\r"
                            "  2\tP2\t2345999.5\t575001\t13  \r"
                            "3\tP3\t\t575002\t14\r\r"
                            "5\tP5\t2346000.75\t575003.5\t-15";
    // A line that begins with a zero-width no-break space (a byte-order mark
    // inside the file) stays a character of that line wherever a block
    // begins; the mark that opens the file is no character.
    const QByteArray marks = "\xEF\xBB\xBF" "1\tA\t2345678.125\t575000.125\t12.5\r\n"
                             "\xEF\xBB\xBF" "2\tBờ\t2345700\t575010\t13\r\n"
                             "\xEF\xBB\xBF" "3\tC\t2345710\t575020\t14\r\n";
    const QByteArray geodetic = "1\tA\t211234.5678\t1054512.3456\t12.5\r\n"
                                "2\tB\t220000\t1060000\t-3\r\n"
                                "3\tC\t2x\t1060000\t1\r\n";
    // Lines a surveyor's files hold: a tab after the last field, white
    // space of other scripts about a line, numbers with signs, exponents,
    // many digits, leading zeros and the comma of other locales, a unit
    // separator, which the grid holds as a blank, and a field of a lone
    // zero-width no-break space, which is no blank.
    const QByteArray loose = "1 P1 2345678.125 575000.125 12.5\t\n"
                             "\t2 P2 2345679.125 575001.125 13.5\n"
                             "\xC2\xA0" "3 P3 2345680.125 575002.125 14.5\xE3\x80\x80\n"
                             "4 P4 +2345681.125 575003.125 -0.5\n"
                             "5 P5 2345682.125 5.75004125e5 1e1\n"
                             "6 P6 2345683.12500000000001 0000000000575005.125 .5\n"
                             "7 P7 2345684.125 575006.125 1,5\n"
                             "8 P8 2345685. 575007.125 -.25\n"
                             "9\tP\x1F" "9\t2345686.125\x1F\t575008.125\t12\n"
                             "10\tP10\t2345687.125\t\xEF\xBB\xBF\t13\n";
    struct Case {
        QByteArray text;
        bool marked;  // the run marks a cell (a faulty number)
        bool toPlane;
    };
    for (const Case& k : {Case{own, true, false}, Case{legacy, false, false}, Case{bare, false, false},
                          Case{marks, false, false}, Case{geodetic, true, true}, Case{loose, true, false}}) {
        const QString source = file("diem.dtl", k.text);
        const auto layout = [&] {
            return k.toPlane ? pageGrid(2, kKindBL, kKindXY) : pageGrid(2, kKindXY, kKindBL, kSourceDegrees);
        };
        const auto context = [&] { return k.toPlane ? wgs84ToPlane() : planeToWgs84(); };
        const QStringList header = layout()->rowCells(1);
        const QList<int> columns{0, 1, 6, 7, 8};
        // On the grid, as the page does it.
        auto g = layout();
        LoadFileToado(*g, source);
        TEngineContext ctx = context();
        TGridTable table(*g);
        TCellMarks gridMarks;
        TRunState state;
        ASSERT_EQ(TinhChuyenKhacHe(table, ctx, gridMarks, state), RunResult::Completed);
        EXPECT_EQ(!gridMarks.list.isEmpty(), k.marked) << k.text.constData();
        QByteArray expected("\xEF\xBB\xBF");
        for (int r = 2; r < g->rowCount(); ++r) {
            for (int c : columns)
                expected += (c ? "\t" : "") + g->cell(c, r).toUtf8();
            expected += "\r\n";
        }
        ASSERT_GT(expected.size(), 3 + (g->rowCount() - 2) * 12) << "every line converted: " << k.text.constData();
        for (int block : {1, 2, 8192}) {
            const QString result = dir.filePath(QStringLiteral("kq%1.txt").arg(block));
            TEngineContext runCtx = context();
            const TPointFileRun run = ConvertPointFile(source, result, header, columns,
                [&](TCellTable& t, TCellMarks& m, TRunState& s) { return TinhChuyenKhacHe(t, runCtx, m, s); }, block);
            EXPECT_EQ(run.result, RunResult::Completed);
            EXPECT_EQ(readAll(result), expected) << block << k.text.constData();
            EXPECT_EQ(run.marks.list, gridMarks.list) << block;
            EXPECT_EQ(run.lines, g->rowCount() - 2);
        }
    }
}

// The lines of a file laid out without the grid (on their bytes, for UTF-8
// and plain ASCII) are those the grid takes when the file is read into it,
// cell for cell: the seeds of the readers' fuzzing, and lines that try the
// column rule (separators before the first column and after the last, a
// tab only at an end, white space of other scripts, names in precomposed
// and combining Vietnamese, a letter beyond 16 bits, a byte-order mark
// inside a line, the DC rule's parentheses, more fields than laid out, a
// unit separator, which a grid cell holds as a blank).
TEST_F(PointFiles, FileLinesLaidOutWithoutTheGridAreTheGridsCells)
{
    QList<QPair<QString, QByteArray>> files;
    // The seeds as the fuzz target reads them: the first byte chooses the
    // layout by the extension, the rest is the file.
    static const char* const extensions[] = {".dtl", ".xyh", ".blh", ".tdt"};
    QDir seeds(QString(BRELKO_SOURCE_DIR) + "/tests/fuzz/seeds/conversion_point_file");
    for (const QString& name : seeds.entryList(QDir::Files)) {
        const QByteArray bytes = readAll(seeds.filePath(name));
        files.append({name, bytes});
        if (!bytes.isEmpty() && uchar(bytes[0]) % 7 < 4)
            files.append({QStringLiteral("seed") + QLatin1String(extensions[uchar(bytes[0]) % 7]), bytes.mid(1)});
    }
    ASSERT_GE(files.size(), 4);
    const QByteArray lines = "1 P1 2345678.125 575000.125 12.5\t\n"
                             "\t2\tP2\t2345679.125\t575001.125\t13.5\t\n"
                             ",3,P3,2345680,575002,14;\n"
                             "  4 ;P4: 2345681 '575003' \"15\"  \n"
                             "\xC2\xA0" "5 P5 2345682 575004 16\xC2\xA0\n"
                             "\xE3\x80\x80" "6\xE3\x80\x80" "P6 2345683 575005 17\xE2\x80\xA8\n"
                             "7 Mốc\xC2\xB7" "7 2345684 575006 18\n"
                             "8 Mo\xCC\x82\xCC\x81" "c8 2345685 575007 19\n"
                             "9 \xF0\xA0\x80\x80" "9 2345686 575008 20\n"
                             "10 A\xEF\xBB\xBF" "B 2345687 575009 21\n"
                             "\xEF\xBB\xBF" "11 P11 2345688 575010 22\n"
                             "12 (P12) 2345689 575011 23 x y z a b c d e f g h i j k l m n o p q r s\n"
                             "13 P13 2345690 18 575012 24\n"
                             "14 P14 2345691\n"
                             "P15 2345692 575013\n"
                             "16\n"
                             "\n"
                             "   \t  \n"
                             "17 \xCC\x81P17 2345693 575014 \xE2\x80\x83\n"
                             "18 \xC2\xAA" "P18 \xC2\xBA 2345694 575015 25\r"
                             "19\tP\x1F" "19\t2345695\x1F\t575016\t26\n"
                             "20 P20 2345696 575017 27";
    for (const char* ext : {".dtl", ".xyh", ".blh", ".tdt"})
        files.append({QStringLiteral("dong") + QLatin1String(ext), lines});
    files.append({QStringLiteral("ma.dtl"), "\xEF\xBB\xBF" + lines});
    // A UTF-8 file with a byte that is no UTF-8, and a line opened by a
    // second mark: the list reads that line without its mark.
    const QByteArray seconds[] = {QByteArray("+`0\0+`0\n", 8), "+`0 +`0\n", "\xEF\xBB\xBF" "1 P 2 3\n"};
    for (int k = 0; k < 3; ++k)
        files.append({QStringLiteral("hai_dau%1.tdt").arg(k), "\xEF\xBB\xBF\xD2\n\xEF\xBB\xBF" + seconds[k]});
    for (const auto& [name, bytes] : files) {
        const QString source = file(name, bytes);
        auto g = pageGrid(2, kKindXY, kKindXY);
        const int read = LoadFileToado(*g, source).lines;
        const QList<int> columns{0, 1, 2, 3, 4, 5};
        SaveResultFile(*g, dir.filePath("luoi.txt"), read, columns);
        const QByteArray expected = readAll(dir.filePath("luoi.txt"));
        for (const int threads : {0, 2})
            for (const int block : {1, 3, 8192}) {
                const QString result = dir.filePath("kq.txt");
                QFile::remove(result);
                const TPointFileRun run = ConvertPointFile(source, result, g->rowCells(1), columns, [] {
                    return [](TCellTable&, TCellMarks&, TRunState&) { return RunResult::Completed; };
                }, threads, nullptr, block);
                if (run.result == RunResult::NothingToDo) {
                    EXPECT_FALSE(QFile::exists(result)) << name.toStdString();
                    continue;
                }
                EXPECT_EQ(run.lines, read) << name.toStdString();
                const QList<QByteArray> got = readAll(result).split('\n'), want = expected.split('\n');
                for (qsizetype k = 0; k < std::max(got.size(), want.size()); ++k)
                    ASSERT_EQ(got.value(k), want.value(k)) << name.toStdString() << " line " << k + 1 << ", threads "
                                                           << threads << ", blocks of " << block;
            }
    }
}

TEST_F(PointFiles, AFileWhoseFirstOtherCharacterComesLateIsReadByTheWholeFile)
{
    // More than a read's worth of plain ASCII, then a name in the legacy
    // code page (not UTF-8) or in UTF-8: the whole file is read in the one
    // or the other, as the grid reads it.
    QByteArray ascii;
    for (int k = 1; ascii.size() < (3 << 20) / 2; ++k)
        ascii += QByteArray::number(k) + "\tP" + QByteArray::number(k) + "\t2345678.125\t575000.125\t12.5\r\n";
    const QStringList header = pageGrid(2, kKindXY, kKindBL, kSourceDegrees)->rowCells(1);
    const QList<int> columns{0, 1, 6, 7, 8};
    for (const QByteArray& name : {QByteArray("\xD0T"), QByteArray("Điểm")}) {
        const QString source = file("muon.dtl", ascii + "9\t" + name + "\t2345700\t575010\t13\r\n1\tQ\t2345701\t575011\t1\r\n");
        auto g = pageGrid(2, kKindXY, kKindBL, kSourceDegrees);
        LoadFileToado(*g, source);
        TEngineContext ctx = planeToWgs84();
        TGridTable table(*g);
        TCellMarks marks;
        TRunState state;
        ASSERT_EQ(TinhChuyenKhacHe(table, ctx, marks, state), RunResult::Completed);
        SaveResultFile(*g, dir.filePath("kq_luoi.txt"), g->rowCount() - 2, columns);
        const QByteArray expected = readAll(dir.filePath("kq_luoi.txt"));
        EXPECT_TRUE(expected.contains(name[0] == '\xD0' ? "\tĐT\t" : "\tĐiểm\t")) << name.constData();
        const QString result = dir.filePath("kq.txt");
        const TPointFileRun run = ConvertPointFile(source, result, header, columns, [] {
            return [ctx = planeToWgs84()](TCellTable& t, TCellMarks& m, TRunState& s) mutable {
                return TinhChuyenKhacHe(t, ctx, m, s);
            };
        }, 2);
        EXPECT_EQ(run.result, RunResult::Completed);
        EXPECT_EQ(readAll(result), expected) << name.constData();
    }
}

TEST_F(PointFiles, BlocksOfAnySizeWriteTheSameRows)
{
    // Many blocks of a few lines, on this thread or on others, write what
    // one block of the whole file writes: rows in the order of the file and
    // the numbers the engine gave every row.
    QByteArray text;
    for (int k = 1; k <= 20000; ++k)
        text += QByteArray::number(k) + "\tP" + QByteArray::number(k) + "\t2345678.125\t575000.125\t12.5\r\n";
    const QString source = file("nhieu.dtl", text);
    const QStringList header = pageGrid(2)->rowCells(1);
    const auto engine = [](TCellTable& t, TCellMarks& m, TRunState&) {
        for (int r = 2; r < t.rowCount(); ++r)
            t.setNumberCell(12, r, t.cell(0, r).toInt() * 0.125, 3, 12);
        m.list << TCellMark{12, 2, QString(), false};
        return RunResult::Completed;
    };
    const QString whole = dir.filePath("kq_mot.txt");
    const TPointFileRun one = ConvertPointFile(source, whole, header, {0, 1, 12}, engine, 1 << 20);
    ASSERT_EQ(one.result, RunResult::Completed);
    const QByteArray expected = readAll(whole);
    ASSERT_EQ(expected.count("\r\n"), 20000);
    ASSERT_TRUE(expected.contains("P20000\t") && expected.contains("2500.000\r\n"));
    for (const int threads : {0, 2})
        for (const int block : {1, 3, 8192}) {
            const QString result = dir.filePath(QStringLiteral("kq_%1_%2.txt").arg(threads).arg(block));
            const TPointFileRun run = ConvertPointFile(source, result, header, {0, 1, 12}, [&] { return TBlockEngine(engine); },
                                                       threads, nullptr, block);
            EXPECT_EQ(run.result, RunResult::Completed);
            EXPECT_EQ(run.lines, 20000);
            EXPECT_EQ(readAll(result), expected) << threads << " " << block;
            EXPECT_EQ(run.marks.list.size(), (20000 + block - 1) / block) << threads << " " << block;
        }
}

TEST_F(PointFiles, AnEngineWritingOutsideTheBlockIsWrittenAsItWrote)
{
    // Cells beyond the header and a row beyond the block's lines reach the
    // result file; cells never written stay empty.
    const QString source = file("a.dtl", "1\tA\t2345678\t575000\t1\r\n2\tB\t2345700\t575010\t2\r\n");
    const QStringList header = pageGrid(2)->rowCells(1);
    const QString result = dir.filePath("kq.txt");
    const TPointFileRun run = ConvertPointFile(source, result, header, {0, 1, 12, 14},
        [](TCellTable& t, TCellMarks&, TRunState&) {
            const int rows = t.rowCount();
            for (int r = 2; r < rows; ++r)
                t.setNumberCell(12, r, r * 1.25, 3, 8);
            t.setCell(1, rows, QStringLiteral("thêm"));
            t.setCell(14, 1, QStringLiteral("tiêu đề"));
            EXPECT_EQ(t.header().size(), 15);
            EXPECT_EQ(t.cell(14, 1), QStringLiteral("tiêu đề"));
            EXPECT_EQ(t.cell(13, rows), QString());
            return RunResult::Completed;
        }, 8192);
    EXPECT_EQ(run.result, RunResult::Completed);
    EXPECT_EQ(readAll(result), QByteArray("\xEF\xBB\xBF" "1\tA\t   2.500\t\r\n2\tB\t   3.750\t\r\n\tthêm\t\t\r\n"));
}

TEST_F(PointFiles, AStoppedFileRunLeavesTheOldResultAndAMissingFileReadsNothing)
{
    const auto g = pageGrid(2, kKindXY, kKindBL, kSourceDegrees);
    const QString source = file("a.dtl", "1 A 2345678 575000 1\n2 B 2345700 575010 2\n3 C 2345800 575020 3\n");
    const QString result = file("kq.txt", "cũ");
    int blocks = 0;
    const TPointFileRun run = ConvertPointFile(source, result, g->rowCells(1), {0, 1, 6},
        [&](TCellTable&, TCellMarks&, TRunState&) { return ++blocks == 2 ? RunResult::Stopped : RunResult::Completed; }, 1);
    EXPECT_EQ(run.result, RunResult::Stopped);
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(readAll(result), QByteArray("cũ"));
    const TPointFileRun none = ConvertPointFile(dir.filePath("none.dtl"), result, g->rowCells(1), {0},
        [](TCellTable&, TCellMarks&, TRunState&) { return RunResult::Completed; });
    EXPECT_EQ(none.result, RunResult::NothingToDo);
    EXPECT_EQ(readAll(result), QByteArray("cũ"));
}

TEST_F(PointFiles, AFileConvertedOnSeveralThreadsGivesTheBytesAndMarksOfOneThread)
{
    // A few thousand lines: our own tabbed ones, blank lines, faulty numbers,
    // lines of three fields, zones before the eastings, centred heights.
    QByteArray text("\xEF\xBB\xBF");
    for (int k = 1; k <= 3000; ++k) {
        const QByteArray x = QByteArray::number(2300000.0 + k * 13.125, 'f', 3);
        const QByteArray y = QByteArray::number(550000.0 + k * 7.5, 'f', 3);
        if (k % 97 == 0)
            text += "\r\n";
        else if (k % 89 == 0)
            text += QByteArray::number(k) + "\tĐiểm " + QByteArray::number(k) + "\t23x0\t" + y + "\t1\r\n";
        else if (k % 53 == 0)
            text += "P" + QByteArray::number(k) + ' ' + x + ' ' + y + "\n";
        else if (k % 41 == 0)
            text += QByteArray::number(k) + " Q" + QByteArray::number(k) + ' ' + x + " 18 " + y + " 5.5\n";
        else
            text += QByteArray::number(k) + "\tP" + QByteArray::number(k) + '\t' + x + '\t' + y + "\t10\r\n";
    }
    const QString source = file("nhieu.dtl", text);
    const QStringList header = pageGrid(2, kKindXY, kKindBL, kSourceDegrees)->rowCells(1);
    const QList<int> columns{0, 1, 6, 7, 8};
    const auto convert = [&](int threads, const QString& result) {
        return ConvertPointFile(source, result, header, columns, [] {
            return [ctx = planeToWgs84()](TCellTable& t, TCellMarks& m, TRunState& s) mutable {
                return TinhChuyenKhacHe(t, ctx, m, s);
            };
        }, threads, nullptr, 250);
    };
    const QString oneResult = dir.filePath("kq0.txt");
    const TPointFileRun one = convert(0, oneResult);
    ASSERT_EQ(one.result, RunResult::Completed);
    ASSERT_FALSE(one.marks.list.isEmpty());
    ASSERT_TRUE(one.load.zoneMeridian.has_value());
    const QByteArray expected = readAll(oneResult);
    for (int threads : {1, 2, 4}) {
        const QString result = dir.filePath(QStringLiteral("kq%1.txt").arg(threads));
        const TPointFileRun run = convert(threads, result);
        EXPECT_EQ(run.result, RunResult::Completed) << threads;
        EXPECT_EQ(readAll(result), expected) << threads;
        EXPECT_EQ(run.marks.list, one.marks.list) << threads;
        EXPECT_EQ(run.lines, 3000);
        EXPECT_EQ(run.load.centredRows, one.load.centredRows) << threads;
        EXPECT_EQ(run.load.zoneMeridian, one.load.zoneMeridian) << threads;
        EXPECT_EQ(run.load.heightLocked, one.load.heightLocked) << threads;
    }

    // A file in UTF-16 is read whole and converted on the calling thread.
    {
        const QString wide = QString::fromUtf8(text.mid(3));
        QByteArray utf16("\xFF\xFE");
        utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
        const QString wideSource = file("nhieu16.dtl", utf16);
        const auto wideRun = [&](int threads, const QString& result) {
            return ConvertPointFile(wideSource, result, header, columns, [] {
                return [ctx = planeToWgs84()](TCellTable& t, TCellMarks& m, TRunState& s) mutable {
                    return TinhChuyenKhacHe(t, ctx, m, s);
                };
            }, threads, nullptr, 250);
        };
        EXPECT_EQ(wideRun(2, dir.filePath("kq16.txt")).result, RunResult::Completed);
        EXPECT_EQ(readAll(dir.filePath("kq16.txt")), expected);
    }

    // While the threads convert, this one keeps the window's events going.
    {
        platform::RecordingStatusSink sink;
        platform::StopFlag notAsked;
        // Blocks that take a while, so the run outlasts the pumping interval
        // however fast the machine is.
        const TPointFileRun run = ConvertPointFile(source, dir.filePath("kq_pumped.txt"), header, columns, [] {
            return [](TCellTable&, TCellMarks&, TRunState&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                return RunResult::Completed;
            };
        }, 2, &notAsked, 250);
        EXPECT_EQ(run.result, RunResult::Completed);
        EXPECT_GT(sink.pumps(), 0);
    }

    // A stop asked for leaves the old result file as it was.
    const QString old = file("kq_cu.txt", "cũ");
    platform::StopFlag stop;
    stop.request();
    const TPointFileRun stopped = ConvertPointFile(source, old, header, columns, [] {
        return [](TCellTable&, TCellMarks&, TRunState&) { return RunResult::Completed; };
    }, 2, &stop, 250);
    EXPECT_EQ(stopped.result, RunResult::Stopped);
    EXPECT_EQ(readAll(old), QByteArray("cũ"));
}

// A point file is read a block of lines at a time into the grid: beyond the
// grid's own rows the read holds a line or two, not the file's text (twice
// the file in UTF-16, held while the rows were made). The same rows as a
// file read whole, UTF-8 with and without its mark and the code page alike.
TEST_F(PointFiles, APointFileIsReadIntoTheGridWithoutItsWholeText)
{
    QByteArray text;
    for (int k = 0; k < 100000; ++k)
        text += QByteArray::number(k + 1) + " P" + QByteArray::number(k) + " 2345678." + QByteArray::number(k % 1000) +
                " 575000.125 12.5\r\n";
    const QString path = file("big.dtl", text);
    // The grid's own rows, as a grid of the same rows costs them.
    const auto rowsOnly = pageGrid(5);
    rowsOnly->setRowCount(100002);
    for (int r = 2; r < 100002; ++r)
        rowsOnly->setRowCells(r, QStringList{QString::number(r - 1), QStringLiteral("P%1").arg(r - 2), QStringLiteral("2345678.%1").arg((r - 2) % 1000),
                                             QStringLiteral("575000.125"), QStringLiteral("12.5"), QStringLiteral("P%1").arg(r - 2)});
    auto g = pageGrid(5);
    const double grid = test_support::peakBytesOf([&] {
        auto h = pageGrid(5);
        h->setRowCount(100002);
        for (int r = 2; r < 100002; ++r)
            h->setRowCells(r, rowsOnly->rowCells(r));
    });
    const double read = test_support::peakBytesOf([&] { EXPECT_EQ(LoadFileToado(*g, path).lines, 100000); });
    if (grid < 0 || read < 0)
        GTEST_SKIP() << "the heap is not counted here";
    EXPECT_LT(read - grid, 0.75 * double(text.size()))
        << read / 1048576 << " MB read, " << grid / 1048576 << " MB the rows alone";
    EXPECT_EQ(g->rowCells(2).mid(0, 6), rowsOnly->rowCells(2).mid(0, 6));
    EXPECT_EQ(g->rowCells(100001).mid(0, 6), rowsOnly->rowCells(100001).mid(0, 6));

    // The lines of every break and encoding come as a whole read gives them.
    const QByteArray lines = "1 A 2345.678 575000.125 12.5\r\n2 \xC3\xB4 2346 575001\r3 B 2347 575002 13\n\n4 C 1 2";
    for (const QByteArray& bytes : {lines, QByteArray("\xEF\xBB\xBF") + lines, QByteArray(lines).replace("\xC3\xB4", "\xF4")}) {
        auto one = pageGrid(5);
        const TPointFileLoad r = LoadFileToado(*one, file("lines.dtl", bytes));
        EXPECT_EQ(r.lines, 5);
        EXPECT_EQ(one->cell(1, 2), QStringLiteral("A"));
        EXPECT_EQ(one->cell(1, 3), QStringLiteral("ô"));
        EXPECT_EQ(one->cell(3, 4), QStringLiteral("575002"));
        EXPECT_EQ(one->cell(1, 6), QStringLiteral("C"));
    }
}
