#pragma once
// "RẢI ĐIỂM LÊN BẢN VẼ": the point plotting dialog. A point file is loaded
// into an editable grid, each of its five data columns gets a role, and
// "Rải điểm" plots every row into the drawing in front as blocks (survey
// points, control points, stake names, apexes, clearance stakes) or texts.
// Made on first use and kept for the run; shown without waiting, on top of
// the main window. The eight point-file commands preset it for one kind.

#include "drawing/point_plotting.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFrameDrawing;
namespace Ui {
class TFRaidiem;
}
namespace platform {
class GridModel;
class GridView;
}

class TFRaidiem : public QDialog {
    Q_OBJECT
public:
    explicit TFRaidiem(QWidget* parent = nullptr);
    ~TFRaidiem() override;

    // The kinds the point-file commands preset.
    enum class Kind { Point, Pointx, Pointx1, Control, Apex, Clearance, StakeNames, Texts };
    // Presets the fields, the role captions and roles and the page for `kind`.
    void Preset(Kind kind);
    // Loads point file `s` into the grid; false (nothing changed) when it does not exist.
    bool LoadFile(const QString& s);
    // One plotting run into the drawing in front.
    void BtRaidiemClick();
    // The default role captions, and "Góc xoay:" with its unit.
    void GetCBBDef();
    // "Ghi tệp": the grid written back over the loaded file after a question;
    // lines the grid did not show stay. False when nothing was written.
    bool SaveFile();
    // "Mở tệp".
    void OpenFile();

    // The role (item index) of box 1..5, and the caption it shows.
    int role(int box) const;
    void setRole(int box, int role);
    QString caption(int box) const;

    platform::GridModel& grid() { return *grid_; }
    const QString& fileName() const { return fN; }
    drawing::TPointPlotter plotter;
    // The drawing a run plots into (default: the drawing in front).
    std::function<TFrameDrawing*()> target;

    platform::GridView* GridLoad = nullptr;
    QComboBox* CBB[5];
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit8, *Edit9, *EditDR, *EditTLNutdiem;
    QComboBox *CBox7, *ComboBox3, *CBoxFont, *ComboBoxDD;
    QCheckBox *CheckBoxCDiem, *CheckBoxTD, *CheckBoxGC, *CBClose;
    QRadioButton* sRadioGroup1_[2];
    QLabel *sLabel12, *Label10;
    QTabWidget* PageCT;
    QWidget *TabPointBL, *TabPointTe;
    QPushButton *BtRaidiem, *BtCancel, *TabOpen, *TabSave;

private:
    void roleChanged();
    void markerChanged();
    std::unique_ptr<Ui::TFRaidiem> ui_;
    std::unique_ptr<platform::GridModel> grid_;
    drawing::PointFile file_;
    QString fN;
};

extern TFRaidiem* FRaidiem;
TFRaidiem& fRaidiem(QWidget* mainWindow = nullptr);

// The text layout (0..7) the role boxes' captions give, `current` when none
// of the eight fits: blank boxes are those whose caption is empty.
int TextLayoutFor(const std::array<QString, 5>& captions, const std::array<int, 5>& roles, int current);

// The eight point-file commands ("NhapDiemSD", "NhapDSV", "NhapDTim",
// "NhapBM", "RaiDinh1", "RaiGPMB", "ChenTenCoc", "RaiText"): the open
// dialog, the presets, the file, the dialog shown. They need no drawing.
// True when `name` is one of them.
bool RunPointFileCommand(const QString& name);
