// DXF writer: R12 (no handles) or R2000 and later (handles, owners, subclass
// markers, block records and the OBJECTS section). A drawing is written in
// two passes: the first writes nothing but counts the handles (the header
// names the next free one) and finds what cannot be written, so a refused
// drawing touches no file; the second writes, to the file as it goes.

#include "platform/cad/dxf.h"

#include "platform/cad/dxf_curves.h"
#include "platform/cad/dxf_kept.h"
#include "platform/cad/dxf_mtext.h"
#include "platform/cad/geometry.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

namespace platform::cad {
namespace {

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
        char c[16];
        auto r = std::to_chars(c, c + sizeof c, code);
        // codes right-aligned in three columns, as most writers do
        const int len = int(r.ptr - c);
        for (int i = len; i < 3; ++i) buf_.append(' ');
        buf_.append(c, qsizetype(len));
        buf_.append('\n');
        buf_.append(v.data(), qsizetype(v.size()));
        buf_.append('\n');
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
bool isRealCode(int code)
{
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059);
}

// The line weights DXF has (hundredths of mm), with -1 by layer, -2 by block, -3 default.
bool isLineweight(int w)
{
    static const int legal[] = {-3, -2, -1, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90,
                                100, 106, 120, 140, 158, 200, 211};
    return std::find(std::begin(legal), std::end(legal), w) != std::end(legal);
}

// A table name as DXF has it: the signs a name may not hold become "_" (a
// leading "*" marks names of the system's own and stays).
QString validName(const QString& name)
{
    static const QString forbidden = QStringLiteral("<>/\\\":;?*=`");
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (forbidden.contains(out[i]) && !(i == 0 && out[i] == QLatin1Char('*')))
            out[i] = QLatin1Char('_');
    return out;
}

// The entity kinds an R12 file holds.
bool isR12Kind(const QByteArray& kind)
{
    static const char* kinds[] = {"LINE", "POINT", "CIRCLE", "ARC", "TRACE", "SOLID", "TEXT", "SHAPE", "INSERT",
                                  "ATTDEF", "POLYLINE", "3DFACE", "VIEWPORT", "DIMENSION"};
    for (const char* k : kinds)
        if (kind == k) return true;
    return false;
}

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

const Subclasses* subclassesOf(const QByteArray& kind, const RawTags& r, size_t begin, size_t end)
{
    static const Subclasses simple[] = {
        {"SOLID", "AcDbTrace", nullptr, {0}},
        {"TRACE", "AcDbTrace", nullptr, {0}},
        {"3DFACE", "AcDbFace", nullptr, {0}},
        {"SHAPE", "AcDbShape", nullptr, {0}},
        {"VIEWPORT", "AcDbViewport", nullptr, {0}},
    };
    for (const Subclasses& s : simple)
        if (kind == s.kind) return &s;
    // AcDbDimension, then the kind's own part
    static const Subclasses dims[] = {
        {"DIMENSION", "AcDbDimension", "AcDbAlignedDimension", {2, 3, 10, 20, 30, 11, 21, 31, 12, 22, 32, 70, 71, 72, 41, 42, 1, 52, 53, 51, 210, 220, 230, 280, 73, 74, 75, 0}},
        {"DIMENSION", "AcDbDimension", "AcDbAlignedDimension", {2, 3, 10, 20, 30, 11, 21, 31, 12, 22, 32, 70, 71, 72, 41, 42, 1, 52, 53, 51, 210, 220, 230, 280, 73, 74, 75, 0}},
        {"DIMENSION", "AcDbDimension", "AcDb2LineAngularDimension", {2, 3, 10, 20, 30, 11, 21, 31, 12, 22, 32, 70, 71, 72, 41, 42, 1, 52, 53, 51, 210, 220, 230, 280, 73, 74, 75, 0}},
        {"DIMENSION", "AcDbDimension", "AcDbDiametricDimension", {2, 3, 10, 20, 30, 11, 21, 31, 12, 22, 32, 70, 71, 72, 41, 42, 1, 52, 53, 51, 210, 220, 230, 280, 73, 74, 75, 0}},
        {"DIMENSION", "AcDbDimension", "AcDbRadialDimension", {2, 3, 10, 20, 30, 11, 21, 31, 12, 22, 32, 70, 71, 72, 41, 42, 1, 52, 53, 51, 210, 220, 230, 280, 73, 74, 75, 0}},
        {"DIMENSION", "AcDbDimension", "AcDb3PointAngularDimension", {2, 3, 10, 20, 30, 11, 21, 31, 12, 22, 32, 70, 71, 72, 41, 42, 1, 52, 53, 51, 210, 220, 230, 280, 73, 74, 75, 0}},
        {"DIMENSION", "AcDbDimension", "AcDbOrdinateDimension", {2, 3, 10, 20, 30, 11, 21, 31, 12, 22, 32, 70, 71, 72, 41, 42, 1, 52, 53, 51, 210, 220, 230, 280, 73, 74, 75, 0}},
    };
    if (kind == "DIMENSION") {
        int type = 0;
        for (size_t i = begin; i < end; ++i)
            if (r[i].first == 70) type = r[i].second.trimmed().toInt() & 7;
        return &dims[std::clamp(type, 0, 6)];
    }
    if (kind == "POLYLINE") {
        int flags = 0;
        for (size_t i = begin; i < end; ++i)
            if (r[i].first == 70) flags = r[i].second.trimmed().toInt();
        static const Subclasses face{"POLYLINE", "AcDbPolyFaceMesh", nullptr, {0}};
        static const Subclasses mesh{"POLYLINE", "AcDbPolygonMesh", nullptr, {0}};
        static const Subclasses line3{"POLYLINE", "AcDb3dPolyline", nullptr, {0}};
        static const Subclasses line2{"POLYLINE", "AcDb2dPolyline", nullptr, {0}};
        return (flags & 64) ? &face : (flags & 16) ? &mesh : (flags & 8) ? &line3 : &line2;
    }
    if (kind == "VERTEX") {
        int flags = 0;
        for (size_t i = begin; i < end; ++i)
            if (r[i].first == 70) flags = r[i].second.trimmed().toInt();
        static const Subclasses record{"VERTEX", "AcDbFaceRecord", nullptr, {0}};
        static const Subclasses faceVertex{"VERTEX", "AcDbVertex", "AcDbPolyFaceMeshVertex", {0}};
        static const Subclasses meshVertex{"VERTEX", "AcDbVertex", "AcDbPolygonMeshVertex", {0}};
        static const Subclasses vertex3{"VERTEX", "AcDbVertex", "AcDb3dPolylineVertex", {0}};
        static const Subclasses vertex2{"VERTEX", "AcDbVertex", "AcDb2dVertex", {0}};
        if ((flags & 128) && !(flags & 64)) return &record;
        if (flags & 128) return &faceVertex;
        if (flags & 64) return &meshVertex;
        return (flags & 32) ? &vertex3 : &vertex2;
    }
    return nullptr;
}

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
    // Writes the drawing to `device`, or into bytes() when it is null.
    bool run(QIODevice* device, QString* error, QString* note);
    QByteArray takeBytes() { return std::move(o_.bytes()); }

private:
    bool r12() const { return version_ == DxfVersion::R12; }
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
    void colorOf(int color);
    void xdata(const Entity& e, const QList<QPair<QByteArray, QByteArray>>& own);
    void textEntity(const Entity& e, unsigned owner);
    void mtextAsTexts(const Entity& e, unsigned owner);
    void polyline(const Entity& e, unsigned owner, int kind);
    void insert(const Entity& e, unsigned owner);
    void attdef(const AttribDef& a, unsigned owner);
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

    const CadDocument& d_;
    DxfVersion version_;
    bool utf8_;
    Out o_{false, false, true, nullptr};
    std::vector<QByteArray> layerNames_, styleNames_;
    unsigned handle_ = 0x30;
    unsigned seed_ = 0;           // the next free handle, from the counting pass
    unsigned modelRecord_ = 0, paperRecord_ = 0, blockRecordTable_ = 0;
    std::vector<unsigned> blockRecords_, styleRecords_, linetypeRecords_;
    unsigned rootDict_ = 0, groupDict_ = 0, imageDict_ = 0;
    std::vector<ImageDef> imageDefs_;
    unsigned currentEntity_ = 0;  // handle of the entity being written (owner of its parts)
    std::map<QByteArray, int> leftOut_;
    QString error_;
    int block_ = -1;              // the block being written, -1 the model space
    EntityId entityNo_ = 0;       // its entity's number (model space) or place in the block
};

QString Writer::describe(const Entity& e, const QByteArray& kind) const
{
    const QString layer = d_.LayerGetName(e.layer);
    if (block_ >= 0)
        return QStringLiteral("đối tượng %1 thứ %2 trong khối \"%3\" (lớp \"%4\")")
            .arg(QString::fromLatin1(kind)).arg(entityNo_).arg(d_.BlockGetName(block_), layer);
    return QStringLiteral("đối tượng %1 số %2 (lớp \"%3\")").arg(QString::fromLatin1(kind)).arg(entityNo_).arg(layer);
}

void Writer::checkEntity(const Entity& e, const QByteArray& kind)
{
    if (!o_.bad())
        return;
    if (error_.isEmpty())
        error_ = QStringLiteral("Không ghi được bản vẽ DXF: %1 có tọa độ hoặc kích thước không phải là số "
                                "(vô cùng hoặc không xác định). Hãy sửa hoặc xóa đối tượng này rồi ghi lại.")
                     .arg(describe(e, kind));
    o_.clearBad();
}

void Writer::header()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "HEADER");
    o_.tag(9, "$ACADVER");
    o_.tag(1, r12() ? "AC1009" : utf8_ ? "AC1021" : "AC1015");
    if (!r12()) {
        o_.tag(9, "$HANDSEED");
        o_.hex(5, seed_);
        o_.tag(9, "$DWGCODEPAGE");
        o_.tag(3, "ANSI_1252");
    }
    Box ext = d_.GetExtentRect();
    if (!ext.valid() || !std::isfinite(ext.minX) || !std::isfinite(ext.minY) || !std::isfinite(ext.maxX) ||
        !std::isfinite(ext.maxY))
        ext = Box{0, 0, 0, 0};
    o_.tag(9, "$INSBASE");
    o_.num(10, 0); o_.num(20, 0); o_.num(30, 0);
    o_.tag(9, "$EXTMIN");
    o_.num(10, ext.minX); o_.num(20, ext.minY); o_.num(30, 0);
    o_.tag(9, "$EXTMAX");
    o_.num(10, ext.maxX); o_.num(20, ext.maxY); o_.num(30, 0);
    // the variables kept as read; one whose value is no number is left to its default
    const RawTags& vars = d_.keptHeader();
    for (size_t i = 0; i < vars.size();) {
        size_t end = i + 1;
        while (end < vars.size() && vars[end].first != 9) ++end;
        bool sound = true;
        for (size_t k = i; k < end; ++k)
            if (isRealCode(vars[k].first) && !std::isfinite(vars[k].second.trimmed().toDouble())) sound = false;
        for (size_t k = i; sound && k < end; ++k)
            keptGroup(vars[k]);
        i = end;
    }
    o_.tag(0, "ENDSEC");
}

void Writer::classes()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "CLASSES");
    if (!imageDefs_.empty()) {
        // the raster image kinds are classes of their own
        struct C { const char* dxf; const char* cpp; int flags; bool entity; };
        static const C images[] = {{"IMAGE", "AcDbRasterImage", 127, true},
                                   {"IMAGEDEF", "AcDbRasterImageDef", 0, false},
                                   {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", 1, false}};
        for (const C& c : images) {
            o_.tag(0, "CLASS");
            o_.tag(1, c.dxf);
            o_.tag(2, c.cpp);
            o_.tag(3, "ISM");
            o_.inum(90, c.flags);
            if (utf8_) o_.inum(91, 0);
            o_.inum(280, 0);
            o_.inum(281, c.entity ? 1 : 0);
        }
    }
    o_.tag(0, "ENDSEC");
}

void Writer::tableHead(const char* name, unsigned handle, int count)
{
    o_.tag(0, "TABLE");
    o_.tag(2, name);
    if (!r12()) {
        o_.hex(5, handle);
        o_.tag(330, "0");
        o_.tag(100, "AcDbSymbolTable");
    }
    o_.inum(70, count);
}

void Writer::recordHead(const char* type, unsigned handle, unsigned owner, const char* subclass)
{
    o_.tag(0, type);
    if (!r12()) {
        o_.hex(5, handle);
        o_.hex(330, owner);
        o_.tag(100, "AcDbSymbolTableRecord");
        o_.tag(100, subclass);
    }
}

void Writer::tables()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "TABLES");
    // the records other tables refer to by handle get theirs first
    if (!r12()) {
        blockRecordTable_ = h();
        modelRecord_ = h();
        paperRecord_ = h();
        blockRecords_.clear();
        for (int i = 0; i < d_.CountBlocks(); ++i)
            blockRecords_.push_back(h());
    }
    // VPORT
    unsigned t = h();
    tableHead("VPORT", t, 1);
    recordHead("VPORT", h(), t, "AcDbViewportTableRecord");
    o_.tag(2, "*ACTIVE");
    o_.inum(70, 0);
    o_.num(10, 0); o_.num(20, 0); o_.num(11, 1); o_.num(21, 1);
    Box ext = d_.GetExtentRect();
    if (!ext.valid() || !std::isfinite(ext.maxX - ext.minX) || !std::isfinite(ext.maxY - ext.minY))
        ext = Box{0, 0, 100, 100};
    o_.num(12, (ext.minX + ext.maxX) / 2); o_.num(22, (ext.minY + ext.maxY) / 2);
    o_.num(40, std::max(ext.maxY - ext.minY, 1e-6) * 1.1);
    o_.num(41, 1.5);
    tableEnd();
    // LTYPE
    const auto& lts = d_.linetypes();
    t = h();
    tableHead("LTYPE", t, int(lts.size()) + (r12() ? 0 : 2));
    auto ltype = [&](const QString& name, const QString& desc, const std::vector<double>& dashes) {
        const unsigned rec = h();
        recordHead("LTYPE", rec, t, "AcDbLinetypeTableRecord");
        o_.str(2, validName(name));
        o_.inum(70, 0);
        o_.str(3, desc);
        o_.inum(72, 65);
        o_.inum(73, qsizetype(dashes.size()));
        double total = 0;
        for (double x : dashes) total += std::fabs(x);
        o_.num(40, total);
        for (double x : dashes) {
            o_.num(49, x);
            if (!r12()) o_.inum(74, 0);
        }
        return rec;
    };
    if (!r12()) {
        ltype(QStringLiteral("ByBlock"), QString(), {});
        ltype(QStringLiteral("ByLayer"), QString(), {});
    }
    linetypeRecords_.clear();
    for (const Linetype& lt : lts)
        linetypeRecords_.push_back(ltype(lt.name, lt.description, lt.dashes));
    tableEnd();
    // LAYER
    const auto& layers = d_.layers();
    t = h();
    tableHead("LAYER", t, int(layers.size()));
    QSet<QString> written;
    for (const Layer& l : layers) {
        // names that differ only in signs a name may not hold become one layer
        const QString name = validName(l.name.isEmpty() ? QStringLiteral("0") : l.name);
        if (written.contains(tableKey(name)))
            continue;
        written.insert(tableKey(name));
        recordHead("LAYER", h(), t, "AcDbLayerTableRecord");
        o_.str(2, name);
        o_.inum(70, (l.frozen ? 1 : 0) | (l.locked ? 4 : 0));
        const int color = l.color >= 1 && l.color <= 255 ? l.color : 7;
        o_.inum(62, l.visible ? color : -color);
        const Linetype* lt = d_.GetLinetypeByID(l.linetype);
        o_.str(6, lt ? validName(lt->name) : QStringLiteral("Continuous"));
        if (!r12()) {
            const int w = l.lineweight;
            o_.inum(370, isLineweight(w) && w != -1 && w != -2 ? w : -3);
            for (const RawTag& x : l.xdata) keptGroup(x);
        }
    }
    tableEnd();
    // STYLE
    const auto& styles = d_.textStyles();
    const unsigned styleTable = h();
    tableHead("STYLE", styleTable, int(styles.size()));
    styleRecords_.clear();
    for (const TextStyle& s : styles) {
        styleRecords_.push_back(h());
        recordHead("STYLE", styleRecords_.back(), styleTable, "AcDbTextStyleTableRecord");
        o_.str(2, validName(s.name));
        o_.inum(70, 0);
        o_.num(40, s.height);
        o_.num(41, s.widthFactor);
        o_.num(50, s.oblique);
        o_.inum(71, 0);
        o_.num(42, s.height > 0 ? s.height : 2.5);
        o_.str(3, s.font);
        o_.str(4, s.bigFont);
    }
    tableEnd();
    // VIEW, UCS empty
    t = h(); tableHead("VIEW", t, 0); tableEnd();
    t = h(); tableHead("UCS", t, 0); tableEnd();
    // APPID
    QStringList apps{QStringLiteral("ACAD"), QStringLiteral("BRELKO")};
    for (const QString& a : d_.appIds())
        if (!apps.contains(a, Qt::CaseInsensitive)) apps << a;
    t = h();
    tableHead("APPID", t, int(apps.size()));
    for (const QString& a : apps) {
        recordHead("APPID", h(), t, "AcDbRegAppTableRecord");
        o_.str(2, a);
        o_.inum(70, 0);
    }
    tableEnd();
    dimStyles(h());
    // BLOCK_RECORD
    if (!r12()) {
        tableHead("BLOCK_RECORD", blockRecordTable_, d_.CountBlocks() + 2);
        auto rec = [&](unsigned r, const QString& name) {
            recordHead("BLOCK_RECORD", r, blockRecordTable_, "AcDbBlockTableRecord");
            o_.str(2, name);
        };
        rec(modelRecord_, QStringLiteral("*Model_Space"));
        rec(paperRecord_, QStringLiteral("*Paper_Space"));
        for (int i = 0; i < d_.CountBlocks(); ++i)
            rec(blockRecords_[size_t(i)], validName(d_.BlockGetName(i)));
        tableEnd();
    }
    o_.tag(0, "ENDSEC");
}

void Writer::dimStyles(unsigned t)
{
    const DimStyleTable& styles = d_.dimStyles();
    const bool haveStandard = styles.indexOf(QStringLiteral("Standard")) >= 0;
    tableHead("DIMSTYLE", t, styles.size() + (haveStandard ? 0 : 1));
    if (!r12()) o_.tag(100, "AcDbDimStyleTable");
    auto head = [&](const QString& name, int flags) {
        o_.tag(0, "DIMSTYLE");
        if (!r12()) {
            o_.hex(105, h());
            o_.hex(330, t);
            o_.tag(100, "AcDbSymbolTableRecord");
            o_.tag(100, "AcDbDimStyleTableRecord");
        }
        o_.str(2, validName(name));
        o_.inum(70, flags);
    };
    if (!haveStandard)
        head(QStringLiteral("Standard"), 0);
    for (const DimStyle& s : styles.all()) {
        head(s.name, s.flags);
        for (const RawTag& g : s.raw) {
            // R12 knows the variables of its own time only
            const int c = g.first;
            if (r12() && !((c >= 3 && c <= 7) || (c >= 40 && c <= 48) || (c >= 71 && c <= 78) ||
                           (c >= 140 && c <= 147) || (c >= 170 && c <= 178)))
                continue;
            if (!r12() && c >= 5 && c <= 7)
                continue;  // arrow names: by handle below
            keptGroup(g);
        }
        if (r12()) {
            for (int k = 1; k < 4; ++k)
                if (!s.blocks[k].isEmpty()) o_.str(4 + k, validName(s.blocks[k]));
            continue;
        }
        const int st = d_.textStyleIndex(s.textStyle);
        if (st >= 0 && st < int(styleRecords_.size())) o_.hex(340, styleRecords_[size_t(st)]);
        for (int k = 0; k < 4; ++k) {
            const int b = s.blocks[k].isEmpty() ? -1 : d_.GetBlockByName(s.blocks[k]);
            if (b >= 0 && b < int(blockRecords_.size())) o_.hex(341 + k, blockRecords_[size_t(b)]);
        }
        if (utf8_)
            for (int k = 0; k < 3; ++k) {
                const int lt = s.linetypes[k].isEmpty() ? -1 : d_.linetypeIndex(s.linetypes[k]);
                if (lt >= 0 && lt < int(linetypeRecords_.size())) o_.hex(345 + k, linetypeRecords_[size_t(lt)]);
            }
    }
    tableEnd();
}

void Writer::blocks()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "BLOCKS");
    auto begin = [&](const QString& name, unsigned record, const Point3& base, int flags, const QString& layer) {
        o_.tag(0, "BLOCK");
        if (!r12()) {
            o_.hex(5, h());
            o_.hex(330, record);
            o_.tag(100, "AcDbEntity");
        }
        o_.str(8, layer);
        if (!r12()) o_.tag(100, "AcDbBlockBegin");
        o_.str(2, name);
        o_.inum(70, flags);
        o_.num(10, base.x); o_.num(20, base.y); o_.num(30, base.z);
        o_.str(3, name);
        o_.tag(1, "");
    };
    auto end = [&](unsigned record, const QString& layer) {
        o_.tag(0, "ENDBLK");
        if (!r12()) {
            o_.hex(5, h());
            o_.hex(330, record);
            o_.tag(100, "AcDbEntity");
        }
        o_.str(8, layer);
        if (!r12()) o_.tag(100, "AcDbBlockEnd");
    };
    if (!r12()) {
        begin(QStringLiteral("*Model_Space"), modelRecord_, {}, 0, QStringLiteral("0"));
        end(modelRecord_, QStringLiteral("0"));
        begin(QStringLiteral("*Paper_Space"), paperRecord_, {}, 0, QStringLiteral("0"));
        end(paperRecord_, QStringLiteral("0"));
    }
    for (int i = 0; i < d_.CountBlocks() && error_.isEmpty(); ++i) {
        const Block* b = d_.GetBlockByID(i);
        const unsigned rec = r12() ? 0 : blockRecords_[size_t(i)];
        int flags = b->flags & ~(4 | 8 | 16 | 32);
        if (!b->attribs.empty()) flags |= 2;
        begin(validName(b->name), rec, b->base, flags, QStringLiteral("0"));
        if (o_.bad() && error_.isEmpty()) {
            error_ = QStringLiteral("Không ghi được bản vẽ DXF: điểm gốc của khối \"%1\" không phải là số.").arg(b->name);
            o_.clearBad();
        }
        block_ = i;
        entityNo_ = 0;
        for (const Entity& e : b->entities) {
            ++entityNo_;
            entity(e, rec);
        }
        for (const AttribDef& a : b->attribs) {
            attdef(a, rec);
            if (o_.bad() && error_.isEmpty()) {
                error_ = QStringLiteral("Không ghi được bản vẽ DXF: thuộc tính \"%1\" của khối \"%2\" có tọa độ "
                                        "không phải là số.").arg(a.tag, b->name);
                o_.clearBad();
            }
        }
        block_ = -1;
        end(rec, QStringLiteral("0"));
    }
    o_.tag(0, "ENDSEC");
}

void Writer::layerOf(int layer)
{
    // names are encoded once: a big drawing names its few layers a million times
    if (layer < 0 || layer >= int(d_.layers().size()))
        layer = 0;
    if (o_.counting())
        return;
    if (layerNames_.empty())
        for (const Layer& l : d_.layers())
            layerNames_.push_back(Out::encode(validName(l.name.isEmpty() ? QStringLiteral("0") : l.name), utf8_));
    o_.tag(8, layerNames_[size_t(layer)]);
}

void Writer::colorOf(int color)
{
    // 0 by block, 1..255; by layer (256) and what no index means are not written
    if (color >= 0 && color <= 255)
        o_.inum(62, color);
}

unsigned Writer::entityHead(const char* type, const Entity& e, unsigned owner, const char* subclass)
{
    o_.tag(0, type);
    unsigned handle = 0;
    if (!r12()) {
        handle = h();
        o_.hex(5, handle);
        o_.hex(330, owner);
        o_.tag(100, "AcDbEntity");
    }
    layerOf(e.layer);
    if (e.linetype == -2) o_.tag(6, "BYBLOCK");
    else if (const Linetype* lt = d_.GetLinetypeByID(e.linetype)) o_.str(6, validName(lt->name));
    colorOf(e.color);
    if (!r12() && e.lineweight != -1 && isLineweight(e.lineweight)) o_.inum(370, e.lineweight);
    if (e.linetypeScale != 1) o_.num(48, e.linetypeScale);
    if (subclass && !r12()) o_.tag(100, subclass);
    currentEntity_ = handle;
    return handle;
}

unsigned Writer::subHead(const char* type, int layer, unsigned owner)
{
    o_.tag(0, type);
    unsigned handle = 0;
    if (!r12()) {
        handle = h();
        o_.hex(5, handle);
        o_.hex(330, owner);
        o_.tag(100, "AcDbEntity");
    }
    layerOf(layer);
    return handle;
}

void Writer::xdata(const Entity& e, const QList<QPair<QByteArray, QByteArray>>& own)
{
    if (!own.isEmpty()) {
        o_.tag(1001, "BRELKO");
        for (const auto& [k, v] : own) {
            o_.tag(1000, k);
            o_.tag(1000, v);
        }
    }
    if (e.extra)
        for (const RawTag& t : e.extra->xdata)
            keptGroup(t);
}

void Writer::textEntity(const Entity& e, unsigned owner)
{
    entityHead("TEXT", e, owner, "AcDbText");
    const Vertex& p = e.v.empty() ? Vertex{} : e.v[0];
    const Vertex& q = e.v.size() > 1 ? e.v[1] : p;
    o_.num(10, p.x); o_.num(20, p.y); o_.num(30, p.z);
    o_.num(40, e.height);
    o_.str(1, e.text);
    if (e.rotation != 0) o_.num(50, e.rotation);
    if (e.widthFactor != 1) o_.num(41, e.widthFactor);
    if (e.oblique != 0) o_.num(51, e.oblique);
    o_.tag(7, styleName(e.style));
    const int hz = TextAlign::horizontal(e.align), vt = TextAlign::vertical(e.align);
    if (hz) o_.inum(72, hz);
    if (hz || vt) { o_.num(11, q.x); o_.num(21, q.y); o_.num(31, q.z); }
    if (!r12()) o_.tag(100, "AcDbText");
    if (vt) o_.inum(73, vt);
    xdata(e, {});
}

void Writer::mtextAsTexts(const Entity& e, unsigned owner)
{
    // R12 has no mtext: a text per line, the words without the format codes,
    // stacked from the attachment point as the mtext's lines stood
    const QStringList lines = dxf_detail::mtextLines(e.text);
    const int att = std::clamp(e.align, 1, 9);
    const int column = (att - 1) % 3, row = (att - 1) / 3;   // row 0 top, 1 middle, 2 bottom
    const double spacing = e.height * 5.0 / 3.0;
    const double a = e.rotation * M_PI / 180;
    const int n = int(lines.size());
    const Vertex at = e.v.empty() ? Vertex{} : e.v[0];
    for (int i = 0; i < n; ++i) {
        Entity t;
        t.type = EntityType::Text;
        t.layer = e.layer; t.color = e.color; t.linetype = e.linetype; t.lineweight = e.lineweight;
        t.style = e.style; t.height = e.height; t.rotation = e.rotation;
        t.text = lines[i];
        t.align = 6 + 3 * row + column;
        const double below = row == 0 ? i : row == 1 ? i - (n - 1) / 2.0 : i - (n - 1);
        const double dy = -below * spacing;
        t.v = {{at.x - dy * std::sin(a), at.y + dy * std::cos(a), at.z, 0, 0, 0}};
        t.v.push_back(t.v[0]);
        if (i == 0 && e.extra) t.ext().xdata = e.extra->xdata;
        textEntity(t, owner);
    }
}

void Writer::polyline(const Entity& e, unsigned owner, int kind)
{
    QList<QPair<QByteArray, QByteArray>> own;
    if (kind != 3) own.append({"KIND", QByteArray::number(kind)});
    if (kind == 18 && e.rotation != 0) own.append({"ROT", QByteArray::number(e.rotation, 'g', 17)});
    // smoothing codes DXF has no field for travel in our extended data
    if (e.fit != 0) own.append({"FIT", QByteArray::number(e.fit)});
    const bool flat = !e.is3d;
    const bool widths = std::any_of(e.v.begin(), e.v.end(), [](const Vertex& p) { return p.startWidth != 0 || p.endWidth != 0; });
    if (!r12() && flat && e.fit == 0) {
        entityHead("LWPOLYLINE", e, owner, "AcDbPolyline");
        o_.inum(90, qsizetype(e.v.size()));
        o_.inum(70, e.closed ? 1 : 0);
        if (e.width > 0 && !widths) o_.num(43, e.width);
        const double z = e.v.empty() ? 0 : e.v[0].z;
        if (z != 0) o_.num(38, z);
        for (const Vertex& p : e.v) {
            o_.num(10, p.x); o_.num(20, p.y);
            if (widths) {
                o_.num(40, p.startWidth != 0 || p.endWidth != 0 ? p.startWidth : e.width);
                o_.num(41, p.startWidth != 0 || p.endWidth != 0 ? p.endWidth : e.width);
            }
            if (p.bulge != 0) o_.num(42, p.bulge);
        }
        xdata(e, own);
        return;
    }
    const unsigned self = entityHead("POLYLINE", e, owner, e.is3d ? "AcDb3dPolyline" : "AcDb2dPolyline");
    o_.inum(66, 1);
    o_.num(10, 0); o_.num(20, 0); o_.num(30, flat && !e.v.empty() ? e.v[0].z : 0);
    int flags = (e.closed ? 1 : 0) | (e.is3d ? 8 : 0);
    if (e.fit == 1) flags |= 2;
    else if (e.fit == 5 || e.fit == 6 || e.fit == 8) flags |= 4;
    o_.inum(70, flags);
    if (e.width > 0) { o_.num(40, e.width); o_.num(41, e.width); }
    if (flags & 4) o_.inum(75, e.fit);
    xdata(e, own);
    for (const Vertex& p : e.v) {
        subHead("VERTEX", e.layer, self);
        if (!r12()) {
            o_.tag(100, "AcDbVertex");
            o_.tag(100, e.is3d ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
        }
        o_.num(10, p.x); o_.num(20, p.y); o_.num(30, p.z);
        if (!e.is3d) {
            if (p.startWidth != 0 || p.endWidth != 0) { o_.num(40, p.startWidth); o_.num(41, p.endWidth); }
            if (p.bulge != 0) o_.num(42, p.bulge);
        }
        o_.inum(70, e.is3d ? 32 : 0);
    }
    subHead("SEQEND", e.layer, self);
}

void Writer::attdef(const AttribDef& a, unsigned owner)
{
    o_.tag(0, "ATTDEF");
    if (!r12()) {
        o_.hex(5, h());
        o_.hex(330, owner);
        o_.tag(100, "AcDbEntity");
    }
    layerOf(a.layer);
    colorOf(a.color);
    if (!r12()) o_.tag(100, "AcDbText");
    o_.num(10, a.position.x); o_.num(20, a.position.y); o_.num(30, a.position.z);
    o_.num(40, a.height);
    o_.str(1, a.defaultValue);
    if (a.rotation != 0) o_.num(50, a.rotation);
    if (a.widthFactor != 1) o_.num(41, a.widthFactor);
    o_.tag(7, styleName(a.style));
    const int hz = TextAlign::horizontal(a.align), vt = TextAlign::vertical(a.align);
    if (hz) o_.inum(72, hz);
    if (hz || vt) { o_.num(11, a.alignPoint.x); o_.num(21, a.alignPoint.y); o_.num(31, a.alignPoint.z); }
    if (!r12()) o_.tag(100, "AcDbAttributeDefinition");
    o_.str(3, a.prompt.isEmpty() ? a.tag : a.prompt);
    o_.str(2, a.tag);
    o_.inum(70, a.flags);
    if (vt) o_.inum(74, vt);
}

void Writer::insert(const Entity& e, unsigned owner)
{
    const unsigned self = entityHead("INSERT", e, owner, "AcDbBlockReference");
    const bool attribs = e.hasAttribs();
    if (attribs) o_.inum(66, 1);
    o_.str(2, validName(d_.BlockGetName(e.block)));
    const Vertex& p = e.v.empty() ? Vertex{} : e.v[0];
    o_.num(10, p.x); o_.num(20, p.y); o_.num(30, p.z);
    if (e.sx != 1) o_.num(41, e.sx);
    if (e.sy != 1) o_.num(42, e.sy);
    if (e.sz != 1) o_.num(43, e.sz);
    if (e.rotation != 0) o_.num(50, e.rotation);
    xdata(e, {});
    if (!attribs)
        return;
    for (const AttribValue& a : e.attribs()) {
        subHead("ATTRIB", a.layer >= 0 ? a.layer : e.layer, self);
        colorOf(a.color);
        if (!r12()) o_.tag(100, "AcDbText");
        o_.num(10, a.position.x); o_.num(20, a.position.y); o_.num(30, a.position.z);
        o_.num(40, a.height);
        o_.str(1, a.value);
        if (a.rotation != 0) o_.num(50, a.rotation);
        if (a.widthFactor != 1) o_.num(41, a.widthFactor);
        o_.tag(7, styleName(a.style));
        const int hz = TextAlign::horizontal(a.align), vt = TextAlign::vertical(a.align);
        if (hz) o_.inum(72, hz);
        if (hz || vt) { o_.num(11, a.alignPoint.x); o_.num(21, a.alignPoint.y); o_.num(31, a.alignPoint.z); }
        if (!r12()) o_.tag(100, "AcDbAttribute");
        o_.str(2, a.tag);
        o_.inum(70, a.flags);
        if (vt) o_.inum(74, vt);
    }
    subHead("SEQEND", e.layer, self);
}

void Writer::hatch(const Entity& e, unsigned owner)
{
    if (!e.extra)
        return;
    const EntityExtra& x = *e.extra;
    if (r12()) {
        // R12 has no hatch: its boundaries stay as closed polylines
        for (const auto& path : x.paths) {
            Entity pl;
            pl.type = EntityType::Polyline;
            pl.layer = e.layer; pl.color = e.color;
            pl.v = path;
            pl.closed = true;
            polyline(pl, owner, 3);
        }
        return;
    }
    // edges as read, by path
    std::vector<std::pair<size_t, size_t>> exact(x.paths.size(), {0, 0});
    for (size_t i = 0; i + 1 < x.raw.size(); ++i) {
        if (x.raw[i].first != -1)
            continue;
        const size_t k = size_t(x.raw[i].second.toULongLong());
        size_t end = i + 2;
        while (end < x.raw.size() && x.raw[end].first != -1) ++end;
        if (k < x.paths.size() && x.raw[i + 1].first == -2 && x.raw[i + 1].second == dxf_detail::hatchPathFingerprint(x.paths[k]))
            exact[k] = {i + 2, end};
        i = end - 1;
    }
    const bool solid = x.name.compare(QLatin1String("SOLID"), Qt::CaseInsensitive) == 0;
    entityHead("HATCH", e, owner, "AcDbHatch");
    o_.num(10, 0); o_.num(20, 0); o_.num(30, x.paths.empty() || x.paths[0].empty() ? 0 : x.paths[0][0].z);
    o_.num(210, 0); o_.num(220, 0); o_.num(230, 1);
    o_.str(2, x.name);
    o_.inum(70, solid ? 1 : 0);
    o_.inum(71, 0);
    o_.inum(91, qsizetype(x.paths.size()));
    for (size_t k = 0; k < x.paths.size(); ++k) {
        const auto& path = x.paths[k];
        if (exact[k].second > exact[k].first) {
            for (size_t i = exact[k].first; i < exact[k].second; ++i)
                keptGroup(x.raw[i]);
            o_.inum(97, 0);
            continue;
        }
        o_.inum(92, 2 | 1);  // polyline path, external
        const bool bulges = std::any_of(path.begin(), path.end(), [](const Vertex& p) { return p.bulge != 0; });
        o_.inum(72, bulges ? 1 : 0);
        o_.inum(73, 1);
        o_.inum(93, qsizetype(path.size()));
        for (const Vertex& p : path) {
            o_.num(10, p.x); o_.num(20, p.y);
            if (bulges) o_.num(42, p.bulge);
        }
        o_.inum(97, 0);
    }
    o_.inum(75, 1);
    o_.inum(76, 1);
    if (!solid) {
        o_.num(52, e.rotation);
        o_.num(41, e.sx);
        o_.inum(77, 0);
        o_.inum(78, 0);
    }
    o_.inum(98, 0);
    xdata(e, {});
}

ImageDef* Writer::imageDefOf(const Entity& e)
{
    // the image's definition was kept after its own groups, from {0, IMAGEDEF} on
    if (!e.extra)
        return nullptr;
    const RawTags& r = e.extra->raw;
    auto at = std::find_if(r.begin(), r.end(), [](const RawTag& t) { return t.first == 0 && t.second == "IMAGEDEF"; });
    RawTags def(at == r.end() ? r.end() : at + 1, r.end());
    if (def.empty()) {
        // an image without one (made here): its file name and pixel count
        def.push_back({1, Out::encode(e.extra->name, utf8_)});
        def.push_back({10, QByteArray::number(e.extra->param0, 'g', 17)});
        def.push_back({20, QByteArray::number(e.extra->param1, 'g', 17)});
    }
    for (ImageDef& d : imageDefs_)
        if (d.tags == def) return &d;
    imageDefs_.push_back({std::move(def), 0, {}});
    return &imageDefs_.back();
}

void Writer::image(const Entity& e, unsigned owner)
{
    if (!e.extra)
        return;
    const EntityExtra& x = *e.extra;
    ImageDef* def = imageDefOf(e);
    const unsigned self = entityHead("IMAGE", e, owner, nullptr);
    const unsigned reactor = h();
    if (def) def->reactors.push_back({reactor, self});
    const Vertex p = e.v.empty() ? Vertex{} : e.v[0];
    bool wroteMarker = false, wroteGeometry = false;
    auto geometry = [&] {
        if (wroteGeometry) return;
        wroteGeometry = true;
        o_.num(10, p.x); o_.num(20, p.y); o_.num(30, p.z);
        o_.num(11, x.ux); o_.num(21, x.uy); o_.num(31, 0);
        o_.num(12, x.vx); o_.num(22, x.vy); o_.num(32, 0);
        o_.num(13, x.param0); o_.num(23, x.param1);
        if (!o_.counting() && def) o_.hex(340, def->handle);
    };
    // the groups as read, with the place, pixel vectors and size of the model
    for (const RawTag& t : x.raw) {
        if (t.first == 0)
            break;  // the definition follows
        switch (t.first) {
        case 100:
            o_.tag(100, t.second);
            wroteMarker = true;
            break;
        case 10: case 20: case 30: case 11: case 21: case 31: case 12: case 22: case 32: case 13: case 23:
        case 340: case 360:
            geometry();
            break;
        default:
            if (!wroteMarker) { o_.tag(100, "AcDbRasterImage"); wroteMarker = true; }
            keptGroup(t);
            break;
        }
    }
    if (!wroteMarker) o_.tag(100, "AcDbRasterImage");
    geometry();
    o_.hex(360, reactor);
    xdata(e, {});
}

void Writer::raw(const Entity& e, const RawTags& r, unsigned owner)
{
    // The kept groups, a part (VERTEX, SEQEND) wherever a 0 group stands. An
    // entity read from an R12 file has no subclass markers: the later
    // versions get them, where the kind's fields begin.
    unsigned self = 0;
    for (size_t i = 0; i < r.size();) {
        const QByteArray kind = r[i].second.trimmed();
        size_t end = i + 1;
        while (end < r.size() && r[end].first != 0) ++end;
        bool hasMarkers = false;
        for (size_t k = i + 1; k < end; ++k)
            if (r[k].first == 100) { hasMarkers = true; break; }
        if (i == 0) {
            self = entityHead(kind.constData(), e, owner, nullptr);
        } else {
            subHead(kind.constData(), e.layer, self);
        }
        const Subclasses* sub = (!r12() && !hasMarkers) ? subclassesOf(kind, r, i + 1, end) : nullptr;
        auto put = [&](const RawTag& t) {
            if (r12() && t.first == 100)
                return;
            if (t.first == 340 || t.first == 350 || t.first == 360)
                return;  // references into objects this file does not carry
            if (kind == "DIMENSION" && (t.first == 2 || t.first == 3)) {
                o_.str(t.first, validName(QString::fromUtf8(t.second)));   // its block and style
                return;
            }
            keptGroup(t);
        };
        if (!sub) {
            for (size_t k = i + 1; k < end; ++k) put(r[k]);
        } else {
            o_.tag(100, sub->first);
            auto inFirst = [&](int code) {
                for (const int* c = sub->firstCodes; *c; ++c)
                    if (*c == code) return true;
                return false;
            };
            if (sub->firstCodes[0] == 0) {
                if (sub->second) o_.tag(100, sub->second);
                for (size_t k = i + 1; k < end; ++k) put(r[k]);
            } else {
                for (size_t k = i + 1; k < end; ++k)
                    if (inFirst(r[k].first)) put(r[k]);
                o_.tag(100, sub->second);
                for (size_t k = i + 1; k < end; ++k)
                    if (!inFirst(r[k].first)) put(r[k]);
                // a rotated dimension ends with its own, empty part
                if (kind == "DIMENSION") {
                    int type = 0;
                    for (size_t k = i + 1; k < end; ++k)
                        if (r[k].first == 70) type = r[k].second.trimmed().toInt() & 7;
                    if (type == 0) o_.tag(100, "AcDbRotatedDimension");
                }
            }
        }
        if (i == 0) xdata(e, {});
        i = end;
    }
}

// Stand-ins in R12 for kinds it has no place for: a spline as the polyline of
// its points, a mesh as a polyface mesh, a ray or construction line as the
// line of it within the drawing's extents. False when the kind has none.
bool Writer::standIn(const Entity& e, const QByteArray& kind, unsigned owner)
{
    const RawTags& r = e.extra->raw;
    auto real = [](const RawTag& t) { return t.second.trimmed().toDouble(); };
    auto integer = [](const RawTag& t) { return t.second.trimmed().toInt(); };
    Entity base;
    base.layer = e.layer; base.color = e.color; base.linetype = e.linetype; base.linetypeScale = e.linetypeScale;
    if (kind == "SPLINE") {
        int degree = 3;
        std::vector<Point3> control, fit;
        std::vector<double> knots, weights;
        for (const RawTag& t : r) {
            switch (t.first) {
            case 71: degree = integer(t); break;
            case 40: knots.push_back(real(t)); break;
            case 41: weights.push_back(real(t)); break;
            case 10: control.push_back({real(t), 0, 0}); break;
            case 20: if (!control.empty()) control.back().y = real(t); break;
            case 30: if (!control.empty()) control.back().z = real(t); break;
            case 11: fit.push_back({real(t), 0, 0}); break;
            case 21: if (!fit.empty()) fit.back().y = real(t); break;
            case 31: if (!fit.empty()) fit.back().z = real(t); break;
            default: break;
            }
        }
        std::vector<Point3> pts = dxf_detail::bsplinePoints(degree, control, knots, weights);
        if (pts.size() < 2) pts = fit.size() >= 2 ? fit : control;
        if (pts.size() < 2)
            return false;
        Entity pl = base;
        pl.type = EntityType::Polyline;
        for (const Point3& p : pts) {
            pl.v.push_back({p.x, p.y, p.z, 0, 0, 0});
            if (p.z != pts[0].z) pl.is3d = true;
        }
        polyline(pl, owner, 3);
        return true;
    }
    if (kind == "RAY" || kind == "XLINE") {
        Point3 p, dir;
        for (const RawTag& t : r) {
            switch (t.first) {
            case 10: p.x = real(t); break;
            case 20: p.y = real(t); break;
            case 30: p.z = real(t); break;
            case 11: dir.x = real(t); break;
            case 21: dir.y = real(t); break;
            case 31: dir.z = real(t); break;
            default: break;
            }
        }
        Point3 a, b;
        if (!dxf_detail::clipLine(p, dir, kind == "RAY", d_.GetExtentRect(), &a, &b))
            return false;
        Entity line = base;
        line.type = EntityType::Line;
        line.v = {{a.x, a.y, a.z, 0, 0, 0}, {b.x, b.y, b.z, 0, 0, 0}};
        entity(line, owner);
        return true;
    }
    if (kind == "MESH") {
        std::vector<Point3> vertices;
        std::vector<int> faceList;
        size_t i = 0;
        while (i < r.size() && r[i].first != 92) ++i;
        const int nv = i < r.size() ? integer(r[i++]) : 0;
        for (; i < r.size() && int(vertices.size()) <= nv; ++i) {
            if (r[i].first == 10) vertices.push_back({real(r[i]), 0, 0});
            else if (r[i].first == 20 && !vertices.empty()) vertices.back().y = real(r[i]);
            else if (r[i].first == 30 && !vertices.empty()) vertices.back().z = real(r[i]);
            else if (r[i].first == 93) break;
        }
        while (i < r.size() && r[i].first != 93) ++i;
        const int nf = i < r.size() ? integer(r[i++]) : 0;
        for (; i < r.size() && r[i].first == 90 && int(faceList.size()) < nf; ++i) faceList.push_back(integer(r[i]));
        // faces of at most four corners: a larger one as a fan of triangles, its inner edges hidden
        std::vector<std::array<int, 4>> faces;
        const int count = int(vertices.size());
        for (size_t k = 0; k < faceList.size();) {
            const int n = faceList[k++];
            if (n < 3 || k + size_t(n) > faceList.size()) break;
            std::vector<int> f(faceList.begin() + long(k), faceList.begin() + long(k) + n);
            k += size_t(n);
            if (std::any_of(f.begin(), f.end(), [&](int v) { return v < 0 || v >= count; })) continue;
            if (n <= 4) {
                faces.push_back({f[0] + 1, f[1] + 1, f[2] + 1, n == 4 ? f[3] + 1 : 0});
                continue;
            }
            for (int t = 1; t + 1 < n; ++t)
                faces.push_back({t == 1 ? f[0] + 1 : -(f[0] + 1), f[t] + 1, t + 2 == n ? f[t + 1] + 1 : -(f[t + 1] + 1), 0});
        }
        if (vertices.empty() || faces.empty())
            return false;
        auto num = [](double d) { return QByteArray::number(d, 'g', 17); };
        RawTags tags{{0, "POLYLINE"}, {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {70, "64"},
                     {71, QByteArray::number(count)}, {72, QByteArray::number(qsizetype(faces.size()))}};
        for (const Point3& v : vertices) {
            for (const RawTag& t : RawTags{{0, "VERTEX"}, {10, num(v.x)}, {20, num(v.y)}, {30, num(v.z)}, {70, "192"}})
                tags.push_back(t);
        }
        for (const auto& f : faces) {
            for (const RawTag& t : RawTags{{0, "VERTEX"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {70, "128"}})
                tags.push_back(t);
            for (int c = 0; c < 4; ++c)
                if (f[size_t(c)] != 0) tags.push_back({71 + c, QByteArray::number(f[size_t(c)])});
        }
        tags.push_back({0, "SEQEND"});
        raw(e, tags, owner);
        return true;
    }
    return false;
}

void Writer::kept(const Entity& e, unsigned owner)
{
    if (!e.extra || e.extra->raw.empty() || e.extra->raw[0].first != 0)
        return;
    const QByteArray kind = e.extra->raw[0].second.trimmed();
    if (r12() && !isR12Kind(kind)) {
        if (!standIn(e, kind, owner))
            leaveOut(kind);
        return;
    }
    raw(e, e.extra->raw, owner);
}

void Writer::entity(const Entity& e, unsigned owner)
{
    switch (e.type) {
    case EntityType::Point:
        entityHead("POINT", e, owner, "AcDbPoint");
        o_.num(10, e.v.empty() ? 0 : e.v[0].x); o_.num(20, e.v.empty() ? 0 : e.v[0].y); o_.num(30, e.v.empty() ? 0 : e.v[0].z);
        xdata(e, {});
        checkEntity(e, "POINT");
        break;
    case EntityType::Line:
        if (e.v.size() < 2)
            break;
        entityHead("LINE", e, owner, "AcDbLine");
        o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
        o_.num(11, e.v[1].x); o_.num(21, e.v[1].y); o_.num(31, e.v[1].z);
        xdata(e, {});
        checkEntity(e, "LINE");
        break;
    case EntityType::Polyline:
        polyline(e, owner, 3);
        checkEntity(e, "POLYLINE");
        break;
    case EntityType::Rectangle:
        polyline(e, owner, 18);
        checkEntity(e, "POLYLINE");
        break;
    case EntityType::Multiline:
    case EntityType::Leader:
        if (e.extra && !e.extra->raw.empty() && !r12())
            kept(e, owner);
        else
            polyline(e, owner, int(e.type));
        checkEntity(e, e.type == EntityType::Leader ? "LEADER" : "MLINE");
        break;
    case EntityType::Arc:
        if (e.v.empty())
            break;
        if (e.arcKind == ArcKind::Ellipse && e.extra) {
            if (r12()) {
                // R12 has no ellipse: a polyline of it keeps the shape
                Entity pl;
                pl.type = EntityType::Polyline;
                pl.layer = e.layer; pl.color = e.color;
                std::vector<LineString> ls;
                flattenEntity(d_, e, e.radius * 1e-4, ls);
                for (const auto& l : ls) for (const XY& p : l) pl.v.push_back({p.x, p.y, e.v[0].z, 0, 0, 0});
                for (double d : {e.v[0].x, e.v[0].y, e.v[0].z, e.radius, e.extra->majorX, e.extra->majorY, e.extra->ratio,
                                 e.extra->param0, e.extra->param1})
                    o_.check(d);
                polyline(pl, owner, 3);
                checkEntity(e, "ELLIPSE");
                break;
            }
            entityHead("ELLIPSE", e, owner, "AcDbEllipse");
            o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
            o_.num(11, e.extra->majorX); o_.num(21, e.extra->majorY); o_.num(31, 0);
            o_.num(210, 0); o_.num(220, 0); o_.num(230, 1);
            o_.num(40, e.extra->ratio);
            o_.num(41, e.extra->param0);
            o_.num(42, e.extra->param1);
            xdata(e, {});
            checkEntity(e, "ELLIPSE");
        } else if (e.arcKind == ArcKind::Arc) {
            entityHead("ARC", e, owner, "AcDbCircle");
            o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
            o_.num(40, e.radius);
            if (!r12()) o_.tag(100, "AcDbArc");
            o_.num(50, e.startAngle);
            o_.num(51, std::fmod(e.startAngle + e.sweep, 360.0));
            xdata(e, {});
            checkEntity(e, "ARC");
        } else {
            entityHead("CIRCLE", e, owner, "AcDbCircle");
            o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
            o_.num(40, e.radius);
            xdata(e, {});
            checkEntity(e, "CIRCLE");
        }
        break;
    case EntityType::Text:
        textEntity(e, owner);
        checkEntity(e, "TEXT");
        break;
    case EntityType::MText: {
        if (e.v.empty())
            break;
        if (r12()) {
            mtextAsTexts(e, owner);
            checkEntity(e, "MTEXT");
            break;
        }
        entityHead("MTEXT", e, owner, "AcDbMText");
        o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
        o_.num(40, e.height);
        o_.num(41, e.width);
        o_.inum(71, std::clamp(e.align, 1, 9));
        o_.inum(72, 1);
        if (!o_.counting()) {
            const QByteArray enc = Out::encode(e.text, utf8_);
            qsizetype at = 0;
            while (enc.size() - at > 250) {
                // never cut a "\U+XXXX" escape in two
                qsizetype cut = 250;
                const qsizetype esc = enc.lastIndexOf('\\', at + cut - 1);
                if (esc >= at + cut - 7 && esc > at) cut = esc - at;
                while (cut > 1 && (static_cast<unsigned char>(enc[at + cut]) & 0xC0) == 0x80) --cut;
                o_.tag(3, enc.mid(at, cut));
                at += cut;
            }
            o_.tag(1, enc.mid(at));
        }
        o_.tag(7, styleName(e.style));
        if (e.rotation != 0) o_.num(50, e.rotation);
        xdata(e, {});
        checkEntity(e, "MTEXT");
        break;
    }
    case EntityType::Insert:
        if (d_.GetBlockByID(e.block))
            insert(e, owner);
        checkEntity(e, "INSERT");
        break;
    case EntityType::Hatch:
        hatch(e, owner);
        checkEntity(e, "HATCH");
        break;
    case EntityType::Image:
        if (r12())
            leaveOut("IMAGE");
        else
            image(e, owner);
        checkEntity(e, "IMAGE");
        break;
    case EntityType::Dimension:
    case EntityType::Unknown:
    default:
        kept(e, owner);
        if (e.extra && !e.extra->raw.empty())
            checkEntity(e, e.extra->raw[0].first == 0 ? e.extra->raw[0].second.trimmed() : QByteArray("?"));
        break;
    }
}

void Writer::entities()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "ENTITIES");
    // a block drawing's own attribute definitions stand first
    for (const AttribDef& a : d_.modelAttribDefs()) {
        attdef(a, modelRecord_);
        if (o_.bad() && error_.isEmpty()) {
            error_ = QStringLiteral("Không ghi được bản vẽ DXF: thuộc tính \"%1\" có tọa độ không phải là số.").arg(a.tag);
            o_.clearBad();
        }
    }
    for (EntityId id = d_.GetFirstEntity(); id && error_.isEmpty(); id = d_.GetNextEntity(id)) {
        entityNo_ = id;
        entity(*d_.entity(id), modelRecord_);
    }
    o_.tag(0, "ENDSEC");
}

void Writer::objects()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "OBJECTS");
    o_.tag(0, "DICTIONARY");
    o_.hex(5, rootDict_);
    o_.tag(330, "0");
    o_.tag(100, "AcDbDictionary");
    o_.inum(281, 1);
    o_.tag(3, "ACAD_GROUP");
    o_.hex(350, groupDict_);
    if (!imageDefs_.empty()) {
        o_.tag(3, "ACAD_IMAGE_DICT");
        o_.hex(350, imageDict_);
    }
    o_.tag(0, "DICTIONARY");
    o_.hex(5, groupDict_);
    o_.hex(330, rootDict_);
    o_.tag(100, "AcDbDictionary");
    o_.inum(281, 1);
    if (imageDefs_.empty()) {
        o_.tag(0, "ENDSEC");
        return;
    }
    o_.tag(0, "DICTIONARY");
    o_.hex(5, imageDict_);
    o_.hex(330, rootDict_);
    o_.tag(100, "AcDbDictionary");
    o_.inum(281, 1);
    QStringList names;
    for (const ImageDef& d : imageDefs_) {
        // entries are named after the file, made unique
        QString file;
        for (const RawTag& t : d.tags)
            if (t.first == 1) file = QString::fromUtf8(t.second);
        QString name = QFileInfo(file.replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
        if (name.isEmpty()) name = QStringLiteral("IMAGE");
        const QString base = name;
        for (int k = 2; names.contains(name, Qt::CaseInsensitive); ++k) name = base + QString::number(k);
        names << name;
        o_.str(3, name);
        o_.hex(350, d.handle);
    }
    for (const ImageDef& d : imageDefs_) {
        o_.tag(0, "IMAGEDEF");
        o_.hex(5, d.handle);
        o_.tag(102, "{ACAD_REACTORS");
        o_.hex(330, imageDict_);
        for (const auto& r : d.reactors) o_.hex(330, r.first);
        o_.tag(102, "}");
        o_.hex(330, imageDict_);
        o_.tag(100, "AcDbRasterImageDef");
        bool pixel = false;
        for (const RawTag& t : d.tags) {
            if (t.first == 100 || t.first == 5 || t.first == 330 || t.first == 102)
                continue;
            pixel = pixel || t.first == 11;
            keptGroup(t);
        }
        if (!pixel) { o_.num(11, 1); o_.num(21, 1); }
    }
    for (const ImageDef& d : imageDefs_)
        for (const auto& [reactor, image] : d.reactors) {
            o_.tag(0, "IMAGEDEF_REACTOR");
            o_.hex(5, reactor);
            o_.hex(330, image);
            o_.tag(100, "AcDbRasterImageDefReactor");
            o_.inum(90, 2);
            o_.hex(330, image);
        }
    o_.tag(0, "ENDSEC");
}

void Writer::pass()
{
    handle_ = 0x30;
    leftOut_.clear();
    rootDict_ = h();
    groupDict_ = h();
    imageDict_ = h();
    header();
    if (!r12())
        classes();
    tables();
    blocks();
    if (error_.isEmpty())
        entities();
    if (!r12()) {
        // the definitions of the images, numbered after everything else
        for (ImageDef& d : imageDefs_)
            d.handle = h();
        objects();
    }
    for (const RawTag& t : d_.keptSections())
        o_.tag(t.first, t.second);
    o_.tag(0, "EOF");
}

bool Writer::run(QIODevice* device, QString* error, QString* note)
{
    // first pass: handles counted, values checked, images gathered; nothing written
    o_ = Out(r12(), utf8_, true, nullptr);
    pass();
    if (!error_.isEmpty()) {
        if (error) *error = error_;
        return false;
    }
    seed_ = handle_;
    std::vector<ImageDef> defs = std::move(imageDefs_);
    for (ImageDef& d : defs) d.reactors.clear();
    imageDefs_ = std::move(defs);
    o_ = Out(r12(), utf8_, false, device);
    pass();
    if (note) {
        QStringList kinds;
        for (const auto& [kind, n] : leftOut_)
            kinds << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kind)).arg(n);
        *note = kinds.isEmpty() ? QString()
                                : QStringLiteral("Bản vẽ DXF R12 không có các loại đối tượng sau nên chúng không được "
                                                 "ghi vào tệp: %1. Hãy ghi bản vẽ dạng DXF R2000 trở lên để giữ chúng.")
                                      .arg(kinds.join(QLatin1String(", ")));
    }
    if (!o_.flush()) {
        if (error) *error = device ? device->errorString() : QString();
        return false;
    }
    return true;
}

} // namespace

QByteArray writeDxf(const CadDocument& doc, const DxfWriteOptions& options, QString* error, QString* note)
{
    Writer w(doc, options);
    if (!w.run(nullptr, error, note))
        return {};
    return w.takeBytes();
}

bool writeDxfFile(const QString& path, const CadDocument& doc, const DxfWriteOptions& options, QString* error,
                  QString* note)
{
    // straight to the file, through a temporary one: the old file stays whole on failure
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    Writer w(doc, options);
    if (!w.run(&file, error, note)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace platform::cad
