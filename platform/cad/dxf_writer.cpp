// DXF writer: R12 (no handles) or R2000 (handles, owners, subclass markers,
// block records and the minimal OBJECTS section).

#include "platform/cad/dxf.h"

#include "platform/cad/geometry.h"
#include "platform/core/file_io.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform::cad {
namespace {

class Out {
public:
    Out(bool r12, bool utf8) : r12_(r12), utf8_(utf8) { buf_.reserve(1 << 20); }
    void tag(int code, std::string_view v)
    {
        char c[16];
        auto r = std::to_chars(c, c + sizeof c, code);
        // codes right-aligned in three columns, as most writers do
        const int len = int(r.ptr - c);
        for (int i = len; i < 3; ++i) buf_.append(' ');
        buf_.append(c, qsizetype(len));
        buf_.append('\n');
        buf_.append(v.data(), qsizetype(v.size()));
        buf_.append('\n');
    }
    void tag(int code, const char* v) { tag(code, std::string_view(v)); }
    void tag(int code, const QByteArray& v) { tag(code, std::string_view(v.constData(), size_t(v.size()))); }
    void str(int code, const QString& s) { tag(code, encode(s, utf8_)); }
    void num(int code, double d)
    {
        if (!std::isfinite(d)) d = 0;
        char c[32];
        auto r = std::to_chars(c, c + sizeof c, d);
        std::string_view v(c, size_t(r.ptr - c));
        // keep a decimal point so readers take it for a real
        if (v.find_first_of(".eE") == std::string_view::npos && v.find("inf") == std::string_view::npos) {
            *r.ptr = '.'; *(r.ptr + 1) = '0';
            v = std::string_view(c, size_t(r.ptr - c + 2));
        }
        tag(code, v);
    }
    void inum(int code, long long i)
    {
        char c[24];
        auto r = std::to_chars(c, c + sizeof c, i);
        tag(code, std::string_view(c, size_t(r.ptr - c)));
    }
    void hex(int code, unsigned h)
    {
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
    QByteArray& bytes() { return buf_; }

private:
    QByteArray buf_;
    bool r12_;
    bool utf8_;
};

class Writer {
public:
    Writer(const CadDocument& doc, const DxfWriteOptions& opt)
        : d_(doc), o_(opt.version == DxfVersion::R12, opt.version == DxfVersion::R2007), utf8_(opt.version == DxfVersion::R2007)
    {
    }
    QByteArray run();

private:
    unsigned h() { return handle_++; }
    void header();
    void tables();
    void tableHead(const char* name, unsigned handle, int count);
    void tableEnd() { o_.tag(0, "ENDTAB"); }
    void blocks();
    void entities();
    void objects();
    void entity(const Entity& e, unsigned owner);
    void entityHead(const char* type, const Entity& e, unsigned owner, const char* subclass);
    void layerOf(int layer);
    void xdata(const Entity& e, const QList<QPair<QByteArray, QByteArray>>& own);
    void textEntity(const Entity& e, unsigned owner);
    void polyline(const Entity& e, unsigned owner, int kind);
    void insert(const Entity& e, unsigned owner);
    void attdef(const AttribDef& a, unsigned owner);
    void hatch(const Entity& e, unsigned owner);
    void raw(const Entity& e, unsigned owner);
    const QByteArray& styleName(int i)
    {
        if (styleNames_.empty())
            for (const TextStyle& s : d_.textStyles())
                styleNames_.push_back(Out::encode(s.name, utf8_));
        return (i >= 0 && i < int(styleNames_.size())) ? styleNames_[size_t(i)] : styleNames_[0];
    }
    std::vector<QByteArray> layerNames_, styleNames_;

    const CadDocument& d_;
    Out o_;
    bool utf8_;
    unsigned handle_ = 0x30;
    unsigned modelRecord_ = 0, paperRecord_ = 0;
    std::vector<unsigned> blockRecords_;
    unsigned rootDict_ = 0, groupDict_ = 0;
    unsigned styleTable_ = 0;
};

void Writer::header()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "HEADER");
    o_.tag(9, "$ACADVER");
    o_.tag(1, o_.r12() ? "AC1009" : utf8_ ? "AC1021" : "AC1015");
    if (!o_.r12()) {
        o_.tag(9, "$HANDSEED");
        o_.hex(5, handle_);
        o_.tag(9, "$DWGCODEPAGE");
        o_.tag(3, "ANSI_1252");
    }
    Box ext = d_.GetExtentRect();
    if (!ext.valid()) ext = Box{0, 0, 0, 0};
    o_.tag(9, "$INSBASE");
    o_.num(10, 0); o_.num(20, 0); o_.num(30, 0);
    o_.tag(9, "$EXTMIN");
    o_.num(10, ext.minX); o_.num(20, ext.minY); o_.num(30, 0);
    o_.tag(9, "$EXTMAX");
    o_.num(10, ext.maxX); o_.num(20, ext.maxY); o_.num(30, 0);
    for (const RawTag& t : d_.keptHeader())
        o_.tag(t.first, t.second);
    o_.tag(0, "ENDSEC");
}

void Writer::tableHead(const char* name, unsigned handle, int count)
{
    o_.tag(0, "TABLE");
    o_.tag(2, name);
    if (!o_.r12()) {
        o_.hex(5, handle);
        o_.tag(330, "0");
        o_.tag(100, "AcDbSymbolTable");
    }
    o_.inum(70, count);
}

static void writeRecordHead(Out& o, const char* type, unsigned handle, unsigned owner, const char* subclass)
{
    o.tag(0, type);
    if (!o.r12()) {
        o.hex(5, handle);
        o.hex(330, owner);
        o.tag(100, "AcDbSymbolTableRecord");
        o.tag(100, subclass);
    }
}

void Writer::tables()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "TABLES");
    // VPORT
    unsigned t = h();
    tableHead("VPORT", t, 1);
    writeRecordHead(o_, "VPORT", h(), t, "AcDbViewportTableRecord");
    o_.tag(2, "*ACTIVE");
    o_.inum(70, 0);
    o_.num(10, 0); o_.num(20, 0); o_.num(11, 1); o_.num(21, 1);
    Box ext = d_.GetExtentRect();
    if (!ext.valid()) ext = Box{0, 0, 100, 100};
    o_.num(12, (ext.minX + ext.maxX) / 2); o_.num(22, (ext.minY + ext.maxY) / 2);
    o_.num(40, std::max(ext.maxY - ext.minY, 1e-6) * 1.1);
    o_.num(41, 1.5);
    tableEnd();
    // LTYPE
    const auto& lts = d_.linetypes();
    t = h();
    tableHead("LTYPE", t, int(lts.size()) + (o_.r12() ? 0 : 2));
    auto ltype = [&](const QString& name, const QString& desc, const std::vector<double>& dashes) {
        writeRecordHead(o_, "LTYPE", h(), t, "AcDbLinetypeTableRecord");
        o_.str(2, name);
        o_.inum(70, 0);
        o_.str(3, desc);
        o_.inum(72, 65);
        o_.inum(73, qsizetype(dashes.size()));
        double total = 0;
        for (double x : dashes) total += std::fabs(x);
        o_.num(40, total);
        for (double x : dashes) {
            o_.num(49, x);
            if (!o_.r12()) o_.inum(74, 0);
        }
    };
    if (!o_.r12()) {
        ltype(QStringLiteral("ByBlock"), QString(), {});
        ltype(QStringLiteral("ByLayer"), QString(), {});
    }
    for (const Linetype& lt : lts)
        ltype(lt.name, lt.description, lt.dashes);
    tableEnd();
    // LAYER
    const auto& layers = d_.layers();
    t = h();
    tableHead("LAYER", t, int(layers.size()));
    for (const Layer& l : layers) {
        writeRecordHead(o_, "LAYER", h(), t, "AcDbLayerTableRecord");
        o_.str(2, l.name);
        o_.inum(70, (l.frozen ? 1 : 0) | (l.locked ? 4 : 0));
        o_.inum(62, l.visible ? l.color : -l.color);
        const Linetype* lt = d_.GetLinetypeByID(l.linetype);
        o_.str(6, lt ? lt->name : QStringLiteral("Continuous"));
        if (!o_.r12()) {
            o_.inum(370, l.lineweight);
            for (const RawTag& x : l.xdata) o_.tag(x.first, x.second);
        }
    }
    tableEnd();
    // STYLE
    const auto& styles = d_.textStyles();
    styleTable_ = h();
    tableHead("STYLE", styleTable_, int(styles.size()));
    for (const TextStyle& s : styles) {
        writeRecordHead(o_, "STYLE", h(), styleTable_, "AcDbTextStyleTableRecord");
        o_.str(2, s.name);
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
        writeRecordHead(o_, "APPID", h(), t, "AcDbRegAppTableRecord");
        o_.str(2, a);
        o_.inum(70, 0);
    }
    tableEnd();
    // DIMSTYLE
    t = h();
    tableHead("DIMSTYLE", t, 1);
    if (!o_.r12()) o_.tag(100, "AcDbDimStyleTable");
    o_.tag(0, "DIMSTYLE");
    if (!o_.r12()) {
        o_.hex(105, h());
        o_.hex(330, t);
        o_.tag(100, "AcDbSymbolTableRecord");
        o_.tag(100, "AcDbDimStyleTableRecord");
    }
    o_.tag(2, "Standard");
    o_.inum(70, 0);
    tableEnd();
    // BLOCK_RECORD
    if (!o_.r12()) {
        t = h();
        tableHead("BLOCK_RECORD", t, d_.CountBlocks() + 2);
        auto rec = [&](const QString& name) {
            const unsigned r = h();
            writeRecordHead(o_, "BLOCK_RECORD", r, t, "AcDbBlockTableRecord");
            o_.str(2, name);
            return r;
        };
        modelRecord_ = rec(QStringLiteral("*Model_Space"));
        paperRecord_ = rec(QStringLiteral("*Paper_Space"));
        for (int i = 0; i < d_.CountBlocks(); ++i)
            blockRecords_.push_back(rec(d_.BlockGetName(i)));
        tableEnd();
    }
    o_.tag(0, "ENDSEC");
}

void Writer::blocks()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "BLOCKS");
    auto begin = [&](const QString& name, unsigned record, const Point3& base, int flags, const QString& layer) {
        o_.tag(0, "BLOCK");
        if (!o_.r12()) {
            o_.hex(5, h());
            o_.hex(330, record);
            o_.tag(100, "AcDbEntity");
        }
        o_.str(8, layer);
        if (!o_.r12()) o_.tag(100, "AcDbBlockBegin");
        o_.str(2, name);
        o_.inum(70, flags);
        o_.num(10, base.x); o_.num(20, base.y); o_.num(30, base.z);
        o_.str(3, name);
        o_.tag(1, "");
    };
    auto end = [&](unsigned record, const QString& layer) {
        o_.tag(0, "ENDBLK");
        if (!o_.r12()) {
            o_.hex(5, h());
            o_.hex(330, record);
            o_.tag(100, "AcDbEntity");
        }
        o_.str(8, layer);
        if (!o_.r12()) o_.tag(100, "AcDbBlockEnd");
    };
    if (!o_.r12()) {
        begin(QStringLiteral("*Model_Space"), modelRecord_, {}, 0, QStringLiteral("0"));
        end(modelRecord_, QStringLiteral("0"));
        begin(QStringLiteral("*Paper_Space"), paperRecord_, {}, 0, QStringLiteral("0"));
        end(paperRecord_, QStringLiteral("0"));
    }
    for (int i = 0; i < d_.CountBlocks(); ++i) {
        const Block* b = d_.GetBlockByID(i);
        const unsigned rec = o_.r12() ? 0 : blockRecords_[i];
        int flags = b->flags & ~(4 | 8 | 16 | 32);
        if (!b->attribs.empty()) flags |= 2;
        begin(b->name, rec, b->base, flags, QStringLiteral("0"));
        for (const Entity& e : b->entities)
            entity(e, rec);
        for (const AttribDef& a : b->attribs)
            attdef(a, rec);
        end(rec, QStringLiteral("0"));
    }
    o_.tag(0, "ENDSEC");
}

void Writer::layerOf(int layer)
{
    // names are encoded once: a big drawing names its few layers a million times
    if (layer < 0 || layer >= int(d_.layers().size()))
        layer = 0;
    if (layerNames_.empty())
        for (const Layer& l : d_.layers())
            layerNames_.push_back(Out::encode(l.name.isEmpty() ? QStringLiteral("0") : l.name, utf8_));
    o_.tag(8, layerNames_[size_t(layer)]);
}

void Writer::entityHead(const char* type, const Entity& e, unsigned owner, const char* subclass)
{
    o_.tag(0, type);
    if (!o_.r12()) {
        o_.hex(5, h());
        o_.hex(330, owner);
        o_.tag(100, "AcDbEntity");
    }
    layerOf(e.layer);
    if (e.linetype == -2) o_.tag(6, "BYBLOCK");
    else if (const Linetype* lt = d_.GetLinetypeByID(e.linetype)) o_.str(6, lt->name);
    if (e.color != 256) o_.inum(62, e.color);
    if (!o_.r12() && e.lineweight != -1) o_.inum(370, e.lineweight);
    if (e.linetypeScale != 1) o_.num(48, e.linetypeScale);
    if (subclass && !o_.r12()) o_.tag(100, subclass);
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
            o_.tag(t.first, t.second);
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
    if (!o_.r12()) o_.tag(100, "AcDbText");
    if (vt) o_.inum(73, vt);
    xdata(e, {});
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
    if (!o_.r12() && flat && e.fit == 0) {
        entityHead("LWPOLYLINE", e, owner, "AcDbPolyline");
        o_.inum(90, qsizetype(e.v.size()));
        o_.inum(70, e.closed ? 1 : 0);
        if (e.width > 0 && !widths) o_.num(43, e.width);
        const double z = e.v.empty() ? 0 : e.v[0].z;
        if (z != 0) o_.num(38, z);
        for (const Vertex& p : e.v) {
            o_.num(10, p.x); o_.num(20, p.y);
            if (widths || (e.width > 0 && widths)) {
                o_.num(40, p.startWidth != 0 || p.endWidth != 0 ? p.startWidth : e.width);
                o_.num(41, p.startWidth != 0 || p.endWidth != 0 ? p.endWidth : e.width);
            }
            if (p.bulge != 0) o_.num(42, p.bulge);
        }
        xdata(e, own);
        return;
    }
    entityHead("POLYLINE", e, owner, e.is3d ? "AcDb3dPolyline" : "AcDb2dPolyline");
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
        o_.tag(0, "VERTEX");
        if (!o_.r12()) {
            o_.hex(5, h());
            o_.hex(330, owner);
            o_.tag(100, "AcDbEntity");
        }
        layerOf(e.layer);
        if (!o_.r12()) {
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
    o_.tag(0, "SEQEND");
    if (!o_.r12()) {
        o_.hex(5, h());
        o_.hex(330, owner);
        o_.tag(100, "AcDbEntity");
    }
    layerOf(e.layer);
}

void Writer::attdef(const AttribDef& a, unsigned owner)
{
    o_.tag(0, "ATTDEF");
    if (!o_.r12()) {
        o_.hex(5, h());
        o_.hex(330, owner);
        o_.tag(100, "AcDbEntity");
    }
    layerOf(a.layer);
    if (a.color != 256) o_.inum(62, a.color);
    if (!o_.r12()) o_.tag(100, "AcDbText");
    o_.num(10, a.position.x); o_.num(20, a.position.y); o_.num(30, a.position.z);
    o_.num(40, a.height);
    o_.str(1, a.defaultValue);
    if (a.rotation != 0) o_.num(50, a.rotation);
    if (a.widthFactor != 1) o_.num(41, a.widthFactor);
    o_.tag(7, styleName(a.style));
    const int hz = TextAlign::horizontal(a.align), vt = TextAlign::vertical(a.align);
    if (hz) o_.inum(72, hz);
    if (hz || vt) { o_.num(11, a.alignPoint.x); o_.num(21, a.alignPoint.y); o_.num(31, a.alignPoint.z); }
    if (!o_.r12()) o_.tag(100, "AcDbAttributeDefinition");
    o_.str(3, a.prompt.isEmpty() ? a.tag : a.prompt);
    o_.str(2, a.tag);
    o_.inum(70, a.flags);
    if (vt) o_.inum(74, vt);
}

void Writer::insert(const Entity& e, unsigned owner)
{
    entityHead("INSERT", e, owner, "AcDbBlockReference");
    const bool attribs = e.hasAttribs();
    if (attribs) o_.inum(66, 1);
    o_.str(2, d_.BlockGetName(e.block));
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
        o_.tag(0, "ATTRIB");
        if (!o_.r12()) {
            o_.hex(5, h());
            o_.hex(330, owner);
            o_.tag(100, "AcDbEntity");
        }
        layerOf(a.layer >= 0 ? a.layer : e.layer);
        if (a.color != 256) o_.inum(62, a.color);
        if (!o_.r12()) o_.tag(100, "AcDbText");
        o_.num(10, a.position.x); o_.num(20, a.position.y); o_.num(30, a.position.z);
        o_.num(40, a.height);
        o_.str(1, a.value);
        if (a.rotation != 0) o_.num(50, a.rotation);
        if (a.widthFactor != 1) o_.num(41, a.widthFactor);
        o_.tag(7, styleName(a.style));
        const int hz = TextAlign::horizontal(a.align), vt = TextAlign::vertical(a.align);
        if (hz) o_.inum(72, hz);
        if (hz || vt) { o_.num(11, a.alignPoint.x); o_.num(21, a.alignPoint.y); o_.num(31, a.alignPoint.z); }
        if (!o_.r12()) o_.tag(100, "AcDbAttribute");
        o_.str(2, a.tag);
        o_.inum(70, a.flags);
        if (vt) o_.inum(74, vt);
    }
    o_.tag(0, "SEQEND");
    if (!o_.r12()) {
        o_.hex(5, h());
        o_.hex(330, owner);
        o_.tag(100, "AcDbEntity");
    }
    layerOf(e.layer);
}

void Writer::hatch(const Entity& e, unsigned owner)
{
    if (!e.extra)
        return;
    if (o_.r12()) {
        // R12 has no hatch: its boundaries stay as closed polylines
        for (const auto& path : e.extra->paths) {
            Entity pl;
            pl.type = EntityType::Polyline;
            pl.layer = e.layer; pl.color = e.color;
            pl.v = path;
            pl.closed = true;
            polyline(pl, owner, 3);
        }
        return;
    }
    const bool solid = e.extra->name.compare(QLatin1String("SOLID"), Qt::CaseInsensitive) == 0;
    entityHead("HATCH", e, owner, "AcDbHatch");
    o_.num(10, 0); o_.num(20, 0); o_.num(30, e.extra->paths.empty() || e.extra->paths[0].empty() ? 0 : e.extra->paths[0][0].z);
    o_.num(210, 0); o_.num(220, 0); o_.num(230, 1);
    o_.str(2, e.extra->name);
    o_.inum(70, solid ? 1 : 0);
    o_.inum(71, 0);
    o_.inum(91, qsizetype(e.extra->paths.size()));
    for (const auto& path : e.extra->paths) {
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

void Writer::raw(const Entity& e, unsigned owner)
{
    const RawTags& r = e.extra->raw;
    if (r.empty() || r[0].first != 0)
        return;
    o_.tag(0, r[0].second);
    if (!o_.r12()) {
        o_.hex(5, h());
        o_.hex(330, owner);
        o_.tag(100, "AcDbEntity");
    }
    layerOf(e.layer);
    if (e.color != 256) o_.inum(62, e.color);
    for (size_t i = 1; i < r.size(); ++i) {
        if (o_.r12() && r[i].first == 100)
            continue;
        if (r[i].first == 340 || r[i].first == 350 || r[i].first == 360)
            continue;  // references into objects this file does not carry
        o_.tag(r[i].first, r[i].second);
    }
    xdata(e, {});
}

void Writer::entity(const Entity& e, unsigned owner)
{
    switch (e.type) {
    case EntityType::Point:
        entityHead("POINT", e, owner, "AcDbPoint");
        o_.num(10, e.v.empty() ? 0 : e.v[0].x); o_.num(20, e.v.empty() ? 0 : e.v[0].y); o_.num(30, e.v.empty() ? 0 : e.v[0].z);
        xdata(e, {});
        break;
    case EntityType::Line:
        entityHead("LINE", e, owner, "AcDbLine");
        o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
        o_.num(11, e.v[1].x); o_.num(21, e.v[1].y); o_.num(31, e.v[1].z);
        xdata(e, {});
        break;
    case EntityType::Polyline:
        polyline(e, owner, 3);
        break;
    case EntityType::Rectangle:
        polyline(e, owner, 18);
        break;
    case EntityType::Multiline:
    case EntityType::Leader:
        if (e.extra && !e.extra->raw.empty() && !o_.r12())
            raw(e, owner);
        else
            polyline(e, owner, int(e.type));
        break;
    case EntityType::Arc:
        if (e.arcKind == ArcKind::Ellipse && e.extra) {
            if (o_.r12()) {
                // R12 has no ellipse: a polyline of it keeps the shape
                Entity pl;
                pl.type = EntityType::Polyline;
                pl.layer = e.layer; pl.color = e.color;
                std::vector<LineString> ls;
                flattenEntity(d_, e, e.radius * 1e-4, ls);
                for (const auto& l : ls) for (const XY& p : l) pl.v.push_back({p.x, p.y, e.v[0].z, 0, 0, 0});
                polyline(pl, owner, 3);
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
        } else if (e.arcKind == ArcKind::Arc) {
            entityHead("ARC", e, owner, "AcDbCircle");
            o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
            o_.num(40, e.radius);
            if (!o_.r12()) o_.tag(100, "AcDbArc");
            o_.num(50, e.startAngle);
            o_.num(51, std::fmod(e.startAngle + e.sweep, 360.0));
            xdata(e, {});
        } else {
            entityHead("CIRCLE", e, owner, "AcDbCircle");
            o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
            o_.num(40, e.radius);
            xdata(e, {});
        }
        break;
    case EntityType::Text:
        textEntity(e, owner);
        break;
    case EntityType::MText: {
        if (o_.r12()) {
            // R12 has no mtext: one text per line
            const QStringList lines = e.text.split(QLatin1String("\\P"));
            for (int i = 0; i < lines.size(); ++i) {
                Entity t = e;
                t.type = EntityType::Text;
                t.text = lines[i];
                t.align = 6;
                const double dy = -i * e.height * 1.4;
                const double a = e.rotation * M_PI / 180;
                t.v = {{e.v[0].x - dy * std::sin(a), e.v[0].y + dy * std::cos(a), e.v[0].z, 0, 0, 0}};
                t.v.push_back(t.v[0]);
                textEntity(t, owner);
            }
            break;
        }
        entityHead("MTEXT", e, owner, "AcDbMText");
        o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
        o_.num(40, e.height);
        o_.num(41, e.width);
        o_.inum(71, e.align);
        o_.inum(72, 1);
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
        o_.tag(7, styleName(e.style));
        if (e.rotation != 0) o_.num(50, e.rotation);
        xdata(e, {});
        break;
    }
    case EntityType::Insert:
        if (d_.GetBlockByID(e.block))
            insert(e, owner);
        break;
    case EntityType::Hatch:
        hatch(e, owner);
        break;
    case EntityType::Image:
    case EntityType::Dimension:
    case EntityType::Unknown:
    default:
        if (e.extra && !e.extra->raw.empty())
            raw(e, owner);
        break;
    }
}

void Writer::entities()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "ENTITIES");
    // a block drawing's own attribute definitions stand first
    for (const AttribDef& a : d_.modelAttribDefs())
        attdef(a, modelRecord_);
    d_.forEachEntity([&](const Entity& e) { entity(e, modelRecord_); });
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
    o_.tag(0, "DICTIONARY");
    o_.hex(5, groupDict_);
    o_.hex(330, rootDict_);
    o_.tag(100, "AcDbDictionary");
    o_.inum(281, 1);
    o_.tag(0, "ENDSEC");
}

QByteArray Writer::run()
{
    rootDict_ = h();
    groupDict_ = h();
    o_.bytes().reserve(qsizetype(std::min<qint64>(qint64(d_.CountEntities()) * 320 + (1 << 16), qint64(1) << 31)));
    if (!o_.r12()) {
        o_.tag(0, "SECTION");
        o_.tag(2, "CLASSES");
        o_.tag(0, "ENDSEC");
    }
    tables();
    blocks();
    entities();
    if (!o_.r12())
        objects();
    for (const RawTag& t : d_.keptSections())
        o_.tag(t.first, t.second);
    o_.tag(0, "EOF");
    // the header goes in front last, once the handle seed is known
    Out body = std::move(o_);
    o_ = Out(body.r12(), utf8_);
    header();
    QByteArray out = std::move(o_.bytes());
    out.reserve(out.size() + body.bytes().size());
    out.append(body.bytes());
    return out;
}

} // namespace

QByteArray writeDxf(const CadDocument& doc, const DxfWriteOptions& options)
{
    Writer w(doc, options);
    return w.run();
}

bool writeDxfFile(const QString& path, const CadDocument& doc, const DxfWriteOptions& options, QString* error)
{
    return platform::writeFileAtomically(path, writeDxf(doc, options), error);
}

} // namespace platform::cad
