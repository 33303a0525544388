/*
 * Turns action names from the drawing page into work on the frame's drawing. RunPlanAction first
 * looks for an action owned by another module, which is forwarded through the hook that module
 * registered, then for point conversions, joins, houses, slopes and linetypes handled here. An
 * action either runs at once or starts a numbered tool mode, whose click and finish handlers are
 * set by registerPlanTools and do the work later. The two halves meet through the mode numbers, so
 * a number in a table here must match its handler. They also share the tool state, the typed
 * values and the list of picked lines, so a value is read after the question that asks for it.
 */
#include "drawing/ui/plan_actions.h"
#include "drawing/ui/point_actions.h"

#include "drawing/frame_tools.h"
#include "drawing/plan_linetypes.h"
#include "drawing/plan_symbols.h"
#include "drawing/point_editing.h"
#include "drawing/point_export.h"
#include "drawing/tool_protocol.h"
#include "drawing/value_entry.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_dialogs.h"
#include "platform/cad/commands.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"

#include <algorithm>
#include <map>

using drawing::PointKind;
using platform::cad::CadDocument;
using platform::cad::EntityId;

namespace {

// The map is built on the first call, so a module can register its hook during static
// initialisation whatever the order of the source files.
std::map<QString, PlanHook>& hooks()
{
    static std::map<QString, PlanHook> h;
    return h;
}

// Null both for an unknown owner and for one whose run function is empty, so callers need a single
// test. The pointer leads into the map and holds until that owner is erased.
const PlanHook* hookOf(const QString& owner)
{
    const auto it = hooks().find(owner);
    return it == hooks().end() || !it->second.run ? nullptr : &it->second;
}

// An owner that registered no query answers 0, which the checks in runHooked read as "nothing
// there" and so refuse the action.
int ask(const PlanHook& h, TFrameDrawing* f, const char* question)
{
    return h.query ? h.query(f, QString::fromLatin1(question)) : 0;
}

// The message, if there is one, is shown first as a warning box; the count of changed objects goes
// to the prompt in either case.
void tellResult(TFrameDrawing& f, const drawing::EditResult& r, const QString& caption)
{
    if (!r.message.isEmpty())
        platform::Dialogs::current().ask(caption, r.message, platform::DialogButtons::Ok, platform::DialogIcon::Warning);
    f.showPrompt(QStringLiteral("%1: %2 đối tượng").arg(caption).arg(r.changed));
}

// ---- the point modes ----

struct Conversion {
    // For example 50 converts the selection from Point to Pointx, and 51 does the same for the
    // layer of a clicked object. The odd number is not stored, so it must stay free for the layer
    // mode.
    int mode;   // the selection mode; +1 the layer mode
    PointKind from, to;
};
const Conversion kConversions[] = {
    {50, PointKind::Point, PointKind::Pointx},   {52, PointKind::Point, PointKind::Pointx1},
    {54, PointKind::Pointx, PointKind::Point},   {56, PointKind::Pointx, PointKind::Pointx1},
    {58, PointKind::Pointx1, PointKind::Point},  {60, PointKind::Pointx1, PointKind::Pointx},
};

// With `layer` set, the scope comes from the layer name in the shared tool state, so the pick has
// to come first; the callers here that pass true run inside layerPickThen.
std::vector<EntityId> scopeOf(const CadDocument& doc, bool layer)
{
    return layer ? drawing::EntitiesOnLayer(doc, drawing::toolState().PickedLayerName) : drawing::SelectedEntities(doc);
}

// The form is chosen by the target kind and answered before the drawing is touched. Without a
// frame the conversion still runs, but its result is not reported.
void convert(CadDocument& doc, TFrameDrawing* f, const std::vector<EntityId>& scope, PointKind from, PointKind to)
{
    const auto o = planForms().planPoints(to, false, {});
    if (!o)
        return;   // the form closed without OK: nothing changes
    const drawing::EditResult r = drawing::ConvertPointKind(doc, scope, from, to, o->plan);
    if (f)
        tellResult(*f, r, QStringLiteral("Đổi điểm"));
}

// `layer` is true when the texts come from a picked layer. The form gets the opposite value
// together with the drawing's text layer names, while the options record the flag as it is. A
// whole-drawing or selection run therefore passes true to the form and leaves pickedLayer false.
void textsToPoints(CadDocument& doc, TFrameDrawing* f, const std::vector<EntityId>& scope, PointKind kind, bool layer)
{
    auto o = planForms().planPoints(kind, !layer, TextLayerNames(doc));
    if (!o)
        return;
    o->pickedLayer = layer;
    const drawing::EditResult r = drawing::ConvertTextsToPoints(doc, scope, kind, *o);
    if (f)
        tellResult(*f, r, QStringLiteral("Đổi text thành điểm"));
}

// The same steps as the conversions above: a closed form ends it with the drawing unchanged, and a
// missing frame drops just the report.
void pointsToTexts(CadDocument& doc, TFrameDrawing* f, const std::vector<EntityId>& scope)
{
    const auto o = planForms().pointTexts();
    if (!o)
        return;
    const drawing::EditResult r = drawing::PointBlocksToTexts(doc, scope, *o);
    if (f)
        tellResult(*f, r, QStringLiteral("Điểm thành Text"));
}

// Null when the tool's host is some other kind of ToolHost, so callers test the result before they
// use it.
TFrameDrawing* frameOf(drawing::ToolContext& ctx) { return dynamic_cast<TFrameDrawing*>(&ctx.host); }

// One value shared by the rotate and scale calls, which receive its address; whatever is written
// through it lasts until the program ends.
int planDecimals = 2;

// Three modes lead to one family: rotating a selection, scaling a selection and scaling a layer,
// so 24, 300 and 83 all give Point. Modes 304, 305 and 306 reach ApexStake through the default, as
// would a new mode that is not listed.
drawing::BlockFamily familyOfMode(int mode)
{
    switch (mode) {
    case 24: case 300: case 83: return drawing::BlockFamily::Point;
    case 25: case 301: case 85: return drawing::BlockFamily::Pointx;
    case 26: case 302: case 87: return drawing::BlockFamily::Pointx1;
    case 27: case 303: case 89: return drawing::BlockFamily::Control;
    default: return drawing::BlockFamily::ApexStake;
    }
}

// Finish handler of the six rotate modes. Mode 307 turns texts; the others turn blocks of the
// family that belongs to the running mode, so the mode must still be set when this runs.
void rotateSelection(drawing::ToolContext& ctx)
{
    if (!ctx.ask(QStringLiteral("Nhập góc xoay: "), 0))
        return;
    // Read after the question has been accepted, because the shared value may still hold an
    // earlier angle before that.
    const double angle = drawing::typedValues().TypedRotationAngle;
    const auto scope = drawing::SelectedEntities(ctx.doc);
    const drawing::EditResult r = ctx.state.DrawingToolMode == 307
                                      ? drawing::RotateTexts(ctx.doc, scope, angle)
                                      : drawing::RotateBlocks(ctx.doc, scope, familyOfMode(ctx.state.DrawingToolMode),
                                                              angle, &planDecimals);
    if (auto* f = frameOf(ctx))
        tellResult(*f, r, QStringLiteral("Xoay"));
}

// The factor is set back to 1 before asking, so one typed in an earlier run is not carried into
// this one.
bool askFactor(drawing::ToolContext& ctx)
{
    drawing::typedValues().TypedScaleFactor = 1;
    return ctx.ask(QStringLiteral("Nhập hệ số thay đổi: "), 0);
}

// Common end of the selection and layer scale modes: they differ in the scope they pass, while the
// family comes from the running mode.
void scaleOn(drawing::ToolContext& ctx, const std::vector<EntityId>& scope)
{
    const drawing::EditResult r = drawing::ScaleBlocks(ctx.doc, scope, familyOfMode(ctx.state.DrawingToolMode),
                                                       drawing::typedValues().TypedScaleFactor, &planDecimals);
    if (auto* f = frameOf(ctx))
        tellResult(*f, r, QStringLiteral("Thay đổi tỷ lệ"));
}

// ---- houses and slopes ----

std::vector<EntityId>& pickedLines()
{
    // Filled by the clicks of modes 113 and 114 and read when the slopes are drawn. Both modes
    // empty it on start. It holds ids rather than entity pointers, so a line is looked up again
    // when it is needed.
    static std::vector<EntityId> ids;
    return ids;
}

// Adds the line or polyline under the cursor to the picked list. A click on nothing, or on another
// type of entity, leaves the list as it was and asks again.
void pickLine(drawing::ToolContext& ctx)
{
    const EntityId id = ctx.controller.GetEntityByCursor();
    const platform::cad::Entity* e = id ? ctx.doc.entity(id) : nullptr;
    if (!e || (e->type != platform::cad::EntityType::Line && e->type != platform::cad::EntityType::Polyline)) {
        ctx.prompt(QStringLiteral("Chưa được đối tượng, kích chuột chọn lại..."));
        return;
    }
    auto& ids = pickedLines();
    // A line clicked twice is kept once, so the size of the list is the number of different lines;
    // the prompts of mode 114 depend on that.
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

// The text holds Vietnamese letters as UTF-8 bytes and therefore has to be read with fromUtf8;
// fromLatin1, used for the plain names in this code, would garble it.
const char* const kHouseKindPrompt =
    "Kiểu nhà [3 or b: nhà bằng; 2 or n: nhà ngói; 1 or t: nhà tạm; gõ text: nhà khác]:";

// Collects the clicks of one house over several calls, with the count kept in the tool state. Mode
// 107 takes two corners and a direction, 108 three corners and 109 four. The last click needed
// asks for what is still missing and draws, after which the same mode waits for corner 1 of the
// next house.
void houseClick(drawing::ToolContext& ctx)
{
    drawing::HouseState& h = drawing::houseState();
    const int mode = ctx.state.DrawingToolMode;
    // The count is raised before use, so corners are stored from index 1 and index 0 of the arrays
    // is not written here.
    const int n = ++ctx.state.ToolClickCount;
    const int corners = mode == 107 ? 2 : mode == 108 ? 3 : 4;
    if (n <= corners) {
        // Drawing axes are swapped into surveying ones: a click at x = 500, y = 1200 is stored as
        // X = 1200, Y = 500.
        h.X[n] = ctx.p.y, h.Y[n] = ctx.p.x, h.H[n] = ctx.p.z;
    } else {
        h.DirectionX = ctx.p.y, h.DirectionY = ctx.p.x;
    }
    // For mode 107 the third click is the direction, hence 3 with two corners; for the other two
    // modes every click is a corner.
    const int needed = mode == 107 ? 3 : corners;
    // the start prompt ends in the number of the corner to click
    QString next = drawing::toolProtocol().mode(mode)->startPrompt;
    // With the final digit removed, the next corner's number can be appended: after click 1 of
    // mode 108 the prompt ends in 2. This relies on a start prompt that ends in exactly one digit.
    next.chop(1);
    if (n < needed) {
        ctx.prompt(mode == 107 && n == 2 ? QStringLiteral("Chọn hướng vẽ nhà...") : next + QString::number(n + 1));
        return;
    }
    // Reset before the questions, so cancelling one of them, or a house that cannot be drawn,
    // still lets the next click count as corner 1.
    ctx.state.ToolClickCount = 0;
    if (mode == 107) {
        if (!ctx.ask(QStringLiteral("Nhập chiều dài:"), 0))
            return;
        // Two corners fix a single side, so the length typed here supplies the other dimension,
        // and the third click tells which way it goes.
        h.Width = drawing::typedValues().TypedValue;
    }
    if (!ctx.ask(QString::fromUtf8(kHouseKindPrompt), 200))
        return;
    if (!drawing::DispatchHouseDrawing(ctx.doc, mode, drawing::typedValues().TypedText))
        ctx.prompt(QStringLiteral("Ba điểm không có góc nào gần vuông nhất, chưa vẽ được nhà"));
    else
        ctx.prompt(next + QLatin1Char('1'));
}

// Click handler of mode 116, working on the lines that mode 113 collected. The point is passed in
// drawing order, x then y, without the swap made for houses. The list is left filled, so a further
// click works on the same lines, also after a result of 0.
void slopeSide(drawing::ToolContext& ctx)
{
    const int n = drawing::DrawSingleSlopes(ctx.doc, pickedLines(), {ctx.p.x, ctx.p.y}, drawing::slopeSettings());
    ctx.prompt(n ? QStringLiteral("Chọn hướng vẽ taluy...") : QStringLiteral("Chưa vẽ được taluy, chọn lại hướng vẽ..."));
}

// ---- the actions handed to other modules ----

enum Prep : unsigned {
    // Bits that are combined with |. The number in a snap name is the snap mode and not the bit:
    // Snap16 has the value 4 but puts snap mode 16. A new flag needs the next free power of two.
    SnapOff = 1, Snap2 = 2, Snap16 = 4, Snap256 = 8, RouteLayer = 16, CurveLayers = 32, BaoLayer = 64,
    HoleLayer = 128, NeedTriangles = 256, NeedVertices = 512, NeedRoute = 1024, Clicks = 2048, ChainOff = 4096,
    NoFrame = 8192,
};

// One row ties an action name to the module that carries it out. `owner` must equal the name given
// to registerPlanHook, and `operation` is the text handed to that module's run function.
struct Hooked {
    const char* action;
    const char* owner;
    int mode;            // 0: the operation runs at once
    const char* operation;
    // For rows with mode 0 just the Need flags and NoFrame have an effect, because runHooked
    // returns before it comes to the layers, snaps and counters.
    unsigned prep;
};

// Names are compared exactly, including case, and the first match wins. Rows with NoFrame have
// mode 0, and must, since running without a frame cannot start a tool; their owner then gets a
// null frame.
const Hooked kHooked[] = {
    // terrain model
    {"Taobemat", "terrain", 0, "GatherSurfaceData", 0},
    {"Vebemat", "terrain", 0, "DrawSurfaceCommand", 0},
    {"VebematLai", "terrain", 0, "Redraw", NeedTriangles},
    {"Xoabemat", "terrain", 0, "Xoabemat", 0},
    {"Vedongmuc1", "terrain", 0, "DrawContoursCommand", 0},
    {"DatTSDM", "terrain", 0, "ContSet", NoFrame},
    {"ALoadDM", "terrain", 0, "LoadBeMat", 0},
    {"UpdatePoints", "terrain", 0, "UpdatePointDTM", 0},
    {"Themdiemtin", "terrain", 100, "Themdiemtin", SnapOff},
    {"Themduongtin", "terrain", 101, "Themduongtin", NeedTriangles | Snap2 | Clicks},
    {"Suadiemtin", "terrain", 102, "Suadiemtin", NeedVertices | Snap2},
    {"Xoadiemtin", "terrain", 103, "Xoadiemtin", NeedVertices | Snap2},
    {"Xoaduongtin", "terrain", 104, "Xoaduongtin", NeedTriangles},
    {"Latcanh", "terrain", 5500, "Latcanh", 0},
    {"Taoduongbao", "terrain", 105, "Taoduongbao", Snap256 | BaoLayer},
    {"Chonduongbao", "terrain", 106, "Chonduongbao", BaoLayer},
    {"Xoaduongbao", "terrain", 0, "FreeBao", 0},
    {"Taomoilothung", "terrain", 1105, "Taomoilothung", Snap256 | HoleLayer},
    {"Chonlothung", "terrain", 1106, "Chonlothung", HoleLayer},
    {"Xoalothung", "terrain", 0, "FreeLothung", 0},
    {"InsertPointSDDTM", "terrain", 110, "InsertPointSDDTM", 0},
    {"InsertPointVQDTM", "terrain", 111, "InsertPointVQDTM", 0},
    {"InsertPointTTDTM", "terrain", 112, "InsertPointTTDTM", 0},
    {"ChenVdiemTichchuotDTM", "terrain", 0, "ChenVdiemTichchuotDTM", 0},
    {"ChenVdiemPLDTM", "terrain", 0, "ChenVdiemPLDTM", 0},
    {"ChenVdiemTichchuotDCao", "terrain", 0, "ChenVdiemTichchuotDCao", 0},
    {"ChenVdiemPLDCao", "terrain", 0, "ChenVdiemPLDCao", 0},
    // route set-up
    {"Chontuyen", "route", 200, "Chontuyen", ChainOff | RouteLayer},
    {"ChontuyenLayer", "route", 250, "ChontuyenLayer", ChainOff | SnapOff},
    {"Dongcongtron", "route", 202, "Dongcongtron", Clicks | CurveLayers},
    {"DongcongtronT", "route", 252, "DongcongtronT", Clicks | CurveLayers},
    {"DongcongtronP", "route", 253, "DongcongtronP", Clicks | CurveLayers},
    {"Dongcongchuyentiep", "route", 203, "Dongcongchuyentiep", Clicks | CurveLayers},
    {"Phatsinhthemcoc", "route", 204, "Phatsinhthemcoc", NeedRoute | Snap16},
    {"TracdoctheoPL", "route", 251, "TracdoctheoPL", ChainOff | SnapOff},
    {"CatMCN", "route", 2599, "CatMCN", Clicks},
    {"Raidiemtim", "route", 0, "RaiDiemtim", 0},
    {"RaiDinh", "route", 0, "RaiDinhtuyen", 0},
    {"Raitencoc", "route", 0, "Raitencoc", 0},
    {"Ghilytrinhtuyen", "route", 0, "Railytrinh", 0},
    {"DanYTC", "route", 0, "DanYTC", 0},
    {"Dienkyhieudiemtimtuyen", "route", 0, "Danhdaudiemtrentuyen", 0},
    {"Chenbangduongcong", "route", 0, "TinhytctoBang", NoFrame},
    {"TinhdocaoTDTN", "route", 0, "Ghitep", NoFrame},
    {"RaitimtuyendiemtuTDTN", "profile", 0, "Raituyendiem", 0},
    // section pick-up
    {"NhanTDTNBV", "sections", 552, "NhanTDTNBV", 0},
    {"NhanTNTuBV", "sections", 550, "NhanTNTuBV", 0},
    {"NhanTNTuBVVQ", "sections", 0, "PickSectionsFromOwnDrawing", 0},
    // points joined by their codes
    {"NoiNha", "coordinates", 0, "DrawHouseFromCorners", 0},
    {"NoiDuong", "coordinates", 0, "JoinPointsByDescCode", 0},
    // the selection sent to the map
    {"DwgToGmapSelection", "kml", 3500, "DwgToGmapSelection", 0},
    {"DwgToGEartSelection", "kml", 3501, "DwgToGEartSelection", 0},
};

// Null means that the name belongs to no other module. The row is part of a constant table, so the
// pointer may be kept.
const Hooked* hookedAction(const QString& name)
{
    for (const Hooked& h : kHooked)
        if (name == QLatin1String(h.action))
            return &h;
    return nullptr;
}

// The last return serves "kml" and any owner not named above, so a new owner needs its own branch
// to get a fitting text.
QString ownerWaits(const QString& owner)
{
    if (owner == QLatin1String("terrain"))
        return QStringLiteral("Cần mô hình bề mặt: chức năng chưa có trong chương trình");
    if (owner == QLatin1String("route"))
        return QStringLiteral("Cần thiết lập tuyến: chức năng chưa có trong chương trình");
    if (owner == QLatin1String("profile") || owner == QLatin1String("sections"))
        return QStringLiteral("Cần trang trắc dọc, trắc ngang: chức năng chưa có trong chương trình");
    if (owner == QLatin1String("coordinates"))
        return QStringLiteral("Cần trang tính tọa độ: chức năng chưa có trong chương trình");
    return QStringLiteral("Cần chuyển bản vẽ sang KML: chức năng chưa có trong chương trình");
}

// Colour 256 is set together with the current layer, so the drawing colour in use before does not
// carry over to it. Without `current` the user's layer and colour stay.
void layer(CadDocument& doc, const char* name, int color, bool current)
{
    doc.AddLayer(QString::fromLatin1(name), color);
    if (current) {
        doc.SetCurLayerByName(QString::fromLatin1(name));
        doc.SetCurColor(256);
    }
}

// A hooked operation that runs at once, with or without a drawing.
void runAtOnce(const Hooked& a, const PlanHook& h, TFrameDrawing* f)
{
    const QString op = QString::fromLatin1(a.operation);
    int argument = 0;
    // Operations get the argument 0 except this one, for which the owner is first asked for a
    // number.
    if (op == QLatin1String("Railytrinh"))
        argument = ask(h, f, "ComboBoxDCXLT");
    // Set before the owner is called, so the shared tool mode already reads 2013 while it works,
    // although no tool is started.
    if (QLatin1String(a.action) == QLatin1String("TinhdocaoTDTN"))
        drawing::toolState().DrawingToolMode = 2013;
    h.run(f, op, argument);
}

// The order matters: first the conditions, which can refuse before anything has changed, then the
// actions that run at once, then layers and snaps, then the owner's own preparation, and last the
// tool. Without a registered owner nothing happens; PlanActionMissing gives the text for that
// case.
void runHooked(const Hooked& a, TFrameDrawing& f)
{
    const PlanHook* h = hookOf(QString::fromLatin1(a.owner));
    if (!h)
        return;
    CadDocument& doc = *f.document();
    platform::cad::CadController& c = *f.controller();
    drawing::ToolState& s = drawing::toolState();
    const QString op = QString::fromLatin1(a.operation);
    // An answer of 0 or 1 ends the action without a message, so at least 2 triangles are needed;
    // the vertices below follow the same rule.
    if ((a.prep & NeedTriangles) && ask(*h, &f, "Triangle") <= 1)
        return;
    if ((a.prep & NeedVertices) && ask(*h, &f, "Vertex") <= 1)
        return;
    // One route is enough here, and unlike the two checks above a refusal is told to the user.
    if ((a.prep & NeedRoute) && ask(*h, &f, "Alignment") < 1) {
        platform::Dialogs::current().ask(QStringLiteral("BRELKO2019"), QStringLiteral("Chưa chọn tuyến, đặt lý trình đầu"),
                                         platform::DialogButtons::Ok, platform::DialogIcon::Error);
        return;
    }
    if (a.mode == 0) {
        // This action has two ways: if the owner answers 0 to "TddExists", tool 2018 is started
        // and the operation is not run; otherwise the tool mode is cleared first and the operation
        // runs at once.
        if (QLatin1String(a.action) == QLatin1String("RaitimtuyendiemtuTDTN")) {
            if (!ask(*h, &f, "TddExists")) {
                drawing::toolProtocol().startTool(f, 2018);
                return;
            }
            s.DrawingToolMode = 0;
        }
        runAtOnce(a, *h, &f);
        return;
    }
    if (a.prep & ChainOff)
        s.ToolChainPending = false;
    if (a.prep & RouteLayer)
        layer(doc, "Timtuyen", 1, true);
    // The comma keeps both calls under the if. Neither layer becomes current, unlike those of the
    // other layer flags.
    if (a.prep & CurveLayers)
        layer(doc, "Timtuyen", 1, false), layer(doc, "Noidinh", 3, false);
    if (a.prep & BaoLayer)
        layer(doc, "Bao", 3, true);
    if (a.prep & HoleLayer)
        layer(doc, "Lothung", 9, true);
    if (a.prep & SnapOff)
        c.SnapPutOn(false);
    // The mode is put before snapping is switched on. Rows carry at most one of these flags; with
    // two, both modes would be put in turn, the larger last.
    for (const auto& [flag, snap] : {std::pair{Snap2, 2}, {Snap16, 16}, {Snap256, 256}})
        if (a.prep & flag) {
            c.SnapPutMode(snap);
            c.SnapPutOn(true);
        }
    // the owner readies its own state (new edge or boundary lists, counters)
    h->run(&f, op, 0);
    drawing::toolProtocol().startTool(f, a.mode);
    // Cleared after the tool has started, so its first click counts as number 1 whatever the start
    // or the owner left in the counter.
    if (a.prep & Clicks)
        s.ToolClickCount = 0;
}

// ---- actions of this module ----

struct JoinAction {
    // `block` is the name of the point block whose insertions are joined, `polyline` selects one
    // polyline instead of lines, and `byDescription` decides how the range form is opened.
    const char* name;
    const char* block;
    bool polyline, byDescription;
};
// The spelling varies between "Pline" and "PLine". These are lookup keys compared with case, so
// evening them out would break the actions that use them.
const JoinAction kJoins[] = {
    {"LinePoint", "Point", false, false},     {"LinePointD", "Point", false, true},
    {"PlinePoint", "Point", true, false},     {"PlinePointD", "Point", true, true},
    {"LinePointx", "Pointx", false, false},   {"LinePointxD", "Pointx", false, true},
    {"PLinePointx", "Pointx", true, false},   {"PLinePointxD", "Pointx", true, true},
    {"LinePointX1", "Pointx1", false, false}, {"LinePointx1D", "Pointx1", false, true},
    {"PlinePointx1", "Pointx1", true, false}, {"PlinePointx1D", "Pointx1", true, true},
};

// The whole-drawing and tool actions of the point kinds: action, mode (0: at once), kinds.
struct PointAction {
    const char* name;
    int mode;
    // For rows with a mode these kinds are not read: pointAction just starts the tool, and its
    // handlers carry their own kinds. A change for such an action has to be made in
    // registerPlanTools or kConversions as well.
    PointKind from, to;   // texts: `to` the kind; points to texts: both None
    bool texts;
};
// The rows come in threes: whole drawing, selection ("Se") and picked layer ("Cl"), such as 0, 50
// and 51 for Point to Pointx.
const PointAction kPointActions[] = {
    {"PointToPointx", 0, PointKind::Point, PointKind::Pointx, false},
    {"PointToPointxSe", 50, PointKind::Point, PointKind::Pointx, false},
    {"PointToPointxCl", 51, PointKind::Point, PointKind::Pointx, false},
    {"PointToPointx1", 0, PointKind::Point, PointKind::Pointx1, false},
    {"PointToPointx1Se", 52, PointKind::Point, PointKind::Pointx1, false},
    {"PointToPointx1Cl", 53, PointKind::Point, PointKind::Pointx1, false},
    {"PointXtoPoint", 0, PointKind::Pointx, PointKind::Point, false},
    {"PointXtoPointSe", 54, PointKind::Pointx, PointKind::Point, false},
    {"PointXtoPointCl", 55, PointKind::Pointx, PointKind::Point, false},
    {"PointXtoPoinTx1", 0, PointKind::Pointx, PointKind::Pointx1, false},
    {"PointXtoPoinTx1Se", 56, PointKind::Pointx, PointKind::Pointx1, false},
    {"PointXtoPoinTx1Cl", 57, PointKind::Pointx, PointKind::Pointx1, false},
    {"PointX1toPoint", 0, PointKind::Pointx1, PointKind::Point, false},
    {"PointX1toPointSe", 58, PointKind::Pointx1, PointKind::Point, false},
    {"PointX1toPointCl", 59, PointKind::Pointx1, PointKind::Point, false},
    {"PoinTX1toPoinTX", 0, PointKind::Pointx1, PointKind::Pointx, false},
    {"PoinTX1toPoinTXSe", 60, PointKind::Pointx1, PointKind::Pointx, false},
    {"PoinTX1toPoinTXCl", 61, PointKind::Pointx1, PointKind::Pointx, false},
    {"TextToPSD", 0, PointKind::None, PointKind::Point, true},
    {"TextToPSDSe", 62, PointKind::None, PointKind::Point, true},
    {"TextToPSDCl", 63, PointKind::None, PointKind::Point, true},
    {"TextToPVQ", 0, PointKind::None, PointKind::Pointx, true},
    {"TextToPVQSe", 64, PointKind::None, PointKind::Pointx, true},
    {"TextToPVQCl", 65, PointKind::None, PointKind::Pointx, true},
    {"TextToPTim", 0, PointKind::None, PointKind::Pointx1, true},
    {"TextToPTimSe", 66, PointKind::None, PointKind::Pointx1, true},
    {"TextToPTimCl", 67, PointKind::None, PointKind::Pointx1, true},
    {"PointToText", 0, PointKind::None, PointKind::None, false},
    {"PointToTextSe", 68, PointKind::None, PointKind::None, false},
    {"PointToTextCl", 69, PointKind::None, PointKind::None, false},
};

// Actions that only start a mode of this module.
const std::pair<const char*, int> kModeActions[] = {
    {"XoayDSD", 24}, {"XoayDVQ", 25}, {"XoayDTim", 26}, {"XoayDKC", 27}, {"XoayDtuyenGPMB", 304}, {"XoayText", 307},
    {"ScalePointSDSE", 300}, {"ScalePointSDCL", 83}, {"ScalePointVQSE", 301}, {"ScalePointVQCL", 85},
    {"ScalePointDTSE", 302}, {"ScalePointDTCL", 87}, {"ScalePointBMSE", 303}, {"ScalePointBMCL", 89},
    {"ScaleGPMBDTSE", 305}, {"ScaleGPMBDTCL", 306}, {"Thaydoicaotext", 308},
};

// True means that the name was recognised, not that something changed: a form closed without OK
// also gives true, which stops RunPlanAction from searching further.
bool pointAction(const QString& name, TFrameDrawing& f)
{
    for (const PointAction& a : kPointActions) {
        if (name != QLatin1String(a.name))
            continue;
        if (a.mode) {
            drawing::toolProtocol().startTool(f, a.mode);
            return true;
        }
        CadDocument& doc = *f.document();
        // Without a mode there is no pick to wait for, so the scope is the whole drawing and the
        // form opens right away.
        const auto all = drawing::AllEntities(doc);
        if (a.texts)
            textsToPoints(doc, &f, all, a.to, false);
        else if (a.to == PointKind::None)
            pointsToTexts(doc, &f, all);
        else
            convert(doc, &f, all, a.from, a.to);
        return true;
    }
    for (const auto& [action, mode] : kModeActions)
        if (name == QLatin1String(action)) {
            drawing::toolProtocol().startTool(f, mode);
            return true;
        }
    return false;
}

// The height difference is read after the value box has been accepted; a cancelled entry leaves
// the elevations alone and reports nothing.
void raise(TFrameDrawing& f, drawing::ShiftFamily family)
{
    if (!f.askValue(QStringLiteral("Nhập chênh cao: "), 100))
        return;
    const drawing::EditResult r = drawing::RaiseElevations(*f.document(), family, drawing::typedValues().TypedHeightDifference);
    tellResult(f, r, QStringLiteral("Nâng hạ cao độ"));
}

// An empty text means that the settings are usable. Otherwise the reason is shown and the caller
// stops before it adds a layer or starts the tool.
bool slopeSettingsOk(const QString& why)
{
    if (why.isEmpty())
        return true;
    platform::showError(QStringLiteral("Vẽ taluy"), why);
    return false;
}

void linetypes(TFrameDrawing& f, drawing::PlanLinetypeSet set)
{
    drawing::AddPlanLinetypes(*f.document(), set);
    // The linetypes have been added by now in either case; command 912 follows only where the
    // controller has it built.
    if (platform::cad::CadController::isBuilt(912))
        f.controller()->Execute(912);
}

} // namespace

// Registering an owner again replaces its hook, and a hook with an empty run function removes the
// owner, so its actions count as missing again.
void registerPlanHook(const QString& owner, PlanHook hook)
{
    if (!hook.run)
        hooks().erase(owner);
    else
        hooks()[owner] = std::move(hook);
    // A module may register before the drawing form exists; there is then nothing to refresh.
    // Otherwise the form is told at once, as the answers of PlanActionMissing have just changed.
    if (FormDrawing)
        FormDrawing->refreshAvailability();
}

// Empty when the action can be offered, which includes names this table does not know; otherwise
// the text that says which module it waits for.
QString PlanActionMissing(const QString& name)
{
    const Hooked* h = hookedAction(name);
    if (!h || hookOf(QString::fromLatin1(h->owner)))
        return {};
    return ownerWaits(QString::fromLatin1(h->owner));
}

// False tells the caller that the action is unknown here or needs a frame. True is returned for a
// NoFrame action even when its owner is not registered and so nothing ran.
bool RunPlanActionWithoutDrawing(const QString& name)
{
    const Hooked* a = hookedAction(name);
    if (!a || !(a->prep & NoFrame))
        return false;
    if (const PlanHook* h = hookOf(QString::fromLatin1(a->owner)))
        runAtOnce(*a, *h, nullptr);
    return true;
}

// Returns true as soon as the name is known, also when the user cancels or a condition refuses it,
// and false only for a name that no table or branch here has. Hooked actions are looked up first,
// so a name placed in two tables would go to the other module.
bool RunPlanAction(const QString& name, TFrameDrawing& f)
{
    if (const Hooked* h = hookedAction(name)) {
        runHooked(*h, f);
        return true;
    }
    if (pointAction(name, f))
        return true;
    CadDocument& doc = *f.document();
    for (const JoinAction& j : kJoins) {
        if (name != QLatin1String(j.name))
            continue;
        auto o = planForms().pointRange(j.byDescription);
        if (!o)
            return true;
        // The block and the line type come from the table and are written over whatever the form
        // returned for them.
        o->blockName = QString::fromLatin1(j.block);
        o->polyline = j.polyline;
        const int n = drawing::LinesThroughPointBlocks(doc, *o);
        // A single point makes no line, so a result of 1 is shown as 0, while 5 is shown as 5.
        f.showPrompt(QStringLiteral("Đã nối %1 điểm").arg(n < 2 ? 0 : n));
        return true;
    }
    if (name == QLatin1String("NangHaDSD"))
        raise(f, drawing::ShiftFamily::Point);
    else if (name == QLatin1String("NangHaDVQ"))
        raise(f, drawing::ShiftFamily::Pointx);
    else if (name == QLatin1String("NanghaDT"))
        raise(f, drawing::ShiftFamily::Pointx1);
    else if (name == QLatin1String("NangHaDKC"))
        raise(f, drawing::ShiftFamily::Control);
    else if (name == QLatin1String("Nha2") || name == QLatin1String("Nha3") || name == QLatin1String("Nha4")) {
        // Layer, colour and snap are set before the tool starts, so they already hold at the first
        // corner click.
        doc.AddLayer(QStringLiteral("Nha"), 7);
        doc.SetCurLayerByName(QStringLiteral("Nha"));
        doc.SetCurColor(256);
        f.controller()->SnapPutMode(256);
        f.controller()->SnapPutOn(true);
        // The digit in the name is the number of corners to click: Nha2 starts 107, which also
        // takes a direction, Nha3 starts 108 and Nha4 starts 109.
        drawing::toolProtocol().startTool(f, name == QLatin1String("Nha2") ? 107 : name == QLatin1String("Nha3") ? 108 : 109);
    } else if (name == QLatin1String("Nhapchieucaochu")) {
        // A cancelled entry keeps the label height used so far.
        if (f.askValue(QStringLiteral("Nhập cao chữ: "), 0))
            drawing::houseLabelHeight().height = drawing::typedValues().TypedTextHeight;
    } else if (name == QLatin1String("SetTL")) {
        formSetTL().exec();
    } else if (name == QLatin1String("SetTLK")) {
        formSetTLK().exec();
    } else if (name == QLatin1String("Taluydon")) {
        // Checked first because the layer added below takes its name from these same settings.
        if (!slopeSettingsOk(drawing::SlopeSettingsError(drawing::slopeSettings())))
            return true;
        drawing::toolState().ToolChainPending = false;
        doc.AddLayer(drawing::slopeSettings().Layer, 8);
        drawing::toolProtocol().startTool(f, 113);
    } else if (name == QLatin1String("Taluykep")) {
        // Double slopes have settings of their own, apart from those of the single slope, and are
        // checked in the same way before their layer is added.
        if (!slopeSettingsOk(drawing::SlopeSettingsError(drawing::doubleSlopeSettings())))
            return true;
        doc.AddLayer(drawing::doubleSlopeSettings().Layer, 8);
        drawing::toolProtocol().startTool(f, 114);
    } else if (name == QLatin1String("TaoLtypeTx")) {
        linetypes(f, drawing::PlanLinetypeSet::Walls);
    } else if (name == QLatin1String("TaoLtypeTr")) {
        linetypes(f, drawing::PlanLinetypeSet::Fences);
    } else if (name == QLatin1String("TaoStypetaluy")) {
        linetypes(f, drawing::PlanLinetypeSet::Slopes);
    } else {
        return false;
    }
    return true;
}

// Gives the plan modes their handlers. Selection modes work in the finish handler, once the
// selection is complete, and layer modes in the click handler, wrapped in layerPickThen. Modes 107
// to 109, 113 and 114 must already be in the protocol, since their entries are read without a null
// test here or in houseClick.
void registerPlanTools(drawing::ToolProtocol& protocol)
{
    using drawing::ToolContext;
    for (const Conversion& c : kConversions) {
        // The row is captured by value, so the handler keeps its own copy of the kinds and does
        // not depend on the loop variable.
        protocol.setFinish(c.mode, [c](ToolContext& ctx) {
            convert(ctx.doc, frameOf(ctx), scopeOf(ctx.doc, false), c.from, c.to);
        });
        protocol.setClick(c.mode + 1, drawing::layerPickThen([c](ToolContext& ctx) {
            convert(ctx.doc, frameOf(ctx), scopeOf(ctx.doc, true), c.from, c.to);
        }));
    }
    const std::pair<int, PointKind> texts[] = {{62, PointKind::Point}, {64, PointKind::Pointx}, {66, PointKind::Pointx1}};
    for (const auto& [mode, kind] : texts) {
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        const PointKind k = kind;
        protocol.setFinish(mode, [k](ToolContext& ctx) { textsToPoints(ctx.doc, frameOf(ctx), scopeOf(ctx.doc, false), k, false); });
        protocol.setClick(mode + 1, drawing::layerPickThen([k](ToolContext& ctx) {
            textsToPoints(ctx.doc, frameOf(ctx), scopeOf(ctx.doc, true), k, true);
        }));
    }
    protocol.setFinish(68, [](ToolContext& ctx) { pointsToTexts(ctx.doc, frameOf(ctx), scopeOf(ctx.doc, false)); });
    protocol.setClick(69, drawing::layerPickThen([](ToolContext& ctx) { pointsToTexts(ctx.doc, frameOf(ctx), scopeOf(ctx.doc, true)); }));
    // 304 turns the apex stakes and 307 the texts; the other four turn the point blocks matched in
    // familyOfMode.
    for (int mode : {24, 25, 26, 27, 304, 307})
        protocol.setFinish(mode, rotateSelection);
    for (int mode : {300, 301, 302, 303, 305})
        protocol.setFinish(mode, [](ToolContext& ctx) {
            if (askFactor(ctx))
                scaleOn(ctx, drawing::SelectedEntities(ctx.doc));
        });
    // The factor is asked after the layer has been picked, and a cancelled entry leaves its blocks
    // as they are.
    for (int mode : {83, 85, 87, 89, 306})
        protocol.setClick(mode, drawing::layerPickThen([](ToolContext& ctx) {
            if (askFactor(ctx))
                scaleOn(ctx, scopeOf(ctx.doc, true));
        }));
    protocol.setFinish(308, [](ToolContext& ctx) {
        if (!ctx.ask(QStringLiteral("Nhập chiều cao chữ: "), 0))
            return;
        const drawing::EditResult r =
            drawing::SetTextHeight(ctx.doc, drawing::SelectedEntities(ctx.doc), drawing::typedValues().TypedTextHeight);
        if (auto* f = frameOf(ctx))
            tellResult(*f, r, QStringLiteral("Thay đổi chiều cao chữ"));
    });
    for (int mode : {107, 108, 109})
        protocol.setClick(mode, houseClick);
    // slopes: the lines picked, then the side (single) or the drawing (double)
    {
        // The existing entry is copied, altered and registered again, so its prompts and other
        // fields stay as they were.
        drawing::ToolMode m = *protocol.mode(113);
        // Lines left from an earlier run would otherwise be drawn again along with the new ones.
        m.start = [](ToolContext&) { pickedLines().clear(); };
        m.click = [](ToolContext& ctx) {
            pickLine(ctx);
            if (!pickedLines().empty())
                ctx.prompt(QStringLiteral("Đã chọn xong đường cần vẽ taluy, Kích chuột phải chọn hướng vẽ..."));
        };
        protocol.registerMode(std::move(m));
    }
    // The second step of the single slope: it uses the lines picked in mode 113, so this mode must
    // not empty the list first.
    protocol.setClick(116, slopeSide);
    {
        drawing::ToolMode m = *protocol.mode(114);
        m.start = [](ToolContext&) { pickedLines().clear(); };
        m.click = [](ToolContext& ctx) {
            pickLine(ctx);
            // The size counts different lines, so a second click on the first line leaves it at 1
            // and asks for the second line again.
            if (pickedLines().size() == 1)
                ctx.prompt(QStringLiteral("Đã chọn xong đường thứ nhất, Kích chuột trái chọn đường thứ hai..."));
            else if (pickedLines().size() >= 2)
                ctx.prompt(QStringLiteral("Đã chọn xong đường thứ hai, Kích chuột phải thực hiện vẽ taluy..."));
        };
        m.finish = [](ToolContext& ctx) { drawing::DrawDoubleSlope(ctx.doc, pickedLines(), drawing::doubleSlopeSettings()); };
        protocol.registerMode(std::move(m));
    }
    protocol.setFinish(3500, [](ToolContext& ctx) {
        // The owner is looked up when the tool finishes, not when the handler is set, so a module
        // that registers later is still found. Without it, or without a frame, nothing is sent.
        if (const PlanHook* h = hookOf(QStringLiteral("kml")); h && frameOf(ctx))
            h->run(frameOf(ctx), QStringLiteral("DrawingToKml"), 0);
    });
}

// The static makes the registration run once, on the first call, so callers may repeat it freely
// without setting the handlers again.
void registerDrawingPageTools()
{
    static const bool registered = [] {
        registerPointTools(drawing::toolProtocol());
        registerPlanTools(drawing::toolProtocol());
        return true;
    }();
    (void)registered;
}
