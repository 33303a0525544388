// DXF writer: R12 (no handles) or R2000 and later (handles, owners, subclass
// markers, block records and the OBJECTS section). A drawing is written in
// two passes: the first writes nothing but counts the handles (the header
// names the next free one) and finds what cannot be written, so a refused
// drawing touches no file; the second writes, to the file as it goes.

#include "platform/cad/dxf_write.h"

#include "platform/cad/dxf_kept.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace platform::cad {
namespace dxf_detail {

// Group codes whose value is a real number, extended data included. header() uses it to decide
// which values must be finite.
bool isRealCode(int code)
{
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059);
}

// Accepts just the fixed steps of DXF, in hundredths of a millimetre (25 is 0.25 mm), and the
// three negative special values. tables() narrows this further for layers.
bool isLineweight(int w)
{
    static const int legal[] = {-3, -2, -1, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90,
                                100, 106, 120, 140, 158, 200, 211};
    return std::find(std::begin(legal), std::end(legal), w) != std::end(legal);
}

QString validName(const QString& name)
{
    static const QString forbidden = QStringLiteral("<>/\\\":;?*=`");
    QString out = name;
    // An asterisk is allowed as the first sign, where it marks names such as *U1; "A*B" becomes
    // "A_B". Different names can become equal this way, which the LAYER table has to deal with.
    for (qsizetype i = 0; i < out.size(); ++i)
        if (forbidden.contains(out[i]) && !(i == 0 && out[i] == QLatin1Char('*')))
            out[i] = QLatin1Char('_');
    return out;
}

// Names the entity for an error message from block_ and entityNo_, so both must be set before an
// entity is written. The number is the position within a block or page, but the entity's id in
// model space.
QString Writer::describe(const Entity& e, const QByteArray& kind) const
{
    const QString layer = d_.LayerGetName(e.layer);
    if (block_ >= 0)
        return QStringLiteral("đối tượng %1 thứ %2 trong khối \"%3\" (lớp \"%4\")")
            .arg(QString::fromLatin1(kind)).arg(entityNo_).arg(d_.BlockGetName(block_), layer);
    return QStringLiteral("đối tượng %1 số %2 (lớp \"%3\")").arg(QString::fromLatin1(kind)).arg(entityNo_).arg(layer);
}

// Turns the bad flag raised by Out into a message that names the entity. Only the first error is
// kept, and the flag is cleared either way so that the next entity is not blamed for this one.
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
    // utf8_ chooses between the two later formats: AC1021 is R2007 and AC1015 is R2000.
    o_.tag(1, r12() ? "AC1009" : utf8_ ? "AC1021" : "AC1015");
    if (!r12()) {
        o_.tag(9, "$HANDSEED");
        // In the first pass this value is not final; run() sets seed_ from the counter before the
        // second pass writes it for good.
        o_.hex(5, seed_);
        o_.tag(9, "$DWGCODEPAGE");
        o_.tag(3, "ANSI_1252");
    }
    Box ext = extents();
    // An empty drawing or one with infinite extents gets zeros, so that no infinite or undefined
    // number reaches the header.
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
    // Each variable is a group 9 with its name followed by its values up to the next 9. It is kept
    // or dropped as a whole: one bad coordinate of a point drops the name and the other
    // coordinates too.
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
    // This section comes before the images are met, so the list is filled here only in the second
    // pass, from what the first one gathered. No handle is drawn in this method, so that
    // difference between the passes does not shift the numbering.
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

// The handle and the subclass marker are for later versions; in R12 the handle passed in is simply
// not written.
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

// The common start of a table record. DIMSTYLE does not use it, because its handle goes in group
// 105 instead of 5.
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

namespace {

// The engine's shape files are ".vcf"; a DXF names shape files ".shx".
QString shapeFileName(const QString& file)
{
    // "iso.VCF" becomes "iso.shx", and a name with another ending is kept. An empty name falls
    // back to ltypeshp.shx.
    QString f = file.trimmed();
    if (f.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive))
        f = f.left(f.size() - 4) + QLatin1String(".shx");
    return f.isEmpty() ? QStringLiteral("ltypeshp.shx") : f;
}

} // namespace

// Finds the style record for a line type's shape by the same key tables() used to collect them:
// text or shape, and the file name regardless of case. It works only once shapeStyles_ and
// styleRecords_ are filled. With no match the first style is used, and 0 if the drawing has none.
unsigned Writer::shapeStyleHandle(const LinetypeShape& sh) const
{
    const QString file = shapeFileName(sh.file);
    for (const ShapeStyle& st : shapeStyles_)
        if (st.text == sh.text && st.file.compare(file, Qt::CaseInsensitive) == 0)
            return st.ownStyle >= 0 && st.ownStyle < int(styleRecords_.size()) ? styleRecords_[size_t(st.ownStyle)] : st.handle;
    return styleRecords_.empty() ? 0 : styleRecords_[0];
}

// Handles are drawn ahead of the records wherever an earlier table points to a later one. The
// sequence of h() calls must be the same in both passes, because the header written in the second
// one relies on the count of the first.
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
        pageRecords_.clear();
        pageLayouts_.clear();
        layoutDict_ = modelLayout_ = 0;
        for (int i = 0; i < d_.CountPages(); ++i) {
            // The first page uses the *Paper_Space record that is always there; each further page
            // gets a record of its own.
            pageRecords_.push_back(i == 0 ? paperRecord_ : h());
            pageLayouts_.push_back(h());
        }
        // Without pages layoutDict_ stays 0, which objects() reads as "no layouts".
        if (d_.CountPages() > 0) {
            layoutDict_ = h();
            modelLayout_ = h();
        }
    }
    // Has to run before the LAYER and BLOCK_RECORD tables, which both ask blockIsWritten().
    whichBlocks();
    // VPORT
    unsigned t = h();
    tableHead("VPORT", t, 1);
    recordHead("VPORT", h(), t, "AcDbViewportTableRecord");
    o_.tag(2, "*ACTIVE");
    o_.inum(70, 0);
    o_.num(10, 0); o_.num(20, 0); o_.num(11, 1); o_.num(21, 1);
    Box ext = extents();
    // The differences are tested rather than the corners, so finite corners too far apart, such as
    // -1e308 and 1e308, also lead to the 100 by 100 view.
    if (!ext.valid() || !std::isfinite(ext.maxX - ext.minX) || !std::isfinite(ext.maxY - ext.minY))
        ext = Box{0, 0, 100, 100};
    o_.num(12, (ext.minX + ext.maxX) / 2); o_.num(22, (ext.minY + ext.maxY) / 2);
    // The view is a tenth taller than the drawing: a height of 200 gives 220. The lower limit
    // keeps a flat drawing from getting a view of height zero.
    o_.num(40, std::max(ext.maxY - ext.minY, 1e-6) * 1.1);
    o_.num(41, 1.5);
    tableEnd();
    // LTYPE
    // the style records line types point to get their handles first
    styleRecords_.clear();
    shapeStyles_.clear();
    if (!r12()) {
        for (size_t i = 0; i < d_.textStyles().size(); ++i)
            styleRecords_.push_back(h());
        for (const Linetype& lt : d_.linetypes())
            for (const LinetypeShape& sh : lt.shapes) {
                const QString file = shapeFileName(sh.file);
                const auto same = [&](const ShapeStyle& x) {
                    return x.text == sh.text && x.file.compare(file, Qt::CaseInsensitive) == 0;
                };
                // Many line types may use the same file; it is entered once and gets a single
                // style record.
                if (std::find_if(shapeStyles_.begin(), shapeStyles_.end(), same) != shapeStyles_.end())
                    continue;
                // A text element uses the drawing's own text style if one is named like the file
                // without its ending. Otherwise, and for each shape file, ownStyle is -1 and a
                // separate record with its own handle is made.
                ShapeStyle st{file, sh.text, sh.text ? d_.textStyleIndex(QFileInfo(file).completeBaseName()) : -1, 0};
                if (st.ownStyle < 0)
                    st.handle = h();
                shapeStyles_.push_back(st);
            }
    }
    const auto& lts = d_.linetypes();
    t = h();
    // Two more for ByBlock and ByLayer, which are written in the later versions only.
    tableHead("LTYPE", t, int(lts.size()) + (r12() ? 0 : 2));
    auto ltype = [&](const QString& name, const QString& desc, const std::vector<double>& dashes,
                     const std::vector<LinetypeShape>& shapes) {
        const unsigned rec = h();
        recordHead("LTYPE", rec, t, "AcDbLinetypeTableRecord");
        o_.str(2, validName(name));
        o_.inum(70, 0);
        o_.str(3, desc);
        o_.inum(72, 65);
        o_.inum(73, qsizetype(dashes.size()));
        double total = 0;
        // Gaps are negative, so the length of the pattern is the sum of absolute values: 12, -3,
        // 0, -3 gives 18.
        for (double x : dashes) total += std::fabs(x);
        o_.num(40, total);
        for (size_t i = 0; i < dashes.size(); ++i) {
            o_.num(49, dashes[i]);
            if (r12()) continue;   // R12 has plain dashes only
            // A shape belongs to the dash whose index it carries in element; if several name the
            // same dash, the first is taken.
            const auto sh = std::find_if(shapes.begin(), shapes.end(),
                                         [&](const LinetypeShape& x) { return x.element == int(i); });
            if (sh == shapes.end()) {
                o_.inum(74, 0);
                continue;
            }
            // Bit 1 means absolute rotation, 2 text and 4 a shape. Text turned absolutely gives 3,
            // and a shape turned with the line gives 4.
            o_.inum(74, (sh->text ? 2 : 4) | (sh->absolute ? 1 : 0));
            o_.inum(75, sh->text ? 0 : sh->shape);
            o_.hex(340, shapeStyleHandle(*sh));
            o_.num(46, sh->scale);
            // Written in radians, from the degrees held in the line type: 90 becomes about 1.5708.
            o_.num(50, sh->rotation * 3.14159265358979323846 / 180);
            o_.num(44, sh->x);
            o_.num(45, sh->y);
            if (sh->text) o_.str(9, sh->textValue);
        }
        return rec;
    };
    if (!r12()) {
        ltype(QStringLiteral("ByBlock"), QString(), {}, {});
        ltype(QStringLiteral("ByLayer"), QString(), {}, {});
    }
    linetypeRecords_.clear();
    // Kept in the order of d_.linetypes(), because dimStyles() looks the handles up by line type
    // index.
    for (const Linetype& lt : lts)
        linetypeRecords_.push_back(ltype(lt.name, lt.description, lt.dashes, lt.shapes));
    tableEnd();
    // LAYER
    const auto& layers = d_.layers();
    // a layer that came with a reference is written only when something of this drawing stands on it
    std::vector<char> layerWritten(layers.size(), 1);
    if (std::any_of(layers.begin(), layers.end(), [](const Layer& l) { return l.xrefDependent; })) {
        // Starts with the drawing's own layers, then adds each one that an entity in model space,
        // on a page or in a written block stands on. Contents of reference blocks do not count,
        // since blocks() does not write them.
        for (size_t i = 0; i < layers.size(); ++i) layerWritten[i] = !layers[i].xrefDependent;
        auto use = [&](const Entity& e) {
            if (e.layer >= 0 && e.layer < int(layers.size())) layerWritten[size_t(e.layer)] = 1;
        };
        d_.forEachEntity(use);
        for (const PaperLayout& p : d_.pages())
            for (const Entity& e : p.entities) use(e);
        for (int i = 0; i < d_.CountBlocks(); ++i)
            if (blockIsWritten(i) && !d_.GetBlockByID(i)->isXref())
                for (const Entity& e : d_.GetBlockByID(i)->entities) use(e);
    }
    t = h();
    tableHead("LAYER", t, int(std::count(layerWritten.begin(), layerWritten.end(), 1)));
    QSet<QString> written;
    for (size_t li = 0; li < layers.size(); ++li) {
        const Layer& l = layers[li];
        if (!layerWritten[li])
            continue;   // comes with its reference's file
        // names that differ only in signs a name may not hold become one layer
        const QString name = validName(l.name.isEmpty() ? QStringLiteral("0") : l.name);
        // "A/B" and "A?B" both turn into "A_B". The first layer keeps the name and its properties,
        // and the later one gets no record.
        if (written.contains(tableKey(name)))
            continue;
        written.insert(tableKey(name));
        recordHead("LAYER", h(), t, "AcDbLayerTableRecord");
        o_.str(2, name);
        o_.inum(70, (l.frozen ? 1 : 0) | (l.locked ? 4 : 0));
        const int color = l.color >= 1 && l.color <= 255 ? l.color : 7;
        // A minus sign on the colour switches the layer off. That is why the colour is first
        // brought into 1 to 255, with 7 as the substitute: a 0 could not carry the sign.
        o_.inum(62, l.visible ? color : -color);
        if (hasTrueColor(l.trueColor) && trueColors())
            o_.inum(420, int(l.trueColor & 0xFFFFFFu));
        const Linetype* lt = d_.GetLinetypeByID(l.linetype);
        o_.str(6, lt ? validName(lt->name) : QStringLiteral("Continuous"));
        if (!r12()) {
            const int w = l.lineweight;
            // By layer (-1) and by block (-2) mean nothing on a layer itself, so they become -3,
            // the default weight, as does a width outside the list.
            o_.inum(370, isLineweight(w) && w != -1 && w != -2 ? w : -3);
            for (const RawTag& x : l.xdata) keptGroup(x);
        }
    }
    tableEnd();
    // STYLE
    const auto& styles = d_.textStyles();
    const unsigned styleTable = h();
    int extra = 0;
    // Shape styles that reuse a text style add no record, so they are not counted.
    for (const ShapeStyle& st : shapeStyles_) extra += st.ownStyle < 0;
    tableHead("STYLE", styleTable, int(styles.size()) + extra);
    // In the later versions the list was filled before LTYPE and nothing happens here. In R12 it
    // is still empty and must be filled, since the loop below indexes it for each style.
    if (styleRecords_.size() != styles.size()) {
        styleRecords_.clear();
        for (size_t i = 0; i < styles.size(); ++i) styleRecords_.push_back(h());
    }
    for (size_t i = 0; i < styles.size(); ++i) {
        const TextStyle& s = styles[i];
        recordHead("STYLE", styleRecords_[i], styleTable, "AcDbTextStyleTableRecord");
        o_.str(2, validName(s.name));
        o_.inum(70, 0);
        o_.num(40, s.height);
        o_.num(41, s.widthFactor);
        o_.num(50, s.oblique);
        o_.inum(71, 0);
        // Group 42 is the last height used. A style with height 0 has no fixed height, so 2.5 is
        // given.
        o_.num(42, s.height > 0 ? s.height : 2.5);
        o_.str(3, s.font);
        o_.str(4, s.bigFont);
    }
    for (const ShapeStyle& st : shapeStyles_) {
        if (st.ownStyle >= 0) continue;
        recordHead("STYLE", st.handle, styleTable, "AcDbTextStyleTableRecord");
        // a shape file is a style record without a name
        o_.str(2, st.text ? validName(QFileInfo(st.file).completeBaseName()) : QString());
        o_.inum(70, st.text ? 0 : 1);
        o_.num(40, 0);
        o_.num(41, 1);
        o_.num(50, 0);
        o_.inum(71, 0);
        o_.num(42, 2.5);
        o_.str(3, st.file);
        o_.str(4, QString());
    }
    tableEnd();
    // VIEW, UCS empty
    t = h(); tableHead("VIEW", t, 0); tableEnd();
    t = h(); tableHead("UCS", t, 0); tableEnd();
    // APPID
    QStringList apps{QStringLiteral("ACAD"), QStringLiteral("BRELKO")};
    // Compared regardless of case, so an application name the drawing brings along is not
    // registered twice.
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
    // The dimension styles come after LTYPE and STYLE because they refer to the handles of those
    // records.
    dimStyles(h());
    // BLOCK_RECORD
    if (!r12()) {
        // One for model space and at least one for paper space, which exists even without pages.
        // Two written blocks and three pages give 2 + 1 + 3 = 6.
        tableHead("BLOCK_RECORD", blockRecordTable_,
                  int(std::count(blockWritten_.begin(), blockWritten_.end(), 1)) + 1 + std::max(1, d_.CountPages()));
        auto rec = [&](unsigned r, const QString& name, unsigned layout = 0) {
            recordHead("BLOCK_RECORD", r, blockRecordTable_, "AcDbBlockTableRecord");
            o_.str(2, name);
            // A record without a layout, as for an ordinary block, passes 0 and gets no group 340.
            if (layout) o_.hex(340, layout);
        };
        rec(modelRecord_, QStringLiteral("*Model_Space"), modelLayout_);
        rec(paperRecord_, QStringLiteral("*Paper_Space"), pageLayouts_.empty() ? 0 : pageLayouts_[0]);
        // The second page has i = 1 and is called *Paper_Space0. blocks() builds the names by the
        // same rule, and the two must agree.
        for (size_t i = 1; i < pageRecords_.size(); ++i)
            rec(pageRecords_[i], QStringLiteral("*Paper_Space%1").arg(i - 1), pageLayouts_[i]);
        for (int i = 0; i < d_.CountBlocks(); ++i)
            if (blockIsWritten(i)) rec(blockRecords_[size_t(i)], validName(d_.BlockGetName(i)));
        tableEnd();
    }
    o_.tag(0, "ENDSEC");
}

void Writer::dimStyles(unsigned t)
{
    const DimStyleTable& styles = d_.dimStyles();
    const bool haveStandard = styles.indexOf(QStringLiteral("Standard")) >= 0;
    // A Standard style is always present: if the drawing has none, one without variables is added
    // and counted.
    tableHead("DIMSTYLE", t, styles.size() + (haveStandard ? 0 : 1));
    if (!r12()) o_.tag(100, "AcDbDimStyleTable");
    auto head = [&](const QString& name, int flags) {
        o_.tag(0, "DIMSTYLE");
        if (!r12()) {
            // Group 5 holds an arrow name in a dimension style, so the handle stands in 105.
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
            // R12 names its arrow blocks directly: entries 1 to 3 go into groups 5, 6 and 7. Entry
            // 0 has no group there and is written only as a handle, in 341, in the later versions.
            for (int k = 1; k < 4; ++k)
                if (!s.blocks[k].isEmpty()) o_.str(4 + k, validName(s.blocks[k]));
            continue;
        }
        const int st = d_.textStyleIndex(s.textStyle);
        if (st >= 0 && st < int(styleRecords_.size())) o_.hex(340, styleRecords_[size_t(st)]);
        for (int k = 0; k < 4; ++k) {
            // A name that matches no block leaves the group out, so the reader falls back to its
            // default arrow. blockRecords_ was numbered at the start of tables(), so the handles
            // are known although the records follow later.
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

// Writes the definitions in the order of the records made by tables(), each begin and end pair
// owned by its record. It stops at the first error, and pass() then skips the entities.
void Writer::blocks()
{
    o_.tag(0, "SECTION");
    o_.tag(2, "BLOCKS");
    auto begin = [&](const QString& name, unsigned record, const Point3& base, int flags, const QString& layer,
                     const QString& path = QString()) {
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
        o_.str(1, path);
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
        // Both spaces stand here as empty blocks; their contents are written by entities().
        begin(QStringLiteral("*Model_Space"), modelRecord_, {}, 0, QStringLiteral("0"));
        end(modelRecord_, QStringLiteral("0"));
        begin(QStringLiteral("*Paper_Space"), paperRecord_, {}, 0, QStringLiteral("0"));
        end(paperRecord_, QStringLiteral("0"));
        // pages after the first: their entities in blocks of their own
        for (size_t i = 1; i < pageRecords_.size() && error_.isEmpty(); ++i) {
            const QString name = QStringLiteral("*Paper_Space%1").arg(i - 1);
            begin(name, pageRecords_[i], {}, 0, QStringLiteral("0"));
            page(*d_.page(int(i)), pageRecords_[i]);
            end(pageRecords_[i], QStringLiteral("0"));
        }
    }
    for (int i = 0; i < d_.CountBlocks() && error_.isEmpty(); ++i) {
        if (!blockIsWritten(i))
            continue;
        const Block* b = d_.GetBlockByID(i);
        // blockRecords_ is filled for later versions only, so it must not be indexed in R12.
        const unsigned rec = r12() ? 0 : blockRecords_[size_t(i)];
        if (b->isXref()) {
            // an external reference: its name and file; what it shows is read from the file
            QString path = b->xrefPath;
            // Bit 4 marks an external reference and is always set; bit 8, the overlay kind, is
            // carried over from the block.
            begin(validName(b->name), rec, b->base, 4 | (b->flags & 8), QStringLiteral("0"), path);
            end(rec, QStringLiteral("0"));
            continue;
        }
        // The reference bits 4, 8, 16 and 32 are cleared for an ordinary block, and bit 2 is set
        // when it has attribute definitions. Flags of 33 with attributes thus become 3.
        int flags = b->flags & ~(4 | 8 | 16 | 32);
        if (!b->attribs.empty()) flags |= 2;
        begin(validName(b->name), rec, b->base, flags, QStringLiteral("0"));
        // The base point is checked here, before any entity, so that a bad value is reported
        // against the block and not its first entity.
        if (o_.bad() && error_.isEmpty()) {
            error_ = QStringLiteral("Không ghi được bản vẽ DXF: điểm gốc của khối \"%1\" không phải là số.").arg(b->name);
            o_.clearBad();
        }
        // From here until block_ goes back to -1, error messages count within this block.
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

// Writes model space and then the first page. The loops end at the first error, since a drawing
// with one is refused as a whole.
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
        if (!change_) {
            entity(*d_.entity(id), modelRecord_);
            continue;
        }
        // The change works on a copy, so the document itself stays as it is. If it returns false,
        // its reason becomes the error of the whole run.
        changed_ = *d_.entity(id);
        QString why;
        if (!change_->change(id, changed_, &why)) {
            error_ = why;
            break;
        }
        entity(changed_, modelRecord_);
    }
    // the first page's entities stand here too, marked as on paper
    if (d_.CountPages() > 0 && error_.isEmpty())
        page(*d_.page(0), paperRecord_);
    // Only the first page was written, so each further one is counted as a LAYOUT left out and
    // shows up in the note.
    if (r12())
        for (int i = 1; i < d_.CountPages(); ++i) leaveOut("LAYOUT");
    o_.tag(0, "ENDSEC");
}

// Decides once per pass which blocks get a record and a definition. Blocks brought in by a
// reference are never written, and a detached reference is written only while an insert still uses
// it.
void Writer::whichBlocks()
{
    const int n = d_.CountBlocks();
    blockWritten_.assign(size_t(n), 1);
    std::vector<char> used(size_t(n), 0);
    d_.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Insert && e.shape().block >= 0 && e.shape().block < n) used[size_t(e.shape().block)] = 1;
    });
    for (int i = 0; i < n; ++i) {
        const Block* b = d_.GetBlockByID(i);
        if (b->xrefDependent || (b->isXref() && b->xrefState == XrefState::Detached && !used[size_t(i)]))
            blockWritten_[size_t(i)] = 0;
    }
}

void Writer::page(const PaperLayout& p, unsigned owner)
{
    // Set for the whole page, viewports included, and reset at the end so that what follows is not
    // written as being on paper.
    paper_ = true;
    EntityId no = 0;
    for (const Entity& e : p.entities) {
        entityNo_ = ++no;
        entity(e, owner);
    }
    for (const PaperViewport& v : p.viewports) {
        if (r12()) {
            leaveOut("VIEWPORT");
            continue;
        }
        viewport(v, owner);
        if (o_.bad() && error_.isEmpty()) {
            error_ = QStringLiteral("Không ghi được bản vẽ DXF: khung nhìn của trang \"%1\" có kích thước không phải là số.")
                         .arg(p.name);
            o_.clearBad();
        }
    }
    paper_ = false;
}

void Writer::viewport(const PaperViewport& v, unsigned owner)
{
    subHead("VIEWPORT", v.layer, owner);
    o_.tag(100, "AcDbViewport");
    // Groups 10, 40 and 41 give the frame on the sheet, while 12 and 45 give the centre and height
    // of what it shows. A frame 200 high with a view height of 400 shows the model at half size.
    o_.num(10, v.centerX); o_.num(20, v.centerY); o_.num(30, 0);
    o_.num(40, v.width);
    o_.num(41, v.height);
    o_.inum(68, v.on ? 1 : 0);
    o_.inum(69, v.id);
    o_.num(12, v.viewX); o_.num(22, v.viewY);
    o_.num(13, 0); o_.num(23, 0);
    o_.num(14, 10); o_.num(24, 10);
    o_.num(15, 10); o_.num(25, 10);
    // The view direction is (0, 0, 1), straight down on the plan.
    o_.num(16, 0); o_.num(26, 0); o_.num(36, 1);
    o_.num(17, 0); o_.num(27, 0); o_.num(37, 0);
    o_.num(42, 50);
    o_.num(43, 0);
    o_.num(44, 0);
    o_.num(45, v.viewHeight);
    o_.num(50, 0);
    o_.num(51, 0);
    o_.inum(72, 1000);
    o_.inum(90, 32864);
    o_.inum(281, 0);
    o_.inum(71, 1);
    o_.inum(74, 0);
    // Origin and axes of an unrotated coordinate system.
    o_.num(110, 0); o_.num(120, 0); o_.num(130, 0);
    o_.num(111, 1); o_.num(121, 0); o_.num(131, 0);
    o_.num(112, 0); o_.num(122, 1); o_.num(132, 0);
    o_.inum(79, 0);
    o_.num(146, 0);
}

// First the dictionary with all names and handles, then the LAYOUT objects under those same
// handles. Only called when tables() has drawn the handles.
void Writer::layouts()
{
    o_.tag(0, "DICTIONARY");
    o_.hex(5, layoutDict_);
    o_.hex(330, rootDict_);
    o_.tag(100, "AcDbDictionary");
    o_.inum(281, 1);
    o_.tag(3, "Model");
    o_.hex(350, modelLayout_);
    for (int i = 0; i < d_.CountPages(); ++i) {
        o_.str(3, d_.page(i)->name);
        o_.hex(350, pageLayouts_[size_t(i)]);
    }
    auto layout = [&](unsigned handle, const QString& name, int tab, unsigned record, double w, double hgt,
                      const QString& paperName) {
        o_.tag(0, "LAYOUT");
        o_.hex(5, handle);
        o_.tag(102, "{ACAD_REACTORS");
        o_.hex(330, layoutDict_);
        o_.tag(102, "}");
        o_.hex(330, layoutDict_);
        o_.tag(100, "AcDbPlotSettings");
        o_.tag(1, "");
        o_.tag(2, "none_device");
        o_.str(4, paperName);
        o_.tag(6, "");
        o_.num(40, 0); o_.num(41, 0); o_.num(42, 0); o_.num(43, 0);
        o_.num(44, w); o_.num(45, hgt);
        o_.num(46, 0); o_.num(47, 0); o_.num(48, 0); o_.num(49, 0);
        o_.num(140, 0); o_.num(141, 0);
        o_.num(142, 1); o_.num(143, 1);
        o_.inum(70, 688);
        o_.inum(72, 1);
        o_.inum(73, 0);
        o_.inum(74, 5);
        o_.tag(7, "");
        o_.inum(75, 16);
        o_.num(147, 1);
        o_.num(148, 0); o_.num(149, 0);
        o_.tag(100, "AcDbLayout");
        o_.str(1, name);
        o_.inum(70, 1);
        o_.inum(71, tab);
        o_.num(10, 0); o_.num(20, 0);
        o_.num(11, w); o_.num(21, hgt);
        o_.num(12, 0); o_.num(22, 0); o_.num(32, 0);
        o_.num(14, 0); o_.num(24, 0); o_.num(34, 0);
        o_.num(15, w); o_.num(25, hgt); o_.num(35, 0);
        o_.num(146, 0);
        o_.num(13, 0); o_.num(23, 0); o_.num(33, 0);
        o_.num(16, 1); o_.num(26, 0); o_.num(36, 0);
        o_.num(17, 0); o_.num(27, 1); o_.num(37, 0);
        o_.inum(76, 0);
        // Points back to the block record, whose group 340 points to this layout; the two must
        // stay a pair.
        o_.hex(330, record);
    };
    // Model is tab 0 and has no paper of its own, so it gets 420 by 297. The pages follow as tabs
    // 1 and up, with the same size in place of one that is not finite and positive.
    layout(modelLayout_, QStringLiteral("Model"), 0, modelRecord_, 420, 297, QString());
    for (int i = 0; i < d_.CountPages(); ++i) {
        const PaperLayout& p = *d_.page(i);
        const bool sound = std::isfinite(p.paperWidth) && std::isfinite(p.paperHeight) && p.paperWidth > 0 && p.paperHeight > 0;
        layout(pageLayouts_[size_t(i)], p.name, i + 1, pageRecords_[size_t(i)], sound ? p.paperWidth : 420,
               sound ? p.paperHeight : 297, p.paperName);
    }
}

// Writes the root dictionary first, then what it points to. An entry is named only if its object
// follows, hence the same tests on imageDefs_ and layoutDict_ twice.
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
    if (layoutDict_) {
        o_.tag(3, "ACAD_LAYOUT");
        o_.hex(350, layoutDict_);
    }
    o_.tag(0, "DICTIONARY");
    o_.hex(5, groupDict_);
    o_.hex(330, rootDict_);
    o_.tag(100, "AcDbDictionary");
    o_.inum(281, 1);
    if (layoutDict_)
        layouts();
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
        // Backslashes are turned round first, because QFileInfo splits at them on Windows only.
        QString name = QFileInfo(file.replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
        if (name.isEmpty()) name = QStringLiteral("IMAGE");
        const QString base = name;
        // A second "plan" becomes "plan2" and a third "plan3", compared regardless of case.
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
        // Each reactor entry is a pair: the handle of the reactor object, then that of the image
        // it serves. The reactor objects themselves are written in the last loop.
        for (const auto& r : d.reactors) o_.hex(330, r.first);
        o_.tag(102, "}");
        o_.hex(330, imageDict_);
        o_.tag(100, "AcDbRasterImageDef");
        bool pixel = false;
        for (const RawTag& t : d.tags) {
            // Markers, handles, owners and reactor groups from the file read are dropped, since
            // new ones were written just above.
            if (t.first == 100 || t.first == 5 || t.first == 330 || t.first == 102)
                continue;
            pixel = pixel || t.first == 11;
            keptGroup(t);
        }
        // Supplies a pixel size of 1 by 1 when the kept groups hold none.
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

// Runs once to count and once to write, and must take the same path both times. Everything it
// changes is therefore set back at the start, including the handle counter and the counts of kinds
// left out.
void Writer::pass()
{
    // A change that keeps state from entity to entity has to begin again, or the second pass would
    // differ from the one that was checked.
    if (change_ && change_->restart)
        change_->restart();
    handle_ = 0x30;
    leftOut_.clear();
    // All three are drawn even if there are no images, which keeps the numbering alike in both
    // passes.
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

// A null device is allowed, and the bytes are then fetched with takeBytes(). The error and note
// pointers may be null too.
bool Writer::run(QIODevice* device, QString* error, QString* note)
{
    // first pass: handles counted, values checked, images gathered; nothing written
    o_ = Out(r12(), utf8_, true, nullptr);
    pass();
    if (!error_.isEmpty()) {
        if (error) *error = error_;
        return false;
    }
    // After the first pass the counter stands at the next free handle, which is what $HANDSEED
    // must name.
    seed_ = handle_;
    std::vector<ImageDef> defs = std::move(imageDefs_);
    // The definitions survive into the second pass with their handles, but the reactors are
    // collected anew and would otherwise be listed twice.
    for (ImageDef& d : defs) d.reactors.clear();
    imageDefs_ = std::move(defs);
    o_ = Out(r12(), utf8_, false, device);
    pass();
    if (!error_.isEmpty()) {
        if (error) *error = error_;
        return false;
    }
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


} // namespace dxf_detail

using dxf_detail::Writer;

// An empty result means failure, with the reason in error.
QByteArray writeDxf(const CadDocument& doc, const DxfWriteOptions& options, QString* error, QString* note)
{
    Writer w(doc, options);
    if (!w.run(nullptr, error, note))
        return {};
    return w.takeBytes();
}

namespace {

// No line break or control sign, which the file spells otherwise.
bool plainText(const QString& s)
{
    return std::none_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// Answers true only for what is known to come back unchanged; a kind not listed, kept groups or
// paths, or a layer index outside the table all give false.
bool readsBackAsItStands(const CadDocument& doc, const Entity& e, bool r12)
{
    if (e.layer < 0 || e.layer >= int(doc.layers().size()))
        return false;
    if (e.extra && (!e.extra->raw.empty() || !e.extra->paths.empty()))
        return false;
    for (const AttribValue& a : e.attribs())
        if (!plainText(a.value) || !plainText(a.tag()))
            return false;
    switch (e.type) {
    case EntityType::Point:
    case EntityType::Line:
    case EntityType::Polyline:
        return true;
    case EntityType::Text:
        return plainText(e.shape().text);
    case EntityType::Arc:
        // R12 has no ellipse, and in the later versions one must have its extra data to qualify.
        return !e.v.empty() && (e.shape().arcKind != ArcKind::Ellipse || (!r12 && e.extra));
    case EntityType::Insert:
        return doc.GetBlockByID(e.shape().block) != nullptr;
    default:
        return false;
    }
}

} // namespace

bool entitiesReadBackAsTheyStand(const CadDocument& doc, DxfVersion version)
{
    const bool r12 = version == DxfVersion::R12;
    for (EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        if (!readsBackAsItStands(doc, *doc.entity(id), r12))
            return false;
    // the blocks too: an insert moves with its block's extents
    for (int b = 0; b < doc.CountBlocks(); ++b) {
        const Block* block = doc.GetBlockByID(b);
        for (const Entity& e : block->entities)
            if (!readsBackAsItStands(doc, e, r12))
                return false;
        for (const AttribDef& a : block->attribs)
            if (!plainText(a.defaultValue) || !plainText(a.tag) || !plainText(a.prompt))
                return false;
    }
    return true;
}

// Gives an arc the sweep it would have after reading, where only start and end angle are stored.
// Start 350 with sweep 20 ends at 10; 10 - 350 is -340, and adding 360 gives 20 again. The detour
// can change the last digits, and a difference of 0 becomes a full 360.
void asReadBack(Entity& e)
{
    if (e.type != EntityType::Arc || e.shape().arcKind != ArcKind::Arc)
        return;
    const double a0 = e.shape().startAngle, a1 = std::fmod(a0 + e.shape().sweep, 360.0);
    double s = a1 - a0;
    if (s <= 0) {
        s = std::fmod(s, 360.0);
        if (s <= 0) s += 360;
    }
    if (s != e.shape().sweep)
        e.shape().sweep = s;
}

namespace {

bool writeThroughSaveFile(const QString& path, Writer& w, QString* error, QString* note)
{
    // straight to the file, through a temporary one: the old file stays whole on failure
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    if (!w.run(&file, error, note)) {
        // Discards the temporary file, so an error found in either pass leaves the old one in
        // place.
        file.cancelWriting();
        return false;
    }
    // Only here does the new file replace the old, so a failure at this point still counts as not
    // written.
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// The change is called for each model entity in both passes, so it must give the same result each
// time. The writer keeps only a pointer to it, which holds for the length of this call.
bool writeChangedDxfFile(const QString& path, const CadDocument& doc, const DxfEntityChange& change,
                         const DxfWriteOptions& options, QString* error, QString* note)
{
    Writer w(doc, options, &change);
    return writeThroughSaveFile(path, w, error, note);
}

bool writeDxfFile(const QString& path, const CadDocument& doc, const DxfWriteOptions& options, QString* error,
                  QString* note)
{
    Writer w(doc, options);
    return writeThroughSaveFile(path, w, error, note);
}

} // namespace platform::cad
