#pragma once
// "Đặt tỉa bớt điểm trắc ngang": the thinning of section points by length
// alone or by length and height difference. Its two boxes are copied into
// the route dialog's boxes of the same names as they change.

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class TFOpitonRaiTN;
}

class TFOpitonRaiTN : public QDialog {
    Q_OBJECT
public:
    explicit TFOpitonRaiTN(QWidget* parent = nullptr);
    ~TFOpitonRaiTN() override;

    QLineEdit *EditKCTia = nullptr, *EditCCTia = nullptr;
    QCheckBox* CBoxDK = nullptr;
    QPushButton* OK = nullptr;

    // Thinning by length only ("Chỉ xét đến yếu tố chiều dài").
    bool lengthOnly() const;

protected:
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::unique_ptr<Ui::TFOpitonRaiTN> ui_;
};

extern TFOpitonRaiTN* FOpitonRaiTN;
TFOpitonRaiTN& fOpitonRaiTN();
