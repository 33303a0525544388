/*
 * Carries out the interactive terrain tools: editing points, breaklines and triangle edges,
 * drawing limits, and placing points singly or over whole regions. RegisterTerrainTools ties
 * start, click and finish steps to mode numbers of the tool protocol; onModel looks up the frame's
 * own model for each step that needs one. Editing steps change the model and redraw at once when
 * live() is true, otherwise when the tool finishes. Region tools go through StartRegionTool,
 * gather corners or polylines in the shared PointInsertState, and fill them when the tool finishes
 * with settings read from the point form.
 */
#include "surface_tools.h"

#include "point_insert_state.h"
#include "surface_actions.h"
#include "surface_forms.h"

#include "terrain/dtm_files.h"
#include "terrain/point_insertion.h"
#include "terrain/surface_input.h"
#include "terrain/surface_limits.h"
#include "terrain/tin_drawing.h"

#include "drawing/add_point_auto.h"
#include "drawing/frame_tools.h"
#include "drawing/tool_protocol.h"
#include "drawing/value_entry.h"
#include "drawing/ui/form_add_point_auto.h"
#include "drawing/ui/frame_drawing.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QFileInfo>

#include <map>

using drawing::ToolContext;
using drawing::ToolMode;
using drawing::ToolProtocol;
using terrain::TDTM;

namespace {

// The models are keyed by the window's address. A map keeps references to its elements valid while
// others are added or removed, so a model reference in use survives the opening of another
// drawing.
std::map<const TFrameDrawing*, TDTM>& models()
{
    static std::map<const TFrameDrawing*, TDTM> m;
    return m;
}

// Null when the tool runs in a host that is not a drawing window; onModel then does nothing.
TFrameDrawing* frameOf(ToolContext& ctx) { return dynamic_cast<TFrameDrawing*>(&ctx.host); }

// Returns the shared settings by reference, so each step sees the values last stored, even if the
// form was closed while the tool was running.
const terrain::SurfaceSettings& settings() { return terrain::CurrentSurfaceSettings(); }
bool live() { return settings().RedrawTinAfterEdit; }

// A step on the model of the frame that raised it; nothing for another host.
template <typename F>
drawing::ToolStep onModel(F f)
{
    // The model is looked up at each event instead of being captured, so a registered step never
    // holds a reference to the model of a closed window.
    return [f](ToolContext& ctx) {
        if (TFrameDrawing* frame = frameOf(ctx))
            f(ctx, *frame, TerrainModelOf(frame));
    };
}

// ---- surface points (modes 100, 103) ----

QString pointPrompt(const TDTM& dtm) { return QStringLiteral("Thêm điểm bề mặt, thứ...%1").arg(dtm.tPoints); }

// After a vertex came or went: the model triangulated again, drawn at once when live.
void vertexChanged(ToolContext&, TFrameDrawing& frame, TDTM& dtm)
{
    // Below this count the model is not triangulated; removeSurfacePoint clears the old triangles
    // for exactly that case.
    if (dtm.tPoints > 2)
        dtm.Mesh(settings());
    if (live())
        RedrawTin(dtm, frame);
}

void addSurfacePoint(ToolContext& ctx, TFrameDrawing& frame, TDTM& dtm)
{
    // A cancelled elevation entry leaves the model and the prompt as they were.
    if (!ctx.ask(drawing::defaultValuePrompt(), 55))
        return;
    // The elevation comes from the shared typed values, which ask() has just filled. When AddPoint
    // refuses the point there is nothing to triangulate, but the prompt is still renewed.
    if (dtm.AddPoint(ctx.p.x, ctx.p.y, drawing::typedValues().TypedValue))
        vertexChanged(ctx, frame, dtm);
    ctx.prompt(pointPrompt(dtm));
}

void removeSurfacePoint(ToolContext& ctx, TFrameDrawing& frame, TDTM& dtm)
{
    if (!dtm.ReMovePoint(ctx.p.x, ctx.p.y))
        return;
    // The triangles still name the old vertex numbers: a model left with too
    // few vertices keeps none.
    if (dtm.tPoints <= 2)
        dtm.Triangle.clear(), dtm.Changed();
    vertexChanged(ctx, frame, dtm);
}

// Finish step for adding and removing points: in live mode each click has already redrawn the
// surface, otherwise one redraw here covers them all.
void redrawWhenNotLive(ToolContext&, TFrameDrawing& frame, TDTM& dtm)
{
    if (!live())
        RedrawTin(dtm, frame);
}

// ---- breaklines (mode 101) ----

platform::cad::Point3& lineStart()
{
    // The first end of a breakline, kept between two clicks. It is shared by all windows and means
    // something only while the click count is 1.
    static platform::cad::Point3 p;
    return p;
}

void breaklineClick(ToolContext& ctx, TFrameDrawing& frame, TDTM& dtm)
{
    // Clicks count in pairs: the first is stored, the second makes the line and sets the count
    // back to 0. Clicks A, B, C, D thus give the separate lines A-B and C-D, not a chain.
    if (++ctx.state.ToolClickCount == 1) {
        lineStart() = ctx.p;
        return;
    }
    ctx.state.ToolClickCount = 0;
    const platform::cad::Point3 a = lineStart();
    if (!dtm.AddLine(&ctx.doc, a.x, a.y, a.z, ctx.p.x, ctx.p.y, ctx.p.z, settings()))
        return;
    // In live mode the new line is worked into the triangles straight away, and the surface is
    // redrawn only if AddLines reports success.
    if (live() && dtm.AddLines(settings()))
        RedrawTin(dtm, frame);
}

void breaklinesEnd(ToolContext&, TFrameDrawing& frame, TDTM& dtm)
{
    if (live())
        return;
    // Outside live mode the lines gathered during the tool go into the triangles together,
    // followed by one redraw.
    dtm.AddLines(settings());
    RedrawTin(dtm, frame);
}

// ---- point elevation (mode 102) ----

void editPointClick(ToolContext& ctx, TFrameDrawing&, TDTM& dtm)
{
    // The point's present elevation is offered as the default, with 15 significant digits so that
    // accepting it unchanged does not round it visibly.
    if (!ctx.ask(QStringLiteral("Sửa độ cao:"), 55, QString::number(ctx.p.z, 'g', 15)))
        return;
    ctx.p.z = drawing::typedValues().TypedValue;
    terrain::EditPoint(dtm, ctx.doc, ctx.p.x, ctx.p.y, ctx.p.z, settings());
}

// ---- edge flips (mode 5500) ----

void flipClick(ToolContext& ctx, TFrameDrawing&, TDTM& dtm)
{
    terrain::RotateLineselection(dtm, ctx.doc, ctx.controller.GetEntityByCursor(), settings());
    // The prompt depends on the mode: without live redrawing the user is told that a right click
    // draws the surface again, which flipsEnd does.
    ctx.prompt(live() ? QStringLiteral("Tiếp tục chọn cạnh tam giác để lật cạnh...")
                      : QStringLiteral("Kích chuột trái tiếp tục chọn cạnh tam giác để lật cạnh...Kích chuột phải vẽ lại bề mặt"));
}

void flipsEnd(ToolContext&, TFrameDrawing& frame, TDTM& dtm)
{
    if (!live() && dtm.hasTriangles())
        RedrawTin(dtm, frame);
}

// ---- boundary and holes (modes 105, 1105: drawn; 106, 1106: selected) ----

// The polyline the clicks go to: the last one, or a new one when the last
// is already a polygon (one of fewer than 3 corners was left unfinished and
// starts again).
void newLimitPolyline(std::vector<terrain::TPlines>& list)
{
    if (list.empty() || list.back().x.size() > 2)
        list.emplace_back();
    else
        list.back() = {};
    terrain::SurfaceLimitsChanged();
}

void limitCorner(std::vector<terrain::TPlines>& list, const ToolContext& ctx)
{
    // back() on an empty list is undefined, so a click that comes after the list was emptied
    // starts a polyline of its own.
    if (list.empty())
        list.emplace_back();
    list.back().x.push_back(ctx.p.x);
    list.back().y.push_back(ctx.p.y);
    terrain::SurfaceLimitsChanged();
}

// ---- the layer pick of the settings form (mode 81) ----

void layerPickClick(ToolContext& ctx, TFrameDrawing& frame, TDTM&)
{
    // A click that picks no layer ends here and the settings form stays closed.
    if (!drawing::layerPick(ctx))
        return;
    TContSet& form = ContSet();
    // The grid is refreshed before the tick, so that a layer not yet listed has a row for
    // tickLayer to find.
    form.Getlayers(ctx.doc);
    form.tickLayer(ctx.state.PickedLayerName);
    ShowSurfaceSettings(&frame);
    // Reached after the modal settings form has closed. The route form returns only if it was
    // hidden for this pick and is not visible already.
    if (form.FTuyen && form.routeFormVisible && !form.routeFormVisible() && form.showRouteForm)
        form.showRouteForm();
}

// ---- single points from the model (modes 110 to 112) ----

QString singlePointPrompt(int mode)
{
    switch (mode) {
    case 110: return QStringLiteral("Thêm điểm Softdesk, thứ...");
    case 111: return QStringLiteral("Thêm điểm brelko, thứ...");
    default: return QStringLiteral("Thêm điểm tim tuyến, thứ...");
    }
}

void singlePointClick(ToolContext& ctx, TFrameDrawing&, TDTM& dtm)
{
    PointInsertState& state = pointInsertState();
    // One handler serves modes 110 to 112; the mode chooses the prompt and is passed on to
    // ChendiemDTM.
    const int mode = ctx.state.DrawingToolMode;
    // Shows the number of the point being placed now, before the counter moves on.
    ctx.prompt(singlePointPrompt(mode) + QString::number(state.ChenD));
    terrain::PointInsertSettings s = CurrentInsertSettings();
    if (s.InsertPointSize == 0)
        s.InsertPointSize = 2;   // a block of size 0 cannot be seen
    terrain::ChendiemDTM(dtm, ctx.doc, s, mode, ctx.p.x, ctx.p.y, state.ChenD);
    ++state.ChenD;   // a point off the model uses its number all the same
}

// ---- regions filled with points (modes 2010, 2020) ----

// What a fill changed of the settings goes back to them: the last number
// used, and the block size when 0 was replaced.
void keepInsertSettings(const terrain::PointInsertSettings& s)
{
    // The fill worked on a copy of the settings. Without this step the next fill would start again
    // from the old first number.
    drawing::AutoPointSettings& a = drawing::autoPointSettings();
    a.AutoPointFirstNumber = s.InsertPointCounter;
    a.AutoPointTextSize = s.InsertPointSize;
}

// The form's option: typed control elevation (0) or one found in the region (1).
int heightSource()
{
    // Reads the form while it exists, so an option changed but not yet stored counts; before the
    // form is made the stored setting answers.
    return FormAddPointAuto ? FormAddPointAuto->heightSource() : drawing::autoPointSettings().HeightSource;
}

// The form closes (or, hidden, is read once more) as the region input ends:
// its boxes are the settings of the fill.
void settingsRead()
{
    if (!FormAddPointAuto)
        return;
    if (FormAddPointAuto->isVisible())
        FormAddPointAuto->close();
    else
        FormAddPointAuto->Store();
}

// The control elevation typed for one region, in the form's reduced layout.
void askControlHeight(terrain::PointInsertSettings& s)
{
    drawing::ShowAutoPointSettings(drawing::AutoPointLayout::FormNotDefault, true);
    // Only the control elevation is taken over from the reopened form. The other values in s were
    // read earlier and stay fixed for the running fill.
    s.InsertControlHeight = drawing::autoPointSettings().AutoPointControlHeight;
}

// Shows the reason when the steps cannot be used and returns false, so callers stop before
// inserting anything.
bool stepsValid(const terrain::PointInsertSettings& s)
{
    QString message;
    if (terrain::InsertStepsValid(s, &message))
        return true;
    platform::showMessage(QStringLiteral("CHÈN ĐIỂM"), message, platform::DialogIcon::Warning);
    return false;
}

void regionCorner(ToolContext& ctx)
{
    PointInsertState& state = pointInsertState();
    // The axes are swapped on purpose: X holds northings, which are the drawing's y. A click at x
    // = 500, y = 1200 stores 1200 in RegionX and 500 in RegionY.
    state.RegionX.push_back(ctx.p.y);
    state.RegionY.push_back(ctx.p.x);
    const int n = int(state.RegionX.size());
    ctx.prompt(QStringLiteral("Đã chọn điểm, thứ:%1").arg(n)
               + (n < 3 ? QStringLiteral(", kích chuột trái lấy điểm tiếp theo...")
                        : QStringLiteral(", kích chuột trái lấy điểm tiếp theo, hoặc kích chuột phải để xử lý...")));
}

void regionFill(ToolContext& ctx, TFrameDrawing&, TDTM& dtm)
{
    PointInsertState& state = pointInsertState();
    // Has to come before CurrentInsertSettings, which copies the stored settings and would
    // otherwise miss what is still in the form's boxes.
    settingsRead();
    terrain::PointInsertSettings s = CurrentInsertSettings();
    if (state.RegionX.size() > 2 && stepsValid(s)) {
        terrain::PointInserter in(ctx.doc, s);
        // Kind 1 takes elevations from the model. Kind 3 uses one control elevation for the
        // region, either typed (source 0) or the first one found inside it; when none is found, no
        // points are inserted.
        if (state.RegionInsertKind == 1) {
            terrain::FillRegionFromModel(dtm, in, s, state.RegionX, state.RegionY);
        } else if (heightSource() == 0) {
            askControlHeight(s);
            terrain::FillRegionAtControl(in, s, state.RegionX, state.RegionY);
        } else if (double z = 0; terrain::FirstControlElevationIn(ctx.doc, state.RegionX, state.RegionY, z)) {
            s.InsertControlHeight = z;
            terrain::FillRegionAtControl(in, s, state.RegionX, state.RegionY);
            state.RegionX.clear();
            state.RegionY.clear();
        }
        keepInsertSettings(s);
    }
    // Runs on every path, including a region of fewer than three corners or steps that were
    // refused.
    terrain::XoaBaoTam(ctx.doc);
}

// The pick replaces the selection at every click: the picked polylines are
// gathered as they come.
void regionPick(ToolContext& ctx)
{
    terrain::SelectVungChenDiem(ctx.doc, pointInsertState().RegionList);
    ctx.prompt(QStringLiteral("Đã chọn Xong, kích chuột phải để xử lý chèn điểm..."));
}

void polylineRegionsFill(ToolContext& ctx, TFrameDrawing&, TDTM& dtm)
{
    PointInsertState& state = pointInsertState();
    settingsRead();
    // Takes in what is still selected before SelClear drops it.
    terrain::SelectVungChenDiem(ctx.doc, state.RegionList);
    ctx.doc.SelClear();
    // The list is moved out and cleared before any early return, so the next use of the tool
    // starts empty. The explicit clear is needed because a moved-from vector has no guaranteed
    // content.
    std::vector<terrain::tDiemB> regions = std::move(state.RegionList);
    state.RegionList.clear();
    terrain::PointInsertSettings s = CurrentInsertSettings();
    if (regions.empty() || !stepsValid(s))
        return;
    terrain::PointInserter in(ctx.doc, s);
    // after every region the first-number box shows the next free number
    const auto shown = [&s] {
        keepInsertSettings(s);
        if (FormAddPointAuto)
            FormAddPointAuto->Edit8->setText(QString::number(terrain::NextPointNumber(s)));
    };
    // With elevations found in the drawing, kind 4 hands over all the regions in one call. With a
    // typed elevation it goes through the loop below and asks once for each region.
    if (state.RegionInsertKind == 4 && heightSource() == 1) {
        terrain::FillRegionsAtTheirControl(ctx.doc, in, s, regions);
        shown();
        return;
    }
    for (const terrain::tDiemB& r : regions) {
        // Too small a region is skipped before the elevation is asked for. The shorter of the two
        // lists counts, as a corner needs both coordinates.
        if (std::min(r.X.size(), r.Y.size()) < 3)
            continue;
        if (state.RegionInsertKind == 2) {
            terrain::FillRegionFromModel(dtm, in, s, r.X, r.Y);
        } else {
            askControlHeight(s);
            terrain::FillRegionAtControl(in, s, r.X, r.Y);
        }
        shown();
    }
}

} // namespace

bool StartRegionTool(TFrameDrawing& frame, int kind)
{
    // Kinds outside 1 to 4 are refused before any shared state changes.
    if (kind < 1 || kind > 4)
        return false;
    PointInsertState& state = pointInsertState();
    state.RegionInsertKind = kind;
    // Odd kinds use a clicked region and mode 2010, even kinds picked polylines and mode 2020.
    // Kinds above 2 use control elevations, 1 and 2 the model.
    const bool clicked = kind == 1 || kind == 3;
    if (clicked) {
        // Only the list this tool fills is emptied; what the other kind of region tool gathered is
        // left alone.
        state.RegionX.clear();
        state.RegionY.clear();
    } else {
        state.RegionList.clear();
    }
    // settings never confirmed: the form first (made now when it was not yet)
    TFormAddPointAuto& form = formAddPointAuto();
    if (!drawing::AutoPointSettingsConfirmed()) {
        if (kind > 2)
            form.setHeightSource(kind == 3 ? 0 : 1);
        drawing::ShowAutoPointSettings(kind > 2 ? drawing::AutoPointLayout::FormDefault
                                                : drawing::AutoPointLayout::FormNotDefault1,
                                       true);
    }
    if (clicked) {
        platform::cad::CadDocument& doc = *frame.document();
        // The layer and colour are made current before the tool starts, so that what is drawn with
        // the current properties lands on the temporary layer.
        doc.SetCurLayer(terrain::EnsureLayer(doc, QStringLiteral("DiemBao_Tam"), 1));
        doc.SetCurColor(256);
    }
    return drawing::toolProtocol().startTool(frame, clicked ? 2010 : 2020);
}

// Returns the window's model, making an empty one on the first request. The frame must not be
// null, since its signals and callbacks are connected here.
TDTM& TerrainModelOf(TFrameDrawing* frame)
{
    auto it = models().find(frame);
    if (it == models().end()) {
        it = models().emplace(frame, TDTM()).first;
        // Connected once, when the model is made. Without it a later window at the same address
        // would inherit the old model; the lambda uses the pointer only as a key, as the window is
        // already being destroyed.
        QObject::connect(frame, &QObject::destroyed, [frame] { models().erase(frame); });
        // The model is kept beside its drawing: written after every save of
        // the drawing once it holds vertices, read back by "LoadBeMat".
        frame->saveTerrain = [frame](const QString&) {
            // A plain lookup, so that saving a drawing does not create a model for it.
            const auto found = models().find(frame);
            if (found != models().end() && found->second.vertexCount() > 1)
                terrain::SaveDTM(found->second, frame->FileNameDWG);
        };
        frame->loadTerrain = [frame](const QString& drawingPath) {
            if (!terrain::HasDTMFiles(drawingPath)) {
                platform::showError(QStringLiteral("BRELKO2019"), QStringLiteral("Không có tệp mô hình bề mặt của bản vẽ %1")
                                                                      .arg(QFileInfo(drawingPath).fileName()));
                return;
            }
            terrain::LoadDTM(TerrainModelOf(frame), drawingPath);   // says itself what it could not read
        };
    }
    return it->second;
}

void RedrawTin(TDTM& dtm, TFrameDrawing& frame)
{
    platform::cad::CadDocument& doc = *frame.document();
    // Old lines are removed even when there are no triangles left, so an emptied model leaves no
    // stale surface in the drawing.
    terrain::XoaLines(doc, settings());
    if (dtm.hasTriangles())
        terrain::Draw(dtm, doc, settings());
}

// Gets the model and the drawing ready before an editing tool starts. It returns true for each
// operation that has a tool, even if nothing needs preparing, and false tells the caller that the
// name is unknown.
bool PrepareTerrainTool(TFrameDrawing& frame, const QString& op)
{
    platform::cad::CadDocument& doc = *frame.document();
    TDTM& dtm = TerrainModelOf(&frame);
    if (op == QLatin1String("Themduongtin")) {
        // Breaklines left over from an earlier tool are dropped, so that this tool's AddLines does
        // not work them in again.
        terrain::BreaklineList.clear();
        doc.SetCurLayer(terrain::EnsureLayer(doc, settings().TinLayer, settings().TinColor));
        doc.SetCurColor(256);
    } else if (op == QLatin1String("Latcanh")) {
        terrain::BreaklineList.clear();
    } else if (op.startsWith(QLatin1String("InsertPoint")) && op.endsWith(QLatin1String("DTM"))) {
        PointInsertState& state = pointInsertState();
        // The model works out the first number from the last one used, so single points go on
        // counting from one tool to the next.
        state.ChenD = dtm.FirstSinglePointNumber(state.ChenD);
    } else if (op != QLatin1String("Themdiemtin") && op != QLatin1String("Suadiemtin") && op != QLatin1String("Xoadiemtin")
               && op != QLatin1String("Xoaduongtin") && op != QLatin1String("Taoduongbao")
               && op != QLatin1String("Taomoilothung") && op != QLatin1String("Chonduongbao")
               && op != QLatin1String("Chonlothung")) {
        return false;
    }
    return true;
}

void RegisterTerrainTools(ToolProtocol& protocol)
{
    // Adds a start step to a mode that is already registered. The row is copied with its other
    // steps and registered again, because the lookup gives read access only; an unknown mode is
    // passed over.
    const auto withStart = [&protocol](int mode, drawing::ToolStep start) {
        if (const ToolMode* m = protocol.mode(mode)) {
            ToolMode row = *m;
            row.start = std::move(start);
            protocol.registerMode(std::move(row));
        }
    };
    // surface points
    withStart(100, onModel([](ToolContext& ctx, TFrameDrawing&, TDTM& dtm) { ctx.prompt(pointPrompt(dtm)); }));
    protocol.setClick(100, onModel(addSurfacePoint));
    protocol.setFinish(100, onModel(redrawWhenNotLive));
    protocol.setClick(103, onModel(removeSurfacePoint));
    protocol.setFinish(103, onModel(redrawWhenNotLive));
    // breaklines, elevations, flips, triangles removed
    protocol.setClick(101, onModel(breaklineClick));
    protocol.setFinish(101, onModel(breaklinesEnd));
    protocol.setClick(102, onModel(editPointClick));
    protocol.setClick(5500, onModel(flipClick));
    protocol.setFinish(5500, onModel(flipsEnd));
    protocol.setFinish(104, onModel([](ToolContext& ctx, TFrameDrawing&, TDTM& dtm) {
        terrain::XoaLineselection(dtm, ctx.doc, settings());
    }));
    // boundary and holes
    withStart(105, [](ToolContext&) { newLimitPolyline(terrain::SurfaceBoundaryList); });
    withStart(1105, [](ToolContext&) { newLimitPolyline(terrain::SurfaceHoleList); });
    protocol.setClick(105, [](ToolContext& ctx) { limitCorner(terrain::SurfaceBoundaryList, ctx); });
    protocol.setClick(1105, [](ToolContext& ctx) { limitCorner(terrain::SurfaceHoleList, ctx); });
    // Finishing a drawn boundary or hole only marks the surface for rebuilding; the triangles are
    // not touched here.
    for (int mode : {105, 1105})
        protocol.setFinish(mode, [](ToolContext&) { terrain::SurfaceRebuildFlag = true; });
    protocol.setFinish(106, [](ToolContext& ctx) { terrain::SelectDuongBao(ctx.doc); });
    protocol.setFinish(1106, [](ToolContext& ctx) { terrain::SelectLoThung(ctx.doc); });
    // the layer pick of the settings form
    protocol.setClick(81, onModel(layerPickClick));
    // single points at the model's elevation
    for (int mode : {110, 111, 112}) {
        // These modes are registered whole, with command, start and click. They have no finish
        // step, because each click completes its own point.
        ToolMode m;
        m.mode = mode;
        m.command = platform::cad::CmdPointInput;
        m.start = [mode](ToolContext& ctx) { ctx.prompt(singlePointPrompt(mode) + QString::number(pointInsertState().ChenD)); };
        m.click = onModel(singlePointClick);
        protocol.registerMode(std::move(m));
    }
    // regions filled with points
    protocol.setClick(2010, regionCorner);
    protocol.setFinish(2010, onModel(regionFill));
    protocol.setClick(2020, regionPick);
    protocol.setFinish(2020, onModel(polylineRegionsFill));
}

PointInsertState& pointInsertState()
{
    // Made on first use and kept for the whole run, so all windows share the running number and
    // the gathered regions.
    static PointInsertState state;
    return state;
}

terrain::PointInsertSettings CurrentInsertSettings()
{
    const drawing::AutoPointSettings& a = drawing::autoPointSettings();
    // Builds an independent copy: changes a fill makes to it reach the form's settings only
    // through keepInsertSettings. The support folder is the one value taken from PointInsertState.
    terrain::PointInsertSettings s;
    s.InsertPointSize = a.AutoPointTextSize;
    s.InsertPointRotation = a.AutoPointRotation;
    s.InsertPointDecimals = a.AutoPointDecimals;
    s.InsertSpacing = a.AutoPointSpacing;
    s.InsertRandomOffset = a.AutoPointSpacingJitter;
    s.InsertHeightDeviation = a.AutoPointHeightJitter;
    s.InsertSurfaceJitter = a.AutoPointSurfaceLimit;
    s.InsertPointCounter = a.AutoPointFirstNumber;
    s.InsertControlHeight = a.AutoPointControlHeight;
    s.BlockKind = a.BlockKind;
    s.AdjustToSurface = a.SurfaceCorrection;
    s.SupportFolder = pointInsertState().SupportFolder;
    return s;
}
