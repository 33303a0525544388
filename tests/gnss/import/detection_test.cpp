/*
 * Tests how a folder of reports is recognised as the output of one GNSS package. Small files
 * written into a temporary folder carry one telling line among filler, and DetectReportPackage has
 * to return the tag, paths and captions that follow from it. IdentifyLine is also called on bare
 * strings to pin down spacing and line-count rules, and GetLoaiPMFile on single files. File names
 * matter throughout, since the search order decides which report counts.
 */
#include "gnss/import/detection.h"
#include "import_fixture.h"

#include <gtest/gtest.h>

using namespace gnss_import;
using import_test::writeLines;

namespace {

const QString kTbcLine = QStringLiteral("<h2 align=\"center\">Network Adjustment Report</h2>");
const QString kCompsLine = QStringLiteral("<CENTER><FONT SIZE = +2><B><A NAME=\"3\"></A>3 Baseline</B></FONT>");
const QString kTgoLine = QStringLiteral("function SelectInTGO( Table, Handle)");
// The run of 25 blanks is part of the match: LineRules shows that 24 blanks give no tag.
const QString kGpsvLine = QStringLiteral("Antenna Group:") + QString(25, u' ') + QStringLiteral("GPSurvey");

// Index count / 2 takes the telling line, so count must be at least 1; with 5 it is the third
// line. The blanks around it show that margins do not hinder a match.
QStringList padded(const QString& line, int count)
{
    QStringList l;
    for (int i = 0; i < count; ++i)
        l << QStringLiteral("<p>");
    l[count / 2] = QStringLiteral("   ") + line + QStringLiteral("  ");
    return l;
}

} // namespace

TEST(Detection, FirstNameInCaseInsensitiveOrderDecides)
{
    QTemporaryDir dir;
    // "a_gpsv.txt" sorts before "B_tbc.htm" whatever the file system's order.
    writeLines(dir.filePath("B_tbc.htm"), padded(kTbcLine, 5));
    writeLines(dir.filePath("a_gpsv.txt"), padded(kGpsvLine, 5));
    TDetection d = DetectReportPackage(dir.path());
    EXPECT_EQ(d.tag, "GPSV");
    EXPECT_EQ(d.FileName, dir.filePath("a_gpsv.txt"));
    EXPECT_EQ(d.EFileKQ, dir.filePath("KQBS_GPSV.rtf"));
    EXPECT_EQ(d.caption, "BIÊN TẬP BÌNH SAI GNSS- GPSURVEY 2.35");
    // The new name sorts after B_tbc.htm, so the same two files now give TBC.
    QFile::rename(dir.filePath("a_gpsv.txt"), dir.filePath("c_gpsv.txt"));
    d = DetectReportPackage(dir.path());
    EXPECT_EQ(d.tag, "TBC");
    EXPECT_EQ(d.hint, " BIÊN TẬP TBC");
    EXPECT_TRUE(d.shiftBoxes);
}

TEST(Detection, CompassSolutionReportsAccumulateUntilAnEndingPackage)
{
    QTemporaryDir dir;
    writeLines(dir.filePath("r1.htm"), padded(kCompsLine, 4));
    writeLines(dir.filePath("r2.html"), padded(kCompsLine, 4));
    writeLines(dir.filePath("sub/r3.htm"), padded(kCompsLine, 4));
    writeLines(dir.filePath(".hidden/tgo.htm"), padded(kTgoLine, 4)); // not searched
    // The slash at the end must not show up doubled in the paths compared below.
    TDetection d = DetectReportPackage(dir.path() + "/");
    EXPECT_EQ(d.tag, "COMPS");
    EXPECT_EQ(d.combo, (QStringList{dir.filePath("r1.htm"), dir.filePath("r2.html"), dir.filePath("sub/r3.htm")}));
    EXPECT_EQ(d.FileName, dir.filePath("sub/r3.htm"));
    EXPECT_EQ(d.EFileKQ, dir.filePath("KQBS_COMPS.rtf"));
    EXPECT_TRUE(d.showCombo);
    EXPECT_EQ(d.folderLabel(), "Tên tệp biên tập BC");

    // This file comes last in the search, yet it decides: its tag replaces COMPS and the list of
    // collected reports is no longer offered.
    writeLines(dir.filePath("sub/zz_tgo.htm"), padded(kTgoLine, 4));
    d = DetectReportPackage(dir.path());
    EXPECT_EQ(d.tag, "TGO");
    EXPECT_FALSE(d.showCombo);
    EXPECT_EQ(d.Efolder, dir.filePath("sub"));
    EXPECT_EQ(d.folderLabel(), "Thư mục chứa tệp BC");
}

TEST(Detection, LineRules)
{
    const QString hgo = QStringLiteral("Free 3D NetAdjust");
    // The second argument is the number of lines in the file; this heading counts only above 50,
    // so 50 fails and 51 passes.
    EXPECT_EQ(IdentifyLine(hgo, 50), "");
    EXPECT_EQ(IdentifyLine(hgo, 51), "HGO");
    EXPECT_EQ(IdentifyLine(QStringLiteral("vectors list"), 3), "SOUTH");
    EXPECT_EQ(IdentifyLine(QStringLiteral("vectors  list"), 3), "");
    EXPECT_EQ(IdentifyLine(QStringLiteral("Antenna Group:") + QString(24, u' ') + QStringLiteral("GPSurvey"), 3), "");
    EXPECT_EQ(IdentifyLine(kGpsvLine, 3), "GPSV");

    QTemporaryDir dir;
    // The same limit seen through a whole folder: 50 lines written, no tag.
    writeLines(dir.filePath("hgo.txt"), padded(hgo, 50));
    EXPECT_EQ(DetectReportPackage(dir.path()).tag, "");
    writeLines(dir.filePath("south.txt"), padded(QStringLiteral("vectors list"), 6));
    const TDetection d = DetectReportPackage(dir.path());
    EXPECT_EQ(d.tag, "SOUTH");
    EXPECT_EQ(d.EFileKQ, dir.filePath("KQBS_SOUTH-south.rtf"));
}

TEST(Detection, NothingRecognisedAndOneFile)
{
    QTemporaryDir dir;
    const TDetection none = DetectReportPackage(dir.path());
    EXPECT_EQ(none.tag, "");
    EXPECT_EQ(none.Efolder, "");
    EXPECT_EQ(none.EFileKQ, "");
    EXPECT_EQ(none.caption, "BIÊN TẬP BÌNH SAI GNSS");
    writeLines(dir.filePath("plain.txt"), {"nothing here"});
    EXPECT_EQ(GetLoaiPMFile(dir.filePath("plain.txt"), ".TXT").tag, "");
    // Upper case and outer blanks still match, while LineRules shows that a doubled inner blank
    // does not.
    writeLines(dir.filePath("s.txt"), {"x", "  VECTORS LIST "});
    const TDetection s = GetLoaiPMFile(dir.filePath("s.txt"), ".TXT");
    EXPECT_EQ(s.tag, "SOUTH");
    EXPECT_EQ(s.EFileKQ, dir.filePath("KQBS_SOUTH-s.rtf"));
    EXPECT_TRUE(IsPackageReport(dir.filePath("s.txt")));
    EXPECT_FALSE(IsPackageReport(dir.filePath("plain.txt")));
}

TEST(Detection, TrimbleStyleSheetSecondPass)
{
    QTemporaryDir dir;
    writeLines(dir.filePath("page.htm"),
               {"<p>", QStringLiteral("<html xmlns:utils=\"Trimble.Reports\" href=\"file:///C:/Users/x/Project/report.xml\" more text here>")});
    const TDetection d = DetectReportPackage(dir.path());
    EXPECT_EQ(d.tag, "TBC");
    // The address is of the machine that wrote the page: the page's folder is used.
    EXPECT_EQ(d.Efolder, dir.path());
    EXPECT_EQ(d.EFileKQ, dir.filePath("KQBS_TBC.rtf"));
}
