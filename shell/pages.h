#pragma once
// The pages of the main window, one row each. A page plugs into the shell
// through its row alone: the frame it shows, the readers it offers the file
// dispatcher, what F9 runs on it, the duties it gives the one-second timer,
// the handlers of its ribbon controls and its save question on close. The
// main window makes the frames from the table in its order, registers what
// the rows offer and takes it all away again when it goes.
//
// The program's table is programPages(); a page that is built replaces the
// factory and the entries of its row there. Tests start from the same table
// and replace what they look at (a page of their own, a reader):
//
//     TMainFormOptions o;                  // o.pages is programPages()
//     shell::pageRow(o.pages, shell::PagePlaneNet)->createFrame = makeMyPage;

#include "shell/core/dispatch.h"
#include "shell/services/file_readers.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QAction;
class QWidget;
class TWorkFrame;

namespace shell {

// A reader the page offers the dispatcher, which picks it by the file's
// extension and the page showing (routeFile).
struct PageReader {
    FileReader reader = FileReader::None;
    FileReaderFn read;
};

struct PageRow {
    // The page's index in the page control.
    int page = -1;

    // The work frame: the global that holds it, its registry name and the
    // document name it starts with, and the splash step shown before it is
    // made. The report page (1) and the drawing page (2) have none here: the
    // shell makes their report and drawing frames itself.
    TWorkFrame** frame = nullptr;
    QString frameName;
    QString documentName;
    int splashPercent = -1;
    // Makes the frame in `parent`; unset, or a null result: the page's empty
    // frame (a TWorkFrame under frameName).
    std::function<TWorkFrame*(QWidget* parent)> createFrame;
    // Runs once the frame is in place (the GNSS page makes its report then).
    std::function<void()> frameCreated;

    // Registered when the page's frame is made.
    std::vector<PageReader> readers;

    // F9: the page's run while its frame shows. `runOrder` places the page
    // among the pages F9 runs (1 first; 0: F9 does not run it).
    int runOrder = 0;
    std::function<void(TWorkFrame& frame)> run;

    // Duties of the one-second timer, from the frame's making to the
    // window's end.
    std::vector<std::function<void()>> timerDuties;

    // Handlers of the page's ribbon controls, by the control's object name
    // ("ButtonBSMB"); the File page's buttons under the prefix "FrameFile."
    // ("FrameFile.OpenPN"). They become rows of the window's one command
    // table (shell/commands.h); a control nobody handles is disabled. Where
    // the shell keeps a command's state it runs its own step first and the
    // row's handler after it: the design toggles "sButton26" and "sButton27"
    // (the page reads PlaneNetPositioning and PlaneNetDesignInput of
    // shell/services/ribbon_state.h), the field books "Taosodo" and
    // "sButton75" (a saved network file is there), the kind switches
    // "TD1".."TD3B", the drawing-tab commands "RaidiemKCMB", "ButtonVeLuoiDC"
    // and "sSpeedButton302" (the tab is made and in front), "BTinhNguocBSMB"
    // and "MenuDWGtoMB" (a drawing with entities is in front) and "sBitBtn8".
    std::map<QString, std::function<void()>> commands;

    // The save question on close: Yes saves, No goes on, Cancel raises the
    // silent platform::Abort, a failed save platform::Failure. `closeOrder`
    // places it (1 first; 0: the page asks nothing).
    int closeOrder = 0;
    std::function<void()> saveQuestion;
};

using PageTable = std::vector<PageRow>;

// The program's pages: the report page, the drawing page, and the work pages
// 3 to 10 (today their empty frames).
PageTable programPages();

// The row of `page`, or null.
PageRow* pageRow(PageTable& table, int page);
const PageRow* pageRow(const PageTable& table, int page);

// The rows F9 runs, and the rows that ask on close, each in its order.
std::vector<const PageRow*> runKeyRows(const PageTable& table);
std::vector<const PageRow*> closeRows(const PageTable& table);

// Wires a ribbon control of the row's page to its handler, run inside the
// command guard (a failure's text in a message box). A control the row has
// no handler for is disabled, never a silent no-op.
void connectRibbonControl(QAbstractButton* control, const PageRow& row);
void connectRibbonControl(QAction* control, const PageRow& row);

} // namespace shell
