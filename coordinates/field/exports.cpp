// Instrument files from a point file with station lines: the observations an
// instrument set up on each station and oriented on its backsight would take
// to the points listed after it (Nikon RAW V2.00, Sokkia SDR33, Leica GSI-16).

#include "coordinates/field/field_common.h"

#include "common/angles.h"
#include "common/column_rules.h"
#include "common/input_error_window.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "platform/core/dialogs.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

#include <cmath>
#include <numbers>
#include <optional>

namespace coordinates::field {

using namespace detail;

namespace {

constexpr double kRho = 180.0 / std::numbers::pi;

struct PointLine {
    int line;        // file line
    int point = -1;  // index into the points, -1 for a station line
    QStringList cols; // a station line's columns; a point line keeps none, its point holds what it says
};

struct Loaded {
    std::vector<TXYZ> points;
    std::vector<PointLine> lines;
};

// Coordinates and heights a field can hold.
bool sane(double v) { return std::isfinite(v) && std::fabs(v) < 1e9; }

// Column k of a laid-out line as columns() gives it: the last column without
// the separators it keeps at its end.
QStringView columnOf(QStringView line, const ColumnLayout& layout, int k)
{
    QStringView c = layout.column(line, k);
    while (!c.isEmpty() && !IsColumnChar(c.back().unicode(), ColumnRule::Normal))
        c.chop(1);
    return c;
}

// Point lines of four or more columns; station lines of two or three. A point
// whose numbers no instrument field can hold is left out. Each line is laid
// out as a view of the text, and only a station line's columns are made.
Loaded loadPoints(const FileLines& text)
{
    Loaded l;
    ColumnLayout layout;
    // The lists take room for the lines that may fill them, counted first.
    size_t lines = 0, points = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int n = ColumnCount(text.view(i));
        lines += n >= 2;
        points += n >= 4;
    }
    l.lines.reserve(lines);
    l.points.reserve(points);
    for (int i = 0; i < text.size(); ++i) {
        const QStringView line = text.view(i);
        ComputeColumns(line, ColumnRule::Normal, layout);
        const int n = layout.count;
        if (n < 2)
            continue;
        PointLine pl{i, -1, {}};
        if (n >= 4) {
            TXYZ p;
            p.X = platform::parseDoubleOr(columnOf(line, layout, 1), 0);
            p.Y = platform::parseDoubleOr(columnOf(line, layout, 2), 0);
            p.H = platform::parseDoubleOr(columnOf(line, layout, 3), 0);
            if (!sane(p.X) || !sane(p.Y) || !sane(p.H))
                continue;
            p.P = columnOf(line, layout, 0).toString();
            QString desc = n > 4 ? layout.tail(line, 4).toString().trimmed() : QString();
            // A trailing asterisk marks a control point; every asterisk goes.
            p.M = desc.endsWith(QLatin1Char('*')) ? QStringLiteral("*") : QString();
            desc.remove(QLatin1Char('*'));
            p.T = desc.trimmed();
            pl.point = int(l.points.size());
            l.points.push_back(p);
        } else {
            for (int k = 0; k < n; ++k)
                pl.cols << columnOf(line, layout, k).toString();
        }
        l.lines.push_back(pl);
    }
    return l;
}

// The points each trimmed name or code names, in file order: a station line
// finds its station and backsight without a scan of all points.
class PointNames {
public:
    explicit PointNames(const std::vector<TXYZ>& pts)
    {
        at_.reserve(qsizetype(pts.size()));
        for (int k = 0; k < int(pts.size()); ++k) {
            const QString n = pts[k].P.trimmed(), t = pts[k].T.trimmed();
            at_[n].push_back(k);
            if (t != n)
                at_[t].push_back(k);
        }
    }
    const std::vector<int>* find(const QString& name) const
    {
        const auto it = at_.constFind(name);
        return it == at_.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<QString, std::vector<int>> at_;
};

// The station and the backsight of a station line among all points. The
// points are taken in order until both have been named; each is the last
// point that named it by then.
std::optional<std::pair<int, int>> findSetup(const PointNames& names, const QString& station, const QString& bs)
{
    const std::vector<int>* s = names.find(station);
    const std::vector<int>* b = names.find(bs);
    if (!s || !b)
        return std::nullopt;
    const int upTo = std::max(s->front(), b->front());
    const auto lastBy = [upTo](const std::vector<int>& at) {
        return *std::prev(std::upper_bound(at.begin(), at.end(), upTo));
    };
    return std::make_pair(lastBy(*s), lastBy(*b));
}

struct Shot {
    double hz = 0;     // degrees, [0, 360)
    double zenith = 0; // degrees
    double sd = 0;     // metres
};

// Zenith angle and slope distance from the station to a point. dz is the
// height of the target above the line of sight's origin. A point on the
// station's plumb line is seen straight up or down; one at the instrument
// itself has no observation.
std::optional<Shot> shoot(const TXYZ& s, const TXYZ& p, double hi, double ht)
{
    const double hd = PlaneDistance(s.X, s.Y, p.X, p.Y);
    const double dz = (p.H - s.H) + ht - hi;
    Shot r;
    // Within a tenth of a millimetre counts as on the plumb line, or at the instrument.
    if (hd < 1e-4) {
        if (std::fabs(dz) < 1e-4)
            return std::nullopt;
        r.zenith = dz > 0 ? 0 : 180;
        r.sd = std::fabs(dz);
        return r;
    }
    if (dz == 0)
        r.zenith = 90;
    else {
        r.zenith = std::atan(hd / dz) * kRho;
        if (dz < 0)
            r.zenith += 180;
    }
    r.sd = hd / std::sin(r.zenith / kRho);
    return r;
}

double azimuthDeg(const TXYZ& a, const TXYZ& b) { return Azimuth(a.X, a.Y, b.X, b.Y) * kRho; }

double wrap360(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// Whole seconds with their carries.
void dmsOf(double degrees, long long* d, int* m, int* s)
{
    long long sec = std::llround(degrees * 3600.0);
    *d = sec / 3600;
    *m = int((sec / 60) % 60);
    *s = int(sec % 60);
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString gsiAngle(double degrees)
{
    long long d;
    int m, s;
    dmsOf(degrees, &d, &m, &s);
    QString t = QString::number(d) + two(m) + two(s) + QLatin1Char('0');
    return t.rightJustified(16, QLatin1Char('0'));
}

QString rawAngle(double degrees, bool twoDegreeDigits)
{
    long long d;
    int m, s;
    dmsOf(degrees, &d, &m, &s);
    QString deg = QString::number(d);
    if (twoDegreeDigits && deg.size() < 2)
        deg.prepend(QLatin1Char('0'));
    return deg + QLatin1Char('.') + two(m) + two(s);
}

QString sdrDegrees(double degrees, bool leadingZero)
{
    QString t = platform::formatFixed(degrees, 5);
    if (leadingZero && degrees < 10)
        t.prepend(QLatin1Char('0'));
    return t;
}

// The header clock: seconds and minutes carried, then an hour past 14 becomes 7 and noon 13.
void headerClock(int* h, int* m, int* s)
{
    *m += *s / 60, *s %= 60;
    *h += *m / 60, *m %= 60;
    if (*h > 14)
        *h = 7;
    else if (*h == 12)
        *h = 13;
}

QString date(int d, int m, int y) { return two(d) + QLatin1Char('-') + two(m) + QLatin1Char('-') + QString::number(y); }

struct Clock {
    int h = 0, m = 0, s = 0;
    void add(int minutes, int seconds)
    {
        s += seconds;
        m += minutes + s / 60;
        s %= 60;
        h += m / 60;
        m %= 60;
    }
    QString text() const { return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s); }
};

int clockStep(double d)
{
    static const int steps[] = {30, 36, 39, 42, 45, 48, 55, 61, 65, 69, 73, 75};
    if (d < 120)
        return steps[int(d / 10)];
    return d > 120 ? 79 : 0;
}

// One walk over the point file for every writer: the setups and the shots.
struct Walk {
    struct Setup {
        int line;
        QString station, backsight; // as written in the station line
        double hi = 0;
        std::optional<std::pair<int, int>> found;
    };
    struct Observation {
        int setup;
        int point;
        int line;
        Shot shot;
    };
    std::vector<Setup> setups;
    std::vector<Observation> shots;
    int skipped = 0;
    QStringList notes;
};

Walk walk(const Loaded& l, double ht, ExportRandom& random)
{
    Walk w;
    int current = -1;
    const PointNames names(l.points);
    // A setup a station line, a shot at most a point line.
    w.setups.reserve(l.lines.size() - l.points.size());
    w.shots.reserve(l.points.size());
    for (const PointLine& pl : l.lines) {
        if (pl.point < 0) {
            Walk::Setup s;
            s.line = pl.line;
            s.station = pl.cols[0].trimmed();
            s.backsight = pl.cols[1].trimmed();
            s.hi = pl.cols.size() >= 3 ? platform::parseDoubleOr(pl.cols[2], 0) : 1.300 + random.upTo(299) / 1000.0;
            s.found = sane(s.hi) ? findSetup(names, s.station, s.backsight) : std::nullopt;
            w.setups.push_back(s);
            current = int(w.setups.size()) - 1;
            continue;
        }
        if (current < 0 || !w.setups[current].found)
            continue;
        const Walk::Setup& s = w.setups[current];
        const TXYZ& st = l.points[s.found->first];
        const TXYZ& p = l.points[pl.point];
        if (st.X == 0 || st.Y == 0 || p.T.trimmed() == s.station || p.M == QLatin1String("*"))
            continue;
        const std::optional<Shot> shot = shoot(st, p, s.hi, ht);
        if (!shot) {
            ++w.skipped;
            w.notes << QStringLiteral("Dòng %1: điểm %2 trùng vị trí và độ cao với trạm máy %3, không tạo trị đo")
                           .arg(pl.line + 1)
                           .arg(p.P, s.station);
            continue;
        }
        w.shots.push_back({current, pl.point, pl.line, *shot});
    }
    return w;
}

bool loadFile(const QString& pointFile, Loaded* l)
{
    FileLines text;
    if (!readLines(pointFile, &text))
        return false;
    *l = loadPoints(text);
    return true;
}

QString mm16(double metres)
{
    const long long v = std::llround(std::fabs(metres) * 1000.0);
    return QString::number(v).rightJustified(16, QLatin1Char('0'));
}

// A record made of many pieces holds the room its growing took: it is kept
// in exactly its own.
void put(QStringList& lines, QString record)
{
    if (record.capacity() > record.size())
        record.squeeze();
    lines.append(std::move(record));
}

QString signOf(double v) { return v < 0 ? QStringLiteral("-") : QStringLiteral("+"); }

// "02TP" records and the like: an id right-aligned to position 20 (36 for the
// observation's target), numbers from the next field's start.
QString padTo(const QString& text, int width) { return PadToWidth(text, width); }

} // namespace

void SimulatedDownloadTime(int* hour, int* minute, int* second, ExportRandom& random)
{
    *second += random.upTo(58);
    *minute += random.upTo(58);
    if (*second >= 60)
        *second -= 60, ++*minute;
    if (*minute >= 60)
        *minute -= 60, ++*hour;
    *hour += *hour <= 12 ? 8 : 6;
    if (*hour > 22)
        *hour = 22;
    if (*hour >= 14 && *hour <= 17)
        *hour = 12;
}

ExportResult BuildGSI(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    ExportResult r;
    Loaded l;
    if (!loadFile(pointFile, &l))
        return r;
    r.path = StripPathExt(pointFile) + QStringLiteral(".gsi");
    const Walk w = walk(l, o.targetHeight, random);
    r.skipped = w.skipped;
    r.notes = w.notes;
    int counter = 0;
    const auto block = [&]() { return ZeroPad4(++counter % 10000); };
    const auto closing = [&](double hi) {
        return QStringLiteral(" 51....+000000000018+000 87...0+") + mm16(o.targetHeight) + QStringLiteral(" 88...0+") + mm16(hi);
    };
    const auto named = [](const QString& n) { return n.trimmed().rightJustified(16, QLatin1Char('0')); };
    size_t next = 0;
    for (int k = 0; k < int(w.setups.size()); ++k) {
        const Walk::Setup& s = w.setups[k];
        if (s.found) {
            const TXYZ& b = l.points[s.found->second];
            const TXYZ& st = l.points[s.found->first];
            put(r.lines, QStringLiteral("*11") + block() + QLatin1Char('+') + named(s.backsight) + QStringLiteral(" 81...0") +
                           signOf(b.Y) + mm16(b.Y) + QStringLiteral(" 82...0") + signOf(b.X) + mm16(b.X) +
                           QStringLiteral(" 83...0") + signOf(b.H) + mm16(b.H) + closing(s.hi));
            put(r.lines, QStringLiteral("*11") + block() + QLatin1Char('+') + named(s.station) + QStringLiteral(" 84...0") +
                           signOf(st.Y) + mm16(st.Y) + QStringLiteral(" 85...0") + signOf(st.X) + mm16(st.X) +
                           QStringLiteral(" 86...0") + signOf(st.H) + mm16(st.H) + closing(s.hi));
        }
        for (; next < w.shots.size() && w.shots[next].setup == k; ++next) {
            const Walk::Observation& ob = w.shots[next];
            const TXYZ& st = l.points[s.found->first];
            const TXYZ& p = l.points[ob.point];
            const double hz = wrap360(azimuthDeg(st, p) - azimuthDeg(st, l.points[s.found->second]));
            put(r.lines, QStringLiteral("*11") + block() + QLatin1Char('+') + named(p.P) + QStringLiteral(" 21.324+") +
                           gsiAngle(hz) + QStringLiteral(" 22.324+") + gsiAngle(ob.shot.zenith) + QStringLiteral(" 31...0+") +
                           mm16(ob.shot.sd) + closing(s.hi));
            // The code block follows its measurement, where the readers look for it.
            if (!p.T.isEmpty()) {
                QString code = QStringLiteral("*41") + block() + QLatin1Char('+') + named(p.T);
                for (int word = 42; word <= 49; ++word)
                    code += QStringLiteral(" %1....+0000000000000000").arg(word);
                put(r.lines, code + QLatin1Char(' '));
            }
        }
    }
    return r;
}

ExportResult BuildSDR(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    ExportResult r;
    Loaded l;
    if (!loadFile(pointFile, &l))
        return r;
    r.path = StripPathExt(pointFile) + QStringLiteral(".sdr");
    const Walk w = walk(l, o.targetHeight, random);
    r.skipped = w.skipped;
    r.notes = w.notes;
    int h = o.startHour, m = o.startMinute, s = o.startSecond;
    headerClock(&h, &m, &s);
    put(r.lines, QStringLiteral("00NMSDR33 V04-04.02     ") + date(o.measureDay, o.measureMonth, o.measureYear) + QLatin1Char(' ') +
                   two(h) + QLatin1Char(':') + two(m) + QStringLiteral(" 111111"));
    put(r.lines, QStringLiteral("10NM") + o.job + QStringLiteral("         121111"));
    put(r.lines, QStringLiteral("06NM1.00000000"));
    put(r.lines, QStringLiteral("01NM:SET500 V31-06   011357SET500 V31-06   01135731                                0.000"));
    const auto id = [](const QString& head, const QString& name, int end) {
        // The id right-aligned so that it ends at position `end`.
        return head + name.trimmed().rightJustified(end - int(head.size()), QLatin1Char(' '));
    };
    const auto tp = [&](const TXYZ& p, double hi, const QString& written) {
        QString t = id(QStringLiteral("02TP"), p.P, 20) + fixed3(p.X);
        t = padTo(t, 36) + fixed3(p.Y);
        t = padTo(t, 52) + fixed3(p.H);
        t = padTo(t, 68) + fixed3(hi);
        return padTo(t, 84) + written;
    };
    const auto obs = [&](const QString& station, const TXYZ& p, const Shot& shot, double hz, const QString& code) {
        QString t = id(QStringLiteral("09F1"), station, 20);
        t = id(t, p.P, 36) + fixed3(shot.sd);
        t = padTo(t, 52) + sdrDegrees(shot.zenith, true);
        t = padTo(t, 68) + sdrDegrees(hz, false);
        return padTo(t, 84) + code;
    };
    size_t next = 0;
    for (int k = 0; k < int(w.setups.size()); ++k) {
        const Walk::Setup& su = w.setups[k];
        if (su.found) {
            const TXYZ& b = l.points[su.found->second];
            const TXYZ& st = l.points[su.found->first];
            put(r.lines, tp(b, su.hi, su.backsight));
            put(r.lines, tp(st, su.hi, su.station));
            put(r.lines, QStringLiteral("03NM") + fixed3(o.targetHeight));
            // The backsight shot, whose code names station, backsight and
            // instrument height, so a reader learns the orientation.
            if (const std::optional<Shot> bs = shoot(st, b, su.hi, o.targetHeight))
                put(r.lines, obs(st.P, b, *bs, 0.0, su.station + QLatin1Char('-') + su.backsight + QLatin1Char('-') + fixed3(su.hi)));
        }
        for (; next < w.shots.size() && w.shots[next].setup == k; ++next) {
            const Walk::Observation& ob = w.shots[next];
            const TXYZ& st = l.points[su.found->first];
            const TXYZ& p = l.points[ob.point];
            const double hz = wrap360(azimuthDeg(st, p) - azimuthDeg(st, l.points[su.found->second]));
            put(r.lines, obs(st.P, p, ob.shot, hz, p.T.trimmed()));
        }
    }
    return r;
}

ExportResult BuildRaw(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    ExportResult r;
    Loaded l;
    if (!loadFile(pointFile, &l))
        return r;
    r.path = StripPathExt(pointFile) + QStringLiteral(".raw");
    Clock clock{o.startHour, o.startMinute, o.startSecond};
    clock.add(0, 0);
    headerClock(&clock.h, &clock.m, &clock.s);
    const QString measured = date(o.measureDay, o.measureMonth, o.measureYear);
    r.lines << QStringLiteral("CO,Nikon RAW data format V2.00") << QStringLiteral("CO,") + o.job << QStringLiteral("CO,Description:")
            << QStringLiteral("CO,Client:") << QStringLiteral("CO,Comments:")
            << QStringLiteral("CO,Downloaded ") + date(o.downloadDay, o.downloadMonth, o.downloadYear) + QLatin1Char(' ') +
                   Clock{o.downloadHour, o.downloadMinute, o.downloadSecond}.text()
            << QStringLiteral("CO,Software: Standard software version: 1.02") << QStringLiteral("CO,Instrument: Nikon DTM-352")
            << QStringLiteral("CO,Dist Units: Metres") << QStringLiteral("CO,Angle Units: DDDMMSS")
            << QStringLiteral("CO,Zero azimuth: North") << QStringLiteral("CO,Zero VA: Zenith") << QStringLiteral("CO,Coord Order: NEZ")
            << QStringLiteral("CO,HA Raw data: Azimuth") << QStringLiteral("CO,Tilt Correction:  VA:OFF HA:OFF")
            << QStringLiteral("CO,") + o.job + QStringLiteral("<JOB> Created ") + measured + QLatin1Char(' ') + clock.text();
    if (o.markSimulated)
        put(r.lines, QStringLiteral("CO,Observations computed from coordinates, not measured"));

    const auto mp = [&](const TXYZ& p) {
        return QStringLiteral("MP,") + p.P + QStringLiteral(",,") + fixed3(p.X) + QLatin1Char(',') + fixed3(p.Y) + QLatin1Char(',') +
               fixed3(p.H) + QLatin1Char(',') + p.T;
    };
    // Known points: before the first station line every point loaded, then
    // the marked points as they come (not those naming a point loaded since).
    bool stationSeen = false;
    int firstPoint = -1;
    std::vector<int> before;
    QSet<QString> namesSince;
    for (const PointLine& pl : l.lines) {
        if (pl.point < 0) {
            if (!stationSeen)
                for (int k : before)
                    put(r.lines, mp(l.points[k]));
            stationSeen = true;
            continue;
        }
        const TXYZ& p = l.points[pl.point];
        if (firstPoint < 0)
            firstPoint = pl.point;
        if (!stationSeen) {
            before.push_back(pl.point);
            continue;
        }
        if (p.M == QLatin1String("*") && pl.point != firstPoint && !namesSince.contains(p.T))
            put(r.lines, mp(p));
        namesSince.insert(p.P);
    }

    const Walk w = walk(l, o.targetHeight, random);
    r.skipped = w.skipped;
    r.notes = w.notes;
    clock.add(random.upTo(19), random.upTo(14));
    size_t next = 0;
    for (int k = 0; k < int(w.setups.size()); ++k) {
        const Walk::Setup& su = w.setups[k];
        const QString stamp = clock.text();
        put(r.lines, QStringLiteral("CO,Temp:28C Press:760mmHg Prism:30 ") + measured + QLatin1Char(' ') + stamp);
        clock.add(0, random.upTo(29));
        if (su.found) {
            const TXYZ& st = l.points[su.found->first];
            const TXYZ& b = l.points[su.found->second];
            const QString az = rawAngle(wrap360(azimuthDeg(st, b)), false);
            put(r.lines, QStringLiteral("ST,") + su.station + QStringLiteral(",,") + su.backsight + QStringLiteral(",,") +
                           fixed3(su.hi) + QLatin1Char(',') + az + QLatin1Char(',') + az);
            const std::optional<Shot> bs = shoot(st, b, su.hi, o.targetHeight);
            put(r.lines, QStringLiteral("F1,") + su.backsight + QLatin1Char(',') + fixed3(o.targetHeight) + QLatin1Char(',') +
                           fixed3(bs ? bs->sd : 0) + QStringLiteral(",0.00000,") + rawAngle(bs ? bs->zenith : 90, true) +
                           QLatin1Char(',') + stamp);
        }
        for (; next < w.shots.size() && w.shots[next].setup == k; ++next) {
            const Walk::Observation& ob = w.shots[next];
            const TXYZ& st = l.points[su.found->first];
            const TXYZ& p = l.points[ob.point];
            if (ob.point > 0) {
                const TXYZ& prev = l.points[ob.point - 1];
                clock.add(0, clockStep(PlaneDistance(prev.X, prev.Y, p.X, p.Y)));
            }
            put(r.lines, QStringLiteral("SS,") + p.P + QLatin1Char(',') + fixed3(o.targetHeight) + QLatin1Char(',') +
                           fixed3(ob.shot.sd) + QLatin1Char(',') + rawAngle(wrap360(azimuthDeg(st, p)), false) +
                           QLatin1Char(',') + rawAngle(ob.shot.zenith, true) + QLatin1Char(',') + clock.text() +
                           QLatin1Char(',') + p.T);
        }
    }
    return r;
}

namespace {

// The file's bytes, record after record, each ended by CR LF, made without a
// text of every record first: in the legacy encoding unless a record cannot
// be written in it, and then the whole file in UTF-8 with its mark.
QByteArray exportBytes(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    for (const QString& line : lines) {
        bool lossless = true;
        bytes += platform::encodeText(line, platform::TextEncoding::Legacy, &lossless);
        if (!lossless) {
            bytes = QByteArray("\xEF\xBB\xBF");
            for (const QString& l : lines)
                bytes += l.toUtf8() + "\r\n";
            return bytes;
        }
        bytes += "\r\n";
    }
    return bytes;
}

QString writeExport(const ExportResult& r, const QString& maker)
{
    if (r.path.isEmpty())
        return {};
    const QString caption = QStringLiteral("TẠO TỆP MÁY TOÀN ĐẠC ĐIỆN TỬ");
    // An instrument file beside the point file may be the crew's own download.
    if (QFileInfo(r.path).exists()) {
        const QString q = QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(r.path);
        if (platform::Dialogs::current().ask(caption, q, platform::DialogButtons::YesNo, platform::DialogIcon::Question) !=
            platform::DialogAnswer::Yes)
            return {};
    }
    QString error;
    if (!platform::writeFileAtomically(r.path, exportBytes(r.lines), &error))
        platform::fail(QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: \"") + r.path +
                       QStringLiteral("\" ") + error);
    QString done = QStringLiteral("Tạo file máy toàn đạc điện tử ") + maker + QStringLiteral(" đã xong \"Mở xem kết quả\"");
    if (!r.notes.isEmpty())
        done = r.notes.mid(0, 10).join(QLatin1Char('\n')) + QLatin1Char('\n') + done;
    if (platform::Dialogs::current().ask(caption, done, platform::DialogButtons::OkCancel, platform::DialogIcon::Question) ==
            platform::DialogAnswer::Ok)
        if (InputErrorWindow* win = inputErrorWindow())
            win->showFileAtLine(r.path, 1, QString(), false);
    return r.path;
}

} // namespace

QString XYZtoRaw(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    return writeExport(BuildRaw(pointFile, o, random), QStringLiteral("NIKON RAW"));
}

QString XYZtoSDR(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    return writeExport(BuildSDR(pointFile, o, random), QStringLiteral("SOKKIA"));
}

QString XYZtoGSI(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    return writeExport(BuildGSI(pointFile, o, random), QStringLiteral("LEICA"));
}

} // namespace coordinates::field
