/*
 * Finds survey point blocks, control points and texts in a drawing and converts, rescales,
 * rotates, raises or joins them. The tools that replace entities first read what they need into a
 * list of plain values, then open an edit run, and only then erase the old entity and insert a new
 * one. Text rotation, text height and elevation shifts change the entity in place instead. A
 * reading holds the easting as X and the northing as Y, while the inserters take the northing
 * first, so the two are swapped at every insertion. Results come back as counts of changed and
 * skipped entities with a message for the user.
 */
#include "drawing/point_editing.h"

#include "platform/cad/tables.h"

#include "platform/cad/edit_run.h"
#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
// One block name for the drawing's tables (letter case aside, as in DXF): a
// tool tells a block's kind by the same rule the drawing finds blocks by.
bool sameBlockName(const QString& a, const QString& b) { return platform::cad::tableKey(a) == platform::cad::tableKey(b); }
} // namespace

namespace drawing {
namespace {

using platform::cad::Entity;
using platform::cad::EntityType;

// Degrees in one radian: entity rotations are in degrees, while the angles taken by the tools and
// inserters are in radians.
constexpr double kDegPerRad = 57.29577951308232;

// Gives the bare block name that ConvertPointKind compares whole against the upper-cased name of
// an insert, so an insert of "POINT2" does not match the kind Point. None gives an empty string.
QString upperKind(PointKind k)
{
    switch (k) {
    case PointKind::Point: return QStringLiteral("POINT");
    case PointKind::Pointx: return QStringLiteral("POINTX");
    case PointKind::Pointx1: return QStringLiteral("POINTX1");
    case PointKind::None: break;
    }
    return {};
}

// The common filter of the tools here. Besides type and attributes it checks that there is a
// vertex, so callers may read the insertion point from v[0] without a test of their own.
const Entity* attributedInsert(const CadDocument& doc, EntityId id)
{
    const Entity* e = doc.entity(id);
    return e && e->type == EntityType::Insert && e->hasAttribs() && !e->v.empty() ? e : nullptr;
}

// The block a run inserts: the block file of the Support folder, or the
// drawing's own block of that name. -1 when neither is there. `loaded` tells
// whether the file was read (the run's layer is made only then).
int targetBlock(CadDocument& doc, const QString& supportFolder, const QString& blockFile, bool* loaded)
{
    const QString path = QDir(supportFolder).filePath(blockFile.trimmed());
    // Only the last suffix is dropped, so "pointx1.dwg" looks up the block "pointx1". This index
    // is the fallback for a file that cannot be loaded.
    const int have = doc.GetBlockByName(QFileInfo(path).completeBaseName());
    const int block = doc.AddBlockFile(path);
    *loaded = block >= 0;
    return block >= 0 ? block : have;
}

QString missingBlock(const QString& blockFile)
{
    return QStringLiteral("Không tìm thấy khối %1 trong thư mục Support và trong bản vẽ, không đổi được điểm nào")
        .arg(blockFile.trimmed());
}

// Adds the layer before selecting it by name and leaves it current, so it also affects whatever
// the caller adds afterwards.
void useLayer(CadDocument& doc, const QString& layer)
{
    doc.AddLayer(layer.trimmed(), 7);
    doc.SetCurLayerByName(layer.trimmed());
    doc.SetCurColor(256);
}

// Number of characters after the first "."; -1 when there is none.
int decimalsOf(const QString& text)
{
    // "12.50" has 5 characters and its dot at index 2, giving 5 - 2 - 1 = 2; "12." gives 0, which
    // callers can tell from the -1 of "12".
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? -1 : int(text.size() - dot - 1);
}

// Passes r.Y before r.X because the reading keeps X east and the inserters expect the northing
// first. Any kind other than Point goes to InsertPointxBlock, which receives no kind and has only
// the block name to tell POINTX from POINTX1.
EntityId insertOfKind(CadDocument& doc, PointKind kind, const QString& blockName, const PointReading& r, double scale,
                      double angle, int decimals, bool blankZero)
{
    if (kind == PointKind::Point)
        return InsertSurveyPointBlock(doc, blockName, r.Y, r.X, r.H, scale, angle, r.Name, r.Description, decimals,
                                      blankZero);
    return InsertPointxBlock(doc, r.Name, r.Y, r.X, r.H, scale, angle, r.Description, blockName, decimals, blankZero);
}

// Compares with exact letter case, which is why callers list each accepted spelling.
bool oneOf(const QString& s, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (s == QLatin1String(n))
            return true;
    return false;
}

// ---- the families of the scale and rotation tools ----

struct FamilyReading {
    PointReading point;   // survey points; X, Y, Z the insertion point for every family
    QString elevation;    // control points: "ELEV"
    // True when the name was taken from a "GPS" attribute. It selects both the block and the name
    // tag when a control point is inserted again.
    bool gps = false;
    double angle = 0;     // radians
    // Taken from the X scale alone; the new insert gets this one factor.
    double scale = 1;
    int layer = 0;
    QString block;
};

// Survey kinds are matched with letter case aside, but control points and stakes only in the
// listed spellings. "POINT1" to "POINT3" belong to no family here.
bool inFamily(const QString& name, BlockFamily f)
{
    switch (f) {
    case BlockFamily::Point: return sameBlockName(name, QStringLiteral("POINT"));
    case BlockFamily::Pointx: return sameBlockName(name, QStringLiteral("POINTX"));
    case BlockFamily::Pointx1: return sameBlockName(name, QStringLiteral("POINTX1"));
    case BlockFamily::Control: return oneOf(name, {"DCC2", "GPS", "Dcc2", "dcc2", "Gps", "gps"});
    case BlockFamily::ApexStake: return oneOf(name, {"dinh1", "gpmb"});
    }
    return false;
}

// Fills `out` only on success. Survey families go through ReadPointReading; control points and
// stakes are read attribute by attribute below.
bool readFamily(const CadDocument& doc, EntityId id, BlockFamily f, FamilyReading* out)
{
    const Entity* e = attributedInsert(doc, id);
    if (!e)
        return false;
    const QString name = doc.BlockGetName(e->shape().block);
    if (!inFamily(name, f))
        return false;
    FamilyReading r;
    r.block = name;
    // Degrees to radians: a rotation of 90 becomes about 1.5708, the unit the inserters take.
    r.angle = e->shape().rotation / kDegPerRad;
    r.scale = e->shape().sx;
    r.layer = e->layer;
    if (f == BlockFamily::Point || f == BlockFamily::Pointx || f == BlockFamily::Pointx1) {
        if (!ReadPointReading(doc, id, &r.point))
            return false;
    } else {
        r.point.X = e->v[0].x;
        r.point.Y = e->v[0].y;
        r.point.Z = e->v[0].z;
        // When several attributes match, the last one wins. Name and gps are set together, so the
        // flag belongs to the name that was kept.
        for (const platform::cad::AttribValue& a : e->attribs()) {
            const QString tag = a.tag().toUpper();
            if (f == BlockFamily::Control && tag == QLatin1String("ELEV"))
                r.elevation = a.value;
            else if (tag == QLatin1String("DESC") || tag == QLatin1String("DESP")
                     || (f == BlockFamily::Control && tag == QLatin1String("DCC2")))
                r.point.Name = a.value, r.gps = false;
            else if (f == BlockFamily::Control && tag == QLatin1String("GPS"))
                r.point.Name = a.value, r.gps = true;
        }
        // Control points are written back from Name and stakes from Description, so both carry the
        // same text.
        r.point.Description = r.point.Name;
        r.point.H = platform::parseDoubleOr(r.elevation.trimmed(), 0);
    }
    *out = r;
    return true;
}

// Does the work of ScaleBlocks and RotateBlocks: each insert is erased and placed again with its
// scale multiplied by `factor` and its angle increased by `addAngle`. `planDecimals` may be null;
// otherwise it supplies the starting number of decimals and receives the last one used.
EditResult reinsert(CadDocument& doc, const std::vector<EntityId>& scope, BlockFamily f, double factor, double addAngle,
                    int* planDecimals)
{
    EditResult res;
    // every block is read before any is touched: a run that cannot place
    // one leaves it as it was
    std::vector<std::pair<EntityId, FamilyReading>> taken;
    for (EntityId id : scope) {
        FamilyReading r;
        if (readFamily(doc, id, f, &r))
            taken.emplace_back(id, r);
    }
    platform::cad::EditRun run(doc);
    // Carried from one block to the next: after "12.345" sets it to 3, a following "13" has no
    // dot, leaves it at 3 and is written with three decimals.
    int decimals = planDecimals ? *planDecimals : 2;
    int missing = 0;
    for (const auto& [id, r] : taken) {
        QString blockName = r.block;
        // The block follows the tag that held the name, not the block the insert had.
        if (f == BlockFamily::Control)
            blockName = r.gps ? QStringLiteral("Gps") : QStringLiteral("Dcc2");
        // Tested before the erase, so a control point whose target block is absent stays in the
        // drawing as it was.
        if (doc.GetBlockByName(blockName) < 0) {
            ++missing;
            continue;
        }
        const QString elevation = f == BlockFamily::Control ? r.elevation.trimmed() : r.point.ElevationText;
        if (const int d = decimalsOf(elevation); d >= 0)
            decimals = d;
        // The new insert should land on the layer of the old one, so that layer is made current
        // for each block.
        doc.SetCurLayer(r.layer);
        // Everything needed from the insert is already copied into `r`, so it can go before its
        // replacement is made.
        doc.EntityErase(id);
        const double scale = r.scale * factor;
        const double angle = r.angle + addAngle;
        EntityId made = 0;
        switch (f) {
        case BlockFamily::Point:
            made = insertOfKind(doc, PointKind::Point, blockName, r.point, scale, angle, decimals, false);
            break;
        case BlockFamily::Pointx:
        case BlockFamily::Pointx1:
            // Both kinds are passed as Pointx because insertOfKind only separates Point from the
            // rest; the block name keeps them apart.
            made = insertOfKind(doc, PointKind::Pointx, blockName, r.point, scale, angle, decimals, false);
            break;
        case BlockFamily::Control:
            made = InsertControlPointBlock(doc, r.point.Name, r.point.Y, r.point.X, r.point.H, scale, angle,
                                           r.gps ? QStringLiteral("GPS") : QStringLiteral("DCC2"), blockName, decimals);
            break;
        case BlockFamily::ApexStake:
            made = InsertDescBlock(doc, blockName, r.point.Description, r.point.Y, r.point.X, scale, angle);
            break;
        }
        // An id of 0 means that nothing was inserted, so it is not counted.
        if (made)
            ++res.changed;
    }
    // Handed back so that the caller's next run can start from the precision found here.
    if (planDecimals)
        *planDecimals = decimals;
    if (missing) {
        res.skipped = missing;
        res.message = QStringLiteral("Bản vẽ không có khối Gps hoặc Dcc2: %1 điểm khống chế giữ nguyên").arg(missing);
    }
    return res;
}

// ---- shifts ----

struct Shift {
    // One planned change of an insert. RaiseElevations collects these while walking the drawing
    // and applies them after the walk.
    EntityId id;
    std::vector<std::pair<QString, QString>> attribs;   // tag, new value
    // The new elevation, which also becomes the height of the insertion point.
    double z;
};

} // namespace

// None falls to the default and gets the layer of the kind Point; PlanBlockFileOf treats it the
// same way.
QString PlanLayerOf(PointKind kind)
{
    switch (kind) {
    case PointKind::Pointx: return QStringLiteral("DiemBD1");
    case PointKind::Pointx1: return QStringLiteral("DiemTim");
    default: return QStringLiteral("DiemBD");
    }
}

QString PlanBlockFileOf(PointKind kind)
{
    switch (kind) {
    case PointKind::Pointx: return QStringLiteral("pointx.dwg");
    case PointKind::Pointx1: return QStringLiteral("pointx1.dwg");
    default: return QStringLiteral("point.dwg");
    }
}

// Accepts just the three bare names, in any letter case and with blanks around them. "POINT1"
// gives None here, unlike in pointKindOf.
PointKind pointKindNamed(const QString& kind)
{
    const QString k = kind.trimmed().toUpper();
    if (k == QLatin1String("POINT"))
        return PointKind::Point;
    if (k == QLatin1String("POINTX"))
        return PointKind::Pointx;
    if (k == QLatin1String("POINTX1"))
        return PointKind::Pointx1;
    return PointKind::None;
}

std::vector<EntityId> SelectedEntities(const CadDocument& doc) { return doc.selection(); }

// Replaces the inserts of one kind with another kind. The new ones take scale, rotation (radians)
// and decimals from the options, not from the old insert.
EditResult ConvertPointKind(CadDocument& doc, const std::vector<EntityId>& scope, PointKind source, PointKind target,
                            const PlanPointOptions& o)
{
    EditResult res;
    const QString from = upperKind(source);
    std::vector<EntityId> taken;
    for (EntityId id : scope)
        if (const Entity* e = attributedInsert(doc, id); e && doc.BlockGetName(e->shape().block).toUpper() == from)
            taken.push_back(id);
    if (target == PointKind::None || source == target)
        return res;
    platform::cad::EditRun run(doc);
    bool loaded = false;
    const int block = targetBlock(doc, o.supportFolder, o.blockFile, &loaded);
    // Nothing has been erased yet, so all collected points stay and are reported as skipped.
    if (block < 0) {
        res.skipped = int(taken.size());
        res.message = missingBlock(o.blockFile);
        return res;
    }
    if (loaded)
        useLayer(doc, o.layer);
    // The name is read back from the block index, so it fits whichever block was chosen, the
    // loaded one or the drawing's own.
    const QString blockName = doc.BlockGetName(block);
    for (EntityId id : taken) {
        PointReading r;
        // Read before the erase: an insert that gives no reading is left in place.
        if (!ReadPointReading(doc, id, &r))
            continue;
        doc.EntityErase(id);
        if (insertOfKind(doc, target, blockName, r, o.scale, o.rotation, o.decimals, o.blankZeroHeight))
            ++res.changed;
    }
    return res;
}

// Returns one text of a block: the description for `source` 1, the point name for 2, the elevation
// for 0. An empty result means there is nothing to show, and PointBlocksToTexts passes over such
// inserts.
QString PointBlockText(const CadDocument& doc, EntityId id, int source)
{
    const Entity* e = attributedInsert(doc, id);
    if (!e)
        return {};
    const QString name = doc.BlockGetName(e->shape().block);
    QString text, integer, fraction;
    const bool pointx = oneOf(name, {"POINTX", "Pointx", "pointx"});
    const bool pointx1 = oneOf(name, {"POINTX1", "Pointx1", "pointx1"});
    const bool point = oneOf(name, {"POINT", "POINT1", "POINT2", "POINT3", "Point", "Point1", "Point2", "Point3",
                                    "point", "point1", "point2", "point3"});
    for (const platform::cad::AttribValue& a : e->attribs()) {
        const QString tag = a.tag().toUpper();
        // Descriptions and names are taken by tag alone, whatever the block is called; only the
        // elevation depends on the block name.
        if (source == 1) {
            if (tag == QLatin1String("DESC") || tag == QLatin1String("DESP"))
                text = a.value;
        } else if (source == 2) {
            if (tag == QLatin1String("POINT") || tag == QLatin1String("PNT"))
                text = a.value;
        } else if (pointx) {
            if (tag == QLatin1String("ELT"))
                integer = a.value;
            else if (tag == QLatin1String("RELEV."))
                integer = a.value.left(a.value.size() - 1);
            else if (tag == QLatin1String("ELP") || tag == QLatin1String(".LELEV"))
                fraction = a.value;
        } else if (pointx1) {
            if (tag == QLatin1String("ELT"))
                integer = a.value;
            else if (tag == QLatin1String("ELP"))
                fraction = QLatin1Char('.') + a.value;
        } else if (point && tag == QLatin1String("ELEV")) {
            text = a.value.trimmed();
        }
    }
    // Both halves must be present; with one missing the text stays empty.
    if (source == 0 && (pointx || pointx1) && !integer.isEmpty() && !fraction.isEmpty())
        text = integer + fraction;
    return text;
}

EditResult PointBlocksToTexts(CadDocument& doc, const std::vector<EntityId>& scope, const PointTextOptions& o)
{
    EditResult res;
    std::vector<std::pair<EntityId, QString>> taken;
    for (EntityId id : scope) {
        const QString t = PointBlockText(doc, id, o.source);
        if (!t.isEmpty())
            taken.emplace_back(id, t);
    }
    platform::cad::EditRun run(doc);
    const QString layer = o.layer.trimmed();
    doc.AddLayer(layer, 7);
    double markerScale = 1;
    // Called even without a marker, because it also adds the text style "Textdocao" that the loop
    // selects.
    const int marker = PrepareElevationMarker(doc, o.marker, o.markerScale, o.supportFolder, &markerScale);
    for (const auto& [id, text] : taken) {
        // A copy of the insertion point, independent of the entity that may be erased further
        // down.
        const platform::cad::Vertex p = doc.entity(id)->v.front();
        // A text that is not a number, such as a description, is placed at height 0.
        const double z = platform::parseDoubleOr(text.trimmed(), 0);
        // Style, layer and colour are set again on each pass, since placing a marker switches the
        // current layer to "diem".
        doc.SetCurTStyleByName(QStringLiteral("Textdocao"));
        doc.SetCurLayerByName(layer);
        doc.SetCurColor(256);
        doc.AddText2(text, p.x, p.y, z, o.align, o.height, o.widthFactor, o.rotation * kDegPerRad, 0);
        if (marker >= 0) {
            doc.SetCurLayerByName(QStringLiteral("diem"));
            doc.SetCurColor(256);
            // The marker grows with the text: a marker scale of 2 and a text height of 1.5 give an
            // insert scale of 3.
            doc.AddInsBlock(marker, p.x, p.y, z, markerScale * o.height, 0);
        }
        if (o.eraseBlocks)
            doc.EntityErase(id);
        ++res.changed;
    }
    return res;
}

// Tells whether a text is one finite number once blanks and control characters are stripped from
// both ends. `value` may be null when only the answer matters.
bool TextNumber(const QString& content, double* value)
{
    qsizetype a = 0, b = content.size();
    while (a < b && (content[a].isSpace() || content[a].unicode() < 0x20))
        ++a;
    while (b > a && (content[b - 1].isSpace() || content[b - 1].unicode() < 0x20))
        --b;
    if (a == b)
        return false;
    bool ok = false;
    const double v = platform::parseDouble(QStringView(content).mid(a, b - a), &ok);
    if (ok && value)
        *value = v;
    // Infinity and NaN are refused, as they could not serve as an elevation.
    return ok && std::isfinite(v);
}

// Replaces numeric texts with point blocks at the same place, the number becoming the elevation.
// Texts that hold no number are ignored and not counted as skipped.
EditResult ConvertTextsToPoints(CadDocument& doc, const std::vector<EntityId>& scope, PointKind kind,
                                const TextPointOptions& o)
{
    EditResult res;
    // With no picked layer and neither text type ticked, the filter below could let nothing
    // through.
    if (kind == PointKind::None || (!o.pickedLayer && !o.texts && !o.mtexts))
        return res;
    struct Taken {
        EntityId id;
        double x, y, value;
    };
    std::vector<Taken> taken;
    const bool allLayers = o.layerChoice == QLatin1String("All Layer");
    for (EntityId id : scope) {
        const Entity* e = doc.entity(id);
        if (!e || e->v.empty())
            continue;
        const bool text = e->type == EntityType::Text, mtext = e->type == EntityType::MText;
        if (!text && !mtext)
            continue;
        // `pickedLayer` switches off the type and layer filters together, so the scope is taken as
        // given.
        if (!o.pickedLayer
            && ((text && !o.texts) || (mtext && !o.mtexts) || (!allLayers && doc.LayerGetName(e->layer) != o.layerChoice)))
            continue;
        double v = 0;
        if (TextNumber(doc.displayText(*e), &v))
            taken.push_back({id, e->v[0].x, e->v[0].y, v});
    }
    platform::cad::EditRun run(doc);
    bool loaded = false;
    const int block = targetBlock(doc, o.plan.supportFolder, o.plan.blockFile, &loaded);
    if (block < 0) {
        res.skipped = int(taken.size());
        // Reported only if some text would have been converted.
        if (res.skipped)
            res.message = missingBlock(o.plan.blockFile);
        return res;
    }
    if (loaded)
        useLayer(doc, o.plan.layer);
    const QString blockName = doc.BlockGetName(block);
    int counter = 0;
    for (const Taken& t : taken) {
        PointReading r;
        // Names are numbers counted from 1 in the order of the scope, starting over with each run.
        r.Name = QString::number(++counter);
        r.X = t.x;
        r.Y = t.y;
        r.H = t.value;
        doc.EntityErase(t.id);
        if (insertOfKind(doc, kind, blockName, r, o.plan.scale, o.plan.rotation, o.plan.decimals, o.plan.blankZeroHeight))
            ++res.changed;
    }
    return res;
}

EditResult ScaleBlocks(CadDocument& doc, const std::vector<EntityId>& scope, BlockFamily family, double factor,
                       int* planDecimals)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(factor > 0) || !std::isfinite(factor)) {
        EditResult res;
        res.message = QStringLiteral("Hệ số thay đổi phải lớn hơn 0");
        return res;
    }
    return reinsert(doc, scope, family, factor, 0, planDecimals);
}

EditResult RotateBlocks(CadDocument& doc, const std::vector<EntityId>& scope, BlockFamily family, double angle,
                        int* planDecimals)
{
    // A factor of 1 keeps the scale; the angle, in radians, is added to the present one.
    return reinsert(doc, scope, family, 1, angle, planDecimals);
}

EditResult RotateTexts(CadDocument& doc, const std::vector<EntityId>& scope, double angle)
{
    EditResult res;
    platform::cad::EditRun run(doc);
    for (EntityId id : scope) {
        const Entity* e = doc.entity(id);
        if (!e || (e->type != EntityType::Text && e->type != EntityType::MText))
            continue;
        // The angle is added in degrees and whole turns are removed: 350 plus 20 gives 10. fmod
        // keeps the sign, so -30 stays -30.
        doc.modifyEntity(id, [&](Entity& m) { m.shape().rotation = std::fmod(m.shape().rotation + angle * kDegPerRad, 360.0); });
        ++res.changed;
    }
    return res;
}

EditResult SetTextHeight(CadDocument& doc, const std::vector<EntityId>& scope, double height)
{
    EditResult res;
    if (!(height > 0) || !std::isfinite(height)) {
        res.message = QStringLiteral("Chiều cao chữ phải lớn hơn 0");
        return res;
    }
    platform::cad::EditRun run(doc);
    for (EntityId id : scope) {
        const Entity* e = doc.entity(id);
        if (!e || (e->type != EntityType::Text && e->type != EntityType::MText))
            continue;
        doc.modifyEntity(id, [&](Entity& m) { m.shape().height = height; });
        ++res.changed;
    }
    return res;
}

// Splits a value at its dot. `width` counts the dot as well: 12.3456 with width 3 gives "12" and
// ".34", so the fraction is cut rather than rounded, and it is not padded with zeros. A text
// without a dot gives ".00" whatever the width.
void SplitElevationText(int width, QString* integer, QString* fraction, double value)
{
    const QString text = platform::formatGeneral(value, 15);
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        *integer = text;
        *fraction = QStringLiteral(".00");
        return;
    }
    *integer = text.left(dot);
    *fraction = text.mid(dot).left(std::max(0, width));
}

// Adds `difference` to the elevation of every block of the family in the whole drawing, in both
// the attributes and the insertion height. Changes are planned during the walk and applied
// afterwards, so the walk never passes over entities being modified.
EditResult RaiseElevations(CadDocument& doc, ShiftFamily family, double difference)
{
    EditResult res;
    std::vector<Shift> shifts;
    for (EntityId id = doc.GetFirstEntity(); id != 0; id = doc.GetNextEntity(id)) {
        const Entity* e = attributedInsert(doc, id);
        if (!e)
            continue;
        const QString name = doc.BlockGetName(e->shape().block);
        bool ours = false;
        switch (family) {
        case ShiftFamily::Control: ours = oneOf(name, {"DCC2", "dcc2", "Dcc2", "GPS", "Gps", "gps"}); break;
        case ShiftFamily::Point:
            ours = oneOf(name, {"POINT", "POINT1", "POINT2", "POINT3", "Point", "Point1", "Point2", "Point3", "point",
                                "point1", "point2", "point3"});
            break;
        case ShiftFamily::Pointx: ours = oneOf(name, {"POINTX", "Pointx", "pointx"}); break;
        case ShiftFamily::Pointx1: ours = oneOf(name, {"POINTX1", "Pointx1", "pointx1"}); break;
        }
        if (!ours)
            continue;
        // These families hold the whole elevation in one "ELEV" attribute; the first one found
        // decides.
        if (family == ShiftFamily::Control || family == ShiftFamily::Point) {
            for (const platform::cad::AttribValue& a : e->attribs()) {
                if (a.tag().toUpper() != QLatin1String("ELEV"))
                    continue;
                const QString text = a.value.trimmed();
                // A point without an elevation is passed over without counting as skipped.
                if (text.isEmpty())
                    break;
                bool ok = false;
                const double v = platform::parseDouble(text, &ok);
                if (!ok) {
                    ++res.skipped;
                    break;
                }
                const double now = v + difference;
                // Keeps the precision of the old text: "12.50" raised by 0.25 becomes "12.75". max
                // turns the -1 of a text without a dot into zero decimals.
                shifts.push_back({id, {{a.tag(), platform::formatFixed(now, std::max(0, decimalsOf(text)), 1)}}, now});
                break;
            }
            continue;
        }
        QString integer, fraction, intTag, fracTag;
        for (const platform::cad::AttribValue& a : e->attribs()) {
            const QString tag = a.tag().toUpper();
            if (tag == QLatin1String("ELT") || (family == ShiftFamily::Pointx && tag == QLatin1String("RELEV."))) {
                integer = tag == QLatin1String("RELEV.") ? a.value.left(a.value.size() - 1) : a.value;
                intTag = a.tag();
            } else if (tag == QLatin1String("ELP") || (family == ShiftFamily::Pointx && tag == QLatin1String(".LELEV"))) {
                // The dot is added for POINTX1 so that the joined halves parse as one number.
                fraction = family == ShiftFamily::Pointx1 ? QLatin1Char('.') + a.value : a.value;
                fracTag = a.tag();
            }
        }
        const QString joined = (integer + fraction).trimmed();
        if (joined.isEmpty())
            continue;
        bool ok = false;
        const double v = platform::parseDouble(joined, &ok);
        if (!ok) {
            ++res.skipped;
            continue;
        }
        const double now = v + difference;
        QString i, f;
        // The width is the old fraction with its dot: "12" and ".50" raised by 1.25 make 13.75,
        // split at width 3 into "13" and ".75".
        SplitElevationText(int(fraction.trimmed().size()), &i, &f, now);
        Shift s{id, {}, now};
        // "RELEV." stores its dot at the end, so the dot removed on reading is put back.
        if (!intTag.isEmpty())
            s.attribs.push_back({intTag, intTag.toUpper() == QLatin1String("RELEV.") ? i + QLatin1Char('.') : i});
        // POINTX1 stores no dot, so ".75" is written as "75".
        if (!fracTag.isEmpty())
            s.attribs.push_back({fracTag, family == ShiftFamily::Pointx1 ? f.mid(1) : f});
        shifts.push_back(std::move(s));
    }
    platform::cad::EditRun run(doc);
    for (const Shift& s : shifts) {
        // Tags are compared exactly as they were recorded from this same insert, so only the
        // elevation attributes are rewritten.
        doc.modifyEntity(s.id, [&](Entity& m) {
            for (const auto& [tag, value] : s.attribs)
                for (platform::cad::AttribValue& a : m.ownAttribs())
                    if (a.tag() == tag)
                        a.value = value;
            m.v[0].z = s.z;
        });
        ++res.changed;
    }
    if (res.skipped)
        res.message = QStringLiteral("%1 điểm có độ cao không phải là số, giữ nguyên").arg(res.skipped);
    return res;
}

// Joins numbered points of one block name in the order of their numbers. Returns how many points
// qualified; with fewer than two nothing is drawn.
int LinesThroughPointBlocks(CadDocument& doc, const JoinOptions& o)
{
    if (o.first <= 0 || o.last <= 0)
        return 0;
    struct Taken {
        qint64 number;
        double x, y, z;
    };
    std::vector<Taken> taken;
    const QString wanted = o.blockName.toUpper();
    const QString filter = o.byDescription ? o.description.toUpper() : QString();
    // A ticked description filter with an empty description lets every point through.
    const bool filtered = o.byDescription && !o.description.isEmpty();
    for (EntityId id = doc.GetFirstEntity(); id != 0; id = doc.GetNextEntity(id)) {
        const Entity* e = attributedInsert(doc, id);
        if (!e || doc.BlockGetName(e->shape().block).toUpper() != wanted)
            continue;
        PointReading r;
        if (!ReadPointReading(doc, id, &r))
            continue;
        bool numbered = false;
        const qint64 number = platform::parseInt(r.Name.trimmed(), &numbered);
        // Names that are not whole numbers are left out, and both ends of the range are included.
        if (!numbered || number == 0 || number < o.first || number > o.last)
            continue;
        if (filtered && r.Description.toUpper() != filter)
            continue;
        bool ok = false;
        double z = platform::parseDouble(r.ElevationText.trimmed(), &ok);
        if (!ok)
            z = 0;
        // The insertion height stands in for a missing elevation. Without a filter that means
        // unreadable text; with a filter a text reading 0 counts too, so "0.00" at height 5 gives
        // 0 unfiltered and 5 filtered.
        if (r.Z != 0 && ((!filtered && !ok) || (filtered && z == 0)))
            z = r.Z;
        taken.push_back({number, r.X, r.Y, z});
    }
    // The sort is stable, so points sharing a number are joined in drawing order.
    std::stable_sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) { return a.number < b.number; });
    if (taken.size() < 2)
        return int(taken.size());
    platform::cad::EditRun run(doc);
    if (o.polyline) {
        // Cleared first so that vertices left from earlier work do not join this polyline, and
        // again afterwards so that these do not reach the next one.
        doc.ClearVertices();
        for (const Taken& t : taken)
            doc.AddVertex(t.x, t.y, t.z);
        doc.AddPolyline(0, false);
        doc.ClearVertices();
    } else {
        // Each line runs from the previous point to this one, so n points give n - 1 lines.
        for (size_t i = 1; i < taken.size(); ++i)
            doc.AddLine(taken[i - 1].x, taken[i - 1].y, taken[i - 1].z, taken[i].x, taken[i].y, taken[i].z);
    }
    return int(taken.size());
}

} // namespace drawing
