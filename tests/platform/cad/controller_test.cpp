/*
 * Drives a CadController over a CadDocument as a user would, by clicks, typed text and command
 * numbers, then checks the signals raised, the entities left in the document and the view. Each
 * test builds the document first and the controller on top of it, and most attach a Recorder
 * before starting a command so that its signals are captured. A command starts through Execute or
 * enterText, takes points from lbDown or typed text, and in many cases ends on rbDown. Selection,
 * undo steps, snap settings and the last point outlive a single command, so the order of calls
 * within a test matters.
 */
#include "platform/cad/controller.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::cad;

namespace {

// The connected lambdas hold this Recorder's address and have no context object to disconnect
// them. It must therefore stay where it was built and outlive the last signal; the tests declare
// it after the controller and never copy it.
struct Recorder {
    struct Click { int cmd, step; double x, y, z; };
    std::vector<std::pair<int, int>> starts;
    std::vector<Click> clicks;
    std::vector<int> finishes;
    QStringList messages;
    explicit Recorder(CadController& c)
    {
        QObject::connect(&c, &CadController::OnCmdStart, [this](int cmd, int n) { starts.push_back({cmd, n}); });
        // The coordinates arrive as pointers that a handler may write through. They are copied
        // during the signal, and since handlers run in the order they were connected, the values
        // kept include changes made by handlers connected earlier.
        QObject::connect(&c, &CadController::OnCmdLBDown, [this](int cmd, int step, double* x, double* y, double* z) {
            clicks.push_back({cmd, step, *x, *y, *z});
        });
        QObject::connect(&c, &CadController::OnCmdFinish, [this](int cmd) { finishes.push_back(cmd); });
        QObject::connect(&c, &CadController::commandMessage, [this](const QString& m) { messages << m; });
    }
};

} // namespace

TEST(CadController, PointInputRaisesStartThreeClicksAndFinishAndLeavesPoints)
{
    CadDocument d;
    CadController c(&d);
    Recorder r(c);
    ASSERT_TRUE(c.Execute(201));
    c.lbDown(100.5, 200.25, 0);
    c.lbDown(101, 201, 0);
    c.lbDown(102, 202.125, 0);
    c.rbDown();
    // An ASSERT on the size stops the test before the indexing below could read past the end of
    // the vector.
    ASSERT_EQ(r.starts.size(), 1u);
    EXPECT_EQ(r.starts[0].first, 201);
    ASSERT_EQ(r.clicks.size(), 3u);
    EXPECT_EQ(r.clicks[0].cmd, 201);
    EXPECT_EQ(r.clicks[2].step, 3);
    EXPECT_DOUBLE_EQ(r.clicks[0].x, 100.5);
    EXPECT_DOUBLE_EQ(r.clicks[0].y, 200.25);
    EXPECT_DOUBLE_EQ(r.clicks[2].y, 202.125);
    EXPECT_EQ(r.finishes, (std::vector<int>{201}));
    // the point of each click is there before its event
    EXPECT_EQ(d.CountEntities(), 3);
    EXPECT_EQ(d.entity(d.lastEntityId())->type, EntityType::Point);
    EXPECT_EQ(c.currentCommand(), 0);
}

TEST(CadController, ClickHandlersMayChangeThePointAndEndTheCommand)
{
    CadDocument d;
    CadController c(&d);
    // This handler is connected before the Recorder, so it runs first. On step 2 it calls rbDown
    // from inside the click signal: the finish is recorded while that signal is still being
    // delivered, and the Recorder then still gets the second click. That makes two clicks and one
    // finish.
    QObject::connect(&c, &CadController::OnCmdLBDown, [&](int, int step, double*, double*, double* z) {
        *z = 7.5;
        if (step == 2) c.rbDown();
    });
    Recorder r(c);
    c.Execute(209);
    c.lbDown(0, 0);
    c.lbDown(10, 0);
    c.lbDown(20, 0);  // the command has ended: ignored
    EXPECT_EQ(r.finishes, (std::vector<int>{209}));
    EXPECT_EQ(r.clicks.size(), 2u);
}

TEST(CadController, WindowSelectionTellsInsideFromCrossingByDirection)
{
    CadDocument d;
    // Against the square 0..10 used below, the first line lies wholly within, the second runs from
    // x = 5 out through the edge at x = 10, and the third at 100 touches neither window, so it
    // must never be selected.
    const EntityId inside = d.AddLine(1, 1, 0, 2, 2, 0);
    const EntityId across = d.AddLine(5, 1, 0, 50, 1, 0);
    d.AddLine(100, 100, 0, 101, 101, 0);
    CadController c(&d);
    Recorder r(c);
    c.Execute(502);
    c.lbDown(0, 0);    // left to right: window
    c.lbDown(10, 10);
    EXPECT_EQ(d.selection(), (std::vector<EntityId>{inside}));
    c.rbDown();
    // The selection is emptied so that the crossing result owes nothing to the window run before
    // it.
    d.SelClear();
    c.Execute(502);
    // The same square is given with x falling from 10 to 0, so only the direction differs from the
    // first run, and the line that merely enters the square is now taken too.
    c.lbDown(10, 0);   // bottom right to top left: crossing
    c.lbDown(0, 10);
    EXPECT_EQ(d.selection(), (std::vector<EntityId>{inside, across}));
    c.rbDown();
    EXPECT_EQ(r.clicks.size(), 4u);
    EXPECT_EQ(r.finishes, (std::vector<int>{502, 502}));
}

TEST(CadController, PickReturnsTheEntityUnderTheCursor)
{
    CadDocument d;
    d.AddCircle(0, 0, 0, 100);
    const EntityId line = d.AddLine(0, 0, 0, 10, 10, 0);
    CadController c(&d);
    c.viewport().scale = 10;  // 0.1 drawing units per pixel: tolerance 0.5
    c.Execute(501);
    // The point is 0.2 / sqrt(2), about 0.14, from the diagonal line and so within the tolerance,
    // while the circle's rim is more than 90 units away.
    c.lbDown(5.2, 5, 0);
    EXPECT_EQ(c.pickedEntity(), line);
    EXPECT_EQ(d.selection(), (std::vector<EntityId>{line}));
    // This point is about 70.7 from the centre, some 29 short of the rim, and far past the line's
    // end at (10, 10). Nothing is hit, and id 0 stands for no entity.
    c.lbDown(50, 50, 0);
    EXPECT_EQ(c.pickedEntity(), 0u);
    c.rbDown();
    // With no command running, the cursor position alone is enough to find an entity: 100.2 is 0.2
    // outside the rim of the circle, which was added first and has id 1.
    c.mouseMoveDrawing(0, 100.2);
    EXPECT_EQ(c.GetEntityByCursor(), 1u);
}

TEST(CadController, SnapsGiveTheEntitysOwnPointWithItsHeight)
{
    CadDocument d;
    d.AddPoint(10, 10, 12.345);
    d.AddLine(0, 0, 1, 20, 0, 3);
    CadController c(&d);
    c.viewport().scale = 10;
    // Modes combine as bits, and snapping is switched on separately from choosing them.
    c.SnapPutMode(SnapNode | SnapEnd | SnapMid);
    c.SnapPutOn(true);
    Recorder r(c);
    c.Execute(201);
    c.lbDown(10.3, 9.8);
    c.lbDown(19.6, 0.2);
    // The nearest snap is the line's midpoint (10, 0), about 0.36 away; its height is halfway
    // between the ends, (1 + 3) / 2 = 2.
    c.lbDown(10.2, 0.3);
    c.lbDown(5, 5);  // nothing near: as clicked
    c.rbDown();
    ASSERT_EQ(r.clicks.size(), 4u);
    EXPECT_DOUBLE_EQ(r.clicks[0].x, 10);
    EXPECT_DOUBLE_EQ(r.clicks[0].z, 12.345);
    EXPECT_DOUBLE_EQ(r.clicks[1].x, 20);
    EXPECT_DOUBLE_EQ(r.clicks[1].z, 3);
    EXPECT_DOUBLE_EQ(r.clicks[2].x, 10);
    EXPECT_DOUBLE_EQ(r.clicks[2].z, 2);
    EXPECT_DOUBLE_EQ(r.clicks[3].x, 5);
    Point3 p;
    int kind = 0;
    c.SnapPutMode(SnapNearest);
    // The nearest point on the line is at x = 7, and its height is interpolated along the length:
    // 1 + (3 - 1) * 7 / 20 = 1.7.
    ASSERT_TRUE(c.snapPoint(7, 0.3, 0.5, &p, &kind));
    EXPECT_EQ(kind, SnapNearest);
    EXPECT_DOUBLE_EQ(p.y, 0);
    EXPECT_NEAR(p.z, 1.7, 1e-12);
}

TEST(CadController, PlainDrawingAndEditingCommands)
{
    CadDocument d;
    CadController c(&d);
    c.Execute(205);  // line, chained
    c.lbDown(0, 0);
    c.lbDown(10, 0);
    c.lbDown(10, 10);
    c.rbDown();
    EXPECT_EQ(d.CountEntities(), 2);
    // The two chained lines took ids 1 and 2, so this circle gets id 3, which the editing steps
    // further down rely on. Adding an entity before it would shift that id.
    c.Execute(221);  // circle, radius typed
    c.lbDown(50, 50);
    c.enterText(QStringLiteral("2.5"));
    const Entity* circle = d.entity(d.lastEntityId());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->type, EntityType::Arc);
    EXPECT_DOUBLE_EQ(circle->shape().radius, 2.5);
    c.Execute(209);  // closed polyline by "C"
    c.enterText(QStringLiteral("0,0,1"));
    c.enterText(QStringLiteral("4,0"));
    c.enterText(QStringLiteral("4,4"));
    c.enterText(QStringLiteral("c"));
    const Entity* pl = d.entity(d.lastEntityId());
    EXPECT_TRUE(pl->closed);
    // Closing sets a flag and does not repeat the first vertex, so three typed points stay three
    // vertices.
    EXPECT_EQ(pl->v.size(), 3u);
    EXPECT_DOUBLE_EQ(pl->v[0].z, 1);
    c.Execute(245);  // text
    c.lbDown(3, 3);
    c.enterText(QStringLiteral("Mốc 1"));
    EXPECT_EQ(d.entity(d.lastEntityId())->shape().text, QStringLiteral("Mốc 1"));
    c.Execute(212);  // rectangle
    c.lbDown(0, 0);
    c.lbDown(20, 10);
    EXPECT_EQ(d.entity(d.lastEntityId())->type, EntityType::Rectangle);
    const int before = d.CountEntities();

    // move the circle by picking it first
    const EntityId circleId = 3;
    // Nothing is selected yet, so the command first collects entities: the click at (52.5, 50) is
    // on the rim of the circle of radius 2.5. The right click ends only that stage; the next two
    // clicks are base and target, moving the centre from x = 50 to 150.
    c.Execute(313);
    c.lbDown(52.5, 50);
    c.rbDown();
    c.lbDown(0, 0);
    c.lbDown(100, 0);
    EXPECT_DOUBLE_EQ(d.entity(circleId)->v[0].x, 150);
    c.Execute(301);  // undo the move
    EXPECT_DOUBLE_EQ(d.entity(circleId)->v[0].x, 50);
    c.Execute(302);
    EXPECT_DOUBLE_EQ(d.entity(circleId)->v[0].x, 150);
    // copy twice, then erase the selection
    c.Execute(312);
    // The circle is still selected from the move, so no picking stage comes first. This click is
    // the base point, and each later one places another copy.
    c.lbDown(0, 0);
    c.lbDown(0, 10);
    c.lbDown(0, 20);
    c.rbDown();
    EXPECT_EQ(d.CountEntities(), before + 2);
    // Erasing acts at once on the current selection, which is still the original circle and not
    // its copies; hence two added, one removed.
    c.Execute(311);
    EXPECT_EQ(d.entity(circleId), nullptr);
    EXPECT_EQ(d.CountEntities(), before + 1);
    // rotate by a typed angle
    d.SelClear();
    d.SelectEntity(1);
    c.Execute(314);
    c.lbDown(0, 0);
    c.enterText(QStringLiteral("90"));
    EXPECT_NEAR(d.entity(1)->v[1].x, 0, 1e-12);
    EXPECT_NEAR(d.entity(1)->v[1].y, 10, 1e-12);
}

TEST(CadController, MeasuresAndUnbuiltCommandsSpeakInTheCommandWindow)
{
    CadDocument d;
    CadController c(&d);
    Recorder r(c);
    c.Execute(952);
    // The first point has nothing to measure from and gives no message. Distances are horizontal:
    // from (0, 0) to (3, 4) is 5 although the heights differ by 1, which is reported separately,
    // and the running total goes from 5 to 9.
    c.lbDown(0, 0, 1);
    c.lbDown(3, 4, 2);
    c.lbDown(3, 0, 2);
    c.rbDown();
    ASSERT_EQ(r.messages.size(), 2);
    EXPECT_EQ(r.messages[0], QStringLiteral("Khoảng cách = 5.000; chênh cao = 1.000; cộng dồn = 5.000"));
    EXPECT_EQ(r.messages[1], QStringLiteral("Khoảng cách = 4.000; chênh cao = 0.000; cộng dồn = 9.000"));
    c.Execute(953);
    c.lbDown(0, 0);
    c.lbDown(10, 0);
    // The figure is closed back to its first point for the result: area 10 * 5 / 2 = 25, perimeter
    // 10 + 5 + sqrt(125) = 26.180.
    c.lbDown(10, 5);
    c.rbDown();
    EXPECT_EQ(r.messages.last(), QStringLiteral("Diện tích = 25.000; chu vi = 26.180"));
    // The count is taken beforehand to show that a refused command raises no start signal.
    const int starts = int(r.starts.size());
    EXPECT_FALSE(c.Execute(947));  // no such command
    EXPECT_EQ(r.messages.last(), QStringLiteral("Lệnh 947 chưa có trong chương trình này."));
    EXPECT_EQ(int(r.starts.size()), starts);
}

TEST(CadController, ZoomExtentsFitsEveryEntityAndPreviousGoesBack)
{
    CadDocument d;
    d.AddLine(-100, -50, 0, 300, 20, 0);
    d.AddCircle(1000, 1000, 0, 10);
    CadController c(&d);
    c.viewport().width = 640;
    c.viewport().height = 480;
    const auto before = c.viewport().state();
    c.Execute(102);
    const Box v = c.viewport().visibleBox();
    EXPECT_TRUE(v.contains(d.GetExtentRect()));
    // The extent is 1110 wide and 1060 high. In a 640 by 480 view the height governs, needing a
    // width of about 1413, so the bound of 1815 leaves room for a margin but not for a view far
    // too wide.
    EXPECT_LT(v.maxX - v.minX, (1110 + 100) * 1.5);
    c.Execute(103);
    EXPECT_NEAR(c.viewport().visibleBox().maxX - c.viewport().visibleBox().minX, (v.maxX - v.minX) / 2, 1e-6);
    // Two steps back are needed, one for the zoom that halved the width and one for the zoom to
    // extents.
    c.Execute(105);
    c.Execute(105);
    EXPECT_DOUBLE_EQ(c.viewport().state().scale, before.scale);
    // zoom window by two clicks
    c.Execute(106);
    c.lbDown(0, 0);
    c.lbDown(10, 10);
    const Box z = c.viewport().visibleBox();
    EXPECT_LE(z.minX, 0);
    EXPECT_GE(z.maxY, 10);
    EXPECT_LT(z.maxY - z.minY, 20);
}

TEST(CadController, TypedNamesAndShortFormsStartTheirCommandsAndEnterRepeatsTheLast)
{
    // Covers case, surrounding and doubled spaces, short forms and plain numbers. "C" means circle
    // here because no command is running; inside a polyline the same letter closes it.
    const struct { const char* typed; int command; } cases[] = {
        {"LINE", CmdLine}, {"l", CmdLine}, {" pline ", CmdPolyline}, {"CIRCLE", CmdCircleRadius}, {"C", CmdCircleRadius},
        {"ARC", CmdArc3P}, {"TEXT", CmdText}, {"MOVE", CmdMove}, {"m", CmdMove}, {"CO", CmdCopy}, {"RO", CmdRotate},
        {"SC", CmdScale}, {"MIRROR", CmdMirror}, {"TRIM", CmdTrim}, {"EXTEND", CmdExtend}, {"Z", CmdZoomWindow},
        {"zoom  e", CmdZoomExtents}, {"P", CmdPan}, {"ERASE", CmdErase}, {"205", CmdLine}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        CadDocument d;
        d.AddLine(0, 0, 0, 1, 1, 0);   // something for the zoom
        CadController c(&d);
        Recorder r(c);
        c.enterText(QLatin1String(k.typed));
        EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join(QLatin1Char('|')).toStdString();
        if (k.command != CmdZoomExtents) {
            ASSERT_EQ(r.starts.size(), 1u);
            EXPECT_EQ(r.starts[0].first, k.command);
        }
    }

    CadDocument d;
    CadController c(&d);
    Recorder r(c);
    // A known name without a command behind it and an unknown word get different messages, and
    // neither counts as a command that Enter could repeat.
    c.enterText(QStringLiteral("OFFSET"));
    c.enterText(QStringLiteral("abc"));
    ASSERT_EQ(r.messages.size(), 2);
    EXPECT_EQ(r.messages[0], QStringLiteral("Lệnh OFFSET chưa có trong chương trình này."));
    EXPECT_EQ(r.messages[1], QStringLiteral("Không hiểu lệnh \"abc\"."));
    c.enterText(QString());                     // nothing typed yet: nothing repeats
    EXPECT_TRUE(r.starts.empty());

    // L, two segments, Enter ends; Enter again starts LINE once more
    c.enterText(QStringLiteral("L"));
    c.enterText(QStringLiteral("0,0"));
    c.enterText(QStringLiteral("5,0"));
    c.enterText(QStringLiteral("5,5"));
    c.enterText(QString());
    EXPECT_EQ(c.currentCommand(), 0);
    EXPECT_EQ(d.CountEntities(), 2);
    c.enterText(QString());
    EXPECT_EQ(c.currentCommand(), int(CmdLine));
    // another command's name while one runs starts that one
    c.enterText(QStringLiteral("CIRCLE"));
    EXPECT_EQ(c.currentCommand(), int(CmdCircleRadius));
    // The circle is abandoned before anything is drawn, so the latest change left to undo is the
    // LINE chain.
    c.escape();
    // the chain of one LINE is undone as a whole, and redone so
    c.enterText(QStringLiteral("U"));
    EXPECT_EQ(d.CountEntities(), 0);
    c.enterText(QStringLiteral("REDO"));
    EXPECT_EQ(d.CountEntities(), 2);
}

TEST(CadController, TypedPointsAbsoluteRelativeAndPolarInBothOrders)
{
    // Survey input reads a plain decimal azimuth here; the drawing frame gives its D.MMSS reader.
    const CadController::AngleReader degrees = [](const QString& t, double* r) {
        // The reader hands the angle back in radians through the pointer and returns whether the
        // text was a number.
        bool ok = false;
        *r = t.toDouble(&ok) * M_PI / 180;
        return ok;
    };
    struct Case {
        bool survey;
        const char* first;
        const char* second;
        double x, y, z;   // where the second point lands, drawing units
    };
    // Survey input swaps the axes: "200,100" lands at x = 100, y = 200. Its angles run clockwise
    // from north, so "@10<225" adds 10 * sin(225°) to x and 10 * cos(225°) to y, about -7.07 each.
    // Relative heights add up as well: 5 then 1 gives 6.
    const Case cases[] = {
        {false, "100,200", "@20,0", 120, 200, 0},
        {false, "100,200,5", "@0,-10,1", 100, 190, 6},
        {false, "100,200", "@10<90", 100, 210, 0},     // counter-clockwise from the x axis
        {false, "100,200", "@", 100, 200, 0},
        {true, "200,100", "@20,0", 100, 220, 0},      // X north first: 20 m north
        {true, "200,100,5", "@0,-10,1", 90, 200, 6},  // 10 m west, 1 m up
        {true, "200,100", "@10<90", 110, 200, 0},      // azimuth 90: due east
        {true, "200,100", "@10<0", 100, 210, 0},       // azimuth 0: due north
        {true, "200,100", "@10<225", 100 - 10 / std::sqrt(2.0), 200 - 10 / std::sqrt(2.0), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.first) + " then " + k.second + (k.survey ? " (survey)" : ""));
        CadDocument d;
        CadController c(&d);
        // Setting an angle reader is what switches the controller to survey order; without one,
        // points are read as x, y.
        if (k.survey)
            c.setSurveyPointInput(degrees);
        Recorder r(c);
        ASSERT_TRUE(c.Execute(201));
        c.enterText(QLatin1String(k.first));
        c.enterText(QLatin1String(k.second));
        ASSERT_EQ(r.clicks.size(), 2u);
        EXPECT_NEAR(r.clicks[1].x, k.x, 1e-9);
        EXPECT_NEAR(r.clicks[1].y, k.y, 1e-9);
        EXPECT_NEAR(r.clicks[1].z, k.z, 1e-9);
    }
}

TEST(CadController, TypedPointsThatCannotBeTakenSaySoAndClickNothing)
{
    CadDocument d;
    CadController c(&d);
    c.setSurveyPointInput([](const QString& t, double* r) {
        bool ok = false;
        *r = t.toDouble(&ok);
        return ok;
    });
    Recorder r(c);
    ASSERT_TRUE(c.Execute(201));
    for (const char* bad : {"@5,5", "@10<45"})   // nothing entered yet to start from
        c.enterText(QLatin1String(bad));
    EXPECT_EQ(r.messages.filter(QStringLiteral("Chưa có điểm trước")).size(), 2);
    // A valid point is entered first so that the relative inputs below fail for their form and not
    // for lack of a previous point.
    c.enterText(QStringLiteral("1,2"));
    r.messages.clear();
    for (const char* bad : {"1,x", "@1,2,3,4", "@10<", "@x<45", "@10<abc", "1,2,3,4"})
        c.enterText(QLatin1String(bad));
    EXPECT_EQ(r.clicks.size(), 1u);
    EXPECT_EQ(r.messages.filter(QStringLiteral("không hợp lệ")).size(), 6);
    // the last point outlives its command
    c.rbDown();
    ASSERT_TRUE(c.Execute(201));
    c.enterText(QStringLiteral("@1,0"));   // from X 1, Y 2: one metre north
    ASSERT_EQ(r.clicks.size(), 2u);
    // "1,2" in survey order was x = 2, y = 1; one metre north raises only y, to 2.
    EXPECT_DOUBLE_EQ(r.clicks[1].y, 2);
    EXPECT_DOUBLE_EQ(r.clicks[1].x, 2);
}
