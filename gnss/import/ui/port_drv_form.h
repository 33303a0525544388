#pragma once
// The download terminal of electronic survey instruments: port settings,
// connect and disconnect, DTR and RTS, the received text in lines, and the
// send memo whose last line goes out on Enter.

#include "platform/serial/serial_port.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TPortDrvForm;
}

class TPortDrvForm : public QDialog {
public:
    // `driver` (tests pass a fake) or the system's serial port.
    explicit TPortDrvForm(QWidget* parent = nullptr, std::unique_ptr<platform::serial::PortDriver> driver = {});
    ~TPortDrvForm() override;

    Ui::TPortDrvForm& form() { return *ui_; }
    platform::serial::PortDriver& driver() { return *driver_; }

    void ConnectBtnClick();
    void ParityRGChange();
    void TxMemoKeyPress(); // Enter in the send memo
    void CommPortDriver1ReceiveData(const QByteArray& bytes);
    QString status() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle(bool dtr, bool on);
    void showStatus(const QString& text);
    std::unique_ptr<Ui::TPortDrvForm> ui_;
    std::unique_ptr<platform::serial::PortDriver> driver_;
};

extern TPortDrvForm* PortDrvForm;
