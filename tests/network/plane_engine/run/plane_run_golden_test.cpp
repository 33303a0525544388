// The reports of a whole plane run, byte for byte: a network whose points
// carry Vietnamese names and names holding "{", "}" and "\" goes through the
// run in both report languages and with both angle-correction choices; every
// report the run writes ("<doc>_kl.rtf", "<doc>.rtf", "<doc>_THTD.rtf") must
// equal its golden file (tests/fixtures/network/plane_engine/golden/run/).
// The reports carry a pinned date.
#include "network/plane_engine/run/plane_run.h"

#include "tests/network/plane_engine/golden_files.h"
#include "tests/network/plane_engine/run/table_network.h"

#include "platform/core/dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using plane_engine::run::PlaneNetworkTables;
using plane_engine::testing::TruePoint;

const std::vector<TruePoint>& truth()
{
    static const std::vector<TruePoint> points = {
        {QStringLiteral("GPS-Ấn"), 2300000.000, 500000.000, true},
        {QStringLiteral("Đ{Cầu}\\2"), 2300800.000, 500100.000, true},
        {QStringLiteral("Mốc Rồng"), 2300300.000, 501200.000, true},
        {QStringLiteral("P{Ốc}1"), 2300450.123, 500350.456, false},
        {QStringLiteral("Điểm\\2"), 2300905.789, 500702.321, false},
        {QStringLiteral("N}Ữ{3"), 2300210.654, 500760.987, false},
        {QStringLiteral("Góc{4}\\Đ"), 2300620.111, 501010.222, false},
    };
    return points;
}

PlaneNetworkTables goldenTables()
{
    using plane_engine::testing::packedAngle;
    // A few millimetres and seconds off, so the residuals and errors are not zero.
    PlaneNetworkTables t = plane_engine::testing::tablesOfTruth(
        truth(), [](int k) { return 0.001 * (k * 3 % 7 - 3); },
        [](int k) { return 0.8 * (k * 7 % 11 - 5) / 206264.806; });
    // One azimuth between two new points, so the azimuth tables print.
    const TruePoint& a = truth()[3];
    const TruePoint& b = truth()[6];
    t.azimuths.push_back({a.name, b.name, packedAngle(Azimuth(a.x, a.y, b.x, b.y))});
    return t;
}

struct GoldenCase {
    const char* folder;
    plane_engine::ReportLanguage language;
    bool angleGridCorrection;
    plane_engine::ProjectionChoice projection;
    plane_engine::DistanceReduction reduction;
    // The tables hold plane distances, so a run that reduces them to the
    // grid once more fails its tests: the report says so in red, after the
    // question (answered No: write).
    bool failsTests;
};

void runAndCompare(const GoldenCase& c)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::ScriptedDialogs dialogs;
    if (c.failsTests)
        dialogs.queue(platform::DialogAnswer::No);
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    plane_engine::PlaneEngineHost host;
    plane_engine::run::PlaneRunResults results;
    plane_engine::run::PlugPlaneRunSteps(host, results);
    host.settings.fileName = dir.filePath(QStringLiteral("Lưới_Cầu.mb"));
    host.settings.networkTitle = QStringLiteral("LƯỚI {Cầu} Rồng \\ Đà Nẵng");
    host.settings.language = c.language;
    host.settings.angleGridCorrection = c.angleGridCorrection;
    host.settings.projection = c.projection;
    host.settings.distanceReduction = c.reduction;
    host.settings.reductionSurfaceHeight = 25.0;
    host.settings.lengthDecimals = 4;
    host.settings.reportDate = QDate(2024, 9, 5);
    plane_engine::PlaneRun run(data, state, host);
    ASSERT_NO_THROW(plane_engine::run::RunPlaneNetwork(run, goldenTables()));
    ASSERT_TRUE(state.Converged);
    if (c.failsTests) {
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Cảnh báo: Kết quả bình sai không đạt kiểm định")));
        EXPECT_TRUE(data.AdjustmentTest.failed());
    } else {
        EXPECT_TRUE(dialogs.asked().empty());
        EXPECT_TRUE(data.AdjustmentTest.evaluated);
        EXPECT_FALSE(data.AdjustmentTest.failed());
    }
    const QString folder = QStringLiteral("run/") + QLatin1String(c.folder) + QLatin1Char('/');
    const std::pair<const char*, const char*> reports[] = {
        {"Lưới_Cầu_kl.rtf", "closure_kl.rtf"}, {"Lưới_Cầu.rtf", "adjustment.rtf"}, {"Lưới_Cầu_THTD.rtf", "sheet_THTD.rtf"}};
    for (const auto& [written, kept] : reports)
        plane_engine::testing::expectGoldenFile(folder + QLatin1String(kept), dir.filePath(QString::fromUtf8(written)));
}

} // namespace

TEST(PlaneRunGolden, TheReportsOfARunInBothLanguagesAndBothAngleCorrections)
{
    using plane_engine::DistanceReduction;
    using plane_engine::ProjectionChoice;
    using plane_engine::ReportLanguage;
    const GoldenCase cases[] = {
        {"vi_corrected", ReportLanguage::Vietnamese, true, ProjectionChoice::Hn72Gauss, DistanceReduction::None, false},
        {"en_corrected", ReportLanguage::English, true, ProjectionChoice::Hn72Gauss, DistanceReduction::None, false},
        {"vi_plain", ReportLanguage::Vietnamese, false, ProjectionChoice::Vn2000Zone3, DistanceReduction::SurfaceHeight, true},
        {"en_plain", ReportLanguage::English, false, ProjectionChoice::Vn2000Zone3, DistanceReduction::SurfaceHeight, true},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.folder);
        runAndCompare(c);
    }
}
