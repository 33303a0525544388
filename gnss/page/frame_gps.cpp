/*
 * Switches a work page between a report editor and a drawing, and passes the page's commands to
 * the report forms. A tab change hides one frame, shows and focuses the other, and sets one of the
 * shared active-frame pointers while clearing the other. The frames and forms are globals that may
 * still be null, so each is tested before use.
 */
#include "gnss/page/frame_gps.h"

#include "drawing/ui/frame_drawing.h"
#include "gnss/page/form_xyh_to_gps.h"
#include "gnss/report/ui/form_bientap_gps.h"
#include "shell/editor/frame_editors.h"
#include "shell/services/result_tabs.h"

#include <QTabWidget>

namespace {
const QString kReportTab = QStringLiteral("Kết quả biên tập");
const QString kDrawingTab = QStringLiteral("Bản vẽ lưới");
} // namespace

TFrameGPS::TFrameGPS(QWidget* parent) : TWorkFrame(QStringLiteral("FrameGPS"), QString(), parent)
{
    ensureTab(kReportTab);
    ensureTab(kDrawingTab);
    tabs()->setCurrentIndex(0);
    // Connected after the tabs are made and the first is selected, so building the page doesn't
    // run the handler.
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int) { sPageControl1Change(); });
}

void TFrameGPS::sPageControl1Change()
{
    if (activeTabCaption() == kReportTab) {
        if (DrawingFrameGNSS && DrawingFrameGNSS->isVisible())
            DrawingFrameGNSS->hide();
        // Without an editor frame both active pointers keep their old values.
        if (EditorFrameGNSS) {
            EditorFrameGNSS->show();
            EditorFrameGNSS->setFocus();
            ActiveEditorFrame = EditorFrameGNSS;
            ActiveDrawingFrame = nullptr;
        }
    } else if (activeTabCaption() == kDrawingTab) {
        if (EditorFrameGNSS && EditorFrameGNSS->isVisible())
            EditorFrameGNSS->hide();
        if (DrawingFrameGNSS) {
            ActiveEditorFrame = nullptr;
            DrawingFrameGNSS->show();
            DrawingFrameGNSS->setFocus();
            ActiveDrawingFrame = DrawingFrameGNSS;
        }
    }
    if (groupShow)
        groupShow();
}

void TFrameGPS::CheckFileSaveClose()
{
    if (EditorFrameGNSS)
        EditorFrameGNSS->CheckFileSave();
    if (DrawingFrameGNSS)
        DrawingFrameGNSS->CheckFileDrawing();
    // Cancel here throws platform::Abort through to the caller, after the editor and drawing were
    // already checked.
    if (FormXYHtoGPS)
        FormXYHtoGPS->CheckFileSave();
}

void TFrameGPS::Run()
{
    if (FormBientapGPS && FormBientapGPS->isVisible())
        FormBientapGPS->RunBT();
}

void TFrameGPS::Veluoi()
{
    // Unlike Run, this also works while the form is hidden.
    if (FormBientapGPS)
        FormBientapGPS->Veluoi();
}
