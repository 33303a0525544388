#pragma once
// What the two network pages (plane and levelling) do alike, once: the page's
// body around the frame's tab strip, its grids and their Enter key, the three
// run buttons with their stop toggle and the one-computation-at-a-time rule,
// the document commands (new by kind, open, drop, save, the save question),
// the report and drawing tabs opened from the open dialog, and the page
// switch. Each page says what is its own: its document, its readers and
// writers, its computation and the texts of its buttons.

#include "network/plane/ui/network_page_common.h"
#include "shell/services/work_frame.h"

#include "platform/core/progress.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

class QKeyEvent;
class TFrameDrawing;
class TFrameEditors;

namespace platform {
class CellMarks;
class GridModel;
class GridView;
struct RunHost;
} // namespace platform
namespace plane {
struct RouteSearchHost;
}

namespace network_ui {

// The caption of the pages' messages and questions.
inline const QString kCaption = QStringLiteral("BRELKO");

// A column width at the screen's scale.
int scaled(int width);

// A network the run found free (too few fixed points): the method box of
// the design or of the adjustment set to "Tự do".
template <class Settings>
void setMethodFree(Settings& s, bool design)
{
    (design ? s.RadioGroupTK : s.RadioGroupBS) = 1;
}

// The texts and places by which the two pages differ in the shared steps.
struct NetworkPageTraits {
    int page = 0;                                  // the main window's page
    TFrameEditors* const* editor = nullptr;        // its "Kết quả" tab
    TFrameDrawing* const* drawing = nullptr;       // its "Bản vẽ lưới" tab
    void (*createDrawing)() = nullptr;             // the drawing tab's creator
    QString documentPattern;                       // "*.dc", the dialogs' default
    QString changedQuestion;                       // the save question, %1 the file
    std::array<const char*, 3> buttonNames{};      // run, check, routes
    QString runHint, designHint, checkHint, routesHint;
    QString runStopHint, checkStopHint;
    int routesImage = 0, stopImage = 0;
    int routesPage = 0;                            // the tab of the route grid
    int lastGridPage = 0;                          // the tabs up to it hold grids
};

} // namespace network_ui

class TNetworkFrame : public TWorkFrame {
    Q_OBJECT
public:
    ~TNetworkFrame() override;

    // The ribbon's run buttons of the page as the page sets them; pushed to
    // the main window's controls of the page's names when they exist.
    struct RunButton {
        QString caption, hint;
        int image = 0;
    };

    // ---- Document commands. A new document of a kind: layout 0 general, 1
    // single line; mode 0 adjustment, 1 design; method 0 constrained, 1 free.
    void NewBSPTC() { newKind(0, 0, 0); }
    void NewBSPTD() { newKind(1, 0, 0); }
    void NewBSTD() { newKind(0, 0, 1); }
    void NewTKPT() { newKind(0, 1, 0); }
    void NewTKTD() { newKind(0, 1, 1); }
    // The open dialog with the format of filter `filterIndex` chosen: the
    // File page's format buttons (3 PICKNET and APNET, 4 Excel, 5 DPSurvey,
    // 6 Geosoft).
    void OpenFormat(int filterIndex);
    // A new document of the kind the controls show.
    void NewCurent();
    void New() override { NewCurent(); }
    void Save() override;
    // The save question; Cancel raises platform::Abort.
    void CheckFileSave();
    void CheckFileSaveClose() override;
    // The page's own document named on the command line or dropped: asked
    // and reset like the open command, then read.
    void LoadFileDropped(const QString& path);
    // A PICKNET or APNET ".sl" or ".dat" dropped: asked and reset like the
    // open command, then read.
    void LoadFilePickNetDropped(const QString& path);
    // Reads the page's own document into the page, then lays it out; false
    // when not read.
    virtual bool OpenDocument(const QString& path) = 0;

    // ---- Runs. Each toggles its button to "Dừng" while it runs; a second
    // press stops it. One network computation at a time, both pages.
    void RunBS();
    void RunKT();
    void RunTaoK();
    void Run() override { RunBS(); }
    bool running() const { return running_; }
    // DungtoIconRun: the run buttons back to idle, and the stop flag set.
    void DungtoIconRun();

    // Adapts controls, tabs and grid columns to the document's kind.
    virtual void ShowKieu() = 0;
    // The controls shown from the document's settings, and back.
    virtual void showSettings() = 0;
    virtual void readControls() = 0;

    // The file dialogs; tests replace them.
    std::function<FileChoice(const FileRequest&)> chooseOpenFile;
    std::function<FileChoice(const FileRequest&)> chooseSaveFile;

    // The stop flag of the running computation.
    const platform::StopFlag& stopFlag() const { return stop_; }

protected:
    TNetworkFrame(const QString& name, const QString& documentName, network_ui::NetworkPageTraits traits,
                  QWidget* parent);

    // ---- What each page says of its document.
    virtual QString& documentFileName() = 0;
    virtual bool documentModified() const = 0;
    virtual void setDocumentModified(bool modified) = 0;
    virtual bool documentUnnamed() const = 0;
    // The kind the controls show: layout, mode and method as NewBSPTC's.
    virtual std::array<int, 3> currentKind() const = 0;
    // An empty document of the kind, named as unnamed.
    virtual void resetDocument(int layout, int mode, int method) = 0;
    // Writes the document in the layout it was last read or written in.
    virtual bool writeDocument(const QString& target) = 0;
    // A foreign file read into a new document by the open dialog's filter.
    virtual bool openForeign(int filterIndex, const QString& path) = 0;
    // The same after the save question.
    void askAndOpenForeign(int filterIndex, const QString& path);
    // True for the single-line layout, which has no route grid.
    virtual bool singleLayout() const = 0;
    virtual bool designKind() const = 0;

    // ---- What each page says of its computations.
    // The grid whose emptiness leaves nothing to compute.
    virtual const platform::GridModel& firstGrid() const = 0;
    // The check (checkOnly) or the adjustment or design, after the buttons
    // were checked.
    virtual void runComputation(bool checkOnly) = 0;
    virtual void searchRoutes(const plane::RouteSearchHost& host) = 0;

    // ---- What each page says of its grids.
    // Enter in the cell of grid `index` (the cell validators).
    virtual void gridEnter(int index) = 0;
    // The right arrow in the route grid, outside the cell editor.
    virtual void routeGridRight() = 0;

    // The page's body: the form's widget around the frame's tab strip, which
    // moves into the form's PageHost.
    template <class Form>
    void setupBody(Form& form)
    {
        auto* body = new QWidget(this);
        form.setupUi(body);
        placeBody(body, form.PageHost);
    }
    void placeBody(QWidget* body, QWidget* pageHost);
    // A grid view of the page's document under its name, as grid `index`.
    platform::GridView* makeGrid(int index, platform::GridModel* model, const char* name, QWidget* parent);
    platform::GridView* gridView(int index) const { return grids_[size_t(index)]; }
    // The cell shown: its grid's tab in front, the cursor on it.
    void showCell(int page, int index, int col, int row);
    // The route grid's status bar texts (row, column, modified mark, keys).
    void showRouteStatus();

    // The window's host with the page's stop flag, marks, report and drawing.
    platform::RunHost pageHost(platform::CellMarks* marks) const;
    // The run of `button` (0 run, 1 check, 2 routes): its button shows "Dừng",
    // `body` runs, the buttons go back to idle (also when `body` throws) and
    // `after` runs while the computation still counts as running.
    // A press on `button`: a running computation of it stops; true when a
    // new one may start (none runs on either page).
    bool mayStart(int button);
    void runGuarded(int button, const std::function<void()>& body, const std::function<void()>& after = {});
    void restoreRunButtons();
    void pushRibbon();
    // The run button's caption while no computation runs.
    void showRunCaption(const QString& caption);

    void newKind(int layout, int mode, int method);
    // The document read or made shown, unmodified, titled.
    void showDocument();
    void setTitle(const QString& path);
    // The open dialog with the page's filters; empty when cancelled.
    FileChoice chooseFileToOpen(const QString& filter, int filterIndex);
    // The save dialog with the page's filters; empty when cancelled.
    FileChoice chooseFileToSave(const QString& filter);
    // True when `target` is new or the user lets it be overwritten.
    bool mayOverwrite(const QString& target);
    void showWriteError(const QString& target, const QString& error, bool advice);
    // A report chosen in the open dialog, in the page's report tab.
    void openReportFile(const QString& path);
    // A drawing chosen in the open dialog, in the page's drawing tab.
    void openDrawingFile(const QString& path);
    void showPage(int page);

    bool eventFilter(QObject* watched, QEvent* event) override;

    const network_ui::NetworkPageTraits traits_;
    std::array<RunButton, 3> buttons_;
    platform::StopFlag stop_;
    bool running_ = false;
    bool syncing_ = false;
    int openFilterPreset_ = 0;   // OpenFormat's filter for the open dialog of Open

    // Clears the rows at the end of the grids that hold nothing but the names
    // Enter proposed and the user never took (the half row Enter leaves below
    // the last one), so that they do not stop a run.
    void dropUntakenProposals();

private:
    // A cell that Enter filled with a proposal, and the text it proposed.
    struct Proposal {
        int grid, col, row;
        QString text;
    };
    std::vector<Proposal> proposals_;
    void noteProposals(int grid, int col, int row, const std::vector<QStringList>& before);
    std::vector<platform::GridView*> grids_;
};
