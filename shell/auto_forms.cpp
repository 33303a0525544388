/*
 * Holds the fixed table of start-up forms, with small factories for those that need more than a
 * plain create call. Building the table makes no form; a form appears when its entry's function is
 * called with the main window. The factories defined here that test a global pointer first leave
 * an existing form alone, so calling them again is harmless. Order matters, both for the splash
 * steps and for factories that use values the main window has already set.
 */
#include "auto_forms.h"

#include "common/ui/log.h"
#include "drawing/ui/form_add.h"
#include "drawing/ui/form_add_point_auto.h"
#include "drawing/ui/point_actions.h"
#include "drawing/ui/point_forms.h"
#include "monitoring/ui/form_ve_bd_lun.h"
#include "monitoring/ui/form_ve_cdn.h"
#include "profile/drawing/ui/form_tstdtn.h"
#include "drawtools/ui/transform_form.h"
#include "drawtools/ui/transform_tip.h"
#include "mapsheets/ui/taokhung_form.h"
#include "profile/editor/ui/option_ad_tdoc.h"
#include "route/alignment/ui/route_forms.h"
#include "shell/services/program_values.h"

namespace {

void createLog(QWidget* mainWindow)
{
    if (Log)
        return;
    auto* log = new TLog(mainWindow);
    // With this flag the log is a window of its own on the screen, although the main window
    // remains its parent and deletes it.
    log->setWindowFlag(Qt::Window);
    installInputErrorWindow(log);
}

// A form of the drawing's point tools, owned by the main window (made on
// first use otherwise, by whatever window is active then).
template <class Form>
std::function<void(QWidget*)> ownedByMainWindow(Form*& global)
{
    // The pointer is captured by reference and read when the factory runs, not when the table is
    // built. It must therefore be a variable that lives as long as the table, which a global does.
    return [&global](QWidget* mainWindow) {
        if (!global)
            new Form(mainWindow);
    };
}

// The point insertion settings lay out at their design size times the
// display's scale (known by now: the main window measured it first).
void createFormAddPointAuto(QWidget* mainWindow)
{
    // The form has to be created first, since the next line goes through its global pointer.
    CreateFormAddPointAuto(mainWindow);
    FormAddPointAuto->setScale(ScreenScaleFactor);
}

} // namespace

const std::vector<AutoCreatedForm>& autoCreatedForms()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. An entry with {} holds an empty function, which must be tested before use because
    // calling it throws. The percentages rise down the list from 36 to 100, and a new step has to
    // fit between its neighbours.
    static const std::vector<AutoCreatedForm> forms = {
        {"TFrameGMaps", -1, {}}, {"TFormtdtd2b", -1, route_alignment_ui::CreateFormtdtd2b}, {"TTSTDTN", -1, profile_drawing_ui::CreateTSTDTN}, {"TLuachonTD", -1, {}},
        {"TDTSSDK", -1, {}}, {"TPortDrvForm", -1, {}}, {"TTSDPC", -1, {}}, {"TThuyvan", -1, {}},
        {"TFormSetTL", -1, {}}, {"TFormSetTLK", -1, {}}, {"TFormThietLapTuyen", -1, {}}, {"TFormCalculate", -1, {}},
        {"TFormAddName", -1, {}}, {"TFormDatChitieuLuoiMB", -1, {}}, {"TFormKBSLDMia", -1, {}},
        {"TFrmLanguages", -1, {}}, {"TFrmEvent", -1, {}}, {"TFormAddPointAuto", -1, createFormAddPointAuto}, {"TFormVeBDLun", -1, [](QWidget* w) { CreateFormVeBDLun(w); }},
        {"TFormVeCDN", -1, [](QWidget* w) { CreateFormVeCDN(w); }}, {"TFMarker", -1, {}}, {"TFrmMarkers", -1, {}}, {"TFPolygon", -1, {}},
        {"TFPolyline", -1, {}}, {"TFEditTextMarker", -1, {}}, {"TFSetupDraw", -1, {}}, {"TFViewer", -1, {}},
        {"TFKieuNha", -1, {}}, {"TFAddtext", -1, {}}, {"TFormSymbol", -1, {}}, {"TFMakeBlockAtt", -1, {}},
        {"TFOpitonRaiTN", -1, {}}, {"TFOptionAdTDoc", -1, profile::CreateFOptionAdTDoc}, {"TFGetLayerLine3D", -1, {}},
        {"TFTaokhungBando", -1, CreateFTaokhungBando}, {"TFEditOject", -1, {}}, {"TFTinhnguocBSMB", -1, {}}, {"TFViewCAD", -1, CreateFViewCAD},
        {"TFThietlapmaudocaobemat", -1, {}}, {"TFTransferVN2000HN72", -1, {}}, {"TFDiemSongTrung", -1, {}},
        {"TFXYHtoToandac", -1, {}}, {"TFCmdView", -1, {}}, {"TFormTieuchuanGPS", -1, {}},
        {"TFormViewKhung", -1, {}}, {"TFCaichinh", -1, {}},
        {"TFViewBlock", 36, ownedByMainWindow(FViewBlock)}, {"TFormDrawing", 38, {}}, {"TFormPageNumber", 39, {}}, {"TLTForm", 40, route_alignment_ui::CreateLTForm},
        {"TTylebs", 41, {}}, {"TFormNhapKTtruc", 42, {}}, {"TFormChangeTimeRinex", 43, {}},
        {"TFormSkin", 68, {}}, {"TFormBientapGPS", 72, {}}, {"TFormXYHtoGPS", 73, {}},
        {"TLog", 74, createLog},
        {"TContSet", 76, {}}, {"TForm1", 78, ownedByMainWindow(Form1)}, {"TForm3", 82, ownedByMainWindow(Form3)}, {"TForm2", 84, ownedByMainWindow(Form2)}, {"TFormTSBD", 86, {}},
        {"TFTransCoordinate", 88, CreateFTransCoordinate}, {"TFormSDMB", 92, {}}, {"TFormSdtc", 94, {}}, {"TFCADtoKML", 96, {}},
        {"TFormAdd", 97, ownedByMainWindow(FormAdd)}, {"TDCC2YTC", 99, {}}, {"TNhapDC", 100, {}},
    };
    return forms;
}
