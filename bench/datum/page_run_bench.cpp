// A million points through the conversion page's run: the point file
// converted VN2000 plane (3 degree zone, 105 45') to WGS-84 latitude and
// longitude ("fromplane"), or WGS-84 latitude and longitude in decimal
// degrees to the VN2000 plane ("toplane"), and the results written as the
// result file (lengths to 0.1 mm, angles to 10 decimals of a degree). The
// point file is a surveyor's: "k Pk X Y H" separated by blanks, heights of
// three decimals. "file" (the default) reads, converts and writes in one
// pass, block by block (ConvertPointFile, the page's own run of a file too
// large for its grid), each run a whole process of its own (this program
// with "job"), as a user's run is; "grid" reads the file into the page's
// grid, converts the grid and writes the file from it, in this process.
// Beside it PROJ's cs2cs converts the same points from and to files, a whole
// process too. The two run in turn, three rounds each (PAGE_RUN_ROUNDS=n
// for more); the minimum, median and maximum of each, the page's peak
// memory, and their ratio are printed. The ratio is printed only once every
// point of cs2cs's output lies within 0.1 mm of ours in each coordinate
// (the heights are not compared: cs2cs takes the plane system as a
// two-dimensional one and passes the height through).
//
//     bench_datum_page_run [points] [file|grid] [alone|with] [threads] [fromplane|toplane]
//     bench_datum_page_run files <point file> <cs2cs input> [threads] [fromplane|toplane]
//     bench_datum_page_run scaling [points] [threads] [fromplane|toplane]
//     bench_datum_page_run job <point file> <result file> [threads] [fromplane|toplane]
//
// "files" times the run on a point file of one's own and cs2cs on the same
// points ("lon lat h" for toplane, "E N h" for fromplane), as
// ../shared/bench-inputs/points_wgs.py makes them (wgs.page.txt, wgs.txt).
// "threads" converts the blocks of the one pass on that many threads (4 by
// default, as the page does, 0 on the calling thread). "alone" leaves cs2cs
// out, for the time and the memory of the page's run by itself. "scaling"
// runs the one pass on points/8, /4, /2 and all of them and prints how its
// time and peak memory grow. "job" is one run of the page's one pass, its
// peak memory printed. PAGE_RUN_OUT=<folder> keeps the point file and the
// result file there, to compare the results of the two runs or of two builds
// byte for byte; PAGE_RUN_OTHER=<program> runs another build's
// bench_datum_page_run as a third process of each round (its job on the
// same file), to time two builds in one run.

#include "datum/engines.h"
#include "datum/grid_values.h"
#include "datum/job.h"
#include "datum/point_files.h"
#include "platform/core/file_io.h"
#include "platform/grid/grid_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <vector>

using namespace datum;

namespace {

// The process's CPU time so far (every thread, user and system), seconds.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool toPlane = false;  // WGS-84 latitude and longitude to the VN2000 plane

void makeFiles(int n, const QString& pointFile, const QString& projInput)
{
    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> north(2200000.0, 2400000.0), east(400000.0, 600000.0);
    std::uniform_real_distribution<double> latitude(8.5, 23.4), longitude(104.3, 107.2), height(-20.0, 2500.0);
    QFile a(pointFile), b(projInput);
    a.open(QIODevice::WriteOnly);
    b.open(QIODevice::WriteOnly);
    // Written in pieces, so the files weigh nothing in the peak memory.
    QByteArray points, plain;
    for (int k = 0; k < n; ++k) {
        const QByteArray x = toPlane ? QByteArray::number(latitude(rng), 'f', 10) : QByteArray::number(north(rng), 'f', 4);
        const QByteArray y = toPlane ? QByteArray::number(longitude(rng), 'f', 10) : QByteArray::number(east(rng), 'f', 4);
        const QByteArray h = QByteArray::number(height(rng), 'f', 3);
        points += QByteArray::number(k + 1) + " P" + QByteArray::number(k + 1) + ' ' + x + ' ' + y + ' ' + h + '\n';
        plain += y + ' ' + x + ' ' + h + '\n';
        if (points.size() > (1 << 20) || k + 1 == n) {
            a.write(points);
            b.write(plain);
            points.clear();
            plain.clear();
        }
    }
}

TEngineContext jobContext()
{
    TConversionControls c;
    c.IDChuyen = kJobOtherDatum;
    c.CBoxHeTDCu = toPlane ? kSystemWGS84 : kSystemVN2000;
    c.CBoxHeTDMoi = toPlane ? kSystemVN2000 : kSystemWGS84;
    c.CBoxKieuTDcu = toPlane ? kKindBL : kKindXY;
    c.CBoxKieuTDmoi = toPlane ? kKindXY : kKindBL;
    c.RGroupMuichieuCu = 0;
    c.EKTPhutCu = "45";
    c.RGroupMuichieuMoi = 0;
    c.EKTPhutMoi = "45";
    c.CBoxDinhdanggocKQ = 10;  // decimal degrees, 10 decimals
    c.CBoxDinhdangtoado = QStringLiteral("0.0000m");
    TEngineContext ctx;
    ctx.code = GetMatinh(c, ctx.settings);
    ctx.oldSystem = c.CBoxHeTDCu;
    ctx.newSystem = c.CBoxHeTDMoi;
    ctx.oldKind = c.CBoxKieuTDcu;
    ctx.newKind = c.CBoxKieuTDmoi;
    if (toPlane)
        ctx.sourceAngles = kSourceDegrees;
    return ctx;
}

QStringList jobHeader()
{
    platform::GridModel grid(10, 25);
    QStringList h{"TT", kHeaderName};
    if (toPlane)
        h << kindHeaders(kKindBL, kSourceDegrees) << kHeaderName << kindHeaders(kKindXY, kSourcePacked) << kHeaderNote;
    else
        h << kindHeaders(kKindXY, kSourcePacked) << kHeaderName << kindHeaders(kKindBL, kSourceDegrees) << kHeaderNote;
    grid.setRowCells(1, h);
    return grid.rowCells(1);
}

// Read, convert, write in one pass, the blocks converted on `threads` threads.
double fileRun(const QString& pointFile, const QString& resultFile, int threads)
{
    QElapsedTimer t;
    t.start();
    ConvertPointFile(pointFile, resultFile, jobHeader(), {0, 1, 6, 7, 8}, [] {
        return [ctx = jobContext()](TCellTable& table, TCellMarks& marks, TRunState& run) mutable {
            return TinhChuyenKhacHe(table, ctx, marks, run);
        };
    }, threads, nullptr, qEnvironmentVariableIntValue("PAGE_RUN_BLOCK") > 0 ? qEnvironmentVariableIntValue("PAGE_RUN_BLOCK") : 8192);
    return double(t.nsecsElapsed()) / 1e9;
}

// Read into the page's grid, convert the grid, write from it.
double pageRun(const QString& pointFile, const QString& resultFile)
{
    QElapsedTimer t;
    t.start();
    platform::GridModel grid(10, 25);
    grid.setRowCells(1, jobHeader());
    LoadFileToado(grid, pointFile);
    TEngineContext ctx = jobContext();
    TGridTable table(grid);
    TCellMarks marks;
    TRunState run;
    TinhChuyenKhacHe(table, ctx, marks, run);
    // The result file as the page writes it: number, name and the three results.
    SaveResultFile(grid, resultFile, grid.rowCount() - 2, {0, 1, 6, 7, 8});
    return double(t.nsecsElapsed()) / 1e9;
}

double projRun(const QString& input, const QString& output)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardInputFile(input);
    p.setStandardOutputFile(output);
    // The published VN2000 set; +towgs84 takes its rotations with the other
    // sign. The results to 0.1 mm and 10 decimals of a degree, as ours.
    const QString vn2000 = QStringLiteral("+proj=tmerc +lat_0=0 +lon_0=105.75 +k=0.9999 +x_0=500000 +y_0=0 +ellps=WGS84 "
                                          "+towgs84=-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278 +units=m +no_defs");
    const QString wgs84 = QStringLiteral("+proj=longlat +ellps=WGS84 +towgs84=0,0,0 +no_defs");
    QStringList args{QStringLiteral("-f"), toPlane ? QStringLiteral("%.4f") : QStringLiteral("%.10f")};
    args << (toPlane ? wgs84 : vn2000).split(u' ') << QStringLiteral("+to") << (toPlane ? vn2000 : wgs84).split(u' ');
    p.start(QStringLiteral("cs2cs"), args);
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The peak resident memory of this process so far, MiB.
double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// One page run as a whole process: its wall time, and its own peak memory
// in `peak` (MiB).
double jobProcess(const QString& points, const QString& result, int threads, double& peak, const QString& program = {})
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program, {QStringLiteral("job"), points, result, QString::number(threads),
                                                      toPlane ? QStringLiteral("toplane") : QStringLiteral("fromplane")});
    p.waitForFinished(-1);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    peak = std::max(peak, QByteArray(p.readAllStandardOutput()).trimmed().toDouble());
    return seconds;
}

// Every point of cs2cs's output within 0.1 mm of ours in each coordinate,
// in the same order: the worst distance in millimetres, or a negative number
// (and the reason printed) when they differ.
double peerAgrees(const QString& ours, const QString& peer, int n)
{
    QFile a(ours), b(peer);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) {
        std::printf("  check    : a result file is missing\n");
        return -1;
    }
    a.read(3);  // the byte-order mark
    double worst = 0;
    constexpr double metresPerDegree = 6378137.0 * 3.14159265358979323846 / 180.0;
    for (int k = 0; k < n; ++k) {
        const QList<QByteArray> f = a.readLine().trimmed().split('\t');
        const QList<QByteArray> g = b.readLine().simplified().split(' ');
        if (f.size() < 4 || g.size() < 2) {
            std::printf("  check    : line %d: %d fields of ours, %d of cs2cs's\n", k + 1, int(f.size()), int(g.size()));
            return -1;
        }
        // Ours: number, name, X or B, Y or L; cs2cs: easting or longitude first.
        const double x = f[2].toDouble(), y = f[3].toDouble(), px = g[1].toDouble(), py = g[0].toDouble();
        double dx = std::fabs(x - px), dy = std::fabs(y - py);
        if (!toPlane) {
            dx *= metresPerDegree;
            dy *= metresPerDegree * std::cos(x * 3.14159265358979323846 / 180.0);
        }
        const double d = std::max(dx, dy);
        worst = std::max(worst, d * 1000.0);
        if (!(d <= 0.0001 + 1e-9)) {
            std::printf("  check    : point %d is %.4f mm from cs2cs's\n", k + 1, d * 1000.0);
            return -1;
        }
    }
    if (!a.atEnd() || !b.readLine().trimmed().isEmpty()) {
        std::printf("  check    : the two results have not the same number of points\n");
        return -1;
    }
    return worst;
}

int runJob(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const int threads = argc > 4 ? std::atoi(argv[4]) : 4;
    toPlane = argc > 5 && QByteArray(argv[5]) == "toplane";
    fileRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), threads);
    std::printf("%.1f\n", peakMiB());
    return 0;
}

// The one pass on n/8, n/4, n/2 and n points: time and peak per point.
int runScaling(int argc, char** argv, const QDir& dir)
{
    const int n = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 4;
    toPlane = argc > 4 && QByteArray(argv[4]) == "toplane";
    const int rounds = std::max(1, qEnvironmentVariableIntValue("PAGE_RUN_ROUNDS") > 0 ? qEnvironmentVariableIntValue("PAGE_RUN_ROUNDS") : 3);
    std::printf("scaling of the one pass (%s, %d threads, whole processes, min of %d rounds)\n",
                toPlane ? "WGS-84 geodetic -> VN2000 TM-3 105d45'" : "VN2000 TM-3 105d45' -> WGS-84 geodetic", threads, rounds);
    std::printf("%10s %10s %10s %10s %12s %12s %10s %10s\n", "points", "file MB", "seconds", "peak MiB", "us/point",
                "peak KiB/kpt", "time x", "peak x");
    double t0 = 0, m0 = 0;
    for (int k = 3; k >= 0; --k) {
        const int size = n >> k;
        const QString points = dir.filePath("scaling.xyh"), input = dir.filePath("scaling_proj.txt");
        makeFiles(size, points, input);
        double best = 1e30, peak = 0;
        for (int r = 0; r < rounds; ++r)
            best = std::min(best, jobProcess(points, dir.filePath("scaling_kq.xyh"), threads, peak));
        if (k == 3) {
            t0 = best;
            m0 = peak;
        }
        std::printf("%10d %10.1f %10.3f %10.1f %12.3f %12.1f %10.2f %10.2f\n", size, double(QFileInfo(points).size()) / 1e6,
                    best, peak, best / size * 1e6, peak * 1024.0 / size * 1000.0, best / t0, peak / m0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "job")
        return runJob(argc, argv);
    QTemporaryDir tmp;
    const QByteArray keep = qgetenv("PAGE_RUN_OUT");
    const QDir dir(keep.isEmpty() ? tmp.path() : QString::fromLocal8Bit(keep));
    if (argc > 1 && QByteArray(argv[1]) == "scaling")
        return runScaling(argc, argv, dir);
    const bool given = argc > 3 && QByteArray(argv[1]) == "files";
    int n = !given && argc > 1 ? std::atoi(argv[1]) : 1000000;
    const bool grid = !given && argc > 2 && QByteArray(argv[2]) == "grid";
    const bool alone = !given && argc > 3 && QByteArray(argv[3]) == "alone";
    const int threads = argc > 4 ? std::atoi(argv[4]) : 4;
    toPlane = argc > 5 && QByteArray(argv[5]) == "toplane";
    const int rounds = std::max(1, qEnvironmentVariableIntValue("PAGE_RUN_ROUNDS") > 0 ? qEnvironmentVariableIntValue("PAGE_RUN_ROUNDS") : 3);
    QString points = dir.filePath("points.xyh"), input = dir.filePath("proj.txt");
    const QString result = dir.filePath("points_kq.xyh"), peer = dir.filePath("proj_out.txt");
    if (given) {
        points = QString::fromLocal8Bit(argv[2]);
        input = QString::fromLocal8Bit(argv[3]);
        QFile f(points);
        if (!f.open(QIODevice::ReadOnly)) {
            std::printf("cannot read %s\n", argv[2]);
            return 2;
        }
        n = 0;
        while (!f.atEnd())
            n += f.read(1 << 20).count('\n');
    } else {
        makeFiles(n, points, input);
    }
    std::vector<double> page, proj, cpu, other;
    double peak = 0, otherPeak = 0;
    const QString otherProgram = qEnvironmentVariable("PAGE_RUN_OTHER");
    for (int round = 0; round < rounds; ++round) {
        if (grid) {
            const double cpu0 = cpuSeconds();
            page.push_back(pageRun(points, result));
            cpu.push_back(cpuSeconds() - cpu0);
            peak = peakMiB();
        } else {
            page.push_back(jobProcess(points, result, threads, peak));
        }
        if (!grid && !otherProgram.isEmpty())
            other.push_back(jobProcess(points, dir.filePath("points_kq_other.xyh"), threads, otherPeak, otherProgram));
        if (!alone)
            proj.push_back(projRun(input, peer));
    }
    std::printf("%d points, %s, read + convert + write (%s, %d threads)\n", n,
                toPlane ? "WGS-84 geodetic -> VN2000 TM-3 105d45'" : "VN2000 TM-3 105d45' -> WGS-84 geodetic",
                grid ? "through the grid, in this process" : "one pass, a whole process a run", grid ? 1 : threads);
    const double pm = *std::min_element(page.begin(), page.end());
    std::printf("  page run : min %.3f s  median %.3f s  max %.3f s  peak %.1f MiB\n", pm, median(page),
                *std::max_element(page.begin(), page.end()), peak);
    if (grid)
        std::printf("  its CPU  : min %.3f s  median %.3f s\n", *std::min_element(cpu.begin(), cpu.end()), median(cpu));
    if (!other.empty())
        std::printf("  other    : min %.3f s  median %.3f s  max %.3f s  peak %.1f MiB (%s)\n",
                    *std::min_element(other.begin(), other.end()), median(other),
                    *std::max_element(other.begin(), other.end()), otherPeak, qPrintable(otherProgram));
    if (alone)
        return 0;
    const double qm = *std::min_element(proj.begin(), proj.end());
    std::printf("  cs2cs    : min %.3f s  median %.3f s  max %.3f s\n", qm, median(proj), *std::max_element(proj.begin(), proj.end()));
    const double worst = peerAgrees(result, peer, n);
    if (worst < 0) {
        std::printf("  cs2cs's points differ from ours, no ratio\n");
        return 1;
    }
    std::printf("  check    : %d points, cs2cs's within %.4f mm of ours\n", n, worst);
    std::printf("  ratio cs2cs/page: min %.2fx  median %.2fx\n", qm / pm, median(proj) / median(page));
    return 0;
}
