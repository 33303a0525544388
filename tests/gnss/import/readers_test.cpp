/*
 * Tests the TBC, TGO, South, GPSurvey, Compass and TTC readers, first their small helpers and then
 * whole fixture reports. The Reader fixture copies a folder, opens a context on it and gives the
 * reader calls one TGnssResults to fill, so calls made one after another add their tables to the
 * same object. Other tests go through RegisterGnssImport and RunBT, from detection to the written
 * report, and have to lend their scripted host to the global window host and give it back. A few
 * measure peak heap use, or follow South baselines into the loop checks.
 */
#include "gnss/import/reader_tbc.h"
#include "gnss/import/reader_compass.h"
#include "gnss/import/reader_gpsv.h"
#include "gnss/import/reader_south.h"
#include "gnss/import/reader_tgo.h"
#include "gnss/import/reader_ttc.h"
#include "gnss/import/registry.h"
#include "gnss/report/doubtful_baselines.h"
#include "gnss/report/loops.h"
#include "gnss/report/report.h"
#include "gnss/report/runs.h"
#include "import_fixture.h"

#include "common/angles.h"
#include "platform/core/errors.h"
#include "platform/report/rtf_escape.h"
#include "tests/support/counted_heap.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gnss_import;
using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using import_test::fixture;
using platform::DialogAnswer;

namespace {

// Turns degrees into radians, the unit in which the readers store angles.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

using Reader = import_test::Reader;

} // namespace

TEST(TbcHelpers, LabelsKeysAndAngles)
{
    // A letter counts by its character code, written after the digits: 123 and 65 for "A" make
    // 12365. A label without digits gives 0.
    EXPECT_EQ(ShiftKey("123A"), 12365);
    EXPECT_EQ(ShiftKey("0930"), 930);
    EXPECT_EQ(ShiftKey("A"), 0);
    int d, m;
    double s;
    // Rounding to two decimals comes before the split: 3599.999 becomes 3600.00 and so 1 0 0,
    // never 0 59 60.
    SecondsToDms(3599.999, 2, d, m, s);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 0);
    // The sum is 1296000.01 seconds, just over a full circle, and comes back as 0 0 0.01.
    SecondsToDms(DmsToSeconds(359, 59, 59.99) + 0.02, 2, d, m, s);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(m, 0);
    EXPECT_NEAR(s, 0.01, 1e-9);
    QString from, to;
    // Names lose their blanks and go to upper case, and the number in brackets is dropped: "a 1"
    // becomes A1.
    ParseBaselineLink("<td><a href=\"x\" target=\"Frame1\">a 1 --&gt; B2 (3)</a>", from, to);
    EXPECT_EQ(from, "A1");
    EXPECT_EQ(to, "B2");
    // Without the target attribute it is not a baseline link, and the names left from the call
    // above must be cleared.
    ParseBaselineLink("<td><a href=\"x\">A1 --&gt; B2 (3)</a>", from, to);
    EXPECT_EQ(from, "");
    EXPECT_EQ(ReportCellText("<td class=\"n\"> a 1 </td>"), "A1");
    EXPECT_EQ(WithoutUnit("123.456m"), "123.456");
    // The unit is cut only where it follows a number, so a point name that ends in "m" stays
    // whole.
    EXPECT_EQ(WithoutUnit("Tam"), "Tam");
}

TEST_F(Reader, TbcBaselinesAndNetwork)
{
    open("tbc");
    DocKLTBC(*ctx, r);
    ASSERT_TRUE(r.ListB1);
    ASSERT_EQ(r.ListB1->size(), 2u);
    // Sorted by shift: 0930 (key 930) before 123A (12365).
    const auto& b0 = (*r.ListB1)[0];
    const auto& b1 = (*r.ListB1)[1];
    EXPECT_EQ(b0.TT, "0930");
    // B1 and B3 show that symbols are neither closed up nor given again after the sort.
    EXPECT_EQ(b0.Kyhieu, "B1");
    EXPECT_EQ(b1.TT, "123A");
    EXPECT_EQ(b1.Id, 12365);
    EXPECT_EQ(b1.Kyhieu, "B3");
    EXPECT_EQ(b1.T1, "A1");
    EXPECT_EQ(b1.T2, "B2");
    EXPECT_EQ(b1.Rms, 0.012);
    EXPECT_EQ(b1.Ratio, 12.5);
    EXPECT_EQ(b1.Pdop, 2.345);
    EXPECT_EQ(b1.DX, -1234.5678);
    EXPECT_EQ(b1.DY, 567.8901);
    EXPECT_EQ(b1.DH, 1.234);
    EXPECT_EQ(b1.DZ, 890.1234);
    ASSERT_TRUE(r.ListPointW);
    // From-points once by name, to-points every time.
    ASSERT_EQ(r.ListPointW->size(), 3u);
    const auto& w = r.ListPointW->front();
    EXPECT_EQ(w.T1, "A1");
    // Radians, whatever the page's packed form.
    EXPECT_NEAR(w.BW, (21 + 5 / 60.0 + 3.12345 / 3600) * kDeg, 1e-12);
    EXPECT_NEAR(w.LW, (105 + 30 / 60.0 + 10.5 / 3600) * kDeg, 1e-12);
    EXPECT_EQ(w.DH, 2);
    EXPECT_EQ(w.Dt, 28);
    // The scripted dialogs record each question; well-formed pages must raise none.
    EXPECT_EQ(h.dialogs.asked().size(), 0u);

    // Reads the network into the same results, beside the baselines already there.
    DocBSTBC(*ctx, r);
    EXPECT_EQ(r.GnssReferenceFactor, "1.05");
    ASSERT_TRUE(r.ListPointGPS);
    ASSERT_EQ(r.ListPointGPS->size(), 2u);
    const auto& a = (*r.ListPointGPS)[0];
    EXPECT_EQ(a.T1, "A1");
    EXPECT_EQ(a.smH, "FIXED"); // ENh
    EXPECT_EQ(a.Mx, MissingValue);
    EXPECT_EQ(a.Mh, MissingValue);
    EXPECT_EQ(a.Xf, 2332166.1716);
    EXPECT_EQ(a.Yf, 499264.0304);
    // Rows of the geodetic table in another order still land by name.
    EXPECT_NEAR(a.B, (21 + 5 / 60.0 + 3.123456 / 3600) * kDeg, 1e-12);
    EXPECT_EQ(a.H, -7.5);
    // The degree sign is stored as the RTF escape \'B0, so the text can go into the report as it
    // is.
    EXPECT_EQ(a.SB, "21\\'B0 05' 03.123456\"");
    const auto& b = (*r.ListPointGPS)[1];
    EXPECT_EQ(b.Mx, 0.006);
    EXPECT_EQ(b.My, 0.005);
    EXPECT_EQ(b.Mh, 0.012);
    // The value is worked out by the reader, so the test only asks that it was filled.
    EXPECT_NE(b.X, 0);
    EXPECT_EQ(r.GnssScaleFactor, 0.9999);
    EXPECT_NEAR(r.GnssCentralMeridian, 105.5 * kDeg, 1e-12);
    EXPECT_EQ(r.GnssMeridianText, "105° 30'");
    ASSERT_TRUE(r.ListB3);
    ASSERT_EQ(r.ListB3->size(), 1u);
    const auto& o3 = r.ListB3->front();
    EXPECT_EQ(o3.T1, "A1");
    EXPECT_EQ(o3.T2, "B2");
    EXPECT_EQ(o3.d1, 359);
    EXPECT_EQ(o3.d, 0); // 359 59 59.99 less -0.02 wraps to 0 00 00.01
    EXPECT_EQ(o3.p, 0);
    EXPECT_NEAR(o3.g, 0.01, 1e-9);
    EXPECT_EQ(o3.Vpv, -0.02);
    EXPECT_EQ(o3.Mpv, 1.25);
    EXPECT_NEAR(o3.DH, 0.99, 1e-12);
    EXPECT_EQ(o3.Dsbs, 2476);
    EXPECT_NEAR(o3.DS, 2475.998, 1e-9);
    ASSERT_TRUE(r.ListB7);
    ASSERT_EQ(r.ListB7->size(), 1u);
    const auto& s = r.ListB7->front();
    EXPECT_EQ(s.T2, "B2");
    // Expected as the denominator of the relative error, a plain number without the "1:".
    EXPECT_EQ(s.Mstd, 250000);
    EXPECT_EQ(s.Mpv, 1.5);
    EXPECT_EQ(s.Ms, 0.004);
    EXPECT_EQ(s.DH, 1);
    // The expected side comes from the grid coordinates: differences of 1776.7572 and 1731.5862
    // give about 2480.98, clearly not the 2476 of the observed side.
    EXPECT_NEAR(s.DS, std::hypot(2333942.9288 - 2332166.1716, 500995.6166 - 499264.0304), 1e-6);
    EXPECT_FALSE(s.Pv.isEmpty());
}

TEST_F(Reader, TbcCellQuestionYesKeepsZeroNoStopsAtTheLine)
{
    open("tbc");
    // A letter O in place of the first zero after the point makes the cell unreadable as a number.
    edit("baselines/b1.htm", "<td>0.012 m</td>", "<td>0.O12 m</td>");
    // Queued first, because the reader stops to ask in the middle of DocKLTBC.
    h.dialogs.queue(DialogAnswer::Yes);
    DocKLTBC(*ctx, r);
    ASSERT_EQ(h.dialogs.asked().size(), 1u);
    const auto& q = h.dialogs.asked()[0];
    EXPECT_EQ(q.caption, kTbcCaption);
    EXPECT_EQ(q.text, "Đang xử lý tệp: " + dir.filePath("baselines/b1.htm")
                          + ", dòng 13, cột 3, RMS = 0.O12, không phải là số thực \" Ấn YES: tiếp tục và mặc định RMS = 0; hoặc ấn "
                            "No: dừng để xem và sửa\"?");
    // The damaged page holds shift 123A, which sorts second, hence index 1.
    EXPECT_EQ((*r.ListB1)[1].Rms, 0);

    // Same context and same damaged file, but new results, so nothing of the first run is mixed
    // in.
    TGnssResults again;
    h.dialogs.queue(DialogAnswer::No);
    try {
        DocKLTBC(*ctx, again);
        FAIL() << "no stop";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), "Dừng, sửa và xử lý lại");
    }
    // Still one entry after both runs: only the answer No shows the file, at the line the question
    // named.
    ASSERT_EQ(h.errors.shown.size(), 1u);
    EXPECT_EQ(h.errors.shown[0].file, dir.filePath("baselines/b1.htm"));
    EXPECT_EQ(h.errors.shown[0].line, 13);
}

TEST_F(Reader, TgoBaselinesAndNetwork)
{
    open("tgo");
    DocKLTGO(*ctx, r);
    EXPECT_EQ(r.GnssDatumName, "VN-2000");
    ASSERT_EQ(r.ListB1->size(), 2u); // the 8-column row is no baseline; the blank line ends the table
    const auto& b = r.ListB1->front();
    EXPECT_EQ(b.Kyhieu, "B1");
    EXPECT_EQ(b.DX, 123.456);
    EXPECT_EQ(b.DY, -23.5);
    EXPECT_EQ(b.Rms, 0.005);
    EXPECT_EQ(b.Ratio, 12.3);
    // A "?" in this column becomes 0, whereas the value in the next check has no source in the
    // report and is marked missing.
    EXPECT_EQ(b.Pdop, 0); // "?"
    EXPECT_EQ(b.DH, MissingValue);

    DocBSTGO(*ctx, r);
    ASSERT_TRUE(r.ListPointGPS);
    ASSERT_EQ(r.ListPointGPS->size(), 2u);
    const auto& a = (*r.ListPointGPS)[0];
    EXPECT_EQ(a.T1, "A1");
    EXPECT_EQ(a.Mx, MissingValue); // N E h: northing and easting fixed
    EXPECT_EQ(a.My, MissingValue);
    // The codes are taken one by one: the point is fixed in northing and easting, but its height
    // keeps its error.
    EXPECT_EQ(a.Mh, 0.01);
    EXPECT_EQ(a.Xf, 2332166.1716);
    EXPECT_EQ(a.Htc, 20);
    EXPECT_EQ(a.H, -7.5);
    const auto& p2 = (*r.ListPointGPS)[1];
    EXPECT_EQ(p2.Mh, 0.03); // "?" in the grid table, the geodetic table's error
    // Expected from the two errors 0.005 and 0.004, about 0.0064.
    EXPECT_NEAR(p2.Mp, std::hypot(0.005, 0.004), 1e-12);
    EXPECT_EQ(r.GnssScaleFactor, 0.9999);
    EXPECT_EQ(r.GnssMeridianText, "105° 30'");
    ASSERT_TRUE(r.ListPointW);
    // The two baselines yield one entry for each of the two points.
    EXPECT_EQ(r.ListPointW->size(), 2u);
    ASSERT_EQ(r.ListB3->size(), 1u);
    const auto& o3 = r.ListB3->front();
    // 10 20 05.0 less 7.5 seconds is 10 19 57.50, carried.
    EXPECT_EQ(o3.d, 10);
    EXPECT_EQ(o3.p, 19);
    EXPECT_NEAR(o3.g, 57.5, 1e-9);
    EXPECT_EQ(o3.Vpv, 7.5);
    EXPECT_EQ(o3.Mpv, 1.5);
    // The observed value is expected to be the adjusted one less its correction, as for the angle
    // above.
    EXPECT_NEAR(o3.DH, 1.0, 1e-12);
    EXPECT_EQ(o3.Mdh, 0.003);
    EXPECT_EQ(o3.Ms, 0); // "?"
    EXPECT_NEAR(o3.DS, 2475.998, 1e-9);
}

TEST_F(Reader, BadTgoInputStopsWithItsMessage)
{
    // One input with a letter in a number and one that ends inside a table. Both have to stop with
    // a message that names the file and the place.
    struct Case {
        const char* folder;
        const char* message;
    } cases[] = {
        {"tgo_bad", "/network.htm, dòng 74: \"0O.900000\" không phải là số thực"},
        {"tgo_cut", "/network.htm: tệp kết thúc giữa bảng \"Geodetic Coordinates\""},
    };
    for (const Case& c : cases) {
        QTemporaryDir d;
        import_test::copyTree(fixture(c.folder), d.path());
        o.Efolder = d.path();
        // Open is not called in this test, so the loop makes its own file list and context for
        // each folder.
        TReportFiles f(d.path());
        TReaderContext cx(o, h.host, f);
        TGnssResults res;
        try {
            DocBSTGO(cx, res);
            // Reports without leaving the test, so the second case still runs if the first one
            // does not fail.
            ADD_FAILURE() << c.folder << ": no failure";
        } catch (const platform::Failure& e) {
            EXPECT_TRUE(e.message().startsWith("Có lỗi trong quá trình đọc : " + d.path())) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

TEST(ImportRun, AStoppedImportLeavesTheOldReportAsItWas)
{
    QTemporaryDir dir;
    import_test::copyTree(fixture("tgo"), dir.path());
    // RunBT reaches the readers through this registration, so it has to come first.
    RegisterGnssImport();
    import_test::Host h;
    // The window host is global. It is kept here and put back on the last line, since the host
    // installed next is a local object that ends with the test.
    platform::RunHost saved = platform::windowHost();
    platform::windowHost() = h.host;
    gnss_report::TGnssRunHost host;
    host.host = h.host;
    gnss_report::TGnssOptions o;
    o.Efolder = dir.path();
    o.EFileKQ = dir.filePath("KQBS_TGO.rtf");
    // No package is named in the options: the run detects it and writes the tag back into o.
    gnss_report::RunBT(o, host);
    EXPECT_EQ(o.PMBientap, "TGO");
    // A copy of the whole file, for the byte comparison after the failed run.
    const QByteArray report = import_test::bytesOf(o.EFileKQ);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_TRUE(report.contains("A1"));

    // A letter in a latitude: the run stops, the report stays byte for byte.
    import_test::copyTree(fixture("tgo_bad"), dir.path() + "/bad");
    // With the good network report gone, the one in the bad folder is the only one left to be
    // found.
    QFile::remove(dir.filePath("network.htm"));
    // A flag is used instead of stopping in the catch, so the lines that compare the report and
    // restore the host are still reached.
    bool failed = false;
    try {
        gnss_report::RunBT(o, host);
    } catch (const platform::Failure&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(import_test::bytesOf(o.EFileKQ), report);
    platform::windowHost() = saved;
}

TEST(SouthHelpers, NamesAndUnits)
{
    QString t1 = "x", t2 = "y", ca = "z";
    // Each half is a name followed by a four-character label: P0110011 gives P011 and 0011.
    EXPECT_TRUE(GetNameDistane("P0110011--P0210011", t1, t2, ca));
    EXPECT_EQ(t1, "P011");
    EXPECT_EQ(ca, "0011");
    EXPECT_EQ(t2, "P021");
    t1 = "keep";
    // False goes with untouched outputs; a caller may rely on its old values.
    EXPECT_FALSE(GetNameDistane("A1-B2", t1, t2, ca));
    EXPECT_EQ(t1, "keep");
    EXPECT_TRUE(GetNameDistane1("P01__P02", t1, t2));
    EXPECT_EQ(t1, "P01");
    EXPECT_EQ(t2, "P02");
    // The unit is looked for past the columns of this heading. The last call, without them, gets
    // the default mm even though its text says (m).
    const QString head = "Baseline Name        DX           DY           DZ          ";
    EXPECT_EQ(Getdonvi(head + "X Coor(m)   Y Coor(m)"), "m");
    EXPECT_EQ(Getdonvi(head + "X Coor(mm)  Y Coor(mm)"), "mm");
    EXPECT_EQ(Getdonvi("X Coor(m)"), "mm");
}

TEST_F(Reader, SouthReport)
{
    open("south");
    // The South reader takes one file named in the options, where the readers above search the
    // folder.
    o.FileName = dir.filePath("network.txt");
    DocBSGPSSOUTH(*ctx, r);
    ASSERT_TRUE(r.ListB1);
    ASSERT_EQ(r.ListB1->size(), 10u);
    // Sorted by shift label 0001 ... 0010, then numbered B01 ... B10.
    EXPECT_EQ(r.ListB1->front().TT, "0001");
    EXPECT_EQ(r.ListB1->front().Kyhieu, "B01");
    EXPECT_EQ(r.ListB1->back().Kyhieu, "B10");
    EXPECT_EQ(r.ListB1->back().TT, "0010");
    EXPECT_EQ(r.ListB1->back().T1, "P01");
    EXPECT_EQ(r.ListB1->back().T2, "P02");
    EXPECT_EQ(r.ListB1->back().Ratio, 10);
    EXPECT_EQ(r.ListB1->back().DX, 1234.5);
    EXPECT_EQ(r.ListB1->front().Ratio, 30.5); // the second "Fix" line of its vector
    EXPECT_EQ(r.ListB1->front().DX, 100);
    ASSERT_EQ(r.ListB3T->size(), 2u);
    // Given by the report in millimetres and stored in metres, so 1.2 becomes 0.0012.
    EXPECT_NEAR((*r.ListB3T)[0].Vx, 0.0012, 1e-15);
    // Derived from the length and the relative error: 1305.123 / 250000 is about 0.0052.
    EXPECT_NEAR((*r.ListB3T)[0].Ms, 1305.123 / 250000, 1e-15);
    EXPECT_EQ((*r.ListB3T)[1].Ms, MissingValue); // no relative error given
    EXPECT_EQ(r.GnssScaleFactor, 0.9999);
    EXPECT_NEAR(r.GnssCentralMeridian, 105.5 * kDeg, 1e-12);
    EXPECT_EQ(r.GnssMeridianText, "105° 30'");
    EXPECT_EQ(r.GnssReferenceFactor, "1.02");
    ASSERT_EQ(r.ListPointGPS->size(), 3u);
    const auto& p1 = (*r.ListPointGPS)[0];
    EXPECT_NEAR(p1.B, (21 + 5 / 60.0 + 3.123456 / 3600) * kDeg, 1e-9);
    EXPECT_NEAR(p1.L, (105 + 29 / 60.0 + 34.5 / 3600) * kDeg, 1e-9);
    EXPECT_EQ(p1.Mx, MissingValue); // "*": fixed
    EXPECT_EQ(p1.Mh, MissingValue);
    EXPECT_EQ(p1.Htc, 20);
    const auto& p2 = (*r.ListPointGPS)[1];
    EXPECT_EQ(p2.Mx, 0.004);
    EXPECT_EQ(p2.Mh, 0.006);
    // A point the grid table does not give gets no position from nothing.
    const auto& p3 = (*r.ListPointGPS)[2];
    EXPECT_EQ(p3.Xf, MissingValue);
    // B stays at its initial 0 while Xf holds the marker, so Xf is the one to test for a point
    // without a position.
    EXPECT_EQ(p3.B, 0);
    ASSERT_EQ(r.ListB7->size(), 2u);
    const auto& s = (*r.ListB7)[0];
    EXPECT_NEAR(s.DS, std::hypot(2333942.9288 - 2332166.1716, 500995.6166 - 499264.0304), 1e-6);
    EXPECT_EQ(s.DH, 1);
    // One end is fixed and carries the missing marker as its errors. The marker must not enter the
    // root, which leaves 0.004 and 0.005.
    EXPECT_NEAR(s.Ms, std::hypot(0.004, 0.005), 1e-15);
    EXPECT_NEAR(s.Mdh, 0.006, 1e-15);
    EXPECT_EQ(s.sH, "1");
    // The marker of P03 must not be taken for a coordinate, so no side is worked out.
    EXPECT_EQ((*r.ListB7)[1].DS, 0); // P03 has no grid position

    TGnssResults check;
    // The entry for the loop check reads the baselines alone and leaves the network tables unset.
    DocKLGPSSOUTH(*ctx, check);
    EXPECT_EQ(check.ListB1->size(), 10u);
    EXPECT_FALSE(check.ListPointGPS);
}

// A South report whose geodetic table is headed in a way the reader does not
// know ("B(dms) L(dms) H(m)"): its rows are no X, Y, Z, and the tables after
// it read as in the report of the usual heading. A report that ends before
// its coordinate system names what it could not read, and the full report
// never prints a no-value marker as a coordinate.
TEST_F(Reader, SouthReportPartlyUnderstood)
{
    // each report in a folder of its own
    const auto read = [&](const char* folder) {
        import_test::copyTree(fixture(QString("net8/") + folder), dir.filePath(folder));
        o.Efolder = dir.filePath(folder);
        o.FileName = dir.filePath(QString(folder) + "/Net8.txt");
        reopen();
        TGnssResults res;
        DocBSGPSSOUTH(*ctx, res);
        return res;
    };
    // Serves as the measure for the second report, so its own positions are first compared with
    // PROJ.
    const TGnssResults usual = read("south");
    ASSERT_TRUE(usual.ListPointGPS);
    ASSERT_EQ(usual.ListPointGPS->size(), 8u);
    // the geodetic positions from the grid, against PROJ
    for (const auto& p : *usual.ListPointGPS) {
        double lat = 0, lon = 0;
        ASSERT_TRUE(import_test::projInverse(p.Xf, p.Yf, "+proj=tmerc +lon_0=105.5 +k=0.9999 +x_0=500000 +ellps=WGS84", lat, lon));
        EXPECT_NEAR(p.B / kDeg, lat, 1e-9) << p.T1.toStdString();
        EXPECT_NEAR(p.L / kDeg, lon, 1e-9) << p.T1.toStdString();
    }
    // LeftOut collects what could not be read; the output operator prints it if the check fails.
    EXPECT_TRUE(usual.LeftOut.isEmpty()) << usual.LeftOut.join('\n').toStdString();
    EXPECT_NEAR(usual.GnssCentralMeridian, 105.5 * kDeg, 1e-12);
    const TGnssResults odd = read("south_geodetic");
    // Eight and not more: rows under the unknown heading must not be added as further points.
    ASSERT_EQ(odd.ListPointGPS->size(), 8u) << "the geodetic rows are no points";
    EXPECT_TRUE(odd.LeftOut.isEmpty()) << odd.LeftOut.join('\n').toStdString();
    EXPECT_EQ(odd.GnssMeridianText, usual.GnssMeridianText);
    for (size_t i = 0; i < 8; ++i) {
        const auto &a = (*usual.ListPointGPS)[i], &b = (*odd.ListPointGPS)[i];
        // Compared by index, so the order of the points has to be the same as well.
        EXPECT_EQ(a.T1, b.T1);
        EXPECT_EQ(a.Xf, b.Xf);
        EXPECT_EQ(a.Yf, b.Yf);
        EXPECT_EQ(a.Mh, b.Mh) << "height errors of the geodetic table";
        EXPECT_EQ(a.X, b.X);
        // Equal values could both be the marker; this makes sure that real coordinates were
        // compared.
        EXPECT_FALSE(gnss_report::isMissing(b.Xf));
    }
    ASSERT_EQ(odd.ListB7->size(), 18u);

    // Cut after the geodetic table: no coordinate system, no grid.
    o.FileName = dir.filePath("south_geodetic/Net8.txt");
    QString text = QString::fromUtf8(import_test::bytesOf(o.FileName));
    // Everything from this caption on is dropped, and with it the meridian and the grid table.
    text.truncate(text.indexOf("Current Coordinate System"));
    import_test::writeLines(o.FileName, text.split("\r\n"));
    // Needed because the earlier context may still hold the file as it was before the cut.
    reopen();
    TGnssResults cut;
    DocBSGPSSOUTH(*ctx, cut);
    ASSERT_TRUE(cut.ListPointGPS);
    // The points are still listed by name although they have no grid position.
    EXPECT_EQ(cut.ListPointGPS->size(), 8u);
    EXPECT_TRUE(cut.LeftOut.join('\n').contains("Không tìm thấy kinh tuyến trục")) << cut.LeftOut.join('\n').toStdString();
    // Normally filled by detection in a full run; FullReport is called directly here, so the test
    // names the package and the result file itself.
    o.PMBientap = "SOUTH";
    o.EFileKQ = dir.filePath("KQBS_SOUTH-Net8.rtf");
    gnss_report::TReportOutputs out;
    const QString report = gnss_report::FullReport(o, cut, out).lines().join('\n');
    // These digits are how the missing marker would look if it were printed as a number.
    EXPECT_FALSE(report.contains("-9999999999"));
    for (const char* table : {"Bảng 4 không ghi", "Bảng 5 không ghi", "Bảng 6 không ghi"})
        EXPECT_TRUE(report.contains(platform::report::rtfEscape(QString::fromUtf8(table)))) << table;
    // Points without a position must reach neither the point file nor the figure.
    EXPECT_TRUE(out.pointFileLines.isEmpty());
    EXPECT_EQ(out.figure.pointCount(), 0);
}

// The check run of "Kiểm tra sai số khép hình" over a South report of the
// fixtures: its baselines, loops, failing variants and suspect baselines.
struct SouthCheck : Reader {
    // The ASSERT lines end only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE and do
    // not go on with lists that were never filled.
    void check(const char* folder, const char* file, size_t baselines)
    {
        open(QString("net8/") + folder);
        o.FileName = dir.filePath(file);
        reopen();
        DocKLGPSSOUTH(*ctx, r);
        ASSERT_EQ(r.ListB1->size(), baselines);
        // The order matters: baselines are read first, the loops are formed from them, the
        // closures are judged, and the suspect list is drawn from the loops that fail.
        gnss_report::SSKhepKBTG(r);
        gnss_report::SSKhepTKDLon(r, 0);
        gnss_report::SSKhepTGKDLon(r, 0);
        gnss_report::Danhgiacanh(r);
        ASSERT_TRUE(r.ListCanhdanhgia);
        ASSERT_FALSE(r.ListCanhdanhgia->empty());
    }
    // Adds up the failing variants of the loops in both lists. It dereferences the lists, so check
    // has to have run before.
    size_t failing() const
    {
        size_t n = 0;
        // Pointers are used so that neither list is copied.
        for (const auto* loops : {&r.ListTamgiac, &r.ListTugiac})
            for (const gnss_report::TLoop& l : **loops)
                n += l.variantsFailing;
        return n;
    }
};

// The 8-point network with GPS05 -> GPS06 0.1 m off: the suspect list begins
// with that baseline, which every failing loop takes.
TEST_F(SouthCheck, TheNetworkPointsAtTheBadBaseline)
{
    ASSERT_NO_FATAL_FAILURE(check("south", "Net8.txt", 18));
    const gnss_report::Canhdanhgia& top = r.ListCanhdanhgia->front();
    EXPECT_EQ(QStringList({top.T1, top.T2}), QStringList({"GPS05", "GPS06"}));
    // Equality with the total says that every failing variant contains this baseline.
    EXPECT_EQ(top.Frequency, failing());
}

// A ring whose four sides are each measured three times, one measurement
// 0.1 m off: 27 of its 81 variants fail (as counted variant by variant with
// numpy when the fixture was made), and each side's pair takes part in all 27.
TEST_F(SouthCheck, ARingOfRepeatedSidesCountsEveryVariant)
{
    ASSERT_NO_FATAL_FAILURE(check("ring", "Ring.txt", 12));
    // Twelve baselines but a single ring: repeated measurements make variants of one loop and not
    // loops of their own.
    ASSERT_EQ(r.ListTugiac->size(), 1u);
    // Three choices on each of four sides give 3 x 3 x 3 x 3 = 81 variants. With the bad
    // measurement held in its side, the other three leave 3 x 3 x 3 = 27.
    EXPECT_EQ(failing(), 27u);
    // Repeated measurements of a pair share one entry, so 12 baselines give 4.
    ASSERT_EQ(r.ListCanhdanhgia->size(), 4u);
    for (const auto& c : *r.ListCanhdanhgia)
        EXPECT_EQ(c.Frequency, 27u);
}

TEST_F(Reader, AReportFloodedWithEmptyLinesHoldsAFewTimesItsText)
{
    // Two million empty lines after the report: its text and a place for
    // each line are held, not a string for each, and it reads as before.
    open("south");
    const QString path = dir.filePath("network.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // One byte for each line, the worst case for a reader that keeps an object per line.
        f.write(QByteArray(2'000'000, '\n'));
    }
    const double mb = QFileInfo(path).size() / 1048576.0;
    o.FileName = path;
    // Must come right before the measurement; it returns false where the heap is not counted, and
    // the test is skipped then.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // Read right after the restart, the peak is simply what is in use now, so subtracting it
    // leaves what the reader adds.
    const double before = test_support::heapKb(test_support::Heap::Peak) / 1024.0;
    DocBSGPSSOUTH(*ctx, r);
    const double peak = test_support::heapKb(test_support::Heap::Peak) / 1024.0 - before;
    ASSERT_TRUE(r.ListB1);
    // The same counts as in SouthReport: the flood changes nothing in what is read.
    EXPECT_EQ(r.ListB1->size(), 10u);
    EXPECT_EQ(r.ListPointGPS->size(), 3u);
    EXPECT_EQ(r.ListB7->size(), 2u);
    // The limit is relative to the file, so it holds whatever the size of the fixture.
    EXPECT_LT(peak / mb, 8) << peak << " MB for a file of " << mb << " MB";
}

// A file reached by a second name (a link) is loaded and held once, and
// either name reads it and counts as read.
TEST(ReportFiles, AFileOfTwoNamesIsHeldOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt"), link = dir.filePath("OBSERVS.LOG");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 28 bytes, written 100,000 times, make a file of about 2.7 MB, large enough to stand out
        // from other allocations.
        QByteArray line("0123456789 GPS1 GPS2 12.345\n");
        for (int i = 0; i < 100000; ++i)
            f.write(line);
    }
    ASSERT_TRUE(QFile::link(path, link));
    const double mb = QFileInfo(path).size() / 1048576.0;
    TReportFiles files(dir.path());
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const double before = test_support::heapKb(test_support::Heap::Peak) / 1024.0;
    // Both results stay alive until the peak is read, so a second copy would be seen.
    const auto first = files.load(path);
    const auto second = files.load(link);
    const double peak = test_support::heapKb(test_support::Heap::Peak) / 1024.0 - before;
    ASSERT_TRUE(first && second);
    // The newline at the very end does not count as one more, empty line.
    EXPECT_EQ(second->Count(), 100000);
    EXPECT_EQ(second->line(99999).toString(), "0123456789 GPS1 GPS2 12.345");
    // Both names are listed in the order of loading, although the text is held once.
    EXPECT_EQ(files.loadedFiles(), QStringList({path, link}));
    // In UTF-16 these ASCII lines take twice the size of the file, so two separate copies would
    // already reach 4.
    EXPECT_LT(peak / mb, 4) << peak << " MB for a file of " << mb << " MB";
}

TEST_F(Reader, GpsurveyBaselinesSortedByShift)
{
    open("gpsv");
    // The GPSurvey baselines are read from the one file named here.
    o.FileName = dir.filePath("report.txt");
    DocKLGPSV(*ctx, r);
    ASSERT_EQ(r.ListB1->size(), 3u);
    // Shifts 1580, 1560, 1570: sorted, the symbols stay with their baselines.
    EXPECT_EQ((*r.ListB1)[0].Kyhieu, "B2");
    EXPECT_EQ((*r.ListB1)[1].Kyhieu, "B3");
    EXPECT_EQ((*r.ListB1)[2].Kyhieu, "B1");
    const auto& b = (*r.ListB1)[2];
    EXPECT_EQ(b.TT, "1580");
    EXPECT_EQ(b.T1, "A1");
    EXPECT_EQ(b.T2, "B2");
    EXPECT_EQ(b.DX, -1234.5678);
    EXPECT_EQ(b.DZ, 890.1234);
    EXPECT_EQ(b.DH, 1.234);
    EXPECT_EQ(b.Rms, 0.012);
    EXPECT_EQ(b.Ratio, 12.5);
    EXPECT_EQ(b.Pdop, 2.3);
    ASSERT_EQ(r.ListPointW->size(), 3u);
    EXPECT_NEAR(r.ListPointW->front().BW, (21 + 5 / 60.0 + 3.12345 / 3600) * kDeg, 1e-12);
    // The height differs from the other by -27.5, which is also the size of the anomaly seen
    // elsewhere in these fixtures.
    EXPECT_EQ(r.ListPointW->front().Dt, -27.5);
}

TEST_F(Reader, ManyGpsurveyBaselinesSortByShiftAsTheExchangesDo)
{
    // 3,000 baselines on 7 shifts, many equal: the order is the one the
    // repeated exchanges of the rule give (each position's shift taken once a
    // pass), worked here on the records themselves.
    open("gpsv");
    // Large enough that the many equal shifts show any difference in how ties are ordered.
    const int n = 3000;
    // This heading starts a report made up in memory, which replaces the one of the fixture.
    QString text = QStringLiteral("GPSurvey 2.35 network report\r\n\r\n");
    // The label is 1500 + (k * 37 % 7) * 10, so k = 1 gives 1520 and k = 4 gives 1510. The dx is k
    // itself, which lets the last check tie a symbol to its record.
    for (int k = 0; k < n; ++k)
        text += QStringLiteral("From Station: A%1\r\nData file: A%1__%2.dat\r\nTo Station: B%1\r\n"
                               "Baseline Components (m): dx %3 dy 1 dz 2\r\n\r\n")
                    .arg(k)
                    .arg(1500 + (k * 37 % 7) * 10)
                    .arg(k);
    QFile f(dir.filePath("report.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    // Closing writes out the buffer; the reader opens the file by its path and would otherwise
    // miss the end.
    f.close();
    o.FileName = dir.filePath("report.txt");
    DocKLGPSV(*ctx, r);
    ASSERT_EQ(r.ListB1->size(), size_t(n));

    // Shift and symbol of each baseline in reading order, symbols counted from 1, before any
    // exchange.
    std::vector<std::pair<int, QString>> rule;
    for (int k = 0; k < n; ++k)
        rule.push_back({1500 + (k * 37 % 7) * 10, QStringLiteral("B%1").arg(k + 1)});
    // A pass without an exchange means the list is in order, and the loop ends.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (size_t i = 0; i < rule.size(); ++i) {
            // Taken once and not renewed after an exchange. For 3, 1, 2 the first position becomes
            // 1 and then 2, because 2 is still compared with 3. Reading the value anew, or using a
            // stable sort, would order equal shifts differently.
            const int k = rule[i].first;
            for (size_t j = i + 1; j < rule.size(); ++j)
                if (rule[j].first < k)
                    std::swap(rule[i], rule[j]), exchanged = true;
        }
    }
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ((*r.ListB1)[size_t(k)].Kyhieu, rule[size_t(k)].second) << k;
        ASSERT_EQ((*r.ListB1)[size_t(k)].TT.toInt(), rule[size_t(k)].first) << k;
    }
    // Symbols start at 1 and dx at 0, so dx must be the number of the symbol less 1. This shows
    // that whole records were moved.
    EXPECT_EQ((*r.ListB1)[0].DX, double((*r.ListB1)[0].Kyhieu.mid(1).toInt() - 1));
}

TEST_F(Reader, CompassBaselineFilesNumberedAfterSorting)
{
    open("compass");
    DocKLCOPM(*ctx, r);
    ASSERT_TRUE(r.ListB1);
    ASSERT_EQ(r.ListB1->size(), 11u);
    // Numbers come after the sort, unlike in the TBC and GPSurvey lists, and have two digits here
    // because there are 11 baselines.
    EXPECT_EQ((*r.ListB1)[0].Kyhieu, "B01");
    EXPECT_EQ((*r.ListB1)[8].Kyhieu, "B09");
    EXPECT_EQ((*r.ListB1)[10].Kyhieu, "B11");
    const auto& b = (*r.ListB1)[0];
    EXPECT_EQ(b.TT, "0001");
    EXPECT_EQ(b.T1, "A11");
    EXPECT_EQ(b.T2, "B12");
    EXPECT_NEAR(b.DX, 1011, 1e-6);
    EXPECT_NEAR(b.DH, 1.234, 1e-12);
    EXPECT_EQ(b.Ratio, 21);
    EXPECT_EQ(b.Rms, 0.003);
    EXPECT_EQ(b.Pdop, MissingValue);
    EXPECT_EQ(h.dialogs.asked().size(), 0u);
}

TEST_F(Reader, CompassFilesFoundAboveTheReportFolder)
{
    // The baseline files go into proj, while the report folder lies two levels below it, so the
    // reader has to look upwards.
    import_test::copyTree(fixture("compass"), dir.filePath("proj"));
    import_test::writeLines(dir.filePath("proj/adjust/net/report.htm"), {"<p>"});
    o.Efolder = dir.filePath("proj/adjust/net");
    // The folder was laid out by hand and not by open, so the file list and the context are made
    // here.
    files = std::make_unique<TReportFiles>(o.Efolder);
    ctx = std::make_unique<TReaderContext>(o, h.host, *files);
    DocKLCOPM(*ctx, r);
    ASSERT_TRUE(r.ListB1);
    EXPECT_EQ(r.ListB1->size(), 11u);

    // None anywhere: the question, and No reads nothing.
    QTemporaryDir other;
    import_test::writeLines(other.filePath("report.htm"), {"<p>"});
    o.Efolder = other.path();
    TReportFiles f2(other.path());
    TReaderContext c2(o, h.host, f2);
    // A result of its own shows whether the second search set anything.
    TGnssResults none;
    DocKLCOPM(c2, none);
    EXPECT_FALSE(none.ListB1);
    // One question in all: the search that found the files above the report folder asked nothing.
    ASSERT_EQ(h.dialogs.asked().size(), 1u);
    EXPECT_EQ(h.dialogs.asked()[0].caption, kCompassCaption);
}

TEST_F(Reader, TotalControlReports)
{
    open("ttc");
    DocKLBSTTC(*ctx, r);
    ASSERT_TRUE(r.ListB1);
    ASSERT_EQ(r.ListB1->size(), 2u);
    // B2-A1 of the 2D report matches the quality entry A1 B2.
    const auto& b = r.ListB1->front();
    EXPECT_EQ(b.T1, "B2");
    EXPECT_EQ(b.T2, "A1");
    // The report gives millimetres and the list holds metres.
    EXPECT_EQ(b.Rms, 0.0125); // 12.5 mm
    EXPECT_EQ(b.Ratio, 12.3);
    EXPECT_EQ(b.Pdop, 2.1);
    EXPECT_EQ(b.DX, 1234.5678);
    EXPECT_EQ(b.Kyhieu, "B1");
    ASSERT_EQ(r.ListB7->size(), 1u);
    const auto& s = r.ListB7->front();
    EXPECT_NEAR(s.DS, std::hypot(1000, 1000), 1e-9);
    EXPECT_NEAR(s.Ms, 0.005, 1e-15);
    // Rounded to a whole number: 1414.2136 / 0.005 is about 282842.7, which becomes 282843.
    EXPECT_EQ(s.Mstd, std::round(std::hypot(1000, 1000) / 0.005));
    // Equal differences in northing and easting make 45 degrees. The seconds are left out of the
    // comparison.
    EXPECT_EQ(s.Pv.left(6), "45 00 ");
    EXPECT_EQ(s.DH, MissingValue);
    ASSERT_TRUE(r.ListB3T);
    ASSERT_EQ(r.ListB3T->size(), 1u);
    // B2-A1 adjusted against the input A1-B2: residuals from the negated input.
    const auto& c = r.ListB3T->front();
    // The input runs A1 to B2, so its sign is turned before subtracting: -1234.57 + 1234.5678 is
    // -0.0022.
    EXPECT_NEAR(c.Vx, -1234.57 + 1234.5678, 1e-9);
    EXPECT_NEAR(c.Vy, 234.56 - 234.5678, 1e-9);
    // The expected value is the root of 0.000009, which is 0.003.
    EXPECT_NEAR(c.Ms, std::sqrt(0.000009), 1e-12);
    EXPECT_EQ(r.GnssReferenceFactor, "1.05");
    ASSERT_EQ(r.ListPointGPS->size(), 2u);
    const auto& a = (*r.ListPointGPS)[0];
    EXPECT_EQ(a.Mx, MissingValue); // both section-9 errors 0
    EXPECT_EQ(a.Mh, MissingValue);
    EXPECT_EQ(a.smH, "FIXED");
    const auto& p2 = (*r.ListPointGPS)[1];
    EXPECT_EQ(p2.Mx, MissingValue); // the first error alone 0
    // A zero as the first error marks only that one as missing; the height error of the same point
    // is kept.
    EXPECT_EQ(p2.Mh, 0.01);
    EXPECT_EQ(p2.Xf, 2333942.9288);
    EXPECT_EQ(p2.Htc, 20);
    // Worked out from the grid position, so the test only asks that it was filled.
    EXPECT_NE(p2.B, 0);
    EXPECT_NE(p2.H, 0);
    EXPECT_EQ(h.dialogs.asked().size(), 0u);
}

TEST_F(Reader, GpsurveyProjectFiles)
{
    open("gpsv");
    o.FileName = dir.filePath("report.txt");
    // The table reader goes by the baselines already known. One is entered by hand, and in the
    // opposite direction to the file, so the match has to work both ways.
    r.ListB1 = std::vector<gnss_report::TTridocanhB1>(1);
    r.ListB1->front().T1 = "B2";
    r.ListB1->front().T2 = "Tam1";
    DocB3GPSV(*ctx, r);
    ASSERT_EQ(r.ListB3->size(), 1u);
    const auto& o3 = r.ListB3->front();
    EXPECT_EQ(o3.T1, "Tam1");
    EXPECT_EQ(o3.T2, "B2");
    EXPECT_EQ(o3.d, 45);
    EXPECT_EQ(o3.g1, 15.27);
    EXPECT_EQ(o3.Vpv, 0.02);
    EXPECT_EQ(o3.DS, 2476);
    EXPECT_EQ(o3.Dsbs, 2475.998);
    EXPECT_EQ(o3.Vh, -0.01);

    // Has to come before DocB6GPSV, which adds its values to the points created here.
    DocB45GPSV(*ctx, r);
    EXPECT_TRUE(r.GnssPointsLoaded);
    EXPECT_EQ(r.GnssDatumName, "WGS-84");
    ASSERT_EQ(r.ListPointGPS->size(), 2u);
    // This reference is used again after DocB6GPSV, which works only as long as that call fills
    // the points in place.
    const auto& p = r.ListPointGPS->front();
    EXPECT_EQ(p.T1, "Tam1"); // a name with a lower-case "m" stays whole
    EXPECT_EQ(p.H, -7.5);
    EXPECT_EQ(p.Z, 2271881.466);

    DocB6GPSV(*ctx, r);
    EXPECT_EQ(p.Xf, 2332166.1716);
    EXPECT_EQ(p.Mx, MissingValue); // "FIXED"
    EXPECT_EQ(p.Mp, MissingValue);
    EXPECT_EQ(p.Mh, 0.01);
    const auto& q = (*r.ListPointGPS)[1];
    // The second point is the reverse of the first: position errors are given and the height is
    // the fixed part.
    EXPECT_EQ(q.Mx, 0.005);
    EXPECT_NEAR(q.Mp, std::hypot(0.005, 0.004), 1e-15);
    EXPECT_EQ(q.Mh, MissingValue);
    EXPECT_EQ(r.GnssScaleFactor, 0.9999);
    EXPECT_EQ(r.GnssMeridianText, "105° 30'");

    DocB7GPSV(*ctx, r);
    EXPECT_EQ(r.GnssReferenceFactor, "1.05");
    ASSERT_EQ(r.ListB7->size(), 1u); // listed twice, and X9-B2 is no baseline
    const auto& s = r.ListB7->front();
    EXPECT_EQ(s.DS, 2476);
    EXPECT_EQ(s.Ms, 0.004);
    EXPECT_EQ(s.Mstd, 250000);
    EXPECT_EQ(s.DH, 1);
    // Taken over as the report writes it and not rebuilt from coordinates.
    EXPECT_EQ(s.Pv, "45 30 15.2");
    EXPECT_EQ(h.dialogs.asked().size(), 0u);

    // A file that is in neither place: the question, No skips the table.
    QFile::remove(dir.filePath("COVAR.LOG"));
    TGnssResults none;
    DocB7GPSV(*ctx, none);
    // The list is left unset, which tells a skipped table from one read with no rows.
    EXPECT_FALSE(none.ListB7);
    ASSERT_EQ(h.dialogs.asked().size(), 1u);
    EXPECT_EQ(h.dialogs.asked()[0].text,
              "Không tìm thấy tệp tin COVAR.LOG để báo cáo các Bảng 7  \"có chọn tệp tin này để xử lý tiếp\"?");
}

TEST(ImportRegistry, ReaderSwitchingConversionOffTellsTheFormOnce)
{
    QTemporaryDir dir;
    import_test::copyTree(fixture("tgo"), dir.path());
    // Both heights fixed on the last point: the report's heights need no conversion.
    QString text = QString::fromUtf8(import_test::bytesOf(dir.filePath("network.htm")));
    // The cell after the "?" holds the fixed code. Putting "he" there marks both heights of the
    // point as fixed.
    const QString b2 = "<TD ALIGN=RIGHT>?</TD>\r\n<TD ALIGN=RIGHT>\r\n";
    // Makes sure the pattern is in the fixture; replace would otherwise change nothing without a
    // word.
    ASSERT_TRUE(text.contains(b2));
    text.replace(b2, "<TD ALIGN=RIGHT>?</TD>\r\n<TD ALIGN=RIGHT>he\r\n");
    {
        QFile f(dir.filePath("network.htm"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
    }
    // Counts the calls of the window callback, which holds a reference to this local variable.
    int told = 0;
    TReaderWindows windows;
    windows.anomalyConversionOff = [&] { ++told; };
    RegisterGnssImport(windows);
    import_test::Host h;
    platform::RunHost saved = platform::windowHost();
    platform::windowHost() = h.host;
    gnss_report::TGnssRunHost host;
    host.host = h.host;
    gnss_report::TGnssOptions o;
    o.Efolder = dir.path();
    o.EFileKQ = dir.filePath("KQBS_TGO.rtf");
    gnss_report::RunBT(o, host);
    // Once for the run, not once for each point or table.
    EXPECT_EQ(told, 1);
    // The box is off now: a run with it off tells nothing.
    o.anomalyConversion = false;
    gnss_report::RunBT(o, host);
    EXPECT_EQ(told, 1);
    platform::windowHost() = saved;
    // Registers again without callbacks, because the one above refers to a variable that ends with
    // this test.
    RegisterGnssImport();
}

// Every package's example folder compiled as the user chooses it: the
// detection names where the reports are (the HGO reports lie in "Adjust"
// under the folder chosen, GPSV's in its one file), the tables the package
// gives are filled, every empty one is said in the notes and in a warning,
// and the notes name the files read.
TEST(ImportRun, EveryExampleFolderGivesItsTables)
{
    // What one folder should give. The numbers in empty are split at blanks, and an empty string
    // means that every table has rows.
    struct Case {
        const char* folder;
        const char* tag;
        const char* empty; // the tables left empty, as "2 7"
        const char* read;  // a file the notes name
    };
    const Case cases[] = {
        {"tgo", "TGO", "2 7", "vectors.htm"},       {"tbc", "TBC", "2", "network.htm"},
        {"hgo_txt", "HGO", "", "net2d.TXT"},         {"hgo_htm", "HGO", "", "net2d"},
        {"chc", "CHCGEO", "", "network.htm"},        {"gpsv", "GPSV", "7", "COORDS.LOG"},
        {"south", "SOUTH", "2", "network.txt"},
    };
    RegisterGnssImport();
    for (const Case& c : cases) {
        // Adds the folder to each failure message, since the checks are the same for all cases.
        SCOPED_TRACE(c.folder);
        QTemporaryDir dir;
        import_test::copyTree(fixture(c.folder), dir.path());
        // The Hi-Target heading counts in a report of more than 50 lines.
        for (const char* f : {"Adjust/net2d.TXT", "Adjust/net2d.htm"})
            if (QFile::exists(dir.filePath(f))) {
                QFile t(dir.filePath(f));
                t.open(QIODevice::Append);
                t.write(QByteArray(60, '\n'));
            }
        import_test::Host h;
        // Swapped for each case, because the host installed next lives only for one turn of the
        // loop.
        platform::RunHost saved = platform::windowHost();
        platform::windowHost() = h.host;
        gnss_report::TGnssRunHost host;
        host.host = h.host;
        gnss_report::TGnssOptions o;
        o.Efolder = dir.path();
        if (QString(c.tag) == "SOUTH")
            o.FileName = dir.filePath("network.txt");
        // A failed run is recorded and not passed on, so the global host is restored before
        // anything else is checked.
        try {
            gnss_report::RunBT(o, host);
        } catch (const platform::Failure& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        platform::windowHost() = saved;
        // The tag was empty before the run, so this checks the detection itself.
        ASSERT_EQ(o.PMBientap, c.tag);
        const QString report = QString::fromUtf8(import_test::bytesOf(o.EFileKQ));
        ASSERT_FALSE(report.isEmpty()) << o.EFileKQ.toStdString();
        // The warning about empty tables is the last text shown. Without any question the string
        // is empty and contains no note, which suits a folder that fills all tables.
        const QString warning = h.dialogs.asked().empty() ? QString() : h.dialogs.asked().back().text;
        // Tables 4, 5 and 6 share one note, so 5 and 6 are not looked for by themselves.
        for (const char* t : {"1", "2", "3", "4", "7"}) {
            // Works in both directions: a table named in the case must be reported as empty, and
            // any other must not be.
            const bool empty = QString(c.empty).split(' ').contains(t);
            const QString note = QStringLiteral("Bảng %1").arg(t) + (QString(t) == "4" ? QStringLiteral(", 5, 6") : QString())
                                 + QStringLiteral(" không có số liệu");
            EXPECT_EQ(warning.contains(note), empty) << t << " " << warning.toStdString();
            // The report holds its text in RTF escapes, so the note has to be escaped before it is
            // looked for; the warning above is plain text.
            EXPECT_EQ(report.contains(platform::report::rtfEscape(note)), empty) << t;
        }
        EXPECT_TRUE(report.contains(platform::report::rtfEscape(QStringLiteral("Đã đọc tệp: "))));
        EXPECT_TRUE(report.contains(QString::fromLatin1(c.read))) << c.read;
        // No file that a reader needs may be asked for, since each folder is complete.
        for (const auto& q : h.dialogs.asked())
            EXPECT_FALSE(q.text.startsWith(QStringLiteral("Không tìm thấy tệp tin"))) << q.text.toStdString();
    }
}
