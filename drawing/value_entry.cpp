/*
 * Turns the text typed in the value box into program-wide values, with the prompt's wording as the
 * routing key. acceptEntry first separates text prompts from numeric ones, then checks the number,
 * and only then writes to TypedValues. A refused entry therefore leaves the earlier values
 * untouched. Rotation angles take a separate path that reads packed degrees digit by digit.
 */
#include "drawing/value_entry.h"

#include "common/angles.h"
#include "platform/core/numtext.h"

namespace drawing {
namespace {

const QString kNotANumber = QStringLiteral("Giá trị nhập vào không phải là số, nhập lại.");
const QString kNotPositive = QStringLiteral("Giá trị phải lớn hơn 0, nhập lại.");

// The match is exact, so a prompt reworded at its caller, even by a colon, is no longer routed to
// its own field.
bool is(const QString& prompt, const char* wording) { return prompt == QString::fromUtf8(wording); }

} // namespace

TypedValues& typedValues()
{
    static TypedValues values;
    return values;
}

QString defaultValuePrompt() { return QStringLiteral("Nhập độ cao:"); }

bool promptTakesText(const QString& prompt) { return prompt.trimmed().startsWith(QStringLiteral("Kiểu nhà")); }

// The sign is taken off first and applied to the final result, so minutes and seconds count in the
// same direction as the degrees. On false, `radians` is left unwritten.
bool packedDmsTextToRadians(const QString& text, double* radians)
{
    bool ok = false;
    platform::parseDouble(text.trimmed(), &ok);
    if (!ok)
        return false;
    // D.MMSS read by its digits: the minutes are the two digits after the
    // point, the seconds the rest, so 45.3000 is exactly 45°30′.
    QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        *radians = DotDmsTextToRad(text.trimmed());   // no digits to read: the plain arithmetic
        return true;
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    QString digits = dot < 0 ? QString() : t.mid(dot + 1);
    // Padding makes short entries readable: "45.3" becomes digits "3000", that is 30 minutes and 0
    // seconds, not 3 minutes.
    while (digits.size() < 4)
        digits += QLatin1Char('0');
    const double D = whole.isEmpty() ? 0 : platform::parseDouble(whole);
    const double M = platform::parseDouble(digits.left(2));
    // Digits past the fourth are decimals of the seconds: "12.34567" gives 34 minutes and "56.70",
    // so 56.7 seconds. The added zero keeps the number well formed when there are no such digits.
    const double S = platform::parseDouble(digits.mid(2, 2) + QLatin1Char('.') + digits.mid(4) + QLatin1Char('0'));
    const double r = DmsToRad(D, M, S);
    *radians = negative ? -r : r;
    return true;
}

EntryResult acceptEntry(const QString& rawPrompt, const QString& entry, TypedValues& v)
{
    const QString prompt = rawPrompt.trimmed();
    const QString text = entry.trimmed();
    if (promptTakesText(prompt)) {
        v.TypedText = text;
        v.TypedValue = platform::parseDoubleOr(text, 0);
        return {EntryOutcome::Accepted, {}};
    }
    const bool sectionScale = is(prompt, "Nhập tỷ lệ trắc ngang 1/");
    bool ok = false;
    double value = platform::parseDouble(text, &ok);
    if (text.isEmpty() && sectionScale) {
        value = 200;
        ok = true;
    }
    if (!ok)
        return {EntryOutcome::AskAgain, kNotANumber};
    const bool mustBePositive =
        is(prompt, "Nhập hệ số thay đổi:") || is(prompt, "Nhập cao chữ:") || is(prompt, "Nhập chiều cao chữ:");
    // Written as a negation so that NaN is refused too.
    if (mustBePositive && !(value > 0))
        return {EntryOutcome::AskAgain, kNotPositive};

    // The angle is converted before anything is stored, so a failure here changes no value.
    double angle = 0;
    if (is(prompt, "Nhập góc xoay:") && !packedDmsTextToRadians(text, &angle))
        return {EntryOutcome::AskAgain, kNotANumber};

    // These two are set for every accepted number; a prompt without a branch below, such as the
    // default one, sets nothing else. For a rotation, TypedValue keeps the packed number (45.3)
    // while TypedRotationAngle gets the radians.
    v.TypedText = text;
    v.TypedValue = value;
    if (is(prompt, "Nhập cao chữ:") || is(prompt, "Nhập chiều cao chữ:"))
        v.TypedTextHeight = value;
    else if (is(prompt, "Nhập lý trình điểm đầu:"))
        v.TypedStartChainage = value;
    else if (is(prompt, "Nhập bán kính:"))
        v.TypedRadius = value;
    else if (is(prompt, "Nhập phân giác:"))
        v.TypedBisector = value;
    else if (is(prompt, "Nhập chênh cao:"))
        v.TypedHeightDifference = value;
    else if (is(prompt, "Nhập hệ số thay đổi:"))
        v.TypedScaleFactor = value;
    else if (sectionScale)
        v.TypedSectionScale = value == 0 ? 200 : value;
    else if (is(prompt, "Nhập góc xoay:"))
        v.TypedRotationAngle = angle;
    else if (is(prompt, "Nhập đoạn nối:"))
        v.TypedTransitionLength = value;
    else if (is(prompt, "Nhập lý trình tiếp đầu<TĐ>, cong đầu tiên:"))
        v.TypedFirstCurveChainage = value;
    return {EntryOutcome::Accepted, {}};
}

} // namespace drawing
