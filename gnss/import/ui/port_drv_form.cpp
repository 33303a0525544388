/*
 * Runs a serial terminal over a PortDriver: the combo boxes give the port settings, received bytes
 * go into RxMemo, and Enter in TxMemo sends text. ConnectBtnClick both opens and closes the port,
 * going by the driver's own state. RxMemo is also the receive buffer, since each new block of
 * bytes is joined to the lines shown there. Driver errors come back as text and end in the status
 * bar.
 */
#include "gnss/import/ui/port_drv_form.h"

#include "platform/serial/serial_lines.h"
#include "ui_port_drv_form.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTextStream>

TPortDrvForm* PortDrvForm = nullptr;

using namespace platform::serial;

TPortDrvForm::TPortDrvForm(QWidget* parent, std::unique_ptr<PortDriver> driver)
    : QDialog(parent), ui_(std::make_unique<Ui::TPortDrvForm>()), driver_(driver ? std::move(driver) : std::make_unique<QtPortDriver>())
{
    ui_->setupUi(this);
    ui_->ComPortBox->addItems(SystemSerialPorts());
    // The settings go to the driver as list indexes, so these boxes must keep the order of the
    // driver's lists.
    ui_->BaudRateBox->addItems(kBaudRates);
    ui_->BaudRateBox->setCurrentIndex(6);
    ui_->DataBitsBox->addItems(kDataBits);
    ui_->DataBitsBox->setCurrentIndex(3);
    ui_->ParityBox->addItems(kParities);
    ui_->HandshakingBox->addItems(kHandshakings);
    showStatus(QStringLiteral("Đã ngắt kết nối"));
    // The callback holds a bare pointer to the form, so the driver must not deliver data once the
    // form is gone.
    driver_->onReceiveData = [this](const QByteArray& b) { CommPortDriver1ReceiveData(b); };
    connect(ui_->ConnectBtn, &QPushButton::clicked, this, [this] { ConnectBtnClick(); });
    connect(ui_->ParityBox, &QComboBox::activated, this, [this] { ParityRGChange(); });
    connect(ui_->SetDTRBtn, &QPushButton::clicked, this, [this] { toggle(true, true); });
    connect(ui_->ClrDTRBtn, &QPushButton::clicked, this, [this] { toggle(true, false); });
    connect(ui_->SetRTSBtn, &QPushButton::clicked, this, [this] { toggle(false, true); });
    connect(ui_->ClrRTSBtn, &QPushButton::clicked, this, [this] { toggle(false, false); });
    connect(ui_->ClrInMemo, &QPushButton::clicked, ui_->RxMemo, &QPlainTextEdit::clear);
    connect(ui_->ClrOutMemo, &QPushButton::clicked, ui_->TxMemo, &QPlainTextEdit::clear);
    connect(ui_->OPenBT, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Mở tệp"));
        QFile f(name);
        if (!name.isEmpty() && f.open(QIODevice::ReadOnly)) {
            ui_->RxMemo->clear();
            ui_->RxMemo->setPlainText(QString::fromLatin1(f.readAll()));
        }
    });
    connect(ui_->SaveBT, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Ghi tệp"));
        if (name.isEmpty())
            return;
        QFile f(name);
        // An open that fails and a write that returns a negative count end in the same message.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ui_->RxMemo->toPlainText().toUtf8()) < 0)
            showStatus(QStringLiteral("Không thể ghi vào tệp: [") + name + QStringLiteral("]"));
    });
    ui_->TxMemo->installEventFilter(this);
}

TPortDrvForm::~TPortDrvForm()
{
    if (PortDrvForm == this)
        PortDrvForm = nullptr;
}

void TPortDrvForm::showStatus(const QString& text) { ui_->StatusBar->showMessage(text); }

QString TPortDrvForm::status() const { return ui_->StatusBar->currentMessage(); }

void TPortDrvForm::ConnectBtnClick()
{
    if (driver_->Connected()) {
        showStatus(QStringLiteral("Đã ngắt kết nối"));
        driver_->Disconnect();
        ui_->ConnectBtn->setText(QStringLiteral("Kết nối"));
        return;
    }
    PortSettings s;
    s.port = ui_->ComPortBox->currentText();
    s.baudIndex = ui_->BaudRateBox->currentIndex();
    s.dataBitsIndex = ui_->DataBitsBox->currentIndex();
    s.parityIndex = ui_->ParityBox->currentIndex();
    s.handshakingIndex = ui_->HandshakingBox->currentIndex();
    QString error;
    // The driver may also fill error when it connects; the status then says that the port is open
    // and names what it did not accept.
    if (!driver_->Connect(s, &error)) {
        showStatus(QStringLiteral("Lỗi: không kết nối được. Hãy kiểm tra thiết lập cổng COM rồi thử lại. (") + error + QStringLiteral(")"));
        QApplication::beep();
        return;
    }
    ui_->ConnectBtn->setText(QStringLiteral("Ngắt kết nối"));
    showStatus(error.isEmpty() ? QStringLiteral("Đã kết nối") : QStringLiteral("Đã kết nối; cổng không nhận: ") + error);
    // Puts the cursor where Enter sends, so typing can start at once.
    ui_->TxMemo->setFocus();
}

void TPortDrvForm::ParityRGChange()
{
    QString error;
    // An open port gets the new parity at once. With a closed one the choice waits in the box
    // until ConnectBtnClick reads it.
    if (driver_->Connected() && !driver_->SetParity(ui_->ParityBox->currentIndex(), &error))
        showStatus(QStringLiteral("Cổng không nhận kiểm tra chẵn lẻ \"%1\": %2").arg(ui_->ParityBox->currentText(), error));
}

// dtr chooses the line, DTR or else RTS, and on chooses whether it is set or cleared.
void TPortDrvForm::toggle(bool dtr, bool on)
{
    QString error;
    const bool ok = dtr ? driver_->ToggleDTR(on, &error) : driver_->ToggleRTS(on, &error);
    if (!ok)
        showStatus(QStringLiteral("Cổng không nhận %1 %2: %3").arg(on ? QStringLiteral("SET") : QStringLiteral("CLR"), dtr ? QStringLiteral("DTR") : QStringLiteral("RTS"), error));
}

void TPortDrvForm::TxMemoKeyPress()
{
    if (!driver_->Connected())
        return;
    const QString text = ui_->TxMemo->toPlainText();
    if (text.isEmpty())
        return;
    QString error;
    // The whole memo is split into lines and LineToSend makes the data from them; an empty memo
    // has been turned away above.
    if (!driver_->SendData(LineToSend(text.split(QLatin1Char('\n'))), &error))
        showStatus(error);
}

void TPortDrvForm::CommPortDriver1ReceiveData(const QByteArray& bytes)
{
    QStringList lines = ui_->RxMemo->toPlainText().split(QLatin1Char('\n'));
    // Splitting an empty text gives a list of one empty string, not an empty list, so an empty
    // memo is turned into no lines at all.
    if (ui_->RxMemo->document()->isEmpty())
        lines.clear();
    ReceiveData(lines, bytes);
    // The text is replaced whole, which puts the cursor at the start; it is moved to the end to
    // keep the newest line in view. Clearing the memo or loading a file into it changes what the
    // next bytes are joined to.
    ui_->RxMemo->setPlainText(lines.join(QLatin1Char('\n')));
    ui_->RxMemo->moveCursor(QTextCursor::End);
}

bool TPortDrvForm::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the key before the memo does, so with "A" and "B" typed LineToSend gets
    // those two lines and no empty third one. The event is then passed on, and the memo still adds
    // its line break.
    if (watched == ui_->TxMemo && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            TxMemoKeyPress();
    }
    return QDialog::eventFilter(watched, event);
}
