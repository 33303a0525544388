/*
 * Runs the plane adjustment report from a sample network to RTF and checks the result as raw text,
 * as parsed paragraphs and as read by other programs. Most tests create an AdjustmentRun, adjust
 * its settings or the network data, call write and search the returned text, often through
 * tableAfter to stay within one table. Writing takes the data by reference and empties the
 * prepared texts after a successful save, so tests use fresh data for each report. Tests that need
 * unrtf or LibreOffice skip when the program is absent.
 */
#include "network/plane_engine/reports/plane_adjustment_report.h"
#include "network/plane_engine/reports/plane_report_sections.h"
#include "network/plane_engine/reports/plane_report_texts.h"
#include "platform/core/dialogs.h"
#include "platform/rtf/rtf_reader.h"
#include "report_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace plane_engine::reports;
using namespace Qt::StringLiterals;

namespace {

// The surroundings of one report: a temporary folder for the files, scripted dialogs, a tab that
// records what is shown, and the settings. Create a new one for each report, so that no files or
// recorded calls carry over.
struct AdjustmentRun {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    report_test::RecordingReportTab tab;
    PlaneReportSettings settings;
    // Item 1 gives the English report and item 0 the Vietnamese one; the path stands for a data
    // file that is never created, since only its folder and base name matter.
    explicit AdjustmentRun(int language = 1)
    {
        settings.documentPath = dir.filePath("Cau.mb");
        settings.languageItem = language;
    }
    // Where the report lands as long as documentPath is unchanged: beside Cau.mb, with the
    // extension replaced and no suffix.
    QString path() const { return dir.filePath("Cau.rtf"); }
    // For saves that should succeed: it returns the file's content, not the document in memory.
    // The data is changed by the call, and count has to fit the network, as in the test that
    // passes 4 for four new points.
    QString write(plane_engine::SharedAdjustmentData& data, int count = 3)
    {
        const SaveOutcome out = WritePlaneAdjustmentReport(data, settings, count);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(out.status, SaveOutcome::Written);
        return report_test::readAll(path());
    }
};

// The line of the table whose title holds `title`: tables follow their title
// and spacer lines.
QString tableAfter(const QString& rtf, const QString& title)
{
    const QStringList lines = rtf.split(QStringLiteral("\r\n"));
    // Only the three lines after a title are searched, so a title without a table does not pick up
    // the table of a later section. If no occurrence of the title has one, the result is an empty
    // string; callers should test for that before checking that something is absent.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(title))
            for (qsizetype j = i + 1; j < lines.size() && j < i + 4; ++j)
                if (lines[j].contains(QStringLiteral("\\tblstart1")))
                    return lines[j];
    return QString();
}

} // namespace

TEST(MeasuredAngleText, TheFieldsOfTheTables)
{
    // Degrees are right-aligned in degreeWidth, while minutes and seconds below ten get a leading
    // 0. Whether the seconds need it is decided after rounding: 9.994 with two decimals gives
    // 09.99, but 9.996 gives 10.00. Short seconds are not padded out to secondsWidth, as 09 with a
    // width of 5 shows.
    struct Case {
        int d, m;
        double s;
        int degreeWidth, decimals, secondsWidth;
        const char* text;
    } cases[] = {
        {123, 5, 9.123, 4, 2, 5, " 123 05 09.12"},
        {7, 45, 30.0, 4, 1, 5, "   7 45 30.0"},
        {45, 0, 9.1234, 5, 3, 5, "   45 00 09.123"},   // azimuth, three decimals
        {10, 10, 9.996, 4, 2, 5, "  10 10 10.00"},     // rounds up to ten: no leading 0
        {10, 10, 9.994, 4, 2, 5, "  10 10 09.99"},
        {0, 0, 9.4, 4, 0, 5, "   0 00 09"},
        {0, 0, 9.5, 4, 0, 5, "   0 00 10"},
        {359, 59, 59.4, 3, 2, 6, "359 59 59.40"},      // corrected angle table: I(3), F(6, 2)
    };
    // The expected text is added to the failure message, which tells the rows of the table apart.
    for (const Case& c : cases)
        EXPECT_EQ(MeasuredAngleText(c.d, c.m, c.s, c.degreeWidth, c.decimals, c.secondsWidth), QString::fromLatin1(c.text))
            << c.text;
}

TEST(AdjustmentReport, EnglishReportReadBackByUnrtf)
{
    AdjustmentRun run;
    auto data = report_test::sampleNetwork();
    run.settings.angleGridCorrectionItem = 1;
    run.settings.distanceReductionItem = 0;
    const QString rtf = run.write(data);
    EXPECT_TRUE(report_test::bracesBalance(rtf));
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab720")));
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("}}\r\n")));
    // Comparing the whole list proves that the report was shown once and that nothing else was.
    ASSERT_EQ(run.tab.shown, QStringList{run.path()});
    if (!report_test::haveProgram("unrtf"))
        GTEST_SKIP() << "unrtf not installed";
    const QString text = report_test::unrtfText(run.path());
    for (const char* expected :
         {"ADJUSTMENT RESULT OF HORIZONAL NETWORK", "Table of adjustment coordinate", "Position Error", "North(m)",
          "N.err", "P.err", "1000.123", "2000.568", "0.016", "Table of reciprocal position", "Start point", "ms/S",
          "1/ 17500", "Results of assessment accuracy", "Mo = 1.0123", "(P3) = 0.016(m)",
          "Table of Angles measurement and angles adjustment", "Mid. point", "Mea. Angle", "123 05 09.12",
          "7 45 30.00", "123 05 10.32", "Table of distance measurement and distance adjustment", "De. Values",
          "GAUSS", "141.421", "-0.002", "399.999", "Table of Azimuthal measurement and azimuthal adjustment",
          "45 00 09.12", "Closing tranvese checklist:", "Checked by"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
}

// Read back as a word processor lays it out: the reciprocal table's heading is
// the letter alpha itself, and the signature block keeps with its rule and date
// down to its last line, which is free again.
TEST(AdjustmentReport, AlphaHeadingAndSignatureKeptTogether)
{
    AdjustmentRun run(0);
    auto data = report_test::sampleNetwork();
    const QString rtf = run.write(data);
    QTextDocument document;
    // Latin-1 bytes are enough here, because the report writes the Vietnamese and Greek letters as
    // ASCII escapes.
    ASSERT_TRUE(platform::rtf::readRtf(rtf.toLatin1(), &document).ok);
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("m\u03B1"))) << document.toPlainText().toStdString();
    // Catches a heading that shows a plain letter a where the alpha belongs.
    EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("ma\n")));
    auto keepsWithNext = [](const QTextBlock& block) {
        return block.blockFormat().property(platform::rtf::kKeepNextProperty).toBool();
    };
    QTextBlock rule;
    // The loop does not stop at the first match, so rule ends up as the last block that starts
    // with 56 underscores.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(QString(56, u'_')))
            rule = b;
    ASSERT_TRUE(rule.isValid());
    int kept = 0;
    QTextBlock b = rule;
    // Counts the blocks from the rule onwards that keep with the next, and leaves b on the first
    // one that does not. Six are kept, so b must be the seventh, the program's line.
    for (; b.isValid() && keepsWithNext(b); b = b.next())
        ++kept;
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(kept, 6);
    EXPECT_TRUE(b.text().contains(QStringLiteral("BRELKO"))) << b.text().toStdString();
}

TEST(AdjustmentReport, GridCorrectionChoosesLightOrRuledTables)
{
    for (int item : {0, 1}) {
        AdjustmentRun run;
        run.settings.angleGridCorrectionItem = item;
        auto data = report_test::sampleNetwork();
        const QString rtf = run.write(data);
        const QString angles = tableAfter(rtf, QStringLiteral("Table of Angles measurement"));
        const QString azimuths = tableAfter(rtf, QStringLiteral("Table of Azimuthal measurement"));
        // An empty string contains nothing, so without these two checks the tests for a missing
        // Corr column would pass even if the table were not there.
        ASSERT_FALSE(angles.isEmpty());
        ASSERT_FALSE(azimuths.isEmpty());
        if (item == 0) { // "Có": light tables with the correction column
            EXPECT_TRUE(angles.contains(QStringLiteral("\\trgaph100")));
            EXPECT_TRUE(angles.contains(QStringLiteral(" Corr\\cell")));
            // Both cells in one search string: the correction must stand directly after its own
            // angle, not just somewhere in the table.
            EXPECT_TRUE(angles.contains(QStringLiteral(" 123 05 09.12\\cell") + lightTableStyle().paragraph + QStringLiteral("   0.41\\cell")));
            EXPECT_TRUE(azimuths.contains(QStringLiteral("   0.12\\cell")));
            // Each \cellx is a right edge counted from the left margin, so the last one fixes the
            // total width: 9366 + 284 = 9650 here, and 10101 + 284 = 10385 for the ruled angle
            // table below.
            EXPECT_TRUE(azimuths.contains(QStringLiteral("\\cellx9366"))); // -284 + the sum of the widths
        } else { // "Không": ruled tables without it
            EXPECT_TRUE(angles.contains(QStringLiteral("\\trgaph108")));
            EXPECT_FALSE(angles.contains(QStringLiteral("Corr")));
            EXPECT_FALSE(azimuths.contains(QStringLiteral("Corr")));
            EXPECT_TRUE(angles.contains(QStringLiteral("\\cellx10101"))); // -284 + the sum of the widths
        }
    }
}

TEST(AdjustmentReport, CorrectionColumnDashesWithoutGridReduction)
{
    AdjustmentRun run;
    auto data = report_test::sampleNetwork();
    // The flag does not remove the correction columns; it fills them with dashes. Two angles give
    // two dashed cells, and three distances with two correction columns give six.
    data.NoGridReduction = 1;
    run.settings.distanceReductionItem = 2;
    const QString rtf = run.write(data);
    const QString angles = tableAfter(rtf, QStringLiteral("Table of Angles measurement"));
    EXPECT_EQ(angles.count(QStringLiteral("  ---  \\cell")), 2);
    const QString distances = tableAfter(rtf, QStringLiteral("Table of distance measurement"));
    // Both correction columns, every row.
    EXPECT_EQ(distances.count(QStringLiteral("  ----- \\cell")), 6);
}

TEST(AdjustmentReport, LimitsBrokenAreRedOnlyWhileTheCheckIsOn)
{
    for (bool check : {true, false}) {
        AdjustmentRun run;
        auto data = report_test::sampleNetwork();
        // One expectation serves both passes: the red mark must be there when check is true and
        // gone when it is false.
        data.Thongso1Current.Check = check;
        const QString rtf = run.write(data);
        const QString distances = tableAfter(rtf, QStringLiteral("Table of distance measurement"));
        const QString points = tableAfter(rtf, QStringLiteral("Table of adjustment coordinate"));
        // 70.0 is shorter than DsMin 80, 400.0 longer than DsMax 350; 141.4 is in.
        EXPECT_EQ(distances.contains(QStringLiteral("\\cf1     70.000")), check);
        // The first blank after \cf1 ends the control word and the others pad the number to ten
        // characters: three blanks and 400.000 here, four and 70.000 above.
        EXPECT_EQ(distances.contains(QStringLiteral("\\cf1    400.000")), check);
        EXPECT_FALSE(distances.contains(QStringLiteral("\\cf1    141.421")));
        // mp 0.0163 of P3 exceeds Mp 0.015.
        EXPECT_EQ(points.contains(QStringLiteral("\\cf1 0.016")), check);
        // P3 must be the only red entry in the coordinate table, so the errors of the other points
        // have to stay unmarked.
        EXPECT_EQ(points.count(QStringLiteral("\\cf1 ")), check ? 1 : 0);
    }
}

TEST(AdjustmentReport, StabilityTablesOfTheFreeAdjustment)
{
    // The table appears only with method item 1 and stabilityWanted set; locating by direction
    // then adds two columns and a third header row.
    struct Case {
        int method;
        bool wanted, direction;
        int columns; // 0: no table
        int headerRows;
    } cases[] = {
        {0, true, false, 0, 0},
        {1, false, false, 0, 0},
        {1, true, false, 6, 2},
        {1, true, true, 8, 3},
    };
    for (const Case& c : cases) {
        AdjustmentRun run;
        run.settings.methodItem = c.method;
        run.settings.stabilityWanted = c.wanted;
        run.settings.locatedByDirection = c.direction;
        auto data = report_test::sampleNetwork();
        const QString rtf = run.write(data);
        const QString table = tableAfter(rtf, QStringLiteral("Table of Result evaluate of stable control points"));
        if (c.columns == 0) {
            EXPECT_TRUE(table.isEmpty());
            continue;
        }
        ASSERT_FALSE(table.isEmpty());
        EXPECT_EQ(table.count(QStringLiteral("\\trhdr")), c.headerRows);
        // The last \trowd opens the definition of the last row, so counting \cellx from there
        // gives the columns of one data row without the header rows.
        const qsizetype lastDef = table.lastIndexOf(QStringLiteral("\\trowd"));
        const QString dataRow = table.mid(lastDef);
        EXPECT_EQ(dataRow.count(QStringLiteral("\\cellx")), c.columns);
        EXPECT_TRUE(table.contains(QStringLiteral(" A\\cell")));
        EXPECT_TRUE(rtf.contains(QStringLiteral("stable control points Ds: 5 (mm)\r\n\\pard\\plain\\wpparflg64\\plain\\fs16\\b\\par")));
        // Reached only by the cases that have a table; the prepared stability texts must be gone
        // once the report is saved.
        EXPECT_TRUE(data.StabilityDxText.empty());
        EXPECT_TRUE(data.StabilityConclusion.isEmpty());
    }
}

TEST(AdjustmentReport, OneFixedPointAndOneAzimuth)
{
    AdjustmentRun run;
    auto data = report_test::sampleNetwork();
    // The network keeps its five points, now as one fixed and four new, so the counts must change
    // together and write is told 4.
    data.FixedCount = 1;
    data.NewCount = data.FigureNewCount = 4;
    data.OrientationAzimuthOnly = 1;
    data.OrientationAzimuthText = QStringLiteral("(B-A): 45°00'09.12\"");
    const QString rtf = run.write(data, 4);
    // The single azimuth moves into a line among the parameters and its table disappears, although
    // AzimuthCount is untouched. The degree sign is U+00B0, decimal 176.
    EXPECT_TRUE(rtf.contains(QStringLiteral("Original azimuth  (B-A): 45\\u176 ?00'09.12\"")));
    EXPECT_FALSE(rtf.contains(QStringLiteral("Table of Azimuthal")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Table of Angles")));
}

TEST(AdjustmentReport, MissingObservationKindsHaveNoTable)
{
    AdjustmentRun run;
    auto data = report_test::sampleNetwork();
    // Only the counts are cleared and the observation arrays stay as they were, so it is the count
    // that decides whether a table is written.
    data.AngleCount = 0;
    data.DistanceCount = 0;
    const QString rtf = run.write(data);
    EXPECT_FALSE(rtf.contains(QStringLiteral("Table of Angles")));
    EXPECT_FALSE(rtf.contains(QStringLiteral("Table of distance")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Table of Azimuthal")));
    EXPECT_TRUE(report_test::bracesBalance(rtf));
}

TEST(AdjustmentReport, PreparedTextsAreEmptiedAndListsReleased)
{
    AdjustmentRun run;
    auto data = report_test::sampleNetwork();
    // The returned text is not needed; the test looks at what the call leaves in data. A second
    // report from the same data would have no prepared texts or check lists to print.
    run.write(data);
    EXPECT_TRUE(data.PointErrorP.empty());
    EXPECT_TRUE(data.AngleResidualText.empty());
    EXPECT_TRUE(data.DistanceAdjustedText.empty());
    EXPECT_TRUE(data.AzimuthResidualText.empty());
    EXPECT_TRUE(data.ReciprocalMaText.empty());
    EXPECT_TRUE(data.AccuracySummaryText[1].isEmpty());
    EXPECT_TRUE(data.ClosureChecklist.isEmpty());
    EXPECT_EQ(data.TriangleRowCount, 0);
    EXPECT_EQ(data.FixedAngleCheckCount, 0);
    EXPECT_EQ(data.ReciprocalCount, 0);
    // Coordinates and observations stay.
    EXPECT_EQ(data.PointCount, 5);
    EXPECT_EQ(data.AngleCount, 2);
}

TEST(AdjustmentReport, FailedSaveKeepsTheListsAndShowsNothing)
{
    AdjustmentRun run;
    // Points into a folder that does not exist, so the save fails. The writer is called directly
    // below, because run.write expects success.
    run.settings.documentPath = run.dir.filePath("missing/Cau.mb");
    auto data = report_test::sampleNetwork();
    const SaveOutcome out = WritePlaneAdjustmentReport(data, run.settings, 3);
    EXPECT_EQ(out.status, SaveOutcome::NotWritten);
    EXPECT_EQ(run.dialogs.asked().size(), 1u);
    // The lists are released only after a successful save, so a failed one leaves the data ready
    // for another attempt.
    EXPECT_EQ(data.TriangleRowCount, 1);
    EXPECT_EQ(data.ClosureChecklist.size(), 1);
    EXPECT_TRUE(run.tab.shown.isEmpty());
}

TEST(AdjustmentReport, VietnameseTitlesAndDesignTitle)
{
    AdjustmentRun run(0);
    // Task item 1 selects the design wording, which is why the coordinate heading checked below
    // ends in the words for design points.
    run.settings.taskItem = 1;
    auto data = report_test::sampleNetwork();
    // Builds the document without saving it, so neither the file nor the tab is involved.
    const QString rtf = BuildPlaneAdjustmentReport(data, run.settings, 3).text();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\qc\\wpparflg64\\plain\\fs24\\b TH\\u192 ?NH QU\\u7842 ? T\\u205 ?NH TO\\u193 ?N B\\u204 ?NH SAI L\\u431 ?\\u7898 ?I M\\u7862 ?T B\\u7856 ?NG\\par")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\ql\\wpparflg96\\plain\\fs24\\b\\ul B\\u7843 ?ng t\\u7885 ?a \\u273 ?\\u7897 ? v\\u224 ? sai s\\u7889 ? v\\u7883 ? tr\\u237 ? \\u273 ?i\\u7875 ?m thi\\u7871 ?t k\\u7871 ?\\par")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Mx(m)")));
    EXPECT_TRUE(report_test::bracesBalance(rtf));
}

TEST(AdjustmentReport, NamesWithRtfCharactersKeepTheStructure)
{
    // Both calls use the same network and settings and differ only in the two strings, so a
    // difference in structure can come only from how those strings are written. Point 4 gets an
    // extra closing brace, which is unbalanced on its own.
    auto write = [](const QString& project, const QString& pointName) {
        AdjustmentRun run;
        auto data = report_test::sampleNetwork();
        data.ProjectName = project;
        data.PointName[1] = pointName;
        data.PointName[4] = pointName + QStringLiteral("}");
        return run.write(data);
    };
    const QString plain = write(QStringLiteral("Plain project"), QStringLiteral("P1"));
    // Unescaped, this name would close two groups, insert a field and leave a new group open.
    const QString hostile = write(QStringLiteral("}}{\\field{\\*\\fldinst INCLUDEPICTURE \"http://x/y\"}}\\par{"),
                                  QStringLiteral("P{1}\\b"));
    EXPECT_TRUE(report_test::bracesBalance(hostile));
    // Equal skeletons are a stronger test than balanced braces: escaped names may change the text
    // but not the structure around it.
    EXPECT_EQ(report_test::skeleton(hostile), report_test::skeleton(plain));
    EXPECT_FALSE(hostile.contains(QStringLiteral("{\\field{\\*\\fldinst INCLUDEPICTURE")));
    if (!report_test::haveProgram("unrtf"))
        GTEST_SKIP() << "unrtf not installed";
    QTemporaryDir dir;
    QFile f(dir.filePath("h.rtf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(hostile.toLatin1());
    f.close();
    const QString text = report_test::unrtfText(dir.filePath("h.rtf"));
    // The characters must also survive as visible text; dropping them would satisfy the structural
    // checks above.
    EXPECT_TRUE(text.contains(QStringLiteral("INCLUDEPICTURE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("P{1}\\b"))) << text.toStdString();
}

TEST(AdjustmentReport, VietnameseLettersReadBackByLibreOffice)
{
    if (!report_test::haveProgram("soffice"))
        GTEST_SKIP() << "LibreOffice not installed";
    AdjustmentRun run(0);
    auto data = report_test::sampleNetwork();
    data.PointName[1] = QStringLiteral("Mốc Đ1");
    run.write(data);
    QTemporaryDir out;
    const QStringList texts = report_test::libreOfficeTexts({run.path()}, out.path());
    // No output counts as a skip and not as a failure, since the conversion depends on how quickly
    // another program runs.
    if (texts.isEmpty())
        GTEST_SKIP() << "LibreOffice did not convert the report in time";
    const QString& text = texts[0];
    for (const char* expected :
         {"THÀNH QUẢ TÍNH TOÁN BÌNH SAI LƯỚI MẶT BẰNG", "Tên công trình: Cầu Rồng", "Bảng thành quả tọa độ bình sai", "mα",
          "Sai số vị trí điểm", "Mốc Đ1", "1000.123", "Bảng trị đo, số hiệu chỉnh và trị bình sai góc",
          "Kiểm tra sai số khép tuyến:", "Ngày 05 Tháng 09 Năm 2024", "Người kiểm tra",
          "Kết quả được tính toán bằng phần mềm BRELKO 2019"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// A heading never ends a page: each one, and the spacers after it, keep with
// the next paragraph up to the text or table it heads; the signature block
// stays on one page; the lists under the headings break where they must.
TEST(AdjustmentReport, HeadingsAndSignatureGoToThePageOfWhatFollows)
{
    namespace text = plane_engine::reports::text;
    const ReportText headings[] = {text::AdjustmentTitle, text::ParametersHeading, text::KnownPointsHeading,
                                   text::AdjustedCoordinatesHeading, text::ReciprocalHeading, text::AccuracyHeading,
                                   text::AngleTableHeading, text::DistanceTableHeading, text::AzimuthTableHeading,
                                   text::ClosureTitle, text::TraverseClosureHeading, text::TriangleClosureHeading};
    for (const int languageItem : {0, 1}) {
        PlaneReportSettings settings;
        settings.languageItem = languageItem;
        const ReportLanguage lang = settings.language();
        auto data = report_test::sampleNetwork();
        // Each report gets its own network, so whatever building one does to its data cannot
        // affect the other.
        auto closureData = report_test::sampleNetwork();
        ReportDocument document = BuildPlaneAdjustmentReport(data, settings, 3);
        const ReportDocument closure = BuildPlaneClosureReport(closureData, settings);
        for (const QString& rtf : {document.text(), closure.text()}) {
            const auto list = report_test::paragraphs(rtf);
            int found = 0;
            for (const ReportText& heading : headings) {
                const int at = report_test::paragraphStarting(list, heading.in(lang));
                // Neither report has to contain all the headings, so a missing one is passed over;
                // the minimum of four found keeps the loop from succeeding without having checked
                // anything.
                if (at < 0)
                    continue;
                ++found;
                // An empty string means that the chain holds; comparing with QString() makes the
                // test print whatever else comes back.
                EXPECT_EQ(report_test::keptWithWhatFollows(list, at), QString());
            }
            EXPECT_GE(found, 4);
            // The rule, the date and the names keep with the next; the
            // program's line closes the block and keeps with nothing.
            const int rule = report_test::paragraphStarting(list, QString(56, u'_'));
            ASSERT_GE(rule, 0);
            // The block is seven paragraphs long, rule to rule + 6, and all are indexed below, so
            // a shorter list has to end the test first.
            ASSERT_LT(rule + 6, int(list.size()));
            for (int k = rule; k < rule + 6; ++k)
                EXPECT_TRUE(list[size_t(k)].keepNext && list[size_t(k)].keep) << k - rule;
            EXPECT_TRUE(list[size_t(rule) + 6].text.contains(u"BRELKO"_s));
            EXPECT_FALSE(list[size_t(rule) + 6].keepNext);
            EXPECT_FALSE(list[size_t(rule) + 6].keep);
            // The accuracy heading keeps with its first line only: the summary
            // under it may break, so no half page is left blank before it.
            const int accuracy = report_test::paragraphStarting(list, text::AccuracyHeading.in(lang));
            // The heading may be absent from a report. Where it is present, the two paragraphs
            // after it are read as well, hence the bound on accuracy + 2.
            if (accuracy >= 0) {
                ASSERT_LT(accuracy + 2, int(list.size()));
                EXPECT_TRUE(list[size_t(accuracy)].keepNext);
                EXPECT_FALSE(list[size_t(accuracy) + 1].keepNext);
                EXPECT_FALSE(list[size_t(accuracy) + 2].keepNext);
            }
            // A closure line under its heading is not held to the next one.
            const int route = report_test::paragraphStarting(list, u"Route 1"_s);
            // Route 1 is looked up by the start of its paragraph and checked only where the report
            // lists it.
            if (route >= 0) {
                EXPECT_FALSE(list[size_t(route)].keepNext);
            }
        }
    }
}
