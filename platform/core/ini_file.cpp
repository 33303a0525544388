/*
 * Holds an INI file as a flat list of line spans over the decoded text, with edited lines kept as
 * separate strings. load() decodes and hands over to parse(), which fills lines_ and sections_;
 * look-ups go through sectionAt() and findLine(), whose hash indexes are built on first use.
 * Writes replace, insert or erase spans and end in changed(), which may call save(); save()
 * streams the lines back through eachBlock(). Each section stores the line number of its header,
 * so an insertion or removal of lines must be followed by a shift of the sections behind it.
 */
#include "ini_file.h"

#include "file_io.h"
#include "numtext.h"

#include <QFile>

#include <atomic>
#include <climits>

namespace platform {

namespace {

// Walks the lines of `text` as views, each without its line break (and the
// carriage return before it); a final line break ends the text, not a line.
template <typename F>
void forEachLine(QStringView text, F&& take)
{
    // `next` lies past the line break, so one line's `next` is the following line's `start`;
    // parse() joins runs by that. For "a\r\nb" the calls are ("a", 0, 3) and ("b", 3, 4). Empty
    // text gives no call.
    for (qsizetype start = 0;;) {
        const qsizetype nl = text.indexOf(u'\n', start);
        QStringView raw = text.mid(start, (nl < 0 ? text.size() : nl) - start);
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        if (nl < 0 && raw.isEmpty())
            break;
        take(raw, start, nl < 0 ? text.size() : nl + 1);
        if (nl < 0)
            break;
        start = nl + 1;
    }
}

QString folded(QStringView text) { return text.toString().toCaseFolded(); }

// Qt's global seed can differ from one process to the next, so these values are good in memory
// only. Different names may share a hash, hence the name comparison after each hash match.
uint32_t hashOf(const QString& foldedText) { return uint32_t(qHash(foldedText, QHashSeed::globalSeed())); }

// A table of `count` entries, at most three quarters full.
size_t tableSize(size_t count)
{
    // A power of two, so that `hash & (size - 1)` picks a slot. Five entries fit in 8 slots (24 <
    // 24 fails), six need 16 (24 < 28). Some slots stay free, and the probing loops rely on it: a
    // free slot is what ends a search without a match.
    size_t size = 8;
    while (size * 3 < count * 4 + 4)
        size *= 2;
    return size;
}

} // namespace

IniFile::IniFile(const QString& path, SaveMode mode, TextEncoding newFileEncoding)
    : mode_(mode), encoding_(newFileEncoding)
{
    // The result is dropped on purpose of the contract: when the file cannot be opened, encoding_
    // keeps the encoding given here and the object starts empty.
    load(path);
}

bool IniFile::load(const QString& path)
{
    // Set before the file is opened, so that after a failed load a later save() still has a name
    // to write to.
    path_ = path;
    text_.clear();
    lines_.clear();
    written_.clear();
    freeWritten_.clear();
    sections_.clear();
    sectionsIndexed_ = false;
    modified_ = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) // read whole at once
        return false;
    DecodedText decoded = decodeText(file.readAll());
    file.close();
    encoding_ = decoded.encoding;
    parse(decoded.text);
    // parse() marks the object as modified, which suits text given by a caller but not text that
    // has just come from the file.
    modified_ = false;
    return true;
}

void IniFile::parse(const QString& text)
{
    // The lines are views of the text, kept as spans of it: a header or a
    // key's line on its own, the lines between them as one run. The lines
    // are walked twice, first to count the spans, so the list is made at
    // its size.
    text_ = text;
    // A string made over foreign storage (QString::fromRawData) reports a capacity of 0. The deep
    // copy keeps the spans valid after the caller frees that storage; other strings are merely
    // shared.
    if (text_.capacity() < text_.size()) // text the caller holds the storage of
        text_ = QString(text.constData(), text.size());
    lines_.clear();
    written_.clear();
    freeWritten_.clear();
    sections_.clear();
    sectionsIndexed_ = false;
    const QStringView all(text_);
    // Sorts each line into one of three kinds. "[a=b]" is a header because the brackets are tested
    // first; "; a=b" is a comment, and "=b" has no key, so both go to a run. "a=b=c" is split at
    // its first '='.
    const auto walk = [&](auto&& header, auto&& key, auto&& other) {
        forEachLine(all, [&](QStringView raw, qsizetype start, qsizetype next) {
            const QStringView trimmed = raw.trimmed();
            if (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
                return header(raw, start);
            if (!trimmed.isEmpty() && !trimmed.startsWith(u';') && !trimmed.startsWith(u'#')) {
                const qsizetype eq = raw.indexOf(u'=');
                if (eq > 0 && !raw.left(eq).trimmed().isEmpty())
                    return key(raw, start, eq);
            }
            other(start, next);
        });
    };
    // A run goes on while its lines follow each other, up to the length a span holds.
    const auto extends = [&](qsizetype start, qsizetype next, qsizetype runStart, qsizetype runEnd) {
        // The bound is there because Line::length has 32 bits; a longer stretch is divided into
        // several runs. A runEnd of -1 matches no start, so it forces a new run.
        return runEnd == start && next - runStart <= INT_MAX;
    };
    // Both walks must cut the runs at the same places, or the reserved size would not fit the
    // list. `headers` starts at 1 for the section of lines before the first header.
    size_t spans = 0, headers = 1;
    qsizetype runStart = -1, runEnd = -1;
    walk([&](QStringView, qsizetype) { ++spans, ++headers, runEnd = -1; },
         [&](QStringView, qsizetype, qsizetype) { ++spans, runEnd = -1; },
         [&](qsizetype start, qsizetype next) {
             if (!extends(start, next, runStart, runEnd)) {
                 ++spans;
                 runStart = start;
             }
             runEnd = next;
         });
    lines_.reserve(spans);
    sections_.reserve(headers);
    // This entry keeps first = -1, so its lines begin at first + 1 = 0 and the same arithmetic
    // serves it and the named sections.
    sections_.push_back({});
    walk(
        [&](QStringView raw, qsizetype start) {
            sections_.push_back(Section(int(lines_.size())));
            lines_.push_back({start, int32_t(raw.size()), kHeader});
        },
        [&](QStringView raw, qsizetype start, qsizetype eq) {
            lines_.push_back({start, int32_t(raw.size()), int32_t(eq)});
        },
        [&](qsizetype start, qsizetype next) {
            Line* last = lines_.empty() ? nullptr : &lines_.back();
            if (last && last->info == kRun && extends(start, next, last->start, last->start + last->length))
                last->length = int32_t(next - last->start);
            else
                lines_.push_back({start, int32_t(next - start), kRun});
        });
    modified_ = true;
}

QStringView IniFile::raw(const Line& l) const
{
    // Place 0 is stored as start -1, place 1 as -2, which leaves 0 free to mean the beginning of
    // text_. The view returned lasts only until the line is replaced or the text parsed anew.
    if (l.written())
        return written_[size_t(-l.start - 1)];
    return QStringView(text_).sliced(l.start, l.length);
}

// A line read keeps its key and value trimmed; a line written keeps them as
// they were given.
QString IniFile::keyOf(const Line& l) const
{
    if (!l.isKey())
        return {};
    const QStringView key = raw(l).left(l.info);
    return (l.written() ? key : key.trimmed()).toString();
}

QString IniFile::valueOf(const Line& l) const
{
    // Only for a key's line: `info` is the position of its '='. With "a=" the slice is empty,
    // which is a value and not a missing key.
    const QStringView value = raw(l).sliced(l.info + 1);
    return (l.written() ? value : value.trimmed()).toString();
}

QString IniFile::nameOf(const Line& header) const
{
    // A header read from text has at least its two brackets, as parse() tested for both, so the
    // slice cannot go below zero. "[ Main ]" read from a file is named "Main".
    const QStringView r = raw(header);
    if (header.written())
        return r.sliced(1, r.size() - 2).toString();
    const QStringView t = r.trimmed();
    return t.sliced(1, t.size() - 2).trimmed().toString();
}

int IniFile::sectionEnd(size_t section) const
{
    // Relies on sections_ being in file order with up-to-date `first` values.
    return section + 1 < sections_.size() ? sections_[section + 1].first : int(lines_.size());
}

void IniFile::eachBlock(const std::function<bool(const QString&)>& take) const
{
    // Whole lines only, so no block ends inside a character's pair of halves.
    constexpr qsizetype kBlock = 1 << 16;
    // The block is reused: resize(0) keeps its storage. A block is handed on once it reaches 65536
    // characters, so it may exceed that by the length of its last line.
    QString block;
    const auto put = [&](QStringView line) {
        block += line;
        block += QLatin1String("\r\n");
        if (block.size() < kBlock)
            return true;
        const bool more = take(block);
        block.resize(0);
        return more;
    };
    for (const Line& l : lines_) {
        bool more = true;
        // forEachLine() cannot be stopped midway, so after a refusal the remaining lines of the
        // run are walked but not put.
        if (l.info == kRun)
            forEachLine(raw(l), [&](QStringView line, qsizetype, qsizetype) { more = more && put(line); });
        else
            more = put(raw(l));
        if (!more)
            return;
    }
    if (!block.isEmpty())
        take(block);
}

QString IniFile::text() const
{
    // Counts what eachBlock() will produce, two characters of line break for each line included,
    // so `out` is allocated once.
    qsizetype size = 0;
    for (const Line& l : lines_) {
        if (l.info == kRun)
            forEachLine(raw(l), [&](QStringView line, qsizetype, qsizetype) { size += line.size() + 2; });
        else
            size += raw(l).size() + 2;
    }
    QString out;
    out.reserve(size);
    eachBlock([&](const QString& block) {
        out += block;
        return true;
    });
    return out;
}

bool IniFile::save(QString* error) const
{
    if (path_.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name");
        return false;
    }
    // The text is encoded and written a block of lines at a time, and the
    // file replaced once it is whole. The legacy code page encodes a
    // character at a time, so its blocks are the whole text's bytes; when it
    // cannot hold a character, the file is written again as UTF-8 with a
    // byte-order mark (the writing rule of encoding.h).
    return writeFileInPieces(
        path_,
        [&](QIODevice& file, bool again) {
            // encoding_ itself is not changed by the fallback, so the next save() tries the legacy
            // code page first again.
            const TextEncoding encoding = again ? TextEncoding::Utf8Bom : encoding_;
            // Each block's bytes but the first without the byte-order mark.
            const qsizetype mark = encoding == TextEncoding::Utf8Bom ? 3
                                   : encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE ? 2
                                                                                                           : 0;
            bool first = true, lossless = true, wrote = true;
            eachBlock([&](const QString& block) {
                bool ok = true;
                const QByteArray bytes = encodeText(block, encoding, &ok);
                if (!ok) {
                    lossless = false;
                    return false;
                }
                const QByteArrayView piece = first ? QByteArrayView(bytes) : QByteArrayView(bytes).sliced(mark);
                first = false;
                wrote = file.write(piece.data(), piece.size()) == piece.size();
                return wrote;
            });
            if (!lossless)
                return PiecesWritten::Lossy; // only the legacy code page loses a character
            if (wrote && first) { // no line: the encoding's empty text, as it always was
                const QByteArray bytes = encodeText(QString(), encoding);
                wrote = file.write(bytes) == bytes.size();
            }
            return wrote ? PiecesWritten::Whole : PiecesWritten::Failed;
        },
        error);
}

namespace {
// The names looked at to find a section or a key, every file's together.
std::atomic<uint64_t> namesLooked{0};
// Relaxed order is enough, since no other data is published through this counter.
void lookedAt(uint64_t n = 1) { namesLooked.fetch_add(n, std::memory_order_relaxed); }
} // namespace

// The count is not reset, so a test has to compare the values before and after its work.
uint64_t IniFile::namesLookedAt() { return namesLooked.load(std::memory_order_relaxed); }

// Finds a section by its case-folded name through a table with linear probing. The table is built
// here when it is missing or stale, even on a const object, so threads sharing one object need a
// lock around look-ups too.
size_t IniFile::sectionAt(const QString& name) const
{
    if (!sectionsIndexed_) {
        size_t headers = 0;
        for (const Section& s : sections_)
            headers += s.first >= 0;
        sectionIndex_.assign(tableSize(headers), Slot{});
        const size_t mask = sectionIndex_.size() - 1;
        for (size_t k = 0; k < sections_.size(); ++k) {
            // The lines before the first header have no name and cannot be looked up, not even
            // with an empty name.
            if (sections_[k].first < 0)
                continue;
            const QString f = folded(nameOf(lines_[size_t(sections_[k].first)]));
            const uint32_t h = hashOf(f);
            for (size_t i = h & mask;; i = (i + 1) & mask) {
                lookedAt();
                Slot& slot = sectionIndex_[i];
                if (slot.at < 0) {
                    slot = {h, int32_t(k)};
                    // With two sections "[A]" and "[a]", look-ups see just the first; the second
                    // is still listed by sections() and written by save().
                    break;
                }
                // The first section of a name keeps it.
                if (slot.hash == h && folded(nameOf(lines_[size_t(sections_[size_t(slot.at)].first)])) == f)
                    break;
            }
        }
        sectionsIndexed_ = true;
    }
    const QString f = name.toCaseFolded();
    const uint32_t h = hashOf(f);
    const size_t mask = sectionIndex_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        lookedAt();
        const Slot& slot = sectionIndex_[i];
        if (slot.at < 0)
            return sections_.size();
        // The hash is compared first because building and folding the name allocates strings.
        if (slot.hash == h && folded(nameOf(lines_[size_t(sections_[size_t(slot.at)].first)])) == f)
            return size_t(slot.at);
    }
}

// The pointer goes into sections_, so it is valid only until a section is added or erased.
IniFile::Section* IniFile::findSection(const QString& name)
{
    const size_t k = sectionAt(name);
    return k < sections_.size() ? &sections_[k] : nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    return const_cast<IniFile*>(this)->findSection(name);
}

// Does not look for an equal key: the caller must know that the key is absent and that the table
// has room. `at` counts from the line after the header.
void IniFile::addKey(const Section& s, uint32_t hash, int at) const
{
    std::vector<Slot>& index = *s.keyIndex;
    const size_t mask = index.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (index[i].at < 0) {
            index[i] = {hash, int32_t(at)};
            return;
        }
    }
}

void IniFile::indexKeys(const Section& s) const
{
    // The section's number comes from its address, so `s` must be an element of sections_ and not
    // a copy.
    const size_t k = size_t(&s - sections_.data());
    const int begin = s.first + 1, end = sectionEnd(k);
    size_t keys = 0;
    // Repeated keys are counted too, so the table may be larger than needed but not too small.
    for (int i = begin; i < end; ++i)
        keys += lines_[size_t(i)].isKey() && lines_[size_t(i)].info > 0;
    if (!s.keyIndex)
        s.keyIndex = std::make_unique<std::vector<Slot>>();
    std::vector<Slot>& index = *s.keyIndex;
    index.assign(tableSize(keys), Slot{});
    const size_t mask = index.size() - 1;
    for (int i = begin; i < end; ++i) {
        const Line& l = lines_[size_t(i)];
        if (!l.isKey())
            continue;
        const QString key = keyOf(l);
        if (key.isEmpty())
            continue;
        const QString f = key.toCaseFolded();
        const uint32_t h = hashOf(f);
        for (size_t j = h & mask;; j = (j + 1) & mask) {
            lookedAt();
            Slot& slot = index[j];
            if (slot.at < 0) {
                slot = {h, int32_t(i - begin)};
                break;
            }
            // The first line of a key keeps it.
            if (slot.hash == h && keyOf(lines_[size_t(begin + slot.at)]).toCaseFolded() == f)
                break;
        }
    }
    s.keys = int32_t(keys);
}

// Gives the key's first line in the first section of that name. Empty keys are not indexed, so an
// empty `key` gives -1. The number holds only until lines are inserted or erased.
int IniFile::findLine(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return -1;
    if (!s->keyIndex)
        indexKeys(*s);
    const QString f = key.toCaseFolded();
    const uint32_t h = hashOf(f);
    const size_t mask = s->keyIndex->size() - 1;
    const int begin = s->first + 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        lookedAt();
        const Slot& slot = (*s->keyIndex)[i];
        if (slot.at < 0)
            return -1;
        if (slot.hash == h && keyOf(lines_[size_t(begin + slot.at)]).toCaseFolded() == f)
            return begin + slot.at;
    }
}

bool IniFile::sectionExists(const QString& section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return findLine(section, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section& s : sections_)
        if (s.first >= 0)
            out << nameOf(lines_[size_t(s.first)]);
    return out;
}

// Keys come in file order and as spelled there, a repeated key as often as it occurs.
QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    const size_t k = sectionAt(section);
    if (k < sections_.size())
        for (int i = sections_[k].first + 1, end = sectionEnd(k); i < end; ++i)
            if (QString key = keyOf(lines_[size_t(i)]); !key.isEmpty())
                out << key;
    return out;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const int l = findLine(section, key);
    // A key that is present with nothing after its '=' gives an empty string, not the fallback.
    return l >= 0 ? valueOf(lines_[size_t(l)]) : fallback;
}

namespace {
// "0x1F" and "$1F" both give 31. A bare prefix leaves nothing to convert, so `ok` becomes false
// and the callers use their fallback.
int64_t parseIniInteger(const QString& v, bool* ok)
{
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return v.mid(2).toLongLong(ok, 16);
    if (v.startsWith(QLatin1Char('$')))
        return v.mid(1).toLongLong(ok, 16);
    return parseInt(v, ok);
}
} // namespace

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const
{
    const int l = findLine(section, key);
    if (l < 0)
        return fallback;
    bool ok = false;
    const int64_t result = parseIniInteger(valueOf(lines_[size_t(l)]), &ok);
    return ok ? int(result) : fallback;
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    const int l = findLine(section, key);
    if (l < 0)
        return fallback;
    // Words are tried before numbers: "Yes" is true, "$0" is false, and a word such as "on" is
    // neither, so it ends in the fallback.
    const QString v = valueOf(lines_[size_t(l)]).toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("no"))
        return false;
    bool ok = false;
    const int64_t n = parseIniInteger(v, &ok);
    return ok ? n != 0 : fallback;
}

double IniFile::readFloat(const QString& section, const QString& key, double fallback) const
{
    const int l = findLine(section, key);
    if (l < 0)
        return fallback;
    bool ok = false;
    const double v = parseDouble(valueOf(lines_[size_t(l)]), &ok);
    return ok ? v : fallback;
}

// Stores a line and returns the value for Line::start: place 0 gives -1 on both paths. Freed
// places are taken first, so rewriting one key many times does not make written_ grow.
qsizetype IniFile::addWritten(const QString& rawText)
{
    if (!freeWritten_.empty()) {
        const qsizetype at = freeWritten_.back();
        freeWritten_.pop_back();
        written_[size_t(at)] = rawText;
        return -at - 1;
    }
    written_.push_back(rawText);
    return -qsizetype(written_.size());
}

// The line still points at its old place afterwards, so the caller must overwrite or erase it
// before the place is given to another. Lines read from the file need nothing, as text_ stays
// whole.
void IniFile::dropWritten(const Line& l)
{
    if (!l.written())
        return;
    const qsizetype at = -l.start - 1;
    written_[size_t(at)] = QString();
    freeWritten_.push_back(at);
}

// Key indexes need no change here because their places are relative to the header.
void IniFile::shiftSections(size_t after, int by)
{
    for (size_t k = after + 1; k < sections_.size(); ++k)
        sections_[k].first += by;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    size_t k = sectionAt(section);
    if (k == sections_.size()) {
        // Entry 0 must be the section before the first header; an object that was never parsed
        // does not have it yet.
        if (sections_.empty())
            sections_.push_back({});
        const QString header = QLatin1Char('[') + section + QLatin1Char(']');
        sections_.push_back(Section(int(lines_.size())));
        lines_.push_back({addWritten(header), int32_t(header.size()), kHeader});
        k = sections_.size() - 1;
        if (sectionsIndexed_) {
            // The size counts the unnamed first section too: 8 slots serve up to four headers, and
            // the fifth makes tableSize(6) = 16, so the table is rebuilt.
            if (tableSize(sections_.size()) > sectionIndex_.size())
                sectionsIndexed_ = false; // made afresh, larger, at the next look-up
            else {
                const uint32_t h = hashOf(section.toCaseFolded());
                const size_t mask = sectionIndex_.size() - 1;
                for (size_t i = h & mask;; i = (i + 1) & mask)
                    if (sectionIndex_[i].at < 0) {
                        sectionIndex_[i] = {h, int32_t(k)};
                        break;
                    }
            }
        }
    }
    // This look-up also builds the section's key index if it had none, which the insertion below
    // then keeps up to date.
    if (const int found = findLine(section, key); found >= 0) {
        Line& l = lines_[size_t(found)];
        // An equal value leaves the object unmodified and, in EveryWrite mode, the file untouched.
        if (valueOf(l) == value)
            return;
        // The spelling found in the file wins: writing "width" over "Width = 1" gives "Width=2",
        // with the blanks around '=' gone. The line keeps its place and key, so the index remains
        // right.
        const QString key0 = keyOf(l);
        const QString rawText = key0 + QLatin1Char('=') + value;
        dropWritten(l);
        l = {addWritten(rawText), int32_t(rawText.size()), int32_t(key0.size())};
        changed();
        return;
    }
    // New keys go after the section's last key, before any trailing blank
    // lines. Only keyless lines lie behind it, so no key's line moves.
    Section& s = sections_[k];
    const int begin = s.first + 1;
    int at = sectionEnd(k);
    // Steps back over runs that are wholly blank and stops at a key, the header or a run with
    // text. Such a run is cut after its last text: "; note\n\n\n" has 9 characters and keep = 7,
    // so the key goes between "; note" and the two blank lines.
    while (at > begin && lines_[size_t(at - 1)].info == kRun) {
        // The run's last line with text, if any.
        Line& run = lines_[size_t(at - 1)];
        qsizetype keep = 0; // the run's length up to the end of its last line with text
        forEachLine(raw(run), [&](QStringView line, qsizetype, qsizetype next) {
            if (!line.trimmed().isEmpty())
                keep = next;
        });
        if (keep == 0) {
            --at;
            continue;
        }
        if (keep < run.length) {
            // Runs come only from parse(), so run.start is a position in text_ and adding `keep`
            // to it is valid.
            const Line blank{run.start + keep, int32_t(run.length - keep), kRun};
            run.length = int32_t(keep);
            lines_.insert(lines_.begin() + at, blank);
            shiftSections(k, 1);
        }
        break;
    }
    const QString rawText = key + QLatin1Char('=') + value;
    lines_.insert(lines_.begin() + at, Line{addWritten(rawText), int32_t(rawText.size()), int32_t(key.size())});
    shiftSections(k, 1);
    // The new line has `at - begin` as its place, and the places of the other keys are unchanged.
    // A sixth key outgrows 8 slots, so the index is dropped instead of extended.
    if (s.keyIndex && !key.isEmpty()) {
        if (tableSize(size_t(++s.keys)) > s.keyIndex->size())
            s.keyIndex.reset(); // made afresh, larger, at the next look-up
        else
            addKey(s, hashOf(key.toCaseFolded()), at - begin);
    }
    changed();
}

void IniFile::writeInteger(const QString& section, const QString& key, int64_t value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    writeString(section, key, formatShortest(value));
}

// Removes the first matching line only. If the key is repeated further down, that later line is
// the one look-ups find from then on.
void IniFile::deleteKey(const QString& section, const QString& key)
{
    const size_t k = sectionAt(section);
    if (k == sections_.size())
        return;
    for (int i = sections_[k].first + 1, end = sectionEnd(k); i < end; ++i) {
        const QString found = keyOf(lines_[size_t(i)]);
        if (!found.isEmpty() && found.compare(key, Qt::CaseInsensitive) == 0) {
            dropWritten(lines_[size_t(i)]);
            lines_.erase(lines_.begin() + i);
            shiftSections(k, -1);
            // The places behind the erased line are now one too high, and emptying a single slot
            // could cut a probe chain short, so the index is discarded.
            sections_[k].keyIndex.reset();
            changed();
            return;
        }
    }
}

// Removes the first section of that name, from its header up to the next header, comments
// included. A later section of the same name then becomes the one found.
void IniFile::eraseSection(const QString& section)
{
    for (size_t k = 0; k < sections_.size(); ++k) {
        const int begin = sections_[k].first;
        if (begin < 0 || nameOf(lines_[size_t(begin)]).compare(section, Qt::CaseInsensitive) != 0)
            continue;
        const int end = sectionEnd(k);
        for (int i = begin; i < end; ++i)
            dropWritten(lines_[size_t(i)]);
        lines_.erase(lines_.begin() + begin, lines_.begin() + end);
        sections_.erase(sections_.begin() + qsizetype(k));
        for (size_t j = k; j < sections_.size(); ++j)
            sections_[j].first -= end - begin;
        // The index holds positions in sections_, which have just moved.
        sectionsIndexed_ = false;
        changed();
        return;
    }
}

// Called after the lines, sections and indexes agree again, since save() may run at once and walks
// them. A failed save leaves the change in memory and its reason in lastError_; modified_ stays
// set even after a successful one, until load().
void IniFile::changed()
{
    modified_ = true;
    if (mode_ == SaveMode::EveryWrite && !path_.isEmpty()) {
        lastError_.clear();
        save(&lastError_);
    }
}

} // namespace platform
