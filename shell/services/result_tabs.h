#pragma once
// The report and drawing tabs of the pages, as program-wide pointers set when
// a tab creator (tab_creators.h) makes the tab and cleared when the main
// window goes, and the report and the drawing in front.

class TFrameEditors;
class TFrameDrawing;

// Report tabs.
extern TFrameEditors* EditorFramePlaneNet;   // FrameAPNET, tab "Kết quả"
extern TFrameEditors* EditorFrameLevelNet;   // FrameADNET, tab "Kết quả"
extern TFrameEditors* EditorFrameCoord;      // FrameCoordinate, tab "Kết quả"
extern TFrameEditors* EditorFrameTransform;  // FFrameChangeCoordinate, tab "Kết quả"
extern TFrameEditors* EditorFrameGNSS;       // FrameGPS, tab "Kết quả biên tập"
// Drawing tabs.
extern TFrameDrawing* DrawingFramePlaneNet;  // FrameAPNET, tab "Bản vẽ lưới"
extern TFrameDrawing* DrawingFrameLevelNet;  // FrameADNET, tab "Bản vẽ lưới"
extern TFrameDrawing* DrawingFrameCoord;     // FrameCoordinate, tab "Bản vẽ"
extern TFrameDrawing* DrawingFrameTransform; // FFrameChangeCoordinate, tab "Bản vẽ"
extern TFrameDrawing* DrawingFrameProfile;   // FrameProfileSection, tab "Vẽ mặt cắt"
extern TFrameDrawing* DrawingFrameGNSS;      // FrameGPS, tab "Bản vẽ lưới"
extern TFrameDrawing* DrawingFrameWebMap;    // FGmaps, tab "Bản vẽ"
extern TFrameDrawing* DrawingFrameSectionView; // FrameProfileSection, beside the cross-section grids

// The report and the drawing in front; at most one is set after a page change.
extern TFrameEditors* ActiveEditorFrame;
extern TFrameDrawing* ActiveDrawingFrame;

namespace shell {
// Clears every tab pointer and the two in front (the window went, and the
// tabs with it).
void forgetResultTabs();
} // namespace shell
