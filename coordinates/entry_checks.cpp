/*
 * Checks the current cell of a data-entry grid and, when it is accepted, moves the cursor on. Each
 * grid kind has its own checker. A refusal shows a dialog and returns false with the cursor left
 * where it was, while acceptance returns true, usually after a step right or down that may append
 * a numbered row and propose its point name. The grid's cursor and its title row 0 are shared
 * state: the observation checker rewrites the titles for station rows and then picks its rule from
 * the title above the cell. The remaining functions split typed angles, propose names, and find
 * how many rows are worth saving.
 */
#include "coordinates/entry_checks.h"

#include "common/angles.h"
#include "common/names.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace coordinates {
namespace {

QString t(const platform::GridModel& g, int c, int r) { return g.cell(c, r).trimmed(); }
bool isNumber(const QString& s)
{
    // The finite test also turns away text that parses to an infinity or a NaN.
    bool ok = false;
    const double v = platform::parseDouble(s, &ok);
    return ok && std::isfinite(v);
}
QString q(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Returns false in every case, so a checker can report and reject in one return statement.
bool refuse(const QString& text)
{
    platform::showError(QString::fromUtf8(kEntryCaption), text);
    return false;
}

void numberRow(platform::GridModel& g, int r)
{
    // A number or label already in column 0 is kept, which makes repeated numbering harmless.
    if (g.cell(0, r).trimmed().isEmpty())
        g.setCell(0, r, QString::number(r));
}

// Down one row, appending (and numbering) a row at the end; true when appended.
bool moveDown(platform::GridModel& g, int col)
{
    bool appended = false;
    // Row 0 holds the titles and is included in rowCount. With 5 rows and the cursor on row 4, the
    // grid grows to 6 and the new row is numbered 5. The row has to exist before the cursor is set
    // on it.
    if (g.row() >= g.rowCount() - 1) {
        g.setRowCount(g.rowCount() + 1);
        appended = true;
        numberRow(g, g.rowCount() - 1);
    }
    g.setCurrentCell(col, g.row() + 1);
    return appended;
}

void moveRight(platform::GridModel& g)
{
    g.setCurrentCell(std::min(g.col() + 1, g.columnCount() - 1), g.row());
}

void seriesFill(platform::GridModel& g, int c, int r)
{
    // Overwrites the cell without looking at it, so callers first make sure it is empty or in a
    // row just appended. Rows 0 and 1 have no data row above to continue from.
    if (r >= 2)
        g.setCell(c, r, ProposedName(g, c, r));
}

// The result of moveDown is dropped here, so a row appended by this step gets its number but no
// proposed name.
void byDirection(platform::GridModel& g, const EntryContext& x)
{
    if (x.direction == 1)
        moveRight(g);
    else
        moveDown(g, g.col());
}

void splitPacked(const QString& text, int* D, int* M, double* S)
{
    const double v = platform::parseDoubleOr(text);
    if (v < 0) {
        // A negative angle becomes its complement to the full circle: "-900000" is read as
        // 90°00′00″ and comes out as 270°, up to rounding. The text is trimmed first so that
        // mid(1) removes exactly the minus sign.
        const double r = 2 * M_PI - PackedDmsTextToRad(text.trimmed().mid(1));
        const double deg = r * 180 / M_PI;
        *D = int(std::trunc(deg));
        *M = int(std::trunc((deg - *D) * 60));
        *S = ((deg - *D) * 60 - *M) * 60;
        return;
    }
    const PackedDigits p = SplitPackedDigits(text.trimmed().startsWith(u'+') ? text.trimmed().mid(1) : text.trimmed());
    *D = p.D;
    *M = p.M;
    *S = p.S;
}

} // namespace

// All formats but decimal degrees are brought to packed DDDMMSS text and split there. An unknown
// format leaves the three parts at zero.
void SplitAngleByFormat(const QString& text, int format, int* D, int* M, double* S)
{
    *D = *M = 0;
    *S = 0;
    switch (format) {
    case 0: splitPacked(text, D, M, S); break;
    // Moving the point four places turns "12.3045" into 123045, that is 12°30′45″.
    case 1: splitPacked(ShiftDecimalPoint(text, 4), D, M, S); break;
    case 2: {
        const double v = platform::parseDoubleOr(text);
        *D = int(std::trunc(v));
        // For 12.5125 this gives 30.75 minutes, hence 12°30′45″. A remainder of no more than 1e-14
        // minute is taken as zero seconds.
        const double mins = (v - *D) * 60;
        *M = int(std::trunc(mins));
        *S = mins - *M <= 1e-14 ? 0.0 : (mins - *M) * 60;
        break;
    }
    case 3: {
        const double v = platform::parseDoubleOr(text);
        // 36000 is 360°00′ in DDDMM, so a larger value is taken to carry seconds already. "1230"
        // is shifted to 123000 and gives 12°30′00″, while "123045" is split as it stands.
        splitPacked(v > 36000 ? text : ShiftDecimalPoint(text, 2), D, M, S);
        break;
    }
    default: break;
    }
}

QString ProposedName(const platform::GridModel& grid, int col, int row)
{
    if (row < 2)
        return {};
    const QString above = grid.cell(col, row - 1);
    // Two names above are needed to see the direction of the series: 8 followed by 7 proposes 6,
    // otherwise the count goes up. Row 2 has only the title row beyond its neighbour, so it always
    // counts up.
    if (row > 2 && PointNameNumber(above) < PointNameNumber(grid.cell(col, row - 2)))
        return PrevPointName(above);
    return NextPointName(above);
}

// Returns an exclusive end that counts the title row, so data rows run from 1 to the result less
// one, and an empty grid gives 1.
int RowsToWrite(const platform::GridModel& grid, int lastCol, bool observations)
{
    // Column 0 is never looked at, because a row number alone does not make a row filled.
    const auto filled = [&](int r, int from) {
        for (int c = from; c <= lastCol && c < grid.columnCount(); ++c)
            if (!grid.cellView(c, r).trimmed().isEmpty())
                return true;
        return false;
    };
    int end = grid.rowCount();
    while (end > 1 && !filled(end - 1, 1))
        --end;
    const int r = end - 1;
    // A last row with anything beyond the name is real data and is kept, as is a lone name in row
    // 1, which cannot have been proposed.
    if (r < 2 || filled(r, 2))
        return end;
    // The last row holds a name alone: the one Enter proposed is no data.
    const QString name = grid.cell(1, r).trimmed();
    // With 5 and 6 above, a lone 7 matches the proposal and the row is left out; a lone name that
    // differs from the proposal was typed and stays.
    bool proposed = name == ProposedName(grid, 1, r).trimmed();
    if (!proposed && observations && IsStationRow(grid, r - 1)) {
        // the first detail point of a station: 1, or one past the last one
        bool ok = false;
        const long long n = grid.cell(1, r - 2).trimmed().toLongLong(&ok);
        // Row r - 1 is the station, so the previous detail point is in r - 2. If that is 14, a
        // lone 15 or 1 counts as proposed. The row test keeps the title row out of the comparison.
        proposed = name == QLatin1String("1") || (r - 2 >= 1 && ok && name == QString::number(n + 1));
    }
    return proposed ? r : end;
}

void FillRowNumbers(platform::GridModel& grid)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        numberRow(grid, r);
}

void RestoreGridCursor(platform::GridModel& grid, int col, int row)
{
    // A position past the end goes back to 1 rather than to the nearest valid column or row, and
    // each coordinate is handled separately.
    grid.setCurrentCell(col > grid.columnCount() - 1 ? 1 : col, row > grid.rowCount() - 1 ? 1 : row);
}

// Rounds by formatting and reading back, so the result equals what a reader of the printed text
// would get: 12.3456 with 2 decimals gives 12.35. Text that cannot be read back gives 0.
double Getdb(double a, int decimals)
{
    bool ok = false;
    const double v = platform::parseDouble(platform::formatFixed(a, decimals).trimmed(), &ok);
    return ok ? v : 0.0;
}

bool CheckTraverseCell(platform::GridModel& g, const EntryContext& x)
{
    const bool heights = x.heightsMode == 1;
    // Without heights, column 3 is both Y or distance and the end of the row, so the step to the
    // next row is tied to lastData and not to a fixed column.
    const int lastData = heights ? 4 : 3;
    const int remark = g.columnCount() - 1;
    const int c = g.col(), r = g.row();
    const bool traverse = x.kind == ProjectKind::Traverse;
    // In a traverse, rows 1 and 2 hold coordinates and the rows from 3 on hold angle, distance and
    // height difference. Other kinds have coordinates in every row.
    const bool observation = traverse && r >= 3;
    const QString v = t(g, c, r);
    const QString remarks[3] = {QStringLiteral("Điểm gốc đ.hướng"), QStringLiteral("Điểm gốc đặt máy"),
                                QStringLiteral("Bắt đầu giá trị đo")};
    // Fills the remark of the row the cursor is on at the moment of the call, and only when it is
    // empty.
    const auto markRemark = [&]() {
        const int row = g.row();
        if (traverse && row >= 1 && row <= 3 && t(g, remark, row).isEmpty())
            g.setCell(remark, row, remarks[row - 1]);
    };
    const auto nextRow = [&]() {
        // The row is noted before the move because the remark belongs to the row being left. Here
        // it is written only when a row was appended, and without testing for an existing remark.
        const int left = g.row();
        const bool appended = moveDown(g, 1);
        if (appended && traverse && left >= 1 && left <= 3)
            g.setCell(remark, left, remarks[left - 1]);
        if (t(g, 1, g.row()).isEmpty() && g.row() >= 2)
            seriesFill(g, 1, g.row());
    };
    if (c == 1) {
        if (v.isEmpty()) {
            markRemark();
            return refuse(QStringLiteral("Chưa nhập tên điểm"));
        }
        if (x.direction == 1)
            moveRight(g);
        else {
            moveDown(g, 1);
            if (t(g, 1, g.row()).isEmpty() && g.row() >= 2)
                seriesFill(g, 1, g.row());
        }
        // Called after the move, so when entry runs downwards the remark goes to the row just
        // entered.
        markRemark();
        return true;
    }
    if (c == 2) {
        if (v.isEmpty())
            return refuse(observation ? QStringLiteral("Chưa nhập giá trị góc") : QStringLiteral("Chưa nhập tọa độ X"));
        if (!isNumber(v))
            return refuse(observation ? QStringLiteral("Giá trị góc không đúng số thực") : QStringLiteral("Tọa độ X không đúng số thực"));
        if (observation) {
            int d, m, faults = 0;
            double s;
            PackedDmsToRadChecked(platform::parseDoubleOr(v), &d, &m, &s, &faults);
            // This path returns false without calling refuse, unlike the other rejections in this
            // function.
            if (faults > 0)
                return false;
        }
        byDirection(g, x);
        return true;
    }
    if (c == 3 || c == lastData) {
        const bool isY = c == 3;
        const QString empty = isY ? (observation ? QStringLiteral("Chưa nhập giá trị chiều dài") : QStringLiteral("Chưa nhập tọa độ Y"))
                                  : (observation ? QStringLiteral("Chưa nhập giá trị chênh cao") : QStringLiteral("Chưa nhập cao độ H"));
        const QString bad = isY ? (observation ? QStringLiteral("Giá trị chiều dài không đúng số thực") : QStringLiteral("Tọa độ Y không đúng số thực"))
                                : (observation ? QStringLiteral("Giá trị chênh cao không đúng số thực") : QStringLiteral("Cao độ H không đúng số thực"));
        if (v.isEmpty())
            return refuse(empty);
        if (!isNumber(v))
            return refuse(bad);
        if (c == lastData)
            nextRow();
        else
            byDirection(g, x);
        return true;
    }
    if (c == remark) {
        // The remark is free text: the page itself writes words there.
        nextRow();
        return true;
    }
    byDirection(g, x);
    return true;
}

bool CheckKnownPointCell(platform::GridModel& g, const EntryContext& x)
{
    const int c = g.col(), r = g.row();
    const int last = g.columnCount() - 1;
    // The last column is free text only if its title says so; otherwise it must pass the same
    // number checks as the coordinates.
    const bool remarkLast = g.cell(last, 0).trimmed() == QStringLiteral("Chú ý");
    const QString v = t(g, c, r);
    const auto numberChecks = [&]() {
        if (v.isEmpty())
            return refuse(QStringLiteral("Ô rỗng, nhập lại số thực"));
        if (!isNumber(v))
            return refuse(QStringLiteral("Nhập không đúng số thự"));
        // Tested at Y, when both coordinates are present. The comparison is of text and only with
        // the row directly above, so 100.0 and 100.00 count as different.
        if (c == 3 && r >= 2 && t(g, 2, r) == t(g, 2, r - 1) && v == t(g, 3, r - 1))
            return refuse(QStringLiteral("Tọa độ điểm ") + t(g, 1, r) + QStringLiteral(" và ") + t(g, 1, r - 1)
                          + QStringLiteral(" trùng nhau"));
        return true;
    };
    if (c == 1 && c != last) {
        if (v.isEmpty())
            return refuse(QStringLiteral("Tên điểm không nhập trống"));
        if (r >= 2 && v == t(g, 1, r - 1))
            return refuse(QStringLiteral("Tên điểm trùng điểm trên"));
        byDirection(g, x);
        return true;
    }
    if (c < last) {
        if (!numberChecks())
            return false;
        byDirection(g, x);
        return true;
    }
    if (!remarkLast && !numberChecks())
        return false;
    // When entry runs across, the next row starts at the name; otherwise the cursor stays in its
    // column.
    const bool appended = moveDown(g, x.direction == 1 ? 1 : c);
    if (appended || t(g, g.col(), g.row()).isEmpty())
        seriesFill(g, g.col(), g.row());
    return true;
}

bool CheckApexCell(platform::GridModel& g, const EntryContext& x)
{
    const int c = g.col(), r = g.row();
    const int last = g.columnCount() - 1;
    const QString v = t(g, c, r);
    const auto num = [&](const QString& empty, const QString& bad) {
        if (v.isEmpty())
            return refuse(empty);
        if (!isNumber(v))
            return refuse(bad);
        return true;
    };
    switch (c) {
    case 1:
        if (v.isEmpty())
            return refuse(QStringLiteral("Chưa nhập tên đỉnh."));
        byDirection(g, x);
        return true;
    case 2:
        if (!num(QStringLiteral("Chưa nhập tọa độ X."), QStringLiteral("Tọa độ X, giá trị không đúng số thực.")))
            return false;
        byDirection(g, x);
        return true;
    case 3:
        if (!num(QStringLiteral("Chưa nhập tọa độ Y."), QStringLiteral("Tọa độ Y, giá trị không đúng số thực.")))
            return false;
        // The first row ends at Y, so the cursor goes down without offering the columns to its
        // right.
        if (r == 1)
            moveDown(g, x.direction == 1 ? 1 : c);
        else if (x.direction == 1) {
            moveRight(g);
            // An empty radius is preset to 0 on arrival, so Enter alone passes the number check. r
            // still names the right row because moveRight changes only the column.
            if (t(g, 4, r).isEmpty())
                g.setCell(4, r, QStringLiteral("0"));
        } else
            moveDown(g, c);
        return true;
    case 4:
        if (c != last) {
            if (!num(QStringLiteral("Chưa nhập bán kính R."), QStringLiteral("Bán kính R, giá trị không đúng số thực.")))
                return false;
            if (x.direction == 1) {
                moveRight(g);
                if (t(g, 5, r).isEmpty())
                    g.setCell(5, r, QStringLiteral("0"));
            } else
                moveDown(g, c);
            return true;
        }
        // When column 4 is the last one it is not checked as a radius but handled as the closing
        // column below.
        [[fallthrough]];
    default:
        if (c == last) {
            // The closing column never refuses: blank or unreadable text is replaced by 0 and
            // entry goes on.
            if (v.isEmpty() || !isNumber(v))
                g.setCell(c, r, QStringLiteral("0"));
            const bool appended = moveDown(g, x.direction == 1 ? 1 : c);
            if (appended) {
                seriesFill(g, g.col(), g.row());
                g.setCell(0, g.row(), QString::number(g.row()));
            }
            return true;
        }
        byDirection(g, x);
        return true;
    }
}

bool CheckSpecialChainageCell(platform::GridModel& g, const EntryContext& x)
{
    // Without the chainage choice the grid is checked exactly like known points; with it, a row is
    // just a name and one number.
    if (!x.chainageChoice)
        return CheckKnownPointCell(g, x);
    const int c = g.col(), r = g.row();
    const QString v = t(g, c, r);
    if (c == 1) {
        if (v.isEmpty())
            return refuse(QStringLiteral("Tên điểm không nhập trống"));
        byDirection(g, x);
        return true;
    }
    if (c == 2) {
        if (v.isEmpty())
            return refuse(QStringLiteral("Ô rỗng, nhập lại số thực"));
        if (!isNumber(v))
            return refuse(QStringLiteral("Nhập không đúng số thực"));
        // Column 2 ends the row in both directions of entry. A name is proposed only for an
        // appended row, so existing rows keep their content.
        const bool appended = moveDown(g, x.direction == 1 ? 1 : 2);
        if (appended && g.row() >= 2)
            seriesFill(g, g.col(), g.row());
        return true;
    }
    // Further columns are accepted without a check and without moving the cursor.
    return true;
}

// Row 1 is a station whatever it contains. Later rows need one of the marker words, matched
// without regard to case.
bool IsStationRow(const platform::GridModel& g, int row)
{
    if (row == 1)
        return true;
    const QString c1 = t(g, 1, row).toUpper();
    return c1 == QLatin1String("*") || c1 == QStringLiteral("TRẠM") || c1 == QLatin1String("TRAM") || c1 == QLatin1String("TR");
}

namespace {
const QString kUnusedOnStationRow = QStringLiteral("(không dùng)");
} // namespace

void SetObservationHeaders(platform::GridModel& g, const EntryContext& x)
{
    const bool four = isFourColumnLayout(x.layoutCaption);
    const int r = g.row();
    // The colour test catches rows that carry neither marker tested here. CheckObservationCell
    // paints a station row before calling, so rows marked TRAM or TR get station titles too.
    const bool station = t(g, 1, r) == QLatin1String("*") || AsciiUpper(t(g, 1, r)) == QStringLiteral("TRẠM")
                      || (g.cellColor(1, r) == kStationBackground && g.cellColor(2, r) == kStationBackground
                          && g.cellColor(3, r) == kStationBackground);
    QStringList h;
    if (station) {
        // Over the cells they name: "*", the station, the orientation point,
        // the orientation reading, then the results; the one column a
        // station row leaves empty says so rather than stand blank.
        if (four)
            h = {QStringLiteral("Trạm máy"), QStringLiteral("Tên trạm"), QStringLiteral("Tên hướng"), QStringLiteral("Góc quy 0"),
                 QStringLiteral("X(m)"), QStringLiteral("Y(m)"), QStringLiteral("Chú ý")};
        else
            h = {QStringLiteral("Trạm máy"), QStringLiteral("Tên trạm"), QStringLiteral("Tên hướng"), QStringLiteral("Cao máy"),
                 QStringLiteral("Góc quy 0"), kUnusedOnStationRow, QStringLiteral("X(m)"), QStringLiteral("Y(m)"), QStringLiteral("H(m)"),
                 QStringLiteral("Chú ý")};
    } else {
        const ObservationColumns defaults;
        const ObservationColumns& cols = x.columns ? *x.columns : defaults;
        // Both kinds of row produce the same number of titles, 7 in the four-column layout and 10
        // otherwise, so switching between them leaves no stale title behind.
        for (int k = 0; k < (four ? 4 : 6); ++k)
            h << cols.text(k).trimmed();
        h << QStringLiteral("X(m)") << QStringLiteral("Y(m)");
        if (!four)
            h << QStringLiteral("H(m)");
        h << QStringLiteral("Chú ý");
    }
    // Titles start at column 1 because column 0 holds the row numbers; those that do not fit a
    // narrower grid are dropped.
    for (int k = 0; k < h.size() && k + 1 < g.columnCount(); ++k)
        g.setCell(k + 1, 0, h[k]);
}

// Rules are chosen by the title text, since the order of the columns can vary. For a detail row
// the titles are read as they stand, so SetObservationHeaders must already have run for that row;
// this function refreshes them only on station rows.
bool CheckObservationCell(platform::GridModel& g, const EntryContext& x)
{
    const int c = g.col(), r = g.row();
    const int last = g.columnCount() - 1;
    QString header = g.cell(c, 0);
    const QString v = t(g, c, r);
    const QString notReal = QStringLiteral("  ") + q(QStringLiteral("Nhập không đúng số thực"));
    const auto downToFirst = [&]() { return moveDown(g, x.direction == 1 ? 1 : c); };
    if (IsStationRow(g, r)) {
        if (r == 1)
            g.setCell(1, 1, QStringLiteral("*"));
        for (int k = 1; k <= last; ++k) {
            g.setCellColor(k, r, kStationBackground);
            g.setFontColor(k, r, kStationText);
        }
        SetObservationHeaders(g, x);
        // Read again because the call above may have replaced the title fetched at the start.
        header = g.cell(c, 0);
        if (header == QStringLiteral("Góc quy 0")) {
            // The orientation reading may be left empty, while the instrument height below may
            // not.
            if (!v.isEmpty() && !isNumber(v))
                return refuse(QStringLiteral("Góc quy 0:") + notReal);
            downToFirst();
            const int nr = g.row();
            if (t(g, 1, nr).isEmpty()) {
                if (r == 1)
                    g.setCell(1, nr, QStringLiteral("1"));
                else if (nr - 2 >= 1) {
                    // Numbering continues across the station row: with detail point 14 in row 8
                    // and the station in row 9, row 10 gets 15. RowsToWrite recognises the same
                    // pattern when it drops an unused proposal.
                    bool ok = false;
                    const long long n = t(g, 1, nr - 2).toLongLong(&ok);
                    if (ok && n >= 0)
                        g.setCell(1, nr, QString::number(n + 1));
                }
            }
        } else if (header == QStringLiteral("Cao máy")) {
            if (!isNumber(v))
                return refuse(QStringLiteral("Chiều cao máy:") + notReal);
            byDirection(g, x);
        } else if (header == QStringLiteral("Tên trạm")) {
            if (r > 1) {
                const QString c1 = t(g, 1, r).toUpper();
                // The marker words are rewritten as "*" once the station name is accepted, so
                // later rows end up with the same mark as row 1.
                if (c1 == QStringLiteral("TRẠM") || c1 == QLatin1String("TRAM") || c1 == QLatin1String("TR"))
                    g.setCell(1, r, QStringLiteral("*"));
            }
            byDirection(g, x);
        } else if (header == QStringLiteral("Tên hướng")) {
            // The station name is compared only if the title to the left confirms that column
            // holds it.
            if (c > 1 && g.cell(c - 1, 0) == QStringLiteral("Tên trạm") && v == t(g, c - 1, r))
                return refuse(QStringLiteral("Tên trạm máy trùng:  ") + q(QStringLiteral("tên điểm định hướng")));
            byDirection(g, x);
        } else
            byDirection(g, x);
        return true;
    }
    // Ends a detail row and numbers the next one if its name is empty. Only a whole number is
    // continued: 7 gives 8, while A7 leaves the next name blank.
    const auto toNextDetailRow = [&]() {
        const int from = g.row();
        downToFirst();
        const int nr = g.row();
        if (t(g, 1, nr).isEmpty()) {
            bool ok = false;
            const long long n = t(g, 1, from).toLongLong(&ok);
            if (nr == 2)
                g.setCell(1, nr, QStringLiteral("1"));
            else if (nr >= 3 && ok)
                g.setCell(1, nr, QString::number(n + 1));
        }
    };
    const QString next = c + 1 < g.columnCount() ? g.cell(c + 1, 0) : QString();
    // With this option the last observation before the code column ends the row, so the code is
    // skipped during entry across.
    const bool breakBeforeCode = x.direction == 1 && x.rowBreakBeforeCode && next == QStringLiteral("Mã điểm");
    static const QStringList numbers = {QStringLiteral("Cao gương"), QStringLiteral("Góc bằng"), QStringLiteral("Góc đứng"),
                                        QStringLiteral("Chênh cao"), QStringLiteral("Cạnh ngang"), QStringLiteral("Cạnh nghiêng")};
    if (numbers.contains(header)) {
        if (!isNumber(v))
            return refuse(header + QStringLiteral(":") + notReal);
        if (breakBeforeCode) {
            toNextDetailRow();
            return true;
        }
        if (header == QStringLiteral("Góc bằng") || header == QStringLiteral("Góc đứng")) {
            int d, m;
            double s;
            SplitAngleByFormat(v, x.angleFormat, &d, &m, &s);
            bool ok = true;
            // Each part is tested on its own, so 361°75′80″ shows three dialogs before the cell is
            // refused.
            if (d >= 360)
                ok = refuse(header + QStringLiteral(", nhập phần độ = ") + QString::number(d) + u' ' + q(QStringLiteral("≥ 360")));
            if (m >= 60)
                ok = refuse(header + QStringLiteral(", nhập phần phút = ") + QString::number(m) + u' ' + q(QStringLiteral("≥ 60")));
            if (s >= 60)
                ok = refuse(header + QStringLiteral(", nhập phần giây = ") + platform::formatShortest(s) + u' ' + q(QStringLiteral("≥ 60")));
            if (!ok)
                return false;
        }
        byDirection(g, x);
        return true;
    }
    if (header == QStringLiteral("Mã điểm")) {
        // A code may be any text, even empty, and always ends the row.
        toNextDetailRow();
        return true;
    }
    // Columns with no rule of their own, such as the point name, are accepted as typed but still
    // obey the row break.
    if (breakBeforeCode)
        toNextDetailRow();
    else
        byDirection(g, x);
    return true;
}

} // namespace coordinates
