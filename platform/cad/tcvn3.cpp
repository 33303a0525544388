/*
 * Converts Vietnamese text between Unicode and the 8-bit font codes that drawings store, one QChar
 * per byte. Two decoders use the table kHigh: tcvn3ToUnicode maps bytes straight through it, and
 * displayTextForFont adds the font check and upper-casing; TCVN3ToUnicode first cleans the text,
 * then picks a code family from the font name and applies that family's table. unicodeToTcvn3 goes
 * the other way through a reverse of kHigh. The lookup hashes are built once, on first use, and
 * only read afterwards; no other state outlives a call.
 */
#include "tcvn3.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <utility>

namespace platform::cad {
namespace {

// Bytes 0xA0..0xFF. 0xB0..0xB4 are left as they are.
const char16_t kHigh[96] = {
    0x00A0, 0x0102, 0x00C2, 0x00CA, 0x00D4, 0x01A0, 0x01AF, 0x0110,
    0x0103, 0x00E2, 0x00EA, 0x00F4, 0x01A1, 0x01B0, 0x0111, 0x1EB0,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00E0, 0x1EA3, 0x00E3,
    0x00E1, 0x1EA1, 0x1EB2, 0x1EB1, 0x1EB3, 0x1EB5, 0x1EAF, 0x1EB4,
    0x1EAE, 0x1EA6, 0x1EA8, 0x1EAA, 0x1EA4, 0x1EC0, 0x1EB7, 0x1EA7,
    0x1EA9, 0x1EAB, 0x1EA5, 0x1EAD, 0x00E8, 0x1EC2, 0x1EBB, 0x1EBD,
    0x00E9, 0x1EB9, 0x1EC1, 0x1EC3, 0x1EC5, 0x1EBF, 0x1EC7, 0x00EC,
    0x1EC9, 0x1EC4, 0x1EBE, 0x1ED2, 0x0129, 0x00ED, 0x1ECB, 0x00F2,
    0x1ED4, 0x1ECF, 0x00F5, 0x00F3, 0x1ECD, 0x1ED3, 0x1ED5, 0x1ED7,
    0x1ED1, 0x1ED9, 0x1EDD, 0x1EDF, 0x1EE1, 0x1EDB, 0x1EE3, 0x00F9,
    0x1ED6, 0x1EE7, 0x0169, 0x00FA, 0x1EE5, 0x1EEB, 0x1EED, 0x1EEF,
    0x1EE9, 0x1EF1, 0x1EF3, 0x1EF7, 0x1EF9, 0x00FD, 0x1EF5, 0x1ED0,
};

// Built in two passes whose order matters: letters with a code of their own go in first, so that
// the second pass can tell which capitals still have to borrow one.
const QHash<char16_t, char16_t>& reverseTable()
{
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> t;
        for (int i = 0; i < 96; ++i) {
            const char16_t u = kHigh[i];
            if (u >= 0x100 || (u >= 0xA0 && u != char16_t(0xA0 + i)))
                t.insert(u, char16_t(0xA0 + i));
        }
        // Capitals the code lacks take their lower-case code.
        for (int i = 0; i < 96; ++i) {
            // Byte 0xB5 holds à, so À, which has no entry yet, is mapped to 0xB5 too. Ă already
            // has 0xA1 from the first pass; without the contains test, ă at 0xA8 would overwrite
            // it.
            const QChar lower(kHigh[i]);
            if (!lower.isLower())
                continue;
            const char16_t upper = lower.toUpper().unicode();
            if (upper != lower.unicode() && !t.contains(upper))
                t.insert(upper, char16_t(0xA0 + i));
        }
        return t;
    }();
    return table;
}

} // namespace

// Characters map one for one, so the result is as long as the input. It must run only once on a
// text: an à that is already decoded (0xE0) lies in the mapped range and would turn into Ổ.
QString tcvn3ToUnicode(const QString& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (QChar c : bytes) {
        const char16_t u = c.unicode();
        out.append(u >= 0xA0 && u <= 0xFF ? QChar(kHigh[u - 0xA0]) : c);
    }
    return out;
}

// A capital that borrows a lower-case code does not count as a loss: À becomes 0xB5 with
// `lossless` still true, although tcvn3ToUnicode gives à for it. `lossless` may be null.
QString unicodeToTcvn3(const QString& text, bool* lossless)
{
    bool ok = true;
    QString out;
    // The reverse table knows precomposed letters only. Without composing first, "a" followed by
    // U+0301 would come out as "a" and "?" instead of 0xB8 (á).
    const QString nfc = text.normalized(QString::NormalizationForm_C);
    out.reserve(nfc.size());
    const auto& rev = reverseTable();
    for (QChar c : nfc) {
        const char16_t u = c.unicode();
        auto it = rev.constFind(u);
        if (it != rev.constEnd())
            out.append(QChar(*it));
        else if (u < 0x80)
            out.append(c);
        else {
            // The loop sees UTF-16 units, so a character outside the basic plane leaves two "?".
            out.append(QLatin1Char('?'));
            ok = false;
        }
    }
    if (lossless)
        *lossless = ok;
    return out;
}

// Tests the start of the name, in either case, once outer blanks and leading dots are gone. A
// folder path in front makes the test fail; legacyFamily is the function that strips paths.
bool isTcvn3Font(const QString& fontName)
{
    QString n = fontName.trimmed();
    while (n.startsWith(QLatin1Char('.')))
        n.remove(0, 1);
    // "VNI-..." fonts are another code altogether.
    return n.startsWith(QLatin1String("vn"), Qt::CaseInsensitive)
        && !n.startsWith(QLatin1String("vni"), Qt::CaseInsensitive);
}

bool isTcvn3UpperFont(const QString& fontName)
{
    if (!isTcvn3Font(fontName))
        return false;
    QString n = fontName.trimmed();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 is part of the name, as in ".VnArialH", and cutting there would leave
    // nothing. "vnarialh.shx" is cut at index 8 to "vnarialh", which passes the test below.
    if (dot > 0)
        n.truncate(dot);
    return n.endsWith(QLatin1Char('H')) || n.endsWith(QLatin1Char('h'));
}

QString displayTextForFont(const QString& text, const QString& fontName)
{
    if (!isTcvn3Font(fontName))
        return text;
    // One character above U+00FF settles it for the whole text, which then also skips the
    // upper-casing.
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return text;  // already Unicode: nothing to decode
    const QString u = tcvn3ToUnicode(text);
    // Upper-casing has to follow decoding. On the raw codes toUpper would turn 0xE3 (ó) into 0xC3,
    // the code of Ẫ.
    return isTcvn3UpperFont(fontName) ? u.toUpper() : u;
}

// ---------------------------------------------------------------- legacy font texts

namespace {

// How the text is to be read: Tcvn3 and Svn replace characters one for one, Vn and Vni take up to
// two characters per letter, None means cleaning only.
enum class LegacyFamily { None, Vni, Vn, Svn, Tcvn3 };

// The order of the tests decides. VNI comes before VN because "VNI-Times" would pass the VN test
// too, and an .shx name that is not VNI falls through to Tcvn3. So "vni.shx" is Vni, "VnTime" is
// Vn, while ".VnTime", "vntime.shx" and "romans.shx" are Tcvn3.
LegacyFamily legacyFamily(const QString& fontName)
{
    QString n = fontName.trimmed();
    const int slash = std::max(n.lastIndexOf(QLatin1Char('/')), n.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        n = n.mid(slash + 1);
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    const bool shx = dot > 0 && n.mid(dot + 1).toUpper() == QLatin1String("SHX");
    // Gives a null character past the end, so the three-letter tests need no length check on short
    // names.
    auto at = [&n](int i) { return i < n.size() ? n[i].toUpper() : QChar(); };
    if (at(0) == QLatin1Char('V') && at(1) == QLatin1Char('N') && at(2) == QLatin1Char('I'))
        return LegacyFamily::Vni;
    if (!shx && at(0) == QLatin1Char('V') && at(1) == QLatin1Char('N'))
        return LegacyFamily::Vn;
    if (!shx && n.startsWith(QLatin1Char('S')) && at(1) == QLatin1Char('V') && at(2) == QLatin1Char('N'))
        return LegacyFamily::Svn;
    if ((at(0) == QLatin1Char('.') && at(1) == QLatin1Char('V') && at(2) == QLatin1Char('N')) || shx)
        return LegacyFamily::Tcvn3;
    return LegacyFamily::None;
}

// Windows code page 1252 at 0x80..0x9F; the five holes stand for themselves.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Tells byte text from real Unicode: ạ (U+1EA1) has no cp1252 byte and gives false. U+0080 fails
// as well, because byte 0x80 stands for the euro sign.
bool encodesInCp1252(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            continue;
        if (std::find(std::begin(kCp1252High), std::end(kCp1252High), u) == std::end(kCp1252High))
            return false;
    }
    return true;
}

// True when the text survives the trip through the code page and back.
bool encodesInCodePage(const QString& text, const QString& codePage)
{
    QString name = codePage.trimmed();
    // Turns the drawing's name into a codec name: "ANSI_1258" becomes "windows-1258", 5 being the
    // length of the prefix.
    if (name.startsWith(QLatin1String("ANSI_"), Qt::CaseInsensitive))
        name = QStringLiteral("windows-") + name.mid(5);
    if (name.isEmpty() || name.compare(QLatin1String("windows-1252"), Qt::CaseInsensitive) == 0)
        return encodesInCp1252(text);
    QStringEncoder encoder(name.toLatin1().constData());
    QStringDecoder decoder(name.toLatin1().constData());
    // A name without a codec is treated like an empty one, as cp1252.
    if (!encoder.isValid() || !decoder.isValid())
        return encodesInCp1252(text);
    const QByteArray bytes = encoder.encode(text);
    const QString back = decoder.decode(bytes);
    // Comparing the round trip with the input also catches a codec that substitutes a character
    // without reporting an error.
    return !encoder.hasError() && !decoder.hasError() && back == text;
}

// CR LF leaves a single blank, since the LF is dropped, and a tab goes without a blank. The cut
// stops at 160 because the lowest code in the family tables is 161 (0xA1), so cleaning before
// decoding removes no letter code.
QString cleanText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '&')
            out.append(QLatin1Char('+'));
        else if (u == 13)
            out.append(QLatin1Char(' '));
        else if (u < 32 || (u >= 127 && u <= 160) || u == '<' || u == '>')
            continue;
        else
            out.append(c);
    }
    return out;
}

// A letter of the one-code-per-letter TCVN3 set (161..254): the capitals
// Ă Â Ê Ô Ơ Ư Đ and the small letters; the other codes are no letter there.
bool isVn3Letter(char16_t u)
{
    if (u >= 0xA1 && u <= 0xA7)
        return true;
    // 0xFD can be left out because byte and Unicode letter (ý) have the same value there.
    if (u < 0xA8 || u > 0xFE || u == 0xFD)
        return false;
    // Codes that kHigh maps to a capital, such as 0xAF (Ằ), fail isLower and stay raw here,
    // whereas tcvn3ToUnicode decodes them. 0xB5 (à) passes.
    const QChar letter(kHigh[u - 0xA0]);
    return letter.isLower() && letter.unicode() != u;
}

// Lets NFC find the precomposed letter, so the tables need no list of them: "a" with circumflex
// and dot below gives ậ, in whichever order these two marks come. Callers keep only the first
// character, so the combination must exist as one letter.
QString composed(QChar base, std::initializer_list<char16_t> marks)
{
    QString s(base);
    for (char16_t m : marks)
        s.append(QChar(m));
    return s.normalized(QString::NormalizationForm_C);
}

constexpr char16_t kCircumflex = 0x0302, kBreve = 0x0306, kHorn = 0x031B;
constexpr char16_t kAcute = 0x0301, kGrave = 0x0300, kHook = 0x0309, kTilde = 0x0303, kDot = 0x0323;

// The tables of a two-character family: a pair (base code, mark code) or a
// single code to its letter.
struct PairTables {
    // The key packs both codes, base in the high 16 bits and mark in the low 16.
    QHash<quint32, QChar> pairs;
    QHash<char16_t, QChar> singles;
    // Adds the capital and the small letter in one go. Upper base goes with upper mark and lower
    // with lower; a mixed pair gets no entry, so convertPairs looks up its two characters
    // separately.
    void pair(char16_t baseUpper, char16_t baseLower, char16_t markUpper, char16_t markLower, QChar letterBase,
              std::initializer_list<char16_t> marks)
    {
        const QString lower = composed(letterBase.toLower(), marks);
        const QString upper = composed(letterBase.toUpper(), marks);
        pairs.insert(quint32(baseUpper) << 16 | markUpper, upper[0]);
        pairs.insert(quint32(baseLower) << 16 | markLower, lower[0]);
    }
    void single(char16_t upperCode, char16_t lowerCode, QChar base, std::initializer_list<char16_t> marks)
    {
        singles.insert(upperCode, composed(base.toUpper(), marks)[0]);
        singles.insert(lowerCode, composed(base.toLower(), marks)[0]);
    }
};

// In this family a circumflex, breve or horn letter is a base code of its own, and the tone
// follows as a mark: 225 is â, 225 250 is ấ.
const PairTables& vnTables()
{
    static const PairTables t = [] {
        PairTables t;
        struct Base {
            char16_t upper, lower;
            char letter;
            char16_t modifier;  // 0: the plain letter
            std::array<char16_t, 10> marks;  // acute, grave, hook, tilde, dot: upper/lower
        };
        // Each row carries its own ten mark codes because they depend on the base: the small dot
        // below is 251 after "a" but 252 after "o".
        const Base bases[] = {
            {'A', 'a', 'A', 0, {207, 239, 204, 236, 205, 237, 206, 238, 219, 251}},
            {'E', 'e', 'E', 0, {207, 239, 204, 236, 205, 237, 206, 238, 219, 251}},
            {'U', 'u', 'U', 0, {207, 239, 204, 236, 205, 237, 206, 238, 219, 251}},
            {'O', 'o', 'O', 0, {207, 239, 204, 236, 205, 237, 206, 238, 220, 252}},
            {'Y', 'y', 'Y', 0, {207, 239, 204, 236, 205, 237, 206, 238, 209, 241}},
            {193, 225, 'A', kCircumflex, {218, 250, 214, 246, 216, 248, 217, 249, 219, 251}},
            {195, 227, 'E', kCircumflex, {218, 250, 216, 248, 214, 246, 217, 249, 219, 251}},
            {196, 228, 'O', kCircumflex, {218, 250, 214, 246, 216, 248, 217, 249, 220, 252}},
            {192, 224, 'A', kBreve, {213, 245, 210, 242, 211, 243, 212, 244, 219, 251}},
            {197, 229, 'O', kHorn, {207, 239, 204, 236, 205, 237, 206, 238, 220, 252}},
            {198, 230, 'U', kHorn, {207, 239, 204, 236, 205, 237, 206, 238, 219, 251}},
        };
        // Same order as the marks of a row, so tone k has its upper code at 2k and its lower at 2k
        // + 1. For the grave, k = 1, "a" uses 204 and 236.
        const char16_t tones[5] = {kAcute, kGrave, kHook, kTilde, kDot};
        for (const Base& b : bases)
            for (int k = 0; k < 5; ++k) {
                // A plain letter must not pass its 0 modifier on: a U+0000 between letter and tone
                // would stop the composition and the tone would be lost.
                if (b.modifier)
                    t.pair(b.upper, b.lower, b.marks[2 * k], b.marks[2 * k + 1], QLatin1Char(b.letter), {b.modifier, tones[k]});
                else
                    t.pair(b.upper, b.lower, b.marks[2 * k], b.marks[2 * k + 1], QLatin1Char(b.letter), {tones[k]});
            }
        // The same base codes without a tone behind them. Plain A, E, O, U and Y need no entry, as
        // they stand for themselves.
        t.single(192, 224, QLatin1Char('A'), {kBreve});
        t.single(193, 225, QLatin1Char('A'), {kCircumflex});
        t.single(195, 227, QLatin1Char('E'), {kCircumflex});
        t.single(196, 228, QLatin1Char('O'), {kCircumflex});
        t.single(197, 229, QLatin1Char('O'), {kHorn});
        t.single(198, 230, QLatin1Char('U'), {kHorn});
        // Đ and đ have no canonical decomposition, so composed could not build them from a D and a
        // mark.
        t.singles.insert(194, QChar(0x0110));
        t.singles.insert(226, QChar(0x0111));
        t.single(199, 231, QLatin1Char('I'), {kGrave});
        t.single(200, 232, QLatin1Char('I'), {kHook});
        t.single(201, 233, QLatin1Char('I'), {kTilde});
        t.single(202, 234, QLatin1Char('I'), {kAcute});
        t.single(203, 235, QLatin1Char('I'), {kDot});
        return t;
    }();
    return t;
}

// Unlike vnTables, circumflex and breve sit in the second code here, joined with the tone: "a" 226
// is â, "a" 225 is ấ. Only Ơ and Ư are base codes that take a separate tone.
const PairTables& vniTables()
{
    static const PairTables t = [] {
        PairTables t;
        struct Base {
            char16_t upper, lower;
            char letter;
            char16_t modifier;
        };
        const Base toneBases[] = {
            {'A', 'a', 'A', 0}, {'E', 'e', 'E', 0}, {'O', 'o', 'O', 0}, {'U', 'u', 'U', 0},
            {'Y', 'y', 'Y', 0}, {212, 244, 'O', kHorn}, {214, 246, 'U', kHorn},
        };
        const char16_t tones[5] = {kAcute, kGrave, kHook, kTilde, kDot};
        const char16_t toneCodes[10] = {217, 249, 216, 248, 219, 251, 213, 245, 207, 239};
        for (const Base& b : toneBases)
            for (int k = 0; k < 5; ++k) {
                if (b.letter == 'Y' && tones[k] == kDot)
                    continue;  // Ỵ and ỵ are singles
                if (b.modifier)
                    t.pair(b.upper, b.lower, toneCodes[2 * k], toneCodes[2 * k + 1], QLatin1Char(b.letter), {b.modifier, tones[k]});
                else
                    t.pair(b.upper, b.lower, toneCodes[2 * k], toneCodes[2 * k + 1], QLatin1Char(b.letter), {tones[k]});
            }
        // Circumflex (A, E, O) and breve (A), alone and with a tone.
        const char16_t circumflexCodes[12] = {194, 226, 193, 225, 192, 224, 197, 229, 195, 227, 196, 228};
        // These codes, the circumflex codes and toneCodes must not overlap: all three follow a
        // plain A, and a shared code would overwrite an earlier pair.
        const char16_t breveCodes[12] = {202, 234, 201, 233, 200, 232, 218, 250, 220, 252, 203, 235};
        for (char letter : {'A', 'E', 'O'}) {
            const char16_t upper = char16_t(letter), lower = QChar(QLatin1Char(letter)).toLower().unicode();
            t.pair(upper, lower, circumflexCodes[0], circumflexCodes[1], QLatin1Char(letter), {kCircumflex});
            // The first two codes are the bare circumflex, so tone k starts at 2 + 2k: the dot, k
            // = 4, uses 196 and 228, the last two.
            for (int k = 0; k < 5; ++k)
                t.pair(upper, lower, circumflexCodes[2 + 2 * k], circumflexCodes[3 + 2 * k], QLatin1Char(letter),
                       {kCircumflex, tones[k]});
        }
        t.pair('A', 'a', breveCodes[0], breveCodes[1], QLatin1Char('A'), {kBreve});
        for (int k = 0; k < 5; ++k)
            t.pair('A', 'a', breveCodes[2 + 2 * k], breveCodes[3 + 2 * k], QLatin1Char('A'), {kBreve, tones[k]});
        t.single(205, 237, QLatin1Char('I'), {kAcute});
        t.single(204, 236, QLatin1Char('I'), {kGrave});
        t.single(198, 230, QLatin1Char('I'), {kHook});
        t.single(211, 243, QLatin1Char('I'), {kTilde});
        t.single(210, 242, QLatin1Char('I'), {kDot});
        t.single(206, 238, QLatin1Char('Y'), {kDot});
        t.singles.insert(209, QChar(0x0110));
        t.singles.insert(241, QChar(0x0111));
        t.single(212, 244, QLatin1Char('O'), {kHorn});
        t.single(214, 246, QLatin1Char('U'), {kHorn});
        return t;
    }();
    return t;
}

// Reads left to right and tries the pair before the single. With the single first, 225 250 in
// vnTables would give â and a stray ú instead of ấ.
QString convertPairs(const QString& text, const PairTables& t)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i + 1 < text.size()) {
            const auto it = t.pairs.constFind(quint32(c) << 16 | text[i + 1].unicode());
            if (it != t.pairs.constEnd()) {
                out.append(*it);
                // Steps over the mark code, which the pair has used up.
                ++i;
                continue;
            }
        }
        const auto s = t.singles.constFind(c);
        out.append(s != t.singles.constEnd() ? *s : QChar(c));
    }
    return out;
}

// Keys are characters as cp1252 decodes the bytes, hence those above U+00FF: byte 0x96 arrives as
// U+2013 and means Ă.
const QHash<char16_t, QChar>& svnTable()
{
    static const QHash<char16_t, QChar> t = [] {
        const std::pair<char16_t, char16_t> codes[] = {
            {0xC0, 0x00E1}, {0xAA, 0x00E0}, {0xB6, 0x1EA3}, {0xBA, 0x00E3}, {0xC1, 0x1EA1},
            {0x0178, 0x0103}, {0x2013, 0x0102}, {0xC5, 0x1EAF}, {0xC2, 0x1EB1}, {0xC3, 0x1EB3}, {0xC4, 0x1EB5}, {0xC6, 0x1EB7},
            {0xA1, 0x00E2}, {0x2014, 0x00C2}, {0xCA, 0x1EA5}, {0xC7, 0x1EA7}, {0xC8, 0x1EA9}, {0xC9, 0x1EAB}, {0xCB, 0x1EAD},
            {0xCF, 0x00E9}, {0xCC, 0x00E8}, {0xCD, 0x1EBB}, {0xCE, 0x1EBD}, {0xD1, 0x1EB9},
            {0xA3, 0x00EA}, {0x2122, 0x00CA}, {0xD5, 0x1EBF}, {0xD2, 0x1EC1}, {0xD3, 0x1EC3}, {0xD4, 0x1EC5}, {0xD6, 0x1EC7},
            {0xDB, 0x00ED}, {0xD8, 0x00EC}, {0xD9, 0x1EC9}, {0xDA, 0x0129}, {0xDC, 0x1ECB},
            {0xE2, 0x00F3}, {0xDF, 0x00F2}, {0xE0, 0x1ECF}, {0xE1, 0x00F5}, {0xE3, 0x1ECD},
            {0xA4, 0x00F4}, {0x0161, 0x00D4}, {0xE7, 0x1ED1}, {0xE4, 0x1ED3}, {0xE5, 0x1ED5}, {0xE6, 0x1ED7}, {0xE8, 0x1ED9},
            {0xA5, 0x01A1}, {0x203A, 0x01A0}, {0xEC, 0x1EDB}, {0xE9, 0x1EDD}, {0xEA, 0x1EDF}, {0xEB, 0x1EE1}, {0xED, 0x1EE3},
            {0xF2, 0x00FA}, {0xEE, 0x00F9}, {0xEF, 0x1EE7}, {0xF1, 0x0169}, {0xF3, 0x1EE5},
            {0xA7, 0x01B0}, {0x0153, 0x01AF}, {0xF7, 0x1EE9}, {0xF4, 0x1EEB}, {0xF5, 0x1EED}, {0xF6, 0x1EEF}, {0xF8, 0x1EF1},
            {0xF9, 0x1EF3}, {0xFA, 0x1EF7}, {0xFB, 0x1EF9}, {0xFF, 0x1EF5},
            {0xA2, 0x0111}, {0x02DC, 0x0110},
        };
        QHash<char16_t, QChar> t;
        for (const auto& c : codes)
            t.insert(c.first, QChar(c.second));
        return t;
    }();
    return t;
}

} // namespace

// Checks the code page on the untouched text, then cleans, decodes and last fixes the case. The
// case rules reach converted text only; the early returns leave letter case alone.
QString TCVN3ToUnicode(const QString& fontName, const QString& text, const QString& codePage)
{
    if (text.isEmpty())
        return text;
    if (!encodesInCodePage(text, codePage))
        return cleanText(text);
    // (each step works in the text it is given: one copy of it lives at a time beside the input)
    QString clean = cleanText(text);
    const LegacyFamily family = fontName.size() < 4 ? LegacyFamily::None : legacyFamily(fontName);
    QString out;
    switch (family) {
    case LegacyFamily::None:
        return clean;
    case LegacyFamily::Tcvn3:
        // One-for-one families reuse the cleaned string's buffer and change it in place.
        out = std::move(clean);
        for (QChar& c : out)
            if (isVn3Letter(c.unicode()))
                c = QChar(kHigh[c.unicode() - 0xA0]);
        break;
    case LegacyFamily::Svn: {
        out = std::move(clean);
        const auto& t = svnTable();
        for (QChar& c : out) {
            const auto it = t.constFind(c.unicode());
            if (it != t.constEnd())
                c = *it;
        }
        break;
    }
    case LegacyFamily::Vn:
        // Pairs shrink the text, so it goes into a new string and the cleaned one is released at
        // once.
        out = convertPairs(clean, vnTables());
        clean = QString();
        break;
    case LegacyFamily::Vni:
        out = convertPairs(clean, vniTables());
        clean = QString();
        break;
    }
    // The whole name counts, extension included: "VnTimeH" upper-cases everything, while
    // "vntimeh.shx" ends in x and gets the first-letter rule.
    const QString name = fontName.trimmed();
    if (name.endsWith(QLatin1Char('H')) || name.endsWith(QLatin1Char('h')))
        return std::move(out).toUpper();
    // The size test also covers a text that cleaning has emptied.
    if (out.size() >= 2)
        out[0] = out[0].toUpper();
    return out;
}

} // namespace platform::cad
