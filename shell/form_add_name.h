#pragma once
// "Gán thêm chữ vào tên điểm": a text put before every selected cell of the
// current grid (typically to give a group of point names a common prefix).

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFormAddName;
}
class QLineEdit;

class TFormAddName : public QDialog {
    Q_OBJECT
public:
    // `apply` puts the text before the selected cells of the current grid.
    TFormAddName(QWidget* parent, std::function<void(const QString& prefix)> apply);
    ~TFormAddName() override;
    QLineEdit* sEdit1 = nullptr;
    // "Chấp thuận": the prefix on the selection, then the dialog closes.
    void ok();
    // Shown, or restored when it is shown already.
    void showOrRestore();

private:
    std::unique_ptr<Ui::TFormAddName> ui_;
    std::function<void(const QString&)> apply_;
};

extern TFormAddName* FormAddName;
