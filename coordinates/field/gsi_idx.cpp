// Leica GSI-8 / GSI-16 and IDX exchange files into the converted ".slk".

#include "coordinates/field/field_common.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <optional>

namespace coordinates::field {

using namespace detail;

namespace {

// A GSI word: index, four information characters, sign, data digits.
struct GsiWord {
    int index = 0;
    QChar unit;     // the last information character
    bool negative = false;
    QString data;   // after the sign
};

// The word at column `k` of line `i`; stops the read when it is shorter than
// the block's words (7 + 8 or 7 + 16 characters) or has no sign.
GsiWord gsiWord(const QString& file, int i, QString text, int dataLength)
{
    // Without the star both word lengths share the same offsets: index at 0, unit at 5, sign at 6,
    // data from 7. "21.324+08707240" gives index 21, unit "4" and data "08707240".
    if (text.startsWith(QLatin1Char('*')))
        text.remove(0, 1);
    // Just a shorter word is refused; extra characters of a longer one stay in the data.
    if (text.size() < 7 + dataLength)
        badRecord(file, i, QStringLiteral("từ GSI \"%1\" ngắn hơn %2 ký tự của khối").arg(text).arg(7 + dataLength));
    const QChar sign = text[6];
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        badRecord(file, i, QStringLiteral("từ GSI \"%1\" thiếu dấu + hoặc -").arg(text));
    GsiWord w;
    w.index = GsiWordIndex(text);
    w.unit = text[5];
    w.negative = sign == QLatin1Char('-');
    w.data = text.mid(7);
    return w;
}

// An angle word in decimal degrees, by its unit digit; "." or "4" is the
// 360° sexagesimal unit the instruments write by default.
double gsiAngleDegrees(const QString& file, int i, const GsiWord& w)
{
    const double v = number(file, i, w.data, QStringLiteral("Góc"));
    switch (w.unit.toLatin1()) {
    // A full circle is 400 gon, so data 10000000 is 100 gon and gives 90 degrees.
    case '2': return v / 100000.0 * 0.9;      // gon
    case '3': return v / 100000.0;            // decimal degrees
    // Data 16000000 is 1600 mil, and 1600 * 0.05625 gives 90 degrees.
    case '5': return v / 10000.0 * 0.05625;   // mil (6400 to the circle)
    case '.':
    // NaN is the signal to gsiAngleText that the digits are already packed. It cannot be confused
    // with a measured value, because number() lets finite values through and nothing else.
    case '4': return std::nan("");            // sexagesimal: kept as digits
    default:
        badRecord(file, i, QStringLiteral("đơn vị góc \"%1\" của từ %2 không đọc được").arg(w.unit).arg(w.index));
    }
}

// The angle as packed text: sexagesimal digits DDDMMSSs lose the tenths digit's
// place (divided by 10, shortest form, padded to six); other units convert.
QString gsiAngleText(const QString& file, int i, const GsiWord& w)
{
    const double deg = gsiAngleDegrees(file, i, w);
    if (std::isnan(deg)) {
        const double v = number(file, i, w.data, QStringLiteral("Góc"));
        // Data "00512305" becomes 51230.5 and, padded to six digits before the point, "051230.5",
        // which is 5°12'30.5". Without the padding the degrees would lose their place.
        QString t = shortest(v / 10.0);
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        const qsizetype intLen = dot < 0 ? t.size() : dot;
        if (intLen < 6)
            t.prepend(QString(6 - intLen, QLatin1Char('0')));
        return t;
    }
    // The remainder turns a full circle into zero: 400 gon is 360 degrees and is written
    // "000000.0".
    return DegreesToPackedText(std::fmod(deg, 360.0), 1);
}

// A length word in metres, by its unit digit ("." counts as millimetres).
double gsiMetres(const QString& file, int i, const GsiWord& w)
{
    // The word's sign is not applied here; the coordinate words add it themselves. Data "00012345"
    // is 12.345 m with unit "0" and 0.12345 m with unit "8".
    const double v = number(file, i, w.data, QStringLiteral("Chiều dài"));
    switch (w.unit.toLatin1()) {
    case '.':
    case '0': return v / 1000.0;
    case '1': return v / 1000.0 * 0.3048;     // feet, 1/1000 ft
    case '6': return v / 10000.0;             // 1/10 mm
    case '7': return v / 10000.0 * 0.3048;    // 1/10000 ft
    case '8': return v / 100000.0;            // 1/100 mm
    default:
        badRecord(file, i, QStringLiteral("đơn vị chiều dài \"%1\" của từ %2 không đọc được").arg(w.unit).arg(w.index));
    }
}

// Coordinates gathered for one point. They live across lines, since east, north and height may
// arrive on different ones, until stationRow clears them.
struct Pending {
    std::optional<double> e, n, h;
    // Set when the current line brought an east or north, so that values left from earlier lines
    // do not register a point again under a later line's name.
    bool readHere = false;
};

} // namespace

// Makes one pass over the lines. Words update the pending station and target, and after each
// line's last word that state becomes known points, a station row or an observation row. Known
// points are collected apart, because they must stand before the header.
Conversion ConvertGSI(const QString& path)
{
    Conversion c = begin(path);
    FileLines lines;
    if (!readLines(path, &lines))
        return {};
    if (lines.isEmpty()) {
        platform::showError(kCaption, QStringLiteral("Tệp : ") + path + QStringLiteral("  \"Trống rỗng\""));
        throw platform::Abort();
    }
    const QStringList side = sideFileRows(path, false, &c.incomplete);

    struct Known {
        QString name;
        double x, y;
        std::optional<double> h;
    };
    std::vector<Known> known;
    QSet<QString> knownNames;
    QStringList rows{kHeader};
    // These texts stand in the station row when the file names no station or backsight.
    QString station = QStringLiteral("TM"), backsight = QStringLiteral("DH"), prevHI;
    Pending target, stn;
    int missingHeights = 0;

    // The first definition of a name wins. North and east must both be set before the call, as
    // they are read without a test.
    const auto addKnown = [&](const QString& name, const Pending& p) {
        const QString key = name.trimmed();
        if (knownNames.contains(key))
            return;
        knownNames.insert(key);
        if (!p.h)
            ++missingHeights;
        // X is north and Y is east, hence n before e.
        known.push_back({key, *p.n, *p.e, p.h});
    };
    const auto stationRow = [&](const QString& hi) {
        const QString row = QStringList{QStringLiteral("*"), station, backsight, hi}.join(QLatin1Char('\t'));
        // Station rows with no observation between them collapse into the newest. The header is in
        // the list from the start, so last() has a row to look at.
        if (rows.last().startsWith(QLatin1Char('*')))
            rows.last() = row;
        else
            rows << row;
        // Everything about the setup is cleared, or its coordinates would start another station
        // row on the next line.
        station = QStringLiteral("TM");
        backsight = QStringLiteral("DH");
        target = {};
        stn = {};
    };

    // Each line's words, laid out once: the point word looks one line ahead.
    LineColumns cols, next = lines.isEmpty() ? LineColumns() : LineColumns(lines.view(0));
    for (int i = 0; i < lines.size(); ++i) {
        cols = std::move(next);
        next = i + 1 < lines.size() ? LineColumns(lines.view(i + 1)) : LineColumns();
        if (cols.isEmpty())
            continue;
        // The word length is settled line by line from the first word's star, so one file may mix
        // both forms.
        const bool gsi16 = cols[0].startsWith(QLatin1Char('*'));
        const int dataLength = gsi16 ? 16 : 8;
        const QString w0 = gsi16 ? cols[0].mid(1) : cols[0];
        QString name, desc;
        // A line that does not begin with a point word leaves the name empty.
        if (w0.size() >= 3 && w0.startsWith(QLatin1String("11"))) {
            name = StripLeadingZeros(gsiWord(path, i, cols[0], dataLength).data);
            if (i + 1 < lines.size()) {
                if (!next.isEmpty()) {
                    // A code word opening the next line describes this point. That line may have
                    // its own word length, so its star is looked at separately.
                    const QString n0 = next[0].startsWith(QLatin1Char('*')) ? next[0].mid(1) : next[0];
                    if (n0.size() >= 3 && n0.startsWith(QLatin1String("41")))
                        desc = StripLeadingZeros(gsiWord(path, i + 1, next[0], next[0].startsWith(QLatin1Char('*')) ? 16 : 8).data);
                }
            }
        }
        QString ha, va, sdText, ht = QStringLiteral("0.000"), hi;
        // Kept optional because an absent distance and a distance of zero mean different things
        // below.
        std::optional<double> sd;
        bool had21 = false, had22 = false, had31 = false;
        // The flags are reset for each line while the coordinates themselves are kept.
        target.readHere = stn.readHere = false;
        for (int k = 1; k < cols.size(); ++k) {
            // Each word after the first is checked before its index is looked at, so a cut-off
            // word stops the read even when its index is not used.
            const GsiWord w = gsiWord(path, i, cols[k], dataLength);
            const auto coordinate = [&]() {
                const double v = gsiMetres(path, i, w);
                return w.negative ? -v : v;
            };
            switch (w.index) {
            case 21: ha = gsiAngleText(path, i, w), had21 = true; break;
            case 22: va = gsiAngleText(path, i, w), had22 = true; break;
            case 31: sd = gsiMetres(path, i, w), had31 = true; break;
            // An angle or distance earlier in the same line suppresses the coordinate word in its
            // place: 21 blocks 81 and 84, 22 blocks 82 and 85, 31 blocks 83 and 86. The order of
            // words in the line therefore matters.
            case 81: if (!had21) target.e = coordinate(), target.readHere = true, backsight = name; break;
            case 82: if (!had22) target.n = coordinate(), target.readHere = true; break;
            case 83: if (!had31) target.h = coordinate(); break;
            case 84: if (!had21) stn.e = coordinate(), stn.readHere = true, station = name; break;
            case 85: if (!had22) stn.n = coordinate(), stn.readHere = true; break;
            case 86: if (!had31) stn.h = coordinate(); break;
            case 87: ht = fixed3(gsiMetres(path, i, w)); break;
            case 88: hi = fixed3(gsiMetres(path, i, w)); break;
            default: break;
            }
        }
        // Points must be registered before stationRow runs, because it clears both pending sets.
        if (stn.n && stn.e && stn.readHere)
            addKnown(name, stn);
        if (target.n && target.e && target.readHere)
            addKnown(name, target);
        // A station row starts when the station's north and east are both known, or when a new
        // instrument height arrives with no target coordinates pending.
        if ((stn.n && stn.e) || (!hi.isEmpty() && hi != prevHI && !target.n && !target.e))
            stationRow(hi);
        if (!ha.isEmpty() && sd) {
            // A positive distance is an observation, while a distance of exactly zero starts a
            // station row instead.
            if (*sd > 0)
                rows << QStringList{name, ha, shortest(*sd), va, ht, desc}.join(QLatin1Char('\t'));
            else if (*sd == 0)
                stationRow(hi);
        }
        // Heights are compared as three-decimal text, and a line without one leaves the last
        // height in force.
        if (!hi.isEmpty())
            prevHI = hi;
    }

    QStringList out;
    for (const Known& k : known)
        if (k.x != 0 || k.y != 0)
            out << QStringList{k.name, fixed3(k.x), fixed3(k.y), k.h ? fixed3(*k.h) : QString()}.join(QLatin1Char('\t'));
    if (missingHeights > 0) {
        c.incomplete += missingHeights;
        c.notes << QStringLiteral("Có %1 điểm tọa độ không có độ cao, để trống độ cao").arg(missingHeights);
    }
    // The file's own points come first, then those of the side file, then the header with stations
    // and observations, which is the order the converted file needs.
    c.rows = out + side + rows;
    return c;
}

// Reads in three steps: find the point table, collect its codes by point number, then turn the
// observations after it into rows. Unlike the GSI reader, it skips and notes some unusable records
// instead of stopping.
Conversion ConvertIDX(const QString& path)
{
    Conversion c = begin(path);
    FileLines lines;
    if (!readLines(path, &lines))
        return {};
    const QStringList side = sideFileRows(path, false, &c.incomplete);
    QStringList rows = side;
    rows << kHeader;
    const int n = int(lines.size());
    if (n > 1) {
        int start = 0;
        for (int i = 0; i < n - 3; ++i) {
            const QStringList f = columns(lines[i]);
            if (f.size() > 5 && f[0].toUpper() == QLatin1String("POINTS") && f[2].toUpper() == QLatin1String("POINTID") &&
                f[3].toUpper() == QLatin1String("EAST") && f[4].toUpper() == QLatin1String("NORTH")) {
                start = i + 1;
                break;
            }
        }
        QHash<int, QString> codes;
        // Without an "END CONFIGS" line the observations are searched from the same place as the
        // codes.
        int obs = start;
        for (int i = start; i < n; ++i) {
            if (lines[i].trimmed() == QLatin1String("END CONFIGS")) {
                obs = i;
                break;
            }
            const QStringList f = columns(lines[i]);
            if (f.isEmpty())
                continue;
            const QString last = f.last().toUpper();
            // The closing word marks a point definition; columns() has already dropped separators
            // after it, so "MEAS;" matches.
            if (last == QLatin1String("MEAS") || last == QLatin1String("FIX")) {
                QString first, code;
                IdxSplitFields(lines[i], &first, &code);
                bool ok = false;
                const int no = first.toInt(&ok);
                // The first code given for a point number is kept.
                if (ok && !codes.contains(no))
                    codes.insert(no, code);
            }
        }
        // D.MMSSss as packed DDDMMSS.ss: the first "." moved four places on,
        // with missing decimals counted as zeros.
        const auto angle = [&](int i, QString t) {
            // Text without a point is returned as it stands, without a number check.
            if (!t.contains(QLatin1Char('.')))
                return t;
            const qsizetype dot = t.indexOf(QLatin1Char('.'));
            QString frac = t.mid(dot + 1);
            while (frac.size() < 6)
                frac += QLatin1Char('0');
            const QString digits = t.left(dot) + frac;
            const double v = number(path, i, digits, QStringLiteral("Góc"));
            // "87.0724" becomes the digits 87072400, and dividing by 10^(6-4) gives "870724.00".
            // With more decimals the divisor grows, so the point still lands after the seconds.
            return platform::formatFixed(v / std::pow(10.0, double(frac.size() - 4)), 2);
        };
        QString stationId, instHt;
        for (int i = obs; i < n; ++i) {
            const QStringList f = columns(lines[i]);
            if (f.size() == 2 && f[0] == QLatin1String("STN_ID")) {
                stationId = f[1];
                continue;
            }
            if (f.size() == 2 && f[0] == QLatin1String("INST_HT")) {
                instHt = f[1];
                continue;
            }
            bool isInt = false;
            if (f.size() < 7 || f[0].toUpper() == QLatin1String("SLOPE") || (f[0].toInt(&isInt), !isInt))
                continue;
            const QString no = f[0], id = f[1];
            // Angles are converted before the distance is tested: an unreadable angle with a point
            // in it stops the read, while a bad distance merely skips the line.
            const QString ha = angle(i, f[3]), va = angle(i, f[4]), sd = f[5], ht = f[6];
            if (!isNumber(sd)) {
                ++c.skipped;
                c.notes << QStringLiteral("Dòng %1: cạnh \"%2\" không phải là số, đã bỏ qua").arg(i + 1).arg(sd);
                continue;
            }
            const QString desc = codes.value(no.toInt());
            const QStringList before = i > 0 ? columns(lines[i - 1]) : QStringList();
            // The first record right under a "SLOPE" heading is the sight to the backsight, so it
            // gives a station row, with its point as the backsight, and no observation.
            if (before.size() > 5 && before[0].toUpper() == QLatin1String("SLOPE")) {
                if (!stationId.isEmpty() && !id.isEmpty() && !instHt.isEmpty()) {
                    QStringList row{QStringLiteral("*"), stationId, id, instHt};
                    // The reading set on the backsight is added when it is not zero; otherwise the
                    // row ends with the instrument height.
                    if (platform::parseDoubleOr(ha, 0) != 0)
                        row << ha;
                    rows << row.join(QLatin1Char('\t'));
                    // Used up by this station row, so the next one needs its own STN_ID and
                    // INST_HT lines.
                    stationId.clear();
                    instHt.clear();
                } else {
                    ++c.skipped;
                    c.notes << QStringLiteral("Dòng %1: hướng về điểm định hướng không có trạm máy hoặc chiều cao máy, đã bỏ qua")
                                   .arg(i + 1);
                }
                continue;
            }
            rows << QStringList{id, ha, sd, va, ht, desc}.join(QLatin1Char('\t'));
        }
    }
    c.rows = rows;
    return c;
}

} // namespace coordinates::field
