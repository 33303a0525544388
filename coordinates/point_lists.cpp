#include "coordinates/point_lists.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/names.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace coordinates {
namespace {

QString field(QStringView line, int count, int k) // k from 0
{
    return k < count ? GetStrColumn(line, k + 1) : QString();
}

// GetStrColumnToEnd(line, k).trimmed() as a view of the line: the line's
// columns from k (from 1) to its end, found by a walk up to the column's
// start. Columns are the runs of column characters of the line trimmed of
// blanks and controls; a line that begins with a separator counts it with
// its first run as column 1, the runs after as 2, 3, ... A line of fewer
// columns gets what GetStrColumnToEnd() gives (and says), kept in `missing`.
QStringView columnsToEnd(QStringView line, int k, QString* missing)
{
    const char16_t* p = line.utf16();
    qsizetype b = 0, e = line.size();
    while (b < e && p[b] <= 0x20)
        ++b;
    while (e > b && p[e - 1] <= 0x20)
        --e;
    qsizetype start = -1;
    if (b < e) {
        const int run = k - 1 - (IsColumnChar(p[b], ColumnRule::Normal) ? 0 : 1);
        if (run < 0)
            start = b;
        bool inside = false;
        for (qsizetype i = b, seen = -1; i < e && start < 0; ++i) {
            const bool in = IsColumnChar(p[i], ColumnRule::Normal);
            if (in && !inside && ++seen == run)
                start = i;
            inside = in;
        }
    }
    if (start < 0) {
        *missing = GetStrColumnToEnd(line, k).trimmed();
        return *missing;
    }
    return line.sliced(start, e - start).trimmed();
}

// The description goes to the grid as a view of the line: a line of a
// million words makes no copy of them first.
void putDescription(platform::GridModel& grid, int row, QStringView view)
{
    const int cols = grid.columnCount();
    const qsizetype star = view.lastIndexOf(QLatin1Char('*'));
    if (star < 0) {
        grid.setCell(5, row, view);
        return;
    }
    QString d = view.toString();
    d.remove(star, 1);
    d = d.trimmed();
    grid.setCell(5, row, d);
    const int cls = ControlPointClass(d);
    const int col = cls == 1 ? cols - 2 : cls == 2 ? cols - 1 : cols - 3;
    grid.setCheckBoxState(col, row, true);
}

// The file's text, decoded as the text list decodes it; its lines are walked
// as views of it, so a file of many short lines costs its text, not a string
// of its own for each line. False when the file does not exist.
bool readText(const QString& fileName, QString* text)
{
    if (!QFileInfo::exists(fileName))
        return false;
    SetLogFileName(fileName);
    QByteArray bytes;
    QString error;
    if (!platform::readFile(fileName, &bytes, &error))
        platform::fail(QStringLiteral("Không đọc được tệp: ") + fileName + QStringLiteral(" (") + error + QLatin1Char(')'));
    *text = platform::decodeText(bytes).text;
    // A line's number is an int.
    if (text->size() >= INT_MAX)
        platform::fail(QStringLiteral("Không đọc được tệp: ") + fileName + QStringLiteral(" (quá lớn)"));
    return true;
}

bool isStationMarker(QStringView line)
{
    const QStringView t = line.trimmed();
    return t.size() == 12 && t.toString().toUpper() == QLatin1String("NOI TRAM MAY");
}

// Lines without a point (empty, or a word alone) keep their rows, as the
// file shows them, unless there are more than this many of them and more of
// them than lines with a point: such a file is a flood, and only its lines
// with a point (and the station marker) get rows.
constexpr int kFloodLines = 1000;

} // namespace

void SetResultGridLayout(platform::GridModel& grid)
{
    if (grid.columnCount() != 9)
        grid.setColumnCount(9);
    const char* const headers[] = {"TT", "Tên điểm đo", "X(m)", "Y(m)", "H(m)", "Mã điểm", "Điểm đo vẽ", "Điểm ĐC", "Điểm tam giác"};
    for (int c = 0; c < 9; ++c)
        grid.setCell(c, 0, QString::fromUtf8(headers[c]));
}

int ControlPointClass(const QString& description)
{
    const QString d = description.trimmed().toUpper();
    bool number = false;
    const double v = platform::parseDouble(d, &number);
    if (d.size() > 2 && d.startsWith(QLatin1String("DC")))
        return 1;
    if (d.size() > 2 && d.startsWith(QLatin1String("GPS")))
        return 2;
    if (number && v > 100)
        return 2;
    bool lead = false;
    platform::parseDouble(d.left(2), &lead);
    if (!number && d.size() > 2 && lead)
        return 2;
    return 0;
}

bool LoadFiletoado(platform::GridModel& grid, const QString& fileName)
{
    QString text;
    if (!readText(fileName, &text))
        return false;
    const bool xy = PathExt(fileName).compare(QLatin1String(".xy"), Qt::CaseInsensitive) == 0;
    const int cols = grid.columnCount();
    // First pass: the lines, the marker's line and the lines that hold a
    // point or a station leg (a name and a value at least).
    int lines = 0, marker = -1, filled = 0;
    platform::forEachLine(text, [&](int k, QStringView line) {
        ++lines;
        if (marker < 0 && isStationMarker(line))
            marker = k;
        else
            filled += ColumnCount(line) >= 2;
    });
    const int empty = lines - filled - (marker >= 0);
    const bool flood = empty > kFloodLines && empty > filled;
    // The old list's rows go: a shorter list never shows points of the last.
    grid.setRowCount(1);
    if (!flood)
        grid.setRowCount(std::max(2, lines + 1));
    else
        grid.setRowCount(std::max(2, (marker == 0 ? 0 : filled + (marker > 0)) + 1));
    // Each line's row: its line number, or in a flood the next row.
    int next = 0;
    const auto rowOf = [&](int k, bool keep) { return !flood ? k + 1 : keep ? ++next : -1; };
    platform::forEachLine(text, [&](int k, QStringView line) {
        if (marker >= 0 && k >= marker) {
            if (marker == 0)
                return false;
            const int n = k == marker ? 0 : ColumnCount(line);
            const int row = rowOf(k, k == marker || n >= 2);
            if (row < 0)
                return true;
            grid.setCell(0, row, QString::number(k + 1));
            if (k == marker)
                grid.setCell(1, row, line.toString());
            for (int f = 0; f < 6 && f < n; ++f)
                grid.setCell(f + 1, row, field(line, n, f));
            return true;
        }
        const int n = ColumnCount(line);
        QString missing;
        const int row = rowOf(k, n >= 2);
        if (row < 0)
            return true;
        grid.setCell(0, row, QString::number(k + 1));
        for (int c = cols - 3; c < cols; ++c)
            grid.addCheckBox(c, row, false);
        for (int f = 0; f < 3 && f < n; ++f)
            grid.setCell(f + 1, row, field(line, n, f));
        if (xy) {
            if (n > 3)
                putDescription(grid, row, columnsToEnd(line, 4, &missing));
        } else if (n > 3) {
            grid.setCell(4, row, field(line, n, 3));
            if (n > 4)
                putDescription(grid, row, columnsToEnd(line, 5, &missing));
        }
        return true;
    });
    return true;
}

bool LoadXYHgoc(platform::GridModel& grid, const QString& fileName, int* skipped)
{
    QString text;
    if (!readText(fileName, &text))
        return false;
    int bad = 0, rows = 0;
    platform::forEachLine(text, [&](int, QStringView line) {
        if (ColumnCount(line) > 2)
            ++rows;
        else if (!line.trimmed().isEmpty())
            ++bad;
    });
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            grid.setCell(c, r, QString());
    grid.setRowCount(std::max(2, rows + 1));
    int i = 0;
    platform::forEachLine(text, [&](int, QStringView line) {
        const int n = ColumnCount(line);
        if (n <= 2)
            return;
        ++i;
        grid.setCell(0, i, QString::number(i));
        for (int f = 0; f < 4 && f < n; ++f)
            grid.setCell(f + 1, i, field(line, n, f));
    });
    grid.setModified(false);
    if (skipped)
        *skipped = bad;
    return true;
}

} // namespace coordinates
