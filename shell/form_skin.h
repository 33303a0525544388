#pragma once
// The skin dialog: the skin folder, the skin list, hue and saturation, the
// glow switch and the page-tab icon switch. It changes the skin manager and
// the page tabs it is given and tells its owner through its signals what the
// owner has to follow (the skin list, the grids' styles, the stored settings).

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;
namespace platform::skin {
class SkinManager;
}

class TFormSkin : public QDialog {
    Q_OBJECT
public:
    // `pages`: the page control whose tab icons the dialog switches; the
    // dialog shows at the top right of `parent`.
    TFormSkin(platform::skin::SkinManager* skins, QTabWidget* pages, QWidget* parent);

    QLineEdit* SkinsDirectoryEdit = nullptr;
    QPushButton* BtOpen = nullptr;
    QComboBox* SkinsComboBox = nullptr;
    QSlider* sTrackBar1 = nullptr; // hue
    QSlider* sTrackBar2 = nullptr; // saturation
    QLabel* sLabel6 = nullptr;
    QLabel* sLabel4 = nullptr;
    QToolButton* sSpeedButton2 = nullptr;  // glow
    QToolButton* sSpeedButton28 = nullptr; // page-tab icons

    void SkinsDirectoryEditChange();
    void SkinsComboBoxChange();
    void sTrackBar1Change();
    void sTrackBar2Change();
    void sSpeedButton2Click();
    void sSpeedButton28Click();

Q_SIGNALS:
    // The skin folder changed: the skin list is to be built again.
    void skinsFolderChanged();
    // Another skin was chosen: the grids follow its colours.
    void skinChosen();
    // Hue or saturation changed: the settings are to be written.
    void shiftChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::skin::SkinManager* skins_;
    QTabWidget* pages_;
};
