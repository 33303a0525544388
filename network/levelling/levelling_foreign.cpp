/*
 * Exchanges a levelling document with two text formats that refer to points by number, and with
 * spreadsheet workbooks. The text loaders work out from the counts on the second line where each
 * block starts, build a table from point number to name, and use it to fill the heights,
 * differences and routes grids. SavePickNet does the reverse and numbers the points itself. No
 * loader here starts a new document, so settings the source does not give stay as they were.
 * Workbooks keep the page settings in the same side file as the native format.
 */
#include "network/levelling/levelling_foreign.h"

#include "common/a_string_list.h"
#include "common/line_text.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/input_error_window.h"
#include "common/names.h"
#include "network/levelling/levelling_file.h"
#include "network/plane/foreign_points.h"
#include "network/plane/plane_document.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/xls/xls_grid.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace levelling {

using platform::GridModel;
using plane::Cleaned;

namespace {

// A line past the end counts as having no fields, so the loaders can probe optional lines without
// testing the length of the list each time.
int fieldCount(aLineText& list, int line) { return line < list.Count() ? list.NumberOfColumnDC(line) : 0; }
// A missing field reads as empty text, the same as a blank one.
QString field(aLineText& list, int line, int col)
{
    return col < fieldCount(list, line) ? list.GetStringDC(line, col).trimmed() : QString();
}

void finishRows(GridModel& g, int last) { g.setRowCount(std::max(last + 1, 30)); }

// Grows the grid to hold the cell. The loaders call it with column 0 to create a row, then set the
// other cells of that row directly.
void putCell(GridModel& g, int col, int row, const QString& text)
{
    if (g.rowCount() <= row)
        g.setRowCount(row + 1);
    if (g.columnCount() <= col)
        g.setColumnCount(col + 1);
    g.setCell(col, row, text);
}

using PointTable = plane::ForeignPointTable;
using plane::BadForeignPointNumber;
using plane::ZeroPadded;

// An empty route leaves just its row text. Otherwise the grid is widened before any name is set;
// column c takes points[c - 1], as column 0 holds the row text. The file and line go along with
// each number looked up in the table.
void putRoute(GridModel& g, int r, const std::vector<int>& points, const PointTable& table, const QString& file,
              int line, const QString& rowText, bool bracketHeaders)
{
    putCell(g, 0, r, rowText);
    if (points.empty())
        return;
    if (g.columnCount() < int(points.size()) + 1)
        g.setColumnCount(int(points.size()) + 1);
    for (int c = 1; c <= int(points.size()); ++c) {
        g.setCell(c, 0, bracketHeaders ? QStringLiteral("(") + QString::number(c) + QLatin1Char(')')
                                       : QStringLiteral("Điểm ") + QString::number(c));
        g.setCell(c, r, table.at(file, line, points[std::size_t(c - 1)]));
    }
}

// These formats are written in the legacy encoding, unlike the native document, which is UTF-16.
bool writeLines(const QStringList& lines, const QString& file, QString* error)
{
    return platform::writeTextFile(file, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                   platform::TextEncoding::Legacy, error);
}

} // namespace

void LoadFilePickNet(LevellingDocument& doc, const QString& file)
{
    aLineText list;
    SetLogFileName(file);
    list.LoadFromFile(file);
    if (list.isEmpty())
        return;
    doc.settings.Edit34 = list.at(0).trimmed();
    const auto count = [&](int col) { return col < fieldCount(list, 1) ? list.GetIntegerDC(1, col) : 0; };
    // Counts beyond what the file can hold (a name or a known point a line)
    // read no further: the lines are not there.
    const int lines = list.Count();
    const int n = std::clamp(count(0), 0, lines), P = std::clamp(count(1), 0, lines), F = std::clamp(count(2), 0, lines);
    if (fieldCount(list, 1) >= 4)
        doc.settings.EditCT = field(list, 1, 3) + QStringLiteral("mm");
    PointTable table;
    GridModel& h = doc.Gridcaodogoc;
    const bool knownFirst = fieldCount(list, 2) >= 2;
    const int tableFirst = knownFirst ? F + 2 : 2; // line index of point 1
    for (int j = 0; j < P + F; ++j) {
        const QString name = tableFirst + j < lines ? field(list, tableFirst + j, 0) : QString();
        // Names are put in capitals in the order SavePickNet writes, heights first; in the other
        // order they stay as typed.
        table.add(knownFirst ? name.toUpper() : name);
    }
    const int knownFirstLine = knownFirst ? 2 : P + F + 2;
    for (int i = 0; i < F && knownFirstLine + i < lines; ++i) {
        const int line = knownFirstLine + i;
        putCell(h, 0, i + 1, QString::number(i + 1));
        if (fieldCount(list, line) == 0)
            continue;
        int number = 0;
        if (knownFirst) {
            bool ok = false;
            number = ParseColumnInt(field(list, line, 0), &ok);
            // An unreadable or zero number is replaced by the place in the list, known points
            // being numbered after the P new ones: with P = 3 the second known point gets 3 + 1 +
            // 1 = 5.
            if (!ok || number == 0)
                number = P + i + 1;
        } else {
            number = list.GetIntegerDC(line, 0);
        }
        h.setCell(1, i + 1, table.at(file, line, number));
        if (fieldCount(list, line) >= 2)
            h.setCell(2, i + 1, field(list, line, 1));
    }
    finishRows(h, F);
    GridModel& d = doc.Gridtridochenhcao;
    const int first = 2 * F + P + 2;
    for (int i = 0; i < n; ++i) {
        const int line = first + i;
        if (line >= list.Count())
            break;
        putCell(d, 0, i + 1, QString::number(i + 1));
        // A short line keeps its numbered row, so the later observations stay on the rows of their
        // own numbers.
        if (fieldCount(list, line) < 3)
            continue;
        d.setCell(1, i + 1, table.at(file, line, list.GetIntegerDC(line, 1)));
        d.setCell(2, i + 1, table.at(file, line, list.GetIntegerDC(line, 2)));
        // Field 0 is the observation's own number, so fields 3 and 4 match grid columns 3 and 4
        // without a shift. Either may be absent.
        for (int c = 3; c <= 4; ++c)
            if (fieldCount(list, line) > c)
                d.setCell(c, i + 1, field(list, line, c));
    }
    finishRows(d, n);
    GridModel& v = doc.Gridvongkhep;
    // Declared outside the loop and passed by address to each call, so what RouteLinePoints leaves
    // in it for one route is there for the next.
    QString width = QStringLiteral("001");
    int r = 0;
    // No count is given for the routes; they run to the end of the file. Blank lines do not use up
    // a route number.
    for (int line = first + n; line < list.Count(); ++line) {
        if (fieldCount(list, line) == 0)
            continue;
        ++r;
        putRoute(v, r, RouteLinePoints(list.at(line), r, &width), table, file, line, QStringLiteral("VK.") + QString::number(r), true);
    }
    finishRows(v, r);
}

// Collects the filled rows, numbers the points, then writes the blocks in the order
// LoadFilePickNet recognizes as heights first. Names are compared in ASCII capitals throughout, so
// "a1" and "A1" are one point.
bool SavePickNet(const LevellingDocument& doc, const QString& file, bool apnet, QString* error)
{
    const GridModel& h = doc.Gridcaodogoc;
    const GridModel& d = doc.Gridtridochenhcao;
    QStringList known, knownHeights;
    for (int r = 1; r < h.rowCount(); ++r)
        if (!Cleaned(h, 1, r).isEmpty()) {
            known << AsciiUpper(Cleaned(h, 1, r));
            knownHeights << Cleaned(h, 2, r);
        }
    std::vector<std::pair<QString, QString>> obs;
    // Rows without a from-name are left out, so an index into obs is not a grid row. With rows 1
    // and 3 filled, obsRow is {1, 3}, and the difference and weighting are later fetched through
    // it.
    std::vector<int> obsRow;
    for (int r = 1; r < d.rowCount(); ++r)
        if (!Cleaned(d, 1, r).isEmpty()) {
            obs.emplace_back(AsciiUpper(Cleaned(d, 1, r)), AsciiUpper(Cleaned(d, 2, r)));
            obsRow.push_back(r);
        }
    // LaptenDiem: the new points (to-names, then from-names, each once), then the known ones.
    QStringList names;
    QHash<QString, int> number;
    const QSet<QString> knownSet(known.begin(), known.end());
    // Known names are refused here because they have to be numbered after all the new ones. The
    // number is the size after appending, so it starts at 1.
    const auto add = [&](const QString& n) {
        if (n.isEmpty() || knownSet.contains(n) || number.contains(n))
            return;
        names << n;
        number.insert(n, int(names.size()));
    };
    for (const auto& o : obs)
        add(o.second);
    for (const auto& o : obs)
        add(o.first);
    const int newCount = int(names.size());
    // Each known row is appended, even a repeated name, so that row i keeps the number newCount +
    // i + 1 used in the heights block. A repeated name is looked up by its first number: with 4
    // new points and known A, B, A, observations at A use 5, not 7.
    for (const QString& k : known) {
        names << k;
        if (!number.contains(k))
            number.insert(k, int(names.size()));
    }
    const int total = int(names.size());
    QStringList lines{doc.settings.Edit34,
                      QStringLiteral("%1 %2 %3 %4")
                          .arg(obs.size())
                          .arg(newCount)
                          .arg(known.size())
                          .arg(platform::formatShortest(CriterionValue(doc.settings.EditCT)))};
    for (int i = 0; i < int(known.size()); ++i)
        lines << QString::number(newCount + i + 1) + QLatin1Char(' ') + knownHeights[i];
    lines << names;
    // The trim removes the blank left at the end when there is no weighting.
    for (int j = 0; j < int(obs.size()); ++j)
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(j + 1)
                     .arg(number.value(obs[std::size_t(j)].first))
                     .arg(number.value(obs[std::size_t(j)].second))
                     .arg(Cleaned(d, 3, obsRow[std::size_t(j)]), Cleaned(d, 4, obsRow[std::size_t(j)]))
                     .trimmed();
    const GridModel& v = doc.Gridvongkhep;
    if (!GridIsEmpty(v)) {
        // Route numbers and point numbers share one width, chosen from the total: 999 points give
        // 3 digits, 1000 give 4.
        const int width = total >= 1000 ? 4 : 3;
        int m = 0;
        for (int r = 1; r < v.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < v.columnCount(); ++c)
                cells << v.cell(c, r);
            // A row with fewer than three names is passed over, and the rows after it are still
            // written. The count of 4 includes the row number.
            if (ColumnCountDC(TrimToToken(cells.join(QLatin1Char(' ')))) < 4)
                continue;
            // m rises for written routes only, so their numbers have no gaps. Route 1 through
            // points 5, 2 and 12 gives "001 005 002 012" with apnet and "001005002012" without.
            QString line = ZeroPadded(++m, width);
            for (int c = 1; c < v.columnCount(); ++c) {
                const QString t = AsciiUpper(Cleaned(v, c, r));
                // Blank cells and texts that are not a numbered point are left out of the route.
                if (t.isEmpty() || !number.contains(t))
                    continue;
                line += (apnet ? QStringLiteral(" ") : QString()) + ZeroPadded(number.value(t), width);
            }
            lines << line;
        }
    }
    return writeLines(lines, file, error);
}

void LoadFileGeoSoft(LevellingDocument& doc, const QString& file)
{
    aLineText list;
    SetLogFileName(file);
    list.LoadFromFile(file);
    if (list.isEmpty())
        return;
    doc.settings.Edit34 = list.at(0).trimmed();
    const auto count = [&](int col) { return col < fieldCount(list, 1) ? list.GetIntegerDC(1, col) : 0; };
    // Counts beyond what the file can hold read no further (ten names a line).
    const int lines = list.Count();
    const int F = std::clamp(count(0), 0, lines), P = std::clamp(count(1), 0, 10 * lines),
              n = std::clamp(count(2), 0, lines);
    count(3);
    // Each positive value replaces the one before, so the last positive of the first four is kept:
    // "0 0 20 0" gives "20mm".
    for (int k = 0; k < 4 && k < fieldCount(list, 2); ++k)
        if (list.GetDoubleDC(2, k) > 0)
            doc.settings.EditCT = field(list, 2, k) + QStringLiteral("mm");
    // Rounds up to whole lines of ten: 20 names take 2 lines, 21 take 3.
    const int L = (P + 9) / 10;
    PointTable table;
    for (int line = 3; line < L + 3 && line < list.Count(); ++line)
        for (int k = 0; k < fieldCount(list, line); ++k)
            table.add(field(list, line, k));
    // Entry 0 of the table is not a point, hence the 1 taken off. Loading goes on after the
    // message.
    if (int(table.names.size()) - 1 != P)
        platform::showError(QStringLiteral("BÌNH SAI LƯỚI ĐỘ CAO"),
                            QStringLiteral("Kiểm tra lại số điểm xác định dòng 1, không trùng với tổng số tên điểm của "
                                           "các điểm xác định các dòng từ 3 đến ") +
                                QString::number(L + 3));
    // The known points take their numbers from the file.
    while (int(table.names.size()) < P + F + 1)
        table.names << QString();
    GridModel& h = doc.Gridcaodogoc;
    for (int i = 0; i < F && L + 3 + i < lines; ++i) {
        const int line = L + 3 + i;
        putCell(h, 0, i + 1, QString::number(i + 1));
        if (fieldCount(list, line) < 2)
            continue;
        const int num = list.GetIntegerDC(line, 0);
        // The number is used next as a direct index into the table, so it has to lie in 1..P + F,
        // the range the padding above has filled.
        if (num < 1 || num > P + F)
            BadForeignPointNumber(file, line, num);
        table.names[num] = field(list, line, 1);
        h.setCell(1, i + 1, table.names[num]);
        if (fieldCount(list, line) >= 3)
            h.setCell(2, i + 1, field(list, line, 2));
    }
    finishRows(h, F);
    GridModel& d = doc.Gridtridochenhcao;
    for (int i = 0; i < n; ++i) {
        const int line = L + F + 3 + i;
        if (line >= list.Count())
            break;
        putCell(d, 0, i + 1, QString::number(i + 1));
        if (fieldCount(list, line) < 3)
            continue;
        d.setCell(1, i + 1, table.at(file, line, list.GetIntegerDC(line, 0)));
        d.setCell(2, i + 1, table.at(file, line, list.GetIntegerDC(line, 1)));
        d.setCell(3, i + 1, field(list, line, 2));
        // The fourth field is stored divided by 1000, with three decimals: 1250 becomes 1.250.
        if (fieldCount(list, line) >= 4)
            d.setCell(4, i + 1, platform::formatFixed(list.GetDoubleDC(line, 3) / 1000, 3));
    }
    finishRows(d, n);
    const int routeLine = L + F + n + 3;
    int R = 0;
    // The count is accepted only from a line with a single column; otherwise R stays 0 and no
    // route is read.
    if (routeLine < list.Count() && list.NumberOfColumn(routeLine) == 1)
        R = std::max(0, list.GetIntegerDC(routeLine, 0));
    GridModel& v = doc.Gridvongkhep;
    QString width = QStringLiteral("001");
    int r = 0;
    // R counts lines, blank ones included, while r counts the routes found, so r may end below R.
    for (int line = routeLine + 1; line <= routeLine + R && line < list.Count(); ++line) {
        if (fieldCount(list, line) == 0)
            continue;
        ++r;
        putRoute(v, r, RouteLinePoints(list.at(line), r, &width), table, file, line, QString::number(r), false);
    }
    finishRows(v, r);
}

// Sheets are matched by position, not by title, in the order SaveXLS writes them. Grids without a
// sheet are left alone. A sheet that cannot be read ends the load after the earlier ones have been
// put in their grids.
bool LoadFileXLS(LevellingDocument& doc, const QString& file, QString* error)
{
    if (!QFileInfo::exists(file))
        return false;
    platform::xls::WorkbookReader book;
    if (!book.open(file, error))
        return false;
    GridModel* grids[] = {&doc.Gridcaodogoc, &doc.Gridtridochenhcao, &doc.Gridvongkhep};
    for (int k = 0; k < 3 && k < int(book.sheetNames().size()); ++k) {
        platform::xls::Sheet sheet;
        if (!book.readSheet(k, &sheet, error))
            return false;
        platform::xls::sheetToGrid(sheet, *grids[k]);
        if (grids[k]->rowCount() < 30)
            grids[k]->setRowCount(30);
    }
    // The result is not tested: a workbook without a side file still loads and keeps the
    // document's settings.
    LoadIni(doc, LevellingIniFileOf(file));
    return true;
}

bool SaveXLS(const LevellingDocument& doc, const QString& file, QString* error)
{
    platform::xls::Writer book;
    if (!book.addSheet(platform::xls::sheetFromGrid(doc.Gridcaodogoc, QStringLiteral("Bảng độ cao gốc")), error) ||
        !book.addSheet(platform::xls::sheetFromGrid(doc.Gridtridochenhcao, QStringLiteral("Bảng trị đo chênh cao")), error))
        return false;
    // The single-line layout gets no routes sheet. That sheet comes last, so leaving it out does
    // not move the other two.
    if (!doc.settings.singleLine() &&
        !book.addSheet(platform::xls::sheetFromGrid(doc.Gridvongkhep, QStringLiteral("Tuyến kiểm tra khép")), error))
        return false;
    // The old workbook is replaced only by a whole new one.
    return book.save(file, error) && SaveIniF(doc, LevellingIniFileOf(file), error);
}

} // namespace levelling
