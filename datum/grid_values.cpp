#include "datum/grid_values.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <charconv>
#include <utility>

#include "common/column_rules.h"
#include "datum/projection/ellipsoid.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace datum {

QString TPointTable::cell(int column, int row) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return QString();
    return rows[row][column];
}

void TPointTable::setCell(int column, int row, const QString& text)
{
    if (row < 0 || column < 0)
        return;
    if (rows.size() <= row)
        rows.resize(row + 1);
    // A row made longer gets room for the whole heading row at once, not a
    // list grown cell by cell.
    const qsizetype width = std::max<qsizetype>(column + 1, rows.size() > 1 ? rows[1].size() : 0);
    QStringList& r = rows[row];
    if (r.size() <= column) {
        if (r.capacity() < width)
            r.reserve(width);
        r.resize(column + 1);
    }
    r[column] = text;
}

void TPointTable::reserveRows(int count)
{
    if (count > rows.capacity())
        rows.reserve(count);
}

QStringList TPointTable::header() const { return rows.size() > 1 ? rows[1] : QStringList(); }

void TGridTable::setCell(int column, int row, const QString& text)
{
    if (row < 0 || column < 0)
        return;
    if (row >= grid_->rowCount())
        grid_->setRowCount(row + 1);
    if (column >= grid_->columnCount())
        grid_->setColumnCount(column + 1);
    grid_->setCell(column, row, text);
}

QStringList TGridTable::header() const { return grid_->rowCount() > 1 ? grid_->rowCells(1) : QStringList(); }

QString TCellMarks::at(int column, int row) const
{
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i].column == column && list[i].row == row)
            return list[i].message;
    return QString();
}

void ApplyCellMarks(const TCellMarks& marks, platform::GridModel& grid, int from)
{
    for (qsizetype i = std::max(from, 0); i < marks.list.size(); ++i) {
        const TCellMark& m = marks.list[i];
        grid.setCellColor(m.column, m.row, platform::kGridRed);
        grid.setComment(m.column, m.row, m.message);
        if (m.select)
            grid.setCurrentCell(m.column, m.row);
    }
}

QStringList kindHeaders(int kind, SourceAngleFormat angleForm)
{
    if (kind == kKindXY)
        return {kHeaderX, kHeaderY, kHeaderH};
    if (kind == kKindXYZ)
        return {kHeaderGeoX, kHeaderGeoY, kHeaderGeoZ};
    if (angleForm == kSourceDegrees)
        return {kHeaderBDegrees, kHeaderLDegrees, kHeaderH};
    if (angleForm == kSourceRadians)
        return {kHeaderBRadians, kHeaderLRadians, kHeaderH};
    return {kHeaderBMarked, kHeaderLMarked, kHeaderH};
}

namespace {

bool isXHeader(const QString& h)
{
    return h == kHeaderX || h == kHeaderBMarked || h == kHeaderBDegrees || h == kHeaderBRadians || h == kHeaderGeoX;
}
bool isYHeader(const QString& h)
{
    return h == kHeaderY || h == kHeaderLMarked || h == kHeaderLDegrees || h == kHeaderLRadians || h == kHeaderGeoY;
}
bool isHHeader(const QString& h) { return h == kHeaderH || h == kHeaderGeoZ; }

bool isNational(int system) { return system >= kSystemVN2000 && system <= kSystemHN72; }

double readNumber(QStringView text, bool* ok) { return platform::parseDouble(text.trimmed(), ok); }
// As readNumber for a text already trimmed.
double readTrimmedNumber(QStringView trimmedText, bool* ok) { return platform::parseDouble(trimmedText, ok); }

// What a cell holds for a reader of numbers.
enum class CellNumber { Empty, Number, Text };

inline bool asciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The decimals point files hold by the million, [-]digits[.digits] of at
// most 15 digits: a whole number below 2^53 over a power of ten up to 10^15,
// both exact doubles, so their quotient is the correctly rounded value that
// from_chars (and the number reader) gives. False for any other text.
inline bool plainDecimal(const char* b, const char* e, double& v)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (e - b > 17)
        return false;  // more than 15 digits, a sign and a point
    const bool minus = *b == '-';
    const char* p = b + (minus ? 1 : 0);
    const char* const digitsFrom = p;
    uint64_t whole = 0;
    for (; p < e && uint8_t(*p - '0') < 10; ++p)
        whole = whole * 10 + uint64_t(*p - '0');
    const qsizetype digits = p - digitsFrom;
    if (digits == 0)
        return false;
    qsizetype places = 0;
    if (p < e && *p == '.') {
        const char* const placesFrom = ++p;
        for (; p < e && uint8_t(*p - '0') < 10; ++p)
            whole = whole * 10 + uint64_t(*p - '0');
        places = p - placesFrom;
        if (places == 0)
            return false;
    }
    if (p != e || digits + places > 15)
        return false;
    const double value = double(whole) / kPowers[places];
    v = minus ? -value : value;
    return true;
}

// A cell of bytes read as the number reader reads plain ASCII (blanks about
// it, a leading "+" but no sign after it, the rest from_chars to the end,
// finite), without a text of its own: Empty (blanks alone), Number, or Text
// when it holds anything else (anything beyond plain ASCII too, where
// from_chars stops), which the reader of the text then judges.
inline CellNumber asciiCellNumber(QByteArrayView bytes, double& v)
{
    const char* b = bytes.data();
    const char* e = b + bytes.size();
    if (b == e)
        return CellNumber::Empty;
    // the cells of fields come trimmed
    if (asciiSpace(*b) || asciiSpace(e[-1])) {
        while (b < e && asciiSpace(*b))
            ++b;
        while (e > b && asciiSpace(e[-1]))
            --e;
        if (b == e)
            return CellNumber::Empty;
    }
    if (plainDecimal(b, e, v))
        return CellNumber::Number;
    if (*b == '+' && (++b == e || *b == '-' || *b == '+'))
        return CellNumber::Text;
    double value = 0;
    const auto res = std::from_chars(b, e, value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != e || !std::isfinite(value))
        return CellNumber::Text;
    v = value;
    return CellNumber::Number;
}

// A cell read as the readers read a number: Empty (blank), Number (in v),
// or Text that is none, with its trimmed text in `text` (held by `holder`)
// for the readers that look further. A table of UTF-8 cells hands a cell of
// plain ASCII to the number reader without a text made of it; `text` then
// stays null.
CellNumber readCellNumber(const TCellTable& t, int column, int row, double& v, QString& holder, QStringView& text)
{
    QByteArrayView bytes;
    if (t.utf8Cell(column, row, bytes)) {
        const CellNumber quick = asciiCellNumber(bytes, v);
        if (quick != CellNumber::Text)
            return quick;
    }
    holder = t.cell(column, row);
    text = QStringView(holder).trimmed();
    if (text.isEmpty())
        return CellNumber::Empty;
    bool ok = false;
    v = readTrimmedNumber(text, &ok);
    return ok ? CellNumber::Number : CellNumber::Text;
}

// The trimmed text of a cell read by readCellNumber, made where it was not.
QStringView cellText(const TCellTable& t, int column, int row, QString& holder, QStringView text)
{
    if (!text.isNull())
        return text;
    holder = t.cell(column, row);
    return QStringView(holder).trimmed();
}

} // namespace

TBlockColumns FineColCu(const QStringList& header)
{
    TBlockColumns c;
    int names = 0;
    for (int col = 1; col < header.size(); ++col) {
        const QString h = header[col].trimmed();
        if (h == kHeaderName) {
            if (++names == 1) {
                c.name = col;
            } else {
                c.newBlock = col;
                break;
            }
        } else if (isXHeader(h)) {
            c.X = col;
        } else if (isYHeader(h)) {
            c.Y = col;
        } else if (isHHeader(h)) {
            c.H = col;
        }
    }
    return c;
}

TBlockColumns FineColMoi(const QStringList& header)
{
    TBlockColumns c;
    int names = 0;
    bool inNew = false;
    for (int col = 1; col < header.size(); ++col) {
        const QString h = header[col].trimmed();
        if (h == kHeaderName) {
            if (++names == 1) {
                c.name = col;
            } else if (names == 2) {
                c.newBlock = col;
                inNew = true;
            }
        } else if (inNew && isXHeader(h)) {
            c.X = col;
        } else if (inNew && isYHeader(h)) {
            c.Y = col;
        } else if (inNew && isHHeader(h)) {
            c.H = col;
        }
    }
    return c;
}

TNameHeightColumns FineColNH(const QStringList& header)
{
    TNameHeightColumns c;
    for (int col = 1; col < header.size(); ++col) {
        const QString h = header[col].trimmed();
        if (h == kHeaderName) {
            if (c.CN1 == 0)
                c.CN1 = col;
            else if (c.CN2 == 0)
                c.CN2 = col;
        } else if (h == kHeaderH) {
            if (c.CH1 == 0) {
                c.CH1 = col;
            } else {
                c.CH2 = col;
                break;
            }
        }
    }
    return c;
}

TPlaneColumns FineColT(const QStringList& header)
{
    TPlaneColumns c;
    for (int col = 1; col < header.size(); ++col) {
        const QString h = header[col].trimmed();
        if (h == kHeaderX) {
            if (c.CX == 0)
                c.CX = col;
            else if (c.CX1 == 0)
                c.CX1 = col;
        } else if (h == kHeaderY) {
            if (c.CY == 0)
                c.CY = col;
            else if (c.CY1 == 0)
                c.CY1 = col;
        }
    }
    return c;
}

// --- angles -----------------------------------------------------------------

namespace {

// Whether the whole degrees of `degrees` fit the 64-bit split: a value
// beyond (or no number at all) is no angle.
bool splittable(double degrees) { return std::isfinite(degrees) && std::fabs(degrees) < 0x1p63; }

// 10^n for the places seconds are rounded to: exact doubles up to 10^22, the
// same values std::pow gives for them, without its call on every angle.
constexpr auto kExactPowersOf10 = [] {
    std::array<double, 23> p{};
    p[0] = 1.0;
    for (size_t k = 1; k < p.size(); ++k)
        p[k] = p[k - 1] * 10.0;
    return p;
}();
double tenToThe(int n) { return n >= 0 && n < int(kExactPowersOf10.size()) ? kExactPowersOf10[size_t(n)] : std::pow(10.0, n); }

// std::round without its call: v - trunc(v) is exact for every double, so
// the half is judged on the true fraction; NaN and infinities pass through.
inline double roundHalfAway(double v)
{
    const double t = std::trunc(v);
    return std::fabs(v - t) >= 0.5 ? t + std::copysign(1.0, v) : t;
}

// Whole degrees, minutes and seconds of |degrees|, the seconds rounded to
// `decimals` places with the carry into minutes and degrees. The split of
// DegToPackedDms and of KiemtraGocDPG's negative angles; 64-bit degrees.
// What is no angle splits into 0, 0 and NaN seconds.
void splitDms(double degrees, int decimals, long long& d, int& m, double& s)
{
    if (!splittable(degrees)) {
        d = 0;
        m = 0;
        s = std::nan("");
        return;
    }
    const double a = std::fabs(degrees);
    d = (long long)std::trunc(a);
    const double f = (a - double(d)) * 60.0;
    m = int(std::trunc(f));
    s = std::fabs(f - m) > 1e-14 ? (f - m) * 60.0 : 0.0;
    const double scale = tenToThe(decimals);
    s = roundHalfAway(s * scale) / scale;
    if (s >= 60.0) {
        s -= 60.0;
        if (s < 0.5 / scale)
            s = 0.0;
        ++m;
    }
    if (m >= 60) {
        m -= 60;
        ++d;
    }
}

// The text of a packed magnitude as the program cuts it into digits: its
// general form with 15 significant digits ("1000000", where the shortest
// form is "1e+06"), fixed-point where even that form takes an exponent
// (below 0.0001 and from 10^15 on).
QString packedMagnitudeText(double magnitude)
{
    const QString t = platform::formatGeneral(magnitude, 15);
    if (!t.contains(u'e') && !t.contains(u'E'))
        return t;
    QString f = platform::formatFixed(magnitude, 10);
    while (f.endsWith(u'0'))
        f.chop(1);
    if (f.endsWith(u'.'))
        f.chop(1);
    return f;
}

} // namespace

QString PackedNumberText(double packed)
{
    const QString t = packedMagnitudeText(std::fabs(packed));
    return packed < 0 ? QStringLiteral("-") + t : t;
}

double DegToPackedDms(double degrees)
{
    long long d;
    int m;
    double s;
    splitDms(degrees, 12, d, m, s);
    const double packed = double(d) * 10000.0 + m * 100.0 + s;
    return degrees < 0 ? -packed : packed;
}

double RadToPackedDms(double radians) { return DegToPackedDms(radians * kDegreesPerRadian); }

double KiemtraGocDPG(double packed, int& degrees, int& minutes, double& seconds, QStringList& messages)
{
    const bool negative = packed < 0;
    const PackedDigits p = SplitPackedNumber(packed);
    degrees = p.D;
    minutes = p.M;
    seconds = p.S;
    if (degrees >= 360)
        messages << QStringLiteral("Góc nhập vào phần độ = %1 (≥ 360 độ)").arg(degrees);
    if (minutes >= 60)
        messages << QStringLiteral("Góc nhập vào phần phút = %1 (≥ 60 phút)").arg(minutes);
    if (seconds >= 60.0)
        messages << QStringLiteral("Góc nhập vào phần giây = %1 (≥ 60 giây)").arg(platform::formatGeneral(seconds));
    double rad = DmsToRad(degrees, minutes, seconds);
    if (negative) {
        rad = 2.0 * kPi - rad;
        long long d;
        int m;
        double s;
        splitDms(rad * kDegreesPerRadian, 10, d, m, s);
        degrees = int(d);
        minutes = m;
        seconds = s;
    }
    return rad;
}

QString CleanNumberText(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c == u' ' || c == u'.' || (c >= u'0' && c <= u'9'))
            out += c;
    return out;
}

std::optional<double> PackedAngleOfText(QStringView cellText)
{
    const QStringView text = cellText.trimmed();
    bool ok = false;
    const double v = platform::parseDouble(text, &ok);
    if (ok)
        return v;
    // Degrees, minutes and seconds as columns of the program's column rule:
    // blanks, the ring, ' and " separate.
    ColumnLayout l;
    ComputeColumns(text, ColumnRule::Normal, l);
    if (l.count < 3)
        return std::nullopt;  // also one or two columns: a fault, never a silent 0
    bool okD = false, okM = false, okS = false;
    const int64_t d = platform::parseInt(l.column(text, 0), &okD);
    const int64_t m = platform::parseInt(l.column(text, 1), &okM);
    const QStringView secondsText = l.column(text, 2);
    double s = platform::parseDouble(secondsText, &okS);
    if (!okS)
        s = platform::parseDouble(CleanNumberText(secondsText.toString()).trimmed(), &okS);
    if (!okD || !okM || !okS || m < 0 || s < 0)
        return std::nullopt;
    return (d < 0 ? -1.0 : 1.0) * (double(std::llabs(d)) * 10000.0 + double(m) * 100.0 + s);
}

double DocGocDPG(const TCellTable& t, int column, int row, TCellMarks& marks)
{
    const std::optional<double> v = PackedAngleOfText(t.cell(column, row));
    if (v)
        return *v;
    marks.select(column, row, kMsgAngleBad);
    return kMissingValue;
}

namespace {

double readAngleCell(const TCellTable& t, int column, int row, const TReadContext& ctx, TCellMarks& marks,
                     const QString& message)
{
    QString cell;
    QStringView text;
    double v = 0;
    const CellNumber read = readCellNumber(t, column, row, v, cell, text);
    if (read == CellNumber::Empty)
        return kMissingValue;
    if (ctx.angleFormat == kSourceDegrees || ctx.angleFormat == kSourceRadians) {
        bool ok = read == CellNumber::Number;
        if (!ok)
            v = readNumber(CleanNumberText(text.toString()), &ok);
        // A number no angle can be (8.9e20 radians) is as faulty as no number.
        const double packed = ok ? (ctx.angleFormat == kSourceDegrees ? DegToPackedDms(v) : RadToPackedDms(v)) : 0.0;
        if (!ok || !std::isfinite(packed)) {
            marks.select(column, row, message);
            return kMissingValue;
        }
        return packed;
    }
    if (read == CellNumber::Number)
        return v;
    // Degrees, minutes and seconds as columns, or no angle at all.
    const std::optional<double> packed = PackedAngleOfText(text);
    if (packed)
        return *packed;
    marks.select(column, row, kMsgAngleBad);
    return kMissingValue;
}

double readHeight(const TCellTable& t, int column, int row, TCellMarks& marks, bool* present)
{
    if (present)
        *present = false;
    if (column <= 0)
        return 0.0;
    QString cell;
    QStringView text;
    double v = 0;
    const CellNumber read = readCellNumber(t, column, row, v, cell, text);
    if (read == CellNumber::Empty)
        return 0.0;
    if (read == CellNumber::Text) {
        marks.select(column, row, kMsgHeightBad);
        return 0.0;
    }
    if (present)
        *present = true;
    return v;
}

void restore(const TReadContext& ctx)
{
    if (ctx.code) {
        ctx.code->L0 = ctx.code->L0D;
        ctx.code->Heso = ctx.code->HesoD;
    }
}

void applyZone(const TReadContext& ctx, int zone)
{
    if (!ctx.code)
        return;
    if (ctx.oldSystem != kSystemHN72)
        ctx.code->Heso = kScale6DegreeZone;
    ctx.code->L0 = (99.0 + 6.0 * (zone - 17)) * kRadiansPerDegree;
}

void readXY(const TCellTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
            double& X, double& Y, bool poleCheck)
{
    X = Y = kMissingValue;
    QString xCell;
    QStringView xText;
    double xValue = 0;
    const CellNumber xRead = readCellNumber(t, c.X, row, xValue, xCell, xText);
    if (xRead != CellNumber::Empty) {
        const double v = xValue;
        if (xRead == CellNumber::Text) {
            marks.select(c.X, row, kMsgXBad);
        } else {
            X = v;
            if (poleCheck && v > 9999999.0)
                marks.mark(c.X, row, kMsgNorthPole);
            else if (poleCheck && v < -9999999.0)
                marks.mark(c.X, row, kMsgSouthPole);
        }
    }
    QString yCell;
    QStringView yView;
    double v = 0;
    const CellNumber yRead = readCellNumber(t, c.Y, row, v, yCell, yView);
    if (yRead == CellNumber::Empty)
        return;
    if (yRead == CellNumber::Text) {
        const QString yText = yView.toString();
        ColumnLayout cols;
        ComputeColumns(yText, ColumnRule::Normal, cols);
        bool okZone = false, okE = false;
        const int zone = cols.count == 2 ? int(platform::parseInt(cols.column(yText, 0), &okZone)) : 0;
        const double easting = cols.count == 2 ? platform::parseDouble(cols.column(yText, 1), &okE) : 0.0;
        if (okZone && okE && zone >= 17 && zone <= 20 && easting != 0.0) {
            applyZone(ctx, zone);
            Y = easting;
        } else {
            restore(ctx);
            marks.select(c.Y, row, kMsgYBad);
        }
        return;
    }
    if (v >= 17000000.0) {
        if (v >= 21000000.0) {
            restore(ctx);
            marks.select(c.Y, row, kMsgYOutOfZone);
            return;
        }
        const int zone = int(v / 1000000.0);
        applyZone(ctx, zone);
        const QString yText = cellText(t, c.Y, row, yCell, yView).toString();
        // Taken from the text where it can be, so the easting keeps every
        // typed digit (18512345.678 - 18000000 is 512345.67799999937 in binary).
        bool okText = false;
        const double fromText = platform::parseDouble(yText.mid(2), &okText);
        Y = (okText && yText.size() > 2 && yText[0].isDigit() && yText[1].isDigit()
             && std::abs(fromText - (v - zone * 1000000.0)) < 1e-6)
                ? fromText
                : v - zone * 1000000.0;
        return;
    }
    Y = v;
    restore(ctx);
    if (isNational(ctx.oldSystem) && (v < 100000.0 || v > 1600000.0))
        marks.mark(c.Y, row, kMsgYOutOfZone);
}

} // namespace

void DocGocBL(const TCellTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
              double& B, double& L)
{
    B = readAngleCell(t, c.X, row, ctx, marks, kMsgLatitudeBad);
    L = readAngleCell(t, c.Y, row, ctx, marks, kMsgLongitudeBad);
}

void DocGocBLH(const TCellTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
               double& B, double& L, double& H)
{
    DocGocBL(t, row, c, ctx, marks, B, L);
    H = readHeight(t, c.H, row, marks, nullptr);
}

void DocToadoXY(const TCellTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
                double& X, double& Y)
{
    readXY(t, row, c, ctx, marks, X, Y, isNational(ctx.oldSystem));
}

void DocToadoXYH(const TCellTable& t, int row, const TBlockColumns& c, const TReadContext& ctx, TCellMarks& marks,
                 double& X, double& Y, double& H, bool* thirdPresent)
{
    readXY(t, row, c, ctx, marks, X, Y, true);
    H = readHeight(t, c.H, row, marks, thirdPresent);
}

QString Taosothuc(const QString& s, const QString& ma)
{
    const qsizetype p = s.indexOf(u'.');
    const bool isX = ma == QStringLiteral("X");
    const int one = isX ? 6 : 5, two = isX ? 5 : 4;
    if (p >= 0) {
        if (p == one)
            return "0" + s;
        if (p == two)
            return "00" + s;
        return s;
    }
    QString r = s;
    if (s.size() == one)
        r = "0" + s;
    else if (s.size() == two)
        r = "00" + s;
    return r + ".000";
}

bool HasKetQua(const TCellTable& t)
{
    const TBlockColumns c = FineColMoi(t.header());
    int names = 0;
    for (const QString& h : t.header())
        if (h.trimmed() == kHeaderName)
            ++names;
    if (names < 2 || c.X <= 0 || c.Y <= 0 || t.rowCount() < 5)
        return false;
    for (int r : {2, 3})
        if (!t.cell(c.X, r).trimmed().isEmpty() || !t.cell(c.Y, r).trimmed().isEmpty())
            return true;
    return false;
}

namespace {

// "02" -> "2", "03.50" -> "3.50": the page's marked text has no zero in front.
QString withoutLeadingZero(const QString& t)
{
    return t.size() > 1 && t[0] == u'0' && t[1].isDigit() ? t.mid(1) : t;
}

} // namespace

void TCellTable::setNumberCell(int column, int row, double v, int decimals, int width)
{
    setCell(column, row, fixedText(v, decimals, width));
}

void TCellTable::setAngleCell(int column, int row, double radians, const TAngleFormat& format, const QString& mark)
{
    if (format.Deg == kDegDecimal)
        setNumberCell(column, row, radians * kDegreesPerRadian, format.Tpgoc, 0);
    else if (format.Deg == kDegRadian)
        setNumberCell(column, row, radians, format.Tpgoc, 0);
    else
        setCell(column, row, formatResultAngle(radians, format, mark));
}

QString formatResultAngle(double radians, const TAngleFormat& format, const QString& mark)
{
    if (format.Deg == kDegDecimal)
        return fixedText(radians * kDegreesPerRadian, format.Tpgoc);
    if (format.Deg == kDegRadian)
        return fixedText(radians, format.Tpgoc);
    if (format.Deg != kDegMarked)
        return RadToPackedDmsTextDec(radians, format.Tpgoc);
    QString d, m, s;
    RadToDmsTexts(radians, format.Tpgoc, &d, &m, &s);
    return d + QStringLiteral("˚") + withoutLeadingZero(m) + u'\'' + withoutLeadingZero(s) + u'"' + mark;
}

QString FormatGocKQ(const QString& text, SourceAngleFormat source, const TAngleFormat& result, const QString& mark)
{
    const bool toPacked = result.Deg == kDegPacked, toMarked = result.Deg == kDegMarked;
    if ((source == kSourcePacked && toPacked) || (source == kSourceDegrees && result.Deg == kDegDecimal)
        || (source == kSourceRadians && result.Deg == kDegRadian) || (source == kSourceMarked && (toPacked || toMarked)))
        return text;
    const int n = result.Tpgoc;
    if (source == kSourceDegrees || source == kSourceRadians) {
        const QString t = text.trimmed();
        bool ok = false;
        const double v = platform::parseDouble(t, &ok);
        if (!ok)
            return QString();
        if (source == kSourceDegrees) {
            if (toPacked)
                return DegTextToPackedDmsText(t, n);
            if (result.Deg == kDegRadian)
                return DegTextToRadText(t, n);
            return formatResultAngle(v * kRadiansPerDegree, result, mark);
        }
        if (toPacked)
            return RadTextToPackedDmsText(t, n);
        if (result.Deg == kDegDecimal)
            return RadTextToDegText(t, n);
        return formatResultAngle(v, result, mark);
    }
    // Packed or marked text: the value the readers see (also typed as
    // columns), then the program's texts of that packed number.
    const std::optional<double> packed = PackedAngleOfText(text);
    if (!packed)
        return QString();
    if (result.Deg == kDegDecimal)
        return PackedDmsTextToDegText(PackedNumberText(*packed), n);
    if (result.Deg == kDegRadian)
        return PackedDmsTextToRadText(PackedNumberText(*packed), n);
    return formatResultAngle(PackedDmsToRad(*packed), result, mark);
}

} // namespace datum
