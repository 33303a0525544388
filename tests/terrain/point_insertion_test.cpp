// Survey point blocks placed from the model or at a control elevation.
#include "terrain/point_insertion.h"

#include "platform/cad/document.h"

#include "ezdxf_check.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace terrain;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

namespace {

PointInsertSettings settings()
{
    PointInsertSettings s;
    s.SupportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    return s;
}

std::vector<const Entity*> inserts(const CadDocument& doc)
{
    std::vector<const Entity*> v;
    doc.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Insert) v.push_back(&e);
    });
    return v;
}

TDTM plane()
{
    TDTM m;
    // z = 10 + 0.01 east + 0.02 north over 300 × 300 m
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) m.AddPoint(i * 30.0, j * 30.0, 10 + 0.3 * i + 0.6 * j);
    m.Mesh();
    return m;
}

const std::vector<double> kRectX = {0, 0, 100, 100}, kRectY = {0, 205, 205, 0}; // northings, eastings

} // namespace

TEST(PointInsertion, ExactGridFillsTheRectangle)
{
    CadDocument doc;
    PointInsertSettings s = settings();
    s.InsertSpacing = 10;
    s.InsertRandomOffset = 0;
    TDTM m = plane();
    PointInserter in(doc, s);
    EXPECT_EQ(FillRegionFromModel(m, in, s, kRectX, kRectY), 180);
    std::set<double> north, east;
    for (const Entity* e : inserts(doc)) {
        east.insert(e->v[0].x);
        north.insert(e->v[0].y);
        EXPECT_NEAR(e->v[0].z, 10 + 0.01 * e->v[0].x + 0.02 * e->v[0].y, 1e-9);
    }
    EXPECT_EQ(north.size(), 9u);
    EXPECT_EQ(*north.begin(), 10);
    EXPECT_EQ(*north.rbegin(), 90);
    EXPECT_EQ(east.size(), 20u);
    EXPECT_EQ(*east.rbegin(), 200);
    EXPECT_EQ(doc.CountBlocks(), 1); // the block file was added once
    // Every node used a number, so the next fill starts after the last one.
    EXPECT_EQ(NextPointNumber(s), s.InsertPointCounter + 1);
    EXPECT_GE(s.InsertPointCounter, 180);
    const QJsonObject r = ezdxfAudit(doc);
    EXPECT_EQ(r.value(QStringLiteral("errors")).toInt(), 0);
    EXPECT_EQ(r.value(QStringLiteral("layers")).toObject().value(QStringLiteral("DiemBD:INSERT")).toInt(), 180);
}

TEST(PointInsertion, SpreadsInWholeCentimetres)
{
    CadDocument doc;
    PointInsertSettings s = settings();
    s.AdjustToSurface = true;
    TDTM m = plane();
    PointInserter in(doc, s);
    ASSERT_GT(FillRegionFromModel(m, in, s, {10, 10, 280, 280}, {10, 280, 280, 10}), 50);
    for (const Entity* e : inserts(doc)) {
        double z;
        ASSERT_TRUE(m.ElevationAt(e->v[0].x, e->v[0].y, z));
        // The block stands at the height its elevation text reads (2 decimals):
        // the model's height spread by whole centimetres, then written to the centimetre.
        const double mm = (e->v[0].z - z) * 1000;
        EXPECT_GE(mm, -30 - 5 - 1e-6);
        EXPECT_LE(mm, 29 + 5 + 1e-6);
        EXPECT_NEAR(e->v[0].z * 100, std::round(e->v[0].z * 100), 1e-6);
        EXPECT_DOUBLE_EQ(e->v[0].z, doc.insertAttribValue(e->id, QStringLiteral("ELEV")).toDouble());
    }
    CadDocument control;
    PointInsertSettings c = settings();
    c.InsertControlHeight = 12.5;
    PointInserter cin(control, c);
    ASSERT_GT(FillRegionAtControl(cin, c, kRectX, kRectY), 10);
    for (const Entity* e : inserts(control)) {
        EXPECT_GE(e->v[0].z, 12.30 - 1e-9);
        EXPECT_LE(e->v[0].z, 12.69 + 1e-9);
        EXPECT_NEAR(e->v[0].z * 100, std::round(e->v[0].z * 100), 1e-6);
        EXPECT_FALSE(control.insertAttribValue(e->id, QStringLiteral("ELEV")).isEmpty());
    }
}

TEST(PointInsertion, StepsMustBePositive)
{
    PointInsertSettings s = settings();
    QString message;
    s.InsertSpacing = 5;
    s.InsertRandomOffset = 5;
    EXPECT_FALSE(InsertStepsValid(s, &message));
    EXPECT_FALSE(message.isEmpty());
    s.InsertSpacing = 0;
    s.InsertRandomOffset = 0;
    EXPECT_FALSE(InsertStepsValid(s, nullptr));
    CadDocument doc;
    PointInserter in(doc, s);
    EXPECT_TRUE(RegionNodes(kRectX, kRectY, s, in).empty()); // refused, never an endless loop
}

TEST(PointInsertion, ControlElevationsFromTheDrawing)
{
    CadDocument doc;
    PointInsertSettings s = settings();
    s.InsertSpacing = 10;
    s.InsertRandomOffset = 0;
    doc.AddText(QStringLiteral("12.5"), 50, 50, 0, 2);    // in the first region (x east 50, y north 50)
    doc.AddText(QStringLiteral("abc"), 500, 500, 0, 2);   // in the second, no number
    std::vector<tDiemB> regions = {{{0, 0, 100, 100}, {0, 100, 100, 0}, false},
                                   {{450, 450, 550, 550}, {450, 550, 550, 450}, false}};
    PointInserter in(doc, s);
    EXPECT_EQ(FillRegionsAtTheirControl(doc, in, s, regions), 81);
    for (const Entity* e : inserts(doc)) EXPECT_LT(e->v[0].x, 100);
    EXPECT_TRUE(regions.empty());

    // A single point takes the model's elevation, and none outside it.
    TDTM m = plane();
    CadDocument one;
    double z = 0;
    EXPECT_TRUE(ChendiemDTM(m, one, s, 111, 40, 50, 121, &z));
    EXPECT_NEAR(z, 10 + 0.4 + 1.0, 1e-9);
    EXPECT_FALSE(ChendiemDTM(m, one, s, 111, -40, 50, 122, &z));
    ASSERT_EQ(inserts(one).size(), 1u);
    EXPECT_EQ(one.insertAttribValue(inserts(one)[0]->id, QStringLiteral("POINT")), QStringLiteral("121"));
    EXPECT_EQ(one.insertAttribValue(inserts(one)[0]->id, QStringLiteral("ELT")), QStringLiteral("11"));
    EXPECT_EQ(one.insertAttribValue(inserts(one)[0]->id, QStringLiteral("ELP")), QStringLiteral(".40"));
}

// Region points of the "pointx" and "pointx1" kinds split their elevation as
// every survey point block of the program does: "pointx" keeps the point in
// "ELP", "pointx1" leaves it out; both read back as the elevation written.
TEST(PointInsertion, PointxBlocksSplitTheirElevationAsTheDrawingDoes)
{
    for (int kind : {1, 2}) {
        CadDocument doc;
        PointInsertSettings s = settings();
        s.BlockKind = kind;
        s.InsertControlHeight = 12.5;
        PointInserter in(doc, s);
        ASSERT_GT(FillRegionAtControl(in, s, kRectX, kRectY), 10) << kind;
        for (const Entity* e : inserts(doc)) {
            const QString elt = doc.insertAttribValue(e->id, QStringLiteral("ELT"));
            const QString elp = doc.insertAttribValue(e->id, QStringLiteral("ELP"));
            EXPECT_EQ(elp.startsWith(QLatin1Char('.')), kind == 1) << elp.toStdString();
            const double read = (elt.trimmed() + (kind == 1 ? elp : QStringLiteral(".") + elp)).toDouble();
            EXPECT_NEAR(read, e->v[0].z, 1e-9);
        }
    }
}
