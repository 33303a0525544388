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
#include "platform/core/numtext.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <vector>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

namespace coordinates::field {

using namespace detail;

namespace {

// The names compared to find a point by its name, every export's together.
std::atomic<std::uint64_t> comparedNames{0};

constexpr double kRho = 180.0 / std::numbers::pi;
// The notes of skipped points the closing box shows.
constexpr int kShownNotes = 10;

// A point as read: its numbers, and its name and code (the description
// without its asterisks, trimmed) one after the other in the load's name text.
struct Point {
    double X = 0, Y = 0, H = 0;
    qsizetype at = 0; // the name's start in the name text; the code follows it
    int nameSize = 0, codeSize = 0;
    bool marked = false; // the description ended with an asterisk: a control point
};

// A station line: station and backsight one after the other in the name text,
// and the instrument height when the line gives one.
struct Station {
    qsizetype at = 0;
    int stationSize = 0, backsightSize = 0;
    bool hiGiven = false;
    double hi = 0;
    std::optional<std::pair<int, int>> found; // the station's and the backsight's points, once set up
};

struct Loaded {
    QString names;                 // every name, code, station and backsight read
    std::vector<Point> points;
    std::vector<Station> stations;
    // The file's lines of two or more columns in order: a point line's file
    // line, a station line's as ~line. The points and the stations are taken
    // in that order.
    std::vector<int> order;

    QStringView name(const Point& p) const { return QStringView(names).mid(p.at, p.nameSize); }
    QStringView code(const Point& p) const { return QStringView(names).mid(p.at + p.nameSize, p.codeSize); }
    QStringView station(const Station& s) const { return QStringView(names).mid(s.at, s.stationSize); }
    QStringView backsight(const Station& s) const
    {
        return QStringView(names).mid(s.at + s.stationSize, s.backsightSize);
    }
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

// Appends `text` to the name text and gives its size.
int keep(QString& names, QStringView text)
{
    names.append(text);
    return int(text.size());
}

// Point lines of four or more columns; station lines of two or three. A point
// whose numbers no instrument field can hold is left out. Each line is laid
// out as a view of the text; only names and codes are kept, in one text.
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
    l.order.reserve(lines);
    l.points.reserve(points);
    l.stations.reserve(lines - points);
    for (int i = 0; i < text.size(); ++i) {
        const QStringView line = text.view(i);
        ComputeColumns(line, ColumnRule::Normal, layout);
        const int n = layout.count;
        if (n < 2)
            continue;
        if (n >= 4) {
            Point p;
            p.X = platform::parseDoubleOr(columnOf(line, layout, 1), 0);
            p.Y = platform::parseDoubleOr(columnOf(line, layout, 2), 0);
            p.H = platform::parseDoubleOr(columnOf(line, layout, 3), 0);
            if (!sane(p.X) || !sane(p.Y) || !sane(p.H))
                continue;
            QStringView tail = n > 4 ? layout.tail(line, 4).trimmed() : QStringView();
            // A trailing asterisk marks a control point; every asterisk goes,
            // and the code is what is left, trimmed.
            p.marked = tail.endsWith(QLatin1Char('*'));
            const auto blankOrMark = [](QChar c) { return c == QLatin1Char('*') || c.isSpace(); };
            while (!tail.isEmpty() && blankOrMark(tail.front()))
                tail = tail.mid(1);
            while (!tail.isEmpty() && blankOrMark(tail.back()))
                tail.chop(1);
            const QStringView name = columnOf(line, layout, 0);
            // A line of many columns lets its layout go before its code is kept.
            if (layout.spans.capacity() > 4096)
                std::vector<ColumnLayout::Span>().swap(layout.spans);
            p.at = l.names.size();
            p.nameSize = keep(l.names, name);
            for (qsizetype from = 0; from < tail.size();) {
                qsizetype to = tail.indexOf(QLatin1Char('*'), from);
                if (to < 0)
                    to = tail.size();
                p.codeSize += keep(l.names, tail.mid(from, to - from));
                from = to + 1;
            }
            l.points.push_back(p);
            l.order.push_back(i);
        } else {
            Station s;
            s.at = l.names.size();
            s.stationSize = keep(l.names, columnOf(line, layout, 0).trimmed());
            s.backsightSize = keep(l.names, columnOf(line, layout, 1).trimmed());
            s.hiGiven = n >= 3;
            if (s.hiGiven)
                s.hi = platform::parseDoubleOr(columnOf(line, layout, 2), 0);
            l.stations.push_back(s);
            l.order.push_back(~i);
        }
    }
    return l;
}

// The points each name names, in file order, with no string of its own: a
// name is known by a reference (a point and which of its names), its text a
// view of the load's name text; each name is kept once in an open table, and
// the points of each name lie together in one list.
class NameIndex {
public:
    using NameOf = std::function<QStringView(int ref)>;
    // Room for `entries` names added.
    NameIndex(NameOf nameOf, size_t entries) : nameOf_(std::move(nameOf))
    {
        entryKey_.reserve(entries);
        entryPoint_.reserve(entries);
    }
    // Gathers the names; `finish` lays out the lists.
    void add(int ref, int point)
    {
        if (2 * (keys_.size() + 1) > table_.size())
            grow();
        int* slot = slotOf(nameOf_(ref));
        if (*slot < 0) {
            *slot = int(keys_.size());
            keys_.push_back(ref);
        }
        entryKey_.push_back(*slot);
        entryPoint_.push_back(point);
    }
    void finish()
    {
        start_.assign(keys_.size() + 1, 0);
        for (const int k : entryKey_)
            ++start_[size_t(k) + 1];
        for (size_t k = 1; k < start_.size(); ++k)
            start_[k] += start_[k - 1];
        points_.resize(entryPoint_.size());
        {
            std::vector<int> at(start_.begin(), start_.end() - 1);
            for (size_t e = 0; e < entryKey_.size(); ++e)
                points_[size_t(at[size_t(entryKey_[e])]++)] = entryPoint_[e];
        }
        std::vector<int>().swap(entryKey_);
        std::vector<int>().swap(entryPoint_);
    }
    // The points named `name` in the order they were added; an empty range when none.
    std::pair<const int*, const int*> find(QStringView name) const
    {
        if (table_.empty())
            return {nullptr, nullptr};
        const int k = *const_cast<NameIndex*>(this)->slotOf(name);
        if (k < 0)
            return {nullptr, nullptr};
        return {points_.data() + start_[size_t(k)], points_.data() + start_[size_t(k) + 1]};
    }

private:
    int* slotOf(QStringView name)
    {
        const size_t mask = table_.size() - 1;
        for (size_t i = qHash(name, 0) & mask;; i = (i + 1) & mask) {
            comparedNames.fetch_add(1, std::memory_order_relaxed);
            if (table_[i] < 0 || nameOf_(keys_[size_t(table_[i])]) == name)
                return &table_[i];
        }
    }
    void grow()
    {
        std::vector<int> old(std::max<size_t>(16, 2 * table_.size()), -1);
        old.swap(table_);
        const size_t mask = table_.size() - 1;
        for (const int k : old) {
            if (k < 0)
                continue;
            size_t i = qHash(nameOf_(keys_[size_t(k)]), 0) & mask;
            while (table_[i] >= 0)
                i = (i + 1) & mask;
            table_[i] = k;
        }
    }

    NameOf nameOf_;
    std::vector<int> keys_; // a reference to each name's text
    std::vector<int> table_;
    std::vector<int> entryKey_, entryPoint_;
    std::vector<int> start_, points_;
};

// A station line finds its station and backsight by the points' trimmed names
// and codes: reference 2k is point k's trimmed name, 2k + 1 its code.
NameIndex pointNames(const Loaded& l)
{
    const auto nameOf = [&l](int ref) {
        const Point& p = l.points[size_t(ref / 2)];
        return ref % 2 ? l.code(p) : l.name(p).trimmed();
    };
    size_t entries = l.points.size();
    for (int k = 0; k < int(l.points.size()); ++k)
        entries += nameOf(2 * k + 1) != nameOf(2 * k);
    NameIndex names(nameOf, entries);
    for (int k = 0; k < int(l.points.size()); ++k) {
        names.add(2 * k, k);
        if (nameOf(2 * k + 1) != nameOf(2 * k))
            names.add(2 * k + 1, k);
    }
    names.finish();
    return names;
}

// The station and the backsight of a station line among all points. The
// points are taken in order until both have been named; each is the last
// point that named it by then.
std::optional<std::pair<int, int>> findSetup(const NameIndex& names, QStringView station, QStringView bs)
{
    const auto s = names.find(station);
    const auto b = names.find(bs);
    if (s.first == s.second || b.first == b.second)
        return std::nullopt;
    const int upTo = std::max(*s.first, *b.first);
    const auto lastBy = [upTo](std::pair<const int*, const int*> at) {
        return *std::prev(std::upper_bound(at.first, at.second, upTo));
    };
    return std::make_pair(lastBy(s), lastBy(b));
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
std::optional<Shot> shoot(const Point& s, const Point& p, double hi, double ht)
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

double azimuthDeg(const Point& a, const Point& b) { return Azimuth(a.X, a.Y, b.X, b.Y) * kRho; }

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

// Each station line's instrument height, drawn in file order where the line
// gives none, and its station and backsight among the points.
void setUp(Loaded& l, ExportRandom& random)
{
    const NameIndex names = pointNames(l);
    for (Station& s : l.stations) {
        if (!s.hiGiven)
            s.hi = 1.300 + random.upTo(299) / 1000.0;
        s.found = sane(s.hi) ? findSetup(names, l.station(s), l.backsight(s)) : std::nullopt;
    }
}

// One walk over the point file for every writer: each station line's setup
// as it comes, then the shots to the points after it. A point at the
// instrument itself is skipped with a note.
template <class OnSetup, class OnShot>
void walk(const Loaded& l, double ht, ExportResult& r, OnSetup onSetup, OnShot onShot)
{
    int current = -1;
    int point = 0;
    for (const int line : l.order) {
        if (line < 0) {
            ++current;
            onSetup(l.stations[size_t(current)]);
            continue;
        }
        const int k = point++;
        if (current < 0 || !l.stations[size_t(current)].found)
            continue;
        const Station& s = l.stations[size_t(current)];
        const Point& st = l.points[size_t(s.found->first)];
        const Point& p = l.points[size_t(k)];
        if (st.X == 0 || st.Y == 0 || l.code(p) == l.station(s) || p.marked)
            continue;
        const std::optional<Shot> shot = shoot(st, p, s.hi, ht);
        if (!shot) {
            // Every skip is counted; the box tells of the first few.
            if (r.skipped++ < kShownNotes)
                    r.notes << QStringLiteral("Dòng %1: điểm %2 trùng vị trí và độ cao với trạm máy %3, không tạo trị đo")
                               .arg(line + 1)
                               .arg(l.name(p).toString(), l.station(s).toString());
            continue;
        }
        onShot(s, k, *shot);
    }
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

QString signOf(double v) { return v < 0 ? QStringLiteral("-") : QStringLiteral("+"); }

// "02TP" records and the like: an id right-aligned to position 20 (36 for the
// observation's target), numbers from the next field's start.
QString padTo(const QString& text, int width) { return PadToWidth(text, width); }

} // namespace

std::uint64_t ExportNamesCompared() { return comparedNames.load(std::memory_order_relaxed); }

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

ExportResult BuildGSI(const QString& pointFile, const ExportOptions& o, ExportRandom& random, const ExportRecord& put)
{
    ExportResult r;
    Loaded l;
    if (!loadFile(pointFile, &l))
        return r;
    r.path = StripPathExt(pointFile) + QStringLiteral(".gsi");
    setUp(l, random);
    int counter = 0;
    const auto block = [&]() { return ZeroPad4(++counter % 10000); };
    const auto closing = [&](double hi) {
        return QStringLiteral(" 51....+000000000018+000 87...0+") + mm16(o.targetHeight) + QStringLiteral(" 88...0+") + mm16(hi);
    };
    const auto named = [](QStringView n) { return n.trimmed().toString().rightJustified(16, QLatin1Char('0')); };
    const auto setup = [&](const Station& s) {
        if (!s.found)
            return;
        const Point& b = l.points[size_t(s.found->second)];
        const Point& st = l.points[size_t(s.found->first)];
        put(QStringLiteral("*11") + block() + QLatin1Char('+') + named(l.backsight(s)) + QStringLiteral(" 81...0") + signOf(b.Y) +
            mm16(b.Y) + QStringLiteral(" 82...0") + signOf(b.X) + mm16(b.X) + QStringLiteral(" 83...0") + signOf(b.H) + mm16(b.H) +
            closing(s.hi));
        put(QStringLiteral("*11") + block() + QLatin1Char('+') + named(l.station(s)) + QStringLiteral(" 84...0") + signOf(st.Y) +
            mm16(st.Y) + QStringLiteral(" 85...0") + signOf(st.X) + mm16(st.X) + QStringLiteral(" 86...0") + signOf(st.H) +
            mm16(st.H) + closing(s.hi));
    };
    const auto shot = [&](const Station& s, int k, const Shot& sh) {
        const Point& st = l.points[size_t(s.found->first)];
        const Point& p = l.points[size_t(k)];
        const double hz = wrap360(azimuthDeg(st, p) - azimuthDeg(st, l.points[size_t(s.found->second)]));
        put(QStringLiteral("*11") + block() + QLatin1Char('+') + named(l.name(p)) + QStringLiteral(" 21.324+") + gsiAngle(hz) +
            QStringLiteral(" 22.324+") + gsiAngle(sh.zenith) + QStringLiteral(" 31...0+") + mm16(sh.sd) + closing(s.hi));
        // The code block follows its measurement, where the readers look for it.
        if (p.codeSize > 0) {
            QString code = QStringLiteral("*41") + block() + QLatin1Char('+') + named(l.code(p));
            for (int word = 42; word <= 49; ++word)
                code += QStringLiteral(" %1....+0000000000000000").arg(word);
            put(code + QLatin1Char(' '));
        }
    };
    walk(l, o.targetHeight, r, setup, shot);
    return r;
}

ExportResult BuildSDR(const QString& pointFile, const ExportOptions& o, ExportRandom& random, const ExportRecord& put)
{
    ExportResult r;
    Loaded l;
    if (!loadFile(pointFile, &l))
        return r;
    r.path = StripPathExt(pointFile) + QStringLiteral(".sdr");
    setUp(l, random);
    int h = o.startHour, m = o.startMinute, s = o.startSecond;
    headerClock(&h, &m, &s);
    put(QStringLiteral("00NMSDR33 V04-04.02     ") + date(o.measureDay, o.measureMonth, o.measureYear) + QLatin1Char(' ') + two(h) +
        QLatin1Char(':') + two(m) + QStringLiteral(" 111111"));
    put(QStringLiteral("10NM") + o.job + QStringLiteral("         121111"));
    put(QStringLiteral("06NM1.00000000"));
    put(QStringLiteral("01NM:SET500 V31-06   011357SET500 V31-06   01135731                                0.000"));
    const auto id = [](const QString& head, QStringView name, int end) {
        // The id right-aligned so that it ends at position `end`.
        return head + name.trimmed().toString().rightJustified(end - int(head.size()), QLatin1Char(' '));
    };
    const auto tp = [&](const Point& p, double hi, QStringView written) {
        QString t = id(QStringLiteral("02TP"), l.name(p), 20) + fixed3(p.X);
        t = padTo(t, 36) + fixed3(p.Y);
        t = padTo(t, 52) + fixed3(p.H);
        t = padTo(t, 68) + fixed3(hi);
        return padTo(t, 84) + written.toString();
    };
    const auto obs = [&](QStringView station, const Point& p, const Shot& shot, double hz, const QString& code) {
        QString t = id(QStringLiteral("09F1"), station, 20);
        t = id(t, l.name(p), 36) + fixed3(shot.sd);
        t = padTo(t, 52) + sdrDegrees(shot.zenith, true);
        t = padTo(t, 68) + sdrDegrees(hz, false);
        return padTo(t, 84) + code;
    };
    const auto setup = [&](const Station& su) {
        if (!su.found)
            return;
        const Point& b = l.points[size_t(su.found->second)];
        const Point& st = l.points[size_t(su.found->first)];
        put(tp(b, su.hi, l.backsight(su)));
        put(tp(st, su.hi, l.station(su)));
        put(QStringLiteral("03NM") + fixed3(o.targetHeight));
        // The backsight shot, whose code names station, backsight and
        // instrument height, so a reader learns the orientation.
        if (const std::optional<Shot> bs = shoot(st, b, su.hi, o.targetHeight))
            put(obs(l.name(st), b, *bs, 0.0,
                    l.station(su).toString() + QLatin1Char('-') + l.backsight(su).toString() + QLatin1Char('-') + fixed3(su.hi)));
    };
    const auto shot = [&](const Station& su, int k, const Shot& sh) {
        const Point& st = l.points[size_t(su.found->first)];
        const Point& p = l.points[size_t(k)];
        const double hz = wrap360(azimuthDeg(st, p) - azimuthDeg(st, l.points[size_t(su.found->second)]));
        put(obs(l.name(st), p, sh, hz, l.code(p).toString()));
    };
    walk(l, o.targetHeight, r, setup, shot);
    return r;
}

ExportResult BuildRaw(const QString& pointFile, const ExportOptions& o, ExportRandom& random, const ExportRecord& put)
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
    for (const QString& head :
         {QStringLiteral("CO,Nikon RAW data format V2.00"), QStringLiteral("CO,") + o.job, QStringLiteral("CO,Description:"),
          QStringLiteral("CO,Client:"), QStringLiteral("CO,Comments:"),
          QStringLiteral("CO,Downloaded ") + date(o.downloadDay, o.downloadMonth, o.downloadYear) + QLatin1Char(' ') +
              Clock{o.downloadHour, o.downloadMinute, o.downloadSecond}.text(),
          QStringLiteral("CO,Software: Standard software version: 1.02"), QStringLiteral("CO,Instrument: Nikon DTM-352"),
          QStringLiteral("CO,Dist Units: Metres"), QStringLiteral("CO,Angle Units: DDDMMSS"),
          QStringLiteral("CO,Zero azimuth: North"), QStringLiteral("CO,Zero VA: Zenith"), QStringLiteral("CO,Coord Order: NEZ"),
          QStringLiteral("CO,HA Raw data: Azimuth"), QStringLiteral("CO,Tilt Correction:  VA:OFF HA:OFF"),
          QStringLiteral("CO,") + o.job + QStringLiteral("<JOB> Created ") + measured + QLatin1Char(' ') + clock.text()})
        put(head);
    if (o.markSimulated)
        put(QStringLiteral("CO,Observations computed from coordinates, not measured"));

    const auto mp = [&](const Point& p) {
        return QStringLiteral("MP,") + l.name(p).toString() + QStringLiteral(",,") + fixed3(p.X) + QLatin1Char(',') +
               fixed3(p.Y) + QLatin1Char(',') + fixed3(p.H) + QLatin1Char(',') + l.code(p).toString();
    };
    // Known points: before the first station line every point loaded, then
    // the marked points as they come (not those naming a point loaded since).
    int firstAfter = -1; // the first point after the first station line
    {
        int point = 0;
        for (const int line : l.order) {
            if (line < 0 && firstAfter < 0) {
                for (int k = 0; k < point; ++k)
                    put(mp(l.points[size_t(k)]));
                firstAfter = point;
            }
            point += line >= 0;
        }
    }
    if (firstAfter >= 0) {
        // The points since the first station line by their names as written.
        NameIndex since([&l](int k) { return l.name(l.points[size_t(k)]); }, l.points.size() - size_t(firstAfter));
        for (int k = firstAfter; k < int(l.points.size()); ++k)
            since.add(k, k);
        since.finish();
        for (int k = firstAfter; k < int(l.points.size()); ++k) {
            const Point& p = l.points[size_t(k)];
            if (!p.marked || k == 0)
                continue;
            const auto named = since.find(l.code(p));
            if (named.first == named.second || *named.first >= k)
                put(mp(p));
        }
    }

    setUp(l, random);
    clock.add(random.upTo(19), random.upTo(14));
    const auto setup = [&](const Station& su) {
        const QString stamp = clock.text();
        put(QStringLiteral("CO,Temp:28C Press:760mmHg Prism:30 ") + measured + QLatin1Char(' ') + stamp);
        clock.add(0, random.upTo(29));
        if (!su.found)
            return;
        const Point& st = l.points[size_t(su.found->first)];
        const Point& b = l.points[size_t(su.found->second)];
        const QString az = rawAngle(wrap360(azimuthDeg(st, b)), false);
        put(QStringLiteral("ST,") + l.station(su).toString() + QStringLiteral(",,") + l.backsight(su).toString() +
            QStringLiteral(",,") + fixed3(su.hi) + QLatin1Char(',') + az + QLatin1Char(',') + az);
        const std::optional<Shot> bs = shoot(st, b, su.hi, o.targetHeight);
        put(QStringLiteral("F1,") + l.backsight(su).toString() + QLatin1Char(',') + fixed3(o.targetHeight) + QLatin1Char(',') +
            fixed3(bs ? bs->sd : 0) + QStringLiteral(",0.00000,") + rawAngle(bs ? bs->zenith : 90, true) + QLatin1Char(',') + stamp);
    };
    const auto shot = [&](const Station& su, int k, const Shot& sh) {
        const Point& st = l.points[size_t(su.found->first)];
        const Point& p = l.points[size_t(k)];
        if (k > 0) {
            const Point& prev = l.points[size_t(k - 1)];
            clock.add(0, clockStep(PlaneDistance(prev.X, prev.Y, p.X, p.Y)));
        }
        put(QStringLiteral("SS,") + l.name(p).toString() + QLatin1Char(',') + fixed3(o.targetHeight) + QLatin1Char(',') +
            fixed3(sh.sd) + QLatin1Char(',') + rawAngle(wrap360(azimuthDeg(st, p)), false) + QLatin1Char(',') +
            rawAngle(sh.zenith, true) + QLatin1Char(',') + clock.text() + QLatin1Char(',') + l.code(p).toString());
    };
    walk(l, o.targetHeight, r, setup, shot);
    return r;
}

namespace {

// The records kept, each in exactly its own room.
ExportRecord keptIn(QStringList& lines)
{
    return [&lines](const QString& record) {
        QString kept = record;
        if (kept.capacity() > kept.size())
            kept.squeeze();
        lines.append(std::move(kept));
    };
}

} // namespace

ExportResult BuildGSI(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    QStringList lines;
    ExportResult r = BuildGSI(pointFile, o, random, keptIn(lines));
    r.lines = std::move(lines);
    return r;
}

ExportResult BuildSDR(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    QStringList lines;
    ExportResult r = BuildSDR(pointFile, o, random, keptIn(lines));
    r.lines = std::move(lines);
    return r;
}

ExportResult BuildRaw(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    QStringList lines;
    ExportResult r = BuildRaw(pointFile, o, random, keptIn(lines));
    r.lines = std::move(lines);
    return r;
}

namespace {

using Builder = ExportResult (*)(const QString&, const ExportOptions&, ExportRandom&, const ExportRecord&);

// Writes an export beside its point file. The records go to the file's
// temporary as they are made, each ended by CR LF, in the legacy encoding
// unless a record cannot be written in it: then the export is made again
// from the same random state, the whole file in UTF-8 with its mark. The
// file replaces an existing one only after the user says so.
QString writeExport(Builder build, const QString& pointFile, const ExportOptions& o, ExportRandom& random,
                    const QString& extension, const QString& maker)
{
    const QString path = StripPathExt(pointFile) + extension;
    const ExportRandom start = random;
    std::unique_ptr<QSaveFile> file;
    QString error;
    bool utf8 = false, lossy = false;
    const auto write = [&](const QByteArray& bytes) {
        if (error.isEmpty() && file->write(bytes) != bytes.size())
            error = file->errorString();
    };
    const auto open = [&] {
        file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly))
            error = file->errorString();
        else if (utf8)
            write(QByteArray("\xEF\xBB\xBF"));
    };
    const ExportRecord record = [&](const QString& line) {
        if (lossy)
            return;
        if (!file)
            open();
        if (utf8) {
            write(line.toUtf8() + "\r\n");
            return;
        }
        bool lossless = true;
        QByteArray bytes = platform::encodeText(line, platform::TextEncoding::Legacy, &lossless);
        if (!lossless) {
            lossy = true;
            return;
        }
        write(bytes + "\r\n");
    };
    ExportResult r = build(pointFile, o, random, record);
    if (lossy) {
        file.reset();
        error.clear();
        random = start;
        utf8 = true;
        lossy = false;
        r = build(pointFile, o, random, record);
    }
    if (r.path.isEmpty())
        return {};
    if (!file)
        open();
    const QString caption = QStringLiteral("TẠO TỆP MÁY TOÀN ĐẠC ĐIỆN TỬ");
    // An instrument file beside the point file may be the crew's own download.
    if (QFileInfo(r.path).exists()) {
        const QString q = QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(r.path);
        if (platform::Dialogs::current().ask(caption, q, platform::DialogButtons::YesNo, platform::DialogIcon::Question) !=
            platform::DialogAnswer::Yes) {
            if (error.isEmpty())
                file->cancelWriting();
            return {};
        }
    }
    if (error.isEmpty() && !file->commit())
        error = file->errorString();
    if (!error.isEmpty())
        platform::fail(QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: \"") + r.path +
                       QStringLiteral("\" ") + error);
    QString done = QStringLiteral("Tạo file máy toàn đạc điện tử ") + maker + QStringLiteral(" đã xong \"Mở xem kết quả\"");
    if (!r.notes.isEmpty())
        done = r.notes.mid(0, kShownNotes).join(QLatin1Char('\n')) + QLatin1Char('\n') + done;
    if (platform::Dialogs::current().ask(caption, done, platform::DialogButtons::OkCancel, platform::DialogIcon::Question) ==
            platform::DialogAnswer::Ok)
        if (InputErrorWindow* win = inputErrorWindow())
            win->showFileAtLine(r.path, 1, QString(), false);
    return r.path;
}

} // namespace

QString XYZtoRaw(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    return writeExport(BuildRaw, pointFile, o, random, QStringLiteral(".raw"), QStringLiteral("NIKON RAW"));
}

QString XYZtoSDR(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    return writeExport(BuildSDR, pointFile, o, random, QStringLiteral(".sdr"), QStringLiteral("SOKKIA"));
}

QString XYZtoGSI(const QString& pointFile, const ExportOptions& o, ExportRandom& random)
{
    return writeExport(BuildGSI, pointFile, o, random, QStringLiteral(".gsi"), QStringLiteral("LEICA"));
}

} // namespace coordinates::field
