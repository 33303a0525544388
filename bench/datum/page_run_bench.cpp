// A million points through the conversion page's run: the point file
// converted VN2000 plane (3 degree zone, 105 45') to WGS-84 latitude and
// longitude ("toplane": WGS-84 latitude and longitude in decimal degrees to
// the VN2000 plane), and the results written as the result file. "file" (the
// default) reads, converts and writes in one pass, block by block
// (ConvertPointFile); "grid" reads the file into the page's grid, converts
// the grid and writes the file from it. Beside it PROJ's cs2cs converts the
// same points from and to files. The two run in turn, three rounds each; the
// minimum and the median of each, and their ratio, are printed. Run it under
// /usr/bin/time -v for the peak memory of the page's run.
//
//     bench_datum_page_run [points] [file|grid] [alone|with] [threads] [fromplane|toplane]
//
// "threads" converts the blocks of the one pass on that many threads (4 by
// default, 0 on the calling thread). "alone" leaves cs2cs out, for the time and the memory of the page's run by
// itself. PAGE_RUN_OUT=<folder> keeps the point file and the result file
// there, to compare the results of the two runs or of two builds byte for byte.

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
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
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
    std::uniform_real_distribution<double> latitude(19.9, 21.7), longitude(104.8, 106.7);
    QFile a(pointFile), b(projInput);
    a.open(QIODevice::WriteOnly);
    b.open(QIODevice::WriteOnly);
    // Written in pieces, so the files weigh nothing in the peak memory.
    QByteArray points, plain;
    for (int k = 0; k < n; ++k) {
        const QByteArray x = toPlane ? QByteArray::number(latitude(rng), 'f', 10) : QByteArray::number(north(rng), 'f', 3);
        const QByteArray y = toPlane ? QByteArray::number(longitude(rng), 'f', 10) : QByteArray::number(east(rng), 'f', 3);
        points += QByteArray::number(k + 1) + "\tP" + QByteArray::number(k + 1) + '\t' + x + '\t' + y + "\t10\r\n";
        plain += y + ' ' + x + " 10\n";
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
    // The result file as the report writes it: number, name and the three results.
    QByteArray bytes("\xEF\xBB\xBF");
    bytes.reserve(qsizetype(grid.rowCount()) * 64);
    for (int r = 2; r < grid.rowCount(); ++r) {
        for (int c : {0, 1, 6, 7, 8}) {
            if (c)
                bytes += '\t';
            bytes += grid.cell(c, r).toUtf8();
        }
        bytes += "\r\n";
    }
    platform::writeFileAtomically(resultFile, bytes);
    return double(t.nsecsElapsed()) / 1e9;
}

double projRun(const QString& input, const QString& output)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardInputFile(input);
    p.setStandardOutputFile(output);
    // The published VN2000 set; +towgs84 takes its rotations with the other sign.
    const QString vn2000 = QStringLiteral("+proj=tmerc +lon_0=105.75 +k=0.9999 +x_0=500000 +ellps=WGS84 "
                                          "+towgs84=-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278 +type=crs");
    const QString wgs84 = QStringLiteral("+proj=longlat +datum=WGS84 +type=crs");
    p.start(QStringLiteral("cs2cs"), {QStringLiteral("-f"), toPlane ? QStringLiteral("%.3f") : QStringLiteral("%.10f"),
                                      toPlane ? wgs84 : vn2000, QStringLiteral("+to"), toPlane ? vn2000 : wgs84});
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const bool grid = argc > 2 && QByteArray(argv[2]) == "grid";
    const bool alone = argc > 3 && QByteArray(argv[3]) == "alone";
    const int threads = argc > 4 ? std::atoi(argv[4]) : 4;
    toPlane = argc > 5 && QByteArray(argv[5]) == "toplane";
    QTemporaryDir tmp;
    const QByteArray keep = qgetenv("PAGE_RUN_OUT");
    const QDir dir(keep.isEmpty() ? tmp.path() : QString::fromLocal8Bit(keep));
    const QString points = dir.filePath("points.xyh"), input = dir.filePath("proj.txt");
    makeFiles(n, points, input);
    std::vector<double> page, proj, cpu;
    for (int round = 0; round < 3; ++round) {
        const double cpu0 = cpuSeconds();
        page.push_back(grid ? pageRun(points, dir.filePath("points_kq.xyh")) : fileRun(points, dir.filePath("points_kq.xyh"), threads));
        cpu.push_back(cpuSeconds() - cpu0);
        proj.push_back(alone ? 1.0 : projRun(input, dir.filePath("proj_out.txt")));
    }
    const double pm = *std::min_element(page.begin(), page.end()), qm = *std::min_element(proj.begin(), proj.end());
    std::printf("%d points, %s, read + convert + write (%s, %d threads)\n", n,
                toPlane ? "WGS-84 geodetic -> VN2000 TM-3 105d45'" : "VN2000 TM-3 105d45' -> WGS-84 geodetic",
                grid ? "through the grid" : "one pass", grid ? 1 : threads);
    std::printf("  page run : min %.3f s  median %.3f s  max %.3f s\n", pm, median(page), *std::max_element(page.begin(), page.end()));
    std::printf("  its CPU  : min %.3f s  median %.3f s (every thread)\n", *std::min_element(cpu.begin(), cpu.end()), median(cpu));
    std::printf("  cs2cs    : min %.3f s  median %.3f s  max %.3f s\n", qm, median(proj), *std::max_element(proj.begin(), proj.end()));
    std::printf("  ratio page/cs2cs (min): %.2f\n", pm / qm);
    return 0;
}
