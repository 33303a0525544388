#pragma once
// The work frames of the main window's pages, as program-wide pointers set
// when the shell creates each frame and cleared when the window goes, and
// the two facts of the window that lower code asks for: the page showing and
// the area where the frames lie.

#include "shell/services/work_frame.h"

#include <QString>
#include <functional>

class TFrameEditors;
class TFrameDrawing;
class TFrameFile;

// Work frames, by page: 0 File, 1 report, 2 drawing, 3 plane network,
// 4 levelling, 5 coordinates, 6 conversion, 7 profile, 8 GNSS, 9 Google maps,
// 10 web page.
extern TFrameFile* FrameFile;       // the File page (not a work frame)
extern TFrameEditors* EditorFrameMain;
extern TFrameDrawing* DrawingFrameMain;
extern TWorkFrame* FrameAPNET;
extern TWorkFrame* FrameADNET;
extern TWorkFrame* FrameCoordinate;
extern TWorkFrame* FFrameChangeCoordinate;
extern TWorkFrame* FrameProfileSection;
extern TWorkFrame* FrameGPS;
extern TWorkFrame* FGmaps;
extern TWorkFrame* FrameWebBrows;

// The work frame of `page`, or null.
TWorkFrame* workFrameOfPage(int page);
// The registry name of the work frame of `page` ("FrameAPNET").
QString workFrameName(int page);

namespace shell {

// The page showing in the main window (set by the main window); -1 without one.
void setCurrentPageSource(std::function<int()> source);
int currentPage();

// Makes a page of the main window active and readies it (set by the main
// window); nothing without one.
void setPageSelector(std::function<void(int page)> selector);
void selectPage(int page);

// The area below the page control where work frames lie (set by the main window).
void setFrameArea(QWidget* area);
QWidget* frameArea();

} // namespace shell
