/*
 * Runs plan drawing commands by name through `TFormDrawing::run` on a `TFrameDrawing` and checks
 * what they leave in the frame's document. Commands that ask for something get their answers from
 * small helpers: one types into the value box on a timer, another replaces the plan form's hook
 * with a function. Clicks go straight to the frame's controller in drawing coordinates, and a
 * right button press ends a pick or a tool. The current tool mode, the house corners, the slope
 * settings and the registered plan hooks live outside the frame, so a test that depends on one
 * sets it or clears it itself.
 */
#include "drawing/ui/plan_actions.h"

#include "drawing/plan_symbols.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_dialogs.h"
#include "drawing/ui/value_box.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"

#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

using namespace platform::cad;

namespace {

QString support() { return QString(BRELKO_SOURCE_DIR) + "/resources/Support"; }

// Types `entries` into the frame's value box, one each time it waits.
struct ValueAnswers {
    // Used front to back, one per prompt; `prompts` grows in step, so `prompts[i]` is the question
    // that the i-th entry answered.
    std::deque<QString> entries;
    QStringList prompts;
    QTimer timer;
    // The timer can fire only while an event loop runs, so the typing happens while a command
    // waits for its value. The lambda keeps references to this object and to the frame, so declare
    // the helper after the frame: it is then destroyed first and the timer stops with it.
    ValueAnswers(TFrameDrawing& frame, std::initializer_list<const char*> e)
    {
        for (const char* s : e)
            entries.push_back(QString::fromUtf8(s));
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, &frame] {
            auto* box = frame.findChild<TNhapDC*>();
            // A tick that finds no box, or a box that is not waiting, leaves the queue alone, so
            // an entry is not spent before a question is there to take it.
            if (!box || !box->isWaiting() || entries.empty())
                return;
            // The prompt is read before Return is sent, because accepting the entry ends this wait
            // and the box may move on to another question.
            prompts << box->promptText();
            box->setEntry(entries.front());
            entries.pop_front();
            box->Edit2KeyDown(Qt::Key_Return);
        });
        timer.start();
    }
};

// The plan form answered without a window.
struct PlanAnswers {
    // Member initializers run before the constructor body, so this copy holds the hooks as they
    // were before `planPoints` is replaced below.
    PlanForms saved = planForms();
    bool cancel = false;
    PlanAnswers()
    {
        // `cancel` is read at each call, not at construction, so a test can switch between
        // cancelling and accepting while one helper stays in place. An empty optional stands for
        // the cancelled form.
        planForms().planPoints = [this](drawing::PointKind kind, bool, const QStringList&) -> std::optional<drawing::TextPointOptions> {
            if (cancel)
                return std::nullopt;
            drawing::TextPointOptions o;
            o.plan.layer = drawing::PlanLayerOf(kind);
            o.plan.blockFile = drawing::PlanBlockFileOf(kind);
            o.plan.supportFolder = support();
            o.plan.decimals = 3;
            return o;
        };
    }
    // The installed lambda captures `this`, so the saved hooks must go back before the object
    // dies.
    ~PlanAnswers() { planForms() = saved; }
};

// The block's name is upper-cased before the comparison and `name` is not, so pass it in capitals:
// "POINT" also counts inserts of a block called "Point", while "Point" would count none.
int insertsNamed(const CadDocument& doc, const char* name)
{
    int n = 0;
    doc.forEachEntity([&](const Entity& e) {
        n += e.type == EntityType::Insert && doc.BlockGetName(e.shape().block).toUpper() == QLatin1String(name);
    });
    return n;
}

} // namespace

TEST(PlanActions, ConversionsRunOnTheDrawingAndCancelChangesNothing)
{
    TFrameDrawing frame;
    TFormDrawing module;
    platform::ScriptedDialogs dialogs;
    PlanAnswers answers;
    CadDocument& doc = *frame.document();
    // The block comes from the support folder's file, and the name lookup on the next line depends
    // on it having been added.
    ASSERT_GE(doc.AddBlockFile(support() + QStringLiteral("/POINT.dxf")), 0);
    const int p = doc.GetBlockByName(QStringLiteral("POINT"));
    CadDocument::AttPutDefValue(doc.BlockGetAttrib(p, QStringLiteral("ELEV")), QStringLiteral("12.346"));
    doc.AddInsBlock(p, 10, 20, 12.346, 1, 0);
    doc.AddInsBlock(p, 11, 21, 12.346, 1, 0);

    answers.cancel = true;
    // `run` still returns true when the form is cancelled: the result says that the command was
    // carried out, not that it changed the drawing.
    ASSERT_TRUE(module.run(QStringLiteral("PointToPointx"), &frame));
    EXPECT_EQ(insertsNamed(doc, "POINT"), 2);
    answers.cancel = false;
    ASSERT_TRUE(module.run(QStringLiteral("PointToPointx"), &frame));
    EXPECT_EQ(insertsNamed(doc, "POINT"), 0);
    EXPECT_EQ(insertsNamed(doc, "POINTX"), 2);
    // one undo step for the whole run
    ASSERT_TRUE(module.run(QStringLiteral("UndoCad"), &frame));
    // Two inserts were converted, and a single `UndoCad` has to bring both back. With one undo
    // step per insert, one of each block would be left here.
    EXPECT_EQ(insertsNamed(doc, "POINT"), 2);
    EXPECT_EQ(insertsNamed(doc, "POINTX"), 0);
}

TEST(PlanActions, ElevationShiftAsksTheDifference)
{
    TFrameDrawing frame;
    TFormDrawing module;
    platform::ScriptedDialogs dialogs;
    CadDocument& doc = *frame.document();
    Block b;
    b.name = QStringLiteral("Point");
    AttribDef d;
    d.tag = QStringLiteral("ELEV");
    d.defaultValue = QStringLiteral("7");
    b.attribs.push_back(d);
    const int p = doc.addBlock(b);
    const EntityId id = doc.AddInsBlock(p, 1, 2, 7, 1, 0);
    // One entry is enough, since the command asks for one difference and applies it to the insert;
    // the prompt count below confirms that it asked only once.
    ValueAnswers values(frame, {"0.5"});
    ASSERT_TRUE(module.run(QStringLiteral("NangHaDSD"), &frame));
    // 7 + 0.5 = 7.5. The attribute text was "7", without decimals, and is expected as the rounded
    // "8", while the insertion point keeps the exact 7.5. Later arithmetic should therefore start
    // from the z value and not from the text.
    EXPECT_EQ(doc.insertAttribValue(id, QStringLiteral("ELEV")), "8");
    EXPECT_DOUBLE_EQ(doc.entity(id)->v[0].z, 7.5);
    ASSERT_EQ(values.prompts.size(), 1);
    EXPECT_EQ(values.prompts[0].trimmed(), QStringLiteral("Nhập chênh cao:"));
}

TEST(PlanActions, TwoPointHouseFromClicks)
{
    TFrameDrawing frame;
    TFormDrawing module;
    platform::ScriptedDialogs dialogs;
    CadDocument& doc = *frame.document();
    // The answers must stand in the order of the questions: the depth of the house first, then the
    // text for its kind.
    ValueAnswers values(frame, {"4", "n"});
    ASSERT_TRUE(module.run(QStringLiteral("Nha2"), &frame));
    CadController& c = *frame.controller();
    // With snap on, a click could be pulled to a nearby point; the corner checks below need the
    // clicks to land exactly where they are given.
    c.SnapPutOn(false);
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 107);
    // (east, north): corners (0, 0) and (10, 0) north 0, the side to the south
    c.lbDown(0, 0);
    c.lbDown(10, 0);
    c.lbDown(5, -5);
    c.rbDown();
    int lines = 0;
    doc.forEachEntity([&](const Entity& e) { lines += e.type == EntityType::Line; });
    EXPECT_EQ(lines, 9);   // the outline and the tiled roof
    const drawing::HouseState& h = drawing::houseState();
    // `X` holds north, so this is the third corner's distance south of the front wall. The click
    // at (5, -5) only chooses the side; the depth is the typed 4, hence -4 and not -5.
    EXPECT_NEAR(h.X[3], -4, 1e-9);
    EXPECT_EQ(doc.LayerGetName(doc.curLayer()), "Nha");
}

TEST(PlanActions, DoubleSlopeBetweenTwoPickedLines)
{
    TFrameDrawing frame;
    TFormDrawing module;
    platform::ScriptedDialogs dialogs;
    CadDocument& doc = *frame.document();
    doc.AddLine(0, 0, 0, 20, 0, 0);
    doc.AddLine(0, 10, 0, 20, 10, 0);
    // The picks below hit lines by their position on the screen, so the view has to contain both
    // lines first.
    frame.controller()->zoomExtents();
    ASSERT_TRUE(module.run(QStringLiteral("Taluykep"), &frame));
    CadController& c = *frame.controller();
    // The cursor is moved onto the line before the click, as a user would do, so the controller
    // has seen the position by the time the button goes down.
    c.mouseMoveDrawing(7, 0);
    c.lbDown(7, 0);
    c.mouseMoveDrawing(7, 10);
    c.lbDown(7, 10);
    c.rbDown();
    int ticks = 0;
    doc.forEachEntity([&](const Entity& e) { ticks += e.type == EntityType::Line && doc.LayerGetName(e.layer) == "Taluy"; });
    // The lines are 20 long: a tick at each whole unit from 0 to 20, both ends counted, gives 21.
    // The two source lines are not on layer "Taluy" and stay out of the count.
    EXPECT_EQ(ticks, 21);
}

TEST(PlanActions, SingleSlopePickThenSide)
{
    TFrameDrawing frame;
    TFormDrawing module;
    platform::ScriptedDialogs dialogs;
    CadDocument& doc = *frame.document();
    // The length is deliberately not a multiple of the spacing: with ticks 1 apart they fall at 0,
    // 1, ... 10, which makes 11, and the last half unit gets none.
    doc.AddLine(0, 0, 0, 10.5, 0, 0);
    frame.controller()->zoomExtents();
    ASSERT_TRUE(module.run(QStringLiteral("Taluydon"), &frame));
    CadController& c = *frame.controller();
    c.mouseMoveDrawing(5, 0);
    c.lbDown(5, 0);
    c.rbDown();   // the picks end; the side click follows
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 116);
    // Snap is turned off only after the line has been picked, so that the side click keeps its own
    // position and is not drawn back onto the line.
    c.SnapPutOn(false);
    c.lbDown(5, -3);
    c.rbDown();
    int ticks = 0;
    doc.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Line && doc.LayerGetName(e.layer) == "Taluy") {
            ++ticks;
            // `v[1]` is the end of the tick away from the edge. The side click was at y = -3, so
            // each tick has to run to negative y.
            EXPECT_LT(e.v[1].y, 0);
        }
    });
    EXPECT_EQ(ticks, 11);
}

TEST(PlanActions, SlopeSettingsRefuseASpacingOfZero)
{
    platform::ScriptedDialogs dialogs;
    TFormSetTL form;
    form.sEdit5->setText(QStringLiteral("0"));
    // `Store` returns the message for the user, and an empty string means the values were
    // accepted. After a refusal the spacing in use must still be the earlier 1.
    EXPECT_FALSE(form.Store().isEmpty());
    EXPECT_DOUBLE_EQ(drawing::slopeSettings().Spacing, 1);
    form.sEdit5->setText(QStringLiteral("1"));
    form.sEdit1->setText(QStringLiteral("3"));
    EXPECT_TRUE(form.Store().isEmpty());
    // The stored value is the box's number plus one: 3 gives 4, and the 1 entered below gives 2.
    // Zero would thus still be a usable entry, while -1 would give 0 and is refused.
    EXPECT_EQ(drawing::slopeSettings().LongEvery, 4);
    form.sEdit1->setText(QStringLiteral("-1"));
    EXPECT_FALSE(form.Store().isEmpty());
    form.sEdit1->setText(QStringLiteral("1"));
    EXPECT_TRUE(form.Store().isEmpty());
    EXPECT_EQ(drawing::slopeSettings().LongEvery, 2);
}

TEST(PlanActions, RouteActionsWaitForTheirModule)
{
    TFrameDrawing frame;
    TFormDrawing& module = formDrawing();   // the module the hooks refresh
    platform::ScriptedDialogs dialogs;
    // An action that belongs to a module is unavailable until that module registers its hook,
    // whereas "Nha2" needs none and is available from the start.
    EXPECT_FALSE(TFormDrawing::available(QStringLiteral("Phatsinhthemcoc")));
    EXPECT_FALSE(module.action(QStringLiteral("Taobemat"))->isEnabled());
    EXPECT_TRUE(TFormDrawing::available(QStringLiteral("Nha2")));

    // Captured by reference in the hook, so changing `elements` later changes what the next query
    // returns without registering again.
    int elements = 0, format = 3;
    QStringList ran;
    std::vector<int> arguments;
    // The first function carries out an operation and the second answers a query with a number.
    // Both lists grow in the same call, so `ran[i]` and `arguments[i]` belong together.
    registerPlanHook(QStringLiteral("route"),
                     {[&](TFrameDrawing*, const QString& op, int arg) { ran << op, arguments.push_back(arg); },
                      [&](TFrameDrawing*, const QString& q) { return q == QLatin1String("Alignment") ? elements : format; }});
    // Registering the hook alone enables the action; nothing else is called in between.
    EXPECT_TRUE(module.action(QStringLiteral("Phatsinhthemcoc"))->isEnabled());
    // Set to a known value so that the check after the run can show that the refused command did
    // not start its tool.
    drawing::toolState().DrawingToolMode = 0;
    ASSERT_TRUE(module.run(QStringLiteral("Phatsinhthemcoc"), &frame));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Chưa chọn tuyến, đặt lý trình đầu"));
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("BRELKO2019"));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 0);
    // With no alignment elements the command stops at its message, before it reaches the hook.
    EXPECT_TRUE(ran.isEmpty());

    ASSERT_TRUE(module.run(QStringLiteral("Ghilytrinhtuyen"), &frame));
    ASSERT_EQ(ran.size(), 1);
    EXPECT_EQ(ran[0], QStringLiteral("Railytrinh"));
    // The 3 is the hook's own answer to a query other than "Alignment", handed back to it as the
    // argument of the operation.
    EXPECT_EQ(arguments[0], 3);

    // the curve table needs no drawing
    const auto active = TFormDrawing::activeFrame();
    TFormDrawing::activeFrame() = nullptr;
    EXPECT_TRUE(module.run(QStringLiteral("Chenbangduongcong")));
    // The active frame is shared by the program, so it is put back before the next assertion,
    // which could end the test early.
    TFormDrawing::activeFrame() = active;
    ASSERT_EQ(ran.size(), 2);
    EXPECT_EQ(ran[1], QStringLiteral("TinhytctoBang"));

    elements = 2;
    ASSERT_TRUE(module.run(QStringLiteral("Phatsinhthemcoc"), &frame));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 204);
    EXPECT_EQ(frame.controller()->snapMode(), 16);
    // An empty hook takes the registration back. This must happen before the test ends, because
    // the registered functions refer to its local variables.
    registerPlanHook(QStringLiteral("route"), {});
    EXPECT_FALSE(module.action(QStringLiteral("Phatsinhthemcoc"))->isEnabled());
}

// The page's own steps are set when its frame is made: a step another module
// sets on one of the page's modes before the page's first action stays, and
// fires when that mode ends.
TEST(PlanActions, AStepSetBeforeThePagesFirstActionStillFires)
{
    TFrameDrawing frame;
    TFormDrawing module;
    platform::ScriptedDialogs dialogs;
    CadDocument& doc = *frame.document();
    doc.AddLine(0, 0, 0, 10, 0, 0);
    const EntityId second = doc.AddLine(0, 5, 0, 10, 5, 0);
    int fired = 0;
    QStringList hooked;
    registerPlanHook(QStringLiteral("kml"), {[&](TFrameDrawing*, const QString& op, int) { hooked << op; },
                                             [](TFrameDrawing*, const QString&) { return 0; }});
    // Set after the frame exists but before the first action: the order under test. Were the page
    // to install its own steps only at its first action, this one would be overwritten and `fired`
    // would stay 0.
    drawing::toolProtocol().setFinish(3500, [&](drawing::ToolContext&) { ++fired; });
    ASSERT_TRUE(module.run(QStringLiteral("DwgToGmapSelection"), &frame));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 3500);
    doc.SelectEntity(second);
    frame.controller()->rbDown();  // the selection is made
    EXPECT_EQ(fired, 1) << "the step set before the page's first action";
    // A single name in the list means the hook ran when the command started and not again when the
    // mode ended.
    EXPECT_EQ(hooked.join(QLatin1Char(',')).toStdString(), "DwgToGmapSelection") << "the owner readied, the page's own end replaced";
    registerPlanHook(QStringLiteral("kml"), {});
}
