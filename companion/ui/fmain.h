#pragma once
// The main window of the companion drawing converter: the drawing viewer (open,
// new, save and export, zoom, layers, the pointer's coordinates) and the two
// job pages "CAD to KML" and "Chuyển bản vẽ" with their run, stop and batch
// commands. It opens the drawing named on its command line or dropped on it,
// and shows the page named in the drawing's page hint file, which it then
// deletes.

#include "companion/cad_to_kml.h"
#include "companion/geodesy.h"
#include "companion/kml_import.h"
#include "companion/page_jobs.h"
#include "companion/viewer_rules.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QSize>

#include <functional>
#include <memory>

namespace Ui {
class TFMain;
}
namespace platform::cad {
class CadController;
class CadDocument;
class CadView;
} // namespace platform::cad
namespace companion_ui {
class TFDiemSongTrung;
}
namespace datum_ui {
class TSystemGroup;
}
class QLabel;
class QProgressBar;
class QStackedWidget;
class QTabWidget;
class QGroupBox;

// The PDF page the export is laid out on.
struct PdfExportOptions {
    int pageSize = 0;         // 0 A4, 1 A3, 2 A2, 3 A1, 4 A0
    bool landscape = true;
    double marginMm = 10;
};

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    // `arguments`: the program's arguments without the program itself.
    explicit TFMain(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TFMain() override;

    // The drawing shown: its full path, "Drawing.dwg" after a close or a new
    // drawing, empty until one is opened.
    QString FileName;
    // "V" and the program version, then " (Ngày 28/06/2021)".
    QString VersionCaption;
    // Page 0 is hidden; 1 "CAD to KML", 2 "Chuyển bản vẽ".
    QTabWidget* PageMain = nullptr;
    // Common-point picking (0 none, 1 system 1, 2 system 2).
    int PickMode = 0;
    void setPickMode(int mode);
    // A click in the drawing while picking (drawing x east, y north): the
    // snapped point goes to the common-point table.
    void pickPoint(double x, double y);
    // The common-point table, alive for the whole run.
    companion_ui::TFDiemSongTrung& DiemSongTrung() const { return *diemSongTrung_; }

    // ---- start ----
    // Opens `path` (an existing file) by its extension, then reads and deletes
    // its page hint file.
    void OpenStartFile(const QString& path);
    // The first dropped file, as if named on the command line, on page 1.
    void DropFiles(const QStringList& paths);
    // The first showing: the page's settings, the import button.
    void FormShow();
    // Writes the three drawing-to-KML keys when brelko.ini exists.
    void SaveInifile();
    // brelko.ini and Settings.ini beside the program.
    static QString settingsFilePath();
    static QString viewerOptionsFilePath();
    // "Settings.ini" [General], read once at start; our renderer draws SHX
    // texts with the program's own fonts, the values are kept for the writers.
    struct ShxOptions {
        bool useShx = false;
        QString searchPaths, defaultPath, defaultFont;
    } Shx;
    void readViewerOptions(const QString& path);

    // ---- viewer ----
    // Opens a DXF, an HPGL plot or a picture; a DWG is answered with what can
    // be read. False when nothing could be shown (the reason was said).
    bool Open(const QString& path);
    void MICloseClick();
    void Newf();
    void OpenF();
    void BtnSaveClick();
    void BtnSaveASClick();
    // Saves under `path` as the save filter `filter` says (the save dialog's
    // answer); the name written becomes `FileName`.
    bool SaveAs(const QString& path, const QString& filter);
    // Writes the drawing shown to `path` as `kind`; the name written, or empty
    // when nothing was written (the reason was said).
    QString Export(const QString& path, companion::ExportKind kind);
    void EnableControls();
    // Where a text file goes when its folder cannot be written: the same name
    // in the user's data folder, said to the user; empty when none.
    QString GetfileName(const QString& path);
    void Time();
    void BtnPlusClick();
    void BtnMinusClick();
    void btnFitToScreenClick();
    void btnLayersClick();
    // The pointer over drawing point (x east, y north, z): panel 2.
    void showPointer(double x, double y, double z);

    bool drawingShown() const;      // a CAD drawing or a picture
    bool cadShown() const;          // a CAD drawing
    bool pictureShown() const { return !picture_.isNull(); }
    // Status bar panels 0 to 3.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    QString leftTitle() const;
    QString rightTitle() const;

    // ---- jobs ----
    companion::TPageJobs& jobs() { return *jobs_; }
    void ButtonStopClick() { jobs_->ButtonStopClick(); }
    void ButtonStop1Click() { jobs_->ButtonStop1Click(); }
    void RunAllExecute();
    void BtOpenFolderClick();
    // The drawing-to-KML and the transformation jobs (connected by the
    // conversion engines).
    void setPageJob(int page, companion::PageJob job) { jobs_->setJob(page, std::move(job)); }
    // ---- the drawing to and from KML, KMZ, GPX (page 1) ----
    // The page's options as a run reads them; throws platform::Failure
    // naming a box whose text is not a number.
    companion::TKmlRunOptions kmlRunOptions() const;
    // Reads a ".kml", ".kmz" or ".gpx" and asks whether to draw it now (Yes)
    // or after the page's system is set (No: the run button draws it).
    void OpenKML(const QString& path);
    void OpenKMLDialog();
    // Draws the objects read into the drawing shown.
    void Draw(const std::function<bool()>& stopRequested = {});
    companion::TReadObjects ReadObjectList;
    std::function<QString()> kmlChooser;                  // the import's open dialog
    std::function<bool(const QString&)> openResult;       // "Luôn mở Google Earth": the desktop's program

    // ---- what tests put in place of the dialogs and the screen ----
    std::function<bool(const QString& proposed, QString* path, QString* filter)> saveChooser;
    std::function<QString()> openChooser;
    std::function<QStringList()> batchChooser;
    std::function<bool(PdfExportOptions*)> pdfOptionsChooser;
    QSize exportScreenSize;         // empty: the screen's own
    QString TemplateFile;           // the new drawing: "Draw/Drawing.dxf" beside the program
    QString SettingsFile;           // brelko.ini beside the program

    platform::cad::CadDocument* drawing() const { return drawing_.get(); }
    platform::cad::CadController* controller() const { return controller_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupViewer();
    void setupStatusBar();
    void setupTools();
    void setupPages();
    // Page 2's job: the drawing shown written again in the new system.
    void connectCadJob();
    void connectKmlJob();
    void RunCadToKml(companion::JobRun& run);
    // The page's plane system; `points` receives the HN72 common points.
    std::unique_ptr<companion::TCompanionGeodesy> kmlGeodesy(datum::CommonPointList& points) const;
    void updateTitle();
    void fitSoon();
    void showPicture(bool on);
    bool openDrawingFile(const QString& path, QString* error);
    void applyRunButtons();
    // Before a changed drawing is closed or replaced by the user: Yes saves,
    // No drops the changes, Cancel keeps it. True when it may go.
    bool askToSaveChanges();
    QString hintText(const QString& hint) const;
    int radioIndex(QGroupBox* group) const;
    void setRadioIndex(QGroupBox* group, int index);
    void ComboBox1Change();
    void ComboBox12Change();
    void ChangeStyle();
    void CheckBoxTCClick();
    void PageMainChange();
    bool writePicture(const QString& path, companion::ExportKind kind);
    bool writeDrawingOnPaper(const QString& path, companion::ExportKind kind, QString* error);

    std::unique_ptr<Ui::TFMain> ui_;
    std::unique_ptr<platform::cad::CadDocument> drawing_;
    platform::cad::CadController* controller_ = nullptr;
    platform::cad::CadView* view_ = nullptr;
    QStackedWidget* viewerStack_ = nullptr;
    QLabel* pictureLabel_ = nullptr;
    QImage picture_;
    bool cadLoaded_ = false;
    QLabel* panels_[4] = {};
    QProgressBar* prbProgress = nullptr;
    QElapsedTimer FStart;
    QString lastOpened_;
    std::unique_ptr<companion::TPageJobs> jobs_;
    companion_ui::TFDiemSongTrung* diemSongTrung_ = nullptr;
    // Page 2's old and new system, province and meridian boxes.
    std::unique_ptr<datum_ui::TSystemGroup> cadOld_, cadNew_;
    bool shownOnce_ = false;
    // Page 2's run by common points (the old system "Hệ tọa độ phẳng 1").
    void RunCADtoCAD(companion::JobRun& run);
};

extern TFMain* FMain;
