/*
 * Reads the older levelling layouts into a LevellingDocument and writes the document back in them.
 * LoadFileOld starts a new document, applies the side file's settings, then lets the width and
 * last field of the header line pick the form, so what the header says overrides what the side
 * file set. Data lines are told apart by their number of fields and go to the grids through
 * putRow, where row 0 is the heading and data starts at row 1. The two savers walk the same grids
 * and must keep the line order and counts the loaders rely on, since the old layouts carry no
 * other markers.
 */
#include "network/levelling/levelling_older.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "network/levelling/levelling_file.h"
#include "network/plane/plane_document.h"
#include "network/plane/plane_file.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

namespace levelling {

using platform::GridModel;
using plane::Cleaned;
using plane::DocumentFields;
using plane::HeaderOf;

namespace {

// A count or kind: its value when a whole number, else 0.
int whole(const QString& text)
{
    bool ok = false;
    const int v = ParseColumnInt(text.trimmed(), &ok);
    return ok ? v : 0;
}

// Used to tell a weight from a point name in the third field of a difference line.
bool isNumber(const QString& text)
{
    bool ok = false;
    platform::parseDouble(text.trimmed(), &ok);
    return ok;
}

// Writes fields f[0], f[1], ... to columns 1, 2, ... of row r and the row number to column 0,
// growing the grid by rows but not by columns.
void putRow(GridModel& g, int r, const QStringList& f, int count)
{
    if (g.rowCount() <= r)
        g.setRowCount(r + 1);
    g.setCell(0, r, QString::number(r));
    // Fields beyond the last column are dropped without notice, so a caller that needs them sets
    // the column count first: a grid of 5 columns takes at most 4 fields.
    for (int k = 0; k < count && k < int(f.size()) && k + 1 < g.columnCount(); ++k)
        g.setCell(k + 1, r, f[k]);
}

// The last `count` known heights of the grid become the design's base points.
void tickLastKnown(GridModel& h, int lastRow, int count)
{
    // Walks upwards from the last row. A row without a height is passed over and does not use up
    // the count: with heights in rows 1 to 5 and a count of 2, rows 5 and 4 are ticked. The ticks
    // are read-only.
    for (int r = lastRow; r >= 1 && count > 0; --r) {
        if (Cleaned(h, 2, r).isEmpty())
            continue;
        h.addCheckBox(3, r, true);
        h.setCheckBoxState(3, r, true);
        h.setReadOnly(3, r, true);
        --count;
    }
}

} // namespace

// Columns of the line are numbered from 1 here, and a line may end early: a setting whose column
// is absent keeps the value it had.
void LoadIniFOld(LevellingDocument& doc, const QString& iniFile)
{
    aStringList list;
    if (!LoadLoggedFile(list, iniFile))
        return;
    const QString line = list.at(0);
    const int n = ColumnCountDC(line);
    const auto has = [&](int k) { return k <= n; };
    const auto text = [&](int k) { return GetStrColumnDC(line, k).trimmed(); };
    LevellingPageSettings& s = doc.settings;
    if (has(4)) {
        // 2 selects a design; 1 and anything else select an adjustment, with RadioGroupBS 1 or 0.
        // An unreadable field comes out of whole() as 0 and so counts as the latter.
        const int v = whole(text(4));
        s.sRadioGroup1 = v == 2 ? 1 : 0;
        if (v == 2)
            s.RadioGroupTK = 0;
        else
            s.RadioGroupBS = v == 1 ? 1 : 0;
    }
    if (has(5))
        s.RadioGroup15 = whole(text(5));
    if (has(6)) {
        // The old numbering is the reverse of the current one: 0 becomes 1 and 1 becomes 0. Other
        // numbers leave the setting alone.
        const int v = whole(text(6));
        if (v == 0 || v == 1)
            s.ComboBoxD = v == 0 ? 1 : 0;
    }
    // The order of the pointers is the order of columns 7 to 11, so column 9 fills items[2],
    // RadioGroup23. Inserting an entry shifts the ones after it.
    int* const items[] = {&s.RadioGroup2, &s.RadioGroup1, &s.RadioGroup23, &s.ComboBox1, &s.ComboBox2};
    for (int k = 7; k <= 11; ++k)
        if (has(k))
            *items[k - 7] = whole(text(k));
    if (has(12))
        s.Edit37 = text(12);
    if (has(14))
        s.RadioGroup3 = whole(text(14));
    if (has(15))
        s.ComboBox5 = whole(text(15));
    // Only an exact 1 or 0 changes the box; other text keeps its state.
    if (has(16)) {
        if (text(16) == QStringLiteral("1"))
            s.CheckBox5 = true;
        else if (text(16) == QStringLiteral("0"))
            s.CheckBox5 = false;
    }
    // The old line holds the bare number, while the criterion box keeps its unit: 30 becomes 30mm.
    if (has(3))
        s.EditCT = text(3) + QStringLiteral("mm");
}

void LoadFileDPSurvey(LevellingDocument& doc, const QString& file)
{
    aStringList list;
    if (!LoadLoggedFile(list, file))
        return;
    LoadFileDPSurvey(doc, list);
}

void LoadFileDPSurvey(LevellingDocument& doc, aStringList& list)
{
    // An empty list changes nothing. With a title but no two-column second line, only the title is
    // taken and the grids stay as they are.
    if (list.isEmpty())
        return;
    doc.settings.Edit34 = list.at(0).trimmed();
    if (list.Count() < 2 || list.NumberOfColumnDC(1) != 2)
        return;
    const int F = std::max(0, list.GetIntegerDC(1, 0)), n = std::max(0, list.GetIntegerDC(1, 1));
    int r = 0;
    for (int i = 2; i < F + 2 && i < list.Count(); ++i) {
        const QStringList f = DocumentFields(list.at(i));
        // A line of another width is skipped but still uses up its place in the count, so the
        // parts after it do not shift.
        if (f.size() == 2)
            putRow(doc.Gridcaodogoc, ++r, f, 2);
    }
    // One row for the heading plus the r data rows, and at least 30 so that there is room to type.
    doc.Gridcaodogoc.setRowCount(std::max(r + 1, 30));
    r = 0;
    GridModel& d = doc.Gridtridochenhcao;
    // Column 0 and the four fields need five columns; the sixth leaves one after the weight.
    // Without the widening, putRow would drop fields.
    if (d.columnCount() < 6)
        d.setColumnCount(6);
    for (int i = F + 2; i < F + n + 2 && i < list.Count(); ++i) {
        const QStringList f = DocumentFields(list.at(i));
        if (f.size() == 4)
            putRow(d, ++r, f, 4);
    }
    d.setRowCount(std::max(r + 1, 30));
    GridModel& v = doc.Gridvongkhep;
    r = 0;
    for (int i = F + n + 2; i < list.Count(); ++i) {
        const QStringList f = DocumentFields(list.at(i));
        if (f.isEmpty())
            continue;
        ++r;
        // Routes differ in length, so the grid widens to the longest one met, and the heading
        // cells are written for as many points as the line has. Blank lines between routes take no
        // row.
        if (v.columnCount() < int(f.size()) + 1)
            v.setColumnCount(int(f.size()) + 1);
        for (int k = 1; k <= int(f.size()); ++k)
            v.setCell(k, 0, QStringLiteral("Điểm ") + QString::number(k));
        putRow(v, r, f, int(f.size()));
    }
    v.setRowCount(std::max(r + 1, 30));
}

// A file that does not exist leaves the document untouched, without a message.
void LoadFileOld(LevellingDocument& doc, const QString& file)
{
    if (!QFileInfo::exists(file))
        return;
    aStringList list;
    SetLogFileName(file);
    list.LoadFromFile(file);
    LoadFileOld(doc, file, list);
}

void LoadFileOld(LevellingDocument& doc, const QString& file, aStringList& list)
{
    // The new document must come first, then the side file, then the header and data: each step
    // writes over settings left by the one before.
    doc.CreatNewBSDC(doc.settings.ComboBoxD);
    doc.OpenId = 1;
    const QString iniName = LevellingIniFileOf(file);
    LoadIni(doc, iniName);
    // The side file's read named itself in the messages; what follows is the
    // file's.
    SetLogFileName(file);
    // Whatever extension the file was opened with, the document is named with .dc.
    doc.FileName = StripPathExt(file) + QStringLiteral(".dc");
    LevellingPageSettings& s = doc.settings;
    // The header is the second line. With fewer than two lines its width is 0, no form matches,
    // and only the row counts at the end are set.
    const QStringList header = list.Count() > 1 ? DocumentFields(list.at(1)) : QStringList();
    const int w = int(header.size());
    // A two-field header is a DPSurvey file, which has its own reader; the closing calls are
    // repeated here because of the early return.
    if (w == 2) {
        LoadFileDPSurvey(doc, list);
        doc.XacdinhSSTrungphuong(file);
        doc.DatThaydoi(false);
        return;
    }
    GridModel& h = doc.Gridcaodogoc;
    GridModel& d = doc.Gridtridochenhcao;
    GridModel& v = doc.Gridvongkhep;
    // Last used rows of the heights grid and of the differences grid; both are raised before a row
    // is written, so data starts at row 1.
    int q = 0, r = 0;
    const auto known = [&](const QStringList& f) { putRow(h, ++q, f, 2); };
    if (w == 3) {
        // The third field is ambiguous when it is 1: it marks a single line, but it is also a
        // design's criterion of 1 mm.
        const int kind = whole(header[2]);
        bool single = kind == 1;
        if (single) {
            // As many known heights as differences: the first difference
            // tells the form (a point name last, or a weight).
            int twoField = 0, wider = -1;
            // Counts the two-field lines up to the first wider one, whose index is kept in wider.
            for (int i = 2; i < list.Count() && wider < 0; ++i) {
                const int n = int(DocumentFields(list.at(i)).size());
                if (n > 2)
                    wider = i;
                else if (n == 2)
                    ++twoField;
            }
            // A single line's first field counts differences, a design's counts known heights. For
            // header 5 2 1 followed by five heights, a first difference A B 0.8 has a number last
            // and makes it a design, while 0.512 0.8 P2 makes it a single line.
            if (whole(header[0]) == twoField)
                single = wider < 0 || !isNumber(DocumentFields(list.at(wider)).value(2));
        }
        if (single) {
            s.ComboBoxD = 1;
            s.sRadioGroup1 = 0;
            s.RadioGroupBS = 0;
            s.EditCT = header[1] + QStringLiteral("mm");
            // Column 0, the three fields difference, weight and name, and one column after them.
            d.setColumnCount(5);
            for (int i = 2; i < list.Count(); ++i) {
                const QStringList f = DocumentFields(list.at(i));
                if (f.size() == 2)
                    known(f);
                else if (f.size() == 3)
                    putRow(d, ++r, f, 3);
            }
        } else {
            s.ComboBoxD = 0;
            s.sRadioGroup1 = 1;
            s.EditCT = header[2] + QStringLiteral("mm");
            for (int i = 2; i < list.Count(); ++i) {
                const QStringList f = DocumentFields(list.at(i));
                if (f.size() == 2) {
                    known(f);
                } else if (f.size() >= 3) {
                    // The first difference line settles the layout for the whole grid: three
                    // fields (from, to, weight) give 5 columns, four or more give 6. Changing it
                    // at a later row would move the meaning of the columns already filled.
                    if (r == 0) {
                        s.RadioGroup2 = f.size() == 3 ? 0 : 1;
                        d.setColumnCount(f.size() == 3 ? 5 : 6);
                    }
                    putRow(d, ++r, f, f.size() == 3 ? 3 : 4);
                }
            }
            // Base points in either design basis, so none is lost.
            tickLastKnown(h, q, whole(header[1]));
        }
    } else if (w == 4) {
        const int kind = whole(header[3]);
        d.setColumnCount(6);
        // 2 is the constrained and 3 the free adjustment; both may be followed by closure routes.
        if (kind == 2 || kind == 3) {
            s.EditCT = header[2] + QStringLiteral("mm");
            s.sRadioGroup1 = 0;
            s.RadioGroupBS = kind == 3 ? 1 : 0;
            s.ComboBoxD = 0;
            int countLine = -1;
            // The first one-field line is the route count and ends the heights and differences;
            // without it there are no routes.
            for (int i = 2; i < list.Count() && countLine < 0; ++i) {
                const QStringList f = DocumentFields(list.at(i));
                if (f.size() == 2)
                    known(f);
                else if (f.size() == 4)
                    putRow(d, ++r, f, 4);
                else if (f.size() == 1)
                    countLine = i;
            }
            // A count beyond the lines left adds no rows the file cannot fill.
            const int R = countLine >= 0 ? std::clamp(list.GetIntegerDC(countLine, 0), 0, list.Count()) : 0;
            if (R > 0) {
                v.setRowCount(std::max(R + 1, v.rowCount()));
                for (int k = 1; k <= R && countLine + k < list.Count(); ++k) {
                    const QStringList f = DocumentFields(list.at(countLine + k));
                    if (v.columnCount() < int(f.size()) + 1)
                        v.setColumnCount(int(f.size()) + 1);
                    // Route k goes to grid row k, after the grid was widened to hold its last
                    // name.
                    putRow(v, k, f, int(f.size()));
                }
            }
        } else {
            s.sRadioGroup1 = 1;
            s.RadioGroup2 = 0;
            s.ComboBoxD = 0;
            for (int i = 2; i < list.Count(); ++i) {
                const QStringList f = DocumentFields(list.at(i));
                // A one-field line ends the data only once a difference has been read; before that
                // it is passed over.
                if (f.size() == 1 && r > 0)
                    break;
                if (f.size() == 2) {
                    known(f);
                } else if (f.size() >= 3) {
                    if (r == 0)
                        s.RadioGroup2 = f.size() == 3 ? 0 : 1;
                    putRow(d, ++r, f, f.size() == 3 ? 3 : 4);
                }
            }
            tickLastKnown(h, q, whole(header[1]));
        }
    }
    h.setRowCount(std::max(q + 1, 30));
    d.setRowCount(std::max(r + 1, 30));
    doc.XacdinhSSTrungphuong(file);
    doc.DatThaydoi(false);
}

bool SaveFile322(const LevellingDocument& doc, const QString& file, QString* error)
{
    const LevellingPageSettings& s = doc.settings;
    const GridModel& h = doc.Gridcaodogoc;
    const GridModel& d = doc.Gridtridochenhcao;
    const GridModel& v = doc.Gridvongkhep;
    // The second line is a placeholder, replaced once the rows have been counted.
    QStringList lines{s.Edit34, QStringLiteral("0")};
    // Known heights; a design writes its base points last, as the reader
    // takes the last F known heights for them (a "g" field would make the
    // line read as a difference).
    QStringList plain, bases;
    for (int r = 1; r < h.rowCount() && h.columnCount() >= 3; ++r) {
        // The table ends at its first row without a name or a height; rows below a gap are not
        // written.
        if (h.cell(1, r).isEmpty() || h.cell(2, r).isEmpty())
            break;
        const QString line = h.cell(1, r).trimmed() + QLatin1Char('\t') + h.cell(2, r).trimmed();
        bool ticked = false;
        // A tick counts only in a design and only while column 3 carries the base-point heading,
        // as the same column can hold something else otherwise.
        const bool base = s.design() && HeaderOf(h, 3) == kLevellingBaseHeader && h.getCheckBoxState(3, r, &ticked) && ticked;
        (base ? bases : plain) << line;
    }
    lines << plain << bases;
    const int F = int(plain.size() + bases.size());
    int n = 0;
    if (!GridIsEmpty(d))
        for (int r = 1; r < d.rowCount() && d.columnCount() >= 4; ++r) {
            if (d.cell(1, r).isEmpty() || d.cell(2, r).isEmpty() || d.cell(3, r).isEmpty())
                break;
            QString line = d.cell(1, r).trimmed() + QLatin1Char('\t') + d.cell(2, r).trimmed() + QLatin1Char('\t') +
                           d.cell(3, r).trimmed();
            const QString h4 = HeaderOf(d, 4);
            // Column 4 is written as a field only if it is a data column: with 5 columns or fewer,
            // or under a fault or note heading, its text would make the reader see a wider line.
            if (d.columnCount() > 5 && h4 != kLevellingFaultHeader && h4 != kLevellingNoteHeader &&
                !d.cell(4, r).trimmed().isEmpty())
                line += QLatin1Char('\t') + d.cell(4, r).trimmed();
            lines << line;
            ++n;
        }
    const QString c = platform::formatShortest(CriterionValue(s.EditCT));
    // With 4 known heights, 1 of them ticked, and a criterion of 30, the header is 4, 1, 30. A
    // criterion of 1 gives the same third field as a single line, which LoadFileOld resolves from
    // the data lines.
    if (s.design()) {
        lines[1] = QStringLiteral("%1\t%2\t%3").arg(F).arg(bases.size()).arg(c);
    } else if (s.singleLine()) {
        lines[1] = QStringLiteral("%1\t%2\t1").arg(n).arg(c);
    } else {
        if (!GridIsEmpty(v)) {
            // The count must stand before the routes but is known only after them, so its line is
            // reserved here and filled in below.
            const int countAt = int(lines.size());
            lines << QString();
            int routes = 0;
            for (int r = 1; r < v.rowCount(); ++r) {
                QStringList cells;
                for (int col = 0; col < v.columnCount(); ++col)
                    cells << v.cell(col, r);
                // Column 0 is joined in too, so with a row number there, four fields mean at least
                // three names. The first shorter row ends the routes.
                if (ColumnCountDC(TrimToToken(cells.join(QLatin1Char(' ')))) < 4)
                    break;
                QString line;
                for (int col = 1; col < v.columnCount(); ++col)
                    if (HeaderOf(v, col) != kLevellingFaultHeader)
                        line += QLatin1Char('\t') + v.cell(col, r).trimmed();
                lines << line;
                ++routes;
            }
            if (routes > 0)
                lines[countAt] = QString::number(routes);
        }
        // The last field is the kind LoadFileOld tests: 3 for free, 2 for constrained.
        lines[1] = QStringLiteral("%1\t%2\t%3\t%4").arg(F).arg(n).arg(c).arg(s.free() ? 3 : 2);
    }
    return platform::writeTextFile(file, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                   platform::TextEncoding::Utf16LE, error);
}

// Follows the row rules of SaveFile322 but tests the cleaned text of a cell, and writes no
// settings beyond the title: criterion, kind and base points have no place in this layout.
bool SaveDPSurvey(const LevellingDocument& doc, const QString& file, QString* error)
{
    const GridModel& h = doc.Gridcaodogoc;
    const GridModel& d = doc.Gridtridochenhcao;
    const GridModel& v = doc.Gridvongkhep;
    const QString gap = QStringLiteral("   ");
    QStringList lines{doc.settings.Edit34, QString()};
    int F = 0, n = 0;
    for (int r = 1; r < h.rowCount() && h.columnCount() >= 3; ++r) {
        if (Cleaned(h, 1, r).isEmpty() || Cleaned(h, 2, r).isEmpty())
            break;
        lines << h.cell(1, r).trimmed() + gap + h.cell(2, r).trimmed();
        ++F;
    }
    if (!GridIsEmpty(d))
        for (int r = 1; r < d.rowCount() && d.columnCount() >= 4; ++r) {
            if (Cleaned(d, 1, r).isEmpty() || Cleaned(d, 2, r).isEmpty() || Cleaned(d, 3, r).isEmpty())
                break;
            QString line = d.cell(1, r).trimmed() + gap + d.cell(2, r).trimmed() + gap + d.cell(3, r).trimmed();
            const QString h4 = HeaderOf(d, 4);
            if (d.columnCount() > 5 && h4 != kLevellingFaultHeader && h4 != kLevellingNoteHeader &&
                !d.cell(4, r).trimmed().isEmpty())
                line += gap + d.cell(4, r).trimmed();
            lines << line;
            ++n;
        }
    // The routes need no count of their own, because LoadFileDPSurvey takes all lines after the
    // differences as routes.
    if (!GridIsEmpty(v))
        for (int r = 1; r < v.rowCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < v.columnCount(); ++col)
                cells << v.cell(col, r);
            if (ColumnCountDC(TrimToToken(cells.join(QLatin1Char(' ')))) < 4)
                break;
            QString line;
            for (int col = 1; col < v.columnCount(); ++col)
                if (HeaderOf(v, col) != kLevellingFaultHeader)
                    line += QLatin1Char(' ') + v.cell(col, r).trimmed();
            if (!line.trimmed().isEmpty())
                lines << line;
        }
    // LoadFileDPSurvey splits the file by these two numbers, so they must equal the lines written
    // above: 2 heights and 5 differences give "2  5".
    lines[1] = QString::number(F) + QStringLiteral("  ") + QString::number(n);
    return platform::writeTextFile(file, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                   platform::TextEncoding::Legacy, error);
}

} // namespace levelling
