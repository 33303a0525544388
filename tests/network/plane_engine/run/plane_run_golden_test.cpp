// The reports of a whole plane run, byte for byte: a network whose points
// carry Vietnamese names and names holding "{", "}" and "\" goes through the
// run in both report languages and with both angle-correction choices; every
// report the run writes ("<doc>_kl.rtf", "<doc>.rtf", "<doc>_THTD.rtf") must
// equal its golden file (tests/fixtures/network/plane_engine/golden/run/).
// The reports carry a pinned date.
#include "network/plane_engine/run/plane_run.h"

#include "tests/network/plane_engine/golden_files.h"

#include "common/plane_geometry.h"
#include "platform/core/dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace {

using plane_engine::run::PlaneNetworkTables;

struct TruePoint {
    QString name;
    double x, y;
    bool fixed;
};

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

double packedAngle(double radians)
{
    const double seconds = radians * 180.0 / std::numbers::pi * 3600.0;
    const double D = std::floor(seconds / 3600.0);
    const double M = std::floor((seconds - D * 3600.0) / 60.0);
    const double S = seconds - D * 3600.0 - M * 60.0;
    return D * 10000.0 + M * 100.0 + S;
}

PlaneNetworkTables goldenTables()
{
    const auto& p = truth();
    PlaneNetworkTables t;
    for (const TruePoint& q : p)
        if (q.fixed)
            t.fixedPoints.push_back({q.name, q.x, q.y});
    std::map<int, std::vector<int>> neighbours;
    for (int i = 0; i < int(p.size()); ++i)
        for (int j = i + 1; j < int(p.size()); ++j) {
            const double s = PlaneDistance(p[i].x, p[i].y, p[j].x, p[j].y);
            if (s > 900)
                continue;
            neighbours[i].push_back(j);
            neighbours[j].push_back(i);
            // A few millimetres off, so the residuals and errors are not zero.
            const double noise = 0.001 * (int(t.distances.size() * 3 % 7) - 3);
            if (!(p[i].fixed && p[j].fixed))
                t.distances.push_back({p[i].name, p[j].name, s + noise});
        }
    for (auto& [station, list] : neighbours) {
        const TruePoint& s = p[station];
        std::sort(list.begin(), list.end(), [&](int a, int b) {
            return Azimuth(s.x, s.y, p[a].x, p[a].y) < Azimuth(s.x, s.y, p[b].x, p[b].y);
        });
        for (size_t k = 0; k + 1 < list.size(); ++k) {
            const TruePoint& l = p[list[k]];
            const TruePoint& r = p[list[k + 1]];
            double beta = Azimuth(s.x, s.y, r.x, r.y) - Azimuth(s.x, s.y, l.x, l.y);
            if (beta < 0)
                beta += 2 * std::numbers::pi;
            // A few seconds off.
            const double noise = 0.8 * (int(t.angles.size() * 7 % 11) - 5) / 206264.806;
            t.angles.push_back({l.name, s.name, r.name, packedAngle(beta + noise)});
        }
    }
    // One azimuth between two new points, so the azimuth tables print.
    const TruePoint& a = p[3];
    const TruePoint& b = p[6];
    t.azimuths.push_back({a.name, b.name, packedAngle(Azimuth(a.x, a.y, b.x, b.y))});
    return t;
}

struct GoldenCase {
    const char* folder;
    plane_engine::ReportLanguage language;
    bool angleGridCorrection;
    plane_engine::ProjectionChoice projection;
    plane_engine::DistanceReduction reduction;
};

void runAndCompare(const GoldenCase& c)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::ScriptedDialogs dialogs;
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
    EXPECT_TRUE(dialogs.asked().empty());
    const QString folder = QStringLiteral("run/") + QLatin1String(c.folder) + QLatin1Char('/');
    const std::pair<const char*, const char*> reports[] = {
        {"Lưới_Cầu_kl.rtf", "closure_kl.rtf"}, {"Lưới_Cầu.rtf", "adjustment.rtf"}, {"Lưới_Cầu_THTD.rtf", "sheet_THTD.rtf"}};
    for (const auto& [written, kept] : reports)
        plane_engine::testing::expectGoldenFile(folder + QLatin1String(kept), dir.filePath(QString::fromUtf8(written)));
}

} // namespace

TEST(PlaneRunGolden, VietnameseReportsWithTheGridCorrection)
{
    runAndCompare({"vi_corrected", plane_engine::ReportLanguage::Vietnamese, true,
                   plane_engine::ProjectionChoice::Hn72Gauss, plane_engine::DistanceReduction::None});
}

TEST(PlaneRunGolden, EnglishReportsWithTheGridCorrection)
{
    runAndCompare({"en_corrected", plane_engine::ReportLanguage::English, true,
                   plane_engine::ProjectionChoice::Hn72Gauss, plane_engine::DistanceReduction::None});
}

TEST(PlaneRunGolden, VietnameseReportsWithoutTheGridCorrection)
{
    runAndCompare({"vi_plain", plane_engine::ReportLanguage::Vietnamese, false,
                   plane_engine::ProjectionChoice::Vn2000Zone3, plane_engine::DistanceReduction::SurfaceHeight});
}

TEST(PlaneRunGolden, EnglishReportsWithoutTheGridCorrection)
{
    runAndCompare({"en_plain", plane_engine::ReportLanguage::English, false,
                   plane_engine::ProjectionChoice::Vn2000Zone3, plane_engine::DistanceReduction::SurfaceHeight});
}
