#include "profile/editor/levelling_entry.h"

#include "common/column_rules.h"

namespace profile {

using platform::GridColor;
using platform::GridModel;

namespace {

const QString kBackLabel = QStringLiteral("Số đọc sau");
const QString kSideLabel = QStringLiteral("Số đọc tỏa");
const QString kForeLabel = QStringLiteral("Số đọc trước");
const QString kHeightLabel = QStringLiteral("Cao độ mốc");

// The current cell of the grid and the moves of Enter from it.
struct Entry {
    GridModel& g;
    const LevellingHooks& h;
    int c, r;

    Entry(GridModel& grid, const LevellingHooks& hooks) : g(grid), h(hooks), c(grid.col()), r(grid.row()) {}

    QString text(int col, int row) const { return g.cell(col, row).trimmed(); }
    bool has(int col, int row) const { return !text(col, row).isEmpty(); }
    bool has(int col) const { return has(col, r); }
    bool last() const { return r >= g.rowCount() - 1; }
    void mark(int col, int row, GridColor color) { g.setCellColor(col, row, color); }
    void unmark(int col, int row) { g.setCellColor(col, row, platform::kGridWindow); }
    void go(int col, int row) { g.setCurrentCell(col, row); }
    // A numbered row below the last one, the cursor in it at `col`. One undo
    // step, so the history of what was typed survives; an empty row is no edit.
    int append(int col)
    {
        const int n = g.rowCount();
        const bool modified = g.modified();
        {
            GridModel::UndoGroup step(g);
            g.insertRows(n, 1);
            g.setCell(0, n, QString::number(n));
        }
        g.setModified(modified);
        go(col, n);
        return n;
    }
    // The next row at `col`, appended on the last row; returns it.
    int next(int col)
    {
        if (last())
            return append(col);
        go(col, r + 1);
        return r + 1;
    }
    int next() { return next(c); }
    bool bad(int col, const QString& label) { return KiemtraSothuc(g, col, label, r, h); }
};

// ---- Detail table

// The loop closed on row E, written into its closure cell; a row without a
// start benchmark above it closes nothing.
void writeDetailClosure(Entry& e, int E)
{
    QString name;
    const long double f = sskhepTDong(e.g, E, &name, e.h);
    e.g.setCell(dNote, E, name.isEmpty() ? QString()
                                         : QStringLiteral("Sai số khép mốc (") + name + QStringLiteral(") fh = ") +
                                               LevellingFixed(f, 3));
}

// Where Enter goes from a reading on a row with a back reading: to the side
// reading of a named next row, the fore reading of a next turning point that
// still lacks it (staying when it has both), else down.
void afterSetUp(Entry& e, int col)
{
    const int n = e.r + 1;
    if (e.has(dName, n))
        e.go(dSide, n);
    else if (e.has(dBack, n) && !e.has(dFore, n))
        e.go(dFore, n);
    else if (e.has(dBack, n) && e.has(dFore, n))
        e.go(col, e.r);
    else
        e.go(col, n);
}

void detailName(Entry& e)
{
    if (!e.has(dName))
        e.unmark(dName, e.r);
    else if (e.has(dBack))
        e.mark(dName, e.r, kLevelHighlight);
    else if (e.has(dSide))
        e.mark(dName, e.r, kLevelRose);
    e.next();
}

void detailBack(Entry& e)
{
    const bool reading = e.has(dBack);
    if (e.has(dName)) {
        if (reading) {
            if (e.bad(dBack, kBackLabel))
                return;
            e.mark(dName, e.r, kLevelHighlight);
            e.mark(dBack, e.r, kLevelGreen);
        } else {
            e.unmark(dBack, e.r);
        }
        if (e.last())
            e.append(e.c);
        else if (reading && e.has(dName, e.r + 1))
            e.go(dSide, e.r + 1);
        else
            e.go(e.c, e.r + 1);
        return;
    }
    if (!reading) {
        e.unmark(dBack, e.r);
        e.next();
        return;
    }
    if (e.bad(dBack, kBackLabel))
        return;
    e.mark(dBack, e.r, kLevelGreen);
    if (e.last())
        e.append(e.c);
    else if (!e.has(dFore))
        e.go(dFore, e.r); // a turning point's fore reading comes next
    else
        afterSetUp(e, e.c);
}

void detailSide(Entry& e)
{
    if (!e.has(dSide)) {
        e.unmark(dSide, e.r);
        e.next();
        return;
    }
    if (e.bad(dSide, kSideLabel))
        return;
    if (!e.has(dName)) {
        // A side shot wants its point name.
        e.mark(dName, e.r, e.last() ? kLevelRed : kLevelYellow);
        e.next();
        return;
    }
    e.mark(dName, e.r, kLevelRose);
    e.mark(dSide, e.r, kLevelRose);
    if (e.last()) {
        e.append(e.c);
        return;
    }
    const int n = e.r + 1;
    if (n == e.g.rowCount() - 1 || e.has(dName, n))
        e.go(e.c, n);
    else if (e.has(dBack, n) && !e.has(dFore, n))
        e.go(dFore, n);
    else if (!e.has(dBack, n))
        e.go(dBack, n);
    // Past a turning point to the next side shot.
    if (n < e.g.rowCount() - 1 && e.has(dBack, n) && e.has(dFore, n))
        e.go(dSide, n + 1);
}

void detailFore(Entry& e)
{
    if (!e.has(dFore)) {
        e.unmark(dFore, e.r);
        e.next();
        return;
    }
    if (e.bad(dFore, kForeLabel))
        return;
    e.mark(dFore, e.r, kLevelGreen);
    if (e.last())
        e.append(e.c);
    else if (e.has(dBack))
        afterSetUp(e, e.c);
    else
        e.go(dBack, e.r);
}

void detailHeight(Entry& e)
{
    if (!e.has(dHeight)) {
        e.unmark(dHeight, e.r);
        e.next(dName);
        return;
    }
    if (e.bad(dHeight, kHeightLabel))
        return;
    if (e.has(dName))
        e.mark(dName, e.r, kLevelHighlight);
    e.mark(dHeight, e.r, kLevelSkyBlue);
    const int n = e.next(dName);
    if (!(e.has(dName) && e.has(dFore)))
        return;
    // A closing benchmark: the next loop starts on it, with its name and
    // height. A row below that already names another point keeps it.
    const QString name = e.text(dName, e.r);
    const QString below = e.text(dName, n);
    if (below.isEmpty() || below.toUpper() == name.toUpper()) {
        e.g.setCell(dName, n, e.g.cell(dName, e.r).trimmed());
        e.g.setCell(dHeight, n, e.text(dHeight, e.r));
        e.mark(dName, n, kLevelHighlight);
        e.mark(dHeight, n, kLevelSkyBlue);
    }
    writeDetailClosure(e, e.r);
}

// ---- General table

// The section ending on row E: its difference and its text; a row without a
// start above it has neither.
void writeSection(Entry& e, int E)
{
    QString dh, section;
    ChenhcaoDong(e.g, E, &dh, &section, e.h);
    e.g.setCell(gDh, E, dh);
    e.g.setCell(gSection, E, dh.isEmpty() ? QString() : section);
}

// The closure of the benchmarks ending on row E; none without a start.
void writeGeneralClosure(Entry& e, int E)
{
    QString name;
    const long double f = sskhep1TDong(e.g, E, &name, e.h);
    e.g.setCell(gNote, E, name.isEmpty() ? QString()
                                         : QStringLiteral("Khép mốc ") + name + QStringLiteral(": fh = ") +
                                               LevellingFixed(f, 3));
}

// The row appended below a named row carries its name on.
void carryName(Entry& e, int n) { e.g.setCell(gName, n, e.g.cell(gName, e.r).trimmed()); }

void generalName(Entry& e)
{
    const bool named = e.has(gName), fore = e.has(gFore);
    if (named && fore) {
        if (e.bad(gFore, kForeLabel))
            return;
        if (e.has(gKnown) && e.bad(gKnown, kHeightLabel))
            return;
        writeSection(e, e.r);
        if (e.has(gKnown)) {
            e.mark(gName, e.r, kLevelHighlight);
            e.mark(gKnown, e.r, kLevelSkyBlue);
            e.mark(gFore, e.r, kLevelRose);
            writeGeneralClosure(e, e.r);
        }
    }
    if (!e.last()) {
        e.go(e.c, e.r + 1);
        return;
    }
    const bool carry = named && (fore || (e.r > 1 && !e.has(gName, e.r - 1)));
    const int n = e.append(e.c);
    if (carry)
        carryName(e, n);
}

void generalBack(Entry& e)
{
    const bool named = e.has(gName), reading = e.has(gBack);
    if (reading && e.bad(gBack, kBackLabel))
        return;
    if (named) {
        if (!e.last()) {
            if (reading)
                e.mark(gBack, e.r, kLevelGreen);
            e.go(e.c, e.r + 1);
            return;
        }
        const bool fore = e.has(gFore);
        if (!reading && fore)
            e.mark(gFore, e.r, kLevelRose);
        const int n = e.append(e.c);
        if (fore)
            carryName(e, n);
        return;
    }
    if (reading)
        e.mark(gBack, e.r, kLevelGreen);
    else
        e.unmark(gBack, e.r);
    e.next();
}

void generalFore(Entry& e)
{
    if (!e.has(gFore)) {
        e.unmark(gFore, e.r);
        e.next();
        return;
    }
    if (e.bad(gFore, kForeLabel))
        return;
    e.mark(gFore, e.r, kLevelRose);
    const bool named = e.has(gName), wasLast = e.last();
    if (named)
        writeSection(e, e.r);
    const int n = e.next();
    if (wasLast && named)
        carryName(e, n);
}

void generalKnown(Entry& e)
{
    const bool named = e.has(gName), fore = e.has(gFore), wasLast = e.last();
    if (!e.has(gKnown)) {
        e.unmark(gKnown, e.r);
        const int n = e.next(gName);
        if (wasLast && named && fore) {
            e.mark(gFore, e.r, kLevelRose);
            carryName(e, n);
        }
        return;
    }
    if (e.bad(gKnown, kHeightLabel))
        return;
    if (named)
        e.mark(gName, e.r, kLevelHighlight);
    if (named || wasLast)
        e.mark(gKnown, e.r, kLevelSkyBlue);
    const int n = e.next(gName);
    if (!(named && fore))
        return;
    // A closing benchmark: its section first, so that the closure sums the
    // difference just typed.
    e.mark(gFore, e.r, kLevelRose);
    writeSection(e, e.r);
    writeGeneralClosure(e, e.r);
    if (wasLast) {
        carryName(e, n);
        e.g.setCell(gKnown, n, e.text(gKnown, e.r));
        e.mark(gName, n, kLevelHighlight);
        e.mark(gKnown, n, kLevelSkyBlue);
        return;
    }
    // The row below, when it goes on from this benchmark, shows it.
    for (const auto& [col, color] : {std::pair{int(gName), kLevelHighlight}, std::pair{int(gFore), kLevelRose},
                                     std::pair{int(gKnown), kLevelSkyBlue}})
        if (e.has(col, n))
            e.mark(col, n, color);
}

void generalNotes(Entry& e)
{
    if (!e.last()) {
        e.go(e.c, e.r + 1);
        return;
    }
    const bool carry = e.has(gName) && e.has(gFore);
    if (carry)
        e.mark(gFore, e.r, kLevelRose);
    const int n = e.append(e.c);
    if (carry)
        carryName(e, n);
}

} // namespace

bool KiemtraSothuc(GridModel& g, int col, const QString& label, int row, const LevellingHooks& h)
{
    const QString t = g.cell(col, row).trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    ParseColumnDouble(t, &ok);
    if (ok)
        return false;
    if (h.warn)
        h.warn(label + QStringLiteral(" nhập không đúng số thực"));
    g.setCurrentCell(col, row);
    return true;
}

void NhapDCCT(GridModel& g, const LevellingHooks& h)
{
    Entry e(g, h);
    if (e.r < 1 || e.r >= g.rowCount())
        return;
    switch (e.c) {
    case dName: detailName(e); break;
    case dBack: detailBack(e); break;
    case dSide: detailSide(e); break;
    case dFore: detailFore(e); break;
    case dHeight: detailHeight(e); break;
    default: break;
    }
}

void NhapDCTQ(GridModel& g, const LevellingHooks& h)
{
    Entry e(g, h);
    if (e.r < 1 || e.r >= g.rowCount())
        return;
    switch (e.c) {
    case gName: generalName(e); break;
    case gBack: generalBack(e); break;
    case gFore: generalFore(e); break;
    case gKnown: generalKnown(e); break;
    case gSection:
    case gDh:
    case gNote: generalNotes(e); break;
    default: break;
    }
}

} // namespace profile
