#include "datum/point_line_bytes.h"

#include "common/column_rules.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace datum {

namespace {

using Byte = unsigned char;

// The code point that begins at p[i] (i < n) and its length in bytes; a byte
// that begins no sequence ending before n counts alone, as U+FFFD.
inline char32_t codePointAt(const Byte* p, int i, int n, int& length)
{
    const Byte c = p[i];
    length = 1;
    if (c < 0x80)
        return c;
    int more;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        cp = c & 0x07;
    } else {
        return 0xFFFD;
    }
    if (i + more >= n)
        return 0xFFFD;
    for (int k = 1; k <= more; ++k) {
        const Byte b = p[i + k];
        if ((b & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (b & 0x3F);
    }
    length = more + 1;
    return cp;
}

inline bool asciiSpace(Byte c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The white space at the ends of [b, e) beyond plain ASCII (QChar::isSpace).
void trimWideSpaces(const Byte* p, int& b, int& e)
{
    while (b < e) {
        if (p[b] < 0x80) {
            if (!asciiSpace(p[b]))
                break;
            ++b;
            continue;
        }
        int length;
        if (!QChar::isSpace(codePointAt(p, b, e, length)))
            break;
        b += length;
    }
    while (e > b) {
        if (p[e - 1] < 0x80) {
            if (!asciiSpace(p[e - 1]))
                break;
            --e;
            continue;
        }
        // the start of the last code point: back over at most three continuation bytes
        int s = e - 1;
        while (s > b && e - s < 4 && (p[s] & 0xC0) == 0x80)
            --s;
        int length;
        const char32_t c = codePointAt(p, s, e, length);
        if (s + length != e || !QChar::isSpace(c))
            break;
        e = s;
    }
}

// [b, e) without the white space at its ends, as a text's trimmed(); the
// ends of most fields are plain ASCII that is none.
inline void trimSpaces(const Byte* p, int& b, int& e)
{
    if (b < e && p[b] < 0x80 && !asciiSpace(p[b]) && p[e - 1] < 0x80 && !asciiSpace(p[e - 1]))
        return;
    trimWideSpaces(p, b, e);
}

// What a byte is to the column rule: 0 a separator, 1 a column character,
// 2 the start of a character beyond plain ASCII, to be decoded.
const Byte* byteClasses()
{
    static const auto classes = [] {
        std::array<Byte, 256> c{};
        const uint8_t* in = ColumnCharTable(ColumnRule::DC);
        for (int b = 0; b < 256; ++b)
            c[size_t(b)] = b >= 0x80 ? 2 : (in[b] ? 1 : 0);
        return c;
    }();
    return classes.data();
}


// The runs of column characters of a line of plain ASCII [cb, ce), found
// sixteen bytes at a time: one bit a byte, a run starting and ending where
// the bits change. The first `kept` runs go to `runs`; returns how many
// runs the line holds, or -1 when a byte is beyond plain ASCII (then the
// caller decodes). `firstIn` tells whether the first byte is a column one.
int asciiRuns(const Byte* p, int cb, int ce, TByteField* runs, int kept, bool& firstIn)
{
#if defined(__SSE2__)
    const int length = ce - cb;
    uint64_t before = 0;
    int count = 0, starts = 0, ends = 0;
    for (int base = 0; base < length; base += 64) {
        uint64_t mask = 0;
        const int in = std::min(64, length - base);
        for (int k = 0; k < in; k += 16) {
            __m128i v;
            int shift = 0;  // the bytes of the chunk before k, loaded again
            if (in - k >= 16) {
                v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + cb + base + k));
            } else if (base + k >= 16 - (in - k)) {
                // the last sixteen bytes of the run, the first of them seen already
                shift = 16 - (in - k);
                v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + cb + base + in - 16));
            } else {
                alignas(16) Byte tail[16] = {};
                std::memcpy(tail, p + cb + base + k, size_t(in - k));
                v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
            }
            if (_mm_movemask_epi8(v) >> shift)
                return -1;
            // The column characters of plain ASCII (signed compares hold
            // below 0x80): ( ) * + - . / digits, letters, % = ? _.
            const auto range = [&](__m128i x, char lo, char hi) {
                return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(char(lo - 1))),
                                     _mm_cmplt_epi8(x, _mm_set1_epi8(char(hi + 1))));
            };
            __m128i c = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')), range(v, '(', '9'));
            c = _mm_or_si128(c, range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z'));
            c = _mm_or_si128(c, _mm_cmpeq_epi8(v, _mm_set1_epi8('%')));
            c = _mm_or_si128(c, _mm_cmpeq_epi8(v, _mm_set1_epi8('=')));
            c = _mm_or_si128(c, _mm_cmpeq_epi8(v, _mm_set1_epi8('?')));
            c = _mm_or_si128(c, _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
            mask |= uint64_t(unsigned(_mm_movemask_epi8(c)) >> shift) << k;
        }
        if (in < 64)
            mask &= (uint64_t(1) << in) - 1;
        if (base == 0)
            firstIn = mask & 1;
        uint64_t begun = mask & ~((mask << 1) | before);
        uint64_t ended = ~mask & ((mask << 1) | before);
        if (in < 64)
            ended &= (uint64_t(1) << in) - 1;
        for (; begun; begun &= begun - 1, ++starts)
            if (starts < kept)
                runs[starts].begin = cb + base + std::countr_zero(begun);
        for (; ended; ended &= ended - 1, ++ends)
            if (ends < kept)
                runs[ends].end = cb + base + std::countr_zero(ended);
        before = mask >> 63;
    }
    // a run that reaches the end has no end in the bits
    count = starts;
    if (ends < count && ends < kept)
        runs[ends].end = ce;
    return count;
#else
    (void)p, (void)cb, (void)ce, (void)runs, (void)kept, (void)firstIn;
    return -1;
#endif
}

// The runs of column characters of [cb, ce) as asciiRuns finds them, the
// characters beyond plain ASCII decoded: a code point beyond 16 bits is a
// column character, as its surrogates are.
int decodedRuns(const Byte* p, int cb, int ce, TByteField* runs, int kept, bool& firstIn)
{
    const uint8_t* in = ColumnCharTable(ColumnRule::DC);
    const Byte* classes = byteClasses();
    // Whether the character at i is a column character; i moves past it.
    const auto columnAt = [&](int& i) {
        const Byte k = classes[p[i]];
        if (k < 2) {
            ++i;
            return k == 1;
        }
        int length;
        const char32_t c = codePointAt(p, i, ce, length);
        i += length;
        return c >= 0x10000 || in[c] != 0;
    };
    int probe = cb;
    firstIn = columnAt(probe);
    int count = 0;
    for (int i = cb; i < ce;) {
        // a run of separators, then one of column characters
        while (i < ce && classes[p[i]] == 0)
            ++i;
        if (i == ce)
            break;
        const int begin = i;
        if (!columnAt(i))
            continue;
        for (;;) {
            while (i < ce && classes[p[i]] == 1)
                ++i;
            int next = i;
            if (i < ce && classes[p[i]] == 2 && columnAt(next)) {
                i = next;
                continue;
            }
            break;
        }
        if (count < kept)
            runs[count] = {begin, i};
        ++count;
    }
    return count;
}

} // namespace

int SplitPointLine(QByteArrayView line, TByteField* fields, int most, bool& tabbed)
{
    const Byte* p = reinterpret_cast<const Byte*>(line.data());
    const int n = int(line.size());
    most = std::max(most, 0);
    int b = 0, e = n;
    trimSpaces(p, b, e);
    tabbed = b < e && std::memchr(p + b, '\t', size_t(e - b)) != nullptr;
    if (tabbed) {
        for (int start = b, k = 0;; ++k) {
            const void* tab = std::memchr(p + start, '\t', size_t(e - start));
            const int end = tab ? int(static_cast<const Byte*>(tab) - p) : e;
            if (k < most) {
                int fb = start, fe = end;
                trimSpaces(p, fb, fe);
                fields[k] = {fb, fe};
            }
            if (!tab)
                return k + 1;
            start = end + 1;
        }
    }
    // The column rule lays out the line trimmed of the characters up to a blank.
    int cb = 0, ce = n;
    while (cb < ce && p[cb] <= 0x20)
        ++cb;
    while (ce > cb && p[ce - 1] <= 0x20)
        --ce;
    if (cb == ce)
        return 0;
    // The runs of column characters; those the fields need are kept.
    constexpr int kKept = 16;
    TByteField runs[kKept];
    const int kept = std::min(most, kKept);
    bool firstIn = false;
    int count = asciiRuns(p, cb, ce, runs, kept, firstIn);
    if (count < 0)
        count = decodedRuns(p, cb, ce, runs, kept, firstIn);
    // Column 0 of a line that begins with a separator is that separator with
    // the first run; the last column runs to the end of the trimmed line.
    const int lead = firstIn ? 0 : 1;
    const int spans = lead + count;
    for (int k = 0; k < std::min(spans, kept); ++k) {
        TByteField f;
        if (lead && k == 0) {
            f = {cb, count > 0 ? runs[0].end : ce};
            if (spans == 1)
                f.end = ce;
        } else {
            f = runs[k - lead];
        }
        // A run of column characters holds no white space: only a column
        // that takes separators along (the first, the last) is trimmed.
        if (k == spans - 1) {
            f.end = ce;
            trimSpaces(p, f.begin, f.end);
        } else if (lead && k == 0) {
            trimSpaces(p, f.begin, f.end);
        }
        fields[k] = f;
    }
    return count;
}

} // namespace datum
