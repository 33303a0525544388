/*
 * Checks the RTF text of the GNSS reports against small networks built in memory. A typical test
 * fills a TGnssResults, runs the loop search SSKhep on it, renders it with Bang1, Bang2,
 * FullReport or CheckReport, and looks for exact RTF fragments in the joined lines. The loop
 * search stores its findings in the same results object, so it must run after the last change to
 * the baselines and before rendering. FullReport also writes back: notes, left-out points and the
 * datum name go into the results, while the figure and point file data go into TReportOutputs, so
 * these are read only after the call.
 */
#include "gnss/report/loops.h"
#include "gnss/report/doubtful_baselines.h"
#include "gnss/report/report.h"
#include "network_fixture.h"
#include "tool.h"
#include "tests/platform/report/rtf_structure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "platform/report/rtf_escape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace gnss_report;

namespace {

// Lines are joined with a newline, so a fragment is found only if the report writes it within a
// single line.
QString allText(const ReportDocument& d) { return d.lines().join(QLatin1Char('\n')); }

// The folder in EFileKQ need not exist, as the tests only compare names derived from it:
// FullReport turns this one into /tmp/none/KQBS_TBC.XYH for the point file.
TGnssOptions options(const char* tag)
{
    TGnssOptions o;
    o.PMBientap = tag;
    o.EFileKQ = "/tmp/none/KQBS_TBC.rtf";
    return o;
}

} // namespace

// Empty results are enough here, because the font, list and style tables, the title and the
// closing braces do not depend on data. Lines are compared by position, so a line added to the
// header shifts all the later indices.
TEST(GnssReport, HeadersAndClosing)
{
    TGnssResults r;
    TReportOutputs out;
    TGnssOptions o = options("TBC");
    const QStringList lines = FullReport(o, r, out).lines();
    // Guards the fixed indices below, the highest of which is 25.
    ASSERT_GE(lines.size(), 28);
    EXPECT_TRUE(lines[0].startsWith(R"({\rtf1\ansi\deff0\uc1\ansicpg1252\deftab720{\fonttbl{\f0\fnil\fcharset1 Times New Roman;})"));
    EXPECT_TRUE(lines[0].contains(R"(\margl1276\margr1134\margt1080\margb1440\headery720)"));
    EXPECT_EQ(lines[2], R"(}{\*\listtable{\list\listtemplateid1)");
    EXPECT_EQ(lines[5], R"({\listlevel\leveljc0\levelfollow0\levelstartat1\levelspace0\levelindent0\levelnfc23\fi-360\li2160\levelstartat1{\leveltext\'01\u61607 ?;}{\levelnumbers ;}\f5})");
    EXPECT_EQ(lines[24], R"({\s12\li720\fi0\ri0\sb0\sa0\ql\vertalt\f0\fs20 List Paragraph;}})");
    EXPECT_EQ(lines[25], R"({\pard\plain\s2\li0\fi0\ri0\sb0\sa0\slmult0\sl24\qc\vertalt\wpparflg64\keepn\f0\fs28\b K\u7870 ?T QU\u7842 ? B\u204 ?NH SAI M\u7862 ?T B\u7856 ?NG GPS\par)");
    EXPECT_EQ(lines.last(), "}}");
    const QStringList check = CheckReport(o, r).lines();
    EXPECT_TRUE(check[0].startsWith(R"({\rtf1\ansi\deff0\uc1\ansicpg1258\deftab720)"));
    EXPECT_EQ(check[1], R"(}{\stylesheet)");
    EXPECT_EQ(check[4], R"({\s3\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs26 Default Paragraph Font;})");
    EXPECT_EQ(check.last(), "}}");
}

// Only the last digit of the base name is counted up, not the whole number. "A19" is read as "A1"
// and 9, and 9 + 1 gives "A110", not "A20". A name without a final digit gets a 1, and an empty
// name stays empty.
TEST(GnssReport, NextReportFileName)
{
    EXPECT_EQ(NextReportFileName("/d/KQBS_TBC.rtf"), "/d/KQBS_TBC1.rtf");
    EXPECT_EQ(NextReportFileName("/d/KQBS_TBC1.rtf"), "/d/KQBS_TBC2.rtf");
    EXPECT_EQ(NextReportFileName("/d/KQBS_TBC9.rtf"), "/d/KQBS_TBC10.rtf");
    EXPECT_EQ(NextReportFileName("/d/A19.rtf"), "/d/A110.rtf");
    EXPECT_EQ(NextReportFileName(""), "");
}

// Two kinds of absent value must stay distinct: the missing marker in Ratio is printed as dashes,
// while a PDOP of exactly 0 becomes "?". In neither case may the marker's own digits reach the
// page.
TEST(GnssReport, Table1ByPackageAndMissingValues)
{
    TGnssResults r;
    gnss_test::fillNetwork(r);
    (*r.ListB1)[2].Ratio = MissingValue; // a later baseline without ratio
    (*r.ListB1)[3].Pdop = 0;
    ReportDocument doc;
    // The same results are rendered for two packages, since the columns depend on the package tag:
    // HGO has DS(m) and RMS(m), TBC has the ratio and PDOP cells checked below.
    Bang1(doc, options("HGO"), r);
    const QString hgo = allText(doc);
    EXPECT_TRUE(hgo.contains(R"(\cell\pard\keepn\intbl\li0\fi0\ri0\sb0\sa0\slmult0\sl24\qc\wpparflg64\clshdnil\plain\fs24 DS(m)\cell)"));
    EXPECT_TRUE(hgo.contains("RMS(m)"));
    EXPECT_TRUE(hgo.contains(R"(\cf1    0.050)")); // RMS over 10 mm + 10 ppm
    EXPECT_FALSE(hgo.contains("9999999999"));
    ReportDocument tbc;
    Bang1(tbc, options("TBC"), r);
    const QString t = allText(tbc);
    EXPECT_TRUE(t.contains(R"(\qr\wpparflg96\clshdnil\plain\fs24 ?\cell)")); // PDOP exactly 0
    EXPECT_TRUE(t.contains(R"(\qr\wpparflg96\clshdnil\plain\fs24 ------\cell)")); // the missing ratio
    EXPECT_TRUE(t.contains("PDOP = "));
    EXPECT_FALSE(t.contains("9999999999"));
    EXPECT_FALSE(t.contains("1e+35"));
    // With no baseline no table at all.
    TGnssResults empty;
    ReportDocument none;
    Bang1(none, options("TBC"), empty);
    // Nothing at all may be added to the document, not even a title, when the baseline list is
    // absent.
    EXPECT_EQ(none.count(), 0);
}

TEST(GnssReport, Table2TextsColoursAndQuadrilateralsAlone)
{
    // The ring closes in X and Y (100 - 100 = 0) and misses by 5e-08 m in Z over a 400 m
    // perimeter. That is a relative error of 1/8000000000, yet the cell must show 1/1000000000, so
    // the printed denominator is capped.
    TGnssResults r;
    // A ring of four only: the quadrilaterals get their Table 2.
    r.ListB1 = std::vector<TTridocanhB1>{gnss_test::baseline("A", "B", 100, 0, 0, "B01"), gnss_test::baseline("B", "C", 0, 100, 0, "B02"),
                                         gnss_test::baseline("C", "D", -100, 0, 0, "B03"),
                                         gnss_test::baseline("D", "A", 0, -100, 5e-08, "B04")};
    // Must follow the baselines, because Bang2 prints the loops stored in the results and not the
    // baselines themselves.
    SSKhep(r, 0);
    ReportDocument doc;
    TReportOutputs out;
    Bang2(doc, options("TBC"), r, out);
    const QString t = allText(doc);
    EXPECT_TRUE(t.contains(R"(\qc\wpparflg96\plain\fs24\b B\u7842 ?NG SAI S\u7888 ? KH\u201 ?P H\u204 ?NH\par)"));
    EXPECT_TRUE(t.contains(R"(\cf3 1/1000000000)"));
    EXPECT_TRUE(t.contains(R"(\cf3 0.000)"));
    EXPECT_TRUE(t.contains("2. T\\u7893 ?ng s\\u7889 ? t\\u7913 ? gi\\u225 ?c kh\\u244 ?ng c\\u243 ? c\\u7841 ?nh ch\\u233 ?o : 1"));
    // A closure over the limit: red, standard 1 below 5000 m marks fs.
    (*r.ListB1)[0].DX = 100.1;
    // The stored loops still describe the old side, so the search is repeated before Bang2 is
    // called again.
    SSKhep(r, 1);
    TGnssOptions o = options("TBC");
    o.Tieuchuan = 1;
    ReportDocument red;
    Bang2(red, o, r, out);
    EXPECT_TRUE(allText(red).contains(R"(\cf1 0.100)"));
}

// Seconds are rounded to the requested decimals first and carried afterwards, so "60.00" can never
// be printed. 5 59 59.996 rounds to 60.00 s, which makes 60 minutes and then 6 00 00.00. 359 59
// 59.999 carries up to 360 degrees and wraps to 0.
TEST(GnssReport, AzimuthTextsRoundThenCarry)
{
    EXPECT_EQ(AzimuthCellText(5, 7, 3.456, 2), "    5 07 03.46");
    EXPECT_EQ(AzimuthCellText(5, 7, 9.996, 2), "    5 07 10.00");
    EXPECT_EQ(AzimuthCellText(5, 59, 59.996, 2), "    6 00 00.00");
    EXPECT_EQ(AzimuthCellText(359, 59, 59.999, 2), "    0 00 00.00");
}

// Runs the whole report once and follows the same network through the tables, the figure data and
// the point file, which must agree with each other.
TEST(GnssReport, FullReportTablesAndFigureData)
{
    TGnssResults r;
    gnss_test::fillNetwork(r);
    (*r.ListPointGPS)[1].T1 = "GPS2"; // unchanged; names with braces are escaped below
    (*r.ListB1)[0].T1 = "GPS{1}";
    SSKhep(r, 0);
    TGnssOptions o = options("TBC");
    TReportOutputs out;
    const QString t = allText(FullReport(o, r, out));
    EXPECT_TRUE(t.contains("GPS\\{1\\}"));
    EXPECT_FALSE(t.contains("GPS{1}"));
    EXPECT_TRUE(t.contains("    5 07 03.46"));
    EXPECT_TRUE(t.contains("    5 08 00.00")); // 7' 59.996" carried
    EXPECT_TRUE(t.contains("-0.012m"));        // largest correction by absolute value, sign kept
    EXPECT_TRUE(t.contains("VN-2000"));
    EXPECT_FALSE(t.contains("WGS 84"));
    // The report stores the datum it settled on in the results, so r is changed by rendering.
    EXPECT_EQ(r.GnssDatumName, "VN-2000");
    // Table 6: the fixed point shows dashes and goes after the new points.
    EXPECT_TRUE(t.contains(R"(\cell\pard\intbl\li0\fi0\ri0\sb0\sa0\slmult0\sl24\qr\wpparflg96\clshdnil\plain\fs24 ------\cell)"));
    // The figure lists new points first and fixed ones after them, which puts GPS1 at the end of
    // the names, in fourth place.
    ASSERT_EQ(out.figure.newCount, 3);
    ASSERT_EQ(out.figure.fixedCount, 1);
    EXPECT_EQ(out.figure.names.back(), "GPS1");
    EXPECT_TRUE(t.contains(R"(\cf1   0.020)")); // mp over MpCF
    // Table 7: the side measured thrice is printed once (its last record).
    EXPECT_EQ(t.count("824.620"), 1);
    // 824.610 belongs to an earlier record of the repeated side and must give way to 824.620.
    EXPECT_FALSE(t.contains("824.610"));
    ASSERT_EQ(out.figure.directions.size(), 2u);
    // Directions hold positions in the figure's name list counted from 1: with four points, 4 is
    // the last name, GPS1, and 1 is the first new point. Reordering the names would break these
    // pairs.
    EXPECT_EQ(out.figure.directions[0], std::make_pair(4, 1));
    EXPECT_TRUE(t.contains(R"(\cf1 1/   9056)"));
    // The point file has an order of its own: GPS1 is its first line although it is the last name
    // in the figure. Fields are separated by tabs.
    EXPECT_EQ(out.pointFileLines.front(), "GPS1\t2325000.123\t585000.456\t  10.000");
    EXPECT_EQ(out.pointFileName, "/tmp/none/KQBS_TBC.XYH");
}

// A point without a normal height, and a side whose end Table 6 lacks, are
// named in the report's notes (the figure file holds 0 and cannot draw it).
TEST(GnssReport, FigureGapsAreNamedInTheNotes)
{
    TGnssResults r;
    gnss_test::fillNetwork(r);
    (*r.ListPointGPS)[1].Htc = MissingValue;
    // No point is called X9, so this side has an end that cannot be placed. The note must name the
    // missing point as well as the side.
    r.ListB7->back().T2 = "X9";
    SSKhep(r, 0);
    TReportOutputs out;
    const QString t = allText(FullReport(options("TBC"), r, out));
    const QString name = (*r.ListPointGPS)[1].T1;
    QString heights, sides;
    // Notes are picked by their wording, since the list may hold others too. If one is absent its
    // string stays empty and the checks below fail.
    for (const QString& n : r.Notes) {
        if (n.contains(QStringLiteral("không có độ cao thường")))
            heights = n;
        if (n.contains(QStringLiteral("cạnh không vẽ được")))
            sides = n;
    }
    EXPECT_TRUE(heights.endsWith(QStringLiteral(": ") + name + QLatin1Char('.'))) << heights.toStdString();
    EXPECT_TRUE(sides.contains(QStringLiteral("(thiếu điểm X9)"))) << sides.toStdString();
    EXPECT_TRUE(t.contains(platform::report::rtfEscape(sides)));
    // h runs parallel to names, so the position of the name gives its height. The lookup relies on
    // the point still being in the figure: a missing height does not remove it.
    EXPECT_EQ(out.figure.h[size_t(std::find(out.figure.names.begin(), out.figure.names.end(), name) - out.figure.names.begin())], 0.0);
}

// A point the reports give without the coordinates of a table is left out of
// that table (and of the point file and figure, for the grid), named in the
// notes; a no-value marker is never printed as a coordinate.
TEST(GnssReport, PointsWithoutATablesCoordinatesAreLeftOutAndNamed)
{
    struct Case {
        const char* table;
        // Strips one kind of coordinate from a point and leaves the rest, so only the table that
        // needs them may drop it.
        std::function<void(TPointGPS&)> lose;
        const char* note;
    };
    // The second row contains no missing marker. Its X, Y, Z of 21.03, 105.5 and 12.3 lie only
    // about 108 m from the origin, whereas geocentric coordinates of a point on the ground are
    // some 6.4 million metres away. Table 4 must therefore judge the values themselves as well as
    // look for the marker.
    const Case cases[] = {
        {"4", [](TPointGPS& p) { p.X = p.Y = p.Z = MissingValue; }, "Bảng 4 không ghi 1 điểm không có tọa độ vuông góc không gian X, Y, Z"},
        {"4", [](TPointGPS& p) { p.X = 21.03, p.Y = 105.5, p.Z = 12.3; }, "Bảng 4 không ghi 1 điểm"},
        {"5", [](TPointGPS& p) { p.SB.clear(); }, "Bảng 5 không ghi 1 điểm không có tọa độ trắc địa B, L"},
        {"6", [](TPointGPS& p) { p.Xf = p.Yf = MissingValue; }, "Bảng 6 không ghi 1 điểm không có tọa độ phẳng X, Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        TGnssResults r;
        gnss_test::fillNetwork(r);
        // Index 2 is GPS3, the name each note must end with.
        c.lose((*r.ListPointGPS)[2]);
        SSKhep(r, 0);
        TReportOutputs out;
        const QString t = allText(FullReport(options("TBC"), r, out));
        EXPECT_FALSE(t.contains("-9999999999"));
        const QString note = platform::report::rtfEscape(QString::fromUtf8(c.note));
        EXPECT_TRUE(t.contains(note)) << r.LeftOut.join('|').toStdString();
        EXPECT_TRUE(r.LeftOut.join('|').endsWith(": GPS3."));
        // The point file and the figure use grid coordinates only. Losing those takes the point
        // out of both, leaving 3 of 4, while losing X, Y, Z or B, L leaves all 4.
        const bool grid = QString(c.table) == "6";
        EXPECT_EQ(out.pointFileLines.size(), grid ? 3 : 4);
        EXPECT_EQ(out.figure.pointCount(), grid ? 3 : 4);
    }
}

// Every table's number, title and system lines go to the page of the table's
// head, the head to the page of its first row, the notes' title with them.
TEST(GnssReport, TableTitlesAndHeadsKeepWithTheirFirstRow)
{
    // Works on parsed paragraphs rather than raw RTF, because what counts is the keep-with-next
    // property of each paragraph and of those after it up to the first row.
    TGnssResults r;
    gnss_test::fillNetwork(r);
    SSKhep(r, 0);
    TReportOutputs out;
    const QString rtf = FullReport(options("TBC"), r, out).text();
    const auto list = report_test::paragraphs(rtf);
    int tables = 0;
    for (int k = 0; k < int(list.size()); ++k) {
        const QString t = list[size_t(k)].text.trimmed();
        // Cells can begin with the same words as a title, so table paragraphs are passed over here
        // and the head row is checked separately below.
        if (list[size_t(k)].inTable)
            continue;
        if (t.startsWith(u"Bảng ") || t.startsWith(u"BẢNG ") || t.startsWith(u"KẾT QUẢ") || t.startsWith(u"HỆ TỌA ĐỘ")
            || t.startsWith(u"Tên công trình") || t == u"GHI CHÚ") {
            tables += t.startsWith(u"Bảng ");
            // An empty string is the passing answer.
            EXPECT_EQ(report_test::keptWithWhatFollows(list, k), QString());
        }
    }
    // Without this the test would pass even if no title matched and the loop checked nothing.
    EXPECT_GE(tables, 5);
    // The head row of table 1 keeps with the next row, its first data row does not.
    const int head = report_test::paragraphStarting(list, QStringLiteral("Điểm đầu"));
    ASSERT_GE(head, 0);
    EXPECT_TRUE(list[size_t(head)].inTable && list[size_t(head)].keepNext);
    // The search starts at the head row, so an earlier paragraph beginning with "1" is not taken
    // for the first data row. If data rows kept with the next as well, the table would hang
    // together as one block and the setting would lose its effect.
    const int firstRow = report_test::paragraphStarting(list, QStringLiteral("1"), head);
    ASSERT_GT(firstRow, head);
    EXPECT_FALSE(list[size_t(firstRow)].keepNext);
}

// A point whose plane errors the report left unreadable is a new point with
// its errors shown as "?", never a fixed point with dashes.
TEST(GnssReport, UnreadableErrorsAreUnknownNotFixed)
{
    TGnssResults r;
    gnss_test::fillNetwork(r);
    TPointGPS& p = (*r.ListPointGPS)[1];
    // Both the marker and the flag are set, as for a report with unreadable errors. The counts
    // must stay at 3 new and 1 fixed, the same as for the untouched network.
    p.Mx = p.My = MissingValue;
    p.ErrorsUnknown = true;
    SSKhep(r, 0);
    TReportOutputs out;
    const QString t = allText(FullReport(options("TBC"), r, out));
    EXPECT_EQ(out.figure.newCount, 3);
    EXPECT_EQ(out.figure.fixedCount, 1);
    EXPECT_TRUE(t.contains(R"(\plain\fs24 ?\cell)")) << "errors shown as unknown";
}

// The triangle closes exactly: 100 + 0 - 100 in X and 0 + 100 - 100 in Y. With nothing to list,
// the report must print the sentence that all loops meet the requirements.
TEST(GnssReport, CheckReportAllPassAndSuspects)
{
    TGnssResults r;
    r.ListB1 = std::vector<TTridocanhB1>{gnss_test::baseline("A", "B", 100, 0, 0, "B01"), gnss_test::baseline("B", "C", 0, 100, 0, "B02"),
                                         gnss_test::baseline("C", "A", -100, -100, 0, "B03")};
    // The check report works from what these three searches leave in the results, so they come
    // before it.
    SSKhepKBTG(r);
    SSKhepTKDLon(r, 0);
    SSKhepTGKDLon(r, 0);
    const QString pass = allText(CheckReport(options("TBC"), r));
    EXPECT_TRUE(pass.contains(R"(\qc\wpparflg64\plain\fs24\b  T\u7845 ?t c\u7843 ? c\u225 ?c h\u236 ?nh \u273 ?\u7873 ?u \u273 ?\u7841 ?t y\u234 ?u c\u7847 ?u\par)"));
}

// A and B are joined twice. B01 gives 100.3 m and leaves the triangle open by 0.3 m, while B04,
// measured from B to A as -100, closes it exactly. Only the loop through B01 may be listed.
TEST(GnssReport, CheckReportListsFailingLoopsAndSuspects)
{
    TGnssResults r;
    r.ListB1 = std::vector<TTridocanhB1>{gnss_test::baseline("A", "B", 100.3, 0, 0, "B01"), gnss_test::baseline("B", "C", 0, 100, 0, "B02"),
                                         gnss_test::baseline("C", "A", -100, -100, 0, "B03"), gnss_test::baseline("B", "A", -100, 0, 0, "B04")};
    SSKhepKBTG(r);
    SSKhepTKDLon(r, 0);
    SSKhepTGKDLon(r, 0);
    Danhgiacanh(r);
    const QString t = allText(CheckReport(options("TBC"), r));
    EXPECT_TRUE(t.contains("B01_B02_B03"));
    EXPECT_FALSE(t.contains("B04_B02_B03")); // the variant that closes is not listed
    EXPECT_TRUE(t.contains(R"(\qc\wpparflg64\plain\fs24\b B\u7842 ?NG D\u7920 ? B\'C1O C\'C1C C\u7840 ?NH SAI\par)"));
    // Accepts the line either as plain Vietnamese or in its escaped form.
    EXPECT_TRUE(t.contains(R"( Tổng số tam giác không đạt : 1)") || t.contains(R"( T\u7893 ?ng s\u7889 ? tam gi\u225 ?c kh\u244 ?ng \u273 ?\u7841 ?t : 1)"));
    EXPECT_FALSE(r.ListCanhdanhgia); // the table leaves the list absent
}

// Renders 60 reports, ten package tags by two languages by three decimal settings, and checks only
// what must hold in each layout: closed groups, no marker digits and a Table 7.
TEST(GnssReport, EveryPackageLayoutInBothLanguages)
{
    for (const char* tag : {"TBC", "GPSV", "TGO", "COMP", "COMPS", "HGO", "SOUTH", "TTC", "CHCGEO", "XYH"})
        for (int language = 0; language < 2; ++language)
            for (int decimals : {0, 4, 5}) {
                // Built afresh for each combination, because rendering writes into the results and
                // leftovers would leak into the next report.
                TGnssResults r;
                gnss_test::fillNetwork(r);
                // A single record with a missing Mst, so a layout that prints this list has to
                // cope with the marker too.
                r.ListB3T = std::vector<TTridocanhB3T>(1);
                (*r.ListB3T)[0].T1 = "GPS1", (*r.ListB3T)[0].T2 = "GPS2", (*r.ListB3T)[0].Mst = MissingValue;
                SSKhep(r, language + 1);
                TGnssOptions o = options(tag);
                o.language = platform::report::reportLanguageFromItem(language);
                o.GnssDecimalsLength = decimals;
                o.RadioGroupBT = language;
                TReportOutputs out;
                const QStringList lines = FullReport(o, r, out).lines();
                EXPECT_EQ(lines.last(), "}}") << tag;
                const QString t = lines.join('\n');
                EXPECT_FALSE(t.contains("9999999999")) << tag << language << decimals;
                // Compares the group braces alone. Escaped braces are text but are included in the
                // plain counts, so they are taken out: a lone \{ in a name adds one to both sides
                // and the equation still holds.
                EXPECT_EQ(t.count('{'), t.count('}') + t.count("\\{") - t.count("\\}")) << tag;
                EXPECT_TRUE(t.contains(language ? "Table 7" : "B\\u7843 ?ng 7")) << tag;
            }
}
