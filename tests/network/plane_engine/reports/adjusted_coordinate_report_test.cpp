#include "network/plane_engine/reports/adjusted_coordinate_report.h"
#include "platform/core/dialogs.h"
#include "report_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plane_engine::reports;

TEST(AdjustedCoordinateReport, OneRowPerPointWithThreeDecimals)
{
    auto data = report_test::sampleNetwork();
    data.LengthDecimals = 1; // the sheet ignores it
    const ReportDocument doc = BuildAdjustedCoordinateReport(data, ReportLanguage::English);
    const QStringList& lines = doc.lines();
    ASSERT_EQ(lines.size(), 13);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset1 Times New Roman;}{\\f1\\fnil\\fcharset238 Times New Roman;}")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("{\\f5\\fnil\\fcharset1 Calibri;}}{\\colortbl")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\\paperh16840\\margl1701\\margr1134")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("{\\*\\company ")));
    EXPECT_EQ(lines[3], QStringLiteral("}{\\stylesheet"));
    EXPECT_EQ(lines[6], QStringLiteral("{\\keepn\\sa120\\sl259\\slmult1\\qc\\wpparflg64\\plain\\fs26\\b TABLE OF COORDINATES, ELEVATIONS OF GPS AND BENCHMARKS\\par"));
    EXPECT_EQ(lines[12], QStringLiteral("}}"));
    EXPECT_TRUE(report_test::bracesBalance(doc.text()));

    const QString table = lines[8];
    // The full prefix of a body cell. Chaining it between values proves that the cells are
    // neighbours in one row, not merely present somewhere in the table.
    const QString para = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\qc\\wpparflg64\\clshdnil\\plain\\fs26 ");
    EXPECT_TRUE(table.startsWith(QStringLiteral("\\pard\\tblstart1{\\trowd\\trleft-108\\trrh284\\trhdr\\trgaph108")));
    EXPECT_TRUE(table.contains(QStringLiteral("\\clwWidth766\\clvmgf\\clvertalc\\cellx658")));
    EXPECT_TRUE(table.contains(QStringLiteral("\\trowd\\trleft-108\\trrh369\\trgaph108")));
    // Three rows numbered 1 to 3 for three new points... and the two fixed ones.
    EXPECT_TRUE(table.contains(para + QStringLiteral("1\\cell") + para + QStringLiteral("P1\\cell") + para
                               + QStringLiteral("1000.123\\cell") + para + QStringLiteral("2000.568\\cell") + para
                               + QStringLiteral("12.500\\cell") + para + QStringLiteral("\\cell\\row}")));
    // Height 0: empty cell; 0.0004: 0.000.
    EXPECT_TRUE(table.contains(para + QStringLiteral("2100.750\\cell") + para + QStringLiteral("\\cell")));
    EXPECT_TRUE(table.contains(para + QStringLiteral("2200.125\\cell") + para + QStringLiteral("0.000\\cell")));
    EXPECT_TRUE(table.contains(para + QStringLiteral("5\\cell") + para + QStringLiteral("B\\cell")));
    // Three new and two fixed points make five rows, so the numbering must end at 5.
    EXPECT_FALSE(table.contains(para + QStringLiteral("6\\cell")));
    EXPECT_TRUE(table.endsWith(QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\sl259\\slmult1\\qc\\wpparflg64\\plain\\fs24\\par")));
}

TEST(AdjustedCoordinateReport, WrittenBesideTheDataAndReadBack)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    auto data = report_test::sampleNetwork();
    // Đ is U+0110, decimal 272, and must come out as a Unicode escape; the braces must be escaped
    // too, or they would open and close an RTF group.
    data.PointName[2] = QStringLiteral("Đ{2}");
    PlaneReportSettings settings;
    settings.documentPath = dir.filePath("Cau.mb");
    settings.languageItem = 1;
    // A marker value: if writing the sheet set this global, the comparison after the write would
    // show it.
    CurrentReportPath = QStringLiteral("/shown/report.rtf");
    const QString path = reportFileName(settings.documentPath, coordinateReportSuffix());
    // The suffix takes the place of the data file's extension, in the same folder: Cau.mb gives
    // Cau_THTD.rtf.
    EXPECT_EQ(path, dir.filePath("Cau_THTD.rtf"));
    const SaveOutcome out = WriteAdjustedCoordinateReport(data, settings, path);
    EXPECT_EQ(out.status, SaveOutcome::Written);
    EXPECT_EQ(CurrentReportPath, QStringLiteral("/shown/report.rtf")); // never the tab's report
    const QString rtf = report_test::readAll(path);
    EXPECT_TRUE(report_test::bracesBalance(rtf));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\u272 ?\\{2\\}")));
    // The skip leaves the test at once, so the checks of the raw RTF stand above it and run on
    // machines without unrtf as well.
    if (!report_test::haveProgram("unrtf"))
        GTEST_SKIP() << "unrtf not installed";
    const QString text = report_test::unrtfText(path);
    for (const char* expected : {"TABLE OF COORDINATES, ELEVATIONS OF GPS AND BENCHMARKS", "Point name", "Coordinate",
                                 "elevation", "North(m)", "East(m)", "1000.123", "2200.125", "0.000", "1950.000"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
}

TEST(AdjustedCoordinateReport, FailedWriteReachesTheCaller)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    auto data = report_test::sampleNetwork();
    PlaneReportSettings settings;
    // The folders no/such do not exist in the fresh temporary directory, so the file cannot be
    // created. The caller must get NotWritten, and exactly one dialog must have been asked.
    const SaveOutcome out = WriteAdjustedCoordinateReport(data, settings, dir.filePath("no/such/Cau_THTD.rtf"));
    EXPECT_EQ(out.status, SaveOutcome::NotWritten);
    EXPECT_EQ(dialogs.asked().size(), 1u);
}

TEST(AdjustedCoordinateReport, VietnameseSheet)
{
    auto data = report_test::sampleNetwork();
    const ReportDocument doc = BuildAdjustedCoordinateReport(data, ReportLanguage::Vietnamese);
    EXPECT_EQ(doc.lines()[6], QStringLiteral("{\\keepn\\sa120\\sl259\\slmult1\\qc\\wpparflg64\\plain\\fs26\\b B\\u7842 ?NG T\\u7892 ?NG H\\u7906 ?P T\\u7884 ?A \\u272 ?\\u7896 ?, \\u272 ?\\u7896 ? CAO \\u272 ?I\\u7874 ?M GPS V\\u192 ? \\u272 ?CC2\\par"));
    EXPECT_TRUE(doc.lines()[7].contains(QStringLiteral("kinh tuy\\u7871 ?n tr\\u7909 ?c \\u8230 ?.\\u176 ?\\u8230 ?..', m\\u250 ?i chi\\u7871 ?u 3\\u176 ?)\\par")));
    const QString table = doc.lines()[8];
    // The leading blank is the one that ends the control word before the text, so each match is
    // anchored at the start of the cell's text.
    for (const char* heading : {" STT\\cell", " T\\u234 ?n \\u273 ?i\\u7875 ?m\\cell", " T\\u7885 ?a \\u273 ?\\u7897 ?\\cell",
                                " \\u272 ?\\u7897 ? cao\\cell", " Ghi ch\\u250 ?\\cell", " X(m)\\cell", " Y(m)\\cell", " (m)\\cell"})
        EXPECT_TRUE(table.contains(QString::fromLatin1(heading))) << heading;
    // "Mốc" points keep their letters.
    data.PointName[1] = QStringLiteral("Mốc 1");
    // The sheet is built again because doc was made before the name changed. ố is U+1ED1, decimal
    // 7889.
    EXPECT_TRUE(BuildAdjustedCoordinateReport(data, ReportLanguage::Vietnamese).lines()[8].contains(QStringLiteral("M\\u7889 ?c 1\\cell")));
}
