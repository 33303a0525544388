/*
 * Checks the text of a grid's current cell when an entry is finished and decides where the cursor
 * goes next. Each Kiemtra method reads the cursor's column and row first, because right() and
 * down() move the cursor while later lines still need the row that was typed in. fail() reports a
 * fault and moves nothing; an accepted entry ends in right() or down(), and put() may then fill in
 * the next point name. Row 0 holds the headers and column 0 the row numbers, so comparisons with
 * the row above start at row 2.
 */
#include "network/plane/cell_validation.h"

#include "common/angles.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "platform/core/numtext.h"

namespace plane {

using platform::GridModel;

namespace {

const QString kEmptyName = QStringLiteral("Tên điểm không nhập trống");
const QString kNotReal = QStringLiteral("Nhập không đúng số thực");
const QString kEmptyReal = QStringLiteral("Ô rỗng, nhập lại số thực");
const QString kSameAbove = QStringLiteral("Tên điểm trùng điểm trên");
const QString kTooLong = QStringLiteral("Nhập cạnh chiều dài quá lớn, hoặc có thể thiếu dấu phẩy");

// A number by the grid rule: an empty text counts as one here.
bool isNumber(const QString& t, double* v = nullptr)
{
    // An empty cell passes as 0, so callers test isNumber first and isEmpty after it: the empty
    // cell then gets its own message, or is accepted where a value is optional.
    if (t.isEmpty()) {
        if (v)
            *v = 0;
        return true;
    }
    bool ok = false;
    const double x = ParseColumnDouble(t, &ok);
    if (v)
        *v = x;
    return ok;
}

} // namespace

// The direction comes from the numbers of the two earlier names. With e1 = P8 and e2 = P9, 8 < 9
// and base P8 gives P7. With e1 or e2 empty, or with equal numbers, the name rises.
QString CellEntry::Proposal(const QString& base, const QString& e1, const QString& e2)
{
    if (!e1.isEmpty() && !e2.isEmpty() && PointNameNumber(e1) < PointNameNumber(e2))
        return PrevPointName(base);
    return NextPointName(base);
}

void CellEntry::fail(const QString& text)
{
    // Calling an empty std::function throws, so without an error box a fault is refused silently.
    if (error_)
        error_(text);
}

void CellEntry::right(GridModel& g)
{
    if (g.col() + 1 < g.columnCount())
        g.setCurrentCell(g.col() + 1, g.row());
}

void CellEntry::down(GridModel& g, int col)
{
    // The row is read before the cursor moves, and a missing row is added before the cursor is set
    // on it.
    const int r = g.row();
    if (r + 1 >= g.rowCount()) {
        g.setRowCount(g.rowCount() + 1);
        g.setModified(true);
    }
    g.setCurrentCell(col, r + 1);
    g.setCell(0, r + 1, QString::number(r + 1));
}

void CellEntry::put(GridModel& g, int col, int row, const QString& text)
{
    g.setCell(col, row, text);
    g.setModified(true);
}

void CellEntry::ownErrorOrNote(GridModel& g)
{
    // Own error and note: a text that is no number is dropped, and the
    // cursor goes down in the same column.
    const int c = g.col(), r = g.row();
    const QString t = Cleaned(g, c, r);
    if (!t.isEmpty() && !isNumber(t))
        put(g, c, r, QString());
    down(g, c);
}

void CellEntry::acceptAngle(GridModel& g, double packed)
{
    // The range check's boxes tell the faults; a good angle continues the
    // traverse on the next row from this row's second point.
    int D = 0, M = 0, faults = 0;
    double S = 0;
    PackedDmsToRadChecked(packed, &D, &M, &S, &faults);
    if (faults > 0)
        return;
    const int r = g.row();
    // Angle A-B-C in row r starts row r + 1 with B, and KiemtraOGoc then continues it with C from
    // row r's third column. For an azimuth A-B the next row starts with B in the same way.
    down(g, 1);
    if (Cleaned(g, 1, r + 1).isEmpty())
        put(g, 1, r + 1, Cleaned(g, 2, r));
}

void CellEntry::pointPair(GridModel& g, const QString& repeated)
{
    const int c = g.col(), r = g.row();
    const QString t = Cleaned(g, c, r);
    if (t.isEmpty())
        return fail(kEmptyName);
    if (c == 1) {
        right(g);
        // The second names of the two rows above set the direction: P9 and then P8 there make a
        // first name P8 propose P7.
        if (Cleaned(g, 2, r).isEmpty())
            put(g, 2, r, Proposal(t, r > 1 ? Cleaned(g, 2, r - 1) : QString(), r > 2 ? Cleaned(g, 2, r - 2) : QString()));
        return;
    }
    // Only the row directly above is compared, and in the same order, so B-A below A-B is
    // accepted.
    if (r > 1 && t == Cleaned(g, 2, r - 1) && Cleaned(g, 1, r) == Cleaned(g, 1, r - 1))
        return fail(repeated + QString::number(r - 1));
    if (t == Cleaned(g, 1, r))
        return fail(QStringLiteral("Tên điểm sau trùng tên điểm trước"));
    right(g);
}

void CellEntry::KiemtraOToadogoc(GridModel& g)
{
    const int c = g.col(), r = g.row();
    // L is the last column but one. With 6 columns L is 4 and column 3 falls in the middle branch;
    // with 5 columns L is 3 and column 3 falls in the last branch. That is why both branches call
    // repeated().
    const int L = g.columnCount() - 2;
    const bool design = doc_.settings.design();
    const QString t = Cleaned(g, c, r);
    // Compares the texts of both coordinates with the row above and reports the fault itself, so a
    // caller only has to return.
    const auto repeated = [&] {
        if (r > 1 && Cleaned(g, 3, r) == Cleaned(g, 3, r - 1) && Cleaned(g, 2, r) == Cleaned(g, 2, r - 1)) {
            fail(QStringLiteral("Tọa độ điểm ") + Cleaned(g, 1, r) + QStringLiteral(" và ") + Cleaned(g, 1, r - 1) +
                 QStringLiteral(" trùng nhau"));
            return true;
        }
        return false;
    };
    const auto next = [&] {
        // Read before down(), which may add a row and would then make this test false.
        const bool last = r + 1 >= g.rowCount();
        const QString head = HeaderOf(g, c);
        // In the base point and note columns entry runs on down the same column; from a coordinate
        // the next row starts at its name.
        const int col = head == kBaseHeader || head == kNoteHeader ? c : 1;
        down(g, col);
        if (last && design) {
            const int base = FindGridColumn(g, kBaseHeader);
            if (base > 0)
                g.addCheckBox(base, r + 1, false);
        }
        // The name just finished is both the base and the nearer earlier entry, so two rows are
        // enough to tell a falling series.
        if (col == 1 && Cleaned(g, 1, r + 1).isEmpty())
            put(g, 1, r + 1, Proposal(Cleaned(g, 1, r), Cleaned(g, 1, r), r > 1 ? Cleaned(g, 1, r - 1) : QString()));
    };
    if (c == 1 && c < L) {
        if (t.isEmpty())
            fail(kEmptyName);
        else if (r > 1 && t == Cleaned(g, 1, r - 1))
            fail(kSameAbove);
        else
            right(g);
        return;
    }
    if (c >= 2 && c <= L - 1) {
        if (!isNumber(t))
            return fail(kNotReal);
        if (t.isEmpty())
            return fail(kEmptyReal);
        if (c == 3) {
            if (repeated())
                return;
            // In a design the row ends at column 3, without stepping through the columns to its
            // right.
            if (design)
                return next();
        }
        right(g);
        return;
    }
    if (c == L || c == L + 1) {
        if (!design) {
            if (!isNumber(t))
                return fail(kNotReal);
            if (t.isEmpty())
                return fail(kEmptyReal);
            if (c == 3 && repeated())
                return;
            return next();
        }
        double v = 0;
        // In a design a value in these columns is optional: an empty or non-numeric text is not
        // refused, and only a numeric column 3 is compared with the row above.
        if (c == 3 && !t.isEmpty() && isNumber(t, &v) && repeated())
            return;
        next();
    }
}

void CellEntry::KiemtraODocao(GridModel& g)
{
    const int c = g.col(), r = g.row();
    const QString t = Cleaned(g, c, r);
    if (c == 1) {
        if (t.isEmpty())
            fail(kEmptyName);
        else if (r > 1 && t == Cleaned(g, 1, r - 1))
            fail(kSameAbove);
        else
            right(g);
    } else if (c == 2) {
        if (!isNumber(t))
            return fail(kNotReal);
        if (t.isEmpty())
            return fail(kEmptyReal);
        down(g, 1);
        if (Cleaned(g, 1, r + 1).isEmpty())
            put(g, 1, r + 1, Proposal(Cleaned(g, 1, r), Cleaned(g, 1, r), r > 1 ? Cleaned(g, 1, r - 1) : QString()));
    }
}

void CellEntry::KiemtraOGoc(GridModel& g)
{
    const int c = g.col(), r = g.row();
    const QString t = Cleaned(g, c, r);
    const int n = g.columnCount();
    // Tested before the fixed column numbers below, so the last two columns keep their own rule
    // whatever the width of the grid.
    if (c >= n - 2)
        return ownErrorOrNote(g);
    if (c == 4) {
        double v = 0;
        if (!isNumber(t, &v))
            return fail(kNotReal);
        if (t.isEmpty())
            return fail(kEmptyReal);
        if (v <= 0)
            return fail(QStringLiteral("Giá trị góc không nhận nhỏ hơn hoặc bằng 0"));
        return acceptAngle(g, v);
    }
    if (c == 1) {
        if (t.isEmpty())
            return fail(kEmptyName);
        right(g);
        // Row 1 has no earlier angle to continue, so its second name is derived from the first and
        // replaces what stood there. Later rows take the third point of the row above, and only
        // into an empty cell.
        if (r == 1)
            put(g, 2, r, NextPointName(t));
        else if (Cleaned(g, 2, r).isEmpty())
            put(g, 2, r, Cleaned(g, 3, r - 1));
        return;
    }
    if (c == 2) {
        if (t.isEmpty())
            return fail(kEmptyName);
        if (t == Cleaned(g, 1, r))
            return fail(QStringLiteral("Tên điểm trùng điểm trước"));
        right(g);
        if (Cleaned(g, 3, r).isEmpty()) {
            QString p;
            // Two falling third points above decide first; otherwise the first two names of this
            // row do. P9 and P8 in columns 1 and 2 propose P7.
            if (r > 2 && PointNameNumber(Cleaned(g, 3, r - 1)) < PointNameNumber(Cleaned(g, 3, r - 2)))
                p = PrevPointName(t);
            else if (PointNameNumber(t) < PointNameNumber(Cleaned(g, 1, r)))
                p = PrevPointName(t);
            else
                p = NextPointName(t);
            put(g, 3, r, p);
        }
        return;
    }
    if (c == 3) {
        if (t.isEmpty())
            return fail(kEmptyName);
        if (r > 1 && t == Cleaned(g, 3, r - 1) && Cleaned(g, 2, r) == Cleaned(g, 2, r - 1) &&
            Cleaned(g, 1, r) == Cleaned(g, 1, r - 1))
            return fail(QStringLiteral("Tên góc trùng với dòng ") + QString::number(r - 1));
        if (t == Cleaned(g, 2, r))
            return fail(QStringLiteral("Tên điểm trùng điểm trước ") + QString::number(r - 1));
        right(g);
    }
}

void CellEntry::KiemtraOGoccanh(GridModel& g)
{
    const int c = g.col(), r = g.row();
    const int n = g.columnCount();
    const int nameCol = n - 2;
    const QString t = Cleaned(g, c, r);
    // Handled before the number test, which would refuse a point name.
    if (c == nameCol) {
        if (t.isEmpty())
            return fail(kEmptyName);
        if (r > 1 && t == Cleaned(g, nameCol, r - 1))
            return fail(kSameAbove);
        down(g, 1);
        return;
    }
    double v = 0;
    if (!isNumber(t, &v))
        return fail(kNotReal);
    if (t.isEmpty())
        return fail(kEmptyReal);
    if (c == n - 1) {
        // The note column: on to the next row rather than past the grid.
        down(g, 1);
        return;
    }
    int faults = 0;
    // A zero angle skips the degree, minute and second check.
    if (c == 1 && v != 0) {
        int D = 0, M = 0;
        double S = 0;
        QString packed;
        CheckPackedDms(v, &D, &M, &S, &packed, &faults);
        // A negative angle that passes the check is replaced by the text CheckPackedDms returns
        // for it.
        if (v < 0 && faults == 0)
            put(g, 1, r, packed);
    }
    if (c == 2 && v > 30000) {
        // This message does not reject the entry: 45123 becomes 45.123 and the cursor still moves
        // on.
        fail(kTooLong);
        // Millimetres typed: the distance in metres.
        put(g, 2, r, platform::formatShortest(v / 1000));
    }
    if (faults > 0)
        return;
    right(g);
    // The name cell of this row is still empty, so the proposal starts from the name in the row
    // above.
    if (g.col() == nameCol && r > 1 && Cleaned(g, nameCol, r).isEmpty())
        put(g, nameCol, r, Proposal(Cleaned(g, nameCol, r - 1), Cleaned(g, nameCol, r - 1),
                                    r > 2 ? Cleaned(g, nameCol, r - 2) : QString()));
}

void CellEntry::KiemtraOCanh(GridModel& g)
{
    const int c = g.col(), r = g.row();
    const int n = g.columnCount();
    const QString t = Cleaned(g, c, r);
    // Chains the sides: after A-B the next row starts with B. The lambda keeps the typed row r
    // although down() has moved the cursor.
    const auto nextRow = [&] {
        down(g, 1);
        if (Cleaned(g, 1, r + 1).isEmpty())
            put(g, 1, r + 1, Cleaned(g, 2, r));
    };
    if (c >= n - 2)
        return ownErrorOrNote(g);
    if (c >= 3) {
        double v = 0;
        if (!isNumber(t, &v))
            return fail(kNotReal);
        if (t.isEmpty())
            return fail(kEmptyReal);
        if (c == 3) {
            if (v <= 0)
                return fail(QStringLiteral("Giá trị cạnh không nhận nhỏ hơn hoặc bằng 0"));
            // With more than one value column (n above 6) entry goes on to the right, and the last
            // of them, n - 3, ends the row.
            if (n - 3 > 3)
                return right(g);
            // The length is only questioned here; the value stays and entry continues.
            if (v > 30000)
                fail(kTooLong);
            return nextRow();
        }
        if (c == n - 3)
            return nextRow();
        return right(g);
    }
    if (c == 1 || c == 2)
        pointPair(g, QStringLiteral("Tên cạnh trùng với dòng "));
}

void CellEntry::KiemtraOPhuongvi(GridModel& g)
{
    const int c = g.col(), r = g.row();
    const int n = g.columnCount();
    const QString t = Cleaned(g, c, r);
    if (c >= n - 2)
        return ownErrorOrNote(g);
    if (c == 3) {
        double v = 0;
        if (!isNumber(t, &v))
            return fail(kNotReal);
        if (t.isEmpty())
            return fail(kEmptyReal);
        // Zero is a valid azimuth, whereas KiemtraOGoc refuses a zero angle.
        if (v < 0)
            return fail(QStringLiteral("Giá trị góc phương vị không nhận nhỏ hơn 0"));
        return acceptAngle(g, v);
    }
    if (c == 1 || c == 2)
        pointPair(g, QStringLiteral("Tên phương vị trùng với dòng "));
}

void CellEntry::KiemtraOVongkhep(GridModel& g)
{
    const int c = g.col(), r = g.row();
    const QString t = Cleaned(g, c, r);
    if (c < 1)
        return;
    if (t.isEmpty())
        return fail(kEmptyName);
    if (c > 1 && t == Cleaned(g, c - 1, r))
        return fail(QStringLiteral("Tên điểm trùng điểm trước"));
    // Taken before the column is added, since the comparison would no longer hold afterwards. A
    // route can thus grow to the right without limit.
    const bool lastColumn = c == g.columnCount() - 1;
    if (lastColumn)
        g.setColumnCount(g.columnCount() + 1);
    g.setCurrentCell(c + 1, r);
    g.setCell(c + 1, 0, QStringLiteral("Điểm ") + QString::number(c + 1));
    const QString e2 = c >= 2 ? Cleaned(g, c - 1, r) : QString();
    const bool intoLast = c == 1 && c + 1 == g.columnCount() - 1;
    // A name already in the next cell is kept, except when that column was just added or when the
    // step goes from column 1 into the last column.
    if (lastColumn || intoLast || Cleaned(g, c + 1, r).isEmpty())
        put(g, c + 1, r, Proposal(t, t, e2));
}

void CellEntry::DiemGocEdited(GridModel& g, int col, int row)
{
    if (col != 4 || HeaderOf(g, 4) != kBaseHeader)
        return;
    // A cell that already has its box needs no conversion from text.
    if (g.hasCheckBox(col, row))
        return;
    const QString t = g.cell(col, row).trimmed().toUpper();
    const bool ticked = t == QStringLiteral("G") || t == QStringLiteral("*") || t == QStringLiteral("DIEM GOC");
    // The typed text is removed because from here on the box alone carries the choice.
    g.setCell(col, row, QString());
    g.addCheckBox(col, row, ticked);
    g.setCheckBoxState(col, row, ticked);
    // Keeps a spare row with an unticked box below the last one.
    if (row == g.rowCount() - 1) {
        g.setRowCount(g.rowCount() + 1);
        g.addCheckBox(4, row + 1, false);
        g.setCell(0, row + 1, QString::number(row + 1));
    }
}

} // namespace plane
