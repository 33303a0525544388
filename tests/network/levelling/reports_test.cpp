// The levelling reports: their numbers in the units the page chose, their
// names beside the document, when they are shown, and what LibreOffice and
// unrtf read back from them.
#include "network/levelling/reports/levelling_reports.h"
#include "network/levelling/run/levelling_run.h"
#include "support/oracles.h"
#include "tests/network/levelling/scripted_levelling_host.h"
#include "tests/network/plane_engine/reports/report_test_support.h"

#include <gtest/gtest.h>

using namespace levelling;
using namespace levelling::reports;
using levelling::testing::LevellingGrids;
using levelling::testing::ScriptedLevellingHost;
using levelling::testing::TempFolder;

namespace {

// LibreOffice's plain-text rendering of the reports, in one start of the office.
QStringList officeTexts(const QStringList& paths, const QString& outDir)
{
    // Stays empty if the conversion does not finish in time. The caller must therefore check the
    // number of texts before it uses an index.
    QStringList texts;
    if (!testing_support::convertWithOffice(paths, QStringLiteral("txt:Text (encoded):UTF8"), outDir, {},
                                            std::chrono::seconds(180))
             .finished)
        return texts;
    // The office names each output after the report's base name, so the paths need different base
    // names. The texts come back in the order of the paths.
    for (const QString& path : paths)
        texts << levelling::testing::readText(outDir + u'/' + QFileInfo(path).completeBaseName()
                                              + QStringLiteral(".txt"));
    return texts;
}

struct ReportFixture : ::testing::Test {
    ScriptedLevellingHost scripted;
    SharedAdjustmentData data;
    LevellingState state;
    LevellingRun run{data, state, scripted.host};

    // A constrained adjustment's data: P1 new, A and B fixed (heights in
    // centimetres), one segment A -> B.
    void constrainedData()
    {
        // The arrays count from 1 and slot 0 is a filler. New points come before fixed ones, so P1
        // is 1, A is 2 and B is 3, and the segment from 2 to 3 refers to these indices. The
        // heights of A and B differ by 1234.50 cm, or 12.345 m, against a measured 12.3400 m.
        data.NewCount = data.FigureNewCount = 1;
        data.FixedCount = 2;
        data.PointCount = 3;
        data.PointName = {QString(), "P1", "A", "B"};
        data.PointH = {0.0, 130000.0, 125000.00, 126234.50};
        data.ObservationCount = 1;
        data.DistanceFrom = {0, 2};
        data.DistanceTo = {0, 3};
        data.DistanceFromName = {QString(), "A"};
        data.DistanceToName = {QString(), "B"};
        data.HeightDifference = {0.0, 12.3400};
        data.HeightDifferenceError = {0.0, 0.0021};
        data.DistanceValue = {0.0, 1500.0};
        data.SegmentStationCount = {0, 12};
    }
    QString lines(const ReportDocument& d) const { return d.lines().join(u'\n'); }
    // A line as the document holds it: its letters escaped.
    static QString escaped(const QString& line)
    {
        // Sends the line through a throwaway document, so that the expected text is escaped by the
        // same code as the report's.
        ReportDocument d;
        d.Add(line);
        return d.lines()[0];
    }
};

TEST_F(ReportFixture, TheObservationTableInTheChosenUnits)
{
    constrainedData();
    scripted.config.differenceDecimals = 4;
    scripted.config.errorsInMm = true;
    scripted.config.errorDecimals = 2;
    ReportDocument doc;
    WriteLevellingObservationTable(doc, run);
    const QString table = lines(doc);
    EXPECT_TRUE(table.contains(QStringLiteral(" 12.3400\\cell"))); // measured
    // The residual is adjusted less measured: 12.3450 - 12.3400 = 0.0050 m, printed as 5.00 mm.
    EXPECT_TRUE(table.contains(QStringLiteral("   5.00\\cell"))); // residual (mm)
    // The adjusted value is worked out from the heights, as the data hold no adjusted difference:
    // (126234.50 - 125000.00) / 100 = 12.3450.
    EXPECT_TRUE(table.contains(QStringLiteral(" 12.3450\\cell"))); // adjusted
    EXPECT_TRUE(table.contains(QStringLiteral("   2.10\\cell"))); // its error (mm)
    EXPECT_TRUE(table.contains(QStringLiteral(" 1.500\\cell\\row}"))); // km
    // Writing the table uses up the errors: the array is empty afterwards. This is why it is
    // filled again below, before the second table is written from the same data.
    EXPECT_TRUE(data.HeightDifferenceError.empty());
    // By set-ups: the count, and the header "No. " over "sta.".
    scripted.config.weighting = Weighting::BySetups;
    scripted.config.language = ReportLanguage::English;
    data.HeightDifferenceError = {0.0, 0.0021};
    ReportDocument bySetups;
    WriteLevellingObservationTable(bySetups, run);
    // The last column now shows the segment's station count, 12, where the first table had its
    // length of 1.500 km.
    EXPECT_TRUE(lines(bySetups).contains(QStringLiteral("   12\\cell\\row}")));
    EXPECT_TRUE(lines(bySetups).contains(QStringLiteral(" No. \\cell")));
    EXPECT_TRUE(lines(bySetups).contains(QStringLiteral(" sta.\\cell")));
}

TEST_F(ReportFixture, TheNetworkParameters)
{
    constrainedData();
    struct Case {
        Weighting weighting;
        double criterion, total;
        QStringList present, absent;
    };
    // The total is held in metres and printed in kilometres, 12345.6 as 12.346. A whole criterion
    // is printed without decimals, 12.5 with its one. By set-ups the line with the total length
    // must be missing, although the data still hold a total.
    const Case cases[] = {
        {Weighting::ByLength, 30, 12345.6, {"30 x SQRT(L) mm\\par", "12.346 (Km)\\par", "Phụ thuộc\\par"}, {}},
        {Weighting::BySetups, 12.5, 12345.6, {"12.5 x SQRT(N) mm\\par"}, {"(Km)", "Chiều dài toàn bộ lưới"}},
    };
    for (const Case& c : cases) {
        scripted.config.weighting = c.weighting;
        state.Criterion = c.criterion;
        data.LevellingTotalLength = c.total;
        ReportDocument doc;
        WriteLevellingParameters(doc, run);
        for (const QString& p : c.present)
            EXPECT_TRUE(lines(doc).contains(escaped(p))) << p.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(lines(doc).contains(escaped(a))) << a.toStdString();
    }
    // A design has no method line.
    scripted.config.task = LevellingTask::Design;
    ReportDocument design;
    WriteLevellingParameters(design, run);
    // The text is given in its escaped form here, as that is how the document holds letters beyond
    // ASCII.
    EXPECT_FALSE(lines(design).contains(QStringLiteral("Ph\\u432 ?\\u417 ?ng ph\\u225 ?p")));
}

TEST_F(ReportFixture, TheKnownPointsAsTheRunLeftThem)
{
    constrainedData();
    // Index 2 is A, the first fixed point. Its 1234.5678 cm must come out as 12345.678 mm: ten
    // times the stored number, cut to three decimals.
    data.PointH[2] = 1234.5678; // cm
    scripted.config.heightsInMm = true;
    scripted.config.heightDecimals = 3;
    ReportDocument doc;
    WriteLevellingKnownPointTable(doc, run, QStringLiteral("BS"));
    EXPECT_TRUE(lines(doc).contains(QStringLiteral("   12345.678\\cell")));
    EXPECT_TRUE(lines(doc).contains(QStringLiteral("H(mm)")));
    // Without fixed points: the blank line, the title and the spacer only.
    data.FixedCount = 0;
    ReportDocument none;
    WriteLevellingKnownPointTable(none, run, QStringLiteral("KH"));
    EXPECT_EQ(none.count(), 3);
}

TEST_F(ReportFixture, TheDesignTableOfAConstrainedDesign)
{
    constrainedData();
    scripted.config.task = LevellingTask::Design;
    // The design table takes this stored difference, in centimetres, and prints 1.234 m. Had it
    // used the heights of the two points, it would show 12.345.
    data.HeightDifference = {0.0, 123.4}; // cm
    scripted.config.differenceDecimals = 3;
    ReportDocument doc;
    WriteLevellingDesignObservationTable(doc, run);
    EXPECT_TRUE(lines(doc).contains(QStringLiteral(" 1.234\\cell")));
    EXPECT_TRUE(lines(doc).contains(QStringLiteral("\\wpparid0\\wpparflg64")));
}

TEST_F(ReportFixture, TheDateOfTheSignature)
{
    ReportDocument vi, en;
    WriteLevellingSignatureBlock(vi, ReportLanguage::Vietnamese, QStringLiteral("05/09/2024"));
    WriteLevellingDesignSignatureBlock(en, ReportLanguage::English, QStringLiteral("05/09/2024"));
    // The Vietnamese block takes the date apart into day, month and year, each with its own word;
    // the English one prints the date as it was passed.
    EXPECT_TRUE(lines(vi).contains(QStringLiteral("Ng\\u224 ?y 05 Th\\u225 ?ng 09 N\\u259 ?m 2024\\par")));
    EXPECT_TRUE(lines(vi).contains(
        QStringLiteral("\\plain\\f0\\fs24 Ng\\u432 ?\\u7901 ?i \\u273 ?o \\u273 ?\\u7841 ?c   : \\par")));
    EXPECT_TRUE(lines(en).contains(QStringLiteral("Date:         05/09/2024\\par")));
    // The signature block of a design has no line for the person who measured, while the one of an
    // adjustment does.
    EXPECT_FALSE(lines(en).contains(QStringLiteral("Measured by")));
}

// A whole run beside a document in a folder of its own.
struct ReportRun {
    // Declared first and so destroyed last: the folder with the document and its reports is there
    // for as long as the other members.
    TempFolder folder;
    ScriptedLevellingHost scripted;
    SharedAdjustmentData data;
    LevellingState state;
    LevellingRun run{data, state, scripted.host};
    LevellingGrids grids;
    // Filled in by the steps plugged into the host, so it must live as long as the run and is what
    // the tests look at afterwards.
    levelling::run::LevellingReportOutcomes outcomes;

    explicit ReportRun(const QString& document = QStringLiteral("Cau.dc"))
    {
        // The document's path must be set before the run, because the reports get their folder and
        // their names from it.
        scripted.config.fileName = folder.path(document);
        levelling::run::PlugLevellingRunSteps(scripted.host, outcomes);
        // P1 is the only new point, and the routes close with small errors: A P1 B gives 0.500 +
        // 1.504 - 2.000 = 0.004 m, and the loop B C P1 B gives -1.003 - 0.498 + 1.504 = 0.003 m.
        // The reports thus have real misclosures to show.
        grids.setFixed({{"A", "100"}, {"B", "102.0"}, {"C", "101.0"}});
        grids.setDifferences({{"A", "P1", "0.500", "1"},
                              {"P1", "B", "1.504", "1.2"},
                              {"B", "C", "-1.003", "0.8"},
                              {"C", "P1", "-0.498", "1"},
                              {"A", "C", "1.001", "1.5"}});
        grids.setRoutes({{"A", "P1", "B"}, {"B", "C", "P1", "B"}});
    }
    QString go()
    {
        // Runs the whole network once, from reading the grids to writing the reports. An empty
        // result means that no failure was raised.
        return levelling::testing::FailureText([&] {
            levelling::run::RunLevellingNetwork(run, {grids.fixedHeights, grids.differences, grids.routes});
        });
    }
};

TEST(LevellingReports, NamesBesideTheDocumentAndWhenTheyAreShown)
{
    for (bool planeBeside : {false, true}) {
        ReportRun r;
        if (planeBeside) {
            // The mere presence of a file with this name changes the names of the reports, so it
            // can be empty. It is closed at the end of this block, before the run starts.
            QFile f(r.folder.path(QStringLiteral("Cau.mb")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(r.go(), QString());
        const QString adjustment =
            r.folder.path(planeBeside ? QStringLiteral("Cau_DC.rtf") : QStringLiteral("Cau.rtf"));
        const QString closure =
            r.folder.path(planeBeside ? QStringLiteral("Cau_kldc.rtf") : QStringLiteral("Cau_kl.rtf"));
        EXPECT_EQ(r.outcomes.adjustment.path, adjustment);
        EXPECT_EQ(r.outcomes.closure.path, closure);
        EXPECT_TRUE(QFileInfo::exists(closure));
        // The check as a step of the run is written, not shown.
        EXPECT_EQ(r.scripted.shownReports, QStringList{adjustment});
        // The lines collected for the closure check must not be left in the shared data after the
        // run.
        EXPECT_TRUE(r.data.LevellingClosureLines.isEmpty());
    }
    ReportRun check;
    // With only the check asked for, the closure report is the result itself. It is then the one
    // report shown, whereas the full run above shows only the adjustment.
    check.scripted.config.checkOnlyRun = true;
    ASSERT_EQ(check.go(), QString());
    EXPECT_EQ(check.scripted.shownReports, QStringList{check.folder.path(QStringLiteral("Cau_kl.rtf"))});
    // A document never saved: nothing written, the user told.
    ReportRun unnamed;
    // A bare file name without a folder stands for the unsaved document. The run itself must still
    // end without a failure; only the writing is given up.
    unnamed.scripted.config.fileName = QStringLiteral("Binhsai.dc");
    ASSERT_EQ(unnamed.go(), QString());
    EXPECT_FALSE(unnamed.outcomes.adjustment.written());
    EXPECT_TRUE(
        unnamed.scripted.questionTexts().join(u'\n').contains(QStringLiteral("Không thể ghi được kết quả vào tệp: [")));
}

// The titles and headings go to the page of what they head, the signature
// block stays on one page, and the closures under their heading break where
// they must: the heading's keep stops at the first closure's line.
TEST(LevellingReports, HeadingsKeepWithWhatFollows)
{
    ReportRun r;
    ASSERT_EQ(r.go(), QString());
    int headings = 0;
    for (const QString& path : {r.outcomes.adjustment.path, r.outcomes.closure.path}) {
        const auto list = report_test::paragraphs(report_test::readAll(path));
        for (int k = 0; k < int(list.size()); ++k) {
            // Headings are recognised by how their text starts. Paragraphs inside tables are
            // passed over, since a cell may start with the same words.
            const QString t = list[size_t(k)].text.trimmed();
            if (list[size_t(k)].inTable)
                continue;
            for (const char* start : {"THÀNH QUẢ", "KẾT QUẢ", "Bảng", "Chỉ tiêu", "Số liệu", "Kết quả kiểm tra",
                                      "Kết quả đánh giá"}) {
                if (t.startsWith(QString::fromUtf8(start))) {
                    ++headings;
                    EXPECT_EQ(report_test::keptWithWhatFollows(list, k), QString()) << path.toStdString();
                    // Leaves the list of starts at the first match, so that one paragraph counts
                    // as one heading.
                    break;
                }
            }
        }
        // Stays -1 until the first line of exactly 56 underscores is found, which also ends the
        // search.
        int rule = -1; // the signature's rule, not a closure's underline
        for (int k = 0; k < int(list.size()) && rule < 0; ++k)
            if (list[size_t(k)].text.trimmed() == QString(56, u'_'))
                rule = k;
        // Must stop the test when there is no rule, because the loop below would otherwise start
        // at index -1.
        ASSERT_GE(rule, 0) << path.toStdString();
        // Each paragraph from the rule on must hold together and stay with the next one. The
        // paragraph before the closing name line is checked too; the last one of the list has
        // nothing after it to stay with.
        for (int k = rule; k + 1 < int(list.size()) && !list[size_t(k) + 1].text.contains(u"BRELKO"); ++k)
            EXPECT_TRUE(list[size_t(k)].keepNext && list[size_t(k)].keep) << list[size_t(k)].text.toStdString();
        const int closure = report_test::paragraphStarting(list, QStringLiteral("1. Tuyến"));
        // The check is skipped for a report in which no paragraph starts with the first closure.
        if (closure >= 0) {
            EXPECT_FALSE(list[size_t(closure)].keepNext) << path.toStdString();
        }
    }
    // Guards against an empty success: if no heading were recognised, the loops above would pass
    // without having checked anything.
    EXPECT_GE(headings, 4);
}

TEST(LevellingReports, ReadBackByLibreOfficeAndUnrtf)
{
    if (!report_test::haveProgram(QStringLiteral("soffice")) || !report_test::haveProgram(QStringLiteral("unrtf")))
        GTEST_SKIP() << "LibreOffice or unrtf missing";
    ReportRun constrained(QStringLiteral("Rong.dc"));
    // Braces and the backslash are control characters in RTF. Written without escapes they would
    // upset the groups or vanish, so the name must come back from the office letter by letter.
    constrained.scripted.config.projectName = QStringLiteral("LƯỚI {CẦU} RỒNG\\2024");
    ASSERT_EQ(constrained.go(), QString());
    ReportRun free(QStringLiteral("Lun.dc"));
    free.scripted.config.adjustmentMethod = LevellingMethod::Free;
    // The free run is given its own limit and the English language, so that one report covers both
    // the table of stable points and the English texts.
    free.scripted.config.stabilityLimitText = QStringLiteral("10");
    free.scripted.config.language = ReportLanguage::English;
    ASSERT_EQ(free.go(), QString());
    ReportRun design(QStringLiteral("Thietke.dc"));
    design.scripted.config.task = LevellingTask::Design;
    design.scripted.config.designBasis = DesignBasis::Differences;
    ASSERT_EQ(design.go(), QString());

    // The order counts: `report` in the expectations below is an index into this list, with 0 for
    // the constrained adjustment, 1 for its closure check, 2 for the free network and 3 for the
    // design.
    const QStringList paths = {constrained.outcomes.adjustment.path, constrained.outcomes.closure.path,
                               free.outcomes.adjustment.path, design.outcomes.design.path};
    for (const QString& p : paths)
        EXPECT_TRUE(report_test::bracesBalance(report_test::readAll(p))) << p.toStdString();
    // A folder apart from those of the reports, which must last until the converted texts have
    // been read.
    TempFolder out;
    const QStringList texts = officeTexts(paths, out.dir.path());
    // Ends the test if the conversion failed, since the texts are indexed up to 3 below.
    ASSERT_EQ(texts.size(), 4);
    struct Expect {
        int report;
        QString text;
    };
    const Expect expected[] = {
        {0, "THÀNH QUẢ TÍNH TOÁN BÌNH SAI LƯỚI ĐỘ CAO"},
        {0, "Tên công trình: LƯỚI {CẦU} RỒNG\\2024"},
        {0, "Bảng thành quả độ cao sau bình sai"},
        {0, "Tuyến: A → P1 → B"},
        {0, "Phương pháp bình sai"},
        {0, "Người kiểm tra"},
        {1, "Kết quả kiểm tra sai số khép"},
        {1, "2. Tuyến: B → C → P1 → B"},
        {2, "ADJUSTMENT RESULT OF VERTICAL NETWORK"},
        {2, "Table of stable analysis control points after adjustment"},
        {2, "Number of stable control points"},
        {2, "Independence network"},
        {3, "KẾT QUẢ ƯỚC TÍNH ĐỘ CHÍNH XÁC LƯỚI ĐỘ CAO"},
        {3, "Bảng trị đo thiết kế và sai số"},
    };
    for (const Expect& e : expected)
        EXPECT_TRUE(texts[e.report].contains(e.text)) << e.report << ": " << e.text.toStdString();
    // The line with the method belongs to adjustments only: it is expected in report 0 and must be
    // missing from the design.
    EXPECT_FALSE(texts[3].contains(QStringLiteral("Phương pháp bình sai")));
    EXPECT_TRUE(texts[2].contains(QStringLiteral("Stable")));
    // unrtf renders the English report's text alike (it shows no letters
    // beyond ASCII in plain text).
    const QString english = report_test::unrtfText(paths[2]);
    for (const char* e :
         {"ADJUSTMENT RESULT OF VERTICAL NETWORK", "Table of measured value and adjustment value", "Stable",
          "Number of stable control points", "Result on misclosure", "Tranvese: A", "Checked by"})
        EXPECT_TRUE(english.contains(QString::fromLatin1(e))) << e << "\n" << english.toStdString();
}

} // namespace
