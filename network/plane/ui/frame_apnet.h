#pragma once
// The plane network page: one plane network document in six grids, its
// settings in the side bar and tool bar, the document commands (new, open,
// save), the runs (check, adjustment or design, closure routes) with their
// stop toggle, and the network drawing in the page's drawing tab.
//
// The document itself is a plane::PlaneDocument; the frame shows it, keeps
// the controls and the document's settings equal, and composes the run's
// host from the window's steps and its own.

#include "network/plane/plane_document.h"
#include "network/plane/table_checks.h"
#include "network/plane/ui/network_page_common.h"
#include "network/plane/ui/radio_group.h"
#include "shell/services/work_frame.h"

#include "platform/core/progress.h"

#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSplitter;

namespace Ui {
class TFrameAPNET;
}
namespace platform {
class GridView;
}
namespace plane_engine {
struct NetworkFigure;
}

class TFrameAPNET : public TWorkFrame {
    Q_OBJECT
public:
    explicit TFrameAPNET(QWidget* parent = nullptr);
    ~TFrameAPNET() override;

    plane::PlaneDocument& document() { return *doc_; }
    // How the table checks of a field book show a bad cell and a failed table.
    plane::CheckView fieldBookView();

    // The six grids on screen.
    platform::GridView* Gridtoadogoc = nullptr;
    platform::GridView* Griddocao = nullptr;
    platform::GridView* Gridgoc = nullptr;
    platform::GridView* Gridcanh = nullptr;
    platform::GridView* Gridpv = nullptr;
    platform::GridView* Gridvongkhep = nullptr;
    platform::GridView* view(plane::Grid g) const;

    // The controls, by their names.
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr, *ComboBox4 = nullptr,
              *ComboBox5 = nullptr, *ComboBox6 = nullptr, *ComboBox19 = nullptr, *ComboBox20 = nullptr,
              *CboBoxTSDV = nullptr, *CBoxLamtron = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit15 = nullptr, *Edit26 = nullptr, *sEdit1 = nullptr, *sEdit2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox5 = nullptr, *sCheckBox1 = nullptr, *sCheckBox2 = nullptr,
              *CBoxLuuMT = nullptr;
    plane_ui::RadioGroup sRadioGroup1, RadioGroupBS, RadioGroupTK, RadioGroup1, RadioGroup3, RadioGroup9,
        RadioGroup32, RadioGroup4, RadioGroup12, RadioGroup10;

    // The ribbon's run buttons of this page as the page sets them; pushed to
    // the main window's controls of these names when they exist.
    struct RunButton {
        QString caption, hint;
        int image = 0;
    };
    RunButton ButtonBSMB, ButtonKTMB, ButtonTutaokhep;

    // ---- Document commands.
    void NewBSPTC();
    void NewBSPTD();
    void NewBSTD();
    void NewTKPT();
    void NewTKTD();
    void NewCurent();
    void New() override { NewCurent(); }
    void Open() override;
    void Save() override;
    void SaveAS() override;
    // The save question; Cancel raises platform::Abort.
    void CheckFileSave();
    void CheckFileSaveClose() override;
    // A ".mb" named on the command line or dropped: asked and reset like
    // the open command, then read.
    void LoadFileDropped(const QString& path);
    // A ".sl" or ".dat" dropped (foreign formats: not read yet).
    void LoadFilePickNetDropped(const QString& path);
    // Reads a ".mb" into the page (after the reset), then lays it out.
    bool OpenDocument(const QString& path);
    // Reads `path` by the open dialog's filter (2 "version 3.22", 3 PICKNET,
    // APNET, PRONET, 4 Excel, 5 DPSurvey, 6 GEOSOFT) into a new document.
    bool openForeign(int filterIndex, const QString& path);

    // ---- Runs. Each toggles its button to "Dừng" while it runs; a second
    // press stops it. One plane computation at a time.
    void RunBS();
    void RunKT();
    void RunTaoK();
    void Run() override { RunBS(); }
    bool running() const { return running_; }
    // The two ribbon toggles.
    void ToggleDinhvi();  // sButton26
    void ToggleThietke(); // sButton27

    // ---- The network drawing.
    void Veluoi();
    void VeluoiLoad(const QString& path);

    // Adapts controls, tabs and grid columns to the document's kind.
    void ShowKieu();
    // The controls shown from the document's settings, and back.
    void showSettings();
    void readControls();

    // The file dialogs; tests replace them.
    std::function<FileChoice(const FileRequest&)> chooseOpenFile;
    std::function<FileChoice(const FileRequest&)> chooseSaveFile;

    // The stop flag of the running computation.
    const platform::StopFlag& stopFlag() const { return stop_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTogglesOnRibbon();
    void buildGrids();
    void fillCombos();
    void connectControls();
    void newKind(int layout, int mode, int method);
    void afterOpen();
    void setTitle(const QString& path);
    void restoreRunButtons();
    void setRunButton(RunButton& b, const QString& name, const QString& caption, const QString& hint, int image);
    void pushRibbon();
    void showPage(int page);
    void selectCell(plane::Grid g, int col, int row);
    void tableFailed(plane::Grid g);
    void sizeNoteColumns();
    void runPlane(bool checkOnly);
    void drawFigure(const plane_engine::NetworkFigure& figure, const QString& drawingName);
    void readerCannotRead(const QString& what);
    // Enter in a grid's cell (the cell validators), and its Điểm gốc rule.
    void gridEnter(plane::Grid g);
    void cellEdited(plane::Grid g, int col, int row);

    class Marks;
    std::unique_ptr<Ui::TFrameAPNET> ui_;
    std::unique_ptr<plane::PlaneDocument> doc_;
    std::unique_ptr<Marks> marks_;
    QSplitter* splitter0_ = nullptr;
    platform::StopFlag stop_;
    bool running_ = false;
    bool syncing_ = false;
};

// The page's frame, set while it exists.
TFrameAPNET* PlaneFrame();
