// Vostel's drawing transformation: a new drawing written in the new system,
// point for point what the main program's walk gives, with Vostel's own rule
// for block inserts.

#include "companion/drawing_conversion.h"

#include "platform/cad/document.h"
#include "platform/cad/entity.h"
#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace cad = platform::cad;

cad::Entity insertAt(double x, double y)
{
    cad::Entity e;
    e.type = cad::EntityType::Insert;
    e.v.push_back({x, y, 0});
    return e;
}

cad::Box boxAround(double cx, double cy, double half)
{
    cad::Box b;
    b.add(cx - half, cy - half);
    b.add(cx + half, cy + half);
    return b;
}

TEST(VostelTransformation, AnInsertTurnsAndScalesWithItsBoxOnlyWhenFarFromItsCentre)
{
    // a transformation that lengthens every distance by 1.0001 and shifts
    const datum::DrawingPointFunction T = [](double& x, double& y) {
        x = x * 1.0001 + 5;
        y = y * 1.0001 - 3;
    };
    // 200 m from its box centre both ways: scale 1.00005 twice, no turn
    cad::Entity far = insertAt(500200, 1000200);
    companion::companionInsertRule(far, boxAround(500000, 1000000, 50), T);
    EXPECT_NEAR(far.sx, 1.00005 * 1.00005, 1e-12);
    EXPECT_NEAR(far.sy, 1.00005 * 1.00005, 1e-12);
    EXPECT_NEAR(far.rotation, 0, 1e-9);
    EXPECT_NEAR(far.v[0].x, 500200 * 1.0001 + 5, 1e-6);
    EXPECT_NEAR(far.v[0].y, 1000200 * 1.0001 - 3, 1e-6);
    // 9.99 m off in northing only: it only moves
    cad::Entity near = insertAt(500200, 1000009.99);
    companion::companionInsertRule(near, boxAround(500000, 1000000, 50), T);
    EXPECT_EQ(near.sx, 1);
    EXPECT_EQ(near.rotation, 0);
    EXPECT_NEAR(near.v[0].y, 1000009.99 * 1.0001 - 3, 1e-6);
    // a turn of the diagonal turns the insert
    const datum::DrawingPointFunction turn = [](double& x, double& y) {
        const double c = std::cos(0.001), s = std::sin(0.001);
        const double nx = c * x - s * y, ny = s * x + c * y;
        x = nx, y = ny;
    };
    cad::Entity turned = insertAt(500200, 1000200);
    companion::companionInsertRule(turned, boxAround(500000, 1000000, 50), turn);
    EXPECT_NEAR(turned.rotation, 0.001 * 180 / M_PI, 1e-9);
    EXPECT_NEAR(turned.sx, 1, 1e-12);
}

TEST(VostelTransformation, TheDrawingIsWrittenAnewInTheNewSystemAndTheShownOneKept)
{
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("plan.dxf"));
    cad::CadDocument shown;
    shown.AddLine(500100.4, 1000000.5, 12.5, 512200.6, 1012000.25, 13.0);
    ASSERT_TRUE(shown.FileSaveAs(plan));
    // drawn after the last save: the new drawing has it too
    shown.AddLine(501000, 1001000, 0, 502000, 1002000, 0);
    datum::TTransformControls c;   // VN2000 105°00' 3° to VN2000 105°45' 3°
    const QString written = companion::TransformDrawing(shown, plan, c, nullptr);
    EXPECT_EQ(QFileInfo(written).fileName(), QStringLiteral("plan_10545.dxf"));

    // the main program's walk on the same lines
    cad::CadDocument own;
    own.AddLine(500100.4, 1000000.5, 12.5, 512200.6, 1012000.25, 13.0);
    own.AddLine(501000, 1001000, 0, 502000, 1002000, 0);
    const datum::TWalkResult r = datum::ChangeTD(own, c, nullptr);
    ASSERT_TRUE(r.completed) << r.error.toStdString();
    cad::CadDocument out;
    ASSERT_TRUE(out.FileOpen(written));
    ASSERT_EQ(out.CountEntities(), 2);
    cad::EntityId ia = out.GetFirstEntity(), ib = own.GetFirstEntity();
    for (int n = 0; n < 2; ++n, ia = out.GetNextEntity(ia), ib = own.GetNextEntity(ib)) {
        const cad::Entity* a = out.entity(ia);
        const cad::Entity* b = own.entity(ib);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->v.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(a->v[i].x, b->v[i].x, 1e-6);
            EXPECT_NEAR(a->v[i].y, b->v[i].y, 1e-6);
            EXPECT_DOUBLE_EQ(a->v[i].z, b->v[i].z) << "heights stay";
        }
    }
    EXPECT_GT(std::fabs(out.entity(out.GetFirstEntity())->v[0].x - 500100.4), 1000) << "the meridian changed by 45'";
    // the drawing shown is as it was
    EXPECT_DOUBLE_EQ(shown.entity(shown.GetFirstEntity())->v[0].x, 500100.4);

    // a stop writes nothing
    QFile::remove(written);
    EXPECT_THROW(companion::TransformDrawing(shown, plan, c, nullptr, [](int) { return false; }), platform::Failure);
    EXPECT_FALSE(QFileInfo::exists(written));
    // a meridian that is no number refuses the run
    c.EDomoi = QStringLiteral("1o5");
    EXPECT_THROW(companion::TransformDrawing(shown, plan, c, nullptr), platform::Failure);
}

} // namespace
