// The whole plane run of a network given as the page's grid rows, one a
// line, as one process from the file to its written results: the data
// checks, the closure check and its report, the approximate coordinates, the
// constrained adjustment, the result files, the adjustment and the
// adjusted-coordinate reports and the figure file. It is what the big-job
// bench times beside its peer, whole processes alternated.
//
//     plane_rows_run NET.rows [OUT_FOLDER]
//
// The rows (blank-separated cells; X north, Y east in metres; angles packed
// DDDMMSS.s clockwise from left to right; own errors in seconds and metres,
// 0 or absent: the common a-priori error):
//     O angle 4.58"        the a-priori error boxes as typed ("angle",
//     O dist_a 3mm         "dist_a", "dist_b", "azimuth")
//     F name X Y           a fixed point
//     A left station right DDDMMSS.s [error]
//     D from to metres [error]
//     Z from to DDDMMSS.s [error]      an azimuth
// Lines starting with '#' are comments. The results are written into
// OUT_FOLDER (default: the folder of NET.rows) under NET's base name:
// NET.rtf, NET_kl.rtf, NET_THTD.rtf, NET.xy and NET.xyh. No reduction
// to the projection plane or for height. PLANE_RUN_STAGES=1 prints each
// stage's time and own peak memory (the freeing of the reports the run
// replaced the last stage), and the run's status texts with their times, on
// the standard error (it resets the kernel's high-water mark at every stage,
// so an outside peak is then only the last stage's). Exit status 0 when the run wrote its results, 1 when it
// stopped, 2 for unusable arguments or rows.
#include "network/plane_engine/run/plane_run.h"

#include "bench/network/plane_engine/run/stage_clock.h"
#include "platform/core/dialogs.h"
#include "platform/report/rtf_document.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

using plane_engine::run::PlaneNetworkTables;

// Answers the a-priori boxes' "= 0" questions with Yes (the default error is
// then taken; a network whose every observation has its own error does not
// use it) and every other box with its default, as a user who lets the run
// go on would.
class RowsRunDialogs : public platform::Dialogs {
public:
    RowsRunDialogs() : previous_(platform::Dialogs::install(this)) {}
    ~RowsRunDialogs() override { platform::Dialogs::install(previous_); }
    platform::DialogAnswer ask(const QString& caption, const QString& text, platform::DialogButtons buttons,
                               platform::DialogIcon) override
    {
        if (text.contains(QStringLiteral(" = 0  ")))
            return platform::DialogAnswer::Yes;
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return platform::defaultAnswer(buttons);
    }

private:
    platform::Dialogs* previous_;
};

// With the stages printed: every status text of the run with the seconds
// since the run started, so the steps inside a stage show too.
class StampedStatus : public platform::RunStatus {
public:
    StampedStatus() { clock_.start(); }
    void showText(const QString& text) override
    {
        std::fprintf(stderr, "  %8.3f s  %s\n", clock_.nsecsElapsed() / 1e9, qPrintable(text));
    }
    void showProgress(const QString&, int64_t, int64_t) override {}
    void clear() override {}
    void processEvents() override {}

private:
    QElapsedTimer clock_;
};

struct RowsFile {
    PlaneNetworkTables tables;
    std::optional<QString> angleError, distanceA, distanceB, azimuthError;
};

bool number(std::string_view text, double& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The blank-separated fields of a line, at most 8 (more are not read).
int splitFields(std::string_view line, std::string_view (&f)[8])
{
    int n = 0;
    size_t at = 0;
    while (n < 8) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        if (at >= line.size())
            break;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
            ++at;
        f[n++] = line.substr(start, at - start);
    }
    return n;
}

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The rows of `path`; a message on the standard error and nothing for a
// line it cannot read.
std::optional<RowsFile> readRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const std::string_view all(bytes.constData(), size_t(bytes.size()));
    RowsFile rows;
    // Room for every row at once: the lines of each kind counted first.
    size_t counts[128] = {};
    for (size_t at = 0; at < all.size();) {
        const unsigned char kind = static_cast<unsigned char>(all[at]);
        if (kind < 128)
            ++counts[kind];
        const size_t end = all.find('\n', at);
        at = end == std::string_view::npos ? all.size() : end + 1;
    }
    rows.tables.fixedPoints.reserve(counts['F']);
    rows.tables.angles.reserve(counts['A']);
    rows.tables.distances.reserve(counts['D']);
    rows.tables.azimuths.reserve(counts['Z']);
    // A point's name is one shared text, however many rows name it.
    std::unordered_map<std::string_view, QString> names;
    names.reserve(counts['F'] + counts['A'] / 4 + 16);
    const auto name = [&](std::string_view s) -> const QString& {
        auto [it, added] = names.try_emplace(s);
        if (added)
            it->second = text(s);
        return it->second;
    };
    int lineNo = 0;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        std::string_view f[8];
        const int n = splitFields(line, f);
        if (n == 0 || f[0].front() == '#')
            continue;
        const auto bad = [&] {
            std::fprintf(stderr, "%s:%d: cannot read the row\n", qPrintable(path), lineNo);
            return std::nullopt;
        };
        const auto ownError = [&](int column, double& error) {
            error = 0;
            return n <= column || number(f[column], error);
        };
        if (f[0] == "O" && n == 3) {
            if (f[1] == "angle")
                rows.angleError = text(f[2]);
            else if (f[1] == "dist_a")
                rows.distanceA = text(f[2]);
            else if (f[1] == "dist_b")
                rows.distanceB = text(f[2]);
            else if (f[1] == "azimuth")
                rows.azimuthError = text(f[2]);
            else
                return bad();
        } else if (f[0] == "F" && n >= 4) {
            plane_engine::run::FixedPointRow r{name(f[1])};
            if (!number(f[2], r.x) || !number(f[3], r.y))
                return bad();
            rows.tables.fixedPoints.push_back(std::move(r));
        } else if (f[0] == "A" && n >= 5) {
            plane_engine::run::AngleRow r{name(f[1]), name(f[2]), name(f[3])};
            if (!number(f[4], r.packed) || !ownError(5, r.ownError))
                return bad();
            rows.tables.angles.push_back(std::move(r));
        } else if (f[0] == "D" && n >= 4) {
            plane_engine::run::DistanceRow r{name(f[1]), name(f[2])};
            if (!number(f[3], r.distance) || !ownError(4, r.ownError))
                return bad();
            rows.tables.distances.push_back(std::move(r));
        } else if (f[0] == "Z" && n >= 4) {
            plane_engine::run::AzimuthRow r{name(f[1]), name(f[2])};
            if (!number(f[3], r.packed) || !ownError(4, r.ownError))
                return bad();
            rows.tables.azimuths.push_back(std::move(r));
        } else {
            return bad();
        }
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: plane_rows_run NET.rows [OUT_FOLDER]\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QFileInfo info(input);
    const QDir out(QFileInfo(argc > 2 ? QString::fromLocal8Bit(argv[2]) : info.absolutePath()).absoluteFilePath());
    if (!out.exists()) {
        std::fprintf(stderr, "no folder %s\n", qPrintable(out.path()));
        return 2;
    }
    std::optional<plane_engine::bench::StageClock> clock;
    if (qEnvironmentVariableIntValue("PLANE_RUN_STAGES") == 1)
        clock.emplace();
    const std::optional<RowsFile> rows = readRows(input);
    if (!rows)
        return 2;
    if (clock)
        clock->mark("reading the rows");

    RowsRunDialogs dialogs;
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    plane_engine::PlaneEngineHost host;
    plane_engine::run::PlaneRunResults results;
    plane_engine::run::PlugPlaneRunSteps(host, results);
    plane_engine::PlaneEngineSettings& s = host.settings;
    s.fileName = out.filePath(info.completeBaseName() + QStringLiteral(".mb"));
    s.projection = plane_engine::ProjectionChoice::None;
    s.distanceReduction = plane_engine::DistanceReduction::None;
    s.angleGridCorrection = false;
    s.reportDate = QDate(2024, 1, 1); // the same reports on any day
    if (rows->angleError)
        s.angleErrorText = *rows->angleError;
    if (rows->distanceA)
        s.distanceErrorAText = *rows->distanceA;
    if (rows->distanceB)
        s.distanceErrorBText = *rows->distanceB;
    if (rows->azimuthError)
        s.azimuthErrorText = *rows->azimuthError;
    StampedStatus stamped;
    if (clock) {
        plane_engine::bench::TimePlaneRunStages(host, *clock);
        host.window.status = &stamped;
    }
    plane_engine::PlaneRun run(data, state, host);
    try {
        plane_engine::run::RunPlaneNetwork(run, rows->tables);
    } catch (const plane_engine::PlaneRunStopped& stopped) {
        std::fprintf(stderr, "%s\n", stopped.what());
        return 1;
    }
    if (clock)
        clock->mark("the rest of the run");
    // The last run's reports, replaced, are freed on a thread of their own
    // while the run ends; the process waits for them before it ends.
    platform::report::waitForReplacedReports();
    if (clock) {
        clock->mark("freeing the replaced reports");
        char title[160];
        std::snprintf(title, sizeof title, "%s: %d points, %d observations", argv[1], data.PointCount,
                      data.AngleCount + data.DistanceCount + data.AzimuthCount);
        clock->print(title);
    }
    return 0;
}
