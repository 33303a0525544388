// Trim, extend, hatch, explode and block making, each result written as DXF
// and read back by ezdxf, whose audit finds nothing.

#include "cad_test_util.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::cad;

namespace {

// Holds one drawing with a controller working on it. The tests drive the controller by clicks and
// typed text as a user would, then check the drawing directly or through roundTrip.
struct ModifyTest : ::testing::Test {
    ModifyTest() : c(&doc)
    {
        // No window gives the controller a size here, so the fixture sets one.
        c.viewport().width = 1000;
        c.viewport().height = 1000;
    }
    // The drawing as ezdxf reads it back, its audit clean.
    QJsonArray roundTrip()
    {
        // A second call in the same test overwrites the file of the first.
        const QString path = dir.filePath(QStringLiteral("out.dxf"));
        QString error;
        EXPECT_TRUE(writeDxfFile(path, doc, {}, &error)) << error.toStdString();
        const QJsonObject o = cadtest::ezdxfDump(path);
        EXPECT_TRUE(o.value(QStringLiteral("errors")).toArray().isEmpty());
        // The program's own reader must take the file too, but only the number of entities is
        // compared.
        CadDocument back;
        EXPECT_TRUE(readDxfFile(path, back));
        EXPECT_EQ(back.CountEntities(), doc.CountEntities());
        // Set as a side effect, so blocks holds the definitions as of the latest roundTrip and is
        // empty before the first.
        blocks = o.value(QStringLiteral("blocks")).toObject();
        return o.value(QStringLiteral("entities")).toArray();
    }
    // The numbers of one dumped entity as a flat list whose layout depends on the type: a line has
    // its two ends (x, y, z each), a circle its centre and radius, an arc also its start and end
    // angles. An entity without them gives an empty list, so check the size before indexing.
    static std::vector<double> coords(const QJsonValue& e)
    {
        std::vector<double> v;
        for (const QJsonValue& x : e.toObject().value(QStringLiteral("p")).toArray())
            v.push_back(x.toDouble());
        return v;
    }
    QTemporaryDir dir;
    // Declared before the controller, which is built on its address and must be destroyed first.
    CadDocument doc;
    CadController c;
    QJsonObject blocks;
};

} // namespace

TEST_F(ModifyTest, TrimCutsBetweenTheNearestCrossingsAndExtendReachesTheNext)
{
    const EntityId h = doc.AddLine(0, 0, 0, 10, 0, 0);
    doc.AddLine(3, -1, 0, 3, 1, 0);
    doc.AddLine(7, -1, 0, 7, 1, 0);
    const EntityId shortLine = doc.AddLine(0, 5, 0, 4, 5, 0);
    doc.AddLine(9, 4, 0, 9, 6, 0);
    const EntityId g = doc.AddLine(0, -3, 0, 10, -3, 0);
    doc.AddLine(5, -4, 0, 5, -2, 0);
    ASSERT_TRUE(c.Execute(CmdTrim));
    // h itself keeps the part from 0 to 3, and the part from 7 to 10 becomes a new entity.
    c.lbDown(5, 0);                       // between the two crossings: a gap from 3 to 7
    c.lbDown(8, -3);                      // right of the only crossing: the line ends there
    c.lbDown(1, 0);                       // the piece left of 3 crosses nothing inside: it stays
    c.rbDown();
    ASSERT_TRUE(c.Execute(CmdExtend));
    c.lbDown(3.9, 5);                     // near its end: on to x = 9
    c.lbDown(50, 50);                     // nothing there: said, nothing changed
    c.rbDown();
    // Seven lines were drawn and the cut through the middle of h added one; the trim of g and the
    // extension only moved ends.
    ASSERT_EQ(doc.CountEntities(), 8);
    EXPECT_DOUBLE_EQ(doc.entity(h)->v[0].x, 0);
    EXPECT_DOUBLE_EQ(doc.entity(h)->v[1].x, 3);
    EXPECT_DOUBLE_EQ(doc.entity(g)->v[1].x, 5);
    EXPECT_DOUBLE_EQ(doc.entity(shortLine)->v[1].x, 9);

    const QJsonArray es = roundTrip();
    ASSERT_EQ(es.size(), 8);
    bool rightPiece = false, extended = false;
    for (const QJsonValue& e : es) {
        const std::vector<double> p = coords(e);
        // The new piece has no id at hand, so it is looked for by its coordinates in whatever
        // order the file lists the entities. The size test comes first to keep the indexing within
        // the list.
        rightPiece |= p.size() == 6 && p[0] == 7 && p[3] == 10 && p[1] == 0;
        extended |= p.size() == 6 && p[1] == 5 && p[3] == 9;
    }
    EXPECT_TRUE(rightPiece);
    EXPECT_TRUE(extended);
}

TEST_F(ModifyTest, HatchFillsTheSmallestOutlineAroundTheClick)
{
    // AddVertex gathers points in the document and AddPolyline builds from them, so the list is
    // emptied before and after to keep stray points out.
    doc.ClearVertices();
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {20.0, 0.0}, {20.0, 20.0}, {0.0, 20.0}})
        doc.AddVertex(x, y);
    doc.AddPolyline(0, true);
    doc.ClearVertices();
    doc.AddCircle(10, 10, 0, 3);
    ASSERT_TRUE(c.Execute(CmdHatch));
    // The point is 1 from the circle's centre, inside its radius of 3, and so lies within both
    // outlines.
    c.lbDown(10, 11);                     // inside the circle: the circle, not the square
    c.lbDown(2, 2);                       // inside the square only
    c.lbDown(40, 40);                     // outside everything: nothing
    c.rbDown();
    const QJsonArray es = roundTrip();
    int hatches = 0;
    for (const QJsonValue& e : es)
        if (e.toObject().value(QStringLiteral("type")).toString() == QLatin1String("HATCH")) {
            ++hatches;
            EXPECT_EQ(e.toObject().value(QStringLiteral("pattern")).toString(), QStringLiteral("SOLID"));
            // One path for the square's hatch as well: the circle inside it is not added as a
            // hole.
            EXPECT_EQ(e.toObject().value(QStringLiteral("paths")).toInt(), 1);
        }
    EXPECT_EQ(hatches, 2);
}

TEST_F(ModifyTest, ABlockOfTheSelectionExplodesBackIntoItsParts)
{
    const EntityId a = doc.AddLine(10, 10, 0, 20, 10, 0);
    const EntityId b = doc.AddCircle(15, 15, 0, 2);
    doc.SelectEntity(a);
    doc.SelectEntity(b);
    ASSERT_TRUE(c.Execute(CmdCreateBlock));
    c.lbDown(10, 10);
    // The two parts have left the drawing and a single insert stands in their place.
    ASSERT_EQ(doc.CountEntities(), 1);
    // The test types no name; the command picks this one itself.
    ASSERT_EQ(doc.GetBlockByName(QStringLiteral("Khoi1")) >= 0, true);
    QJsonArray es = roundTrip();
    ASSERT_EQ(es.size(), 1);
    EXPECT_EQ(es[0].toObject().value(QStringLiteral("block")).toString(), QStringLiteral("Khoi1"));
    // The definition as read by the roundTrip just above, holding both the line and the circle.
    EXPECT_EQ(blocks.value(QStringLiteral("Khoi1")).toObject().value(QStringLiteral("count")).toInt(), 2);

    // the insert, exploded, gives the line and the circle where they were
    doc.SelClear();
    doc.SelectEntity(doc.GetFirstEntity());
    ASSERT_TRUE(c.Execute(CmdExplode));
    es = roundTrip();
    ASSERT_EQ(es.size(), 2);
    std::vector<double> line, circle;
    // Whatever is not a LINE goes to circle, and the exact comparisons below then catch a wrong
    // type or a part that moved.
    for (const QJsonValue& e : es)
        (e.toObject().value(QStringLiteral("type")).toString() == QLatin1String("LINE") ? line : circle) = coords(e);
    EXPECT_EQ(line, (std::vector<double>{10, 10, 0, 20, 10, 0}));
    EXPECT_EQ(circle, (std::vector<double>{15, 15, 0, 2}));
}

TEST_F(ModifyTest, PolylinesExplodeIntoLinesAndArcsOnTheirPath)
{
    doc.ClearVertices();
    doc.AddVertex2(0, 0, 0, 0, 0, 0);
    // The bulge belongs to the vertex where its segment starts. With 1 the arc runs anticlockwise
    // about (10, 5) with radius 5, from 270 degrees through (15, 5) to 90.
    doc.AddVertex2(10, 0, 0, 1, 0, 0);    // a half circle on to (10, 10), bulging to the right
    doc.AddVertex2(10, 10, 0, 0, 0, 0);
    doc.SelectEntity(doc.AddPolyline(0, false));
    ASSERT_TRUE(c.Execute(CmdExplode));
    const QJsonArray es = roundTrip();
    // One entity for each segment; the polyline is open, so none leads back to the start.
    ASSERT_EQ(es.size(), 2);
    for (const QJsonValue& e : es)
        if (e.toObject().value(QStringLiteral("type")).toString() == QLatin1String("ARC")) {
            const std::vector<double> p = coords(e);
            EXPECT_NEAR(p[0], 10, 1e-9);
            EXPECT_NEAR(p[1], 5, 1e-9);
            EXPECT_NEAR(p[3], 5, 1e-9);
            // Folded into 0 to 360, so a start written as -90 passes as well as 270.
            EXPECT_NEAR(std::fmod(p[4] + 360, 360), 270, 1e-9);
            EXPECT_NEAR(p[5], 90, 1e-9);
        }
}

TEST_F(ModifyTest, PolygonAndEllipseFromTheirCentre)
{
    ASSERT_TRUE(c.Execute(CmdPolygon));
    // The number of sides is typed before the centre is clicked.
    c.enterText(QStringLiteral("4"));
    c.lbDown(0, 0);
    c.lbDown(5, 0);
    ASSERT_TRUE(c.Execute(CmdEllipse));
    c.lbDown(20, 0);
    c.lbDown(26, 0);
    // The third click sets the other half axis: 3 against the 6 of the first gives the ratio 0.5
    // expected below, where the long axis is a vector from the centre, (6, 0, 0).
    c.lbDown(20, 3);
    const QJsonArray es = roundTrip();
    ASSERT_EQ(es.size(), 2);
    EXPECT_EQ(coords(es[0]).size(), 4u * 3);   // four corners (x, y, bulge)
    EXPECT_EQ(coords(es[1]), (std::vector<double>{20, 0, 0, 6, 0, 0, 0.5}));
}

TEST_F(ModifyTest, TheClipboardCarriesLayersIntoAnotherDrawingAndBlocksGoByName)
{
    doc.AddLayer(QStringLiteral("Duong"), 3);
    doc.SetCurLayerByName(QStringLiteral("Duong"));
    doc.SelectEntity(doc.AddLine(10, 10, 0, 20, 10, 0));
    Block b;
    b.name = QStringLiteral("Mui");
    Entity part;
    part.type = EntityType::Line;
    part.v = {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}};
    b.entities.push_back(part);
    // The insert needs the index that addBlock returns, so the definition goes into the document
    // first.
    doc.SelectEntity(doc.AddInsBlock(doc.addBlock(b), 12, 12, 0, 1, 0));
    // Cutting takes the selected entities but leaves the block definition in doc, which the later
    // paste relies on.
    ASSERT_TRUE(c.Execute(CmdCut));
    EXPECT_EQ(doc.CountEntities(), 0);

    // into a drawing without the block: the line on its own layer, the insert left out
    CadDocument other;
    // A second controller on another drawing pastes what the first one cut, so the clipboard is
    // shared between them.
    CadController oc(&other);
    ASSERT_TRUE(oc.Execute(CmdPaste));
    // The corner (10, 10) of what was cut lands on the click, a shift of 90 both ways, so the line
    // runs from x = 100 to 110.
    oc.lbDown(100, 100);
    ASSERT_EQ(other.CountEntities(), 1);
    const Entity* line = other.entity(other.GetFirstEntity());
    // Compared by name, as a layer's number need not be the same in two drawings.
    EXPECT_EQ(other.LayerGetName(line->layer), QStringLiteral("Duong"));
    EXPECT_DOUBLE_EQ(line->v[0].x, 100);
    EXPECT_DOUBLE_EQ(line->v[1].x, 110);

    // back into the first: both, and a block typed by name goes in at each click
    ASSERT_TRUE(c.Execute(CmdPaste));
    c.lbDown(0, 0);
    ASSERT_TRUE(c.Execute(CmdInsertBlock));
    // Typed in lower case, yet it must find the block named Mui.
    c.enterText(QStringLiteral("mui"));
    c.lbDown(5, 5);
    c.lbDown(6, 6);
    c.rbDown();
    const QJsonArray es = roundTrip();
    // The pasted line and insert, and one more insert for each of the two clicks.
    ASSERT_EQ(es.size(), 4);
    int inserts = 0;
    for (const QJsonValue& e : es)
        inserts += e.toObject().value(QStringLiteral("block")).toString() == QLatin1String("Mui");
    EXPECT_EQ(inserts, 3);
}
