#pragma once
// The registry of the main window's work frames and of the report and drawing
// tabs, as program-wide pointers set when the shell creates the object and
// cleared when it goes; the readers each page offers to the file dispatcher;
// the duties of the one-second timer; the tool windows that F9 runs; and the
// progress texts of long computations.

#include "shell/core/dispatch.h"
#include "shell/services/work_frame.h"

#include <QString>
#include <QTime>
#include <cstdint>
#include <functional>

class TFrameEditors;
class TFrameDrawing;

// Work frames, by page: 0 File, 1 report, 2 drawing, 3 plane network,
// 4 levelling, 5 coordinates, 6 conversion, 7 profile, 8 GNSS, 9 Google maps,
// 10 web page.
extern TWorkFrame* FrameFile;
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

// The report and the drawing in front; at most one is set after a page change.
extern TFrameEditors* ActiveEditorFrame;
extern TFrameDrawing* ActiveDrawingFrame;

// Program-wide values of the shell.
extern double ScreenScaleFactor;     // multiplies design sizes at 96 dpi
extern const QString& SettingsFilePath; // brelko.ini: the settings module's file (platform/core/settings.h)
extern bool MainWindowShown;         // false until the main window's first showing
extern bool CommandLinePending;      // the file on the command line is still to open
extern QString CompanionExePath;     // Vostel beside the program
extern QTime ComputationStartTime;   // set by the network pages when they start reading

// The work frame of `page`, or null.
TWorkFrame* workFrameOfPage(int page);
// The registry name of the work frame of `page` ("FrameAPNET").
QString workFrameName(int page);

namespace shell {

// Readers offered to the dispatcher. The page (or form) that owns a reader
// registers it when it is created and unregisters it when it goes; until then
// the dispatcher treats the page as missing and tries its later rules.
using FileReaderFn = std::function<void(const QString& path, const QString& upperExt)>;
void registerFileReader(FileReader reader, FileReaderFn fn);
void unregisterFileReader(FileReader reader);
bool hasFileReader(FileReader reader);
// Calls the reader; false when none is registered.
bool callFileReader(FileReader reader, const QString& path, const QString& upperExt);

// The coordinate page's acceptance test of ".txt" files and the GNSS
// importer's recognition of reports; unset: nothing is accepted.
void setCoordinateTxtCheck(std::function<bool(const QString& path)> check);
void setGnssReportCheck(std::function<bool(const QString& path, const QString& upperExt)> check);
DispatchContext dispatchContext(int currentPage);

// Duties of the main window's one-second timer (the drawing command chain,
// the wait for an outside program's result). Returns an id for removal.
int addTimerDuty(std::function<void()> duty);
void removeTimerDuty(int id);
void runTimerDuties();

// Tool windows that F9 runs, after the work pages, in this order:
// "FCADtoKML", "FTransCoordinate", "FDiemSongTrung" (these three only while a
// drawing is in front), "FormXYHtoGPS", "FormBientapGPS". `canRun` tells that
// the window is shown and its run button enabled.
void registerRunKeyWindow(const QString& name, std::function<bool()> canRun, std::function<void()> run);
void unregisterRunKeyWindow(const QString& name);
// Runs every open page and window in order (the F9 key).
void runAll();

// What the shared document commands do to a report or a drawing in front.
// The report editor and the drawing module install theirs; until then a report
// opens through the open dialog and the other commands do nothing.
struct DocumentCommands {
    std::function<void(TFrameEditors*)> reportNew, reportOpen, reportSave, reportSaveAs;
    std::function<void(TFrameDrawing*)> drawingNew, drawingOpen, drawingSave, drawingSaveAs, drawingRecent;
};
DocumentCommands& documentCommands();

// The page showing in the main window (set by the main window).
void setCurrentPageSource(std::function<int()> source);
int currentPage();

// The area below the page control where work frames lie (set by the main window).
void setFrameArea(QWidget* area);
QWidget* frameArea();

} // namespace shell

// Progress of step `Idext` of `IdextMax` in status panel 3, at every tenth
// percent (nothing for runs of fewer than 100 steps).
void MainformShow(const QString& St1, int64_t Idext, int64_t IdextMax);
// A running text with the elapsed time in status panel 3, at every call.
void MainformShow1(const QString& St1);
