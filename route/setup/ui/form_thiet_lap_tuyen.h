#pragma once
// The route set-up dialog: every setting of route set-up and of the profile
// and section interpolation, with its number-with-unit boxes, and the
// buttons that start the route pick, the surface settings and the picks of
// blocks and text layers. Modal; one instance for the whole run, so its
// settings last until the program closes (they are not stored).

#include "route/setup/setup_settings.h"
#include "route/setup/survey_points.h"

#include "platform/grid/grid_model.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTabWidget;

namespace Ui {
class TFormThietLapTuyen;
}
namespace platform {
class GridView;
}
namespace platform::cad {
class CadDocument;
}

class TFormThietLapTuyen : public QDialog {
    Q_OBJECT
public:
    explicit TFormThietLapTuyen(QWidget* parent = nullptr);
    ~TFormThietLapTuyen() override;

    // The controls by their names.
    QRadioButton *RGRkieuDL0 = nullptr, *RGRkieuDL1 = nullptr;
    QPushButton *BtnDLBemat = nullptr, *ButtonChontuyen = nullptr, *OK = nullptr, *sButton1 = nullptr, *sButton3 = nullptr;
    QGroupBox *RGRkieuDL = nullptr, *GBoxTD = nullptr, *GBoxTN = nullptr, *GBoxTLDL = nullptr, *GroupBox3 = nullptr;
    QCheckBox *CBoxLoadTD = nullptr, *CheckBoxYTC = nullptr, *sCheckBox8 = nullptr, *CBoxName = nullptr;
    QCheckBox *CheckBox3D = nullptr, *CheckBoxLayTN = nullptr, *CheckBox8 = nullptr, *CheckBox9 = nullptr;
    QCheckBox *CheckBoxNoidinhtuyen = nullptr, *sCheckBox1 = nullptr;
    QRadioButton *sRadioButton1 = nullptr, *sRadioButton2 = nullptr, *RGroupSaveTDT0 = nullptr, *RGroupSaveTDT1 = nullptr;
    QLineEdit *EditKCCoc = nullptr, *EditKCGhiLT = nullptr, *EditKcTen = nullptr, *EditCT = nullptr, *EditKCT = nullptr,
              *EditKCP = nullptr, *EditKCTia = nullptr, *EditCCTia = nullptr, *EditKCT1 = nullptr, *EditKCP1 = nullptr,
              *EditDCXTD = nullptr, *EditDCXTN = nullptr, *EditYTC = nullptr, *EditCochu = nullptr, *EditCCTN = nullptr;
    QComboBox *ComboBoxDCXLT = nullptr, *ComboBoxDC = nullptr, *ComboBoxTLBV = nullptr, *ComboBoxTD = nullptr,
              *ComboBoxTN = nullptr;
    QTabWidget* PageBL = nullptr;
    // The text layers ("Tên lớp điểm text", "TD", "TN") and the block
    // attribute grids (block, elevation tag, S, description tag, S, L, R).
    platform::GridModel Grid1{3, 2};
    platform::GridModel GridTD{7, 2};
    platform::GridModel GridTN{7, 2};
    platform::GridView *Grid1View = nullptr, *GridTDView = nullptr, *GridTNView = nullptr;

    bool PointSettingsChanged = false;

    // What the dialog reaches of the program (set by the route actions).
    std::function<platform::cad::CadDocument*()> activeDrawing;
    std::function<void()> startRoutePick;        // "Chọn tuyến, chọn vùng các đối tượng"
    std::function<void()> showSurfaceSettings;    // the surface settings form
    std::function<void()> startBlockPick;          // mode 8001
    std::function<void()> startTextLayerPick;      // mode 8000
    std::function<double()> scaleFactor;

    // The controls as settings, and the settings into the route set-up.
    route_setup::RouteSettings readSettings() const;
    void SetInFValue();
    // Adds the drawing's text layers to Grid1, each once.
    void Getlayers(const platform::cad::CadDocument& doc);
    // Proposes the block grids from the drawing's attributed blocks; the
    // rows the user corrected stay while the drawing's blocks are the same.
    void GetBlockAtts(const platform::cad::CadDocument& doc);
    // The grids as the sources of the surveyed points.
    route_setup::SurveyPointSources pointSources() const;
    // A block picked in the drawing: its first row in the grid of the page
    // shown becomes current, coloured light blue.
    void GetcheckSelectBL_Att(const QString& blockName);
    // A layer picked in the drawing: both its boxes ticked.
    void AddcheckSelectLayer(const QString& layer);

    // The source item changed: the surveyed-point groups or the surface ones.
    void RGRkieuDLChange();
    // A tick in a block grid clears its exclusions in that row.
    void GridCheckBoxChange(platform::GridModel& grid, int col, int row, bool state);
    void ButtonChontuyenClick();

    // The thinning options copy their boxes here.
    void setThinningTexts(const QString* kcTia, const QString* ccTia);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::unique_ptr<Ui::TFormThietLapTuyen> ui_;
    route_setup::BlockGridRows proposed_;
};

extern TFormThietLapTuyen* FormThietLapTuyen;
// The dialog, made on first use.
TFormThietLapTuyen& formThietLapTuyen();
