// Speed of the datum chain: WGS-84 geographic to VN2000 transverse Mercator
// (3 degree zone of 105 45', k0 0.9999) through the published seven-parameter
// reverse, and back; in memory, and as text file to text file next to PROJ's
// cs2cs doing the same job on the same file. The transverse Mercator alone is
// measured too, beside PROJ's tmerc on the same points in the same process.

#include "datum/chain.h"
#include "datum/parameter_sets.h"
#include "datum/projection/transverse_mercator.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <QProcess>
#include <QTemporaryDir>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace datum;

namespace {

// Size of each pass and of the text files, so one benchmark iteration stands for a million points.
constexpr int kPoints = 1000000;
constexpr double kDeg = kRadiansPerDegree;
// 105 + 45/60 = 105.75 degrees, held in radians. The PROJ strings below spell the same meridian as
// +lon_0=105.75, so a change here has to be made there too.
const double kL0 = (105.0 + 45.0 / 60.0) * kDeg;

struct Geo {
    double lat, lon, h;  // degrees, degrees, metres
};

std::vector<Geo> samplePoints()
{
    // The fixed seed makes each call return the same points, so the benchmarks and the text files
    // all work on identical input.
    std::mt19937_64 rng(20261216);
    std::uniform_real_distribution<double> lat(8.5, 23.4), lon(104.3, 107.2), h(-20.0, 2500.0);
    std::vector<Geo> pts(kPoints);
    for (Geo& p : pts)
        p = Geo{lat(rng), lon(rng), h(rng)};
    return pts;
}

TConversionSettings wgsToVn2000Settings()
{
    TConversionSettings s;  // WGS-84 ellipsoid on both sides
    s.Thamso7 = toRadians(wgs84ToVn2000(Vn2000Set::QD05_2007));
    return s;
}

TConversionSettings vn2000ToWgsSettings()
{
    // The way back uses its own parameter set instead of inverting the forward one inside the
    // chain.
    TConversionSettings s;
    s.Thamso7 = toRadians(vn2000ToWgs84(Vn2000Set::QD05_2007));
    return s;
}

TMSetting vn2000Zone()
{
    TMSetting tm;
    tm.L0 = kL0;
    tm.K0 = kScale3DegreeZone;
    return tm;
}

void BM_Wgs84ToVn2000Plane(benchmark::State& state)
{
    const std::vector<Geo> pts = samplePoints();
    const DatumChain chain(wgsToVn2000Settings(), false);
    const TMSetting tm = vn2000Zone();
    // Flat buffer of three doubles per point: point i occupies 3*i to 3*i + 2. It is allocated
    // before the timed loop so that allocation does not count.
    std::vector<double> out(3 * pts.size());
    for (auto _ : state) {
        for (size_t i = 0; i < pts.size(); ++i)
            chain.geodeticToPlane(pts[i].lat * kDeg, pts[i].lon * kDeg, pts[i].h, tm, out[3 * i], out[3 * i + 1],
                                  out[3 * i + 2]);
        // Makes the results look used; otherwise the compiler would be free to drop the work of
        // the loop.
        benchmark::DoNotOptimize(out.data());
    }
    // One iteration is a full pass over the points, so the reported rate is points per second, not
    // passes per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pts.size()));
}
BENCHMARK(BM_Wgs84ToVn2000Plane)->Unit(benchmark::kMillisecond);

void BM_Vn2000PlaneToWgs84(benchmark::State& state)
{
    const std::vector<Geo> pts = samplePoints();
    const TMSetting tm = vn2000Zone();
    // The inverse needs valid plane coordinates, so the sample points are first sent through the
    // forward chain, outside the timed loop.
    std::vector<double> plane(3 * pts.size());
    {
        const DatumChain forward(wgsToVn2000Settings(), false);
        for (size_t i = 0; i < pts.size(); ++i)
            forward.geodeticToPlane(pts[i].lat * kDeg, pts[i].lon * kDeg, pts[i].h, tm, plane[3 * i],
                                    plane[3 * i + 1], plane[3 * i + 2]);
    }
    const DatumChain chain(vn2000ToWgsSettings(), false);
    std::vector<double> out(3 * pts.size());
    for (auto _ : state) {
        for (size_t i = 0; i < pts.size(); ++i)
            chain.planeToGeodetic(plane[3 * i], plane[3 * i + 1], plane[3 * i + 2], tm, out[3 * i], out[3 * i + 1],
                                  out[3 * i + 2]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pts.size()));
}
BENCHMARK(BM_Vn2000PlaneToWgs84)->Unit(benchmark::kMillisecond);

// --- the projection alone ----------------------------------------------------

void BM_BLtoXY(benchmark::State& state)
{
    const std::vector<Geo> pts = samplePoints();
    std::vector<double> out(2 * pts.size());
    for (auto _ : state) {
        for (size_t i = 0; i < pts.size(); ++i)
            BLtoXY(kWgs84.a, kWgs84.e2(), pts[i].lat * kDeg, pts[i].lon * kDeg, kL0, kScale3DegreeZone, 0.0,
                   out[2 * i], out[2 * i + 1]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pts.size()));
}
BENCHMARK(BM_BLtoXY)->Unit(benchmark::kMillisecond);

void BM_XYtoBL(benchmark::State& state)
{
    const std::vector<Geo> pts = samplePoints();
    // Two doubles per point here: the bare projection carries no height. Filling this buffer is
    // untimed.
    std::vector<double> plane(2 * pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        BLtoXY(kWgs84.a, kWgs84.e2(), pts[i].lat * kDeg, pts[i].lon * kDeg, kL0, kScale3DegreeZone, 0.0,
               plane[2 * i], plane[2 * i + 1]);
    std::vector<double> out(2 * pts.size());
    for (auto _ : state) {
        for (size_t i = 0; i < pts.size(); ++i)
            XYtoBL(kWgs84.a, kWgs84.e2(), plane[2 * i], plane[2 * i + 1], kL0, kScale3DegreeZone, 0.0, out[2 * i],
                   out[2 * i + 1]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pts.size()));
}
BENCHMARK(BM_XYtoBL)->Unit(benchmark::kMillisecond);

// PROJ's tmerc (its exact Krueger form, the default) over the same points, one
// proj_trans_generic call per pass.
void projTmerc(benchmark::State& state, PJ_DIRECTION direction)
{
    const std::vector<Geo> pts = samplePoints();
    PJ_CONTEXT* context = proj_context_create();
    PJ* tmerc = proj_create(context, "+proj=tmerc +lat_0=0 +lon_0=105.75 +k=0.9999 +x_0=500000 +y_0=0 +ellps=WGS84");
    std::vector<double> u(pts.size()), v(pts.size());
    // PROJ takes x before y and expects radians, so longitude goes into u and latitude into v. For
    // the inverse, one forward call then turns both arrays in place into easting and northing, the
    // input that direction needs.
    auto load = [&] {
        for (size_t i = 0; i < pts.size(); ++i) {
            u[i] = pts[i].lon * kDeg;
            v[i] = pts[i].lat * kDeg;
        }
        if (direction == PJ_INV)
            proj_trans_generic(tmerc, PJ_FWD, u.data(), sizeof(double), u.size(), v.data(), sizeof(double), v.size(),
                               nullptr, 0, 0, nullptr, 0, 0);
    };
    load();
    // proj_trans_generic overwrites its input, so untouched copies are kept to restore from before
    // each pass.
    const std::vector<double> u0 = u, v0 = v;
    for (auto _ : state) {
        // Without the refill a second pass would transform the results of the first. The clock is
        // stopped meanwhile so that the copying is not charged to PROJ.
        state.PauseTiming();
        u = u0;
        v = v0;
        state.ResumeTiming();
        proj_trans_generic(tmerc, direction, u.data(), sizeof(double), u.size(), v.data(), sizeof(double), v.size(),
                           nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(u.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pts.size()));
    // The transformation goes before the context it was created in.
    proj_destroy(tmerc);
    proj_context_destroy(context);
}

void BM_ProjTmercForward(benchmark::State& state) { projTmerc(state, PJ_FWD); }
BENCHMARK(BM_ProjTmercForward)->Unit(benchmark::kMillisecond);
void BM_ProjTmercInverse(benchmark::State& state) { projTmerc(state, PJ_INV); }
BENCHMARK(BM_ProjTmercInverse)->Unit(benchmark::kMillisecond);

// --- text file to text file -------------------------------------------------

std::string readAll(const std::string& path)
{
    // Opening at the end lets tellg give the size, so the string is allocated once; binary mode
    // keeps that size equal to the bytes read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string text(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), std::streamsize(text.size()));
    return text;
}

const char* skipBlanks(const char* p, const char* end)
{
    // A newline is not skipped, because it ends the record for the caller. Counting '\r' as blank
    // lets files with CRLF line ends parse the same way.
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r'))
        ++p;
    return p;
}

// Fixed-point text with `decimals` places through one scaled integer: the
// coordinates here stay far below 2^63 / 10^9.
void appendFixed(std::string& out, double v, int decimals = 4)
{
    // Indexed by `decimals`, which must therefore stay within 0 to 9.
    static const double scale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    long long n = std::llround(v * scale[decimals]);
    // The sign is taken after rounding, so a tiny negative value that rounds to zero is written
    // without a minus.
    if (n < 0) {
        out += '-';
        n = -n;
    }
    char buf[32];
    int len = 0;
    // Digits are collected last first. For -1.5 with 4 places n is 15000 once the sign is out: the
    // loop stores 0, 0, 0, 5, then come the point and 1, and the reversed copy gives 1.5000. The
    // fixed count keeps zeros after the point: 0.05 gives 0.0500.
    for (int i = 0; i < decimals; ++i, n /= 10)
        buf[len++] = char('0' + n % 10);
    if (decimals > 0)
        buf[len++] = '.';
    // Runs at least once, so values below one still get a 0 before the point.
    do {
        buf[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0)
        out += buf[--len];
}

// Reads "u v w" per line, writes "u' v' w'" with 4 decimals. `forward`:
// lon lat h (degrees) -> easting northing H in the cs2cs order; else back.
size_t convertTextFile(const std::string& inPath, const std::string& outPath, bool forward)
{
    const std::string text = readAll(inPath);
    const DatumChain chain(forward ? wgsToVn2000Settings() : vn2000ToWgsSettings(), false);
    const TMSetting tm = vn2000Zone();
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    const char* p = text.data();
    const char* end = p + text.size();
    size_t count = 0;
    while (p < end) {
        // The zeros matter for lines with only two numbers: their height is then taken as 0.
        double v[3] = {0, 0, 0};
        int got = 0;
        p = skipBlanks(p, end);
        while (got < 3 && p < end && *p != '\n') {
            // from_chars does not skip leading blanks, hence the skipBlanks call before each
            // number. It also ignores the locale, so the decimal separator is always a point.
            const auto r = std::from_chars(p, end, v[got]);
            if (r.ec != std::errc())
                break;
            ++got;
            p = skipBlanks(r.ptr, end);
        }
        // Drops whatever is left of the line, be it extra columns or text that did not parse, so
        // the next record starts cleanly.
        while (p < end && *p != '\n')
            ++p;
        ++p;
        // Blank lines and lines with fewer than two leading numbers produce no output and are not
        // counted.
        if (got < 2)
            continue;
        double a, b, c;
        if (forward) {
            // The chain works in latitude, longitude and X north, Y east, while the files hold
            // longitude first and easting first. Both the input and the output are therefore
            // swapped.
            double X, Y;
            chain.geodeticToPlane(v[1] * kDeg, v[0] * kDeg, v[2], tm, X, Y, c);
            a = Y;
            b = X;
        } else {
            // The same swap on the way back: the second column is the northing and goes in first.
            double B, L;
            chain.planeToGeodetic(v[1], v[0], v[2], tm, B, L, c);
            a = L / kDeg;
            b = B / kDeg;
        }
        // The places are chosen for like resolution: 4 decimals of a metre are 0.1 mm, and 1e-9
        // degree times about 111000 m is also about 0.1 mm.
        if (forward) {
            appendFixed(out, a);
            out += '\t';
            appendFixed(out, b);
        } else {
            appendFixed(out, a, 9);
            out += '\t';
            appendFixed(out, b, 9);
        }
        out += ' ';
        appendFixed(out, c);
        out += '\n';
        ++count;
    }
    // The temporary stream closes at the end of this statement, so writing the file out falls
    // within the caller's timing.
    std::ofstream(outPath, std::ios::binary).write(out.data(), std::streamsize(out.size()));
    return count;
}

// Wall time of one job; steady_clock is not disturbed by changes to the system time.
double seconds(const std::function<void()>& job)
{
    const auto t0 = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const char* kWgsCrs = "+proj=longlat +ellps=WGS84 +towgs84=0,0,0 +no_defs";
// VN2000 3 degree zone; +towgs84 is position-vector, so the rotations of the
// coordinate-frame set are written with flipped signs.
const char* kVnCrs =
    "+proj=tmerc +lat_0=0 +lon_0=105.75 +k=0.9999 +x_0=500000 +y_0=0 +ellps=WGS84 "
    "+towgs84=-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278 +no_defs";

double runCs2cs(const QString& in, const QString& out, bool forward, const char* format)
{
    QStringList args{"-f", format};
    // No shell splits the command, so each +key=value word must be passed as its own argument.
    for (const QString& w : QString::fromLatin1(forward ? kWgsCrs : kVnCrs).split(' '))
        args << w;
    args << "+to";
    for (const QString& w : QString::fromLatin1(forward ? kVnCrs : kWgsCrs).split(' '))
        args << w;
    args << in;
    QProcess cs2cs;
    // cs2cs writes its results to standard output, which goes straight to the file without passing
    // through this process.
    cs2cs.setStandardOutputFile(out);
    // The time includes starting the process and its setup. The -1 waits without limit, where the
    // default would give up after 30 seconds.
    return seconds([&] {
        cs2cs.start("cs2cs", args);
        cs2cs.waitForFinished(-1);
    });
}

// First differences between our file and cs2cs's (metres or degrees).
void compareFirstLines(const std::string& ours, const std::string& theirs, bool forward)
{
    std::ifstream a(ours), b(theirs);
    double worst = 0;
    for (int i = 0; i < 1000; ++i) {
        double u1, v1, w1, u2, v2, w2;
        // Heights are read only to keep the columns in step and are not compared. The loop ends
        // early if either file runs out.
        if (!(a >> u1 >> v1 >> w1) || !(b >> u2 >> v2 >> w2))
            break;
        // The factor suits latitude; a degree of longitude is shorter here, so differences in
        // longitude come out slightly overstated.
        const double scale = forward ? 1.0 : 111000.0;  // degrees to about metres
        worst = std::max({worst, std::abs(u1 - u2) * scale, std::abs(v1 - v2) * scale});
    }
    std::printf("  largest difference to cs2cs over the first 1000 points: %.4f m\n", worst);
}

void textComparison()
{
    // Removes the folder and all the files in it when the function returns.
    QTemporaryDir dir;
    const std::string geoIn = (dir.path() + "/wgs84.txt").toStdString();
    {
        std::string text;
        for (const Geo& p : samplePoints()) {
            char line[96];
            text.append(line, size_t(std::snprintf(line, sizeof line, "%.9f %.9f %.4f\n", p.lon, p.lat, p.h)));
        }
        std::ofstream(geoIn, std::ios::binary) << text;
    }
    const std::string planeOurs = (dir.path() + "/vn2000_ours.txt").toStdString();
    const std::string planeProj = (dir.path() + "/vn2000_cs2cs.txt").toStdString();
    const std::string backOurs = (dir.path() + "/back_ours.txt").toStdString();
    const std::string backProj = (dir.path() + "/back_cs2cs.txt").toStdString();

    std::printf("\nText file to text file, %d points, one core:\n", kPoints);
    const double oursForward = seconds([&] { convertTextFile(geoIn, planeOurs, true); });
    const double projForward =
        runCs2cs(QString::fromStdString(geoIn), QString::fromStdString(planeProj), true, "%.4f");
    // The ratio is cs2cs time over ours, so 1.5 s against 0.3 s prints 5.0x.
    std::printf("  WGS-84 BLH -> VN2000 TM: ours %.3f s, cs2cs %.3f s, ratio %.1fx\n", oursForward, projForward,
                projForward / oursForward);
    compareFirstLines(planeOurs, planeProj, true);

    // Both programs invert the same file, our forward result, so the difference printed next
    // reflects the inverse alone and not the two forward results.
    const double oursBack = seconds([&] { convertTextFile(planeOurs, backOurs, false); });
    const double projBack =
        runCs2cs(QString::fromStdString(planeOurs), QString::fromStdString(backProj), false, "%.9f");
    std::printf("  VN2000 TM -> WGS-84 BLH: ours %.3f s, cs2cs %.3f s, ratio %.1fx\n", oursBack, projBack,
                projBack / oursBack);
    compareFirstLines(backOurs, backProj, false);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows; anything left over ends the program
    // before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the benchmarks whatever filter was given, and needs cs2cs on the path for its
    // side of the comparison.
    textComparison();
    return 0;
}
