// DXF reader: one pass over the group code / value pairs.

#include "platform/cad/dxf.h"

#include "platform/cad/dxf_curves.h"
#include "platform/cad/dxf_kept.h"
#include "platform/cad/dxf_read_blocks.h"
#include "platform/cad/geometry.h"
#include "platform/core/encoding.h"
#include "platform/core/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif


#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::cad {

QString dwgCannotBeReadMessage(const QString& path)
{
    return QStringLiteral("Không mở được tệp \"%1\": chương trình không đọc được bản vẽ DWG, chỉ đọc và ghi "
                          "bản vẽ DXF. Hãy lưu bản vẽ dưới dạng DXF rồi mở tệp DXF.")
        .arg(QFileInfo(path).fileName());
}

QString dwgSavedAsDxfMessage(const QString& dxfPath)
{
    return QStringLiteral("Chương trình không ghi được bản vẽ DWG; bản vẽ đã được ghi dưới dạng DXF: \"%1\".")
        .arg(dxfPath);
}

namespace dxf_detail {

namespace {
size_t blockSize = size_t(1) << 20;
}

size_t readBlockSize() { return blockSize; }
void setReadBlockSize(size_t bytes) { blockSize = std::max<size_t>(16, bytes); }

struct Tag {
    int code = -1;
    std::string_view v;
};

// The first byte of [p, end) that is an LF, or a CR when `orCr`; `end` when
// there is none. Eight bytes at a time (a word with such a byte has a zero
// byte once xor-ed with it: the lowest one found is the first), the last few
// one at a time: lines are a few bytes long, and a call to the library for
// each costs more in the sanitized builds than the search itself.
template <bool orCr>
[[gnu::always_inline]] inline const char* findLineEnd(const char* p, const char* end)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t lf = w ^ (ones * '\n');
        std::uint64_t hit = (lf - ones) & ~lf & highs;
        if constexpr (orCr) {
            const std::uint64_t cr = w ^ (ones * '\r');
            hit |= (cr - ones) & ~cr & highs;
        }
        if (hit)
            return p + (__builtin_ctzll(hit) >> 3);
        p += 8;
    }
    while (p < end && *p != '\n' && (!orCr || *p != '\r')) ++p;
    return p;
}

// The bytes of a drawing: all of them in memory, or a file read a block at a
// time. A file's blocks are reused as the reading goes on, so a big drawing's
// bytes are never held whole: the views the lexer gives out stay valid until
// the reader says, at a safe point, that nothing before the tag pushed back
// is looked at again.
class Lexer {
public:
    Lexer(const char* b, const char* e) : p_(b), end_(e), total_(e - b), eof_(true) {}
    // `head`: the first bytes, already read from `in` (the refusal check looks at them).
    Lexer(QIODevice* in, qint64 total, QByteArray head) : in_(in), total_(std::max<qint64>(total, 1))
    {
        Block first = takeBlock(size_t(head.size()));
        std::memcpy(first.bytes.get(), head.constData(), size_t(head.size()));
        current_ = std::move(first);
        p_ = current_.bytes.get();
        end_ = p_ + head.size();
        fill();
    }
    bool next(Tag& t)
    {
        if (havePushed_) {
            t = pushed_;
            havePushed_ = false;
            return true;
        }
        // Most groups are a code of a few digits ended by an LF, then a value
        // ended by an LF, both in the block: read here in one go, each byte
        // looked at once. Anything else (CRs, signs, many digits, the end of
        // the block) is read from the same place by the lines below.
        {
            const char* const e = end_;
            const char* d = p_;
            while (d < e && *d == ' ') ++d;
            const char* const from = d;
            int code = 0;
            while (d < e && d - from < 9 && unsigned(*d - '0') < 10u) code = code * 10 + (*d++ - '0');
            if (d != from && d < e && *d == '\n') {
                const char* const v = d + 1;
                const char* const at = findLineEnd<true>(v, e);
                if (at < e && *at == '\n') {
                    p_ = at + 1;
                    ++lineNo_;
                    t.code = code;
                    t.v = std::string_view(v, size_t(at - v));
                    return true;
                }
            }
        }
        std::string_view codeLine, valueLine;
        if (!line(codeLine))
            return false;
        if (!line(valueLine))
            return false;
        ++lineNo_;
        size_t i = 0;
        while (i < codeLine.size() && codeLine[i] == ' ') ++i;
        // the digits of a code, read here while they are few enough for any
        // int (what follows them is not looked at, as from_chars has it);
        // a sign, no digits or many go to the library
        const char* const from = codeLine.data() + i;
        const char* const end = codeLine.data() + codeLine.size();
        const char* d = from;
        int code = 0;
        while (d < end && d - from < 9 && unsigned(*d - '0') < 10u) code = code * 10 + (*d++ - '0');
        if (d == from || (d - from == 9 && d < end && unsigned(*d - '0') < 10u)) {
            code = 0;
            auto r = std::from_chars(from, end, code);
            if (r.ec != std::errc()) {
                bad_ = true;
                return false;
            }
        }
        t.code = code;
        t.v = valueLine;
        return true;
    }
    void push(const Tag& t) { pushed_ = t; havePushed_ = true; }
    bool bad() const { return bad_; }
    // The file could not be read to its end.
    bool readFailed() const { return readFailed_; }
    int percent() const
    {
        const qint64 at = in_ ? done_ + (p_ - current_.bytes.get()) : total_ - (end_ - p_);
        return int(std::min<qint64>(100, at * 100 / std::max<qint64>(1, total_)));
    }
    long lineNo() const { return lineNo_ * 2; }
    // Nothing read before the tag pushed back (if any) is looked at again:
    // the blocks read over go back to be filled anew.
    void safePoint()
    {
        if (retired_.empty())
            return;
        if (havePushed_ && !inCurrent(pushed_.v)) {
            pushedCopy_.assign(pushed_.v.data(), pushed_.v.size());
            pushed_.v = pushedCopy_;
        }
        for (Block& b : retired_)
            if (spare_.size() < 2 && b.size == blockSize_) spare_.push_back(std::move(b));
        retired_.clear();
    }

private:
    const size_t blockSize_ = readBlockSize();
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
    };
    bool inCurrent(std::string_view v) const
    {
        const char* b = current_.bytes.get();
        return b && v.data() >= b && v.data() <= b + current_.size;
    }
    Block takeBlock(size_t atLeast)
    {
        if (atLeast <= blockSize_ && !spare_.empty()) {
            Block b = std::move(spare_.back());
            spare_.pop_back();
            return b;
        }
        Block b;
        b.size = std::max(blockSize_, atLeast);
        b.bytes.reset(new char[b.size]);
        return b;
    }
    // Reads on into the room behind end_.
    void fill()
    {
        char* room = current_.bytes.get() + current_.size;
        while (!eof_ && const_cast<char*>(end_) < room) {
            const qint64 got = in_->read(const_cast<char*>(end_), qint64(room - end_));
            if (got < 0) readFailed_ = true;
            if (got <= 0) { eof_ = true; break; }
            end_ += got;
        }
    }
    // More bytes for the line begun at `from`: the line moves to the head of
    // a fresh block (the old one stays readable until the next safe point).
    bool more(const char* from)
    {
        if (eof_)
            return false;
        const size_t keep = size_t(end_ - from);
        Block b = takeBlock(keep * 2);
        std::memcpy(b.bytes.get(), from, keep);
        done_ += from - current_.bytes.get();
        retired_.push_back(std::move(current_));
        current_ = std::move(b);
        p_ = current_.bytes.get();
        end_ = p_ + keep;
        fill();
        return true;
    }
    // A line ends at LF, CR LF or a lone CR (the old Macintosh files); the
    // CRs before an LF all go (text-mode writers double them). Each byte is
    // looked at once, however the lines end.
    bool line(std::string_view& out)
    {
        for (;;) {
            if (p_ >= end_) {
                if (more(p_)) continue;
                return false;
            }
            const char* s = p_;
            const char* at = findLineEnd<true>(p_, end_);
            if (at == end_) {
                if (more(s)) continue;   // the rest of the line is still to come
                p_ = end_;
                out = std::string_view(s, size_t(end_ - s));
                return true;
            }
            if (*at == '\n') {
                p_ = at + 1;
                out = std::string_view(s, size_t(at - s));
                return true;
            }
            const char* after = at;
            while (after < end_ && *after == '\r') ++after;
            if (after == end_) {
                if (more(s)) continue;   // an LF may follow the CRs
                p_ = end_;               // CRs closing the last line
            } else if (*after == '\n') {
                p_ = after + 1;          // CRs closing the line
            } else {
                p_ = at + 1;             // a lone CR ends the line
            }
            out = std::string_view(s, size_t(at - s));
            return true;
        }
    }
    QIODevice* in_ = nullptr;
    Block current_;
    std::vector<Block> retired_, spare_;
    std::string pushedCopy_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    qint64 total_ = 0;
    qint64 done_ = 0;        // the file's bytes before current_
    bool eof_ = false;
    bool readFailed_ = false;
    Tag pushed_;
    bool havePushed_ = false;
    bool bad_ = false;
    long lineNo_ = 0;
};

inline double num(std::string_view v)
{
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    if (i < v.size() && v[i] == '+') ++i;
    double d = 0;
    std::from_chars(v.data() + i, v.data() + v.size(), d);
    return d;
}

// A true colour group (420): 0xRRGGBB in its low 24 bits; what is no
// number gives none.
inline std::uint32_t trueColorOf(std::string_view v)
{
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    if (i < v.size() && v[i] == '+') ++i;
    long long d = 0;
    const auto r = std::from_chars(v.data() + i, v.data() + v.size(), d);
    if (r.ec != std::errc() || d < 0)
        return kNoTrueColor;
    return std::uint32_t(d) & 0xFFFFFFu;
}

// An integer group. A value beyond the int range (damage: DXF integers are
// 16 or 32 bits) saturates, to -INT_MAX at the low end so that negating it, as
// the colour groups are, stays in range.
inline int inum(std::string_view v)
{
    constexpr long long limit = std::numeric_limits<int>::max();
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    if (i < v.size() && v[i] == '+') ++i;
    long long d = 0;
    auto r = std::from_chars(v.data() + i, v.data() + v.size(), d);
    if (r.ec == std::errc::result_out_of_range)
        return v[i] == '-' ? int(-limit) : int(limit);
    if (r.ec != std::errc() && i < v.size()) {
        // some writers put "1.0" in an integer field
        const double f = num(v);
        return std::isnan(f) ? 0 : int(std::clamp(f, double(-limit), double(limit)));
    }
    return int(std::clamp(d, -limit, limit));
}

// Groups `first`, first + 10 and first + 20 are the x, y and z of a point:
// true when `g` is one of them, stored in `p`.
inline bool pointGroup(const Tag& g, int first, Vertex& p)
{
    if (g.code == first) p.x = num(g.v);
    else if (g.code == first + 10) p.y = num(g.v);
    else if (g.code == first + 20) p.z = num(g.v);
    else return false;
    return true;
}

QString nestedTooDeep(const QString& block)
{
    return QStringLiteral("Tệp DXF hỏng: các khối lồng nhau quá %1 tầng (khối \"%2\").").arg(kMaxBlockNesting).arg(block);
}

// The counter-clockwise sweep from a0 to a1 (degrees): brought into (0, 360]
// when it is not positive, however far the file's angles lie.
inline double ccwSweep(double a0, double a1)
{
    double s = a1 - a0;
    if (s <= 0) {
        s = std::fmod(s, 360.0);
        if (s <= 0) s += 360;
    }
    return s;
}

// The value without the blanks writers put around names.
inline std::string_view trimBlanks(std::string_view v)
{
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    size_t i = 0;
    while (i < v.size() && v[i] == ' ') ++i;
    v.remove_prefix(i);
    return v;
}

// (the name's length known where it is written, not counted at each call)
inline bool eq(std::string_view v, std::string_view s)
{
    return trimBlanks(v) == s;
}

using Tags = std::vector<Tag>;

// The handle of a table record (group 5; 105 for dimension styles).
inline QByteArray recordHandle(const Tags& tags, int code = 5)
{
    for (const Tag& g : tags)
        if (g.code == code) return QByteArray(g.v.data(), qsizetype(g.v.size())).trimmed().toUpper();
    return {};
}

// What is learnt of a drawing's bytes before it is read: the entities of
// the model space, counted so that the list is made once, at its size, not
// grown by doubling (which holds the old list and the new one at once), and
// whether the bytes are UTF-8. Every entity starts with a group 0 that is no
// part (VERTEX, SEQEND, ATTRIB): those are counted, the few table records
// and block entities among them too. Lines alternate between group codes and
// values, so a value that reads "0" (layer 0, a flag) starts nothing; a line
// ended by a lone CR throws the count off, which only makes the list grow.
// The groups after a group 0 up to the next are counted too: the most of
// them is the room an entity's groups take at most, made once.
struct Scan {
    qsizetype entities = 0;
    qsizetype blocks = 0;    // of them BLOCK records
    qsizetype mostGroups = 0;
    qsizetype groups = 0;    // since the last group 0
    bool utf8 = true;
    bool valueNext = false;  // the next line is a group's value
};

// What the value line [v, nl) of a group 0 names: 0 a part of an entity,
// not an entity; 2 a block; 1 anything else.
inline int namesEntity(const char* v, const char* nl)
{
    const char* e = nl;
    while (e > v && (e[-1] == '\r' || e[-1] == ' ')) --e;
    const std::string_view name(v, size_t(e - v));
    if (name == "VERTEX" || name == "SEQEND" || name == "ATTRIB")
        return 0;
    return name == "BLOCK" ? 2 : 1;
}

// Scans the whole lines of [p, end) whose next byte is there too (all of them
// when `last`); the bytes after those are left for the next call. UTF-8 is
// checked a run of lines at a time, while the run is fresh in the cache; a
// line break is no part of any sequence, so runs ending at one are valid
// together exactly when the whole is.
const char* scanBytes(const char* p, const char* end, bool last, Scan& scan)
{
    const char* const from = p;
    qsizetype n = 0;
    // a group of code 0, whose value named an entity (1), a block (2) or none
    const auto entityStarts = [&](int named) {
        if (named) ++n;
        if (named == 2) ++scan.blocks;
        scan.mostGroups = std::max(scan.mostGroups, scan.groups);
        scan.groups = 0;
    };
    while (p < end) {
        if (!scan.valueNext) {
            // most groups: a code ended by an LF (no CR in it), then its
            // value's line, both whole: taken together, a code that does not
            // end in 0 passed over at its last byte; anything else goes line
            // by line below
            const char* const d = findLineEnd<true>(p, end);
            if (d < end && *d == '\n') {
                const char* const v = d + 1;
                const char* const vn = findLineEnd<false>(v, end);
                if (vn < end && (last || vn + 1 < end)) {
                    bool zero = d > p && d[-1] == '0';
                    for (const char* q = d - 1; zero && q > p;)
                        zero = *--q == ' ';
                    if (zero)
                        entityStarts(namesEntity(v, vn));
                    else
                        ++scan.groups;
                    p = vn + 1;
                    continue;
                }
            }
        }
        const char* nl = findLineEnd<false>(p, end);
        if (nl == end) nl = nullptr;
        if (!nl && !last) {
            // no LF to the end of the block (lone CRs): nothing to count, and
            // the bytes up to the last ASCII one are checked (no sequence spans it)
            const char* a = end;
            while (a > p && static_cast<unsigned char>(a[-1]) >= 0x80) --a;
            p = a;
            break;
        }
        if (!nl || (!last && nl + 1 >= end)) break;
        if (!scan.valueNext) {
            const char* q = p;
            while (q < nl && *q == ' ') ++q;
            if (q < nl && *q == '0' && (q + 1 == nl || q[1] == '\r')) {
                const char* v = nl + 1;
                entityStarts(v < end ? namesEntity(v, findLineEnd<false>(v, end)) : 0);
            } else {
                ++scan.groups;
            }
        }
        scan.valueNext = !scan.valueNext;
        p = nl + 1;
    }
    if (last) {
        p = end;
        scan.mostGroups = std::max(scan.mostGroups, scan.groups);
    }
    scan.entities += n;
    scan.utf8 = scan.utf8 && platform::isValidUtf8(QByteArrayView(from, qsizetype(p - from)));
    return p;
}

class Reader {
public:
    // `discard`: the bytes are the reader's own, and what it has read of them
    // is given back to the system as it goes, so a big drawing's file and its
    // entities are not held at once.
    Reader(const QByteArray& bytes, CadDocument& doc, const DxfProgress& progress)
        : lex_(bytes.constData(), bytes.constData() + bytes.size()), doc_(doc), progress_(progress),
          hatchPointBudget_(kHatchPoints + bytes.size() / 4)
    {
        Scan scan;
        scanBytes(bytes.constData(), bytes.constData() + bytes.size(), true, scan);
        reserveEntities(scan);
    }
    // A file read a block at a time; `head` its first bytes, already read.
    Reader(QIODevice* in, qint64 size, QByteArray head, const Scan& scan, CadDocument& doc, const DxfProgress& progress)
        : lex_(in, size, std::move(head)), doc_(doc), progress_(progress), hatchPointBudget_(kHatchPoints + size / 4)
    {
        reserveEntities(scan);
    }

    bool run(QString* error);
    bool readFailed() const { return lex_.readFailed(); }
    // What the user should know of a drawing read whole: the parts read in a
    // way of their own (blocks without their end, hatches drawn coarsely).
    QString note() const;

private:
    // The points the hatches of a drawing hold at most: this many, and one
    // for every four bytes of the file.
    static constexpr qsizetype kHatchPoints = 65536;
    // How readEntities stopped: at its end record, at the next BLOCK or
    // ENDSEC before it (a block left open), or at the end of the file.
    enum class Ended { AtEnd, AtBlock, AtSection, AtFileEnd };
    void reserveEntities(const Scan& scan);
    QString str(std::string_view v);
    bool readSection(QString* error);
    bool readObjects(QString* error);
    void resolveImages();
    void resolveTableHandles();
    bool cutShort(QString* error);
    void readHeader();
    void readTables();
    void readTable(std::string_view name);
    void readLayerRecord(const Tags& tags);
    void readLinetypeRecord(const Tags& tags);
    void readStyleRecord(const Tags& tags);
    void readAppIdRecord(const Tags& tags);
    void readDimStyleRecord(const Tags& tags);
    void readBlockRecord(const Tags& tags);
    bool readBlocks(QString* error);
    bool watchNesting(const Block& b, const QString& key, QString* error);
    Ended readEntities(std::vector<Entity>* into, std::vector<AttribDef>* defs, std::string_view endName);
    bool readEntity(std::string_view type, Entity& e, AttribDef* def, bool* isDef, bool* isEnd,
                    std::string_view endName);
    // One reader per entity kind, found by the kind's name; kinds this engine
    // does not model are kept as they stood (readKept). A reader fills `e`
    // from the entity's tags, or `def` for an attribute definition.
    enum class Got { Entity, Definition };
    using KindReader = Got (Reader::*)(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    static KindReader kindReader(std::string_view type);
    Got readPointLineArc(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    Got readEllipse(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    Got readText(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    Got readMText(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    Got readInsert(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    Got readLwPolyline(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    Got readPolyline(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    Got readMeshPolyline(const Tags& tags, Entity& e);
    Got readHatch(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    Got readImage(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    Got readKept(std::string_view type, const Tags& tags, Entity& e, AttribDef& def);
    void collect(Tags& tags);
    // collect for an entity, learning on the way whether it stands on a page
    // (its group 67, while the common groups last) and where its extended
    // data begins (`xdataAt`, the first group 1001; tags.size() when none)
    void collectEntity(Tags& tags, bool& onPage, size_t& xdataAt);
    void skipToNextZero();
    void common(const Tag& t, Entity& e);
    int layerFor(std::string_view name);
    int linetypeFor(std::string_view name);
    int styleFor(std::string_view name);
    // `part`: the groups of a part (a mesh's vertex) whose colour the model
    // does not hold: its 62 and 420 are kept with the rest.
    void keepRaw(const Tags& tags, RawTags& out, bool fromXdata, bool part = false);
    // The value of a kept group: text decoded (to UTF-8, "\\U+XXXX" resolved),
    // so that it is written back in the encoding of the file written.
    QByteArray rawValue(const Tag& g)
    {
        if (dxf_detail::isTextCode(g.code) && !plainText(g.v)) return str(g.v).toUtf8();
        return QByteArray(g.v.data(), qsizetype(g.v.size()));
    }
    // ASCII without a backslash: decoded and encoded again, the same bytes
    static bool plainText(std::string_view v)
    {
        for (const char c : v)
            if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') return false;
        return true;
    }
    void finishInsert(Entity& e);
    void fixupInserts(std::vector<Entity>& list);
    // False, with the reason, when blocks nest deeper than kMaxBlockNesting
    // or a block holds itself: walks over such blocks would not end.
    bool checkNesting(QString* error);

    Lexer lex_;
    Tags entityTags_;   // the groups of the entity being read
    // the groups of a part of it (a vertex, an attribute value, the end of a
    // sequence): the room made once, not at each part
    Tags partTags_;
    CadDocument& doc_;
    const DxfProgress& progress_;
    // The block name and attribute tags of the last insert read: the inserts
    // of one block share them, not a copy each.
    QString insertName_;
    std::vector<QString> attribTags_;
    static void share(QString& s, QString& last)
    {
        if (s == last) s = last;
        else last = s;
    }
    bool utf8_ = false;
    QString codepage_;
    std::unique_ptr<QStringDecoder> decoder_;
    int version_ = 1009;
    // insert block names resolved after the BLOCKS section is read
    std::vector<std::pair<Entity*, QByteArray>> pendingBlocks_;
    std::vector<std::pair<size_t, QByteArray>> pendingModelBlocks_;
    bool stopped_ = false;
    int lastPercent_ = -1;
    std::unordered_map<std::string, int> layerCache_, styleCache_;
    // the definitions of images by handle (OBJECTS), and the names of table
    // records by handle, for what refers to them so
    QHash<QByteArray, RawTags> imageDefs_;
    QHash<QByteArray, QString> styleHandles_, linetypeHandles_, blockRecordHandles_, styleFonts_;
    struct PendingDimStyle {
        int index;
        QByteArray handles[8];   // 340 text style, 341..344 arrows, 345..347 line types
    };
    std::vector<PendingDimStyle> pendingDimStyles_;
    struct NestingWatch {
        QHash<QString, std::pair<int, QString>> above;   // by block name: the deepest chain over it, and its top
        QHash<QString, int> below;                       // by block read: the deepest chain from it down
        bool redefined = false;
    } nesting_;
    // pages: the entities of each paper space block (by its key) and the
    // LAYOUT objects naming them
    bool paper_ = false;   // the entity just read stands on a page
    QHash<QString, std::vector<Entity>> paperBlocks_;
    struct LayoutRead {
        PaperLayout page;
        QByteArray record;   // its block record's handle
    };
    std::vector<LayoutRead> layoutsRead_;
    void readLayout(const Tags& tags);
    void buildPages();
    qsizetype hatchPointBudget_;
    // The room of the model space's lists is made ready a few pages ahead
    // of the entities coming in, many pages in one call rather than one
    // fault a page.
    class Ahead {
    public:
        template <typename T>
        void ahead(std::vector<T>& list)
        {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
            constexpr std::uintptr_t kStep = 4 << 20, kPage = 4096;
            if (off_)
                return;
            const auto used = std::uintptr_t(list.data() + list.size());
            const bool near = used <= ready_ && ready_ - used <= 2 * kStep;   // in the room made ready
            if (near && ready_ - used >= kStep / 2)
                return;
            const auto room = std::uintptr_t(list.data() + list.capacity()) / kPage * kPage;
            const std::uintptr_t from = near ? ready_ : (used + kPage - 1) / kPage * kPage;
            const std::uintptr_t to = std::min(room, from + kStep);
            if (to <= from)
                return;
            if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0)
                off_ = true;   // a system without it: the pages come one at a time
            ready_ = to;
#else
            (void)list;
#endif
        }

    private:
        std::uintptr_t ready_ = 0;
        bool off_ = false;
    };
    Ahead entitiesAhead_;
    bool hatchesCoarse_ = false;
    qsizetype unclosedBlocks_ = 0;
    QString firstUnclosedBlock_;
};

void Reader::reserveEntities(const Scan& scan)
{
    utf8_ = scan.utf8;
    doc_.entities_.reserve(size_t(scan.entities));
    // (past a few MB the lists grow as they did: the most groups may be no
    // entity's, and BLOCK records no blocks)
    entityTags_.reserve(size_t(std::min<qsizetype>(scan.mostGroups, qsizetype(1) << 17)));
    const int blocks = int(std::min<qsizetype>(scan.blocks, qsizetype(1) << 14));
    doc_.blocks_.reserve(blocks);
    nesting_.below.reserve(blocks);
}

QString Reader::str(std::string_view v)
{
    QString s;
    bool ascii = true;
    for (char c : v)
        if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    if (ascii)
        s = QString::fromLatin1(v.data(), qsizetype(v.size()));
    else if (utf8_ || version_ >= 1021)
        s = QString::fromUtf8(v.data(), qsizetype(v.size()));
    else if (decoder_ && decoder_->isValid())
        s = decoder_->decode(QByteArrayView(v.data(), qsizetype(v.size())));
    else
        s = platform::decodeLegacy(QByteArrayView(v.data(), qsizetype(v.size())));
    // \U+XXXX escapes of the older versions
    qsizetype at = s.indexOf(QLatin1String("\\U+"));
    while (at >= 0 && at + 7 <= s.size()) {
        bool ok = false;
        const uint u = s.mid(at + 3, 4).toUInt(&ok, 16);
        if (ok) {
            s.replace(at, 7, QChar(char16_t(u)));
            at = s.indexOf(QLatin1String("\\U+"), at + 1);
        } else {
            at = s.indexOf(QLatin1String("\\U+"), at + 3);
        }
    }
    return s;
}

void Reader::skipToNextZero()
{
    Tag t;
    while (lex_.next(t))
        if (t.code == 0) {
            lex_.push(t);
            return;
        }
}

void Reader::collectEntity(Tags& tags, bool& onPage, size_t& xdataAt)
{
    tags.clear();
    onPage = false;
    xdataAt = size_t(-1);
    bool commonOver = false;   // a 67, or a subclass other than AcDbEntity, was seen
    Tag t;
    while (lex_.next(t)) {
        if (t.code == 0) {
            lex_.push(t);
            break;
        }
        switch (t.code) {
        case 67:
            if (!commonOver) {
                onPage = inum(t.v) == 1;
                commonOver = true;
            }
            break;
        case 100:
            if (!commonOver && !eq(t.v, "AcDbEntity"))
                commonOver = true;
            break;
        case 1001:
            if (xdataAt == size_t(-1))
                xdataAt = tags.size();
            break;
        default:
            break;
        }
        tags.push_back(t);
    }
    if (xdataAt == size_t(-1))
        xdataAt = tags.size();
}

void Reader::collect(Tags& tags)
{
    tags.clear();
    Tag t;
    while (lex_.next(t)) {
        if (t.code == 0) {
            lex_.push(t);
            return;
        }
        tags.push_back(t);
    }
}

bool Reader::run(QString* error)
{
    Tag t;
    doc_.beginBulkLoad();
    bool any = false;
    while (lex_.next(t)) {
        if (t.code == 999)
            continue;
        if (t.code != 0 && any) {
            // groups between sections (some writers close a section early): read over
            skipToNextZero();
            continue;
        }
        if (t.code != 0) {
            if (error) *error = QStringLiteral("Tệp DXF hỏng: mã nhóm %1 không đúng chỗ (dòng %2).").arg(t.code).arg(lex_.lineNo());
            doc_.endBulkLoad();
            return false;
        }
        if (eq(t.v, "EOF"))
            break;
        if (!eq(t.v, "SECTION")) {
            skipToNextZero();
            continue;
        }
        any = true;
        if (!readSection(error)) {
            doc_.endBulkLoad();
            return false;
        }
        if (stopped_) {
            if (error) *error = QStringLiteral("Dừng đọc tệp DXF giữa chừng.");
            doc_.endBulkLoad();
            return false;
        }
    }
    if (lex_.bad() || !any) {
        if (error) *error = QStringLiteral("Tệp không phải bản vẽ DXF dạng văn bản (ASCII).");
        doc_.endBulkLoad();
        return false;
    }
    // block names of inserts
    for (auto& [idx, name] : pendingModelBlocks_) {
        Entity& e = doc_.entities_[idx];
        e.shape().block = doc_.GetBlockByName(QString::fromUtf8(name));
        if (e.shape().block < 0)
            e.shape().block = doc_.GetBlockByName(str(std::string_view(name.constData(), size_t(name.size()))));
    }
    for (int i = 0; i < doc_.blocks_.size(); ++i)
        fixupInserts(doc_.blocks_.at(i)->entities);
    resolveTableHandles();
    resolveImages();
    buildPages();
    const bool sound = checkNesting(error);
    doc_.endBulkLoad();
    doc_.blocks_.clearBoxes();
    return sound;
}

QString Reader::note() const
{
    QStringList lines;
    if (unclosedBlocks_ == 1)
        lines << QStringLiteral("Khối \"%1\" không có ENDBLK: khối được coi là kết thúc ở BLOCK kế tiếp hoặc cuối "
                                "phần BLOCKS.")
                     .arg(firstUnclosedBlock_);
    else if (unclosedBlocks_ > 1)
        lines << QStringLiteral("%1 khối không có ENDBLK (khối đầu tiên: \"%2\"): mỗi khối được coi là kết thúc ở "
                                "BLOCK kế tiếp hoặc cuối phần BLOCKS.")
                     .arg(unclosedBlocks_)
                     .arg(firstUnclosedBlock_);
    if (hatchesCoarse_)
        lines << QStringLiteral("Mẫu tô (HATCH) có quá nhiều cạnh cong so với cỡ tệp: từ chỗ đó các cạnh cong chỉ được "
                                "vẽ bằng hai đầu mút; khi ghi, các cạnh vẫn được ghi lại như đã đọc.");
    return lines.join(u'\n');
}

bool Reader::checkNesting(QString* error)
{
    // Depth first over the blocks each block inserts, with a stack of our own:
    // a chain of blocks is as long as the file makes it.
    const BlockTable& blocks = doc_.blocks_;
    const int n = blocks.size();
    std::vector<int> depth(size_t(n), 0);    // levels below and with the block, once known
    std::vector<char> state(size_t(n), 0);   // 0 not seen, 1 on the path, 2 done
    struct Frame {
        int block;
        size_t next;    // the next of its entities to look at
        int deepest;    // the deepest of its blocks so far
    };
    std::vector<Frame> path;
    auto refuse = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    for (int root = 0; root < n; ++root) {
        if (state[size_t(root)])
            continue;
        state[size_t(root)] = 1;
        path.push_back({root, 0, 0});
        while (!path.empty()) {
            Frame& f = path.back();
            const std::vector<Entity>& ents = blocks.at(f.block)->entities;
            int child = -1;
            while (f.next < ents.size() && child < 0) {
                const Entity& e = ents[f.next++];
                if (e.type != EntityType::Insert || e.shape().block < 0 || e.shape().block >= n)
                    continue;
                const size_t c = size_t(e.shape().block);
                if (state[c] == 1)
                    return refuse(QStringLiteral("Tệp DXF hỏng: khối \"%1\" chứa chính nó (qua các khối lồng nhau).")
                                      .arg(blocks.at(e.shape().block)->name));
                if (state[c] == 2)
                    f.deepest = std::max(f.deepest, depth[c]);
                else
                    child = e.shape().block;
            }
            if (child >= 0) {
                if (int(path.size()) >= kMaxBlockNesting)
                    return refuse(nestedTooDeep(blocks.at(path.front().block)->name));
                state[size_t(child)] = 1;
                path.push_back({child, 0, 0});
                continue;
            }
            const int b = f.block;
            depth[size_t(b)] = f.deepest + 1;
            state[size_t(b)] = 2;
            path.pop_back();
            if (depth[size_t(b)] > kMaxBlockNesting)
                return refuse(nestedTooDeep(blocks.at(b)->name));
            if (!path.empty())
                path.back().deepest = std::max(path.back().deepest, depth[size_t(b)]);
        }
    }
    return true;
}

void Reader::fixupInserts(std::vector<Entity>& list)
{
    for (Entity& e : list)
        if (e.type == EntityType::Insert && e.extra) {
            // the name was parked in extra->name while the blocks were unknown
            e.shape().block = doc_.GetBlockByName(e.extra->name);
            e.extra->name.clear();
        }
}

bool Reader::readSection(QString* error)
{
    Tag t;
    if (!lex_.next(t) || t.code != 2) {
        if (error) *error = QStringLiteral("Tệp DXF hỏng: thiếu tên phần (dòng %1).").arg(lex_.lineNo());
        return false;
    }
    if (eq(t.v, "HEADER")) readHeader();
    else if (eq(t.v, "TABLES")) readTables();
    else if (eq(t.v, "BLOCKS")) {
        if (!readBlocks(error))
            return false;
    }
    else if (eq(t.v, "ENTITIES")) readEntities(nullptr, nullptr, "ENDSEC");
    else if (eq(t.v, "OBJECTS")) {
        // rebuilt by the writer, but for the definitions of images
        return readObjects(error);
    } else if (eq(t.v, "CLASSES") || eq(t.v, "THUMBNAILIMAGE")) {
        // rebuilt by the writer
        while (lex_.next(t))
            if (t.code == 0 && eq(t.v, "ENDSEC"))
                return true;
        return cutShort(error);
    } else {
        // a section this engine does not know: kept whole
        RawTags& kept = doc_.keptSections();
        kept.push_back({0, QByteArray("SECTION")});
        kept.push_back({2, QByteArray(t.v.data(), qsizetype(t.v.size()))});
        while (lex_.next(t)) {
            kept.push_back({t.code, QByteArray(t.v.data(), qsizetype(t.v.size()))});
            if (t.code == 0 && eq(t.v, "ENDSEC"))
                return true;
        }
        return cutShort(error);
    }
    if (stopped_)
        return true;
    // consume the ENDSEC; a file that ends before it was cut short
    if (!lex_.next(t))
        return cutShort(error);
    if (!(t.code == 0 && eq(t.v, "ENDSEC")))
        lex_.push(t);
    return true;
}

bool Reader::readObjects(QString* error)
{
    Tag t;
    Tags tags;
    while ((lex_.safePoint(), lex_.next(t))) {
        if (t.code != 0)
            continue;
        if (eq(t.v, "ENDSEC"))
            return true;
        if (eq(t.v, "LAYOUT")) {
            collect(tags);
            readLayout(tags);
            continue;
        }
        if (!eq(t.v, "IMAGEDEF"))
            continue;
        collect(tags);
        QByteArray handle;
        RawTags def;
        for (const Tag& g : tags) {
            if (g.code == 5) handle = QByteArray(g.v.data(), qsizetype(g.v.size())).trimmed().toUpper();
            else if (g.code == 1 || g.code == 10 || g.code == 20 || g.code == 11 || g.code == 21 || g.code == 90 ||
                     g.code == 280 || g.code == 281)
                def.push_back({g.code, g.code == 1 ? str(g.v).toUtf8() : QByteArray(g.v.data(), qsizetype(g.v.size()))});
        }
        if (!handle.isEmpty())
            imageDefs_.insert(handle, std::move(def));
    }
    return cutShort(error);
}

void Reader::readLayout(const Tags& tags)
{
    LayoutRead l;
    bool inLayout = false;
    for (const Tag& g : tags) {
        if (g.code == 100) {
            inLayout = eq(g.v, "AcDbLayout");
            continue;
        }
        if (!inLayout) {
            switch (g.code) {
            case 4: l.page.paperName = str(g.v); break;
            case 44: l.page.paperWidth = num(g.v); break;
            case 45: l.page.paperHeight = num(g.v); break;
            case 73: if (inum(g.v) == 1 || inum(g.v) == 3) std::swap(l.page.paperWidth, l.page.paperHeight); break;
            default: break;
            }
            continue;
        }
        switch (g.code) {
        case 1: l.page.name = str(g.v); break;
        case 71: l.page.tabOrder = inum(g.v); break;
        case 330: l.record = QByteArray(g.v.data(), qsizetype(g.v.size())).trimmed().toUpper(); break;
        default: break;
        }
    }
    // a sheet whose size is not a number, or none, is taken for A3 across
    if (!(l.page.paperWidth > 0 && l.page.paperWidth < 1e5) || !(l.page.paperHeight > 0 && l.page.paperHeight < 1e5)) {
        l.page.paperWidth = 420;
        l.page.paperHeight = 297;
    }
    if (!l.page.name.isEmpty() && layoutsRead_.size() < 4096)
        layoutsRead_.push_back(std::move(l));
}

namespace {

// A VIEWPORT kept as read, as a window of a page; false for any other entity.
bool viewportOf(const Entity& e, PaperViewport* vp)
{
    if (e.type != EntityType::Unknown || !e.extra || e.extra->raw.empty() || e.extra->raw[0].second != "VIEWPORT")
        return false;
    PaperViewport v;
    v.layer = e.layer;
    double tx = 0, ty = 0;
    auto real = [](const QByteArray& b) {
        bool ok = false;
        const double d = b.trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0.0;
    };
    for (const RawTag& g : e.extra->raw) {
        switch (g.first) {
        case 10: v.centerX = real(g.second); break;
        case 20: v.centerY = real(g.second); break;
        case 40: v.width = std::fabs(real(g.second)); break;
        case 41: v.height = std::fabs(real(g.second)); break;
        case 12: v.viewX = real(g.second); break;
        case 22: v.viewY = real(g.second); break;
        case 17: tx = real(g.second); break;
        case 27: ty = real(g.second); break;
        case 45: v.viewHeight = std::fabs(real(g.second)); break;
        case 68: v.on = g.second.trimmed().toInt() != 0; break;
        case 69: v.id = g.second.trimmed().toInt(); break;
        default: break;
        }
    }
    v.viewX += tx;
    v.viewY += ty;
    *vp = v;
    return true;
}

} // namespace

void Reader::buildPages()
{
    auto take = [&](const QString& blockName, PaperLayout& page) {
        const auto it = paperBlocks_.find(tableKey(blockName));
        if (it == paperBlocks_.end())
            return;
        fixupInserts(*it);
        for (Entity& e : *it) {
            PaperViewport vp;
            if (viewportOf(e, &vp)) page.viewports.push_back(vp);
            else page.entities.push_back(std::move(e));
        }
        paperBlocks_.erase(it);
    };
    std::stable_sort(layoutsRead_.begin(), layoutsRead_.end(),
                     [](const LayoutRead& a, const LayoutRead& b) { return a.page.tabOrder < b.page.tabOrder; });
    for (LayoutRead& l : layoutsRead_) {
        const QString block = blockRecordHandles_.value(l.record);
        if (block.compare(QLatin1String("*Model_Space"), Qt::CaseInsensitive) == 0 ||
            (block.isEmpty() && l.page.name.compare(QLatin1String("Model"), Qt::CaseInsensitive) == 0))
            continue;
        if (block.isEmpty() && l.page.tabOrder > 1)
            continue;   // a page whose block is not known holds nothing to show
        if (doc_.pageIndex(l.page.name) >= 0)
            continue;
        take(block.isEmpty() ? QStringLiteral("*Paper_Space") : block, l.page);
        doc_.pages_.push_back(std::move(l.page));
    }
    // paper space without its LAYOUT (R12, or a writer that leaves it out): one page
    const auto rest = paperBlocks_.find(tableKey(QStringLiteral("*Paper_Space")));
    if (rest != paperBlocks_.end() && !rest->empty()) {
        PaperLayout page;
        page.name = doc_.pageIndex(QStringLiteral("Layout1")) < 0 ? QStringLiteral("Layout1") : QStringLiteral("Layout0");
        take(QStringLiteral("*Paper_Space"), page);
        page.tabOrder = 0;
        doc_.pages_.insert(doc_.pages_.begin(), std::move(page));
    }
    paperBlocks_.clear();
}

void Reader::resolveImages()
{
    // an image names its definition by handle: the definition goes with it
    if (imageDefs_.isEmpty())
        return;
    auto attach = [&](Entity& e) {
        if (e.type != EntityType::Image || !e.extra)
            return;
        EntityExtra& x = *e.extra;
        QByteArray handle;
        for (const RawTag& g : x.raw)
            if (g.first == 340) handle = g.second.trimmed().toUpper();
        const auto it = imageDefs_.constFind(handle);
        if (it == imageDefs_.cend())
            return;
        x.raw.push_back({0, QByteArray("IMAGEDEF")});
        for (const RawTag& g : *it) {
            x.raw.push_back(g);
            if (g.first == 1) x.name = QString::fromUtf8(g.second);
        }
    };
    for (Entity& e : doc_.entities_) attach(e);
    for (int i = 0; i < doc_.blocks_.size(); ++i)
        for (Entity& e : doc_.blocks_.at(i)->entities) attach(e);
}

bool Reader::cutShort(QString* error)
{
    if (error)
        *error = QStringLiteral("Tệp DXF không trọn vẹn: tệp kết thúc giữa chừng (dòng %1).").arg(lex_.lineNo());
    return false;
}

void Reader::readHeader()
{
    Tag t;
    // the variables the model holds itself (the first two read here), the
    // rest kept as they stand; which one a group belongs to is found once,
    // at its name
    static constexpr std::string_view ours[] = {"$ACADVER", "$DWGCODEPAGE", "$HANDSEED", "$EXTMIN", "$EXTMAX",
                                                "$INSBASE", "$CLAYER", "$TEXTSTYLE", "$CELTYPE", "$CECOLOR",
                                                "$CELWEIGHT", "$LIMMIN", "$LIMMAX"};
    enum class Var { Kept, Ours, Version, CodePage } var = Var::Ours;
    bool keep = false;
    // every group is done with (copied or read) before the next: a file's
    // blocks read over go back to be filled anew
    while ((lex_.safePoint(), lex_.next(t))) {
        if (t.code == 0) {
            lex_.push(t);
            return;
        }
        if (t.code == 9) {
            const QByteArray name = QByteArray(t.v.data(), qsizetype(t.v.size())).trimmed();
            const std::string_view n(name.constData(), size_t(name.size()));
            var = Var::Kept;
            for (size_t k = 0; k < std::size(ours) && var == Var::Kept; ++k)
                if (n == ours[k]) var = k == 0 ? Var::Version : k == 1 ? Var::CodePage : Var::Ours;
            keep = var == Var::Kept;
            if (keep)
                doc_.keptHeader().push_back({9, name});
            continue;
        }
        if (var == Var::Version && t.code == 1) {
            std::string_view v = t.v;
            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
            if (v.size() >= 6 && v.substr(0, 2) == "AC") {
                version_ = inum(v.substr(2));
                // saved back in the nearest version we write: R2004 has no UTF-8 either
                doc_.setFileVersion(version_ <= 1009 ? DxfVersion::R12
                                    : version_ < 1021 ? DxfVersion::R2000
                                                      : DxfVersion::R2007);
            }
        } else if (var == Var::CodePage && t.code == 3) {
            const QString cp = QString::fromLatin1(t.v.data(), qsizetype(t.v.size())).trimmed().toUpper();
            if (cp.startsWith(QLatin1String("ANSI_"))) {
                decoder_ = std::make_unique<QStringDecoder>(("windows-" + cp.mid(5)).toLatin1().constData());
                if (!decoder_->isValid())
                    decoder_.reset();
            }
        } else if (keep) {
            // handles of the source file mean nothing in ours
            if ((t.code == 5) || (t.code >= 320 && t.code <= 369) || t.code == 105) {
                doc_.keptHeader().pop_back();
                keep = false;
            } else {
                doc_.keptHeader().push_back({t.code, rawValue(t)});
            }
        }
    }
}

void Reader::readTables()
{
    Tag t;
    // (the tables' records are read into what they make, the bytes done
    // with once each is read: see readTable)
    while ((lex_.safePoint(), lex_.next(t))) {
        if (t.code != 0)
            continue;
        if (eq(t.v, "ENDSEC")) {
            lex_.push(t);
            return;
        }
        if (eq(t.v, "TABLE")) {
            collect(partTags_);
            std::string name;
            for (const Tag& h : partTags_)
                if (h.code == 2) { name = h.v; break; }
            readTable(name);
        }
    }
}

void Reader::readTable(std::string_view tableName)
{
    // one reader per kind of record, for the records of their own table
    static const std::unordered_map<std::string_view, void (Reader::*)(const Tags&)> readers = {
        {"LAYER", &Reader::readLayerRecord},
        {"LTYPE", &Reader::readLinetypeRecord},
        {"STYLE", &Reader::readStyleRecord},
        {"APPID", &Reader::readAppIdRecord},
        {"DIMSTYLE", &Reader::readDimStyleRecord},
        {"BLOCK_RECORD", &Reader::readBlockRecord},
    };
    Tag t;
    Tags& tags = partTags_;
    // a record's groups are done with once it is read: its readers copy what
    // they keep (`tableName` is the caller's own)
    while ((lex_.safePoint(), lex_.next(t))) {
        if (t.code != 0)
            continue;
        if (eq(t.v, "ENDTAB"))
            return;
        if (eq(t.v, "ENDSEC")) {
            lex_.push(t);
            return;
        }
        const std::string_view kind = trimBlanks(t.v);
        collect(tags);
        const auto it = readers.find(kind);
        if (it != readers.end() && kind == trimBlanks(tableName))
            (this->*it->second)(tags);
    }
}

void Reader::readLayerRecord(const Tags& tags)
{
    Layer l;
    QString ltName;
    bool inX = false;
    for (const Tag& g : tags) {
        if (g.code == 1001) inX = true;
        if (inX) { l.xdata.push_back({g.code, rawValue(g)}); continue; }
        switch (g.code) {
        case 2: l.name = str(g.v); break;
        case 62: {
            const int c = inum(g.v);
            l.visible = c >= 0;
            l.color = std::abs(c);
            if (l.color < 1 || l.color > 255) l.color = 7;
            break;
        }
        case 420: l.trueColor = trueColorOf(g.v); break;
        case 70: { const int f = inum(g.v); l.frozen = f & 1; l.locked = f & 4; break; }
        case 6: ltName = str(g.v); break;
        case 370: l.lineweight = inum(g.v); break;
        default: break;
        }
    }
    if (l.name.isEmpty())
        return;
    const int lt = doc_.linetypeIndex(ltName);
    l.linetype = lt >= 0 ? lt : 0;
    doc_.layers_.put(std::move(l));
}

void Reader::readLinetypeRecord(const Tags& tags)
{
    Linetype lt;
    LinetypeShape* shape = nullptr;   // the element's shape or text, once its flags say it has one
    for (const Tag& g : tags) {
        switch (g.code) {
        case 2: lt.name = str(g.v); break;
        case 3: lt.description = str(g.v); break;
        case 49: lt.dashes.push_back(num(g.v)); shape = nullptr; break;
        case 74:
            if (!lt.dashes.empty() && (inum(g.v) & 6)) {
                LinetypeShape sh;
                sh.element = int(lt.dashes.size()) - 1;
                sh.text = (inum(g.v) & 2) != 0;
                sh.absolute = (inum(g.v) & 1) != 0;
                lt.shapes.push_back(sh);
                shape = &lt.shapes.back();
            }
            break;
        default:
            if (!shape) break;
            switch (g.code) {
            case 75: shape->shape = inum(g.v); break;
            case 340: shape->styleHandle = QByteArray(g.v.data(), qsizetype(g.v.size())).trimmed().toUpper(); break;
            case 46: shape->scale = num(g.v); break;
            case 50: shape->rotation = num(g.v) * 180 / 3.14159265358979323846; break;
            case 44: shape->x = num(g.v); break;
            case 45: shape->y = num(g.v); break;
            case 9: shape->textValue = str(g.v); break;
            default: break;
            }
            break;
        }
    }
    if (lt.name.isEmpty() || lt.name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0 ||
        lt.name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
        return;
    QStringList parts{QStringLiteral("A")};
    for (double d : lt.dashes)
        parts << QString::number(d, 'g', 15);
    lt.definition = lt.dashes.empty() ? QString() : parts.join(QLatin1Char(','));
    const QByteArray handle = recordHandle(tags);
    if (!handle.isEmpty()) linetypeHandles_.insert(handle, lt.name);
    doc_.linetypes_.put(std::move(lt));
}

void Reader::readStyleRecord(const Tags& tags)
{
    TextStyle s;
    int flags = 0;
    for (const Tag& g : tags) {
        switch (g.code) {
        case 2: s.name = str(g.v); break;
        case 3: s.font = str(g.v); break;
        case 4: s.bigFont = str(g.v); break;
        case 40: s.height = num(g.v); break;
        case 41: s.widthFactor = num(g.v); break;
        case 50: s.oblique = num(g.v); break;
        case 70: flags = inum(g.v); break;
        default: break;
        }
    }
    const QByteArray handle = recordHandle(tags);
    if (!handle.isEmpty()) styleFonts_.insert(handle, s.font);   // line type shapes name their file so
    if (s.name.isEmpty() || (flags & 1))
        return;  // shape files are no text styles
    if (!handle.isEmpty()) styleHandles_.insert(handle, s.name);
    doc_.styles_.put(std::move(s));
}

void Reader::readBlockRecord(const Tags& tags)
{
    for (const Tag& g : tags)
        if (g.code == 2) {
            const QByteArray handle = recordHandle(tags);
            if (!handle.isEmpty()) blockRecordHandles_.insert(handle, str(g.v));
            return;
        }
}

void Reader::readDimStyleRecord(const Tags& tags)
{
    DimStyle s;
    PendingDimStyle pending{};
    bool inX = false;
    int depth = 0;
    for (const Tag& g : tags) {
        if (g.code == 1001) inX = true;
        if (inX) break;   // extended data of a style is not kept
        if (g.code == 102) { depth += (!g.v.empty() && g.v.front() == '{') ? 1 : -1; continue; }
        if (depth > 0) continue;
        switch (g.code) {
        case 2: s.name = str(g.v); break;
        case 70: s.flags = inum(g.v) & ~(16 | 32 | 64); break;   // not of an external reference
        case 100: case 105: case 330: break;
        case 5:
            // R12 names the arrow block; later versions give the record's handle in 105
            if (version_ <= 1009) s.blocks[1] = str(g.v);
            break;
        case 6: if (version_ <= 1009) s.blocks[2] = str(g.v); break;
        case 7: if (version_ <= 1009) s.blocks[3] = str(g.v); break;
        default:
            if (g.code >= 340 && g.code <= 347)
                pending.handles[g.code - 340] = QByteArray(g.v.data(), qsizetype(g.v.size())).trimmed().toUpper();
            else
                s.raw.push_back({g.code, rawValue(g)});
            break;
        }
    }
    if (s.name.isEmpty())
        return;
    pending.index = doc_.dimStyles_.put(std::move(s));
    pendingDimStyles_.push_back(pending);
}

void Reader::resolveTableHandles()
{
    for (int i = 0; i < doc_.linetypes_.size(); ++i)
        for (LinetypeShape& sh : doc_.linetypes_.at(i)->shapes) {
            if (!sh.styleHandle.isEmpty()) sh.file = styleFonts_.value(sh.styleHandle);
            sh.styleHandle.clear();
        }
    for (const PendingDimStyle& p : pendingDimStyles_) {
        DimStyle* s = doc_.dimStyles_.at(p.index);
        if (!s) continue;
        if (!p.handles[0].isEmpty()) s->textStyle = styleHandles_.value(p.handles[0]);
        for (int k = 0; k < 4; ++k)
            if (!p.handles[1 + k].isEmpty()) s->blocks[k] = blockRecordHandles_.value(p.handles[1 + k]);
        for (int k = 0; k < 3; ++k)
            if (!p.handles[5 + k].isEmpty()) s->linetypes[k] = linetypeHandles_.value(p.handles[5 + k]);
    }
}

void Reader::readAppIdRecord(const Tags& tags)
{
    for (const Tag& g : tags)
        if (g.code == 2) {
            const QString n = str(g.v);
            if (!doc_.appIds().contains(n, Qt::CaseInsensitive))
                doc_.appIds().push_back(n);
        }
}

int Reader::layerFor(std::string_view name)
{
    // most entities name one of a few layers: skip the decoding for those
    auto hit = layerCache_.find(std::string(name));
    if (hit != layerCache_.end())
        return hit->second;
    const QString n = str(name);
    int i = doc_.layerIndex(n);
    if (i < 0 && !n.trimmed().isEmpty()) {
        Layer l;
        l.name = n.trimmed();
        i = doc_.layers_.append(std::move(l));
    }
    if (i >= 0)
        layerCache_.emplace(std::string(name), i);
    return i < 0 ? 0 : i;
}

int Reader::linetypeFor(std::string_view name)
{
    const std::string_view n = trimBlanks(name);
    if (n == "BYLAYER" || n == "ByLayer") return -1;
    if (n == "BYBLOCK" || n == "ByBlock") return -2;
    const int i = doc_.linetypeIndex(str(name));
    return i < 0 ? -1 : i;
}

int Reader::styleFor(std::string_view name)
{
    auto hit = styleCache_.find(std::string(name));
    if (hit != styleCache_.end())
        return hit->second;
    int i = doc_.textStyleIndex(str(name));
    if (i < 0) i = 0;
    styleCache_.emplace(std::string(name), i);
    return i;
}

bool Reader::readBlocks(QString* error)
{
    Tag t;
    Tags tags;
    while (lex_.next(t)) {
        if (t.code != 0)
            continue;
        if (eq(t.v, "ENDSEC")) {
            lex_.push(t);
            return true;
        }
        if (!eq(t.v, "BLOCK"))
            continue;
        collect(tags);
        Block b;
        for (const Tag& g : tags) {
            switch (g.code) {
            case 2: b.name = str(g.v); break;
            case 70: b.flags = inum(g.v) & 127; break;  // the bits a block's flags have
            case 10: b.base.x = num(g.v); break;
            case 20: b.base.y = num(g.v); break;
            case 30: b.base.z = num(g.v); break;
            case 4: b.description = str(g.v); break;
            case 1: b.xrefPath = str(g.v); break;
            default: break;
            }
        }
        std::vector<Entity> ents;
        std::vector<AttribDef> defs;
        const Ended ended = readEntities(&ents, &defs, "ENDBLK");
        if (ended == Ended::AtBlock || ended == Ended::AtSection) {
            if (unclosedBlocks_++ == 0)
                firstUnclosedBlock_ = b.name;
        }
        const QString n = b.name.toLower();
        // The table's key of the name, made once for the three look-ups: a
        // file may hold a million blocks.
        const QString key = n.trimmed();
        if (n.startsWith(QLatin1String("*paper_space")) || n.startsWith(QLatin1String("$paper_space"))) {
            // a page's entities; the page itself comes with its LAYOUT object
            std::vector<Entity>& page = paperBlocks_[tableKey(QLatin1Char('*') + n.mid(1))];
            for (Entity& e : ents) page.push_back(std::move(e));
            continue;
        }
        if (n == QLatin1String("*model_space") || n == QLatin1String("$model_space") || b.name.isEmpty())
            continue;
        b.entities = std::move(ents);
        b.attribs = std::move(defs);
        if (b.flags & 4) {
            // an external reference: its entities come from its file when the drawing is opened
            b.entities.clear();
            b.attribs.clear();
            b.flags &= ~(2 | 16 | 32 | 64);
            b.xrefState = XrefState::NotLoaded;
        } else {
            b.xrefPath.clear();
        }
        if (!watchNesting(b, key, error))
            return false;
        doc_.blocks_.put(std::move(b), key);
    }
    return true;
}

bool Reader::watchNesting(const Block& b, const QString& key, QString* error)
{
    // A chain of blocks too deep is seen as it is read when its blocks come in
    // order, outermost or innermost first, so such a file is refused without
    // reading the rest; checkNesting decides for every order at the end. Both
    // counts follow chains of blocks read so far, so they never overstate;
    // a block defined twice ends the watch (the first definition may be gone).
    NestingWatch& w = nesting_;
    if (w.redefined)
        return true;
    // the block's entry, made here (0 until its depth is known: the same as
    // no entry to a block that inserts itself): one look-up of its key
    const qsizetype had = w.below.size();
    int& below = w.below[key];
    if (w.below.size() == had) {
        w.redefined = true;
        return true;
    }
    const auto above = w.above.constFind(key);
    const int level = above == w.above.cend() ? 1 : above->first + 1;
    const QString outermost = above == w.above.cend() ? b.name : above->second;
    int depth = 1;
    for (const Entity& e : b.entities) {
        if (e.type != EntityType::Insert || !e.extra)
            continue;
        const QString child = tableKey(e.extra->name);
        auto& up = w.above[child];
        if (level > up.first)
            up = {level, outermost};
        depth = std::max(depth, std::as_const(w.below).value(child, 0) + 1);
    }
    below = depth;
    if (level <= kMaxBlockNesting && depth <= kMaxBlockNesting)
        return true;
    if (error)
        *error = nestedTooDeep(level > kMaxBlockNesting ? outermost : b.name);
    return false;
}

void Reader::common(const Tag& g, Entity& e)
{
    switch (g.code) {
    case 8: e.layer = layerFor(g.v); break;
    case 62: e.color = inum(g.v); if (e.color < 0) e.color = -e.color; break;
    case 420: e.setTrueColor(trueColorOf(g.v)); break;
    case 6: e.setLinetype(linetypeFor(g.v)); break;
    case 370: e.setLineweight(inum(g.v)); break;
    case 48: e.setLinetypeScale(num(g.v)); break;
    default: break;
    }
}

namespace {

// What keepRaw does with a group of each code: nothing special (0), or these.
enum KeptGroupKind : unsigned {
    kHandle = 1,     // 5, 330, 360: handles and owners
    kModel = 2,      // 8, 6, 370, 48, 67: layer, line type, weight and scale, space
    kColour = 4,     // 62, 420
    kSubclass = 8,   // 100
    kReactor = 16,   // 102
};

unsigned keptGroupKind(int code)
{
    static constexpr auto kinds = [] {
        std::array<unsigned char, 421> t{};
        for (int c : {5, 330, 360}) t[size_t(c)] = kHandle;
        for (int c : {8, 6, 370, 48, 67}) t[size_t(c)] = kModel;
        for (int c : {62, 420}) t[size_t(c)] = kColour;
        t[100] = kSubclass;
        t[102] = kReactor;
        return t;
    }();
    return unsigned(code) < kinds.size() ? kinds[size_t(code)] : 0u;
}

} // namespace

void Reader::keepRaw(const Tags& tags, RawTags& out, bool fromXdata, bool part)
{
    bool inX = false;
    bool common = true;   // in the groups every entity has (before its own subclass)
    int depth = 0;
    for (const Tag& g : tags) {
        if (g.code == 1001) inX = true;
        if (inX != fromXdata)
            continue;
        if (!fromXdata) {
            // (the codes looked at here found in a table, not a chain of tests for each group)
            const unsigned kind = keptGroupKind(g.code);
            const bool entityClass = (kind & kSubclass) && eq(g.v, "AcDbEntity");
            if (kind) {
                if ((kind & kSubclass) && !entityClass)
                    common = false;
                // handles and owners are the file's own; reactor groups with them
                if (kind & kHandle)
                    continue;
                // layer, colour, line type and weight are the model's; an entity's
                // own groups of the same codes (a table's cell colours) stay
                if (common && ((kind & kModel) || ((kind & kColour) && !part)))
                    continue;
                if (kind & kReactor) {
                    depth += (!g.v.empty() && g.v.front() == '{') ? 1 : -1;
                    continue;
                }
            }
            if (depth > 0)
                continue;
            if (entityClass)
                continue;
        }
        out.push_back({g.code, rawValue(g)});
    }
}

namespace {

// Our own extended data: kind and smoothing codes that DXF has no field for.
void applyOwnXdata(Entity& e)
{
    if (!e.extra || e.extra->xdata.empty())
        return;
    RawTags& x = e.extra->xdata;
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].first != 1001 || x[i].second.trimmed() != "BRELKO")
            continue;
        size_t j = i + 1;
        for (; j < x.size() && x[j].first != 1001; ++j) {
            if (x[j].first == 1000 && j + 1 < x.size()) {
                const QByteArray k = x[j].second.trimmed();
                const QByteArray val = x[j + 1].second.trimmed();
                if (k == "KIND") {
                    const int kind = val.toInt();
                    if (kind == 18 || kind == 14 || kind == 13)
                        e.type = EntityType(kind);
                } else if (k == "FIT") {
                    e.shape().fit = val.toInt();
                } else if (k == "ROT") {
                    e.shape().rotation = val.toDouble();
                }
            }
        }
        x.erase(x.begin() + long(i), x.begin() + long(j));
        break;
    }
    if (x.empty() && e.extra->raw.empty() && !e.hasAttribs() && e.extra->paths.empty() &&
        e.extra->name.isEmpty() && std::as_const(e).shape().arcKind != ArcKind::Ellipse && e.type != EntityType::Image)
        e.extra.reset();
}

} // namespace

Reader::Got Reader::readPointLineArc(std::string_view type, const Tags& tags, Entity& e, AttribDef&)
{
    e.type = eq(type, "LINE") ? EntityType::Line : eq(type, "POINT") ? EntityType::Point : EntityType::Arc;
    e.v.resize(e.type == EntityType::Line ? 2 : 1);
    // points and lines have no fields of their own beyond the vertices
    if (e.type == EntityType::Arc)
        e.shape().arcKind = eq(type, "ARC") ? ArcKind::Arc : ArcKind::Circle;
    double a0 = 0, a1 = 360;
    for (const Tag& g : tags) {
        if (g.code == 1001) break;
        if (pointGroup(g, 10, e.v[0]) || (e.v.size() > 1 && pointGroup(g, 11, e.v[1])))
            continue;
        switch (g.code) {
        case 40: e.shape().radius = num(g.v); break;
        case 50: a0 = num(g.v); break;
        case 51: a1 = num(g.v); break;
        default: common(g, e); break;
        }
    }
    if (e.type == EntityType::Arc) {
        e.shape().startAngle = a0;
        if (e.shape().arcKind == ArcKind::Arc) {
            e.shape().sweep = ccwSweep(a0, a1);
        }
    }
    return Got::Entity;
}

Reader::Got Reader::readEllipse(std::string_view /*type*/, const Tags& tags, Entity& e, AttribDef&)
{
    e.type = EntityType::Arc;
    e.shape().arcKind = ArcKind::Ellipse;
    e.v.resize(1);
    EntityExtra& x = e.ext();
    x.param0 = 0;
    x.param1 = 2 * M_PI;
    for (const Tag& g : tags) {
        if (g.code == 1001) break;
        if (pointGroup(g, 10, e.v[0]))
            continue;
        switch (g.code) {
        case 11: x.majorX = num(g.v); break;
        case 21: x.majorY = num(g.v); break;
        case 40: x.ratio = num(g.v); break;
        case 41: x.param0 = num(g.v); break;
        case 42: x.param1 = num(g.v); break;
        default: common(g, e); break;
        }
    }
    e.shape().radius = std::hypot(x.majorX, x.majorY);
    return Got::Entity;
}

Reader::Got Reader::readText(std::string_view type, const Tags& tags, Entity& e, AttribDef& def)
{
    e.type = EntityType::Text;
    e.v.resize(2);
    int h = 0, vert = 0;
    bool haveAlign = false;
    QString tag, prompt;
    int flags = 0;
    const bool attrib = !eq(type, "TEXT");
    for (const Tag& g : tags) {
        if (g.code == 1001) break;
        if (pointGroup(g, 10, e.v[0]))
            continue;
        if (pointGroup(g, 11, e.v[1])) {
            haveAlign = haveAlign || g.code == 11;
            continue;
        }
        switch (g.code) {
        case 1: e.shape().text = str(g.v); break;
        case 2: tag = str(g.v); break;
        case 3: prompt = str(g.v); break;
        case 7: e.shape().style = styleFor(g.v); break;
        case 40: e.shape().height = num(g.v); break;
        case 41: e.shape().widthFactor = num(g.v); break;
        case 50: e.shape().rotation = num(g.v); break;
        case 51: e.shape().oblique = num(g.v); break;
        case 70: if (attrib) flags = inum(g.v); break;
        case 72: h = inum(g.v); break;
        case 73: if (!attrib) vert = inum(g.v); break;
        case 74: if (attrib) vert = inum(g.v); break;
        default: common(g, e); break;
        }
    }
    if (!haveAlign) e.v.setVertex(1, e.v.vertex(0));
    e.shape().align = TextAlign::fromDxf(h, vert);
    if (attrib) {
        def.tag = tag;
        def.prompt = prompt;
        def.defaultValue = e.shape().text;
        def.position = {e.v[0].x, e.v[0].y, e.v[0].z};
        def.alignPoint = {e.v[1].x, e.v[1].y, e.v[1].z};
        def.height = e.shape().height;
        def.rotation = e.shape().rotation;
        def.widthFactor = e.shape().widthFactor;
        def.align = e.shape().align;
        def.style = e.shape().style;
        def.flags = flags;
        def.layer = e.layer;
        def.color = e.color;
        return Got::Definition;
    }
    return Got::Entity;
}

Reader::Got Reader::readMText(std::string_view /*type*/, const Tags& tags, Entity& e, AttribDef&)
{
    e.type = EntityType::MText;
    e.v.resize(1);
    QByteArray textBytes;
    double dx = 1, dy = 0;
    bool dir = false;
    for (const Tag& g : tags) {
        if (g.code == 1001) break;
        if (pointGroup(g, 10, e.v[0]))
            continue;
        switch (g.code) {
        case 3: case 1: textBytes.append(g.v.data(), qsizetype(g.v.size())); break;
        case 7: e.shape().style = styleFor(g.v); break;
        case 11: dx = num(g.v); dir = true; break;
        case 21: dy = num(g.v); break;
        case 40: e.shape().height = num(g.v); break;
        case 41: e.shape().width = num(g.v); break;
        case 50: e.shape().rotation = num(g.v); break;
        case 71: e.shape().align = inum(g.v); break;
        default: common(g, e); break;
        }
    }
    e.shape().text = str(std::string_view(textBytes.constData(), size_t(textBytes.size())));
    if (dir) e.shape().rotation = std::atan2(dy, dx) * 180 / M_PI;
    if (e.shape().align < 1 || e.shape().align > 9) e.shape().align = 1;
    return Got::Entity;
}

Reader::Got Reader::readInsert(std::string_view /*type*/, const Tags& tags, Entity& e, AttribDef&)
{
    e.type = EntityType::Insert;
    e.v.resize(1);
    QString name;
    bool follow = false;
    for (const Tag& g : tags) {
        if (g.code == 1001) break;
        if (pointGroup(g, 10, e.v[0]))
            continue;
        switch (g.code) {
        case 2: name = str(g.v); break;
        case 41: e.shape().sx = num(g.v); break;
        case 42: e.shape().sy = num(g.v); break;
        case 43: e.shape().sz = num(g.v); break;
        case 50: e.shape().rotation = num(g.v); break;
        case 66: follow = inum(g.v) != 0; break;
        default: common(g, e); break;
        }
    }
    share(name, insertName_);
    e.ext().name = name;  // resolved once the blocks are known
    if (follow) {
        Tag t;
        while (lex_.next(t)) {
            if (t.code != 0) continue;
            if (eq(t.v, "ATTRIB")) {
                Tags& at = partTags_;
                collect(at);
                Entity a;
                AttribDef d;
                readText("ATTRIB", at, a, d);
                AttribValue v;
                v.value = d.defaultValue; v.position = d.position; v.setAlignPoint(d.alignPoint);
                AttribLook& look = v.ownLook();
                look.height = d.height; look.rotation = d.rotation; look.widthFactor = d.widthFactor; look.align = d.align;
                look.style = d.style; look.flags = d.flags; look.color = d.color;
                look.layer = d.layer == e.layer ? -1 : d.layer;
                look.tag = d.tag;
                const size_t k = e.ownAttribs().size();
                if (attribTags_.size() <= k) attribTags_.resize(k + 1);
                share(look.tag, attribTags_[k]);
                e.ownAttribs().push_back(std::move(v));
            } else {
                if (!eq(t.v, "SEQEND")) lex_.push(t);
                else collect(partTags_);
                break;
            }
        }
        // the values get the room they need, no more
        if (e.hasAttribs()) e.ownAttribs().shrink_to_fit();
    }
    return Got::Entity;
}

Reader::Got Reader::readLwPolyline(std::string_view /*type*/, const Tags& tags, Entity& e, AttribDef&)
{
    double elevation = 0;
    e.type = EntityType::Polyline;
    double cw = -1;
    for (const Tag& g : tags) {
        if (g.code == 1001) break;
        switch (g.code) {
        case 10: e.v.push_back({num(g.v), 0, 0, 0, 0, 0}); break;
        case 20: if (!e.v.empty()) e.v.back().y = num(g.v); break;
        case 38: elevation = num(g.v); break;
        case 40: if (!e.v.empty()) e.v.setWidths(e.v.size() - 1, num(g.v), e.v.endWidth(e.v.size() - 1)); break;
        case 41: if (!e.v.empty()) e.v.setWidths(e.v.size() - 1, e.v.startWidth(e.v.size() - 1), num(g.v)); break;
        case 42: if (!e.v.empty()) e.v.setBulge(e.v.size() - 1, num(g.v)); break;
        case 43: cw = num(g.v); break;
        case 70: e.closed = inum(g.v) & 1; break;
        default: common(g, e); break;
        }
    }
    for (Vertex& p : e.v) p.z = elevation;
    if (cw > 0) {
        e.shape().width = cw;
        for (size_t i = 0; i < e.v.size() && e.v.hasArcs(); ++i)
            if (e.v.startWidth(i) == cw && e.v.endWidth(i) == cw) e.v.setWidths(i, 0, 0);
    }
    return Got::Entity;
}

Reader::Got Reader::readPolyline(std::string_view /*type*/, const Tags& tags, Entity& e, AttribDef&)
{
    double elevation = 0;
    e.type = EntityType::Polyline;
    int flags = 0, smooth = 0;
    double w0 = 0, w1 = 0;
    for (const Tag& g : tags) {
        if (g.code == 1001) break;
        switch (g.code) {
        case 30: elevation = num(g.v); break;
        case 40: w0 = num(g.v); break;
        case 41: w1 = num(g.v); break;
        case 70: flags = inum(g.v); break;
        case 75: smooth = inum(g.v); break;
        default: common(g, e); break;
        }
    }
    if (flags & (16 | 64))
        return readMeshPolyline(tags, e);
    e.closed = flags & 1;
    e.is3d = flags & 8;
    if (flags & 2) e.shape().fit = 1;
    if (flags & 4) e.shape().fit = smooth ? smooth : 6;
    if (w0 > 0 && w0 == w1) e.shape().width = w0;
    // read through the entity as it stands: a polyline of no width and no fit
    // keeps no fields of its own
    const double width = std::as_const(e).shape().width;
    Tag t;
    bool hasFrame = false;
    std::vector<std::pair<int, PolyVertex>> vs;
    while (lex_.next(t)) {
        if (t.code != 0) continue;
        if (!eq(t.v, "VERTEX")) {
            if (!eq(t.v, "SEQEND")) lex_.push(t);
            else collect(partTags_);
            break;
        }
        Tags& vt = partTags_;
        collect(vt);
        PolyVertex p;
        int vf = 0;
        bool sw = false, ew = false;
        for (const Tag& g : vt) {
            switch (g.code) {
            case 10: p.x = num(g.v); break;
            case 20: p.y = num(g.v); break;
            case 30: p.z = num(g.v); break;
            case 40: p.startWidth = num(g.v); sw = true; break;
            case 41: p.endWidth = num(g.v); ew = true; break;
            case 42: p.bulge = num(g.v); break;
            case 70: vf = inum(g.v); break;
            default: break;
            }
        }
        if (!sw) p.startWidth = (width > 0 ? 0 : w0);
        if (!ew) p.endWidth = (width > 0 ? 0 : w1);
        if (width > 0 && p.startWidth == width && p.endWidth == width) p.startWidth = p.endWidth = 0;
        if (!e.is3d) p.z = elevation;
        if (vf & 16) hasFrame = true;
        vs.push_back({vf, p});
    }
    // mesh and face records are not ours; the list gets the room it needs, no more
    auto ours = [hasFrame](int vf) { return (!hasFrame || (vf & 16)) && !(vf & 64) && !(vf & 128); };
    e.v.reserve(size_t(std::count_if(vs.begin(), vs.end(), [&](const auto& x) { return ours(x.first); })));
    for (auto& [vf, p] : vs)
        if (ours(vf)) e.v.push_back(p);
    return Got::Entity;
}

Reader::Got Reader::readMeshPolyline(const Tags& tags, Entity& e)
{
    // A polyface or polygon mesh is no path: kept whole, its vertices and face
    // records as parts, the vertices' places giving it a place on the drawing.
    e.type = EntityType::Unknown;
    EntityExtra& x = e.ext();
    x.raw.push_back({0, QByteArray("POLYLINE")});
    keepRaw(tags, x.raw, false);
    Tag t;
    Tags& vt = partTags_;
    while (lex_.next(t)) {
        if (t.code != 0) continue;
        const bool vertex = eq(t.v, "VERTEX");
        if (!vertex && !eq(t.v, "SEQEND")) {
            lex_.push(t);
            break;
        }
        collect(vt);
        x.raw.push_back({0, QByteArray(vertex ? "VERTEX" : "SEQEND")});
        if (!vertex)
            break;
        keepRaw(vt, x.raw, false, true);
        Vertex p;
        int vf = 0;
        for (const Tag& g : vt) {
            if (g.code == 70) vf = inum(g.v);
            else pointGroup(g, 10, p);
        }
        if (vf & 64) e.v.push_back({p.x, p.y, p.z});
    }
    if (x.raw.back().first != 0 || x.raw.back().second != "SEQEND")
        x.raw.push_back({0, QByteArray("SEQEND")});
    return Got::Entity;
}

namespace {

// A polyline boundary path of a hatch, from the tags after its flags at `i`.
void readHatchPolylinePath(const Tags& tags, size_t& i, std::vector<PolyVertex>& loop)
{
    const size_t n = tags.size();
    bool hasBulge = false;
    int count = 0;
    while (i < n && tags[i].code != 93) {
        if (tags[i].code == 72) hasBulge = inum(tags[i].v) != 0;
        ++i;
    }
    if (i < n) count = inum(tags[i++].v);
    for (int k = 0; k < count && i < n; ++k) {
        PolyVertex v;
        while (i < n && tags[i].code != 10) ++i;
        if (i < n) v.x = num(tags[i++].v);
        if (i < n && tags[i].code == 20) v.y = num(tags[i++].v);
        if (hasBulge && i < n && tags[i].code == 42) v.bulge = num(tags[i++].v);
        loop.push_back(v);
    }
}

// Whether (x, y) stands apart from (lx, ly), the last point of a loop: by
// more than 1e-9 of its size. The distance is no less than either of its
// legs, so a leg beyond that decides without it, unless the other is NaN
// (which makes the distance NaN, and the points not apart).
inline bool apart(double lx, double ly, double x, double y)
{
    const double dx = lx - x, dy = ly - y;
    const double tol = 1e-9 * (1 + std::fabs(x) + std::fabs(y));
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    if ((ax > tol && ay == ay) || (ay > tol && ax == ax))
        return true;
    return std::hypot(dx, dy) > tol;
}

// Appends point `p` to `loop`, unless the loop already ends there.
void appendPoint(std::vector<PolyVertex>& loop, double x, double y, double z)
{
    if (loop.empty() || apart(loop.back().x, loop.back().y, x, y))
        loop.push_back({x, y, z, 0, 0, 0});
}

// Appends the points of a flattened curve to `loop` while `budget` (points
// the drawing's hatches may still hold) allows it, else only its first and
// last point, and says so in `coarse`.
void appendCurve(std::vector<PolyVertex>& loop, const Point3* pts, size_t count, double elevation, qsizetype& budget,
                 bool& coarse)
{
    if (count == 0)
        return;
    if (qsizetype(count) > budget) {
        coarse = true;
        appendPoint(loop, pts[0].x, pts[0].y, elevation);
        appendPoint(loop, pts[count - 1].x, pts[count - 1].y, elevation);
        budget -= std::min<qsizetype>(budget, 2);
        return;
    }
    // appendPoint's test for each point, the last point kept at hand (a
    // curve of many points is the common big case); the points are written
    // in place, in room made for all of them at once (within the capacity,
    // so nothing moves), and the room they did not take is given back
    const size_t before = loop.size();
    if (loop.capacity() - before < count)
        loop.reserve(std::max(loop.capacity() * 2, before + count));
    loop.resize(before + count);
    PolyVertex* const first = loop.data() + before;
    PolyVertex* at = first;
    bool any = before > 0;
    double lx = any ? first[-1].x : 0, ly = any ? first[-1].y : 0;
    for (size_t k = 0; k < count; ++k) {
        const double x = pts[k].x, y = pts[k].y;
        if (!any || apart(lx, ly, x, y)) {
            at->x = x;
            at->y = y;
            at->z = elevation;
            ++at;
            lx = x;
            ly = y;
            any = true;
        }
    }
    loop.resize(before + size_t(at - first));
    budget -= qsizetype(at - first);
}

void appendCurve(std::vector<PolyVertex>& loop, const std::vector<Point3>& pts, double elevation, qsizetype& budget,
                 bool& coarse)
{
    appendCurve(loop, pts.data(), pts.size(), elevation, budget, coarse);
}

// An edge boundary path: its lines, circular arcs (as bulges; a whole circle
// as two halves), elliptical arcs and splines (as points) become one loop.
// The curves are flattened while `budget` lasts; past it each gives only its
// ends (`coarse`), so a file of many tiny curves holds no more than its size.
void readHatchEdgePath(const Tags& tags, size_t& i, double elevation, std::vector<PolyVertex>& loop, qsizetype& budget,
                       bool& coarse)
{
    const size_t n = tags.size();
    int edges = 0;
    std::vector<Point3> arcPoints;   // one elliptical edge's, before they join the loop
    double lastArc[7] = {};          // what they were worked out from
    bool lastArcCcw = false;
    // The points the elliptical edge just before took into the loop, from
    // runFrom to runTo, and the point the loop ended at before them: an edge
    // like it, the loop ending at the same point, takes the same ones.
    size_t runFrom = 0, runTo = 0;
    double runAfter[2] = {};
    bool run = false;
    // The last elliptical edge's centre, axis, ratio, start and sweep, the
    // parameters worked out of them and, once asked for, its two ends.
    double lastGiven[7] = {};
    bool lastGivenKnown = false;
    double lastP0 = 0, lastP1 = 0;
    Point3 lastEnds[2] = {};
    bool lastEndsKnown = false;
    while (i < n && tags[i].code != 93) ++i;
    if (i < n) edges = inum(tags[i++].v);
    // Room for the points at once: each edge gives at most three of its own
    // (an arc's two halves and its end) and the flattened curves no more
    // than the budget; an edge takes a group at least, so a count the file
    // overstates reserves no more than its groups allow.
    const qsizetype mostEdges = std::min<qsizetype>(std::max(edges, 0), qsizetype(n - std::min(i, n)));
    const size_t reserved =
        loop.size() + size_t(3 * mostEdges + std::min<qsizetype>(budget, 66 * mostEdges));
    loop.reserve(reserved);
    auto value = [&](int code, double fallback) {
        if (i < n && tags[i].code == code) return num(tags[i++].v);
        return fallback;
    };
    for (int k = 0; k < edges && i < n; ++k) {
        while (i < n && tags[i].code != 72) ++i;
        if (i >= n) break;
        const int et = inum(tags[i++].v);
        const bool runBefore = run;
        run = false;   // (another edge may change the loop's last point)
        if (et == 1) {
            double v4[4] = {0, 0, 0, 0};
            for (int c = 0; c < 4 && i < n; ++c, ++i) v4[c] = num(tags[i].v);
            appendPoint(loop, v4[0], v4[1], elevation);
            loop.push_back({v4[2], v4[3], elevation, 0, 0, 0});
            budget -= std::min<qsizetype>(budget, 2);
        } else if (et == 2 || et == 3) {
            double cx = 0, cy = 0, r = 0, mx = 0, my = 0, ratio = 1, a0 = 0, a1 = 0;
            int ccw = 1;
            for (; i < n && tags[i].code != 72 && tags[i].code != 97 && tags[i].code != 92; ++i) {
                switch (tags[i].code) {
                case 10: cx = num(tags[i].v); break;
                case 20: cy = num(tags[i].v); break;
                case 11: mx = num(tags[i].v); break;
                case 21: my = num(tags[i].v); break;
                case 40: (et == 2 ? r : ratio) = num(tags[i].v); break;
                case 50: a0 = num(tags[i].v); break;
                case 51: a1 = num(tags[i].v); break;
                case 73: ccw = inum(tags[i].v); break;
                default: break;
                }
            }
            if (!ccw) { a0 = -a0; a1 = -a1; }
            double sweep = ccw ? ccwSweep(a0, a1) : -ccwSweep(a1, a0);
            if (!std::isfinite(sweep)) sweep = 0;
            if (et == 3) {
                // the angles are of the ellipse's own circle: to its parameters
                auto param = [ratio](double deg) {
                    const double a = deg * M_PI / 180;
                    return std::atan2(std::sin(a) / (ratio != 0 ? ratio : 1), std::cos(a));
                };
                // an edge given as the one before, to the bit, has its
                // parameters (and ends) as that one had them: a path of many
                // alike edges works them out once
                const double given[7] = {cx, cy, mx, my, ratio, a0, sweep};
                if (!lastGivenKnown || std::memcmp(given, lastGiven, sizeof given) != 0) {
                    std::memcpy(lastGiven, given, sizeof given);
                    lastGivenKnown = true;
                    lastP0 = param(a0);
                    lastP1 = param(a0 + sweep);
                    lastEndsKnown = false;
                }
                const double p0 = lastP0;
                const double p1 = lastP1;
                const bool whole = std::fabs(sweep) >= 360 - 1e-9;
                if (budget < 65) {
                    // no more flattening: the ends, without working out the points between
                    auto at = [&](double t) {
                        return Point3{cx + mx * std::cos(t) - my * ratio * std::sin(t),
                                      cy + my * std::cos(t) + mx * ratio * std::sin(t), elevation};
                    };
                    if (!lastEndsKnown) {
                        lastEnds[0] = at(p0);
                        lastEnds[1] = at(whole ? p0 : p1);
                        lastEndsKnown = true;
                    }
                    appendCurve(loop, lastEnds, 2, elevation, budget, coarse);
                    coarse = true;
                    continue;
                }
                // an edge like the one before has its points already
                const double arc[7] = {cx, cy, mx, my, ratio, p0, whole ? p0 : p1};
                const bool arcCcw = sweep >= 0;
                bool again = true;
                if (arcPoints.empty() || arcCcw != lastArcCcw || std::memcmp(arc, lastArc, sizeof arc) != 0) {
                    dxf_detail::ellipseArcPoints({cx, cy, elevation}, mx, my, ratio, p0, whole ? p0 : p1, arcCcw,
                                                 arcPoints);
                    std::memcpy(lastArc, arc, sizeof arc);
                    lastArcCcw = arcCcw;
                    again = false;
                }
                const size_t count = arcPoints.size();
                const size_t before = loop.size();
                if (again && runBefore && before > 0 && qsizetype(count) <= budget &&
                    std::memcmp(&loop.back().x, &runAfter[0], sizeof(double)) == 0 &&
                    std::memcmp(&loop.back().y, &runAfter[1], sizeof(double)) == 0) {
                    // what appendCurve would take: the run before once more
                    const size_t len = runTo - runFrom;
                    if (loop.capacity() - before < count)
                        loop.reserve(std::max(loop.capacity() * 2, before + count));
                    loop.resize(before + len);
                    if (len)
                        std::memcpy(static_cast<void*>(loop.data() + before), loop.data() + runFrom,
                                    len * sizeof(PolyVertex));
                    budget -= qsizetype(len);
                    run = true;
                    continue;
                }
                if (before > 0 && qsizetype(count) <= budget) {
                    runAfter[0] = loop.back().x;
                    runAfter[1] = loop.back().y;
                    run = true;
                }
                appendCurve(loop, arcPoints, elevation, budget, coarse);
                runFrom = before;
                runTo = loop.size();
                continue;
            }
            // more than half a turn in two halves: the bulge of a whole circle has no finite value
            const int parts = std::fabs(sweep) > 180 ? 2 : 1;
            for (int part = 0; part < parts; ++part) {
                const double s0 = (a0 + sweep * part / parts) * M_PI / 180;
                const double bulge = std::tan(sweep / parts * M_PI / 180 / 4);
                const double sx = cx + r * std::cos(s0), sy = cy + r * std::sin(s0);
                appendPoint(loop, sx, sy, elevation);
                loop.back().bulge = bulge;
            }
            const double r1 = (a0 + sweep) * M_PI / 180;
            loop.push_back({cx + r * std::cos(r1), cy + r * std::sin(r1), elevation, 0, 0, 0});
            budget -= std::min<qsizetype>(budget, 3);
        } else if (et == 4) {
            int degree = value(94, 3);
            const bool rational = inum(i < n && tags[i].code == 73 ? tags[i++].v : std::string_view("0")) != 0;
            if (i < n && tags[i].code == 74) ++i;
            const int nk = int(value(95, 0)), nc = int(value(96, 0));
            std::vector<double> knots, weights;
            std::vector<Point3> control, fit;
            while (i < n && tags[i].code == 40 && int(knots.size()) < nk) knots.push_back(num(tags[i++].v));
            while (i < n && tags[i].code == 10 && int(control.size()) < nc) {
                Point3 c{num(tags[i++].v), 0, elevation};
                c.y = value(20, 0);
                if (rational) weights.push_back(value(42, 1));
                control.push_back(c);
            }
            // later versions give the fit points (97 their count); after the last
            // edge a 97 may be the path's own count of source objects instead
            const bool last = k + 1 == edges;
            if (i < n && tags[i].code == 97 &&
                (!last || (i + 1 < n && (tags[i + 1].code == 11 || tags[i + 1].code == 97)))) {
                const int nf = inum(tags[i++].v);
                while (i < n && tags[i].code == 11 && int(fit.size()) < nf) {
                    Point3 f{num(tags[i++].v), 0, elevation};
                    f.y = value(21, 0);
                    fit.push_back(f);
                }
                for (int code : {12, 22, 13, 23})
                    if (i < n && tags[i].code == code) ++i;
            }
            std::vector<Point3> pts = dxf_detail::bsplinePoints(degree, control, knots, weights);
            if (pts.size() < 2) pts = fit.size() >= 2 ? fit : control;
            appendCurve(loop, pts, elevation, budget, coarse);
        }
    }
    if (loop.size() > 1 && std::hypot(loop.back().x - loop.front().x, loop.back().y - loop.front().y) < 1e-9)
        loop.pop_back();
    // (the loop's spare room goes with it: the hatch keeps a list of its size)
}

} // namespace

Reader::Got Reader::readHatch(std::string_view /*type*/, const Tags& tags, Entity& e, AttribDef&)
{
    double elevation = 0;
    e.type = EntityType::Hatch;
    EntityExtra& x = e.ext();
    // boundary paths: polyline paths and line/arc edges become vertex loops
    size_t i = 0;
    const size_t n = tags.size();
    while (i < n && tags[i].code != 91) {
        const Tag& g = tags[i];
        if (g.code == 2) x.name = str(g.v);
        else if (g.code == 30) elevation = num(g.v);
        else common(g, e);
        ++i;
    }
    int paths = i < n ? inum(tags[i++].v) : 0;
    for (int p = 0; p < paths && i < n; ++p) {
        while (i < n && tags[i].code != 92) ++i;
        if (i >= n) break;
        const size_t from = i;
        const int pf = inum(tags[i++].v);
        std::vector<PolyVertex> loop;
        if (pf & 2)
            readHatchPolylinePath(tags, i, loop);
        else
            readHatchEdgePath(tags, i, elevation, loop, hatchPointBudget_, hatchesCoarse_);
        if (loop.empty())
            continue;
        // the list made straight of the loop's vertices, in room of their
        // number (a path of a big file has many of them: no copy between)
        VertexList list;
        list.reserve(loop.size());
        list.append(loop.data(), loop.size());
        x.paths.push_back(std::move(list));
        if (!(pf & 2)) {
            // the edges as they stood, for the round trip, as keepHatchEdges
            // keeps them; the fingerprint of the loop is the list's (the same
            // whole vertices), without making a vector of the list again
            const size_t to = std::min(i, n);
            x.raw.push_back({-1, QByteArray::number(qulonglong(x.paths.size() - 1))});
            x.raw.push_back({-2, dxf_detail::hatchPathFingerprint(loop)});
            x.raw.push_back({-3, dxf_detail::packGroups(tags.begin() + from, tags.begin() + to)});
        }
    }
    for (; i < n; ++i) {
        if (tags[i].code == 1001) break;
        if (tags[i].code == 52) e.shape().rotation = num(tags[i].v);
        else if (tags[i].code == 41) e.shape().sx = num(tags[i].v);
        else if (tags[i].code == 78) {
            // the pattern's definition lines, kept whole when they are sound:
            // as many lines as group 78 says, each with as many dashes as its 79
            const size_t from = i;
            const int lines = inum(tags[i].v);
            int seen = 0, dashes = 0, counted = 0;
            bool sound = lines >= 0;
            size_t k = i + 1;
            for (; k < n; ++k) {
                const int code = tags[k].code;
                if (code == 53) {
                    sound = sound && counted == dashes;
                    ++seen;
                    dashes = counted = 0;
                } else if (code == 79) {
                    dashes = inum(tags[k].v);
                } else if (code == 49) {
                    ++counted;
                } else if (code != 43 && code != 44 && code != 45 && code != 46) {
                    break;
                }
            }
            sound = sound && seen == lines && counted == dashes;
            if (sound && lines > 0) {
                dxf_detail::keepHatchPattern(x, e.shape().rotation, e.shape().sx,
                                             dxf_detail::packGroups(tags.begin() + from, tags.begin() + k));
            }
            i = k - 1;
        }
    }
    e.closed = true;
    return Got::Entity;
}

Reader::Got Reader::readImage(std::string_view /*type*/, const Tags& tags, Entity& e, AttribDef&)
{
    e.type = EntityType::Image;
    e.v.resize(1);
    EntityExtra& x = e.ext();
    keepRaw(tags, x.raw, false);
    for (const Tag& g : tags) {
        if (g.code == 1001) break;
        if (pointGroup(g, 10, e.v[0]))
            continue;
        switch (g.code) {
        case 11: x.ux = num(g.v); break;
        case 21: x.uy = num(g.v); break;
        case 12: x.vx = num(g.v); break;
        case 22: x.vy = num(g.v); break;
        case 13: x.param0 = num(g.v); break;
        case 23: x.param1 = num(g.v); break;
        default: common(g, e); break;
        }
    }
    return Got::Entity;
}

Reader::Got Reader::readKept(std::string_view type, const Tags& tags, Entity& e, AttribDef&)
{
    // kept as it stood; its points give it a place on the drawing
    e.type = eq(type, "DIMENSION") ? EntityType::Dimension
           : eq(type, "MLINE") ? EntityType::Multiline
           : eq(type, "LEADER") ? EntityType::Leader : EntityType::Unknown;
    EntityExtra& x = e.ext();
    x.raw.push_back({0, QByteArray(type.data(), qsizetype(type.size())).trimmed()});
    keepRaw(tags, x.raw, false);
    for (const Tag& g : tags) {
        if (g.code == 1001) break;
        if (g.code >= 10 && g.code <= 18) e.v.push_back({num(g.v), 0, 0, 0, 0, 0});
        else if (g.code >= 20 && g.code <= 28 && !e.v.empty()) e.v.back().y = num(g.v);
        else if (g.code == 2 && e.type == EntityType::Dimension) x.name = str(g.v);
        else common(g, e);
    }
    if (e.type == EntityType::Multiline || e.type == EntityType::Leader) {
        // MLINE: 10 is the start point, 11 the vertices; LEADER: 10 the vertices
        if (e.type == EntityType::Multiline && !e.v.empty())
            e.v.erase(e.v.begin());
    }
    return Got::Entity;
}

Reader::KindReader Reader::kindReader(std::string_view type)
{
    static const std::unordered_map<std::string_view, KindReader> readers = {
        {"LINE", &Reader::readPointLineArc},
        {"POINT", &Reader::readPointLineArc},
        {"CIRCLE", &Reader::readPointLineArc},
        {"ARC", &Reader::readPointLineArc},
        {"ELLIPSE", &Reader::readEllipse},
        {"TEXT", &Reader::readText},
        {"ATTDEF", &Reader::readText},
        {"ATTRIB", &Reader::readText},
        {"MTEXT", &Reader::readMText},
        {"INSERT", &Reader::readInsert},
        {"LWPOLYLINE", &Reader::readLwPolyline},
        {"POLYLINE", &Reader::readPolyline},
        {"HATCH", &Reader::readHatch},
        {"IMAGE", &Reader::readImage},
    };
    const auto it = readers.find(trimBlanks(type));
    return it != readers.end() ? it->second : &Reader::readKept;
}

bool Reader::readEntity(std::string_view type, Entity& e, AttribDef* def, bool* isDef, bool* isEnd,
                        std::string_view endName)
{
    // one list for every entity: its room stays from one to the next
    Tags& tags = entityTags_;
    bool onPage = false;
    size_t xdataAt = 0;
    collectEntity(tags, onPage, xdataAt);
    *isDef = false;
    *isEnd = false;
    if (eq(type, endName)) {
        *isEnd = true;
        return false;
    }
    paper_ = onPage;
    if ((this->*kindReader(type))(type, tags, e, *def) == Got::Definition) {
        *isDef = true;
        return true;
    }
    // the extended data: every group from the first 1001 on, as keepRaw keeps it
    if (xdataAt < tags.size()) {
        RawTags x;
        for (size_t k = xdataAt; k < tags.size(); ++k)
            x.push_back({tags[k].code, rawValue(tags[k])});
        e.ext().xdata = std::move(x);
    }
    applyOwnXdata(e);
    return true;
}

Reader::Ended Reader::readEntities(std::vector<Entity>* into, std::vector<AttribDef>* defs, std::string_view endName)
{
    Tag t;
    const bool block = eq(endName, "ENDBLK");
    // between entities nothing read before is looked at again
    while ((lex_.safePoint(), lex_.next(t))) {
        if (t.code != 0)
            continue;
        if (eq(t.v, "ENDSEC")) {
            lex_.push(t);
            return Ended::AtSection;
        }
        if (block && eq(t.v, "BLOCK")) {
            // a block left open ends where the next one begins
            lex_.push(t);
            return Ended::AtBlock;
        }
        Entity e;
        AttribDef d;
        bool isDef = false, isEnd = false;
        const std::string_view type = t.v;
        const bool ok = readEntity(type, e, &d, &isDef, &isEnd, endName);
        if (isEnd)
            return Ended::AtEnd;
        if (!ok)
            continue;
        if (isDef) {
            if (defs) defs->push_back(d);
            else doc_.modelAttribDefs().push_back(d);
            continue;
        }
        if (into) {
            into->push_back(std::move(e));
        } else if (paper_) {
            // the active page's entities stand in the ENTITIES section, marked so
            paperBlocks_[tableKey(QStringLiteral("*Paper_Space"))].push_back(std::move(e));
        } else {
            const bool isInsert = e.type == EntityType::Insert;
            QByteArray name;
            if (isInsert && e.extra) {
                name = e.extra->name.toUtf8();
                e.extra->name.clear();
                if (e.extra->xdata.empty() && !e.hasAttribs())
                    e.extra.reset();
                else if (*std::as_const(e).extra == EntityExtra::none())
                    e.extra.resetExtra();   // the values alone are held
            }
            const EntityId id = doc_.addEntity(std::move(e));
            entitiesAhead_.ahead(doc_.entities_);
            if (isInsert)
                pendingModelBlocks_.push_back({size_t(id - 1), name});
            if (progress_) {
                const int pc = lex_.percent();
                if (pc != lastPercent_) {
                    lastPercent_ = pc;
                    if (!progress_(pc)) { stopped_ = true; return Ended::AtEnd; }
                }
            }
        }
    }
    return Ended::AtFileEnd;
}

} // namespace dxf_detail

using dxf_detail::Reader;

namespace {

// A DWG, or DXF in its binary form: refused with the reason.
bool refused(const QByteArray& bytes, const QString& path, QString* error)
{
    if (bytes.startsWith("AC10") || bytes.startsWith("AC1.")) {
        if (error) *error = dwgCannotBeReadMessage(path);
        return true;
    }
    if (bytes.startsWith("AutoCAD Binary DXF")) {
        if (error) *error = QStringLiteral("Chương trình chỉ đọc bản vẽ DXF dạng văn bản (ASCII), không đọc DXF nhị phân.");
        return true;
    }
    return false;
}

} // namespace

bool readDxf(const QByteArray& bytes, CadDocument& doc, QString* error, const DxfProgress& progress, QString* note)
{
    if (refused(bytes, QString(), error))
        return false;
    Reader r(bytes, doc, progress);
    if (!r.run(error))
        return false;
    if (note) *note = r.note();
    return true;
}

bool readDxfFile(const QString& path, CadDocument& doc, QString* error, const DxfProgress& progress, QString* note)
{
    if (path.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive)) {
        if (error) *error = dwgCannotBeReadMessage(path);
        return false;
    }
    // The file is read twice a block at a time, never held whole: once to
    // count its entities and check its bytes, once to read it.
    // (blocks smaller than the device's own buffer, as the tests make them,
    // are read through it: a call to the system for every few lines would
    // cost more than the reading)
    constexpr size_t kDeviceBuffer = 16384;
    QFile file(path);
    const QIODevice::OpenMode mode =
        dxf_detail::readBlockSize() < kDeviceBuffer ? QIODevice::ReadOnly : QIODevice::ReadOnly | QIODevice::Unbuffered;
    if (!file.open(mode)) {
        if (error) *error = file.errorString();
        return false;
    }
    const auto readFailed = [&] {
        if (error) *error = file.errorString();
        return false;
    };
    dxf_detail::Scan scan;
    QByteArray head;
    {
        std::vector<char> buf(dxf_detail::readBlockSize());
        qsizetype have = 0;
        for (;;) {
            if (have == qsizetype(buf.size()))
                buf.resize(buf.size() * 2);   // a line longer than the block
            const qint64 got = file.read(buf.data() + have, qint64(buf.size()) - have);
            if (got < 0)
                return readFailed();
            if (head.isEmpty() && got > 0)
                head = QByteArray(buf.data(), qsizetype(std::min<qint64>(got + have, 64)));
            have += qsizetype(got);
            const bool last = got == 0;
            const char* rest = dxf_detail::scanBytes(buf.data(), buf.data() + have, last, scan);
            if (last)
                break;
            have -= qsizetype(rest - buf.data());
            std::memmove(buf.data(), rest, size_t(have));
        }
    }
    if (refused(head, path, error))
        return false;
    if (!file.seek(0))
        return readFailed();
    head = file.read(head.size());
    Reader r(&file, file.size(), head, scan, doc, progress);
    const bool ok = r.run(error);
    if (r.readFailed())
        return readFailed();
    if (!ok)
        return false;
    if (note) *note = r.note();
    doc.setFileName(path);
    return true;
}

} // namespace platform::cad
