/*
 * Fills a plane document from the text layouts of other network programs and from Excel workbooks,
 * and writes it back to most of them. The text loaders follow one plan: a title line, a line of
 * counts, a line of a-priori errors, then blocks of rows whose lengths come from the counts. A
 * running line index is handed from block to block, so the blocks must be read in file order.
 * Layouts that refer to points by number need a ForeignPointTable filled before the first
 * observation is read, and SavePickNet builds the reverse map from names to numbers. The writers
 * gather the whole text first and hand it to one file-writing helper, with settings or heights
 * going to the side files.
 */
#include "network/plane/plane_foreign.h"

#include "common/a_string_list.h"
#include "common/line_text.h"
#include "common/angles.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "network/plane/file_text.h"
#include "network/plane/foreign_points.h"
#include "network/plane/plane_file.h"
#include "network/plane/plane_older.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/xls/xls_grid.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace plane {

using platform::GridModel;

namespace {

// A line outside the list has no fields. Callers can therefore test a header line or a data line
// past the end of a short file without a bounds check of their own.
int fieldCount(aLineText& list, int line) { return line >= 0 && line < list.Count() ? list.NumberOfColumnDC(line) : 0; }
// A field the line does not have reads as empty text, so optional trailing fields need no separate
// case where an empty cell is the right result.
QString field(aLineText& list, int line, int col)
{
    return col < fieldCount(list, line) ? list.GetStringDC(line, col).trimmed() : QString();
}
// A count of the header: a field that is no number asks the column list's
// question; counts beyond what the file can hold read no further.
int countField(aLineText& list, int line, int col, int limit)
{
    // A missing field counts as 0 and a negative number is raised to 0, so the loops and line
    // offsets worked out from the counts never go backwards.
    return col < fieldCount(list, line) ? std::clamp(list.GetIntegerDC(line, col), 0, limit) : 0;
}

// Grows the grid until the cell exists and then sets it. The loaders call it first for column 0 of
// a new row; the plain setCell calls that follow for that row rely on the row being there by then.
void putCell(GridModel& g, int col, int row, const QString& text)
{
    if (g.rowCount() <= row)
        g.setRowCount(row + 1);
    if (g.columnCount() <= col)
        g.setColumnCount(col + 1);
    g.setCell(col, row, text);
}

// Row 0 is the heading, so `last` data rows need last + 1 rows: 45 observations give 46 rows, and
// an empty table still gives 30. The count is set outright, so a grid that was longer is cut down
// to it.
void finishRows(GridModel& g, int last) { g.setRowCount(std::max(last + 1, 30)); }

// Writes one route as row r: its number in column 0 and its points from column 1 on. The grid is
// widened for a longer route and not narrowed for a shorter one, so routes of different lengths
// can come in any order; the headings of the columns used are written again each time.
void putRoute(GridModel& g, int r, const QStringList& names)
{
    putCell(g, 0, r, QString::number(r));
    if (g.columnCount() < int(names.size()) + 1)
        g.setColumnCount(int(names.size()) + 1);
    for (int c = 1; c <= int(names.size()); ++c) {
        g.setCell(c, 0, QStringLiteral("Điểm ") + QString::number(c));
        g.setCell(c, r, names[c - 1]);
    }
}

// The lines `build` gathers, written as the lines joined by CR LF with one
// after the last (no line: one line break).
template <typename Build>
bool writeGathered(const QString& file, Build&& build, QString* error)
{
    const QByteArray lineBreak = platform::encodeForWrite(QStringLiteral("\r\n"), platform::TextEncoding::Legacy);
    return WriteFileText(file, build, error, &lineBreak);
}

// The lines, each ended by CR LF, encoded as they are gathered: no copy of
// the whole text beside them.
bool writeLines(const QStringList& lines, const QString& file, QString* error)
{
    return writeGathered(
        file,
        [&](FileText& out) {
            for (const QString& line : lines)
                out.add(line);
        },
        error);
}

// Cuts the text at the first character that occurs in `signs`; with the signs " and m, the box
// text 3mm gives 3. Text without such a character comes back whole, only trimmed.
QString textUpTo(const QString& box, const QString& signs)
{
    const QString t = box.trimmed();
    for (int k = 0; k < t.size(); ++k)
        if (signs.contains(t[k]))
            return t.left(k).trimmed();
    return t;
}

QString shortestTimes(const QString& text, double factor)
{
    // The product is rounded before it is formatted because a decimal times ten is often not exact
    // in binary: 0.07 * 10 gives 0.7000000000000001, which would otherwise reach the settings box.
    // Text that is no number gives 0.
    bool ok = false;
    const double v = ParseColumnDouble(text, &ok);
    return platform::formatGeneral(ok ? platform::roundHalfEven(v * factor, 8) : 0.0);
}

// The heights file's lines: name, a blank, the height.
bool writeHeights(const PlaneDocument& doc, const QString& file, QString* error)
{
    const GridModel& h = doc.Griddocao;
    // A document without heights is a success, not an error: nothing is written, and a heights
    // file that is already there stays as it is.
    if (GridIsEmpty(h))
        return true;
    const auto lines = [&](FileText& out) {
        for (int r = 1; r < h.rowCount(); ++r)
            if (!TrimToToken(h.cellView(2, r)).isEmpty()) {
                // The line is put together in out.text piece by piece, and out.add appends the
                // last piece and ends the line. This spares a temporary string for each row.
                out.text += h.cellView(1, r).trimmed();
                out.text += QLatin1Char(' ');
                out.add(h.cellView(2, r).trimmed());
            }
    };
    return writeGathered(HeightsFileOf(file), lines, error);
}

// Tells whether a table stops at row r: one of the required columns is absent or its cell is
// empty. Callers use it as a loop condition, so the first incomplete row ends the table and rows
// below it are not reached, even complete ones.
bool rowEnds(const GridModel& g, int r, std::initializer_list<int> cols)
{
    for (int c : cols)
        if (c >= g.columnCount() || Cleaned(g, c, r).isEmpty())
            return true;
    return false;
}

// The last data column of a grid (the note and fault columns are no data).
int lastData(const GridModel& g)
{
    // Walks back from the right edge and stops at the first column that is neither notes nor
    // faults, so a note column standing between data columns would still count as data. Column 0
    // is the lower limit.
    int last = g.columnCount() - 1;
    while (last > 0 && (HeaderOf(g, last) == kNoteHeader || HeaderOf(g, last) == kFaultHeader))
        --last;
    return last;
}

// A route row with at least four fields (number and three points).
bool isRouteRow(const GridModel& g, int r, int last)
{
    // The row number is joined in with the points, so "1 A B C" has four fields and passes while
    // "1 A B" has three and does not.
    QString joined;
    for (int c = 0; c <= last; ++c)
        joined += QLatin1Char(' ') + g.cell(c, r);
    return ColumnCountDC(TrimToToken(joined)) >= 4;
}

// Degrees, minutes and seconds of the DPSurvey files as one packed angle.
QString dpsPacked(const QString& d, const QString& m, const QString& s)
{
    // Minutes and seconds need two digits before the decimal point, or the packed digits would
    // shift: 12, 5 and 7.5 must become 120507.5, not 1257.5. For the seconds the test is a single
    // character or a point in second place, which catches both "7" and "7.5".
    const QString mm = m.size() == 1 ? QStringLiteral("0") + m : m;
    QString ss = s;
    const int dot = ss.indexOf(QLatin1Char('.'));
    if (ss.size() == 1 || dot == 1)
        ss = QStringLiteral("0") + ss;
    return d + mm + ss;
}

// Packed angle text as "D M S" with the seconds in their shortest form.
QString dmsFields(const QString& packed)
{
    // Only the three parts are wanted here, so the angle in radians that the call returns is
    // dropped. The parts go out without leading zeros, 120507.50 as "12 5 7.5", which is the
    // three-field form that LoadFilePickNet puts together again.
    int D = 0, M = 0;
    double S = 0;
    PackedDmsTextToRad(packed.trimmed(), &D, &M, &S);
    return QString::number(D) + QLatin1Char(' ') + QString::number(M) + QLatin1Char(' ') +
           platform::formatGeneral(platform::roundHalfEven(S, 6));
}

// Up to `count` lines of routes from `line` on (a blank line gives no route),
// packed or spaced, into the routes grid by their points' names.
void readRouteLines(aLineText& list, int& line, int lines, int count, const ForeignPointTable& table,
                    const QString& file, GridModel& vk)
{
    // `width` lives outside the loop and is passed by address to each call, so what
    // RouteLinePoints stores there for one line is still there for the next.
    QString width = QStringLiteral("001");
    int r = 0;
    // k counts lines and r counts routes. A blank line uses up one of the `count` lines but no
    // route number, so the routes stay numbered without gaps. `line` is the caller's own index and
    // is left after the last line read.
    for (int k = 0; k < count && line < lines; ++k, ++line) {
        if (fieldCount(list, line) == 0)
            continue;
        ++r;
        QStringList names;
        for (int number : RouteLinePoints(list.at(line), r, &width))
            names << table.at(file, line, number);
        putRoute(vk, r, names);
    }
    finishRows(vk, r);
}

} // namespace

// ---- PICKNET, APNET, PRONET

void LoadFilePickNet(PlaneDocument& doc, const QString& file)
{
    aLineText list;
    // When the file cannot be loaded the function returns before the document is touched.
    if (!LoadLoggedFile(list, file))
        return;
    PlaneSettings& s = doc.settings;
    s.Edit1 = list.at(0).trimmed();
    const int lines = list.Count();
    // The counts stand in the order angles, distances, azimuths, new points, known points, the
    // same order SavePickNet writes. Each is limited by the number of lines, since each item takes
    // a line of its own.
    const int A = countField(list, 1, 0, lines), D = countField(list, 1, 1, lines), Z = countField(list, 1, 2, lines),
              P = countField(list, 1, 3, lines), F = countField(list, 1, 4, lines);
    // A box is set only when its field is present, so a short error line leaves the remaining
    // boxes at their former values. The two distance parts are ten times smaller in the file than
    // in the boxes: 0.3 becomes 3mm.
    const int e = fieldCount(list, 2);
    if (e >= 1)
        s.ComboBox2 = field(list, 2, 0) + QLatin1Char('"');
    if (e >= 2)
        s.ComboBox3 = shortestTimes(field(list, 2, 1), 10) + QStringLiteral("mm");
    if (e >= 3)
        s.ComboBox4 = shortestTimes(field(list, 2, 2), 10) + QStringLiteral("mm");
    if (e >= 4)
        s.ComboBox5 = field(list, 2, 3) + QLatin1Char('"');

    ForeignPointTable table;
    GridModel& h = doc.Griddocao;
    bool heights = false;
    const int tableFirst = F + 3;
    for (int j = 1; j <= P + F; ++j) {
        const int line = tableFirst + j - 1;
        const QString name = AsciiUpper(field(list, line, 0)).toUpper();
        // The name is added before the test for a blank line. A point's number is its place in
        // this list, so a blank line must still take a number or the points after it would all be
        // off by one.
        table.add(name);
        if (fieldCount(list, line) == 0)
            continue;
        putCell(h, 0, j, QString::number(j));
        h.setCell(1, j, table.names[j]);
        if (fieldCount(list, line) >= 2) {
            h.setCell(2, j, field(list, line, 1));
            heights = true;
        }
    }
    // The grid is only lengthened here: trailing blank lines set no cell, yet their points keep a
    // row.
    if (h.rowCount() < P + F + 1)
        h.setRowCount(P + F + 1);
    // Heights in the file switch the document to a height setting, and ShowKieu lays the grids out
    // for it. This has to come before the tables below are filled, since the column tests there,
    // such as the one for an angle's own error, look at the layout in force.
    if (heights) {
        s.RadioGroup9 = 1;
        if (s.RadioGroup3 == 2)
            s.RadioGroup3 = 0;
        doc.ShowKieu();
    }
    GridModel& t = doc.Gridtoadogoc;
    for (int i = 1; i <= F; ++i) {
        const int line = i + 2;
        // The row gets its number even when its line is blank, so grid row i keeps matching file
        // line i + 2.
        putCell(t, 0, i, QString::number(i));
        if (fieldCount(list, line) == 0)
            continue;
        t.setCell(1, i, table.at(file, line, list.GetIntegerDC(line, 0)));
        t.setCell(2, i, field(list, line, 1));
        t.setCell(3, i, field(list, line, 2));
    }
    finishRows(t, F);
    // Three header lines, F coordinate lines and P + F point lines lie behind. From here on `line`
    // runs through the blocks, and each loop leaves it at the start of the next one.
    int line = 2 * F + P + 3;
    GridModel& goc = doc.Gridgoc;
    for (int k = 1; k <= A && line < lines; ++k, ++line) {
        putCell(goc, 0, k, QString::number(k));
        // Field 0 is the running number, 1 to 3 the points, 4 to 6 degrees, minutes and seconds,
        // and 7 the angle's own error. A line too short for three points keeps a numbered but
        // empty row, and the own error is taken only when the grid has a column for it.
        const int n = fieldCount(list, line);
        if (n < 4)
            continue;
        for (int c = 1; c <= 3; ++c)
            goc.setCell(c, k, table.at(file, line, list.GetIntegerDC(line, c)));
        if (n >= 7)
            goc.setCell(4, k, JoinDmsParts(field(list, line, 4), field(list, line, 5), field(list, line, 6)));
        if (n >= 8 && goc.columnCount() > 5)
            goc.setCell(5, k, field(list, line, 7));
    }
    finishRows(goc, A);
    GridModel& canh = doc.Gridcanh;
    for (int k = 1; k <= D && line < lines; ++k, ++line) {
        putCell(canh, 0, k, QString::number(k));
        // The number and two points are enough for a row; a missing distance then reads as empty
        // text.
        if (fieldCount(list, line) < 3)
            continue;
        canh.setCell(1, k, table.at(file, line, list.GetIntegerDC(line, 1)));
        canh.setCell(2, k, table.at(file, line, list.GetIntegerDC(line, 2)));
        canh.setCell(3, k, field(list, line, 3));
    }
    finishRows(canh, D);
    GridModel& pv = doc.Gridpv;
    for (int k = 1; k <= Z && line < lines; ++k, ++line) {
        putCell(pv, 0, k, QString::number(k));
        const int n = fieldCount(list, line);
        if (n < 3)
            continue;
        pv.setCell(1, k, table.at(file, line, list.GetIntegerDC(line, 1)));
        pv.setCell(2, k, table.at(file, line, list.GetIntegerDC(line, 2)));
        if (n >= 6)
            pv.setCell(3, k, JoinDmsParts(field(list, line, 3), field(list, line, 4), field(list, line, 5)));
    }
    finishRows(pv, Z);
    // The header has no count for the routes, so the number of lines in the file is passed as the
    // limit and reading goes on to the end.
    readRouteLines(list, line, lines, lines, table, file, doc.Gridvongkhep);
}

namespace {

// The names of a plane document in the order the foreign writers number
// them (LaptenDiem): the angle stations, the distances' second then first
// points, the azimuths' first then second points, each once and only when
// not a known point; then the known points.
struct Numbering {
    // Index 0 holds an empty name so that real numbers begin at 1. This leaves 0 free to mean "not
    // in the table".
    QStringList names{QString()};
    // Holds one number for each name. A known point entered twice has two places in `names` but is
    // looked up under the first.
    QHash<QString, int> number;
    // Splits the numbers into two ranges: 1 to newCount are new points, newCount + 1 to newCount +
    // known are known ones.
    int newCount = 0;
    int known = 0;

    // QHash::value gives 0 for a name that is absent, which is the "no number" that the callers
    // test for.
    int of(const QString& name) const { return number.value(name); }
};

// An observation as entered: its names in capitals and its grid row. The row is kept because empty
// rows are skipped, so the place in the list is not the row; messages and the measured values are
// found through it.
struct Observation {
    int row = 0;
    QStringList names;
};

// Collects the rows whose first name is filled in. An empty row is passed over and does not end
// the table, and the names are capitalised so that the later look-up does not depend on how they
// were typed.
std::vector<Observation> observations(const GridModel& g, int nameCount)
{
    std::vector<Observation> out;
    for (int r = 1; r < g.rowCount(); ++r) {
        if (Cleaned(g, 1, r).isEmpty())
            continue;
        Observation o{r, {}};
        for (int c = 1; c <= nameCount; ++c)
            o.names << AsciiUpper(Cleaned(g, c, r)).toUpper();
        out.push_back(o);
    }
    return out;
}

// HoiDungDiem for a name that is not in the table: the cell turns red and
// Yes ends the write silently.
void askPoint(GridModel& g, const QString& text, int row, int col)
{
    // The cell is selected and coloured before the question appears, so the user can see which one
    // is meant. After the answer No the function returns, the cell stays red and the write goes
    // on.
    g.setCurrentCell(col, row);
    g.setCellColor(col, row, platform::kGridRed);
    if (platform::askYesNo(kPlaneCaption, text + QStringLiteral(" \"Dừng kiểm tra điểm\"?")))
        throw platform::Abort();
}

} // namespace

// Works in four steps: collect the observations, number the points, turn names into numbers while
// asking about those not found, then compose the lines. All the questions come before the file is
// written, so an Abort from any of them leaves an existing file as it was. The document is not
// const because the questions mark cells in its grids.
bool SavePickNet(PlaneDocument& doc, const QString& file, ForeignFormat format, QString* error)
{
    const PlaneSettings& s = doc.settings;
    GridModel& t = doc.Gridtoadogoc;
    QStringList known;
    // Keeps the grid row of each known point beside its name, as rows without a name are skipped
    // and the coordinates are fetched by row further down.
    std::vector<int> knownRows;
    for (int r = 1; r < t.rowCount(); ++r)
        if (!Cleaned(t, 1, r).isEmpty()) {
            known << AsciiUpper(Cleaned(t, 1, r)).toUpper();
            knownRows.push_back(r);
        }
    const std::vector<Observation> angles = observations(doc.Gridgoc, 3);
    const std::vector<Observation> sides = observations(doc.Gridcanh, 2);
    const std::vector<Observation> azimuths = observations(doc.Gridpv, 2);
    Numbering nb;
    const QSet<QString> knownSet(known.begin(), known.end());
    // The order of the calls below fixes the numbers. With the angle A-B-C, the distances B-C and
    // C-D and the known point A, B becomes 1 as station, C and D become 2 and 3 as second points,
    // and A follows as 4. The left and right points of an angle are not added by themselves: they
    // need a number from another observation or from the known points.
    const auto add = [&](const QString& n) {
        if (n.isEmpty() || knownSet.contains(n) || nb.number.contains(n))
            return;
        nb.names << n;
        nb.number.insert(n, int(nb.names.size()) - 1);
    };
    for (const Observation& o : angles)
        add(o.names[1]);
    for (const Observation& o : sides)
        add(o.names[1]);
    for (const Observation& o : sides)
        add(o.names[0]);
    for (const Observation& o : azimuths)
        add(o.names[0]);
    for (const Observation& o : azimuths)
        add(o.names[1]);
    // Must be taken before the known points are appended; the 1 taken off is the empty name at
    // index 0.
    nb.newCount = int(nb.names.size()) - 1;
    for (const QString& k : known) {
        nb.names << k;
        // A repeated known name still gets its entry in `names`, so that the list stays in step
        // with knownRows, but the number found by name remains the first one.
        if (!nb.number.contains(k))
            nb.number.insert(k, int(nb.names.size()) - 1);
    }
    nb.known = int(known.size());
    // GanSoDiemTrido: every observation's point numbers, asking for names
    // the table does not hold.
    const auto numbered = [&](const std::vector<Observation>& obs, GridModel& g, const QStringList& texts) {
        // The result has one entry for each observation, in the same order. An observation with an
        // unknown name gets an empty entry instead of being dropped, so index i still fits the
        // list it came from.
        std::vector<std::vector<int>> out;
        for (const Observation& o : obs) {
            std::vector<int> nums;
            bool all = true;
            for (int c = 0; c < int(o.names.size()); ++c) {
                const int n = nb.of(o.names[c]);
                if (n == 0) {
                    all = false;
                    if (!texts.isEmpty())
                        askPoint(g,
                                 texts[c] + QString::number(o.row) + QStringLiteral(", cột: ") + QString::number(c + 1) +
                                     QStringLiteral(" không hợp lệ"),
                                 o.row, c + 1);
                }
                nums.push_back(n);
            }
            out.push_back(all ? nums : std::vector<int>());
        }
        return out;
    };
    const auto countQuestion = [&](const std::vector<std::vector<int>>& nums, const QString& what, const QString& stop) {
        // The size of the list is what was entered, and the entries that are not empty are what
        // can be written. With 12 entered and one name unknown, 12 is compared with 11 and the
        // question appears; when they agree nothing is asked.
        const int got = int(std::count_if(nums.begin(), nums.end(), [](const auto& v) { return !v.empty(); }));
        if (got < int(nums.size()) &&
            platform::askYesNo(QStringLiteral("BRELKO"), QStringLiteral(" Tổng số ") + what + QStringLiteral(" nhập vào: ") +
                                                             QString::number(nums.size()) + QStringLiteral(", lớn hơn số ") +
                                                             what + QStringLiteral(" tính từ số liệu: ") +
                                                             QString::number(got) + QStringLiteral(" \"") + stop +
                                                             QStringLiteral("\"?")))
            throw platform::Abort();
    };
    const auto angleNums = numbered(angles, doc.Gridgoc,
                                    {QStringLiteral("Tên góc (điểm trái) dòng: "), QStringLiteral("Tên góc (điểm giữa) dòng: "),
                                     QStringLiteral("Tên góc (điểm phải) dòng: ")});
    countQuestion(angleNums, QStringLiteral("góc"), QStringLiteral("Dừng để nhập lại số góc"));
    const auto sideNums = numbered(sides, doc.Gridcanh,
                                   {QStringLiteral("Tên cạnh (điểm trước) dòng: "), QStringLiteral("Tên cạnh (điểm sau) dòng: ")});
    countQuestion(sideNums, QStringLiteral("cạnh"), QStringLiteral("Dừng để nhập lại số cạnh"));
    const auto azimuthNums = numbered(azimuths, doc.Gridpv,
                                      {QStringLiteral("Tên phương vị (điểm đầu) dòng: "), QStringLiteral("Tên phương vị (điểm cuối) dòng: ")});
    countQuestion(azimuthNums, QStringLiteral("phương vị"), QStringLiteral("Dừng để nhập lại số phương vị"));

    // Heights by name, the first of each.
    QHash<QString, QString> heightOf;
    const GridModel& h = doc.Griddocao;
    // A row with a name but no height is passed over, so a later row of the same name can still
    // supply the height.
    for (int r = 1; r < h.rowCount(); ++r) {
        const QString n = AsciiUpper(Cleaned(h, 1, r)).toUpper();
        if (!n.isEmpty() && !heightOf.contains(n) && !Cleaned(h, 2, r).isEmpty())
            heightOf.insert(n, Cleaned(h, 2, r));
    }
    // An observation some of whose names have no number (the user went on
    // past the question) is left out: point 0 is no point to any reader.
    const auto numberedCount = [](const std::vector<std::vector<int>>& nums) {
        return int(std::count_if(nums.begin(), nums.end(), [](const auto& v) { return !v.empty(); }));
    };
    // The counts take in just the observations that will have a line below. A reader finds its way
    // by these numbers, so counting one that was left out would shift all the blocks after it.
    QStringList lines{RemoveVietnameseMarks(s.Edit1),
                      QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(numberedCount(angleNums))
                          .arg(numberedCount(sideNums))
                          .arg(numberedCount(azimuthNums))
                          .arg(nb.newCount)
                          .arg(nb.known)};
    QStringList errors{AngleBoxToIni(s.ComboBox2), DistanceBoxToOld(s.ComboBox3), DistanceBoxToOld(s.ComboBox4)};
    if (!s.singleTraverse())
        errors << AngleBoxToIni(s.ComboBox5);
    lines << errors.join(QLatin1Char(' ')) + QStringLiteral(" 10000");
    // Known points carry the numbers after the new ones: with newCount = 3 the first line here
    // begins with 4. The order is that of knownRows, the same in which their names were appended.
    for (int i = 0; i < nb.known; ++i)
        lines << QString::number(nb.newCount + i + 1) + QLatin1Char(' ') + Cleaned(t, 2, knownRows[i]) + QLatin1Char(' ') +
                     Cleaned(t, 3, knownRows[i]);
    // The names go out in number order, since the line's place is the only thing that gives a
    // point its number. A point without a readable height has its name alone, which
    // LoadFilePickNet takes as no height.
    for (int k = 1; k < int(nb.names.size()); ++k) {
        const QString& n = nb.names[k];
        bool ok = false;
        const double hv = ParseColumnDouble(heightOf.value(n), &ok);
        lines << (ok ? n + platform::formatFixed(hv, 3, 9) : n);
    }
    // k numbers the lines written, not the grid rows, so leaving out an observation makes no gap.
    int k = 0;
    for (int i = 0; i < int(angles.size()); ++i) {
        const auto& v = angleNums[i];
        const int r = angles[i].row;
        if (v.empty())
            continue;
        // The last two texts are put in by one arg call, so neither is searched for place markers
        // again. When the angle has no error of its own, the final trim removes the blank left at
        // the end, and the line has seven fields instead of eight.
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(++k)
                     .arg(v[0])
                     .arg(v[1])
                     .arg(v[2])
                     .arg(dmsFields(doc.Gridgoc.cell(4, r)), Cleaned(doc.Gridgoc, 5, r))
                     .trimmed();
    }
    k = 0;
    for (int i = 0; i < int(sides.size()); ++i) {
        const auto& v = sideNums[i];
        if (v.empty())
            continue;
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(++k)
                     .arg(v[0])
                     .arg(v[1])
                     .arg(Cleaned(doc.Gridcanh, 3, sides[i].row));
    }
    k = 0;
    for (int i = 0; i < int(azimuths.size()); ++i) {
        const auto& v = azimuthNums[i];
        if (v.empty())
            continue;
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(++k)
                     .arg(v[0])
                     .arg(v[1])
                     .arg(dmsFields(doc.Gridpv.cell(3, azimuths[i].row)));
    }
    GridModel& vk = doc.Gridvongkhep;
    if (!GridIsEmpty(vk)) {
        // One width serves all numbers of the file, because in the joined form nothing else
        // separates them. From 1000 points on, three digits no longer hold the largest number.
        const int width = nb.newCount + nb.known >= 1000 ? 4 : 3;
        const int last = lastData(vk);
        int j = 0;
        std::vector<std::vector<int>> routeNums;
        // Rows too short to be a route are passed over without a question and are not part of the
        // count checked afterwards.
        for (int r = 1; r < vk.rowCount(); ++r) {
            if (!isRouteRow(vk, r, last))
                continue;
            // A route with a point the table does not hold would close over
            // other points: it is asked about and left out, never shortened.
            std::vector<int> nums;
            bool all = true;
            for (int c = 1; c <= last; ++c) {
                const QString name = AsciiUpper(Cleaned(vk, c, r)).toUpper();
                if (name.isEmpty())
                    continue;
                const int n = nb.of(name);
                // Testing `all` as well means one question for a row: once a name has failed,
                // further unknown names in the same route are not asked about.
                if (n == 0 && all) {
                    all = false;
                    askPoint(vk,
                             QStringLiteral("Tên điểm tuyến khép dòng: ") + QString::number(r) + QStringLiteral(", cột: ") +
                                 QString::number(c) + QStringLiteral(" không hợp lệ"),
                             r, c);
                }
                nums.push_back(n);
            }
            routeNums.push_back(all ? nums : std::vector<int>());
            if (!all)
                continue;
            // The route's own number is padded like the point numbers. Route 1 through points 4, 2
            // and 7 is "001 004 002 007" for PickNet and ApNet and "001004002007" for the others.
            // j grows only for routes written, so the numbers stay consecutive.
            QString line = ZeroPadded(++j, width);
            for (const int n : nums)
                line += (format == ForeignFormat::PickNet || format == ForeignFormat::ApNet ? QStringLiteral(" ") : QString()) +
                        ZeroPadded(n, width);
            lines << line;
        }
        countQuestion(routeNums, QStringLiteral("tuyến khép"), QStringLiteral("Dừng để nhập lại tuyến khép"));
    }
    return writeLines(lines, file, error);
}

// ---- DPSurvey

void LoadFileDPSurvey(PlaneDocument& doc, const QString& file)
{
    aLineText list;
    if (!LoadLoggedFile(list, file))
        return;
    PlaneSettings& s = doc.settings;
    s.ComboBox1 = 0;
    s.RadioGroup4 = 3;
    s.Edit1 = list.at(0).trimmed();
    const int lines = list.Count();
    // The counts stand in another order than in the PICKNET layout: known points, angles,
    // distances, azimuths. There is no count of points, because each line gives its points by name
    // and no point table is needed.
    const int F = countField(list, 1, 0, lines), A = countField(list, 1, 1, lines), D = countField(list, 1, 2, lines),
              Z = countField(list, 1, 3, lines);
    const int e = fieldCount(list, 2);
    // The distance parts are in millimetres in this layout already, so they go into the boxes
    // without scaling.
    if (e >= 1)
        s.ComboBox2 = field(list, 2, 0) + QLatin1Char('"');
    if (e >= 2)
        s.ComboBox3 = field(list, 2, 1) + QStringLiteral("mm");
    if (e >= 3)
        s.ComboBox4 = field(list, 2, 2) + QStringLiteral("mm");
    if (e >= 4)
        s.ComboBox5 = field(list, 2, 3) + QLatin1Char('"');
    // The tables start after title, counts and errors. The lambdas below hold this index by
    // reference: `rows` moves it on and each `fill` reads the line it stands at.
    int line = 3;
    // Reads one block: it makes sure of the columns, then for each line creates the numbered row
    // and lets `fill` set the cells. Because the row exists before `fill` runs, plain setCell is
    // enough there. If the file ends early the loop stops, and the grid still gets the rows that
    // were announced.
    const auto rows = [&](GridModel& g, int count, int columns, auto fill) {
        g.setColumnCount(std::max(g.columnCount(), columns));
        for (int k = 1; k <= count && line < lines; ++k, ++line) {
            putCell(g, 0, k, QString::number(k));
            fill(k);
        }
        finishRows(g, count);
    };
    GridModel& t = doc.Gridtoadogoc;
    rows(t, F, 5, [&](int k) {
        // Fields move one column to the right because column 0 holds the row number; fields beyond
        // the last grid column are ignored.
        for (int c = 0; c < fieldCount(list, line) && c + 1 < t.columnCount(); ++c)
            t.setCell(c + 1, k, field(list, line, c));
    });
    GridModel& goc = doc.Gridgoc;
    rows(goc, A, 7, [&](int k) {
        for (int c = 0; c < 3; ++c)
            goc.setCell(c + 1, k, field(list, line, c));
        if (fieldCount(list, line) >= 4)
            goc.setCell(4, k, dpsPacked(field(list, line, 3), field(list, line, 4), field(list, line, 5)));
    });
    GridModel& canh = doc.Gridcanh;
    rows(canh, D, 6, [&](int k) {
        for (int c = 0; c < fieldCount(list, line) && c + 1 < canh.columnCount(); ++c)
            canh.setCell(c + 1, k, field(list, line, c));
    });
    GridModel& pv = doc.Gridpv;
    rows(pv, Z, 6, [&](int k) {
        pv.setCell(1, k, field(list, line, 0));
        pv.setCell(2, k, field(list, line, 1));
        if (fieldCount(list, line) >= 3)
            pv.setCell(3, k, dpsPacked(field(list, line, 2), field(list, line, 3), field(list, line, 4)));
    });
    GridModel& vk = doc.Gridvongkhep;
    // The routes are the file's last lines: a route a line that holds any
    // field, numbered in order. Their rows are filled a block of lines at a
    // time from the last block to the first, and each block's lines are let
    // go of once read, so the grid grows where the text was.
    constexpr int kBlock = 4096;
    // Going backwards, a block must know its first route number before the blocks ahead of it are
    // read, so a first pass counts them. With 10000 lines and no blanks the entries are 0, 4096
    // and 8192; six blank lines in the first block would make the second entry 4090.
    std::vector<int> routesBefore; // the routes before each block
    int r = 0;
    for (int k = line; k < lines; ++k) {
        if ((k - line) % kBlock == 0)
            routesBefore.push_back(r);
        if (fieldCount(list, k) != 0)
            ++r;
    }
    for (int b = int(routesBefore.size()) - 1; b >= 0; --b) {
        const int first = line + b * kBlock;
        int route = routesBefore[size_t(b)];
        for (int k = first; k < std::min(lines, first + kBlock); ++k) {
            const int n = fieldCount(list, k);
            // This test must stay the same as in the counting pass. If the two differed, a block
            // would fill more or fewer rows than were set aside and run into its neighbour's.
            if (n == 0)
                continue;
            QStringList names;
            for (int c = 0; c < n; ++c)
                names << field(list, k, c);
            putRoute(vk, ++route, names);
        }
        // Dropping from the end keeps the indexes of the earlier lines valid, which is why the
        // blocks are taken from last to first.
        list.DropFrom(first);
    }
    // Room for all the routes and at least three rows; a grid that is already longer is not cut,
    // unlike with finishRows.
    vk.setRowCount(std::max({r + 1, 3, vk.rowCount()}));
    // The heights file named after the document comes first. If it does not exist, h.h in the same
    // folder is tried, and without either the heights grid is left alone.
    QString heights = HeightsFileOf(file);
    if (!QFileInfo::exists(heights))
        heights = QFileInfo(file).absoluteDir().filePath(QStringLiteral("h.h"));
    if (QFileInfo::exists(heights)) {
        aLineText hl;
        SetLogFileName(heights);
        hl.LoadFromFile(heights);
        GridModel& h = doc.Griddocao;
        int k = 0;
        for (int i = 2; i < hl.Count(); ++i)
            if (hl.NumberOfColumnDC(i) == 2) {
                // A line takes a row only when it has exactly two fields, name and height, so
                // other lines leave no gap in the numbering.
                ++k;
                putCell(h, 0, k, QString::number(k));
                h.setCell(1, k, hl.GetStringDC(i, 0).trimmed());
                h.setCell(2, k, hl.GetStringDC(i, 1).trimmed());
            }
        if (k > 0)
            s.RadioGroup9 = 1;
    }
}

bool SaveFileDPS(const PlaneDocument& doc, const QString& file, QString* error)
{
    const PlaneSettings& s = doc.settings;
    const QString signs = QStringLiteral("\"m");
    const QChar tab = QLatin1Char('\t');
    const GridModel& t = doc.Gridtoadogoc;
    const GridModel& goc = doc.Gridgoc;
    const GridModel& canh = doc.Gridcanh;
    const GridModel& pv = doc.Gridpv;
    // The counts line comes before the tables it counts.
    const auto counted = [](const GridModel& g, std::initializer_list<int> cols) {
        // Stops at the first row that lacks a required value, and the loops that write the tables
        // run to this same number, so counts and lines agree. If rows 1 to 3 are complete and row
        // 4 has no distance, the count is 3 and row 5 is not written either.
        int n = 0;
        for (int r = 1; r < g.rowCount() && !rowEnds(g, r, cols); ++r)
            ++n;
        return n;
    };
    const int F = counted(t, {1, 2, 3}), A = counted(goc, {1, 2, 3, 4}), D = counted(canh, {1, 2, 3}),
              Z = counted(pv, {1, 2, 3});
    const auto lines = [&](FileText& out) {
        out.add(RemoveVietnameseMarks(s.Edit1));
        out.add(QStringLiteral("%1 %2 %3 %4").arg(F).arg(A).arg(D).arg(Z));
        out.add(QStringList{textUpTo(s.ComboBox2, signs), textUpTo(s.ComboBox3, signs), textUpTo(s.ComboBox4, signs),
                            textUpTo(s.ComboBox5, signs)}
                    .join(QLatin1Char(' ')));
        for (int r = 1; r <= F; ++r)
            out.add(QString(Cleaned(t, 1, r) + tab + Cleaned(t, 2, r) + tab + Cleaned(t, 3, r)));
        for (int r = 1; r <= A; ++r)
            out.add(QString(Cleaned(goc, 1, r) + tab + Cleaned(goc, 2, r) + tab + Cleaned(goc, 3, r) + tab +
                            PackedDmsToSpacedText(Cleaned(goc, 4, r))));
        for (int r = 1; r <= D; ++r)
            out.add(QString(Cleaned(canh, 1, r) + tab + Cleaned(canh, 2, r) + tab + Cleaned(canh, 3, r)));
        for (int r = 1; r <= Z; ++r)
            out.add(QString(Cleaned(pv, 1, r) + tab + Cleaned(pv, 2, r) + tab + PackedDmsToSpacedText(Cleaned(pv, 3, r))));
        // The routes: each row's points that are not empty, a tab between; a row
        // of none is no line. Only the cells the grid stores are looked at.
        const GridModel& vk = doc.Gridvongkhep;
        const int last = lastData(vk);
        for (int r = 1; r < vk.rowCount(); ++r) {
            bool any = false;
            vk.forEachStoredCell(r, [&](int c, QStringView text) {
                if (c < 1 || c > last)
                    return;
                const QString point = TrimToToken(text);
                if (point.isEmpty())
                    return;
                // The tab goes in front of each point but the first, so empty cells between points
                // leave no doubled tabs and a line does not end in one.
                if (any)
                    out.text += tab;
                out.text += point;
                any = true;
            });
            // The text of the line is in out.text already; adding an empty view just ends it.
            if (any)
                out.add(QStringView());
        }
    };
    // The heights file is tried only after the main file has been written, and a failure of either
    // gives false.
    return writeGathered(file, lines, error) && writeHeights(doc, file, error);
}

// ---- GEOSOFT

void LoadFileGeoSoft(PlaneDocument& doc, const QString& file)
{
    aLineText list;
    if (!LoadLoggedFile(list, file))
        return;
    PlaneSettings& s = doc.settings;
    s.Edit1 = list.at(0).trimmed();
    const int lines = list.Count();
    // The limit for the points is ten times the number of lines because up to ten names share a
    // line. A1 and D1 say how many angles and distances belong to the first accuracy group; the
    // rest belong to the second.
    const int F = countField(list, 1, 0, lines), P = countField(list, 1, 1, 10 * lines),
              A = countField(list, 1, 2, lines), A1 = countField(list, 1, 3, lines), D = countField(list, 1, 4, lines),
              D1 = countField(list, 1, 5, lines);
    const int e = fieldCount(list, 2);
    // A missing error reads as 0, so the second group's values can be computed even when the line
    // holds the first group alone.
    const auto real = [&](int col) { return col < e ? list.GetDoubleDC(2, col) : 0.0; };
    const QString angle1 = field(list, 2, 0), angle2 = field(list, 2, 3);
    // Scales the distance errors to the units of the boxes: 0.00003 in the file becomes 3mm. The
    // rounding where the boxes are filled removes what the multiplication leaves in the last
    // digits.
    const double a1 = 100000 * real(1), b1 = 100000 * real(2), a2 = 100000 * real(4), b2 = 100000 * real(5);
    if (e >= 1)
        s.ComboBox2 = angle1 + QLatin1Char('"');
    if (e >= 2)
        s.ComboBox3 = platform::formatGeneral(platform::roundHalfEven(a1, 8)) + QStringLiteral("mm");
    if (e >= 3)
        s.ComboBox4 = platform::formatGeneral(platform::roundHalfEven(b1, 8)) + QStringLiteral("mm");
    if (e >= 8)
        s.ComboBox5 = field(list, 2, 7) + QLatin1Char('"');
    const int L = (P + 9) / 10;
    ForeignPointTable table;
    for (int line = 3; line < L + 3 && line < lines; ++line)
        for (int k = 0; k < fieldCount(list, line); ++k)
            table.add(field(list, line, k));
    // The comparison has to be made here, because the known points read next are added to the same
    // table and would change its size.
    if (table.size() != P)
        platform::showError(kPlaneCaption,
                            QStringLiteral("Kiểm tra lại số điểm xác định dòng 1, không trùng với tổng số tên điểm của "
                                           "các điểm xác định các dòng từ 3 đến ") +
                                QString::number(L + 3));
    int line = L + 3;
    GridModel& t = doc.Gridtoadogoc;
    for (int j = 1; j <= F && line < lines; ++j, ++line) {
        putCell(t, 0, j, QString::number(j));
        const QString name = field(list, line, 1);
        // Known points take the numbers after the listed ones: with 23 names read above, the first
        // known point is 24. Observations refer to it by that number, so this block must be
        // complete before the angles are read.
        table.add(name);
        t.setCell(1, j, name);
        t.setCell(2, j, field(list, line, 2));
        t.setCell(3, j, field(list, line, 3));
    }
    finishRows(t, F);
    GridModel& goc = doc.Gridgoc;
    for (int k = 1; k <= A && line < lines; ++k, ++line) {
        putCell(goc, 0, k, QString::number(k));
        const int n = fieldCount(list, line);
        if (n < 3)
            continue;
        for (int c = 0; c < 3; ++c)
            goc.setCell(c + 1, k, table.at(file, line, list.GetIntegerDC(line, c)));
        if (n >= 6)
            goc.setCell(4, k, JoinDmsParts(field(list, line, 3), field(list, line, 4), field(list, line, 5)));
        // Separate errors are written only when there really are two groups. With A = 10 and A1 =
        // 6, rows 1 to 6 get the first error and rows 7 to 10 the second; with a single group the
        // value in the settings box serves for all.
        if (A1 < A && goc.columnCount() > 5)
            goc.setCell(5, k, k <= A1 ? angle1 : angle2);
    }
    finishRows(goc, A);
    GridModel& canh = doc.Gridcanh;
    for (int k = 1; k <= D && line < lines; ++k, ++line) {
        putCell(canh, 0, k, QString::number(k));
        const int n = fieldCount(list, line);
        if (n < 3)
            continue;
        canh.setCell(1, k, table.at(file, line, list.GetIntegerDC(line, 0)));
        canh.setCell(2, k, table.at(file, line, list.GetIntegerDC(line, 1)));
        // The file gives slope distances, and the grid takes horizontal ones. The angle is counted
        // from the vertical, so without one 90 degrees is used and the distance stays as it is.
        // The result keeps as many decimals as the slope distance has: 100.25 at 60 degrees gives
        // 86.82.
        const double slope = list.GetDoubleDC(line, 2);
        const double z = n >= 6 ? DmsToRad(list.GetDoubleDC(line, 3), list.GetDoubleDC(line, 4), list.GetDoubleDC(line, 5))
                                : M_PI / 2;
        const double horizontal = slope * std::sin(z);
        const int decimals = std::clamp(DecimalPlaces(platform::formatGeneral(slope)), 0, 12);
        canh.setCell(3, k, platform::formatFixed(horizontal, decimals));
        // The error of a distance is a fixed part in millimetres plus a part in millimetres per
        // kilometre, brought to metres. With a = 3, b = 2 and 500 m it is 0.003 + 0.001, written
        // as 0.0040. As with the angles, it is filled in only when there are two groups.
        if (D1 < D && canh.columnCount() > 4) {
            const double a = k <= D1 ? a1 : a2, b = k <= D1 ? b1 : b2;
            canh.setCell(4, k, platform::formatFixed(a / 1000 + horizontal * b / 1000000, 4));
        }
    }
    finishRows(canh, D);
    GridModel& vk = doc.Gridvongkhep;
    int R = 0;
    // The routes are preceded by a line with their number alone. If the line here has another
    // number of fields, R stays 0 and no routes are read.
    if (line < lines && list.NumberOfColumn(line) == 1)
        R = std::clamp(list.GetIntegerDC(line, 0), 0, lines);
    ++line;
    readRouteLines(list, line, lines, R, table, file, vk);
}

// ---- Excel 97-2003

namespace {

const QString kSheetKnown = QStringLiteral("Bảng tọa độ gốc");

} // namespace

bool LoadFileXLS(PlaneDocument& doc, const QString& file, QString* error)
{
    if (!QFileInfo::exists(file))
        return false;
    platform::xls::WorkbookReader book;
    if (!book.open(file, error))
        return false;
    // Sheets are matched to grids by position and not by sheet name, so this order must stay the
    // same as the one in which SaveXLS adds them.
    GridModel* grids[] = {&doc.Gridtoadogoc, &doc.Gridgoc, &doc.Gridcanh, &doc.Gridpv, &doc.Gridvongkhep, &doc.Griddocao};
    // Further sheets are ignored, and with fewer than six the remaining grids keep their contents.
    // A workbook of a single traverse, for example, has two.
    const int sheets = std::min(6, int(book.sheetNames().size()));
    // Read every sheet before any grid changes: a damaged workbook loses nothing.
    std::vector<platform::xls::Sheet> read;
    read.resize(std::size_t(sheets));
    for (int k = 0; k < sheets; ++k)
        if (!book.readSheet(k, &read[std::size_t(k)], error))
            return false;
    for (int k = 0; k < sheets; ++k) {
        platform::xls::sheetToGrid(read[std::size_t(k)], *grids[k]);
        grids[k]->setFixedRows(1);
        grids[k]->setFixedColumns(1);
    }
    // The sixth sheet holds the heights, so its presence selects the height settings.
    if (sheets >= 6) {
        doc.settings.RadioGroup3 = 0;
        doc.settings.RadioGroup9 = 1;
    }
    for (GridModel* g : {&doc.Gridpv, &doc.Gridcanh, &doc.Gridgoc, &doc.Gridtoadogoc})
        if (g->rowCount() < 30)
            g->setRowCount(30);
    // The headings are set again after the import, so they do not depend on what row 0 of the
    // sheet held. Columns the sheet did not have are not created.
    if (sheets >= 3) {
        GridModel& c = doc.Gridcanh;
        const QStringList heads{QStringLiteral("STT"), QStringLiteral("Điểm đầu"), QStringLiteral("Điểm cuối"),
                                QStringLiteral("Cạnh đo(m)")};
        for (int k = 0; k < heads.size() && k < c.columnCount(); ++k)
            c.setCell(k, 0, heads[k]);
    }
    if (sheets >= 4) {
        GridModel& p = doc.Gridpv;
        const QStringList heads{QStringLiteral("STT"), QStringLiteral("Điểm đầu"), QStringLiteral("Điểm cuối"),
                                QStringLiteral("Góc PV(đpg)"), QStringLiteral("Sai số(\")"), kNoteHeader};
        for (int k = 0; k < heads.size() && k < p.columnCount(); ++k)
            p.setCell(k, 0, heads[k]);
    }
    // Read last, so that the settings stored beside the workbook win over those set above. The
    // result is ignored because a workbook without a side file is still a valid document.
    LoadIniF(doc, IniFileOf(file));
    return true;
}

bool SaveXLS(const PlaneDocument& doc, const QString& file, QString* error)
{
    platform::xls::Writer book;
    const auto add = [&](const GridModel& g, const QString& name) {
        return book.addSheet(platform::xls::sheetFromGrid(g, name), error);
    };
    // After the first failure `ok` stops all further sheets and the save, so `error` keeps the
    // message of the sheet that failed. The order of the sheets is what LoadFileXLS relies on.
    bool ok = add(doc.Gridtoadogoc, kSheetKnown);
    if (doc.settings.singleTraverse()) {
        ok = ok && add(doc.Gridgoc, QStringLiteral("Bảng trị đo góc cạnh"));
    } else {
        ok = ok && add(doc.Gridgoc, QStringLiteral("Bảng trị đo góc")) && add(doc.Gridcanh, QStringLiteral("Bảng trị đo cạnh")) &&
             add(doc.Gridpv, QStringLiteral("Bảng trị phương vị")) &&
             add(doc.Gridvongkhep, QStringLiteral("Tuyến kiểm tra khép")) && add(doc.Griddocao, QStringLiteral("Bảng độ cao"));
    }
    // The old workbook is replaced only by a whole new one.
    return ok && book.save(file, error) && SaveIniF(doc, IniFileOf(file), error);
}

// ---- The general layout from a single traverse

bool SaveFileC(PlaneDocument& doc, const QString& file, QString* error)
{
    // The settings are written first, so if that fails the document file has not been touched.
    if (!SaveIniF(doc, IniFileOf(file), error))
        return false;
    const QChar tab = QLatin1Char('\t');
    QStringList lines{QStringLiteral("td")};
    const GridModel& t = doc.Gridtoadogoc;
    QStringList known;
    for (int r = 1; r < t.rowCount() && !rowEnds(t, r, {1, 2, 3}); ++r) {
        known << Cleaned(t, 1, r);
        lines << Cleaned(t, 1, r) + tab + Cleaned(t, 2, r) + tab + Cleaned(t, 3, r);
    }
    const GridModel& g = doc.Gridgoc;
    // The station name stands in its own column in both traverse layouts.
    int nameColumn = FindGridColumn(g, QStringLiteral("Tên điểm"));
    if (nameColumn <= 0)
        nameColumn = 3;
    QStringList S;
    std::vector<double> alpha, dist;
    for (int r = 1; r < g.rowCount() && !rowEnds(g, r, {1, 2, nameColumn}); ++r) {
        S << Cleaned(g, nameColumn, r);
        // The angle stays a number in packed form and is not converted to radians, so it can be
        // written out again as it was entered. A value of 0 stands for "not measured" in the tests
        // below.
        alpha.push_back(ParseColumnDouble(SpacedDmsToPacked(Cleaned(g, 1, r)), nullptr));
        dist.push_back(ParseColumnDouble(Cleaned(g, 2, r), nullptr));
    }
    const int n = int(S.size()), m = int(known.size());
    const auto num = [](double v) { return platform::formatGeneral(v); };
    // An angle at the first station means it was sighted back to the first known point, and one at
    // the last station means it was sighted on to the last known point. Both flags decide the end
    // angles and also whether the route is extended to those points.
    const bool first = n > 0 && alpha[0] != 0 && m > 0;
    const bool lastToKnown = n > 0 && alpha[std::size_t(n - 1)] != 0 && m > 0;
    if (n > 0) {
        lines << QStringLiteral("g");
        for (int i = 0; i < n; ++i) {
            const double a = alpha[std::size_t(i)];
            if (n == 1) {
                // One station between the two known points.
                if (a != 0 && m > 0)
                    lines << known.first() + tab + S[0] + tab + known.last() + tab + num(a);
            } else if (i == 0) {
                if (first)
                    lines << known.first() + tab + S[0] + tab + S[1] + tab + num(a);
            } else if (i == n - 1) {
                if (lastToKnown)
                    lines << S[i - 1] + tab + S[i] + tab + known.last() + tab + num(a);
            } else {
                // An inner station has its neighbours on both sides, so its angle needs no known
                // point, and the test for zero applies to the ends alone.
                lines << S[i - 1] + tab + S[i] + tab + S[i + 1] + tab + num(a);
            }
        }
        lines << QStringLiteral("c");
        // The distance in a row leads to the next station, so n stations give at most n - 1
        // distances and the one in the last row has no use. Zero distances are left out.
        for (int i = 0; i + 1 < n; ++i)
            if (dist[std::size_t(i)] != 0)
                lines << S[i] + tab + S[i + 1] + tab + num(dist[std::size_t(i)]);
    }
    lines << QStringLiteral("vk");
    if (n > 0) {
        const QSet<QString> knownSet(known.begin(), known.end());
        // A route is closed at each known station on the way, and the next one begins at that same
        // point. With stations A, B, C, D, where C is known, and end points K1 and K2, the lines
        // are "K1 A B C" and "C D K2".
        QString route = first ? known.first() + tab + S[0] : S[0];
        for (int i = 1; i < n - 1; ++i) {
            route += tab + S[i];
            if (knownSet.contains(S[i])) {
                lines << route;
                route = S[i];
            }
        }
        if (n > 1)
            route += tab + S[n - 1];
        if (lastToKnown)
            route += tab + known.last();
        if (!route.isEmpty())
            lines << route;
    }
    if (!writeLines(lines, file, error))
        return false;
    doc.OpenIP = 0;
    return writeHeights(doc, file, error);
}

} // namespace plane
