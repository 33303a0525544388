#pragma once
// The tool window of the GNSS page ("BIÊN TẬP BÌNH SAI GPS"): every option of
// the report compiler and its two runs, the full report ("Biên tập") and the
// closure check ("Kiểm tra sai số khép hình"), the network figure, and the
// small chooser of the standard (TFormTieuchuanGPS) that always agrees with
// the form's own. Made once when the GNSS page is, kept until the program ends.

#include "gnss/report/options.h"
#include "gnss/report/runs.h"
#include "network/plane/ui/radio_group.h"
#include "network/plane_engine/network_figure.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFormBientapGPS;
class TFormTieuchuanGPS;
} // namespace Ui

class TFormTieuchuanGPS;

class TFormBientapGPS : public QDialog {
    Q_OBJECT
public:
    explicit TFormBientapGPS(QWidget* parent = nullptr);
    ~TFormBientapGPS() override;

    Ui::TFormBientapGPS& form() { return *ui_; }

    // Public fields of the form.
    QString FileName;   // the one report file of COMPS and SOUTH
    QString PMBientap;  // the package tag of the current folder

    plane_ui::RadioGroup Tieuchuan, RadioGroup2, RadioGroupBT, RadioGroupKT, RadioGroup1;

    // The options of a run as the controls hold them.
    gnss_report::TGnssOptions options() const;

    void RunBT();
    void RunKT();
    void OpenFile();
    // GetLoaiPMFile and RunBT: one report file opened or dropped, its package
    // recognised, the form set up for it and the report compiled. False, with
    // nothing changed, when the file is no report of a package.
    bool OpenReportFile(const QString& path);
    // What a detection found, shown on the form: the tag, the folder or the
    // report list, the report name, the package's title and its boxes.
    void applyDetection(const gnss_report::TGnssDetected& found);
    void SaveFile();
    void OpenReportFolder();
    void DeleteReportFiles();
    // DatThongso: the decimals (and the limits, which a run derives itself).
    void DatThongso();
    void CheckBoxCadoClick();
    void FnameCbBChange();
    // Veluoi: draws the figure of the report (asks for a ".vel" file when it
    // has none); VeluoiLoad: draws a figure file.
    void Veluoi();
    void VeluoiLoad(const QString& path);
    // The report folder (Efolder).
    void setFolder(const QString& folder);
    // The title item 1 (the package title).
    QString title() const;
    void setTitle(const QString& title);

    // The steps a test replaces: the folder and file dialogs, the readers,
    // and the host the runs are given (the window's with the GNSS tabs).
    std::function<QString()> chooseFolder;
    std::function<QString(const QString& title, const QString& filter, bool save)> chooseFile;
    std::function<gnss_report::TGnssRunHost()> runHost;

    // The decimals of the last DatThongso (GnssDecimals...).
    int GnssDecimalsLength = 3, GnssDecimalsXyz = 4, GnssDecimalsAzimuth = 2, GnssDecimalsLatLon = 6;
    // The figure last read (kept until another is read).
    plane_engine::NetworkFigure figure;

private:
    void applyOptions(const gnss_report::TGnssOptions& o);
    void drawFigure(const QString& drawingName);
    std::unique_ptr<Ui::TFormBientapGPS> ui_;
};

class TFormTieuchuanGPS : public QDialog {
    Q_OBJECT
public:
    explicit TFormTieuchuanGPS(QWidget* parent = nullptr);
    ~TFormTieuchuanGPS() override;
    plane_ui::RadioGroup Tieuchuan;

private:
    std::unique_ptr<Ui::TFormTieuchuanGPS> ui_;
};

extern TFormBientapGPS* FormBientapGPS;
extern TFormTieuchuanGPS* FormTieuchuanGPS;

// Makes the two forms on first use (the GNSS page's start) and gives the form.
TFormBientapGPS& EnsureGnssForms(QWidget* parent);
