/*
 * Steps the numbers in point names, takes paths apart, searches and deletes files, reads picture
 * sizes from file headers and converts Vietnamese text. The point-name functions share splitName,
 * which isolates the first run of digits, and runValue, which decides whether that run is handled
 * as a number or, when too large, stepped as text. The path helpers work on the text alone and
 * accept both slashes; the folder and picture functions turn backslashes into slashes before they
 * touch the disk. The two Vietnamese conversions look letters up in tables built once, on first
 * use.
 */
#include "names.h"

#include "common/a_string_list.h"
#include "platform/core/errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <limits>

namespace {

// ASCII digits only, unlike QChar::isDigit: stepDigits compares with '0' and '9' and does
// arithmetic on the character codes.
inline bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
inline bool isSep(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// Gives -1 when there is no separator, so that lastSep + 1 is where the file name starts in either
// case.
qsizetype lastSep(QStringView s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (isSep(s[i]))
            return i;
    return -1;
}

struct NameParts {
    QString prefix;
    QString run;
    QString suffix;
    bool hasDigits = false;
};

// Splits at the first run of digits; later digits stay in the suffix. "A1-2" gives "A", "1" and
// "-2". Blanks around the suffix are dropped, those in the prefix are kept.
NameParts splitName(QStringView name)
{
    NameParts p;
    qsizetype first = -1;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isDigit(name[i])) {
            first = i;
            break;
        }
    if (first < 0)
        return p;
    p.hasDigits = true;
    p.prefix = name.left(first).toString();
    const QString tail = name.mid(first).trimmed().toString();
    qsizetype w = 0;
    while (w < tail.size() && isDigit(tail[w]))
        ++w;
    p.run = tail.left(w);
    p.suffix = tail.mid(w).trimmed();
    return p;
}

// False when the run has more than 10 digits or exceeds the int32 maximum; the length test comes
// first so that toLongLong cannot overflow. Leading zeros count towards the length, so
// "00000000001" is refused although it is worth 1.
bool runValue(const QString& run, int64_t* value)
{
    if (run.size() > 10)
        return false;
    const int64_t v = run.toLongLong();
    if (v > std::numeric_limits<int32_t>::max())
        return false;
    *value = v;
    return true;
}

// Pads with zeros up to `width` and never cuts a longer number.
QString padded(int64_t n, qsizetype width)
{
    QString t = QString::number(n);
    if (t.size() < width)
        t.prepend(QString(width - t.size(), QLatin1Char('0')));
    return t;
}

// Decimal digits stepped by one as text, keeping the width (for runs too long
// for a number).
QString stepDigits(QString run, int step)
{
    qsizetype i = run.size() - 1;
    if (step > 0) {
        // Carry: trailing nines turn to zeros and the digit before them goes up, "199" to "200".
        // With nothing but nines the run grows by one digit, "999" to "1000".
        while (i >= 0 && run[i] == QLatin1Char('9'))
            run[i--] = QLatin1Char('0');
        if (i < 0)
            run.prepend(QLatin1Char('1'));
        else
            run[i] = QChar(run[i].unicode() + 1);
    } else {
        // Borrow: trailing zeros turn to nines and the digit before them goes down, "200" to
        // "199". A run of zeros has nothing to borrow from, and the empty result tells the caller
        // so.
        while (i >= 0 && run[i] == QLatin1Char('0'))
            run[i--] = QLatin1Char('9');
        if (i < 0)
            return {};
        run[i] = QChar(run[i].unicode() - 1);
    }
    return run;
}

// Only a name with a suffix is trimmed as a whole: " T1" steps to " T2" with its leading blank, "
// T1a" to "T2a" without it.
QString joinName(const NameParts& p, const QString& number)
{
    if (p.suffix.isEmpty())
        return p.prefix + number;
    return (p.prefix + number + p.suffix).trimmed();
}

} // namespace

QString NextPointName(QStringView name)
{
    const NameParts p = splitName(name);
    if (!p.hasDigits)
        return name.trimmed().toString();
    int64_t c;
    if (!runValue(p.run, &c))
        return joinName(p, stepDigits(p.run, +1));
    const int64_t n = c + 1;
    // The run's width is kept below 10000, so "T09" gives "T10" and "T0099" gives "T0100". From
    // 10000 on leading zeros are dropped: "T009999" gives "T10000".
    return joinName(p, n >= 10000 ? QString::number(n) : padded(n, p.run.size()));
}

QString PrevPointName(QStringView name)
{
    const NameParts p = splitName(name);
    if (!p.hasDigits)
        return name.trimmed().toString();
    int64_t c;
    if (!runValue(p.run, &c)) {
        const QString stepped = stepDigits(p.run, -1);
        return stepped.isEmpty() ? name.trimmed().toString() : joinName(p, stepped);
    }
    // Zero has no predecessor; the name comes back trimmed, as one without digits does.
    if (c == 0)
        return name.trimmed().toString();
    const int64_t n = c - 1;
    QString number;
    // Stepping down across a power of ten also gives up one place: "T10" becomes "T9" and "T010"
    // becomes "T09". So this does not always undo NextPointName, which takes "T09" to "T10".
    if (c == 10 || c == 100 || c == 1000)
        number = padded(n, p.run.size() - 1);
    else if (c >= 10000)
        number = QString::number(n);
    else
        number = padded(n, p.run.size());
    return joinName(p, number);
}

// -9999 means no digits or a run too large for an int. It cannot clash with a real number, because
// a minus sign goes to the prefix and "A-5" gives 5.
int PointNameNumber(QStringView name)
{
    const NameParts p = splitName(name);
    int64_t c;
    if (!p.hasDigits || !runValue(p.run, &c))
        return -9999;
    return int(c);
}

// Looks at the whole text, folders included: "a.b/c" gives "a".
QString TextBeforeFirstDot(QStringView text)
{
    const qsizetype d = text.indexOf(QLatin1Char('.'));
    return (d < 0 ? text : text.left(d)).toString();
}

// The dot stays with the result: "a.tar.gz" gives ".gz", and text without a dot gives an empty
// string.
QString TextAfterLastDot(QStringView text)
{
    const qsizetype d = text.lastIndexOf(QLatin1Char('.'));
    return d < 0 ? QString() : text.mid(d).toString();
}

// Takes no notice of separators, so "d.x/file" is cut to "d"; StripPathExt is the one that
// respects folders.
QString StripFileExt(QStringView text)
{
    const qsizetype d = text.lastIndexOf(QLatin1Char('.'));
    return (d < 0 ? text : text.left(d)).toString();
}

QString ExtractBaseName(QStringView path)
{
    if (path.trimmed().isEmpty())
        return {};
    const qsizetype d = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype s = lastSep(path);
    if (d < 0)
        return path.mid(s + 1).toString();
    if (s < 0)
        return path.left(d).toString();
    // A dot after the last separator ends the base name: in "a/b.txt" the separator is at 1 and
    // the dot at 3, which leaves one character, "b". A dot before it belongs to a folder, and
    // "d.x/file" gives "file".
    if (d > s)
        return path.mid(s + 1, d - s - 1).toString();
    return path.mid(s + 1).toString();
}

QString FileNameOfPath(QStringView path) { return path.mid(lastSep(path) + 1).toString(); }

QString PathExt(QStringView path)
{
    // Either search may give -1. Without a dot, or with the last dot inside a folder name, d is
    // not beyond s + 1 and there is no extension.
    const qsizetype s = lastSep(path);
    const qsizetype d = path.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    if (d <= s + 1)
        return {};
    return path.mid(d).toString();
}

QString StripPathExt(QStringView path)
{
    const QString ext = PathExt(path);
    return path.left(path.size() - ext.size()).toString();
}

// `ext` may come with or without its dot: "a/b.txt" with "bak" gives "a/b.bak". An empty `ext`
// just removes the old one, and a name such as ".profile" is kept whole and extended.
QString ReplaceFileExt(QStringView path, QStringView ext)
{
    QString out = StripPathExt(path);
    if (!ext.isEmpty()) {
        if (!ext.startsWith(QLatin1Char('.')))
            out += QLatin1Char('.');
        out += ext;
    }
    return out;
}

// ---- Files and folders

namespace {

QString nativeFolder(const QString& folder)
{
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return f;
}

} // namespace

// Size of a file, 0 for a folder, -1 when nothing is found. The last part of the path may hold *
// or ?; then the first match in name order, ignoring case, decides. A path that ends in a
// separator has no name part and gives -1.
int64_t FileSizeByName(const QString& fileName)
{
    const QString f = nativeFolder(fileName);
    const QFileInfo info(f);
    const QString name = info.fileName();
    if (name.isEmpty())
        return -1;
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
        if (!info.exists())
            return -1;
        return info.isDir() ? 0 : info.size();
    }
    QDir dir(info.path());
    const QFileInfoList entries = dir.entryInfoList({name}, QDir::AllEntries | QDir::Hidden | QDir::System
                                                                | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase);
    if (entries.isEmpty())
        return -1;
    return entries.first().isDir() ? 0 : entries.first().size();
}

// Appends to `list` without clearing it: first the matching files of this folder, then those of
// each subfolder, by name. The mask applies to file names only, so folders are entered whatever
// they are called.
void FindFilesRecursive(QStringList& list, const QString& folder, const QString& mask)
{
    if (folder.isEmpty())
        return;
    // The results are built on f, which keeps the caller's own slashes; only the listing uses the
    // converted path.
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/')) && !f.endsWith(QLatin1Char('\\')))
        f += QLatin1Char('/');
    // Case-insensitive masks, as the Windows listing matched them; "*.*" is
    // every file there, those without an extension too.
    const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    QDir all(nativeFolder(f));
    for (const QFileInfo& e : all.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase))
        if (re.match(e.fileName()).hasMatch())
            list.append(f + e.fileName());
    for (const QFileInfo& d : all.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                QDir::Name | QDir::IgnoreCase)) {
        // Following links could lead back into a folder already on the way down and never end.
        // Folders with a leading dot are passed over, although hidden files are listed.
        if (d.fileName().startsWith(QLatin1Char('.')) || d.isSymLink())
            continue;
        FindFilesRecursive(list, f + d.fileName(), mask);
    }
}

// Removes a folder with its contents, or a single file or link. True only when the removal
// succeeded.
bool DeleteFolderSilently(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo info(nativeFolder(path));
    // exists() follows a link, so a link whose target is gone needs the second test to remain
    // deletable.
    if (!info.exists() && !info.isSymLink())
        return false;
    // Both paths are made absolute and cleaned of "." and ".." parts, since the comparisons below
    // work on text.
    const QString abs = QDir::cleanPath(info.absoluteFilePath());
    const QString home = QDir::cleanPath(QDir::homePath());
    // Refuses the root, the home folder and each folder above it: with home at /home/u, /home is
    // refused because home starts with "/home/". The added slash keeps /home/u2 apart from
    // /home/u.
    if (abs == QDir::rootPath() || abs == QLatin1String("/") || home == abs
        || home.startsWith(abs + QLatin1Char('/')))
        return false;
    // A link to a folder is removed as a link; its target's contents stay.
    if (info.isDir() && !info.isSymLink())
        return QDir(abs).removeRecursively();
    return QFile::remove(abs);
}

// A path that is missing or is no folder counts as not empty. Hidden and system entries count as
// contents.
bool IsFolderEmpty(const QString& folder)
{
    const QFileInfo info(nativeFolder(folder));
    if (!info.isDir())
        return false;
    return QDir(info.absoluteFilePath())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .isEmpty();
}

// ---- Picture sizes

int ImageKindOfFile(const QString& fileName)
{
    // Judged by the extension alone, in any case; the file is not opened.
    const QString ext = PathExt(fileName).toUpper();
    if (ext == QLatin1String(".BMP"))
        return 1;
    if (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG"))
        return 2;
    return 0;
}

namespace {

// A short read is a failure too, so the buffer is full whenever this returns true.
bool readExact(QFile& f, char* buf, qint64 n) { return f.read(buf, n) == n; }
uint16_t be16(const char* p) { return uint16_t((uint8_t(p[0]) << 8) | uint8_t(p[1])); }
uint16_t le16(const char* p) { return uint16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8)); }

bool jpegSize(QFile& f, uint16_t* width, uint16_t* height)
{
    char b[4];
    if (!readExact(f, b, 3) || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8 || uint8_t(b[2]) != 0xFF)
        return false;
    // At the top of each turn the 0xFF that introduces a marker has been read and its code comes
    // next. Each branch that goes on must restore this.
    for (;;) {
        char m;
        if (!readExact(f, &m, 1))
            return false;
        const uint8_t marker = uint8_t(m);
        // Markers may be preceded by extra 0xFF fill bytes.
        if (marker == 0xFF)
            continue;
        // Baseline, extended and progressive frame headers. Two length bytes and one precision
        // byte come before the size, which has the height first.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            char skip[3];
            char hw[4];
            if (!readExact(f, skip, 3) || !readExact(f, hw, 4))
                return false;
            *height = be16(hw);
            *width = be16(hw + 2);
            return true;
        }
        // These markers stand alone, with no length field to skip.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            char next;
            if (!readExact(f, &next, 1) || uint8_t(next) != 0xFF)
                return false;
            continue;
        }
        char len[2];
        if (!readExact(f, len, 2))
            return false;
        const uint16_t L = be16(len);
        // The length includes its own two bytes, already read: a length of 16 leaves 14 to skip.
        // Below 2 the seek would go backwards.
        if (L < 2 || !f.seek(f.pos() + L - 2))
            return false;
        char next;
        if (!readExact(f, &next, 1) || uint8_t(next) != 0xFF)
            return false;
    }
}

} // namespace

bool GetImageSize(const QString& fileName, uint16_t* width, uint16_t* height)
{
    const int kind = ImageKindOfFile(fileName);
    QFile f(nativeFolder(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (kind == 1) {
        char fh[14];
        char ih[40];
        // A bitmap starts with the letters "BM", which read as 0x4D42 in little-endian order.
        if (!readExact(f, fh, 14) || le16(fh) != 0x4D42 || !readExact(f, ih, 40))
            return false;
        const uint32_t headerSize = uint32_t(uint8_t(ih[0])) | uint32_t(uint8_t(ih[1])) << 8
                                  | uint32_t(uint8_t(ih[2])) << 16 | uint32_t(uint8_t(ih[3])) << 24;
        // The 12-byte core header lays out its size fields differently from the offsets used
        // below.
        if (headerSize == 12)
            return false;
        *width = le16(ih + 4);
        *height = le16(ih + 8);
        return true;
    }
    if (kind == 2)
        return jpegSize(f, width, height);
    return false;
}

bool GetPngSize(const QString& fileName, uint16_t* width, uint16_t* height)
{
    QFile f(nativeFolder(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    char b[24];
    static const char sig[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', char(0x1A), '\n'};
    if (!readExact(f, b, 8) || memcmp(b, sig, 8) != 0)
        return false;
    // After the signature come the chunk's length and type, then width and height as four-byte
    // big-endian numbers at 16 and 20. Their low halves, at 18 and 22, are what the 16-bit results
    // take.
    if (!readExact(f, b + 8, 16))
        return false;
    *width = be16(b + 18);
    *height = be16(b + 22);
    return true;
}

// There is no return value: a size of 0 by 0 tells the caller that none was found, so it is set
// before the first way out.
void GetGifSize(const QString& fileName, uint16_t* width, uint16_t* height)
{
    *width = *height = 0;
    if (fileName.isEmpty())
        return;
    QFile f(nativeFolder(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return;
    char h[13];
    if (!readExact(f, h, 13) || h[0] != 'G' || h[1] != 'I' || h[2] != 'F')
        return;
    if (uint8_t(h[10]) & 0x80) {
        // The flag bit announces a global colour table of three bytes a colour, to be skipped. Low
        // bits of 7 mean 2 to the 8th, 256 colours, so 768 bytes.
        const qint64 table = 3 * (qint64(1) << ((uint8_t(h[10]) & 7) + 1));
        if (!f.seek(f.pos() + table))
            return;
    }
    char c;
    while (readExact(f, &c, 1)) {
        if (c == 0x2C) {
            // The descriptor begins with the left and top position, two bytes each, which puts
            // width and height at 4 and 6.
            char d[10];
            if (!readExact(f, d, 10))
                return;
            *width = le16(d + 4);
            *height = le16(d + 6);
            return;
        }
    }
}

// ---- UTF-16 line files

void AppendUnicodeFile(aStringList& list, const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    aStringList temp;
    temp.LoadFromFile(fileName, platform::TextEncoding::Utf16LE);
    for (const QString& l : temp)
        list.append(l);
}

void SaveTailLinesUnicode(const aStringList& list, int fromLine, const QString& fileName)
{
    // Nothing is written, and an existing file is left alone, when fromLine is the first or the
    // last line or outside the list. Of five lines, a start from 1 to 3 saves.
    if (!(fromLine > 0 && fromLine < list.Count() - 1))
        return;
    aStringList temp;
    temp.SetLineBreak(list.LineBreak());
    for (int i = fromLine; i < list.Count(); ++i)
        temp.append(list.at(i));
    temp.SaveToFile(fileName, platform::TextEncoding::Utf16LE);
}

// ---- Texts

QString StripCData(QStringView text)
{
    if (!(text.size() > 6 && (text.startsWith(u"<![CDA") || text.startsWith(u"![CDA"))))
        return text.toString();
    // Finds the second opening bracket from the front, then as many closing ones from the back, so
    // brackets within the content survive. In "<![CDATA[x]]>" the opening ones are at 2 and 8, the
    // second closing one from the end is at 10, and "x" at 9 remains.
    int k = 0;
    qsizetype b = -1;
    for (qsizetype i = 1; i < text.size() && k < 2; ++i)
        if (text[i] == QLatin1Char('[')) {
            ++k;
            b = i;
        }
    int closing = 0;
    qsizetype e = -1;
    for (qsizetype i = text.size() - 1; i >= 2; --i)
        if (text[i] == QLatin1Char(']') && ++closing == k) {
            e = i;
            break;
        }
    // Also true when too few closing brackets were found and e is still -1; the text then comes
    // back as it was.
    if (e <= b)
        return text.toString();
    return text.mid(b + 1, e - b - 1).toString();
}

namespace {

struct VietTables {
    QHash<char16_t, char16_t> plain;
    QHash<char16_t, uint8_t> tcvn;
};

const VietTables& vietTables()
{
    // A function-local static is built once, even with several threads calling, and is only read
    // afterwards.
    static const VietTables t = [] {
        VietTables v;
        // Base letters and their plain forms; tones in the order none, grave,
        // acute, hook, tilde, dot below. TCVN3 codes of the small letters in
        // the same order (the plain letters keep their ASCII codes).
        struct Base {
            char16_t small;
            char16_t plain;
            uint8_t codes[6];
            uint8_t capitalCode; // the toneless capital's own code, 0 when ASCII
        };
        static const Base bases[] = {
            {u'a', u'a', {0, 0xB5, 0xB8, 0xB6, 0xB7, 0xB9}, 0},
            {u'ă', u'a', {0xA8, 0xBB, 0xBE, 0xBC, 0xBD, 0xC6}, 0xA1},
            {u'â', u'a', {0xA9, 0xC7, 0xCA, 0xC8, 0xC9, 0xCB}, 0xA2},
            {u'e', u'e', {0, 0xCC, 0xD0, 0xCE, 0xCF, 0xD1}, 0},
            {u'ê', u'e', {0xAA, 0xD2, 0xD5, 0xD3, 0xD4, 0xD6}, 0xA3},
            {u'i', u'i', {0, 0xD7, 0xDD, 0xD8, 0xDC, 0xDE}, 0},
            {u'o', u'o', {0, 0xDF, 0xE3, 0xE1, 0xE2, 0xE4}, 0},
            {u'ô', u'o', {0xAB, 0xE5, 0xE8, 0xE6, 0xE7, 0xE9}, 0xA4},
            {u'ơ', u'o', {0xAC, 0xEA, 0xED, 0xEB, 0xEC, 0xEE}, 0xA5},
            {u'u', u'u', {0, 0xEF, 0xF3, 0xF1, 0xF2, 0xF4}, 0},
            {u'ư', u'u', {0xAD, 0xF5, 0xF8, 0xF6, 0xF7, 0xF9}, 0xA6},
            {u'y', u'y', {0, 0xFA, 0xFD, 0xFB, 0xFC, 0xFE}, 0},
        };
        static const char16_t tones[6] = {0, 0x0300, 0x0301, 0x0309, 0x0303, 0x0323};
        for (const Base& base : bases) {
            for (int t = 0; t < 6; ++t) {
                for (bool capital : {false, true}) {
                    QString s(QChar(base.small));
                    if (capital)
                        s = s.toUpper();
                    if (tones[t])
                        s += QChar(tones[t]);
                    // Composition joins letter and tone into one character, the form the lookups
                    // see: 'ă' with the acute mark becomes 'ắ', entered with plain 'a' and code
                    // 0xBE. A pair without a single-character form is left out.
                    s = s.normalized(QString::NormalizationForm_C);
                    if (s.size() != 1)
                        continue;
                    const char16_t c = s[0].unicode();
                    const char16_t plain = capital ? QChar(base.plain).toUpper().unicode() : base.plain;
                    if (c != plain)
                        v.plain.insert(c, plain);
                    // A capital with a tone shares the small letter's code, so 'Ắ' gets 0xBE as
                    // well; only toneless capitals may have their own. Code 0 makes no entry, and
                    // the lookup then leaves the letter as it is.
                    uint8_t code = base.codes[t];
                    if (capital && t == 0)
                        code = base.capitalCode;
                    if (code)
                        v.tcvn.insert(c, code);
                }
            }
        }
        // 'đ' takes no tones and does not decompose, so it is entered by hand.
        v.plain.insert(u'đ', u'd');
        v.plain.insert(u'Đ', u'D');
        v.tcvn.insert(u'đ', 0xAE);
        v.tcvn.insert(u'Đ', 0xA7);
        return v;
    }();
    return t;
}

} // namespace

// Trims the text and keeps the case of its letters: " Đường " gives "Duong". Characters not in the
// table pass through.
QString RemoveVietnameseMarks(QStringView text)
{
    QString t = text.trimmed().toString();
    if (t.isEmpty())
        return t;
    // Text from windows-1258 files carries its tone marks as combining characters.
    t = t.normalized(QString::NormalizationForm_C);
    const auto& table = vietTables().plain;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const auto it = table.constFind(t[i].unicode());
        if (it != table.constEnd())
            t[i] = QChar(it.value());
    }
    return t;
}

QString UnicodeToTcvn3(QStringView text)
{
    // Decomposed tone marks (text from windows-1258) are joined to their letters first.
    QString t = text.toString().normalized(QString::NormalizationForm_C);
    const auto& table = vietTables().tcvn;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const auto it = table.constFind(t[i].unicode());
        // Each code is stored as the character with that number, not as a byte: 'ă' becomes
        // U+00A8. The result is still a QString of 16-bit characters.
        if (it != table.constEnd())
            t[i] = QChar(char16_t(it.value()));
    }
    return t;
}

bool CharInString(QChar ch, QStringView text) { return text.contains(ch); }

QString ZeroPad4(int n) { return padded(n, 4); }

// Trims before measuring, so the result has exactly `width` characters, cut or filled with blanks
// on the right.
QString PadToWidth(QStringView text, int width)
{
    if (width <= 0)
        return {};
    QString t = text.trimmed().toString();
    if (t.size() > width)
        return t.left(width);
    return t + QString(width - t.size(), QLatin1Char(' '));
}

// Counts the characters after the last dot, closing zeros included: "1.250" gives 3, while "12."
// and "12" give 0.
int DecimalPlaces(QStringView text)
{
    const qsizetype d = text.lastIndexOf(QLatin1Char('.'));
    return d < 0 ? 0 : int(text.size() - d - 1);
}

// Only a to z change, by the fixed distance of 32 between the cases; letters such as 'đ' stay
// small.
QString AsciiUpper(QStringView text)
{
    QString t = text.toString();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= 'a' && c <= 'z')
            t[i] = QChar(char16_t(c - 32));
    }
    return t;
}
