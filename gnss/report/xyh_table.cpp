/*
 * Moves the point and baseline tables between two grids and a tab-separated text file, and the
 * form's settings between a struct and an INI section. The grids hold all the table state: they
 * must be set up first, because loading adds rows but never columns. Saving builds the whole text
 * in memory from the rows that pass a blank test and then writes it in one call. Loading decodes
 * the file, sorts its lines into point and baseline records, fills both grids from row 1 and
 * finally tops up row numbers and check boxes. Settings travel as the texts of the controls, with
 * numeric limits checked on reading.
 */
#include "gnss/report/xyh_table.h"

#include "common/column_rules.h"
#include "common/names.h"
#include "platform/core/file_io.h"
#include "platform/core/ini_file.h"
#include "platform/core/numtext.h"
#include "platform/core/settings.h"

#include <QFileInfo>

namespace gnss_report {

namespace {

// The position in this list is the column number that the rest of the code uses as a literal (5
// and 6 are the two check box columns), so inserting or reordering a heading means changing those
// numbers too.
const QStringList kPointHeadings = {QStringLiteral("TT"),           QStringLiteral("Tên điểm"),     QStringLiteral("X phẳng(m)"),
                                    QStringLiteral("Y phẳng(m)"),   QStringLiteral("h T.chuẩn(m)"), QStringLiteral("Fix X Y"),
                                    QStringLiteral("Fix h")};
const QStringList kBaselineHeadings = {QStringLiteral("TT"), QStringLiteral("Điểm đầu"), QStringLiteral("Điểm cuối"),
                                       QStringLiteral("Cạnh trùng")};

void setup(GridModel& grid, const QStringList& headings)
{
    grid.setColumnCount(int(headings.size()));
    // The count includes the heading row: 30 rows give data rows 1 to 29.
    grid.setRowCount(kXyhStartRows);
    grid.setFixedRows(1);
    grid.setFixedColumns(1);
    grid.setCheckTexts(QStringLiteral("1"), QStringLiteral("0"));
    grid.setRowCells(0, headings);
}

// Only grows the grid, so rows beyond the loaded data are not cut off. `rows` is a count, one more
// than the last row index needed.
void ensureRows(GridModel& grid, int rows)
{
    if (grid.rowCount() < rows)
        grid.setRowCount(rows);
}

bool isPositionFlag(const QString& token)
{
    const QString t = token.trimmed();
    if (t == QLatin1String("*"))
        return true;
    const QString u = t.toUpper();
    return u == QLatin1String("FX") || u == QLatin1String("FXY") || u == QLatin1String("FY") || u == QLatin1String("G");
}

bool isHeightFlag(const QString& token) { return token.trimmed().toUpper() == QLatin1String("FH"); }

bool isRealNumber(const QString& text)
{
    bool ok = false;
    platform::parseDouble(text.trimmed(), &ok);
    // The separate blank test makes an empty setting fall back whatever the parser reports for
    // empty text.
    return ok && !text.trimmed().isEmpty();
}

} // namespace

void SetupXyhPointGrid(GridModel& grid)
{
    // The grid is sized before the rows are prepared, because the preparation runs over the
    // current row count.
    setup(grid, kPointHeadings);
    PrepareXyhPointRows(grid);
}

void SetupXyhBaselineGrid(GridModel& grid)
{
    setup(grid, kBaselineHeadings);
    PrepareXyhBaselineRows(grid);
}

QString XyhCell(const GridModel& grid, int col, int row) { return grid.cell(col, row).trimmed(); }

bool XyhChecked(const GridModel& grid, int col, int row)
{
    bool state = false;
    // Counts as ticked only when the grid returns a state and that state is true; a failed query
    // reads as unticked.
    return grid.getCheckBoxState(col, row, &state) && state;
}

void PrepareXyhPointRows(GridModel& grid)
{
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (XyhCell(grid, 0, r).isEmpty())
            grid.setCell(0, r, QString::number(r));
        // Name, X and Y decide whether a row is empty; the height in column 4 is not looked at.
        // Rows with data are left alone, so text standing in column 5 is not covered by a new
        // check box, and a box already present keeps its state.
        if (XyhCell(grid, 1, r).isEmpty() && XyhCell(grid, 2, r).isEmpty() && XyhCell(grid, 3, r).isEmpty()) {
            if (!grid.hasCheckBox(5, r))
                grid.addCheckBox(5, r, false);
            if (!grid.hasCheckBox(6, r))
                grid.addCheckBox(6, r, false);
        }
    }
}

void PrepareXyhBaselineRows(GridModel& grid)
{
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (XyhCell(grid, 0, r).isEmpty())
            grid.setCell(0, r, QString::number(r));
        if (XyhCell(grid, 1, r).isEmpty() && XyhCell(grid, 2, r).isEmpty() && !grid.hasCheckBox(3, r))
            grid.addCheckBox(3, r, false);
    }
}

void AppendXyhPointRow(GridModel& grid)
{
    // The old row count is the index of the new row, and also its number since row 0 holds the
    // headings: a grid of 30 rows gets row 30, numbered 30.
    const int r = grid.rowCount();
    grid.setRowCount(r + 1);
    grid.setCell(0, r, QString::number(r));
    grid.addCheckBox(5, r, false);
    grid.addCheckBox(6, r, false);
}

void AppendXyhBaselineRow(GridModel& grid)
{
    const int r = grid.rowCount();
    grid.setRowCount(r + 1);
    grid.setCell(0, r, QString::number(r));
    grid.addCheckBox(3, r, false);
}

namespace {

// A cell as the file holds it: a tab or a line break inside it would split
// the record, so each is a blank.
void appendField(QString& text, QStringView cell)
{
    // Only the part added by this call is scanned, so the separators already in the text stay.
    // Each replacement is one character for one, which keeps the length counted in advance by
    // XyhTableText correct.
    const qsizetype at = text.size();
    text += cell;
    QChar* const d = text.data();
    for (qsizetype i = at; i < text.size(); ++i)
        if (d[i] == u'\t' || d[i] == u'\r' || d[i] == u'\n')
            d[i] = u' ';
}

bool blankCell(const GridModel& grid, int col, int row) { return grid.cellView(col, row).trimmed().isEmpty(); }

// Calls f(row, fixXY, fixH) for each point row the file holds.
template <typename F>
void forEachPointRow(const GridModel& points, F&& f)
{
    // A point needs a name and an X to be written; a blank Y or h goes out as an empty field.
    // Skipped rows leave no gap in the file, so a reloaded table closes up.
    for (int r = 1; r < points.rowCount(); ++r)
        if (!blankCell(points, 1, r) && !blankCell(points, 2, r))
            f(r, XyhChecked(points, 5, r), XyhChecked(points, 6, r));
}

template <typename F>
void forEachBaselineRow(const GridModel& baselines, F&& f)
{
    for (int r = 1; r < baselines.rowCount(); ++r)
        if (!blankCell(baselines, 1, r) && !blankCell(baselines, 2, r))
            f(r);
}

} // namespace

QString XyhTableText(const GridModel& points, const GridModel& baselines)
{
    // The text is made once at its size: its length is counted first.
    qsizetype size = 0;
    forEachPointRow(points, [&](int r, bool fixXY, bool fixH) {
        // Four tabs and CR LF, then 4 characters for a tab with "Fxy" and 3 for a tab with "Fh".
        // Cells "A1", "100.5", "200.5" and "3" hold 13 characters, so the line takes 19, or 26
        // with both flags. A change to the format below must be made here as well.
        size += 4 + 2 + (fixXY ? 4 : 0) + (fixH ? 3 : 0);
        for (int c = 1; c <= 4; ++c)
            size += points.cellView(c, r).size();
    });
    // The 3 covers the tab between the names and the CR LF.
    forEachBaselineRow(baselines, [&](int r) { size += baselines.cellView(1, r).size() + baselines.cellView(2, r).size() + 3; });
    QString text;
    text.reserve(size);
    forEachPointRow(points, [&](int r, bool fixXY, bool fixH) {
        for (int c = 1; c <= 4; ++c) {
            text += u'\t';
            appendField(text, points.cellView(c, r));
        }
        if (fixXY)
            text += QLatin1String("\tFxy");
        if (fixH)
            text += QLatin1String("\tFh");
        text += QLatin1String("\r\n");
    });
    forEachBaselineRow(baselines, [&](int r) {
        appendField(text, baselines.cellView(1, r));
        text += u'\t';
        appendField(text, baselines.cellView(2, r));
        text += QLatin1String("\r\n");
    });
    return text;
}

TXyhReadCount ReadXyhTableText(QStringView text, GridModel& points, GridModel& baselines)
{
    TXyhReadCount count;
    int pointRow = 1, baselineRow = 1;
    qsizetype start = 0;
    // The `<=` allows a last pass at the end of the text, which handles a final line without a
    // line break. After that pass start is size + 1 and the loop ends; an empty remainder has too
    // few fields to be a record.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        start = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The leading tab is only the mark of a point line; it is removed before splitting so that
        // the name is field 0, as in an unmarked line.
        const bool marked = line.startsWith(u'\t');
        // A row reads its first seven fields, whatever the line holds past them.
        QStringList fields;
        ForEachSplitField(marked ? line.mid(1) : line, [&](int, QStringView field) {
            if (fields.size() < 7)
                fields.append(field.toString());
        });
        // The mark outweighs the field count: a marked line with fewer than four fields is still a
        // point, and its missing fields are filled with empty texts below.
        const bool point = (marked && !fields.isEmpty()) || fields.size() >= 4;
        if (point) {
            while (fields.size() < 4)
                fields << QString();
            // A line without a name uses up no grid row and is not counted, so the points stay in
            // consecutive rows.
            if (fields[0].trimmed().isEmpty())
                continue;
            // Row index pointRow needs pointRow + 1 rows: writing row 30 makes a grid of 30 rows
            // grow to 31.
            ensureRows(points, pointRow + 1);
            if (points.cell(0, pointRow).trimmed().isEmpty())
                points.setCell(0, pointRow, QString::number(pointRow));
            for (int c = 0; c < 4; ++c)
                points.setCell(c + 1, pointRow, fields[c]);
            bool fixXY = false, fixH = false;
            // Keeps an unrecognised fifth field so that it can be shown in column 5; unrecognised
            // sixth and seventh fields are dropped. The flags may come in either order in fields
            // five and six, while the seventh is read for the height only.
            QString other;
            if (fields.size() > 4) {
                if (isHeightFlag(fields[4]))
                    fixH = true;
                else if (isPositionFlag(fields[4]))
                    fixXY = true;
                else
                    other = fields[4];
            }
            if (fields.size() > 5) {
                if (isHeightFlag(fields[5]))
                    fixH = true;
                else if (isPositionFlag(fields[5]))
                    fixXY = true;
            }
            if (fields.size() > 6 && isHeightFlag(fields[6]))
                fixH = true;
            // The old check box goes first, so a state left from an earlier table cannot carry
            // over to this point. Without a position flag, the unrecognised text is written once
            // more after the box is set, making it the last thing put in the cell.
            points.removeCheckBox(5, pointRow);
            points.setCell(5, pointRow, other);
            points.addCheckBox(5, pointRow, fixXY);
            points.setCheckBoxState(5, pointRow, fixXY);
            if (!fixXY && !other.isEmpty())
                points.setCell(5, pointRow, other);
            points.removeCheckBox(6, pointRow);
            points.setCell(6, pointRow, QString());
            points.addCheckBox(6, pointRow, fixH);
            ++pointRow;
            ++count.points;
        } else if (fields.size() >= 2) {
            if (fields[0].trimmed().isEmpty() || fields[1].trimmed().isEmpty())
                continue;
            ensureRows(baselines, baselineRow + 1);
            if (baselines.cell(0, baselineRow).trimmed().isEmpty())
                baselines.setCell(0, baselineRow, QString::number(baselineRow));
            baselines.setCell(1, baselineRow, fields[0]);
            baselines.setCell(2, baselineRow, fields[1]);
            // The file has no value for this column, so a box already in the row keeps its tick
            // when another table is loaded over it.
            if (!baselines.hasCheckBox(3, baselineRow))
                baselines.addCheckBox(3, baselineRow, false);
            ++baselineRow;
            ++count.baselines;
        }
    }
    // Rows the file did not reach keep (or get) their check boxes.
    PrepareXyhPointRows(points);
    PrepareXyhBaselineRows(baselines);
    return count;
}

bool LoadXyhTableFile(const QString& path, GridModel& points, GridModel& baselines, QString* error)
{
    platform::DecodedText decoded;
    if (!platform::readTextFile(path, &decoded, error))
        return false;
    ReadXyhTableText(decoded.text, points, baselines);
    // The counts are not passed on, so a readable file without a single record also returns true.
    return true;
}

bool SaveXyhTableFile(const QString& path, const GridModel& points, const GridModel& baselines, QString* error)
{
    return platform::writeTextFile(path, XyhTableText(points, baselines), platform::TextEncoding::Legacy, error);
}

QString XyhIniFileName(const QString& tablePath) { return ReplaceFileExt(tablePath, u".ini"); }

void ReadXyhSettings(const platform::IniFile& ini, TXyhSettings& s)
{
    auto text = [&](const char* key) { return ini.readString(kXyhSection, QString::fromLatin1(key)).trimmed(); };
    // Tests that the text is a number but returns the trimmed text itself, so "5.0" stays "5.0" in
    // its control. Blank or non-numeric text gives the fallback.
    auto real = [&](const char* key, const char* fallback) {
        const QString t = text(key);
        return isRealNumber(t) ? t : QString::fromLatin1(fallback);
    };
    s.SSMX = real("SSMX", "5");
    s.SSMY = real("SSMY", "5");
    s.SSMH = real("SSMH", "15");
    s.SSMS = real("SSMS", "6");
    s.SSRMS = real("SSRMS", "10");
    s.SSRatioMin = real("SSRatioMin", "1");
    s.SSRatioMax = real("SSRatioMax", "100");
    s.SSPdopMin = real("SSPdopMin", "1.0");
    s.SSPdopMax = real("SSPdopMax", "3.99");
    // These three texts are taken without a number test or a fallback, so a blank one replaces
    // what `s` held.
    s.SSPv = text("SSPv");
    s.Combobox4 = text("Combobox4");
    s.Combobox5 = text("Combobox5");
    s.Combobox12 = platform::settingInteger(text("Combobox12"), 19);
    s.RadioGroup1 = platform::settingInteger(text("RadioGroup1"), 0);
}

void WriteXyhSettings(platform::IniFile& ini, const TXyhSettings& s)
{
    // Pairs each key with a pointer into `s`, used only during this call. A new text setting needs
    // an entry here and a line with the same key in ReadXyhSettings.
    const std::pair<const char*, const QString*> texts[] = {
        {"SSMX", &s.SSMX},           {"SSMY", &s.SSMY},           {"SSMH", &s.SSMH},           {"SSMS", &s.SSMS},
        {"SSRMS", &s.SSRMS},         {"SSRatioMin", &s.SSRatioMin}, {"SSRatioMax", &s.SSRatioMax}, {"SSPdopMin", &s.SSPdopMin},
        {"SSPdopMax", &s.SSPdopMax}, {"SSPv", &s.SSPv},           {"Combobox4", &s.Combobox4}, {"Combobox5", &s.Combobox5}};
    for (const auto& [key, value] : texts)
        ini.writeString(kXyhSection, QString::fromLatin1(key), *value);
    ini.writeString(kXyhSection, QStringLiteral("Combobox12"), QString::number(s.Combobox12));
    ini.writeString(kXyhSection, QStringLiteral("RadioGroup1"), QString::number(s.RadioGroup1));
}

bool LoadXyhSettingsFile(const QString& iniPath, TXyhSettings& s)
{
    // Tested before reading because ReadXyhSettings assigns every field: without this return, a
    // missing file would overwrite the caller's settings with fallbacks.
    if (!QFileInfo(iniPath).isFile())
        return false;
    platform::IniFile ini(iniPath);
    ReadXyhSettings(ini, s);
    return true;
}

bool SaveXyhSettingsFile(const QString& iniPath, const TXyhSettings& s, QString* error)
{
    platform::IniFile ini(iniPath);
    WriteXyhSettings(ini, s);
    return ini.save(error);
}

} // namespace gnss_report
