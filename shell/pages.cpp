#include "pages.h"

#include "shell/commands.h"
#include "shell/editor/frame_editors.h"
#include "shell/frame_gmaps.h"
#include "shell/frame_web_brows.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "shell/services/ribbon_state.h"
#include "shell/services/tab_creators.h"
#include "shell/services/work_frame.h"

#include "coordinates/point_lists.h"
#include "coordinates/ui/form_xyh_to_toandac.h"
#include "coordinates/ui/coordinate_drawing_actions.h"
#include "coordinates/ui/frame_coordinate.h"
#include "datum/ui/frame_change_coordinate.h"
#include "drawing/ui/drawing_actions.h"
#include "drawtools/ui/drawtools_commands.h"
#include "mapsheets/ui/mapsheets_commands.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_dialogs.h"
#include "drawing/ui/point_actions.h"
#include "drawing/ui/form_add_point_auto.h"
#include "gnss/page/form_xyh_to_gps.h"
#include "gnss/page/frame_gps.h"
#include "gnss/report/anomaly_model.h"
#include "gnss/report/ui/form_bientap_gps.h"
#include "platform/core/run_host.h"
#include "gnss/import/ui/import_windows.h"
#include "network/plane/ui/form_dat_chitieu_luoi_mb.h"
#include "network/levelling/ui/form_sdmb.h"
#include "network/levelling/ui/form_sdtc.h"
#include "network/levelling/ui/frame_adnet.h"
#include "monitoring/ui/form_ve_bd_lun.h"
#include "monitoring/ui/form_ve_cdn.h"
#include "network/plane/ui/frame_apnet.h"
#include "profile/drawing/ui/form_thuyvan.h"
#include "profile/editor/ui/section_pickup_actions.h"
#include "route/alignment/ui/centerline_page_run.h"
#include "route/alignment/ui/coordinate_stake_run.h"
#include "route/alignment/ui/lt_form.h"
#include "route/alignment/ui/route_forms.h"
#include "route/alignment/ui/route_commands.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/drawing/ui/form_tstdtn.h"
#include "route/setup/ui/route_setup_actions.h"
#include "route/setup/route_unit.h"
#include "drawtools/card_drawing.h"
#include "drawtools/ui/common_points_form.h"
#include "drawtools/ui/kml_form.h"
#include "profile/editor/profile_run.h"
#include "profile/editor/ui/frame_profile_section.h"
#include "network/plane/ui/form_tinhnguoc_bsmb.h"
#include "drawing/tool_protocol.h"
#include "shell/main_form.h"
#include "terrain/ui/surface_actions.h"
#include "terrain/ui/surface_forms.h"
#include "shell/services/program_values.h"

#include "platform/grid/ui/grid_view.h"
#include "platform/skin/ui/image_list.h"

#include "platform/core/errors.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QAction>
#include <QFileInfo>
#include <algorithm>
#include <string>

namespace shell {
namespace {

const QString kCaption = QStringLiteral("BRELKO");

// A work page: its frame under `global`, asked to save on close by its own
// question, and run by F9 through the frame's run.
PageRow workPage(int page, TWorkFrame** global, const char* name, const char* documentName, int splashPercent,
                 int runOrder, int closeOrder)
{
    PageRow row;
    row.page = page;
    row.frame = global;
    row.frameName = QString::fromLatin1(name);
    row.documentName = QString::fromUtf8(documentName);
    row.splashPercent = splashPercent;
    row.runOrder = runOrder;
    if (runOrder > 0)
        row.run = [](TWorkFrame& frame) { frame.Run(); };
    row.closeOrder = closeOrder;
    if (closeOrder > 0)
        row.saveQuestion = [global] {
            if (*global)
                (*global)->CheckFileSaveClose();
        };
    return row;
}

// The report or the drawing page: the shell makes its frame itself; the row
// holds the page's reader and its save question.
PageRow shellPage(int page, FileReader reader, FileReaderFn read, int closeOrder, std::function<void()> saveQuestion)
{
    PageRow row;
    row.page = page;
    row.readers = {{reader, std::move(read)}};
    row.closeOrder = closeOrder;
    row.saveQuestion = std::move(saveQuestion);
    return row;
}

PageRow reportPage()
{
    return shellPage(
        PageEditor, FileReader::Editors_OPenFileName,
        [](const QString& path, const QString&) {
            if (EditorFrameMain)
                EditorFrameMain->OPenFileName(path);
        },
        7,
        [] {
            if (EditorFrameMain)
                EditorFrameMain->CheckFileSave();
        });
}

PageRow drawingPage()
{
    // The surface commands of the drawing window belong to the terrain model.
    RegisterTerrainActions();
    ContSet().scaleFactor = [] { return ScreenScaleFactor; };
    planForms().screenScale = [] { return ScreenScaleFactor; };
    // Its houses and edge lines from point codes belong to the coordinate page's unit.
    RegisterCoordinateDrawingActions();
    // The route commands belong to the route set-up.
    RegisterRouteSetupActions();
    // Sections read back from a drawing belong to the profile page.
    profile::RegisterSectionPickupActions();
    // A TD card's chainage and centre offset come from the route set up on the drawing.
    drawtools::GetLytrinhKcOffset() = [](const platform::cad::CadDocument& doc, double X, double Y, double halfWidth,
                                         double& chainage, double& offset) {
        double lt = -9999, ds = -9999;
        route_setup::routeSetup().GetLytrinhKcOffset(doc.GetFileName(), X, Y, halfWidth, &lt, &ds);
        if (lt == -9999 || ds == -9999)
            return false;
        chainage = lt;
        offset = ds;
        return true;
    };
    PageRow row = shellPage(
        PageDrawing, FileReader::Drawing_OpenFile,
        [](const QString& path, const QString&) {
            CreadFDrawMain();
            if (DrawingFrameMain) {
                DrawingFrameMain->CheckFileDrawing();
                DrawingFrameMain->OpenFile(path);
            }
        },
        6,
        [] {
            if (DrawingFrameMain)
                DrawingFrameMain->CheckFileDrawing();
        });
    // The drawing commands of the drawing groups' menus, on the drawing in
    // front; a command the drawing engine lacks gets no handler, so its entry
    // is disabled and says why. "PrintF" is the shell's own control (the
    // print of whatever is in front).
    for (const DrawingAction& a : drawingActions()) {
        const QString name = QString::fromLatin1(a.name);
        if (TFormDrawing::available(name) && name != QLatin1String("PrintF"))
            row.commands[name] = [name] { formDrawing().run(name); };
    }
    // The block and layer lists of the point menu, on the drawing in front.
    row.commands[QStringLiteral("ChontrenBang")] = [] {
        if (TFrameDrawing* f = TFormDrawing::activeFrame() ? TFormDrawing::activeFrame()() : nullptr)
            viewBlock().ViewBlock(*f);
    };
    row.commands[QStringLiteral("SLayerTBtoXYZ")] = [] {
        if (TFrameDrawing* f = TFormDrawing::activeFrame() ? TFormDrawing::activeFrame()() : nullptr)
            viewBlock().ViewLayer(*f);
    };
    // "Đặt thông số chèn điểm" of the two region submenus, without waiting.
    row.commands[QStringLiteral("tthngschnim1")] = [] { formAddPointAuto().ShowIn(drawing::AutoPointLayout::FormNotDefault1, false); };
    row.commands[QStringLiteral("tthngschnim2")] = [] { formAddPointAuto().ShowIn(drawing::AutoPointLayout::FormDefault, false); };
    row.commands[QStringLiteral("T12")] = [] { ShowRouteSetupDialog(); };
    row.commands[QStringLiteral("G1")] = [] { WriteCentrelineFileCommand(); };
    for (int load = 1; load <= 3; ++load)
        row.commands[QStringLiteral("R%1").arg(load)] = [load] { LoadDiem(load); };
    return row;
}

// The plane network page: its frame with the grids wired to the window's
// grid services, its readers, and the handlers of its ribbon controls.
PageRow planePage()
{
    PageRow row = workPage(PagePlaneNet, &FrameAPNET, "FrameAPNET", "Binhsai.mb", 15, 2, 1);
    row.createFrame = [](QWidget* parent) -> TWorkFrame* {
        auto* frame = new TFrameAPNET(parent);
        if (MainForm)
            for (platform::GridView* g : {frame->Gridtoadogoc, frame->Griddocao, frame->Gridgoc, frame->Gridcanh,
                                          frame->Gridpv, frame->Gridvongkhep})
                MainForm->WireGrid(g);
        return frame;
    };
    const auto onPage = [](void (TFrameAPNET::*command)()) {
        return [command] {
            if (TFrameAPNET* f = PlaneFrame())
                (f->*command)();
        };
    };
    const auto inFront = [](int filterIndex) {
        return [filterIndex] {
            if (TFrameAPNET* f = PlaneFrame(); f && f->isVisible())
                f->OpenFormat(filterIndex);
        };
    };
    const auto reader = [](void (TFrameAPNET::*read)(const QString&)) {
        return [read](const QString& path, const QString&) {
            if (TFrameAPNET* f = PlaneFrame())
                (f->*read)(path);
        };
    };
    row.readers = {{FileReader::APNET_LoadFile, reader(&TFrameAPNET::LoadFileDropped)},
                   {FileReader::APNET_LoadFilePickNet, reader(&TFrameAPNET::LoadFilePickNetDropped)},
                   {FileReader::APNET_VeluoiLoad, reader(&TFrameAPNET::VeluoiLoad)}};
    // The displacement window: its ".cdn" files and cycle coordinate folders.
    const auto displacement = [](void (TFormVeCDN::*read)(const QString&)) {
        return [read](const QString& path, const QString&) {
            TFormVeCDN* f = CreateFormVeCDN(MainForm);
            platform::runGuarded(QStringLiteral("VẼ BIỂU ĐỒ CHUYỂN DỊCH NGANG"), [&] { (f->*read)(path); });
            ShowFormVeCDN(MainForm);
        };
    };
    row.readers.push_back({FileReader::VeCDN_OpenFileName, displacement(&TFormVeCDN::OpenFileName)});
    row.readers.push_back({FileReader::VeCDN_OpenFolderName, displacement(&TFormVeCDN::OpenFolderName)});
    row.commands = {
        {QStringLiteral("ButtonBSMB"), onPage(&TFrameAPNET::RunBS)},
        {QStringLiteral("ButtonKTMB"), onPage(&TFrameAPNET::RunKT)},
        {QStringLiteral("ButtonTutaokhep"), onPage(&TFrameAPNET::RunTaoK)},
        {QStringLiteral("ButtonVeLuoi"), onPage(&TFrameAPNET::Veluoi)},
        {QStringLiteral("ButtonCDN"), [] { ShowFormVeCDN(MainForm); }},
        {QStringLiteral("Taosodo"), [] {
             if (TFrameAPNET* f = PlaneFrame())
                 ShowFormSDMB(MainForm, f);
         }},
        {QStringLiteral("sButton26"), onPage(&TFrameAPNET::ToggleDinhvi)},
        {QStringLiteral("sButton27"), onPage(&TFrameAPNET::ToggleThietke)},
        // The File page's new-document buttons of this page ("NewBSMBcur" is the
        // shell's own: the page in front makes its New).
        {QStringLiteral("FrameFile.NewBSMBC"), onPage(&TFrameAPNET::NewBSPTC)},
        {QStringLiteral("FrameFile.NewBSMBTD"), onPage(&TFrameAPNET::NewBSPTD)},
        {QStringLiteral("FrameFile.NewBSMBTDO"), onPage(&TFrameAPNET::NewBSTD)},
        {QStringLiteral("FrameFile.NewTKMBPT"), onPage(&TFrameAPNET::NewTKPT)},
        {QStringLiteral("FrameFile.NewTKMBTD"), onPage(&TFrameAPNET::NewTKTD)},
        // The foreign formats, when this page is in front (the levelling page has the same buttons).
        {QStringLiteral("FrameFile.OpenPN"), inFront(3)},
        {QStringLiteral("FrameFile.OpenXE"), inFront(4)},
        {QStringLiteral("FrameFile.OpenDP"), inFront(5)},
        {QStringLiteral("FrameFile.OpenGS"), inFront(6)},
        {QStringLiteral("sBitBtn5"), [] {
             if (FormDatChitieuLuoiMB)
                 FormDatChitieuLuoiMB->exec();
         }},
        // The network data builder: from a coordinate list, or from the
        // entities picked in the plane page's drawing (tool mode 1055).
        {QStringLiteral("MenuXYHtoMB"), [] {
             TFTinhnguocBSMB* b = BuilderWindow(MainForm);
             if (!plane::NotEmpty(b->document().Gridtoado))
                 b->Open();
             b->ShowBuilder();
         }},
        {QStringLiteral("BTinhNguocBSMB"), [] {
             BuilderWindow(MainForm);
             if (ActiveDrawingFrame)
                 drawing::toolProtocol().startTool(*ActiveDrawingFrame, 1055);
         }},
        {QStringLiteral("MenuDWGtoMB"), [] {
             BuilderWindow(MainForm);
             if (ActiveDrawingFrame)
                 drawing::toolProtocol().startTool(*ActiveDrawingFrame, 1055);
         }},
        {QStringLiteral("RaidiemKCMB"), [] { BuilderWindow(MainForm)->Raidiem(); }},
    };
    row.readers.push_back({FileReader::TinhnguocBSMB_LoadFile, [](const QString& path, const QString&) {
                               TFTinhnguocBSMB* b = BuilderWindow(MainForm);
                               // A dropped list replaces the builder's document as its open does.
                               b->New();
                               b->LoadFile(path);
                               b->ShowBuilder();
                           }});
    return row;
}

// The levelling network page: its frame with the grids wired to the window's
// grid services, its readers, and the handlers of its ribbon controls.
PageRow levellingPage()
{
    PageRow row = workPage(PageLevelNet, &FrameADNET, "FrameADNET", "Binhsai.dc", 19, 3, 2);
    row.createFrame = [](QWidget* parent) -> TWorkFrame* {
        auto* frame = new TFrameADNET(parent);
        if (MainForm)
            for (platform::GridView* g : {frame->Gridcaodogoc, frame->Gridtridochenhcao, frame->Gridvongkhep})
                MainForm->WireGrid(g);
        return frame;
    };
    const auto onPage = [](void (TFrameADNET::*command)()) {
        return [command] {
            if (TFrameADNET* f = LevelFrame())
                (f->*command)();
        };
    };
    const auto inFront = [](int filterIndex) {
        return [filterIndex] {
            if (TFrameADNET* f = LevelFrame(); f && f->isVisible())
                f->OpenFormat(filterIndex);
        };
    };
    const auto reader = [](void (TFrameADNET::*read)(const QString&)) {
        return [read](const QString& path, const QString&) {
            if (TFrameADNET* f = LevelFrame())
                (f->*read)(path);
        };
    };
    row.readers = {{FileReader::ADNET_LoadFile, reader(&TFrameADNET::LoadFileDropped)},
                   {FileReader::ADNET_LoadFilePickNet, reader(&TFrameADNET::LoadFilePickNetDropped)}};
    // The settlement chart window: its files and cycle folders come through this page.
    const auto settlement = [](void (TFormVeBDLun::*read)(const QString&)) {
        return [read](const QString& path, const QString&) {
            TFormVeBDLun* f = CreateFormVeBDLun(MainForm);
            platform::runGuarded(QStringLiteral("VẼ BIỂU ĐỒ LÚN"), [&] { (f->*read)(path); });
            ShowFormVeBDLun(MainForm);
        };
    };
    row.readers.push_back({FileReader::VeBDLun_OpenFileName, settlement(&TFormVeBDLun::OpenFileName)});
    row.readers.push_back({FileReader::VeBDLun_OpenFolderName, settlement(&TFormVeBDLun::OpenFolderName)});
    row.commands = {
        {QStringLiteral("ButtonBSDC"), onPage(&TFrameADNET::RunBS)},
        {QStringLiteral("ButtonKTDC"), onPage(&TFrameADNET::RunKT)},
        {QStringLiteral("ButtonTaotuyenkhepDC"), onPage(&TFrameADNET::RunTaoK)},
        {QStringLiteral("ButtonVeLuoiDC"), onPage(&TFrameADNET::VeLuoi)},
        {QStringLiteral("sSpeedButton303"), [] { ShowFormVeBDLun(MainForm); }},
        {QStringLiteral("sButton75"), [] {
             if (TFrameADNET* f = LevelFrame())
                 ShowFormSdtc(MainForm, f);
         }},
        // The File page's new-document buttons of this page ("NewBSDCCur" is the
        // shell's own: the page in front makes its New).
        {QStringLiteral("FrameFile.NewBSDCC"), onPage(&TFrameADNET::NewBSPTC)},
        {QStringLiteral("FrameFile.NewBSDCTD"), onPage(&TFrameADNET::NewBSPTD)},
        {QStringLiteral("FrameFile.NewBSDCTDO"), onPage(&TFrameADNET::NewBSTD)},
        {QStringLiteral("FrameFile.NewTKDCPT"), onPage(&TFrameADNET::NewTKPT)},
        {QStringLiteral("FrameFile.NewTKDCTDO"), onPage(&TFrameADNET::NewTKTD)},
        {QStringLiteral("FrameFile.OpenPN"), inFront(3)},
        {QStringLiteral("FrameFile.OpenXE"), inFront(4)},
        {QStringLiteral("FrameFile.OpenDP"), inFront(5)},
        {QStringLiteral("FrameFile.OpenGS"), inFront(6)},
    };
    return row;
}

// The conversion page: its frame, the point files and drawings it reads, the
// wait for the outside transfer program, and the commands of its ribbon.
PageRow conversionPage()
{
    PageRow row = workPage(PageTransform, &FFrameChangeCoordinate, "FFrameChangeCoordinate", "Transfer.dtl", 25, 1, 8);
    row.createFrame = [](QWidget* parent) -> TWorkFrame* {
        auto* frame = new TFFrameChangeCoordinate(parent);
        // The ribbon's grid group (paste, insert and delete rows and columns) works on them.
        if (MainForm)
            for (platform::GridView* g : {frame->GridToado, frame->GridDiemTrung})
                MainForm->WireGrid(g);
        return frame;
    };
    auto page = [] { return qobject_cast<TFFrameChangeCoordinate*>(FFrameChangeCoordinate); };
    auto with = [page](auto fn) {
        return [page, fn] {
            if (TFFrameChangeCoordinate* p = page())
                fn(*p);
        };
    };
    row.readers = {
        {FileReader::ChangeCoordinate_LoadFileAll,
         [page](const QString& path, const QString& ext) {
             if (TFFrameChangeCoordinate* p = page())
                 p->LoadFileAll(path, ext);
         }},
        {FileReader::ChangeCoordinate_LoadFileToado,
         [page](const QString& path, const QString&) {
             if (TFFrameChangeCoordinate* p = page())
                 p->LoadFileAll(path, QStringLiteral(".XYH"));
         }},
        {FileReader::ChangeCoordinate_LoadFileDxf,
         [page](const QString& path, const QString&) {
             if (TFFrameChangeCoordinate* p = page())
                 p->LoadFileDxf(path);
         }},
    };
    row.timerDuties = {with([](TFFrameChangeCoordinate& p) { p.timerTick(); })};
    row.commands = {
        {QStringLiteral("BTTinhChuyen"), with([](TFFrameChangeCoordinate& p) {
             if (p.running())
                 p.requestStop();
             else
                 p.RunTC();
         })},
        {QStringLiteral("BTTinhChuyenTep"), with([](TFFrameChangeCoordinate& p) { p.RunFileToFile(); })},
        {QStringLiteral("ButtonSaveRFT"), with([](TFFrameChangeCoordinate& p) { p.SaveRTFCTD(); })},
        {QStringLiteral("MenuOpenGPX"), with([](TFFrameChangeCoordinate& p) { p.OpenFileGPX(); })},
        {QStringLiteral("MenuOpenKML"), with([](TFFrameChangeCoordinate& p) { p.OpenKMLKMZ(); })},
        {QStringLiteral("MenuSaveGPX"), with([](TFFrameChangeCoordinate& p) { p.SaveGPXKML(1); })},
        {QStringLiteral("MenuSaveKML"), with([](TFFrameChangeCoordinate& p) { p.SaveGPXKML(2); })},
        {QStringLiteral("FrameFile.OpenTDCH"), with([](TFFrameChangeCoordinate& p) { p.OpenCH(); })},
        {QStringLiteral("FrameFile.OpenWGS84VN2000"), with([](TFFrameChangeCoordinate& p) { p.OpenVN2000WGS84(); })},
        {QStringLiteral("FrameFile.OpenV2000HN72"), with([](TFFrameChangeCoordinate& p) { p.OpenVN2000toHN72(); })},
        {QStringLiteral("FrameFile.OpenHN72VN2000"), with([](TFFrameChangeCoordinate& p) { p.OpenHN72toVN2000(); })},
        {QStringLiteral("FrameFile.OpenTDF"), with([](TFFrameChangeCoordinate& p) { p.OpenTDF(); })},
        {QStringLiteral("FrameFile.sBitBtn3"), with([](TFFrameChangeCoordinate& p) { p.Opendxf(); })},
    };
    return row;
}

// The GNSS page: the compiler form made with the page, its ribbon commands
// (the form, the network figure), F9 while the form shows, and its readers
// (a ".vel" figure, a package report dropped on the window).
PageRow gnssPage()
{
    PageRow row = workPage(PageGNSS, &FrameGPS, "FrameGPS", "", 32, 0, 5);
    row.createFrame = [](QWidget* parent) -> TWorkFrame* {
        auto* frame = new TFrameGPS(parent);
        frame->groupShow = [] {
            if (MainForm)
                MainForm->GroupBVGPSShow();
        };
        return frame;
    };
    row.frameCreated = [] {
        CreateEditorFrameGNSS();
        EnsureGnssForms(MainForm);
        EnsureFormXYHtoGPS(MainForm);
        if (MainForm)
            for (const char* name : {"Gridtoado", "Gridtencanh"})
                if (auto* v = FormXYHtoGPS->findChild<platform::GridView*>(QString::fromLatin1(name)))
                    MainForm->WireGrid(v);
        // The package readers and the report from coordinates look heights up
        // in the program's anomaly model; one that cannot be read is said once.
        gnss_report::InstallAnomalyModel([](const QString& message) {
            platform::windowHost().showMessage(QStringLiteral("Tọa độ X Y H -> 7 bảng GPS"), message, platform::DialogIcon::Warning);
        });
        gnss_import_ui::RegisterGnssImportWindows();
        // Package reports named on the command line, dropped or opened in the
        // page's report tab go to the compiler (the file's own heading lines).
        setGnssReportCheck([](const QString& path, const QString&) {
            const auto& recognise = gnss_report::gnssReaders().isReportFile;
            return recognise && recognise(path);
        });
    };
    const auto form = [] { return &EnsureGnssForms(MainForm); };
    const auto xyh = [] { return &EnsureFormXYHtoGPS(MainForm); };
    row.readers = {
        {FileReader::BientapGPS_VeluoiLoad, [form](const QString& path, const QString&) { form()->VeluoiLoad(path); }},
        {FileReader::BientapGPS_RunBT, [form](const QString& path, const QString&) { form()->OpenReportFile(path); }},
        {FileReader::XYHtoGPS_LoadFile,
         [xyh](const QString& path, const QString& ext) {
             TFormXYHtoGPS* f = xyh();
             f->New();
             if (ext.compare(QLatin1String(".SLXYH"), Qt::CaseInsensitive) == 0)
                 f->Filename = path;
             f->LoadFile(path);
             f->show();
             f->raise();
         }},
    };
    row.runOrder = 6;
    // The report from coordinates runs by F9 as a tool window (run_keys.h).
    row.run = [form](TWorkFrame&) {
        if (FormBientapGPS && FormBientapGPS->isVisible())
            form()->RunBT();
    };
    row.commands = {
        {QStringLiteral("sSpeedButton29"),
         [form] {
             TFormBientapGPS* f = form();
             f->show();
             f->raise();
         }},
        {QStringLiteral("sBsetting"),
         [xyh] {
             TFormXYHtoGPS* f = xyh();
             f->show();
             f->raise();
         }},
        {QStringLiteral("sSpeedButton302"), [form] { form()->Veluoi(); }},
        {QStringLiteral("ChangTimeRinex"), [] { gnss_import_ui::ShowChangeTimeRinex(MainForm); }},
    };
    return row;
}

// The offset dialog over the focused stake grid (the coordinate page's for now).
void showOffsetForm(const QString& caption)
{
    if (LTForm && !LTForm->currentStakeTable)
        LTForm->currentStakeTable = [] {
            static std::unique_ptr<TStakeTable> table;
            TFrameCoordinate* f = CoordinateFrame();
            if (!f || !MainForm || !MainForm->Grid || &MainForm->Grid->grid() != &f->GridTracdoc)
                return static_cast<TStakeTable*>(nullptr);
            table = route_alignment_ui::CoordinateStakeTable(*f);
            return table.get();
        };
    route_alignment_ui::ShowLTForm(caption);
}

// The coordinate page: its frame with the grids wired to the window's grid
// services, the files it reads, and the commands of its ribbon tab, kind
// menu, data menu and File page.
PageRow coordinatePage()
{
    PageRow row = workPage(PageCoordinate, &FrameCoordinate, "FrameCoordinate", "Toado.slk", 22, 4, 3);
    row.createFrame = [](QWidget* parent) -> TWorkFrame* {
        auto* frame = new TFrameCoordinate(parent);
        if (MainForm) {
            for (const platform::GridModel* g : {&frame->Gridtoadogoc2, &frame->Gridtridotd, &frame->Gridtoadod, &frame->GridLTDB,
                                                 &frame->GridKhac, &frame->GridTracdoc, &frame->TNTGrid, &frame->TNPGrid,
                                                 &frame->Gridtoado})
                MainForm->WireGrid(frame->view(*g));
            shell::registerGridEditHooks(QStringLiteral("FrameCoordinate"), frame->StakeGridHooks());
            frame->kindCaptionChanged = [](const QString& caption) {
                if (auto* b = MainForm ? qobject_cast<QAbstractButton*>(MainForm->ribbonControl(QStringLiteral("sSpeedButton11"))) : nullptr)
                    b->setText(caption);
            };
            frame->plotEnabled = [](bool on) {
                if (auto* b = MainForm ? qobject_cast<QWidget*>(MainForm->ribbonControl(QStringLiteral("BRaidiem"))) : nullptr)
                    b->setEnabled(on);
            };
            frame->entryDirection = [] {
                auto* c = MainForm ? qobject_cast<QComboBox*>(MainForm->ribbonControl(QStringLiteral("RadioGroupNhap"))) : nullptr;
                return c && c->currentIndex() >= 0 ? c->currentIndex() : 1;
            };
        }
        setCoordinateTxtCheck([](const QString& path) { return TFrameCoordinate::CheckLoadFileTxt(path); });
        frame->centerlineRun = [](TFrameCoordinate& f) { route_alignment_ui::RunCoordinateCenterline(f); };
        frame->stakesRun = [](TFrameCoordinate& f) { route_alignment_ui::RunCoordinateStakes(f); };
        if (MainForm)
            for (const auto& [action, caption] : {std::pair{"CongtruCDTim", "Nhập giá trị cộng trừ cao độ tim"},
                                                  std::pair{"CongtrultTD", "Nhập giá trị cộng trừ lý trình cọc tim"}})
                if (QAction* a = MainForm->findChild<QAction*>(QLatin1String(action)))
                    QObject::connect(a, &QAction::triggered, a, [c = QString::fromUtf8(caption)] { showOffsetForm(c); });
        return frame;
    };
    const auto with = [](void (TFrameCoordinate::*command)()) {
        return [command] {
            if (TFrameCoordinate* f = CoordinateFrame())
                (f->*command)();
        };
    };
    const auto then = [](void (TFrameCoordinate::*command)()) {
        return [command] {
            if (TFrameCoordinate* f = CoordinateFrame()) {
                (f->*command)();
                f->SolieuShow();
            }
        };
    };
    const auto kind = [](coordinates::ProjectKind k) {
        return [k] {
            if (TFrameCoordinate* f = CoordinateFrame())
                f->chooseKind(k);
        };
    };
    row.readers = {{FileReader::Coordinate_LoadToadoAll,
                    [](const QString& path, const QString& ext) {
                        if (TFrameCoordinate* f = CoordinateFrame())
                            f->LoadToadoAll(path, ext);
                    }},
                   {FileReader::Coordinate_LoadXYHgoc, [](const QString& path, const QString&) {
                        if (TFrameCoordinate* f = CoordinateFrame())
                            coordinates::LoadXYHgoc(f->Gridtoadogoc2, path);
                    }}};
    using coordinates::ProjectKind;
    row.commands = {
        {QStringLiteral("BTTinhChuyen3"), with(&TFrameCoordinate::Run)},
        {QStringLiteral("BRaidiem"), with(&TFrameCoordinate::Raidiem)},
        {QStringLiteral("C10"), [] { showOffsetForm(QStringLiteral("Nhập giá trị cộng trừ cao độ tim")); }},
        {QStringLiteral("TD1"), kind(ProjectKind::StaffPoints)},
        {QStringLiteral("TD2"), kind(ProjectKind::Apexes)},
        {QStringLiteral("TD3"), kind(ProjectKind::Polar)},
        {QStringLiteral("TD3B"), kind(ProjectKind::Traverse)},
        {QStringLiteral("TD4"), kind(ProjectKind::SectionStakes)},
        {QStringLiteral("TD4B"), kind(ProjectKind::TwoSideStakes)},
        {QStringLiteral("sBitBtn2"),
         [] {
             if (TFrameCoordinate* f = CoordinateFrame())
                 f->chooseKind(coordinates::ProjectKind::StaffPoints);
             gnss_import_ui::ShowPortDrvForm(MainForm);
         }},
        // The data menu of the page: the two kinds computed from the grid of rows.
        {QStringLiteral("nhtacc1"), then(&TFrameCoordinate::NewTDCUC)},
        {QStringLiteral("nhtavunggc1"), then(&TFrameCoordinate::NewCTD)},
        {QStringLiteral("FrameFile.NewTDDM"), then(&TFrameCoordinate::NewMia)},
        {QStringLiteral("FrameFile.NewTDD"), then(&TFrameCoordinate::NewTDD)},
        {QStringLiteral("FrameFile.NewTDTDTN"), then(&TFrameCoordinate::NewTDTN)},
        {QStringLiteral("FrameFile.NewTD2B"), then(&TFrameCoordinate::NewTD2BEN)},
        {QStringLiteral("FrameFile.NewTDC"), then(&TFrameCoordinate::NewTDCUC)},
        {QStringLiteral("FrameFile.NewTDCTD"), then(&TFrameCoordinate::NewCTD)},
        {QStringLiteral("FrameFile.OentTDdmsd"), with(&TFrameCoordinate::OpenMia)},
        {QStringLiteral("FrameFile.Opentdtt"), with(&TFrameCoordinate::OpenTDD)},
        {QStringLiteral("FrameFile.OpenTDYTCSD"), with(&TFrameCoordinate::OpenTDDSD)},
        {QStringLiteral("FrameFile.OpenXYH_TDC"), with(&TFrameCoordinate::OpenTDCUC)},
        {QStringLiteral("FrameFile.OpentCTD"), with(&TFrameCoordinate::OpenCTD)},
        {QStringLiteral("FrameFile.OpenTTDTN"), with(&TFrameCoordinate::OpenTDTN)},
        {QStringLiteral("FrameFile.openttd2b"), with(&TFrameCoordinate::OpenTD2B)},
        {QStringLiteral("FrameFile.OpenTDMiaDT"), with(&TFrameCoordinate::OpenTDDT)},
        {QStringLiteral("FrameFile.OpenTDGoc"), with(&TFrameCoordinate::OpenTDGoc)},
        // "Tạo số liệu máy toàn đạc": Nikon RAW, Sokkia SDR33, Leica GSI-16.
        {QStringLiteral("M0"), [] { ShowInstrumentExport(0, MainForm); }},
        {QStringLiteral("M1"), [] { ShowInstrumentExport(1, MainForm); }},
        {QStringLiteral("M2"), [] { ShowInstrumentExport(2, MainForm); }},
    };
    return row;
}

// The profile page: its frame with the grids wired to the window's grid
// services, the files the dispatcher hands it, and its ribbon commands. The
// draw and stake-out buttons get their handlers once the drawing and the
// route code are there; until then they are disabled and say so.
PageRow profilePage()
{
    PageRow row = workPage(PageProfile, &FrameProfileSection, "FrameProfileSection", "TDTNSolieudo.dcx1", 27, 5, 4);
    row.createFrame = [](QWidget* parent) -> TWorkFrame* {
        auto* frame = new TFrameProfileSection(parent);
        if (MainForm)
            for (platform::GridView* g : {frame->GridTracdoc, frame->GridBYTC, frame->TNTGrid, frame->TNPGrid, frame->TNTCGrid,
                                          frame->TNPCGrid, frame->GridDC})
                MainForm->WireGrid(g);
        // The stakes and their sections follow the rows the grid commands change.
        shell::registerGridEditHooks(QStringLiteral("FrameProfileSection"), frame->GridHooks());
        // The levelling tab: the run button and the profile entry tools follow the tab in front.
        frame->levellingRibbon = [](const QString& caption, int image, bool profileTools) {
            if (!MainForm)
                return;
            if (auto* b = qobject_cast<QAbstractButton*>(MainForm->ribbonControl(QStringLiteral("sBitBtn1")))) {
                b->setText(caption);
                b->setProperty("imageIndex", image);
                b->setIcon(platform::skin::listIcon(platform::skin::ImageList::Ribbon, image,
                                                    MainForm->LightSkinIcons ? platform::skin::IconSet::LightSkin
                                                                             : platform::skin::IconSet::Standard));
            }
            if (auto* w = qobject_cast<QWidget*>(MainForm->ribbonControl(QStringLiteral("sGroupBTD"))))
                w->setEnabled(profileTools);
            MainForm->GroupBVTDTNShow();
        };
        frame->previewClosed = [] {
            if (MainForm && SectionViewShown)
                MainForm->runCommand(QStringLiteral("sBitBtn8"));
        };
        // The height shift: applied at most once, restored only once applied.
        if (MainForm)
            frame->bindHeightShiftCommands(MainForm->findChild<QAction*>(QStringLiteral("T15")),
                                           MainForm->findChild<QAction*>(QStringLiteral("P1")));
        return frame;
    };
    const auto onPage = [](void (TFrameProfileSection::*command)()) {
        return [command] {
            if (TFrameProfileSection* f = ProfileFrame())
                (f->*command)();
        };
    };
    row.readers = {{FileReader::ProfileSection_LoadFileByExt, [](const QString& path, const QString& ext) {
                        if (TFrameProfileSection* f = ProfileFrame())
                            f->LoadFileByExt(path, ext);
                    }}};
    row.commands = {
        {QStringLiteral("FrameFile.NewTDTNTDTN"), onPage(&TFrameProfileSection::NewTN)},
        {QStringLiteral("FrameFile.OpenTDTN"), onPage(&TFrameProfileSection::OpenTDTNDC)},
        {QStringLiteral("FrameFile.OpenTDTNSL"), onPage(&TFrameProfileSection::OpenTDTNSLD)},
        {QStringLiteral("FrameFile.OpenSoftDesk"), onPage(&TFrameProfileSection::OpenFileSD)},
        {QStringLiteral("FrameFile.OpenSDoffset"), onPage(&TFrameProfileSection::OpenFileSDoffset)},
        {QStringLiteral("FrameFile.sBitBtn5"), onPage(&TFrameProfileSection::OpenXYZ)},
        {QStringLiteral("Xuat4"), onPage(&TFrameProfileSection::SaveSDMR)},
        {QStringLiteral("FrameFile.OpentNova"), onPage(&TFrameProfileSection::OpenNOVA)},
        {QStringLiteral("Xuat1"), onPage(&TFrameProfileSection::SaveTDTNtoDPC)},
        {QStringLiteral("T13"), onPage(&TFrameProfileSection::AddTracdoc)},
        {QStringLiteral("C1"), onPage(&TFrameProfileSection::DaoLytrinhTDTN)},
        {QStringLiteral("Xuat2"), [] { if (TFrameProfileSection* f = ProfileFrame()) f->ExportNTD(1); }},
        {QStringLiteral("Xuat3"), [] { if (TFrameProfileSection* f = ProfileFrame()) f->ExportNTD(2); }},
    };
    row.commands[QStringLiteral("D2")] = onPage(&TFrameProfileSection::OpenFiledocaoCTtoTD);
    // The measured-data exports and the cross-section check sheets.
    row.commands[QStringLiteral("Xuat6")] = [] { if (TFrameProfileSection* f = ProfileFrame()) f->SaveTDTNtoDCx(1); };
    row.commands[QStringLiteral("Xuat7")] = [] { if (TFrameProfileSection* f = ProfileFrame()) f->SaveTDTNtoDCx(2); };
    row.commands[QStringLiteral("Xuat8")] = onPage(&TFrameProfileSection::SaveTDTNtoDC1KT);
    row.commands[QStringLiteral("Xuat9")] = onPage(&TFrameProfileSection::SaveTDTNtoDC2KT);
    // The cross-section preview the window's own step has just shown: the current stake drawn into it.
    row.commands[QStringLiteral("sBitBtn8")] = [] {
        if (TFrameProfileSection* f = ProfileFrame())
            f->VeTNViewStake(std::max(1, f->document().GridTracdoc.row()));
    };
    // Run computes the levelling tab; on the profile tabs it says when the drawing is not there.
    row.commands[QStringLiteral("sBitBtn1")] = onPage(&TFrameProfileSection::Run);
    // The levelling tables of the File page.
    row.commands[QStringLiteral("FrameFile.NewTDTNDCCT")] = onPage(&TFrameProfileSection::NewDCCT);
    row.commands[QStringLiteral("FrameFile.NewTDTNDCTQ")] = onPage(&TFrameProfileSection::NewDCTQ);
    row.commands[QStringLiteral("FrameFile.OpenDCCT")] = onPage(&TFrameProfileSection::OpenDCCT);
    row.commands[QStringLiteral("FrameFile.sBitBtn8")] = onPage(&TFrameProfileSection::OpenDCTQ);
    // Height shifts and stake names.
    row.commands[QStringLiteral("T15")] = onPage(&TFrameProfileSection::CTDocaoTDTN);
    row.commands[QStringLiteral("P1")] = onPage(&TFrameProfileSection::PhDocaoTDTN);
    row.commands[QStringLiteral("D1")] = onPage(&TFrameProfileSection::OpenReName);
    // The hydrology table, shown beside the page.
    row.commands[QStringLiteral("N26")] = [] {
        profile_drawing_ui::ShowThuyvan(MainForm, [] {
            TFrameProfileSection* f = ProfileFrame();
            return f ? f->document().FileNameDCF : QString();
        });
    };
    // "Vẽ TDTN" draws the profile; "Đặt thông số TDTN" shows the drawing's settings.
    profile_drawing::installProfileDrawing();
    row.commands[QStringLiteral("sBitBtn3")] = [] {
        profile_drawing_ui::TTSTDTN* form = profile_drawing_ui::TSTDTNForm(MainForm);
        form->onCheckBox4 = [](bool on) {
            if (TFrameProfileSection* f = ProfileFrame())
                if (auto* b = f->findChild<QCheckBox*>(QStringLiteral("sCheckBox3")))
                    b->setChecked(on);
        };
        form->exec();
    };
    if (profile::installedRouteStakeOut())
        row.commands[QStringLiteral("BitBtnSetupAndRaidiem")] = onPage(&TFrameProfileSection::Raituyendiem);
    return row;
}

template <typename Order>
std::vector<const PageRow*> rowsBy(const PageTable& table, Order order)
{
    std::vector<const PageRow*> rows;
    for (const PageRow& row : table)
        if (order(row) > 0)
            rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [&](const PageRow* a, const PageRow* b) { return order(*a) < order(*b); });
    return rows;
}

std::function<void()> handlerOf(const QObject* control, const PageRow& row)
{
    const auto it = row.commands.find(control->objectName());
    return it == row.commands.end() ? std::function<void()>() : it->second;
}

} // namespace

PageTable programPages()
{
    // F9 runs the conversion page first; the close questions go from the
    // network pages to the GNSS page, then the drawing, the report and the
    // conversion page.
    PageTable table{reportPage(), drawingPage()};
    table.push_back(planePage());
    table.push_back(levellingPage());
    table.push_back(coordinatePage());
    table.push_back(conversionPage());
    table.push_back(profilePage());
    table.push_back(gnssPage());
    table.push_back(workPage(PageGoogleMaps, &FGmaps, "FGmaps", "", 34, 0, 0));
    // The map page's two tabs, the map drawn by the program in the first.
    table.back().createFrame = [](QWidget* parent) -> TWorkFrame* { return new TFGmaps(parent); };
    AddGmapsPageCommands(table.back());
    table.push_back(workPage(PageWeb, &FrameWebBrows, "FrameWebBrows", "", 35, 0, 0));
    table.back().createFrame = [](QWidget* parent) -> TWorkFrame* { return new TFrameWebBrows(parent); };
    AddWebPageCommands(table.back());
    route_alignment_ui::AddRouteCommands(pageRow(table, PageDrawing)->commands);
    drawtools_ui::AddTransformAndCardCommands(pageRow(table, PageDrawing)->commands);
    drawtools_ui::AddCommonPointCommands(pageRow(table, PageDrawing)->commands);
    pageRow(table, PageDrawing)->readers.push_back({FileReader::CADtoKML_OpenFileKML, [](const QString& path, const QString&) {
        platform::runGuarded(kCaption, [&] { drawtools_ui::TFCADtoKML::instance().OpenFileKML(path); });
    }});
    mapsheets_ui::AddSheetCommands(pageRow(table, PageDrawing)->commands);
    pageRow(table, PageProfile)->commands[QStringLiteral("BitBtnSetupAndRaidiem")] = [] { if (TFrameProfileSection* f = ProfileFrame()) f->Raituyendiem(); };
    pageRow(table, PageProfile)->commands[QStringLiteral("R4")] = [] { if (TFrameProfileSection* f = ProfileFrame()) f->Raitimtuyen(); };
    return table;
}

PageRow* pageRow(PageTable& table, int page)
{
    const auto it = std::find_if(table.begin(), table.end(), [page](const PageRow& r) { return r.page == page; });
    return it == table.end() ? nullptr : &*it;
}

const PageRow* pageRow(const PageTable& table, int page)
{
    return pageRow(const_cast<PageTable&>(table), page);
}

std::vector<const PageRow*> runKeyRows(const PageTable& table)
{
    return rowsBy(table, [](const PageRow& r) { return r.run ? r.runOrder : 0; });
}

std::vector<const PageRow*> closeRows(const PageTable& table)
{
    return rowsBy(table, [](const PageRow& r) { return r.saveQuestion ? r.closeOrder : 0; });
}

void connectRibbonControl(QAbstractButton* control, const PageRow& row)
{
    const std::function<void()> handler = handlerOf(control, row);
    control->setEnabled(bool(handler));
    if (!handler)
        control->setToolTip(unavailableHint(control->toolTip()));
    if (handler)
        QObject::connect(control, &QAbstractButton::clicked, control, [handler] { platform::runGuarded(kCaption, handler); });
}

void connectRibbonControl(QAction* control, const PageRow& row)
{
    const std::function<void()> handler = handlerOf(control, row);
    control->setEnabled(bool(handler));
    if (!handler)
        control->setStatusTip(unavailableHint(control->statusTip()));
    if (handler)
        QObject::connect(control, &QAction::triggered, control, [handler] { platform::runGuarded(kCaption, handler); });
}

} // namespace shell
