/*
 * Handles the table of points known in two systems: filling it from text or picked points, saving
 * it, reading it into a plane fit, and reporting that fit. Text goes through one line reader per
 * format, shared by counting, listing and filling, so these agree on what a point is.
 * DocsolieuDiemTrung reads the table and FitCommonPoints follows it with the accuracy computation;
 * the report and the forward conversions then use the resulting TPlaneFit. In ToWgs84 mode the
 * second system is typed as angles and projected on the way in, and XYHtoBLH undoes that same
 * projection. Angles pass between the helpers as packed DDDMMSS numbers.
 */
#include "datum/common_points.h"

#include "common/angles.h"
#include "common/column_rules.h"
#include "datum/projection/ellipsoid.h"
#include "datum/projection/transverse_mercator.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"
#include "platform/core/text_lines.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace datum {

namespace {

constexpr double kPiC = 3.14159265358979323846;
constexpr double kWgsL0 = 1.83259571459405;  // 105 degrees
// Used with kWgsL0 both to project typed angles in DocsolieuDiemTrung and to turn fitted points
// back in XYHtoBLH; the two uses must keep the same values or the results shift.
constexpr double kWgsK0 = 0.9996;

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// A table without headings gives -1, which appendMessage takes as having no note column.
int lastColumn(const TCellTable& grid) { return int(grid.header().size()) - 1; }

// A row's messages go into the table's note column, the last one when it
// stands beyond every data column; a table without one keeps them in the
// cells' marks only, so no message ever lands in a coordinate.
void appendMessage(TCellTable& grid, int row, int lastDataColumn, const QString& message)
{
    // With coordinates up to column 6, a table of eight headings has its notes in column 7; with
    // seven headings the last one is column 6 itself and nothing is written.
    const int last = lastColumn(grid);
    if (last > lastDataColumn)
        grid.setCell(last, row, grid.cell(last, row) + message);
}

} // namespace

// Lays down the fixed order that GetHe1, GetHe2 and NotEmptyGrid count on: columns 1 to 3 for
// system 1 and 4 to 6 for system 2. The mode changes only the headings of columns 5 and 6.
void SetTitleGrid(TCellTable& grid, const QString& caption1, const QString& caption2, CommonPointMode mode)
{
    grid.setCell(0, 0, QStringLiteral("TT"));
    grid.setCell(0, 1, QString());
    // Each caption stands over the middle of its three columns.
    for (int c = 1; c <= 6; ++c)
        grid.setCell(c, 0, c == 2 ? caption1 : c == 5 ? caption2 : QString());
    const bool bl = mode == CommonPointMode::ToWgs84;
    const QStringList heads{kHeaderName, kHeaderX, kHeaderY, kHeaderName, bl ? kCommonHeaderB : kHeaderX,
                            bl ? kCommonHeaderL : kHeaderY};
    for (int c = 1; c <= 6; ++c)
        grid.setCell(c, 1, heads[c - 1]);
}

namespace {

// Latitude counts as an X heading, as longitude does as a Y heading below, so one search finds the
// second system's columns in either mode.
bool isXHeading(const QString& h)
{
    return h == kHeaderX || h == kHeaderGeoX || h == kCommonHeaderB;
}
bool isYHeading(const QString& h)
{
    return h == kHeaderY || h == kHeaderGeoY || h == kCommonHeaderL;
}

} // namespace

// Finds both name columns but only the first X and Y. For the headings of SetTitleGrid it gives CN
// = 1, CX = 2, CY = 3 and CN1 = 4. Column 0 is passed over because it holds the row numbers.
TCommonColumns FineCol(const QStringList& header)
{
    TCommonColumns c;
    bool firstName = false;
    bool fx = false, fy = false;
    for (int i = 1; i < header.size(); ++i) {
        const QString h = header[i].trimmed();
        if (h == kHeaderName) {
            if (!firstName) {
                c.CN = i;
                firstName = true;
            } else {
                c.CN1 = i;
                // What follows the second name belongs to system 2, which users of this result
                // reach as CN1 + 1 and CN1 + 2.
                break;
            }
        } else if (isXHeading(h) && !fx) {
            c.CX = i;
            fx = true;
        } else if (isYHeading(h) && !fy) {
            c.CY = i;
            fy = true;
        }
    }
    return c;
}

// Assigns by order of appearance: the first X heading is system 1, the second is system 2, and Y
// is counted apart from X. Zero serves as "not found", which works because the search starts at
// column 1. With SetTitleGrid's headings the result is 2, 3, 5 and 6.
TPlaneColumns FineColXY(const QStringList& header)
{
    TPlaneColumns c;
    for (int i = 1; i < header.size(); ++i) {
        const QString h = header[i].trimmed();
        if (isXHeading(h)) {
            if (!c.CX)
                c.CX = i;
            else if (!c.CX1)
                c.CX1 = i;
        } else if (isYHeading(h)) {
            if (!c.CY)
                c.CY = i;
            else if (!c.CY1)
                c.CY1 = i;
        }
    }
    return c;
}

// Gives the first two name columns, with 0 for one that is missing.
std::pair<int, int> FineColName(const QStringList& header)
{
    int a = 0, b = 0;
    for (int i = 1; i < header.size(); ++i)
        if (header[i].trimmed() == kHeaderName) {
            if (!a)
                a = i;
            else {
                b = i;
                break;
            }
        }
    return {a, b};
}

// Looks at the X cells of both systems in the first two data rows, at the fixed positions of
// SetTitleGrid. The Y cells and later rows are not examined.
bool NotEmptyGrid(const TCellTable& grid)
{
    return !blank(grid.cell(2, 2)) && !blank(grid.cell(5, 2)) && !blank(grid.cell(2, 3)) && !blank(grid.cell(5, 3));
}

// ---- Files ------------------------------------------------------------------

namespace {

// The point of one ".sl" line, if it gives one, to `point` (name, X1, Y1,
// X2, Y2); false at a blank line, where reading ends.
template <typename Point>
bool readSlLine(QStringView raw, Point&& point)
{
    if (raw.trimmed().isEmpty())
        return false;
    // Only the first six fields are read; the others are counted.
    QStringView f[6];
    // lastFilled is needed for trailing tabs: a line of six values and two more tabs counts 8
    // fields, but lastFilled is 5, so the count goes back to 6.
    int count = 0, lastFilled = -1;
    const bool tabbed = raw.contains(u'\t');
    ForEachSplitField(raw, [&](int k, QStringView v) {
        if (tabbed)
            v = v.trimmed();
        if (k < 6)
            f[k] = v;
        if (!v.isEmpty())
            lastFilled = k;
        count = k + 1;
    });
    // Tabs written after the last value do not make fields.
    if (tabbed && count > 6)
        count = std::max(6, lastFilled + 1);
    // A line with another number of fields is skipped and reading goes on; a blank line is what
    // ends it.
    if (count != 5 && count != 6)
        return true;
    // Six fields start with a row number, five start with the name, so k is 1 or 0 and the point's
    // fields follow from there.
    const int k = count - 5;
    point(f[k], f[k + 1], f[k + 2], f[k + 3], f[k + 4]);
    return true;
}

// The columns of a list line, tabs and blanks both separating them: its
// fields that are not blank, each as a number reads it. The first six are
// made into `f`; returns how many there are.
int rptColumns(QStringView line, QStringView (&f)[6])
{
    // Counting goes on past six, though only six are stored. Entries of `f` beyond the count stay
    // empty, so callers must test the result before using them.
    int count = 0;
    ForEachSplitField(line, [&](int, QStringView v) {
        v = v.trimmed();
        if (v.isEmpty())
            return;
        if (count < 6)
            f[count] = NumberText(v, ColumnRule::Normal);
        ++count;
    });
    return count;
}

// The words may be in upper or lower case, and further columns after the fourth are allowed.
bool isRptHeading(QStringView line)
{
    QStringView f[6];
    const auto is = [](QStringView v, const char* word) { return v.toString().toUpper() == QLatin1String(word); };
    return rptColumns(line, f) > 3 && is(f[0], "NAME") && is(f[1], "ID") && is(f[2], "X72") && is(f[3], "Y72");
}

template <typename Point>
void readRptLine(QStringView line, Point&& point)
{
    QStringView f[6];
    // Shorter lines are no points. Field 0 is passed over, so the column headed ID becomes the
    // point's name.
    if (rptColumns(line, f) <= 5)
        return;
    point(f[1], f[2], f[3], f[4], f[5]);
}

// The points of a text's ".sl" lines, or of its list lines, each to `point`.
template <typename Point>
void forEachSlPoint(QStringView text, Point&& point)
{
    platform::forEachLine(text, [&](int, QStringView line) { return readSlLine(line, point); });
}

template <typename Point>
void forEachRptPoint(QStringView text, Point&& point)
{
    // Two walks: the first looks for the heading, the second reads from the line after it. With no
    // heading `from` stays 0, and all lines are tried as points.
    int from = 0;
    platform::forEachLine(text, [&](int i, QStringView line) {
        if (!isRptHeading(line))
            return true;
        from = i + 1;
        return false;
    });
    platform::forEachLine(text, [&](int i, QStringView line) {
        if (i >= from)
            readRptLine(line, point);
    });
}

} // namespace

// The points `each` gives (each(point) calls point(name, X1, Y1, X2, Y2) for
// every one), counted first and then made: the list takes the room of its
// points and no more.
template <typename Each>
std::vector<TCommonPointLine> readPoints(Each&& each)
{
    // `each` is run twice, so it must give the same points both times. The second run turns the
    // views into strings the list owns, since a view is good only as long as the text it points
    // into.
    size_t count = 0;
    each([&](QStringView, QStringView, QStringView, QStringView, QStringView) { ++count; });
    std::vector<TCommonPointLine> out;
    out.reserve(count);
    each([&](QStringView n, QStringView x1, QStringView y1, QStringView x2, QStringView y2) {
        out.push_back({n.toString(), x1.toString(), y1.toString(), x2.toString(), y2.toString()});
    });
    return out;
}

std::vector<TCommonPointLine> ReadSlLines(const QStringList& lines)
{
    return readPoints([&](auto&& point) {
        for (const QString& line : lines)
            if (!readSlLine(line, point))
                break;
    });
}

std::vector<TCommonPointLine> ReadSlText(QStringView text)
{
    return readPoints([&](auto&& point) { forEachSlPoint(text, point); });
}

std::vector<TCommonPointLine> ReadRptLines(const QStringList& lines)
{
    int from = 0;
    for (int i = 0; i < lines.size(); ++i)
        if (isRptHeading(lines[i])) {
            from = i + 1;
            break;
        }
    return readPoints([&](auto&& point) {
        for (int i = from; i < lines.size(); ++i)
            readRptLine(lines[i], point);
    });
}

std::vector<TCommonPointLine> ReadRptText(QStringView text)
{
    return readPoints([&](auto&& point) { forEachRptPoint(text, point); });
}

size_t CountSlPoints(QStringView text)
{
    // Uses the same walk as FillSlText, so the rows reserved there match the points written.
    size_t n = 0;
    forEachSlPoint(text, [&](QStringView, QStringView, QStringView, QStringView, QStringView) { ++n; });
    return n;
}

size_t CountRptPoints(QStringView text)
{
    size_t n = 0;
    forEachRptPoint(text, [&](QStringView, QStringView, QStringView, QStringView, QStringView) { ++n; });
    return n;
}

namespace {

// Fills the table with the `count` points `each` gives (each(cells) calls
// cells(name, X1, Y1, X2, Y2) for every one), as FillCommonPoints says.
template <typename Each>
void fillPoints(TCellTable& grid, size_t count, int minRows, Each&& each)
{
    const TCommonColumns c = FineCol(grid.header());
    // At least six, so that all the standard data columns are cleared even when the heading list
    // is shorter. Clearing starts at column 1 and leaves the row numbers alone.
    const int last = std::max(6, lastColumn(grid));
    for (int r = 2; r < grid.rowCount(); ++r)
        for (int k = 1; k <= last; ++k)
            grid.setCell(k, r, QString());
    // Two heading rows come on top of the points, so 10 points ask for 12 rows unless minRows is
    // larger.
    grid.reserveRows(std::max(int(count) + 2, minRows));
    // Starts on the last heading row; the increment before each point puts the first one in row 2
    // with number 1.
    int row = 1;
    each([&](const QString& name, const QString& x1, const QString& y1, const QString& x2, const QString& y2) {
        ++row;
        grid.setCell(0, row, QString::number(row - 1));
        grid.setCell(c.CN, row, name);
        grid.setCell(c.CX, row, x1);
        grid.setCell(c.CY, row, y1);
        // A point has one name in the text, and it is written on both sides. The second system's
        // coordinates then go by position after this column and not by their headings.
        grid.setCell(c.CN1, row, name);
        grid.setCell(c.CN1 + 1, row, x2);
        grid.setCell(c.CN1 + 2, row, y2);
    });
    // Rows left without a point still get their number, up to minRows.
    for (int r = row + 1; r < minRows; ++r)
        grid.setCell(0, r, QString::number(r - 1));
}

// The cells of each point `forEach` walks to, made from its fields.
template <typename ForEach>
void fillFromText(TCellTable& grid, QStringView text, size_t count, int minRows, ForEach&& forEach)
{
    // Two callbacks meet here: `forEach` walks the text and gives views, `cells` writes strings to
    // the table. No list of points is built between them.
    fillPoints(grid, count, minRows, [&](auto&& cells) {
        forEach(text, [&](QStringView n, QStringView x1, QStringView y1, QStringView x2, QStringView y2) {
            cells(n.toString(), x1.toString(), y1.toString(), x2.toString(), y2.toString());
        });
    });
}

} // namespace

void FillCommonPoints(TCellTable& grid, const std::vector<TCommonPointLine>& points, int minRows)
{
    fillPoints(grid, points.size(), minRows, [&](auto&& cells) {
        for (const TCommonPointLine& p : points)
            cells(p.name, p.x1, p.y1, p.x2, p.y2);
    });
}

void FillSlText(TCellTable& grid, QStringView text, int minRows)
{
    // The text is walked once to count and once to fill, which saves holding the points in memory
    // a second time.
    fillFromText(grid, text, CountSlPoints(text), minRows,
                 [](QStringView t, auto&& point) { forEachSlPoint(t, point); });
}

void FillRptText(TCellTable& grid, QStringView text, int minRows)
{
    fillFromText(grid, text, CountRptPoints(text), minRows,
                 [](QStringView t, auto&& point) { forEachRptPoint(t, point); });
}

namespace {

// Hands each ".sl" line's six fields to `line`, in the rule SaveSlLines says.
template <typename Line>
void forEachSlLine(const TCellTable& grid, Line&& line)
{
    const TCommonColumns c = FineCol(grid.header());
    for (int r = 2; r < grid.rowCount(); ++r) {
        const QString name = grid.cell(c.CN, r).trimmed();
        const QString x1 = grid.cell(c.CX, r).trimmed(), y1 = grid.cell(c.CY, r).trimmed();
        // The first row with no name, X1 and Y1 ends the output, so rows after such a gap are not
        // saved. Values in the system-2 columns alone do not keep a row.
        if (name.isEmpty() && x1.isEmpty() && y1.isEmpty())
            break;
        const QString number = grid.cell(0, r).trimmed();
        const QString x2 = grid.cell(c.CN1 + 1, r).trimmed(), y2 = grid.cell(c.CN1 + 2, r).trimmed();
        const QString first = number.isEmpty() ? QString::number(r - 1) : number;
        // Pointers to the strings of this round of the loop, so `line` has to use them before it
        // returns. A point without a name is given the text of its number cell.
        const QString* fields[] = {&first, name.isEmpty() ? &number : &name, &x1, &y1, &x2, &y2};
        line(fields);
    }
}

} // namespace

QStringList SaveSlLines(const TCellTable& grid)
{
    QStringList out;
    forEachSlLine(grid, [&](const QString* const (&f)[6]) {
        out << (*f[0] + u'\t' + *f[1] + u'\t' + *f[2] + u'\t' + *f[3] + u'\t' + *f[4] + u'\t' + *f[5]);
    });
    return out;
}

QString SaveSlText(const TCellTable& grid)
{
    // The first walk only measures, so the text is allocated once. Each line needs its values plus
    // 5 tabs and 2 characters of line end: one for each of the 6 values and one more. The starting
    // 2 covers a table without points, which still gives one line end.
    qsizetype length = 2;
    forEachSlLine(grid, [&](const QString* const (&f)[6]) {
        for (const QString* v : f)
            length += v->size() + 1;
        ++length;
    });
    QString text;
    text.reserve(length);
    bool first = true;
    forEachSlLine(grid, [&](const QString* const (&f)[6]) {
        // The line end is written before each line but the first, and the one after the loop
        // closes the last line.
        if (!first)
            text += QLatin1String("\r\n");
        first = false;
        text += *f[0] + u'\t' + *f[1] + u'\t' + *f[2] + u'\t' + *f[3] + u'\t' + *f[4] + u'\t' + *f[5];
    });
    text += QLatin1String("\r\n");
    return text;
}

QString saveFailedMessage(const QString& fileName)
{
    return QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: \"") + fileName +
           u'"';
}

void GetHe1(TCellTable& grid, int count, double X, double Y)
{
    // `count` starts at 1, so the first picked point goes to row 2, below the two heading rows.
    // The columns are the fixed ones of SetTitleGrid.
    const int row = count + 1;
    grid.setCell(0, row, QString::number(count));
    const QString name = QStringLiteral("Diem") + QString::number(count);
    grid.setCell(1, row, name);
    grid.setCell(2, row, platform::formatShortest(X));
    grid.setCell(3, row, platform::formatShortest(Y));
    grid.setCell(4, row, name);
}

void GetHe2(TCellTable& grid, int count, double X, double Y)
{
    const int row = count + 1;
    // The number is written only if GetHe1 has not already filled the row, so the second system's
    // point may also come first.
    if (blank(grid.cell(0, row)))
        grid.setCell(0, row, QString::number(count));
    grid.setCell(5, row, platform::formatShortest(X));
    grid.setCell(6, row, platform::formatShortest(Y));
}

// ---- Angles -----------------------------------------------------------------

double DoToDDDMMSS(double x)
{
    // The sign is taken off first because floor would round a negative angle away from zero. For
    // 105.75 the steps give d = 105, m = 45, s = 0, hence 1054500.
    const double sign = x < 0 ? -1.0 : 1.0;
    x = std::fabs(x);
    double d = std::floor(x);
    const double mm = (x - d) * 60.0;
    double m = std::floor(mm);
    double s = (mm - m) * 60.0;
    // Such a small remainder is rounding noise from the subtraction, not a part of a second.
    if (std::fabs(mm - m) < 1e-14)
        s = 0;
    // Seconds within rounding of 60 carry, so 21.5 never reads 212960.
    if (s > 60.0 - 1e-9) {
        s = 0;
        m += 1;
    }
    // The carry from the seconds may bring the minutes to 60: 21 degrees, 59 minutes and one more
    // become 220000, not 216000.
    if (m >= 60) {
        m -= 60;
        d += 1;
    }
    return sign * (d * 10000.0 + m * 100.0 + s);
}

double RadToDDDMMSS(double radians) { return DoToDDDMMSS(radians * 180.0 / kPiC); }

// Keeps digits, blanks and points, so "15.5N" becomes "15.5". A sign is dropped along with the
// letters.
QString GetDigitText(const QString& text)
{
    QString out;
    for (QChar ch : text)
        if (ch.isDigit() || ch == u' ' || ch == u'.')
            out += ch;
    return out;
}

double TextToDDDMMSS(const QString& text)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    // A text that is a plain number is taken as already packed and returned as it stands.
    if (ok)
        return v;
    // Degree, minute and second marks separate the columns as blanks do.
    QString t = text;
    // Letters stay in place here: 21°30'15.5" becomes the columns 21, 30 and 15.5, which pack to
    // 210000 + 3000 + 15.5 = 213015.5.
    for (QChar& ch : t)
        if (!ch.isLetterOrNumber() && ch != u'.' && ch != u'-' && ch != u'+')
            ch = u' ';
    const QStringList cols = t.split(u' ', Qt::SkipEmptyParts);
    // Zero is the failure value in this method; GetGocDDDMMSS turns it into an empty result.
    if (cols.size() <= 2)
        return 0;
    bool okD = false, okM = false;
    const int d = cols[0].toInt(&okD);
    const int m = cols[1].toInt(&okM);
    if (!okD || !okM)
        return 0;
    QString sText = cols[2];
    double s = platform::parseDouble(sText, &ok);
    if (!ok) {
        // A second try for seconds with a letter attached, which the split above left in the
        // column.
        s = platform::parseDouble(GetDigitText(sText).trimmed(), &ok);
        if (!ok)
            return 0;
    }
    return std::abs(d) * 10000.0 + m * 100.0 + s;
}

// Format 1 is decimal degrees and 3 is radians, both converted to packed form; any other value is
// read as packed or marked text. Blank and unreadable texts give the same empty result, so a
// caller cannot tell them apart.
std::optional<double> GetGocDDDMMSS(const QString& text, int angleFormat)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (angleFormat == 1 || angleFormat == 3) {
        bool ok = false;
        double v = platform::parseDouble(t, &ok);
        // Reads a number with a mark behind it, such as 21.5°, after the plain reading has failed.
        if (!ok)
            v = platform::parseDouble(GetDigitText(t).trimmed(), &ok);
        if (!ok)
            return std::nullopt;
        return angleFormat == 1 ? DoToDDDMMSS(v) : RadToDDDMMSS(v);
    }
    const double v = TextToDDDMMSS(t);
    if (v == 0)
        return std::nullopt;
    return v;
}

// The limits are packed angles, so 82000 is 8°20'00" and 232405 is 23°24'05"; longitude runs from
// 102 to 117 degrees, limits included. Packed numbers sort like the angles they stand for, so they
// can be compared directly. An empty text means in range, and any kind but "B" is treated as
// longitude.
QString VerifyBLRange(const QString& kind, double packed, int angleFormat)
{
    const bool lat = kind == QLatin1String("B");
    const bool outside = lat ? (packed < 82000 || packed > 232405) : (packed < 1020000 || packed > 1170000);
    if (!outside)
        return {};
    QString q = lat ? QStringLiteral("Vĩ độ địa vật làm điểm cơ sở tính chuyển tọa độ, nằm ngoài phạm vi Việt Nam. Có thể định dạng góc không đúng.")
                    : QStringLiteral("Kinh độ địa vật làm điểm cơ sở tính chuyển tọa độ, nằm ngoài phạm vi Việt Nam. Có thể định dạng góc không đúng.");
    q += angleFormat == 1 ? QStringLiteral("Định dạng góc hiện tại là Độ")
                          : angleFormat == 3 ? QStringLiteral("Định dạng góc hiện tại là Radial")
                                             : QStringLiteral("Định dạng góc hiện tại là Độ phút giây");
    q += QStringLiteral(" \"Có đổi định dạng[Yes]; hoặc tiếp tục [No]\"?");
    return q;
}

// ---- Reading ----------------------------------------------------------------

namespace {

// Holds what the cell checks of one read share. The count lets the read go on after a bad cell, so
// the user sees all marks at once before it fails.
struct Reader {
    TCellTable& grid;
    TCellMarks& marks;
    // The highest coordinate column, which appendMessage needs to tell a note column from data.
    int lastDataColumn = 0;
    int faults = 0;

    // A plane coordinate: empty and non-number faults (an empty X1 never
    // comes here: that row is no point).
    std::optional<double> plane(int column, int row, const QString& emptyMessage, const QString& badMessage)
    {
        const QString t = grid.cell(column, row).trimmed();
        if (t.isEmpty()) {
            fault(column, row, emptyMessage);
            return std::nullopt;
        }
        bool ok = false;
        const double v = platform::parseDouble(t, &ok);
        if (!ok) {
            fault(column, row, badMessage);
            return std::nullopt;
        }
        return v;
    }
    void fault(int column, int row, const QString& message)
    {
        // Marking, noting and counting belong together: a cell marked without raising `faults`
        // would let the read succeed.
        marks.select(column, row, message);
        appendMessage(grid, row, lastDataColumn, message);
        ++faults;
    }
};

} // namespace

// False means the read was broken off, by the stop flag or by a yes to the range question, and the
// fit may then hold part of the points. True with no points is possible when a heading is missing.
// Faulty cells end it by a failure, after the last row.
bool DocsolieuDiemTrung(TCellTable& grid, TPlaneFit& fit, TCellMarks& marks, const TCommonReadOptions& options)
{
    fit.FitPointCount = 0;
    fit.SetlengthsXY(1);
    const TPlaneColumns c = FineColXY(grid.header());
    if (!c.CX || !c.CY || !c.CX1 || !c.CY1)
        return true;
    Reader rd{grid, marks, std::max({c.CX, c.CY, c.CX1, c.CY1})};
    const bool wgs = options.mode == CommonPointMode::ToWgs84;
    for (int r = 2; r < grid.rowCount(); ++r) {
        if (options.stop && platform::pollStop(*options.stop))
            return false;
        // Numbered before the test for an empty X, so rows that hold no point get a number as
        // well.
        if (blank(grid.cell(0, r)))
            grid.setCell(0, r, QString::number(r - 1));
        if (blank(grid.cell(c.CX, r)))
            continue;
        // The row's cells are all read before any is tested, so several faults in one row are all
        // marked.
        const auto x1 = rd.plane(c.CX, r, QString(), QStringLiteral(", Tọa độ X-Bắc (Hệ 1), nhập không đúng số thực"));
        const auto y1 = rd.plane(c.CY, r, QStringLiteral(", Chưa nhập tọa độ Y-Đông (Hệ 1)"),
                                 QStringLiteral(", Tọa độ Y-Đông (Hệ 1), nhập không đúng số thực"));
        std::optional<double> x2, y2;
        if (!wgs) {
            x2 = rd.plane(c.CX1, r, QStringLiteral(", Chưa nhập tọa độ X-Bắc (Hệ 2)"),
                          QStringLiteral(", Tọa độ X-Bắc (Hệ 2), nhập không đúng số thực"));
            y2 = rd.plane(c.CY1, r, QStringLiteral(", Chưa nhập tọa độ Y-Đông (Hệ 2)"),
                          QStringLiteral(", Tọa độ Y-Đông (Hệ 2), nhập không đúng số thực"));
        } else {
            // An angle out of range is no fault: it is put to rangeQuestion, and only a yes ends
            // the read, so that the format can be changed. Without a rangeQuestion the angle is
            // accepted as it is.
            const auto b = GetGocDDDMMSS(grid.cell(c.CX1, r), options.angleFormat);
            if (!b)
                rd.fault(c.CX1, r, QStringLiteral(", Chưa nhập Vĩ độ B (Hệ 2)"));
            else if (const QString q = VerifyBLRange(QStringLiteral("B"), *b, options.angleFormat);
                     !q.isEmpty() && options.rangeQuestion && options.rangeQuestion(q))
                return false;
            const auto l = GetGocDDDMMSS(grid.cell(c.CY1, r), options.angleFormat);
            if (!l)
                rd.fault(c.CY1, r, QStringLiteral(", Chưa nhập Kinh độ L (Hệ 2)"));
            else if (const QString q = VerifyBLRange(QStringLiteral("L"), *l, options.angleFormat);
                     !q.isEmpty() && options.rangeQuestion && options.rangeQuestion(q))
                return false;
            // The fit works between two planes, so the angles are projected to metres first. The
            // surface height is 0, as in XYHtoBLH.
            if (b && l) {
                double X = 0, Y = 0;
                BLtoXY(kWgs84.a, kWgs84.e2(), PackedDmsToRad(*b), PackedDmsToRad(*l), kWgsL0, kWgsK0, 0.0, X, Y);
                x2 = X;
                y2 = Y;
            }
        }
        // Rows with a missing value are left out of the fit. The name is taken from the column
        // left of X, unless that would be column 0 with the row numbers.
        if (x1 && y1 && x2 && y2)
            fit.addPoint(*x1, *y1, *x2, *y2, c.CX > 1 ? grid.cell(c.CX - 1, r).trimmed() : QString());
    }
    if (rd.faults > 0)
        platform::fail(kCommonPointTableFaulty);
    return true;
}

bool FitCommonPoints(TCellTable& grid, TPlaneFit& fit, TCellMarks& marks, const FitOptions& fitOptions,
                     const TCommonReadOptions& options)
{
    // A broken-off read must not be fitted, because the points may be incomplete.
    if (!DocsolieuDiemTrung(grid, fit, marks, options))
        return false;
    Danhgiadochinhxac(fit, fitOptions);
    return true;
}

// ---- Report -----------------------------------------------------------------

namespace {

// A table of the report: its heading row, and data cells centred in the first
// two columns and to the right in the others.
void setUpTable(platform::report::RtfTable& t, std::initializer_list<int> widths,
                std::initializer_list<const char*> heads)
{
    using namespace platform::report;
    std::vector<TableCell> h, data;
    // Moves along with the widths and has no end check of its own, so `heads` needs at least as
    // many entries as `widths`.
    auto head = heads.begin();
    int k = 0;
    for (const int w : widths) {
        h.push_back(headerCell(w, QStringLiteral("brtl"), QString::fromUtf8(*head++)));
        TableCell d = dataCell(w);
        d.paragraph = QStringLiteral("\\pard\\intbl\\sb60\\sa60") + (k++ >= 2 ? QStringLiteral("\\qr") : QStringLiteral("\\qc")) +
                      QStringLiteral("\\plain\\fs26 ");
        data.push_back(d);
    }
    t.addHeaderRow(h);
    t.setDataCells(data);
}

} // namespace

platform::report::ReportDocument CommonPointReport(const TPlaneFit& fit, FitModel model)
{
    using namespace platform::report;
    ReportDocument sL;
    WriteReportHeader(sL);
    // Indexed by the value of FitModel, so the order must follow that enum, with the Helmert model
    // at 0.
    static const char* methods[] = {"HELMERT", "AFFINE BẬC 1", "AFFINE BẬC 2", "AFFINE BẬC 3", "AFFINE BẬC 4", "AFFINE BẬC 5"};
    // The title, the method and the table's title keep with the table.
    AddHeading(sL, QStringLiteral("{\\qc\\wpparflg64\\plain\\fs26\\b KẾT QUẢ TÍNH CHUYỂN TỌA ĐỘ PHẲNG THEO PHƯƠNG PHÁP\\par"));
    // The brace here closes the group opened in the title line above; the two lines must stay
    // together or the rest of the document falls inside the group.
    sL.Add(QString::fromUtf8(methods[int(model)]) + QStringLiteral("\\par}"));
    AddHeading(sL, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs26\\par"));
    AddHeading(sL, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs26\\par"));
    AddHeading(sL, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs26\\b\\ul Bảng giá trị và sai số các tham số tính chuyển\\par"));
    AddHeading(sL, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs26\\b\\par"));

    // The column widths given below add up to the table's width: 960 + 1735 + 2835 + 2551 = 8081.
    // The residual table keeps the same sum with five columns.
    RtfTable t(ruledTableStyle(), 1134, 8081);
    setUpTable(t, {960, 1735, 2835, 2551}, {"STT", "Tham số", "Giá trị", "Sai số trung phương"});
    for (int k = 0; k < fit.FitParamCount; ++k)
        t.addRow({QString::number(k + 1), rtfEscape(fit.FitParamNames.value(k).trimmed()),
                  rtfEscape(fit.FitParamValues.value(k).trimmed()), rtfEscape(fit.FitParamErrors.value(k).trimmed())});
    sL.Add(t.build(QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs26\\par")));
    sL.Add(QStringLiteral("\\li1134\\plain\\fs26 Sai số trung phương trọng số đơn vị:  ") + rtfEscape(fit.FitM0Text) +
           QStringLiteral("\\par"));
    sL.Add(QStringLiteral("\\pard\\plain\\wpparflg96\\plain\\fs26\\par"));

    // Each common point's residual (fitted minus given, metres).
    const int n = std::min({fit.FitPointCount, int(fit.FitResidualX.size()) - 1, int(fit.FitResidualY.size()) - 1});
    // Residuals are stored from index 1, which is why one is taken off each size. If there are
    // none, n is 0 or less and the table is left out.
    if (n > 0) {
        AddHeading(sL, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs26\\b\\ul Bảng số hiệu chỉnh tọa độ các điểm trùng\\par"));
        AddHeading(sL, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs26\\b\\par"));
        RtfTable v(ruledTableStyle(), 1134, 8081);
        setUpTable(v, {960, 1735, 1795, 1795, 1796}, {"STT", "Tên điểm", "vX (m)", "vY (m)", "vS (m)"});
        for (int i = 1; i <= n; ++i) {
            // The third value shown is the length of the residual: 0.03 and 0.04 give 0.0500.
            const double vx = fit.FitResidualX[size_t(i)], vy = fit.FitResidualY[size_t(i)];
            const QString name = size_t(i) < fit.FitPointNames.size() ? fit.FitPointNames[size_t(i)] : QString();
            v.addRow({QString::number(i), rtfEscape(name), QString::number(vx, 'f', 4), QString::number(vy, 'f', 4),
                      QString::number(std::hypot(vx, vy), 'f', 4)});
        }
        sL.Add(v.build(QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs26\\par")));
    }
    sL.Add(QStringLiteral("\\pard\\plain\\wpparflg96\\plain\\fs26\\par"));
    CloseReport(sL);
    return sL;
}

// The common-point file is preferred, but only if it exists on disk; the drawing's path is used
// without that check. Only the last suffix is replaced, so "a.b.sl" gives "a.b.rtf" in the same
// folder. With neither name the result is empty.
QString CommonPointReportName(const QString& commonPointFile, const QString& drawingFile)
{
    auto rtfOf = [](const QString& f) {
        const QFileInfo fi(f);
        return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".rtf"));
    };
    if (!commonPointFile.isEmpty() && QFileInfo(commonPointFile).isFile())
        return rtfOf(commonPointFile);
    if (!drawingFile.isEmpty())
        return rtfOf(drawingFile);
    return {};
}

namespace {
// Each row is longitude, then latitude, in degrees. The row's position is the index passed to
// provinceLookAt, so rows must not be sorted or removed.
const double kLookAt[63][2] = {
{103.471438, 22.386730}, {103.016003, 21.391841}, {103.914161, 21.327246}, {104.003895, 22.445735}, 
{104.906019, 21.718494}, {104.978902, 22.802568}, {105.212331, 21.815545}, {105.231944, 21.419570}, 
{105.630714, 21.298692}, {106.260230, 22.666805}, {106.764583, 21.852717}, {105.835450, 22.145828}, 
{105.831690, 21.580590}, {106.197477, 21.281992}, {106.071508, 21.178744}, {107.045790, 20.975831}, 
{106.688092, 20.844913}, {106.315910, 20.936326}, {106.057865, 20.654700}, {105.851014, 21.027963}, 
{105.341934, 20.825312}, {105.904522, 20.533441}, {106.168545, 20.428795}, {106.335356, 20.446972}, 
{105.974479, 20.250629}, {105.785252, 19.806857}, {105.683041, 18.681335}, {105.887395, 18.356697}, 
{106.606634, 17.467598}, {107.104538, 16.810911}, {107.590830, 16.463734}, {108.199357, 16.055298}, 
{108.490714, 15.550511}, {108.814326, 15.116042}, {109.226818, 13.786973}, {108.002230, 14.352023}, 
{108.016151, 13.953762}, {108.039688, 12.701981}, {107.609806, 12.264648}, {109.286624, 13.106870}, 
{109.171454, 12.237221}, {109.000129, 11.549476}, {108.081220, 11.097123}, {108.453530, 11.880192}, 
{106.636894, 11.032704}, {106.723464, 11.751190}, {106.941107, 10.970591}, {107.130133, 10.433236}, 
{106.109886, 11.335155}, {106.418199, 10.536441}, {106.366549, 10.368430}, {106.373288, 10.238989}, 
{105.634037, 10.454972}, {105.957189, 10.239576}, {106.334582, 9.951350}, {105.413341, 10.376757}, 
{105.123565, 9.995973}, {105.746195, 10.044928}, {105.641253, 9.757898}, {105.973730, 9.602603}, 
{105.721641, 9.294094}, {105.155208, 9.177600}, {106.632478, 10.820573}, 
};
} // namespace

std::pair<double, double> provinceLookAt(int index)
{
    // An index outside the table, such as -1 for no selection, falls back to row 19, at 105.851014
    // and 21.027963.
    if (index < 0 || index >= 63)
        index = 19;
    return {kLookAt[index][0], kLookAt[index][1]};
}

QString provinceLookAtText(int index)
{
    // Longitude comes first and a height of 0 last, so row 19 reads "105.851014, 21.027963, 0".
    const auto [lon, lat] = provinceLookAt(index);
    return QString::number(lon, 'f', 6) + QStringLiteral(", ") + QString::number(lat, 'f', 6) + QStringLiteral(", 0");
}

QString fixTypedProvince(const QString& text)
{
    // The comparison ignores case and outer blanks, but a text that matches nothing is returned
    // exactly as it was given.
    const QString t = text.trimmed().toUpper();
    if (t == QStringLiteral("CAÂ") || t == QStringLiteral("CAẦ"))
        return QStringLiteral("Cần Thơ");
    if (t == QStringLiteral("CAÀ"))
        return QStringLiteral("Cà Mau");
    return text;
}

QByteArray GoogleEarthLookAtKml(const QString& longitude, const QString& latitude)
{
    // The coordinates arrive as text and are escaped, so a character such as "<" or "&" in them
    // cannot break the XML. The bytes are UTF-8, as the declaration in the first line says.
    QStringList l;
    l << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
      << QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
                        "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">")
      << QStringLiteral("<Document>") << QStringLiteral("\t<name>doc.kml</name>") << QStringLiteral("\t<open>1</open>")
      << QStringLiteral("\t\t<LookAt>") << QStringLiteral("\t\t\t<longitude>") + longitude.toHtmlEscaped() + QStringLiteral("</longitude>")
      << QStringLiteral("\t\t\t<latitude>") + latitude.toHtmlEscaped() + QStringLiteral("</latitude>")
      << QStringLiteral("\t\t\t<altitude>0</altitude>") << QStringLiteral("\t\t\t<heading>0.2642037331373957</heading>")
      << QStringLiteral("\t\t\t<tilt>0</tilt>") << QStringLiteral("\t\t\t<range>50000</range>")
      << QStringLiteral("\t\t\t<gx:altitudeMode>relativeToSeaFloor</gx:altitudeMode>") << QStringLiteral("\t\t</LookAt>")
      << QStringLiteral("</Document>") << QStringLiteral("</kml>");
    return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void X0Y0toX1Y1(const TPlaneFit& fit, FitModel model, double X0, double Y0, double& X1, double& Y1)
{
    applyFit(fit, model, X0, Y0, X1, Y1);
}

// Makes sense only for a fit read in ToWgs84 mode, because the fitted plane is taken as WGS-84
// with the 105 degree meridian and scale 0.9996. B and L come back in degrees. The height takes no
// part in the fit and is passed through unchanged.
void XYHtoBLH(const TPlaneFit& fit, FitModel model, double X, double Y, double Z, double& B, double& L, double& H)
{
    double XD = 0, YD = 0;
    X0Y0toX1Y1(fit, model, X, Y, XD, YD);
    XYtoBL(kWgs84.a, kWgs84.e2(), XD, YD, kWgsL0, kWgsK0, 0.0, B, L);
    H = Z;
}

} // namespace datum
