// The drawing moved by the common-point fit, entity by entity.
#include "drawtools/common_points_transform.h"

#include "platform/cad/document.h"
#include "platform/cad/geometry.h"
#include "platform/cad/tables.h"
#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace drawtools;
using namespace platform::cad;

namespace {

// A similarity of scale 2 turning by 90 degrees (north becomes east) and a
// shift: X1 = 1000 - 2 (Y0 - 500), Y1 = 3000 + 2 (X0 - 200) with X north.
void similarity(double X0, double Y0, double& X1, double& Y1)
{
    // North 200, east 500 is the pivot, where both differences are zero: it lands on north 1000,
    // east 3000. North 220, east 510 gives 1000 - 20 = 980 and 3000 + 40 = 3040.
    X1 = 1000 - 2 * (Y0 - 500);
    Y1 = 3000 + 2 * (X0 - 200);
}

// The drawing's point (east x, north y) under the similarity.
XY moved(double x, double y)
{
    double X = 0, Y = 0;
    // The transform takes and returns north first, while the drawing has east in x, so the pair is
    // swapped on the way in and again on the way out.
    similarity(y, x, X, Y);
    return {Y, X};
}

} // namespace

TEST(CommonPointTransform, EveryKindMovesAsItsPoints)
{
    CadDocument doc;
    doc.FileNew();
    const EntityId line = doc.AddLine(500, 200, 7, 510, 220, 8);
    // Vertices gather in the document until AddPolyline uses them, so the list is emptied first.
    doc.ClearVertices();
    doc.AddVertex(500, 200);
    // The bulge of 1, a half circle, belongs to the vertex with index 1 and bends the segment from
    // it to the last vertex.
    doc.AddVertex2(520, 200, 0, 1, 0, 0);
    doc.AddVertex(540, 230);
    const EntityId pline = doc.AddPolyline(0, false);
    const EntityId circle = doc.AddCircle(600, 300, 0, 5);
    const EntityId arc = doc.AddArc(600, 300, 0, 10, 0, 90);
    const EntityId text = doc.AddText2("Mốc 1", 650, 320, 0, 0, 2.5, 1, 30, 0);
    // Two blocks on either side of the size limit: this one spans 3 by 3 units, the other is 40
    // long. Both are inserted at the same point, so only the block's size can explain a different
    // result.
    Block small;
    small.name = "SMALL";
    Entity tick;
    tick.type = EntityType::Line;
    tick.v = {{0, 0}, {3, 3}};
    small.entities.push_back(tick);
    const int sb = doc.addBlock(small);
    Block big;
    big.name = "BIG";
    Entity edge = tick;
    edge.v = {{0, 0}, {40, 0}};
    big.entities.push_back(edge);
    const int bb = doc.addBlock(big);
    Entity ins;
    ins.type = EntityType::Insert;
    ins.shape().block = sb;
    ins.v = {{700, 400}};
    const EntityId smallIns = doc.addEntity(ins);
    // The same entity is used again with the other block; its position and its rotation and scale
    // values stay as they were.
    ins.shape().block = bb;
    const EntityId bigIns = doc.addEntity(ins);

    // Counts the line, polyline, circle, arc, text and two inserts. The lines inside the block
    // definitions are not counted.
    EXPECT_EQ(ChangeTD(doc, similarity), 7);

    const Entity* l = doc.entity(line);
    const XY a = moved(500, 200), b = moved(510, 220);
    EXPECT_NEAR(l->v[0].x, a.x, 1e-9);
    EXPECT_NEAR(l->v[0].y, a.y, 1e-9);
    EXPECT_NEAR(l->v[1].x, b.x, 1e-9);
    EXPECT_NEAR(l->v[1].y, b.y, 1e-9);
    EXPECT_EQ(l->v[0].z, 7);  // heights stay

    const Entity* p = doc.entity(pline);
    ASSERT_EQ(p->v.size(), 3u);
    EXPECT_NEAR(p->v[2].x, moved(540, 230).x, 1e-9);
    EXPECT_EQ(p->v.bulge(1), 1);  // a similarity keeps the arcs of the polyline

    const Entity* c = doc.entity(circle);
    EXPECT_NEAR(c->shape().radius, 10, 1e-9);  // radius times the scale
    EXPECT_NEAR(c->v[0].x, moved(600, 300).x, 1e-9);
    // A step of 1 to the east becomes 2 to the south, so the start angle goes from 0 to 270 and
    // the radius from 10 to 20; the sweep of 90 is kept.
    const Entity* ar = doc.entity(arc);
    EXPECT_NEAR(ar->shape().radius, 20, 1e-9);
    EXPECT_NEAR(ar->shape().startAngle, 270, 1e-9);  // turned 90 degrees clockwise on the map
    EXPECT_NEAR(ar->shape().sweep, 90, 1e-9);

    const Entity* t = doc.entity(text);
    EXPECT_NEAR(t->v[0].x, moved(650, 320).x, 1e-9);
    // A text moves only by its insertion point: height and rotation stay, although the map is
    // doubled and turned.
    EXPECT_EQ(t->shape().height, 2.5);
    EXPECT_EQ(t->shape().rotation, 30);

    const Entity* s = doc.entity(smallIns);  // extent within 10 units: only moved
    EXPECT_NEAR(s->v[0].x, moved(700, 400).x, 1e-9);
    EXPECT_EQ(s->shape().rotation, 0);
    EXPECT_EQ(s->shape().sx, 1);
    const Entity* g = doc.entity(bigIns);  // turned and scaled with the drawing
    EXPECT_NEAR(g->v[0].y, moved(700, 400).y, 1e-9);
    // Brings the angle into one range, so that -90 and 270 both count as the same turn.
    EXPECT_NEAR(std::fmod(g->shape().rotation + 360, 360), 270, 1e-9);
    EXPECT_NEAR(g->shape().sx, 2, 1e-9);

    // One undo step puts everything back.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.entity(line)->v[0].x, 500);
    EXPECT_EQ(doc.entity(circle)->shape().radius, 5);
}

TEST(CommonPointTransform, AStopLeavesEveryCoordinate)
{
    CadDocument doc;
    doc.FileNew();
    for (int i = 0; i < 1000; ++i)
        doc.AddPoint(i, 2 * i);
    platform::StopFlag stop;
    // Requested before the call, so the stop is already waiting when the work begins.
    stop.request();
    try {
        ChangeTD(doc, similarity, &stop);
        // Reached only if ChangeTD returns instead of throwing.
        FAIL() << "not stopped";
    } catch (const platform::Failure& e) {
        EXPECT_EQ(e.message(), kStoppedMidway);
    }
    int same = 0;
    for (EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        same += doc.entity(id)->v[0].y == 2 * doc.entity(id)->v[0].x;
    EXPECT_EQ(same, 1000);
}

TEST(CommonPointTransform, TheMovedDrawingsName)
{
    EXPECT_EQ(he2FileName("/d/a/plan.dxf"), "/d/a/plan_He2.dxf");
    // An existing suffix is not recognised: a second run adds another one and does not reuse the
    // name.
    EXPECT_EQ(he2FileName(he2FileName("/d/a/plan.dxf")), "/d/a/plan_He2_He2.dxf");
    EXPECT_EQ(he2FileName("/d/a/plan.dwg"), "/d/a/plan_He2.dwg");
    // A name without an extension gets ".dxf"; otherwise the extension is kept.
    EXPECT_EQ(he2FileName("Drawing"), "Drawing_He2.dxf");
    CadDocument empty;
    empty.FileNew();
    EXPECT_EQ(ChangeTD(empty, similarity), 0);
}

#include "tests/datum/exchange/exchange_test_support.h"

#include <QTemporaryDir>

TEST(CommonPointTransform, VerticesEqualOgr2ogrAffine)
{
    // A Helmert fit of three common points, the same transform handed to
    // ogr2ogr as "+proj=affine", and both drawings' vertices compared.
    datum::TPlaneFit fit;
    fit.addPoint(2300000, 500000, 2300190.431, 499880.25);
    fit.addPoint(2300300.01, 500400.52, 2300490.712, 500280.104);
    fit.addPoint(2300150.5, 500200.33, 2300340.02, 500080.66);
    datum::Giainghiem(fit, {});
    const double C = fit.HelmertC, D = fit.HelmertD;
    // The fit is centred on the mean point (Xtb, Ytb). Multiplied out, east' = xoff + C east + D
    // north and north' = yoff - D east + C north, which gives the constant terms and the signs
    // used for s11 to s22.
    const double xoff = fit.HelmertYo - C * fit.Ytb - D * fit.Xtb, yoff = fit.HelmertXo - C * fit.Xtb + D * fit.Ytb;

    QTemporaryDir dir;
    CadDocument doc;
    doc.FileNew();
    doc.AddLine(500000, 2300000, 0, 500400.5, 2300300.25, 0);
    doc.ClearVertices();
    for (const auto& [x, y] : {std::pair{500010.0, 2300010.0}, {500100.0, 2300050.0}, {500250.125, 2300400.75}})
        doc.AddVertex(x, y);
    doc.AddPolyline(0, false);
    // Saved before ChangeTD runs, so ogr2ogr starts from the unmoved coordinates.
    ASSERT_TRUE(doc.FileSaveAs(dir.filePath("in.dxf")));
    // Seventeen significant digits carry a double through text unchanged. %3 stands twice because
    // s11 and s22 are both C.
    const exchange_test::ToolRun r = exchange_test::runTool(
        "/usr/bin/ogr2ogr", {"-f", "DXF", dir.filePath("out.dxf"), dir.filePath("in.dxf"), "-ct",
                             QStringLiteral("+proj=affine +xoff=%1 +yoff=%2 +s11=%3 +s12=%4 +s21=%5 +s22=%3")
                                 .arg(xoff, 0, 'g', 17).arg(yoff, 0, 'g', 17).arg(C, 0, 'g', 17).arg(D, 0, 'g', 17)
                                 .arg(-D, 0, 'g', 17)});
    // A machine without a working ogr2ogr skips the comparison and does not fail it.
    if (r.exitCode != 0)
        GTEST_SKIP() << "ogr2ogr: " << r.err.toStdString();
    ChangeTD(doc, fitTransform(fit, datum::FitModel::Helmert));
    CadDocument ogr;
    ASSERT_TRUE(ogr.FileOpen(dir.filePath("out.dxf")));
    // The vertices are compared by position in these lists, which relies on both drawings keeping
    // the entities in the same order.
    std::vector<Vertex> mine, theirs;
    for (auto id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        for (const Vertex& v : doc.entity(id)->v)
            mine.push_back(v);
    for (auto id = ogr.GetFirstEntity(); id; id = ogr.GetNextEntity(id))
        for (const Vertex& v : ogr.entity(id)->v)
            theirs.push_back(v);
    ASSERT_EQ(mine.size(), theirs.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        EXPECT_NEAR(mine[i].x, theirs[i].x, 1e-6) << i;
        EXPECT_NEAR(mine[i].y, theirs[i].y, 1e-6) << i;
    }
}

TEST(CommonPointTransform, AVeryLargeDrawingMovesWithoutAnUndoStep)
{
    CadDocument doc;
    doc.FileNew();
    doc.beginBulkLoad();
    // The <= makes kUndoLimit + 1 points, one more than the limit.
    for (size_t i = 0; i <= kUndoLimit; ++i)
        doc.AddPoint(double(i), 0);
    doc.endBulkLoad();
    // Clears the mark left by loading, so modified() below can only come from the move.
    doc.setModified(false);
    EXPECT_EQ(ChangeTD(doc, similarity), int(kUndoLimit) + 1);
    const Entity* last = doc.entity(doc.lastEntityId());
    // The new x depends on the old north alone: north 0 gives 3000 - 400 = 2600.
    EXPECT_NEAR(last->v[0].x, moved(double(kUndoLimit), 0).x, 1e-9);
    EXPECT_TRUE(doc.modified());
    EXPECT_FALSE(doc.canUndo());
}
