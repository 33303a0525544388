// The constrained and the free adjustment against a dense numpy solution,
// the stability of the base points, the questions, and the heights and
// cycle files.
#include "network/levelling/levelling_adjustment.h"
#include "network/levelling/run/levelling_run.h"
#include "support/oracles.h"
#include "tests/network/levelling/levelling_network.h"
#include "tests/network/levelling/scripted_levelling_host.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace levelling;
using levelling::testing::LevellingGrids;
using levelling::testing::LevellingNetwork;
using levelling::testing::ScriptedLevellingHost;
using levelling::testing::TempFolder;
using platform::DialogAnswer;

namespace {

// Heights are keyed by point name, so the order in which the script prints them is free. The
// errors of the differences carry no name and are matched by position, so their order must be that
// of the observations.
struct Reference {
    std::map<QString, double> height, error;
    std::vector<double> differenceError;
    double pvv = 0, m0 = 0;
};

// The numpy solution of `net`; empty when python3 with numpy is missing.
bool reference(const LevellingNetwork& net, bool free, const QStringList& unstable, Reference* out)
{
    // The folder has to outlive the Python run, because the script reads the network file from it.
    TempFolder folder;
    const QString input = folder.path(QStringLiteral("network.txt"));
    if (!net.writeReference(input, free, unstable))
        return false;
    // The test waits at most 120 seconds for the script, and numpy is named as a module it needs.
    // A run that isn't ok makes the function return false, which the callers assert on, so a
    // machine without numpy fails these tests instead of passing them unchecked.
    const auto p = testing_support::runPython(QString(BRELKO_SOURCE_DIR) + "/tests/network/levelling/levelling_reference.py",
                                              {input}, {input}, {QStringLiteral("numpy")}, QString(), std::chrono::seconds(120));
    if (!p.ok())
        return false;
    // Each output line is a tag and its fields, parted by exactly one space, since the inner split
    // keeps empty parts. A second space would shift the fields and put an empty text where a
    // number is expected. Lines with another tag are passed over.
    for (const QString& line : QString::fromUtf8(p.standardOutput).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ');
        if (f[0] == QStringLiteral("H"))
            out->height[f[1]] = f[2].toDouble();
        else if (f[0] == QStringLiteral("MH"))
            out->error[f[1]] = f[2].toDouble();
        else if (f[0] == QStringLiteral("MD"))
            out->differenceError.push_back(f[2].toDouble());
        else if (f[0] == QStringLiteral("PVV"))
            out->pvv = f[1].toDouble();
        else if (f[0] == QStringLiteral("M0"))
            out->m0 = f[1].toDouble();
    }
    // A script that ends well but prints no height also counts as no reference. Otherwise the
    // comparison would have nothing to look up.
    return !out->height.empty();
}

// One run from the grids, the shared data kept as the report got it.
struct PipelineRun {
    // The order of the members matters: run is built from data, state and scripted.host, so those
    // three must be declared, and thereby constructed, before it.
    ScriptedLevellingHost scripted;
    SharedAdjustmentData data;
    LevellingState state;
    LevellingRun run{data, state, scripted.host};
    LevellingGrids grids;
    // A copy, taken inside the report callback. It keeps the texts and verdicts as they stood at
    // that moment, whatever happens to data afterwards.
    SharedAdjustmentData atReport;
    // Stays -1 until the report is written, so a test can tell a run that stopped early from a
    // report with zero rows.
    int reportRows = -1;

    // The callback holds the address of this object, so a PipelineRun must stay where it was
    // built. A copied or moved one would still write into the old object.
    PipelineRun()
    {
        scripted.host.writeAdjustmentReport = [this](LevellingRun& r, int rows) {
            atReport = r.data;
            reportRows = rows;
        };
    }
    // Runs the whole computation and turns its outcome into a text: empty when it went through,
    // else the message it stopped with. The grids and the config must be filled before the call.
    QString go()
    {
        return levelling::testing::FailureText([&] {
            levelling::run::RunLevellingNetwork(run, {grids.fixedHeights, grids.differences, grids.routes});
        });
    }
    const LevellingResults& results() const { return state.results; }
};

// The tolerance scales with b, the reference value, so the order of the arguments matters. With b
// at zero only an exact match passes, and a NaN on either side fails because every comparison with
// it is false.
bool nearRelative(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance * std::fabs(b); }

// Heights are compared absolutely, to 1e-9 m, and the errors, pvv and m0 relatively, to 1e-12. The
// function returns void because the ASSERT macros need that. A failed ASSERT leaves only this
// helper, and the calling test goes on with its next check.
void expectAsReference(const LevellingResults& r, const Reference& ref, int points)
{
    ASSERT_EQ(int(r.points.size()), points);
    for (const LevellingPointResult& p : r.points) {
        ASSERT_TRUE(ref.height.count(p.name)) << p.name.toStdString();
        EXPECT_NEAR(p.height, ref.height.at(p.name), 1e-9) << p.name.toStdString();
        // An error is compared only for the points the reference gives one for, while a height is
        // demanded for each point.
        if (ref.error.count(p.name)) {
            EXPECT_PRED3(nearRelative, p.error, ref.error.at(p.name), 1e-12) << p.name.toStdString();
        }
    }
    // The sizes must agree first, because the loop below indexes both lists with the same i.
    ASSERT_EQ(r.observations.size(), ref.differenceError.size());
    for (size_t i = 0; i < r.observations.size(); ++i)
        EXPECT_PRED3(nearRelative, r.observations[i].error, ref.differenceError[i], 1e-12) << "line " << i + 1;
    EXPECT_PRED3(nearRelative, r.pvv, ref.pvv, 1e-12);
    EXPECT_PRED3(nearRelative, r.unitWeightError, ref.m0, 1e-12);
}

TEST(LevellingAgainstNumpy, ConstrainedNetworks)
{
    struct Case {
        int points, fixed;
        unsigned seed;
        bool byLength;
    };
    for (const Case c : {Case{50, 3, 1, true}, Case{500, 6, 2, false}, Case{2000, 8, 3, true}}) {
        const LevellingNetwork net = LevellingNetwork::make(c.points, c.fixed, c.seed, c.byLength);
        Reference ref;
        ASSERT_TRUE(reference(net, false, {}, &ref)) << "numpy reference";
        PipelineRun run;
        // The weighting and the grid layout are both set from byLength, the same flag the network
        // was made with. If they disagreed, the run and the reference would weight the
        // observations differently.
        run.scripted.config.weighting = c.byLength ? Weighting::ByLength : Weighting::BySetups;
        run.grids.setLayout(LevellingLayout::General, false, c.byLength);
        net.fill(run.grids.fixedHeights, run.grids.differences);
        ASSERT_EQ(run.go(), QString());
        EXPECT_EQ(run.results().passes, 2); // linear: the second pass stands still
        expectAsReference(run.results(), ref, c.points);
        // The report has one row for each new point and none for the fixed ones: 50 points with 3
        // fixed give 47 rows.
        EXPECT_EQ(run.reportRows, c.points - c.fixed);
    }
}

TEST(LevellingAgainstNumpy, FreeNetworks)
{
    struct Case {
        int points, bases;
        unsigned seed;
        double shift; // m, of the second base point
    };
    // Only the second case moves a base point, by 20 mm against a limit of 5 mm. With five bases
    // sharing the datum, and the noise of the lines aside, the moved one shows 16 mm and the other
    // four 4 mm each, so one alone exceeds the limit.
    for (const Case c : {Case{50, 4, 11, 0.0}, Case{400, 5, 12, 0.02}, Case{1000, 6, 13, 0.0}, Case{60, 1, 14, 0.0}}) {
        LevellingNetwork net = LevellingNetwork::make(c.points, c.bases, c.seed);
        // The base point is moved before both the grids and the reference file are written, so the
        // two solutions start from the same given heights.
        net.moveFixedPoint(1, c.shift);
        PipelineRun run;
        run.scripted.config.adjustmentMethod = LevellingMethod::Free;
        run.scripted.config.stabilityLimitText = QStringLiteral("5.0");
        net.fill(run.grids.fixedHeights, run.grids.differences);
        ASSERT_EQ(run.go(), QString());
        // The numpy solution takes its unstable points from the run, so that both use the same
        // datum. The comparison of heights therefore can't show a wrong choice of points; the
        // count checked below covers that.
        QStringList unstable;
        for (const LevellingBaseResult& b : run.results().bases)
            if (!b.stable)
                unstable << b.name;
        EXPECT_EQ(unstable.size(), c.shift != 0 ? 1 : 0) << c.points;
        Reference ref;
        ASSERT_TRUE(reference(net, true, unstable, &ref));
        expectAsReference(run.results(), ref, c.points);
        EXPECT_EQ(run.reportRows, c.points - c.bases);
        // A single base point has no other to be compared with, so one pass is enough and no base
        // results are listed. The report still counts it as one stable point.
        if (c.bases == 1) {
            EXPECT_EQ(run.results().passes, 1);
            EXPECT_TRUE(run.results().bases.empty());
            EXPECT_TRUE(run.atReport.StableBaseCountText.endsWith(QStringLiteral(": 1\\par")));
            EXPECT_TRUE(run.atReport.UnstableBaseCountText.endsWith(QStringLiteral(": 0\\par")));
        }
    }
}

// Three base points around one new point; `given` the base heights (m).
PipelineRun* smallFreeNetwork(PipelineRun& run, const QStringList& given, const QString& limit)
{
    // The six lines fit together without any misclosure: B lies 10 m above A, C 20 m above A, and
    // P 5 m above A. Shifts of the base points thus come from the given heights alone. The limit
    // is a text in millimetres.
    run.scripted.config.adjustmentMethod = LevellingMethod::Free;
    run.scripted.config.stabilityLimitText = limit;
    run.grids.setFixed({{"A", given[0]}, {"B", given[1]}, {"C", given[2]}});
    run.grids.setDifferences({{"A", "B", "10.000", "1"},
                              {"B", "C", "10.000", "1"},
                              {"C", "A", "-20.000", "1"},
                              {"A", "P", "5.000", "1"},
                              {"P", "C", "15.000", "1"},
                              {"B", "P", "-5.000", "1"}});
    return &run;
}

TEST(FreeAdjustment, AShiftEqualToTheStandardIsStable)
{
    // Two base points 3 mm apart from the lines: each moves 1.5 mm. Under a
    // standard of 1.4 mm both move too much, and the first of the two
    // (A) stays out of the datum alone.
    struct Case {
        const char* limit;
        double shiftA, shiftB; // mm
        const char* verdictA;
        const char* verdictB;
    };
    // The lines put B 10.000 m above A, the given heights 10.003 m. Sharing the 3 mm gives A +1.5
    // and B -1.5, which the limit 1.5 still accepts. Under 1.4 the datum rests on B alone, so B
    // moves 0 and A rises the full 3 mm.
    for (const Case c : {Case{"1.5", 1.5, -1.5, "Ổn định", "Ổn định"}, Case{"1.4", 3.0, 0.0, "Trồi", "Ổn định"}}) {
        PipelineRun run;
        run.scripted.config.adjustmentMethod = LevellingMethod::Free;
        run.scripted.config.stabilityLimitText = QString::fromLatin1(c.limit);
        run.grids.setFixed({{"A", "10.000"}, {"B", "20.003"}});
        run.grids.setDifferences({{"A", "B", "10.000", "1"}, {"A", "P", "5.000", "1"}, {"P", "B", "5.000", "1"}});
        ASSERT_EQ(run.go(), QString());
        const auto& bases = run.results().bases;
        ASSERT_EQ(bases.size(), 2u);
        EXPECT_NEAR(bases[0].shift * 1000.0, c.shiftA, 1e-9) << c.limit;
        EXPECT_NEAR(bases[1].shift * 1000.0, c.shiftB, 1e-9) << c.limit;
        // The verdicts are counted from 1, while bases is counted from 0, so entry 1 belongs to
        // bases[0]. The expected texts are UTF-8 and would be garbled if read as Latin-1.
        EXPECT_EQ(run.atReport.BaseVerdictText[1], QString::fromUtf8(c.verdictA)) << c.limit;
        EXPECT_EQ(run.atReport.BaseVerdictText[2], QString::fromUtf8(c.verdictB)) << c.limit;
    }
}

TEST(FreeAdjustment, WhenEveryBasePointMovedOnlyTheWorstStaysOut)
{
    // Given heights off by +3, +6 and -9 mm against consistent lines.
    PipelineRun run;
    // With all three in the datum the shifts are -3, -6 and +9 mm, and each exceeds 0.5 mm.
    // Dropping all of them would leave no datum, so only C, with the largest shift, is taken out.
    smallFreeNetwork(run, {"10.003", "20.006", "29.991"}, "0.5");
    ASSERT_EQ(run.go(), QString());
    EXPECT_TRUE(run.atReport.StableBaseCountText.endsWith(QStringLiteral(": 2\\par")));
    EXPECT_TRUE(run.atReport.UnstableBaseCountText.endsWith(QStringLiteral(": 1\\par")));
    // The datum is A and B: their mean given height is kept.
    const auto& bases = run.results().bases;
    ASSERT_EQ(bases.size(), 3u);
    // A and B are given 3 and 6 mm too high, 4.5 mm on average, and the whole network settles
    // there. A moves +1.5 mm, B -1.5 mm and C 4.5 + 9 = 13.5 mm.
    EXPECT_NEAR(bases[0].shift + bases[1].shift, 0.0, 1e-9);
    EXPECT_NEAR(bases[2].shift, 0.0135, 1e-9);
    EXPECT_EQ(run.atReport.BaseVerdictText[3], QStringLiteral("Trồi"));
    // B is in the datum and counted as stable, yet its verdict says it has sunk, because its -1.5
    // mm exceeds the limit of 0.5 mm. The counts follow the datum, the verdicts follow the shift.
    EXPECT_EQ(run.atReport.BaseVerdictText[2], QStringLiteral("Lún"));
    // Dropping points and solving again must come to an end by itself, well before ten passes.
    EXPECT_LT(run.results().passes, 10);
}

TEST(ConstrainedAdjustment, WithoutRedundancy)
{
    for (DialogAnswer answer : {DialogAnswer::Yes, DialogAnswer::No}) {
        PipelineRun run;
        run.grids.setFixed({{"A", "10"}});
        // Two differences determine two new points exactly, which leaves a redundancy of 0. The
        // question asks whether to stop, so Yes ends the run and No carries on.
        run.grids.setDifferences({{"A", "P1", "1.5", "1"}, {"P1", "P2", "0.5", "1"}});
        run.scripted.answers = {answer};
        const QString failure = run.go();
        ASSERT_FALSE(run.scripted.asked.empty());
        EXPECT_EQ(run.scripted.asked.back().text,
                  QStringLiteral("Lỗi thiếu tri đo: Không có trị đo thừa \" Dừng tính toán\"?"));
        EXPECT_EQ(run.scripted.asked.back().caption, QStringLiteral("BÌNH SAI LƯỚI ĐỘ CAO"));
        if (answer == DialogAnswer::Yes) {
            EXPECT_EQ(failure, QStringLiteral("Dừng chạy"));
            EXPECT_EQ(run.scripted.stops, 1);
            continue;
        }
        // Going on gives the heights; m0 and the errors are undefined.
        ASSERT_EQ(failure, QString());
        ASSERT_EQ(run.results().points.size(), 3u);
        // New points come before the fixed ones in the results: P1, P2, then A. Index 1 is thus
        // P2, at 10 + 1.5 + 0.5 = 12 m.
        EXPECT_NEAR(run.results().points[1].height, 12.0, 1e-12);
        EXPECT_TRUE(std::isnan(run.results().unitWeightError));
        EXPECT_TRUE(std::isnan(run.results().points[0].error));
        EXPECT_TRUE(std::isnan(run.results().observations[0].error));
        EXPECT_TRUE(run.atReport.LevellingAccuracyTexts[0].contains(QStringLiteral("không xác định")));
    }
}

// The sample network of the program (two fixed points, three new, seven
// sections), clean and with 5 cm added to the section P1-P2: the blunder
// fails the global test and the standardised residuals name that section
// alone; a clean network passes without a question. The criterion 30 mm/km
// gives the a-priori error 10 mm/km.
TEST(AdjustmentTest, ABlunderIsWarnedOfAndItsSectionNamed)
{
    struct Case {
        const char* blunder; // the height difference of P1-P2
        LevellingMethod method;
        DialogAnswer answer;
        bool fails;
        // Compared for the constrained method only, so the 0 in the free case is a filler and not
        // an expected value.
        double m0; // mm/km
    };
    for (const Case& c : {Case{"1.7771", LevellingMethod::Constrained, DialogAnswer::No, false, 0.61},
                          Case{"1.8271", LevellingMethod::Constrained, DialogAnswer::No, true, 18.55},
                          Case{"1.8271", LevellingMethod::Constrained, DialogAnswer::Yes, true, 18.55},
                          Case{"1.8271", LevellingMethod::Free, DialogAnswer::No, true, 0}}) {
        SCOPED_TRACE(std::string(c.blunder) + (c.method == LevellingMethod::Free ? " free" : " constrained"));
        PipelineRun run;
        run.scripted.config.adjustmentMethod = c.method;
        run.scripted.answers = {c.answer};
        run.grids.setFixed({{"A", "10.0000"}, {"B", "15.0000"}});
        // P1-P2 is the second row, and both the row named in the warning and flagged[0].index
        // count from 1.
        run.grids.setDifferences({{"A", "P1", "1.2352", "1.2"}, {"P1", "P2", c.blunder, "0.9"}, {"P2", "B", "1.9884", "1.1"},
                                  {"B", "P3", "-2.5009", "1.3"}, {"P3", "A", "-2.4994", "1.0"}, {"P1", "P3", "1.2660", "0.8"},
                                  {"P3", "P2", "0.5118", "0.7"}});
        const QString failure = run.go();
        if (!c.fails) {
            ASSERT_EQ(failure, QString());
            EXPECT_TRUE(run.scripted.asked.empty());
            EXPECT_NEAR(run.results().unitWeightError * 1000, c.m0, 0.005);
            EXPECT_TRUE(run.results().test.evaluated);
            EXPECT_FALSE(run.results().test.failed());
            ASSERT_FALSE(run.results().testLines.isEmpty());
            EXPECT_TRUE(run.results().testLines[0].endsWith(QStringLiteral("): đạt")));
            continue;
        }
        // Only the warnings of the failed test are picked out, so another question asked during
        // the run doesn't disturb the count of one.
        QStringList warnings;
        for (const auto& a : run.scripted.asked)
            if (a.text.startsWith(QStringLiteral("Cảnh báo: Kết quả bình sai không đạt kiểm định")))
                warnings << a.text;
        ASSERT_EQ(warnings.size(), 1) << run.scripted.asked.front().text.toStdString();
        const QString warning = warnings[0];
        EXPECT_TRUE(warning.startsWith(QStringLiteral("Cảnh báo: Kết quả bình sai không đạt kiểm định: "))) << warning.toStdString();
        EXPECT_TRUE(warning.contains(QStringLiteral("1 chênh cao có số hiệu chỉnh chuẩn hóa vượt giới hạn 3.29: đoạn P1-P2 (dòng 2, ")))
            << warning.toStdString();
        EXPECT_TRUE(warning.endsWith(QStringLiteral("\" Dừng tính toán\"?"))) << warning.toStdString();
        if (c.answer == DialogAnswer::Yes) {
            EXPECT_EQ(failure, QStringLiteral("Dừng chạy"));
            // Stopping at the warning comes before the report is written, so the row count still
            // has its starting value.
            EXPECT_EQ(run.reportRows, -1);
            continue;
        }
        ASSERT_EQ(failure, QString());
        const auto& t = run.results().test;
        ASSERT_EQ(t.flagged.size(), 1u);
        EXPECT_EQ(t.flagged[0].index, 2);
        if (c.method == LevellingMethod::Constrained) {
            // The residual has about half the size of the 50 mm blunder because the adjustment
            // spreads the rest over the other sections. The sign is left out of the comparison.
            EXPECT_NEAR(std::fabs(t.flagged[0].residual), 24.9, 0.1); // mm, half the blunder
            EXPECT_NEAR(run.results().unitWeightError * 1000, c.m0, 0.005);
            EXPECT_NEAR(t.m0, c.m0, 0.005);
            EXPECT_FALSE(t.passed);
        }
        EXPECT_GE(run.reportRows, 0);
    }
}

TEST(ConstrainedAdjustment, WithoutNewPointsTheFreeMethodIsOffered)
{
    PipelineRun run;
    // Both points are fixed, so the constrained method has nothing to solve for. The stability
    // limit is set beforehand because answering Yes switches this same run to the free method,
    // which needs it.
    run.grids.setFixed({{"A", "10"}, {"B", "12.004"}});
    run.grids.setDifferences({{"A", "B", "2.0", "1"}, {"A", "B", "2.002", "1"}});
    run.scripted.config.stabilityLimitText = QStringLiteral("5.0");
    run.scripted.answers = {DialogAnswer::Yes};
    ASSERT_EQ(run.go(), QString());
    ASSERT_FALSE(run.scripted.asked.empty());
    EXPECT_EQ(run.scripted.asked[0].caption, QStringLiteral("BÌNH SAI LƯỚI ĐỘ CAO PHỤ THUỘC"));
    EXPECT_TRUE(
        run.scripted.asked[0].text.endsWith(QStringLiteral(" \" Có tiếp tục bình sai theo phương pháp tự do\"?")));
    EXPECT_EQ(run.scripted.switchedToFree, std::vector<LevellingTask>{LevellingTask::Adjustment});
    // Read in metres for the constrained method, computed in millimetres.
    ASSERT_EQ(run.results().points.size(), 2u);
    // The mean of 2.000 and 2.002 is 2.001 m, against a given difference of 2.004 m. The 3 mm are
    // shared equally, 1.5 mm for each point and within the limit of 5 mm, so the sum of the given
    // heights, 22.004 m, is kept.
    EXPECT_NEAR(run.results().points[1].height - run.results().points[0].height, 2.001, 1e-9);
    EXPECT_NEAR(run.results().points[0].height + run.results().points[1].height, 22.004, 1e-9);
    // The two residuals are 1 mm each with unit weights, so pvv is 2 mm². One redundant
    // observation gives m0 = √2 mm, here in metres.
    EXPECT_NEAR(run.results().unitWeightError, 0.001 * std::sqrt(2.0), 1e-12);
}

TEST(ConstrainedAdjustment, AStopDuringThePasses)
{
    PipelineRun run;
    run.grids.setFixed({{"A", "10"}});
    run.grids.setDifferences({{"A", "P1", "1.5", "1"}, {"P1", "A", "-1.502", "1"}});
    // The stop is requested when the second pass announces itself, so one pass is already done.
    // Its heights must not be left behind as a result: the point count goes back to 0, no report
    // is written and adjusted stays false.
    run.scripted.onStatus = [&](const QString& text) {
        if (text.startsWith(QStringLiteral("Lập và giải hệ phương trình chuẩn, lần lặp thứ: 2")))
            run.scripted.stopFlag.request();
    };
    EXPECT_EQ(run.go(), QStringLiteral("Dừng tính toán bình sai"));
    EXPECT_EQ(run.data.PointCount, 0);
    EXPECT_EQ(run.reportRows, -1);
    EXPECT_FALSE(run.results().adjusted);
}

TEST(ResultFiles, HeightsFileHoldsMetres)
{
    TempFolder folder;
    for (bool millimetres : {false, true}) {
        PipelineRun run;
        run.scripted.config.fileName = folder.path(QStringLiteral("Luoi.dc"));
        run.scripted.config.heightDecimals = 3;
        run.scripted.config.heightsInMm = millimetres;
        run.grids.setFixed({{"A", "10"}});
        // The section is entered twice to give one redundant observation. With a single row the
        // run would ask about the missing redundancy.
        run.grids.setDifferences({{"A", "P1", "2.3456", "1"}, {"A", "P1", "2.3456", "1"}});
        ASSERT_EQ(run.go(), QString());
        EXPECT_EQ(run.results().heightsFile, folder.path(QStringLiteral("Luoi.h")));
        // The file lists the fixed point first, although the results put new points first. The
        // text is the same for both settings of heightsInMm, with 12.3456 rounded to three
        // decimals.
        EXPECT_EQ(levelling::testing::readText(run.results().heightsFile),
                  QStringLiteral("A      \t10.000\r\nP1      \t12.346\r\n"));
    }
    // A document never saved writes none.
    PipelineRun unnamed;
    unnamed.grids.setFixed({{"A", "10"}});
    unnamed.grids.setDifferences({{"A", "P1", "2.3456", "1"}, {"A", "P1", "2.3456", "1"}});
    ASSERT_EQ(unnamed.go(), QString());
    EXPECT_EQ(unnamed.results().heightsFile, QString());
}

// These tests call WriteCycleHeightFile directly, without an adjustment, so the constructor fills
// in by hand what a finished run would leave behind.
struct CycleFiles : ::testing::Test {
    TempFolder folder;
    ScriptedLevellingHost scripted;
    SharedAdjustmentData data;
    LevellingState state;
    LevellingRun run{data, state, scripted.host};

    CycleFiles()
    {
        data.ProjectName = QStringLiteral("LƯỚI LÚN CẦU");
        // Entry 0 is unused, and the new points come before the fixed ones: P1 is 1 and A is 2.
        // PointH follows the same numbering and is in millimetres here, so 12345.6789 is written
        // as 12.345679 m.
        data.PointName = {QString(), "P1", "A"};
        data.PointH = {0.0, 12345.6789, 10000.0};
        data.PointCount = 2;
        data.FigureNewCount = 1;
        data.FixedCount = 1;
        state.ComputationDate = QStringLiteral("05/09/2024");
        state.CycleFileDays = 7;
        write(QStringLiteral("Luoi.dc"), "");
    }
    QString document() const { return folder.path(QStringLiteral("Luoi.dc")); }
    // Makes the folders on the way, so a name such as sub/CK_5.hh works directly. An ASSERT that
    // fails here leaves only this helper, not the test.
    void write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(folder.path(name)).absolutePath());
        QFile f(folder.path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The smallest file that counts as a cycle: a title, the date on the second line, and one
    // point.
    static QByteArray cycle(const char* date) { return QByteArray("X\r\n") + date + "\r\nA\t10.0\r\n"; }
};

TEST_F(CycleFiles, TheFirstCycle)
{
    const QString path = WriteCycleHeightFile(run, document());
    EXPECT_EQ(path, folder.path(QStringLiteral("CK_1.hh")));
    EXPECT_EQ(levelling::testing::readBytes(path),
              QByteArray("\xEF\xBB\xBF")
                  + QStringLiteral("LƯỚI LÚN CẦU\r\n05/09/2024\r\nA\t    10.000000\r\nP1\t    12.345679\r\n").toUtf8());
}

TEST_F(CycleFiles, TheLatestIsRewrittenWithinItsDaysAndFollowedAfterThem)
{
    struct Case {
        const char* latestDate;
        QString expected;
    };
    // With the computation on 05/09/2024 and 7 days allowed, 29/08 is exactly 7 days back and
    // still rewritten, while 28/08 is 8 days back and starts the next number. The dates are day
    // first.
    const Case cases[] = {{"02/09/2024", "sub/CK_5.hh"}, {"29/08/2024", "sub/CK_5.hh"}, {"28/08/2024", "sub/CK_6.hh"}};
    for (const Case& c : cases) {
        // The call of the round before has rewritten CK_5 or added a file, which would change the
        // choice, so the folder is emptied each time.
        QDir(folder.path(QStringLiteral("sub"))).removeRecursively();
        write(QStringLiteral("CK_1.hh"), cycle("01/01/2024"));
        write(QStringLiteral("sub/CK_5.hh"), cycle(c.latestDate));
        // Its date is the newest of all, so it would be taken for the latest cycle if its lack of
        // a third line didn't rule it out.
        write(QStringLiteral("sub/short.hh"),
              QByteArray("X\r\n05/09/2024\r\n")); // fewer than three lines: no cycle file
        write(QStringLiteral("sub/bad.hh"), cycle("hôm nay"));
        EXPECT_EQ(WriteCycleHeightFile(run, document()), folder.path(c.expected)) << c.latestDate;
    }
    // The next number never overwrites a file there.
    write(QStringLiteral("sub/CK_5.hh"), cycle("01/08/2024"));
    write(QStringLiteral("sub/CK_6.hh"), cycle("01/07/2024"));
    EXPECT_EQ(WriteCycleHeightFile(run, document()), folder.path(QStringLiteral("sub/CK_7.hh")));
}

TEST_F(CycleFiles, NoneForADocumentNeverSaved)
{
    // A bare name without a folder marks a document that was never saved. The user gets one
    // message with only an OK button, and nothing may appear in the working directory.
    EXPECT_EQ(WriteCycleHeightFile(run, QStringLiteral("Binhsai.dc")), QString());
    ASSERT_EQ(scripted.asked.size(), 1u);
    EXPECT_EQ(scripted.asked[0].buttons, platform::DialogButtons::Ok);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("CK_1.hh")));
}

} // namespace
