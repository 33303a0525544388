/*
 * Cuts a field file into lines, columns and number texts, and writes the rows a converter makes
 * from them to disk. ConvertGSI and ConvertIDX start with begin(), read through readLines(), cut
 * lines with columns() or LineColumns and take values through number(), which ends in badRecord()
 * on bad text. WriteConversion() gets rows that are already complete, so a read stopped by an
 * exception leaves an existing ".slk" as it was. The Load functions chain the two steps and hand
 * back the path, empty when there was no field file.
 */
#include "coordinates/field/field_common.h"

#include "common/column_rules.h"
#include "common/input_error_window.h"
#include "common/names.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <cmath>

namespace coordinates::field {

namespace detail {

bool readLines(const QString& path, FileLines* lines)
{
    // A missing file is an ordinary answer here, which lets a converter return an empty Conversion
    // and sideFileRows try another extension. A directory of that name counts as missing too.
    if (!QFileInfo(path).isFile())
        return false;
    platform::DecodedText text;
    QString error;
    if (!platform::readTextFile(path, &text, &error) || text.text.size() > TextLines::kMaxSize)
        platform::fail(QStringLiteral("Không đọc được tệp: ") + path + QStringLiteral(" (") + error + QStringLiteral(")"));
    *lines = FileLines(std::move(text.text));
    return true;
}

void badRecord(const QString& file, int lineIndex, const QString& reason)
{
    const QString lineNo = QString::number(lineIndex + 1);
    const QString message = QStringLiteral("Tệp : ") + file + QStringLiteral(", dòng ") + lineNo + QStringLiteral(": ") + reason;
    // With a window the user has already seen the reason, so Abort carries no text. Without one
    // the reason has to travel inside the Failure. Both ways throw, which the [[noreturn]]
    // declaration depends on.
    if (InputErrorWindow* w = inputErrorWindow()) {
        w->addMessages({message});
        w->showFileAtLine(file, lineIndex + 1, QStringLiteral("Sai số liệu tại dòng: ") + lineNo, false);
        throw platform::Abort();
    }
    throw platform::Failure(message);
}

QStringList columns(const QString& line)
{
    ColumnLayout l;
    ComputeColumns(line, ColumnRule::Normal, l);
    QStringList out;
    out.reserve(l.count);
    for (int k = 0; k < l.count; ++k) {
        QString c = l.column(line, k).toString();
        // The last column keeps the separators after it ("MEAS;").
        while (!c.isEmpty() && !IsColumnChar(c.back().unicode(), ColumnRule::Normal))
            c.chop(1);
        out << c;
    }
    return out;
}

LineColumns::LineColumns(QStringView line) : line_(line) { ComputeColumns(line, ColumnRule::Normal, layout_); }

QString LineColumns::operator[](int k) const
{
    QStringView c = layout_.column(line_, k);
    // The last column keeps the separators after it ("MEAS;").
    while (!c.isEmpty() && !IsColumnChar(c.back().unicode(), ColumnRule::Normal))
        c.chop(1);
    return c.toString();
}

// An empty line gives one empty field, not an empty list, and "1, ,A" gives "1", "" and "A".
QStringList commaFields(const QString& line)
{
    QStringList f = line.split(QLatin1Char(','));
    for (QString& s : f)
        s = s.trimmed();
    return f;
}

bool isNumber(const QString& text)
{
    bool ok = false;
    ParseColumnDouble(text, &ok);
    // Blank text is refused here whatever ParseColumnDouble reports for it. Unlike number(), this
    // does not test that the value is finite.
    return ok && !text.trimmed().isEmpty();
}

double number(const QString& file, int lineIndex, const QString& text, const QString& what)
{
    bool ok = false;
    const double v = ParseColumnDouble(text, &ok);
    // Blank text, infinity and NaN stop the read just as plain text does, so callers can calculate
    // with the result without testing it again.
    if (!ok || text.trimmed().isEmpty() || !std::isfinite(v))
        badRecord(file, lineIndex, what + QStringLiteral(" không phải là số: \"") + text + QStringLiteral("\""));
    return v;
}

QString shortest(double x)
{
    // Fixed notation with the binary noise of a division rounded off, so
    // 12345 / 1000 is "12.345" and 9000000 / 10 is "900000", never "9e+05".
    QString t = QString::number(x, 'f', 9);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // A tiny negative such as -0.0000000001 rounds to "-0.000000000" and is trimmed to "-0"; the
    // sign is dropped so that zero has one spelling.
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

QString fixed3(double x) { return platform::formatFixed(x, 3); }

QStringList sideFileRows(const QString& fieldFile, bool numbers, int* incomplete)
{
    QString side = StripPathExt(fieldFile) + QStringLiteral(".csv");
    if (!QFileInfo(side).isFile())
        side = StripPathExt(fieldFile) + QStringLiteral(".tdg");
    FileLines lines;
    // Having neither side file is no error: the known points from it are simply none. The same
    // goes for a file of a single line.
    if (!readLines(side, &lines) || lines.size() <= 1)
        return {};
    QStringList rows;
    for (const QString& line : lines) {
        QStringList c = columns(line);
        if (c.isEmpty())
            continue;
        // Counted before the padding below, which would hide that the line was short.
        if (c.size() < 4)
            ++*incomplete;
        while (c.size() < 4)
            c << QString();
        c = c.mid(0, 4);
        // Column 0 is the point name and stays as written. Empty coordinates stay empty too, so a
        // missing height does not turn into a height of 0.
        if (numbers)
            for (int k = 1; k < 4; ++k)
                if (!c[k].isEmpty())
                    c[k] = shortest(platform::parseDoubleOr(c[k], 0));
        rows << c.join(QLatin1Char('\t'));
    }
    return rows;
}

Conversion begin(const QString& path)
{
    Conversion c;
    c.fieldFile = path;
    c.slkPath = StripPathExt(path) + QStringLiteral(".slk");
    return c;
}

} // namespace detail

using namespace detail;

// The first two characters decide, so "110001+..." gives 11. A leading "*" would make the result
// 0, which is why gsiWord removes it first.
int GsiWordIndex(const QString& word)
{
    const QString w = word.trimmed();
    if (w.size() < 3)
        return 0;
    bool ok = false;
    const int v = w.left(2).toInt(&ok);
    return ok ? v : 0;
}

int SignPos(const QString& text)
{
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))
            return i + 1;
    return 0;
}

QString StripLeadingZeros(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    return text.mid(i);
}

void IdxSplitFields(const QString& line, QString* first, QString* sixth)
{
    const QString t = line.trimmed();
    const QStringList f = t.split(QLatin1Char(','));
    *first = f.size() >= 2 ? f[0].trimmed() : QString();
    // The sixth field needs six commas after trimming the line: 1,"P1",10,20,5,"TREE",MEAS gives
    // "1" and "TREE", while a shorter line gives an empty sixth.
    QString s = f.size() >= 7 ? f[5].trimmed() : QString();
    if (s.startsWith(QLatin1Char('"')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"')))
        s.chop(1);
    *sixth = s;
}

QString DegreesToPackedText(double degrees, int secondDecimals)
{
    // The limit also keeps the whole-number arithmetic in range: 1e9 degrees with four decimals is
    // 3.6e16 units, which a long long holds.
    if (!std::isfinite(degrees) || std::fabs(degrees) > 1e9)
        return QStringLiteral("NAN");
    const double scale = std::pow(10.0, secondDecimals);
    // Whole units of the last written decimal of the second, rounded once.
    const long long units = std::llround(std::fabs(degrees) * 3600.0 * scale);
    const long long perMinute = 60LL * (long long)scale;
    // Splitting one rounded whole number keeps seconds and minutes below 60. For 59.99999 degrees
    // the 215999.964 seconds round to 216000, giving "600000" and not "595960".
    long long d = units / (60 * perMinute);
    long long m = (units / perMinute) % 60;
    const long long s = units % perMinute;
    QString text = QString::number(d) + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    const long long whole = s / (long long)scale;
    text += QStringLiteral("%1").arg(whole, 2, 10, QLatin1Char('0'));
    if (secondDecimals > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(s % (long long)scale, secondDecimals, 10, QLatin1Char('0'));
    const int intLen = secondDecimals > 0 ? int(text.indexOf(QLatin1Char('.'))) : int(text.size());
    if (intLen < 6)
        text.prepend(QString(6 - intLen, QLatin1Char('0')));
    // The sign is added after the padding, so it does not count towards the six characters.
    if (degrees < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString DotDmsTextToPacked(const QString& dotted)
{
    QString t = dotted.trimmed();
    if (!isNumber(t))
        return {};
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    // An exponent has no decimal point that could be moved, so such text is first rewritten in
    // fixed notation.
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        t = platform::formatFixed(platform::parseDoubleOr(t, 0), 8);
    QString deg = t, frac;
    if (const qsizetype dot = t.indexOf(QLatin1Char('.')); dot >= 0) {
        deg = t.left(dot);
        frac = t.mid(dot + 1);
    }
    if (deg.isEmpty())
        deg = QStringLiteral("0");
    // Missing decimals are zeros on the right: "0.5" means 50 minutes, not 5.
    while (frac.size() < 4)
        frac += QLatin1Char('0');
    const QString mm = frac.left(2), ss = frac.mid(2, 2), rest = frac.mid(4);
    // "-10.3015" is 37815 seconds, leaving 349.4958 degrees, written "3492945". The result keeps
    // as many decimals of the second as the text had, up to four.
    if (negative) {
        // 360 degrees less the angle, through whole hundredths of a second.
        const double sec = deg.toDouble() * 3600 + mm.toDouble() * 60 + (ss + QLatin1Char('.') + rest).toDouble();
        return DegreesToPackedText(360.0 - sec / 3600.0, rest.isEmpty() ? 0 : int(std::min<qsizetype>(rest.size(), 4)));
    }
    QString packed = StripLeadingZeros(deg) + mm + ss;
    if (!rest.isEmpty())
        packed += QLatin1Char('.') + rest;
    // Degrees of zero add no digits, so "0.5700" first becomes "5700" and is then padded to
    // "005700".
    const int intLen = int(StripLeadingZeros(deg).size()) + 4;
    if (intLen < 6)
        packed.prepend(QString(6 - intLen, QLatin1Char('0')));
    return packed;
}

// ---- Writing the converted file

namespace {

QByteArray encodedRows(const QStringList& rows)
{
    QString text = rows.join(QStringLiteral("\r\n"));
    // The last row gets its line end as well, while no rows at all give an empty file.
    if (!rows.isEmpty())
        text += QStringLiteral("\r\n");
    return platform::encodeForWrite(text, platform::TextEncoding::Legacy);
}

} // namespace

void WriteConversion(const Conversion& c)
{
    if (c.slkPath.isEmpty())
        return;
    const QByteArray bytes = encodedRows(c.rows);
    QByteArray old;
    // The comparison is on encoded bytes, so converting an unchanged field file again asks
    // nothing. Refusing throws before the write and keeps the old file.
    if (QFileInfo(c.slkPath).isFile() && platform::readFile(c.slkPath, &old) && old != bytes) {
        const QString q = QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(c.slkPath);
        if (platform::Dialogs::current().ask(kCaption, q, platform::DialogButtons::YesNo, platform::DialogIcon::Question) !=
            platform::DialogAnswer::Yes)
            throw platform::Abort();
    }
    QString error;
    if (!platform::writeFileAtomically(c.slkPath, bytes, &error))
        platform::fail(QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: \"") +
                       c.slkPath + QStringLiteral("\" ") + error);
    if (!c.notes.isEmpty()) {
        // The box shows at most twenty notes, with "..." standing for the rest.
        QStringList shown = c.notes.mid(0, 20);
        if (c.notes.size() > 20)
            shown << QStringLiteral("...");
        platform::showMessage(kCaption, shown.join(QLatin1Char('\n')), platform::DialogIcon::Warning);
    }
}

Conversion ConvertFieldFile(const QString& path)
{
    const QString e = PathExt(path).toUpper();
    if (e == QLatin1String(".GSI"))
        return ConvertGSI(path);
    if (e == QLatin1String(".IDX"))
        return ConvertIDX(path);
    if (e == QLatin1String(".SDR"))
        return ConvertSDR33(path);
    if (e == QLatin1String(".RAW"))
        return ConvertRAW(path);
    return ConvertGTS(path);
}

namespace {
QString convertAndWrite(const Conversion& c)
{
    // For a missing field file the path is empty: nothing is written and the caller gets that
    // empty path.
    WriteConversion(c);
    return c.slkPath;
}
} // namespace

QString LoadFileGSI(const QString& path) { return convertAndWrite(ConvertGSI(path)); }
QString LoadFileIDX(const QString& path) { return convertAndWrite(ConvertIDX(path)); }
QString LoadFileGTS(const QString& path) { return convertAndWrite(ConvertGTS(path)); }
QString LoadFileGPT(const QString& path) { return convertAndWrite(ConvertGPT(path)); }
QString LoadFileSDR33(const QString& path) { return convertAndWrite(ConvertSDR33(path)); }
QString LoadFileRAW(const QString& path) { return convertAndWrite(ConvertRAW(path)); }
QString LoadFieldFile(const QString& path) { return convertAndWrite(ConvertFieldFile(path)); }

} // namespace coordinates::field
