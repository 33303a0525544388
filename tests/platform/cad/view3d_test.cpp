// The 3D views: the presets against the standard projections, the plan as
// the top view, and the controller that only lets views run while in 3D.

#include "platform/cad/controller.h"
#include "platform/cad/view3d.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::cad;

namespace {

const double kIso = std::sqrt(2.0 / 3.0);   // the isometric foreshortening
constexpr double kDeg = 3.14159265358979323846 / 180;

XY axis(double angleDeg) { return {kIso * std::cos(angleDeg * kDeg), kIso * std::sin(angleDeg * kDeg)}; }

} // namespace

TEST(View3D, IsometricsPutTheUnitCubesCornersWhereTheIsometricProjectionDoes)
{
    // where the x (east) and y (north) axes point on the screen; z is always straight up
    struct Case { const char* name; ViewPreset v; double xAngle, yAngle; };
    const Case cases[] = {
        {"SE", ViewPreset::SEIsometric, -30, 30},
        {"SW", ViewPreset::SWIsometric, 30, 150},
        {"NE", ViewPreset::NEIsometric, 210, -30},
        {"NW", ViewPreset::NWIsometric, 150, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewProjection p = presetProjection(c.v);
        const XY ex = axis(c.xAngle), ey = axis(c.yAngle), ez = axis(90);
        for (int corner = 0; corner < 8; ++corner) {
            const double x = corner & 1, y = (corner >> 1) & 1, z = (corner >> 2) & 1;
            const XY got = p.project(x, y, z);
            EXPECT_NEAR(got.x, x * ex.x + y * ey.x + z * ez.x, 1e-12) << corner;
            EXPECT_NEAR(got.y, x * ex.y + y * ey.y + z * ez.y, 1e-12) << corner;
        }
    }
    // a direction typed as azimuth and elevation gives the preset it names
    const ViewProjection se = presetProjection(ViewPreset::SEIsometric);
    const ViewProjection typed = directionProjection(315, std::atan(1 / std::sqrt(2.0)) / kDeg);
    for (const auto& [a, b] : {std::pair{se.rx, typed.rx}, {se.ry, typed.ry}, {se.rz, typed.rz}, {se.ux, typed.ux},
                               {se.uy, typed.uy}, {se.uz, typed.uz}})
        EXPECT_NEAR(a, b, 1e-12);
}

TEST(View3D, TheSideViewsAndTheTopWhichIsThePlan)
{
    struct Case { const char* name; ViewPreset v; XY want; };
    // the point (2, 3, 5): east 2, north 3, height 5
    const Case cases[] = {
        {"top", ViewPreset::Top, {2, 3}},     {"bottom", ViewPreset::Bottom, {-2, 3}},
        {"front", ViewPreset::Front, {2, 5}}, {"back", ViewPreset::Back, {-2, 5}},
        {"right", ViewPreset::Right, {3, 5}}, {"left", ViewPreset::Left, {-3, 5}},
    };
    for (const Case& c : cases) {
        const XY got = presetProjection(c.v).project(2, 3, 5);
        EXPECT_NEAR(got.x, c.want.x, 1e-15) << c.name;
        EXPECT_NEAR(got.y, c.want.y, 1e-15) << c.name;
    }
    EXPECT_TRUE(presetProjection(ViewPreset::Top).isPlan());
    EXPECT_TRUE(directionProjection(123, 90).isPlan());

    CadDocument d;
    d.AddLine(10, 20, 0, 30, 40, 0);
    CadController c(&d);
    c.viewport().width = 400;
    c.viewport().height = 300;
    c.zoomExtents();
    const CadViewport::State plan = c.viewport().state();
    ASSERT_TRUE(c.Execute(138));
    EXPECT_TRUE(c.in3d());
    ASSERT_TRUE(c.Execute(CmdViewTop));
    EXPECT_FALSE(c.in3d());
    EXPECT_EQ(&c.shownDocument(), &d);
    EXPECT_NEAR(c.viewport().centerX, plan.cx, 1e-12);
    EXPECT_NEAR(c.viewport().centerY, plan.cy, 1e-12);
    EXPECT_NEAR(c.viewport().scale, plan.scale, 1e-12);
}

TEST(View3D, TheWireframeTakesHeightsFacesAndLayersAndEditingWaitsForThePlan)
{
    CadDocument d;
    d.AddLine(0, 0, 0, 0, 0, 10);                 // a vertical line: a point in plan, a line in 3D
    Entity face;                                   // a terrain triangle, kept as it was read
    face.type = EntityType::Unknown;
    face.ext().raw = {{0, "3DFACE"}, {8, "TIN"}, {10, "0"}, {20, "0"}, {30, "1"}, {11, "10"}, {21, "0"}, {31, "2"},
                      {12, "0"}, {22, "10"}, {32, "3"}, {13, "0"}, {23, "10"}, {33, "3"}};
    d.addEntity(face);
    const int hidden = d.AddLayer(QStringLiteral("AN"));
    d.LayerPutVisible(hidden, false);
    Entity off;
    off.type = EntityType::Line;
    off.layer = hidden;
    off.v = {PolyVertex{100, 100, 0}, PolyVertex{200, 200, 0}};
    d.addEntity(off);

    CadDocument shown;
    const ViewProjection front = presetProjection(ViewPreset::Front);
    projectDrawing(d, front, shown);
    std::vector<const Entity*> got;
    shown.forEachEntity([&](const Entity& e) { got.push_back(&e); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->type, EntityType::Line);
    EXPECT_EQ(got[0]->v[1].y, 10);                // the height, upwards on the screen
    EXPECT_EQ(got[1]->type, EntityType::Polyline);
    EXPECT_TRUE(got[1]->closed);
    ASSERT_EQ(got[1]->v.size(), 3u);              // the repeated fourth corner of a triangle dropped
    EXPECT_EQ((std::pair{got[1]->v[2].x, got[1]->v[2].y}), (std::pair{0.0, 3.0}));

    CadController c(&d);
    QStringList messages;
    QObject::connect(&c, &CadController::commandMessage, [&](const QString& m) { messages << m; });
    ASSERT_TRUE(c.Execute(135));
    EXPECT_TRUE(c.in3d());
    EXPECT_EQ(c.shownDocument().CountEntities(), 2);
    for (int cmd : {int(CmdLine), int(CmdErase), int(CmdPointInput), int(CmdMove), int(CmdCalibrate)}) {
        EXPECT_FALSE(c.Execute(cmd)) << cmd;
        EXPECT_TRUE(messages.last().contains(QStringLiteral("mặt bằng"))) << messages.last().toStdString();
    }
    EXPECT_EQ(d.CountEntities(), 3);
    EXPECT_TRUE(c.Execute(CmdZoomIn));            // the view commands still run
    EXPECT_TRUE(c.Execute(CmdViewSEIsometric));
    c.FileNew();
    EXPECT_FALSE(c.in3d());
}
