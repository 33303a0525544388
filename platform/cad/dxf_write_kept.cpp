// The DXF writer's kept entities: kinds the model does not draw, written
// as they were read (with the subclass markers the later versions want), and
// their stand-ins where R12 has no place for the kind.

#include "platform/cad/dxf_write.h"

#include "platform/cad/dxf_curves.h"

#include <algorithm>
#include <array>

namespace platform::cad::dxf_detail {

// Exact, case-sensitive match on a trimmed kind. VERTEX and SEQEND are missing on purpose: kept()
// tests the first part's kind alone, and the parts that follow a POLYLINE travel inside the same
// group list.
bool isR12Kind(const QByteArray& kind)
{
    static const char* kinds[] = {"LINE", "POINT", "CIRCLE", "ARC", "TRACE", "SOLID", "TEXT", "SHAPE", "INSERT",
                                  "ATTDEF", "POLYLINE", "3DFACE", "VIEWPORT", "DIMENSION"};
    for (const char* k : kinds)
        if (kind == k) return true;
    return false;
}

// Chooses the subclass markers for one part from its kind and, for DIMENSION, POLYLINE and VERTEX,
// from its group 70. The range begin to end leaves out the part's 0 group. The result points into
// static tables, so the caller never frees it; null means the kind is unknown here and its groups
// go out without markers.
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
    // The table is indexed by the low three bits of group 70, so its row order is fixed. With 70 =
    // 37, 37 & 7 is 5, which picks AcDb3PointAngularDimension. A missing group 70 counts as type
    // 0.
    if (kind == "DIMENSION") {
        int type = 0;
        for (size_t i = begin; i < end; ++i)
            if (r[i].first == 70) type = r[i].second.trimmed().toInt() & 7;
        // Three bits can also give 7, one past the table's last row; the clamp turns it into 6.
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
        // The order decides when several bits are set: 64 wins over 16, and 16 over 8. No bit of
        // the three means a flat polyline.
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
        // Bit 128 alone is a face record, which has just one marker; 128 with 64 (192) is a corner
        // position of a polyface mesh, and 64 alone a polygon mesh vertex. The two tests on 128
        // must therefore come before the one on 64.
        if ((flags & 128) && !(flags & 64)) return &record;
        if (flags & 128) return &faceVertex;
        if (flags & 64) return &meshVertex;
        return (flags & 32) ? &vertex3 : &vertex2;
    }
    return nullptr;
}

// Needs a 0 group at r[0], which kept() checks and standIn() builds itself. Used for groups read
// from a file as well as for the polyface mesh that standIn() makes up.
void Writer::raw(const Entity& e, const RawTags& r, unsigned owner)
{
    // The kept groups, a part (VERTEX, SEQEND) wherever a 0 group stands. An
    // entity read from an R12 file has no subclass markers: the later
    // versions get them, where the kind's fields begin.
    unsigned self = 0;
    // One turn per part. The inner scan stops at the next 0 group or at the end of the list, so i
    // stands on a 0 group at the start of each turn.
    for (size_t i = 0; i < r.size();) {
        const QByteArray kind = r[i].second.trimmed();
        size_t end = i + 1;
        while (end < r.size() && r[end].first != 0) ++end;
        // Looked up for each part by itself: a part that came with group 100 keeps its own markers
        // and gets none added.
        bool hasMarkers = false;
        for (size_t k = i + 1; k < end; ++k)
            if (r[k].first == 100) { hasMarkers = true; break; }
        // a part's own colour (a mesh vertex's 62 and 420) goes with the
        // groups every entity has, ahead of its subclasses
        const auto partColour = [&](int code) { return i > 0 && kind == "VERTEX" && (code == 62 || code == 420); };
        if (i == 0) {
            // The handle of the main entity is remembered, because the later parts name it as
            // their owner.
            self = entityHead(kind.constData(), e, owner, nullptr);
        } else {
            // Parts are given the layer of the whole entity, then their own colour, since these
            // belong to the common groups that precede the first subclass marker.
            subHead(kind.constData(), e.layer, self);
            for (size_t k = i + 1; k < end; ++k)
                if (partColour(r[k].first) && (r[k].first == 62 || trueColors()))
                    keptGroup(r[k]);
        }
        // In R12 this stays null, so the groups go out in the order read, with put() dropping any
        // 100.
        const Subclasses* sub = (!r12() && !hasMarkers) ? subclassesOf(kind, r, i + 1, end) : nullptr;
        auto put = [&](const RawTag& t) {
            if (r12() && t.first == 100)
                return;
            // Also drops a 420 that trueColors() ruled out above, so it does not slip in after the
            // markers.
            if (partColour(t.first))
                return;   // written with the head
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
            // The code list ends with a 0, so group code 0 can never be a member; the scan relies
            // on that end mark.
            auto inFirst = [&](int code) {
                for (const int* c = sub->firstCodes; *c; ++c)
                    if (*c == code) return true;
                return false;
            };
            // An empty code list means the groups need no sorting: both markers stand together,
            // then everything follows in the order read.
            if (sub->firstCodes[0] == 0) {
                if (sub->second) o_.tag(100, sub->second);
                for (size_t k = i + 1; k < end; ++k) put(r[k]);
            } else {
                // Two sweeps split the groups between the markers and keep the read order within
                // each half. For a dimension, 10 and 70 are in the list and go under
                // AcDbDimension, while 13 and 50 are not and go under the kind's own marker. Rows
                // with a code list must also have a second marker, since it is written without a
                // test.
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
                    // Types 0 and 1 share the AcDbAlignedDimension row, so this closing marker is
                    // what tells a rotated dimension from an aligned one.
                    if (type == 0) o_.tag(100, "AcDbRotatedDimension");
                }
            }
        }
        // Extended data closes an entity in DXF, so it goes after the main part's groups and
        // before the first VERTEX.
        if (i == 0) xdata(e, {});
        i = end;
    }
}

// Stand-ins in R12 for kinds it has no place for: a spline as the polyline of
// its points, a mesh as a polyface mesh, a ray or construction line as the
// line of it within the drawing's extents. False when the kind has none.
bool Writer::standIn(const Entity& e, const QByteArray& kind, unsigned owner)
{
    // The caller must have made sure that e.extra is there; kept() does so before it comes here.
    const RawTags& r = e.extra->raw;
    auto real = [](const RawTag& t) { return t.second.trimmed().toDouble(); };
    auto integer = [](const RawTag& t) { return t.second.trimmed().toInt(); };
    Entity base;
    base.layer = e.layer; base.color = e.color; base.setTrueColor(e.trueColor()); base.setLinetype(e.linetype()); base.setLinetypeScale(e.linetypeScale());
    if (kind == "SPLINE") {
        int degree = 3;
        std::vector<Point3> control, fit;
        std::vector<double> knots, weights;
        for (const RawTag& t : r) {
            switch (t.first) {
            case 71: degree = integer(t); break;
            case 40: knots.push_back(real(t)); break;
            case 41: weights.push_back(real(t)); break;
            // A 10 opens a new control point and the 20 and 30 after it fill in the last one. A 20
            // or 30 with no point before it is ignored. Fit points work the same way with 11, 21
            // and 31.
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
        // When the curve cannot be computed, the fit points serve if there are two or more, and
        // otherwise the control points. With fewer than two points left there is no polyline, and
        // kept() reports the spline as left out.
        if (pts.size() < 2) pts = fit.size() >= 2 ? fit : control;
        if (pts.size() < 2)
            return false;
        Entity pl = base;
        pl.type = EntityType::Polyline;
        for (const Point3& p : pts) {
            pl.v.push_back({p.x, p.y, p.z, 0, 0, 0});
            // Compared with the first point rather than with zero: a curve lying flat at z = 5
            // stays a 2D polyline, and one differing height makes it 3D.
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
        // False here means no piece to draw, and kept() then counts the kind as left out.
        if (!dxf_detail::clipLine(p, dir, kind == "RAY", extents(), &a, &b))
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
        // The test is <= because a vertex is complete only after its 20 and 30: with nv = 4 the
        // size is already 4 when the fourth 10 has been read. Group 93 ends the vertices early if
        // fewer are present.
        for (; i < r.size() && int(vertices.size()) <= nv; ++i) {
            if (r[i].first == 10) vertices.push_back({real(r[i]), 0, 0});
            else if (r[i].first == 20 && !vertices.empty()) vertices.back().y = real(r[i]);
            else if (r[i].first == 30 && !vertices.empty()) vertices.back().z = real(r[i]);
            else if (r[i].first == 93) break;
        }
        while (i < r.size() && r[i].first != 93) ++i;
        // Group 93 counts the values of the face list, not the faces: a single four-cornered face
        // takes five values, its corner count and four indices.
        const int nf = i < r.size() ? integer(r[i++]) : 0;
        for (; i < r.size() && r[i].first == 90 && int(faceList.size()) < nf; ++i) faceList.push_back(integer(r[i]));
        // faces of at most four corners: a larger one as a fan of triangles, its inner edges hidden
        std::vector<std::array<int, 4>> faces;
        const int count = int(vertices.size());
        for (size_t k = 0; k < faceList.size();) {
            const int n = faceList[k++];
            // A count below 3 or one reaching past the list ends the reading, and the faces found
            // so far are used.
            if (n < 3 || k + size_t(n) > faceList.size()) break;
            std::vector<int> f(faceList.begin() + long(k), faceList.begin() + long(k) + n);
            k += size_t(n);
            // k has already moved past this face, so one with a corner outside the vertices is
            // skipped alone and the next is read normally.
            if (std::any_of(f.begin(), f.end(), [&](int v) { return v < 0 || v >= count; })) continue;
            if (n <= 4) {
                // Mesh indices start at 0 and polyface indices at 1. The 0 in the fourth place
                // marks a triangle and is not written below.
                faces.push_back({f[0] + 1, f[1] + 1, f[2] + 1, n == 4 ? f[3] + 1 : 0});
                continue;
            }
            // A negative index hides the edge that starts at that corner. Corners 0 to 4 give (1,
            // 2, -3), (-1, 3, -4) and (-1, 4, 5): the two inner cuts are hidden and the five outer
            // edges stay visible.
            for (int t = 1; t + 1 < n; ++t)
                faces.push_back({t == 1 ? f[0] + 1 : -(f[0] + 1), f[t] + 1, t + 2 == n ? f[t + 1] + 1 : -(f[t + 1] + 1), 0});
        }
        if (vertices.empty() || faces.empty())
            return false;
        // Seventeen significant digits are enough to read the same double back.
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
        // The made-up groups go through raw() like ones read from a file, which adds the head from
        // e and the extended data.
        raw(e, tags, owner);
        return true;
    }
    return false;
}

namespace {

// A mesh as its readers take it: faces whose corners are not among its
// vertices (a damaged file) are left out of the face list, which then says
// how many values it holds; a mesh cut short gets its (empty) edge and
// crease counts.
RawTags soundMesh(const RawTags& r)
{
    size_t i = 0;
    while (i < r.size() && r[i].first != 92) ++i;
    const long long vertices = i < r.size() ? r[i].second.trimmed().toLongLong() : 0;
    while (i < r.size() && r[i].first != 93) ++i;
    // Without a 92 the search is already at the end, so a list lacking either 92 or 93 comes back
    // unchanged.
    if (i >= r.size())
        return r;
    const size_t head = i;
    size_t end = i + 1;
    std::vector<long long> list;
    while (end < r.size() && r[end].first == 90) list.push_back(r[end++].second.trimmed().toLongLong());
    std::vector<long long> sound;
    for (size_t k = 0; k < list.size();) {
        const long long n = list[k++];
        // The length of a face is known only from its count, so after a bad count nothing further
        // can be located and the rest of the list is dropped.
        if (n < 1 || k + size_t(n) > list.size()) break;
        const bool ok = std::all_of(list.begin() + long(k), list.begin() + long(k + size_t(n)),
                                    [&](long long v) { return v >= 0 && v < vertices; });
        // The copy starts at k - 1 to take the count along. With 4 vertices, the list 3 0 1 2 3 0
        // 1 9 loses its second face, and group 93 then says 4 instead of 8.
        if (ok) sound.insert(sound.end(), list.begin() + long(k - 1), list.begin() + long(k + size_t(n)));
        k += size_t(n);
    }
    const auto has = [&](int code) {
        return std::any_of(r.begin() + long(end), r.end(), [code](const RawTag& t) { return t.first == code; });
    };
    const bool edges = has(94), creases = has(95);
    if (sound == list && edges && creases)
        return r;
    // Everything before 93 and after the face list is copied as it was; only the list is replaced
    // and a missing 94 or 95 put in.
    RawTags out(r.begin(), r.begin() + long(head));
    out.push_back({93, QByteArray::number(qsizetype(sound.size()))});
    for (long long v : sound) out.push_back({90, QByteArray::number(v)});
    if (!edges) out.push_back({94, "0"});
    if (!creases) out.push_back({95, "0"});
    out.insert(out.end(), r.begin() + long(end), r.end());
    return out;
}

} // namespace

void Writer::kept(const Entity& e, unsigned owner)
{
    // raw() takes r[0] for the head of the first part, so a list that does not begin with a 0
    // group is passed over silently.
    if (!e.extra || e.extra->raw.empty() || e.extra->raw[0].first != 0)
        return;
    const QByteArray kind = e.extra->raw[0].second.trimmed();
    if (r12() && !isR12Kind(kind)) {
        if (!standIn(e, kind, owner))
            leaveOut(kind);
        return;
    }
    if (kind == "MESH")
        raw(e, soundMesh(e.extra->raw), owner);
    else
        raw(e, e.extra->raw, owner);
}

} // namespace platform::cad::dxf_detail
