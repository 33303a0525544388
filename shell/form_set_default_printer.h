#pragma once
// "Chọn và đặt lại máy in mặc định": chooses the printer this program prints
// on. It never changes the system's default printer, which is the desktop's
// to set; the choice is kept in brelko.ini.

#include <QDialog>
#include <memory>

namespace Ui {
class TFormSetDefaulPrinter;
}

class TFormSetDefaulPrinter : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetDefaulPrinter(QWidget* parent = nullptr);
    ~TFormSetDefaulPrinter() override;
    Ui::TFormSetDefaulPrinter& form() const { return *ui_; }
    // "Đặt mặc định": the selected printer becomes the program's.
    void Button2Click();

private:
    std::unique_ptr<Ui::TFormSetDefaulPrinter> ui_;
};
