/*
 * Prepares point files for a coordinate-transfer program, runs that program and brings its text
 * reports back into the grids. Reports are read by column position: one parser fills a
 * TTransferReport for the result block and the iteration, another matches report lines with point
 * rows to fill the common-point grid. The iteration keeps nothing between calls: each call
 * recomputes its targets from the grid, compares them with the last report and returns new guesses
 * or the final listing. TransferRun is driven by start() and then repeated poll() calls, which
 * watch the report file and not the process.
 */
#include "datum/transfer_bridge.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/list_text.h"
#include "common/names.h"
#include "datum/geodesy.h"
#include "datum/job.h"
#include "datum/projection/transverse_mercator.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace datum {

namespace {

struct Columns {
    TBlockColumns c;
    bool valid = false;
};

// Row 1 holds the column headings. The name heading must occur at least twice because the callers
// also address a second block at newBlock. Test valid before using an index.
Columns columnsOf(const platform::GridModel& grid)
{
    Columns r;
    const QStringList h = grid.rowCells(1);
    r.c = FineColCu(h);
    int names = 0;
    for (const QString& s : h)
        if (s.trimmed() == kHeaderName)
            ++names;
    r.valid = names >= 2 && r.c.name > 0 && r.c.X > 0 && r.c.Y > 0;
    return r;
}

// Width 8 with 3 decimals, and the leading zeros that give X seven and Y six
// integer digits.
QString padded(double v, bool isX)
{
    QString s = platform::formatFixed(v, 3, 8);
    // The range is tested on the unrounded absolute value. X 345678.9 becomes "345678.900" and
    // then "0345678.900"; Y 56789.1 becomes "056789.100". Values outside these ranges, such as X
    // with seven digits, keep the formatted text.
    const double a = std::fabs(v);
    if (isX && a >= 100000.0 && a < 1000000.0)
        s = QStringLiteral("0") + s.trimmed();
    else if (isX && a >= 10000.0 && a < 100000.0)
        s = QStringLiteral("00") + s.trimmed();
    else if (!isX && a >= 10000.0 && a < 100000.0)
        s = QStringLiteral("0") + s.trimmed();
    return s;
}

// A line's columns by the list's rule, laid out once for the line and made
// into strings only as they are read.
struct LineColumns {
    // A view, not a copy: the text given to of() must outlive the reading of its columns.
    QStringView line;
    ColumnLayout layout;
    int count = 0;
    void of(QStringView l)
    {
        line = l;
        ComputeColumns(line, ColumnRule::Normal, layout);
        count = layout.count;
    }
    QString operator()(int k) const { return layout.column(line, k).trimmed().toString(); }
};

} // namespace

QString notFoundMessage(const QString& path) { return QStringLiteral("Không tìm thấy: ") + path; }

QString iterationGuessFile(const QString& jobFile) { return StripPathExt(jobFile) + QStringLiteral("_trans.t72"); }
QString iterationReportFile(const QString& jobFile) { return StripPathExt(jobFile) + QStringLiteral("_trans.rpt"); }
QString finalReportFile(const QString& jobFile) { return StripPathExt(jobFile) + QStringLiteral(".tpt"); }
QString reportOfInput(const QString& inputFile) { return StripPathExt(inputFile) + QStringLiteral(".rpt"); }

QString datFileOf(const QString& jobFile, const QString& programFolder)
{
    if (isTemplateName(jobFile))
        return QDir(programFolder).filePath(QStringLiteral("Trans1.dat"));
    return StripPathExt(jobFile) + QStringLiteral(".dat");
}

QString t72Line(int number, const TTransferPoint& p)
{
    return QString::number(number) + u'\t' + p.name + u'\t' + padded(p.X, true) + u'\t' + padded(p.Y, false);
}

QStringList transferDatLines(const platform::GridModel& grid)
{
    QStringList lines;
    const Columns c = columnsOf(grid);
    if (!c.valid)
        return lines;
    // Integer digits padded (X to 7 from 5 or 6, Y to 6 from 4 or 5), ".000"
    // added to a text without a decimal point.
    auto pad = [](QString s, bool isX) {
        s = s.trimmed();
        const qsizetype dot = s.indexOf(u'.');
        // Without a point the whole text counts as integer digits: X "345678" becomes "0345678"
        // and then "0345678.000", while Y "56789.5" becomes "056789.5" with its decimals
        // untouched.
        const qsizetype digits = dot < 0 ? s.size() : dot;
        if (isX && (digits == 5 || digits == 6))
            s = QString(7 - digits, u'0') + s;
        else if (!isX && (digits == 4 || digits == 5))
            s = QString(6 - digits, u'0') + s;
        if (dot < 0)
            s += QStringLiteral(".000");
        return s;
    };
    int n = 0;
    for (int r = 2; r < grid.rowCount(); ++r) {
        const QString X = grid.cell(c.c.X, r).trimmed(), Y = grid.cell(c.c.Y, r).trimmed();
        if (X.isEmpty() || Y.isEmpty()) {
            // The empty line keeps the place of the row, but n is not raised, so the numbers run
            // on without a gap: points in rows 2 and 4 are numbered 1 and 2.
            lines << QString();
            continue;
        }
        ++n;
        QString name = grid.cell(c.c.name, r).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Diem%1").arg(n);
        lines << QStringList{QString::number(n), name, pad(X, true), pad(Y, false)}.join(u'\t');
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TTransferReport parseTransferReport(const QString& text)
{
    TTransferReport r;
    int header = -1, end = -1;
    LineColumns col;
    platform::forEachLine(text, [&](int n, QStringView line) {
        // Counted even after the end line, because the iteration judges by the total whether there
        // is a report to use.
        ++r.lineCount;
        if (end >= 0)
            return;
        col.of(line);
        const int count = col.count;
        if (count < 2)
            return;
        const QString c0 = col(0), c1 = col(1);
        if (count > 11 && c0 == QLatin1String("Old") && c1 == QLatin1String("central")) {
            r.hasMeridian = true;
            r.oldDegrees = col(3);
            r.oldMinutes = col(4);
            r.newDegrees = col(10);
            r.newMinutes = col(11);
            // The scale is the last column but one, counted from the end of the line, and only its
            // beginning is compared, so "0.99990" still counts as 0.9999.
            const QString scale = col(count - 2);
            r.newZoneId = scale.startsWith(QLatin1String("0.9999")) ? 0 : scale.startsWith(QLatin1String("0.9996")) ? 1 : -1;
        } else if (header < 0 && c0 == QLatin1String("Name") && c1 == QLatin1String("ID")) {
            header = n;
        } else if (header >= 0 && c0 == QLatin1String("The") && c1 == QLatin1String("result")) {
            end = n;
        }
    });
    if (header < 0 || end < 0)
        return r;
    r.complete = true;
    // The points: the lines after the heading but the last before the end.
    platform::forEachLine(text, [&](int n, QStringView line) {
        if (n >= end - 1)
            return false;
        if (n <= header)
            return true;
        col.of(line);
        if (col.count >= 6)
            r.points.push_back({col(1), col(2), col(3), col(4), col(5)});
        return true;
    });
    return r;
}

TTransferReport readTransferReport(const QString& fileName)
{
    QString text;
    if (!QFileInfo::exists(fileName) || !LoadListText(fileName, &text))
        return {};
    return parseTransferReport(text);
}

int TinhchuyenHN72toVN2000(platform::GridModel& grid, const TTransferReport& report)
{
    const Columns c = columnsOf(grid);
    if (!c.valid || !report.complete)
        return 0;
    const int R = c.c.newBlock;
    // Points go in by their order in the report, not by name: the first to row 2, the second to
    // row 3.
    int row = 1;
    for (const TReportPoint& p : report.points) {
        ++row;
        if (grid.rowCount() <= row)
            grid.setRowCount(row + 1);
        grid.setCell(R + 1, row, p.X);
        grid.setCell(R + 2, row, p.Y);
        grid.setCell(R, row, grid.cell(c.c.name, row));
    }
    // A complete report without points also gives 0, as row is then still 1.
    return row >= 2 ? row : 0;
}

int OpenGeoTooldao(platform::GridModel& common, const platform::GridModel& points, const QString& reportText)
{
    const Columns cc = columnsOf(common), cp = columnsOf(points);
    if (!cc.valid || !cp.valid)
        return 0;
    LineColumns col;
    int start = 0;
    platform::forEachLine(reportText, [&](int n, QStringView line) {
        col.of(line);
        if (col.count < 4)
            return true;
        auto up = [&](int k) { return col(k).toUpper(); };
        if (up(0) == QLatin1String("NAME") && up(1) == QLatin1String("ID") && up(2) == QLatin1String("X72") &&
            up(3) == QLatin1String("Y72")) {
            start = n + 1;
            return false;
        }
        return true;
    });
    // The rows run to the first empty line past the heading: the grid
    // grows to them, not to the report's every line.
    int end = -1, lines = 0;
    platform::forEachLine(reportText, [&](int n, QStringView line) {
        lines = n + 1;
        if (n >= start && line.trimmed().isEmpty()) {
            end = n;
            return false;
        }
        return true;
    });
    if (end < 0)
        end = std::max(start, lines);
    // Two title rows stand on top: with start 10 and end 14, four lines need six rows, the last
    // being row 5.
    common.setRowCount(std::max(common.rowCount(), end - start + 2));
    // Coordinates are compared as texts with three decimals, so "345678.9" equals "0345678.900"; a
    // text that is not a number is compared as it stands.
    auto three = [](const QString& text) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        return ok ? platform::formatFixed(v, 3) : text.trimmed();
    };
    int read = 0, last = 1;
    platform::forEachLine(reportText, [&](int n, QStringView line) {
        if (n < start)
            return true;
        if (line.trimmed().isEmpty())
            return false;
        // k counts report lines, not accepted ones. A line that fails the test below still uses up
        // its number, so the later lines keep meeting their own grid row.
        const int k = n - start + 1;
        const int row = k + 1;
        col.of(line);
        if (col.count < 6 || row >= points.rowCount())
            return true;
        const QString name = col(1);
        if (name.toUpper() != points.cell(cp.c.name, row).trimmed().toUpper() ||
            three(col(2)) != three(points.cell(cp.c.X, row)) || three(col(3)) != three(points.cell(cp.c.Y, row)))
            return true;
        common.setCell(0, row, QString::number(k));
        common.setCell(cc.c.name, row, name + u'\'');
        common.setCell(cc.c.X, row, col(4));
        common.setCell(cc.c.Y, row, col(5));
        common.setCell(cc.c.newBlock, row, name);
        common.setCell(cc.c.newBlock + 1, row, col(2));
        common.setCell(cc.c.newBlock + 2, row, col(3));
        ++read;
        last = row;
        return true;
    });
    // Leaves two rows below the last one filled, and five rows at least: last 4 gives 7 rows,
    // nothing read gives 5.
    common.setRowCount(std::max(5, last + 3));
    common.setCell(1, 0, QStringLiteral("Hệ tọa độ phẳng HN-72"));
    common.setCell(5, 0, QStringLiteral("Hệ tọa độ phẳng VN-2000"));
    return read;
}

TIterationStep TranVN2000toHN72(platform::GridModel& grid, const QString& jobFile, const TTransferReport* report,
                                const TIterationSettings& s, TCellMarks& marks)
{
    TIterationStep step;
    const Columns c = columnsOf(grid);
    if (!c.valid)
        return step;
    const int R = c.c.newBlock;
    struct Point {
        int row;
        QString name, sentX, sentY;
        double Xn, Yn, Xs, Ys;
    };
    std::vector<Point> points;
    // An empty cell is no error and only clears present. A text that is not a number is marked
    // before fail() throws, so the caller still has the mark after the exception.
    auto number = [&](int column, int row, const QString& which, bool& present) {
        const QString text = grid.cell(column, row).trimmed();
        present = !text.isEmpty();
        if (!present)
            return 0.0;
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) {
            marks.select(column, row, which == QLatin1String("X") ? kMsgXBad : kMsgYBad);
            platform::fail(QStringLiteral("Dòng: %1 cột %2, tọa độ %3 không đúng số thực").arg(row).arg(column).arg(which));
        }
        return v;
    };
    for (int row = 2; row < grid.rowCount(); ++row) {
        bool hasX = false, hasY = false;
        const double X = number(c.c.X, row, QStringLiteral("X"), hasX);
        const double Y = number(c.c.Y, row, QStringLiteral("Y"), hasY);
        // A zero coordinate counts as missing, like an empty cell.
        if (!hasX || !hasY || X == 0.0 || Y == 0.0)
            continue;
        // To the new meridian on WGS-84 with the iteration's scale, to the millimetre.
        double B = 0, L = 0, Xn = 0, Yn = 0;
        XYtoBL(kWgs84.a, kWgs84.e2(), X, Y, s.L0CuLap, s.K, 0.0, B, L);
        BLtoXY(kWgs84.a, kWgs84.e2(), B * kRadiansPerDegree, L * kRadiansPerDegree, s.L0MoiLap, s.K, 0.0, Xn, Yn);
        Xn = std::round(Xn * 1000.0) / 1000.0;
        Yn = std::round(Yn * 1000.0) / 1000.0;
        points.push_back({row, grid.cell(1, row).trimmed(), grid.cell(c.c.X, row).trimmed(),
                          grid.cell(c.c.Y, row).trimmed(), Xn, Yn, 0, 0});
        step.LineTF = row;
    }
    const bool fromReport = report && report->lineCount >= 9;
    // Points and report lines are paired by index below, so with differing counts a point could
    // meet another's result. The step returns with finished set but without guesses or listing,
    // and the grid is unchanged.
    if (fromReport && (!report->complete || report->points.size() != points.size())) {
        step.countMismatch = true;
        step.finished = true;
        step.message = QStringLiteral("Số điểm trong File: ") + jobFile + QStringLiteral(" Khác trong file: ") +
                       iterationReportFile(jobFile);
        return step;
    }
    std::vector<TTransferPoint> guesses;
    int agree = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const Point& p = points[k];
        double Xr = 0, Yr = 0, Xs = 0, Ys = 0, X72, Y72;
        if (fromReport) {
            const TReportPoint& q = report->points[k];
            Xs = q.sentX.toDouble();
            Ys = q.sentY.toDouble();
            Xr = q.X.toDouble();
            Yr = q.Y.toDouble();
            // The error found in the new system, divided by K, moves the last guess. With Xn
            // 2345678.123, Xr 2345678.623 and K 0.9999 the difference of -0.5 moves Xs by about
            // -0.50005.
            X72 = (p.Xn - Xr) / s.K + Xs;
            Y72 = (p.Yn - Yr) / s.K + Ys;
        } else {
            // No report yet, so the start is a guess by scale alone, for example 2000000 / 0.9999
            // = 2000200.020. Later reports correct what is left.
            X72 = p.Xn / s.K;
            Y72 = p.Yn / s.K;
        }
        // Both axes must lie strictly inside their tolerance. At the default 0.0004 a difference
        // of one millimetre already means another round.
        if (fromReport && std::fabs(p.Xn - Xr) < s.DXLap && std::fabs(p.Yn - Yr) < s.DYLap)
            ++agree;
        guesses.push_back({p.name, X72, Y72});
        step.t72 << t72Line(int(k) + 1, guesses.back());
    }
    // One point outside the tolerance sends all of them round again, with the new guesses in t72
    // and the grid untouched.
    if (!fromReport || agree != int(points.size()) || points.empty())
        return step;
    step.finished = true;
    step.tpt << QString() << QStringLiteral("\t\t\tGeneral Department of Land Administration")
             << QStringLiteral("\tCenter of Information - Documentation Archives for Land Administration (CIDALA)")
             << QStringLiteral("\t") + QString(74, u'-') << QStringLiteral("\tResult of coordinate transfer from VN-2000 to HN-72")
             << QString()
             << QStringLiteral("\tOld central meridian ") + s.oldDegrees + u' ' + s.oldMinutes +
                    QStringLiteral(" , project UTM, k0 = ") + platform::formatFixed(s.K, 4) +
                    QStringLiteral(". New central meridian ") + s.newDegrees + u' ' + s.newMinutes +
                    QStringLiteral(", project Gauss.")
             << QStringLiteral("\tData file: ") + jobFile << QString() << QString()
             << QStringLiteral("\tName\tID\tX2000\t\tY2000\t\tX72\t\tY72");
    // Old results are cleared in the point rows first, so that a row without a point does not keep
    // a value from an earlier run.
    for (int r = 2; r < grid.rowCount(); ++r) {
        grid.setCell(R + 1, r, QString());
        grid.setCell(R + 2, r, QString());
    }
    for (size_t k = 0; k < points.size(); ++k) {
        const Point& p = points[k];
        const TTransferPoint& g = guesses[k];
        step.tpt << QStringLiteral("\t%1\t").arg(k + 1) + p.name + u'\t' + p.sentX + u'\t' + p.sentY + u'\t' +
                        platform::formatFixed(g.X, 3) + u'\t' + platform::formatFixed(g.Y, 3);
        // Each result into the row its point came from.
        grid.setCell(c.c.name, p.row, grid.cell(c.c.name, p.row));
        grid.setCell(R, p.row, grid.cell(c.c.name, p.row));
        grid.setCell(R + 1, p.row, platform::formatFixed(g.X, 3, 8));
        grid.setCell(R + 2, p.row, platform::formatFixed(g.Y, 3, 8));
    }
    step.tpt << QString() << QStringLiteral("\tThe result above is calculated by")
             << QStringLiteral("\tGeoTools - CoordTrans - Version 1.2")
             << QStringLiteral("\tIteration with the outside program by BRELKO 2019");
    step.message = kIterationFinished;
    return step;
}

// ---- The outside program -----------------------------------------------------------

TransferRun::TransferRun(QObject* parent) : QObject(parent) {}

TransferRun::~TransferRun() { endProcess(); }

bool TransferRun::start(const QString& program, const QString& inputFile, const QString& reportFile,
                        int timeoutSeconds)
{
    endProcess();
    error_.clear();
    reportFile_ = reportFile;
    timeoutSeconds_ = std::max(1, timeoutSeconds);
    if (program.trimmed().isEmpty()) {
        state_ = State::FailedToStart;
        error_ = kNoTransferProgram;
        return false;
    }
    if (!QFileInfo(program).isFile()) {
        state_ = State::FailedToStart;
        error_ = notFoundMessage(program);
        return false;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program);
    // The bare name is enough only because the next line makes the input's folder the working
    // directory.
    process_->setArguments({QFileInfo(inputFile).fileName()});
    process_->setWorkingDirectory(QFileInfo(inputFile).absolutePath());
    // Reports are at most as new as the start (file times have a resolution
    // of a second on some file systems).
    started_ = QDateTime::currentDateTime().addSecs(-1);
    process_->start();
    if (!process_->waitForStarted(5000)) {
        // errorString() has to be read before reset() destroys the process.
        error_ = notFoundMessage(program) + QStringLiteral(" (") + process_->errorString() + QStringLiteral(")");
        process_.reset();
        state_ = State::FailedToStart;
        return false;
    }
    state_ = State::Waiting;
    return true;
}

TransferRun::State TransferRun::poll()
{
    if (state_ != State::Waiting)
        return state_;
    const QFileInfo report(reportFile_);
    // The size test passes over a report that has been created but not yet filled. The file is
    // looked at before the clock, so a report present at the deadline still counts. The program is
    // not ended here; the next start() or the destructor does that.
    if (report.exists() && report.lastModified() >= started_ && report.size() > 0) {
        state_ = State::ReportReady;
        return state_;
    }
    // started_ lies one second early and secsTo() counts whole seconds, so a timeout of 30 fires
    // about 30 seconds after the real start.
    if (started_.secsTo(QDateTime::currentDateTime()) > timeoutSeconds_) {
        endProcess();
        state_ = State::TimedOut;
    }
    return state_;
}

void TransferRun::cancel()
{
    // A report already found or a timeout is not turned into Cancelled.
    if (state_ != State::Waiting)
        return;
    endProcess();
    state_ = State::Cancelled;
}

// Asks the program to close and kills it if it has not ended after two seconds; with the second
// wait this can block for about four seconds. Setting state_ is left to the callers.
void TransferRun::endProcess()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(2000)) {
            process_->kill();
            process_->waitForFinished(2000);
        }
    }
    process_.reset();
}

} // namespace datum
