#pragma once
// The main window of Brelko: the page control of eleven pages, the work frame
// of the page showing below it, the status bar and the one-second timer. It
// reads its placement from brelko.ini at start and writes it on close, after
// asking every page to save; a Cancel there keeps the program open.

#include "shell/commands.h"
#include "shell/pages.h"
#include "shell/services/document_commands.h"

#include "platform/core/progress.h"
#include "platform/core/run_host.h"

#include <QMainWindow>
#include <array>
#include <map>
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
class TFViewUpdate;
class QLabel;
class QSlider;
class QStatusBar;
class QToolBar;
class QToolButton;
struct TEditorState;
namespace shell {
class UpdateCheck;
}
namespace editor_commands {
enum class Border;
}
namespace platform {
class GridView;
class GridFindDialog;
namespace skin {
class Magnifier;
class SkinManager;
}
} // namespace platform

class QLockFile;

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
    // Ribbon handlers of modules other than the pages, by control name.
    std::map<QString, std::function<void()>> commands;
    // Runs the update check when the window first shows.
    bool updateCheck = true;
    // Where the running copies of the program take their slots; a second copy
    // opens offset from the first. Empty: no such check.
    QString instanceFolder;
};

class TMainForm : public QMainWindow, public platform::StatusSink {
    Q_OBJECT
public:
    explicit TMainForm(const TMainFormOptions& options = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The current document's path; the title shows its name and " - BRELKO".
    QString FileName;
    // Where the shared open and save dialogs start: the folder of the last
    // file used, or the folder a failed save was redirected to.
    QString SaveDialogFolder;
    // The page showing as of the last page change.
    int PageOld = 1;

    QTabWidget* sPageControl1 = nullptr;
    QLabel* StatusPanel(int index) const;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

    // The pages the window was made with.
    const shell::PageTable& pageTable() const { return options_.pages; }
    // What the window found empty when it was built (shell/assembly.h); the
    // controls it concerns say so when used.
    const QStringList& emptyHooks() const { return emptyHooks_; }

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
    // The report editors' desk, margins and rulers in the current skin's colours.
    void SkinEditors();

    // ---- The ribbon (main_form_ribbon.cpp). Every control of the ribbon, of
    // its menus and of the title bar runs through the one command table.
    const shell::CommandTable& commandTable() const { return commands_; }
    // Runs a control's command as a click would; false without a handler.
    bool runCommand(const QString& control) { return commands_.run(control); }
    QMenu* ribbonMenu(const QString& name) const;
    QObject* ribbonControl(const QString& name) const;
    QAction* ribbonAction(const QString& name) const { return qobject_cast<QAction*>(ribbonControl(name)); }
    QToolButton* sButtonMenu = nullptr;   // "Tệp"
    QToolBar* sTitleBar1 = nullptr;
    QLabel* sTitleBar1Items18 = nullptr;  // the current file's name
    QSlider* sTrackBar3 = nullptr;        // the report's zoom
    QSlider* TrbZoom = nullptr;           // the map's zoom
    platform::skin::Magnifier* sMagnifier1 = nullptr; // title bar item 24
    // The ribbon group of each page that fits what is in front.
    void GroupBVBSMBShow();
    void GroupBVBSDCShow();
    void GroupBVTDShow();
    void GroupBVCTDShow();
    void GroupBVTDTNShow();
    void GroupBVGPSShow();
    void GroupBVGmapsShow();
    // The style buttons' handlers (1 bold ... 12 indent more) and state.
    void styleButtonClick(int handler);
    bool styleButtonPressed(int handler) const;
    void alignButtonClick(int alignment);
    void deleteByCaption(const QString& button);
    void sTrackBar3Change(int position);
    void TrbZoomChange();
    void CreadFrameViewTN();
    void SetViewTNFalse();
    // Tests choose the colour of a colour selector (0 text, 1 background, 2 paragraph).
    std::function<QColor(int)> chooseColour_;

    // ---- The File page, printing, help, updates (main_form_file.cpp).
    void sButtonMenuClick();
    void HelpExecute();
    static QString helpFile();
    void PrintFExecute();
    void PrintsExecute();
    void PrintsetupExecute();
    void PrintFrameFileExecute();
    void sBPrintClick();
    void FormAddNameShow();
    void T5Click();
    void ShowSheetList();
    void IconDownloadClick();
    shell::UpdateCheck* updateCheck() const { return updateCheck_; }

    // StatusSink
    void setPanelText(int panel, const QString& text) override;
    void setProgress(int position, int maximum) override;
    void processEvents() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Esc that no control took: the drawing in front drops its selection
    // (or its running command), as Esc in the drawing itself does.
    void keyPressEvent(QKeyEvent* event) override;
    bool ribbonFitPending_ = false;
    // Long hints of the window's controls are shown in lines of 200 pixels.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void fitRibbonCaptions();
    void fitPageTabs();

private:
    struct RibbonForms;
    struct RibbonFormsDeleter {
        void operator()(RibbonForms* forms) const;
    };
    void bindCommands();
    void registerShellCommands();
    void registerPageSteps();
    void registerFilePageCommands();
    void registerUpdateCommands();
    void showToggles();
    // The ribbon's, title bar's and File page's pictures in the icon set of the skin.
    void applyRibbonImages(const QString& skinName);
    void showRibbonGroups();
    void showGroup(int page, const char* data, const char* report, const char* drawing);
    void coordinateKind(const QString& item);
    void pickNetworkFigure();
    void hideSectionView();
    TFrameEditors* frontEditor() const;
    void editorCommand(const std::function<void(TFrameEditors*)>& command);
    QString toolbarControlName(const char* part) const;
    void showStyleButtons();
    void showEditorState(TFrameEditors* editor, const TEditorState& state);
    void fontNameChosen();
    void fontSizeChosen();
    void growFont(bool grow);
    void colourChosen(int which);
    void pageStep(bool next);
    void chooseTableSelection(bool rows);
    void wireEditor(TFrameEditors* editor);
    QStatusBar* ui_StatusBar() const;
    void makeFilePage();
    void hideFilePage();
    void showFilePagePanel();
    void fileOpenRule();
    void fileNewRule();
    void openDrawingInFront();
    void printGrid(bool selectionOnly);
    void printDrawing();
    void startUpdateCheck();
    void FormCreate();
    void MainFormCreate();
    void CreatFrame();
    void FormShow();
    bool FormClose();
    void writeSettings();
    void buildRibbon();
    void buildStatusBar();
    void fitStatusPanels();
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
    void changeSelection(const std::function<void(platform::GridView& grid)>& edit);
    void showUndoState();
    // The shared edit actions: the report in front takes them, else the grid.
    // The report in front, else the drawing in front (its command `drawingAction`), else the grid.
    void editorElseGrid(bool (*onEditor)(TFrameEditors*), void (TMainForm::*onGrid)(), const char* drawingAction = nullptr);
    void showGridFind(platform::GridFindDialog* dialog);
    bool editorInFront() const;

    std::unique_ptr<Ui::TMainForm> ui_;
    std::unique_ptr<QLockFile> instanceLock_;
    TMainFormOptions options_;
    QLabel* panels_[7] = {};
    int panelWidths_[7] = {};
    QWidget* frameArea_ = nullptr;
    bool shownOnce_ = false;
    bool maximizeOnShow_ = false;
    platform::StatusSink* previousSink_ = nullptr;
    platform::RunHost previousSteps_; // the window host's steps before the window's
    QString previousSettingsFile_;
    std::vector<int> timerDutyIds_;
    QList<QPointer<QWidget>> styledGrids_; // grids restyled at every skin change
    bool ignoreSkinListChange_ = false;
    shell::CommandTable commands_;
    std::unique_ptr<RibbonForms, RibbonFormsDeleter> ribbon_;
    std::vector<std::pair<QString, void (TMainForm::*)()>> gridMenuCommands_;
    // The style buttons' pressed states (index 1..12) and the caret's alignment.
    std::array<bool, 13> stylePressed_{};
    Qt::Alignment alignment_ = Qt::AlignLeft;
    editor_commands::Border lastBorder_{};
    bool selectRows_ = false;
    // The pop-up of the page in front (the ribbon's right click, title item 15).
    QString currentPopup_ = QStringLiteral("PopupDialogs");
    shell::UpdateCheck* updateCheck_ = nullptr;
    TFViewUpdate* FViewUpdate_ = nullptr;
    std::function<QString(const QString&)> previousSubstitute_;
    std::function<void(const QString&)> previousRedirected_;
    shell::DocumentCommands previousDocumentCommands_;
    QStringList emptyHooks_;
};

extern TMainForm* MainForm;
