#pragma once
// The report and drawing tabs of the pages as steps of a run's host
// (platform/core/run_host.h). A page that starts a run composes its host from
// the window's and its own tabs:
//
//     platform::RunHost host = platform::windowHost();
//     host.report = shell::reportTabOf(shell::PagePlaneNet);
//     host.drawing = shell::drawingTabOf(shell::PagePlaneNet);
//
// Each tab is made on first use by the page's tab creator (tab_creators.h)
// and does nothing while its page frame is missing (or, where the creator
// says so, hidden). The report page (1) and the drawing page (2) are selected
// first; they are the window's own report and drawing steps.

namespace platform {
class DrawingTab;
class ReportTab;
} // namespace platform

namespace shell {

// The report tab of `page`: the report page, and the result tabs of pages 3,
// 4, 5, 6 and 8; null for a page without one. showReport loads the file
// (after the editor's save question for opening, whose Cancel raises
// platform::Abort) and makes it the main window's current file; a missing
// file loads nothing.
platform::ReportTab* reportTabOf(int page);

// The drawing tab of `page`: the drawing page, and the drawing tabs of pages
// 3 to 9; null for a page without one. openDrawing gives the frame's drawing
// under the name given (the window's current file); drawingChanged with
// zoomExtents zooms to everything and counts the figure as saved, else it
// redraws.
platform::DrawingTab* drawingTabOf(int page);

} // namespace shell
