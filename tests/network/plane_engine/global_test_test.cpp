// The tests of an adjusted network: the chi-square quantile, the global test
// and the standardised residuals on a network with and without one gross
// error, and the question before anything is written.
#include "network/plane_engine/constrained_adjustment.h"
#include "network/plane_engine/global_test.h"
#include "scripted_plane_host.h"
#include "synthetic_network.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plane_engine;
using namespace plane_engine::testing;
using platform::DialogAnswer;

// The table values are checked relative to their size. With 2 degrees of freedom the quantile has
// a closed form, -2 ln 0.05 = 5.991465, which is the second entry.
TEST(PlaneGlobalTest, ChiSquareQuantilesOfTheTables)
{
    // Upper 5 % points of the chi-square law (standard tables).
    const struct {
        int degrees;
        double quantile;
    } cases[] = {{1, 3.841459}, {2, 5.991465}, {5, 11.070498}, {10, 18.307038},
                 {30, 43.772972}, {100, 124.342113}, {1000, 1074.679449}};
    for (const auto& c : cases)
        EXPECT_NEAR(ChiSquareQuantile(0.95, c.degrees), c.quantile, 1e-6 * c.quantile) << c.degrees;
    // The lower tail and a large redundancy (Wilson-Hilferty within 0.01 %).
    EXPECT_NEAR(ChiSquareQuantile(0.05, 10), 3.940299, 1e-6);
    const double k = 200000, z = 1.6448536269514722;
    // The approximation is k (1 - 2/(9k) + z sqrt(2/(9k)))^3, with z the upper 5 % point of the
    // normal law. It gets better as k grows, so it can serve as a check where tables end.
    const double wh = k * std::pow(1 - 2 / (9 * k) + z * std::sqrt(2 / (9 * k)), 3);
    EXPECT_NEAR(ChiSquareQuantile(0.95, int(k)), wh, 1e-4 * wh);
    // For shape 1 the regularised gamma function is simply 1 - exp(-x), which gives an exact value
    // to compare with.
    EXPECT_NEAR(RegularizedGammaP(1.0, 1.0), 1 - std::exp(-1.0), 1e-14);
}

namespace {

// A constrained run on a synthetic network in a folder of its own. run is initialised from data,
// state and host, so it has to be declared after them.
struct Network {
    QTemporaryDir dir;
    SharedAdjustmentData data;
    PlaneAdjustmentState state;
    ScriptedPlaneHost host;
    PlaneRun run{data, state, host};

    explicit Network(double grossError, int grossDistance = 7)
    {
        host.config.fileName = dir.filePath("net.mb");
        host.config.angleGridCorrection = false;
        host.config.projection = ProjectionChoice::None;
        SyntheticOptions o;
        o.nx = 6;
        o.ny = 5;
        o.angleNoise = 2;
        o.distanceNoise = 0.002;
        o.azimuthNoise = 1;
        o.seed = 5;
        BuildSyntheticNetwork(data, o);
        // Both forms of the distance get the same error, because the builder has already filled
        // them and they must go on describing one measurement.
        data.DistanceValue[grossDistance] += grossError;
        data.DistanceGridValue[grossDistance] += grossError;
    }
    // Looks only at files directly in the folder, which is where net.mb would lie and where the
    // results go. net.mb itself is never created, so an empty list means that the run wrote
    // nothing.
    bool wroteAnything() const { return !QDir(dir.path()).entryList(QDir::Files).isEmpty(); }
};

} // namespace

TEST(PlaneGlobalTest, ACleanNetworkPassesAndIsWrittenWithoutAQuestion)
{
    Network n(0.0);
    AdjustPlaneNetworkConstrained(n.run);
    const AdjustmentTestResult& t = n.data.AdjustmentTest;
    ASSERT_TRUE(t.evaluated);
    EXPECT_TRUE(t.passed);
    EXPECT_TRUE(t.flagged.empty());
    EXPECT_FALSE(t.failed());
    // In the constrained adjustment the base points are held, so only the new points bring
    // unknowns, two each.
    EXPECT_EQ(t.redundancy, n.data.ObservationCount - 2 * n.data.NewCount);
    EXPECT_DOUBLE_EQ(t.apriori, 5.0);
    // The limit scales the a-priori error by sqrt(quantile / redundancy). With a redundancy of 10
    // it would be 5 * sqrt(18.307 / 10) = 6.77.
    EXPECT_NEAR(t.m0Limit, 5.0 * std::sqrt(ChiSquareQuantile(0.95, t.redundancy) / t.redundancy), 1e-12);
    EXPECT_TRUE(n.host.asked.empty());
    EXPECT_TRUE(QFileInfo::exists(n.dir.filePath("net.xyh")));
}

// The error of 0.5 is 250 times the distance noise of 0.002. The question asks whether to stop, so
// Yes ends the run by an exception and No lets it go on to write its files.
TEST(PlaneGlobalTest, AGrossDistanceFailsAndIsNamedBeforeAnythingIsWritten)
{
    for (DialogAnswer answer : {DialogAnswer::Yes, DialogAnswer::No}) {
        Network n(0.5);
        n.host.answers = {answer};
        // The expected name is put together before the run, since a stopped run empties the point
        // names and distances it is made from.
        const QString name = QStringLiteral("cạnh ") + n.data.PointName[n.data.DistanceFrom[7]] + "-" +
                             n.data.PointName[n.data.DistanceTo[7]];
        if (answer == DialogAnswer::Yes)
            EXPECT_THROW(AdjustPlaneNetworkConstrained(n.run), PlaneRunStopped);
        else
            AdjustPlaneNetworkConstrained(n.run);
        const AdjustmentTestResult& t = n.data.AdjustmentTest;
        ASSERT_EQ(n.host.asked.size(), 1u);
        const QString& question = n.host.asked[0].text;
        EXPECT_TRUE(question.startsWith("Cảnh báo: Kết quả bình sai không đạt kiểm định: Mo = ")) << question.toStdString();
        EXPECT_TRUE(question.contains(name)) << question.toStdString();
        EXPECT_TRUE(question.endsWith("\" Dừng tính toán\"?"));
        if (answer == DialogAnswer::Yes) {
            // Stopped: the reset emptied the data, and nothing is on disk.
            EXPECT_FALSE(n.wroteAnything());
            EXPECT_EQ(n.host.reportCalls, 0);
            continue;
        }
        ASSERT_TRUE(t.evaluated);
        EXPECT_FALSE(t.passed);
        // The measured m0 lies above the limit, which is what makes passed false.
        EXPECT_GT(t.m0, t.m0Limit);
        ASSERT_FALSE(t.flagged.empty());
        // The gross distance has the largest standardised residual.
        EXPECT_EQ(t.flagged[0].kind, FlaggedObservation::Distance);
        EXPECT_EQ(t.flagged[0].index, 7);
        EXPECT_GT(std::fabs(t.flagged[0].standardised), 10.0);
        EXPECT_EQ(FlaggedObservationName(n.data, t.flagged[0]), name);
        EXPECT_TRUE(QFileInfo::exists(n.dir.filePath("net.xyh")));
        EXPECT_EQ(n.host.reportCalls, 1);
    }
}

// An empty string means that the network is accepted. Each case damages one value of a fresh
// network and expects the message that names exactly that observation or point.
TEST(PlaneGlobalTest, NetworkRefusals)
{
    const auto base = [] {
        SharedAdjustmentData d;
        BuildSyntheticNetwork(d, SyntheticOptions{});
        return d;
    };
    {
        SharedAdjustmentData d = base();
        EXPECT_TRUE(NetworkRefusal(d).isEmpty());
    }
    using Data = SharedAdjustmentData;
    const auto n = [](const Data& d, int p) { return d.PointName[p]; };
    // message gets the network after the damage, so the expected text uses the names as the check
    // sees them.
    const struct {
        const char* what;
        std::function<void(Data&)> spoil;
        std::function<QString(const Data&)> message;
    } cases[] = {
        {"no fixed point", [](Data& d) { d.FixedCount = 0; },
         [](const Data&) {
             return QStringLiteral("Lỗi: Lưới không có điểm gốc nào (số điểm gốc = 0), không thể bình sai theo "
                                   "phương pháp phụ thuộc");
         }},
        {"fixed name twice, other coordinates",
         [](Data& d) {
             // The lower-case copy shows that names are compared without regard to case. A
             // difference of 0.001 in X is already a contradiction, and the message gives the
             // second spelling, gps1.
             d.FixedName[2] = d.FixedName[1].toLower();
             d.FixedX[2] = d.FixedX[1] + 0.001;
             d.FixedY[2] = d.FixedY[1];
         },
         [](const Data&) { return QStringLiteral("Lỗi số liệu: điểm gốc gps1 được nhập hai lần với tọa độ khác nhau"); }},
        {"NaN angle", [](Data& d) { d.AngleSec[3] = std::nan(""); },
         [&](const Data& d) {
             return "Lỗi số liệu: góc " + n(d, d.AngleLeft[3]) + "-" + n(d, d.AngleMiddle[3]) + "-" +
                    n(d, d.AngleRight[3]) + " không phải là số";
         }},
        {"infinite distance", [](Data& d) { d.DistanceValue[2] = INFINITY; },
         [&](const Data& d) {
             return "Lỗi số liệu: cạnh " + n(d, d.DistanceFrom[2]) + "-" + n(d, d.DistanceTo[2]) + " không phải là số";
         }},
        {"NaN azimuth", [](Data& d) { d.AzimuthSec[1] = std::nan(""); },
         [&](const Data& d) {
             return "Lỗi số liệu: phương vị " + n(d, d.AzimuthFrom[1]) + "-" + n(d, d.AzimuthTo[1]) +
                    " không phải là số";
         }},
        {"NaN fixed X", [](Data& d) { d.FixedX[1] = std::nan(""); },
         [](const Data&) { return QStringLiteral("Lỗi số liệu: tọa độ điểm gốc GPS1 không phải là số"); }},
    };
    for (const auto& c : cases) {
        Data d = base();
        c.spoil(d);
        EXPECT_EQ(NetworkRefusal(d), c.message(d)) << c.what;
    }
    {
        // The same name with the same coordinates is no contradiction.
        SharedAdjustmentData d = base();
        // Same name and same coordinates: a point entered twice without conflict is let through.
        d.FixedName[2] = d.FixedName[1];
        d.FixedX[2] = d.FixedX[1];
        d.FixedY[2] = d.FixedY[1];
        EXPECT_TRUE(NetworkRefusal(d).isEmpty());
    }
}

TEST(PlaneGlobalTest, ResultFolderRefusals)
{
    QTemporaryDir dir;
    // a.mb does not exist here, so what counts is that its folder does.
    EXPECT_TRUE(ResultFolderRefusal(dir.filePath("a.mb")).isEmpty());
    const QString unsaved = QStringLiteral("Lỗi: Tệp số liệu chưa được ghi vào thư mục nào, không ghi được kết quả. "
                                           "Hãy ghi tệp số liệu rồi chạy bình sai lại");
    EXPECT_EQ(ResultFolderRefusal(QString()), unsaved);
    EXPECT_EQ(ResultFolderRefusal(QStringLiteral("a.mb")), unsaved);
    // A relative path is treated like a bare name: even with a folder in it, it does not say where
    // the document was saved.
    EXPECT_EQ(ResultFolderRefusal(QStringLiteral("sub/a.mb")), unsaved);
    const QString missing = dir.filePath("none/a.mb");
    EXPECT_EQ(ResultFolderRefusal(missing), QStringLiteral("Lỗi: Không ghi được kết quả vào thư mục: [") +
                                                QDir::toNativeSeparators(dir.filePath("none")) +
                                                QStringLiteral("]. Hãy ghi tệp số liệu vào thư mục khác rồi chạy bình sai lại"));

    // The adjustment refuses before it computes anything.
    SharedAdjustmentData data;
    PlaneAdjustmentState state;
    ScriptedPlaneHost host;
    host.config.fileName = QStringLiteral("net.mb");
    PlaneRun run(data, state, host);
    BuildSyntheticNetwork(data, SyntheticOptions{});
    EXPECT_THROW(AdjustPlaneNetworkConstrained(run), PlaneRunStopped);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text, unsaved);
    // No iteration was counted, so the refusal came before the adjustment began, although the
    // network itself is a valid one.
    EXPECT_EQ(state.IterationNo, 0);
    // These names are relative, so they look in the working directory, where results for a
    // document called net.mb would otherwise land.
    EXPECT_FALSE(QFileInfo::exists("net.xyh"));
    EXPECT_FALSE(QFileInfo::exists("net.xy"));
}
