#include "coordinates/point_lists.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/names.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

namespace coordinates {
namespace {

QString field(QStringView line, int count, int k) // k from 0
{
    return k < count ? GetStrColumn(line, k + 1) : QString();
}

void putDescription(platform::GridModel& grid, int row, QString d)
{
    const int cols = grid.columnCount();
    const qsizetype star = d.lastIndexOf(QLatin1Char('*'));
    if (star < 0) {
        grid.setCell(5, row, d);
        return;
    }
    d.remove(star, 1);
    d = d.trimmed();
    grid.setCell(5, row, d);
    const int cls = ControlPointClass(d);
    const int col = cls == 1 ? cols - 2 : cls == 2 ? cols - 1 : cols - 3;
    grid.setCheckBoxState(col, row, true);
}

bool loadLines(aStringList& lines, const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    SetLogFileName(fileName);
    lines.LoadFromFile(fileName);
    return true;
}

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
    aStringList lines;
    if (!loadLines(lines, fileName))
        return false;
    const bool xy = PathExt(fileName).compare(QLatin1String(".xy"), Qt::CaseInsensitive) == 0;
    const int cols = grid.columnCount();
    // The old list's rows go: a shorter list never shows points of the last.
    grid.setRowCount(1);
    grid.setRowCount(std::max(2, lines.Count() + 1));
    int k = 0;
    for (; k < lines.Count(); ++k) {
        const QString& line = lines.at(k);
        if (line.trimmed().toUpper() == QLatin1String("NOI TRAM MAY"))
            break;
        const int row = k + 1;
        const int n = ColumnCount(line);
        grid.setCell(0, row, QString::number(row));
        for (int c = cols - 3; c < cols; ++c)
            grid.addCheckBox(c, row, false);
        for (int f = 0; f < 3 && f < n; ++f)
            grid.setCell(f + 1, row, field(line, n, f));
        if (xy) {
            if (n > 3)
                putDescription(grid, row, GetStrColumnToEnd(line, 4).trimmed());
        } else if (n > 3) {
            grid.setCell(4, row, field(line, n, 3));
            if (n > 4)
                putDescription(grid, row, GetStrColumnToEnd(line, 5).trimmed());
        }
    }
    if (k < lines.Count() && k > 0) {
        grid.setCell(0, k + 1, QString::number(k + 1));
        grid.setCell(1, k + 1, lines.at(k));
        for (int m = k + 1; m < lines.Count(); ++m) {
            const QString& line = lines.at(m);
            const int n = ColumnCount(line);
            grid.setCell(0, m + 1, QString::number(m + 1));
            for (int f = 0; f < 6 && f < n; ++f)
                grid.setCell(f + 1, m + 1, field(line, n, f));
        }
    }
    return true;
}

bool LoadXYHgoc(platform::GridModel& grid, const QString& fileName, int* skipped)
{
    aStringList lines;
    if (!loadLines(lines, fileName))
        return false;
    int bad = 0;
    std::vector<QStringList> rows;
    for (const QString& line : lines) {
        const int n = ColumnCount(line);
        if (n <= 2) {
            if (!line.trimmed().isEmpty())
                ++bad;
            continue;
        }
        QStringList r{field(line, n, 0), field(line, n, 1), field(line, n, 2)};
        if (n > 3)
            r << field(line, n, 3);
        rows.push_back(r);
    }
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            grid.setCell(c, r, QString());
    grid.setRowCount(std::max<int>(2, int(rows.size()) + 1));
    for (int i = 0; i < int(rows.size()); ++i) {
        grid.setCell(0, i + 1, QString::number(i + 1));
        for (int c = 0; c < rows[i].size(); ++c)
            grid.setCell(c + 1, i + 1, rows[i][c]);
    }
    grid.setModified(false);
    if (skipped)
        *skipped = bad;
    return true;
}

} // namespace coordinates
