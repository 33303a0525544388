#include "column_rules.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr uint8_t kNormal = 1;
constexpr uint8_t kDC = 2;

// One byte per UTF-16 code unit; bit 0 the normal rule, bit 1 the DC rule.
// Built once: the rules are looked up for every character of every file read.
const uint8_t* charTable()
{
    static const std::unique_ptr<uint8_t[]> table = [] {
        auto t = std::make_unique<uint8_t[]>(65536);
        for (uint32_t c = 0; c < 65536; ++c) {
            bool in = false;
            if (c < 0x80) {
                in = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                    || c == '%' || c == '*' || c == '+' || c == '-' || c == '.' || c == '/'
                    || c == '=' || c == '?' || c == '_';
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                in = true; // letters of the other planes travel as surrogate pairs
            } else if (c == 0x00AA || c == 0x00BA) {
                in = false;
            } else {
                const QChar ch{char16_t(c)};
                in = ch.isLetter() || ch.isDigit() || ch.isMark();
            }
            uint8_t bits = in ? (kNormal | kDC) : 0;
            if (c == '(' || c == ')')
                bits |= kDC;
            t[c] = bits;
        }
        return t;
    }();
    return table.get();
}

inline bool inSet(const uint8_t* table, char16_t c, uint8_t bit) { return (table[c] & bit) != 0; }

// The same as 0 or 1 a character, one table a rule, for laying out lines a
// block of characters at a time.
const uint8_t* ruleTable(ColumnRule rule)
{
    static const std::unique_ptr<uint8_t[]> tables = [] {
        const uint8_t* bits = charTable();
        auto t = std::make_unique<uint8_t[]>(2 * 65536);
        for (uint32_t c = 0; c < 65536; ++c) {
            t[c] = (bits[c] & kNormal) ? 1 : 0;
            t[65536 + c] = (bits[c] & kDC) ? 1 : 0;
        }
        return t;
    }();
    return tables.get() + (rule == ColumnRule::DC ? 65536 : 0);
}

QString quoted(QStringView text) { return QLatin1Char('"') + text.toString() + QLatin1Char('"'); }

QString missingColumnText(QStringView text)
{
    return QStringLiteral("Cột nhập vào lớn hơn số cột của chuỗi ") + quoted(text);
}

// The layout the one-line reads share. Its room is kept for the next line,
// but not the room of a line of many columns once a shorter line is read:
// the reads of one long line's columns, one after another, lay it out in the
// room it has (freeing and growing it again at every read would leave the
// allocator's heap the larger), and the next short line gives it back.
class Scratch {
public:
    explicit Scratch(QStringView text) : layout_(shared())
    {
        // a line of n characters has at most n / 2 + 1 columns
        const size_t most = size_t(text.size()) / 2 + 1;
        if (layout_.spans.capacity() > kKeptSpans && layout_.spans.capacity() > 2 * most)
            std::vector<ColumnLayout::Span>().swap(layout_.spans);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ColumnLayout& operator*() const { return layout_; }

private:
    static constexpr size_t kKeptSpans = 4096;
    static ColumnLayout& shared()
    {
        thread_local ColumnLayout layout;
        return layout;
    }
    ColumnLayout& layout_;
};

} // namespace

bool IsColumnChar(char16_t c, ColumnRule rule)
{
    return inSet(charTable(), c, rule == ColumnRule::DC ? kDC : kNormal);
}

const uint8_t* ColumnCharTable(ColumnRule rule) { return ruleTable(rule); }

bool ColumnCharSet(char16_t c) { return IsColumnChar(c, ColumnRule::Normal); }
bool ColumnCharSetDC(char16_t c) { return IsColumnChar(c, ColumnRule::DC); }

QStringView ColumnLayout::column(QStringView line, int k) const
{
    if (k < 0 || k >= int(spans.size()))
        return {};
    const Span& s = spans[size_t(k)];
    return line.mid(s.begin, s.end - s.begin);
}

QStringView ColumnLayout::tail(QStringView line, int k) const
{
    if (k < 0 || k >= int(spans.size()))
        return {};
    const int b = spans[size_t(k)].begin;
    return line.mid(b, trimEnd - b);
}

void ComputeColumns(QStringView line, ColumnRule rule, ColumnLayout& layout)
{
    const uint8_t* in = ruleTable(rule);
    const char16_t* p = line.utf16();
    int b = 0;
    int e = int(line.size());
    while (b < e && p[b] <= 0x20)
        ++b;
    while (e > b && p[e - 1] <= 0x20)
        --e;
    layout.trimBegin = b;
    layout.trimEnd = e;
    layout.spans.clear();
    layout.count = 0;
    if (b == e)
        return;

    // The runs of column characters are found 64 characters at a time: one
    // bit a character, a run starting and ending where the bits change. The
    // runs are counted first, so the spans are written in place, and the work
    // is a table look-up a character and a few steps a column.
    const bool firstIn = in[p[b]] != 0;
    const int words = (e - b + 63) / 64;
    uint64_t onStack[16];
    std::vector<uint64_t> onHeap;
    uint64_t* masks = onStack;
    if (words > 16) {
        onHeap.resize(size_t(words));
        masks = onHeap.data();
    }
    int runs = 0;
    uint64_t before = 0; // the bit of the character before the block
    for (int w = 0; w < words; ++w) {
        const char16_t* q = p + b + 64 * w;
        const int n = std::min(64, e - b - 64 * w);
        uint64_t mask = 0;
        if (n == 64 && std::endian::native == std::endian::little) {
            // four characters a load
            for (int k = 0; k < 64; k += 4) {
                uint64_t four;
                std::memcpy(&four, q + k, sizeof four);
                const uint64_t bits = uint64_t(in[four & 0xFFFF]) | uint64_t(in[(four >> 16) & 0xFFFF]) << 1
                                    | uint64_t(in[(four >> 32) & 0xFFFF]) << 2 | uint64_t(in[four >> 48]) << 3;
                mask |= bits << k;
            }
        } else {
            for (int k = 0; k < n; ++k)
                mask |= uint64_t(in[q[k]]) << k;
        }
        masks[w] = mask;
        runs += std::popcount(mask & ~((mask << 1) | before));
        before = mask >> 63;
    }

    // Span 0 of a line that begins with a separator is that separator with
    // the first run; the runs follow it.
    const int lead = firstIn ? 0 : 1;
    layout.spans.resize(size_t(lead + runs));
    ColumnLayout::Span* spans = layout.spans.data();
    if (runs > 0)
        spans[lead + runs - 1].end = e; // a run that reaches the end has no end in the bits
    ColumnLayout::Span* starts = spans + lead;
    ColumnLayout::Span* ends = spans + lead;
    before = 0;
    for (int w = 0; w < words; ++w) {
        const int base = b + 64 * w;
        const int n = std::min(64, e - base);
        const uint64_t mask = masks[w];
        uint64_t begun = mask & ~((mask << 1) | before);
        uint64_t ended = ~mask & ((mask << 1) | before);
        if (n < 64)
            ended &= (uint64_t(1) << n) - 1;
        for (; begun; begun &= begun - 1)
            (starts++)->begin = base + std::countr_zero(begun);
        for (; ended; ended &= ended - 1)
            (ends++)->end = base + std::countr_zero(ended);
        before = mask >> 63;
    }
    if (!firstIn)
        spans[0] = {b, runs > 0 ? spans[1].end : e};
    layout.count = runs;
    layout.spans.back().end = e;
}

// ---- Numbers

QStringView NumberText(QStringView column, ColumnRule rule)
{
    const uint8_t* table = charTable();
    const uint8_t bit = rule == ColumnRule::DC ? kDC : kNormal;
    qsizetype e = column.size();
    while (e > 0 && !inSet(table, column[e - 1].unicode(), bit))
        --e;
    return column.left(e);
}

double ParseColumnDouble(QStringView text, bool* ok)
{
    // Short ASCII texts (all real columns) are converted on the stack; the
    // platform parser takes the rest with the same rules.
    const qsizetype n = text.size();
    if (n > 0 && n < 64) {
        char buf[64];
        int len = 0;
        bool ascii = true;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c > 0x7F) {
                ascii = false;
                break;
            }
            buf[len++] = char(c);
        }
        if (ascii) {
            const char* begin = buf;
            const char* end = buf + len;
            while (begin < end && uint8_t(*begin) <= 0x20)
                ++begin;
            while (end > begin && uint8_t(end[-1]) <= 0x20)
                --end;
            if (begin < end && *begin == '+')
                ++begin;
            double value = 0.0;
            const auto res = std::from_chars(begin, end, value, std::chars_format::general);
            const bool good = begin != end && res.ec == std::errc() && res.ptr == end && std::isfinite(value);
            if (ok)
                *ok = good;
            return good ? value : 0.0;
        }
    }
    bool good = false;
    const double v = platform::parseDouble(text, &good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

int64_t ParseColumnInt64(QStringView text, bool* ok)
{
    bool good = false;
    const int64_t v = platform::parseInt(text, &good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

int32_t ParseColumnInt(QStringView text, bool* ok)
{
    bool good = false;
    const int64_t v = platform::parseInt(text, &good);
    good = good && v >= INT32_MIN && v <= INT32_MAX;
    if (ok)
        *ok = good;
    return good ? int32_t(v) : 0;
}

// ---- Free functions, columns from 1

int ColumnCount(QStringView text)
{
    const Scratch scratch(text);
    ColumnLayout& l = *scratch;
    ComputeColumns(text, ColumnRule::Normal, l);
    return l.count;
}

int ColumnCountDC(QStringView text)
{
    const Scratch scratch(text);
    ColumnLayout& l = *scratch;
    ComputeColumns(text, ColumnRule::DC, l);
    return l.count;
}

namespace {

QString strColumn(QStringView text, int k, ColumnRule rule, bool toEnd)
{
    const Scratch scratch(text);
    ColumnLayout& l = *scratch;
    ComputeColumns(text, rule, l);
    if (l.lastIndex() < k - 1) {
        platform::showError(QStringLiteral("BRELKO"), missingColumnText(text));
        return {};
    }
    return (toEnd ? l.tail(text, k - 1) : l.column(text, k - 1)).toString();
}

QStringView numberColumn(QStringView text, int k, ColumnRule rule)
{
    const Scratch scratch(text);
    ColumnLayout& l = *scratch;
    ComputeColumns(text, rule, l);
    if (l.lastIndex() < k - 1)
        platform::fail(missingColumnText(text));
    return l.column(text, k - 1);
}

} // namespace

QString GetStrColumn(QStringView text, int k) { return strColumn(text, k, ColumnRule::Normal, false); }
QString GetStrColumnToEnd(QStringView text, int k) { return strColumn(text, k, ColumnRule::Normal, true); }
QString GetStrColumnDC(QStringView text, int k) { return strColumn(text, k, ColumnRule::DC, false); }

double GetFloatColumn(QStringView text, int k)
{
    return ParseColumnDouble(NumberText(numberColumn(text, k, ColumnRule::Normal), ColumnRule::Normal), nullptr);
}

double GetFloatColumnDC(QStringView text, int k)
{
    return ParseColumnDouble(NumberText(numberColumn(text, k, ColumnRule::DC), ColumnRule::DC), nullptr);
}

int GetIntColumn(QStringView text, int k)
{
    return ParseColumnInt(NumberText(numberColumn(text, k, ColumnRule::Normal), ColumnRule::Normal), nullptr);
}

int GetIntColumnDC(QStringView text, int k)
{
    return ParseColumnInt(NumberText(numberColumn(text, k, ColumnRule::DC), ColumnRule::DC), nullptr);
}

// ---- Layout helpers

int ColumnLength(QStringView text, int k)
{
    const Scratch scratch(text);
    ColumnLayout& l = *scratch;
    ComputeColumns(text, ColumnRule::Normal, l);
    return int(l.column(text, k).size());
}

QString PadColumn(QStringView text, int width)
{
    QString out = text.toString();
    if (out.size() < width)
        out.append(QString(width - out.size(), QLatin1Char(' ')));
    return out;
}

QString FormatColumns(QStringView text, const int* widths)
{
    ColumnLayout l;
    ComputeColumns(text, ColumnRule::Normal, l);
    QString out;
    const int last = std::min(l.lastIndex(), 255);
    for (int k = 0; k <= last && !l.spans.empty(); ++k)
        out += PadColumn(l.column(text, k), widths[k]);
    return out;
}

bool ColumnSpan(QStringView text, int k, QString* column, int* first, int* last)
{
    ColumnLayout l;
    ComputeColumns(text, ColumnRule::Normal, l);
    if (k < 0 || k >= int(l.spans.size())) {
        if (column)
            column->clear();
        return false;
    }
    const auto s = l.spans[size_t(k)];
    if (column)
        *column = text.mid(s.begin, s.end - s.begin).toString();
    if (first)
        *first = s.begin - l.trimBegin + 1;
    if (last)
        *last = s.end - l.trimBegin;
    return true;
}

QStringList SplitFields(QStringView line)
{
    QStringList out;
    // One list of the right size: the program's own files are read through
    // here line by line.
    if (line.contains(QLatin1Char('\t')))
        out.reserve(line.count(QLatin1Char('\t')) + 1);
    ForEachSplitField(line, [&](int, QStringView field) { out.append(field.toString()); });
    return out;
}
