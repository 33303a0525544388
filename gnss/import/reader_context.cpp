/*
 * Turns the text of report cells into numbers and decides what a bad cell does to the run. The
 * readings rest on isNumber: numberOr0 replaces a bad text by 0, askCell leaves the choice to the
 * user, and strictNumber ends the run through platform::fail. Line numbers arrive counted from 0
 * and are raised by one before a message or window shows them.
 */
#include "gnss/import/reader_context.h"

#include "platform/core/errors.h"
#include "platform/core/numtext.h"

namespace gnss_import {

int truncInt(double x)
{
    // NaN is the one value unequal to itself. It is caught first because both range tests below
    // are false for it, and converting it to int is undefined.
    if (!(x == x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    // The lowest int is written as a difference because 2147483648 does not fit an int as a
    // literal.
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return int(x);
}

bool isNumber(const QString& text, double* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = platform::parseDouble(t, &ok);
    // The caller's variable is written on success alone, so a default put there beforehand
    // survives a bad text.
    if (ok && value)
        *value = v;
    return ok;
}

double numberOr0(const QString& text)
{
    double v = 0;
    return isNumber(text, &v) ? v : 0;
}

double askCell(const TReaderContext& ctx, const QString& caption, const QString& file, int line0, int lineNo, int column,
               const QString& field, const QString& text, bool comma)
{
    double v = 0;
    if (isNumber(text, &v))
        return v;
    const QString question = QStringLiteral("Đang xử lý tệp: ") + file + QStringLiteral(", dòng ") + QString::number(lineNo)
                             + QStringLiteral(", cột ") + QString::number(column) + QStringLiteral(", ") + field + QStringLiteral(" = ")
                             + text + (comma ? QStringLiteral(", không phải là số thực") : QStringLiteral(" không phải là số thực"))
                             + QStringLiteral(" \"%1\"?").arg(QStringLiteral(" Ấn YES: tiếp tục và mặc định ") + field
                                                              + QStringLiteral(" = 0; hoặc ấn No: dừng để xem và sửa"));
    if (ctx.host.ask(caption, question, platform::DialogButtons::YesNo, platform::DialogIcon::Question) == platform::DialogAnswer::Yes)
        return 0;
    ctx.host.showFileAtLine(file, line0 + 1, QStringLiteral("Sai số liệu tại dòng: %1").arg(line0 + 1), true);
    platform::fail(QStringLiteral("Dừng, sửa và xử lý lại"));
}

void strictFailure(const QString& file, int line0, const QString& text)
{
    platform::fail(readFailure(file) + QStringLiteral(", dòng %1: \"%2\" không phải là số thực").arg(line0 + 1).arg(text.trimmed()));
}

double strictNumber(const QString& file, int line0, const QString& text)
{
    double v = 0;
    if (!isNumber(text, &v))
        strictFailure(file, line0, text);
    return v;
}

void truncated(const QString& file, const QString& table)
{
    platform::fail(readFailure(file) + QStringLiteral(": tệp kết thúc giữa bảng \"%1\", báo cáo bị cắt, không đọc được").arg(table));
}

QString readFailure(const QString& file) { return QStringLiteral("Có lỗi trong quá trình đọc : ") + file; }

} // namespace gnss_import
