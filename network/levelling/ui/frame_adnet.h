#pragma once
// The levelling network page: one levelling network document in three grids
// (fixed heights, measured height differences, closure routes), the settings
// of its computation in the tool bar and side bar, the document commands
// (new, open, save), the runs (check, adjustment or design, automatic
// closure routes) with their stop toggle, and the network drawing in the
// page's drawing tab.
//
// The document itself is a levelling::LevellingDocument; the frame shows it,
// keeps the controls and the document's settings equal, and composes the
// run's host from the window's steps and its own.

#include "network/levelling/levelling_document.h"
#include "network/plane/ui/network_page_common.h"
#include "network/plane/ui/radio_group.h"
#include "shell/services/work_frame.h"

#include "platform/core/progress.h"

#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace Ui {
class TFrameADNET;
}
namespace platform {
class GridView;
}

class TFrameADNET : public TWorkFrame {
    Q_OBJECT
public:
    explicit TFrameADNET(QWidget* parent = nullptr);
    ~TFrameADNET() override;

    levelling::LevellingDocument& document() { return *doc_; }
    // A bad cell of the observation grid brought to the user (its tab in front).
    void showDifferenceCell(int col, int row);

    platform::GridView* Gridcaodogoc = nullptr;
    platform::GridView* Gridtridochenhcao = nullptr;
    platform::GridView* Gridvongkhep = nullptr;
    platform::GridView* view(levelling::LevellingGrid g) const;

    // The controls, by their names.
    QComboBox *ComboBoxD = nullptr, *ComboBoxCapluoi = nullptr, *ComboBox1 = nullptr, *ComboBox2 = nullptr,
              *ComboBox3 = nullptr, *ComboBox4 = nullptr, *ComboBoxS1 = nullptr, *ComboBoxS2 = nullptr,
              *ComboBox5 = nullptr;
    QLineEdit *EditCT = nullptr, *Edit34 = nullptr, *Edit37 = nullptr, *sEdit1 = nullptr, *sEdit2 = nullptr,
              *sEdit3 = nullptr;
    QCheckBox *CheckBox5 = nullptr, *sCheckBox1 = nullptr, *sCheckBox2 = nullptr;
    QLabel* sLabelFX1 = nullptr;
    plane_ui::RadioGroup sRadioGroup1, RadioGroupBS, RadioGroupTK, RadioGroup15, RadioGroup2, RadioGroupNDC,
        RadioGroupNcc, RadioGroup1, RadioGroup3, RadioGroup4, RadioGroup23;

    // The ribbon's run buttons of this page as the page sets them; pushed to
    // the main window's controls of these names when they exist.
    struct RunButton {
        QString caption, hint;
        int image = 0;
    };
    RunButton ButtonBSDC, ButtonKTDC, ButtonTaotuyenkhepDC;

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
    // A ".dc" named on the command line or dropped: asked and reset like
    // the open command, then read.
    void LoadFileDropped(const QString& path);
    // A PICKNET or APNET ".sl" or ".dat" dropped: asked and reset like the
    // open command, then read.
    void LoadFilePickNetDropped(const QString& path);
    // Reads a ".dc" into the page, then lays it out; false when not read.
    bool OpenDocument(const QString& path);

    // ---- Runs. Each toggles its button to "Dừng" while it runs; a second
    // press stops it. One network computation at a time, both pages.
    void RunBS();
    void RunKT();
    void RunTaoK();
    void Run() override { RunBS(); }
    bool running() const { return running_; }
    // DungtoIconRun: the run button back to idle, and the stop flag set.
    void DungtoIconRun();

    // ---- The network drawing ("Vẽ lưới").
    void VeLuoi();

    // Adapts controls, tabs and grid columns to the document's kind.
    void ShowKieu();
    // The controls shown from the document's settings, and back.
    void showSettings();
    void readControls();

    // The file dialogs; tests replace them.
    std::function<FileChoice(const FileRequest&)> chooseOpenFile;
    std::function<FileChoice(const FileRequest&)> chooseSaveFile;

    const platform::StopFlag& stopFlag() const { return stop_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrids();
    void fillCombos();
    void connectControls();
    void newKind(int mode, int method, int layout);
    void afterOpen();
    void setTitle(const QString& path);
    void restoreRunButtons();
    void pushRibbon();
    void showPage(int page);
    // The route grid's status bar texts (row, column, modified mark, keys).
    void showRouteStatus();
    void selectCell(levelling::LevellingGrid g, int col, int row);
    void sizeNoteColumns();
    void runLevelling(bool checkOnly);
    void drawNetwork(const QString& coordinateFile, bool quiet);
    // The document in the layout it was last read or written in (OpenId).
    bool writeTo(const QString& target);
    bool write322(const QString& target);
    // A PICKNET or APNET (3), Excel (4) or GEOSOFT (6) file read into a new document.
    void openForeign(int filter, const QString& path);
    void gridEnter(levelling::LevellingGrid g);

    class Marks;
    std::unique_ptr<Ui::TFrameADNET> ui_;
    std::unique_ptr<levelling::LevellingDocument> doc_;
    std::unique_ptr<Marks> marks_;
    platform::StopFlag stop_;
    bool running_ = false;
    bool syncing_ = false;
};

// The page's frame, set while it exists.
TFrameADNET* LevelFrame();
