// The levelling table files of the profile page's third tab.
#include "profile/editor/levelling.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/line_text.h"
#include "platform/core/errors.h"

namespace profile {

using platform::GridModel;

namespace {

constexpr int kField = 8;

QString readFailure(const QString& file)
{
    return QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc đọc dữ liệu từ tệp tin: \"%1\"").arg(file);
}

void put(GridModel& g, int col, int row, const QString& value, platform::GridColor mark = 0, bool marked = false)
{
    g.setCell(col, row, value);
    if (marked && !value.trimmed().isEmpty())
        g.setCellColor(col, row, mark);
}

// A whole 8-character field (1-based start), trimmed.
QString field(const QString& line, int from) { return line.mid(from - 1, kField).trimmed(); }

bool isDelimited(const QString& first)
{
    return first.contains(QLatin1Char('\t')) || first.contains(QLatin1Char(','));
}

// The fields of a delimited line, tabs as commas and blanks removed; empty
// when the line has fewer than `commas` commas.
QStringList delimited(QString line, int commas)
{
    line.replace(QLatin1Char('\t'), QLatin1Char(','));
    line.remove(QLatin1Char(' '));
    line = line.trimmed();
    QStringList f = line.split(QLatin1Char(','));
    if (f.size() < commas + 1)
        return {};
    return f;
}

void readDetailLine(GridModel& g, int r, const QString& text, bool delim)
{
    using platform::GridColor;
    if (delim) {
        const QStringList f = delimited(text, 4);
        if (f.isEmpty())
            return;
        const QString& name = f[0];
        const QString &back = f[1], &side = f[2], &fore = f[3];
        const QString height = f.size() > 4 ? f.mid(4).join(QLatin1Char(',')) : QString();
        const bool n = !name.isEmpty(), b = !back.isEmpty(), s = !side.isEmpty(), fo = !fore.isEmpty(), h = !height.isEmpty();
        if (n && b && !s && !fo && h) {
            put(g, 1, r, name, kLevelHighlight, true);
            put(g, 2, r, back, kLevelGreen, true);
            put(g, 5, r, height, kLevelSkyBlue, true);
        } else if (n && !b && !s && fo) {
            put(g, 1, r, name, kLevelHighlight, true);
            put(g, 4, r, fore, kLevelGreen, true);
            put(g, 5, r, height, kLevelSkyBlue, true);
        } else if (n && !b && s && !fo && !h && f.size() == 5) {
            put(g, 1, r, name, kLevelRose, true);
            put(g, 3, r, side, kLevelRose, true);
        } else if (!n && !s && !h && f.size() == 5) {
            put(g, 2, r, back, kLevelGreen, true);
            put(g, 4, r, fore, kLevelGreen, true);
        }
        return;
    }
    const QString line = text + QStringLiteral("   ");
    const int L = int(line.size());
    if (L >= 8)
        g.setCell(1, r, field(line, 1));
    if (L >= 10)
        put(g, 2, r, field(line, 9), kLevelGreen, true);
    if (L >= 18) {
        const int columns = ColumnCount(text);
        const QString third = field(line, 17);
        if (columns == 2) {
            if (L >= 24 && !text.startsWith(QLatin1Char(' ')) && text.contains(QLatin1Char('.'))) {
                put(g, 5, r, third, kLevelSkyBlue, true);
                if (!g.cell(1, r).isEmpty())
                    g.setCellColor(1, r, kLevelHighlight);
            } else {
                put(g, 3, r, third, kLevelRose, true);
                if (!g.cell(1, r).isEmpty() && !third.isEmpty())
                    g.setCellColor(1, r, kLevelRose);
            }
        } else if (columns == 3) {
            put(g, 5, r, third, kLevelSkyBlue, true);
            if (!g.cell(1, r).isEmpty())
                g.setCellColor(1, r, kLevelHighlight);
        }
    }
    if (L >= 26)
        put(g, 4, r, field(line, 25), kLevelGreen, true);
}

void readGeneralLine(GridModel& g, int r, const QString& text, bool delim)
{
    if (delim) {
        const QStringList f = delimited(text, 3);
        if (f.isEmpty())
            return;
        const QString &name = f[0], &back = f[1], &fore = f[2];
        const QString height = f.size() > 3 ? f.mid(3).join(QLatin1Char(',')) : QString();
        const bool n = !name.isEmpty(), b = !back.isEmpty(), fo = !fore.isEmpty(), h = !height.isEmpty();
        const bool ends = f.size() == 4 && !h;
        if (n && h) {
            put(g, 1, r, name, kLevelHighlight, true);
            put(g, 4, r, height, kLevelSkyBlue, true);
            if (!fo)
                put(g, 2, r, back, kLevelGreen, true);
            if (!b)
                put(g, 3, r, fore, kLevelRose, true);
        } else if (n && !fo && ends) {
            g.setCell(1, r, name);
            put(g, 2, r, back, kLevelGreen, true);
        } else if (n && fo && ends) {
            g.setCell(1, r, name);
            put(g, 3, r, fore, kLevelRose, true);
        } else if (!n && b && ends) {
            put(g, 2, r, back, kLevelGreen, true);
            put(g, 3, r, fore, kLevelRose, true);
        }
        return;
    }
    const QString line = text + QStringLiteral("   ");
    const int L = int(line.size());
    if (L >= 8)
        g.setCell(1, r, field(line, 1));
    if (L >= 10)
        put(g, 2, r, field(line, 9), kLevelGreen, true);
    if (L >= 18)
        put(g, 3, r, field(line, 17), kLevelRose, true);
    if (L >= 26) {
        put(g, 4, r, field(line, 25), kLevelSkyBlue, true);
        if (!g.cell(1, r).isEmpty() && !g.cell(4, r).isEmpty())
            g.setCellColor(1, r, kLevelHighlight);
    }
}

void loadTable(GridModel& g, const QString& fileName, bool detail)
{
    try {
        // The file's text and where its lines start; a line is made a string
        // of its own only while it is read.
        aLineText lines;
        lines.LoadFromFile(fileName);
        SetLogFileName(fileName);
        // A row for each line up to the last that holds anything, and the
        // empty ones after it only within the grid's first 21 rows: a flood
        // of empty lines at the end makes no rows.
        int used = lines.Count();
        while (used > 21 && lines.line(used - 1).trimmed().isEmpty())
            --used;
        g.setRowCount(used + 1);
        const bool delim = lines.Count() > 0 && isDelimited(lines.at(0));
        for (int k = 0; k < used; ++k) {
            const int r = k + 1;
            g.setCell(0, r, QString::number(r));
            const QString line = lines.at(k);
            detail ? readDetailLine(g, r, line, delim) : readGeneralLine(g, r, line, delim);
        }
    } catch (const platform::Abort&) {
        throw;
    } catch (const std::exception&) {
        throw platform::Failure(readFailure(fileName));
    }
}

QString cellText(const GridModel& g, int col, int row) { return g.cell(col, row).trimmed(); }

// line(text) for each row's fixed-width line, from the first row on.
template <typename Line>
void forEachTableLine(const GridModel& g, bool detail, Line line)
{
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString name = cellText(g, 1, r), back = cellText(g, 2, r);
        QString third, fourth;
        if (detail) {
            const QString side = cellText(g, 3, r), fore = cellText(g, 4, r), height = cellText(g, 5, r);
            third = side;
            if (side.isEmpty() && !height.isEmpty() && (!back.isEmpty() || !fore.isEmpty()))
                third = height;
            if (name.isEmpty() && !back.isEmpty() && !fore.isEmpty())
                third.clear();
            fourth = fore;
        } else {
            third = cellText(g, 3, r);
            // A name with a known height is a benchmark, whatever the marks.
            fourth = name.isEmpty() ? QString() : cellText(g, 4, r);
        }
        const QStringList fields{name, back, third, fourth};
        // A name must leave a blank before the reading after it; a reading
        // or height of its own field's width still reads back by position.
        for (int k = 0; k < fields.size(); ++k)
            if (fields[k].size() > (k == 0 ? kField - 1 : kField))
                throw platform::Failure(
                    QStringLiteral("Dòng %1: \"%2\" dài quá %3 ký tự, không ghi được vào tệp số liệu độ cao.").arg(r).arg(fields[k]).arg(k == 0 ? kField - 1 : kField));
        QString text;
        for (const QString& f : fields)
            text += f.leftJustified(kField, QLatin1Char(' '));
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        // An empty row's line holds no room it was built in.
        line(text.isEmpty() ? QString() : text);
    }
}

void saveTable(const GridModel& g, const QString& fileName, bool detail)
{
    // The lines made as one text, each after the one before a CR LF: the
    // list of that one line writes what a list of the lines writes, with
    // no string a line.
    QString text;
    int lines = 0;
    forEachTableLine(g, detail, [&](const QString& l) {
        if (lines++ > 0)
            text += QStringLiteral("\r\n");
        text += l;
    });
    aStringList out;
    if (lines > 0)
        out.Add(text);
    text = QString();
    out.SaveToFile(fileName);
}

} // namespace

void LoadFileDCCT(GridModel& g, const QString& fileName) { loadTable(g, fileName, true); }

void LoadFileDCTQ(GridModel& g, const QString& fileName) { loadTable(g, fileName, false); }

QStringList LevellingTableLines(const GridModel& g, bool detail)
{
    QStringList lines;
    forEachTableLine(g, detail, [&](const QString& l) { lines << l; });
    return lines;
}

void SaveFileDCCT(const GridModel& g, const QString& fileName) { saveTable(g, fileName, true); }

void SaveFileDCTQ(const GridModel& g, const QString& fileName) { saveTable(g, fileName, false); }

} // namespace profile

namespace profile {

int LevellingTableKind(const QStringList& lines)
{
    for (const QString& l : lines) {
        const QString t = l.trimmed();
        if (t.isEmpty())
            continue;
        if (!isDelimited(t)) {
            if (t.size() >= 17 && t.size() <= 24)
                return 1;
            if (t.size() >= 25 && t.size() <= 37)
                return 2;
        }
        // Other lines: the table's field count, when the whole file agrees.
        int kind = 0;
        for (const QString& line : lines) {
            if (!isDelimited(line))
                continue;
            const qsizetype fields = QString(line).replace(QLatin1Char('\t'), QLatin1Char(',')).count(QLatin1Char(',')) + 1;
            const int k = fields == 5 ? 1 : fields == 4 ? 2 : -1;
            if (k < 0 || (kind > 0 && k != kind))
                return 0;
            kind = k;
        }
        return kind;
    }
    return 0;
}

} // namespace profile
