#pragma once
// The skin dialog: the skin folder, the skin list, hue and saturation, the
// glow switch and the page-tab icon switch.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class TMainForm;

class TFormSkin : public QDialog {
    Q_OBJECT
public:
    explicit TFormSkin(TMainForm* mainForm);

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMainForm* main_;
};
