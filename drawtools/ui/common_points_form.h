#pragma once
// The common-point window: a small tool window over the main window holding
// the points known in two systems. The user types, pastes, picks them in the
// drawing, loads and saves them, fits the chosen model and moves the open
// drawing from system 1 into system 2 ("Tính chuyển", F9). In the KML export
// it holds the drawing's points with their WGS-84 latitude and longitude.

#include "datum/ui/common_points_window.h"

#include <functional>
#include <map>

class TFrameDrawing;

namespace drawtools_ui {

// What "Mở" says of a file that holds no common point (%1 the file).
using datum_ui::kNoCommonPointsInFile;

class TFDiemSongTrung : public datum_ui::TCommonPointWindow {
    Q_OBJECT
public:
    explicit TFDiemSongTrung(QWidget* parent = nullptr);
    ~TFDiemSongTrung() override;

    // Shows the window for `mode` over the drawing in front (FormShow): an
    // empty table takes the ".sl", ".rpt" or ".tpt" beside the drawing.
    void ShowMode(datum::CommonPointMode mode);
    datum::CommonPointMode mode() const { return mode_; }
    // The mode without showing the window (the KML form's states).
    void setModeQuietly(datum::CommonPointMode mode) { mode_ = mode; }

    // The commands of the title bar.
    void NewDiemTrung();
    // Opens a common-point file (".sl", ".rpt", ".tpt"; in mode 1 also ".kml", ".kmz").
    bool OpenTrfFile(const QString& path);
    void OpenTrf();                                  // the dialog, then OpenTrfFile
    void SaveDiemTrung();
    bool SaveDiemTrungTo(const QString& path);       // SaveFileSL; false with the message shown
    void SaveDiemTrungAs();
    void SwapXY();                                   // MenuD1
    void SwapSystems();                              // MenuD2
    // Run or stop (RunTC): the fit, its report and the drawing moved into system 2.
    void RunTC();
    bool running() const { return running_; }
    // The title bar's run item: RunTC between plane systems, the KML export
    // in mode 1, nothing in the import.
    void TitleBarRun();
    // The fit alone, with its report; false when refused or stopped (the
    // message is shown). The form's model follows a fall-back.
    bool Giainghiem();

    // Picking in the drawing (the picked points: GetHe1, GetHe2).
    void BtnLaydiemHe1Click();
    void BtnLaydiemHe2Click();

    // Enter in the grid (NextCell).
    void NextCell();

    // The drawing acted on; by default the drawing page's frame in front.
    static std::function<TFrameDrawing*()>& activeFrame();
    // The file dialogs; unset: Qt's (title, filter "caption|pattern|...", name; empty: cancelled).
    static FileDialogFn& fileDialog();

    // The one window of the program.
    static TFDiemSongTrung& instance();

protected:
    void titleNew() override { NewDiemTrung(); }
    void titleOpen() override { OpenTrf(); }
    void titleSave() override { SaveDiemTrung(); }
    void titleSaveAs() override { SaveDiemTrungAs(); }
    void titleSwapXY() override { SwapXY(); }
    void titleSwapSystems() override { SwapSystems(); }
    void titleRun() override { TitleBarRun(); }
    void enterPressed() override { NextCell(); }
    const FileDialogFn& dialogFn() const override { return fileDialog(); }
    void updateRun() override;

private:
    void build();
    void setTitles(const QString& c1, const QString& c2);
    void setRunning(bool on);
    void lookAt();
    QString drawingBase() const;

    datum::CommonPointMode mode_ = datum::CommonPointMode::Plane;
    bool running_ = false;
    platform::StopFlag stop_;
    QString System1DrawingName, System2DrawingName;
};

// The ribbon's commands of this window and of the KML import on the drawing
// page ("CBV4", "MenuItem70"), with the drawing tools' pick steps.
void AddCommonPointCommands(std::map<QString, std::function<void()>>& commands);

} // namespace drawtools_ui
