/*
 * Works out the map sheets that cover an area, from the dialog's texts to named sheets with
 * corners and offsets. ReadSettings makes the numbers the divisions depend on; ForEachSheet then
 * takes the free frame, the cadastral grid or the topographic graticule. A division is first sized
 * from its rows and columns, then walked from its coarsest scale down, dropping parents that miss
 * the area. Sizing and walk must keep the same edge arithmetic and the same tests, because the
 * count is announced before the first sheet is made. X is northing, Y easting, and sheet latitudes
 * and longitudes are in radians.
 */
#include "mapsheets/sheets.h"

#include "datum/projection/transverse_mercator.h"
#include "datum/zones.h"
#include "platform/core/ini_file.h"

#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <functional>

namespace mapsheets {

namespace {

// Angles are worked in long double and cast to double at the end, so the same formula gives the
// same edge wherever it is repeated.
constexpr long double kPi = 3.14159265358979323846264338327950288L;
// The four bounds are the outer edges of the eight 1:1,000,000 sheets: 24 down to 8 degrees north,
// 102 to 114 degrees east.
constexpr double kNorthBound = 0.41887902047863909849;   // 24 degrees
constexpr double kWestBound = 1.7802358370342161684;     // 102 degrees
constexpr double kSouthBound = 0.13962634015954636615;   // 8 degrees
constexpr double kEastBound = 1.9896753472735357177;     // 114 degrees

bool readNumber(const QString& text, double& v)
{
    bool ok = false;
    v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

// Fills the two remaining corners, top right and bottom left, from the top-left (Xt, Yt) and
// bottom-right (Xb, Yb) ones, which must be set first. It suits sheets cut along the plane grid;
// graticule sheets go through projectCorners.
void setRectangle(TManhBD& m)
{
    m.XtR = m.Xt;
    m.YtR = m.Yb;
    m.XbL = m.Xb;
    m.YbL = m.Yt;
}

// Dash gives "-7", Paren gives "-(7)", and InParen puts the label inside the parenthesis the
// parent's name ends with.
enum class Naming { Dash, Paren, InParen };

// One scale of the topographic series and how it is cut from its parent: rows by cols parts, each
// dB high and dL wide.
struct TopoLevel {
    int scale, parent, rows, cols;
    long double dB, dL;   // degrees
    Naming naming;
    int labels;           // 0 numbers, 1 upper letters, 2 lower letters, 3 a..h,k, 4 Roman
};

// In each row, rows times dB and cols times dL must equal the parent's height and width, or the
// parts leave gaps or overlap: 1:100,000 has 8 x 0.5 = 4 degrees by 12 x 0.5 = 6. A parent is
// another row of the table or 1,000,000, where the chain ends.
constexpr TopoLevel kTopo[] = {
    {500000, 1000000, 2, 2, 2.0L, 3.0L, Naming::Dash, 1},
    {250000, 500000, 2, 2, 1.0L, 1.5L, Naming::Dash, 0},
    {100000, 1000000, 8, 12, 0.5L, 0.5L, Naming::Dash, 0},
    {50000, 100000, 2, 2, 0.25L, 0.25L, Naming::Dash, 1},
    {25000, 50000, 2, 2, 0.125L, 0.125L, Naming::Dash, 2},
    {10000, 25000, 2, 2, 0.0625L, 0.0625L, Naming::Dash, 0},
    {5000, 100000, 16, 16, 0.03125L, 0.03125L, Naming::Paren, 0},
    {2000, 5000, 3, 3, 0.625L / 60, 0.625L / 60, Naming::InParen, 3},
    {1000, 2000, 2, 2, 0.3125L / 60, 0.3125L / 60, Naming::InParen, 4},
    {500, 2000, 4, 4, 0.15625L / 60, 0.15625L / 60, Naming::InParen, 0},
};

// Null for 1,000,000 as well as for an unlisted scale; topoChain relies on that to stop climbing.
const TopoLevel* topoLevel(int scale)
{
    for (const TopoLevel& l : kTopo)
        if (l.scale == scale)
            return &l;
    return nullptr;
}

// A part's label into `out`; returns its end.
char* label(int kind, int n, char* out)
{
    // These carry their own closing parenthesis, so childName adds none for kind 4. The index is n
    // - 1, so n must lie in 1 to 4, which the 2 x 2 cut of 1:1000 keeps.
    static const char* roman[] = {"I)", "II)", "III)", "IV)"};
    switch (kind) {
    case 1: *out++ = char('A' + n - 1); return out;
    case 2: *out++ = char('a' + n - 1); return out;
    // The ninth part is "k", not "i": a 3 x 3 cut runs a to h, then k.
    case 3: *out++ = n == 9 ? 'k' : char('a' + n - 1); return out;
    case 4:
        for (const char* c = roman[n - 1]; *c; ++c)
            *out++ = *c;
        return out;
    default: return std::to_chars(out, out + 12, n).ptr;
    }
}

// The name of part `n` of the sheet named `parent`, made in one allocation
// (a division of many sheets makes one name for each).
QString childName(const TopoLevel& l, const QString& parent, int n)
{
    // A view, so trimming and chopping the parent's name copies nothing; the characters are copied
    // once, into the reserved name.
    QStringView head = parent;
    char text[24];
    char* end = text;
    switch (l.naming) {
    case Naming::Dash:
        *end++ = '-';
        end = label(l.labels, n, end);
        break;
    case Naming::Paren:
        *end++ = '-';
        *end++ = '(';
        end = label(l.labels, n, end);
        *end++ = ')';
        break;
    case Naming::InParen:
        // the parent's trimmed name with one final ")" removed
        head = head.trimmed();
        // With a parent "P-(256)" the head becomes "P-(256", and part 9 of 1:2000 gives
        // "P-(256-k)". One scale further down, part 2 of 1:1000 gives "P-(256-k-II)". Without the
        // chop the parentheses would pile up.
        if (head.size() > 1 && head.endsWith(u')'))
            head.chop(1);
        *end++ = '-';
        end = label(l.labels, n, end);
        if (l.labels != 4)
            *end++ = ')';
        break;
    }
    QString name;
    name.reserve(head.size() + (end - text));
    name.append(head).append(QLatin1StringView(text, end - text));
    return name;
}

// Each corner is projected by itself, since meridians and parallels don't in general run along the
// plane grid and the sheet is no plane rectangle.
void projectCorners(const SheetSettings& s, TManhBD& m)
{
    ProjectBL(s, m.Bt, m.Lt, m.Xt, m.Yt);
    ProjectBL(s, m.Bb, m.Lb, m.Xb, m.Yb);
    ProjectBL(s, m.Bt, m.Lb, m.XtR, m.YtR);
    ProjectBL(s, m.Bb, m.Lt, m.XbL, m.YbL);
}

// A division of more than 10^6 sheets is an area typed wrong, not a map: it
// is refused before it is made.
constexpr size_t kMostSheets = 1000000;

// An area lying exactly on a bound is accepted. A NaN would pass too, as its comparisons are all
// false, so topoArea tests for finite values first.
bool areaInBounds(double north, double west, double south, double east)
{
    return !(north > kNorthBound || west < kWestBound || south < kSouthBound || east > kEastBound);
}

} // namespace

// Reads a number out of a text with units in it: digits and points are kept, a comma becomes a
// point and the rest is dropped, a minus sign included. "1,5mm" gives 1.5. With no digits left, or
// with two points as in "1.000.000", the result is the fallback.
double TextToValue(const QString& text, double fallback, bool isGridSpacing, bool* kcp)
{
    // Cleared first, so a value left from an earlier reading can't survive a text without an
    // apostrophe.
    if (isGridSpacing && kcp)
        *kcp = false;
    QString rest;
    for (QChar c : text.trimmed()) {
        if (c == u',')
            c = u'.';
        if (c == u'.' || (c >= u'0' && c <= u'9'))
            rest += c;
        else if (c == u'\'' && isGridSpacing && kcp)
            *kcp = true;
    }
    if (rest.isEmpty())
        return fallback;
    double v = 0;
    return readNumber(rest, v) ? v : fallback;
}

// Completes a length to end in "mm" in two steps: "2" becomes "2m", then the character before the
// last is not an m, so "2mm". "2m" needs just the second step and "2mm" neither; empty text stays
// empty.
QString CompleteMm(const QString& text)
{
    QString t = text.trimmed();
    if (!t.isEmpty() && t.back().toUpper() != u'M')
        t += u'm';
    if (t.size() > 1 && t[t.size() - 2].toUpper() != u'M')
        t += u'm';
    return t;
}

// The mark is U+25E6, the character MeridianDegrees strips, so the two must change together. Empty
// text becomes the mark alone.
QString CompleteDegrees(const QString& text)
{
    QString t = text.trimmed();
    if (!t.endsWith(QChar(0x25E6)))
        t += QChar(0x25E6);
    return t;
}

// ReadSettings takes the same apostrophe off again before it reads the minutes.
QString CompleteMinutes(const QString& text)
{
    QString t = text.trimmed();
    if (!t.endsWith(u'\''))
        t += u'\'';
    return t;
}

// Takes the leading digits and stops at the first other character, so "105.75" gives 105 and text
// without leading digits gives 0.
int MeridianDegrees(const QString& text)
{
    QString t = text.trimmed();
    if (t.endsWith(QChar(0x25E6)))
        t.chop(1);
    int v = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            break;
        v = v * 10 + (c.unicode() - '0');
        // Stops a long run of digits before the int can overflow: v is at most 100000 when another
        // digit is added, so it never passes 1000009.
        if (v > 100000)
            break;
    }
    return v;
}

// Pads to three characters and never cuts longer numbers. The finite test comes before the cast
// because converting NaN or infinity to an integer is undefined. nearbyint rounds halves to even
// in the default rounding mode, so 2.5 gives "  2".
QString CornerText(double value, bool rounded)
{
    if (!std::isfinite(value))
        return QStringLiteral("  0");
    const double v = rounded ? std::nearbyint(value) : std::trunc(value);
    return QString::number(qint64(v)).rightJustified(3, u' ');
}

// Builds the settings in an order that matters: the sheet kind picks the scale text, the scale
// text gives TL, and TL converts the sheet gap. Texts that can't be read fall back to defaults,
// except the area, which is flagged by areaValid instead.
SheetSettings ReadSettings(const SheetDialogTexts& t)
{
    SheetSettings s;
    s.texts = t;
    s.kind = t.kind;
    s.frameMode = t.frameMode;
    s.crosses = t.crosses;
    s.drawApart = t.drawApart;
    const int degrees = MeridianDegrees(t.meridianDegrees);
    QString minutesText = t.meridianMinutes.trimmed();
    if (minutesText.endsWith(u'\''))
        minutesText.chop(1);
    double minutes = 0;
    if (!minutesText.trimmed().isEmpty() && !readNumber(minutesText, minutes))
        minutes = 0;
    // Degrees and minutes become radians: 105 and 45 make 105.75 degrees, about 1.8457.
    s.L0 = double((degrees + (long double)minutes / 60) * kPi / 180);
    s.Heso = 0.9999;
    s.KCLuoi = TextToValue(t.gridSpacing, 100, true, &s.kcp);
    s.CC = TextToValue(t.labelHeight, 2);
    s.DauCong = TextToValue(t.crossLength, 10);
    s.KcTachK = TextToValue(t.sheetGap, 100);
    s.Wi = TextToValue(t.frameWidth, 1.5);
    s.scaleText = t.kind == KindCadastral ? t.scaleCad : t.scaleTopo;
    s.TL = TextToValue(s.scaleText, 1000);
    // The gap is typed at paper size and kept at ground size, so it must follow TL: 100 at 1:2000
    // becomes 200. Offsets can then add it directly to plane coordinates.
    s.KcTachK = s.KcTachK * s.TL / 1000;
    double f = 0;
    if (t.datum == DatumHN72) {
        s.Heso = 1;
        s.BK = 6378245;
        f = 0.003352329869259135;
    } else {
        s.BK = 6378137;
        f = 0.00335281066474748;
        s.Heso = t.zone == Zone6 ? 0.9996 : 0.9999;
    }
    // The squared eccentricity that the projection calls take, derived from the flattening f.
    s.EE = 2 * f - f * f;
    // Reading stops at the first text that fails, so the four area fields mean something together
    // only while areaValid is true.
    s.areaValid = readNumber(t.areaXtl, s.AreaXtl) && readNumber(t.areaYtl, s.AreaYtl)
               && readNumber(t.areaXbr, s.AreaXbr) && readNumber(t.areaYbr, s.AreaYbr);
    return s;
}

void ProjectBL(const SheetSettings& s, double B, double L, double& X, double& Y)
{
    datum::BLtoXY(s.BK, s.EE, B, L, s.L0, s.Heso, 0, X, Y);
}

// XYtoBL's results are taken as degrees and turned to radians here, while ProjectBL is given
// radians. The four limits come from two corners: north and west from the top left, south and east
// from the bottom right.
void AreaBL(const SheetSettings& s, double& north, double& west, double& south, double& east)
{
    double b = 0, l = 0;
    datum::XYtoBL(s.BK, s.EE, s.AreaXtl, s.AreaYtl, s.L0, s.Heso, 0, b, l);
    north = double(b * kPi / 180);
    west = double(l * kPi / 180);
    datum::XYtoBL(s.BK, s.EE, s.AreaXbr, s.AreaYbr, s.L0, s.Heso, 0, b, l);
    south = double(b * kPi / 180);
    east = double(l * kPi / 180);
}

// The comparisons include equality, so a sheet that merely shares an edge or a corner with the
// area counts as meeting it. The row and column tests in topoSize are the two halves of this one
// and must change with it.
bool SheetMeetsAreaBL(const TManhBD& m, double north, double west, double south, double east)
{
    return north >= m.Bb && south <= m.Bt && east >= m.Lt && west <= m.Lb;
}

// The plane counterpart, with edges included in the same way; meetsX and meetsY are its halves for
// cadSize.
bool SheetMeetsAreaXY(const TManhBD& m, double xtl, double ytl, double xbr, double ybr)
{
    return xtl >= m.Xb && xbr <= m.Xt && ybr >= m.Yt && ytl <= m.Yb;
}

// Appends the sheets column by column, north to south, with names and graticule edges but no plane
// corners; callers project those they keep. For i = 1, j = 2 the sheet is "D-49", from 16 down to
// 12 degrees north and 108 to 114 east.
void SheetsTopo1000000(SheetList& list)
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j) {
            TManhBD m;
            m.Lt = double((102 + 6 * i) * kPi / 180);
            m.Lb = double((108 + 6 * i) * kPi / 180);
            m.Bt = double((24 - 4 * j) * kPi / 180);
            m.Bb = double((20 - 4 * j) * kPi / 180);
            m.Manh = QString(QChar(70 - j)) + u'-' + QString::number(48 + i);
            list.push_back(m);
        }
}

namespace {

// A division's sheets lie in rows and columns: whether a sheet meets the area
// depends on its row's edges for one half of the test and its column's for the
// other, so how many sheets a division makes is known from its rows and
// columns alone, before any sheet is made.
struct Edges {
    // For rows first is the larger value, for columns the smaller, so the tests on the two axes
    // compare in opposite directions.
    double first, second;   // top and bottom (X or B), or left and right (Y or L)
};
using Axis = std::vector<Edges>;

// The counts are doubles, so a product far beyond kMostSheets still compares correctly instead of
// wrapping round. After a refusal, meeting stays 0.
struct DivisionSize {
    bool made = false;      // the division runs (false: it makes nothing, as a bad area does)
    bool refused = false;   // some scale of it would pass kMostSheets
    double candidates = 0;  // sheets of its last scale
    double meeting = 0;     // of them, those that meet the area
};

template <class Meets>
size_t countMeeting(const Axis& axis, Meets meets)
{
    size_t n = 0;
    for (const Edges& e : axis)
        n += meets(e) ? 1 : 0;
    return n;
}

// The rows or columns of the next scale: each one of `axis` that meets the
// area, divided in `parts`.
template <class Meets, class Child>
Axis divideAxis(const Axis& axis, Meets meets, int parts, Child child)
{
    // Keeps the order of the parents, and of the parts within each. The meeting edges are counted
    // beforehand so the vector is allocated once.
    Axis next;
    next.reserve(countMeeting(axis, meets) * size_t(parts));
    for (const Edges& e : axis)
        if (meets(e))
            for (int i = 0; i < parts; ++i)
                next.push_back(child(e, i));
    return next;
}

// ---- cadastral sheets: a kilometre grid, then divisions of its sheets

struct CadLevel {
    int scale;
    int parts;   // a grid sheet's parts along each side (0 for the grid itself)
    double S;    // side of a sheet, metres
};

// The scales a cadastral division runs through, from the grid down.
std::vector<CadLevel> cadChain(int scale)
{
    // Along a chain, parts times S must equal the side one step up: 3 x 1000 = 3000. 1:500 and
    // 1:200 cut the 1:2000 sheet directly, 4 x 250 and 10 x 100, without passing through 1:1000.
    // An unknown scale gives an empty chain, which cadSize treats as nothing to make.
    switch (scale) {
    case 10000: return {{10000, 0, 6000}};
    case 5000: return {{5000, 0, 3000}};
    case 2000: return {{5000, 0, 3000}, {2000, 3, 1000}};
    case 1000: return {{5000, 0, 3000}, {2000, 3, 1000}, {1000, 2, 500}};
    case 500: return {{5000, 0, 3000}, {2000, 3, 1000}, {500, 4, 250}};
    case 200: return {{5000, 0, 3000}, {2000, 3, 1000}, {200, 10, 100}};
    default: return {};
    }
}

struct CadGrid {
    double X0 = 0, Y0 = 0, r = 0, c = 0;
};

// Widens the area to whole kilometres and counts the rows and columns of side S from its top-left
// corner. With northings 2325400 down to 2321700 and S = 3000, X0 is 2326000 and X1 is 2321000;
// 5000 / 3000 truncates to 1, plus 1 gives 2 rows, reaching down to 2320000.
CadGrid cadGrid(const SheetSettings& s, double S)
{
    const auto whole = [](double v) { return std::floor(v / 1000) == v / 1000; };
    CadGrid g;
    g.X0 = whole(s.AreaXtl) ? s.AreaXtl : std::trunc(s.AreaXtl / 1000) * 1000 + 1000;
    g.Y0 = std::trunc(s.AreaYtl / 1000) * 1000;
    const double X1 = std::trunc(s.AreaXbr / 1000) * 1000;
    const double Y1 = whole(s.AreaYbr) ? s.AreaYbr : std::trunc(s.AreaYbr / 1000) * 1000 + 1000;
    g.c = std::trunc((Y1 - g.Y0) / S) + 1;
    g.r = std::trunc((g.X0 - X1) / S) + 1;
    return g;
}

// Together with meetsY this must give the same answer as SheetMeetsAreaXY, or the announced count
// would differ from the sheets handed over.
bool meetsX(const SheetSettings& s, double xt, double xb) { return s.AreaXtl >= xb && s.AreaXbr <= xt; }
bool meetsY(const SheetSettings& s, double yt, double yb) { return s.AreaYbr >= yt && s.AreaYtl <= yb; }

// Follows the chain on rows and columns alone, so the cost grows with their sum rather than with
// the number of sheets. An empty chain or an unread area leaves made false.
DivisionSize cadSize(const SheetSettings& s, const std::vector<CadLevel>& chain)
{
    DivisionSize size;
    if (chain.empty() || !s.areaValid)
        return size;
    const double S = chain[0].S;
    const CadGrid g = cadGrid(s, S);
    // Corners typed in the wrong order can give no rows or columns; that counts as nothing to
    // make, not as a refusal.
    if (g.r <= 0 || g.c <= 0)
        return size;
    size.made = true;
    // Must come before the loops: once the product is within the limit and both counts are at
    // least 1, neither exceeds 10^6, so the casts to int and the vectors stay small.
    if (g.r * g.c > double(kMostSheets)) {
        size.refused = true;
        return size;
    }
    Axis rows, cols;
    for (int i = 1; i <= int(g.r); ++i) {
        const double xt = g.X0 - (i - 1) * S;
        rows.push_back({xt, xt - S});
    }
    for (int j = 1; j <= int(g.c); ++j) {
        const double yt = g.Y0 + (j - 1) * S;
        cols.push_back({yt, yt + S});
    }
    const auto rowMeets = [&](const Edges& e) { return meetsX(s, e.first, e.second); };
    const auto colMeets = [&](const Edges& e) { return meetsY(s, e.first, e.second); };
    // Stands as the answer when the grid is itself the wanted scale; otherwise the loop below
    // replaces it at each scale.
    size.candidates = g.r * g.c;
    for (size_t k = 1; k < chain.size(); ++k) {
        const int n = chain[k].parts;
        const double sk = chain[k].S;
        // Only parents that meet the area are divided: 2 rows and 3 columns meeting, cut in 3 each
        // way, make 6 x 9 = 54 candidates.
        size.candidates = double(countMeeting(rows, rowMeets)) * n * double(countMeeting(cols, colMeets)) * n;
        if (size.candidates > double(kMostSheets)) {
            size.refused = true;
            return size;
        }
        if (size.candidates == 0)
            return size;
        rows = divideAxis(rows, rowMeets, n, [&](const Edges& e, int i) {
            const double xt = e.first - i * sk;
            return Edges{xt, xt - sk};
        });
        cols = divideAxis(cols, colMeets, n, [&](const Edges& e, int j) {
            const double yt = e.first + j * sk;
            return Edges{yt, yt + sk};
        });
    }
    // The row test and the column test are independent, so the sheets that meet the area are the
    // product of the two counts.
    size.meeting = double(countMeeting(rows, rowMeets)) * double(countMeeting(cols, colMeets));
    return size;
}

// A sheet's name is made in one allocation: a division of many sheets makes
// one name for each.
QString cadName(double xt, double yt)
{
    // The name is the top-left corner in whole kilometres, northing first: 2326000 and 501000 give
    // "2326 501". The 22 characters allowed for the first number hold any signed 64-bit value.
    char text[48];
    char* end = std::to_chars(text, text + 22, qint64(std::trunc(xt / 1000))).ptr;
    *end++ = ' ';
    end = std::to_chars(end, text + sizeof text, qint64(std::trunc(yt / 1000))).ptr;
    return QString::fromLatin1(text, end - text);
}

// The parent's name, then `before`, the part's number or letter and `after`.
QString partName(const QString& parent, QLatin1StringView before, int counter, bool letter, QLatin1StringView after)
{
    char text[16];
    char* end = text;
    if (letter)
        *end++ = char('a' + counter - 1);
    else
        end = std::to_chars(text, text + sizeof text, counter).ptr;
    QString name;
    name.reserve(parent.size() + before.size() + (end - text) + after.size());
    name.append(parent).append(before).append(QLatin1StringView(text, end - text)).append(after);
    return name;
}

// Hands each sheet of the chain's last scale to `fn`, in the order the
// division lists them (a parent's parts after it, row by row), making one
// parent of each scale at a time; with `meetingOnly` only those that meet the
// area. The division's size has been checked.
template <class Fn>
void forEachCadSheet(const SheetSettings& s, const std::vector<CadLevel>& chain, size_t k, const TManhBD* parent,
                     bool meetingOnly, Fn& fn)
{
    const bool last = k + 1 == chain.size();
    const auto take = [&](TManhBD& m, auto name) {
        const bool meets = SheetMeetsAreaXY(m, s.AreaXtl, s.AreaYtl, s.AreaXbr, s.AreaYbr);
        // Parents that miss the area are dropped even when meetingOnly is false, so an unfiltered
        // listing still holds just the parts of parents that meet it.
        if (!meets && (!last || meetingOnly))
            return;
        // The name is made after the test, so dropped sheets cost no string. It must be set before
        // going deeper, because the parts build theirs on it.
        m.Manh = name();
        // The sheet is not used again after fn, which lets a receiver move from it.
        if (last)
            fn(m);
        else
            forEachCadSheet(s, chain, k + 1, &m, meetingOnly, fn);
    };
    const CadLevel& l = chain[k];
    const double S = l.S;
    if (!parent) {
        const CadGrid g = cadGrid(s, S);
        for (int i = 1; i <= int(g.r); ++i)
            for (int j = 1; j <= int(g.c); ++j) {
                TManhBD m;
                m.Xt = g.X0 - (i - 1) * S;
                m.Xb = m.Xt - S;
                m.Yt = g.Y0 + (j - 1) * S;
                m.Yb = m.Yt + S;
                setRectangle(m);
                take(m, [&] { return cadName(m.Xt, m.Yt); });
            }
        return;
    }
    const TManhBD& p = *parent;
    int counter = 0;
    for (int i = 0; i < l.parts; ++i)
        for (int j = 0; j < l.parts; ++j) {
            TManhBD m;
            m.Xt = p.Xt - i * S;
            m.Xb = m.Xt - S;
            m.Yt = p.Yt + j * S;
            m.Yb = m.Yt + S;
            setRectangle(m);
            // Counted before the test, so a part's number depends on its place in the parent and
            // not on the area: in a 3 x 3 cut the middle part is 5 even if the first four are
            // dropped.
            ++counter;
            take(m, [&] {
                // From "2326 501-5", part 3 becomes "2326 501-5-c" at 1:1000 and "2326 501-5-(3)"
                // at 1:500; at 1:200 it is "2326 501-5-3".
                if (l.scale == 1000)
                    return partName(p.Manh, QLatin1StringView("-"), counter, true, {});
                if (l.scale == 500)
                    return partName(p.Manh, QLatin1StringView("-("), counter, false, QLatin1StringView(")"));
                return partName(p.Manh, QLatin1StringView("-"), counter, false, {});
            });
        }
}

// ---- topographic sheets: the eight 1:1,000,000 sheets, then divisions

// The scales a topographic division runs through below 1:1,000,000.
std::vector<const TopoLevel*> topoChain(int scale)
{
    // Climbs from the wanted scale to its parents, inserting each at the front: 2000 gives 100000,
    // 5000, 2000. The result is empty for 1,000,000 and for unlisted scales.
    std::vector<const TopoLevel*> chain;
    for (const TopoLevel* l = topoLevel(scale); l; l = topoLevel(l->parent))
        chain.insert(chain.begin(), l);
    return chain;
}

struct AreaGraticule {
    double north = 0, west = 0, south = 0, east = 0;
};

// The area in latitude and longitude, when it lies where sheets are made.
bool topoArea(const SheetSettings& s, AreaGraticule& a)
{
    if (!s.areaValid)
        return false;
    AreaBL(s, a.north, a.west, a.south, a.east);
    return std::isfinite(a.north) && std::isfinite(a.south) && std::isfinite(a.west) && std::isfinite(a.east)
        && areaInBounds(a.north, a.west, a.south, a.east);
}

// Repeats the formulas of SheetsTopo1000000, so that the sizing starts from exactly the edges the
// walk starts from.
Edges millionRow(int j) { return {double((24 - 4 * j) * kPi / 180), double((20 - 4 * j) * kPi / 180)}; }
Edges millionColumn(int i) { return {double((102 + 6 * i) * kPi / 180), double((108 + 6 * i) * kPi / 180)}; }

// Both topoSize and forEachTopoSheet take their edges from here and from childColumn, so a sheet
// touching the area's edge is judged alike in both. Each part is measured from the parent's top,
// not from the part before it, so rounding doesn't add up along the row.
Edges childRow(const Edges& parent, const TopoLevel& l, int j)
{
    const long double dB = l.dB * kPi / 180;
    const long double bt = (long double)parent.first - j * dB;
    return {double(bt), double(bt - dB)};
}

Edges childColumn(const Edges& parent, const TopoLevel& l, int k)
{
    const long double dL = l.dL * kPi / 180;
    const long double lt = (long double)parent.first + k * dL;
    return {double(lt), double(lt + dL)};
}

// The counterpart of cadSize, starting from the 4 rows and 2 columns of 1:1,000,000 sheets. The
// limit is tested at each scale before its edges are built, so a passing scale too large also
// refuses the division.
DivisionSize topoSize(const SheetSettings& s, const std::vector<const TopoLevel*>& chain)
{
    DivisionSize size;
    AreaGraticule a;
    if (chain.empty() || !topoArea(s, a))
        return size;
    size.made = true;
    Axis rows, cols;
    for (int j = 0; j < 4; ++j)
        rows.push_back(millionRow(j));
    for (int i = 0; i < 2; ++i)
        cols.push_back(millionColumn(i));
    const auto rowMeets = [&](const Edges& e) { return a.north >= e.second && a.south <= e.first; };
    const auto colMeets = [&](const Edges& e) { return a.east >= e.first && a.west <= e.second; };
    for (const TopoLevel* l : chain) {
        // One 1:1,000,000 sheet meeting the area gives 1 x 8 x 1 x 12 = 96 candidates at
        // 1:100,000.
        size.candidates = double(countMeeting(rows, rowMeets)) * l->rows * double(countMeeting(cols, colMeets)) * l->cols;
        if (size.candidates > double(kMostSheets)) {
            size.refused = true;
            return size;
        }
        if (size.candidates == 0)
            return size;
        rows = divideAxis(rows, rowMeets, l->rows, [&](const Edges& e, int j) { return childRow(e, *l, j); });
        cols = divideAxis(cols, colMeets, l->cols, [&](const Edges& e, int k) { return childColumn(e, *l, k); });
    }
    size.meeting = double(countMeeting(rows, rowMeets)) * double(countMeeting(cols, colMeets));
    return size;
}

// As forEachCadSheet, for the topographic chain below 1:1,000,000 (k counts
// from the 1:1,000,000 sheets, the chain's scales from 1); only the last
// scale's sheets are projected.
template <class Fn>
void forEachTopoSheet(const SheetSettings& s, const AreaGraticule& a, const std::vector<const TopoLevel*>& chain,
                      size_t k, const TManhBD* parent, bool meetingOnly, Fn& fn)
{
    // The 1:1,000,000 sheets are level 0 and sit outside the chain, so the last level is
    // chain.size() and level k uses chain[k - 1].
    const bool last = k == chain.size();
    const auto take = [&](TManhBD& m, auto name) {
        const bool meets = SheetMeetsAreaBL(m, a.north, a.west, a.south, a.east);
        if (!meets && (!last || meetingOnly))
            return;
        name(m);
        if (last) {
            // Parents are tested by latitude and longitude and need no plane corners, which saves
            // four projections for each of them.
            projectCorners(s, m);
            fn(m);
        } else {
            forEachTopoSheet(s, a, chain, k + 1, &m, meetingOnly, fn);
        }
    };
    if (!parent) {
        SheetList millions;
        SheetsTopo1000000(millions);
        // These sheets arrive already named, hence the empty naming step.
        for (TManhBD& m : millions)
            take(m, [](TManhBD&) {});
        return;
    }
    const TopoLevel& l = *chain[k - 1];
    const TManhBD& p = *parent;
    int n = 0;
    for (int j = 0; j < l.rows; ++j)
        for (int c = 0; c < l.cols; ++c) {
            TManhBD m;
            const Edges row = childRow({p.Bt, p.Bb}, l, j), col = childColumn({p.Lt, p.Lb}, l, c);
            m.Bt = row.first;
            m.Bb = row.second;
            m.Lt = col.first;
            m.Lb = col.second;
            // Numbers run along each row from the north-west, dropped parts included: at 1:100,000
            // the first part of the second row is 13.
            ++n;
            take(m, [&](TManhBD& made) { made.Manh = childName(l, p.Manh, n); });
        }
}

QString refusalText()
{
    return QStringLiteral("Vùng chia mảnh quá rộng: ở tỷ lệ này vùng có hơn %1 mảnh bản đồ. Hãy chọn vùng nhỏ hơn.")
        .arg(qulonglong(kMostSheets));
}

} // namespace

// Appends the sheets of one scale with projected corners. 1:1,000,000 gives its eight sheets
// whatever the area; the finer scales return false and leave the list alone when the area is
// unusable, the scale unlisted or the division refused. Sheets that miss the area may be among
// those listed, and FilterSheetsBL removes them.
bool SheetsTopo(const SheetSettings& s, int scale, SheetList& list)
{
    if (scale == 1000000) {
        SheetList made;
        SheetsTopo1000000(made);
        for (TManhBD& m : made) {
            projectCorners(s, m);
            list.push_back(m);
        }
        return true;
    }
    const std::vector<const TopoLevel*> chain = topoChain(scale);
    const DivisionSize size = topoSize(s, chain);
    if (!size.made || size.refused)
        return false;
    AreaGraticule a;
    // Can't fail here, since topoSize has already passed the same test.
    topoArea(s, a);
    list.reserve(list.size() + size_t(size.candidates));
    auto add = [&](TManhBD& m) { list.push_back(std::move(m)); };
    forEachTopoSheet(s, a, chain, 0, nullptr, false, add);
    return true;
}

// Moves the sheets that meet the area to the end of result and empties candidates. If the area was
// not read, both lists stay as they were.
void FilterSheetsBL(const SheetSettings& s, SheetList& candidates, SheetList& result)
{
    if (candidates.empty() || !s.areaValid)
        return;
    double north, west, south, east;
    AreaBL(s, north, west, south, east);
    for (TManhBD& m : candidates)
        if (SheetMeetsAreaBL(m, north, west, south, east))
            result.push_back(std::move(m));
    candidates.clear();
}

// Lists a cadastral scale as SheetsTopo does a topographic one: parts of parents that meet the
// area, some of which may miss it themselves. On false the list is unchanged.
bool SheetsCad(const SheetSettings& s, int scale, SheetList& list)
{
    const std::vector<CadLevel> chain = cadChain(scale);
    const DivisionSize size = cadSize(s, chain);
    if (!size.made || size.refused)
        return false;
    list.reserve(list.size() + size_t(size.candidates));
    auto add = [&](TManhBD& m) { list.push_back(std::move(m)); };
    forEachCadSheet(s, chain, 0, nullptr, false, add);
    return true;
}

// The area fields are used without looking at areaValid, so call it with settings whose area has
// been read. Sheets are moved out and candidates is emptied.
void FilterSheetsXY(const SheetSettings& s, SheetList& candidates, SheetList& result)
{
    if (candidates.empty())
        return;
    for (TManhBD& m : candidates)
        if (SheetMeetsAreaXY(m, s.AreaXtl, s.AreaYtl, s.AreaXbr, s.AreaYbr))
            result.push_back(std::move(m));
    candidates.clear();
}

// Uses the free frame's own corner texts, not the area fields, and adds one sheet, or none if any
// of the four can't be read.
bool FreeFrameSheet(const SheetSettings& s, SheetList& list)
{
    const SheetDialogTexts& t = s.texts;
    double xt, yt, xb, yb;
    if (!readNumber(t.freeXtl, xt) || !readNumber(t.freeYtl, yt) || !readNumber(t.freeXbr, xb) || !readNumber(t.freeYbr, yb))
        return false;
    TManhBD m;
    // the frame's top is the larger northing and its left the smaller easting,
    // whichever corner they were typed in
    m.Xt = std::max(xt, xb);
    m.Xb = std::min(xt, xb);
    m.Yt = std::min(yt, yb);
    m.Yb = std::max(yt, yb);
    setRectangle(m);
    // The sheet's name doubles as its title and shows the scale as it was typed, not as parsed
    // into TL.
    m.Manh = (s.kind == KindCadastral ? QString::fromUtf8("B¶n ®å ®Þa chÝnh tØ lÖ: 1/") + t.scaleCad
                                      : QString::fromUtf8("B¶n ®å ®Þa h×nh tØ lÖ: 1/") + t.scaleTopo);
    list.push_back(m);
    return true;
}

// Calls start exactly once, with the number of sheets to come, then sheet that many times; the
// return value is the same number. With no drawing, an unusable area or scale, or a refusal, start
// gets 0 and no sheet follows. Only a division that is too large sets the refusal text, so an
// empty one beside a 0 means the other cases.
size_t ForEachSheet(const SheetSettings& s, bool hasDrawing, const std::function<void(size_t)>& start,
                    const std::function<void(TManhBD&)>& sheet, QString* refusal)
{
    if (refusal)
        refusal->clear();
    const auto none = [&] {
        start(0);
        return size_t(0);
    };
    if (!hasDrawing)
        return none();
    if (s.frameMode == FrameFree) {
        SheetList frame;
        FreeFrameSheet(s, frame);
        start(frame.size());
        for (TManhBD& m : frame)
            sheet(m);
        return frame.size();
    }
    const double tl = s.TL;
    // Accepts whole numbers from 1 to 10^7, which makes the cast to int exact. NaN is turned away
    // too, as it differs from its own truncation.
    if (tl != std::trunc(tl) || tl <= 0 || tl > 1e7)
        return none();
    const int scale = int(tl);
    // Each sheet gets its offsets as GetDXDY gives them, from the first
    // sheet's size and corner.
    bool first = true, apart = false;
    double h = 0, w = 0, dx0 = 0, dy0 = 0, xt0 = 0, yt0 = 0;
    const auto offset = [&](TManhBD& m) {
        m.Dx = m.Dy = 0;
        m.EntCount = 0;
        if (first) {
            first = false;
            // Taken before the sheet is handed on, because the receiver may move from it.
            h = m.Xt - m.Xb, w = m.Yb - m.Yt;
            apart = s.drawApart && s.frameMode == FrameStandard && h > 0 && w > 0;
            dx0 = (s.AreaXtl - s.AreaXbr) / (2 * h) * s.KcTachK;
            dy0 = s.AreaYbr - s.AreaYtl + 500;
            xt0 = m.Xt, yt0 = m.Yt;
        }
        if (apart) {
            // Rows and columns are counted from the first sheet, and rounding absorbs the small
            // differences in size between projected sheets. With an area 4000 high, h = 1000 and a
            // gap of 200, dx0 is 4000 / 2000 x 200 = 400; a sheet two rows down has r = -2 and Dx
            // = 0, one four rows down Dx = -400. dy0 moves the whole set east by the area's width
            // plus 500.
            const double r = std::nearbyint((m.Xt - xt0) / h), c = std::nearbyint((m.Yt - yt0) / w);
            m.Dx = dx0 + r * s.KcTachK;
            m.Dy = dy0 + c * s.KcTachK;
        }
        sheet(m);
    };
    // The sheets that meet the area are made one at a time, in the order the
    // division lists them and the final filter keeps them; the division's
    // parents and the candidates the filter drops are never held.
    const auto refuse = [&](const DivisionSize& size) {
        if (size.refused && refusal)
            *refusal = refusalText();
        return !size.made || size.refused;
    };
    if (s.kind == KindCadastral) {
        static const int scales[] = {10000, 5000, 2000, 1000, 500, 200};
        if (std::find(std::begin(scales), std::end(scales), scale) == std::end(scales))
            return none();
        const std::vector<CadLevel> chain = cadChain(scale);
        const DivisionSize size = cadSize(s, chain);
        if (refuse(size))
            return none();
        // The callee may reserve room or set up progress from this number, so it must match what
        // forEachCadSheet hands over next.
        start(size_t(size.meeting));
        forEachCadSheet(s, chain, 0, nullptr, true, offset);
        return size_t(size.meeting);
    }
    static const int scales[] = {1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000, 2000, 1000, 500};
    if (std::find(std::begin(scales), std::end(scales), scale) == std::end(scales))
        return none();
    // This scale has no chain to size, so its eight sheets are made and filtered. The bounds test
    // of topoArea is not applied: an area reaching past the bounds still gets the sheets it meets,
    // where finer scales make none.
    if (scale == 1000000) {
        SheetList candidates, kept;
        SheetsTopo(s, scale, candidates);
        FilterSheetsBL(s, candidates, kept);
        start(kept.size());
        for (TManhBD& m : kept)
            offset(m);
        return kept.size();
    }
    const std::vector<const TopoLevel*> chain = topoChain(scale);
    const DivisionSize size = topoSize(s, chain);
    if (refuse(size))
        return none();
    AreaGraticule a;
    topoArea(s, a);
    start(size_t(size.meeting));
    forEachTopoSheet(s, a, chain, 0, nullptr, true, offset);
    return size_t(size.meeting);
}

// Gathers the run into a list; moving each sheet out is allowed because ForEachSheet doesn't touch
// it after the call.
SheetList Laykhung(const SheetSettings& s, bool hasDrawing, QString* refusal)
{
    SheetList result;
    ForEachSheet(
        s, hasDrawing, [&](size_t n) { result.reserve(n); }, [&](TManhBD& m) { result.push_back(std::move(m)); }, refusal);
    return result;
}

// Gives a finished list the offsets ForEachSheet gives while it runs; the formulas stand in both
// places and must be changed together. Old offsets and counts are cleared even when sheets are not
// drawn apart.
void GetDXDY(const SheetSettings& s, SheetList& sheets)
{
    for (TManhBD& m : sheets) {
        m.Dx = m.Dy = 0;
        m.EntCount = 0;
    }
    if (!s.drawApart || s.frameMode != FrameStandard || sheets.empty())
        return;
    TManhBD& s0 = sheets.front();
    const double h = s0.Xt - s0.Xb, w = s0.Yb - s0.Yt;
    // Written as a negated comparison so that a NaN size is caught along with zero and negative
    // ones before the divisions.
    if (!(h > 0) || !(w > 0))
        return;
    const double dx0 = (s.AreaXtl - s.AreaXbr) / (2 * h) * s.KcTachK;
    const double dy0 = s.AreaYbr - s.AreaYtl + 500;
    const double xt0 = s0.Xt, yt0 = s0.Yt;
    for (TManhBD& m : sheets) {
        const double r = std::nearbyint((m.Xt - xt0) / h), c = std::nearbyint((m.Yt - yt0) / w);
        m.Dx = dx0 + r * s.KcTachK;
        m.Dy = dy0 + c * s.KcTachK;
    }
}

QString SideFileName(const QString& drawingPath)
{
    // only the file name loses its extension, never a folder with a dot
    const int slash = int(std::max(drawingPath.lastIndexOf(u'/'), drawingPath.lastIndexOf(u'\\')));
    const int dot = int(drawingPath.lastIndexOf(u'.'));
    // A dot counts as an extension only after at least one character of the file name:
    // "a.b/plan.dwg" gives "a.b/plan.ini", "a.b/plan" gives "a.b/plan.ini", and ".plan" gives
    // ".plan.ini".
    return (dot > slash + 1 ? drawingPath.left(dot) : drawingPath) + QStringLiteral(".ini");
}

// Returns false and leaves sel as it was when there is no such file. Otherwise the four selections
// are overwritten, a missing or empty key giving 0 and one that is not an integer giving -1, so
// callers must be ready for -1.
bool LoadIniF(const QString& iniName, SideSelections& sel)
{
    if (!QFileInfo(iniName).isFile())
        return false;
    platform::IniFile ini(iniName);
    const auto key = [&](const char* name) {
        const QString v = ini.readString(QStringLiteral("KHUNG"), QString::fromLatin1(name)).trimmed();
        if (v.isEmpty())
            return 0;
        bool ok = false;
        const int n = v.toInt(&ok);
        return ok ? n : -1;
    };
    sel.Kieukhung = key("Kieukhung");
    sel.Loaibd = key("Loaibd");
    sel.KieuTD = key("KieuTD");
    sel.Diaphuong = key("Diaphuong");
    return true;
}

// Section and key names must match those LoadIniF reads. The result is that of the final save,
// which also receives the error text's address.
bool SaveIniF(const QString& iniName, const SideSelections& sel, QString* error)
{
    platform::IniFile ini(iniName);
    ini.writeInteger(QStringLiteral("KHUNG"), QStringLiteral("Kieukhung"), sel.Kieukhung);
    ini.writeInteger(QStringLiteral("KHUNG"), QStringLiteral("Loaibd"), sel.Loaibd);
    ini.writeInteger(QStringLiteral("KHUNG"), QStringLiteral("KieuTD"), sel.KieuTD);
    ini.writeInteger(QStringLiteral("KHUNG"), QStringLiteral("Diaphuong"), sel.Diaphuong);
    return ini.save(error);
}

} // namespace mapsheets
