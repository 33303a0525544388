#pragma once
// The drawing settings form "Đặt thông số trắc dọc trắc ngang" (TTSTDTN):
// its numbers reach the drawing when it is created and at "Chấp thuận"; its
// check boxes and header-block choices are read by the drawing as they stand.

#include <QAbstractButton>
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TTSTDTN;
}

namespace profile_drawing_ui {

class TTSTDTN : public QDialog {
    Q_OBJECT
public:
    explicit TTSTDTN(QWidget* parent = nullptr);
    ~TTSTDTN() override;
    Ui::TTSTDTN& ui() { return *ui_; }

    // The form's handlers.
    void FormCreate();
    void FormShow();
    // Copies the numbers and closes; false (the form stays) when a number is refused.
    bool OKClick();
    void RadioGroup1Click();
    void Edit1Change();
    void CheckBox13Click();
    void CheckBoxCLCDClick();
    void ComboBox2Change();
    void CheckBox12Click();
    void CheckBox15Click();
    void CheckBox3Click();
    void CBoxTimPCClick();
    void CBoxMssCDClick();
    void CBoxMssCDTNClick();
    void CheckBox4Click();
    void CheckBox5Click();
    void sEdit2Exit();
    void sEdit3Exit();

    int languageItem() const;
    // The check boxes and choices as the drawing reads them.
    void syncControls();
    // The page's "Vẽ CD cống khi vẽ TN" follows CheckBox4.
    std::function<void(bool)> onCheckBox4;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void copySettings();
    // Ticks a box as a user's click would, its handler included.
    void clickTo(QAbstractButton* b, bool on);
    std::unique_ptr<Ui::TTSTDTN> ui_;
};

// The form of the program (made on first use, with its defaults in force).
TTSTDTN* TSTDTNForm(QWidget* parent = nullptr);
// Made with the main window, so its defaults are in force from the start.
void CreateTSTDTN(QWidget* mainWindow);
// The ribbon's "Đặt thông số TDTN".
void ShowTSTDTN(QWidget* parent = nullptr);

} // namespace profile_drawing_ui
