// A whole constrained adjustment of the engine writing its reports.

#include "network/plane_engine/constrained_adjustment.h"
#include "network/plane_engine/reports/plane_run_reports.h"
#include "platform/core/dialogs.h"
#include "report_test_support.h"
#include "tests/network/plane_engine/synthetic_network.h"

#include "platform/core/numtext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plane_engine::reports;

// The closure report is written by a direct call, while the adjustment and coordinate reports are
// written from inside the adjustment by the steps plugged into the host. Their results arrive in
// outcomes, which therefore has to outlive the run.
TEST(PlaneRunReports, ConstrainedAdjustmentWritesItsReports)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    report_test::RecordingReportTab tab;
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    plane_engine::PlaneEngineHost host;
    RunReportOutcomes outcomes;
    PlugReportSteps(host, outcomes);
    host.settings.fileName = dir.filePath("net.mb");
    host.settings.language = plane_engine::ReportLanguage::English;
    host.settings.angleGridCorrection = false;
    host.settings.projection = plane_engine::ProjectionChoice::None;
    plane_engine::testing::SyntheticOptions o;
    o.nx = 4;
    o.ny = 3;
    o.angleNoise = 2;
    o.distanceNoise = 0.003;
    plane_engine::testing::BuildSyntheticNetwork(data, o);
    // Planted by hand so that the test can see the adjustment release it.
    data.ClosureChecklist = QStringList{QStringLiteral("\\pard\\plain\\fs24 Route 1\\par")};
    plane_engine::PlaneRun run(data, state, host);

    // Has to come before the adjustment, which empties the checklist this report prints.
    ASSERT_EQ(WritePlaneClosureReport(run).status, SaveOutcome::Written);
    EXPECT_TRUE(tab.shown.isEmpty());
    plane_engine::AdjustPlaneNetworkConstrained(run);

    ASSERT_EQ(outcomes.adjustment.status, SaveOutcome::Written);
    ASSERT_EQ(outcomes.coordinate.status, SaveOutcome::Written);
    EXPECT_EQ(outcomes.adjustment.path, dir.filePath("net.rtf"));
    EXPECT_EQ(outcomes.coordinate.path, dir.filePath("net_THTD.rtf"));
    // Three files are written, but only the adjustment report is opened in the tab.
    EXPECT_EQ(tab.shown, QStringList{dir.filePath("net.rtf")});
    EXPECT_EQ(CurrentReportPath, dir.filePath("net.rtf"));
    EXPECT_TRUE(data.ClosureChecklist.isEmpty()); // released after the report

    for (const char* name : {"net_kl.rtf", "net.rtf", "net_THTD.rtf"})
        EXPECT_TRUE(report_test::bracesBalance(report_test::readAll(dir.filePath(name)))) << name;
    // Placed after the brace checks so that those still run on a machine without unrtf.
    if (!report_test::haveProgram("unrtf"))
        GTEST_SKIP() << "unrtf not installed";
    const QString text = report_test::unrtfText(dir.filePath("net.rtf"));
    const QString sheet = report_test::unrtfText(dir.filePath("net_THTD.rtf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Table of adjustment coordinate")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mo = ")));
    // Every adjusted new point with its coordinates in both reports.
    for (int i = 1; i <= data.NewCount; ++i) {
        // The two reports round differently: with four length decimals, 12.34567 would be 12.3457
        // in the adjustment report and 12.346 in the sheet, so each is searched for its own form.
        // Points are numbered from 1.
        const QString x = platform::formatFixed(data.PointX[i], data.LengthDecimals);
        const QString x3 = platform::formatFixed(data.PointX[i], 3); // the sheet's three decimals
        EXPECT_TRUE(text.contains(x)) << x.toStdString();
        EXPECT_TRUE(sheet.contains(x3)) << x3.toStdString();
        EXPECT_TRUE(sheet.contains(data.PointName[i])) << data.PointName[i].toStdString();
    }
}
