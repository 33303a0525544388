/*
 * Decides what should happen when the text of a grid cell is accepted, choosing the rule by the
 * column's header text in row 0 and not by the column number. The three checkers only read the
 * grid and hand back an EntryCheck; showing the message, holding the cursor and replacing the text
 * are left to the caller. FirstProfileCellFault runs the profile check over the whole table and
 * stops at the first message.
 */
#include "profile/editor/cell_entry.h"

#include "profile/editor/profile_document.h"

namespace profile {

EntryCheck CheckSectionCell(const platform::GridModel& g, int col, int row, bool byRow)
{
    static const QStringList numeric{QStringLiteral("K/Cách lẻ"), QStringLiteral("K/Cách dồn"), QStringLiteral("C/Cao lẻ"),
                                     QStringLiteral("C/Cao dồn"), QStringLiteral("Số đọc mia"), QStringLiteral("Góc đứng"),
                                     QStringLiteral("Cao máy")};
    // The header is compared untrimmed here, unlike in the two other checks, so one with outer
    // blanks matches no rule and its cell passes.
    const QString header = g.cell(col, 0);
    const QString raw = g.cell(col, row);
    const QString cell = raw.trimmed();
    const QString comma = byRow ? QStringLiteral(",  ") : QStringLiteral(", ");
    EntryCheck e;
    if (numeric.contains(header)) {
        if (cell.isEmpty()) {
            e.message = raw + comma + QStringLiteral("không được phép nhập ô trống");
            e.stay = true;
        } else if (!IsNumber(cell)) {
            e.message = raw + comma + QStringLiteral("nhập không đúng số thực");
            e.stay = true;
        } else if (header == QStringLiteral("Góc đứng")) {
            // Set only after the text has passed as a number, so the caller never gets a blank or
            // unreadable angle to take apart.
            e.verticalAngle = true;
        }
    } else if (header == QStringLiteral("Mã tính")) {
        // "*" turns into 1 and "/" into 2 without a message, while blank, 1 and 2 pass unchanged.
        if (cell == QLatin1String("*")) {
            e.replace = true;
            e.text = QStringLiteral("1");
        } else if (cell == QLatin1String("/")) {
            e.replace = true;
            e.text = QStringLiteral("2");
        } else if (!cell.isEmpty() && cell != QLatin1String("1") && cell != QLatin1String("2")) {
            e.message = raw + comma + QStringLiteral("Để trống hoặc nhập 1, hoặc 2");
            // `text` stays empty, so the replacement clears the cell, and with `stay` false the
            // cursor still moves on.
            e.replace = true;
        }
    }
    return e;
}

EntryCheck CheckProfileCell(const platform::GridModel& g, int col, int row)
{
    static const QStringList numeric{QStringLiteral("Lý trình"), QStringLiteral("Độ cao"), QStringLiteral("Góc đỉnh cong"),
                                     QStringLiteral("Bán kính"), QStringLiteral("Đoạn nối"), QStringLiteral("Dịch tim"),
                                     QStringLiteral("± Độ cao")};
    const QString header = g.cell(col, 0).trimmed();
    const QString raw = g.cell(col, row);
    const QString cell = raw.trimmed();
    EntryCheck e;
    if (!numeric.contains(header))
        return e;
    // A blank is a fault in these two columns only; in the other numeric columns it passes and
    // skips the number and angle checks.
    if (cell.isEmpty()) {
        if (header == QStringLiteral("Lý trình") || header == QStringLiteral("Độ cao")) {
            e.message = raw + QStringLiteral(",  không được phép nhập ô trống");
            e.stay = true;
        }
    } else if (!IsNumber(cell)) {
        e.message = raw + QStringLiteral(",  nhập không đúng số thực");
        e.stay = true;
    } else if (header == QStringLiteral("Góc đỉnh cong")) {
        QString fault;
        GetGocc(cell, &fault);
        if (!fault.isEmpty()) {
            e.message = fault;
            e.stay = true;
        }
    }
    return e;
}

ProfileCellFault FirstProfileCellFault(const platform::GridModel& g)
{
    for (int r = 1; r < g.rowCount(); ++r) {
        if (g.cell(kColTen, r).trimmed().isEmpty())
            continue;
        for (int c = 1; c < g.columnCount(); ++c) {
            // Skipping blanks before the check means the blank-cell message of CheckProfileCell
            // cannot come up here.
            if (g.cell(c, r).trimmed().isEmpty() || g.hasCheckBox(c, r))
                continue;
            const EntryCheck e = CheckProfileCell(g, c, r);
            if (!e.message.isEmpty())
                return {c, r, e.message};
        }
    }
    // Row 0 holds the headers and the scan starts at row 1, so a zero row cannot be mistaken for a
    // real fault.
    return {};
}

EntryCheck CheckCurveCell(const platform::GridModel& g, int col, int row)
{
    const QString header = g.cell(col, 0).trimmed();
    const QString raw = g.cell(col, row);
    const QString cell = raw.trimmed();
    EntryCheck e;
    if (header == QStringLiteral("Hướng rẽ")) {
        // Small letters are accepted and stored as capitals: "t" becomes "T".
        if (cell.toUpper() == QLatin1String("T") || cell.toUpper() == QLatin1String("P")) {
            e.replace = true;
            e.text = cell.toUpper();
        } else {
            e.message = raw + QStringLiteral(",  chỉ nhập (T) hoặc (P)");
            // A blank cell ends up here too. The wrong text is cleared and the cursor stays until
            // T or P is entered.
            e.replace = true;
            e.stay = true;
        }
    } else if (header != QStringLiteral("Tên đỉnh") && col > 0 && !cell.isEmpty() && !IsNumber(cell)) {
        e.message = raw + QStringLiteral(",  nhập vào không phải là số");
        e.stay = true;
    }
    return e;
}

} // namespace profile
