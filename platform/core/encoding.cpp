/*
 * Turns file bytes into text and back. Decoding tries a byte-order mark, then strict UTF-8, then
 * the legacy code page, and reports the encoding it settled on, so that a caller can hand the same
 * one to encodeForWrite() later. The windows-1258 converter rests on one byte table, from which
 * the reverse lookup and the letter-and-tone pairs are derived on first use. The code page name is
 * shared state behind a mutex; a legacy conversion works on its own copy, so a change made
 * meanwhile affects only later conversions.
 */
#include "encoding.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// windows-1258, bytes 0x80..0xFF. The bytes the code page leaves undefined map
// to the C1 control of the same number, as Windows does, so any byte survives
// a round trip.
constexpr std::array<char16_t, 128> kCp1258High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x008A, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x009A, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x0300, 0x00CD, 0x00CE, 0x00CF, // C8
    0x0110, 0x00D1, 0x0309, 0x00D3, 0x00D4, 0x01A0, 0x00D6, 0x00D7, // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x01AF, 0x0303, 0x00DF, // D8
    0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0301, 0x00ED, 0x00EE, 0x00EF, // E8
    0x0111, 0x00F1, 0x0323, 0x00F3, 0x00F4, 0x01A1, 0x00F6, 0x00F7, // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x01B0, 0x20AB, 0x00FF, // F8
};

// Built on first use; the language makes the initialisation of a local static thread-safe, so
// later reads need no lock. It covers only the bytes from 0x80 up, so ASCII has to be handled
// before a lookup here.
const QHash<char16_t, char>& cp1258Reverse()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 128; ++i)
            t.insert(kCp1258High[size_t(i)], char(0x80 + i));
        return t;
    }();
    return table;
}

// Grave, acute, tilde, hook above and dot below, the marks the table has bytes for. Circumflex,
// breve and horn are absent because letters such as â, ă and ơ have bytes of their own.
bool isToneMark(char16_t c)
{
    return c == 0x0300 || c == 0x0301 || c == 0x0303 || c == 0x0309 || c == 0x0323;
}

// Guards legacyName and is held only while the name is copied or replaced, not during a
// conversion.
std::mutex settingMutex;
QString legacyName = QStringLiteral("windows-1258");

// These names go to the table in this file, so the default setting does not depend on which
// converters Qt offers.
bool legacyIsCp1258(const QString& name)
{
    return name.compare(QLatin1String("windows-1258"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("cp1258"), Qt::CaseInsensitive) == 0
        || name == QLatin1String("1258");
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // ASCII runs, eight bytes at a time.
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // A byte outside ASCII has its top bit set, so one mask tests all eight. On a hit the
            // code below takes a single character, then this fast loop is tried again.
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 would pass U+10FFFF,
        // so they end in the last branch together with stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs extra + 1 bytes. A three-byte lead with two bytes left gives 2 <= 2
        // and is refused before anything past the end is read.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // E0 80 80 yields 0, an overlong form below 0x800, and ED A0 80 yields 0xD800, a
        // surrogate; both are refused. Two-byte forms need no test here, since the smallest lead,
        // 0xC2, already gives 0x80.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += extra + 1;
    }
    return true;
}

bool detectByteOrderMark(QByteArrayView bytes, TextEncoding* encoding, int* markLength)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        *encoding = TextEncoding::Utf8Bom;
        *markLength = 3;
        return true;
    }
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        *encoding = TextEncoding::Utf16LE;
        *markLength = 2;
        return true;
    }
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        *encoding = TextEncoding::Utf16BE;
        *markLength = 2;
        return true;
    }
    // Both outputs are left untouched here, so callers may read them only after a true result.
    return false;
}

QString decodeAs(QByteArrayView bytes, TextEncoding encoding)
{
    TextEncoding bomEncoding;
    int markLength = 0;
    if (detectByteOrderMark(bytes, &bomEncoding, &markLength)) {
        // Only a mark that agrees with the requested encoding is dropped. Under Legacy, for
        // example, the bytes EF BB BF stay and are decoded as ordinary characters.
        const bool sameFamily = bomEncoding == encoding
            || (bomEncoding == TextEncoding::Utf8Bom && encoding == TextEncoding::Utf8);
        if (sameFamily)
            bytes = bytes.sliced(markLength);
    }
    switch (encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        return QString::fromUtf8(bytes);
    case TextEncoding::Utf16LE: {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return decoder.decode(bytes);
    }
    case TextEncoding::Utf16BE: {
        QStringDecoder decoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return decoder.decode(bytes);
    }
    case TextEncoding::Legacy:
        return decodeLegacy(bytes);
    }
    return {};
}

DecodedText decodeText(QByteArrayView bytes)
{
    TextEncoding encoding;
    int markLength = 0;
    if (detectByteOrderMark(bytes, &encoding, &markLength))
        return {decodeAs(bytes, encoding), encoding};
    // A legacy file usually shows itself in its first lines: look there first,
    // then decode and check the whole file in one pass.
    constexpr qsizetype kProbe = 64 * 1024;
    qsizetype probe = std::min(bytes.size(), kProbe);
    // Stops once the first byte left out begins a character. If a three-byte character starts at
    // 65535, the byte at 65536 is a continuation, so the probe shrinks to 65535 and leaves the
    // whole character out.
    while (probe < bytes.size() && probe > 0 && (uchar(bytes[probe]) & 0xC0) == 0x80)
        --probe; // do not cut a sequence in two
    if (isValidUtf8(bytes.first(probe))) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        // The probe vouches only for the start of the file; an error further on discards this text
        // and the whole file is decoded again as legacy. Empty input passes both checks and counts
        // as UTF-8.
        if (!decoder.hasError())
            return {std::move(text), TextEncoding::Utf8};
    }
    return {decodeLegacy(bytes), TextEncoding::Legacy};
}

QByteArray encodeText(const QString& text, TextEncoding encoding, bool* lossless)
{
    if (lossless)
        *lossless = true;
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return encoder.encode(text);
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder encoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        return encoder.encode(text);
    }
    case TextEncoding::Legacy:
        return encodeLegacy(text, lossless);
    }
    return {};
}

QByteArray encodeForWrite(const QString& text, TextEncoding preferred, TextEncoding* used)
{
    bool lossless = true;
    QByteArray bytes = encodeText(text, preferred, &lossless);
    TextEncoding chosen = preferred;
    // The mark lets decodeText() recognise the file on the next read. A caller that remembers the
    // file's encoding should keep `used`, which may differ from `preferred`.
    if (!lossless) {
        chosen = TextEncoding::Utf8Bom;
        bytes = encodeText(text, chosen);
    }
    if (used)
        *used = chosen;
    return bytes;
}

QString legacyCodePage()
{
    std::lock_guard lock(settingMutex);
    return legacyName;
}

void setLegacyCodePage(const QString& name)
{
    std::lock_guard lock(settingMutex);
    // A blank name restores the default. Other names are not checked here; one that Qt cannot
    // serve falls back to windows-1258 when text is converted.
    legacyName = name.trimmed().isEmpty() ? QStringLiteral("windows-1258") : name.trimmed();
}

namespace {

// Letter + tone byte pairs that stand for one Vietnamese letter the code page
// has no byte of its own for ("ô" + acute is "ố"). Key: base << 16 | tone.
const QHash<uint32_t, char16_t>& cp1258Compositions()
{
    static const QHash<uint32_t, char16_t> table = [] {
        QHash<uint32_t, char16_t> t;
        const auto& reverse = cp1258Reverse();
        QList<char16_t> bases;
        for (char16_t c = 'A'; c <= 'z'; ++c)
            if (QChar(c).isLetter())
                bases << c;
        // The upper half adds bases that already carry a mark, such as â, ê and ơ; without them
        // letters like ố would not be found.
        for (char16_t c : kCp1258High)
            if (QChar(c).isLetter())
                bases << c;
        for (char16_t base : bases) {
            for (char16_t tone : {char16_t(0x0300), char16_t(0x0301), char16_t(0x0303), char16_t(0x0309),
                                  char16_t(0x0323)}) {
                const QString pair = QString(QChar(base)) + QChar(tone);
                const QString composed = pair.normalized(QString::NormalizationForm_C);
                // ô + acute composes to U+1ED1, which has no byte, so the pair is kept. a + acute
                // composes to á, which has one, so the pair is left out: read as á it would be
                // written back as one byte instead of two. Pairs without a precomposed form stay
                // two characters long and fail the size test.
                if (composed.size() == 1 && composed[0].unicode() >= 0x80
                    && !reverse.contains(composed[0].unicode()))
                    t.insert(uint32_t(base) << 16 | tone, composed[0].unicode());
            }
        }
        return t;
    }();
    return table;
}

} // namespace

QString decodeWindows1258(QByteArrayView bytes)
{
    const auto& compositions = cp1258Compositions();
    // A byte adds at most one character, so this size is enough and dst stays put throughout the
    // loop.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype o = 0;
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i) {
        const unsigned char c = src[i];
        const char16_t u = c < 0x80 ? char16_t(c) : kCp1258High[c - 0x80];
        // The tone is merged into the character already written: F4 EC first stores ô, then turns
        // dst[0] into ố while o stays 1. A mark without a known pair is stored as a character of
        // its own. A merged letter is not itself a base in the map, so a second tone after it also
        // stays separate.
        if (o > 0 && isToneMark(u)) {
            auto it = compositions.constFind(uint32_t(dst[o - 1]) << 16 | u);
            if (it != compositions.constEnd()) {
                dst[o - 1] = it.value();
                continue;
            }
        }
        dst[o++] = u;
    }
    out.truncate(o);
    return out;
}

namespace {

// A precomposed Vietnamese letter the code page lacks: its base letter
// followed by the combining tone mark, as the code page spells it, packed as
// base << 8 | tone; -1 when the code page cannot spell it. The tone need not
// come last in canonical order ("ộ" is o, dot below, circumflex), so it is
// taken out wherever it stands.
int cp1258Spelling(char16_t c, const QHash<char16_t, char>& reverse)
{
    // For ộ this gives o, dot below, circumflex. The dot is found at index 1, the rest recomposes
    // to ô, and the result is 0xF4F2.
    const QString decomposed = QString(QChar(c)).normalized(QString::NormalizationForm_D);
    qsizetype tonePos = -1;
    for (qsizetype k = 1; k < decomposed.size(); ++k)
        if (isToneMark(decomposed[k].unicode()))
            tonePos = k;
    // The search starts at index 1 because a tone needs a letter before it, so a lone mark gets no
    // spelling.
    if (tonePos <= 0)
        return -1;
    const char16_t tone = decomposed[tonePos].unicode();
    // Without recomposing, the o and circumflex of ộ would remain two characters and fail the size
    // test.
    const QString base = QString(decomposed).remove(tonePos, 1).normalized(QString::NormalizationForm_C);
    if (base.size() != 1)
        return -1;
    const char16_t b = base[0].unicode();
    auto baseIt = reverse.constFind(b);
    // A letter with two tones, such as ṍ, ends here: taking off the acute leaves õ, which has no
    // byte.
    if (b >= 0x80 && baseIt == reverse.constEnd())
        return -1;
    const char first = b < 0x80 ? char(b) : baseIt.value();
    return int(uchar(first)) << 8 | int(uchar(reverse.value(tone)));
}

} // namespace

QByteArray encodeWindows1258(QStringView text, bool* lossless)
{
    const auto& reverse = cp1258Reverse();
    // Normalising is dear and a file repeats the same few letters.
    thread_local QHash<char16_t, int> spellings;
    // One byte a character but for the two-byte spellings, which grow it.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    qsizetype n = 0;
    bool ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            dst[n++] = char(c);
            continue;
        }
        // This comes before the spelling is tried, so á goes out as its own byte and not as a
        // letter and a tone. Combining tone marks standing alone in the text also leave here.
        if (auto it = reverse.constFind(c); it != reverse.constEnd()) {
            dst[n++] = it.value();
            continue;
        }
        // The cache belongs to the thread and so needs no lock. Refusals (-1) are kept too, and
        // entries never go stale because the table is constant.
        auto known = spellings.constFind(c);
        if (known == spellings.constEnd())
            known = spellings.insert(c, cp1258Spelling(c, reverse));
        const int spelling = known.value();
        if (spelling < 0) {
            ok = false;
            // The loop works on UTF-16 units, so a character outside the basic plane becomes two
            // question marks.
            dst[n++] = '?';
            continue;
        }
        // Room is needed for these two bytes and one for each later character, which makes size -
        // i + 1. Keeping that reserve is what lets the one-byte branches write without a check.
        // With ten characters and a two-byte spelling first, 10 < 11 holds and the buffer grows by
        // 64. The resize may move the data, so dst is fetched again.
        if (out.size() - n < text.size() - i + 1) {
            out.resize(out.size() + std::max<qsizetype>(64, (text.size() - i) / 8 + 1));
            dst = out.data();
        }
        dst[n++] = char(spelling >> 8);
        dst[n++] = char(spelling & 0xFF);
    }
    out.truncate(n);
    if (lossless)
        *lossless = ok;
    return out;
}

QString decodeLegacy(QByteArrayView bytes)
{
    const QString name = legacyCodePage();
    if (legacyIsCp1258(name))
        return decodeWindows1258(bytes);
    QStringDecoder decoder(name.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    // encodeLegacy() falls back in the same way, so reading and writing agree on the code page
    // even under an unknown name.
    if (!decoder.isValid())
        return decodeWindows1258(bytes);
    return decoder.decode(bytes);
}

QByteArray encodeLegacy(QStringView text, bool* lossless)
{
    const QString name = legacyCodePage();
    if (legacyIsCp1258(name))
        return encodeWindows1258(text, lossless);
    QStringEncoder encoder(name.toLatin1().constData(), QStringEncoder::Flag::Stateless);
    if (!encoder.isValid())
        return encodeWindows1258(text, lossless);
    QByteArray out = encoder.encode(text);
    if (lossless)
        *lossless = !encoder.hasError() && QString(QStringDecoder(name.toLatin1().constData()).decode(out)) == text;
    // When the caller asked about losses, the bytes were decoded again and compared with the text,
    // so a substitution the encoder did not report counts as well.
    return out;
}

} // namespace platform
