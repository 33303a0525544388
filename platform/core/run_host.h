#pragma once
// How a computation reaches the window.
//
// A run (an adjustment, a check, a conversion, a compilation) is handed one
// RunHost and reaches the window through it alone. The host is a bundle of
// small steps, each an object of its own:
//
//   questions  message boxes and questions (Dialogs)
//   status     the status-bar texts and progress of a long run, and the
//              "let pending events run" pump
//   panels     the status bar itself: any panel's text, the progress bar
//   stop       the page's stop flag (the run button turned "Dừng")
//   marks      red marks on the page's grids and boxes
//   errors     the input-error window ("THÔNG BÁO LỖI", a file at its line)
//   report     the page's report tab
//   drawing    the page's drawing tab
//
// The main window installs its own steps in windowHost() when it starts. A
// page that starts a run copies windowHost() and sets the steps that are the
// page's (its stop flag, its marks, its tabs):
//
//     platform::RunHost host = platform::windowHost();
//     host.stop = &stopFlag_;
//     host.marks = &gridMarks_;
//     host.report = &reportTab_;
//
// A test composes a host of recorders in the same way and replaces only the
// step it looks at; nothing derives from RunHost. A run that needs more than
// these steps (its settings snapshot, the steps other modules plug in) keeps
// a RunHost beside them in a host record of its own kind, by value or by
// reference, never by subclassing (plane_engine::PlaneEngineHost is the
// pattern; the levelling, conversion and GNSS runs follow it).
//
// An unset step is silent: a question gets its default answer (OK, No,
// Cancel), texts go nowhere, the stop flag is never set, marks and tabs do
// nothing. The program-wide accessors Dialogs::current(),
// StatusSink::current() and inputErrorWindow() are views of windowHost()'s
// steps.

#include "platform/core/dialogs.h"
#include "platform/core/progress.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform::cad {
class CadDocument;
}

namespace platform {

// The status bar of a long run.
class RunStatus {
public:
    virtual ~RunStatus() = default;
    // A running text followed by the time since the run started.
    virtual void showText(const QString& text) = 0;
    // Step `index` of `maximum` after `text`, shown at every tenth percent.
    virtual void showProgress(const QString& text, int64_t index, int64_t maximum) = 0;
    // Clears the run's texts and hides the progress.
    virtual void clear() = 0;
    // Lets pending window events run (cheap to call often: throttled).
    virtual void processEvents() = 0;
};

// Red marks on the page's grids and boxes. `table` and `box` are numbers the
// run and its page agree on (the plane run's PlaneGrid and AprioriBox, say).
class CellMarks {
public:
    virtual ~CellMarks() = default;
    // Shows the grid's page, focuses the grid, moves to (row, column), both
    // 0-based as the grid counts them, and colours that cell red.
    virtual void markCell(int table, int row, int column) = 0;
    // Colours a box red, sets its text when `text` is not null, focuses it
    // when `focus`.
    virtual void markBox(int box, const QString& text, bool focus) = 0;
};

// The input-error window: messages, and a faulty data file at its bad line.
class InputErrorWindow {
public:
    virtual ~InputErrorWindow() = default;
    // Opens `fileName` in the editor, scrolls to `line` (1-based) and marks it
    // with `marker` (for example "Sai số liệu tại dòng: 15"). Modal: waits
    // until the window is closed.
    virtual void showFileAtLine(const QString& fileName, int line, const QString& marker, bool modal) = 0;
    // Adds messages to the message pane, shown with the next file.
    virtual void addMessages(const QStringList& messages) = 0;
    // Shows the window with `messages` alone, under "THÔNG BÁO LỖI" (the
    // errors a run collected before it was abandoned).
    virtual void showMessages(const QStringList& messages) = 0;
};

// The page's report tab.
class ReportTab {
public:
    virtual ~ReportTab() = default;
    // Loads `path` into the tab (creating it on first use), selects it and
    // makes the report the main window's current file.
    virtual void showReport(const QString& path) = 0;
};

// The page's drawing tab.
class DrawingTab {
public:
    virtual ~DrawingTab() = default;
    // The tab's drawing, creating and selecting the tab on first use; null
    // when the page has no drawing tab. `name` is the drawing's file name
    // (shown in the title; the drawing is not read from it).
    virtual cad::CadDocument* openDrawing(const QString& name) = 0;
    // Redraws the tab after the run changed its drawing (zoom to extents when
    // `zoomExtents`).
    virtual void drawingChanged(bool zoomExtents) = 0;
};

struct RunHost {
    Dialogs* questions = nullptr;
    RunStatus* status = nullptr;
    StatusSink* panels = nullptr;
    const StopFlag* stop = nullptr;
    CellMarks* marks = nullptr;
    InputErrorWindow* errors = nullptr;
    ReportTab* report = nullptr;
    DrawingTab* drawing = nullptr;

    // The steps, each silent when unset.
    DialogAnswer ask(const QString& caption, const QString& text, DialogButtons buttons, DialogIcon icon) const;
    // With the button Enter presses (Dialogs::askPreselected).
    DialogAnswer ask(const QString& caption, const QString& text, DialogButtons buttons, DialogIcon icon,
                     DialogAnswer preselected) const;
    bool askYes(const QString& caption, const QString& text) const;
    void showMessage(const QString& caption, const QString& text, DialogIcon icon = DialogIcon::Information) const;
    void showError(const QString& caption, const QString& text) const;

    bool stopRequested() const { return stop && stop->requested(); }
    void processEvents() const;
    void showText(const QString& text) const;
    void showProgress(const QString& text, int64_t index, int64_t maximum) const;
    void clearStatus() const;

    void markCell(int table, int row, int column) const;
    void markBox(int box, const QString& text, bool focus) const;

    void showFileAtLine(const QString& fileName, int line, const QString& marker, bool modal) const;
    void addMessages(const QStringList& messages) const;
    void showMessages(const QStringList& messages) const;

    void showReport(const QString& path) const;
    cad::CadDocument* openDrawing(const QString& name) const;
    void drawingChanged(bool zoomExtents) const;
};

// The main window's steps (questions, status, panels, the input-error window,
// and the report and drawing pages); silent until the window, or a test,
// sets them.
RunHost& windowHost();

} // namespace platform
