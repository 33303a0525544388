#pragma once
// The main window of Brelko: the page control of eleven pages, the work frame
// of the page showing below it, the status bar and the one-second timer. It
// reads its placement from brelko.ini at start and writes it on close, after
// asking every page to save; a Cancel there keeps the program open.

#include "shell/pages.h"

#include "platform/core/progress.h"
#include "platform/core/run_host.h"

#include <QMainWindow>
#include <QKeySequence>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui {
class TMainForm;
}
class QLabel;
class QProgressBar;
class QTabWidget;
class QTimer;
class TWorkFrame;
class QAction;
class QMenu;
class TFormCalculate;
class TFormSkin;
class TFrameEditors;
namespace platform {
class GridView;
class GridFindDialog;
namespace skin {
class SkinManager;
}
} // namespace platform

struct TMainFormOptions {
    // brelko.ini; empty: the settings rule of platform/core/app_paths.h. The
    // whole program reads and writes it while the window lives.
    QString settingsFile;
    // The program's arguments without the program (a file to open).
    QStringList arguments;
    // The pages, one row each: their frames, readers, F9 entries, timer
    // duties, ribbon commands and save questions (shell/pages.h).
    shell::PageTable pages = shell::programPages();
    // The splash's progress steps; empty: none.
    std::function<void(int percent)> loading;
    // Creates the auto-created dialog forms (the input-error window, ...).
    bool createForms = true;
};

class TMainForm : public QMainWindow, public platform::StatusSink {
    Q_OBJECT
public:
    explicit TMainForm(const TMainFormOptions& options = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The current document's path; the title shows its name and " - BRELKO".
    QString FileName;
    // The page showing as of the last page change.
    int PageOld = 1;

    QTabWidget* sPageControl1 = nullptr;
    QLabel* StatusPanel(int index) const;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

    // The pages the window was made with.
    const shell::PageTable& pageTable() const { return options_.pages; }

    void setCurrentFileName(const QString& path);
    const QString& currentFileName() const { return FileName; }
    QTabWidget* pageControl() const { return sPageControl1; }
    int activePage() const;
    // Makes `page` active and readies it (ShowFrames).
    void selectPage(int page);

    // Shows the work frame of `page` and hides all others.
    void TabFrame(int page);
    // Readies the page showing: its frame, the frame in front, status panels,
    // the current file name and the title.
    void ShowFrames();

    // The file dispatcher: the page that reads `path`, by its upper-cased
    // extension and the page showing; anything else opens in the input-error
    // window.
    void DispatchFile(const QString& path);
    // The first activation opens the file named on the command line.
    void FormActivate();
    // A file dropped on the window (the first of several), as if dispatched.
    void DropFiles(const QStringList& paths);

    // Progress texts in status panel 3 (see shell/services/run_status.h).
    void MainformShow(const QString& St1, int64_t Idext, int64_t IdextMax);
    void MainformShow1(const QString& St1);
    // Clears the texts of all panels.
    void ObExit();
    // The width in pixels of `text` in `font`.
    int TextW(const QString& text, const QFont& font) const;
    // The timer's work: the clock and the registered duties.
    void Hh();
    // F9.
    void RunALLExecute();
    // The shared document commands: on the report in front, else the drawing
    // in front, else the visible work frame of pages 3 to 7.
    void NewExecute();
    void OpenExecute();
    void SaveExecute();
    void SaveASExecute();
    void OpenRecentExecute();
    // The two hand-off commands to the companion (pages 1 and 2 of Vostel).
    void MNBVtoKMLVostel64Click();
    void ChuyenTDbvVostelClick();

    // ---- Shared grid services. Every data grid is wired to them (WireGrid).
    // The current grid: the grid last entered or clicked; never cleared.
    platform::GridView* Grid = nullptr;
    // The grid colour style of the current skin (24 to 35).
    int StyleGrid = 28;
    // The nine shared edit actions; their shortcuts are on only while a grid
    // (or the report editor) can take them.
    QAction* DeleteArea = nullptr;
    QAction* CopyE = nullptr;
    QAction* UnDoE = nullptr;
    QAction* RedoE = nullptr;
    QAction* PasteE = nullptr;
    QAction* CutE = nullptr;
    QAction* FineE = nullptr;
    QAction* ReplaceE = nullptr;
    QAction* GotoPage = nullptr;
    QList<QKeySequence> SavedEditShortCuts;
    platform::GridFindDialog* GridFindDialog = nullptr;
    platform::GridFindDialog* GridReplaceDialog = nullptr;
    QMenu* PopupMenuG = nullptr;
    QAction* InsLineT = nullptr;     // "Lên trên"
    QAction* InSCT = nullptr;        // "Sang trái"
    QAction* CongtruCDTim = nullptr; // "Cộng trừ độ cao trắc dọc"
    QAction* CongtrultTD = nullptr;  // "Cộng trừ lý trình trắc dọc"
    QAction* TachGocDPG = nullptr;   // "Tách góc độ phút giây cách nhau"
    QAction* HienBangYTC = nullptr;  // "Hiện bảng, nhập thêm YTC ngoài phạm vi vẽ TD"

    // Connects a data grid's events to the services below and styles it.
    void WireGrid(platform::GridView* grid);
    void GetGridDi(platform::GridView* grid);
    void UpdateCursorPosGrid(platform::GridView* grid);
    // Down on the last row appends a numbered row; Up trims an empty last row.
    // `key` is a Qt key or the virtual key codes 40 (Down) and 38 (Up).
    void KeyUpDown(platform::GridView* grid, int key);
    void GridMouseWheelDown(platform::GridView* grid);
    void GridMouseWheelUp(platform::GridView* grid);
    void GetShortCutDefault();
    void SetShortCutDefault();
    void SetShortCutNone();
    // Normal, fixed and active-cell fonts: the window's font size x 9 / 8.
    void SetGridFontsize(platform::GridView* grid);
    void GetGridColorFix(platform::GridView* grid);
    // A grid with two header rows (numbered from its third row).
    static bool IsTwoHeaderGrid(const platform::GridView* grid);

    // ---- Grid editing commands, on Grid.
    void InsertLineT();
    void InsertLineD();
    void InsertColumnT();
    void InsertColumnP();
    void DeleteRow();
    void DeleteColumnG();
    void DeleteAreaExecute();
    void CutG();
    void CopyG();
    void PasteG();
    void UndoG();
    void RedoG();
    void Calculate1();
    void ChangeColXY();
    void C5Click();
    void C6Click();
    void DeleteCellNonumber();
    // The shared edit actions: the report in front, else the current grid.
    void CopyEExecute();
    void CutEExecute();
    void PasteEExecute();
    void UnDoEExecute();
    void RedoEExecute();
    void FineEExecute();
    void ReplaceEExecute();

    // ---- Skins.
    platform::skin::SkinManager* sSkinManager1 = nullptr;
    TFormSkin* FormSkin = nullptr;
    TFormCalculate* FormCalculate = nullptr;
    QMenu* PopupMenuSkin = nullptr;
    QMenu* Externalskins1 = nullptr; // "Chọn nhanh giao diện"
    // Whether the light-skin icon set is in use (SetIConBlackAndWhite).
    bool LightSkinIcons = true;
    static int GetStyleGrid(const QString& skinName);
    static bool GetSkinNameB(const QString& skinName);
    // Registers a grid for restyling at every skin change (its form's list).
    void AddStyledGrid(platform::GridView* grid);
    void SetStyleGrids();
    void SetIConBlackAndWhite(const QString& skinName);
    void GenerateSkinsList();
    void SkinMenuClick(QAction* entry);
    void sSkinManager1BeforeChange();
    void sSkinManager1AfterChange(const QString& skinName);
    // The skin folder, name, on/off, hue and saturation into brelko.ini.
    void WriteSkinSettings();

    // StatusSink
    void setPanelText(int panel, const QString& text) override;
    void setProgress(int position, int maximum) override;
    void processEvents() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Long hints of the window's controls are shown in lines of 200 pixels.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void MainFormCreate();
    void CreatFrame();
    void FormShow();
    bool FormClose();
    void writeSettings();
    void buildRibbon();
    void buildStatusBar();
    void loading(int percent);
    void pageChanged(int page);
    void registerShellReaders();
    // Registers what a page's row offers (readers, timer duties).
    void plugInPage(const shell::PageRow& row);
    void buildGridServices();
    void buildSkins();
    void clearButtonsToGridForm();
    // The edit commands as the grid `g` allows them.
    void gridCommandsOn(platform::GridView* g);
    void renumber(platform::GridView* g, bool afterInsert);
    // Rows or columns inserted at the current cell (offset 0) or after it (1).
    void insertRows(int offset);
    void insertColumns(int offset);
    // What the pages' grid hooks are told after an edit.
    void columnsChanged(platform::GridView* g);
    void rowsChanged(platform::GridView* g, int top, int bottom);
    // `edit` on the current grid, then the hooks told of the selection's rows.
    void changeSelection(void (*edit)(platform::GridView& grid));
    void showUndoState();
    // The shared edit actions: the report in front takes them, else the grid.
    void editorElseGrid(bool (*onEditor)(TFrameEditors*), void (TMainForm::*onGrid)());
    void showGridFind(platform::GridFindDialog* dialog);
    bool editorInFront() const;

    std::unique_ptr<Ui::TMainForm> ui_;
    TMainFormOptions options_;
    QLabel* panels_[7] = {};
    QWidget* frameArea_ = nullptr;
    bool shownOnce_ = false;
    bool maximizeOnShow_ = false;
    platform::StatusSink* previousSink_ = nullptr;
    platform::RunHost previousSteps_; // the window host's steps before the window's
    QString previousSettingsFile_;
    std::vector<int> timerDutyIds_;
    QList<QPointer<QWidget>> styledGrids_; // grids restyled at every skin change
    bool ignoreSkinListChange_ = false;
};

extern TMainForm* MainForm;
