/*
 * Shapes the three grids of a settlement document and turns typed or read text into dates and
 * columns. The cycle grid leads: SetValueColumns takes the benchmark grid's width from its row
 * count, so the cycle rows must be in place before ArrangeGrids runs for a benchmark or cycle
 * chart. For an axis chart ArrangeGrids sizes the axis grid from PEditTruc instead. DeleteCK cuts
 * both grids in step and ends in ArrangeGrids to renumber them. Date text passes through
 * NormalizeDateText first, then TextToDate.
 */
#include "monitoring/settlement_document.h"

#include "common/column_rules.h"

#include <QDate>
#include <QRegularExpression>

namespace monitoring {

namespace {

// Day 0 for both TextToDate and DateToText, which keeps them inverse: 01/01/2000 is 36526.
const QDate kEpoch(1899, 12, 30);

void numberRows(platform::GridModel& g, int firstRow, int offset)
{
    for (int r = firstRow; r < g.rowCount(); ++r)
        g.setCell(0, r, QString::number(r - offset));
}

// `a` is the group's first column (1, 4, 7 ...), so a = 4 is titled as axis 2. With `keepTitle` a
// recognised title stays, which lets one typed or read from a file survive a rearrangement.
void labelAxisGroup(platform::GridModel& g, int a, bool keepTitle)
{
    g.setCell(a, 1, QStringLiteral("Tên điểm"));
    g.setCell(a + 1, 1, QStringLiteral("Lún(mm)"));
    g.setCell(a + 2, 1, QStringLiteral("Kh.cách(m)"));
    if (!keepTitle || !IsAxisTitle(g.cell(a, 0)))
        g.setCell(a, 0, QStringLiteral("Trục: X") + QString::number((a - 1) / 3 + 1));
}

} // namespace

// The axis grid's 7 columns match the default of two axes (3 * 2 + 1). ArrangeGrids narrows the
// benchmark grid from 25 columns to 3, as one empty cycle row needs. The flags are reset last so
// that these headings do not count as edits.
SettlementDocument::SettlementDocument() : GridCK(2, 2), GridDC(3, 25), GridT(7, 25)
{
    GridCK.setCell(0, 0, QStringLiteral("Chu kỳ"));
    GridCK.setCell(1, 0, QStringLiteral("Thời gian"));
    GridT.setFixedRows(2);
    ArrangeGrids(*this);
    setModified(false);
}

void SettlementDocument::setModified(bool on)
{
    GridCK.setModified(on);
    GridDC.setModified(on);
    GridT.setModified(on);
}

// Headings, input kind, chart kind, scales and project text stay. Since the file name goes too,
// ReadSettlementText saves it beforehand and puts it back.
void SettlementDocument::clear()
{
    filename.clear();
    for (platform::GridModel* g : {&GridCK, &GridDC}) {
        for (int r = g->fixedRows(); r < g->rowCount(); ++r)
            for (int c = g->fixedColumns(); c < g->columnCount(); ++c)
                g->setCell(c, r, QString());
        g->clearUndoHistory();
    }
    GridCK.setRowCount(2);
    for (int r = 2; r < GridT.rowCount(); ++r)
        for (int c = 1; c < GridT.columnCount(); ++c)
            GridT.setCell(c, r, QString());
    setModified(false);
}

QString NormalizeDateText(const QString& text)
{
    // The search stops at the second separator; a third stays in the year part, and TextToDate
    // then rejects the text.
    int first = -1, second = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'/' || text[i] == u'-') {
            if (first < 0)
                first = i;
            else {
                second = i;
                break;
            }
        }
    }
    if (first < 0)
        return text;
    QString day, month, year;
    bool hasDay = false;
    if (second >= 0) {
        day = text.left(first);
        month = text.mid(first + 1, second - first - 1);
        year = text.mid(second + 1);
        hasDay = true;
    } else {
        month = text.left(first);
        year = text.mid(first + 1);
    }
    if (day.size() == 1)
        day.prepend(u'0');
    if (month.size() == 1)
        month.prepend(u'0');
    // "7/9/05" becomes "07/09/2005". Ranges are not checked here: "45/13/21" comes out as
    // "45/13/2021" and fails in TextToDate.
    if (year.size() == 2)
        year.prepend(QStringLiteral("20"));
    if (hasDay && !day.isEmpty() && !month.isEmpty() && !year.isEmpty())
        return day + u'/' + month + u'/' + year;
    if (!hasDay && !month.isEmpty() && !year.isEmpty())
        return QStringLiteral("01/") + month + u'/' + year;
    return text;
}

QString DateErrorCaption() { return QStringLiteral("Nhập thời gian của chu kỳ"); }

QString DateErrorText(const QString& text)
{
    return QStringLiteral("Chuỗi: \"") + text + QStringLiteral("\" không đúng định dạng ngày... \"Nhập lại\"!");
}

// `error` is left untouched for an empty or valid date, so callers can start with an empty string
// and test it afterwards.
double TextToDate(const QString& text, QString* error)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return kNoDate;
    // Slashes alone are accepted, so dashed dates must be normalized first.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,4})$"));
    const QRegularExpressionMatch m = re.match(t);
    QDate date;
    if (m.hasMatch()) {
        int y = m.captured(3).toInt();
        // Years of one or two digits count from 2000; three digits are taken literally.
        if (m.captured(3).size() <= 2)
            y += 2000;
        date = QDate(y, m.captured(2).toInt(), m.captured(1).toInt());
    }
    if (!date.isValid()) {
        if (error)
            *error = DateErrorText(t);
        return kNoDate;
    }
    return double(kEpoch.daysTo(date));
}

// Test for kNoDate before calling: -9999 would print as a real day in 1872.
QString DateToText(double date)
{
    return kEpoch.addDays(qint64(date)).toString(QStringLiteral("dd/MM/yyyy"));
}

// The third character is not compared, so accented and plain spellings both pass, and case is
// folded for ASCII letters alone.
bool IsAxisTitle(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.size() < 4)
        return false;
    auto up = [](QChar c) { return c.unicode() < 128 ? c.toUpper() : c; };
    return up(t[0]) == u'T' && up(t[1]) == u'R' && up(t[3]) == u'C';
}

// Column 2 holds cycle 1 for heights but cycle 2 for settlements, which have no column for the
// first cycle.
QString ValueHeader(InputKind input, int col)
{
    return input == InputKind::Height ? QStringLiteral("H(m)-C.kỳ ") + QString::number(col - 1)
                                      : QStringLiteral("S(mm)-C.kỳ ") + QString::number(col);
}

void SetValueColumns(SettlementDocument& d)
{
    const int rows = d.GridCK.rowCount();
    // Three cycles make 4 rows: heights get 5 columns (values in 2 to 4), settlements 4 (values in
    // 2 and 3).
    const int cols = d.input == InputKind::Height ? rows + 1 : rows;
    d.GridDC.setColumnCount(std::max(2, cols));
    d.GridDC.setCell(0, 0, QStringLiteral("TT"));
    d.GridDC.setCell(1, 0, QStringLiteral("Tên điểm"));
    for (int c = 2; c < d.GridDC.columnCount(); ++c)
        d.GridDC.setCell(c, 0, ValueHeader(d.input, c));
}

void ArrangeGrids(SettlementDocument& d)
{
    if (d.chart == ChartKind::Axis) {
        d.sEdit1 = QStringLiteral("0.1");
        d.sEdit3 = QStringLiteral("1");
        d.sEdit2 = QStringLiteral("1");
        platform::GridModel& g = d.GridT;
        g.setColumnCount(3 * d.PEditTruc + 1);
        g.setRowCount(std::max(g.rowCount(), 3));
        g.setCell(0, 0, QString());
        g.setCell(0, 1, QStringLiteral("TT"));
        // `a` steps over whole groups: 7 columns give a = 1 and 4.
        for (int a = 1; a <= g.columnCount() - 3; a += 3)
            labelAxisGroup(g, a, true);
        // Two heading rows come first, so row 2 is numbered 1.
        numberRows(g, 2, 1);
        return;
    }
    d.sEdit1 = QStringLiteral("1");
    d.sEdit3 = QStringLiteral("10");
    d.sEdit2 = QStringLiteral("1");
    d.GridDC.setCell(0, 0, QStringLiteral("TT"));
    numberRows(d.GridDC, 1, 0);
    numberRows(d.GridCK, 1, 0);
    SetValueColumns(d);
}

void SetAxisCount(SettlementDocument& d, int n)
{
    // The same ceiling of 10000 axes applies when an axis file is read.
    n = std::clamp(n, 1, 10000);
    d.PEditTruc = n;
    platform::GridModel& g = d.GridT;
    g.setColumnCount(3 * n + 1);
    labelAxisGroup(g, 3 * n - 2, false);
}

// Each removal shifts the rows below it, so the search restarts from row 1. Every pass removes a
// row or leaves the loop.
void DeleteCK(SettlementDocument& d)
{
    for (;;) {
        int r = 1;
        while (r < d.GridCK.rowCount() && !d.GridCK.cell(1, r).trimmed().isEmpty())
            ++r;
        // The last row stays as the one empty row of a grid without cycles.
        if (r >= d.GridCK.rowCount() || d.GridCK.rowCount() <= 2)
            break;
        // The value column of that cycle goes with it.
        const int col = d.input == InputKind::Height ? r + 1 : r;
        // The lower bound protects the name column: with settlements, row 1 maps to column 1.
        if (col >= 2 && col < d.GridDC.columnCount())
            d.GridDC.removeColumns(col, 1);
        d.GridCK.removeRows(r, 1);
    }
    ArrangeGrids(d);
}

QStringList SplitColumns(const QString& line)
{
    QStringList out;
    if (line.contains(u'\t')) {
        for (const QString& f : line.split(u'\t'))
            out.append(f.trimmed());
        // Saved lines may begin with a tab, hence the empty first field. Empty fields in the
        // middle stay, as they hold a column's position: "A", "", "5".
        while (!out.isEmpty() && out.first().isEmpty())
            out.removeFirst();
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    QString cur;
    for (QChar c : line) {
        if (IsColumnChar(c.unicode(), ColumnRule::Normal))
            cur.append(c);
        else if (!cur.isEmpty()) {
            out.append(cur);
            cur.clear();
        }
    }
    if (!cur.isEmpty())
        out.append(cur);
    return out;
}

// The views point into the text behind `line`, which must outlive them. Reusing `out` from line to
// line saves allocations.
void SplitColumnViews(QStringView line, std::vector<QStringView>& out)
{
    out.clear();
    if (line.contains(u'\t')) {
        for (qsizetype from = 0;;) {
            const qsizetype tab = line.indexOf(u'\t', from);
            out.push_back(line.mid(from, (tab < 0 ? line.size() : tab) - from).trimmed());
            if (tab < 0)
                break;
            from = tab + 1;
        }
        size_t last = out.size();
        while (last > 0 && out[last - 1].isEmpty())
            --last;
        size_t first = 0;
        while (first < last && out[first].isEmpty())
            ++first;
        // The tail is erased before the head, because erasing the head first would shift the
        // position `last` refers to. If all fields are empty, both indexes are 0 and `out` ends
        // empty.
        out.erase(out.begin() + qsizetype(last), out.end());
        out.erase(out.begin(), out.begin() + qsizetype(first));
        return;
    }
    // `start` is the beginning of the current run of column characters, or -1 between runs, so
    // several separators in a row make no empty column.
    qsizetype start = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (IsColumnChar(line[i].unicode(), ColumnRule::Normal)) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            out.push_back(line.mid(start, i - start));
            start = -1;
        }
    }
    if (start >= 0)
        out.push_back(line.mid(start));
}

} // namespace monitoring
