#pragma once
// Vostel's common-point table: a tool window over the main window holding the
// points known in two systems. On the page "Chuyển bản vẽ" they are two plane
// systems and the table carries the drawing shown into system 2; on the page
// "CAD to KML" system 2 is WGS-84 latitude and longitude. Points are typed,
// pasted, picked in the drawing, read from ".sl", ".rpt" and ".tpt" files and
// saved as ".sl". The fit, its accuracy and its report are the program's one
// common-point fit (datum/common_points.h) in the window both programs
// share (datum/ui/common_points_window.h).

#include "datum/ui/common_points_window.h"

#include <functional>

namespace platform {
class GridModel;
}

namespace companion_ui {

// The column's caption (row 1) and the row's number (column 0) of the
// current cell stand out; those of the cell left return to the fixed look.
// -1 for a column or row that was none.
void GetColorRowHeader(platform::GridModel& grid, int col, int row, int oldCol, int oldRow);

class TFDiemSongTrung : public datum_ui::TCommonPointWindow {
    Q_OBJECT
public:
    // What the table needs of the main window.
    struct Host {
        std::function<QString()> fileName;            // the drawing shown
        std::function<void()> openDrawing;            // the open-drawing command
        std::function<bool(const QString&)> open;     // opens a named drawing
        std::function<void(int mode)> setPickMode;    // 0 none, 1 system 1, 2 system 2
        std::function<int()> province;                // the main window's province index
        std::function<void()> run;                    // the page's run or stop (F9)
    };

    explicit TFDiemSongTrung(Host host, QWidget* parent = nullptr);
    ~TFDiemSongTrung() override;

    // Shows the table for a page: false the drawing-to-drawing page, true the
    // drawing-to-KML page. An empty table takes the ".sl" named as the drawing.
    void FormShow(bool kmlPage);
    bool kmlPage() const { return kmlPage_; }

    // Title bar commands.
    void NewFileTrf();
    void OpenFileTrf();                 // the dialog, then LoadFileTrf
    bool LoadFileTrf(const QString& path);
    // System-2 latitudes and longitudes from the named placemarks of a KML or
    // KMZ into the table as it stands (drawing-to-KML page).
    void LoadFileKMLHe2(const QString& path);
    void SaveFileTrf();
    void SaveAsFileTrf();
    void MenuD1Click();                 // X <-> Y in both systems
    void MenuD2Click();                 // system 1 <-> system 2

    // Picking in the drawing (the picked points: GetHe1, GetHe2).
    void BtnLaydiemHe1Click();
    void BtnLaydiemHe2Click();
    // A right click: picking ends.
    void endPicking();

    // The fit of the table with the chosen model (its accuracy with it). With
    // `report`, the report is written (the name of the report is kept in
    // lastReport()). The model follows a fall-back before the failure is
    // raised. False when it was stopped.
    bool Giainghiem(bool report, const QStringList& batch = {}, const platform::StopFlag* stop = nullptr);
    // The entry of the drawing-to-KML writers (system 4): the table fitted
    // (with its report when `report`) and closed; true when they may go on.
    // A hidden table is said, shown, and the writers do not start.
    bool GetthongsoKML(bool report, const platform::StopFlag* stop = nullptr);
    void setRunning(bool on);
    // The grid's colours for the program's skin (GetStyleGrid).
    void SetStyleGrids7(const QString& skinName);
    int StyleGrid = 0;
    // The grid's pop-up commands on the selection.
    void InsertLines(bool above);
    void InsertColumns(bool left);
    void DelLine();
    void DelCol();
    void DeleteArea();
    // Enter in the grid.
    void GridEnterNext();
    // After a paste: rows of a name and four numbers are spread over both systems.
    void PasteArranged();

    QString DrawingHe1, DrawingHe2;

    // The file dialogs; unset: Qt's.
    FileDialogFn fileDialog;

protected:
    void titleNew() override { NewFileTrf(); }
    void titleOpen() override { OpenFileTrf(); }
    void titleSave() override { SaveFileTrf(); }
    void titleSaveAs() override { SaveAsFileTrf(); }
    void titleSwapXY() override { MenuD1Click(); }
    void titleSwapSystems() override { MenuD2Click(); }
    void titleRun() override;
    void enterPressed() override { GridEnterNext(); }
    const FileDialogFn& dialogFn() const override { return fileDialog; }

private:
    void build();
    void setHeaders(const QString& caption1, const QString& caption2);
    void pageHeaders();
    void renumber();

    Host host_;
    bool kmlPage_ = false;
};

} // namespace companion_ui
