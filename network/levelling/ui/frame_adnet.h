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
#include "network/plane/ui/network_frame.h"
#include "network/plane/ui/radio_group.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace Ui {
class TFrameADNET;
}

class TFrameADNET : public TNetworkFrame {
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
    platform::GridView* view(levelling::LevellingGrid g) const { return gridView(int(g)); }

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

    // The ribbon's run buttons of this page, by their names.
    RunButton &ButtonBSDC = buttons_[0], &ButtonKTDC = buttons_[1], &ButtonTaotuyenkhepDC = buttons_[2];

    // ---- Document commands (the rest are the network pages' own).
    void Open() override;
    void SaveAS() override;
    // Reads a ".dc" into the page, then lays it out; false when not read.
    bool OpenDocument(const QString& path) override;

    // ---- The network drawing ("Vẽ lưới").
    void VeLuoi();

    void ShowKieu() override;
    void showSettings() override;
    void readControls() override;

private:
    QString& documentFileName() override { return doc_->FileName; }
    bool documentModified() const override { return doc_->Cothaydoi(); }
    void setDocumentModified(bool modified) override { doc_->DatThaydoi(modified); }
    // A document read from another program's file is named after it; when
    // that name is already a file (the source itself, as for a DPSurvey
    // ".dc", or another one), its first save asks for a name instead.
    bool documentUnnamed() const override
    {
        return doc_->unnamed() || (!foreignSource_.isEmpty() && doc_->FileName == foreignSource_);
    }
    QString foreignSource_;
    std::array<int, 3> currentKind() const override;
    void resetDocument(int layout, int mode, int method) override;
    // The document in the layout it was last read or written in (OpenId).
    bool writeDocument(const QString& target) override;
    // A PICKNET or APNET (3), DPSurvey (5), Excel (4) or GEOSOFT (6) file
    // read into a new document.
    bool openForeign(int filterIndex, const QString& path) override;
    bool singleLayout() const override { return doc_->settings.singleLine(); }
    bool designKind() const override { return doc_->settings.design(); }
    const platform::GridModel& firstGrid() const override { return doc_->Gridcaodogoc; }
    void runComputation(bool checkOnly) override;
    void searchRoutes(const plane::RouteSearchHost& host) override;
    void gridEnter(int index) override;
    void routeGridRight() override;

    void buildGrids();
    void fillCombos();
    void connectControls();
    void selectCell(levelling::LevellingGrid g, int col, int row);
    void sizeNoteColumns();
    void drawNetwork(const QString& coordinateFile, bool quiet);
    bool write322(const QString& target);

    class Marks;
    std::unique_ptr<Ui::TFrameADNET> ui_;
    std::unique_ptr<levelling::LevellingDocument> doc_;
    std::unique_ptr<Marks> marks_;
};

// The page's frame, set while it exists.
TFrameADNET* LevelFrame();
