#pragma once
// The parts of the DXF writer (dxf_writer.cpp: sections and tables;
// dxf_write_entities.cpp: the entities the model holds; dxf_write_kept.cpp:
// the kinds kept as read and their stand-ins in R12). Not for use outside.

#include "platform/cad/dxf.h"
#include "platform/cad/dxf_kept.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

namespace platform::cad::dxf_detail {

class Out {
public:
    Out(bool r12, bool utf8, bool counting, QIODevice* device)
        : r12_(r12), utf8_(utf8), counting_(counting), device_(device)
    {
        if (!counting_) buf_.reserve(device_ ? kFlushAt + 4096 : 1 << 20);
    }
    void tag(int code, std::string_view v)
    {
        if (counting_)
            return;
        // the whole group made here and appended once: codes right-aligned in
        // three columns, as most writers do
        char line[160];
        char* p = line;
        char c[16];
        auto r = std::to_chars(c, c + sizeof c, code);
        const int len = int(r.ptr - c);
        for (int i = len; i < 3; ++i) *p++ = ' ';
        std::memcpy(p, c, size_t(len));
        p += len;
        *p++ = '\n';
        if (v.size() <= sizeof line - 24) {
            std::memcpy(p, v.data(), v.size());
            p += v.size();
            *p++ = '\n';
            buf_.append(line, qsizetype(p - line));
        } else {
            buf_.append(line, qsizetype(p - line));
            buf_.append(v.data(), qsizetype(v.size()));
            buf_.append('\n');
        }
        if (device_ && buf_.size() >= kFlushAt)
            flush();
    }
    void tag(int code, const char* v) { tag(code, std::string_view(v)); }
    void tag(int code, const QByteArray& v) { tag(code, std::string_view(v.constData(), size_t(v.size()))); }
    void str(int code, const QString& s)
    {
        if (!counting_) tag(code, encode(s, utf8_));
    }
    // A real. A value that is not a finite number has no DXF spelling: it
    // marks the entity being written as bad instead of standing in as 0.
    void num(int code, double d)
    {
        if (!std::isfinite(d)) {
            bad_ = true;
            return;
        }
        if (counting_)
            return;
        char c[32];
        auto r = std::to_chars(c, c + sizeof c, d);
        std::string_view v(c, size_t(r.ptr - c));
        // keep a decimal point so readers take it for a real
        if (v.find_first_of(".eE") == std::string_view::npos) {
            *r.ptr = '.'; *(r.ptr + 1) = '0';
            v = std::string_view(c, size_t(r.ptr - c + 2));
        }
        tag(code, v);
    }
    void inum(int code, long long i)
    {
        if (counting_)
            return;
        char c[24];
        auto r = std::to_chars(c, c + sizeof c, i);
        tag(code, std::string_view(c, size_t(r.ptr - c)));
    }
    void hex(int code, unsigned h)
    {
        if (counting_)
            return;
        char c[16];
        auto r = std::to_chars(c, c + sizeof c, h, 16);
        for (char* p = c; p < r.ptr; ++p) *p = char(std::toupper(*p));
        tag(code, std::string_view(c, size_t(r.ptr - c)));
    }
    // ASCII, with "\U+XXXX" for the rest: every reader gets it back whole.
    static QByteArray encode(const QString& s, bool utf8)
    {
        QByteArray out;
        out.reserve(s.size());
        QString wide;  // UTF-8 output: the cleaned text, converted at the end
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t u = s[i].unicode();
            if (u >= 0x20 && u < 0x7F) {
                if (utf8) wide.append(QChar(u)); else out.append(char(u));
            } else if (u == '\t') {
                if (utf8) wide.append(QLatin1Char(' ')); else out.append(' ');
            } else if (u == '\n' || u == '\r') {
                // a line break must not end the value
                if (u == '\r' && i + 1 < s.size() && s[i + 1] == QLatin1Char('\n')) continue;
                if (utf8) wide.append(QLatin1String("\\P")); else out.append("\\P");
            } else if (u < 0x20) {
                if (utf8) wide.append(QLatin1Char('?')); else out.append('?');
            } else if (utf8) {
                wide.append(QChar(u));
            } else {
                char b[10];
                std::snprintf(b, sizeof b, "\\U+%04X", unsigned(u));
                out.append(b);
            }
        }
        return utf8 ? wide.toUtf8() : out;
    }
    bool r12() const { return r12_; }
    bool counting() const { return counting_; }
    bool bad() const { return bad_; }
    void check(double d) { if (!std::isfinite(d)) bad_ = true; }
    void clearBad() { bad_ = false; }
    // Sends what is buffered to the device; false once a write failed.
    bool flush()
    {
        if (device_ && !buf_.isEmpty() && !failed_) {
            failed_ = device_->write(buf_) != buf_.size();
            buf_.clear();
        }
        return !failed_;
    }
    QByteArray& bytes() { return buf_; }

private:
    static constexpr qsizetype kFlushAt = 4 << 20;
    QByteArray buf_;
    bool r12_;
    bool utf8_;
    bool counting_;
    QIODevice* device_;
    bool bad_ = false;
    bool failed_ = false;
};

// Group codes of reals (points, distances, angles, scales).
bool isRealCode(int code);
// The line weights DXF has (hundredths of mm), with -1 by layer, -2 by block, -3 default.
bool isLineweight(int w);
// A table name as DXF has it: the signs a name may not hold become "_" (a
// leading "*" marks names of the system's own and stays).
QString validName(const QString& name);
// The entity kinds an R12 file holds.
bool isR12Kind(const QByteArray& kind);

// The subclass markers an entity kind that R12 has carries in later versions:
// kept entities read from an R12 file have none, and readers of the later
// versions find their fields by them. Each entry: the kind, the marker after
// the common groups, and the group codes (ending in 0) the first marker
// holds when a second one follows for the rest.
struct Subclasses {
    const char* kind;
    const char* first;
    const char* second;
    int firstCodes[32];
};

const Subclasses* subclassesOf(const QByteArray& kind, const RawTags& r, size_t begin, size_t end);

struct ImageDef {
    RawTags tags;       // as read: file name, sizes, flags
    unsigned handle = 0;
    std::vector<std::pair<unsigned, unsigned>> reactors;   // (reactor, image)
};

class Writer {
public:
    Writer(const CadDocument& doc, const DxfWriteOptions& opt)
        : d_(doc), version_(opt.version), utf8_(opt.version == DxfVersion::R2007)
    {
    }
    Writer(const CadDocument& doc, const DxfWriteOptions& opt, const DxfEntityChange* change)
        : Writer(doc, opt)
    {
        change_ = change;
    }
    // Writes the drawing to `device`, or into bytes() when it is null.
    bool run(QIODevice* device, QString* error, QString* note);
    QByteArray takeBytes() { return std::move(o_.bytes()); }

private:
    bool r12() const { return version_ == DxfVersion::R12; }
    bool trueColors() const { return version_ > DxfVersion::R2000; }   // group 420: AC1018 and later
    unsigned h() { return handle_++; }
    void pass();
    void header();
    void classes();
    void tables();
    void tableHead(const char* name, unsigned handle, int count);
    void tableEnd() { o_.tag(0, "ENDTAB"); }
    void recordHead(const char* type, unsigned handle, unsigned owner, const char* subclass);
    void dimStyles(unsigned table);
    void blocks();
    void entities();
    void objects();
    void entity(const Entity& e, unsigned owner);
    unsigned entityHead(const char* type, const Entity& e, unsigned owner, const char* subclass);
    unsigned subHead(const char* type, int layer, unsigned owner);
    void layerOf(int layer);
    void colorOf(int color, std::uint32_t trueColor = kNoTrueColor);
    void xdata(const Entity& e, const QList<QPair<QByteArray, QByteArray>>& own);
    void textEntity(const Entity& e, unsigned owner);
    void mtextAsTexts(const Entity& e, unsigned owner);
    void polyline(const Entity& e, unsigned owner, int kind);
    void insert(const Entity& e, unsigned owner);
    void attdef(const AttribDef& a, unsigned owner);
    template <class A>
    void attribute(const A& a, const QString& text, const char* subclass, const QString* prompt);
    void hatch(const Entity& e, unsigned owner);
    void image(const Entity& e, unsigned owner);
    void kept(const Entity& e, unsigned owner);
    void raw(const Entity& e, const RawTags& r, unsigned owner);
    bool standIn(const Entity& e, const QByteArray& kind, unsigned owner);
    void leaveOut(const QByteArray& kind) { ++leftOut_[kind]; }
    // A group kept as read: text in the encoding written, a real checked.
    void keptGroup(const RawTag& t)
    {
        if (dxf_detail::isTextCode(t.first)) {
            const bool ascii = std::all_of(t.second.begin(), t.second.end(), [](char c) { return (unsigned char)c < 0x80; });
            if (ascii) o_.tag(t.first, t.second);
            else o_.str(t.first, QString::fromUtf8(t.second));
        } else if (isRealCode(t.first) && !std::isfinite(t.second.trimmed().toDouble())) {
            o_.num(t.first, t.second.trimmed().toDouble());   // not a number: marks the entity bad
        } else {
            o_.tag(t.first, t.second);
        }
    }
    void checkEntity(const Entity& e, const QByteArray& kind);
    QString describe(const Entity& e, const QByteArray& kind) const;
    const QByteArray& styleName(int i)
    {
        if (styleNames_.empty())
            for (const TextStyle& s : d_.textStyles())
                styleNames_.push_back(Out::encode(validName(s.name), utf8_));
        return (i >= 0 && i < int(styleNames_.size())) ? styleNames_[size_t(i)] : styleNames_[0];
    }
    ImageDef* imageDefOf(const Entity& e);

    // The extents written: the drawing's, or those of the drawing as changed.
    Box extents() const { return change_ ? change_->extents() : d_.GetExtentRect(); }

    const CadDocument& d_;
    const DxfEntityChange* change_ = nullptr;
    Entity changed_;              // the entity being written, as changed
    DxfVersion version_;
    bool utf8_;
    Out o_{false, false, true, nullptr};
    std::vector<QByteArray> layerNames_, styleNames_;
    unsigned handle_ = 0x30;
    unsigned seed_ = 0;           // the next free handle, from the counting pass
    unsigned modelRecord_ = 0, paperRecord_ = 0, blockRecordTable_ = 0;
    std::vector<unsigned> blockRecords_, styleRecords_, linetypeRecords_;
    // The style records the shapes and texts of line types point to: the
    // drawing's own text style of that name, or a record written for them
    // (a shape file, or a text style named after the font).
    struct ShapeStyle {
        QString file;
        bool text = false;
        int ownStyle = -1;
        unsigned handle = 0;
    };
    std::vector<ShapeStyle> shapeStyles_;
    unsigned shapeStyleHandle(const LinetypeShape& sh) const;
    unsigned rootDict_ = 0, groupDict_ = 0, imageDict_ = 0;
    std::vector<ImageDef> imageDefs_;
    std::map<QByteArray, int> leftOut_;
    QString error_;
    // pages: the block record of each (the first is paperRecord_), its LAYOUT
    // object, the dictionary of layouts; paper_ while a page's entities are written
    std::vector<unsigned> pageRecords_, pageLayouts_;
    unsigned layoutDict_ = 0, modelLayout_ = 0;
    bool paper_ = false;
    // blocks written: what came with an external reference is not, nor a
    // detached reference no insert refers to any more
    std::vector<char> blockWritten_;
    bool blockIsWritten(int block) const { return block >= 0 && block < int(blockWritten_.size()) && blockWritten_[size_t(block)]; }
    void whichBlocks();
    void page(const PaperLayout& p, unsigned owner);
    void viewport(const PaperViewport& v, unsigned owner);
    void layouts();
    int block_ = -1;              // the block being written, -1 the model space
    EntityId entityNo_ = 0;       // its entity's number (model space) or place in the block
};

} // namespace platform::cad::dxf_detail
