/*
 * Offers each page's report and drawing tab as the ReportTab and DrawingTab steps that a run's
 * host calls. One static table per kind ties a page number to its creator function and to the
 * global pointer which that creator fills. showReport and openDrawing call the creator, then read
 * the global, and stop there if it is still null. drawingChanged skips the creator and works only
 * on a drawing that already exists.
 */
#include "page_tabs.h"

#include "page_frames.h"
#include "result_tabs.h"
#include "tab_creators.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/core/dispatch.h"
#include "shell/editor/frame_editors.h"

#include "platform/cad/ui/cad_view.h"
#include "platform/core/run_host.h"

#include <vector>

namespace shell {
namespace {

// A page's tab: the creator that makes and shows it, and the global that holds it.
template <typename Frame>
struct PageTab {
    int page;
    void (*create)();
    // The address of the global, not its value: the tables are built once, when the global may
    // still be null, and create() fills it later.
    Frame** frame;
};

class PageReportTab final : public platform::ReportTab {
public:
    explicit PageReportTab(PageTab<TFrameEditors> tab) : tab_(tab) {}
    int page() const { return tab_.page; }

    void showReport(const QString& path) override
    {
        tab_.create();
        TFrameEditors* editor = *tab_.frame;
        // A load that returns false leaves the window's current file name as it was.
        if (editor && editor->OPenFileName(path))
            showCurrentFileName(editor->FileName);
    }

private:
    PageTab<TFrameEditors> tab_;
};

class PageDrawingTab final : public platform::DrawingTab {
public:
    explicit PageDrawingTab(PageTab<TFrameDrawing> tab) : tab_(tab) {}
    int page() const { return tab_.page; }

    platform::cad::CadDocument* openDrawing(const QString& name) override
    {
        tab_.create();
        TFrameDrawing* drawing = *tab_.frame;
        if (!drawing)
            return nullptr;
        if (!name.isEmpty()) {
            // Written after create() because the GNSS creator clears FileNameDWG whenever its page
            // is shown, so a name set earlier would be lost.
            drawing->FileNameDWG = name;
            showCurrentFileName(name);
        }
        return drawing->document();
    }

    void drawingChanged(bool zoomExtents) override
    {
        TFrameDrawing* drawing = *tab_.frame;
        if (!drawing)
            return;
        if (zoomExtents)
            drawing->VecadUpdate();
        else
            drawing->view()->regen();
    }

private:
    PageTab<TFrameDrawing> tab_;
};

template <typename Tab>
Tab* tabOfPage(std::vector<Tab>& tabs, int page)
{
    for (Tab& tab : tabs)
        if (tab.page() == page)
            return &tab;
    return nullptr;
}

} // namespace

platform::ReportTab* reportTabOf(int page)
{
    // Built on the first call and never resized, so the pointers handed out stay valid for later
    // calls.
    static std::vector<PageReportTab> tabs{
        PageReportTab({PageEditor, [] { selectPage(PageEditor); }, &EditorFrameMain}),
        PageReportTab({PagePlaneNet, CreadFrameEditorBSMB, &EditorFramePlaneNet}),
        PageReportTab({PageLevelNet, CreadFrameEditorBSDC, &EditorFrameLevelNet}),
        PageReportTab({PageCoordinate, CreadFrameKQTD, &EditorFrameCoord}),
        PageReportTab({PageTransform, CreateFrameKQCTD, &EditorFrameTransform}),
        PageReportTab({PageGNSS, CreateEditorFrameGNSS, &EditorFrameGNSS}),
    };
    return tabOfPage(tabs, page);
}

platform::DrawingTab* drawingTabOf(int page)
{
    static std::vector<PageDrawingTab> tabs{
        PageDrawingTab({PageDrawing,
                        [] {
                            // The page is selected first because CreadFDrawMain shows the frame
                            // only while currentPage() is 2.
                            selectPage(PageDrawing);
                            CreadFDrawMain();
                        },
                        &DrawingFrameMain}),
        PageDrawingTab({PagePlaneNet, CreadFrameDrawBSMB, &DrawingFramePlaneNet}),
        PageDrawingTab({PageLevelNet, CreadFrameDrawBSDC, &DrawingFrameLevelNet}),
        PageDrawingTab({PageCoordinate, CreadFrameDrawTD, &DrawingFrameCoord}),
        PageDrawingTab({PageTransform, CreadFrameDrawCTD, &DrawingFrameTransform}),
        PageDrawingTab({PageProfile, CreadFrameDrawTDTN, &DrawingFrameProfile}),
        PageDrawingTab({PageGNSS, CreadFrameDrawGPS, &DrawingFrameGNSS}),
        PageDrawingTab({PageGoogleMaps, CreadFrameDraw, &DrawingFrameWebMap}),
    };
    return tabOfPage(tabs, page);
}

} // namespace shell
