// Every numbered command driven by a short script of clicks and typed lines;
// the events, prompts and messages it raises and the drawing it leaves are
// compared as one trace, so a change in any step of any command shows.

#include "platform/cad/controller.h"
#include "platform/core/numtext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::cad;

namespace {

// Three fixed decimals turn the numbers into text that can be compared exactly. Differences too
// small to reach the third decimal vanish: an extents scale of 72.7272... reads 72.727, and a
// coordinate of 6e-17 left by a rotation reads 0.000. A finer check of geometry needs a test of
// its own.
QString n3(double v) { return platform::formatFixed(v, 3); }

// Builds the one line that stands for an entity at the end of a trace. The first part is written
// for all types; the rest is added only where it applies, so a plain line stays short. Layer,
// colour and lineweight are not written, so a command that changes only those leaves the same
// trace.
QString describe(const Entity& e)
{
    // Each vertex is one comma-joined group and the groups are joined by blanks, so a line from
    // the origin to 3,4 at height 1 reads [0.000,0.000,0.000 3.000,4.000,1.000].
    QStringList pts;
    for (const Vertex& p : e.v)
        pts << QStringLiteral("%1,%2,%3").arg(n3(p.x), n3(p.y), n3(p.z));
    // The type is written as its enum number: in the table t1 is a point, t2 a line, t3 a
    // polyline, t4 a circle or arc and t19 an mtext. Renumbering EntityType would therefore change
    // the expected lines even if the commands behave as before.
    QString s = QStringLiteral("#%1 t%2 [%3]").arg(e.id).arg(int(e.type)).arg(pts.join(QLatin1Char(' ')));
    // Circles and arcs share one type and differ by the kind: k1 with a sweep of 360 is a circle,
    // k2 an arc. Angles are in degrees and the sweep runs counter-clockwise. With centre 0,0 and
    // start 1,0, an end at 0,1 gives s90.000, while an end at 0,-1 gives s270.000 and not a
    // quarter turn backwards.
    if (e.type == EntityType::Arc)
        s += QStringLiteral(" k%1 r%2 a%3 s%4").arg(int(e.shape().arcKind)).arg(n3(e.shape().radius), n3(e.shape().startAngle), n3(e.shape().sweep));
    // Separates a closed polyline from an open one through the same vertices, as the vertex list
    // does not repeat the first point at its end.
    if (e.closed) s += QStringLiteral(" closed");
    // The text goes through a format string of its own and is then appended, so a percent sign
    // with a digit inside it is not taken for a placeholder of the parts before it.
    if (!e.shape().text.isEmpty()) s += QStringLiteral(" \"%1\"").arg(e.shape().text);
    // Rotation is written for inserts and single texts, even when it is zero. An mtext has another
    // type, so its expected line ends at the quoted text.
    if (e.type == EntityType::Insert || e.type == EntityType::Text) s += QStringLiteral(" rot%1").arg(n3(e.shape().rotation));
    // The selection left behind is part of what a command must get right: copy and mirror leave
    // the originals selected and their new entities not. In the window case, corners from left to
    // right take the line that lies wholly inside, while corners from right to left, 11,6 to 5,-1,
    // also take both lines that are only partly inside.
    if (e.selected) s += QStringLiteral(" sel");
    return s;
}

// The script: "x,y" clicks, "t:..." types a line, "R" right click, "E" Esc,
// "X:n" runs command n, "M:x,y" moves the mouse.
QStringList run(const std::function<void(CadDocument&)>& setup, const QStringList& script)
{
    // The document is declared before the controller that holds a pointer to it, so it is
    // destroyed after it. Both are new for each run, which is why ids start at 1 in each case.
    CadDocument d;
    // Setup runs before the controller exists and before any handler is connected, so what it
    // draws or selects raises no line in the trace. An empty function means a blank drawing.
    if (setup) setup(d);
    CadController c(&d);
    // A fixed scale makes the view results predictable: zooming in gives 20, zooming out gives 10
    // again. It is set before viewChanged is connected, so it writes no view line itself. The zoom
    // figures in the table depend on it, as does how near a click or the mouse must come to an
    // entity, if that reach is measured on the screen.
    c.viewport().scale = 10;
    // The handlers below append to this one list, so its order is the order in which the events
    // were raised. Swapping two events in a command shows even if the resulting drawing is the
    // same.
    QStringList trace;
    // The second number is the count of clicks for commands that take a fixed count: 2 for the
    // circle by diameter, 3 for the arcs. It is 0 for chains of open length, for commands that run
    // at once and for those that may first ask for a selection.
    QObject::connect(&c, &CadController::OnCmdStart, [&](int cmd, int n) { trace << QStringLiteral("start %1 %2").arg(cmd).arg(n); });
    // Steps count from 1 and include picks made while selecting, so in the move that selects first
    // the base point is click 2. The point is the one the command uses: with snapping on, a click
    // at 0.2,0.1 is reported as 0.000,0.000. A typed value is reported as a click too: diameter 4
    // from the origin as 4,0 and a rotation of -90 as 0,-1.
    QObject::connect(&c, &CadController::OnCmdLBDown, [&](int cmd, int step, double* x, double* y, double* z) {
        trace << QStringLiteral("click %1 %2 %3,%4,%5").arg(cmd).arg(step).arg(n3(*x), n3(*y), n3(*z));
    });
    // Raised after the prompt has been cleared. View and snap commands such as 103 or 401 run
    // without a start or a finish line.
    QObject::connect(&c, &CadController::OnCmdFinish, [&](int cmd) { trace << QStringLiteral("finish %1").arg(cmd); });
    // In most commands the entity follows the click that completes it, but point input reports the
    // entity first and the click second. The expected traces keep that difference.
    QObject::connect(&c, &CadController::OnEntCreate, [&](EntityId id) { trace << QStringLiteral("created %1").arg(id); });
    // Messages carry results as well as refusals. The measure case goes from 0,0,1 to 3,4,3 and
    // reports 5.000 with a height difference of 2.000, so the distance is taken in plan. The area
    // case 0,0 4,0 4,3 gives 4 * 3 / 2 = 6 and a perimeter of 4 + 3 + 5 = 12.
    QObject::connect(&c, &CadController::commandMessage, [&](const QString& m) { trace << QStringLiteral("say ") + m; });
    // Ending a command empties the prompt, which is written as "ask " with its trailing blank. The
    // expected lists must keep that blank, as the strings are compared exactly.
    QObject::connect(&c, &CadController::promptChanged, [&](const QString& p) { trace << QStringLiteral("ask ") + p; });
    QObject::connect(&c, &CadController::dialogRequested, [&](int cmd) { trace << QStringLiteral("dialog %1").arg(cmd); });
    // Writes the view after each change. A zoom window from 0,0 to 10,20 gives 5.000,10.000, its
    // middle; a pan from 0,0 to 5,5 gives -5.000,-5.000, because the view moves against the drag.
    // Zooming to the selected line alone differs from the extents of both lines in the second
    // value, 0 against 2.5.
    QObject::connect(&c, &CadController::viewChanged, [&] {
        const auto s = c.viewport().state();
        trace << QStringLiteral("view %1,%2 x%3").arg(n3(s.cx), n3(s.cy), n3(s.scale));
    });
    // The steps run one after another in the calling thread, and each handler is called directly,
    // so all lines of one step are in the trace before the next step starts.
    for (const QString& step : script) {
        // The fixed words and prefixes are tested first, and whatever is left is taken as a click.
        // A new kind of step therefore needs its branch before the last else, or it would be read
        // as coordinates.
        if (step == QLatin1String("R")) c.rbDown();
        else if (step == QLatin1String("E")) c.escape();
        else if (step.startsWith(QLatin1String("t:"))) c.enterText(step.mid(2));
        else if (step.startsWith(QLatin1String("X:"))) trace << QStringLiteral("-> %1").arg(c.Execute(step.mid(2).toInt()));
        else if (step.startsWith(QLatin1String("M:"))) {
            // The marker is read after the move has been handled, since the move sets it. With the
            // snap on, 0.2,0.1 is near the end of the first line and gives "marker 2 0.000,0.000".
            const QStringList xy = step.mid(2).split(QLatin1Char(','));
            c.mouseMoveDrawing(xy[0].toDouble(), xy[1].toDouble());
            const Point3 m = c.snapMarkerPoint();
            trace << (c.hasSnapMarker() ? QStringLiteral("marker %1 %2,%3").arg(c.snapMarkerKind()).arg(n3(m.x), n3(m.y))
                                        : QStringLiteral("no marker"));
        } else {
            // A click needs at least x and y, because both parts are read without a check. The
            // height is optional and is 0 when left out.
            const QStringList xy = step.split(QLatin1Char(','));
            c.lbDown(xy[0].toDouble(), xy[1].toDouble(), xy.size() > 2 ? xy[2].toDouble() : 0);
        }
    }
    // The closing state shows a command left running and the snap settings. A new controller has
    // mode 19 with snapping off. The mode is a sum of bits that the toggles flip: 401 turns 19
    // into 3, 405 adds 256 to give 259, 409 takes 1 away and leaves 258. Command 410 switches
    // snapping off but keeps the mode, so 402 then gives 256 and switches it on again.
    trace << QStringLiteral("running %1 step %2 snap %3/%4").arg(c.currentCommand()).arg(c.currentStep()).arg(c.snapMode()).arg(c.snapOn());
    // The drawing comes last, after all events. Erased or undone entities are not listed, so a
    // trace that ends with the running line stands for an empty drawing.
    d.forEachEntity([&](const Entity& e) { trace << describe(e); });
    return trace;
}

// One row of the table: a starting drawing, the input and the whole trace it must produce. The
// fields are filled by position, so their order must match the rows.
struct Case {
    const char* name;
    // Left empty for a blank drawing; run tests for that before calling it.
    std::function<void(CadDocument&)> setup;
    QStringList script;
    // Holds the events in order, then the running line, then one line for each entity left.
    QStringList expected;
};

// Gives two horizontal lines, ids 1 and 2, lying 5 apart so that a click at 5,5 picks the second
// alone. The rows rely on these ids: the first entity a command creates here is number 3.
void twoLines(CadDocument& d)
{
    d.AddLine(0, 0, 0, 10, 0, 0);
    d.AddLine(0, 5, 0, 10, 5, 0);
}

// With something already selected, the editing commands skip their selection step: erase acts at
// once, and move or rotate asks for the base point first. The same commands on twoLines cover the
// path that selects first.
void twoLinesFirstSelected(CadDocument& d)
{
    twoLines(d);
    d.SelectEntity(1);
}

} // namespace

TEST(CadCommands, EachCommandRaisesItsEventsAndLeavesItsDrawing)
{
    // Rows are independent of each other. Many come in pairs that pin both sides of a rule: a
    // clicked and a typed diameter must give the same trace, three points in a row must give a
    // message and no circle, and a rectangle without width or a polyline closed with two vertices
    // must create nothing. A refused value, such as a radius of 0, raises no click and leaves the
    // step waiting for the next input.
    const std::vector<Case> cases = {
        {"circle by diameter", {}, {"X:222", "0,0", "4,0"},
         {"start 222 2", "ask Tâm đường tròn:", "-> 1", "click 222 1 0.000,0.000,0.000",
          "ask Đường kính (điểm hoặc số):", "click 222 2 4.000,0.000,0.000", "created 1", "ask ", "finish 222",
          "running 0 step 0 snap 19/0", "#1 t4 [0.000,0.000,0.000] k1 r2.000 a0.000 s360.000"}},
        {"circle by typed diameter", {}, {"X:222", "0,0", "t:4"},
         {"start 222 2", "ask Tâm đường tròn:", "-> 1", "click 222 1 0.000,0.000,0.000",
          "ask Đường kính (điểm hoặc số):", "click 222 2 4.000,0.000,0.000", "created 1", "ask ", "finish 222",
          "running 0 step 0 snap 19/0", "#1 t4 [0.000,0.000,0.000] k1 r2.000 a0.000 s360.000"}},
        {"circle by typed radius refuses zero", {}, {"X:221", "0,0", "t:0", "t:abc", "t:1.5"},
         {"start 221 2", "ask Tâm đường tròn:", "-> 1", "click 221 1 0.000,0.000,0.000",
          "ask Bán kính (điểm hoặc số):", "say Giá trị phải lớn hơn 0.", "say Giá trị không hợp lệ: \"abc\".",
          "click 221 2 1.500,0.000,0.000", "created 1", "ask ", "finish 221", "running 0 step 0 snap 19/0",
          "#1 t4 [0.000,0.000,0.000] k1 r1.500 a0.000 s360.000"}},
        {"circle by two points", {}, {"X:223", "0,0", "4,0"},
         {"start 223 2", "ask Điểm đầu đường kính:", "-> 1", "click 223 1 0.000,0.000,0.000",
          "ask Điểm cuối đường kính:", "click 223 2 4.000,0.000,0.000", "created 1", "ask ", "finish 223",
          "running 0 step 0 snap 19/0", "#1 t4 [2.000,0.000,0.000] k1 r2.000 a0.000 s360.000"}},
        {"circle by three points", {}, {"X:224", "0,0", "2,0", "1,1"},
         {"start 224 3", "ask Điểm thứ nhất:", "-> 1", "click 224 1 0.000,0.000,0.000", "ask Điểm thứ hai:",
          "click 224 2 2.000,0.000,0.000", "ask Điểm thứ ba:", "click 224 3 1.000,1.000,0.000", "created 1", "ask ",
          "finish 224", "running 0 step 0 snap 19/0", "#1 t4 [1.000,0.000,0.000] k1 r1.000 a0.000 s360.000"}},
        {"circle by three points in a row", {}, {"X:224", "0,0", "1,0", "2,0"},
         {"start 224 3", "ask Điểm thứ nhất:", "-> 1", "click 224 1 0.000,0.000,0.000", "ask Điểm thứ hai:",
          "click 224 2 1.000,0.000,0.000", "ask Điểm thứ ba:", "click 224 3 2.000,0.000,0.000",
          "say Ba điểm thẳng hàng: không có đường tròn.", "ask ", "finish 224", "running 0 step 0 snap 19/0"}},
        {"arc by three points", {}, {"X:229", "1,0", "0,1", "-1,0"},
         {"start 229 3", "ask Điểm thứ nhất:", "-> 1", "click 229 1 1.000,0.000,0.000", "ask Điểm thứ hai:",
          "click 229 2 0.000,1.000,0.000", "ask Điểm thứ ba:", "click 229 3 -1.000,0.000,0.000", "created 1", "ask ",
          "finish 229", "running 0 step 0 snap 19/0", "#1 t4 [0.000,0.000,0.000] k2 r1.000 a0.000 s180.000"}},
        {"arc by three points in a row", {}, {"X:229", "0,0", "1,0", "2,0"},
         {"start 229 3", "ask Điểm thứ nhất:", "-> 1", "click 229 1 0.000,0.000,0.000", "ask Điểm thứ hai:",
          "click 229 2 1.000,0.000,0.000", "ask Điểm thứ ba:", "click 229 3 2.000,0.000,0.000",
          "say Ba điểm thẳng hàng: không có cung tròn.", "ask ", "finish 229", "running 0 step 0 snap 19/0"}},
        {"arc start centre end", {}, {"X:230", "1,0", "0,0", "0,1"},
         {"start 230 3", "ask Điểm đầu cung:", "-> 1", "click 230 1 1.000,0.000,0.000", "ask Tâm cung:",
          "click 230 2 0.000,0.000,0.000", "ask Điểm cuối cung:", "click 230 3 0.000,1.000,0.000", "created 1",
          "ask ", "finish 230", "running 0 step 0 snap 19/0", "#1 t4 [0.000,0.000,0.000] k2 r1.000 a0.000 s90.000"}},
        {"arc centre start end", {}, {"X:236", "0,0", "1,0", "0,-1"},
         {"start 236 3", "ask Tâm cung:", "-> 1", "click 236 1 0.000,0.000,0.000", "ask Điểm đầu cung:",
          "click 236 2 1.000,0.000,0.000", "ask Điểm cuối cung:", "click 236 3 0.000,-1.000,0.000", "created 1",
          "ask ", "finish 236", "running 0 step 0 snap 19/0", "#1 t4 [0.000,0.000,0.000] k2 r1.000 a0.000 s270.000"}},
        {"line chain, typed number refused", {}, {"X:205", "0,0", "t:5", "t:3,4,1", "E"},
         {"start 205 0", "ask Điểm đầu:", "-> 1", "click 205 1 0.000,0.000,0.000",
          "ask Điểm tiếp theo (chuột phải để kết thúc):", "say Bước này chờ một điểm.",
          "click 205 2 3.000,4.000,1.000", "created 1", "ask Điểm tiếp theo (chuột phải để kết thúc):", "ask ",
          "finish 205", "running 0 step 0 snap 19/0", "#1 t2 [0.000,0.000,0.000 3.000,4.000,1.000]"}},
        {"rectangle of no width", {}, {"X:212", "0,0", "0,5"},
         {"start 212 2", "ask Góc thứ nhất:", "-> 1", "click 212 1 0.000,0.000,0.000", "ask Góc đối diện:",
          "click 212 2 0.000,5.000,0.000", "ask ", "finish 212", "running 0 step 0 snap 19/0"}},
        {"mtext", {}, {"X:249", "1,2", "t:Hai dòng"},
         {"start 249 1", "ask Điểm chèn chữ:", "-> 1", "click 249 1 1.000,2.000,0.000",
          "ask Nội dung chữ (Enter để ghi):", "created 1", "ask ", "finish 249", "running 0 step 0 snap 19/0",
          "#1 t19 [1.000,2.000,0.000] \"Hai dòng\""}},
        {"text left empty", {}, {"X:245", "1,2", "t:"},
         {"start 245 1", "ask Điểm chèn chữ:", "-> 1", "click 245 1 1.000,2.000,0.000",
          "ask Nội dung chữ (Enter để ghi):", "ask ", "finish 245", "running 0 step 0 snap 19/0"}},
        {"polyline kept on Esc", {}, {"X:209", "0,0", "5,0", "5,5", "E"},
         {"start 209 0", "ask Điểm đầu của đường:", "-> 1", "click 209 1 0.000,0.000,0.000",
          "ask Điểm tiếp theo (C: khép kín, chuột phải: kết thúc):", "click 209 2 5.000,0.000,0.000",
          "ask Điểm tiếp theo (C: khép kín, chuột phải: kết thúc):", "click 209 3 5.000,5.000,0.000",
          "ask Điểm tiếp theo (C: khép kín, chuột phải: kết thúc):", "created 1", "ask ", "finish 209",
          "running 0 step 0 snap 19/0", "#1 t3 [0.000,0.000,0.000 5.000,0.000,0.000 5.000,5.000,0.000]"}},
        {"polyline of one vertex", {}, {"X:209", "0,0", "R"},
         {"start 209 0", "ask Điểm đầu của đường:", "-> 1", "click 209 1 0.000,0.000,0.000",
          "ask Điểm tiếp theo (C: khép kín, chuột phải: kết thúc):", "ask ", "finish 209",
          "running 0 step 0 snap 19/0"}},
        {"polyline closed with two vertices", {}, {"X:209", "0,0", "5,0", "t:C"},
         {"start 209 0", "ask Điểm đầu của đường:", "-> 1", "click 209 1 0.000,0.000,0.000",
          "ask Điểm tiếp theo (C: khép kín, chuột phải: kết thúc):", "click 209 2 5.000,0.000,0.000",
          "ask Điểm tiếp theo (C: khép kín, chuột phải: kết thúc):", "ask ", "finish 209",
          "running 0 step 0 snap 19/0"}},
        {"point input", {}, {"X:201", "1,1,2", "t:3,4", "R"},
         {"start 201 0", "ask Chọn điểm:", "-> 1", "created 1", "click 201 1 1.000,1.000,2.000", "created 2",
          "click 201 2 3.000,4.000,0.000", "ask ", "finish 201", "running 0 step 0 snap 19/0",
          "#1 t1 [1.000,1.000,2.000]", "#2 t1 [3.000,4.000,0.000]"}},
        {"pick", twoLines, {"X:501", "5,0.2", "5,9", "R"},
         {"start 501 0", "ask Chọn đối tượng:", "-> 1", "click 501 1 5.000,0.200,0.000",
          "click 501 2 5.000,9.000,0.000", "ask ", "finish 501", "running 0 step 0 snap 19/0",
          "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000]", "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]"}},
        {"window select then crossing", twoLines, {"X:502", "-1,-1", "11,1", "11,6", "5,-1", "R"},
         {"start 502 0", "ask Góc thứ nhất của cửa sổ chọn:", "-> 1", "click 502 1 -1.000,-1.000,0.000",
          "ask Góc đối diện:", "click 502 2 11.000,1.000,0.000", "say Đã chọn 1 đối tượng.",
          "ask Góc thứ nhất của cửa sổ chọn (chuột phải để kết thúc):", "click 502 3 11.000,6.000,0.000",
          "ask Góc đối diện:", "click 502 4 5.000,-1.000,0.000", "say Đã chọn 2 đối tượng.",
          "ask Góc thứ nhất của cửa sổ chọn (chuột phải để kết thúc):", "ask ", "finish 502",
          "running 0 step 0 snap 19/0", "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000] sel",
          "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000] sel"}},
        {"zoom window", {}, {"X:106", "0,0", "10,20"},
         {"start 106 2", "ask Góc thứ nhất của cửa sổ phóng:", "-> 1", "click 106 1 0.000,0.000,0.000",
          "ask Góc đối diện:", "click 106 2 10.000,20.000,0.000", "view 5.000,10.000 x30.000", "ask ", "finish 106",
          "running 0 step 0 snap 19/0"}},
        {"zoom drag", {}, {"X:107", "0,0", "0,30"},
         {"start 107 2", "ask Điểm gốc (kéo lên phóng to, xuống thu nhỏ):", "-> 1", "click 107 1 0.000,0.000,0.000",
          "ask Điểm thứ hai:", "click 107 2 0.000,30.000,0.000", "view 0.000,0.000 x20.000", "ask ", "finish 107",
          "running 0 step 0 snap 19/0"}},
        {"pan", {}, {"X:111", "0,0", "5,5"},
         {"start 111 2", "ask Điểm gốc dịch chuyển màn hình:", "-> 1", "click 111 1 0.000,0.000,0.000",
          "ask Điểm đến:", "click 111 2 5.000,5.000,0.000", "view -5.000,-5.000 x10.000", "ask ", "finish 111",
          "running 0 step 0 snap 19/0"}},
        {"centre", {}, {"X:112", "7,8"},
         {"start 112 1", "ask Điểm đặt giữa màn hình:", "-> 1", "click 112 1 7.000,8.000,0.000",
          "view 7.000,8.000 x10.000", "ask ", "finish 112", "running 0 step 0 snap 19/0"}},
        {"zoom in, out, previous, extents, selection", twoLinesFirstSelected, {"X:103", "X:104", "X:105", "X:102", "X:108"},
         {"view 0.000,0.000 x20.000", "-> 1", "view 0.000,0.000 x10.000", "-> 1", "view 0.000,0.000 x20.000", "-> 1",
          "view 5.000,2.500 x72.727", "-> 1", "view 5.000,0.000 x72.727", "-> 1", "running 0 step 0 snap 19/0",
          "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000] sel", "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]"}},
        {"measure", {}, {"X:952", "0,0,1", "3,4,3", "R"},
         {"start 952 0", "ask Điểm đầu đo khoảng cách:", "-> 1", "click 952 1 0.000,0.000,1.000",
          "ask Điểm tiếp theo (chuột phải để kết thúc):", "click 952 2 3.000,4.000,3.000",
          "say Khoảng cách = 5.000; chênh cao = 2.000; cộng dồn = 5.000",
          "ask Điểm tiếp theo (chuột phải để kết thúc):", "ask ", "finish 952", "running 0 step 0 snap 19/0"}},
        {"area of clicks", {}, {"X:953", "0,0", "4,0", "4,3", "R"},
         {"start 953 0", "ask Đỉnh thứ nhất của vùng đo diện tích:", "-> 1", "click 953 1 0.000,0.000,0.000",
          "ask Đỉnh tiếp theo (chuột phải để tính):", "click 953 2 4.000,0.000,0.000",
          "ask Đỉnh tiếp theo (chuột phải để tính):", "click 953 3 4.000,3.000,0.000",
          "ask Đỉnh tiếp theo (chuột phải để tính):", "say Diện tích = 6.000; chu vi = 12.000", "ask ", "finish 953",
          "running 0 step 0 snap 19/0"}},
        {"area of the selected polyline",
         [](CadDocument& d) {
             // The document collects vertices one by one and AddPolyline then builds the entity
             // from them, so the list is emptied first.
             d.ClearVertices();
             d.AddVertex(0, 0); d.AddVertex(2, 0); d.AddVertex(2, 2); d.AddVertex(0, 2);
             // The true makes the ring closed, which the trace confirms. The side from 0,2 back to
             // 0,0 then counts, giving a perimeter of 8 for an area of 4.
             d.AddPolyline(0, true);
             // The polyline is the first entity, hence id 1. A right click before any vertex then
             // measures the selected polyline instead of clicked points.
             d.SelectEntity(1);
         },
         {"X:953", "R"},
         {"start 953 0", "ask Đỉnh thứ nhất của vùng đo diện tích:", "-> 1", "say Diện tích = 4.000; chu vi = 8.000",
          "ask ", "finish 953", "running 0 step 0 snap 19/0",
          "#1 t3 [0.000,0.000,0.000 2.000,0.000,0.000 2.000,2.000,0.000 0.000,2.000,0.000] closed sel"}},
        {"undo and redo with nothing", {}, {"X:301", "X:302"},
         {"start 301 0", "say Không còn gì để hoàn tác.", "ask ", "finish 301", "-> 1", "start 302 0",
          "say Không còn gì để làm lại.", "ask ", "finish 302", "-> 1", "running 0 step 0 snap 19/0"}},
        {"undo of a line", {}, {"X:205", "0,0", "1,1", "R", "X:301", "X:302", "X:301"},
         {"start 205 0", "ask Điểm đầu:", "-> 1", "click 205 1 0.000,0.000,0.000",
          "ask Điểm tiếp theo (chuột phải để kết thúc):", "click 205 2 1.000,1.000,0.000", "created 1",
          "ask Điểm tiếp theo (chuột phải để kết thúc):", "ask ", "finish 205", "start 301 0", "ask ", "finish 301",
          "-> 1", "start 302 0", "ask ", "finish 302", "-> 1", "start 301 0", "ask ", "finish 301", "-> 1",
          "running 0 step 0 snap 19/0"}},
        {"select the current layer",
         [](CadDocument& d) {
             // The lines are drawn while the first layer is still current, so they must stay
             // unselected when command 508 selects by layer.
             twoLines(d);
             // The new layer has to become current before the point is added; otherwise all three
             // entities would share a layer and the message would count 3 instead of 1.
             d.SetCurLayer(d.AddLayer(QStringLiteral("B")));
             d.AddPoint(1, 1);
         },
         {"X:508"},
         {"start 508 0", "say Đã chọn 1 đối tượng.", "ask ", "finish 508", "-> 1", "running 0 step 0 snap 19/0",
          "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000]", "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]",
          "#3 t1 [1.000,1.000,0.000] sel"}},
        {"drawing facts", twoLines, {"X:955"},
         {"start 955 0", "say Số đối tượng: 2; số lớp: 1; số khối: 0",
          "say Phạm vi: X 0.000 .. 10.000, Y 0.000 .. 5.000", "ask ", "finish 955", "-> 1",
          "running 0 step 0 snap 19/0", "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000]",
          "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]"}},
        {"dialogs", {}, {"X:306", "X:411", "X:801", "X:901", "X:902"},
         {"start 306 0", "dialog 306", "ask ", "finish 306", "-> 1", "start 411 0", "dialog 411", "ask ",
          "finish 411", "-> 1", "start 801 0", "dialog 801", "ask ", "finish 801", "-> 1", "start 901 0",
          "dialog 901", "ask ", "finish 901", "-> 1", "start 902 0", "dialog 902", "ask ", "finish 902", "-> 1",
          "running 0 step 0 snap 19/0"}},
        {"snap toggles", {}, {"X:401", "X:405", "X:409", "X:410", "X:402"},
         {"say Chế độ bắt điểm: 3", "-> 1", "say Chế độ bắt điểm: 259", "-> 1", "say Chế độ bắt điểm: 258", "-> 1",
          "say Tắt bắt điểm.", "-> 1", "say Chế độ bắt điểm: 256", "-> 1", "running 0 step 0 snap 256/1"}},
        {"unbuilt and typed commands", {}, {"X:947", "t:205", "0,0", "t:xyz", "R", "t:xyz", "t:", "t:1,2"},
         {"say Lệnh 947 chưa có trong chương trình này.", "-> 0", "start 205 0", "ask Điểm đầu:",
          "click 205 1 0.000,0.000,0.000", "ask Điểm tiếp theo (chuột phải để kết thúc):",
          "say Giá trị không hợp lệ: \"xyz\".", "ask ", "finish 205", "say Không hiểu lệnh \"xyz\".",
          // the empty line runs the last typed command again
          "start 205 0", "ask Điểm đầu:", "click 205 1 1.000,2.000,0.000",
          "ask Điểm tiếp theo (chuột phải để kết thúc):", "running 205 step 1 snap 19/0"}},
        {"erase: select first, nothing picked", twoLines, {"X:311", "50,50", "R"},
         {"start 311 0", "ask Chọn đối tượng (chuột phải để kết thúc chọn):", "-> 1",
          "click 311 1 50.000,50.000,0.000", "ask Đã chọn 0 đối tượng; chọn tiếp hoặc chuột phải để tiếp tục:",
          "say Chưa chọn đối tượng nào.", "ask ", "finish 311", "running 0 step 0 snap 19/0",
          "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000]", "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]"}},
        {"erase: select first", twoLines, {"X:311", "5,0", "5,5", "R"},
         {"start 311 0", "ask Chọn đối tượng (chuột phải để kết thúc chọn):", "-> 1",
          "click 311 1 5.000,0.000,0.000", "ask Đã chọn 1 đối tượng; chọn tiếp hoặc chuột phải để tiếp tục:",
          "click 311 2 5.000,5.000,0.000", "ask Đã chọn 2 đối tượng; chọn tiếp hoặc chuột phải để tiếp tục:",
          "say Đã xóa 2 đối tượng.", "ask ", "finish 311", "running 0 step 0 snap 19/0"}},
        {"erase the selection", twoLinesFirstSelected, {"X:311"},
         {"start 311 0", "say Đã xóa 1 đối tượng.", "ask ", "finish 311", "-> 1", "running 0 step 0 snap 19/0",
          "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]"}},
        {"copy twice", twoLinesFirstSelected, {"X:312", "0,0", "0,10", "0,20", "R"},
         {"start 312 0", "ask Điểm gốc:", "-> 1", "click 312 1 0.000,0.000,0.000", "ask Điểm đến:",
          "click 312 2 0.000,10.000,0.000", "created 3", "ask Điểm đến tiếp theo (chuột phải để kết thúc):",
          "click 312 3 0.000,20.000,0.000", "created 4", "ask Điểm đến tiếp theo (chuột phải để kết thúc):", "ask ",
          "finish 312", "running 0 step 0 snap 19/0", "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000] sel",
          "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]", "#3 t2 [0.000,10.000,0.000 10.000,10.000,0.000]",
          "#4 t2 [0.000,20.000,0.000 10.000,20.000,0.000]"}},
        {"move: select first", twoLines, {"X:313", "5,5", "R", "0,0", "3,0"},
         {"start 313 0", "ask Chọn đối tượng (chuột phải để kết thúc chọn):", "-> 1",
          "click 313 1 5.000,5.000,0.000", "ask Đã chọn 1 đối tượng; chọn tiếp hoặc chuột phải để tiếp tục:",
          "ask Điểm gốc:", "click 313 2 0.000,0.000,0.000", "ask Điểm đến:", "click 313 3 3.000,0.000,0.000", "ask ",
          "finish 313", "running 0 step 0 snap 19/0", "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000]",
          "#2 t2 [3.000,5.000,0.000 13.000,5.000,0.000] sel"}},
        {"rotate by a point", twoLinesFirstSelected, {"X:314", "0,0", "0,1"},
         {"start 314 0", "ask Điểm gốc:", "-> 1", "click 314 1 0.000,0.000,0.000", "ask Góc quay (điểm hoặc số độ):",
          "click 314 2 0.000,1.000,0.000", "ask ", "finish 314", "running 0 step 0 snap 19/0",
          "#1 t2 [0.000,0.000,0.000 0.000,10.000,0.000] sel", "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]"}},
        {"rotate by a typed angle", twoLinesFirstSelected, {"X:314", "0,0", "t:-90"},
         {"start 314 0", "ask Điểm gốc:", "-> 1", "click 314 1 0.000,0.000,0.000", "ask Góc quay (điểm hoặc số độ):",
          "click 314 2 0.000,-1.000,0.000", "ask ", "finish 314", "running 0 step 0 snap 19/0",
          "#1 t2 [0.000,0.000,0.000 0.000,-10.000,0.000] sel", "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]"}},
        {"scale by a typed factor", twoLinesFirstSelected, {"X:315", "0,0", "t:-2", "t:2"},
         {"start 315 0", "ask Điểm gốc:", "-> 1", "click 315 1 0.000,0.000,0.000", "ask Hệ số tỷ lệ (điểm hoặc số):",
          "say Giá trị phải lớn hơn 0.", "click 315 2 2.000,0.000,0.000", "ask ", "finish 315",
          "running 0 step 0 snap 19/0", "#1 t2 [0.000,0.000,0.000 20.000,0.000,0.000] sel",
          "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]"}},
        {"mirror", twoLinesFirstSelected, {"X:316", "0,-1", "1,-1"},
         {"start 316 0", "ask Điểm đầu của trục đối xứng:", "-> 1", "click 316 1 0.000,-1.000,0.000",
          "ask Điểm thứ hai của trục đối xứng:", "click 316 2 1.000,-1.000,0.000", "created 3", "ask ", "finish 316",
          "running 0 step 0 snap 19/0", "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000] sel",
          "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]", "#3 t2 [0.000,-2.000,0.000 10.000,-2.000,0.000]"}},
        {"mirror: select first", twoLines, {"X:316", "5,5", "R", "0,-1", "1,-1"},
         {"start 316 0", "ask Chọn đối tượng (chuột phải để kết thúc chọn):", "-> 1",
          "click 316 1 5.000,5.000,0.000", "ask Đã chọn 1 đối tượng; chọn tiếp hoặc chuột phải để tiếp tục:",
          "ask Điểm đầu của trục đối xứng:", "click 316 2 0.000,-1.000,0.000", "ask Điểm thứ hai của trục đối xứng:",
          "click 316 3 1.000,-1.000,0.000", "created 3", "ask ", "finish 316", "running 0 step 0 snap 19/0",
          "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000]", "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000] sel",
          "#3 t2 [0.000,-7.000,0.000 10.000,-7.000,0.000]"}},
        {"a new command ends the running one", {}, {"X:205", "0,0", "X:201", "1,1", "E"},
         {"start 205 0", "ask Điểm đầu:", "-> 1", "click 205 1 0.000,0.000,0.000",
          "ask Điểm tiếp theo (chuột phải để kết thúc):", "ask ", "finish 205", "start 201 0", "ask Chọn điểm:",
          "-> 1", "created 1", "click 201 1 1.000,1.000,0.000", "ask ", "finish 201", "running 0 step 0 snap 19/0",
          "#1 t1 [1.000,1.000,0.000]"}},
        {"snap marker while moving", twoLines, {"X:401", "X:201", "M:0.2,0.1", "0.2,0.1", "E"},
         {"say Chế độ bắt điểm: 3", "-> 1", "start 201 0", "ask Chọn điểm:", "-> 1", "marker 2 0.000,0.000",
          "created 3", "click 201 1 0.000,0.000,0.000", "ask ", "finish 201", "running 0 step 0 snap 3/1",
          "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000]", "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]",
          "#3 t1 [0.000,0.000,0.000]"}},
        {"Esc without a command clears the selection", twoLinesFirstSelected, {"E"},
         {"running 0 step 0 snap 19/0", "#1 t2 [0.000,0.000,0.000 10.000,0.000,0.000]",
          "#2 t2 [0.000,5.000,0.000 10.000,5.000,0.000]"}},
        {"Esc leaves an area unmeasured", {}, {"X:953", "0,0", "4,0", "4,3", "E"},
         {"start 953 0", "ask Đỉnh thứ nhất của vùng đo diện tích:", "-> 1", "click 953 1 0.000,0.000,0.000",
          "ask Đỉnh tiếp theo (chuột phải để tính):", "click 953 2 4.000,0.000,0.000",
          "ask Đỉnh tiếp theo (chuột phải để tính):", "click 953 3 4.000,3.000,0.000",
          "ask Đỉnh tiếp theo (chuột phải để tính):", "ask ", "finish 953", "running 0 step 0 snap 19/0"}},
    };
    // A mismatch does not stop the loop, so one run reports all rows that changed. The message
    // prints the full trace obtained, one line per entry, to be compared with the row.
    for (const Case& k : cases) {
        const QStringList got = run(k.setup, k.script);
        EXPECT_EQ(got, k.expected) << k.name << "\n  got:\n    " << got.join(QStringLiteral("\n    ")).toStdString();
    }
}

// Handlers may call Execute while a command is still inside its own step. When control returns to
// that step, it must notice that another command is now running and neither finish it nor feed it
// the old input. Both ways in are tested: from the creation event and from the click event.
TEST(CadCommands, ACommandStartedByAnEventHandlerIsNotEndedByTheOneBefore)
{
    // a tool that chains its next step from the creation event
    CadDocument d;
    CadController c(&d);
    // Execute ends the running command before it starts the new one, so the polyline is ended from
    // within its own creation event. No point is clicked afterwards, so the handler runs once
    // here.
    QObject::connect(&c, &CadController::OnEntCreate, [&](EntityId) { c.Execute(CmdPointInput); });
    std::vector<int> finished;
    QObject::connect(&c, &CadController::OnCmdFinish, [&](int cmd) { finished.push_back(cmd); });
    // Three vertices are needed, since closing with two creates nothing and the handler would
    // never run. Typing C stores the ring and raises the event.
    c.Execute(CmdPolyline);
    c.lbDown(0, 0);
    c.lbDown(5, 0);
    c.lbDown(5, 5);
    c.enterText(QStringLiteral("C"));
    // Exactly one finish, that of the polyline. A second entry would mean that the returning step
    // had raised it again or had ended the point input just started.
    EXPECT_EQ(finished, (std::vector<int>{CmdPolyline}));
    EXPECT_EQ(c.currentCommand(), CmdPointInput);
    // Ending the polyline from the handler must not store it a second time. The assertion also
    // guards the next line, which reads entity 1 through a pointer.
    ASSERT_EQ(d.CountEntities(), 1);
    EXPECT_TRUE(d.entity(1)->closed);
    // a typed number whose click event ends the command goes no further
    QObject::disconnect(&c, &CadController::OnEntCreate, nullptr, nullptr);
    // Step 1 is the centre, so the handler waits for step 2, the radius. The event comes before
    // the circle is created, which leaves a moment in which the command can be replaced.
    QObject::connect(&c, &CadController::OnCmdLBDown, [&](int cmd, int step, double*, double*, double*) {
        if (cmd == CmdCircleRadius && step == 2) c.Execute(CmdLine);
    });
    // This also ends the point input still running from the first part; the creation handler has
    // been removed by now and cannot start it again.
    c.Execute(CmdCircleRadius);
    c.lbDown(0, 0);
    // The typed 3 becomes a point at that distance from the centre and raises the click event,
    // whose handler starts the line command.
    c.enterText(QStringLiteral("3"));
    EXPECT_EQ(c.currentCommand(), CmdLine);
    // The point made from the typed radius belongs to the replaced command; kept, it would become
    // the unwanted first point of the line.
    EXPECT_TRUE(c.points().empty());
    // Still the polyline alone: no circle was created after its command had been replaced.
    EXPECT_EQ(d.CountEntities(), 1);
}
