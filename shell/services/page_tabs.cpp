#include "page_tabs.h"

#include "page_frames.h"
#include "result_tabs.h"
#include "tab_creators.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/core/dispatch.h"
#include "shell/editor/frame_editors.h"

#include "platform/cad/ui/cad_view.h"
#include "platform/core/run_host.h"

#include <functional>

namespace shell {
namespace {

class PageReportTab final : public platform::ReportTab {
public:
    PageReportTab(std::function<void()> create, TFrameEditors** editor) : create_(std::move(create)), editor_(editor) {}

    void showReport(const QString& path) override
    {
        create_();
        TFrameEditors* editor = *editor_;
        if (editor && editor->OPenFileName(path))
            showCurrentFileName(editor->FileName);
    }

private:
    std::function<void()> create_;
    TFrameEditors** editor_;
};

class PageDrawingTab final : public platform::DrawingTab {
public:
    PageDrawingTab(std::function<void()> create, TFrameDrawing** drawing) : create_(std::move(create)), drawing_(drawing) {}

    platform::cad::CadDocument* openDrawing(const QString& name) override
    {
        create_();
        TFrameDrawing* drawing = *drawing_;
        if (!drawing)
            return nullptr;
        if (!name.isEmpty()) {
            drawing->FileNameDWG = name;
            showCurrentFileName(name);
        }
        return drawing->document();
    }

    void drawingChanged(bool zoomExtents) override
    {
        TFrameDrawing* drawing = *drawing_;
        if (!drawing)
            return;
        if (zoomExtents)
            drawing->VecadUpdate();
        else
            drawing->view()->regen();
    }

private:
    std::function<void()> create_;
    TFrameDrawing** drawing_;
};

} // namespace

platform::ReportTab* reportTabOf(int page)
{
    static PageReportTab reportPage([] { selectPage(PageEditor); }, &EditorFrameMain);
    static PageReportTab planeNet(CreadFrameEditorBSMB, &EditorFramePlaneNet);
    static PageReportTab levelNet(CreadFrameEditorBSDC, &EditorFrameLevelNet);
    static PageReportTab coordinate(CreadFrameKQTD, &EditorFrameCoord);
    static PageReportTab transform(CreateFrameKQCTD, &EditorFrameTransform);
    static PageReportTab gnss(CreateEditorFrameGNSS, &EditorFrameGNSS);
    switch (page) {
    case PageEditor: return &reportPage;
    case PagePlaneNet: return &planeNet;
    case PageLevelNet: return &levelNet;
    case PageCoordinate: return &coordinate;
    case PageTransform: return &transform;
    case PageGNSS: return &gnss;
    default: return nullptr;
    }
}

platform::DrawingTab* drawingTabOf(int page)
{
    static PageDrawingTab drawingPage(
        [] {
            selectPage(PageDrawing);
            CreadFDrawMain();
        },
        &DrawingFrameMain);
    static PageDrawingTab planeNet(CreadFrameDrawBSMB, &DrawingFramePlaneNet);
    static PageDrawingTab levelNet(CreadFrameDrawBSDC, &DrawingFrameLevelNet);
    static PageDrawingTab coordinate(CreadFrameDrawTD, &DrawingFrameCoord);
    static PageDrawingTab transform(CreadFrameDrawCTD, &DrawingFrameTransform);
    static PageDrawingTab profile(CreadFrameDrawTDTN, &DrawingFrameProfile);
    static PageDrawingTab gnss(CreadFrameDrawGPS, &DrawingFrameGNSS);
    static PageDrawingTab webMap(CreadFrameDraw, &DrawingFrameWebMap);
    switch (page) {
    case PageDrawing: return &drawingPage;
    case PagePlaneNet: return &planeNet;
    case PageLevelNet: return &levelNet;
    case PageCoordinate: return &coordinate;
    case PageTransform: return &transform;
    case PageProfile: return &profile;
    case PageGNSS: return &gnss;
    case PageGoogleMaps: return &webMap;
    default: return nullptr;
    }
}

} // namespace shell
