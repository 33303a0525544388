#pragma once
// The profile page: the stakes of one route in the profile grid, the curves
// beyond them, and for the current stake its left and right cross sections as
// heights or as measured data in one of six layouts; the option panel of the
// profile drawing; the document commands (new, open, save) over the page's
// file family; the run that checks and computes the sections and hands them
// to the profile drawing; and the stake-out handed to the route code.
//
// The document is a profile::ProfileDocument, which the frame keeps for its
// whole life (its grids are the ones on screen); a file read goes into a new
// document first and is moved in only when the read succeeded.

#include "network/plane/ui/network_page_common.h"
#include "profile/editor/profile_document.h"
#include "profile/editor/profile_documents.h"
#include "profile/editor/section_preview.h"
#include "shell/grid_hooks.h"
#include "shell/services/work_frame.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class TFrameProfileSection;
}
namespace platform {
class GridView;
}
class QAction;
class QMenu;

class TFrameProfileSection : public TWorkFrame {
    Q_OBJECT
public:
    explicit TFrameProfileSection(QWidget* parent = nullptr);
    ~TFrameProfileSection() override;

    profile::ProfileDocument& document() { return *doc_; }
    Ui::TFrameProfileSection& form() { return *ui_; }

    platform::GridView *GridTracdoc = nullptr, *GridBYTC = nullptr, *TNTGrid = nullptr, *TNPGrid = nullptr,
                       *TNTCGrid = nullptr, *TNPCGrid = nullptr, *GridDC = nullptr;
    QMenu* PopupMenu1 = nullptr; // the section layouts ItemDD1..ItemDD8
    // The levelling table in use; its results are written beside it.
    QString FileNameDC = QStringLiteral("DocaoCTTQ.prn");

    // ---- Documents
    void New() override;
    void NewTN();
    void Open() override;
    void OpenTDTNDC();
    void OpenTDTNSLD();
    void OpenFileSD();       // SoftDesk section listing
    void OpenFileSDoffset(); // SoftDesk station-offset listing
    void OpenXYZ();          // point file (Pt, X, Y, H, code)
    void SaveSDMR();         // export to the extended SoftDesk pair
    void OpenNOVA();         // NOVA ".ntd" as heights
    void ExportNTD(int version); // 1: NOVA 3.2, 2: NOVA 3.5
    void SaveTDTNtoDPC();    // the chainage-offset exports
    // Cross-section field books (frame_profile_fieldbooks.cpp): kind Id 1..5
    // of profile::SaveDCFtoDCx from fName, asking before the document's own
    // measured rows are replaced; false when nothing was written.
    bool SaveDCFtoDCx(const QString& fName, int Id);
    void SaveTDTNtoDCx(int Id); // the ".dc1" (1) or ".dc2" (2) export
    void SaveTDTNtoDC1KT();     // check sheets in layout 1
    void SaveTDTNtoDC2KT();     // check sheets in layout 2 ("Định dạng sổ TN mới")
    void AddTracdoc();       // stakes added at the set spacings
    void DaoLytrinhTDTN();   // the profile reversed
    // Height shifts and stake names (frame_profile_operations.cpp).
    void CTDocaoTDTN();      // the "± Độ cao" shifts into the heights
    void PhDocaoTDTN();      // and out again
    void OpenReName();       // stake names from a ".ten" file
    // The ribbon's apply and restore of the shift, enabled by the shift state.
    void bindHeightShiftCommands(QAction* apply, QAction* restore);
    void LoadFileByExt(const QString& path, const QString& extension);
    // What the window's grid commands (insert and delete rows, clear, cut,
    // paste, undo) tell the page, so the stakes and their sections follow
    // the rows of its grids.
    shell::GridEditHooks GridHooks();
    // Heights of a detail levelling result (".cdo") into the profile stakes.
    void OpenFiledocaoCTtoTD();
    // A levelling table into the levelling tab: kind 1 detail, 2 general, 0
    // told by its lines (asked when they do not tell); false when nothing
    // was read.
    bool openLevellingTable(const QString& path, int kind);
    void Save() override;
    void SaveAS() override;
    // Asks to save the document in use; Cancel raises platform::Abort.
    void CheckFileSave();
    void CheckFileSaveClose() override;
    void LoadFileLoi71(const QString& path);
    void LoadFileLoi72(const QString& path);
    void LoadFileLoi73(const QString& path);

    // ---- Run and stake-out
    void Run() override;
    void RunVeTDTN();
    // The run at the point clicked in the section drawing (tool mode 2013).
    void RunVeTDTN1(double x, double y);
    void Raituyendiem();
    void Raitimtuyen();
    // Checks and computes the sections as a drawing run does; false (the
    // user told why) when a fault stopped it.
    bool computeSections();

    // ---- Entry
    void setEntry(int radioGSLTN);     // RadioGSLTNClick
    void setLayout(int index);         // ItemDD1..ItemDD6
    void setDistanceKind(int kind);    // ItemDD7, ItemDD8
    // The widgets shown from the document (after a read or a new document).
    void refresh();
    // The faults of a read, shown once in the input-error window.
    void Showlog(const profile::ReadFaults& faults);

    // The file dialogs; tests replace them.
    std::function<FileChoice(const FileRequest&, bool save)> fileDialog;

    // ---- Cross-section preview (frame_profile_preview.cpp)
    profile::TSectionPreview Preview;
    QString SupportFolder; // where ViewTN.dwg lies; the program's "Support" when empty
    // The base block and its layers into the preview drawing.
    void InsertBlock();
    // One side of stake StakeIndex from a section grid, over the drawing.
    void VeTNViewAll(platform::GridModel& grid, int StakeIndex);
    // The preview drawn again for stake StakeIndex: a new drawing, the base
    // block, the left side and the right side. Nothing while it is hidden.
    void VeTNViewStake(int StakeIndex);
    // ---- Levelling tab (frame_profile_levelling.cpp)
    QAction *ItemDD9 = nullptr, *ItemDD10 = nullptr; // detail, general
    // Shows on the main window what fits the tab in front: the run button's
    // caption and image, and whether the profile entry tools are on.
    std::function<void(const QString& runCaption, int runImage, bool profileTools)> levellingRibbon;
    // The preview group closed with its own button: the main window turns its toggle back.
    std::function<void()> previewClosed;
    void ShowALLDC();
    void ShowDCCT();
    void ShowDCTQ();
    void ItemDD9Click();
    void ItemDD10Click();
    void NewDCCT();
    void NewDCTQ();
    void OpenDCCT();
    void OpenDCTQ();
    // Asks to save a changed levelling table; Cancel raises platform::Abort.
    void CheckFileSaveDC();
    void SaveDC();
    void SaveASDC();

private:
    void buildGrids();
    void connectOptions();
    void connectGrids();
    void showCurrentStake(int row);
    // A section fault found by a drawing run shown where it lies: the stake's
    // row chosen, the side grid's cell (side 0 left, 1 right) red with the
    // message as its comment.
    void markSectionFault(int side, int stake, const QString& message, int row, int col);
    // The page's options and hooks lent to the drawing runs.
    void lendRunOptions();
    void updateColumnLabel();
    void updateCutLength();
    void updateTitle();
    void sectionEdited(bool left, bool measured, int col, int row);
    void sectionKey(platform::GridView* v, bool left, bool measured, int key);
    void profileKey(int key);
    bool openWithPlan(const profile::OpenPlan& plan);
    void afterRead(const profile::ReadFaults& faults);
    void showWarnings(const QStringList& warnings);
    void saveAs();
    // The profile document saved whichever tab is in front.
    void saveProfile();
    // Open cell editors of the page's grids closed with what they hold.
    void finishGridEdits();
    // The "Thay đổi" mark after a save of `file`: cleared only when every row
    // the grid shows was written; else the user is told which were not.
    void afterSave(const QString& file);
    // The save dialog; empty when the user cancels it.
    QString askSaveName(const QString& title, const QString& defaultExt, const QString& filter,
                        const QString& fileName = QString());
    QString viewBlockFile() const;
    bool sectionViewShown() const;
    // Levelling tab (frame_profile_levelling.cpp)
    void connectLevelling();
    void levellingTabChanged(int index);
    void newLevelling(bool detail);
    void openLevelling(bool detail);
    void levellingEnter();
    // The row numbers, the column widths (at 96 dpi) and the run caption of a layout.
    void showLevellingLayout(std::initializer_list<std::pair<int, int>> widths, const QString& runCaption);
    bool levellingDetail() const;
    // A table of `kind` (0: told by its lines, or asked) read aside and shown.
    bool readLevellingTable(const QString& path, int kind, bool workbook);
    void showHeightShift();

    std::unique_ptr<Ui::TFrameProfileSection> ui_;
    std::unique_ptr<profile::ProfileDocument> doc_;
    int shownStake_ = -1;
    int levellingKind_ = 0; // the kind the open dialog's filter chose
    bool syncing_ = false;
    int shownTab_ = 0;       // the tab the layout menu gives the page back to
    QObject* levellingKeys_ = nullptr;
    QPointer<QAction> shiftApply_, shiftRestore_;
};

// The page's frame, set while it exists.
TFrameProfileSection* ProfileFrame();
