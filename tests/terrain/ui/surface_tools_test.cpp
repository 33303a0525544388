// The terrain tools of the drawing window, started from its actions and
// driven by scripted clicks through the tool protocol on a small drawing:
// points added, edited and removed, breaklines, flips, triangles removed,
// boundary and hole polylines, the layer pick of the settings and single
// points placed at the model's elevation.

#include "terrain/surface_limits.h"
#include "terrain/ui/point_insert_state.h"
#include "terrain/ui/surface_actions.h"
#include "terrain/ui/surface_forms.h"
#include "terrain/ui/surface_tools.h"
#include "ui_cont_set.h"

#include "../ezdxf_check.h"

#include "drawing/add_point_auto.h"
#include "drawing/tool_protocol.h"
#include "drawing/value_entry.h"
#include "drawing/ui/form_add_point_auto.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_actions.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>

using platform::cad::CadController;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

namespace {

// A drawing frame whose value box is answered from a queue (an empty entry
// is Esc); the entries go through the box's own rules.
class TinFrame : public TFrameDrawing {
public:
    // The prompt and the preset are noted before an answer is looked for, so a refused question
    // can be checked too. With no answers left it acts like Esc, which lets a tool end instead of
    // waiting for input.
    bool askValue(const QString& prompt, int, const QString& preset) override
    {
        asked << prompt;
        presets << preset;
        if (answers.empty())
            return false;
        const QString entry = answers.front();
        answers.pop_front();
        if (entry.isEmpty())
            return false;
        // The entry is parsed by the program's own rules, which put the value where the tools read
        // it. A text those rules refuse therefore counts as not answered.
        return drawing::acceptEntry(prompt, entry, drawing::typedValues()).outcome == drawing::EntryOutcome::Accepted;
    }
    void showPrompt(const QString& text) override
    {
        prompts << text;
        TFrameDrawing::showPrompt(text);
    }
    // Answers are used up from the front, one per question. What a tool leaves over would go to
    // the next question, so the tests assign the whole queue before a step.
    std::deque<QString> answers;
    QStringList asked, presets, prompts;
};

// Answers a window each time it shows (a modal showing waits for it);
// `answer` gets the number of the showing.
struct WhenShown {
    // The timer is a member so that its ticks end with this object. The window is held by
    // reference and has to live at least as long.
    QTimer timer;
    int showings = 0;
    WhenShown(QWidget& window, std::function<void(int)> answer)
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, &window, answer] {
            // Each tick that finds the window visible counts as a showing. The answer therefore
            // has to close or hide the window, or the next tick 5 ms later calls it again with a
            // higher number.
            if (window.isVisible())
                answer(++showings);
        });
        timer.start();
    }
};

// Gives each test a fresh frame, and so a fresh drawing and model, and resets what is shared
// between tests: the tool state, the boundary and hole lists and the surface settings. The tests
// then drive the tools through action(), lbDown() for a left click and rbDown() to finish.
struct SurfaceTools : ::testing::Test {
    void SetUp() override
    {
        RegisterTerrainActions();
        drawing::toolState() = drawing::ToolState{};
        terrain::FreeBao();
        terrain::FreeLothung();
        terrain::CurrentSurfaceSettings() = terrain::SurfaceSettings{};
        // Snapping is off to begin with, so that a click lands exactly on the coordinates given.
        // Tools that need it switch it on themselves.
        c().SnapPutOn(false);
    }
    void TearDown() override
    {
        // The lists and settings are global and outlive the frame, so they are emptied here too,
        // for tests that do not use this fixture.
        terrain::FreeBao();
        terrain::FreeLothung();
        terrain::CurrentSurfaceSettings() = terrain::SurfaceSettings{};
    }
    CadController& c() { return *frame.controller(); }
    CadDocument& doc() { return *frame.document(); }
    // The model belongs to the frame and is looked up through it, so the tests and the tools work
    // on the same one.
    terrain::TDTM& dtm() { return TerrainModelOf(&frame); }
    bool action(const char* name) { return RunPlanAction(QString::fromLatin1(name), frame); }

    // The unit square of 10 m with elevations 10 … 13, built and drawn.
    void square()
    {
        // The four corners lie on one circle, so either diagonal is a valid Delaunay choice and
        // tests have to ask which one was taken. The heights are not on one plane: the middle is
        // at 11 on one diagonal and at 12 on the other.
        dtm().Reset();
        dtm().AddPoint(0, 0, 10);
        dtm().AddPoint(10, 0, 11);
        dtm().AddPoint(10, 10, 12);
        dtm().AddPoint(0, 10, 13);
        dtm().Mesh();
        // Mesh() only computes. The lines that tinLines() reads come from this call.
        RedrawTin(dtm(), frame);
    }
    // The TIN lines of the drawing as plan segments, each end order-free.
    std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> tinLines()
    {
        std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> out;
        const int layer = doc().layerIndex(QStringLiteral("TinView"));
        doc().forEachEntity([&](const Entity& e) {
            if (e.type != EntityType::Line || e.layer != layer)
                return;
            std::pair a{e.v[0].x, e.v[0].y}, b{e.v[1].x, e.v[1].y};
            // The smaller end goes first, so a line matches whichever way it was drawn. The set
            // also merges a line drawn twice, so doubled lines do not show in its size.
            out.insert({std::min(a, b), std::max(a, b)});
        });
        return out;
    }
    // Whether the model has an edge between the two plan points.
    bool hasEdge(double x1, double y1, double x2, double y2)
    {
        const auto at = [&](int v, double x, double y) {
            // Exact comparison works because the tests ask for the same literal coordinates that
            // they gave to the model.
            return dtm().Vertex[size_t(v)].x == x && dtm().Vertex[size_t(v)].y == y;
        };
        for (size_t t = 1; t < dtm().Triangle.size(); ++t) {
            const auto& r = dtm().Triangle[t];
            const int v[3] = {r.vv0, r.vv1, r.vv2};
            for (int k = 0; k < 3; ++k) {
                // The corners are taken as a ring, 0-1, 1-2 and 2-0. Both directions are compared
                // because the order of the corners decides which way an edge runs.
                const int a = v[k], b = v[(k + 1) % 3];
                if ((at(a, x1, y1) && at(b, x2, y2)) || (at(a, x2, y2) && at(b, x1, y1)))
                    return true;
            }
        }
        return false;
    }
    int entitiesOn(const char* layer, EntityType type)
    {
        int n = 0;
        // A layer that does not exist has a negative index and counts as 0 entities.
        const int index = doc().layerIndex(QString::fromLatin1(layer));
        doc().forEachEntity([&](const Entity& e) { n += index >= 0 && e.layer == index && e.type == type; });
        return n;
    }

    TinFrame frame;
    platform::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(SurfaceTools, PointsAreAddedEditedAndRemovedByClicks)
{
    // no vertices yet: the edit and remove tools do not start
    EXPECT_TRUE(action("Suadiemtin"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 0);

    // One height for each of the four clicks below, in the same order.
    frame.answers = {"10", "11", "12", "13"};
    ASSERT_TRUE(action("Themdiemtin"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 100);
    EXPECT_EQ(frame.prompts.back(), QStringLiteral("Thêm điểm bề mặt, thứ...1"));
    for (auto [x, y] : {std::pair{0., 0.}, {10., 0.}, {10., 10.}, {0., 10.}})
        c().lbDown(x, y);
    EXPECT_EQ(frame.asked.size(), 4);
    EXPECT_EQ(frame.asked.front(), QStringLiteral("Nhập độ cao:"));
    // The prompt names the point to come, so after four points it says 5.
    EXPECT_EQ(frame.prompts.back(), QStringLiteral("Thêm điểm bề mặt, thứ...5"));
    EXPECT_EQ(dtm().vertexCount(), 4);
    // Two triangles plus the unused slot 0 make 3. Their lines are the four sides and one
    // diagonal.
    EXPECT_EQ(dtm().Triangle.size(), 3u);
    EXPECT_EQ(tinLines().size(), 5u) << "live: the TIN is drawn at every point";
    c().rbDown();
    EXPECT_EQ(entitiesOn("0", EntityType::Point), 0) << "the clicks leave no point entities";

    // the elevation is asked with the clicked one, snapped to the TIN line end
    frame.answers = {"20"};
    ASSERT_TRUE(action("Suadiemtin"));
    EXPECT_TRUE(c().snapOn());
    // The click is 0.01 off the corner in both directions. The preset of 12, the height of the
    // corner, shows that snapping found it.
    c().lbDown(10.01, 10.01);
    EXPECT_EQ(frame.asked.back(), QStringLiteral("Sửa độ cao:"));
    EXPECT_EQ(frame.presets.back(), QStringLiteral("12"));
    double z = 0;
    ASSERT_TRUE(dtm().ElevationAt(10, 10, z));
    EXPECT_EQ(z, 20);
    EXPECT_EQ(dtm().ZMax, 20);
    int raised = 0;
    // Counts line ends at the raised corner that carry the new height. Two sides of the square
    // meet there, and the diagonal too if it runs that way, hence at least 2.
    doc().forEachEntity([&](const Entity& e) {
        for (size_t k = 0; k < 2 && e.type == EntityType::Line; ++k)
            raised += e.v[k].x == 10 && e.v[k].y == 10 && e.v[k].z == 20;
    });
    EXPECT_GE(raised, 2);
    // Esc in the value box ends the tool and changes nothing
    frame.answers = {""};
    c().lbDown(0, 0);
    // Command 0 means that no tool is running, although no right click was made.
    EXPECT_EQ(c().currentCommand(), 0);
    ASSERT_TRUE(dtm().ElevationAt(0, 0, z));
    EXPECT_EQ(z, 10);

    // removed: one triangle is left, drawn as three lines
    ASSERT_TRUE(action("Xoadiemtin"));
    c().lbDown(0, 10);
    c().rbDown();
    // Three vertices make one triangle, which with slot 0 gives a list of 2.
    EXPECT_EQ(dtm().vertexCount(), 3);
    EXPECT_EQ(dtm().Triangle.size(), 2u);
    EXPECT_EQ(tinLines().size(), 3u);
}

TEST_F(SurfaceTools, TheTinIsDrawnOnceAtTheEndWhenEditsAreNotLive)
{
    square();
    // Switched off after square(), whose lines are the old TIN that has to stay during the edit.
    terrain::CurrentSurfaceSettings().RedrawTinAfterEdit = false;
    frame.answers = {"14"};
    ASSERT_TRUE(action("Themdiemtin"));
    c().lbDown(5, 5);
    // The new point is in the middle of the square, on the diagonal, and splits both triangles.
    // The four new ones and slot 0 make 5.
    EXPECT_EQ(dtm().Triangle.size(), 5u);
    EXPECT_EQ(tinLines().size(), 5u) << "the old TIN stays until the tool ends";
    c().rbDown();
    // Four sides and four lines from the corners to the middle make 8, drawn at the right click.
    EXPECT_EQ(tinLines().size(), 8u);
}

TEST_F(SurfaceTools, ABreaklineBecomesAnEdgeAndOneOutsideTheLimitsIsRefused)
{
    square();
    // Either diagonal may come out of the mesh, so the test looks first and then asks for the
    // other one. With (0, 0)-(10, 10) present, the breakline runs from (10, 0) to (0, 10).
    const bool diagonal0 = hasEdge(0, 0, 10, 10);
    // the other diagonal of the square, clicked end to end
    const double a[2] = {diagonal0 ? 10. : 0., 0}, b[2] = {diagonal0 ? 0. : 10., 10};
    ASSERT_TRUE(action("Themduongtin"));
    EXPECT_EQ(doc().LayerGetName(doc().curLayer()), QStringLiteral("TinView"));
    EXPECT_TRUE(c().snapOn());
    c().lbDown(a[0], a[1]);
    c().lbDown(b[0], b[1]);
    EXPECT_TRUE(hasEdge(a[0], a[1], b[0], b[1]));
    EXPECT_FALSE(hasEdge(0, 0, 10, 10) && hasEdge(10, 0, 0, 10));
    // Forcing the edge swaps the diagonal and adds no point, so there are still two triangles and
    // slot 0.
    EXPECT_EQ(dtm().Triangle.size(), 3u);
    EXPECT_TRUE(terrain::BreaklineList.empty());
    // Ordered as tinLines() orders its ends, otherwise the lookup would fail for one of the two
    // directions.
    const std::pair pa{a[0], a[1]}, pb{b[0], b[1]};
    EXPECT_TRUE(tinLines().count({std::min(pa, pb), std::max(pa, pb)})) << "drawn again with it";

    // a segment longer than the limit: the message, nothing drawn
    terrain::CurrentSurfaceSettings().MaxTriangleEdge = 12;
    const size_t lines = tinLines().size();
    // The tool switched snapping on. It goes off here so that the segment keeps its clicked length
    // of just over 12.001 and is beyond the limit of 12.
    c().SnapPutOn(false);
    c().lbDown(0, 0);
    c().lbDown(0.001, 12.001);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("THÊM ĐƯỜNG"));
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Chiều dài cạnh nằm ngoài giới hạn cho phép !"));
    EXPECT_EQ(tinLines().size(), lines);
    c().rbDown();
    const QJsonObject r = ezdxfAudit(doc());
    EXPECT_EQ(r.value(QStringLiteral("errors")).toInt(), 0);
    // tinLines() merges equal lines while this count takes every entity. Equal numbers show that
    // the refused line was not drawn and that no TIN line stands there twice.
    EXPECT_EQ(r.value(QStringLiteral("layers")).toObject().value(QStringLiteral("TinView:LINE")).toInt(), int(lines));
}

TEST_F(SurfaceTools, EdgesAreFlippedByPickAndConcaveOnesRefused)
{
    square();
    const bool diagonal0 = hasEdge(0, 0, 10, 10);
    terrain::CurrentSurfaceSettings().RedrawTinAfterEdit = false;
    ASSERT_TRUE(action("Latcanh"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 5500);
    // The point (5, 5) lies on both diagonals, so the pick finds whichever one the mesh has.
    c().lbDown(5, 5);   // the diagonal
    // The two comparisons cover both starts: the diagonal that was there is gone and the other one
    // has taken its place.
    EXPECT_EQ(diagonal0, hasEdge(10, 0, 0, 10));
    EXPECT_EQ(diagonal0, !hasEdge(0, 0, 10, 10));
    EXPECT_EQ(frame.prompts.back(),
              QStringLiteral("Kích chuột trái tiếp tục chọn cạnh tam giác để lật cạnh...Kích chuột phải vẽ lại bề mặt"));
    EXPECT_EQ(tinLines().size(), 6u) << "the new edge is added, the old one stays until the end";
    // A border edge belongs to one triangle, so there is no quadrilateral whose diagonal could be
    // swapped.
    c().lbDown(5, 0.0);   // a border edge: nothing
    c().rbDown();
    // The right click draws the TIN anew, which removes the old diagonal: four sides and one
    // diagonal.
    EXPECT_EQ(tinLines().size(), 5u);
    EXPECT_TRUE(dialogs.asked().empty());

    // a quadrilateral with a reflex corner at (3, 3): refused, nothing changes
    dtm().Reset();
    for (auto [x, y] : {std::pair{0., 0.}, {10., 0.}, {3., 3.}, {0., 10.}})
        dtm().AddPoint(x, y, 1);
    dtm().Mesh();
    RedrawTin(dtm(), frame);
    // The point (3, 3) lies inside the triangle of the other three, since 3 + 3 is less than 10.
    // It makes three triangles, and slot 0 brings the size to 4.
    ASSERT_EQ(dtm().Triangle.size(), 4u);
    const auto before = tinLines();
    terrain::CurrentSurfaceSettings().RedrawTinAfterEdit = true;
    ASSERT_TRUE(action("Latcanh"));
    // The flipped edge would run from (10, 0) to (0, 10), outside the quadrilateral, because the
    // corner at (3, 3) points inwards.
    c().lbDown(1.5, 1.5);   // the edge (0, 0)-(3, 3)
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("LẬT CẠNH"));
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Tứ giác tạo bởi hai tam giác là tứ giác lõm, nên không thể lật cạnh đối với cạnh này!"));
    // Redrawing is live in this part, so equal lines show that the model kept its edge.
    EXPECT_EQ(tinLines(), before);
    c().rbDown();
}

TEST_F(SurfaceTools, ASelectedTinLineTakesOneTriangleAway)
{
    square();
    ASSERT_TRUE(action("Xoaduongtin"));
    // a crossing window around the middle of the diagonal only
    c().lbDown(6, 6);
    // The second corner is to the left of the first, which makes this a crossing window that takes
    // lines it merely touches. Both possible diagonals pass through it, and the sides of the
    // square are well outside.
    c().lbDown(4, 4);
    c().rbDown();
    // One of the two triangles at the picked edge goes. The drawing loses just the selected line,
    // 5 - 1 = 4, whereas a redraw of the triangle left would show 3.
    EXPECT_EQ(dtm().Triangle.size(), 2u);
    EXPECT_EQ(tinLines().size(), 4u);
    EXPECT_TRUE(doc().selection().empty());
}

TEST_F(SurfaceTools, BoundaryAndHolePolylinesFromClicksAndSelections)
{
    // The second run lies 100 m further east and has to add its boundary to the list, not replace
    // the first.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(action("Taoduongbao"));
        EXPECT_EQ(doc().LayerGetName(doc().curLayer()), QStringLiteral("Bao"));
        EXPECT_EQ(c().snapMode(), 256);
        // Cleared in each run, so that both boundaries are seen to ask for a rebuild.
        terrain::SurfaceRebuildFlag = false;
        for (auto [x, y] : {std::pair{0., 0.}, {20., 0.}, {20., 20.}, {0., 20.}})
            c().lbDown(x + 100 * run, y);
        c().rbDown();
        EXPECT_TRUE(terrain::SurfaceRebuildFlag);
    }
    ASSERT_EQ(terrain::SurfaceBoundaryList.size(), 2u);
    // The right click closes the boundary without storing the first corner again, so four clicks
    // give four values.
    EXPECT_EQ(terrain::SurfaceBoundaryList[1].x, (std::vector<double>{100, 120, 120, 100}));
    EXPECT_EQ(terrain::SurfaceBoundaryList[1].y, (std::vector<double>{0, 0, 20, 20}));
    EXPECT_TRUE(terrain::Timmotdiemtrongduongbao(110, 10));
    // The point lies in the gap between the two squares, which end at 20 and start again at 100.
    EXPECT_FALSE(terrain::Timmotdiemtrongduongbao(50, 10));
    ASSERT_TRUE(action("Xoaduongbao"));
    EXPECT_TRUE(terrain::SurfaceBoundaryList.empty());

    // a hole chosen from a polyline of the drawing
    doc().ClearVertices();
    for (auto [x, y] : {std::pair{5., 5.}, {8., 5.}, {8., 8.}})
        doc().AddVertex(x, y);
    doc().AddPolyline(0, true);
    ASSERT_TRUE(action("Chonlothung"));
    EXPECT_EQ(doc().LayerGetName(doc().curLayer()), QStringLiteral("Lothung"));
    c().lbDown(0, 0);
    // Dragged from left to right, the window holds the whole polyline.
    c().lbDown(10, 10);
    c().rbDown();
    ASSERT_EQ(terrain::SurfaceHoleList.size(), 1u);
    // This function answers whether a point is outside the holes. The point (7, 6) is inside the
    // triangle (5, 5), (8, 5), (8, 8), so the answer is false.
    EXPECT_FALSE(terrain::Timmotdiemnamngoailothung(7, 6));
    ASSERT_TRUE(action("Xoalothung"));
    EXPECT_TRUE(terrain::SurfaceHoleList.empty());
}

TEST_F(SurfaceTools, TheLayerPickTicksTheLayerAndShowsTheSettingsAgain)
{
    const int layer = doc().AddLayer(QStringLiteral("CAODO"));
    doc().SetCurLayer(layer);
    doc().AddText(QStringLiteral("12.5"), 50, 50, 0, 2);
    TContSet& form = ContSet();
    form.setLayerRows({});
    bool routeShown = false;
    // The form also serves a route set-up. These two hooks stand in for that window and record
    // whether the pick wrongly returns to it.
    form.routeFormVisible = [] { return false; };
    form.showRouteForm = [&] { routeShown = true; };
    // each showing of the form: the first presses the pick button, the second closes
    WhenShown shown(form, [&form](int n) {
        if (n == 1)
            form.ui()->sButton3->click();
        else
            form.accept();
    });
    form.ui()->CheckBox9->setChecked(true);
    // Returns once the pick button has taken the form away, which leaves the pick tool waiting for
    // a click on the drawing.
    ShowSurfaceSettings(&frame);
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 81);
    EXPECT_EQ(c().currentCommand(), platform::cad::CmdPick);
    // The click falls on the text at (50, 50). The form comes up a second time and is closed
    // during this call, so the checks can follow at once.
    c().lbDown(50.2, 50.5);
    EXPECT_EQ(shown.showings, 2);
    EXPECT_EQ(drawing::toolState().PickedLayerName, QStringLiteral("CAODO"));
    const auto rows = form.layerRows();
    ASSERT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.name == "CAODO" && r.ticked; }));
    EXPECT_FALSE(routeShown) << "the pick was not made for the route set-up";
    c().rbDown();
    // The form outlives this test, and showRouteForm holds a reference to the local routeShown.
    // Left in place, it would point to a variable that no longer exists.
    form.routeFormVisible = nullptr;
    form.showRouteForm = nullptr;
    form.ui()->CheckBox9->setChecked(false);
    form.accept();
}

TEST_F(SurfaceTools, SinglePointsTakeTheModelsElevationAndCountOnOffIt)
{
    square();
    PointInsertState& state = pointInsertState();
    // With the running count at 0 the numbering starts from the model: tPoints is 5 for four
    // vertices, and one more gives 6.
    state.ChenD = 0;
    state.SupportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    ASSERT_TRUE(action("InsertPointSDDTM"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 110);
    EXPECT_EQ(frame.prompts.back(), QStringLiteral("Thêm điểm Softdesk, thứ...6"));   // tPoints 5, plus one
    c().lbDown(2, 1);
    c().lbDown(50, 50);   // off the model: nothing, the number is used
    c().lbDown(9, 9);
    c().rbDown();
    EXPECT_EQ(frame.prompts.filter(QStringLiteral("Thêm điểm Softdesk, thứ...")).last(),
              QStringLiteral("Thêm điểm Softdesk, thứ...8"));
    std::vector<std::pair<QString, double>> placed;
    doc().forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Insert)
            placed.push_back({doc().insertAttribValue(e.id, QStringLiteral("POINT")), e.v[0].z});
    });
    ASSERT_EQ(placed.size(), 2u);
    double z1 = 0, z2 = 0;
    ASSERT_TRUE(dtm().ElevationAt(2, 1, z1));
    ASSERT_TRUE(dtm().ElevationAt(9, 9, z2));
    // The three clicks take the numbers 6, 7 and 8. The second places nothing but uses up 7, so
    // the blocks read 6 and 8.
    EXPECT_EQ(placed[0].first, QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(placed[0].second, z1);
    EXPECT_EQ(placed[1].first, QStringLiteral("8"));
    EXPECT_DOUBLE_EQ(placed[1].second, z2);
    // The count ends one past the last number used, and the next run announces one more than that,
    // 10.
    EXPECT_EQ(state.ChenD, 9);
    // a later run starts from the running count plus one
    ASSERT_TRUE(action("InsertPointVQDTM"));
    EXPECT_EQ(frame.prompts.back(), QStringLiteral("Thêm điểm brelko, thứ...10"));
    c().rbDown();
}

namespace {

// Adds the point settings form and a larger model to the base fixture. The form, its settings and
// the dialog callback are shared by the whole program, so TearDown() puts them back.
struct RegionTools : SurfaceTools {
    void SetUp() override
    {
        // The base comes first because it resets the surface settings and would undo the edge
        // limit switched off further down.
        SurfaceTools::SetUp();
        state() = PointInsertState{};
        state().SupportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
        // the form's boxes are the settings: spacing 10, no random offset, 0.20 m deviation
        box(form.Edit4, "10");
        box(form.Edit5, "0");
        box(form.Edit6, "0.2");
        form.setHeightSource(0);
        // a plane over 100 m by 100 m: z = 100 + east / 10
        terrain::CurrentSurfaceSettings().LimitTriangleEdges = false;
        // The diagonal of this square is about 141 m long, over the default edge limit of 100,
        // which is why the limit is off for this mesh.
        dtm().Reset();
        for (auto [x, y] : {std::pair{0., 0.}, {100., 0.}, {100., 100.}, {0., 100.}})
            dtm().AddPoint(x, y, 100 + x / 10);
        dtm().Mesh();
    }
    void TearDown() override
    {
        state() = PointInsertState{};
        // Puts back the callback that opens the form, since a test may have replaced it with a
        // lambda over its own local variables.
        drawing::autoPointDialog() = saved;
        box(form.Edit4, "20");
        box(form.Edit5, "5");
        box(form.Edit6, "0.20");
        box(form.Edit8, "1");
        // The settings are reset after the boxes because box() stores the form each time, which
        // would write over them.
        settings() = drawing::AutoPointSettings{};
        SurfaceTools::TearDown();
    }
    // A box typed and the form read, as its closing does.
    void box(QLineEdit* e, const char* text)
    {
        e->setText(QString::fromLatin1(text));
        form.Store();
    }
    TFormAddPointAuto& form = formAddPointAuto();
    static PointInsertState& state() { return pointInsertState(); }
    static drawing::AutoPointSettings& settings() { return drawing::autoPointSettings(); }
    // The comma expression creates the form before the callback is copied, so the copy is the one
    // in force once the form exists.
    drawing::AutoPointDialog saved = (formAddPointAuto(), drawing::autoPointDialog());
    // The inserted point blocks: name, easting, northing, elevation.
    struct Placed {
        QString name;
        double e, n, z;
    };
    // Lists the blocks in the order the drawing holds them, which the tests rely on when they
    // compare numbers by position.
    std::vector<Placed> placed()
    {
        std::vector<Placed> out;
        doc().forEachEntity([&](const Entity& e) {
            if (e.type == EntityType::Insert)
                out.push_back({doc().insertAttribValue(e.id, QStringLiteral("POINT")), e.v[0].x, e.v[0].y, e.v[0].z});
        });
        return out;
    }
    void clickRegion(std::initializer_list<std::pair<double, double>> corners)
    {
        for (auto [e, n] : corners)
            c().lbDown(e, n);
        // The right click ends the corner list and starts the fill, so corners clicked before this
        // call belong to the same region.
        c().rbDown();
    }
    void polyline(std::initializer_list<std::pair<double, double>> corners)
    {
        // Vertices left from an earlier polyline would otherwise become corners of this one.
        doc().ClearVertices();
        for (auto [x, y] : corners)
            doc().AddVertex(x, y);
        doc().AddPolyline(0, true);
    }
};

} // namespace

TEST_F(RegionTools, AClickedRegionIsFilledOnTheGridAtTheModelsElevation)
{
    box(form.Edit8, "41");
    ASSERT_TRUE(action("ChenVdiemTichchuotDTM"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 2010);
    EXPECT_EQ(doc().LayerGetName(doc().curLayer()), QStringLiteral("DiemBao_Tam"));
    c().lbDown(0, 0);
    c().lbDown(50, 0);
    // With two corners there is no area yet. The offer to finish with a right click appears from
    // the third corner on.
    EXPECT_EQ(frame.prompts.back(), QStringLiteral("Đã chọn điểm, thứ:2, kích chuột trái lấy điểm tiếp theo..."));
    EXPECT_EQ(entitiesOn("DiemBao_Tam", EntityType::Point), 2) << "the corners are marked";
    c().lbDown(50, 30);
    EXPECT_EQ(frame.prompts.back(),
              QStringLiteral("Đã chọn điểm, thứ:3, kích chuột trái lấy điểm tiếp theo, hoặc kích chuột phải để xử lý..."));
    clickRegion({{0, 30}});
    const auto points = placed();
    // Nodes on the edge of the region are left out: of 0 to 50 by 0 to 30 at a spacing of 10, 4 ×
    // 2 remain.
    ASSERT_EQ(points.size(), 8u);   // northings 10, 20; eastings 10 … 40
    for (size_t k = 0; k < points.size(); ++k) {
        // The numbers follow the order of insertion, from 41 to 48.
        EXPECT_EQ(points[k].name, QString::number(41 + int(k)));
        EXPECT_DOUBLE_EQ(points[k].z, 100 + points[k].e / 10);
    }
    EXPECT_EQ(points.front().n, 10);
    EXPECT_EQ(points.back().e, 40);
    EXPECT_EQ(entitiesOn("DiemBD", EntityType::Insert), 8);
    EXPECT_EQ(entitiesOn("DiemBao_Tam", EntityType::Point), 0) << "the corner marks are erased";

    // two corners: nothing placed, the marks go all the same
    ASSERT_TRUE(StartRegionTool(frame, 1));
    clickRegion({{60, 60}, {90, 90}});
    // Still the eight blocks of the first region.
    EXPECT_EQ(placed().size(), 8u);
    EXPECT_EQ(entitiesOn("DiemBao_Tam", EntityType::Point), 0);
}

TEST_F(RegionTools, AClickedRegionAtATypedControlElevation)
{
    int asked = 0;
    // the form's reduced layout, answered with 7
    drawing::autoPointDialog() = [&](drawing::AutoPointLayout layout, bool) {
        // Counts the showings with the expected layout only, then sets the height as the user
        // would. Returning true stands for a confirmed form.
        asked += layout == drawing::AutoPointLayout::FormNotDefault;
        settings().AutoPointControlHeight = 7;
        return true;
    };
    form.setHeightSource(0);
    ASSERT_TRUE(action("ChenVdiemTichchuotDCao"));
    clickRegion({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
    EXPECT_EQ(asked, 1);
    const auto points = placed();
    // Inside 30 by 30 at a spacing of 10, the nodes 10 and 20 in both directions give four points.
    ASSERT_EQ(points.size(), 4u);
    for (const Placed& p : points) {
        // A deviation of 0.20 spreads the height by -20 to +19 whole centimetres, so the upper end
        // is 7.19 and not 7.20.
        EXPECT_GE(p.z, 6.80 - 1e-9);
        EXPECT_LE(p.z, 7.19 + 1e-9);
        EXPECT_NEAR(p.z * 100, std::round(p.z * 100), 1e-6) << "whole centimetres";
    }
}

TEST_F(RegionTools, PickedPolylinesAreFilledOnlyWhereTheyHoldAControlElevation)
{
    polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}});
    polyline({{60, 60}, {90, 60}, {90, 90}, {60, 90}});
    doc().AddText(QStringLiteral("12.5"), 15, 15, 0, 1);
    // This text holds no number, so the second polyline has no control elevation and stays empty.
    doc().AddText(QStringLiteral("abc"), 75, 75, 0, 1);
    form.setHeightSource(1);
    ASSERT_TRUE(action("ChenVdiemPLDCao"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 2020);
    c().lbDown(20, 0);   // an edge of each polyline
    c().lbDown(75, 60);
    EXPECT_EQ(frame.prompts.back(), QStringLiteral("Đã chọn Xong, kích chuột phải để xử lý chèn điểm..."));
    c().rbDown();
    const auto points = placed();
    ASSERT_EQ(points.size(), 6u);   // northings 10, 20; eastings 10, 20, 30
    for (const Placed& p : points) {
        EXPECT_LT(p.e, 40);
        EXPECT_GE(p.z, 12.30 - 1e-9);
        EXPECT_LE(p.z, 12.69 + 1e-9);
    }
    // Numbering began at 1 and six points were placed, which leaves 7 as the next.
    EXPECT_EQ(form.Edit8->text(), QStringLiteral("7")) << "the next free number";
    EXPECT_TRUE(state().RegionList.empty());
    EXPECT_TRUE(doc().selection().empty());

    // at the model's elevations both are filled
    ASSERT_TRUE(StartRegionTool(frame, 2));
    c().lbDown(20, 0);
    c().lbDown(75, 60);
    c().rbDown();
    // Six points from the first run, six more in the same polyline and four in the 30 by 30 one.
    // Points already there do not stop a second fill.
    EXPECT_EQ(placed().size(), 6u + 6u + 4u);
    const QJsonObject r = ezdxfAudit(doc());
    EXPECT_EQ(r.value(QStringLiteral("errors")).toInt(), 0);
    EXPECT_EQ(r.value(QStringLiteral("layers")).toObject().value(QStringLiteral("DiemBD:INSERT")).toInt(), 16);
}

TEST_F(RegionTools, TheFormComesFirstAndItsFirstNumberLeadsEveryFill)
{
    // A spacing of 0 marks settings that were never confirmed, which makes the tool show the form
    // before it starts.
    settings().AutoPointSpacing = 0;   // never confirmed
    WhenShown shown(form, [this](int) {
        form.Edit4->setText(QStringLiteral("10"));
        form.Edit5->setText(QStringLiteral("0"));
        form.Edit8->setText(QStringLiteral("5"));
        // OK has to close the form, or the next tick would count a second showing.
        form.OK->click();
    });
    const auto names = [this] {
        QStringList out;
        for (const Placed& p : placed())
            out << p.name;
        return out;
    };
    ASSERT_TRUE(StartRegionTool(frame, 1));
    EXPECT_EQ(shown.showings, 1);
    clickRegion({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
    EXPECT_EQ(names(), (QStringList{"5", "6", "7", "8"}));
    // once confirmed the form stays away, and a clicked region numbers from its first number again
    ASSERT_TRUE(StartRegionTool(frame, 1));
    clickRegion({{50, 50}, {80, 50}, {80, 80}, {50, 80}});
    EXPECT_EQ(shown.showings, 1);
    // The clicked region left the first number in the form at 5, so the second region repeats the
    // names of the first. mid(4) skips those.
    EXPECT_EQ(names().mid(4), (QStringList{"5", "6", "7", "8"}));
    // a polyline region writes the next free number back into the form
    polyline({{0, 50}, {40, 50}, {40, 80}, {0, 80}});
    ASSERT_TRUE(StartRegionTool(frame, 2));
    c().lbDown(20, 50);
    c().rbDown();
    // The eastings 10, 20, 30 and northings 60, 70 give six points, numbered 5 to 10, and 11 goes
    // into the form.
    EXPECT_EQ(names().mid(8), (QStringList{"5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(form.Edit8->text(), QStringLiteral("11"));
}
