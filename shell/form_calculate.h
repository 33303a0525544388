#pragma once
// "Phép tính cộng trừ, nhân chia": adds, subtracts, multiplies or divides the
// current column of the current grid by the value typed (see
// shell::ColumnArithmetic).

#include <QDialog>

class QLineEdit;
class QPushButton;
class TMainForm;

class TFormCalculate : public QDialog {
    Q_OBJECT
public:
    explicit TFormCalculate(TMainForm* mainForm);
    ~TFormCalculate() override;

    QLineEdit* sEdit1 = nullptr;
    QPushButton* ButtonPlus = nullptr;
    QPushButton* ButtonMinus = nullptr;
    QPushButton* ButtonTimes = nullptr;
    QPushButton* ButtonDivide = nullptr;

    // One operator button: '+', '-', '*' or ':'.
    void Operate(QChar op);

private:
    TMainForm* main_;
};

extern TFormCalculate* FormCalculate;
