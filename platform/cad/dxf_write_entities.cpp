// The DXF writer's entities: those the model holds, each kind as the
// version written has it (R12 has no ellipse, mtext or hatch: their
// stand-ins are a polyline, texts and the boundaries).

#include "platform/cad/dxf_write.h"

#include "platform/cad/dxf_kept.h"
#include "platform/cad/dxf_mtext.h"
#include "platform/cad/geometry.h"
#include "platform/cad/palette.h"

#include <algorithm>

namespace platform::cad::dxf_detail {

// An index the drawing has no layer for falls back to layer 0, so an entity is still written with
// a name. The drawing must hold at least one layer, as the final lookup relies on that.
void Writer::layerOf(int layer)
{
    // names are encoded once: a big drawing names its few layers a million times
    if (layer < 0 || layer >= int(d_.layers().size()))
        layer = 0;
    // The counting pass leaves before the name cache is filled, since tag() would drop the group
    // anyway. The names are encoded at the first real use.
    if (o_.counting())
        return;
    if (layerNames_.empty())
        for (const Layer& l : d_.layers())
            layerNames_.push_back(Out::encode(validName(l.name.isEmpty() ? QStringLiteral("0") : l.name), utf8_));
    o_.tag(8, layerNames_[size_t(layer)]);
}

// Picks between an index, a true colour with an index, or no colour group. For example, a by-layer
// entity with true colour FF8040 gets 62 with the nearest index and, after R2000, 420 with
// 16744512. The same entity without a true colour gets neither group.
void Writer::colorOf(int color, std::uint32_t trueColor)
{
    // 0 by block, 1..255; by layer (256) and what no index means are not written.
    // A true colour goes with its index (the nearest when the index names none),
    // which is all a version before true colours keeps of it.
    if (hasTrueColor(trueColor)) {
        // By block (0) and by layer (256) are not usable beside a true colour, so they too give
        // way to the nearest index.
        o_.inum(62, color >= 1 && color <= 255 ? color : nearestAci(trueColor));
        if (trueColors())
            o_.inum(420, int(trueColor & 0xFFFFFFu));
        return;
    }
    // With no group 62 a reader takes the colour as by layer, which is why 256 needs no group.
    if (color >= 0 && color <= 255)
        o_.inum(62, color);
}

// Writes the groups an entity has before its own fields and returns its handle, which is 0 in R12.
// The marker goes last because what precedes it belongs to AcDbEntity. A caller that passes null
// for the subclass writes the marker itself.
unsigned Writer::entityHead(const char* type, const Entity& e, unsigned owner, const char* subclass)
{
    const unsigned handle = subHead(type, e.layer, owner);
    // -2 means by block. An id that gives no line type writes no group 6, and readers then take
    // the line type as by layer.
    if (e.linetype() == -2) o_.tag(6, "BYBLOCK");
    else if (const Linetype* lt = d_.GetLinetypeByID(e.linetype())) o_.str(6, validName(lt->name));
    colorOf(e.color, e.trueColor());
    // -1 is by layer, the default, so it is left out. A weight DXF does not list is left out too
    // rather than written as a value readers may refuse.
    if (!r12() && e.lineweight() != -1 && isLineweight(e.lineweight())) o_.inum(370, e.lineweight());
    if (e.linetypeScale() != 1) o_.num(48, e.linetypeScale());
    if (subclass && !r12()) o_.tag(100, subclass);
    return handle;
}

// Starts entities as well as the vertices, attributes and SEQEND that belong to one. The handle is
// taken in the counting pass too, although nothing is output then: both passes must take the same
// handles in the same order, or the seed found by counting no longer fits what is written.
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
    // Group 67 puts the entity in paper space. Without it a reader places it in the model.
    if (paper_) o_.inum(67, 1);
    layerOf(layer);
    return handle;
}

// Extended data closes an entity, so callers call this after the last ordinary group. Our own
// pairs come first, each as two strings, the key and then the value, under our application name;
// the groups kept from reading follow.
void Writer::xdata(const Entity& e, const QList<QPair<QByteArray, QByteArray>>& own)
{
    if (!own.isEmpty()) {
        o_.tag(1001, "BRELKO");
        for (const auto& [k, v] : own) {
            o_.tag(1000, k);
            o_.tag(1000, v);
        }
    }
    // These go through keptGroup, so their text is encoded for the version written and a real that
    // is not finite marks the entity bad.
    if (e.extra)
        for (const RawTag& t : e.extra->xdata)
            keptGroup(t);
}

// Also serves the lines mtextAsTexts makes for R12. Rotation, width factor, slant and alignment
// are written only where they differ from the DXF default.
void Writer::textEntity(const Entity& e, unsigned owner)
{
    entityHead("TEXT", e, owner, "AcDbText");
    const Vertex& p = e.v.empty() ? Vertex{} : e.v[0];
    // A text with a single point uses it for its alignment as well.
    const Vertex& q = e.v.size() > 1 ? e.v[1] : p;
    o_.num(10, p.x); o_.num(20, p.y); o_.num(30, p.z);
    o_.num(40, e.shape().height);
    o_.str(1, e.shape().text);
    if (e.shape().rotation != 0) o_.num(50, e.shape().rotation);
    if (e.shape().widthFactor != 1) o_.num(41, e.shape().widthFactor);
    if (e.shape().oblique != 0) o_.num(51, e.shape().oblique);
    o_.tag(7, styleName(e.shape().style));
    const int hz = TextAlign::horizontal(e.shape().align), vt = TextAlign::vertical(e.shape().align);
    if (hz) o_.inum(72, hz);
    // Once 72 or 73 is not 0, readers place the text by this second point and not by group 10, so
    // it has to go with either of them.
    if (hz || vt) { o_.num(11, q.x); o_.num(21, q.y); o_.num(31, q.z); }
    // From R2000 on, TEXT carries the same marker twice, and the vertical alignment belongs to the
    // second part. That is why 73 is apart from 72.
    if (!r12()) o_.tag(100, "AcDbText");
    if (vt) o_.inum(73, vt);
    xdata(e, {});
}

void Writer::mtextAsTexts(const Entity& e, unsigned owner)
{
    // R12 has no mtext: a text per line, the words without the format codes,
    // stacked from the attachment point as the mtext's lines stood
    const QStringList lines = dxf_detail::mtextLines(e.shape().text);
    // The clamp keeps the row and column below in 0..2 whatever the model holds. Attachment 6, for
    // example, gives column 2 and row 1: middle right.
    const int att = std::clamp(e.shape().align, 1, 9);
    const int column = (att - 1) % 3, row = (att - 1) / 3;   // row 0 top, 1 middle, 2 bottom
    // The distance from one line to the next is five thirds of the text height: height 3 gives 5.
    const double spacing = e.shape().height * 5.0 / 3.0;
    const double a = e.shape().rotation * M_PI / 180;
    const int n = int(lines.size());
    const Vertex at = e.v.empty() ? Vertex{} : e.v[0];
    for (int i = 0; i < n; ++i) {
        Entity t;
        t.type = EntityType::Text;
        t.layer = e.layer; t.color = e.color; t.setTrueColor(e.trueColor()); t.setLinetype(e.linetype()); t.setLineweight(e.lineweight());
        t.shape().style = e.shape().style; t.shape().height = e.shape().height; t.shape().rotation = e.shape().rotation;
        t.shape().text = lines[i];
        // Turns the attachment into the text alignment numbering used by textEntity, from 6 (top
        // left) to 14 (bottom right). Attachment 6 gives 6 + 3 + 2 = 11.
        t.shape().align = 6 + 3 * row + column;
        // How many lines this one lies below the attachment point; negative is above. Three lines
        // give 0, 1, 2 when attached at the top, -1, 0, 1 in the middle and -2, -1, 0 at the
        // bottom.
        const double below = row == 0 ? i : row == 1 ? i - (n - 1) / 2.0 : i - (n - 1);
        const double dy = -below * spacing;
        // Moves along the text's own up direction, so the lines stay stacked when turned. At
        // rotation 90 and dy -5 the line lands 5 to the right of the point, at the same y.
        t.v = {{at.x - dy * std::sin(a), at.y + dy * std::cos(a), at.z, 0, 0, 0}};
        // The alignment point equals the insertion point here.
        t.v.push_back(t.v.vertex(0));
        // Only the first line carries the extended data, so that it is not repeated for each line.
        if (i == 0 && e.extra) t.ext().xdata = e.extra->xdata;
        textEntity(t, owner);
    }
}

// Writes an LWPOLYLINE where that can hold the shape, otherwise a POLYLINE followed by its VERTEX
// entities and a SEQEND. A kind other than 3, the plain polyline, has no DXF entity of its own
// here and is noted in our extended data, so that the file still tells a rectangle from a
// polyline.
void Writer::polyline(const Entity& e, unsigned owner, int kind)
{
    QList<QPair<QByteArray, QByteArray>> own;
    if (kind != 3) own.append({"KIND", QByteArray::number(kind)});
    // 17 significant digits bring a double back exactly.
    if (kind == 18 && e.shape().rotation != 0) own.append({"ROT", QByteArray::number(e.shape().rotation, 'g', 17)});
    // smoothing codes DXF has no field for travel in our extended data
    if (e.shape().fit != 0) own.append({"FIT", QByteArray::number(e.shape().fit)});
    const bool flat = !e.is3d;
    bool widths = false;
    // One vertex with a width of its own is enough to make the lightweight form write widths at
    // each vertex.
    for (size_t i = 0; i < e.v.size() && e.v.hasArcs() && !widths; ++i)
        widths = e.v.startWidth(i) != 0 || e.v.endWidth(i) != 0;
    // The lightweight form has one elevation and no smoothing type, and R12 does not know it. A 3D
    // or smoothed polyline therefore takes the long form below.
    if (!r12() && flat && e.shape().fit == 0) {
        entityHead("LWPOLYLINE", e, owner, "AcDbPolyline");
        o_.inum(90, qsizetype(e.v.size()));
        o_.inum(70, e.closed ? 1 : 0);
        // The constant width and the widths per vertex exclude each other, so 43 is left out when
        // the vertices carry theirs.
        if (e.shape().width > 0 && !widths) o_.num(43, e.shape().width);
        const double z = e.v.empty() ? 0 : e.v[0].z;
        if (z != 0) o_.num(38, z);
        for (size_t i = 0; i < e.v.size(); ++i) {
            const PolyVertex p = e.v.vertex(i);
            o_.num(10, p.x); o_.num(20, p.y);
            if (widths) {
                // With widths per vertex, one that has none gets the polyline's own. With an
                // overall width of 2, a vertex with 0 and 0 is written as 2 and 2, while one with
                // 0 and 3 stays a taper from 0 to 3.
                o_.num(40, p.startWidth != 0 || p.endWidth != 0 ? p.startWidth : e.shape().width);
                o_.num(41, p.startWidth != 0 || p.endWidth != 0 ? p.endWidth : e.shape().width);
            }
            if (p.bulge != 0) o_.num(42, p.bulge);
        }
        xdata(e, own);
        return;
    }
    // The handle is kept because the vertices and the SEQEND name it as their owner.
    const unsigned self = entityHead("POLYLINE", e, owner, e.is3d ? "AcDb3dPolyline" : "AcDb2dPolyline");
    o_.inum(66, 1);
    // The point is a dummy whose z is the elevation. A flat polyline takes it from its first
    // vertex; a 3D one has its heights in the vertices.
    o_.num(10, 0); o_.num(20, 0); o_.num(30, flat && !e.v.empty() ? e.v[0].z : 0);
    // Flag bits: 1 closed, 2 curve fitted, 4 spline fitted, 8 a 3D polyline. A closed flat one
    // with fit 6 gets 1 + 4 = 5, and 75 then names the kind of spline.
    int flags = (e.closed ? 1 : 0) | (e.is3d ? 8 : 0);
    if (e.shape().fit == 1) flags |= 2;
    else if (e.shape().fit == 5 || e.shape().fit == 6 || e.shape().fit == 8) flags |= 4;
    o_.inum(70, flags);
    if (e.shape().width > 0) { o_.num(40, e.shape().width); o_.num(41, e.shape().width); }
    if (flags & 4) o_.inum(75, e.shape().fit);
    // This must come before the first VERTEX, as that already starts another entity.
    xdata(e, own);
    for (size_t i = 0; i < e.v.size(); ++i) {
        const PolyVertex p = e.v.vertex(i);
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
        // 32 marks a vertex of a 3D polyline and has to agree with bit 8 above.
        o_.inum(70, e.is3d ? 32 : 0);
    }
    // Ends the run of vertices that group 66 announced. It takes a handle like any other entity.
    subHead("SEQEND", e.layer, self);
}

// What an attribute and its definition share, from the colour on: the text,
// its place and look, the tag and flags (and a definition's prompt).
namespace {
// A definition holds its look in its own fields, a value through its AttribLook.
const AttribDef& lookOf(const AttribDef& d) { return d; }
// These overloads let one template write both a definition and a value.
const AttribLook& lookOf(const AttribValue& v) { return v.look(); }
const Point3& alignOf(const AttribDef& d) { return d.alignPoint; }
const Point3& alignOf(const AttribValue& v) { return v.alignPoint(); }
} // namespace

// Continues after subHead, so the colour comes first, while the groups are still those of
// AcDbEntity. The caller passes a prompt for a definition and null for a value, which has none.
template <class A>
void Writer::attribute(const A& a, const QString& text, const char* subclass, const QString* prompt)
{
    const auto& l = lookOf(a);
    colorOf(l.color);
    if (!r12()) o_.tag(100, "AcDbText");
    o_.num(10, a.position.x); o_.num(20, a.position.y); o_.num(30, a.position.z);
    o_.num(40, l.height);
    o_.str(1, text);
    if (l.rotation != 0) o_.num(50, l.rotation);
    if (l.widthFactor != 1) o_.num(41, l.widthFactor);
    o_.tag(7, styleName(l.style));
    const int hz = TextAlign::horizontal(l.align), vt = TextAlign::vertical(l.align);
    if (hz) o_.inum(72, hz);
    if (hz || vt) { o_.num(11, alignOf(a).x); o_.num(21, alignOf(a).y); o_.num(31, alignOf(a).z); }
    if (!r12()) o_.tag(100, subclass);
    // A definition with an empty prompt asks with its tag.
    if (prompt) o_.str(3, prompt->isEmpty() ? l.tag : *prompt);
    o_.str(2, l.tag);
    o_.inum(70, l.flags);
    // The vertical alignment is group 74 in attributes, unlike the 73 of a text.
    if (vt) o_.inum(74, vt);
}

// Uses subHead and not entityHead because a definition is no Entity; attribute() adds the colour.
void Writer::attdef(const AttribDef& a, unsigned owner)
{
    subHead("ATTDEF", a.layer, owner);
    attribute(a, a.defaultValue, "AcDbAttributeDefinition", &a.prompt);
}

// The attributes are entities of their own after the INSERT, closed by a SEQEND. Group 66 must be
// there exactly when they follow, so both depend on the same flag.
void Writer::insert(const Entity& e, unsigned owner)
{
    const unsigned self = entityHead("INSERT", e, owner, "AcDbBlockReference");
    const bool attribs = e.hasAttribs();
    if (attribs) o_.inum(66, 1);
    o_.str(2, validName(d_.BlockGetName(e.shape().block)));
    const Vertex& p = e.v.empty() ? Vertex{} : e.v[0];
    o_.num(10, p.x); o_.num(20, p.y); o_.num(30, p.z);
    if (e.shape().sx != 1) o_.num(41, e.shape().sx);
    if (e.shape().sy != 1) o_.num(42, e.shape().sy);
    if (e.shape().sz != 1) o_.num(43, e.shape().sz);
    if (e.shape().rotation != 0) o_.num(50, e.shape().rotation);
    xdata(e, {});
    if (!attribs)
        return;
    for (const AttribValue& a : e.attribs()) {
        // An attribute with a negative layer goes on the layer of its insert.
        subHead("ATTRIB", a.layer() >= 0 ? a.layer() : e.layer, self);
        attribute(a, a.value, "AcDbAttribute", nullptr);
    }
    subHead("SEQEND", e.layer, self);
}

// Writes each boundary path either from the edges kept at reading, which may hold true arcs and
// curves, or as a polyline path from the model's vertices.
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
            pl.layer = e.layer; pl.color = e.color; pl.setTrueColor(e.trueColor());
            pl.v = path;
            pl.closed = true;
            polyline(pl, owner, 3);
        }
        return;
    }
    // edges as read, by path
    std::vector<std::pair<size_t, size_t>> exact(x.paths.size(), {0, 0});
    // A kept path is stored as {-1, path number}, {-2, fingerprint} and then its edge groups up to
    // the next -1. The edges are used only if the fingerprint matches the path as it is now; a
    // path edited since reading is written from its vertices.
    for (size_t i = 0; i + 1 < x.raw.size(); ++i) {
        if (x.raw[i].first != -1)
            continue;
        const size_t k = size_t(x.raw[i].second.toULongLong());
        size_t end = i + 2;
        while (end < x.raw.size() && x.raw[end].first != -1) ++end;
        if (k < x.paths.size() && x.raw[i + 1].first == -2 && x.raw[i + 1].second == dxf_detail::hatchPathFingerprint(x.paths[k]))
            exact[k] = {i + 2, end};
        // The loop's own step then lands on the next -1. With a marker at 0 and the next at 5, the
        // edges are 2 up to but not including 5, and i becomes 4.
        i = end - 1;
    }
    const bool solid = x.name.compare(QLatin1String("SOLID"), Qt::CaseInsensitive) == 0;
    entityHead("HATCH", e, owner, "AcDbHatch");
    // Only z counts here: the elevation, from the first vertex of the first path.
    o_.num(10, 0); o_.num(20, 0); o_.num(30, x.paths.empty() || x.paths[0].empty() ? 0 : x.paths[0][0].z);
    o_.num(210, 0); o_.num(220, 0); o_.num(230, 1);
    o_.str(2, x.name);
    o_.inum(70, solid ? 1 : 0);
    o_.inum(71, 0);
    // This count has to match the paths written below, so an empty path is written too and not
    // skipped.
    o_.inum(91, qsizetype(x.paths.size()));
    for (size_t k = 0; k < x.paths.size(); ++k) {
        const auto& path = x.paths[k];
        // An empty range, the initial value, means there are no usable kept edges.
        if (exact[k].second > exact[k].first) {
            for (size_t i = exact[k].first; i < exact[k].second; ++i)
                dxf_detail::forEachKeptEdgeGroup(x.raw[i], [&](const RawTag& g) { keptGroup(g); });
            // No source objects are listed, so the hatch does not refer to handles of the file it
            // was read from.
            o_.inum(97, 0);
            continue;
        }
        o_.inum(92, 2 | 1);  // polyline path, external
        bool bulges = false;
        for (size_t i = 0; i < path.size() && path.hasArcs() && !bulges; ++i)
            bulges = path.bulge(i) != 0;
        // This flag tells readers whether each vertex has a group 42, so a single bulge makes all
        // vertices of the path write one, zeros included.
        o_.inum(72, bulges ? 1 : 0);
        o_.inum(73, 1);
        o_.inum(93, qsizetype(path.size()));
        for (size_t i = 0; i < path.size(); ++i) {
            o_.num(10, path[i].x); o_.num(20, path[i].y);
            if (bulges) o_.num(42, path.bulge(i));
        }
        o_.inum(97, 0);
    }
    o_.inum(75, 1);
    o_.inum(76, 1);
    // A solid fill has no angle, scale or definition lines.
    if (!solid) {
        o_.num(52, e.shape().rotation);
        o_.num(41, e.shape().sx);
        o_.inum(77, 0);
        // the definition lines as read, while the pattern lies as it did
        const bool kept = x.raw.size() > 1 && x.raw[0].first == -4 && x.raw[1].first == -3 &&
                          x.raw[0].second == dxf_detail::hatchPatternFingerprint(e.shape().rotation, e.shape().sx);
        // Definition lines hold the angle and scale already worked in, so they are reused only
        // while their fingerprint matches the present rotation and scale. Otherwise a count of 0
        // is written.
        if (kept)
            dxf_detail::forEachKeptEdgeGroup(x.raw[1], [&](const RawTag& g) { keptGroup(g); });
        else
            o_.inum(78, 0);
    }
    o_.inum(98, 0);
    xdata(e, {});
}

// Finds the definition an image uses, or adds it, so images with equal definition groups share
// one. The pointer goes into a vector: it must not be held across another call, which may add an
// entry and move them.
ImageDef* Writer::imageDefOf(const Entity& e)
{
    // the image's definition was kept after its own groups, from {0, IMAGEDEF} on
    if (!e.extra)
        return nullptr;
    const RawTags& r = e.extra->raw;
    auto at = std::find_if(r.begin(), r.end(), [](const RawTag& t) { return t.first == 0 && t.second == "IMAGEDEF"; });
    // Skips the {0, IMAGEDEF} group itself. Without that group the range is empty and a definition
    // is made below.
    RawTags def(at == r.end() ? r.end() : at + 1, r.end());
    if (def.empty()) {
        // an image without one (made here): its file name and pixel count
        def.push_back({1, Out::encode(e.extra->name, utf8_)});
        def.push_back({10, QByteArray::number(e.extra->param0, 'g', 17)});
        def.push_back({20, QByteArray::number(e.extra->param1, 'g', 17)});
    }
    for (ImageDef& d : imageDefs_)
        if (d.tags == def) return &d;
    // A new entry starts with handle 0 and no reactors.
    imageDefs_.push_back({std::move(def), 0, {}});
    return &imageDefs_.back();
}

// Merges the groups kept at reading with the model's present geometry. It takes two handles, the
// image's and then its reactor's, in both passes.
void Writer::image(const Entity& e, unsigned owner)
{
    if (!e.extra)
        return;
    const EntityExtra& x = *e.extra;
    ImageDef* def = imageDefOf(e);
    // No subclass is passed because the marker may be among the kept groups, and would then be
    // written twice.
    const unsigned self = entityHead("IMAGE", e, owner, nullptr);
    const unsigned reactor = h();
    // Remembers the pair, as the reactor is an object and cannot be written among the entities.
    if (def) def->reactors.push_back({reactor, self});
    const Vertex p = e.v.empty() ? Vertex{} : e.v[0];
    bool wroteMarker = false, wroteGeometry = false;
    // Writes the model's values once, where the first kept geometry group stood. Later calls do
    // nothing, so the old coordinates and handles drop out.
    auto geometry = [&] {
        if (wroteGeometry) return;
        wroteGeometry = true;
        o_.num(10, p.x); o_.num(20, p.y); o_.num(30, p.z);
        o_.num(11, x.ux); o_.num(21, x.uy); o_.num(31, 0);
        o_.num(12, x.vx); o_.num(22, x.vy); o_.num(32, 0);
        o_.num(13, x.param0); o_.num(23, x.param1);
        // The counting pass does not read the definition's handle.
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
        // 360 is dropped with the geometry, since the reactor it named belongs to the file read;
        // the new one is written at the end.
        case 10: case 20: case 30: case 11: case 21: case 31: case 12: case 22: case 32: case 13: case 23:
        case 340: case 360:
            geometry();
            break;
        default:
            // A kept field met before any marker gets the marker put in front of it.
            if (!wroteMarker) { o_.tag(100, "AcDbRasterImage"); wroteMarker = true; }
            keptGroup(t);
            break;
        }
    }
    // An image with no kept groups of its own gets its marker and geometry here.
    if (!wroteMarker) o_.tag(100, "AcDbRasterImage");
    geometry();
    o_.hex(360, reactor);
    xdata(e, {});
}

// Sends an entity to the code for its type. checkEntity comes after the output, because the bad
// mark is set while the numbers are written, in the counting pass as well. A line with fewer than
// two points, or an arc or mtext with none, writes nothing and is not checked.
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
        // Kept groups are preferred from R2000 on. In R12, or for one made here, the points go out
        // as a polyline with the type noted in the extended data.
        if (e.extra && !e.extra->raw.empty() && !r12())
            kept(e, owner);
        else
            polyline(e, owner, int(e.type));
        checkEntity(e, e.type == EntityType::Leader ? "LEADER" : "MLINE");
        break;
    case EntityType::Arc:
        if (e.v.empty())
            break;
        // An ellipse without its extra data has no axes to write and ends in the last branch, as a
        // circle.
        if (e.shape().arcKind == ArcKind::Ellipse && e.extra) {
            if (r12()) {
                // R12 has no ellipse: a polyline of it keeps the shape
                Entity pl;
                pl.type = EntityType::Polyline;
                pl.layer = e.layer; pl.color = e.color; pl.setTrueColor(e.trueColor());
                std::vector<LineString> ls;
                // The flattening measure grows with the ellipse, so its look does not depend on
                // the drawing's scale: radius 50 gives 0.005.
                flattenEntity(d_, e, e.shape().radius * 1e-4, ls);
                for (const auto& l : ls) for (const XY& p : l) pl.v.push_back({p.x, p.y, e.v[0].z, 0, 0, 0});
                // The polyline writes just the flattened points. The ellipse's own values are
                // tested here so that one that is not finite still marks the entity bad.
                for (double d : {e.v[0].x, e.v[0].y, e.v[0].z, e.shape().radius, e.extra->majorX, e.extra->majorY, e.extra->ratio,
                                 e.extra->param0, e.extra->param1})
                    o_.check(d);
                polyline(pl, owner, 3);
                checkEntity(e, "ELLIPSE");
                break;
            }
            entityHead("ELLIPSE", e, owner, "AcDbEllipse");
            o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
            // The end of the major axis is relative to the centre, not a point in the drawing.
            o_.num(11, e.extra->majorX); o_.num(21, e.extra->majorY); o_.num(31, 0);
            o_.num(210, 0); o_.num(220, 0); o_.num(230, 1);
            o_.num(40, e.extra->ratio);
            o_.num(41, e.extra->param0);
            o_.num(42, e.extra->param1);
            xdata(e, {});
            checkEntity(e, "ELLIPSE");
        } else if (e.shape().arcKind == ArcKind::Arc) {
            entityHead("ARC", e, owner, "AcDbCircle");
            o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
            o_.num(40, e.shape().radius);
            if (!r12()) o_.tag(100, "AcDbArc");
            o_.num(50, e.shape().startAngle);
            // DXF wants an end angle, not a sweep: start 350 with sweep 30 gives 380, written as
            // 20.
            o_.num(51, std::fmod(e.shape().startAngle + e.shape().sweep, 360.0));
            xdata(e, {});
            checkEntity(e, "ARC");
        } else {
            entityHead("CIRCLE", e, owner, "AcDbCircle");
            o_.num(10, e.v[0].x); o_.num(20, e.v[0].y); o_.num(30, e.v[0].z);
            o_.num(40, e.shape().radius);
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
        o_.num(40, e.shape().height);
        o_.num(41, e.shape().width);
        o_.inum(71, std::clamp(e.shape().align, 1, 9));
        o_.inum(72, 1);
        // Long text goes out in pieces of at most 250 bytes: group 3 for each full piece and group
        // 1 for the rest. The counting pass skips this, as text takes no handles.
        if (!o_.counting()) {
            const QByteArray enc = Out::encode(e.shape().text, utf8_);
            qsizetype at = 0;
            while (enc.size() - at > 250) {
                // never cut a "\U+XXXX" escape in two
                qsizetype cut = 250;
                const qsizetype esc = enc.lastIndexOf('\\', at + cut - 1);
                // An escape is 7 bytes, so a backslash among the last 7 of the piece may start one
                // that runs over. With one at offset 246 the piece ends after 246 bytes and the
                // escape opens the next. A backslash at the very start is not used, as the piece
                // would be empty and the loop would not advance.
                if (esc >= at + cut - 7 && esc > at) cut = esc - at;
                while (cut > 1 && (static_cast<unsigned char>(enc[at + cut]) & 0xC0) == 0x80) --cut;
                o_.tag(3, enc.mid(at, cut));
                at += cut;
            }
            // Written even when empty, so the MTEXT has its closing text group.
            o_.tag(1, enc.mid(at));
        }
        o_.tag(7, styleName(e.shape().style));
        if (e.shape().rotation != 0) o_.num(50, e.shape().rotation);
        xdata(e, {});
        checkEntity(e, "MTEXT");
        break;
    }
    case EntityType::Insert:
        // An insert of a block the drawing does not have is not written, since its name would lead
        // nowhere.
        if (d_.GetBlockByID(e.shape().block))
            insert(e, owner);
        checkEntity(e, "INSERT");
        break;
    case EntityType::Hatch:
        hatch(e, owner);
        checkEntity(e, "HATCH");
        break;
    case EntityType::Image:
        // R12 has no raster images, so they are counted by kind as left out.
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
        // The kind's name is the first kept group when that is a 0 group, otherwise "?".
        if (e.extra && !e.extra->raw.empty())
            checkEntity(e, e.extra->raw[0].first == 0 ? e.extra->raw[0].second.trimmed() : QByteArray("?"));
        break;
    }
}


} // namespace platform::cad::dxf_detail
