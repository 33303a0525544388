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
#include "network/plane/ui/network_frame.h"
#include "network/plane/ui/radio_group.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSplitter;

namespace Ui {
class QHBoxLayout;

class TFrameAPNET;
}
namespace plane_engine {
struct NetworkFigure;
}

class TFrameAPNET : public TNetworkFrame {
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
    platform::GridView* view(plane::Grid g) const { return gridView(int(g)); }

    // The controls, by their names.
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr, *ComboBox4 = nullptr,
              *ComboBox5 = nullptr, *ComboBox6 = nullptr, *ComboBox19 = nullptr, *ComboBox20 = nullptr,
              *CboBoxTSDV = nullptr, *CBoxLamtron = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit15 = nullptr, *Edit26 = nullptr, *sEdit1 = nullptr, *sEdit2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox5 = nullptr, *sCheckBox1 = nullptr, *sCheckBox2 = nullptr,
              *CBoxLuuMT = nullptr;
    plane_ui::RadioGroup sRadioGroup1, RadioGroupBS, RadioGroupTK, RadioGroup1, RadioGroup3, RadioGroup9,
        RadioGroup32, RadioGroup4, RadioGroup12, RadioGroup10;

    // The ribbon's run buttons of this page, by their names.
    RunButton &ButtonBSMB = buttons_[0], &ButtonKTMB = buttons_[1], &ButtonTutaokhep = buttons_[2];

    // ---- Document commands (the rest are the network pages' own).
    void Open() override;
    void SaveAS() override;
    // Reads a ".mb" into the page (after the reset), then lays it out.
    bool OpenDocument(const QString& path) override;
    // Reads `path` by the open dialog's filter (2 "version 3.22", 3 PICKNET,
    // APNET, PRONET, 4 Excel, 5 DPSurvey, 6 GEOSOFT) into a new document.
    bool openForeign(int filterIndex, const QString& path) override;

    // The two ribbon toggles.
    void ToggleDinhvi();  // sButton26
    void ToggleThietke(); // sButton27

    // ---- The network drawing.
    void Veluoi();
    void VeluoiLoad(const QString& path);

    void ShowKieu() override;
    void showSettings() override;
    void readControls() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wrapToolBar();

private:
    QString& documentFileName() override { return doc_->FileName; }
    bool documentModified() const override { return doc_->Cothaydoi(); }
    void setDocumentModified(bool modified) override { doc_->SetModified(modified); }
    // A document read from another program's file is named after it; when
    // that name is already a file (the source itself, as for a DPSurvey
    // ".mb", or another one), its first save asks for a name instead.
    bool documentUnnamed() const override
    {
        return doc_->unnamed() || (!foreignSource_.isEmpty() && doc_->FileName == foreignSource_);
    }
    QString foreignSource_;
    QHBoxLayout* wrappedRow_ = nullptr;   // the toolbar's third row, for a narrow page
    QWidget* watchedWindow_ = nullptr;
    std::array<int, 3> currentKind() const override;
    void resetDocument(int layout, int mode, int method) override;
    bool writeDocument(const QString& target) override;
    bool singleLayout() const override { return doc_->settings.singleTraverse(); }
    bool designKind() const override { return doc_->settings.design(); }
    const platform::GridModel& firstGrid() const override { return doc_->Gridtoadogoc; }
    void runComputation(bool checkOnly) override;
    void searchRoutes(const plane::RouteSearchHost& host) override;
    // Enter in a grid's cell (the cell validators).
    void gridEnter(int index) override;
    void routeGridRight() override;

    void showTogglesOnRibbon();
    void buildGrids();
    void fillCombos();
    void connectControls();
    void afterOpen();
    void selectCell(plane::Grid g, int col, int row);
    void tableFailed(plane::Grid g);
    void sizeNoteColumns();
    void drawFigure(const plane_engine::NetworkFigure& figure, const QString& drawingName);
    void readerCannotRead(const QString& what);
    // A fixed point's Điểm gốc rule.
    void cellEdited(plane::Grid g, int col, int row);

    class Marks;
    std::unique_ptr<Ui::TFrameAPNET> ui_;
    std::unique_ptr<plane::PlaneDocument> doc_;
    std::unique_ptr<Marks> marks_;
    QSplitter* splitter0_ = nullptr;
};

// The page's frame, set while it exists.
TFrameAPNET* PlaneFrame();
