// The RINEX time shift over a 100 MB observation file (1 Hz, 12 satellites,
// four observation types), beside RTKLIB's convbin reading and writing the
// same file. Each is timed three times; min and median are reported.
//   rinex_bench [size in MB]
#include "gnss/import/rinex/rinex_shift.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A RINEX header line has its content in columns 1 to 60 and its label in 61 to 80. leftJustified
// pads but does not cut, so text longer than 60 characters would push the label out of place.
QByteArray label(const QByteArray& text, const char* lab) { return text.leftJustified(60, ' ') + QByteArray(lab).leftJustified(20, ' ') + '\n'; }

// Writes a header and then one epoch per second until the file reaches about the requested size. A
// size smaller than the header still gives the full header, with no epochs.
void writeObservations(const QString& path, qint64 bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray h;
    h += label("     2.11           OBSERVATION DATA    G (GPS)", "RINEX VERSION / TYPE");
    h += label("ABCD", "MARKER NAME");
    h += label("ABCD", "MARKER NUMBER");
    h += label("12345               TRIMBLE R8          4.80", "REC # / TYPE / VERS");
    h += label("98765               TRM41249.00     NONE", "ANT # / TYPE");
    h += label(" -1626343.5720  5730606.2550  2271881.4660", "APPROX POSITION XYZ");
    h += label("        1.5000        0.0000        0.0000", "ANTENNA: DELTA H/E/N");
    h += label("     4    C1    L1    L2    P2", "# / TYPES OF OBSERV");
    h += label("     1.0000", "INTERVAL");
    h += label("  2016     1     2     0     0    0.0000000     GPS", "TIME OF FIRST OBS");
    h += label("    17", "LEAP SECONDS");
    h += label("", "END OF HEADER");
    f.write(h);
    QByteArray block;
    // The size counts what is already in the file plus the block still in memory, so the file
    // exceeds the target by at most one epoch of 849 bytes. The other limit, 20 days, keeps the
    // day of the month at 21 or below and caps the file near 1.4 GB.
    for (int s = 0; s < 20 * 86400 && f.size() + block.size() < bytes; ++s) {
        char epoch[128];
        // The date is derived from the running second. For s = 90061 the day is 3 and the time
        // 01:01:01.
        std::snprintf(epoch, sizeof epoch, " 16  1 %2d %2d %2d %10.7f  0 12G01G02G03G04G05G06G07G08G09G10G11G12\n", 2 + s / 86400,
                      s / 3600 % 24, s / 60 % 60, double(s % 60));
        block += epoch;
        for (int k = 0; k < 12; ++k) {
            char obs[128];
            // Each of the four values takes 16 characters: 14 for the number and two for its
            // flags, either blank or 7. The values grow with the satellite and the second, so
            // lines differ.
            std::snprintf(obs, sizeof obs, "%14.3f  %14.3f 7%14.3f 7%14.3f  \n", 20000000.0 + 1000 * k + s, 105000000.0 + 5000 * k + s,
                          82000000.0 + 4000 * k + s, 20000002.0 + 1000 * k + s);
            block += obs;
        }
        // Written out in pieces of about 4 MB, so memory use does not grow with the file.
        if (block.size() > (4 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
}

struct Times {
    std::vector<double> s;
    double min() const { return *std::min_element(s.begin(), s.end()); }
    // Sorts a copy, leaving the times in the order they were taken. Three times give the middle
    // one at index 1. Like min, it needs at least one time.
    double median() const
    {
        std::vector<double> t = s;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }
};

Times timeIt(const std::function<void()>& f)
{
    Times t;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.s.push_back(timer.nsecsElapsed() / 1e9);
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0, which leaves a file with just the header.
    const qint64 mb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir dir;
    const QString in = dir.filePath("abcd0020.16o");
    writeObservations(in, mb << 20);
    // The rates use the real size of the file, not the requested one.
    const double size = QFileInfo(in).size() / 1048576.0;
    gnss_rinex::TRinexTarget target{2010, gnss_rinex::GpsWeek(2, 1, 2010), gnss_rinex::LeapSeconds(2010)};
    const gnss_rinex::TRinexEdit edit{true, "XY", "1.25"};
    const QString out = dir.filePath("out.10o");
    // Each run reads the same input and writes to the same output path.
    const Times ours = timeIt([&] { gnss_rinex::File11o(in, out, target, edit); });
    std::printf("observation file %.1f MB\n", size);
    std::printf("File11o (time shift)   min %.3f s  median %.3f s  %.0f MB/s\n", ours.min(), ours.median(), size / ours.min());
    // A new process is started for each run, so its launch is part of the time. The wait has no
    // limit, since a large file may take longer than the default 30 seconds.
    const Times peer = timeIt([&] {
        QProcess p;
        p.start("convbin", {"-r", "rinex", "-v", "2.11", in, "-d", dir.filePath("cb")});
        p.waitForFinished(-1);
    });
    std::printf("convbin -r rinex       min %.3f s  median %.3f s  %.0f MB/s\n", peer.min(), peer.median(), size / peer.min());
    return 0;
}
