// Topcon GTS-6 record streams and Topcon text records into the converted ".slk".
//
// A stream is one text once the STX/ETX framing is removed; every field
// begins with a marker. A station block: "'" name "_" ")" instrument height
// "_" "+" backsight "_", then "<" with the angle set on the backsight between
// two "+", or "R" with the backsight measurement. A foresight block: "_+"
// name "_", "?" or "R" and one character, the slope distance up to "m",
// the zenith angle up to "+", the horizontal angle up to "d", an optional
// "_*" code and "_," the target height. Angles are DDDMMSS digits,
// distances millimetres.

#include "coordinates/field/field_common.h"

#include "common/column_rules.h"
#include "common/names.h"
#include "platform/core/numtext.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <vector>

namespace coordinates::field {

using namespace detail;

namespace {

constexpr QChar STX(2), ETX(3);

// The characters the marker searches read, every stream's together.
std::atomic<std::uint64_t> searchedChars{0};
void searched(qsizetype n) { searchedChars.fetch_add(std::uint64_t(std::max<qsizetype>(n, 0)), std::memory_order_relaxed); }

QString dropOneZero(QString t)
{
    if (t.size() > 1 && t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    return t;
}

struct Stream {
    QString text;
    // Where each file line's part of the text begins, and the line: a
    // character's line is found from these, not kept for every character.
    struct Part {
        int begin;
        int line;
    };
    std::vector<Part> parts;
    void append(QStringView part, int line)
    {
        if (part.isEmpty())
            return;
        parts.push_back({int(text.size()), line});
        text += part;
    }
    // The file line of the character at pos (clamped into the text).
    int line(int pos) const
    {
        if (parts.empty())
            return 0;
        pos = std::clamp(pos, 0, int(text.size()) - 1);
        const auto after = std::upper_bound(parts.begin(), parts.end(), pos, [](int p, const Part& q) { return p < q.begin; });
        return std::prev(after)->line;
    }
};

// Block starts: a station at "'", a foresight at a "+" after "_" that is not
// the backsight marker of the station block before it.
struct Block {
    int begin;   // the marker
    int end;     // one past the block's last character
    bool station;
};

// The first `c` at or after a position, for positions that mostly grow: the
// last answer stands while it lies ahead, so a stream's searches together read
// it about once, however many blocks lack the character.
class NextChar {
public:
    explicit NextChar(QChar c) : c_(c) {}
    int at(const QString& t, int p)
    {
        if (from_ < 0 || p < from_ || (found_ >= 0 && found_ < p)) {
            from_ = p;
            found_ = int(t.indexOf(c_, p));
            searched((found_ < 0 ? int(t.size()) : found_ + 1) - p);
        }
        return found_;
    }

private:
    QChar c_;
    int from_ = -1, found_ = -1;
};

std::vector<Block> blocksOf(const QString& t)
{
    std::vector<int> starts;
    std::vector<bool> isStation;
    int afterStationBs = -1; // position of the station's own "+" marker
    NextChar name(QLatin1Char('_')), height(QLatin1Char(')')), backsight(QLatin1Char('_')), marker(QLatin1Char('+'));
    for (int p = 0; p < t.size(); ++p) {
        if (t[p] == QLatin1Char('\'')) {
            starts.push_back(p), isStation.push_back(true);
            // The backsight marker: the "+" after ")" after the name's "_".
            const int u = name.at(t, p);
            const int r = u < 0 ? -1 : height.at(t, u);
            const int u2 = r < 0 ? -1 : backsight.at(t, r);
            afterStationBs = u2 < 0 ? -1 : marker.at(t, u2);
        } else if (t[p] == QLatin1Char('+') && p > 0 && t[p - 1] == QLatin1Char('_') && p != afterStationBs) {
            starts.push_back(p), isStation.push_back(false);
        }
    }
    std::vector<Block> blocks;
    for (size_t k = 0; k < starts.size(); ++k) {
        int end = k + 1 < starts.size() ? starts[k + 1] : int(t.size());
        // A foresight's block ends at the "_" before the next marker.
        if (k + 1 < starts.size() && end > 0 && t[end - 1] == QLatin1Char('_') && !isStation[k + 1])
            --end;
        blocks.push_back({starts[k], end, isStation[k]});
    }
    return blocks;
}

// The text from `from` up to `ch` within [from, end); false when `ch` is missing.
bool upTo(const QString& t, int from, int end, QChar ch, QString* out, int* at)
{
    if (from < 0 || from >= end || from >= t.size())
        return false;
    const qsizetype span = std::min<qsizetype>(end, t.size()) - from;
    const qsizetype in = QStringView(t).mid(from, span).indexOf(ch);
    searched(in < 0 ? span : in + 1);
    const int p = in < 0 ? -1 : from + int(in);
    if (p < 0)
        return false;
    *out = t.mid(from, p - from);
    *at = p;
    return true;
}

// The first `what` that starts within [from, end); -1 when there is none.
// Only the block is searched: a block that lacks it must not read on to the
// stream's end.
int find(const QString& t, const QString& what, int from, int end)
{
    from = std::max(from, 0);
    const qsizetype stop = std::min<qsizetype>(qsizetype(end) + what.size() - 1, t.size());
    if (from >= end || from >= stop)
        return -1;
    const qsizetype in = QStringView(t).mid(from, stop - from).indexOf(what);
    searched(in < 0 ? stop - from : in + what.size());
    return in < 0 ? -1 : from + int(in);
}

void checkAngle(const QString& file, int line, const QString& text, const QString& what)
{
    if (!text.isEmpty())
        number(file, line, text, what);
}

QString millimetres(const QString& file, int line, const QString& digits)
{
    return shortest(number(file, line, digits, QStringLiteral("Cạnh")) / 1000.0);
}

// The slope distance's unit letter: "m" converts, "f" (feet) is refused.
void checkUnit(const QString& file, int line, QChar unit)
{
    if (unit == QLatin1Char('f'))
        badRecord(file, line, QStringLiteral("cạnh đo bằng feet (\"f\"), chương trình chỉ đọc cạnh đo bằng mét"));
}

struct StreamResult {
    QStringList rows;
    int incomplete = 0;
    QStringList notes;
};

StreamResult parseStream(const QString& file, const Stream& s, bool cutOff)
{
    StreamResult r;
    const QString& t = s.text;
    const std::vector<Block> blocks = blocksOf(t);
    const auto incomplete = [&](const Block& b, const QString& why) {
        ++r.incomplete;
        r.notes << QStringLiteral("Dòng %1: khối số liệu không đủ (%2), đã bỏ qua").arg(s.line(b.begin) + 1).arg(why);
    };
    for (size_t k = 0; k < blocks.size(); ++k) {
        const Block& b = blocks[k];
        const bool last = k + 1 == blocks.size();
        // The last block of a stream whose framing was cut off is not whole.
        if (last && cutOff)
            badRecord(file, s.line(b.begin), QStringLiteral("khối số liệu bị cắt, tệp kết thúc trước ký tự kết thúc khối"));
        const int line = s.line(b.begin);
        if (b.station) {
            QString name, hi, bs;
            int at = 0, u1 = 0, u2 = 0;
            const bool ok = upTo(t, b.begin + 1, b.end, QLatin1Char('_'), &name, &u1);
            const int rp = ok ? find(t, QStringLiteral(")"), u1, b.end) : -1;
            const bool ok2 = rp >= 0 && upTo(t, rp + 1, b.end, QLatin1Char('_'), &hi, &u2);
            const int pp = ok2 ? find(t, QStringLiteral("+"), u2, b.end) : -1;
            const bool ok3 = pp >= 0 && upTo(t, pp + 1, b.end, QLatin1Char('_'), &bs, &at);
            if (!ok3) {
                if (last)
                    badRecord(file, line, QStringLiteral("khối trạm máy bị cắt"));
                incomplete(b, QStringLiteral("khối trạm máy thiếu tên trạm, chiều cao máy hoặc điểm định hướng"));
                continue;
            }
            checkAngle(file, line, hi, QStringLiteral("Chiều cao máy"));
            QString bsAngle, sd, va, ha, ht;
            int lt = -1, rr = -1;
            for (int p = at + 1; p < b.end; ++p)
                if (t[p] == QLatin1Char('<') || t[p] == QLatin1Char('R')) {
                    (t[p] == QLatin1Char('<') ? lt : rr) = p;
                    break;
                }
            if (lt >= 0) {
                const int p1 = find(t, QStringLiteral("+"), lt, b.end);
                const int p2 = p1 < 0 ? -1 : find(t, QStringLiteral("+"), p1 + 1, b.end);
                if (p2 < 0) {
                    incomplete(b, QStringLiteral("góc định hướng"));
                    continue;
                }
                bsAngle = t.mid(p1 + 1, p2 - p1 - 1);
            } else if (rr >= 0) {
                const int p1 = find(t, QStringLiteral("+"), rr, b.end);
                int m = -1;
                for (int p = std::max(p1, 0); p1 >= 0 && p < b.end; ++p)
                    if (t[p] == QLatin1Char('m') || t[p] == QLatin1Char('f')) {
                        m = p;
                        break;
                    }
                const int p2 = m < 0 ? -1 : find(t, QStringLiteral("+"), m + 1, b.end);
                const int d = p2 < 0 ? -1 : find(t, QStringLiteral("d"), p2 + 1, b.end);
                if (d < 0) {
                    incomplete(b, QStringLiteral("đo hướng định hướng"));
                    continue;
                }
                checkUnit(file, line, t[m]);
                sd = t.mid(p1 + 1, m - p1 - 1);
                va = t.mid(m + 1, 7);
                ha = t.mid(p2 + 1, d - p2 - 1);
                const int h1 = find(t, QStringLiteral("_,"), d, b.end);
                if (h1 >= 0) {
                    const int h2 = find(t, QStringLiteral("_"), h1 + 2, b.end);
                    ht = t.mid(h1 + 2, (h2 < 0 ? b.end : h2) - h1 - 2);
                }
                bsAngle = ha;
            }
            bsAngle = dropOneZero(bsAngle);
            va = dropOneZero(va);
            checkAngle(file, line, bsAngle, QStringLiteral("Góc định hướng"));
            QStringList row{QStringLiteral("*"), name, bs, hi};
            if (!bsAngle.isEmpty() && platform::parseDoubleOr(bsAngle, 0) != 0)
                row << bsAngle;
            r.rows << row.join(QLatin1Char('\t'));
            if (rr >= 0 && !ha.isEmpty() && !sd.isEmpty() && !va.isEmpty()) {
                checkAngle(file, line, va, QStringLiteral("Góc đứng"));
                r.rows << QStringList{bs, bsAngle, millimetres(file, line, sd), va, ht}.join(QLatin1Char('\t'));
            }
            continue;
        }
        // Foresight.
        QString name;
        int u = 0;
        if (!upTo(t, b.begin + 1, b.end, QLatin1Char('_'), &name, &u)) {
            if (last)
                badRecord(file, line, QStringLiteral("khối điểm đo bị cắt"));
            incomplete(b, QStringLiteral("tên điểm"));
            continue;
        }
        int m = -1;
        for (int p = u; p < b.end; ++p)
            if (t[p] == QLatin1Char('m') || t[p] == QLatin1Char('f')) {
                m = p;
                break;
            }
        int q = -1;
        for (int p = (m < 0 ? b.end : m) - 1; p > u; --p)
            if (t[p] == QLatin1Char('?') || t[p] == QLatin1Char('R')) {
                q = p;
                break;
            }
        const int plus = m < 0 ? -1 : find(t, QStringLiteral("+"), m + 1, b.end);
        const int d = plus < 0 ? -1 : find(t, QStringLiteral("d"), plus + 1, b.end);
        const int comma = d < 0 ? -1 : find(t, QStringLiteral("_,"), d, b.end);
        if (m < 0 || q < 0 || d < 0 || comma < 0) {
            if (last)
                badRecord(file, line, QStringLiteral("khối điểm đo bị cắt"));
            incomplete(b, QStringLiteral("thiếu cạnh, góc hoặc chiều cao gương"));
            continue;
        }
        checkUnit(file, line, t[m]);
        const QString sd = millimetres(file, line, t.mid(q + 2, m - q - 2));
        const QString va = dropOneZero(t.mid(m + 1, plus - m - 1));
        const QString ha = dropOneZero(t.mid(plus + 1, d - plus - 1));
        const int h2 = find(t, QStringLiteral("_"), comma + 2, b.end);
        const QString ht = t.mid(comma + 2, (h2 < 0 ? b.end : h2) - comma - 2);
        QString code;
        const int star = find(t, QStringLiteral("_*"), d, comma);
        if (star >= 0)
            code = t.mid(star + 2, comma - star - 2);
        checkAngle(file, line, va, QStringLiteral("Góc đứng"));
        checkAngle(file, line, ha, QStringLiteral("Góc bằng"));
        checkAngle(file, line, ht, QStringLiteral("Chiều cao gương"));
        if (!ha.isEmpty() && !va.isEmpty() && !sd.isEmpty())
            r.rows << QStringList{name, ha, sd, va, ht, code}.join(QLatin1Char('\t'));
    }
    return r;
}

// Whether a line is a text record: a known kind in its first comma field, a
// second field after it (the fields are not split: a long line costs nothing).
bool isTextRecord(QStringView line)
{
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const QString k = line.left(comma).trimmed().toString().toUpper();
    return k == QLatin1String("STN") || k == QLatin1String("SS") || k == QLatin1String("SD") || k == QLatin1String("HD");
}

} // namespace

std::uint64_t TopconCharsSearched() { return searchedChars.load(std::memory_order_relaxed); }

Conversion ConvertGTS(const QString& path)
{
    Conversion c = begin(path);
    FileLines lines;
    if (!readLines(path, &lines))
        return {};
    // One line with text in it is a stream, whatever blank lines follow.
    int filled = 0;
    for (const QString& l : lines)
        filled += l.trimmed().isEmpty() ? 0 : 1;
    bool stream = filled <= 1;
    if (!stream)
        for (const QString& line : lines) {
            if (line.contains(ETX)) {
                stream = true;
                break;
            }
            if (ColumnCount(line) > 1 && isTextRecord(line))
                break;
        }
    if (!stream) {
        lines = FileLines(); // read again there: not held twice
        return ConvertGPT(path);
    }

    const QStringList side = sideFileRows(path, false, &c.incomplete);
    Stream s;
    bool cutOff = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringView l = lines.view(i);
        if (l.size() <= 2)
            continue;
        QStringView part;
        const bool stx = l.startsWith(STX), etx = l.endsWith(ETX);
        if (stx && etx)
            part = l.mid(1, std::max<qsizetype>(0, l.size() - 6));
        else if (etx)
            part = l.left(std::max<qsizetype>(0, l.size() - 5));
        else if (stx) {
            part = l.mid(1);
            // A framed block without its end: the file stops inside it.
            cutOff = i == lines.size() - 1;
        } else
            part = l;
        s.append(part, i);
    }
    QStringList rows = side;
    if (!s.text.isEmpty()) {
        StreamResult r = parseStream(path, s, cutOff);
        rows << kHeader << r.rows;
        c.skipped += r.incomplete;
        c.notes << r.notes;
    }
    c.rows = rows;
    return c;
}

Conversion ConvertGPT(const QString& path)
{
    Conversion c = begin(path);
    FileLines lines;
    if (!readLines(path, &lines))
        return {};
    const bool top = PathExt(path).toUpper() == QLatin1String(".TOP");
    QStringList known, rows;
    QSet<QString> knownNames;
    bool horizontal = false;
    QString station, backsight, hi, point, ht, code;
    bool ssBefore = false;
    const int n = int(lines.size());
    const auto addKnown = [&](const QString& name, const QStringList& f, const QString& stationCode) {
        if (knownNames.contains(name.toUpper()))
            return;
        knownNames.insert(name.toUpper());
        known << QStringList{name, f[1], f[2], f[3], stationCode}.join(QLatin1Char('\t'));
    };
    const auto field = [&](const QStringList& f, int k, int line) -> QString {
        if (k < f.size())
            return f[k];
        ++c.incomplete;
        c.notes << QStringLiteral("Dòng %1: thiếu cột %2, để trống").arg(line + 1).arg(k + 1);
        return {};
    };
    for (int i = 0; i < n; ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const QStringList f = commaFields(lines[i]);
        const QString kind = f[0].toUpper();
        if (kind == QLatin1String("STN") && i < n - 2) {
            station = field(f, 1, i);
            hi = field(f, 2, i);
            const QString stationCode = f.size() > 3 ? f[3] : QString();
            QString bsAngle;
            bool bsSeen = false;
            for (int j = i + 1; j <= i + 2 && j < n; ++j) {
                const QStringList g = commaFields(lines[j]);
                const QString gk = g[0].toUpper();
                if (gk == QLatin1String("XYZ") && g.size() > 3) {
                    addKnown(station, g, stationCode);
                } else if ((gk == QLatin1String("BKB") || gk == QLatin1String("BS")) && g.size() >= 2) {
                    backsight = g[1];
                    bsSeen = true;
                    const int upto = j >= n - 2 ? j + 1 : j + 2;
                    for (int h = j + 1; h <= upto && h < n; ++h) {
                        const QStringList e = commaFields(lines[h]);
                        const QString ek = e[0].toUpper();
                        if (ek == QLatin1String("XYZ") && e.size() > 3)
                            addKnown(backsight, e, QString());
                        else if (ek == QLatin1String("HV") && e.size() > 1) {
                            bsAngle = DotDmsTextToPacked(e[1]);
                            if (bsAngle.isEmpty())
                                badRecord(path, h, QStringLiteral("góc định hướng \"%1\" không phải là số").arg(e[1]));
                        }
                    }
                    break;
                }
            }
            if (!bsSeen) {
                // No backsight record: this station's backsight is unknown,
                // not the one of the station before.
                backsight = QStringLiteral("?");
                ++c.incomplete;
                c.notes << QStringLiteral("Dòng %1: trạm máy %2 không có điểm định hướng").arg(i + 1).arg(station);
            }
            QStringList row{QStringLiteral("*"), station, backsight, hi};
            if (!bsAngle.isEmpty() && platform::parseDoubleOr(bsAngle, 0) != 0)
                row << bsAngle;
            rows << row.join(QLatin1Char('\t'));
            ssBefore = false;
            continue;
        }
        if (kind == QLatin1String("SS")) {
            point = field(f, 1, i);
            ht = f.size() > 2 ? f[2] : QString();
            code = f.size() > 3 ? f[3] : QString();
            ssBefore = true;
            continue;
        }
        if ((kind == QLatin1String("SD") || kind == QLatin1String("HD")) && i >= 2) {
            if (!ssBefore)
                code.clear();
            const bool hd = kind == QLatin1String("HD");
            const QString haText = field(f, 1, i);
            const QString ha = DotDmsTextToPacked(haText);
            if (ha.isEmpty())
                badRecord(path, i, QStringLiteral("góc bằng \"%1\" không phải là số").arg(haText));
            QString dist = field(f, top ? 3 : 2, i), vert = field(f, top ? 2 : 3, i);
            if (!dist.isEmpty())
                number(path, i, dist, QStringLiteral("Cạnh"));
            if (!hd && !vert.isEmpty()) {
                const QString v = DotDmsTextToPacked(vert);
                if (v.isEmpty())
                    badRecord(path, i, QStringLiteral("góc đứng \"%1\" không phải là số").arg(vert));
                vert = v;
            } else if (hd && !vert.isEmpty())
                number(path, i, vert, QStringLiteral("Chênh cao"));
            rows << QStringList{point, ha, dist, vert, ht, code}.join(QLatin1Char('\t'));
            if (hd)
                horizontal = true;
            ssBefore = false;
            code.clear();
            continue;
        }
        ssBefore = false;
    }
    c.rows = known;
    c.rows << (horizontal ? QStringLiteral("Pt Ha Hd Vd Ht Desc") : kHeader);
    c.rows << rows;
    return c;
}

} // namespace coordinates::field
