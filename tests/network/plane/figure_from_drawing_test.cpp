// The network figure from drawing entities: sides from lines and polylines,
// names from the nearest text or point block, duplicates, angles clockwise
// about each node, and heights and known points from the files beside the
// drawing.
#include "network/plane/figure_from_drawing.h"

#include "tests/network/plane/plane_test_support.h"

#include "platform/cad/document.h"

#include <QFile>
#include <QTemporaryDir>

using namespace plane;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityId;
using platform::cad::EntityType;

namespace {

// Drawing coordinates: x east, y north.
EntityId block(CadDocument& d, double x, double y, std::initializer_list<std::pair<const char*, const char*>> attribs,
               double z = 0)
{
    Entity e;
    e.type = EntityType::Insert;
    e.v.push_back({x, y, z, 0, 0, 0});
    for (const auto& a : attribs) {
        platform::cad::AttribValue v;
        v.setTag(QString::fromLatin1(a.first));
        v.value = QString::fromLatin1(a.second);
        e.ownAttribs().push_back(v);
    }
    return d.addEntity(std::move(e));
}

std::vector<EntityId> all(const CadDocument& d)
{
    std::vector<EntityId> ids;
    for (EntityId id = d.GetFirstEntity(); id; id = d.GetNextEntity(id))
        ids.push_back(id);
    return ids;
}

TEST(FigureFromDrawing, StarOfThreeSidesGivesTwoClockwiseAngles)
{
    CadDocument d;
    d.FileNew();
    d.AddText(QStringLiteral("S"), 0, 0, 0, 2);
    d.AddText(QStringLiteral("A"), -100, 0, 0, 2);  // west
    d.AddText(QStringLiteral("B"), 0, -100, 0, 2);  // south
    d.AddText(QStringLiteral("C"), 0, 100, 0, 2);   // north
    d.AddLine(0.5, 0.2, 0, -99.8, 0.1, 0);
    d.AddLine(0, 0, 0, 0, -100, 0);
    d.AddLine(0, 0, 0, 0, 100, 0);
    d.AddLine(0, 100, 0, 0.0003, 0.0002, 0);          // C-S again, reversed: dropped
    BuilderDocument doc;
    EntityBySelectHooks hooks;
    hooks.reductions.Gauss = 1;
    const EntityBySelectResult r = EntityBySelect(doc, d, all(d), hooks);
    EXPECT_EQ(r.segments, 3);
    EXPECT_EQ(r.sideRows, 3);
    ASSERT_EQ(r.angleRows, 2);
    // From A (west) clockwise: C (north) at 90°, then B (south) at 270°.
    EXPECT_EQ(doc.Gridtengoc.rowCells(1).mid(1, 3), (QStringList{"A", "S", "C"}));
    EXPECT_EQ(doc.Gridtengoc.rowCells(2).mid(1, 3), (QStringList{"C", "S", "B"}));
    EXPECT_EQ(doc.Gridtoado.cell(1, 1), QStringLiteral("S"));
    // Points stand at the segment ends, not at their texts.
    EXPECT_EQ(doc.Gridtoado.cell(3, 2), QStringLiteral("-99.800"));
    EXPECT_EQ(doc.Gridtoado.cell(4, 1), QString()); // no heights anywhere
}

TEST(FigureFromDrawing, ClosedPolylineBlocksAndSideFiles)
{
    QTemporaryDir dir;
    CadDocument d;
    d.FileNew();
    d.ClearVertices();
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}})
        d.AddVertex(x, y);
    d.AddPolyline(0, true);
    block(d, 0, 0, {{"DESC", "P1"}, {"DCC2", "K5"}});
    block(d, 100, 0, {{"GPS", "K6"}}, 12.5);
    block(d, 100, 100, {{"TEN", "Q"}, {"ELEV", "3"}});
    block(d, 0, 100, {{"DCC2", "P9"}});
    // Beside the drawing: heights, and a known point by the ".xyh" mark.
    QFile h(dir.filePath(QStringLiteral("luoi.h")));
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write("q 7.25\r\n");
    h.close();
    QFile xyh(dir.filePath(QStringLiteral("luoi.xyh")));
    ASSERT_TRUE(xyh.open(QIODevice::WriteOnly));
    xyh.write("K5 0 0 4.5 *\r\n");
    xyh.close();
    BuilderDocument doc;
    EntityBySelectHooks hooks;
    hooks.reductions.Gauss = 1;
    hooks.sideFileFolder = dir.path();
    hooks.drawingFile = dir.filePath(QStringLiteral("luoi.dxf"));
    const EntityBySelectResult r = EntityBySelect(doc, d, all(d), hooks);
    EXPECT_EQ(r.segments, 3); // no closing side
    // K5 (known by the file) - K6 (known by its block) is not measured.
    EXPECT_EQ(r.sideRows, 2);
    EXPECT_EQ(doc.GridTencanh.rowCells(1).mid(1, 2), (QStringList{"K6", "Q"}));
    const platform::GridModel& t = doc.Gridtoado;
    EXPECT_EQ(t.rowCells(1).mid(1, 1), (QStringList{"K5"}));
    EXPECT_EQ(t.cell(4, 1), QStringLiteral("4.500"));
    EXPECT_EQ(t.cell(4, 2), QStringLiteral("12.500"));
    EXPECT_EQ(t.cell(4, 3), QStringLiteral("7.250"));
    bool on = false;
    EXPECT_TRUE(t.getCheckBoxState(kKnownColumn, 1, &on) && on);
    EXPECT_TRUE(t.getCheckBoxState(kKnownColumn, 3, &on) && !on);
    EXPECT_EQ(doc.Filename, dir.filePath(QStringLiteral("luoi.tnmb")));
}

TEST(FigureFromDrawing, EqualNamesAskAndRename)
{
    CadDocument d;
    d.FileNew();
    d.AddText(QStringLiteral("A"), 0, 0, 0, 2);
    block(d, 500, 0, {{"GPS", "a"}});
    d.AddLine(0, 0, 0, 500, 0, 0);
    BuilderDocument doc;
    EntityBySelectHooks hooks;
    QStringList asked;
    hooks.askDuplicate = [&](const QString& text) {
        asked << text;
        return platform::DialogAnswer::Yes;
    };
    hooks.rename = [](int number, const QString& name) { return name + QString::number(number); };
    EntityBySelect(doc, d, all(d), hooks);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("TÊN ĐIỂM: A , THỨ TỰ 1 VÀ 2 TRÙNG TÊN NHAU, NHƯNG KHÁC TỌA ĐỘ.  CÓ THAY "
                                                  "ĐỔI TÊN ĐIỂM THỨ TỰ 2 KHÔNG ?\r\nYes:")));
    EXPECT_EQ(doc.GridTencanh.rowCells(1).mid(1, 2), (QStringList{"A", "a2"}));
}

TEST(FigureFromDrawing, NoSegmentsChangesNothing)
{
    CadDocument d;
    d.FileNew();
    d.AddText(QStringLiteral("A"), 0, 0, 0, 2);
    BuilderDocument doc;
    plane_testing::row(doc.Gridtoado, 1, {QStringLiteral("Giữ")});
    EntityBySelect(doc, d, all(d), {});
    EXPECT_EQ(doc.Gridtoado.cell(1, 1), QStringLiteral("Giữ"));
}

// The ends' names come from the nearest text however the texts crowd: one
// text and sides ending a few metres from it (where the search's cells are a
// millimetre wide) cost a look at a few cells and the text, not the millions
// of empty cells around it.
TEST(FigureFromDrawing, NamesOfEndsNearALoneTextCostFewLooks)
{
    for (const double far : {0.3, 2.5, 40.0}) {
        CadDocument d;
        d.FileNew();
        d.AddText(QStringLiteral("A"), 0, 0, 0, 2);
        d.AddText(QStringLiteral("B"), 0, 0, 0, 2);
        d.AddLine(far, 0, 0, 0, far, 0);
        BuilderDocument doc;
        const EntityBySelectResult r = EntityBySelect(doc, d, all(d), {});
        ASSERT_EQ(r.segments, 1) << far;
        // Both texts are as near: the first names both ends.
        EXPECT_EQ(doc.GridTencanh.rowCells(1).mid(1, 2), (QStringList{"A", "A"})) << far;
        ASSERT_LE(r.nameSearchSteps, 200) << far;
    }
}

// A network of many names finds each end's name among the few cells around
// it: a 60 by 60 mesh of points 50 m apart, a side to each east and north
// neighbour, looks at some tens of cells and texts an end, not at every text.
TEST(FigureFromDrawing, NamesOfAMeshAreFoundAmongTheirNeighbours)
{
    CadDocument d;
    d.FileNew();
    const int n = 60;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            d.AddText(QStringLiteral("P%1_%2").arg(i).arg(j), 567000 + 50.0 * i, 2345000 + 50.0 * j, 0, 2);
            if (i + 1 < n)
                d.AddLine(567000 + 50.0 * i, 2345000 + 50.0 * j, 0, 567050 + 50.0 * i, 2345000 + 50.0 * j, 0);
            if (j + 1 < n)
                d.AddLine(567000 + 50.0 * i, 2345000 + 50.0 * j, 0, 567000 + 50.0 * i, 2345050 + 50.0 * j, 0);
        }
    BuilderDocument doc;
    const EntityBySelectResult r = EntityBySelect(doc, d, all(d), {});
    ASSERT_EQ(r.segments, 2 * n * (n - 1));
    EXPECT_EQ(r.points, n * n);
    EXPECT_EQ(doc.GridTencanh.rowCells(1).mid(1, 2), (QStringList{"P0_0", "P1_0"}));
    EXPECT_LE(r.nameSearchSteps, 2LL * r.segments * 40);
}

} // namespace
