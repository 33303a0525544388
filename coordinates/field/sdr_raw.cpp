// Sokkia SDR33 and Nikon RAW V2.00 field files into the converted ".slk".

#include "coordinates/field/field_common.h"

#include "common/column_rules.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace coordinates::field {

using namespace detail;

namespace {

// Characters `a` to `b` (1-based, inclusive; b = -1 to the end) of the
// trimmed line, trimmed; empty when the line does not reach `a`.
QString positions(QStringView t, int a, int b)
{
    if (t.size() < a)
        return {};
    return (b < 0 ? t.mid(a - 1) : t.mid(a - 1, b - a + 1)).trimmed().toString();
}

// A RAW line's fields split on commas exactly, each trimmed (an empty field
// keeps its place), as views of the line: the first eight and the last are
// kept with where each of the first eight starts, not a string for every
// field, so one long line costs no more than its own text.
class RawFields {
public:
    explicit RawFields(QStringView line) : line_(line)
    {
        for (qsizetype from = 0;; ++count_) {
            const qsizetype comma = line.indexOf(QLatin1Char(','), from);
            const qsizetype end = comma < 0 ? line.size() : comma;
            last_ = line.sliced(from, end - from).trimmed();
            if (count_ < kKept) {
                first_[count_] = last_;
                starts_[count_] = from;
            }
            if (comma < 0)
                break;
            from = comma + 1;
        }
        ++count_;
    }
    int size() const { return int(count_); }
    // Field k, k below eight or the last.
    QString operator[](int k) const { return (k < kKept ? first_[k] : last_).toString(); }
    QString last() const { return last_.toString(); }
    // Fields k (below eight) to the last joined by commas onto `out`, which
    // takes room for no more than the line's rest.
    void appendFrom(int k, QString& out) const
    {
        out.reserve(out.size() + line_.size() - starts_[k]);
        for (qsizetype from = starts_[k];;) {
            const qsizetype comma = line_.indexOf(QLatin1Char(','), from);
            const qsizetype end = comma < 0 ? line_.size() : comma;
            out += line_.sliced(from, end - from).trimmed();
            if (comma < 0)
                break;
            out += QLatin1Char(',');
            from = comma + 1;
        }
    }
    QString from(int k) const
    {
        QString out;
        appendFrom(k, out);
        return out;
    }

private:
    static constexpr int kKept = 8;
    QStringView line_;
    QStringView first_[kKept], last_;
    qsizetype starts_[kKept] = {};
    qsizetype count_ = 0;
};

// An id that is a whole number loses its leading zeros ("0001" -> "1").
QString sdrId(const QString& id)
{
    bool ok = false;
    const qlonglong v = id.toLongLong(&ok);
    return ok ? QString::number(v) : id;
}

QString sdrAngle(const QString& file, int line, const QString& text, const QString& what)
{
    const double v = number(file, line, text, what);
    if (std::fabs(v) > 1e6)
        badRecord(file, line, what + QStringLiteral(" \"") + text + QStringLiteral("\" không phải là góc"));
    return DegreesToPackedText(v, 0);
}

} // namespace

Conversion ConvertSDR33(const QString& path)
{
    Conversion c = begin(path);
    FileLines lines;
    if (!readLines(path, &lines))
        return {};
    QStringList known = sideFileRows(path, true, &c.incomplete);
    QStringList rows{kHeader};
    QString ht;
    bool anyStation = false;
    // A station row with no observation under it gives way to the next one.
    const auto stationRow = [&](const QString& row) {
        if (rows.last().startsWith(QLatin1Char('*')))
            rows.last() = row;
        else
            rows << row;
        anyStation = true;
    };
    for (int i = 0; i < lines.size(); ++i) {
        // The line is read where it lies: one long line costs no string of its own, nor of each column.
        const QStringView t = lines.view(i).trimmed();
        const QString type = t.left(4).toString().toUpper();
        const int ncols = ColumnCount(t);
        if (ncols == 1 && type == QLatin1String("03NM")) {
            ht = positions(t, 5, 10);
            if (!ht.isEmpty())
                number(path, i, ht, QStringLiteral("Chiều cao gương"));
            continue;
        }
        if (type == QLatin1String("00NM")) {
            // The unit codes after the date and time: angle, then distance;
            // 1 is degrees and metres, the only units read here.
            const QStringList f = columns(t.toString());
            const QString units = f.isEmpty() ? QString() : f.last();
            if (units.size() == 6 && isNumber(units) && (units[0] != QLatin1Char('1') || units[1] != QLatin1Char('1')))
                badRecord(path, i, QStringLiteral("đơn vị góc hoặc chiều dài \"%1\" chưa được hỗ trợ, chỉ đọc độ và mét").arg(units));
            continue;
        }
        if (ncols < 4 && type != QLatin1String("09F1") && type != QLatin1String("09F2") && type != QLatin1String("02TP") &&
            type != QLatin1String("08TP"))
            continue;
        if (type == QLatin1String("08TP") || type == QLatin1String("02TP")) {
            if (t.size() < 53)
                badRecord(path, i, QStringLiteral("bản ghi tọa độ bị cắt, thiếu tọa độ hoặc độ cao"));
            const QString id = sdrId(positions(t, 5, 20));
            // Whole 16-character fields: the numbers start at 21, 37 and 53.
            const QString n = positions(t, 21, 36), e = positions(t, 37, 52), h = positions(t, 53, 68);
            number(path, i, n, QStringLiteral("Tọa độ X"));
            number(path, i, e, QStringLiteral("Tọa độ Y"));
            number(path, i, h, QStringLiteral("Độ cao"));
            QString code;
            if (type == QLatin1String("02TP")) {
                const QString hi = positions(t, 69, 84);
                if (!hi.isEmpty())
                    number(path, i, hi, QStringLiteral("Chiều cao máy"));
                code = positions(t, 85, -1);
                stationRow(QStringList{QStringLiteral("*"), id, QStringLiteral("?"), hi}.join(QLatin1Char('\t')));
            } else {
                code = positions(t, 69, -1);
            }
            known << QStringList{id, n, e, h, QString(), code}.join(QLatin1Char('\t'));
            continue;
        }
        if (type == QLatin1String("09F1") || type == QLatin1String("09F2")) {
            if (t.size() < 69)
                badRecord(path, i, QStringLiteral("bản ghi trị đo bị cắt, thiếu cạnh hoặc góc"));
            const QString id = sdrId(positions(t, 21, 36));
            const QString sdText = positions(t, 37, 52);
            const QString sd = shortest(number(path, i, sdText, QStringLiteral("Cạnh nghiêng")));
            const QString va = sdrAngle(path, i, positions(t, 53, 68), QStringLiteral("Góc đứng"));
            const QString haText = positions(t, 69, 84);
            const QString ha = sdrAngle(path, i, haText, QStringLiteral("Góc bằng"));
            // The code and its parts are views of the line until a row takes them.
            QStringView code = t.size() < 85 ? QStringView() : t.mid(84).trimmed();
            const qsizetype sep = std::min<qsizetype>(code.indexOf(QLatin1Char('-')) < 0 ? code.size() : code.indexOf(QLatin1Char('-')),
                                                      code.indexOf(QLatin1Char('_')) < 0 ? code.size() : code.indexOf(QLatin1Char('_')));
            if (sep < code.size()) {
                // STN-BS-HI: a new station declared by the code.
                const QStringView rest = code.mid(sep + 1);
                const QString name = code.left(sep).toString();
                qsizetype sep2 = -1;
                for (qsizetype k = 0; k < rest.size(); ++k)
                    if (rest[k] == QLatin1Char('-') || rest[k] == QLatin1Char('_')) {
                        sep2 = k;
                        break;
                    }
                const QString bs = (sep2 < 0 ? rest : rest.left(sep2)).toString();
                // The row is made in the room it takes: the height is the code's rest, however long.
                const QStringView hi = sep2 < 0 ? QStringView() : rest.mid(sep2 + 1);
                const bool oriented = platform::parseDoubleOr(haText, 0) != 0;
                QString row = QStringLiteral("*\t") + sdrId(name) + QLatin1Char('\t') + sdrId(bs) + QLatin1Char('\t');
                row.reserve(row.size() + hi.size() + (oriented ? 1 + ha.size() : 0));
                row += hi;
                if (oriented) {
                    row += QLatin1Char('\t');
                    row += ha;
                }
                stationRow(row);
                rows << QStringList{id, ha, sd, va, ht, sdrId(bs)}.join(QLatin1Char('\t'));
                continue;
            }
            if (code.size() > 2 && code.startsWith(QLatin1Char('+')))
                code = code.mid(1);
            QString row = QStringList{id, ha, sd, va, ht}.join(QLatin1Char('\t')) + QLatin1Char('\t');
            row.reserve(row.size() + code.size());
            row += code;
            rows << row;
        }
    }
    if (!anyStation)
        rows.insert(1, QStringLiteral("*\tTM\tDH\t0.00"));
    c.rows = known + rows;
    return c;
}

Conversion ConvertRAW(const QString& path)
{
    Conversion c = begin(path);
    FileLines lines;
    if (!readLines(path, &lines))
        return {};
    QStringList known, rows{kHeader};
    const auto incomplete = [&](int i, const QString& what) {
        ++c.incomplete;
        c.notes << QStringLiteral("Dòng %1: thiếu %2, để trống").arg(i + 1).arg(what);
    };
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.view(i).trimmed().isEmpty())
            continue;
        const RawFields f(lines.view(i));
        const QString type = f[0].toUpper();
        if (type == QLatin1String("CO") && f.size() > 1) {
            // The units the file declares: only degrees-minutes-seconds and metres are read.
            const QString co = f.from(1);
            if (co.startsWith(QLatin1String("Angle Units:")) && co.mid(12).trimmed() != QLatin1String("DDDMMSS"))
                badRecord(path, i, QStringLiteral("đơn vị góc \"%1\" chưa được hỗ trợ").arg(co.mid(12).trimmed()));
            if (co.startsWith(QLatin1String("Dist Units:")) && co.mid(11).trimmed() != QLatin1String("Metres"))
                badRecord(path, i, QStringLiteral("đơn vị chiều dài \"%1\" chưa được hỗ trợ").arg(co.mid(11).trimmed()));
            continue;
        }
        if (type == QLatin1String("MP") || type == QLatin1String("RE")) {
            if (f.size() < 6)
                badRecord(path, i, QStringLiteral("bản ghi tọa độ bị cắt, thiếu tọa độ hoặc độ cao"));
            for (int k = 3; k <= 5; ++k)
                if (!f[k].isEmpty())
                    number(path, i, f[k], QStringLiteral("Tọa độ"));
                else
                    incomplete(i, QStringLiteral("tọa độ"));
            known << QStringList{f[1], f[3], f[4], f[5]}.join(QLatin1Char('\t'));
            continue;
        }
        if (type == QLatin1String("ST")) {
            if (f.size() < 6)
                badRecord(path, i, QStringLiteral("bản ghi trạm máy bị cắt"));
            const QString station = f[1].isEmpty() ? QStringLiteral("?") : f[1];
            const QString bs = f[3].isEmpty() ? QStringLiteral("?") : f[3];
            const QString hi = f[5];
            if (!hi.isEmpty())
                number(path, i, hi, QStringLiteral("Chiều cao máy"));
            QStringList row{QStringLiteral("*"), station, bs, hi};
            if (f.size() > 6 && !f.last().isEmpty()) {
                const QString a = DotDmsTextToPacked(f.last());
                if (a.isEmpty())
                    badRecord(path, i, QStringLiteral("góc định hướng \"%1\" không phải là số").arg(f.last()));
                if (platform::parseDoubleOr(f.last(), 0) != 0)
                    row << a;
            }
            rows << row.join(QLatin1Char('\t'));
            continue;
        }
        if (type == QLatin1String("SS")) {
            if (f.size() < 6)
                badRecord(path, i, QStringLiteral("bản ghi điểm đo bị cắt, thiếu cạnh hoặc góc"));
            const QString name = f[1], ht = f[2];
            if (!ht.isEmpty())
                number(path, i, ht, QStringLiteral("Chiều cao gương"));
            QString sd = f[3];
            if (sd.isEmpty())
                incomplete(i, QStringLiteral("cạnh"));
            else
                number(path, i, sd, QStringLiteral("Cạnh nghiêng"));
            QString angles[2];
            for (int k = 0; k < 2; ++k) {
                const QString a = f[4 + k];
                if (a.isEmpty()) {
                    incomplete(i, QStringLiteral("góc"));
                    continue;
                }
                angles[k] = DotDmsTextToPacked(a);
                if (angles[k].isEmpty())
                    badRecord(path, i, QStringLiteral("góc \"%1\" không phải là số").arg(a));
            }
            QString row = QStringList{name, angles[0], sd, angles[1], ht}.join(QLatin1Char('\t')) + QLatin1Char('\t');
            if (f.size() > 7)
                f.appendFrom(7, row);
            rows << row;
        }
    }
    c.rows = known + rows;
    return c;
}

} // namespace coordinates::field
