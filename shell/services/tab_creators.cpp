/*
 * Makes the pages' report and drawing tabs on demand and works out which one is in front. Most
 * creators pass their page frame and a global pointer to drawingTab or editorTab, which fill the
 * pointer if it is null, select the tab by caption and then show the frame. A drawing is put in
 * front by asking GetFrameActiveD, a report by setting ActiveEditorFrame directly. Callbacks set
 * from outside receive new editors and current file names, and are skipped while empty.
 */
#include "tab_creators.h"

#include "page_frames.h"
#include "file_readers.h"
#include "result_tabs.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/editor/frame_editors.h"

#include "platform/core/progress.h"

#include <QFont>
#include <QLayout>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// These captions both create a tab and recognise it later in GetFrameActiveE and GetFrameActiveD,
// so the two uses must stay identical.
const QString kResult = QStringLiteral("Kết quả");
const QString kNetDrawing = QStringLiteral("Bản vẽ lưới");
const QString kDrawing = QStringLiteral("Bản vẽ");

// Accepts null. Qt's isVisible() is also false while a parent widget is hidden, so a frame on a
// hidden page does not count as shown.
bool shown(const QWidget* w) { return w && w->isVisible(); }

std::function<void(TFrameEditors*)>& editorCreated()
{
    static std::function<void(TFrameEditors*)> handler;
    return handler;
}

// The page must already have a layout, which takes the editor in.
TFrameEditors* newEditor(QWidget* page, const char* name)
{
    auto* e = new TFrameEditors(page);
    e->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(13);
    e->editor()->setFont(font);
    page->layout()->addWidget(e);
    // Called last, so the handler gets an editor that already has its name, font and place in the
    // layout. Editors made before a handler is set are not announced later.
    if (editorCreated())
        editorCreated()(e);
    return e;
}

std::function<void(const QString&)>& currentFileNameHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

// A drawing frame's status texts go to the main window's panels, and the
// file it opens or saves becomes the window's current file.
void wireDrawing(TFrameDrawing* d)
{
    // With d as the context object, Qt drops the connection when the drawing is destroyed.
    QObject::connect(d, &TFrameDrawing::statusText, d,
                     [](int panel, const QString& text) { platform::setStatusText(panel, text); });
    QObject::connect(d, &TFrameDrawing::fileNameChanged, d, [](const QString& name) { showCurrentFileName(name); });
}

TFrameDrawing* newDrawing(QWidget* page, const char* name)
{
    auto* d = new TFrameDrawing(page);
    wireDrawing(d);
    d->setObjectName(QString::fromLatin1(name));
    page->layout()->addWidget(d);
    return d;
}

// The frame must be on its selected tab by now, because GetFrameActiveD judges by visibility and
// tab caption.
void finishDrawing(TFrameDrawing* d, bool focus = true)
{
    d->setVisible(true);
    if (focus)
        d->setFocus();
    // Not simply d: if the page is hidden, the search passes d over and may give another drawing
    // or null. A drawing found also clears ActiveEditorFrame.
    ActiveDrawingFrame = GetFrameActiveD();
}

void finishEditor(TFrameEditors* e)
{
    // Taken as given, without asking GetFrameActiveE, so the report counts as in front even when
    // its page is hidden.
    ActiveEditorFrame = e;
    e->setVisible(true);
    e->setFocus();
    if (ActiveEditorFrame)
        ActiveDrawingFrame = nullptr;
}

// A drawing tab of `frame` captioned `caption`, made on first use.
void drawingTab(TWorkFrame* frame, TFrameDrawing*& drawing, const QString& caption, const char* name,
                bool focus = true)
{
    // `drawing` is a reference to the global pointer, so the new frame is stored there and later
    // calls reuse it.
    if (!drawing)
        drawing = newDrawing(frame->ensureTab(caption), name);
    // Selected before finishDrawing, whose search compares the active tab's caption.
    frame->selectTab(caption);
    finishDrawing(drawing, focus);
}

void editorTab(TWorkFrame* frame, TFrameEditors*& editor, const QString& caption, const char* name)
{
    if (!editor)
        editor = newEditor(frame->ensureTab(caption), name);
    frame->selectTab(caption);
    finishEditor(editor);
}

} // namespace

void setEditorCreatedHandler(std::function<void(TFrameEditors*)> handler) { editorCreated() = std::move(handler); }

TFrameEditors* GetFrameActiveE()
{
    TFrameEditors* found = shown(EditorFrameMain) ? EditorFrameMain : nullptr;
    if (shown(FrameAPNET) && EditorFramePlaneNet && FrameAPNET->activeTabCaption() == kResult)
        found = EditorFramePlaneNet;
    if (shown(FrameADNET) && EditorFrameLevelNet && FrameADNET->activeTabCaption() == kResult)
        found = EditorFrameLevelNet;
    if (shown(FrameCoordinate) && shown(EditorFrameCoord) && FrameCoordinate->activeTabCaption() == kResult)
        found = EditorFrameCoord;
    // Tests the report's own visibility, as this tab is captioned "Kết quả biên tập" and would not
    // match kResult.
    if (shown(FrameGPS) && shown(EditorFrameGNSS))
        found = EditorFrameGNSS;
    if (shown(EditorFrameTransform) && shown(FFrameChangeCoordinate))
        found = EditorFrameTransform;
    // Only the drawing in front is cleared here; storing the result in ActiveEditorFrame is left
    // to the caller. With no report found, both stay as they are.
    if (found)
        ActiveDrawingFrame = nullptr;
    return found;
}

TFrameDrawing* GetFrameActiveD()
{
    TFrameDrawing* found = shown(DrawingFrameMain) ? DrawingFrameMain : nullptr;
    if (shown(FrameAPNET) && DrawingFramePlaneNet && FrameAPNET->activeTabCaption() == kNetDrawing)
        found = DrawingFramePlaneNet;
    if (shown(FrameADNET) && DrawingFrameLevelNet && FrameADNET->activeTabCaption() == kNetDrawing)
        found = DrawingFrameLevelNet;
    if (shown(FrameProfileSection) && DrawingFrameProfile
        && FrameProfileSection->activeTabCaption() == QStringLiteral("Vẽ mặt cắt"))
        found = DrawingFrameProfile;
    // This rule and the next two do not test the drawing pointer. With the tab selected but its
    // drawing not yet made, they replace an earlier find with null, and ActiveEditorFrame is then
    // kept.
    if (shown(FFrameChangeCoordinate) && FFrameChangeCoordinate->activeTabCaption() == kDrawing)
        found = DrawingFrameTransform;
    if (shown(FrameCoordinate) && FrameCoordinate->activeTabCaption() == kDrawing)
        found = DrawingFrameCoord;
    if (shown(FrameGPS) && FrameGPS->activeTabCaption() == kNetDrawing)
        found = DrawingFrameGNSS;
    if (FGmaps && shell::currentPage() == 9 && shown(DrawingFrameWebMap) && FGmaps->activeTabCaption() == kDrawing)
        found = DrawingFrameWebMap;
    if (found)
        ActiveEditorFrame = nullptr;
    return found;
}

void CreadFDrawMain()
{
    QWidget* area = shell::frameArea();
    if (!DrawingFrameMain && area) {
        DrawingFrameMain = new TFrameDrawing(area);
        DrawingFrameMain->setObjectName(QStringLiteral("DrawingFrameMain"));
        wireDrawing(DrawingFrameMain);
        if (area->layout())
            area->layout()->addWidget(DrawingFrameMain);
        // The frame may be made while another page is showing, so it starts hidden and appears
        // only through finishDrawing on page 2.
        DrawingFrameMain->hide();
    }
    if (DrawingFrameMain && shell::currentPage() == 2)
        finishDrawing(DrawingFrameMain);
}

void CreadFrameDrawBSMB()
{
    // Only the frame's existence is tested, so the tab can be made and selected while the page is
    // hidden.
    if (FrameAPNET)
        drawingTab(FrameAPNET, DrawingFramePlaneNet, kNetDrawing, "DrawingFramePlaneNet");
}

void CreadFrameDrawBSDC()
{
    if (FrameADNET)
        drawingTab(FrameADNET, DrawingFrameLevelNet, kNetDrawing, "DrawingFrameLevelNet");
}

void CreadFrameDrawTD()
{
    if (shown(FrameCoordinate))
        drawingTab(FrameCoordinate, DrawingFrameCoord, kDrawing, "DrawingFrameCoord");
}

void CreadFrameDrawCTD()
{
    if (shown(FFrameChangeCoordinate))
        drawingTab(FFrameChangeCoordinate, DrawingFrameTransform, kDrawing, "DrawingFrameTransform");
}

void CreadFrameDrawTDTN()
{
    // The last argument keeps the keyboard focus where it is.
    if (shown(FrameProfileSection))
        drawingTab(FrameProfileSection, DrawingFrameProfile, QStringLiteral("Vẽ mặt cắt"), "DrawingFrameProfile", false);
}

void CreadFrameDrawGPS()
{
    if (!shown(FrameGPS))
        return;
    drawingTab(FrameGPS, DrawingFrameGNSS, kNetDrawing, "DrawingFrameGNSS");
    // Runs on each call, not just the first, so a reused drawing does not keep its former file
    // name.
    DrawingFrameGNSS->FileNameDWG.clear();
}

void CreadFrameDraw()
{
    if (FGmaps)
        drawingTab(FGmaps, DrawingFrameWebMap, kDrawing, "DrawingFrameWebMap");
}

void CreatFrameDrawGmaps()
{
    if (!FGmaps)
        return;
    if (!DrawingFrameWebMap)
        DrawingFrameWebMap = newDrawing(FGmaps->ensureTab(kDrawing), "DrawingFrameWebMap");
    // Neither selects the tab nor updates ActiveDrawingFrame, so the drawing or report in front
    // stays the same.
    DrawingFrameWebMap->setVisible(true);
}

void FrameDraw_nil()
{
    if (FGmaps && !DrawingFrameWebMap)
        DrawingFrameWebMap = newDrawing(FGmaps->ensureTab(kDrawing), "DrawingFrameWebMap");
}

void CreadFrameEditorBSMB()
{
    if (FrameAPNET)
        editorTab(FrameAPNET, EditorFramePlaneNet, kResult, "EditorFramePlaneNet");
}

void CreadFrameEditorBSDC()
{
    if (FrameADNET)
        editorTab(FrameADNET, EditorFrameLevelNet, kResult, "EditorFrameLevelNet");
}

void CreadFrameKQTD()
{
    // The report needs only an existing page frame, while this page's drawing creator also needs
    // it visible.
    if (FrameCoordinate)
        editorTab(FrameCoordinate, EditorFrameCoord, kResult, "EditorFrameCoord");
}

void CreateFrameKQCTD()
{
    if (shown(FFrameChangeCoordinate))
        editorTab(FFrameChangeCoordinate, EditorFrameTransform, kResult, "EditorFrameTransform");
}

void CreateEditorFrameGNSS()
{
    // Unlike the other report creators, this one does not select the tab or set ActiveEditorFrame,
    // and a second call does nothing. The editor-created handler runs inside newEditor, before
    // openRoute is set.
    if (FrameGPS && !EditorFrameGNSS) {
        EditorFrameGNSS = newEditor(FrameGPS->ensureTab(QStringLiteral("Kết quả biên tập")), "EditorFrameGNSS");
        // A package's report chosen here is compiled, not laid out as a page.
        EditorFrameGNSS->openRoute = shell::openPackageReport;
    }
}

void setCurrentFileNameHandler(std::function<void(const QString&)> handler)
{
    currentFileNameHandler() = std::move(handler);
}

void showCurrentFileName(const QString& path)
{
    if (currentFileNameHandler())
        currentFileNameHandler()(path);
}
