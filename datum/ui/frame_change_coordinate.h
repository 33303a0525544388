#pragma once
// The coordinate conversion page: the point grid and the common-point grid,
// the old and the new system, one parameter group per kind of conversion,
// and the run that converts every row from the old system to the new one.
// The page reads its controls into the plain records of datum/ (controls,
// job settings, report input), calls the engines, and shows what they wrote.

#include "datum/case_code.h"
#include "datum/job.h"
#include "datum/local_fit.h"
#include "datum/plane_fit.h"
#include "datum/point_files.h"
#include "datum/transfer_bridge.h"
#include "datum/ui/system_group.h"
#include "platform/core/progress.h"
#include "shell/services/work_frame.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <memory>
#include <thread>

class QAbstractButton;
class QRadioButton;
class QGroupBox;
class QLineEdit;
namespace Ui {
class FrameChangeCoordinate;
}
namespace datum::exchange {
struct TPlacedPoint;
}
namespace platform {
class GridModel;
class GridView;
namespace cad {
class CadDocument;
}
} // namespace platform

// One request to the open or the save dialog: the filter is the page's own
// "text|patterns|text|patterns" list, the index counts from 1 and is read
// back after the dialog closed.
struct TFileDialogRequest {
    QString title;
    QString filter;
    QString defaultExt;
    QString fileName;
    int filterIndex = 1;
};

class TFFrameChangeCoordinate : public TWorkFrame {
    Q_OBJECT
public:
    explicit TFFrameChangeCoordinate(QWidget* parent = nullptr);
    ~TFFrameChangeCoordinate() override;

    // ---- The work frame's commands
    void CheckFileSaveClose() override;
    void Run() override { RunTC(); }
    void New() override;
    void Open() override;
    void Save() override;
    void SaveAS() override;

    // ---- Page state
    QString FileNameDxf;
    QString FileNameTrf = QStringLiteral("Transfer.dtl");
    QString Matinh;
    int IDChuyen = 0;
    int LineTF = 0;
    int Dong = 2;
    int Lanlap = 0;
    double Xg = 0, Yg = 0;  // origin of the last construction run
    bool CheckOpenDxf = false;
    bool Tran72 = false;
    datum::TCaseCode code;
    datum::TConversionSettings settings;
    datum::TPlaneFit fit;
    datum::CommonPointList CommonPointList;
    datum::TIterationSettings iteration;

    Ui::FrameChangeCoordinate* form() const { return ui_.get(); }
    platform::GridModel& gridToado() const;
    platform::GridModel& gridDiemTrung() const;
    platform::GridView* GridToado = nullptr;
    platform::GridView* GridDiemTrung = nullptr;
    const platform::cad::CadDocument* drawing() const { return drawing_.get(); }
    bool running() const { return running_; }
    void requestStop() { stop_.request(); }

    // The dialogs the page asks for file names (QFileDialog unless replaced):
    // the chosen name, empty when cancelled.
    std::function<QString(TFileDialogRequest&)> openDialog, saveDialog;
    // Where the outside transfer program and the common-point archive are
    // looked for (the settings, unless replaced).
    std::function<QString()> transferProgram;

    // ---- Jobs
    void NewCH();
    void NewBLH();
    void NewXYZ();
    void NewVN2000WGS84();
    void NewVN2000toHN72();
    void NewHN72toVN2000();
    void Newf();
    void RunTC();
    // "Tính chuyển tệp": a point file converted into a result file (number,
    // name and the new system's columns, tab-separated). A file of at most
    // `fileRunRows` lines becomes the page's job and is converted on the
    // grid; a longer one of a job that converts point by point (same system,
    // two systems) is read, converted on `fileRunThreads` threads and
    // written in one pass, the grid left as it was. Both write the same bytes.
    void RunFileToFile();
    int fileRunRows = 100000;
    int fileRunThreads = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
    // How the last file run went: through the grid, or in one pass.
    datum::RunResult lastGridRun() const { return lastGridRun_; }
    datum::RunResult lastFileRun() const { return lastFileRun_; }
    void ClearGridKQ();
    void ShowFrames();
    void CheckFileSave();

    // ---- Files
    void LoadFileAll(const QString& fn, const QString& upperExt);
    datum::TPointFileLoad LoadFileToado(const QString& fn);
    void LoadFileDxf(const QString& fn);
    void Opendxf();
    void OpenCH();
    void OpenVN2000WGS84();
    void OpenVN2000toHN72();
    void OpenHN72toVN2000();
    void OpenTDF();
    void OpenMoi();
    void OpenTrung();
    void OpenFileGPX();
    void OpenKMLKMZ();
    void SaveGPXKML(int kind);
    void SaveRTFCTD();
    void Traodoihetoado();
    void VN2000toHN72f();

    // The main window's one-second timer: the wait for the outside program.
    void timerTick();

    // ---- Controls as records
    datum::TConversionControls controls() const;
    datum::TJobSettings jobSettings() const;
    void applyJobSettings(const datum::TJobSettings& s);
    datum::TSystemPair systems() const;
    void setSystems(const datum::TSystemPair& p);

protected:
    void changeEvent(QEvent* e) override;

private:
    void buildGrids();
    // The steps every new job takes: systems (when given), no drawing, the
    // template name (when given), empty grids, unmodified (when asked), refreshed.
    void startJob(const std::optional<datum::TSystemPair>& pair, const QString& name, bool clearModified);
    // A job started on a file that is opened: the question to save, empty
    // grids, the systems as they were chosen.
    void startOpen();
    QList<QRadioButton*> methodButtons() const;
    int methodIndex() const;  // RadioButton1..6 as 0..5; -1 none
    datum::FitOptions fitOptions() const;
    void fillCombos();
    void connectHandlers();
    void SetHeTDCu();
    void SetHeTDMoi();
    void ShowHeTD();
    void ShowTypeGrid();
    void tintUntypedHeights();
    void showParameterSets();
    void showSameSystemLabels();
    void provinceChanged(bool newSide);
    QString GetL0String();
    void settingChanged();
    void setJobName(const QString& name);
    void clearData();
    void startRun();
    void endRun();
    bool refuseFaults(const datum::TCaseCode& c);
    bool prepareRun();  // the case code of the controls; false when a value is refused
    datum::TEngineContext engineContext() const;
    void runGrid();
    bool convertsPointByPoint() const;
    bool applyFileZone(int meridian);  // false when the old side has that zone already
    int resultValues() const;
    void runFileOnGrid(const QString& source, const QString& target);
    void runFileOnePass(const QString& source, const QString& target);
    void runDrawing();
    void runIteration();
    void startHn72ByProgram();
    void loadByExtension(int id, const QString& file);
    void openExchange(bool gpxFirst);
    void placeExchangePoints(const std::vector<datum::exchange::TPlacedPoint>& points);
    void NhapToado(platform::GridView* grid);
    QString chooseOpen(TFileDialogRequest& r);
    QString chooseSave(TFileDialogRequest r, int* index = nullptr);
    bool askOverwrite(const QString& file);
    void writeJob(const QString& target, bool excel);

    std::unique_ptr<Ui::FrameChangeCoordinate> ui_;
    std::unique_ptr<platform::cad::CadDocument> drawing_;
    datum::TransferRun* transfer_ = nullptr;
    platform::StopFlag stop_;
    bool running_ = false;
    datum::RunResult lastGridRun_ = datum::RunResult::NothingToDo;
    datum::RunResult lastFileRun_ = datum::RunResult::NothingToDo;
    bool quiet_ = false;  // controls set by the program: their handlers stay still
    bool reloadDrawing_ = false;
    bool commonRoute_ = false;  // the outside program works on the common points
    // The old and the new side's system, province and meridian boxes.
    std::unique_ptr<datum_ui::TSystemGroup> groupOld_, groupNew_;
};
