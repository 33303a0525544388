#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/geometry.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>

using namespace platform::cad;

TEST(CadDocument, IdsAreStableEnumerationFollowsCreationAndErasedIdsAreNotReused)
{
    CadDocument d;
    const EntityId a = d.AddPoint(1, 2, 3);
    const EntityId b = d.AddLine(0, 0, 0, 10, 0, 0);
    const EntityId c = d.AddCircle(5, 5, 0, 2);
    EXPECT_EQ(d.CountEntities(), 3);
    EXPECT_TRUE(d.EntityErase(b));
    EXPECT_FALSE(d.EntityErase(b));  // erasing twice is harmless
    EXPECT_EQ(d.CountEntities(), 2);
    const EntityId e = d.AddText(QStringLiteral("A"), 0, 0, 0, 2);
    EXPECT_GT(e, c);
    std::vector<EntityId> order;
    for (EntityId id = d.GetFirstEntity(); id; id = d.GetNextEntity(id))
        order.push_back(id);
    EXPECT_EQ(order, (std::vector<EntityId>{a, c, e}));
    EXPECT_EQ(d.entity(a)->type, EntityType::Point);
    EXPECT_EQ(d.entity(c)->shape().arcKind, ArcKind::Circle);
    EXPECT_EQ(d.entity(b), nullptr);
}

TEST(CadDocument, EveryChangeSetsTheModifiedFlagAndUndoRedoRestoreGroups)
{
    CadDocument d;
    EXPECT_FALSE(d.modified());
    const EntityId l = d.AddLine(0, 0, 0, 10, 0, 0);
    EXPECT_TRUE(d.modified());
    d.setModified(false);
    d.EntityMove(l, 1, 2);
    EXPECT_TRUE(d.modified());
    EXPECT_DOUBLE_EQ(d.entity(l)->v[1].x, 11);
    d.setModified(false);
    d.LayerPutVisible(0, false);
    EXPECT_TRUE(d.modified());
    d.LayerPutVisible(0, true);

    d.beginUndoGroup();
    d.AddPoint(1, 1, 0);
    d.AddPoint(2, 2, 0);
    d.EntityErase(l);
    d.endUndoGroup();
    EXPECT_EQ(d.CountEntities(), 2);
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.CountEntities(), 1);
    ASSERT_NE(d.entity(l), nullptr);
    ASSERT_TRUE(d.Undo());  // the move
    EXPECT_DOUBLE_EQ(d.entity(l)->v[1].x, 10);
    ASSERT_TRUE(d.Redo());
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(d.CountEntities(), 2);
    EXPECT_EQ(d.entity(l), nullptr);
    // a new change drops the redo list
    d.Undo();
    d.AddPoint(0, 0, 0);
    EXPECT_FALSE(d.canRedo());
}

TEST(CadDocument, AReplacedEntityKeepsItsIdAndUndoBringsTheOldOneBack)
{
    CadDocument d;
    const EntityId a = d.AddLine(0, 0, 0, 10, 0, 0);
    const EntityId b = d.AddCircle(5, 5, 0, 2);
    Entity moved = *d.entity(a);
    moved.v.setVertex(1, {20, 30, 1, 0, 0, 0});
    moved.id = 99;   // the document's own id wins
    ASSERT_TRUE(d.replaceEntity(a, std::move(moved)));
    EXPECT_EQ(d.entity(a)->id, a);
    EXPECT_EQ(d.entity(a)->v[1].y, 30);
    EXPECT_EQ(d.entityBox(a).maxY, 30) << "the box follows";
    EXPECT_EQ(d.pick(20, 30, 0.01), a) << "and so does the index";
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.entity(a)->v[1].x, 10);
    EXPECT_EQ(d.entityBox(a).maxY, 0);
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(d.entity(a)->v[1].x, 20);
    EXPECT_EQ(d.entity(b)->shape().radius, 2);
    d.EntityErase(b);
    EXPECT_FALSE(d.replaceEntity(b, Entity(*d.entity(a))));
    EXPECT_FALSE(d.replaceEntity(77, Entity()));

    // in place, only while a bulk load is open; boxes follow at its end
    EXPECT_EQ(d.bulkEntity(a), nullptr);
    d.beginBulkLoad();
    ASSERT_NE(d.bulkEntity(a), nullptr);
    EXPECT_EQ(d.bulkEntity(b), nullptr) << "erased";
    d.bulkEntity(a)->v[1].y = 40;
    d.endBulkLoad();
    EXPECT_EQ(d.entityBox(a).maxY, 40);
}

TEST(CadDocument, NamesAreCaseInsensitiveAndAddingAgainIsHarmless)
{
    CadDocument d;
    const int a = d.AddLayer(QStringLiteral("Text_MocDLun"), 3);
    EXPECT_EQ(d.AddLayer(QStringLiteral("text_mocdlun"), 5), a);
    EXPECT_EQ(d.GetLayerByID(a)->color, 3);
    EXPECT_TRUE(d.SetCurLayerByName(QStringLiteral("TEXT_MOCDLUN")));
    EXPECT_EQ(d.curLayer(), a);
    EXPECT_FALSE(d.SetCurLayerByName(QStringLiteral("missing")));
    const int lt = d.AddLinetype(QStringLiteral("HIDDEN2"), QStringLiteral("A, 2.0,-1.5"));
    EXPECT_EQ(d.GetLinetypeByID(lt)->dashes, (std::vector<double>{2.0, -1.5}));
    EXPECT_TRUE(d.SetCurLinetypeByName(QStringLiteral("hidden2")));
    EXPECT_TRUE(d.SetCurLinetypeByName(QStringLiteral("ByLayer")));
    EXPECT_EQ(d.GetCurLinetype(), -1);
    d.AddTStyle(QStringLiteral("TN_Chu"), QStringLiteral("Vnshx"));
    EXPECT_TRUE(d.SetCurTStyleByName(QStringLiteral("tn_chu")));
    const EntityId t = d.AddText2(QStringLiteral("Cäc"), 0, 0, 0, 1, 2, 1, 0, 0);
    EXPECT_EQ(d.displayText(*d.entity(t)), QStringLiteral("Cọc"));
    EXPECT_EQ(d.entity(t)->layer, a);
}

TEST(CadDocument, VertexBufferStaysFilledAfterAddPolyline)
{
    CadDocument d;
    d.ClearVertices();
    d.AddVertex(0, 0, 1);
    d.AddVertex2(10, 0, 2, 0.5, 0.2, 0.2);
    const EntityId p1 = d.AddPolylineW(0, false, 0.2);
    const EntityId p2 = d.AddPolyline(0, true);
    EXPECT_EQ(d.entity(p1)->v.size(), 2u);
    EXPECT_EQ(d.entity(p2)->v.size(), 2u);
    EXPECT_TRUE(d.entity(p2)->closed);
    EXPECT_TRUE(d.entity(p1)->is3d);
    EXPECT_DOUBLE_EQ(d.entity(p1)->shape().width, 0.2);
    d.ClearVertices();
    EXPECT_EQ(d.AddPolyline(0, false), 0u);
}

TEST(CadDocument, InsertsTakeTheDefaultsWrittenJustBefore)
{
    CadDocument d;
    Block b;
    b.name = QStringLiteral("POINT");
    for (const char* tag : {"POINT", "ELEV", "DESC"}) {
        AttribDef a;
        a.tag = QString::fromLatin1(tag);
        a.position = {1, 0, 0};
        b.attribs.push_back(a);
    }
    const int bi = d.addBlock(b);
    EXPECT_EQ(d.GetBlockByName(QStringLiteral("point")), bi);
    CadDocument::AttPutDefValue(d.BlockGetAttrib(bi, QStringLiteral("POINT")), QStringLiteral("M1"));
    CadDocument::AttPutDefValue(d.BlockGetAttrib(bi, QStringLiteral("elev")), QStringLiteral("12.345"));
    const EntityId i1 = d.AddInsBlock(bi, 100, 200, 12.345, 1, 90);
    CadDocument::AttPutDefValue(d.BlockGetAttrib(bi, QStringLiteral("POINT")), QStringLiteral("M2"));
    const EntityId i2 = d.AddInsBlock(bi, 110, 200, 0, 2, 0);
    EXPECT_EQ(d.insertAttribValue(i1, QStringLiteral("POINT")), QStringLiteral("M1"));
    EXPECT_EQ(d.insertAttribValue(i2, QStringLiteral("POINT")), QStringLiteral("M2"));
    EXPECT_EQ(d.insertAttribValue(i2, QStringLiteral("ELEV")), QStringLiteral("12.345"));
    EXPECT_TRUE(d.InsBlockHasAttribs(i1));
    // the attribute turns with the insert: (1,0) at 90 degrees lies at (0,1)
    const AttribValue& a = d.entity(i1)->attribs()[0];
    EXPECT_NEAR(a.position.x, 100, 1e-9);
    EXPECT_NEAR(a.position.y, 201, 1e-9);
    EXPECT_EQ(d.AddInsBlock(99, 0, 0, 0, 1, 0), 0u);
}

TEST(CadDocument, PickTakesTheNearestAndWindowSelectionTellsInsideFromCrossing)
{
    CadDocument d;
    const EntityId l1 = d.AddLine(0, 0, 0, 100, 0, 0);
    const EntityId l2 = d.AddLine(0, 10, 0, 100, 10, 0);
    const EntityId c = d.AddCircle(50, 50, 0, 5);
    const EntityId p = d.AddPoint(20, 20, 0);
    EXPECT_EQ(d.pick(50, 1, 2), l1);
    EXPECT_EQ(d.pick(50, 9, 2), l2);
    EXPECT_EQ(d.pick(55, 50, 0.5), c);
    EXPECT_EQ(d.pick(50, 50, 0.5), 0u);  // the circle's centre is not on it
    EXPECT_EQ(d.pick(20.1, 20, 0.5), p);
    Box w{-1, -1, 60, 30};
    EXPECT_EQ(d.selectWindow(w, false), (std::vector<EntityId>{p}));
    EXPECT_EQ(d.selectWindow(w, true), (std::vector<EntityId>{l1, l2, p}));
    // entities on layers that are off are neither picked nor selected
    const int off = d.AddLayer(QStringLiteral("off"));
    d.SetCurLayer(off);
    const EntityId hidden = d.AddPoint(30, 20, 0);
    d.LayerPutVisible(off, false);
    EXPECT_EQ(d.pick(30, 20, 0.5), 0u);
    d.LayerPutVisible(off, true);
    EXPECT_EQ(d.pick(30, 20, 0.5), hidden);
    // moved entities are found at their new place
    d.EntityMove(p, 1000, 0);
    EXPECT_EQ(d.pick(20, 20, 0.5), 0u);
    EXPECT_EQ(d.pick(1020, 20, 0.5), p);
}

TEST(CadDocument, SpatialIndexAgreesWithABruteForceScan)
{
    CadDocument d;
    unsigned s = 12345;
    auto rnd = [&] { s = s * 1103515245u + 12345u; return double((s >> 8) % 100000) / 100.0; };
    for (int i = 0; i < 20000; ++i) {
        const double x = rnd(), y = rnd();
        if (i % 3 == 0) d.AddPoint(x, y, 0);
        else d.AddLine(x, y, 0, x + rnd() / 50, y + rnd() / 50, 0);
        if (i % 7 == 0) d.EntityErase(EntityId(i / 2 + 1));
        if (i % 11 == 0) d.EntityMove(EntityId(i / 3 + 1), 5, -5);
    }
    for (int q = 0; q < 20; ++q) {
        Box w;
        const double x = rnd(), y = rnd();
        w.add(x, y);
        w.add(x + 50, y + 30);
        std::vector<EntityId> brute;
        d.forEachEntity([&](const Entity& e) {
            if (w.contains(d.entityBox(e.id))) brute.push_back(e.id);
        });
        EXPECT_EQ(d.selectWindow(w, false), brute);
    }
}

TEST(CadDocument, ReservedRoomHoldsARunInPlaceAndChangesNothingElse)
{
    // One run in two drawings, one of them told beforehand how much comes.
    const auto run = [](CadDocument& d, bool reserve, const Entity** firstAfter) {
        const EntityId line = d.AddLine(0, 0, 0, 10, 0, 0);
        d.beginUndoGroup();
        if (reserve)
            d.reserveEntities(3000);
        const EntityId first = d.AddPoint(1, 1, 0);
        const Entity* at = d.entity(first);
        for (int i = 0; i < 2999; ++i)
            i % 2 ? void(d.AddText(QString::number(i), i, -i, 0, 2.5)) : void(d.AddLine(i, 0, 0, i, 5, 0));
        *firstAfter = d.entity(first) == at ? at : nullptr;
        d.reserveUndoSteps(100);
        for (EntityId id = first; id < first + 100; ++id)
            d.EntityMove(id, 100, 0);
        d.EntityErase(line);
        d.endUndoGroup();
        if (reserve)
            d.reserveEntities(2);   // no group open: each addition is its own step, as ever
        d.AddPoint(7, 7, 0);
        d.AddPoint(8, 8, 0);
    };
    CadDocument plain, reserved;
    const Entity* unused = nullptr;
    const Entity* stayed = nullptr;
    run(plain, false, &unused);
    run(reserved, true, &stayed);
    EXPECT_NE(stayed, nullptr) << "the reserved room was not there: the list moved while the run drew";

    const auto same = [&](const char* when) {
        ASSERT_EQ(plain.lastEntityId(), reserved.lastEntityId()) << when;
        EXPECT_EQ(plain.CountEntities(), reserved.CountEntities()) << when;
        EXPECT_EQ(plain.undoLevels(), reserved.undoLevels()) << when;
        EXPECT_EQ(plain.canRedo(), reserved.canRedo()) << when;
        for (EntityId id = 1; id <= plain.lastEntityId(); ++id) {
            const Entity* a = plain.entity(id);
            const Entity* b = reserved.entity(id);
            ASSERT_EQ(a == nullptr, b == nullptr) << when << " " << id;
            if (a) {
                EXPECT_EQ(a->v, b->v) << when << " " << id;
                EXPECT_EQ(a->shape().text, b->shape().text) << when << " " << id;
            }
        }
        Box w;
        w.add(50, -3000);
        w.add(1200, 10);
        EXPECT_EQ(plain.selectWindow(w, true), reserved.selectWindow(w, true)) << when;
    };
    same("drawn");
    EXPECT_EQ(reserved.undoLevels(), 4u);   // the first line, the run, the two points
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(plain.Undo());
        ASSERT_TRUE(reserved.Undo());
    }
    same("undone");
    EXPECT_EQ(reserved.CountEntities(), 1);
    ASSERT_TRUE(plain.Redo() && reserved.Redo());
    same("redone");
    EXPECT_EQ(reserved.CountEntities(), 3000);
    EXPECT_DOUBLE_EQ(reserved.entity(2)->v[0].x, 101);
}

TEST(CadDocument, EditsTurnTextsInsertsAndArcsWithTheirGeometry)
{
    CadDocument d;
    const EntityId a = d.AddArc(0, 0, 0, 10, 0, 90);
    d.EntityRotate(a, 0, 0, 90);
    EXPECT_NEAR(d.entity(a)->shape().startAngle, 90, 1e-9);
    d.EntityMirror(a, 0, 0, 0, 1);  // 90..180 about the y axis gives 0..90
    EXPECT_NEAR(d.entity(a)->shape().startAngle, 0, 1e-9);
    EXPECT_NEAR(d.entity(a)->shape().sweep, 90, 1e-9);
    const EntityId t = d.AddText(QStringLiteral("x"), 10, 0, 0, 2);
    d.EntityScale(t, 0, 0, 2);
    EXPECT_NEAR(d.entity(t)->shape().height, 4, 1e-12);
    EXPECT_NEAR(d.entity(t)->v[0].x, 20, 1e-12);
    const EntityId c = d.EntityCopy(t, 1, 1);
    EXPECT_NEAR(d.entity(c)->v[0].x, 21, 1e-12);
    EXPECT_FALSE(d.EntityScale(t, 0, 0, 0));
    // a three-point arc runs through its middle point
    const EntityId a3 = d.AddArc3P(10, 0, 0, 10, -10, 0);
    EXPECT_NEAR(d.entity(a3)->shape().radius, 10, 1e-9);
    EXPECT_NEAR(d.entity(a3)->shape().startAngle, 0, 1e-9);
    EXPECT_NEAR(d.entity(a3)->shape().sweep, 180, 1e-9);
    EXPECT_EQ(d.AddArc3P(0, 0, 1, 1, 2, 2), 0u);
}

TEST(CadDocument, AreaAndLengthOfPolylinesWithArcs)
{
    Entity e;
    e.type = EntityType::Polyline;
    e.closed = true;
    // a circle of radius 1 from two half-circle bulges
    e.v = {{-1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0}};
    EXPECT_NEAR(polylineArea(e), M_PI, 1e-5);
    EXPECT_NEAR(polylineLength(e), 2 * M_PI, 1e-9);
}

#include "platform/cad/entity_access.h"
#include "platform/cad/recent_files.h"

#include <QTemporaryDir>

TEST(EntityAccess, ReadsAndEditsUnderTheToolsNames)
{
    CadDocument d;
    const EntityId l = d.AddLine(0, 0, 1, 10, 0, 2);
    EXPECT_EQ(EntityGetType(d, l), 2);
    EXPECT_TRUE(LinePutPoint2(d, l, {10, 5, 7.5}));  // one end's height, the other stays
    EXPECT_DOUBLE_EQ(LineGetPoint1(d, l).z, 1);
    EXPECT_DOUBLE_EQ(LineGetPoint2(d, l).z, 7.5);
    const EntityId c = d.AddArc(0, 0, 0, 5, 0, 90);
    EXPECT_EQ(ArcGetType(d, c), 2);
    EXPECT_EQ(ArcGetType(d, d.AddCircle(0, 0, 0, 1)), 1);
    const EntityId r = d.AddRect(10, 20, 0, 4, 2, 30);
    EXPECT_NEAR(RectGetCenter(d, r).x, 10, 1e-12);
    EXPECT_TRUE(RectPutCenter(d, r, {0, 0, 3}));
    EXPECT_NEAR(RectGetCenter(d, r).y, 0, 1e-12);
    const EntityId t = d.AddText2(QStringLiteral("A"), 1, 1, 0, 4, 2, 1, 0, 0);
    EXPECT_TRUE(TextPutPoint(d, t, {5, 5, 2}));
    EXPECT_DOUBLE_EQ(TextGetPoint(d, t).x, 5);
    EXPECT_DOUBLE_EQ(d.entity(t)->v[1].x, 5);  // the alignment point moves along
    EXPECT_TRUE(EntityPutZ(d, t, 9));
    EXPECT_DOUBLE_EQ(TextGetPoint(d, t).z, 9);
    d.ClearVertices();
    d.AddVertex(0, 0, 0);
    d.AddVertex(1, 1, 0);
    const EntityId p = d.AddPolyline(0, false);
    EXPECT_TRUE(PlinePutVer(d, p, 1, {1, 1, 5, 0, 0, 0}));
    EXPECT_TRUE(d.entity(p)->is3d);
    EXPECT_FALSE(PlinePutVer(d, p, 2, {}));
    d.EntityErase(l);
    EXPECT_EQ(EntityGetType(d, l), 0);
    EXPECT_FALSE(LinePutPoint1(d, l, {}));
    ASSERT_TRUE(d.Undo());  // the erase
    ASSERT_TRUE(d.Undo());  // the vertex edit
    EXPECT_FALSE(d.entity(p)->is3d);
}

TEST(RecentFiles, NewestFirstWithoutDoublesAndKeptOnDisk)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("recent.txt"));
    {
        RecentFiles r(file, 3);
        r.RecentAdd(QStringLiteral("/a/bản vẽ 1.dxf"));
        r.RecentAdd(QStringLiteral("/a/2.dxf"));
        r.RecentAdd(QStringLiteral("/a/bản vẽ 1.dxf"));
        r.RecentAdd(QStringLiteral("/a/3.dxf"));
        r.RecentAdd(QStringLiteral("/a/4.dxf"));
    }
    RecentFiles again(file, 3);
    EXPECT_EQ(again.files(), (QStringList{QStringLiteral("/a/4.dxf"), QStringLiteral("/a/3.dxf"), QStringLiteral("/a/bản vẽ 1.dxf")}));
    EXPECT_EQ(again.RecentGetFileName(5), QString());
}

namespace {

// Vertex for vertex, to the bit (a -0 bulge or a NaN width is kept as it came).
bool sameBits(const VertexList& l, const std::vector<PolyVertex>& ref)
{
    if (l.size() != ref.size())
        return false;
    for (size_t i = 0; i < ref.size(); ++i) {
        const PolyVertex v = l.vertex(i);
        if (std::memcmp(&v, &ref[i], sizeof v) != 0)
            return false;
    }
    return true;
}

} // namespace

// A list against a vector of whole vertices, step by step through every call
// the drawing code makes: plain lists (no arc, no width: positions alone,
// nothing held beside them), full ones, and a plain one given a bulge or a
// width on the way; across the room in place, the heap, copies and moves.
TEST(VertexList, PlainAndFullListsBehaveAsAVectorOfWholeVertices)
{
    // plain only; arcs and widths throughout; plain, then an arc set now and
    // then; lists of up to three (held in the list itself, and moved out of
    // it), arcs and widths now and then
    for (const int kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        std::mt19937 rng(11 + kind);
        const auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
        const auto vx = [&](bool full) {
            const double i = double(rng() % 1000);
            if (!full)
                return PolyVertex{i, -i, 2 * i, 0, 0, 0};
            const double bulges[] = {0.0, -0.0, 0.5, -1.0 / 3, std::numeric_limits<double>::quiet_NaN()};
            return PolyVertex{i, -i, 2 * i, bulges[rng() % 5], i / 8, rng() % 2 ? i / 16 : 0.0};
        };
        VertexList l;
        std::vector<PolyVertex> ref;
        for (int step = 0; step < 3000; ++step) {
            const bool full = kind == 1 || (kind == 3 && rng() % 3 == 0);
            const size_t n = ref.size();
            switch (rng() % 20) {
            case 0: { const PolyVertex v = vx(full); l.push_back(v); ref.push_back(v); break; }
            case 1: { const PolyVertex v = vx(full); l.emplace_back(v.x, v.y, v.z, v.bulge, v.startWidth, v.endWidth); ref.push_back(v); break; }
            case 2: { const size_t at = pick(n + 1); const PolyVertex v = vx(full); l.insert(l.begin() + at, v); ref.insert(ref.begin() + at, v); break; }
            case 3: {
                const size_t at = pick(n + 1);
                std::vector<PolyVertex> some(pick(5));
                for (PolyVertex& v : some) v = vx(full);
                l.insert(l.begin() + at, some.begin(), some.end());
                ref.insert(ref.begin() + at, some.begin(), some.end());
                break;
            }
            case 4: {  // items of its own
                if (!n) break;
                const size_t a = pick(n), b = a + pick(n - a + 1), at = pick(n + 1);
                const std::vector<PolyVertex> some(ref.begin() + a, ref.begin() + b);
                l.insert(l.begin() + at, l, a, b);
                ref.insert(ref.begin() + at, some.begin(), some.end());
                break;
            }
            case 5: if (n) { const size_t at = pick(n); l.erase(l.begin() + at); ref.erase(ref.begin() + at); } break;
            case 6: if (n) { const size_t a = pick(n), b = a + pick(n - a + 1); l.erase(l.begin() + a, l.begin() + b); ref.erase(ref.begin() + a, ref.begin() + b); } break;
            case 7: { const size_t m = pick(n + 4); l.resize(m); ref.resize(m); break; }
            case 8: { const size_t m = pick(n + 4); const PolyVertex v = vx(full); l.resize(m, v); ref.resize(m, v); break; }
            case 9: if (n) { l.pop_back(); ref.pop_back(); } break;
            case 10: { VertexList copy(l); l = VertexList(); l = copy; break; }
            case 11: { VertexList moved(std::move(l)); EXPECT_TRUE(l.empty()); l = std::move(moved); break; }
            case 12: { VertexList other; other = l; VertexList t; t.swap(other); l.swap(t); break; }
            case 13: { std::vector<PolyVertex> some(pick(6)); for (PolyVertex& v : some) v = vx(full); l.assign(some.begin(), some.end()); ref = some; break; }
            case 14: if (rng() % 8 == 0) { const PolyVertex a = vx(full), b = vx(full); l = {a, b}; ref = {a, b}; } break;
            case 15:  // an arc or widths set on the list as it is, plain or full
                if (n && kind != 0) {
                    const size_t at = pick(n);
                    if (rng() % 2) { const double b = rng() % 2 ? 0.25 : -0.0; l.setBulge(at, b); ref[at].bulge = b; }
                    else { l.setWidths(at, 1.5, 0.5); ref[at].startWidth = 1.5; ref[at].endWidth = 0.5; }
                }
                break;
            case 16: if (n) { const size_t at = pick(n); const PolyVertex v = vx(full); l.setVertex(at, v); ref[at] = v; } break;
            case 17: if (n) { const size_t at = pick(n); l.setPoint(at, 1, 2, 3); ref[at].x = 1; ref[at].y = 2; ref[at].z = 3; } break;
            case 18: if (rng() % 16 == 0) { l.clear(); ref.clear(); } else { l.reserve(n + pick(40)); } break;
            case 19: {  // many at once, onto what the list holds (plain or full), across its room
                std::vector<PolyVertex> some(pick(9));
                for (PolyVertex& v : some) v = vx(full || (kind == 2 && rng() % 8 == 0));
                l.append(some.data(), some.size());
                ref.insert(ref.end(), some.begin(), some.end());
                break;
            }
            }
            if (kind == 3 && ref.size() > 3) {
                const size_t m = pick(4);
                l.resize(m);
                ref.resize(m);
            }
            bool anyArc = false;
            for (const PolyVertex& v : ref)
                anyArc = anyArc || v.arc().held();
            ASSERT_TRUE(sameBits(l, ref)) << "step " << step;
            ASSERT_EQ(l.size(), ref.size());
            if (!ref.empty()) {
                ASSERT_EQ(l.front(), (Vertex{ref.front().x, ref.front().y, ref.front().z}));
                ASSERT_EQ(l.back(), (Vertex{ref.back().x, ref.back().y, ref.back().z}));
            }
            const std::vector<PolyVertex> back = l;
            ASSERT_EQ(back.size(), ref.size());
            if (kind == 0) {
                ASSERT_FALSE(l.hasArcs()) << "a plain list holds its positions alone, step " << step;
            }
            if (anyArc) {
                ASSERT_TRUE(l.hasArcs());
            }
        }
    }
    static_assert(sizeof(Vertex) == 24);
    // a list equal as a vector of whole vertices: its arcs count
    VertexList a = {PolyVertex{1, 2, 3}}, b = a;
    EXPECT_TRUE(a == b);
    b.setBulge(0, 0.5);
    EXPECT_FALSE(a == b);
    b.setBulge(0, 0);
    EXPECT_TRUE(a == b) << "a held arc of 0 is no arc";
}

#include "tests/support/counted_heap.h"

TEST(CadDocumentMemory, AnInsertOfAPointBlockHoldsLittleMoreThanItsValues)
{
    // A point file of 200,000 rows plotted as inserts of a block of three
    // attributes (name, height, description), in one undo group as the
    // plotting does it: at the peak each insert holds its record, its shape,
    // its three values and its undo step, without room for a fourth value
    // or a step's unused parts
    constexpr int n = 200000;
    CadDocument doc;
    Block point;
    point.name = QStringLiteral("Point");
    for (const char* tag : {"POINT", "ELEV", "DESC"}) {
        AttribDef d;
        d.tag = QLatin1String(tag);
        point.attribs.push_back(d);
    }
    const int b = doc.addBlock(point);
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Held);
    doc.beginUndoGroup();
    for (int i = 0; i < n; ++i) {
        CadDocument::AttPutDefValue(doc.BlockGetAttrib(b, QStringLiteral("POINT")), QString::number(i));
        CadDocument::AttPutDefValue(doc.BlockGetAttrib(b, QStringLiteral("ELEV")), QString::number(i * 0.01, 'f', 2));
        doc.AddInsBlock(b, 1000 + i, 2000 + i, 5, 1, 0);
    }
    doc.endUndoGroup();
    const double bytesAnInsert = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024 / n;
    ASSERT_EQ(doc.CountEntities(), n);
    const Entity& last = *doc.entity(EntityId(n));
    ASSERT_EQ(last.attribs().size(), 3u);
    EXPECT_EQ(last.attribs()[0].value, QString::number(n - 1));
    EXPECT_EQ(last.attribs()[1].value, QString::number((n - 1) * 0.01, 'f', 2));
    EXPECT_LT(bytesAnInsert, 1180.0);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.CountEntities(), 0);
}

namespace {
double heapInUse() { return test_support::heapHeld(); }
} // namespace

// An entity holds what it must and no more: an insert of a point block its
// record and its three values, without the fields of the kinds it is not; a
// line or a text made and saved, as a reader or a plot makes them, its record
// and its shape without a box. Boxes are made when first asked for, of every
// entity as it is then, and follow each change from there.
TEST(CadDocument, AnEntityHoldsItsFieldsAndItsBoxOnlyOnceAskedFor)
{
    constexpr int n = 20000;
    Block point;
    point.name = QStringLiteral("Point");
    for (const char* tag : {"POINT", "ELEV", "DESC"}) {
        AttribDef a;
        a.tag = QLatin1String(tag);
        a.position = {1, 0.5, 0};
        a.alignPoint = a.position;   // as a block read from a DXF has it for a value aligned left
        a.height = 1.5;
        point.attribs.push_back(a);
    }
    // a name and a height of their own at each point (texts of up to seven
    // characters, 48 B each), the description the block's empty default
    const double valueTexts = 2 * 48;
    struct Kind {
        const char* what;
        double bound;   // bytes an entity, beyond its record
    };
    // the values with their holder in one block (16 + 3 x 64 B and its
    // 16 B: a value's text and position, its tag and look held once for all
    // the inserts, its alignment point here its position; a holder of 48 B
    // and a list of 3 x 104 B beside, each value with its tag and alignment
    // point, measured 593.7 B); the text's shape and its own 16 B
    const Kind kinds[] = {{"insert", 16 + 3 * 64 + 16 + valueTexts},
                          {"line", 0},
                          {"text", sizeof(EntityShape) + 8 + 48}};
    for (const Kind& k : kinds) {
        CadDocument d;
        const int block = d.addBlock(point);
        const size_t before = heapInUse();
        d.beginUndoGroup();
        d.reserveEntities(n);
        for (int i = 0; i < n; ++i) {
            const double x = 1000 + i % 200, y = 2000 + i / 200;
            if (k.what == std::string_view("insert")) {
                CadDocument::AttPutDefValue(d.BlockGetAttrib(block, QStringLiteral("POINT")), QString::number(100000 + i));
                CadDocument::AttPutDefValue(d.BlockGetAttrib(block, QStringLiteral("ELEV")), QString::number(i * 0.01, 'f', 2));
                d.AddInsBlock(block, x, y, 5, 1, 0);
            } else if (k.what == std::string_view("line")) {
                d.AddLine(x, y, 0, x + 0.5, y + 0.25, 0);
            } else {
                d.AddText2(QString::number(i * 0.001, 'f', 3), x, y, 0, 0, 0.25, 1, 0, 0);
            }
        }
        d.endUndoGroup();
        const double beyond = double(heapInUse() - before) / n - sizeof(Entity);
        EXPECT_LT(beyond, k.bound + 24) << k.what << ": " << beyond << " B an entity beyond its record";

        // asked for, the boxes are those of the entities as they stand
        const EntityId first = 1, last = EntityId(n);
        const Box one = d.entityBox(last);
        ASSERT_TRUE(one.valid()) << k.what;
        EXPECT_GE(one.minX, 1000 + (n - 1) % 200 - 0.01) << k.what;
        const Box all = d.GetExtentRect();
        EXPECT_EQ(all.minX, d.entityBox(first).minX) << k.what;
        EXPECT_GE(all.maxY, one.maxY) << k.what;
        // (a line or a text picked at its middle; the inserts' values overlap their neighbours')
        const bool picked = k.what != std::string_view("insert");
        const double midX = one.minX + (one.maxX - one.minX) / 2, midY = one.minY + (one.maxY - one.minY) / 2;
        if (picked) {
            EXPECT_EQ(d.pick(midX, midY, 0.05), last) << k.what;
        }
        // and follow the changes, undone and redone
        ASSERT_TRUE(d.EntityMove(last, 0, 50));
        EXPECT_EQ(d.entityBox(last).minY, one.minY + 50) << k.what;
        EXPECT_EQ(d.GetExtentRect().maxY, one.maxY + 50) << k.what;
        if (picked) {
            EXPECT_EQ(d.pick(midX, midY + 50, 0.05), last) << k.what;
            EXPECT_NE(d.pick(midX, midY, 0.05), last) << k.what;
        }
        ASSERT_TRUE(d.Undo());
        EXPECT_EQ(d.entityBox(last).minY, one.minY) << k.what;
        EXPECT_EQ(d.GetExtentRect().maxY, all.maxY) << k.what;
        ASSERT_TRUE(d.EntityErase(first));
        EXPECT_FALSE(d.entityBox(first).valid());
        ASSERT_TRUE(d.Undo());
        EXPECT_EQ(d.entityBox(first).minX, all.minX) << k.what;
        ASSERT_TRUE(d.Undo());
        EXPECT_EQ(d.CountEntities(), 0) << k.what;
        EXPECT_FALSE(d.GetExtentRect().valid()) << k.what;
        ASSERT_TRUE(d.Redo());
        EXPECT_EQ(d.GetExtentRect().minX, all.minX) << k.what;
        EXPECT_EQ(d.GetExtentRect().maxY, all.maxY) << k.what;
    }
}

// An insert's values and the fields of the other kinds are held apart: each
// reads as it was set, copies and undo steps take both, and a missing part
// reads at its defaults without being made.
TEST(CadDocument, AnInsertsValuesAndTheOtherKindsFieldsAreHeldApart)
{
    Entity ins;
    ins.type = EntityType::Insert;
    EXPECT_FALSE(ins.extra);
    EXPECT_TRUE(ins.attribs().empty());
    AttribValue a;
    a.setTag(QStringLiteral("POINT"));
    a.value = QStringLiteral("P1");
    ins.ownAttribs().push_back(a);
    EXPECT_FALSE(ins.extra) << "values alone make no fields of the other kinds";
    EXPECT_TRUE(ins.hasAttribs());
    const Entity& seen = ins;
    EXPECT_EQ(seen.extra->ratio, 1);
    EXPECT_TRUE(seen.extra->xdata.empty());
    EXPECT_FALSE(ins.extra) << "reading through a const entity makes nothing";

    ins.ext().xdata.push_back({1001, "APP"});
    ASSERT_TRUE(ins.extra);
    EXPECT_EQ(ins.attribs().at(0).value, QStringLiteral("P1"));
    Entity copy = ins;
    copy.ownAttribs()[0].value = QStringLiteral("P2");
    copy.ext().xdata.clear();
    EXPECT_EQ(ins.attribs()[0].value, QStringLiteral("P1"));
    EXPECT_EQ(ins.extra->xdata.size(), 1u);
    ins.extra.resetExtra();
    EXPECT_FALSE(ins.extra);
    EXPECT_EQ(ins.attribs()[0].value, QStringLiteral("P1"));
    Entity moved = std::move(copy);
    EXPECT_EQ(moved.attribs()[0].value, QStringLiteral("P2"));
    ASSERT_TRUE(moved.extra);
    moved.extra.reset();
    EXPECT_FALSE(moved.extra);
    EXPECT_FALSE(moved.hasAttribs());

    // a hatch's fields alone, no room for values
    Entity hatch;
    hatch.type = EntityType::Hatch;
    hatch.ext().name = QStringLiteral("SOLID");
    EXPECT_FALSE(hatch.hasAttribs());
    const Entity hatchCopy = hatch;
    EXPECT_EQ(hatchCopy.extra->name, QStringLiteral("SOLID"));
    EXPECT_TRUE(hatchCopy.attribs().empty());

    // in a drawing: the value changed, undone and redone
    CadDocument d;
    Block b;
    b.name = QStringLiteral("Point");
    AttribDef def;
    def.tag = QStringLiteral("POINT");
    def.defaultValue = QStringLiteral("P1");
    b.attribs.push_back(def);
    const EntityId id = d.AddInsBlock(d.addBlock(b), 5, 6, 0, 1, 0);
    EXPECT_FALSE(d.entity(id)->extra);
    ASSERT_TRUE(d.setInsertAttribValue(id, QStringLiteral("point"), QStringLiteral("P9")));
    EXPECT_EQ(d.insertAttribValue(id, QStringLiteral("POINT")), QStringLiteral("P9"));
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.insertAttribValue(id, QStringLiteral("POINT")), QStringLiteral("P1"));
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(d.insertAttribValue(id, QStringLiteral("POINT")), QStringLiteral("P9"));
}

// The values of the inserts of one block at one scale and rotation hold
// their height, rotation, width, alignment, style, flags, layer and colour
// once; a change to one insert's values is theirs alone, undone and redone,
// and a DXF written carries every field as it was.
TEST(CadDocument, TheInsertsValuesHoldTheirLookOnceAndChangeItApart)
{
    CadDocument d;
    Block b;
    b.name = QStringLiteral("PointX");
    AttribDef def;
    def.tag = QStringLiteral("ELEV");
    def.position = {1, 2, 0};
    def.alignPoint = {3, 2, 0};
    def.height = 1.5;
    def.rotation = 10;
    def.widthFactor = 0.75;
    def.align = 10;
    def.flags = 8;
    def.color = 3;
    b.attribs.push_back(def);
    def.tag = QStringLiteral("ZERO");
    def.height = -0.0;   // a -0 is no 0: held apart, its sign kept
    b.attribs.push_back(def);
    const int block = d.addBlock(b);
    const EntityId a = d.AddInsBlock(block, 10, 20, 0, 2, 30);
    const EntityId c = d.AddInsBlock(block, 50, 60, 0, 2, 30);
    const EntityId other = d.AddInsBlock(block, 50, 60, 0, 1, 0);
    const EntityId twin = d.AddInsBlock(block, 70, 80, 0, 2, 30);
    const auto value = [&d](EntityId id, size_t k) -> const AttribValue& { return d.entity(id)->attribs().at(k); };
    EXPECT_TRUE(value(a, 0).look_.sameAs(value(c, 0).look_));
    EXPECT_FALSE(value(a, 0).look_.sameAs(value(other, 0).look_));
    EXPECT_FALSE(value(a, 0).look_.sameAs(value(a, 1).look_));
    EXPECT_TRUE(std::signbit(value(a, 1).height()));
    const AttribValue& v = value(c, 0);
    EXPECT_EQ(v.height(), 3);
    EXPECT_EQ(v.rotation(), 40);
    EXPECT_EQ(v.widthFactor(), 0.75);
    EXPECT_EQ(v.align(), 10);
    EXPECT_EQ(v.flags(), 8);
    EXPECT_EQ(v.color(), 3);
    EXPECT_EQ(v.layer(), -1);
    EXPECT_EQ(value(other, 0).height(), 1.5);
    EXPECT_EQ(value(other, 0).rotation(), 10);

    ASSERT_TRUE(d.EntityScale(a, 0, 0, 2));
    ASSERT_TRUE(d.EntityRotate(a, 0, 0, 5));
    EXPECT_EQ(value(a, 0).height(), 6);
    EXPECT_EQ(value(a, 0).rotation(), 45);
    EXPECT_EQ(value(c, 0).height(), 3);
    EXPECT_EQ(value(c, 0).rotation(), 40);
    EXPECT_TRUE(value(c, 0).look_.sameAs(value(twin, 0).look_));
    ASSERT_TRUE(d.Undo());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(value(a, 0).height(), 3);
    EXPECT_EQ(value(a, 0).rotation(), 40);
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(value(a, 0).height(), 6);
    EXPECT_EQ(value(c, 0).height(), 3);

    for (DxfVersion version : {DxfVersion::R12, DxfVersion::R2000, DxfVersion::R2007}) {
        DxfWriteOptions o;
        o.version = version;
        CadDocument back;
        ASSERT_TRUE(readDxf(writeDxf(d, o), back)) << int(version);
        for (EntityId id : {a, c, other, twin})
            for (size_t k = 0; k < 2; ++k) {
                const AttribValue& x = value(id, k);
                const AttribValue& y = back.entity(id)->attribs().at(k);
                EXPECT_EQ(y.tag(), x.tag());
                EXPECT_EQ(y.position, x.position);
                EXPECT_EQ(y.alignPoint(), x.alignPoint());
                EXPECT_EQ(std::signbit(y.height()), std::signbit(x.height()));
                EXPECT_DOUBLE_EQ(y.height(), x.height());
                EXPECT_DOUBLE_EQ(y.rotation(), x.rotation());
                EXPECT_EQ(y.widthFactor(), x.widthFactor());
                EXPECT_EQ(y.align(), x.align());
                EXPECT_EQ(y.flags(), x.flags());
                EXPECT_EQ(y.color(), x.color());
                EXPECT_EQ(y.layer(), x.layer());
            }
        // read back, the values alike are held once again
        EXPECT_TRUE(back.entity(c)->attribs()[0].look_.sameAs(back.entity(twin)->attribs()[0].look_));
    }
}

// A chart or a plot repeats its labels, marks and point blocks by the
// thousand: what is the same to the bit is held once, and an entity changed
// or undone takes its own shape without touching the others.
TEST(CadDocument, EqualShapesAreHeldOnceAndChangeApart)
{
    CadDocument d;
    Block b;
    b.name = QStringLiteral("Point");
    const int block = d.addBlock(b);
    constexpr int kEach = 20000;
    const size_t before = heapInUse();
    d.beginUndoGroup();
    d.reserveEntities(3 * kEach);
    for (int i = 0; i < kEach; ++i) {
        const double x = i % 100, y = i / 100;
        d.AddText2(QStringLiteral("KC"), x, y, 0, 1, 0.25, 1, 0, 0);
        d.AddInsBlock(block, x, y, 0, 1.5, 30);
        d.AddCircle(x, y, 0, 0.5);
    }
    d.endUndoGroup();
    const double perEntity = double(heapInUse() - before) / (3 * kEach);
    // the record and its box; each shape made once
    EXPECT_LT(perEntity, 8.0 + sizeof(Entity) + sizeof(Box)) << perEntity << " B an entity";
    ASSERT_EQ(d.CountEntities(), 3 * kEach);
    EXPECT_EQ(&d.entity(1)->shape(), &d.entity(3 * kEach - 2)->shape());
    EXPECT_EQ(&d.entity(2)->shape(), &d.entity(3 * kEach - 1)->shape());

    const EntityId last = EntityId(3 * kEach - 2);
    ASSERT_TRUE(d.modifyEntity(last, [](Entity& e) { e.shape().text = QStringLiteral("KC2"); }));
    EXPECT_EQ(d.entity(last)->shape().text, QStringLiteral("KC2"));
    EXPECT_EQ(d.entity(1)->shape().text, QStringLiteral("KC"));
    ASSERT_TRUE(d.EntityRotate(2, 0, 0, 15));
    EXPECT_DOUBLE_EQ(d.entity(2)->shape().rotation, 45);
    EXPECT_DOUBLE_EQ(d.entity(5)->shape().rotation, 30);
    ASSERT_TRUE(d.Undo());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.entity(last)->shape().text, QStringLiteral("KC"));
    EXPECT_DOUBLE_EQ(d.entity(2)->shape().rotation, 30);
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(d.entity(last)->shape().text, QStringLiteral("KC2"));
    EXPECT_EQ(d.entity(1)->shape().text, QStringLiteral("KC"));

    // alike to the eye is not alike: a -0 turn and a NaN stay as made
    const EntityId plus = d.AddText2(QStringLiteral("A"), 0, 0, 0, 0, 1, 1, 0, 0);
    const EntityId minus = d.AddText2(QStringLiteral("A"), 0, 0, 0, 0, 1, 1, -0.0, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const EntityId n1 = d.AddText2(QStringLiteral("A"), 0, 0, 0, 0, 1, 1, nan, 0);
    const EntityId n2 = d.AddText2(QStringLiteral("A"), 0, 0, 0, 0, 1, 1, nan, 0);
    EXPECT_FALSE(std::signbit(d.entity(plus)->shape().rotation));
    EXPECT_TRUE(std::signbit(d.entity(minus)->shape().rotation));
    EXPECT_NE(&d.entity(plus)->shape(), &d.entity(minus)->shape());
    EXPECT_EQ(&d.entity(n1)->shape(), &d.entity(n2)->shape());
    EXPECT_TRUE(std::isnan(d.entity(n2)->shape().rotation));
}

// Line types, weights and true colours are drawn by layer on nearly every
// entity and alike by the thousand on the rest: a drawing of lines made with
// a current line type and weight holds them once for all, an entity changed
// takes its own without touching the others, and DXF keeps them as they were.
TEST(CadDocument, AnEntitysLineTypeWeightAndTrueColourAreHeldOnceForAllThatHaveThem)
{
    CadDocument d;
    const int dashed = d.AddLinetype(QStringLiteral("DASHED"), QStringLiteral("A,.5,-.25"));
    d.SetCurLinetype(dashed);
    d.SetCurLineweight(50);
    constexpr int n = 20000;
    const size_t before = heapInUse();
    d.beginUndoGroup();
    d.reserveEntities(n);
    for (int i = 0; i < n; ++i)
        d.AddLine(i, 0, 0, i, 1, 0);
    d.endUndoGroup();
    const double perEntity = double(heapInUse() - before) / n;
    // 96 B of record (120 with the line's fields in every record and the
    // vertices' count and room beside the pointer to their arcs)
    EXPECT_LE(sizeof(Entity), 96u);
    EXPECT_LT(perEntity, 108) << perEntity << " B a line";
    EXPECT_TRUE(d.entity(1)->line_.sameAs(d.entity(n)->line_));
    EXPECT_EQ(d.entity(n)->linetype(), dashed);
    EXPECT_EQ(d.entity(n)->lineweight(), 50);
    EXPECT_FALSE(hasTrueColor(d.entity(n)->trueColor()));

    // a change is the entity's own, undone and redone
    const EntityId mid = n / 2;
    ASSERT_TRUE(d.modifyEntity(mid, [](Entity& e) {
        e.setTrueColor(0x123456);
        e.setLinetypeScale(-0.0);
        e.setLineweight(-2);
    }));
    EXPECT_EQ(d.entity(mid)->trueColor(), 0x123456u);
    EXPECT_TRUE(std::signbit(d.entity(mid)->linetypeScale()));
    EXPECT_EQ(d.entity(mid)->lineweight(), -2);
    EXPECT_EQ(d.entity(mid)->linetype(), dashed);
    EXPECT_EQ(d.entity(mid + 1)->lineweight(), 50);
    EXPECT_FALSE(hasTrueColor(d.entity(mid - 1)->trueColor()));
    EXPECT_EQ(d.entity(mid - 1)->linetypeScale(), 1);
    ASSERT_TRUE(d.Undo());
    EXPECT_FALSE(hasTrueColor(d.entity(mid)->trueColor()));
    EXPECT_EQ(d.entity(mid)->lineweight(), 50);
    EXPECT_FALSE(std::signbit(d.entity(mid)->linetypeScale()));
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(d.entity(mid)->trueColor(), 0x123456u);
    EXPECT_EQ(d.entity(mid)->lineweight(), -2);

    // what each version carries of them reads back as it was
    CadDocument s;
    const int center = s.AddLinetype(QStringLiteral("CENTER"), QStringLiteral("A,1.25,-.25,.25,-.25"));
    struct Look {
        std::uint32_t trueColor;
        int linetype, lineweight;
        double scale;
    };
    const Look looks[] = {{kNoTrueColor, -1, -1, 1}, {0xA1B2C3, center, 35, 2.5}, {kNoTrueColor, -2, -2, 0.5},
                          {0x00FF00, -1, 211, 1}};
    Block marks;
    marks.name = QStringLiteral("MARKS");
    for (const Look& k : looks) {
        Entity e;
        e.type = EntityType::Line;
        e.v = {{0, 0, 0, 0, 0, 0}, {10, 5, 0, 0, 0, 0}};
        e.setTrueColor(k.trueColor);
        e.setLinetype(k.linetype);
        e.setLineweight(k.lineweight);
        e.setLinetypeScale(k.scale);
        s.addEntity(e);
        marks.entities.push_back(e);
        marks.entities.back().setLineweight(k.lineweight);   // a look of its own, alike
    }
    EXPECT_FALSE(s.entity(1)->line_);   // all by layer: nothing held
    s.addBlock(marks);
    for (DxfVersion v : {DxfVersion::R12, DxfVersion::R2000, DxfVersion::R2007}) {
        DxfWriteOptions o;
        o.version = v;
        CadDocument back;
        ASSERT_TRUE(readDxf(writeDxf(s, o), back)) << int(v);
        ASSERT_EQ(back.CountEntities(), 4) << int(v);
        // a block's entities alike hold one look, as the drawing's do
        const int m = back.GetBlockByName(QStringLiteral("MARKS"));
        ASSERT_GE(m, 0) << int(v);
        const std::vector<Entity>& read = back.GetBlockByID(m)->entities;
        ASSERT_EQ(read.size(), 4u) << int(v);
        EXPECT_TRUE(read[1].line_.sameAs(back.entity(2)->line_)) << int(v);
        for (EntityId id = 1; id <= 4; ++id) {
            const Entity& a = *s.entity(id);
            const Entity& b = *back.entity(id);
            EXPECT_EQ(s.GetLinetypeByID(a.linetype()) ? s.GetLinetypeByID(a.linetype())->name : QString::number(a.linetype()),
                      back.GetLinetypeByID(b.linetype()) ? back.GetLinetypeByID(b.linetype())->name : QString::number(b.linetype()))
                << int(v) << " " << id;
            EXPECT_EQ(b.linetypeScale(), a.linetypeScale()) << int(v) << " " << id;
            if (v != DxfVersion::R12) {
                EXPECT_EQ(b.lineweight(), a.lineweight()) << int(v) << " " << id;
            }
            if (v == DxfVersion::R2007) {   // true colours came after R2000
                EXPECT_EQ(b.trueColor(), a.trueColor()) << int(v) << " " << id;
            }
        }
    }
}

// Shapes and looks that differ in a sign alone each keep their slot: the
// inserts of a block drawn mirrored and not, one after the other, hold two
// shapes and two looks, not one of their own each.
TEST(CadDocument, ShapesAndLooksThatDifferInASignAloneAreEachHeldOnce)
{
    CadDocument d;
    Block b;
    b.name = QStringLiteral("Point");
    AttribDef def;
    def.tag = QStringLiteral("POINT");
    b.attribs.push_back(def);
    const int block = d.addBlock(b);
    std::vector<EntityId> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(d.AddInsBlock(block, i, i, 0, i % 2 ? -1 : 1, 0));
    for (size_t i = 2; i < ids.size(); ++i) {
        EXPECT_TRUE(d.entity(ids[i])->shape_.sameAs(d.entity(ids[i % 2])->shape_)) << i;
        EXPECT_TRUE(d.entity(ids[i])->attribs()[0].look_.sameAs(d.entity(ids[i % 2])->attribs()[0].look_)) << i;
    }
    EXPECT_FALSE(d.entity(ids[0])->shape_.sameAs(d.entity(ids[1])->shape_));
    EXPECT_EQ(d.entity(ids[1])->shape().sz, -1);
    EXPECT_EQ(d.entity(ids[1])->attribs()[0].height(), -2.5);
}

// A value's tag is held with its look, and its alignment point only where it
// is not its insertion point: each reads as it was set, through moves,
// turns, scalings and mirrors (the point held apart and the one that is the
// position both land where the same points of a text do), undo and redo, a
// DXF written and read back, and a tag set on one insert's value is its own.
TEST(CadDocument, AValuesTagAndAlignmentPointReadAsSet)
{
    CadDocument d;
    Block b;
    b.name = QStringLiteral("PointX");
    AttribDef def;
    def.tag = QStringLiteral("POINT");
    def.position = def.alignPoint = {0.5, 1, 0};   // aligned left: the position
    b.attribs.push_back(def);
    def.tag = QStringLiteral("ELEV");
    def.position = {0.5, -1, 0};
    def.alignPoint = {2.5, -1, 0};
    def.align = 10;   // middle centre, about its alignment point
    b.attribs.push_back(def);
    const int block = d.addBlock(b);
    const EntityId ins = d.AddInsBlock(block, 100, 200, 5, 2, 30);
    const EntityId twin = d.AddInsBlock(block, 300, 400, 5, 2, 30);
    const auto value = [&d](EntityId id, size_t k) -> const AttribValue& { return d.entity(id)->attribs().at(k); };
    // texts at the same two points, moved as the values are
    const auto textAt = [&d](const AttribValue& a) {
        return d.AddText2(QStringLiteral("x"), a.position.x, a.position.y, a.position.z, 0, 1, 1, 0, 0);
    };
    std::vector<EntityId> texts;
    for (size_t k = 0; k < 2; ++k) {
        texts.push_back(textAt(value(ins, k)));
        const Point3 al = value(ins, k).alignPoint();
        ASSERT_TRUE(d.modifyEntity(texts.back(), [&](Entity& e) { e.v.setVertex(1, {al.x, al.y, al.z, 0, 0, 0}); }));
    }
    const auto same = [](const Point3& p, const Vertex& v) {
        return std::memcmp(&p.x, &v.x, sizeof(double)) == 0 && std::memcmp(&p.y, &v.y, sizeof(double)) == 0;
    };
    const auto check = [&](const char* when) {
        for (size_t k = 0; k < 2; ++k) {
            const AttribValue& a = value(ins, k);
            const Entity& t = *d.entity(texts[k]);
            EXPECT_TRUE(same(a.position, t.v[0])) << when << " " << k;
            EXPECT_TRUE(same(a.alignPoint(), t.v[1])) << when << " " << k;
        }
        EXPECT_EQ(value(ins, 0).alignPoint(), value(ins, 0).position) << when;
        EXPECT_NE(value(ins, 1).alignPoint(), value(ins, 1).position) << when;
    };
    EXPECT_DOUBLE_EQ(value(ins, 1).alignPoint().x, value(ins, 1).position.x + 4 * std::cos(M_PI / 6));
    check("made");
    const Point3 madeAlign = value(ins, 1).alignPoint();
    const std::vector<EntityId> moved = {ins, texts[0], texts[1]};
    d.beginUndoGroup();
    for (EntityId id : moved) {
        ASSERT_TRUE(d.EntityMove(id, 1.25, -2.5));
        ASSERT_TRUE(d.EntityRotate(id, 3, 4, 33));
        ASSERT_TRUE(d.EntityScale(id, 1, 2, 1.7));
        ASSERT_TRUE(d.EntityMirror(id, 0, 0, 1, 2));
    }
    d.endUndoGroup();
    check("moved");
    const Point3 movedAlign = value(ins, 1).alignPoint();
    ASSERT_TRUE(d.Undo());
    check("undone");
    EXPECT_EQ(value(ins, 1).alignPoint(), madeAlign);
    ASSERT_TRUE(d.Redo());
    check("redone");
    EXPECT_EQ(value(ins, 1).alignPoint(), movedAlign);

    // the tags: alike in the inserts of one look, one's own once set
    EXPECT_EQ(value(twin, 1).tag(), QStringLiteral("ELEV"));
    ASSERT_TRUE(d.modifyEntity(twin, [](Entity& e) { e.ownAttribs()[1].setTag(QStringLiteral("ELEV2")); }));
    EXPECT_EQ(value(twin, 1).tag(), QStringLiteral("ELEV2"));
    EXPECT_EQ(value(ins, 1).tag(), QStringLiteral("ELEV"));
    EXPECT_EQ(d.insertAttribValue(twin, QStringLiteral("elev2")), value(twin, 1).value);

    for (DxfVersion version : {DxfVersion::R12, DxfVersion::R2000, DxfVersion::R2007}) {
        DxfWriteOptions o;
        o.version = version;
        CadDocument back;
        ASSERT_TRUE(readDxf(writeDxf(d, o), back)) << int(version);
        for (EntityId id : {ins, twin})
            for (size_t k = 0; k < 2; ++k) {
                const AttribValue& x = value(id, k);
                const AttribValue& y = back.entity(id)->attribs().at(k);
                EXPECT_EQ(y.tag(), x.tag()) << int(version);
                EXPECT_EQ(y.position, x.position) << int(version);
                // written where the value is aligned, else read as the position
                EXPECT_EQ(y.alignPoint(), k == 1 ? x.alignPoint() : x.position) << int(version) << " " << k;
            }
    }

    // alike to the eye is not alike: a -0 beside a 0 is held apart, its sign kept
    AttribValue a;
    a.setAlignPoint({-0.0, 0, 0});
    EXPECT_TRUE(std::signbit(a.alignPoint().x));
    EXPECT_FALSE(std::signbit(a.position.x));
    AttribValue copy = a;
    a.setAlignPoint(a.position);
    EXPECT_FALSE(std::signbit(a.alignPoint().x));
    EXPECT_TRUE(std::signbit(copy.alignPoint().x));
}
