#pragma once
// The serial port of the download terminal, over QtSerialPort. Ports are the
// system's own (ttyS, ttyUSB, ttyACM, or any device path typed in); errors are
// the texts QSerialPort gives. A port that refuses a setting (a
// pseudo-terminal has no DTR line and no parity) says so instead of failing
// silently.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSerialPort;

namespace platform::serial {

struct PortSettings {
    QString port;            // "ttyUSB0" or "/dev/ttyUSB0"
    int baudIndex = 6;       // 110 300 600 1200 2400 4800 9600 14400 19200 38400 56000 57600 115200
    int dataBitsIndex = 3;   // 5 6 7 8 bits
    int parityIndex = 0;     // none odd even mark space
    int handshakingIndex = 0; // none, RTS/CTS, XON/XOFF, RTS/CTS + XON/XOFF
};

// The baud rate of `index` (9600 for an index outside the list).
int BaudRate(int index);
extern const QStringList kBaudRates, kDataBits, kParities, kHandshakings;

// The serial ports of the system, by name.
QStringList SystemSerialPorts();

class PortDriver {
public:
    virtual ~PortDriver() = default;
    // Opens the port with the settings; false with the reason in `error`.
    virtual bool Connect(const PortSettings& settings, QString* error) = 0;
    virtual void Disconnect() = 0;
    virtual bool Connected() const = 0;
    // Each returns false with the reason when the port refuses.
    virtual bool SendData(const QByteArray& bytes, QString* error) = 0;
    virtual bool ToggleDTR(bool on, QString* error) = 0;
    virtual bool ToggleRTS(bool on, QString* error) = 0;
    virtual bool SetParity(int index, QString* error) = 0;
    // Called with every block of received bytes.
    std::function<void(const QByteArray&)> onReceiveData;
};

// The real port.
class QtPortDriver : public PortDriver {
public:
    QtPortDriver();
    ~QtPortDriver() override;
    bool Connect(const PortSettings& settings, QString* error) override;
    void Disconnect() override;
    bool Connected() const override;
    bool SendData(const QByteArray& bytes, QString* error) override;
    bool ToggleDTR(bool on, QString* error) override;
    bool ToggleRTS(bool on, QString* error) override;
    bool SetParity(int index, QString* error) override;

private:
    std::unique_ptr<QSerialPort> port_;
};

} // namespace platform::serial
