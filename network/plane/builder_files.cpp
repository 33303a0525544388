/*
 * Moves the builder's three grids (points, angle names, side names) to and from text files, and
 * drives the Enter key in them. LoadFile snapshots the grids, reads the points and then the
 * sections, and turns to LoadFileGC when an angle or side section is lacking. LoadFileGC keeps a
 * row only if its names are in the point grid, so the points must be in place before it runs. An
 * exception on the way puts the snapshot back. SaveFile writes the layout that LoadFile reads. Row
 * 0 of each grid is its heading, so data and row numbers start at 1.
 */
#include "network/plane/builder_files.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/line_text.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "network/plane/file_text.h"
#include "network/plane/plane_document.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <algorithm>

namespace plane {

using platform::GridModel;

namespace {

// The grids' content, taken before a read and put back when it fails.
struct Snapshot {
    struct Cells {
        int rows = 0;
        std::vector<QStringList> cells;
        std::vector<std::vector<int>> boxes; // -1 none, 0 unticked, 1 ticked
    };
    Cells parts[3];

    static Cells take(const GridModel& g)
    {
        Cells c;
        c.rows = g.rowCount();
        for (int r = 0; r < g.rowCount(); ++r) {
            c.cells.push_back(g.rowCells(r));
            std::vector<int> b;
            for (int col = 0; col < g.columnCount(); ++col) {
                bool on = false;
                b.push_back(g.getCheckBoxState(col, r, &on) ? int(on) : -1);
            }
            c.boxes.push_back(b);
        }
        return c;
    }
    static void put(const Cells& c, GridModel& g)
    {
        g.setRowCount(c.rows);
        for (int r = 0; r < c.rows; ++r) {
            g.setRowCells(r, c.cells[r]);
            for (int col = 0; col < int(c.boxes[r].size()); ++col) {
                if (c.boxes[r][col] < 0) {
                    if (g.hasCheckBox(col, r))
                        g.removeCheckBox(col, r);
                } else {
                    if (!g.hasCheckBox(col, r))
                        g.addCheckBox(col, r, c.boxes[r][col] == 1);
                    g.setCheckBoxState(col, r, c.boxes[r][col] == 1);
                }
            }
        }
    }
};

bool isMark(const QString& t) { return t == QStringLiteral("*") || t.toUpper() == QStringLiteral("G"); }

bool isZeroOrNoNumber(const QString& t)
{
    bool ok = false;
    const double v = platform::parseDouble(t, &ok);
    return !ok || v == 0;
}

void raise(GridModel& g, int rows)
{
    if (g.rowCount() < rows)
        g.setRowCount(rows);
}

// The point names of the coordinate grid (rows with name, X and Y).
QSet<QString> pointNames(const GridModel& g)
{
    // Names are trimmed but keep their case, so a figure row naming a1 does not match a point A1.
    QSet<QString> names;
    for (int r = 1; r < g.rowCount(); ++r)
        if (!Cleaned(g, 1, r).isEmpty() && !Cleaned(g, 2, r).isEmpty() && !Cleaned(g, 3, r).isEmpty())
            names.insert(g.cell(1, r).trimmed());
    return names;
}

// A line without a column by the DC rule (its column count 0: the count is
// of the runs of column characters), read without laying the line out.
bool noColumnDC(QStringView line)
{
    return std::none_of(line.begin(), line.end(), [](QChar c) { return InColumnCharSetDC(c.unicode()); });
}

// The line, trimmed and in capitals, is `tag` (capitals), read in place.
bool isTag(QStringView line, QStringView tag)
{
    const QStringView t = line.trimmed();
    if (t.size() != tag.size())
        return false;
    for (qsizetype k = 0; k < t.size(); ++k)
        if (t[k].toUpper() != tag[k])
            return false;
    return true;
}

} // namespace

bool LoadFileGC(BuilderDocument& doc, const QString& file)
{
    if (!QFileInfo::exists(file))
        return false;
    aLineText list;
    SetLogFileName(file);
    list.LoadFromFile(file);
    int first = 0;
    while (first < list.Count() && noColumnDC(list.line(first)))
        ++first;
    const bool tagged = first < list.Count() && isTag(list.line(first), u"G");
    struct Row {
        QStringList names;
    };
    std::vector<Row> angles, sides;
    if (tagged) {
        int i = first + 1;
        // Angle rows run until a line with fewer than three columns. That line must be the tag C
        // for sides to be read; otherwise the side list stays empty.
        for (; i < list.Count() && list.NumberOfColumnDC(i) >= 3; ++i)
            angles.push_back({{list.GetStringDC(i, 0).trimmed(), list.GetStringDC(i, 1).trimmed(),
                               list.GetStringDC(i, 2).trimmed()}});
        if (i < list.Count() && isTag(list.line(i), u"C"))
            for (++i; i < list.Count() && list.NumberOfColumnDC(i) >= 2; ++i) {
                if (isTag(list.line(i), u"PV"))
                    break;
                sides.push_back({{list.GetStringDC(i, 0).trimmed(), list.GetStringDC(i, 1).trimmed()}});
            }
    } else if (list.Count() > 1 && list.NumberOfColumnDC(1) >= 5) {
        const int lines = list.Count();
        // Both counts are clamped to 0 up to the number of lines, so a negative or huge count
        // cannot drive the loops out of range. With counts 4 and 5 the angles take indexes 3 to 6
        // and the sides 7 to 11; column 0 holds the row's own number, so names start at column 1.
        const int A = std::clamp(list.GetIntegerDC(1, 0), 0, lines), S = std::clamp(list.GetIntegerDC(1, 1), 0, lines);
        int i = 3;
        for (int k = 0; k < A && i < lines; ++k, ++i)
            if (list.NumberOfColumnDC(i) >= 4)
                angles.push_back({{list.GetStringDC(i, 1).trimmed(), list.GetStringDC(i, 2).trimmed(),
                                   list.GetStringDC(i, 3).trimmed()}});
        for (int k = 0; k < S && i < lines; ++k, ++i)
            if (list.NumberOfColumnDC(i) >= 3)
                sides.push_back({{list.GetStringDC(i, 1).trimmed(), list.GetStringDC(i, 2).trimmed()}});
    }
    const QSet<QString> points = pointNames(doc.Gridtoado);
    const auto fill = [&](GridModel& g, const std::vector<Row>& rows) {
        if (rows.empty())
            return;
        // Room for the heading, the rows and one blank row, with at least 16 in total: 20 rows
        // give 22.
        g.setRowCount(std::max(int(rows.size()) + 2, 16));
        int n = 0;
        for (const Row& row : rows) {
            bool all = true;
            for (const QString& name : row.names)
                all = all && points.contains(name);
            if (!all)
                continue;
            // n counts accepted rows only, so the numbers stay consecutive when a row with an
            // unknown name is passed over: of three rows with the second rejected, the third
            // becomes number 2.
            ++n;
            g.setCell(0, n, QString::number(n));
            for (int c = 0; c < int(row.names.size()); ++c)
                g.setCell(c + 1, n, row.names[c]);
        }
    };
    fill(doc.Gridtengoc, angles);
    fill(doc.GridTencanh, sides);
    // Done even when no row was accepted; LoadFile therefore decides on a single traverse, which
    // needs 0 here, after this call.
    if (doc.settings.RadioGroupDH == 0)
        doc.settings.RadioGroupDH = 1;
    return true;
}

BuilderLoadResult LoadFile(BuilderDocument& doc, const QString& file)
{
    BuilderLoadResult result;
    if (!QFileInfo::exists(file))
        return result;
    Snapshot before;
    GridModel* grids[] = {&doc.Gridtoado, &doc.Gridtengoc, &doc.GridTencanh};
    for (int k = 0; k < 3; ++k)
        before.parts[k] = Snapshot::take(*grids[k]);
    try {
        aLineText list;
        SetLogFileName(file);
        if (!list.LoadFromFile(file) && list.isEmpty())
            platform::fail(QStringLiteral("Không đọc được tệp: [") + file + QLatin1Char(']'));
        if (list.isEmpty())
            return result;
        // Each line could be a row of any of the three kinds, so every grid gets the line count
        // plus the heading before cells are set.
        for (GridModel* g : grids)
            raise(*g, list.Count() + 1);
        GridModel& t = doc.Gridtoado;
        GridModel& a = doc.Gridtengoc;
        GridModel& s = doc.GridTencanh;
        const auto sectionOf = [&](int i) {
            // A tag must stand alone on its line, so a point named GOC with coordinates after it
            // remains a point row.
            if (list.NumberOfColumn(i) != 1)
                return 0;
            const QString w = list.at(i).trimmed().toUpper();
            return w == QStringLiteral("GOC") ? 1 : w == QStringLiteral("CANH") ? 2 : 0;
        };
        // F1 and F2 are the line numbers of the first two known points and N that of the first new
        // point with four columns, counted from 1 so that 0 means none found. k is the last point
        // row filled.
        int k = 0, i = 0, F1 = 0, F2 = 0, N = 0;
        for (; i < list.Count(); ++i) {
            if (sectionOf(i))
                break;
            const int n = list.NumberOfColumn(i);
            if (n < 3)
                continue;
            ++k;
            t.setCell(0, k, QString::number(k));
            for (int c = 0; c < 3; ++c)
                t.setCell(c + 1, k, list.GetString(i, c).trimmed());
            t.setCell(4, k, QString());
            if (!t.hasCheckBox(kKnownColumn, k))
                t.addCheckBox(kKnownColumn, k, false);
            bool known = false;
            // With four columns the last is either the mark or a height. With five or more the
            // fourth is the height and the fifth the mark: P1, X, Y, 12.5, * gives height 12.5 and
            // a known point.
            if (n == 4) {
                const QString f = list.GetString(i, 3).trimmed();
                if (isMark(f))
                    known = true;
                else if (!isZeroOrNoNumber(f))
                    t.setCell(4, k, f);
                if (!known && !N)
                    N = i + 1;
            } else if (n >= 5) {
                const QString hgt = list.GetString(i, 3).trimmed();
                if (!isZeroOrNoNumber(hgt))
                    t.setCell(4, k, hgt);
                known = isMark(list.GetString(i, 4).trimmed());
            }
            t.setCheckBoxState(kKnownColumn, k, known);
            if (known) {
                if (!F1)
                    F1 = i + 1;
                else if (!F2)
                    F2 = i + 1;
            }
        }
        int na = 0, ns = 0;
        bool haveAngles = false, haveSides = false;
        const auto angleRow = [&](int line) {
            ++na;
            a.setCell(0, na, QString::number(na));
            for (int c = 0; c < 3; ++c)
                a.setCell(c + 1, na, list.GetString(line, c).trimmed());
        };
        const auto sideRow = [&](int line) {
            ++ns;
            s.setCell(0, ns, QString::number(ns));
            for (int c = 0; c < 2; ++c)
                s.setCell(c + 1, ns, list.GetString(line, c).trimmed());
        };
        // The sections in either order.
        while (i < list.Count()) {
            const int sec = sectionOf(i);
            ++i;
            if (sec == 1) {
                haveAngles = true;
                for (; i < list.Count() && !sectionOf(i); ++i)
                    if (list.NumberOfColumn(i) >= 3)
                        angleRow(i);
            } else if (sec == 2) {
                haveSides = true;
                for (; i < list.Count() && !sectionOf(i); ++i)
                    if (list.NumberOfColumn(i) >= 2)
                        sideRow(i);
            }
        }
        t.setRowCount(std::max(k + 2, 16));
        a.setRowCount(std::max(na + 2, 16));
        s.setRowCount(std::max(ns + 2, 16));
        // A tag alone counts as a section, even with no rows under it; rows taken from the
        // companion file do not set this flag.
        result.figureSection = haveAngles || haveSides;
        if (result.figureSection && doc.settings.RadioGroupDH == 0)
            doc.settings.RadioGroupDH = 1;
        // Runs after the points are in the grid, because the companion's rows are filtered by
        // their names. Its result is not needed: without such a file the grids stay as read.
        if (!haveAngles || !haveSides)
            LoadFileGC(doc, StripPathExt(file) + QStringLiteral(".gc"));
        if (F1 && F1 < N && N < F2) {
            doc.settings.RadioGroupDH = 0;
            result.singleTraverse = true;
        }
    } catch (...) {
        for (int k = 0; k < 3; ++k)
            Snapshot::put(before.parts[k], *grids[k]);
        throw;
    }
    doc.Filename = file;
    result.read = true;
    return result;
}

bool SaveFile(const BuilderDocument& doc, const QString& file, QString* error)
{
    const QChar tab = QLatin1Char('\t');
    const GridModel& t = doc.Gridtoado;
    // A section row whose names all are there.
    const auto whole = [](const GridModel& g, int names, int r) {
        for (int c = 1; c <= names; ++c)
            if (TrimToToken(g.cellView(c, r)).isEmpty())
                return false;
        return true;
    };
    const auto lines = [&](FileText& out) {
        for (int r = 1; r < t.rowCount(); ++r) {
            if (Cleaned(t, 1, r).isEmpty() || Cleaned(t, 2, r).isEmpty() || Cleaned(t, 3, r).isEmpty())
                continue;
            const QStringView h = t.cellView(4, r).trimmed();
            out.text += t.cellView(1, r).trimmed();
            out.text += tab;
            out.text += t.cellView(2, r).trimmed();
            out.text += tab;
            out.text += t.cellView(3, r).trimmed();
            out.text += tab;
            // An empty height is written as 0.000 to hold the fourth column, so that the mark
            // stays fifth; LoadFile turns the zero back into a blank.
            out.text += h.isEmpty() ? QStringView(u"0.000") : h;
            bool on = false;
            if (t.getCheckBoxState(kKnownColumn, r, &on) && on)
                out.text += QStringLiteral("\t*");
            out.add(QStringView());
        }
        // A section's tag, then its whole rows; no tag without a row.
        const auto section = [&](const GridModel& g, int names, const QString& tag) {
            bool tagged = false;
            for (int r = 1; r < g.rowCount(); ++r) {
                if (!whole(g, names, r))
                    continue;
                // The tag waits for the first whole row, since LoadFile takes a bare tag for a
                // section that is present and would not look in the companion file for it.
                if (!tagged)
                    out.add(tag);
                tagged = true;
                for (int c = 1; c <= names; ++c) {
                    if (c > 1)
                        out.text += tab;
                    out.text += TrimToToken(g.cellView(c, r));
                }
                out.add(QStringView());
            }
        };
        section(doc.Gridtengoc, 3, QStringLiteral("Goc"));
        section(doc.GridTencanh, 2, QStringLiteral("Canh"));
    };
    bool empty = false;
    const QByteArray bytes = FileBytes(lines, &empty);
    if (empty)
        return true;
    return platform::writeFileAtomically(file, bytes, error);
}

void EnterNextCell(BuilderDocument& doc, int which)
{
    GridModel& g = which == 0 ? doc.Gridtoado : which == 1 ? doc.Gridtengoc : doc.GridTencanh;
    int col = g.col(), row = g.row();
    // The row is added before the move, so that row + 1 exists below; its number equals its index,
    // and a point row also gets an unticked box in the last column.
    if (row >= g.rowCount() - 1) {
        g.setRowCount(g.rowCount() + 1);
        g.setCell(0, g.rowCount() - 1, QString::number(g.rowCount() - 1));
        if (which == 0)
            g.addCheckBox(g.columnCount() - 1, g.rowCount() - 1, false);
    }
    const auto name = [&](int c, int r) { return r >= 1 ? g.cell(c, r).trimmed() : QString(); };
    if (which == 0) {
        const int heightColumn = g.columnCount() - 2;
        if (col == heightColumn) {
            const int next = row + 1;
            if (name(1, next).isEmpty()) {
                const QString up = name(1, row), up2 = name(1, row - 1);
                // The direction follows the two names above: with numbers 5 then 4 the next name
                // counts down, with 4 then 5 it counts up. This takes two data rows above, hence
                // next of at least 3; equal numbers count up.
                const bool down = next >= 3 && PointNameNumber(up) < PointNameNumber(up2);
                g.setCell(1, next, down ? PrevPointName(up) : NextPointName(up));
            }
            g.setCurrentCell(1, next);
            return;
        }
        if (col == 1 && !g.hasCheckBox(g.columnCount() - 1, row))
            g.addCheckBox(g.columnCount() - 1, row, false);
        g.setCurrentCell(col + 1, row);
        return;
    }
    const int last = g.columnCount() - 1;
    if (col >= last) {
        const int next = row + 1;
        // A new row goes on from the last name of the row above. With the current cell in the
        // heading, next is 1 and there is no name to follow.
        if (next >= 2 && name(1, next).isEmpty())
            g.setCell(1, next, NextPointName(name(last, row)));
        g.setCurrentCell(1, next);
        return;
    }
    ++col;
    if (name(col, row).isEmpty()) {
        // The third name of an angle continues the run from left to station: left 7 and station 6
        // propose the name before the station, left 5 and station 6 the one after. Other cells
        // follow the name to their left.
        if (which == 1 && col == last) {
            const QString middle = name(2, row), left = name(1, row);
            g.setCell(col, row, PointNameNumber(middle) < PointNameNumber(left) ? PrevPointName(middle) : NextPointName(middle));
        } else {
            g.setCell(col, row, NextPointName(name(col - 1, row)));
        }
    }
    g.setCurrentCell(col, row);
}

} // namespace plane
