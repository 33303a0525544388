#pragma once
// The report and drawing tabs of the pages. A computation calls its page's
// creator before it writes a report or draws: the creator makes the tab on
// first use, shows it and makes it the report or drawing in front
// (`ActiveEditorFrame`, `ActiveDrawingFrame`). A creator does nothing while
// its page frame is missing (or, where noted, hidden).

#include <QString>
#include <functional>

class TFrameEditors;
class TFrameDrawing;

// The report in front, or null (later rules win): the report page when
// visible; the plane or levelling page's report on its tab "Kết quả"; the
// coordinate page's report on its tab "Kết quả"; the GNSS report when
// visible; the conversion page's report when visible. A report found clears
// `ActiveDrawingFrame`.
TFrameEditors* GetFrameActiveE();
// The drawing in front, or null (later rules win): the drawing page when
// visible; the network pages' drawing on tab "Bản vẽ lưới"; the profile
// drawing on "Vẽ mặt cắt"; the conversion and coordinate drawings on "Bản vẽ"
// and the GNSS drawing on "Bản vẽ lưới" (null while those tabs are empty); the
// web map's drawing on page 9. A drawing found clears `ActiveEditorFrame`.
TFrameDrawing* GetFrameActiveD();

// Makes a file the main window's current file (its title shows the name): the
// file a drawing frame opened or saved, or a report a run's host showed. Set
// by the main window.
void setCurrentFileNameHandler(std::function<void(const QString&)> handler);
void showCurrentFileName(const QString& path);

// Told of every report editor a tab creator makes (the main window wires its
// toolbars and shortcut keys to it).
void setEditorCreatedHandler(std::function<void(TFrameEditors*)> handler);

// Drawing tabs.

void CreadFDrawMain();       // DrawingFrameMain, the drawing page
void CreadFrameDrawBSMB();   // DrawingFramePlaneNet
void CreadFrameDrawBSDC();   // DrawingFrameLevelNet
void CreadFrameDrawTD();     // DrawingFrameCoord (page frame visible)
void CreadFrameDrawCTD();    // DrawingFrameTransform (page frame visible)
void CreadFrameDrawTDTN();   // DrawingFrameProfile (page frame visible)
void CreadFrameDrawGPS();    // DrawingFrameGNSS (page frame visible)
void CreadFrameDraw();       // DrawingFrameWebMap, switching to it
void CreatFrameDrawGmaps();  // DrawingFrameWebMap, without switching
void FrameDraw_nil();        // DrawingFrameWebMap when missing, without switching

// Report tabs.
void CreadFrameEditorBSMB(); // EditorFramePlaneNet
void CreadFrameEditorBSDC(); // EditorFrameLevelNet
void CreadFrameKQTD();       // EditorFrameCoord
void CreateFrameKQCTD();     // EditorFrameTransform (page frame visible)
// The GNSS page's report, made with the page at start-up.
void CreateEditorFrameGNSS();
