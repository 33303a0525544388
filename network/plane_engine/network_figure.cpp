/*
 * Turns a plane network into the lines of its ".vel" figure file and back. On the way out
 * FigureOfRun copies a run's tables into a NetworkFigure, FigureLines checks and formats it, and
 * WriteNetworkDrawingData puts the lines beside the data file. On the way in the readers share the
 * template readFigure, which checks counts and point numbers before it hands the figure over, and
 * FigureToShared copies it into the shared tables. The figure's lists are 0-based while the shared
 * tables start at 1; the point numbers inside directions and angles stay 1-based throughout.
 */
#include "network/plane_engine/network_figure.h"

#include "common/a_string_list.h"
#include "common/line_text.h"
#include "common/column_rules.h"
#include "common/names.h"
#include "platform/core/file_io.h"

#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace plane_engine {

namespace {

const QString kCompressedMarker = QStringLiteral("a\\") + QChar(4) + QChar(5) + QChar(0x14) + QStringLiteral("A");

QString lineError(int line, const QString& reason)
{
    return QStringLiteral("Tệp vẽ lưới lỗi tại dòng: ") + QString::number(line + 1) + QStringLiteral(", ") + reason;
}

} // namespace

NetworkFigure FigureOfRun(const SharedAdjustmentData& d, const PlaneAdjustmentState& s)
{
    NetworkFigure f;
    f.newCount = d.FigureNewCount;
    f.fixedCount = d.FixedCount;
    const int n = f.pointCount();
    // A table shorter than its count gives the fallback instead of a read past its end.
    // FigureLines later refuses an empty name, and readFigure refuses a point number 0.
    const auto at = [](const auto& list, int i, auto fallback) { return i < int(list.size()) ? list[i] : fallback; };
    for (int i = 1; i <= n; ++i) {
        f.names.push_back(at(d.PointName, i, QString()));
        f.x.push_back(at(d.PointX, i, 0.0));
        f.y.push_back(at(d.PointY, i, 0.0));
        f.h.push_back(at(d.PointH, i, 0.0));
    }
    for (int k = 1; k <= s.DirectionCount; ++k)
        f.directions.push_back({at(s.DirectionFrom, k, 0), at(s.DirectionTo, k, 0)});
    for (int k = 1; k <= d.AngleCount; ++k)
        f.angles.push_back({at(d.AngleLeft, k, 0), at(d.AngleMiddle, k, 0), at(d.AngleRight, k, 0)});
    return f;
}

// Rounds to 15 significant digits and picks the notation by the decimal exponent of the rounded
// value: -4 to 14 gives plain digits, the rest mantissa and exponent. 2345678.123 has exponent 6,
// so it is printed with 14 - 6 = 8 decimals and then loses its trailing zeros.
QString FigureNumber(double value)
{
    // Negative zero also ends here as "0". Infinity and NaN must leave here too, because their
    // text has no exponent to parse.
    if (value == 0 || !std::isfinite(value))
        return std::isfinite(value) ? QStringLiteral("0") : QString::number(value);
    char buf[64];
    // The decimal exponent of the value rounded to 15 digits.
    auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const QString s = QString::fromLatin1(buf, int(sci.ptr - buf));
    const int e = s.indexOf(QLatin1Char('e'));
    // Read from the printed text, so a carry in the rounding is already counted: 999999999999999.9
    // prints as 1.00000000000000e+15 and gets exponent 15, not 14.
    const int exponent = s.mid(e + 1).toInt();
    if (exponent < -4 || exponent >= 15) {
        QString mantissa = s.left(e);
        // 0.00001 arrives as 1.00000000000000, shrinks to "1." and then "1", and is returned as
        // "1E-5".
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        return mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    auto fix = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::max(0, 14 - exponent));
    QString t = QString::fromLatin1(buf, int(fix.ptr - buf));
    // With exponent 14 no decimals are printed and there is no point; without this test the zeros
    // of 100000000000000 itself would be cut.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t == QStringLiteral("-0") ? QStringLiteral("0") : t;
}

// `lines` is cleared first and on failure holds the lines before the bad point, so it is usable
// only when the result is true.
bool FigureLines(const NetworkFigure& f, QStringList* lines, QString* error)
{
    const QChar sp(QLatin1Char(' '));
    lines->clear();
    *lines << QString::number(f.newCount) + sp + QString::number(f.fixedCount);
    for (int i = 0; i < f.pointCount(); ++i) {
        const QString name = i < int(f.names.size()) ? f.names[i].trimmed() : QString();
        // The trimmed name is both tested and written. One separator inside it would shift X, Y
        // and H to the wrong columns on reading.
        bool whole = !name.isEmpty();
        for (QChar c : name)
            whole = whole && IsColumnChar(c.unicode(), ColumnRule::DC);
        if (!whole) {
            if (error)
                *error = QStringLiteral("Tên điểm: [") + name +
                         QStringLiteral("] trống hoặc có khoảng trống, ký tự phân cách; không ghi được tệp vẽ lưới");
            return false;
        }
        const auto v = [&](const std::vector<double>& list) { return FigureNumber(i < int(list.size()) ? list[i] : 0.0); };
        *lines << name + sp + v(f.x) + sp + v(f.y) + sp + v(f.h);
    }
    *lines << QString::number(f.directions.size());
    for (const auto& [a, b] : f.directions)
        *lines << QString::number(a) + sp + QString::number(b);
    *lines << QString::number(f.angles.size());
    for (const auto& t : f.angles)
        *lines << QString::number(t[0]) + sp + QString::number(t[1]) + sp + QString::number(t[2]);
    return true;
}

bool WriteNetworkDrawingData(const NetworkFigure& f, const QString& dataFileName, QString* error)
{
    // Without a data file name there is no place for the figure: this counts as success and
    // nothing is written.
    if (dataFileName.trimmed().isEmpty())
        return true;
    QStringList lines;
    // The lines are built and checked before the file is touched, so a bad name leaves an existing
    // figure as it was.
    if (!FigureLines(f, &lines, error))
        return false;
    const QString path = ReplaceFileExt(dataFileName, u".vel");
    QString why;
    if (!platform::writeTextFile(path, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                 platform::TextEncoding::Legacy, &why)) {
        if (error)
            *error = QStringLiteral("Không thể ghi vào tệp: [") + path + QStringLiteral("] ") + why;
        return false;
    }
    return true;
}

namespace {

// Line 0 as a view, compared where it lies: not copied out of the file's text.
QStringView firstLine(const aStringList& l) { return l.at(0); }
QStringView firstLine(const aLineText& l) { return l.line(0); }

// The figure from a file's lines, held as a line list or as the file's text.
template <typename Lines>
bool readFigure(Lines& l, NetworkFigure* out, QString* error)
{
    // Returns false so that a check can report and leave in one return statement.
    const auto failWith = [&](int line, const QString& reason) {
        if (error)
            *error = lineError(line, reason);
        return false;
    };
    if (l.isEmpty() || firstLine(l) == kCompressedMarker) {
        if (error)
            *error = QStringLiteral("Tệp vẽ lưới là tệp nén của phiên bản cũ, chương trình không đọc được định dạng này");
        return false;
    }
    // Filled locally and moved to `out` only at the end, so a failed read leaves the caller's
    // figure unchanged.
    NetworkFigure f;
    int i = 0;
    const auto count = [&](int line, int column, int* value) {
        if (line >= l.Count() || l.NumberOfColumnDC(line) <= column)
            return failWith(line, QStringLiteral("thiếu số lượng"));
        *value = l.GetIntegerDC(line, column);
        if (*value < 0)
            return failWith(line, QStringLiteral("số lượng nhỏ hơn 0"));
        return true;
    };
    if (!count(0, 0, &f.newCount) || !count(0, 1, &f.fixedCount))
        return false;
    if ((long long)f.newCount + f.fixedCount > l.Count() - 1)
        return failWith(0, QStringLiteral("số điểm lớn hơn số dòng của tệp"));
    const int n = f.newCount + f.fixedCount;
    for (int k = 1; k <= n; ++k) {
        if (l.NumberOfColumnDC(k) < 3)
            return failWith(k, QStringLiteral("thiếu tên điểm hoặc tọa độ"));
        f.names.push_back(l.GetStringDC(k, 0));
        f.x.push_back(l.GetDoubleDC(k, 1));
        f.y.push_back(l.GetDoubleDC(k, 2));
        // The height may be left out; a point line with three columns gets 0.
        f.h.push_back(l.NumberOfColumnDC(k) > 3 ? l.GetDoubleDC(k, 3) : 0.0);
    }
    i = n + 1;
    const auto index = [&](int line, int column, int* value) {
        *value = l.GetIntegerDC(line, column);
        // Keeps the stored numbers valid as rows of the point table, whose element 0 is no point.
        if (*value < 1 || *value > n)
            return failWith(line, QStringLiteral("số hiệu điểm ngoài 1..") + QString::number(n));
        return true;
    };
    // A file that ends after its points (or its lines) has none of the rest.
    int d = 0;
    if (i < l.Count()) {
        if (!count(i, 0, &d))
            return false;
        if (d > l.Count() - i - 1)
            return failWith(i, QStringLiteral("số cạnh lớn hơn số dòng còn lại của tệp"));
        for (int k = 1; k <= d; ++k) {
            const int line = i + k;
            if (l.NumberOfColumnDC(line) < 2)
                return failWith(line, QStringLiteral("thiếu số hiệu điểm"));
            int a = 0, b = 0;
            if (!index(line, 0, &a) || !index(line, 1, &b))
                return false;
            f.directions.push_back({a, b});
        }
        i += d + 1;
    }
    if (i < l.Count()) {
        int a = 0;
        if (!count(i, 0, &a))
            return false;
        if (a > l.Count() - i - 1)
            return failWith(i, QStringLiteral("số góc lớn hơn số dòng còn lại của tệp"));
        for (int k = 1; k <= a; ++k) {
            const int line = i + k;
            if (l.NumberOfColumnDC(line) < 3)
                return failWith(line, QStringLiteral("thiếu số hiệu điểm"));
            std::array<int, 3> t{};
            for (int c = 0; c < 3; ++c)
                if (!index(line, c, &t[c]))
                    return false;
            f.angles.push_back(t);
        }
    }
    *out = std::move(f);
    return true;
}

} // namespace

bool ReadNetworkDrawingText(const QStringList& text, NetworkFigure* out, QString* error)
{
    aStringList l(text);
    return readFigure(l, out, error);
}

bool ReadNetworkDrawingText(aLineText& lines, NetworkFigure* out, QString* error)
{
    return readFigure(lines, out, error);
}

bool ReadNetworkDrawingFile(const QString& fileName, NetworkFigure* figure, QString* error)
{
    if (!QFileInfo::exists(fileName)) {
        if (error)
            *error = QStringLiteral("Không tìm thấy tệp: [") + fileName + QStringLiteral("]");
        return false;
    }
    // Held as the file's text: a flood of empty lines costs four bytes a line.
    aLineText l;
    SetLogFileName(fileName);
    l.LoadFromFile(fileName);
    if (!readFigure(l, figure, error)) {
        // Puts the file name before the reason that readFigure has already stored.
        if (error)
            *error = QStringLiteral("Tệp: [") + fileName + QStringLiteral("] ") + *error;
        return false;
    }
    return true;
}

// Each table restarts with a filler at element 0, so that point number i is found at [i]. The four
// point lists are read without a length check and must hold pointCount() entries, as readFigure
// leaves them.
void FigureToShared(const NetworkFigure& f, SharedAdjustmentData& d, PlaneAdjustmentState& s)
{
    d.NewCount = f.newCount;
    d.FixedCount = f.fixedCount;
    d.PointCount = f.pointCount();
    d.PointName.assign(1, QString());
    d.PointX.assign(1, 0.0);
    d.PointY.assign(1, 0.0);
    d.PointH.assign(1, 0.0);
    for (int i = 0; i < f.pointCount(); ++i) {
        d.PointName.push_back(f.names[i]);
        d.PointX.push_back(f.x[i]);
        d.PointY.push_back(f.y[i]);
        d.PointH.push_back(f.h[i]);
    }
    s.DirectionCount = int(f.directions.size());
    s.DirectionFrom.assign(1, 0);
    s.DirectionTo.assign(1, 0);
    // Copied unchanged: these are already 1-based point numbers.
    for (const auto& [a, b] : f.directions) {
        s.DirectionFrom.push_back(a);
        s.DirectionTo.push_back(b);
    }
    d.AngleCount = int(f.angles.size());
    d.AngleLeft.assign(1, 0);
    d.AngleMiddle.assign(1, 0);
    d.AngleRight.assign(1, 0);
    for (const auto& t : f.angles) {
        d.AngleLeft.push_back(t[0]);
        d.AngleMiddle.push_back(t[1]);
        d.AngleRight.push_back(t[2]);
    }
}

} // namespace plane_engine
