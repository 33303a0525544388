/*
 * Opens and drives one QSerialPort and turns its error codes into Vietnamese text for the user.
 * Connect has to succeed before data can be sent; from then on received bytes arrive through the
 * readyRead signal and go to the onReceiveData callback, so receiving needs a running event loop.
 * A failed open, write or line change ends in one helper that fills the caller's error text and
 * resets the port's error.
 */
#include "platform/serial/serial_port.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace platform::serial {

const QStringList kBaudRates{"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"};
const QStringList kDataBits{"5 bits", "6 bits", "7 bits", "8 bits"};
const QStringList kParities{"none", "odd", "even", "mark", "space"};
const QStringList kHandshakings{"none", "RTS/CTS", "XON/XOFF", "RTS/CTS + XON/XOFF"};

int BaudRate(int index) { return index >= 0 && index < kBaudRates.size() ? kBaudRates[index].toInt() : 9600; }

QStringList SystemSerialPorts()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    names.sort();
    return names;
}

namespace {

QSerialPort::Parity parityOf(int index)
{
    switch (index) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

// Why the port refused, in the words the user reads (the system's own
// texts are English).
QString why(const QSerialPort& port)
{
    switch (port.error()) {
    case QSerialPort::NoError: return QString();
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("không có cổng \"%1\" trên máy").arg(port.portName());
    case QSerialPort::PermissionError:
        return QStringLiteral("không có quyền mở cổng \"%1\" hoặc cổng đang được chương trình khác dùng").arg(port.portName());
    case QSerialPort::OpenError: return QStringLiteral("cổng \"%1\" đã được mở").arg(port.portName());
    case QSerialPort::WriteError: return QStringLiteral("không ghi được vào cổng");
    case QSerialPort::ReadError: return QStringLiteral("không đọc được từ cổng");
    case QSerialPort::ResourceError: return QStringLiteral("cổng không còn dùng được (thiết bị đã bị rút ra?)");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("cổng không nhận thiết lập này");
    case QSerialPort::TimeoutError: return QStringLiteral("hết thời gian chờ cổng");
    case QSerialPort::NotOpenError: return QStringLiteral("cổng chưa được mở");
    case QSerialPort::UnknownError: break;
    }
    return QStringLiteral("lỗi cổng không rõ (mã %1)").arg(int(port.error()));
}

// Returns false so that callers can write `call || refused(...)`. The text has to be taken before
// clearError(), which sets the code back to NoError, for which why() gives an empty string.
bool refused(QSerialPort& port, QString* error)
{
    if (error)
        *error = why(port);
    port.clearError();
    return false;
}

} // namespace

QtPortDriver::QtPortDriver() : port_(std::make_unique<QSerialPort>())
{
    // The callback is looked up at each signal, so it may be set or replaced after construction.
    // The port is the context object and belongs to this driver, so the connection ends with it.
    QObject::connect(port_.get(), &QSerialPort::readyRead, port_.get(), [this] {
        const QByteArray bytes = port_->readAll();
        if (onReceiveData && !bytes.isEmpty())
            onReceiveData(bytes);
    });
}

// Defined here because unique_ptr needs the complete QSerialPort to delete it, and the header just
// declares the class.
QtPortDriver::~QtPortDriver() = default;

bool QtPortDriver::Connect(const PortSettings& s, QString* error)
{
    if (port_->isOpen())
        port_->close();
    port_->setPortName(s.port.trimmed());
    if (!port_->open(QIODevice::ReadWrite))
        return refused(*port_, error);
    // Settings a port cannot take are reported but keep the port open: a
    // pseudo-terminal takes the speed and refuses the rest.
    QStringList problems;
    if (!port_->setBaudRate(BaudRate(s.baudIndex)))
        problems << why(*port_);
    // The DataBits values equal the bit counts: index 3 gives 5 + 3 = 8, Data8. The clamp keeps a
    // stray index within 5 to 8.
    if (!port_->setDataBits(QSerialPort::DataBits(5 + std::clamp(s.dataBitsIndex, 0, 3))))
        problems << why(*port_);
    if (s.parityIndex != 0 && !port_->setParity(parityOf(s.parityIndex)))
        problems << why(*port_);
    const bool rtscts = s.handshakingIndex == 1 || s.handshakingIndex == 3;
    const bool xonxoff = s.handshakingIndex == 2 || s.handshakingIndex == 3;
    // QSerialPort takes a single mode, so index 3, which sets both flags, ends as HardwareControl.
    port_->setFlowControl(rtscts ? QSerialPort::HardwareControl : xonxoff ? QSerialPort::SoftwareControl : QSerialPort::NoFlowControl);
    port_->clearError();
    // The result can be true with a non-empty `error`: the port is open but refused some settings.
    // With no refusals the text is emptied.
    if (error)
        *error = problems.join(QStringLiteral("; "));
    return true;
}

void QtPortDriver::Disconnect()
{
    if (port_->isOpen())
        port_->close();
}

bool QtPortDriver::Connected() const { return port_->isOpen(); }

bool QtPortDriver::SendData(const QByteArray& bytes, QString* error)
{
    // A write that accepts fewer bytes than given counts as a failure.
    if (!port_->isOpen() || port_->write(bytes) != bytes.size())
        return refused(*port_, error);
    port_->flush();
    return true;
}

bool QtPortDriver::ToggleDTR(bool on, QString* error) { return port_->setDataTerminalReady(on) || refused(*port_, error); }

bool QtPortDriver::ToggleRTS(bool on, QString* error) { return port_->setRequestToSend(on) || refused(*port_, error); }

bool QtPortDriver::SetParity(int index, QString* error) { return port_->setParity(parityOf(index)) || refused(*port_, error); }

} // namespace platform::serial
