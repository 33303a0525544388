// A whole plane run from the page's tables: a synthetic network (fixed
// points, angles, distances, no approximate coordinates) through the checks,
// the approximate coordinates, the constrained adjustment, the result files
// and the three reports. The observations are exact, so the adjusted
// coordinates are the truth.
#include "network/plane_engine/run/plane_run.h"

#include "tests/network/plane_engine/reports/report_test_support.h"
#include "tests/network/plane_engine/run/table_network.h"
#include "tests/network/plane_engine/scripted_plane_host.h"

#include "common/plane_geometry.h"
#include "platform/core/dialogs.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace {

using plane_engine::run::PlaneNetworkTables;

using plane_engine::testing::TruePoint;

// Points of a small network about 1 km across. The new points carry "{",
// "}" and "\" in their names: every report must still be whole.
const std::vector<TruePoint>& truth()
{
    static const std::vector<TruePoint> points = {
        {"GPS1", 2300000.000, 500000.000, true},  {"GPS2", 2300800.000, 500100.000, true},
        {"GPS3", 2300300.000, 501200.000, true},  {"P{1}", 2300450.123, 500350.456, false},
        {"P\\2", 2300905.789, 500702.321, false}, {"P}3{", 2300210.654, 500760.987, false},
        {"M{4}\\1", 2300620.111, 501010.222, false},
    };
    return points;
}

PlaneNetworkTables syntheticTables() { return plane_engine::testing::tablesOfTruth(truth()); }

// A run's host with the run's steps plugged in: its questions recorded and
// passed on to the window's dialogs, the messages of a stop kept.
class RecordingRunHost {
public:
    plane_engine::PlaneEngineHost host;
    plane_engine::PlaneEngineSettings& config = host.settings;
    plane_engine::run::PlaneRunResults results;
    QStringList questions;
    QStringList shownErrors;

    RecordingRunHost()
    {
        plane_engine::run::PlugPlaneRunSteps(host, results);
        questions_.next = host.window.questions;
        host.window.questions = &questions_;
        host.window.errors = &errors_;
    }
    RecordingRunHost(const RecordingRunHost&) = delete;
    RecordingRunHost& operator=(const RecordingRunHost&) = delete;
    operator plane_engine::PlaneEngineHost&() { return host; }

private:
    struct Questions : platform::Dialogs {
        RecordingRunHost& owner;
        platform::Dialogs* next = nullptr;
        explicit Questions(RecordingRunHost& o) : owner(o) {}
        platform::DialogAnswer ask(const QString& caption, const QString& text, platform::DialogButtons buttons,
                                   platform::DialogIcon icon) override
        {
            owner.questions << caption + QStringLiteral(": ") + text;
            return next ? next->ask(caption, text, buttons, icon) : platform::defaultAnswer(buttons);
        }
    };
    Questions questions_{*this};
    plane_engine::testing::MessageRecorder errors_{shownErrors};
};

QStringList fileLines(const QString& path)
{
    platform::DecodedText text;
    if (!platform::readTextFile(path, &text))
        return {};
    return text.text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

TEST(PlaneRun, SyntheticNetworkFromTablesToReports)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::ScriptedDialogs dialogs;
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    RecordingRunHost host;
    host.config.fileName = dir.filePath(QStringLiteral("luoi.mb"));
    host.config.projection = plane_engine::ProjectionChoice::None; // the truth is plane
    host.config.language = plane_engine::ReportLanguage::English;
    host.config.lengthDecimals = 4;
    plane_engine::PlaneRun run(data, state, host);

    const PlaneNetworkTables tables = syntheticTables();
    ASSERT_GE(tables.angles.size(), 10u);
    ASSERT_GE(tables.distances.size(), 8u);
    ASSERT_NO_THROW(plane_engine::run::RunPlaneNetwork(run, tables)) << host.shownErrors.join('\n').toStdString();
    EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join('\n').toStdString();
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_TRUE(state.Converged);

    // Every new point was placed by a point-fixing method, none read from a file.
    ASSERT_EQ(int(host.results.placedBy.size()), data.PointCount + 1);
    for (int i = 1; i <= data.NewCount; ++i) {
        EXPECT_NE(host.results.placedBy[i], plane_engine::approx::ApproxMethod::None) << i;
        EXPECT_NE(host.results.placedBy[i], plane_engine::approx::ApproxMethod::FromFile) << i;
    }

    // The adjusted coordinates are the truth.
    ASSERT_EQ(data.NewCount, 4);
    ASSERT_EQ(data.FixedCount, 3);
    std::map<QString, const TruePoint*> byName;
    for (const TruePoint& q : truth())
        byName[q.name.toUpper()] = &q;
    for (int i = 1; i <= data.PointCount; ++i) {
        const TruePoint* q = byName[data.PointName[i]];
        ASSERT_NE(q, nullptr) << data.PointName[i].toStdString();
        EXPECT_NEAR(data.PointX[i], q->x, 1e-6) << q->name.toStdString();
        EXPECT_NEAR(data.PointY[i], q->y, 1e-6) << q->name.toStdString();
    }

    // The result files hold them to their decimals.
    for (const QString& ext : {QStringLiteral(".xyh"), QStringLiteral(".xy")}) {
        const QStringList lines = fileLines(dir.filePath(QStringLiteral("luoi") + ext));
        ASSERT_EQ(lines.size(), 7) << ext.toStdString();
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ASSERT_GE(f.size(), 3) << line.toStdString();
            const TruePoint* q = byName[f[0].toUpper()];
            ASSERT_NE(q, nullptr) << line.toStdString();
            EXPECT_NEAR(platform::parseDouble(f[1]), q->x, 5.1e-5) << line.toStdString();
            EXPECT_NEAR(platform::parseDouble(f[2]), q->y, 5.1e-5) << line.toStdString();
            EXPECT_EQ(line.endsWith(QStringLiteral(" *")), q->fixed) << line.toStdString();
        }
    }

    // The three reports: written, whole, and the names read back as typed.
    EXPECT_TRUE(host.results.reports.closure.written());
    EXPECT_TRUE(host.results.reports.adjustment.written());
    EXPECT_TRUE(host.results.reports.coordinate.written());
    for (const QString& name : {QStringLiteral("luoi.rtf"), QStringLiteral("luoi_THTD.rtf"), QStringLiteral("luoi_kl.rtf")}) {
        const QString rtf = report_test::readAll(dir.filePath(name));
        ASSERT_FALSE(rtf.isEmpty()) << name.toStdString();
        EXPECT_TRUE(report_test::bracesBalance(rtf)) << name.toStdString();
        // Escaped once: no escaped backslash runs into an escaped brace.
        EXPECT_FALSE(rtf.contains(QStringLiteral("\\\\\\{"))) << name.toStdString();
        EXPECT_FALSE(rtf.contains(QStringLiteral("\\\\\\}"))) << name.toStdString();
    }
    if (!report_test::haveProgram(QStringLiteral("unrtf")))
        GTEST_SKIP() << "unrtf is not installed";
    const QString text = report_test::unrtfText(dir.filePath(QStringLiteral("luoi.rtf")));
    // The accuracy summary names the points of the largest and smallest
    // position errors; both are new points, and all of those have braces or
    // a backslash in their names.
    // unrtf breaks the line at the tab before the value: take two lines.
    const auto summaryLine = [&](const QString& head) {
        const qsizetype at = text.indexOf(head);
        if (at < 0)
            return QString();
        const qsizetype first = text.indexOf(QLatin1Char('\n'), at);
        return text.mid(at, text.indexOf(QLatin1Char('\n'), first + 1) - at);
    };
    for (const QString& head : {QStringLiteral("Root mean square position error max"),
                                QStringLiteral("Root mean square position error min")}) {
        const QString line = summaryLine(head);
        ASSERT_FALSE(line.isEmpty()) << head.toStdString();
        bool named = false;
        for (const TruePoint& q : truth())
            named |= !q.fixed && line.contains(QStringLiteral("(") + q.name.toUpper() + QStringLiteral(")"));
        EXPECT_TRUE(named) << line.toStdString();
    }
    for (const TruePoint& q : truth())
        EXPECT_TRUE(text.contains(q.name.toUpper())) << q.name.toStdString();
    const QString sheet = report_test::unrtfText(dir.filePath(QStringLiteral("luoi_THTD.rtf")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("M{4}\\1"))) << sheet.toStdString();
}

TEST(PlaneRun, CheckOnlyRunWritesTheClosureReportTheApproximateCoordinatesAndNoResults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::ScriptedDialogs dialogs;
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    RecordingRunHost host;
    host.config.fileName = dir.filePath(QStringLiteral("luoi.mb"));
    host.config.projection = plane_engine::ProjectionChoice::None;
    host.config.checkOnlyRun = true;
    plane_engine::PlaneRun run(data, state, host);
    plane_engine::run::RunPlaneNetwork(run, syntheticTables());
    EXPECT_TRUE(host.results.reports.closure.written());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("luoi_kl.rtf"))));
    // The check computes the approximate coordinates and writes them.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("luoi.xy"))));
    for (const QString& name : {QStringLiteral("luoi.xyh"), QStringLiteral("luoi.rtf"), QStringLiteral("luoi_THTD.rtf")})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_FALSE(host.results.placedBy.empty());
}

TEST(PlaneRun, APointNoMethodReachesStopsTheRunBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::ScriptedDialogs dialogs;
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    RecordingRunHost host;
    host.config.fileName = dir.filePath(QStringLiteral("luoi.mb"));
    host.config.projection = plane_engine::ProjectionChoice::None;
    plane_engine::PlaneRun run(data, state, host);
    PlaneNetworkTables tables = syntheticTables();
    // A station with one angle between two fixed points and nothing else.
    tables.angles.push_back({QStringLiteral("GPS1"), QStringLiteral("LOOSE"), QStringLiteral("GPS2"), 450000.0});
    EXPECT_THROW(plane_engine::run::RunPlaneNetwork(run, tables), plane_engine::PlaneRunStopped);
    EXPECT_TRUE(state.EngineErrorLog.isEmpty()); // shown and emptied
    bool named = false;
    for (const QString& line : host.shownErrors)
        named |= line.contains(QStringLiteral("LOOSE"));
    EXPECT_TRUE(named) << host.shownErrors.join(QLatin1Char(10)).toStdString() << " / " << host.questions.join(QLatin1Char(10)).toStdString();
    for (const QString& name : {QStringLiteral("luoi.xyh"), QStringLiteral("luoi.xy"), QStringLiteral("luoi.rtf"),
                                QStringLiteral("luoi_THTD.rtf")})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
}

TEST(PlaneRun, TablesTheEngineCannotTakeAreRefusedAndNothingIsWritten)
{
    const struct {
        const char* what;
        std::function<void(PlaneNetworkTables&, QString&)> spoil; // the tables and the data file name
        QString message;
    } cases[] = {
        {"a NaN angle", [](PlaneNetworkTables& t, QString&) { t.angles[2].packed = std::nan(""); },
         QStringLiteral("Lỗi số liệu: góc %1 không phải là số")},
        {"an infinite distance", [](PlaneNetworkTables& t, QString&) { t.distances[1].distance = INFINITY; },
         QStringLiteral("Lỗi số liệu: cạnh %2 không phải là số")},
        {"a fixed name twice with other coordinates",
         [](PlaneNetworkTables& t, QString&) { t.fixedPoints.push_back({QStringLiteral("gps2"), 2300800.0, 500100.01}); },
         QStringLiteral("Lỗi số liệu: điểm gốc gps2 được nhập hai lần với tọa độ khác nhau")},
        {"no fixed point", [](PlaneNetworkTables& t, QString&) { t.fixedPoints.clear(); },
         QStringLiteral("Lỗi: Lưới không có điểm gốc nào (số điểm gốc = 0), không thể bình sai theo phương pháp phụ thuộc")},
        {"a data file never saved", [](PlaneNetworkTables&, QString& file) { file = QStringLiteral("luoi.mb"); },
         QStringLiteral("Lỗi: Tệp số liệu chưa được ghi vào thư mục nào, không ghi được kết quả. Hãy ghi tệp số liệu "
                        "rồi chạy bình sai lại")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        platform::ScriptedDialogs dialogs;
        plane_engine::SharedAdjustmentData data;
        plane_engine::PlaneAdjustmentState state;
        RecordingRunHost host;
        QString file = dir.filePath(QStringLiteral("luoi.mb"));
        PlaneNetworkTables tables = syntheticTables();
        c.spoil(tables, file);
        host.config.fileName = file;
        host.config.projection = plane_engine::ProjectionChoice::None;
        plane_engine::PlaneRun run(data, state, host);
        const plane_engine::run::AngleRow& a = tables.angles[2];
        const plane_engine::run::DistanceRow& r = tables.distances[1];
        const QString message = QString(c.message)
                                    .replace(QStringLiteral("%1"), a.left + "-" + a.middle + "-" + a.right)
                                    .replace(QStringLiteral("%2"), r.from + "-" + r.to);
        EXPECT_THROW(plane_engine::run::RunPlaneNetwork(run, tables), plane_engine::PlaneRunStopped);
        EXPECT_EQ(host.shownErrors, QStringList{message});
        ASSERT_FALSE(dialogs.asked().empty());
        EXPECT_EQ(dialogs.asked().back().text, message);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("luoi.xyh")));
    }
}

TEST(PlaneRun, AGrossDistanceIsSaidInTheReportInBothLanguages)
{
    // One distance 0.5 m off: the run asks (No: write), the report names it in
    // red and closes on the failure; the same tables without it pass silently.
    for (bool gross : {false, true}) {
        for (auto language : {plane_engine::ReportLanguage::Vietnamese, plane_engine::ReportLanguage::English}) {
            SCOPED_TRACE(testing::Message() << (gross ? "gross" : "clean") << " " << int(language));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            platform::ScriptedDialogs dialogs;
            if (gross)
                dialogs.queue(platform::DialogAnswer::No);
            plane_engine::SharedAdjustmentData data;
            plane_engine::PlaneAdjustmentState state;
            RecordingRunHost host;
            host.config.fileName = dir.filePath(QStringLiteral("luoi.mb"));
            host.config.projection = plane_engine::ProjectionChoice::None;
            host.config.angleGridCorrection = false;
            host.config.language = language;
            plane_engine::PlaneRun run(data, state, host);
            PlaneNetworkTables tables = plane_engine::testing::tablesOfTruth(
                truth(), [gross](int k) { return gross && k == 4 ? 0.5 : 0.0; });
            const plane_engine::run::DistanceRow grossRow = tables.distances[4];
            ASSERT_NO_THROW(plane_engine::run::RunPlaneNetwork(run, tables)) << host.shownErrors.join('\n').toStdString();
            EXPECT_EQ(dialogs.asked().size(), gross ? 1u : 0u);
            const QString rtf = report_test::readAll(dir.filePath(QStringLiteral("luoi.rtf")));
            const bool vi = language == plane_engine::ReportLanguage::Vietnamese;
            const QString failed = platform::report::rtfEscape(vi ? QStringLiteral("KHÔNG ĐẠT") : QStringLiteral("FAILED"));
            EXPECT_EQ(rtf.contains(failed), gross);
            using platform::report::rtfEscape;
            const QString named = QStringLiteral("\\cf1 ") + rtfEscape(vi ? QStringLiteral("cạnh ") : QStringLiteral("distance ")) +
                                  rtfEscape(grossRow.from.toUpper()) + "-" + rtfEscape(grossRow.to.toUpper()) + ": v = ";
            EXPECT_EQ(rtf.contains(named), gross) << named.toStdString();
            EXPECT_TRUE(rtf.contains(platform::report::rtfEscape(vi ? QStringLiteral("8. Kiểm định toàn cục mô hình")
                                                                    : QStringLiteral("8. Global test of the model (95 %)"))));
        }
    }
}

// A network the builder writes from four new and three known points: no angle
// at a known point, so the points are first computed in a local system round
// A, which reaches B through N1 and N2; N3 and N4 are then fixed from the
// turned N1, N2 and the known C and A. The run adjusts it, and the adjusted
// points lie where the builder's coordinates put them (its observations are
// rounded to 1" and 1 mm).
TEST(PlaneRun, ANetworkReachingItsSecondKnownPointThroughALocalSystemAdjusts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::ScriptedDialogs dialogs;
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    RecordingRunHost host;
    host.config.fileName = dir.filePath(QStringLiteral("luoi.mb"));
    host.config.projection = plane_engine::ProjectionChoice::None;
    host.config.angleGridCorrection = false;
    plane_engine::PlaneRun run(data, state, host);
    PlaneNetworkTables tables;
    tables.fixedPoints = {{"A", 2326500.000, 585500.000}, {"B", 2326800.000, 586300.000}, {"C", 2325700.000, 586400.000}};
    tables.angles = {{"A", "N1", "N2", 1082606}, {"N1", "N2", "B", 1655750},  {"N2", "N3", "C", 1680641},
                     {"N3", "N4", "A", 2640446}, {"N4", "N1", "N3", 2845854}, {"B", "N2", "N1", 1940210}};
    tables.distances = {{"A", "N1", 447.218},  {"N1", "N2", 353.557}, {"N2", "B", 291.550},  {"N2", "N3", 509.906},
                        {"N3", "C", 380.792},  {"N3", "N4", 522.020}, {"N4", "A", 650.006}, {"N1", "N3", 430.120}};
    ASSERT_NO_THROW(plane_engine::run::RunPlaneNetwork(run, tables)) << host.shownErrors.join('\n').toStdString();
    EXPECT_TRUE(state.Converged);
    const std::map<QString, std::pair<double, double>> builder = {
        {"N1", {2326300, 585900}}, {"N2", {2326550, 586150}}, {"N3", {2326050, 586250}}, {"N4", {2325900, 585750}}};
    ASSERT_EQ(data.NewCount, 4);
    for (int i = 1; i <= data.NewCount; ++i) {
        const auto it = builder.find(data.PointName[i]);
        ASSERT_NE(it, builder.end()) << data.PointName[i].toStdString();
        // the distances carry the builder's scale of about 1e-5
        EXPECT_NEAR(data.PointX[i], it->second.first, 0.02) << it->first.toStdString();
        EXPECT_NEAR(data.PointY[i], it->second.second, 0.02) << it->first.toStdString();
    }
}
