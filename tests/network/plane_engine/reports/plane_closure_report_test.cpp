/*
 * Checks a plane network's closure report both as an in-memory document and as the RTF file saved
 * from it. Each test starts from its own sample network, alters the counts, lists or settings it
 * is about, and then looks for exact RTF fragments, line positions or the plain text that unrtf
 * extracts. Tests of the saved file go through ClosureRun, which holds the folder, the scripted
 * dialogs and the recording tab; the parameter and known-point tests call a single section writer
 * on an empty ReportDocument. Building a report can change the data passed in, so a count set
 * beforehand may differ afterwards.
 */
#include "network/plane_engine/reports/plane_report_sections.h"
#include "platform/core/dialogs.h"
#include "report_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plane_engine::reports;

namespace {

// Neither dialogs nor tab is handed to the report writer, yet the tests read what they recorded,
// so the object has to stay in scope across the write. Its destruction also deletes the folder
// with the report in it.
struct ClosureRun {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    report_test::RecordingReportTab tab;
    PlaneReportSettings settings;
    // The report name comes from documentPath: Cau.mb gives Cau_kl.rtf in the same folder.
    // Language item 0 yields the Vietnamese text, 1 the English.
    ClosureRun(int language = 0)
    {
        settings.documentPath = dir.filePath("Cau.mb");
        settings.languageItem = language;
    }
    // Expects a save under the normal name, so a test that forces the alternative name has to call
    // WritePlaneClosureReport itself. The status check is not fatal: the file is read even after a
    // failed save.
    QString write(plane_engine::SharedAdjustmentData& data)
    {
        const SaveOutcome out = WritePlaneClosureReport(data, settings);
        EXPECT_EQ(out.status, SaveOutcome::Written);
        return report_test::readAll(dir.filePath("Cau_kl.rtf"));
    }
};

// Text ending in CRLF leaves an empty last element, so the last real line is at size() - 2.
QStringList linesOf(const QString& text) { return text.split(QStringLiteral("\r\n")); }

} // namespace

TEST(ClosureReport, VietnameseReportOfTheSampleNetwork)
{
    ClosureRun run;
    auto data = report_test::sampleNetwork();
    // A wrong count on purpose: the build has to replace it with NewCount, which is 3 here, before
    // the known points can be located.
    data.FigureNewCount = 0;
    const ReportDocument document = BuildPlaneClosureReport(data, run.settings);
    const QString rtf = document.text();
    const QStringList lines = linesOf(rtf);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab720")));
    EXPECT_EQ(lines[2], QStringLiteral("}{\\stylesheet"));
    EXPECT_EQ(lines[6], QStringLiteral("\\keepn\\qc\\wpparflg64\\plain\\fs24\\b K\\u7870 ?T QU\\u7842 ? KI\\u7874 ?M TRA KH\\u201 ?P L\\u431 ?\\u7898 ?I M\\u7862 ?T B\\u7856 ?NG\\par"));
    EXPECT_EQ(lines[7], QStringLiteral("\\wpparflg64\\plain\\fs24\\b\\ul T\\u234 ?n c\\u244 ?ng tr\\u236 ?nh: C\\u7847 ?u R\\u7891 ?ng\\par"));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\li2551\\fi425\\plain\\fs22") + QString(19, u' ') + QStringLiteral("\\fs24")
                             + QString(9, u' ') + QStringLiteral("Ng\\u224 ?y 05 Th\\u225 ?ng 09 N\\u259 ?m 2024\\par")));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("}}"));
    EXPECT_TRUE(report_test::bracesBalance(rtf));
    // The known points are the last two of the point table (FigureNewCount = NewCount).
    EXPECT_EQ(data.FigureNewCount, 3);
    // Row numbers restart at 1 for the known points: A comes after the three new points in the
    // point table but is row 1 here.
    EXPECT_TRUE(rtf.contains(QStringLiteral(" 1\\cell") + listTableStyle().paragraph + QStringLiteral(" A")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("900.000")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("1950.000")));
    // Parameters: counts and errors.
    EXPECT_TRUE(rtf.contains(QStringLiteral("g\\u7889 ?c\\tab\\tab\\tab : 2\\par")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("c\\u7841 ?nh\\tab\\tab : 3+2ppm(mm)\\par")));
    // The closure lists the checks collected; no round-point list.
    EXPECT_TRUE(rtf.contains(QStringLiteral("Route 1: fs = 0.012 (m)")));
    // The tabs between the names are raw tab characters, unlike the \tab control words of the
    // parameter lines.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\pard\\plain\\plain\\fs24 1. Tam gi\\u225 ?c:\tA        \tP1        \tP2        \tWg =    4.00\"\\par")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("A-B-P1: Wv = 10.0")));
    EXPECT_FALSE(rtf.contains(QStringLiteral("kh\\u233 ?p v\\u242 ?ng")));
    // The adjustment report prints the lists again: they stay.
    EXPECT_EQ(data.TriangleRowCount, 1);
    EXPECT_EQ(data.ClosureChecklist.size(), 1);
    // The file: the same lines as plain ASCII, the stored letter escapes as
    // Unicode escapes. A run writes the report without showing it.
    const QString file = run.write(data);
    // The file comes from a second build on the same data, so this equality also depends on the
    // first build having kept the check lists.
    EXPECT_EQ(file.toLatin1(), document.toBytes());
    EXPECT_TRUE(file.contains(QStringLiteral("Ng\\u224 ?y 05 Th\\u225 ?ng 09 N\\u259 ?m 2024\\par")));
    EXPECT_FALSE(file.contains(QStringLiteral("\\'")));
    EXPECT_TRUE(report_test::bracesBalance(file));
    EXPECT_TRUE(run.tab.shown.isEmpty());
}

TEST(ClosureReport, CheckCommandShowsIt)
{
    ClosureRun run;
    // With this flag set, the writer also opens the saved report in the tab and records its path
    // in CurrentReportPath.
    run.settings.checkOnlyRun = true;
    auto data = report_test::sampleNetwork();
    run.write(data);
    ASSERT_EQ(run.tab.shown.size(), 1);
    EXPECT_EQ(run.tab.shown[0], run.dir.filePath("Cau_kl.rtf"));
    // CurrentReportPath lives outside the run and outlasts it, but the temporary folder's unique
    // name keeps a value left by another test from matching.
    EXPECT_EQ(CurrentReportPath, run.dir.filePath("Cau_kl.rtf"));
}

TEST(ClosureReport, EnglishTextReadBackByUnrtf)
{
    if (!report_test::haveProgram("unrtf"))
        GTEST_SKIP() << "unrtf not installed";
    ClosureRun run(1);
    // Item 1 is one of the reductions that print the datum height line expected below.
    run.settings.distanceReductionItem = 1;
    auto data = report_test::sampleNetwork();
    // The outer spaces have to be trimmed, since the expected text has a single space between the
    // colon and the name.
    data.ProjectName = QStringLiteral("  Bridge survey 2024 ");
    data.RoundPointCheckCount = 1;
    // The lines are counted from 1, so element 0 is a blank filler and a count of 1 reads element
    // 1.
    data.RoundPointCheckLines = QStringList{QString(), "\\pard\\plain\\fs24 Round P2: 3.6\\par"};
    run.write(data);
    const QString text = report_test::unrtfText(run.dir.filePath("Cau_kl.rtf"));
    for (const char* expected :
         {"RESULT ON HORIZONTAL MISCLOSURE", "Project: Bridge survey 2024", "Parameter of Control network",
          "Number of control points", "RMSE of distance", "3+2ppm(mm)", "Height of datum", "Control points list",
          "Point name", "North(m)", "East(m)", "900.000", "1900.000", "Closing tranvese checklist:",
          "Closing triangulation checklist:", "Conts angle checklist:", "Round point closing checklist:",
          "Round P2: 3.6", "Date:", "05/09/2024", "Results were calculated by software BRELKO 2019"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST(ClosureReport, ParameterLinesFollowTheReductions)
{
    // Reductions 0 and 1 print the datum height and 2 leaves it out; projection 3 leaves out the
    // coordinate system line.
    struct Case {
        int distanceReduction, projection;
        bool heightLine;
        const char* coordinateLine; // null: none
    } cases[] = {
        {2, 3, false, nullptr},
        {0, 0, true, "Coordinate system HN-72 (GAUSS) K = 1.000\\par"},
        {1, 1, true, "Coordinate system VN-2000 (UTM zone 3 deg) K = 0.9999\\par"},
        {2, 2, false, "Coordinate system VN-2000 (UTM zone 6 deg) K = 0.9996\\par"},
    };
    for (const Case& c : cases) {
        auto data = report_test::sampleNetwork();
        // Projection 0 gets 0.9999 here but expects K = 1.000, which shows that the GAUSS line
        // does not print this field. The two UTM lines do: 0.9999 for item 1, 0.9996 for item 2.
        data.GridScaleFactor = c.projection == 2 ? 0.9996 : 0.9999;
        PlaneReportSettings s;
        s.languageItem = 1;
        s.distanceReductionItem = c.distanceReduction;
        s.projectionItem = c.projection;
        ReportDocument doc;
        WriteNetworkParameters(doc, data, s);
        const QString text = doc.text();
        EXPECT_EQ(text.contains(QStringLiteral("Height of datum\\tab\\tab\\tab : 25(m)\\par")), c.heightLine);
        // the angle error in seconds of arc, as the other lines give their units
        EXPECT_TRUE(text.contains(QStringLiteral("RMSE of angle\\tab\\tab\\tab : %1(\")\\par").arg(data.AngleError, 0, 'f', 2)))
            << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Coordinate system")), c.coordinateLine != nullptr);
        if (c.coordinateLine) {
            EXPECT_TRUE(text.contains(QStringLiteral("\\plain\\fs24 ") + QString::fromLatin1(c.coordinateLine)));
        }
    }
}

TEST(ClosureReport, KnownPointTableCases)
{
    PlaneReportSettings s;
    s.languageItem = 1;
    // One fixed point and one azimuth: the one-row table closed by the
    // full-width orientation row.
    {
        auto data = report_test::sampleNetwork();
        data.FixedCount = 1;
        // Four new points plus one fixed keep the sample's total of five, so B alone remains as
        // the known point. The section writer is called directly, so FigureNewCount has to be set
        // by hand.
        data.NewCount = data.FigureNewCount = 4;
        data.AzimuthCount = 1;
        data.OrientationAzimuthText = QStringLiteral("(B-P1):  45°00'09.12\"");
        ReportDocument doc;
        WriteKnownPointTable(doc, data, s);
        // The whole table is one document line, the third; stopping here protects the index below.
        ASSERT_EQ(doc.count(), 3);
        const QString table = doc.lines()[2];
        EXPECT_TRUE(table.startsWith(QStringLiteral("\\pard\\tblstart1{\\trowd\\trleft0\\trhdr\\trgaph10")));
        EXPECT_EQ(table.count(QStringLiteral("\\row}")), 4); // two header rows, one point, the azimuth
        EXPECT_TRUE(table.contains(QStringLiteral("\\clwWidth8533\\clvertalt\\cellx8533\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\ql\\wpparflg96\\clshdnil\\plain\\fs24 Original azimuth  (B-P1):  45\\u176 ?00'09.12\"\\cell\\row}\\tblend1\\pard\\plain\\wpparflg64\\plain\\fs24\\par")));
        EXPECT_TRUE(report_test::bracesBalance(table));
    }
    // No fixed point, or one without an azimuth: the title alone.
    for (int fixed : {0, 1}) {
        auto data = report_test::sampleNetwork();
        data.FixedCount = fixed;
        data.AzimuthCount = 0;
        ReportDocument doc;
        WriteKnownPointTable(doc, data, s);
        // A table would have been the third line, so two lines mean none was added.
        EXPECT_EQ(doc.count(), 2);
        EXPECT_EQ(doc.lines()[0], QStringLiteral("\\keepn\\wpparflg64\\plain\\fs24\\b\\ul Control points list\\par"));
    }
}

TEST(ClosureReport, NoListsGoesStraightToTheSignatures)
{
    ClosureRun run(1);
    auto data = report_test::sampleNetwork();
    data.ClosureChecklist.clear();
    data.TriangleRowCount = 0;
    data.FixedAngleCheckCount = 0;
    const QString rtf = run.write(data);
    const qsizetype table = rtf.indexOf(QStringLiteral("\\tblend1"));
    const qsizetype rule = rtf.indexOf(QStringLiteral("\\plain\\fs22 ____"));
    ASSERT_GT(table, 0);
    // One line break means the signature rule directly follows the line that ends the table; any
    // list heading or entry between them would add more.
    EXPECT_EQ(rtf.mid(table, rule - table).count(QStringLiteral("\r\n")), 1);
    EXPECT_FALSE(rtf.contains(QStringLiteral("checklist")));
}

TEST(ClosureReport, HeldReportIsWrittenAndShownUnderTheOneRtfName)
{
    ClosureRun run;
    run.settings.checkOnlyRun = true;
    // A directory occupying the report's name makes the normal save fail on any platform.
    ASSERT_TRUE(QDir().mkpath(run.dir.filePath("Cau_kl.rtf"))); // cannot be replaced
    // The answer has to be queued before the write, because the question is asked during it. Yes
    // leads to the alternative name Cau_kl1.rtf.
    run.dialogs.queue(platform::DialogAnswer::Yes);
    auto data = report_test::sampleNetwork();
    const SaveOutcome out = WritePlaneClosureReport(data, run.settings);
    EXPECT_EQ(out.status, SaveOutcome::WrittenAlternative);
    ASSERT_EQ(run.dialogs.asked().size(), 1u);
    EXPECT_TRUE(run.dialogs.asked()[0].text.startsWith(QStringLiteral("Tệp kết quả tính khép: [")));
    EXPECT_EQ(run.tab.shown, QStringList{run.dir.filePath("Cau_kl1.rtf")});
    EXPECT_TRUE(report_test::bracesBalance(report_test::readAll(run.dir.filePath("Cau_kl1.rtf"))));
}
