/*
 * Connects the commands and mouse tools of the drawing window to the route set-up and its dialogs.
 * RegisterRouteSetupActions installs click and finish handlers by tool number and two plan hooks,
 * "route" and "profile", whose run functions choose the work by operation name. The handlers share
 * the route state in routeSetup() and the unfinished picks in tools(). A route comes into being in
 * steps: a pick fills u.pieces, the first start click builds alignment and stakes, and later
 * commands label, interpolate or export them. Interpolation results are written to files and then
 * loaded into the profile page when one is open.
 */
#include "route_setup_actions.h"

#include "form_get_layer_line3d.h"
#include "form_option_rai_tn.h"
#include "form_thiet_lap_tuyen.h"

#include "route/setup/centreline_pick.h"
#include "route/setup/curve_closing.h"
#include "route/setup/interpolation_unit.h"
#include "route/setup/section_profile_line.h"
#include "route/setup/point_on_route.h"
#include "route/setup/profile_onto_route.h"
#include "route/setup/quick_section.h"
#include "route/setup/route_annotation.h"
#include "route/setup/route_unit.h"
#include "route/setup/stake_naming.h"

#include "route/alignment/ui/form_dcc2ytc.h"

#include "profile/editor/nova_files.h"
#include "profile/editor/profile_files.h"
#include "profile/editor/profile_run.h"
#include "profile/editor/section_computations.h"
#include "profile/editor/ui/frame_profile_section.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"

#include "common/names.h"

#include "terrain/surface_input.h"
#include "terrain/ui/surface_forms.h"
#include "terrain/ui/surface_tools.h"

#include "drawing/frame_tools.h"
#include "drawing/tool_protocol.h"
#include "drawing/value_entry.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_actions.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/progress.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QFileInfo>
#include <QWidget>

#include <utility>
#include <QLineEdit>

using route_setup::routeSetup;

namespace {

const QString kPickCaption = QStringLiteral("NỘI SUY TRẮC DỌC, TRẮC NGANG");
const QString kSetupCaption = QStringLiteral("Thiết lập tuyến");
const QString kNoStakes = QStringLiteral("Chưa chọn tuyến hoặc bắt điểm đầu chưa chính xác -> Chọn lại tuyến");

// The picks of one run of the tools.
struct RouteTools {
    // Counts the start clicks since the last "Chontuyen" command; run() sets it back to 0, and
    // startClicked builds the route only when it reaches 1.
    int RouteStartClickCount = 0;
    platform::cad::EntityId layerPicked = 0;
    QString layerName;
    route_setup::PickedLine line1, line2;
};
RouteTools& tools()
{
    // One static object, because each click arrives as a separate call and the first line must
    // still be known at the second.
    static RouteTools t;
    return t;
}

// The stakes, computed when needed; an interval that places none is refused.
bool stakesReady(bool tell)
{
    route_setup::RouteSetup& u = routeSetup();
    // Written as a negated comparison so that a NaN interval is refused along with zero and
    // negative ones.
    if (!(u.settings.KCCoc > 0)) {
        platform::showError(kSetupCaption, QStringLiteral("Khoảng cách giữa các cọc phải lớn hơn 0"));
        return false;
    }
    if (u.ensureStakes())
        return true;
    // Click tools pass false and stay silent; commands pass true so the user learns why nothing
    // happened. The interval message above appears in both cases.
    if (tell)
        platform::showError(kSetupCaption, kNoStakes);
    return false;
}

TFrameDrawing* activeFrame()
{
    // The provider may be unset, so it is tested before it is called; a null result means that no
    // drawing is active.
    return TFormDrawing::activeFrame() ? TFormDrawing::activeFrame()() : nullptr;
}

void folders()
{
    route_setup::RouteSetup& u = routeSetup();
    // Only blank folders are filled in, so a folder set elsewhere is kept and the function may be
    // called as often as needed. Code that builds file paths from these folders calls it first.
    if (u.dataFolder.isEmpty())
        u.dataFolder = platform::dataFolder();
    if (u.supportFolder.isEmpty())
        u.supportFolder = platform::programPath(QStringLiteral("Support"));
}

// The model of the drawing, built from the drawing when it has no triangles.
const terrain::TDTM* modelOf(TFrameDrawing* frame)
{
    if (!frame)
        return nullptr;
    terrain::TDTM& dtm = TerrainModelOf(frame);
    // An existing triangulation is used as it is. Surface data is gathered from the drawing only
    // when there are no triangles, after the surface form has listed this drawing's layers.
    if (!dtm.hasTriangles()) {
        TContSet& form = ContSet();
        form.Getlayers(*frame->document());
        terrain::GatherSurfaceData(dtm, *frame->document(), form.layerRows(), terrain::CurrentSurfaceSettings());
    }
    return &dtm;
}

// ---- the picks and the start click ----

void selectionFinished(drawing::ToolContext& ctx)
{
    route_setup::RouteSetup& u = routeSetup();
    int apexLines = 0;
    // Lines joining the apexes are dropped before the route is recognised, since they lie off the
    // centreline and would otherwise be taken for part of it.
    const std::vector<platform::cad::EntityId> picked = route_setup::WithoutApexLines(ctx.doc, ctx.doc.selection(), &apexLines);
    if (!route_setup::SelectAliment(ctx.doc, picked, u.settings.CT, &u.pieces)) {
        platform::showMessage(kPickCaption, route_setup::PickFailedText());
        return;
    }
    if (apexLines > 0)
        platform::setStatusText(3, QStringLiteral("Bỏ qua %1 đường nối đỉnh (lớp Noidinh), không thuộc tim tuyến").arg(apexLines));
    // Reached only with valid pieces in u.pieces; a failed pick returns earlier and leaves the
    // flag unset.
    ctx.state.ToolChainPending = true;
}

void layerClicked(drawing::ToolContext& ctx)
{
    platform::cad::EntityId id = 0;
    const QString layer = drawing::GetRouteEntityLayerUnderCursor(ctx.controller, &id);
    // A click on empty space keeps the layer chosen before, so a miss does not undo a good pick.
    if (layer.isEmpty())
        return;
    tools().layerPicked = id;
    tools().layerName = layer;
    ctx.state.PickedLayerName = layer;
    ctx.prompt(QStringLiteral("Đã chọn Xong, kích chuột phải để thực hiện..."));
}

void layerFinished(drawing::ToolContext& ctx)
{
    route_setup::RouteSetup& u = routeSetup();
    // The entity clicked goes along with its layer name, and the recognised pieces land in
    // u.pieces just as after a selection.
    if (!route_setup::SelectAlimentLayer(ctx.doc, tools().layerPicked, tools().layerName, u.settings.CT, &u.pieces)) {
        platform::showMessage(kPickCaption, route_setup::PickFailedText());
        return;
    }
    ctx.state.ToolChainPending = true;
}

void startClicked(drawing::ToolContext& ctx)
{
    route_setup::RouteSetup& u = routeSetup();
    // The route's X is the drawing's y and its Y the drawing's x: a click at drawing point (500,
    // 1200) stores X 1200 and Y 500.
    u.RouteStartX = ctx.p.y;
    u.RouteStartY = ctx.p.x;
    if (++tools().RouteStartClickCount != 1)
        return;
    if (!ctx.ask(QStringLiteral("Nhập lý trình điểm đầu: "), 60))
        return;
    u.RouteStartChainage = drawing::typedValues().TypedStartChainage;
    // Folders and drawing file must be known before build(), which also writes the route file.
    folders();
    u.drawingFile = ctx.doc.GetFileName();
    QString saveError;
    // The callback is asked for the chainage of the first curve's start if build() needs it;
    // returning false tells build() that the user gave none.
    const QString why = u.build(
        [&ctx](double* td) {
            if (!ctx.host.askValue(QStringLiteral("Nhập lý trình tiếp đầu<TĐ>, cong đầu tiên: "), 60))
                return false;
            *td = drawing::typedValues().TypedFirstCurveChainage;
            return true;
        },
        &saveError);
    // Two separate outcomes: a reason in `why` means that there is no route, while saveError
    // concerns the file alone and the built route stays in use.
    if (!why.isEmpty()) {
        platform::showMessage(kPickCaption, why);
        return;
    }
    if (!saveError.isEmpty())
        platform::showError(kSetupCaption, QStringLiteral("Không ghi được tệp tuyến ") + u.alineFile() + QStringLiteral(": ")
                                               + saveError);
    // The status text depends on where the route file went, because an unsaved drawing has no
    // folder of its own to put it in.
    const QString where = u.sideFilesInDataFolder()
                              ? QStringLiteral("Bản vẽ chưa lưu: tệp tuyến ghi trong thư mục dữ liệu ") + u.alineFile()
                              : QStringLiteral("Đã ghi tệp tuyến ") + u.alineFile();
    platform::setStatusText(3, where + QStringLiteral(", %1 cọc").arg(u.ListTD.size()));
    ctx.prompt(QStringLiteral("Đã thiết lập tuyến %1 đoạn, %2 cọc").arg(u.ListAline.size()).arg(u.ListTD.size()));
}

// ---- curve closing ----

bool readLine(drawing::ToolContext& ctx, route_setup::PickedLine* out)
{
    const platform::cad::EntityId id = ctx.controller.GetEntityByCursor();
    return route_setup::GetCoordinateSelect(ctx.doc, id, out);
}

void closeCurve(drawing::ToolContext& ctx, const route_setup::CurveElementsIn& in)
{
    RouteTools& t = tools();
    const QString why = route_setup::CloseCurve(ctx.doc, t.line1, t.line2, in, routeSetup().settings.CheckBoxNoidinhtuyen);
    if (!why.isEmpty())
        platform::showError(kSetupCaption, why);
    // Selection, lines and click count are reset after a failure as well, so the next click starts
    // a new curve from its first line.
    ctx.doc.SelClear();
    t.line1 = t.line2 = {};
    ctx.state.ToolClickCount = 0;
}

void curveClicked(drawing::ToolContext& ctx, int tool)
{
    RouteTools& t = tools();
    // The count goes up before the pick is known to be good. A missed line therefore sets it back
    // by one, and the same line is asked for again.
    const int click = ++ctx.state.ToolClickCount;
    drawing::TypedValues& v = drawing::typedValues();
    if (click == 1) {
        t.line1 = t.line2 = {};
        if (!readLine(ctx, &t.line1)) {
            ctx.state.ToolClickCount = 0;
            ctx.prompt(QStringLiteral("Chưa chọn được đường thẳng, chọn lại đường thứ nhất..."));
            return;
        }
        ctx.prompt(QStringLiteral("Đã chọn đường thứ nhất, tiếp tục chọn đường thứ hai..."));
        return;
    }
    if (click == 2) {
        if (!readLine(ctx, &t.line2)) {
            ctx.state.ToolClickCount = 1;
            ctx.prompt(QStringLiteral("Chưa chọn được đường thẳng, chọn lại đường thứ hai..."));
            return;
        }
        // Each tool supplies its own elements: 202 the radius R, 203 the radius and the length L,
        // 253 the bisector P, and 252 the tangent T from a third click.
        route_setup::CurveElementsIn in;
        in.tool = tool;
        if (tool == 202 || tool == 203) {
            if (!ctx.ask(QStringLiteral("Nhập bán kính: "), 60))
                return;
            in.R = v.TypedRadius;
        }
        if (tool == 253) {
            if (!ctx.ask(QStringLiteral("Nhập phân giác: "), 60))
                return;
            in.P = v.TypedBisector;
        }
        if (tool == 203) {
            if (!ctx.ask(QStringLiteral("Nhập đoạn nối: "), 60))
                return;
            in.L = v.TypedTransitionLength;
        }
        // This tool draws nothing yet; line1 and line2 stay in tools() until the tangent is
        // picked.
        if (tool == 252) {
            ctx.prompt(QStringLiteral("Đã chọn đường thứ hai, tiếp tục chọn tang..."));
            return;
        }
        closeCurve(ctx, in);
        return;
    }
    // the third click of the tangent tool: the length of the line picked
    route_setup::PickedLine tangent;
    if (!readLine(ctx, &tangent)) {
        ctx.state.ToolClickCount = 2;
        return;
    }
    route_setup::CurveElementsIn in;
    // Only tool 252 lets the count get past two in normal use, so the number is fixed here.
    in.tool = 252;
    in.T = route_setup::PlaneDistance(tangent.x1, tangent.y1, tangent.x2, tangent.y2);
    closeCurve(ctx, in);
}

// ---- stakes added by clicks ----

void stakeClicked(drawing::ToolContext& ctx)
{
    route_setup::RouteSetup& u = routeSetup();
    folders();
    if (!stakesReady(false))
        return;
    // The click is handed over as (y, x) to match the route's axes. The result is the new stake's
    // index in ListTD; a negative one means that none was added.
    const int i = route_setup::GetAddpoint(u.ListAline, u.ListTD, route_setup::StakeGeometry::from(u.settings), ctx.p.y, ctx.p.x);
    if (i < 0)
        return;
    // The block definition has to be in the drawing before DrawTick can place it.
    route_setup::LoadSupportBlock(ctx.doc, u.supportFolder, QStringLiteral("gachtim"));
    route_setup::DrawTick(ctx.doc, u.ListTD[size_t(i)], u.settings.Cochu);
    // The curve list no longer matches the stakes after an insertion; emptied, it is filled again
    // when curveTable next calls nameStakes().
    u.ListYTC.clear();
}

// ---- the hook ----

void curveTable(TFrameDrawing* frame)
{
    route_setup::RouteSetup& u = routeSetup();
    // A filled list is used again. Otherwise the stakes are made ready and nameStakes() fills the
    // list, so an empty list after that means a route without curves.
    if (u.ListYTC.empty()) {
        if (!stakesReady(true))
            return;
        u.nameStakes();
    }
    if (u.ListYTC.empty()) {
        platform::showMessage(kSetupCaption, QStringLiteral("Tuyến không có đường cong: không có bảng đường cong để chèn"));
        return;
    }
    if (!DCC2YTC)
        route_alignment_ui::CreateDCC2YTC(QApplication::activeWindow());
    if (!DCC2YTC)
        return;
    platform::GridModel& g = DCC2YTC->Grid1;
    // Unsaved changes are offered for saving before the rows are overwritten.
    if (g.modified())
        DCC2YTC->CheckFileSave();
    // the rows of an earlier, longer table go; the columns are those of
    // the curve table even while the window last showed points
    g.setColumnCount(12);
    // One header row plus one row per curve, so three curves give 4 rows.
    g.setRowCount(int(u.ListYTC.size()) + 1);
    for (size_t i = 0; i < u.ListYTC.size(); ++i) {
        route_setup::TYTC& r = u.ListYTC[i];
        // Turns the curve's numbers into the text fields that the cells below read, so it has to
        // come first.
        route_setup::TinhTextYTC(r);
        const int row = int(i) + 1;
        const QString cells[] = {QString::number(row), r.Di, r.Sltp, r.SXd, r.SYd, r.Hr, r.SgA, r.Sr, r.Sl, r.st, r.Spg, r.Skt};
        for (int c = 0; c < 12; ++c)
            g.setCell(c, row, cells[c]);
    }
    // The two boxes take the numbers 1 and the count of curves, the first and last number in the
    // table's first column.
    DCC2YTC->Edit2->setText(QStringLiteral("1"));
    DCC2YTC->Edit3->setText(QString::number(u.ListYTC.size()));
    DCC2YTC->ShowID = 2;
    // the table's insert tool places it in the drawing of the route
    const bool borrowed = !ActiveDrawingFrame;
    if (borrowed)
        ActiveDrawingFrame = frame ? frame : activeFrame();
    DCC2YTC->exec();
    // Only a frame borrowed here is given back. One that was set by someone else before the call
    // stays in place.
    if (borrowed)
        ActiveDrawingFrame = nullptr;
}

TFrameProfileSection* profilePage();
void interpolationRun(TFrameDrawing* frame);

void run(TFrameDrawing* frame, const QString& op, int argument)
{
    route_setup::RouteSetup& u = routeSetup();
    folders();
    // This and the curve table are handled before the test for a frame, because they can do
    // without one or look up the active one.
    if (op == QLatin1String("Ghitep")) {
        interpolationRun(frame ? frame : activeFrame());
        return;
    }
    if (op == QLatin1String("TinhytctoBang")) {
        if (frame)
            BindRouteToDrawing(frame);
        curveTable(frame);
        return;
    }
    if (!frame)
        return;
    platform::cad::CadDocument& doc = *frame->document();
    // A new pick starts from nothing: without this reset the next start click would not count as
    // the first and would build no route.
    if (op == QLatin1String("Chontuyen") || op == QLatin1String("ChontuyenLayer")) {
        tools().RouteStartClickCount = 0;
        tools().layerPicked = 0;
        u.pieces = {};
        return;
    }
    if (op.startsWith(QLatin1String("Dongcong"))) {
        // Forgets a first line left over from a curve that was begun and not finished.
        tools().line1 = tools().line2 = {};
        return;
    }
    // tools whose clicks carry all they need: nothing to ready
    if (op == QLatin1String("Phatsinhthemcoc") || op == QLatin1String("TracdoctheoPL") || op == QLatin1String("CatMCN"))
        return;
    BindRouteToDrawing(frame);
    // one run of a labelling command is one undo step
    struct OneStep {
        platform::cad::CadDocument& d;
        explicit OneStep(platform::cad::CadDocument& doc) : d(doc) { d.beginUndoGroup(); }
        // The destructor closes the undo group on every way out, including the early returns
        // below; an open group would swallow the user's next edits.
        ~OneStep() { d.endUndoGroup(); }
    } step{doc};
    if (op == QLatin1String("RaiDinhtuyen")) {
        if (u.ensureAlignment())
            route_setup::RaiDinhtuyen(doc, u.ListAline, u.settings, u.supportFolder);
    } else if (op == QLatin1String("DanYTC")) {
        if (u.ensureAlignment())
            route_setup::DanYTC(doc, u.ListAline, u.settings, u.supportFolder);
    } else if (op == QLatin1String("Railytrinh") || op == QLatin1String("Raitencoc")) {
        if (!stakesReady(true))
            return;
        if (op == QLatin1String("Railytrinh")) {
            route_setup::Railytrinh(doc, u.ListTD, u.settings, argument, u.supportFolder);
        } else {
            // Names have to be given before they can be drawn, whereas the chainage labels above
            // do without them.
            u.nameStakes();
            route_setup::Raitencoc(doc, u.ListTD, u.settings, u.supportFolder);
        }
    } else if (op == QLatin1String("Danhdaudiemtrentuyen")) {
        if (stakesReady(false))
            route_setup::Danhdaudiemtrentuyen(doc, u.ListTD, u.settings, u.supportFolder);
    } else if (op == QLatin1String("RaiDiemtim")) {
        if (stakesReady(false))
            route_setup::RaiDiemtim(doc, u.ListTD, u.settings, u.supportFolder);
    } else {
        // an operation of no kind this page knows says so; never a box without a word
        if (const QString why = PlanActionMissing(op); !why.isEmpty())
            platform::showMessage(QStringLiteral("BRELKO2019"), why);
        // Nothing was drawn, so the redraw at the end is skipped.
        return;
    }
    frame->VecadUpdate();
}

int query(TFrameDrawing* frame, const QString& question)
{
    route_setup::RouteSetup& u = routeSetup();
    if (question == QLatin1String("Alignment")) {
        folders();
        if (frame)
            BindRouteToDrawing(frame);
        // The answer is the number of alignment elements, so 0 tells the caller that there is no
        // route.
        return u.ensureAlignment() ? int(u.ListAline.size()) : 0;
    }
    if (question == QLatin1String("ComboBoxDCXLT"))
        return u.settings.ComboBoxDCXLT;
    // An unknown question is answered with 0, the same value as "none" or "not there".
    return 0;
}

// ---- the profile page's route plotting ----

TFrameProfileSection* profilePage() { return dynamic_cast<TFrameProfileSection*>(FrameProfileSection); }

// ---- the interpolation run ----

// The 3D lines of the layers the user ticks.
route_setup::BreaklineList3D chosenLines(TFrameDrawing* frame)
{
    if (!frame)
        return {};
    platform::cad::CadDocument& doc = *frame->document();
    TFGetLayerLine3D& dlg = fGetLayerLine3D();
    dlg.setLayers(route_setup::Line3DLayers(doc));
    // The way the dialog was closed is not looked at: the ticks standing at that moment count,
    // after OK and after cancelling alike.
    dlg.exec();
    return route_setup::GetLine3D(doc, dlg.tickedLayers());
}

// The tables just written into the profile page, with its NOVA file and
// its own text beside them.
void handOver(TFrameProfileSection& page, const QString& base, double routeLength)
{
    const QString dcf = base + QStringLiteral(".dcf");
    // QFileInfo gives size 0 for a file that does not exist, so this one test covers both a
    // missing and an empty section file.
    if (QFileInfo(dcf).size() <= 0)
        return;
    try {
        page.NewTN();
    } catch (const platform::Abort&) {
        // An Abort out of NewTN() leaves the page without the new tables; the result files are
        // already on disk.
        return;
    }
    profile::ProfileDocument& d = page.document();
    // The route length stands in sEdit1 only while the tables are shown and the files below are
    // written; the user's own text returns afterwards.
    const QString kept = d.settings.sEdit1;
    d.settings.sEdit1 = route_setup::GeneralText(routeLength);
    // each table's faults shown on that table, the profile table's first
    profile::ReadFaults faults, heightFaults;
    // The stakes are loaded before the sections. Each load has its own fault list, and only the
    // first one that is not empty gets shown.
    profile::LoadFilePDF(d, base + QStringLiteral(".dpf"), &faults);
    profile::LoadFileDCF(d, dcf, &heightFaults);
    d.FileNameDCF = dcf;
    d.settings.sComboBox2 = 0;
    d.settings.RadioGSLTN = 0;
    page.refresh();
    if (!faults.empty())
        page.Showlog(faults);
    else if (!heightFaults.empty())
        page.Showlog(heightFaults);
    if (QWidget* w = page.window())
        w->setWindowTitle(QFileInfo(dcf).fileName() + QStringLiteral(" - BRELKO"));
    try {
        // A failure here skips the .dcfx file as well, but is only reported, so the kept text is
        // still put back.
        profile::SaveToFileNTD(d, base + QStringLiteral(".ntd"), 2);
        profile::SaveFileTDTN(d, base + QStringLiteral(".dcfx"));
    } catch (const platform::Failure& f) {
        platform::showError(kPickCaption, f.message());
    }
    d.settings.sEdit1 = kept;
    page.refresh();
}

void interpolationRun(TFrameDrawing* frame)
{
    route_setup::RouteSetup& u = routeSetup();
    folders();
    // Without a frame the run can go on with a route that already exists, just without 3D lines,
    // surveyed points or a surface model.
    if (frame)
        BindRouteToDrawing(frame);
    if (!(u.settings.KCCoc > 0)) {
        platform::showError(kSetupCaption, QStringLiteral("Khoảng cách giữa các cọc phải lớn hơn 0"));
        return;
    }
    TFrameProfileSection* page = profilePage();
    // The place of the result files depends on whether a profile page is open; without one,
    // InterpolationBase gets a null pointer instead of the drawing's file name.
    const QString base = route_setup::InterpolationBase(u, page ? &u.drawingFile : nullptr);
    route_setup::BreaklineList3D lines;
    // The layer dialog appears only when one of the two 3D options is on and there is an alignment
    // to cut the lines with.
    if (frame && (u.settings.CheckBox3D || u.settings.CheckBoxLayTN) && u.ensureAlignment())
        lines = chosenLines(frame);
    QString chainageFile;
    if (u.settings.CBoxLoadTD) {
        // beside the drawing first, else asked
        const QString side = route_setup::InterpolationBase(u, &u.drawingFile);
        // A .dpf beside the drawing wins over a .sta, and the file chooser comes last.
        if (QFileInfo::exists(side + QStringLiteral(".dpf")))
            chainageFile = side + QStringLiteral(".dpf");
        else if (QFileInfo::exists(side + QStringLiteral(".sta")))
            chainageFile = side + QStringLiteral(".sta");
        else if (ChainageFileChooser())
            chainageFile = ChainageFileChooser()();
        // No file chosen counts as cancelling the whole run, and nothing has been written yet.
        if (chainageFile.isEmpty())
            return;
    }
    if (u.settings.RGRkieuDL == 1 && frame) {
        // the grids proposed for this drawing when the dialog has not been shown on it
        formThietLapTuyen().GetBlockAtts(*frame->document());
        // The grids are read after GetBlockAtts, because until then they may still hold another
        // drawing's blocks.
        route_setup::SurveyPoints pts = route_setup::GetAllData(*frame->document(), formThietLapTuyen().pointSources());
        u.ListPDatTD = std::move(pts.ListPDatTD);
        u.ListPDatTN = std::move(pts.ListPDatTN);
        // The points just read match the dialog, so the mark is cleared until the next change
        // there.
        formThietLapTuyen().PointSettingsChanged = false;
        // At most 20 skipped points are listed: 25 of them give 20 lines and a closing "...".
        if (!pts.skipped.isEmpty())
            platform::showMessage(kPickCaption, QStringLiteral("Các điểm không rõ độ cao, không đưa vào tính toán:\n")
                                                    + pts.skipped.mid(0, 20).join(QLatin1Char('\n'))
                                                    + (pts.skipped.size() > 20 ? QStringLiteral("\n...") : QString()));
    }
    // Only source 0 works on the surface model. With surveyed points the pointer stays null, and
    // no model is built for nothing.
    const terrain::TDTM* dtm = u.settings.RGRkieuDL == 0 ? modelOf(frame) : nullptr;
    const route_setup::InterpolationResult r = route_setup::Ghitep(u, dtm, lines, base, page != nullptr, chainageFile);
    // A message ends the run, whereas the remarks below go with a result that is kept.
    if (!r.message.isEmpty()) {
        platform::showMessage(kPickCaption, r.message);
        return;
    }
    if (!r.outside.empty()) {
        QStringList l;
        for (double v : r.outside)
            l << route_setup::GeneralText(v);
        platform::showMessage(kPickCaption, QStringLiteral("Các lý trình nằm ngoài tuyến, không đưa vào tệp kết quả: ")
                                                + l.join(QStringLiteral(", ")));
    }
    if (!r.errors.isEmpty())
        platform::showError(kPickCaption, r.errors.join(QLatin1Char('\n')));
    if (r.shortSides > 0)
        platform::showMessage(kPickCaption, QStringLiteral("Mô hình bề mặt không phủ hết bề rộng trắc ngang: %1 phía trắc ngang "
                                                           "dừng ở biên mô hình, ngắn hơn bề rộng đã đặt")
                                                .arg(r.shortSides));
    platform::setStatusText(3, QStringLiteral("Nội suy: %1/%2 cọc có độ cao, %3 mặt cắt ngang, tệp %4.dpf")
                                   .arg(r.profileStakes)
                                   .arg(r.stakes)
                                   .arg(r.sectionStakes)
                                   .arg(base));
    // The length handed over is the last chainage less the first: stakes from 100 to 850 give 750.
    // The test for an empty list guards front() and back().
    if (page && !u.ListTD.empty())
        handOver(*page, base, u.ListTD.back().Lt - u.ListTD.front().Lt);
}

// The route stake-out with the clicked start point in the first two rows
// of its settings: the click, and a point 200 further along the drawing's X.
class ClickedStart : public profile::RouteStakeOut {
public:
    // A wrapper round the installed stake-out: it fills in the start points and forwards the other
    // calls unchanged. It does not own `inner`, which has to outlive it.
    ClickedStart(profile::RouteStakeOut* inner, double x, double y) : inner_(inner), x_(x), y_(y) {}
    bool confirmStartPoints(profile::StartPoints* p, bool hasControlPoints, bool hasApexFile) override
    {
        // Axes are swapped as in the route. A click at drawing point (500, 1200) gives X1
        // 1200.000, Y1 500.000, X2 1200.000 and Y2 700.000.
        p->X1 = QString::number(y_, 'f', 3), p->Y1 = QString::number(x_, 'f', 3);
        p->X2 = QString::number(y_, 'f', 3), p->Y2 = QString::number(x_ + 200, 'f', 3);
        // The inner object still has the last word, so its confirmation sees the clicked values
        // already entered.
        return inner_->confirmStartPoints(p, hasControlPoints, hasApexFile);
    }
    void ComputeCenterlineStakes(const QString& f, std::vector<profile::TTDOTN>& s) override { inner_->ComputeCenterlineStakes(f, s); }
    void ComputeSectionPointCoordinates(const QString& f, std::vector<profile::TTDOTN>& s) override
    {
        inner_->ComputeSectionPointCoordinates(f, s);
    }
    void DrawCenterlineFromApexFile(const QString& f) override { inner_->DrawCenterlineFromApexFile(f); }

private:
    profile::RouteStakeOut* inner_;
    double x_, y_;
};

void profileStartClicked(drawing::ToolContext& ctx)
{
    TFrameProfileSection* page = profilePage();
    // Fetched before the wrapper goes in, since it is both the wrapper's target and what has to be
    // restored.
    profile::RouteStakeOut* inner = profile::installedRouteStakeOut();
    ctx.cancel();   // one click gives the start
    if (!page)
        return;
    if (!inner) {
        page->Raituyendiem();   // says the plotting is not there
        return;
    }
    ClickedStart clicked(inner, ctx.p.x, ctx.p.y);
    profile::installRouteStakeOut(&clicked);
    // Declared after `clicked` and therefore destroyed before it: the inner object is installed
    // again while the wrapper still exists, even when Raituyendiem() throws.
    struct Back {
        profile::RouteStakeOut* r;
        ~Back() { profile::installRouteStakeOut(r); }
    } back{inner};
    page->Raituyendiem();
}

void runProfile(TFrameDrawing*, const QString& op, int)
{
    if (op == QLatin1String("Raituyendiem"))
        if (TFrameProfileSection* page = profilePage())
            page->Raituyendiem();
}

int queryProfile(TFrameDrawing*, const QString& question)
{
    TFrameProfileSection* page = profilePage();
    if (question == QLatin1String("TddExists") && page)
        return QFileInfo::exists(StripFileExt(page->document().FileNameDCF) + QStringLiteral(".tdd")) ? 1 : 0;
    return 0;
}

// Mode 251: the picked 3D polyline's profile files, then the profile drawing.
void profileLineClicked(drawing::ToolContext& ctx)
{
    platform::cad::EntityId id = 0;
    const QString layer = drawing::GetPolylineLayerUnderCursor(ctx.controller, &id);
    // The tool stays active after a miss, so the user can simply click again.
    if (layer.isEmpty() || id == 0) {
        ctx.prompt(QStringLiteral("Chưa được đối tượng, kích chuột chọn lại..."));
        return;
    }
    ctx.prompt(QStringLiteral("Đã chọn xong, và xuất ra bảng số liệu, ấn Vẽ trắc dọc trắc ngang -> vẽ..."));
    folders();
    // The name is formed from drawing and layer, with the data folder passed along, which is why
    // folders() comes first.
    const QString base = route_setup::ProfileLineBase(ctx.doc.GetFileName(), layer, routeSetup().dataFolder);
    QString error;
    if (!route_setup::VetracdoctuPline(ctx.doc, id, layer, base, &error)) {
        platform::showError(kPickCaption, QStringLiteral("Không ghi được tệp ") + base + QStringLiteral(".dpf: ") + error);
        return;
    }
    // The tool ends only after the files have been written; after a write error it stays active
    // for another try.
    ctx.cancel();
    drawing::toolState().DrawingToolMode = 2013;
    // Without a profile page the work ends with the written files and the changed tool mode.
    if (TFrameProfileSection* page = profilePage()) {
        try {
            page->NewTN();
        } catch (const platform::Abort&) {
            return;
        }
        profile::ProfileDocument& d = page->document();
        profile::ReadFaults faults;
        profile::LoadFilePDF(d, base + QStringLiteral(".dpf"), &faults);
        // Later commands derive their file names from FileNameDCF, so it has to follow the table
        // just loaded.
        d.FileNameDCF = base + QStringLiteral(".dpf");
        d.settings.sComboBox2 = 0;
        d.settings.RadioGSLTN = 0;
        page->refresh();
        if (QWidget* w = page->window())
            w->setWindowTitle(QFileInfo(base + QStringLiteral(".dpf")).fileName() + QStringLiteral(" - BRELKO"));
    }
}

// Mode 2599: the two ends of the section line, then the place of its
// drawing; the next click starts another section.
void quickSectionClicked(drawing::ToolContext& ctx)
{
    // Static, because the three clicks of a section arrive in three separate calls. Values of an
    // earlier section are overwritten by its first two clicks.
    static double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const int click = ++ctx.state.ToolClickCount;
    if (click == 1) {
        // Stored with swapped axes, as the section computation expects them.
        x1 = ctx.p.y, y1 = ctx.p.x;
        ctx.prompt(QStringLiteral("Chọn điểm cuối mặt cắt ngang..."));
        return;
    }
    if (click == 2) {
        x2 = ctx.p.y, y2 = ctx.p.x;
        ctx.prompt(QStringLiteral("Chọn điểm để vẽ trắc ngang..."));
        return;
    }
    // Reset before the computation, so that the next click starts a new section even if this one
    // yields nothing.
    ctx.state.ToolClickCount = 0;
    ctx.prompt(QStringLiteral("Kích chuột phải để kết thúc, hoặc Kích chuột trái điểm thứ nhật, mặt cắt khác..."));
    folders();
    const terrain::TDTM* dtm = modelOf(activeFrame());
    // Heights come from the surface model and from the drawing's 3D lines together; the result is
    // empty when the line meets neither.
    const std::vector<route_setup::TCNG> pts =
        route_setup::ToadodocaoCng(dtm, route_setup::QuickSectionLines(ctx.doc), x1, y1, x2, y2,
                                   routeSetup().settings.CheckBoxLayTN);
    if (pts.empty()) {
        platform::setStatusText(3, QStringLiteral("Mặt cắt không cắt mô hình tam giác hay đường 3D nào"));
        return;
    }
    // The place of the drawing goes in as plain (x, y), unlike the section's ends, because it is a
    // drawing coordinate.
    route_setup::VeCng(ctx.doc, pts, ctx.p.x, ctx.p.y,
                       QDir(routeSetup().supportFolder).filePath(QStringLiteral("DauTNV.dwg")));
}

// Modes 8001 and 8000: a block or a text layer picked for the dialog's
// grids, then the dialog again.
QString& pickedForDialog()
{
    // Carries the name from the click handler to the finish handler, which are called separately.
    static QString name;
    return name;
}

void dialogBlockClicked(drawing::ToolContext& ctx)
{
    // A missed click overwrites the name with an empty one, so finishing after a miss picks no
    // block. The layer tool below keeps its earlier name instead.
    pickedForDialog() = drawing::GetAttribBlockNameUnderCursor(ctx.controller);
    ctx.prompt(pickedForDialog().isEmpty() ? QStringLiteral("Chưa được đối tượng, kích chuột chọn lại...")
                                           : QStringLiteral("Đã chọn Xong, kích chuột phải để thực hiện..."));
}

void dialogLayerClicked(drawing::ToolContext& ctx)
{
    if (drawing::layerPick(ctx))
        pickedForDialog() = ctx.state.PickedLayerName;
}

void dialogPickFinished(bool block)
{
    // Takes the name and empties the store in one step, so a later run that ends without a click
    // cannot use it again.
    const QString name = std::exchange(pickedForDialog(), QString());
    TFormThietLapTuyen& f = formThietLapTuyen();
    if (block)
        f.GetcheckSelectBL_Att(name);
    else
        f.AddcheckSelectLayer(name);
    // The dialog runs its own event loop, so it is opened from the main loop after this handler
    // has returned and the tool has been able to finish.
    QTimer::singleShot(0, [] { ShowRouteSetupDialog(); });
}

void registerTools(drawing::ToolProtocol& p)
{
    p.setClick(2599, quickSectionClicked);
    p.setClick(8001, dialogBlockClicked);
    p.setFinish(8001, [](drawing::ToolContext&) { dialogPickFinished(true); });
    p.setClick(8000, dialogLayerClicked);
    p.setFinish(8000, [](drawing::ToolContext&) { dialogPickFinished(false); });
    p.setClick(251, profileLineClicked);
    p.setClick(2018, profileStartClicked);
    // Tool 200 has no click handler here, only the step that evaluates the finished selection.
    // Tool 250 needs both, a click for the layer and a finish.
    p.setFinish(200, selectionFinished);
    p.setClick(250, layerClicked);
    p.setFinish(250, layerFinished);
    p.setClick(201, startClicked);
    // The four curve tools share one handler. The number is captured by value because the handlers
    // outlive the loop variable.
    for (int tool : {202, 252, 253, 203})
        p.setClick(tool, [tool](drawing::ToolContext& ctx) { curveClicked(ctx, tool); });
    p.setClick(204, stakeClicked);
}

void wireDialog()
{
    TFormThietLapTuyen& f = formThietLapTuyen();
    // The frame is looked up at every call rather than stored, so the dialog follows the user from
    // one drawing to another.
    f.activeDrawing = []() -> platform::cad::CadDocument* {
        TFrameDrawing* fr = activeFrame();
        return fr ? fr->document() : nullptr;
    };
    // the drawing window's own action, made when no command has made it yet
    f.startRoutePick = [] { formDrawing().run(QStringLiteral("Chontuyen")); };
    f.startBlockPick = [] {
        if (TFrameDrawing* fr = activeFrame())
            drawing::toolProtocol().startTool(*fr, 8001);
    };
    f.startTextLayerPick = [] {
        if (TFrameDrawing* fr = activeFrame())
            drawing::toolProtocol().startTool(*fr, 8000);
    };
    // The surface settings belong to the drawing window and are reached through its command
    // instead of a direct call.
    f.showSurfaceSettings = [] { formDrawing().run(QStringLiteral("DatTSDM")); };
}

} // namespace

void LoadDiem(int idLoad)
{
    const QString caption = QStringLiteral("RẢI ĐIỂM TRẮC DỌC, TRẮC NGANG LÊN TUYẾN");
    TFrameDrawing* frame = activeFrame();
    if (!frame) {
        platform::showMessage(caption, QStringLiteral("Chưa mở bản vẽ có tuyến: mở bản vẽ tuyến trước khi rải điểm"));
        return;
    }
    folders();
    route_setup::RouteSetup& u = routeSetup();
    BindRouteToDrawing(frame);
    TFrameProfileSection* page = profilePage();
    if (!page) {
        platform::showMessage(caption, QStringLiteral("Chưa mở trang trắc dọc, trắc ngang"));
        return;
    }
    profile::ProfileDocument& d = page->document();
    // an empty profile page: the files named after the drawing
    if (d.GridTracdoc.cell(1, 1).trimmed().isEmpty() && d.GridTracdoc.cell(1, 2).trimmed().isEmpty()) {
        QString N = frame->document()->GetFileName();
        // The base name is found in one of two ways: an unsaved drawing gives "Drawing" in the
        // data folder, and a saved one loses its last extension only, so "road.v2.dwg" becomes
        // "road.v2".
        if (N.trimmed().isEmpty()) {
            N = QDir(u.dataFolder).filePath(QStringLiteral("Drawing"));
        } else {
            const QFileInfo fi(N);
            N = fi.suffix().isEmpty() ? N : fi.path() + QLatin1Char('/') + fi.completeBaseName();
        }
        profile::ReadFaults faults;
        const auto has = [&N](const char* ext) { return QFileInfo::exists(N + QLatin1String(ext)); };
        // The first kind found wins, in the order .dpf, .dcfx, .ntd; a .dcf is used only together
        // with its .dpf. If none exists, the page lets the user open a file.
        if (has(".dpf")) {
            profile::LoadFilePDF(d, N + QStringLiteral(".dpf"), &faults);
            if (has(".dcf")) {
                profile::LoadFileDCF(d, N + QStringLiteral(".dcf"), &faults);
                d.FileNameDCF = N + QStringLiteral(".dcf");
            } else {
                // Without sections the profile's own file stands in, so that file names derived
                // later still have a base.
                d.FileNameDCF = N + QStringLiteral(".dpf");
            }
        } else if (has(".dcfx")) {
            profile::LoadFileTDTN(d, N + QStringLiteral(".dcfx"), &faults);
            d.FileNameDCF = N + QStringLiteral(".dcfx");
        } else if (has(".ntd")) {
            profile::LoadFileNTD(d, N + QStringLiteral(".ntd"), &faults);
            d.FileNameDCF = N + QStringLiteral(".ntd");
        } else {
            page->OpenTDTNDC();
        }
        page->refresh();
        if (!faults.empty())
            page->Showlog(faults);
    }
    // Values are taken from the page's tables before the stakes are read out of them.
    profile::GetValueAllTN(d);
    const route_setup::StakeList read = route_setup::StakesOfProfile(d);
    // No stakes, for instance after nothing was opened, ends the command without a message.
    if (read.empty())
        return;
    if (!u.ensureAlignment()) {
        platform::showError(caption, QStringLiteral("Chưa chọn tuyến, nhập lý trình đầu"));
        return;
    }
    std::vector<double> outside;
    // The stakes of the route are replaced by those of the profile. Chainages that fit nowhere on
    // the alignment are collected and reported at the end.
    u.ListTD = route_setup::PlaceProfileStakes(u.ListAline, route_setup::StakeGeometry::from(u.settings), read, &outside);
    // The curve list belonged to the former stakes and has to be built anew.
    u.ListYTC.clear();
    // Marks the placed stakes as the current ones; with none placed, the flag stays off.
    u.StakesComputed = !u.ListTD.empty();
    route_setup::TinhtoadoTNLoadiem(u.ListTD);
    platform::cad::CadDocument& doc = *frame->document();
    doc.beginUndoGroup();
    struct EndStep {
        platform::cad::CadDocument& d;
        // Ends the undo group when the function is left, so the whole plotting can be undone in
        // one step.
        ~EndStep() { d.endUndoGroup(); }
    } endStep{doc};
    route_setup::RaiDiemtim(doc, u.ListTD, u.settings, u.supportFolder);
    route_setup::Raitencoc(doc, u.ListTD, u.settings, u.supportFolder, true);
    // Any other idLoad stops at the centreline points and stake names; 2 plots the section points
    // thinned, 1 plots them in full.
    if (idLoad == 1 || idLoad == 2) {
        route_setup::PlotOptions o;
        o.thin = idLoad == 2;
        if (o.thin) {
            TFOpitonRaiTN& f = fOpitonRaiTN();
            f.exec();
            u.settings.EditKCTia = f.EditKCTia->text(), u.settings.EditCCTia = f.EditCCTia->text();
            // The numbers KCTia and CCTia are worked out from the two texts here, so this has to
            // happen before they are copied into the options below.
            u.settings.SetInFValue();
            o.lengthOnly = f.lengthOnly();
        }
        o.L = u.settings.KCTia, o.H = u.settings.CCTia;
        route_setup::RaiDiemTN(doc, u.ListTD, u.settings, u.supportFolder, o);
        // beside the profile files, or the drawing's
        QString base = d.FileNameDCF.trimmed().isEmpty() ? doc.GetFileName() : d.FileNameDCF;
        // With neither a profile file nor a saved drawing, the data folder takes the output.
        if (base.trimmed().isEmpty())
            base = QDir(u.dataFolder).filePath(QStringLiteral("Drawing.dcf"));
        const QFileInfo bi(base);
        // Only the last extension is exchanged: "road.dcf" leads to "road.tdotim" in the same
        // folder.
        const QString path = bi.path() + QLatin1Char('/') + bi.completeBaseName() + QStringLiteral(".tdotim");
        QString error;
        if (!route_setup::WriteLines(route_setup::TdotimLines(u.ListTD), path, &error))
            platform::showError(caption, QStringLiteral("Không ghi được tệp ") + path + QStringLiteral(": ") + error);
    }
    if (!outside.empty()) {
        QStringList l;
        for (double v : outside)
            l << route_setup::GeneralText(v);
        platform::showMessage(caption, QStringLiteral("Các lý trình nằm ngoài tuyến, không rải: ") + l.join(QStringLiteral(", ")));
    }
    frame->VecadUpdate();
}

std::function<QString()>& ChainageFileChooser()
{
    // The file dialog is only the default. The function returns a reference, so a caller can put
    // another chooser in its place; an empty string means that nothing was chosen.
    static std::function<QString()> choose = [] {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Mở tệp"), QString(),
                                            QStringLiteral("Định dạng tên cọc, lý trình, độ cao(*.dpf);;Lý trình(*.sta)"));
    };
    return choose;
}

void BindRouteToDrawing(TFrameDrawing* frame)
{
    route_setup::RouteSetup& u = routeSetup();
    // Once an alignment exists it keeps its drawing file, so working in another drawing does not
    // redirect the route's files.
    if (!frame || !u.ListAline.empty())
        return;
    u.drawingFile = frame->document()->GetFileName();
}

void RegisterRouteSetupActions()
{
    // A static initialiser runs once, so the tool handlers are registered a single time however
    // often this is called; the dialog callbacks and hooks below are set anew on each call.
    static const bool once = [] {
        registerTools(drawing::toolProtocol());
        return true;
    }();
    (void)once;
    wireDialog();
    registerPlanHook(QStringLiteral("route"), {run, query});
    registerPlanHook(QStringLiteral("profile"), {runProfile, queryProfile});
}

void ShowRouteSetupDialog()
{
    folders();
    TFormThietLapTuyen& f = formThietLapTuyen();
    f.exec();
}

void WriteCentrelineFileCommand()
{
    route_setup::RouteSetup& u = routeSetup();
    folders();
    BindRouteToDrawing(activeFrame());
    if (!stakesReady(true))
        return;
    // The stakes exist at this point, and their names must be set because the file's last column
    // holds them.
    u.nameStakes();
    const QString path = u.tdtimFile();
    QString error;
    if (!route_setup::GhitepToadoTimtuyen(u.ListTD, u.settings.RGroupSaveTDT == 1, path, &error)) {
        platform::showError(QStringLiteral("LƯU LÝ TRÌNH TỌA ĐỘ TIM TUYẾN"), QStringLiteral("Không ghi được tệp ") + path
                                                                                  + QStringLiteral(": ") + error);
        // Leaves before the message that reports success.
        return;
    }
    platform::showMessage(QStringLiteral("LƯU LÝ TRÌNH TỌA ĐỘ TIM TUYẾN"),
                          QStringLiteral("Đã ghi xong tệp lý trình, tọa độ tim tuyến :") + path
                              + QStringLiteral(", Định dạng : thứ tự, lý trình, tọa độ X, Y, tên cọc!"));
}
