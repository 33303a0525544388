#pragma once
// "Đặt thông số chèn điểm": the window of the automatic point insertion
// settings (drawing/add_point_auto.h holds the values it writes). One instance
// for the run; its boxes keep what was typed. It stores every box at OK and at
// every close, and returns to the full layout when it closes.

#include "drawing/add_point_auto.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace Ui {
class TFormAddPointAuto;
}

class TFormAddPointAuto : public QDialog {
    Q_OBJECT
public:
    explicit TFormAddPointAuto(QWidget* parent = nullptr);
    ~TFormAddPointAuto() override;

    // The three layouts; sizes are design pixels at 96 dpi times the scale.
    void FormDefault();
    void FormNotDefault1();
    void FormNotDefault();
    // One of the three by its name.
    void Layout(drawing::AutoPointLayout layout);
    drawing::AutoPointLayout layout() const { return layout_; }
    void setScale(double screenScaleFactor);

    // Reads the boxes into drawing::autoPointSettings(), without messages: a
    // box that does not read gives 0.
    void Store();
    // Shows in `layout`; with `wait` modally, answering true for OK (or Enter
    // on a readable typed height).
    bool ShowIn(drawing::AutoPointLayout layout, bool wait);
    // The item of the reference-height choice (0 typed, 1 picked).
    int heightSource() const;
    void setHeightSource(int item);

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
    QComboBox* sComboBox1;
    QLabel* LabelBlock; // the label bound to sComboBox1
    QCheckBox *sCheckBox1, *sCheckBox2;
    QGroupBox *sGroupBox1, *sRadioGroup1;
    QRadioButton* sRadioGroup1_[2];
    QPushButton* OK;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sCheckBox1Changed();
    void sRadioGroup1Click(int item);
    void place(QWidget* w, int top);
    void setHeight(int h);

    std::unique_ptr<Ui::TFormAddPointAuto> ui_;
    struct Design {
        QWidget* widget;
        QRect rect;
    };
    std::vector<Design> design_;
    double scale_ = 1;
    drawing::AutoPointLayout layout_ = drawing::AutoPointLayout::FormDefault;
};

extern TFormAddPointAuto* FormAddPointAuto;
// The instance, made on first use (owner: `mainWindow` the first time); it
// installs itself as drawing::autoPointDialog().
TFormAddPointAuto& formAddPointAuto(QWidget* mainWindow = nullptr);
// The start-up factory (the main window's list of forms that live for the run).
void CreateFormAddPointAuto(QWidget* mainWindow);
