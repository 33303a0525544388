/*
 * Builds the result lists of one network from a baseline report and from log files found beside
 * it, in its project folder or picked by the user. DocKLGPSV fills ListB1 and ListPointW, while
 * DocB3GPSV pairs observations on its own. DocB45GPSV creates the adjusted points and sets
 * GnssPointsLoaded, which DocB6GPSV reads to choose between completing those points and making new
 * ones. DocB6GPSV also uses the positions in ListPointW, and DocB7GPSV needs ListB1 and falls back
 * on the grid coordinates, so the data calls for the order baselines, points, grid, sides.
 */
#include "gnss/import/reader_gpsv.h"

#include "common/angles.h"
#include "common/plane_geometry.h"
#include "gnss/import/coord_system.h"
#include "gnss/import/reader_tgo.h"
#include "gnss/import/report_lines.h"
#include "gnss/report/geodesy.h"
#include "platform/core/numtext.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <vector>

namespace gnss_import {

using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using gnss_report::TPointW;
using gnss_report::TTridocanhB1;

namespace {

// Degrees to radians: 180 * kDeg is pi.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The shift text read as an integer (0 when it is none).
int shiftOf(const TTridocanhB1& b)
{
    bool ok = false;
    const qint64 v = platform::parseInt(b.TT.trimmed(), &ok);
    // The range test comes before the narrowing to int, so a number too large for an int sorts as
    // 0, like a text that is no number.
    return ok && v >= -2147483647 && v <= 2147483647 ? int(v) : 0;
}

} // namespace

// Reads the report in one pass. A "From Station" line opens a record, later lines append their
// values to it by position, and the next "From Station" line or the end of the file turns it into
// a baseline.
void DocKLGPSV(TReaderContext& ctx, TGnssResults& r)
{
    // Both lists exist from here on, so a missing report leaves them empty rather than unset.
    r.ListB1.emplace();
    r.ListPointW.emplace();
    const QString file = ctx.o.FileName.trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    SetLogFileName(file);
    const auto list = ctx.files.load(file);
    if (!list)
        return;
    const TReportLines L(list, file);
    // Columns count from 1 in this report's rules.
    auto col = [&](int m, int k) { return L.col(m, k - 1).trimmed(); };
    QStringList record;
    bool open = false;
    QString station, ratio;
    // Turns the open record into a baseline. A record cut short fills the fields it reaches and
    // leaves the others at their defaults, which for Rms, Ratio and Pdop is MissingValue.
    auto complete = [&] {
        TTridocanhB1 b;
        b.Ratio = b.Rms = b.Pdop = MissingValue;
        // Numbered in reading order, from B1. The sort at the end moves whole baselines, so the
        // labels then no longer run in sequence.
        b.Kyhieu = QStringLiteral("B") + QString::number(r.ListB1->size() + 1);
        b.TT = record.value(0);
        auto field = [&](int k) { return record.size() >= k ? record[k - 1] : QString(); };
        b.T1 = field(2);
        b.T2 = field(3);
        if (record.size() >= 4)
            b.DX = numberOr0(field(4));
        if (record.size() >= 5)
            b.DY = numberOr0(field(5));
        if (record.size() >= 6)
            b.DZ = numberOr0(field(6));
        if (record.size() >= 7)
            b.DH = numberOr0(field(7));
        if (record.size() >= 8)
            b.Rms = numberOr0(field(8));
        if (record.size() >= 9)
            b.Ratio = numberOr0(field(9));
        if (record.size() >= 10)
            b.Pdop = numberOr0(field(10));
        r.ListB1->push_back(b);
    };
    for (int m = 0; m < L.Count(); ++m) {
        const int n = L.columns(m);
        const QString c1 = col(m, 1), c2 = col(m, 2);
        if ((n == 3 || n == 4) && c1 == QLatin1String("From") && c2 == QLatin1String("Station")) {
            // The previous baseline has no end marker of its own; the start of the next one closes
            // it.
            if (open)
                complete();
            open = true;
            QString shift;
            const int nn = L.columns(m + 1);
            if ((nn == 3 || nn == 4) && col(m + 1, 1) == QLatin1String("Data") && col(m + 1, 2) == QLatin1String("file")) {
                const QString name = col(m + 1, 3);
                const qsizetype dot = name.indexOf(QLatin1Char('.'));
                // The shift is the last four characters before the first dot: in "12345670.DAT"
                // the dot is at 8, giving mid(4, 4) = "5670". With the dot at 3, the three
                // characters before it are taken.
                if (dot >= 0)
                    shift = name.mid(std::max<qsizetype>(0, dot - 4), std::min<qsizetype>(4, dot));
            }
            // The position block that follows belongs to this station, until a "To Station" line
            // changes the name.
            station = col(m, 3);
            // The record: shift, from, to, DX, DY, DZ, dh, RMS, ratio, reference variance.
            record = QStringList{shift, station};
        }
        // Latitude stands in columns 4 to 6 of this line and longitude in columns 1 to 3 of the
        // next, both as degrees, minutes and seconds.
        if (n >= 6 && c1 == QLatin1String("WGS") && c2 == QLatin1String("84") && col(m, 3) == QLatin1String("Position")) {
            bool known = false;
            // A station shared by several baselines keeps its first position. The search runs from
            // the back, where a station just added is found soonest.
            for (auto it = r.ListPointW->rbegin(); it != r.ListPointW->rend() && !known; ++it)
                known = it->T1 == station;
            if (!known) {
                TPointW w;
                w.T1 = station;
                // For example 10 30 0 gives 10 + 30/60 + 0/3600 = 10.5 degrees, stored as about
                // 0.18326 radians. A part that is not a number counts as 0.
                w.BW = (numberOr0(col(m, 4)) + numberOr0(col(m, 5)) / 60 + numberOr0(col(m, 6)) / 3600) * kDeg;
                w.LW = (numberOr0(col(m + 1, 1)) + numberOr0(col(m + 1, 2)) / 60 + numberOr0(col(m + 1, 3)) / 3600) * kDeg;
                r.ListPointW->push_back(w);
            }
        }
        // Positions are taken above whether or not a baseline is open; the lines below are values
        // of an open record and mean nothing without one.
        if (!open)
            continue;
        if ((n == 3 || n == 4) && c1 == QLatin1String("To") && c2 == QLatin1String("Station")) {
            // The order of the appends decides the field: this name must land in place 3, after
            // the shift and the first station, and the components in places 4 to 6.
            record << col(m, 3);
            station = col(m, 3);
        }
        if (n >= 9 && c1 == QLatin1String("Baseline") && c2 == QLatin1String("Components"))
            record << col(m, 5) << col(m, 7) << col(m, 9);
        if (n == 2 && c1 == QLatin1String("dh"))
            record << c2;
        // The value sits in column 3 of a three-column line and in column 4 of a five-column one;
        // a four-column line gives an empty text. This assignment discards what ratio held, so the
        // reference variance has to be appended after it.
        if (n >= 3 && n <= 5 && c1 == QLatin1String("Variance") && c2 == QLatin1String("Ratio"))
            ratio = n == 3 ? col(m, 3) : n == 5 ? col(m, 4) : QString();
        if ((n == 3 || n == 4) && c1 == QLatin1String("Reference") && c2 == QLatin1String("Variance"))
            ratio += QLatin1Char('\t') + col(m, 3);
        // RMS becomes field 8 and the split of ratio gives fields 9 and 10. The two values wait in
        // ratio until now because their lines come before RMS, while the record wants them after
        // it.
        if (n >= 5 && c1 == QLatin1String("Observable") && col(m, 3) == QLatin1String("RMS")) {
            record << L.last(m).trimmed();
            record << ratio.split(QLatin1Char('\t'));
        }
    }
    // The last baseline has no following "From Station" line to close it.
    if (open)
        complete();
    // Geoid values of the stations.
    const QString network = QDir(QFileInfo(file).absolutePath()).filePath(QStringLiteral("NETWORK.TXT"));
    // This file is optional; without it the stations keep their default Dt, which DocB6GPSV later
    // uses as their height.
    if (QFileInfo(network).isFile()) {
        SetLogFileName(network);
        if (const auto g = ctx.files.load(network)) {
            const TReportLines G(g, network);
            for (int m = 0; m < G.Count(); ++m)
                if (G.columnsDC(m) == 2) {
                    // Checked before the station is looked up, so a bad number stops the run even
                    // in a row for an unknown station.
                    const double v = strictNumber(network, m, G.colDC(m, 1));
                    for (TPointW& w : *r.ListPointW)
                        if (w.T1 == G.colDC(m, 0).trimmed()) {
                            w.Dt = v;
                            // One match is enough, since ListPointW holds each station name once.
                            break;
                        }
                }
        }
    }
    if (ctx.o.shiftColumn && ctx.o.sortByShift && !r.ListB1->empty()) {
        auto& B1 = *r.ListB1;
        // The exchanges run on the shifts read once and the baselines'
        // places; the baselines move once, at the end.
        std::vector<int> key(B1.size());
        std::vector<size_t> at(B1.size());
        for (size_t i = 0; i < B1.size(); ++i)
            key[i] = shiftOf(B1[i]), at[i] = i;
        // A bound on the passes, whatever the shifts.
        size_t passes = 0;
        for (bool exchanged = true; exchanged && passes++ < B1.size() * B1.size() + 16;) {
            exchanged = false;
            for (size_t i = 0; i < key.size(); ++i) {
                // k keeps the shift read before the inner loop even when an exchange changes
                // key[i], so one pass may not finish the order. Keys 3, 1, 2 become 2, 1, 3 after
                // the first pass and 1, 2, 3 after the second; a third pass finds nothing to
                // exchange and ends the loop.
                const int k = key[i];
                for (size_t j = i + 1; j < key.size(); ++j)
                    if (key[j] < k) {
                        std::swap(key[i], key[j]);
                        // Both arrays are exchanged together, so at[i] keeps naming the baseline
                        // that key[i] came from.
                        std::swap(at[i], at[j]);
                        exchanged = true;
                    }
            }
        }
        std::vector<TTridocanhB1> sorted;
        sorted.reserve(B1.size());
        // B1 holds moved-from entries after this loop, until the sorted list replaces it. Each
        // place occurs once in the list, so no baseline is moved twice.
        for (const size_t i : at)
            sorted.push_back(std::move(B1[i]));
        B1 = std::move(sorted);
    }
}

} // namespace gnss_import

// ---- The project files beside the report.

namespace gnss_import {

using gnss_report::isMissing;
using gnss_report::TPointGPS;
using gnss_report::TTridocanhB3;
using gnss_report::TTridocanhB7;

namespace {

// The project folder the report names, as a folder of this machine.
QString projectFolder(TReaderContext& ctx)
{
    const QString file = ctx.o.FileName.trimmed();
    const auto list = file.isEmpty() ? nullptr : ctx.files.load(file);
    if (!list)
        return {};
    const TReportLines L(list, file);
    // The first "Project Directory" line settles the answer, even when its folder does not exist
    // here; later ones are not tried.
    for (int m = 0; m < L.Count(); ++m)
        if (L.columns(m) >= 3 && L.col(m, 0) == QLatin1String("Project") && L.col(m, 1) == QLatin1String("Directory")) {
            QString path = L.line(m).trimmed();
            const qsizetype colon = path.indexOf(QLatin1Char(':'));
            // The cut is at the first colon, so the colon of a drive survives: "Project Directory
            // : C:\NET" gives "C:\NET", then "C:/NET".
            path = colon >= 0 ? path.mid(colon + 1).trimmed() : QString();
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            return QFileInfo(path).isDir() ? path : QString();
        }
    return {};
}

QString besideReport(TReaderContext& ctx, const QString& name)
{
    return QDir(QFileInfo(ctx.o.FileName.trimmed()).absolutePath()).filePath(name);
}

// The file in its first place, its second, or the one the user picks after
// the missing-file question; empty when there is none.
QString findFile(TReaderContext& ctx, const QString& name, const QString& second, const QString& tables)
{
    // The folder of the report comes first, then the project folder, and the user is asked when
    // neither has the file. The picked name is returned unchecked, so each caller tests it with
    // isFile before reading.
    const QString first = besideReport(ctx, name);
    if (!ctx.o.FileName.trimmed().isEmpty() && QFileInfo(first).isFile())
        return first;
    const QString project = projectFolder(ctx);
    if (!project.isEmpty() && !second.isEmpty() && QFileInfo(QDir(project).filePath(second)).isFile())
        return QDir(project).filePath(second);
    const QString question = QStringLiteral("Không tìm thấy tệp tin %1 để báo cáo %2  \"có chọn tệp tin này để xử lý tiếp\"?").arg(name, tables);
    if (!ctx.host.askYes(kGpsvCaption, question) || !ctx.pickFile)
        return {};
    // mid(1) drops the leading dot of the extension, which the filter text supplies itself.
    const QString ext = UpperExtension(name).mid(1);
    return ctx.pickFile(QStringLiteral("Định dạng text đuôi (*.%1)|*.%1| Định dạng text tất cả đuôi (*.*)|*.*").arg(ext));
}

TReportLines load(TReaderContext& ctx, const QString& file)
{
    // The log name is set before loading, so it already names this file while the file is being
    // read.
    SetLogFileName(file);
    return TReportLines(ctx.files.load(file), file);
}

// Columns count from 1 in these files' rules; a missing column reads empty.
struct Cols {
    // Held by reference: the TReportLines must outlive the Cols, as it does where both are locals
    // of one reader. The plain and the DC functions split a line differently, so a column number
    // of one does not serve for the other.
    const TReportLines& L;
    int n(int m) const { return L.columns(m); }
    int nDC(int m) const { return L.columnsDC(m); }
    QString c(int m, int k) const { return L.col(m, k - 1).trimmed(); }
    QString dc(int m, int k) const { return L.colDC(m, k - 1).trimmed(); }
};

// The unit is stripped before the test, as a number with its unit glued on would otherwise stop
// the run.
double strict(const QString& file, int m, const QString& text) { return strictNumber(file, m, WithoutUnit(text)); }

QString dmsText(const QString& d, const QString& m, const QString& s) { return DmsRtfText(d, m, s); }

} // namespace

// Each observation takes three lines: its kind and values, then a line with the first station,
// then one with the second. A "gpsaz" observation creates the record; "gpsds" and "gpsht" complete
// one that exists already.
void DocB3GPSV(TReaderContext& ctx, TGnssResults& r)
{
    const QString file = findFile(ctx, QStringLiteral("OBSERVS.LOG"), QStringLiteral("NETADJ/OBSERVS.LOG"), QStringLiteral("các Bảng 3"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const TReportLines L = load(ctx, file);
    const Cols C{L};
    r.ListB3.emplace();
    auto& B3 = *r.ListB3;
    // Separate counters, because distances and heights each follow the order of the azimuth
    // records from the start.
    int distance = -1, height = -1;
    // The record of the stations: the one after the running position, else
    // the first of the list; -1 for none.
    auto target = [&](int& running, const QString& a, const QString& b) {
        // The counter advances for each observation, found or not. When one pair of stations is
        // observed twice, the running position tells the two records apart, where a search by name
        // would return the first both times.
        ++running;
        if (running >= 0 && running < int(B3.size()) && B3[size_t(running)].T1 == a && B3[size_t(running)].T2 == b)
            return running;
        for (size_t i = 0; i < B3.size(); ++i)
            if (B3[i].T1 == a && B3[i].T2 == b)
                return int(i);
        return -1;
    };
    // An observation reads two lines further, so the last two lines of the file cannot start one.
    for (int m = 0; m + 2 < L.Count(); ++m) {
        if (C.n(m) < 4)
            continue;
        const QString kind = C.c(m, 3);
        if (kind != QLatin1String("gpsaz") && kind != QLatin1String("gpsds") && kind != QLatin1String("gpsht"))
            continue;
        const int l1 = m + 1, l2 = m + 2;
        const QString a = C.dc(l1, 2), b = C.dc(l2, 1);
        if (kind == QLatin1String("gpsaz")) {
            TTridocanhB3 o;
            o.T1 = a;
            o.T2 = b;
            // A line with too few columns leaves its fields at their defaults; a line long enough
            // must hold numbers or the run stops.
            if (C.n(m) >= 10) {
                o.d = truncInt(strict(file, m, C.c(m, 6)));
                o.p = truncInt(strict(file, m, C.c(m, 7)));
                o.g = strict(file, m, C.c(m, 8));
                o.Mpv = strict(file, m, C.c(m, 9));
            }
            if (C.nDC(l1) >= 7) {
                o.d1 = truncInt(strict(file, l1, C.dc(l1, 4)));
                o.p1 = truncInt(strict(file, l1, C.dc(l1, 5)));
                o.g1 = strict(file, l1, C.dc(l1, 6));
            }
            if (C.nDC(l2) >= 4)
                o.Vpv = strict(file, l2, C.dc(l2, 3));
            B3.push_back(o);
            continue;
        }
        const bool ds = kind == QLatin1String("gpsds");
        const int i = target(ds ? distance : height, a, b);
        // No azimuth record for this pair has been read so far, so the values have nowhere to go
        // and are passed over.
        if (i < 0)
            continue;
        // The reference holds because nothing is added to B3 while it is in use.
        TTridocanhB3& o = B3[size_t(i)];
        if (C.n(m) >= 8) {
            (ds ? o.DS : o.DH) = strict(file, m, C.c(m, 6));
            (ds ? o.Ms : o.Mdh) = strict(file, m, C.c(m, 7));
        }
        if (C.nDC(l1) >= 5)
            (ds ? o.Dsbs : o.Dhbs) = strict(file, l1, C.dc(l1, 4));
        if (C.nDC(l2) >= 4)
            (ds ? o.Vs : o.Vh) = strict(file, l2, C.dc(l2, 3));
    }
}

// Creates the adjusted points with their space and geodetic coordinates. The file is looked for
// beside the report, then in the Temp folder, then through the user.
void DocB45GPSV(TReaderContext& ctx, TGnssResults& r)
{
    // Cleared at once, so that each early return below tells DocB6GPSV that no adjusted points
    // were read.
    r.GnssPointsLoaded = false;
    QString file = besideReport(ctx, QStringLiteral("SCRATCH.FIL"));
    if (ctx.o.FileName.trimmed().isEmpty() || !QFileInfo(file).isFile()) {
        file.clear();
        // GPSurvey leaves its last adjustment in the Windows "Temp" folder;
        // it belongs to this report only when written with OBSERVS.LOG.
        const QString system = ctx.platformFolders.systemFolder ? ctx.platformFolders.systemFolder() : QString();
        if (!system.isEmpty()) {
            QString temp = QDir::fromNativeSeparators(system);
            // The last folder name is replaced: "C:/Windows/System32" leads to
            // "C:/Windows/Temp/SCRATCH.FIL".
            temp = temp.left(temp.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("Temp/SCRATCH.FIL");
            const QFileInfo scratch(temp), observs(besideReport(ctx, QStringLiteral("OBSERVS.LOG")));
            // The two times may differ by less than 0.4 of a day, 9.6 hours, in either direction.
            // Both files are tested for existence first, since a missing one has no time to
            // compare.
            if (scratch.isFile() && observs.isFile()
                && std::abs(scratch.lastModified().msecsTo(observs.lastModified())) < qint64(0.4 * 86400 * 1000))
                file = temp;
        }
        if (file.isEmpty()) {
            const QString question = QStringLiteral("Không tìm thấy tệp tin SCRATCH.FIL để báo cáo các Bảng 4 và Bảng 5  \"có chọn tệp tin này để xử lý tiếp\"?");
            if (!ctx.host.askYes(kGpsvCaption, question) || !ctx.pickFile)
                return;
            file = ctx.pickFile(QStringLiteral("Định dạng text đuôi (*.FIL)|*.FIL| Định dạng text tất cả đuôi (*.*)|*.*"));
        }
    }
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // Set once the file exists, whatever number of points it then yields.
    r.GnssPointsLoaded = true;
    const TReportLines L = load(ctx, file);
    const Cols C{L};
    r.ListPointGPS.emplace();
    r.GnssDatumName.clear();
    for (int m = 0; m < L.Count(); ++m) {
        if (C.n(m) == 3 && C.c(m, 1) == QLatin1String("Datum") && C.c(m, 2) == QLatin1String("="))
            r.GnssDatumName = C.c(m, 3);
        // A point is spread over this line and the next two, so a heading without two lines after
        // it is passed over.
        if (!(C.n(m) >= 4 && C.c(m, 1) == QLatin1String("Pt") && C.c(m, 3) == QLatin1String("COORDINATES")) || m + 2 >= L.Count())
            continue;
        const int l1 = m + 1, l2 = m + 2;
        if (C.n(m) < 11 || C.n(l1) < 8 || C.nDC(l2) < 4)
            continue;
        const QString name = C.dc(l2, 1);
        bool known = false;
        // The first block of a point counts; later blocks of the same name are ignored.
        for (auto it = r.ListPointGPS->rbegin(); it != r.ListPointGPS->rend() && !known; ++it)
            known = it->T1 == name;
        if (known)
            continue;
        TPointGPS p;
        p.T1 = name;
        // The parts are kept as text because they serve twice: as numbers for the angles in
        // radians and as printed for SB and SL.
        const QString bd = C.c(m, 7), bm = C.c(m, 8), bs = C.c(m, 9), ld = C.c(l1, 5), lm = C.c(l1, 6), ls = C.c(l1, 7);
        p.X = strict(file, m, C.c(m, 11));
        p.Y = strict(file, l1, C.c(l1, 9));
        p.H = strict(file, l2, C.dc(l2, 3));
        p.Z = strict(file, l2, C.dc(l2, 5));
        p.B = (strict(file, m, bd) + strict(file, m, bm) / 60 + strict(file, m, bs) / 3600) * kDeg;
        p.L = (strict(file, l1, ld) + strict(file, l1, lm) / 60 + strict(file, l1, ls) / 3600) * kDeg;
        p.SB = dmsText(bd, bm, bs);
        p.SL = dmsText(ld, lm, ls);
        r.ListPointGPS->push_back(p);
    }
}

// Adds grid coordinates, heights and their errors to the points, then settles the projection. With
// adjusted points it is derived from a point known in both systems; without them the user is asked
// and the geodetic coordinates are computed from the grid.
void DocB6GPSV(TReaderContext& ctx, TGnssResults& r)
{
    const QString file = findFile(ctx, QStringLiteral("COORDS.LOG"), QStringLiteral("NETADJ/COORDS.LOG"), QStringLiteral("các Bảng 6"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const TReportLines L = load(ctx, file);
    const Cols C{L};
    // DocB45GPSV found no file, so the points are created here from names and grid values.
    if (!r.ListPointGPS) {
        r.ListPointGPS.emplace();
        r.GnssPointsLoaded = false;
    }
    auto& P = *r.ListPointGPS;
    // Used when the "POINT NAME" heading is missing; otherwise the rows start right after it.
    int start = 1;
    for (int m = 0; m < L.Count(); ++m) {
        if (C.n(m) >= 3 && C.c(m, 1) == QLatin1String("Datum") && C.c(m, 2) == QLatin1String("="))
            r.GnssDatumName = C.c(m, 3);
        if (C.n(m) >= 3 && C.c(m, 1) == QLatin1String("POINT") && C.c(m, 2) == QLatin1String("NAME")) {
            start = m + 1;
            break;
        }
    }
    int running = -1;
    // A point takes four lines: name, north, east and height. A line that does not begin such a
    // group moves the reading on by one.
    for (int m = start; m + 3 < L.Count(); ++m) {
        if (C.nDC(m) != 2 || C.n(m + 1) < 5 || C.n(m + 2) < 5 || C.n(m + 3) < 6)
            continue;
        const QString name = C.dc(m, 2);
        std::vector<size_t> targets;
        if (r.GnssPointsLoaded) {
            ++running;
            // Both files usually list points in step, so the same position is tried first;
            // otherwise all points of that name receive the values. A name not found leaves
            // targets empty.
            if (running < int(P.size()) && P[size_t(running)].T1 == name)
                targets.push_back(size_t(running));
            else
                for (size_t i = 0; i < P.size(); ++i)
                    if (P[i].T1 == name)
                        targets.push_back(i);
        } else {
            TPointGPS p;
            p.T1 = name;
            P.push_back(p);
            targets.push_back(P.size() - 1);
        }
        const QString north = C.c(m + 1, 4), northErr = WithoutUnit(C.c(m + 1, 5));
        const QString east = C.c(m + 2, 4), eastErr = WithoutUnit(C.c(m + 2, 5));
        const QString height = C.c(m + 3, 5), heightErr = WithoutUnit(C.c(m + 3, 6));
        for (size_t i : targets) {
            TPointGPS& p = P[i];
            // A "FIXED" coordinate has no error, so its field stays missing, which differs from an
            // error of 0.
            p.Mx = p.My = p.Mh = p.Mp = MissingValue;
            p.Xf = strict(file, m + 1, north);
            p.Yf = strict(file, m + 2, east);
            // A height that is not a number counts as 0 here, unlike north and east, which stop
            // the run; sH keeps the text as read.
            p.Htc = numberOr0(WithoutUnit(height));
            p.sH = height;
            p.smH = heightErr;
            if (northErr != QLatin1String("FIXED"))
                p.Mx = strict(file, m + 1, northErr);
            if (eastErr != QLatin1String("FIXED"))
                p.My = strict(file, m + 2, eastErr);
            if (heightErr != QLatin1String("FIXED"))
                p.Mh = strict(file, m + 3, heightErr);
            // The combined error needs both parts: 0.003 and 0.004 give 0.005, while one fixed
            // coordinate leaves Mp missing.
            if (!isMissing(p.Mx) && !isMissing(p.My))
                p.Mp = std::sqrt(p.Mx * p.Mx + p.My * p.My);
        }
        // With the loop's own step this passes the four lines of the group.
        m += 3;
    }
    if (P.empty())
        return;
    if (r.GnssPointsLoaded) {
        bool notMatched = false;
        // A negative result falls back on the first point, which exists because the empty list
        // returned above.
        const int first = std::max(0, FirstPointWithBothKinds(r));
        const TPointGPS& p = P[size_t(first)];
        const double meridian = DetectProjection(r, r.GnssScaleFactor, notMatched, p.Xf, p.Yf, p.B, p.L);
        r.GnssCentralMeridian = meridian;
        bool yes = !notMatched;
        // The projection was not recognised from the point, so the texts are set only if
        // DetectCoordSystem succeeds.
        if (notMatched)
            yes = DetectCoordSystem(ctx, r, first, false);
        if (yes)
            SetCoordSystemTexts(r, r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.english());
    } else {
        TCoordSystemChoice choice;
        choice.label = QStringLiteral("Không có dữ liệu tọa độ trắc địa bình sai, tọa độ không gian bình sai do không có tệp tin SCRATCH.FIL. "
                                      "Có nhập kinh tuyến trục, hệ tọa độ không ?");
        // Without an answer the points keep their grid values and get no geodetic or space
        // coordinates.
        if (!ctx.askCoordSystem || !ctx.askCoordSystem(choice))
            return;
        // Has to come before the loop, which takes the scale factor and the central meridian from
        // r.
        ApplyCoordSystemChoice(r, choice, ctx.o.english());
        const bool hn72 = choice.datum == 1;
        for (TPointGPS& q : P) {
            // HN-72 is computed with scale 1.0 whatever r holds. A point that cannot be converted
            // is left as it is.
            if (!GeodeticFromGrid(q, hn72 ? 1.0 : r.GnssScaleFactor, r.GnssCentralMeridian, hn72, ctx.o.GnssDecimalsLatLon))
                continue;
            // No adjusted ellipsoidal height was read in this case, so the height from the grid
            // table stands in for it in the space coordinates.
            q.H = isMissing(q.Htc) ? 0 : q.Htc;
            (hn72 ? gnss_report::BLHtoXYZHN72 : gnss_report::BLHtoXYZ)(q.B, q.L, q.H, q.X, q.Y, q.Z);
        }
        SetCoordSystemTexts(r, r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.english());
    }
    // Replaces Htc by a height derived from the WGS 84 position: with Dt as its height the station
    // is carried into VN-2000, and the height h found there is subtracted. An H of 25.4 and an h
    // of -1.6 give 27.0. It needs ListPointW from DocKLGPSV and the H that DocB45GPSV read.
    if (r.GnssPointsLoaded && r.ListPointW && !r.ListPointW->empty())
        for (TPointGPS& p : P)
            for (const TPointW& w : *r.ListPointW)
                if (w.T1 == p.T1) {
                    double X, Y, Z, X1, Y1, Z1, b, l, h;
                    gnss_report::BLHtoXYZ(w.BW, w.LW, w.Dt, X, Y, Z);
                    gnss_report::XYZWGS84toXYZVN2000(ctx.o.ParameterSet, X, Y, Z, X1, Y1, Z1);
                    gnss_report::XYZtoBLH(X1, Y1, Z1, b, l, h);
                    p.Htc = p.H - h;
                    break;
                }
}

// Reads the adjusted sides, two lines each, and keeps those that are baselines of ListB1.
// DocKLGPSV must have run before, or no side is accepted.
void DocB7GPSV(TReaderContext& ctx, TGnssResults& r)
{
    const QString file = findFile(ctx, QStringLiteral("COVAR.LOG"), QStringLiteral("NETADJ/COVAR.LOG"), QStringLiteral("các Bảng 7"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const TReportLines L = load(ctx, file);
    const Cols C{L};
    r.ListB7.emplace();
    int start = 0;
    for (int m = 0; m < L.Count(); ++m) {
        if (C.n(m) >= 7 && C.c(m, 1) == QLatin1String("Scalar") && C.c(m, 4) == QLatin1String("propagated"))
            r.GnssReferenceFactor = C.c(m, 7);
        // Rows begin after this heading; when it is missing the whole file is searched from its
        // first line.
        if (C.n(m) >= 4 && C.c(m, 1) == QLatin1String("TO") && C.c(m, 2) == QLatin1String("DELTA")) {
            start = m + 1;
            break;
        }
    }
    // A side matches in either direction, so A-B and B-A count as the same side.
    auto pairIn = [](const auto& list, const QString& a, const QString& b) {
        for (const auto& x : list)
            if ((x.T1 == a && x.T2 == b) || (x.T1 == b && x.T2 == a))
                return true;
        return false;
    };
    for (int m = start; m + 1 < L.Count(); ++m) {
        // A side starts after a blank line or at the top of the file. This keeps its second line
        // from being read as the start of another side.
        if (C.nDC(m) < 9 || (m > 0 && !L.trimmed(m - 1).isEmpty()))
            continue;
        // The unit "m" stands glued to the numbers; names keep theirs.
        auto v = [&](int line, int k) { return WithoutUnit(C.dc(line, k)); };
        const QString from = C.dc(m, 1), to = C.dc(m + 1, 1);
        // The second test keeps the first occurrence of a side and drops repeats, including those
        // written the other way round.
        if (!r.ListB1 || !pairIn(*r.ListB1, from, to) || pairIn(*r.ListB7, from, to))
            continue;
        TTridocanhB7 s;
        s.T1 = from;
        s.T2 = to;
        // Cells that are not numbers leave their field missing rather than 0, while sH and smH
        // keep the text.
        s.DS = s.Ms = s.Mstd = s.Mpv = s.DH = s.Mdh = MissingValue;
        s.sH = v(m + 1, 2);
        s.smH = v(m + 1, 3);
        double x = 0;
        if (isNumber(v(m, 6), &x))
            s.DS = x;
        if (isNumber(v(m, 7), &x))
            s.Ms = x;
        if (isNumber(v(m, 9), &x))
            s.Mstd = x;
        if (isNumber(v(m, 5), &x))
            s.Mpv = x;
        if (isNumber(s.sH, &x))
            s.DH = x;
        if (isNumber(s.smH, &x))
            s.Mdh = x;
        if (isNumber(v(m, 2)))
            s.Pv = v(m, 2) + QLatin1Char(' ') + v(m, 3) + QLatin1Char(' ') + v(m, 4);
        // The file gave no usable distance, so distance and azimuth are computed from the grid
        // coordinates that DocB6GPSV stored. The errors stay as read.
        if (isMissing(s.DS) && r.ListPointGPS) {
            const TPointGPS *a = nullptr, *b = nullptr;
            for (const TPointGPS& q : *r.ListPointGPS) {
                if (!a && q.T1 == from)
                    a = &q;
                if (!b && q.T1 == to)
                    b = &q;
            }
            // Both ends must be known points; otherwise DS stays missing and the side is still
            // listed.
            if (a && b) {
                s.DS = PlaneDistance(a->Xf, a->Yf, b->Xf, b->Yf);
                QString d, mi, se;
                RadToDmsTexts(Azimuth(a->Xf, a->Yf, b->Xf, b->Yf), ctx.o.GnssDecimalsAzimuth, &d, &mi, &se);
                s.Pv = d + QLatin1Char(' ') + mi + QLatin1Char(' ') + se;
            }
        }
        r.ListB7->push_back(s);
    }
}

} // namespace gnss_import
