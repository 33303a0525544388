#pragma once
// The coordinate page: one project of one of six kinds (staff points,
// centreline apexes, polar points, a traverse, cross-section stakes, stakes
// on both sides) in its grids, the side bar's options, the runs of the
// kinds computed here, the result grid, the polar report and the plot.
//
// The grids are models the computations of coordinates/ work on; the frame
// reads the controls into their options, runs them and shows the results.

#include "coordinates/column_layout.h"
#include "coordinates/coordinate_kinds.h"
#include "coordinates/side_settings.h"
#include "coordinates/stake_list.h"
#include "coordinates/workbooks.h"
#include "shell/grid_hooks.h"
#include "shell/services/work_frame.h"

#include "platform/grid/grid_model.h"

#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TFormKBSLDMia;

namespace Ui {
class TFrameCoordinate;
}
namespace platform {
class GridView;
}

// A file dialog's request and answer (filter index from 1; empty path: cancelled).
struct CoordinateFileRequest {
    QString title, defaultExt, filter, fileName;
    int filterIndex = 1;
};
struct CoordinateFileChoice {
    QString path;
    int filterIndex = 1;
};

class TFrameCoordinate : public TWorkFrame {
    Q_OBJECT
public:
    explicit TFrameCoordinate(QWidget* parent = nullptr);
    ~TFrameCoordinate() override;

    // ---- Grids (models) and their views.
    platform::GridModel Gridtoadogoc2{6, 20}, Gridtridotd{11, 20}, Gridtoadod{6, 20}, GridLTDB{4, 20}, GridKhac{6, 28},
        GridTracdoc{9, 30}, TNTGrid{4, 20}, TNPGrid{4, 20}, Gridtoado{9, 2};
    platform::GridView* view(const platform::GridModel& grid) const;
    // The stake list's grids: the stake grid and its two cross-section grids.
    coordinates::TStakeGrids stakes{GridTracdoc, TNTGrid, TNPGrid};
    // What the main window's grid commands tell the page, so the stake list
    // keeps one record per stake row and the entries of the current stake
    // one per entry row.
    shell::GridEditHooks StakeGridHooks();

    // ---- Document names (FileName, of TWorkFrame, is the staff-point project).
    QString FileNameKQ, FileNameTDTN, FileNameTDD, FileNameK;
    bool Modified = false;
    // The main window's current document, as the page last named it.
    QString MainFileName;

    // ---- Kind and layout.
    coordinates::ProjectKind kind() const { return kind_; }
    void setKind(coordinates::ProjectKind kind);
    QString layoutCaption() const;
    void setLayoutCaption(const QString& caption);
    coordinates::ObservationColumns& columns() { return columns_; }

    // ---- New projects.
    void New() override;
    void NewMia();
    void NewTDD();
    void NewTDCUC();
    void NewCTD();
    void NewTDTN();
    void NewTD2BEN();
    // A kind chosen from the kind menu.
    void chooseKind(coordinates::ProjectKind kind);
    // "Trút số liệu".
    void TrutSolieu();

    // ---- Unsaved changes.
    bool IsKindModified() const;
    bool IsAnyModified() const;
    void SetKindModified(bool value);

    // ---- Open, save, close.
    void Open() override;
    void OpenMia();
    void OpenTDD();
    void OpenTDDSD();
    void OpenTDCUC();
    void OpenCTD();
    void OpenTDTN();
    void OpenTD2B();
    void OpenTDDT();
    void OpenTDGoc();
    void LoadToadoAll(const QString& fN, const QString& Ext);
    static bool CheckLoadFileTxt(const QString& fN);
    void Save() override;
    void SaveAS() override;
    void CheckFileSave();
    void CheckFileSaveClose() override;

    // ---- Runs, plot, presentation.
    void Run() override;
    void Raidiem();
    void SolieuShow();
    void SetTitleTDDM();
    void SetTitleKhac();
    void SetTitleLTDB();
    void ViewItem();
    void showPage(int page);
    // The side file of a project, from and into the controls.
    void SaveIniF(const QString& iniName);
    bool LoadIniF(const QString& iniName, coordinates::ColumnRoles& roles);
    coordinates::SideSettings sideSettings() const;

    // ---- Controls, by their names.
    QRadioButton* RadioGroup17[4] = {};
    QRadioButton* RadioGroup22[2] = {};
    QRadioButton* RGBddung[2] = {};
    QRadioButton* RGNhapgoc[4] = {};
    QLineEdit *Edit6 = nullptr, *Edit12 = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr, *ComboBox4 = nullptr;
    QCheckBox *sCheckBox1 = nullptr, *sCheckBox2 = nullptr, *sCheckBox3 = nullptr, *CheckBoxNoiTM = nullptr;
    QPushButton *BtTinhTD = nullptr, *BtRaidiem = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton *sButton1 = nullptr, *sButton2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    TFormKBSLDMia* form() const { return form_; }

    // ---- What the page asks of the main window; tests replace them.
    std::function<CoordinateFileChoice(const CoordinateFileRequest&)> chooseOpenFile;
    std::function<CoordinateFileChoice(const CoordinateFileRequest&)> chooseSaveFile;
    std::function<void(const QString& caption)> kindCaptionChanged; // the kind button
    std::function<void(bool)> plotEnabled;                          // the ribbon's "Rải điểm"
    std::function<int()> entryDirection;                            // 0 by column, 1 by row
    std::function<double()> toleranceXY, toleranceH;                // cm
    // The Support folder of the block files (beside the program).
    QString SupportFolder;
    // The centreline run of the route-apex kind (the route computations plug it in).
    std::function<void(TFrameCoordinate&)> centerlineRun;
    // The runs of the two stake kinds (both-side stakes, cross-section points).
    std::function<void(TFrameCoordinate&)> stakesRun;
    // What a run outside the page shows: its messages over the grids (with
    // "Đóng" and "Mở kết quả"), the result grid's tab, a report.
    void ShowRunMessages(const QString& text) { showStrip(text); }
    void ShowResultGrid();
    void ShowRunReport(const QString& file) { showReport(file); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static int checkedIndex(QRadioButton* const* buttons, int count);
    static void setChecked(QRadioButton* const* buttons, int count, int index);
    void buildGrids();
    void installFileFormats();
    void buildLayoutMenu();
    void connectControls();
    void hideStrip();
    void showStrip(const QString& text);
    void writeTitle(const QString& path);
    void nameDocument(const QString& path);
    QString& documentName(coordinates::ProjectKind kind);
    void newOf(coordinates::ProjectKind kind, bool ask);
    void resetStaffGrids();
    void loadResultGrid(const QString& file);
    void fitResultColumns();
    void gridEnter(platform::GridModel& grid);
    bool saveGroup(coordinates::ProjectKind kind);
    bool saveAsGroup(coordinates::ProjectKind kind);
    void writeGroup(coordinates::ProjectKind kind, const QString& path, bool excel);
    void askGroup(coordinates::ProjectKind kind);
    CoordinateFileChoice openDialog(const QString& title, const QString& ext, const QStringList& filters, int index = 1);
    void openFieldFile(const QString& path, coordinates::ObservationLayout startLayout);
    void openObservationProject(coordinates::ProjectKind kind, const QString& title, const QString& ext, const QString& caption);
    void showReport(const QString& file);
    void connectStakeGrids();
    void stakeRowShown();
    void stakeEnter(platform::GridModel& grid);
    coordinates::WorkbookPage workbookPage();

    std::unique_ptr<Ui::TFrameCoordinate> ui_;
    coordinates::ObservationColumns columns_;
    TFormKBSLDMia* form_ = nullptr;
    coordinates::ProjectKind kind_ = coordinates::ProjectKind::StaffPoints;
    std::vector<std::pair<platform::GridModel*, platform::GridView*>> views_;
    QWidget* layoutTab_ = nullptr;
    QWidget* resultTab_ = nullptr;
    int lastPage_ = 1;
    int lastOpenFilter_ = 1;
    int stakeRow_ = 1; // the stake whose entries the cross-section grids show
};

// The page's frame, set while it exists.
TFrameCoordinate* CoordinateFrame();
