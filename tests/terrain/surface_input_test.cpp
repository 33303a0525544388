// The surface from drawing entities, the boundary selection and the update of point blocks.
#include "terrain/surface_input.h"
#include "terrain/surface_limits.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"

#include <gtest/gtest.h>

using namespace terrain;
using platform::cad::CadDocument;
using platform::cad::EntityId;

namespace {

// Registers a block with one attribute definition per tag and returns the index that insert()
// places it by.
int defineBlock(CadDocument& doc, const QString& name, const QStringList& tags)
{
    platform::cad::Block b;
    b.name = name;
    // In DXF, block flag 2 says that the block carries attribute definitions.
    b.flags = 2;
    for (const QString& t : tags) {
        platform::cad::AttribDef d;
        d.tag = t;
        b.attribs.push_back(d);
    }
    return doc.addBlock(b);
}

// Places the block at scale 1 and angle 0, then fills its attributes by tag. The texts are read as
// Latin-1, so values outside that set do not belong here.
EntityId insert(CadDocument& doc, int block, double x, double y, double z,
                std::initializer_list<std::pair<const char*, const char*>> values)
{
    const EntityId id = doc.AddInsBlock(block, x, y, z, 1, 0);
    for (auto [tag, value] : values) doc.setInsertAttribValue(id, QString::fromLatin1(tag), QString::fromLatin1(value));
    return id;
}

// The boundary and hole lists are global and would leak from one test into the next. Clearing in
// the destructor as well covers a test that leaves early at a failed ASSERT.
struct Clean {
    Clean() { SurfaceBoundaryList.clear(); SurfaceHoleList.clear(); SurfaceLimitsChanged(); }
    ~Clean() { SurfaceBoundaryList.clear(); SurfaceHoleList.clear(); SurfaceLimitsChanged(); }
};

} // namespace

TEST(SurfaceInput, BlocksTextsLinesAndPolylines)
{
    Clean clean;
    platform::ScriptedDialogs dialogs;
    CadDocument doc;
    const int pointx = defineBlock(doc, QStringLiteral("POINTX"), {QStringLiteral("ELT"), QStringLiteral("ELP")});
    const int pointx1 = defineBlock(doc, QStringLiteral("POINTX1"), {QStringLiteral("ELT"), QStringLiteral("ELP")});
    const int point = defineBlock(doc, QStringLiteral("POINT"), {QStringLiteral("ELEV")});
    // The two kinds split the same height differently: "125" and ".37" here, "125" and "37" for
    // POINTX1. Both have to come out as 125.37.
    insert(doc, pointx, 0, 0, 0, {{"ELT", "125"}, {"ELP", ".37"}});
    insert(doc, pointx1, 0, 10, 0, {{"ELT", "125"}, {"ELP", "37"}});
    insert(doc, point, 10, 10, 0, {{"ELEV", "abc"}});   // no number, z 0: nothing
    insert(doc, point, 20, 10, 12, {{"ELEV", "abc"}});  // its own z
    // New entities fall on the current layer, so switching it decides which texts belong to the
    // ticked layer.
    doc.SetCurLayer(doc.AddLayer(QStringLiteral("Cao do")));
    doc.AddText(QStringLiteral("45.6"), 20, 20, 0, 2);
    doc.AddText(QStringLiteral("ghi chú"), 21, 21, 0, 2);   // no number, z 0: nothing
    doc.SetCurLayer(doc.AddLayer(QStringLiteral("Khac")));
    doc.AddText(QStringLiteral("99"), 30, 30, 0, 2);        // layer not ticked
    doc.SetCurLayer(doc.layerIndex(QStringLiteral("Cao do")));
    // The line is 3.5 long and is cut into four equal pieces of 0.875. Its five points have the
    // heights 0, 0.875, 1.75, 2.625 and 3.5.
    doc.AddLine(100, 100, 0, 103.5, 100, 3.5);
    SurfaceSettings s;
    s.UseTexts = s.UseLines = true;
    std::vector<SurfaceLayer> layers;
    Getlayers(doc, layers);
    ASSERT_EQ(layers.size(), 2u);
    layers[0].ticked = true;
    layers[0].name = QStringLiteral(" cao DO "); // case and blanks do not matter
    TDTM m;
    ASSERT_TRUE(GatherSurfaceData(m, doc, layers, s));
    std::vector<double> z;
    for (int i = 1; i < m.tPoints; ++i) z.push_back(m.Vertex[size_t(i)].z);
    // Sorting makes the check independent of the order in which blocks, texts and lines are
    // gathered.
    std::sort(z.begin(), z.end());
    const std::vector<double> expected = {0, 0.875, 1.75, 2.625, 3.5, 12, 45.6, 125.37, 125.37};
    ASSERT_EQ(z.size(), expected.size()) << ::testing::PrintToString(z);
    for (size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(z[i], expected[i], 1e-9);
    EXPECT_TRUE(dialogs.asked().empty());

    // The older attribute pair of the same family ("RELEV." keeps a trailing point).
    CadDocument older;
    const int relev = defineBlock(older, QStringLiteral("pointx"), {QStringLiteral("RELEV."), QStringLiteral(".LELEV")});
    // The halves "125." and ".37" both bring a point and must still join to 125.37. The
    // alternating y keeps the three points off one line, so that they form a triangle.
    for (int i = 0; i < 3; ++i) insert(older, relev, 10.0 * i, 5.0 * (i % 2), 0, {{"RELEV.", "125."}, {".LELEV", ".37"}});
    TDTM o;
    // The layer list is empty, yet the blocks are gathered: the ticks choose among texts and
    // lines, not among blocks.
    ASSERT_TRUE(GatherSurfaceData(o, older, {}, s));
    EXPECT_NEAR(o.Vertex[1].z, 125.37, 1e-12);

    // Nothing of the ticked kinds: the message, and no triangles.
    CadDocument empty;
    TDTM n;
    EXPECT_FALSE(GatherSurfaceData(n, empty, {}, s));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Lỗi tạo bề mặt"));
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Không có dữ liệu để tạo bề mặt, Thiết lập lại kiểu nhận dữ liệu tạo bề mặt !"));
}

TEST(SurfaceInput, BoundaryFromSelectionKeepsTheLayers)
{
    Clean clean;
    CadDocument doc;
    const QString first = doc.LayerGetName(0);
    doc.AddVertex(0, 0); doc.AddVertex(10, 0); doc.AddVertex(10, 10); doc.AddVertex(0, 10);
    const EntityId pl = doc.AddPolyline(0, true);
    // AddPolyline takes the vertices collected in the document. Without this the second polyline
    // would start with the four corners of the first.
    doc.ClearVertices();
    doc.AddVertex(0, 0); doc.AddVertex(5, 5);
    // Two vertices enclose no area, so this polyline is selected but not counted as a boundary.
    const EntityId two = doc.AddPolyline(0, false);
    doc.SelectEntity(pl);
    doc.SelectEntity(two);
    // Cleared first, so that the check below shows the selection itself asking for a rebuild.
    SurfaceRebuildFlag = false;
    EXPECT_EQ(SelectDuongBao(doc), 1);
    EXPECT_TRUE(SurfaceRebuildFlag);
    EXPECT_EQ(SurfaceBoundaryList.size(), 1u);
    EXPECT_EQ(doc.LayerGetName(0), first); // the first layer is not renamed
    EXPECT_GE(doc.layerIndex(QStringLiteral("Bao")), 1);
    EXPECT_TRUE(Timmotdiemtrongduongbao(5, 5));
    EXPECT_FALSE(Timmotdiemtrongduongbao(15, 5));
}

TEST(SurfaceInput, PointBlocksTakeTheModelElevation)
{
    Clean clean;
    CadDocument doc;
    const int pointx = defineBlock(doc, QStringLiteral("POINTX"), {QStringLiteral("ELT"), QStringLiteral("ELP")});
    const int point = defineBlock(doc, QStringLiteral("point"), {QStringLiteral("ELEV")});
    const EntityId a = insert(doc, pointx, 5, 5, 0, {{"ELT", "0"}, {"ELP", ".00"}});
    const EntityId b = insert(doc, point, 2, 7, 0, {{"ELEV", "0"}});
    const EntityId off = insert(doc, point, 50, 50, 3, {{"ELEV", "3"}});
    TDTM m;
    // The corners lie on the plane z = 10 + 0.2x + 0.2y, so the result does not depend on which
    // diagonal the mesh takes. Block a at (5, 5) gets 12 and block b at (2, 7) gets 10 + 0.4 + 1.4
    // = 11.8.
    m.AddPoint(0, 0, 10); m.AddPoint(10, 0, 12); m.AddPoint(10, 10, 14); m.AddPoint(0, 10, 12);
    m.Mesh();
    // The block at (50, 50) lies off the model, so it keeps its text and is left out of the count.
    EXPECT_EQ(UpdatePointDTM(m, doc), 2);
    EXPECT_EQ(doc.insertAttribValue(a, QStringLiteral("ELT")), QStringLiteral("12"));
    EXPECT_EQ(doc.insertAttribValue(a, QStringLiteral("ELP")), QStringLiteral(".00"));
    EXPECT_EQ(doc.entity(a)->v[0].z, 12);
    EXPECT_EQ(doc.insertAttribValue(b, QStringLiteral("ELEV")), QStringLiteral("11.80"));
    EXPECT_EQ(doc.insertAttribValue(off, QStringLiteral("ELEV")), QStringLiteral("3"));
    QString elt, elp;
    // The split keeps the point in the second part and the digits as written. A whole number gets
    // ".00".
    Tachdocao(QStringLiteral("12.345"), elt, elp);
    EXPECT_EQ(elt + QLatin1Char('|') + elp, QStringLiteral("12|.345"));
    Tachdocao(QStringLiteral("12"), elt, elp);
    EXPECT_EQ(elt + QLatin1Char('|') + elp, QStringLiteral("12|.00"));
}

TEST(SurfaceInput, CommandsRebuildOnlyWhenNeeded)
{
    Clean clean;
    platform::ScriptedDialogs dialogs;
    CadDocument doc;
    const int point = defineBlock(doc, QStringLiteral("POINT"), {QStringLiteral("ELEV")});
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            insert(doc, point, i * 10.0, j * 10.0, 0, {{"ELEV", i == 2 && j == 2 ? "14.5" : "10.2"}});
    SurfaceSettings s;
    TDTM m;
    SurfaceRebuildFlag = false;
    ASSERT_TRUE(DrawSurfaceCommand(m, doc, {}, s));
    const size_t built = m.Triangle.size();
    // Slot 0 of the triangle list is not a triangle, so a size of 1 would mean an empty mesh.
    EXPECT_GT(built, 1u);
    // An edited model (a loaded one alike) is contoured as it is, not rebuilt.
    ASSERT_TRUE(m.EditPoint(20, 20, 16.5));
    ASSERT_TRUE(DrawContoursCommand(m, doc, {}, s));
    // The edit exists only in the model. A rebuild from the drawing would have brought the height
    // back to 14.5.
    EXPECT_EQ(m.ZMax, 16.5);
    int contours = 0;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Polyline) ++contours;
    });
    EXPECT_EQ(contours, 6); // 11 … 16 around the raised centre
    // Changed limits rebuild from the drawing.
    SurfaceRebuildFlag = true;
    ASSERT_TRUE(DrawContoursCommand(m, doc, {}, s));
    // The block in the drawing still reads 14.5, so the rebuild replaces the edited height of
    // 16.5. Rebuilding also clears the flag.
    EXPECT_EQ(m.ZMax, 14.5);
    EXPECT_FALSE(SurfaceRebuildFlag);
    EXPECT_TRUE(dialogs.asked().empty());
}
