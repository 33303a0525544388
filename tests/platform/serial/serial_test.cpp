/*
 * Checks how received bytes become lines of text, and that a serial port driver carries bytes both
 * ways over a terminal device. The line functions work on a list the caller owns, so each block of
 * bytes continues from the lines left by the one before. The port test hooks ReceiveData to the
 * driver's callback and compares the same kind of list. Its waits are polling loops with a
 * five-second limit, and the receiving one must run the Qt event loop.
 */
#include "platform/serial/serial_lines.h"
#include "platform/serial/serial_port.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace platform::serial;

TEST(SerialLines, BytesBecomeLines)
{
    // In the first case 8 removes the B, 13 starts a new line and 10 is dropped, which leaves "AC"
    // and "D". The literal is split after \x08 because the C would otherwise be read as another
    // hex digit.
    const struct {
        QStringList before;
        QByteArray bytes;
        QStringList after;
    } cases[] = {
        {{}, QByteArray("AB\x08" "C\r\nD", 7), {"AC", "D"}},
        {{"AC", "D"}, "EF", {"AC", "DEF"}},     // a block goes on with the last line
        {{}, "\x08\x08X\r", {"X", ""}},         // backspace on an empty line
        {{}, "\n\n", {}},                       // line feeds alone add nothing
    };
    for (const auto& c : cases) {
        QStringList lines = c.before;
        ReceiveData(lines, c.bytes);
        EXPECT_EQ(lines, c.after) << c.bytes.toStdString();
    }
    QStringList lines;
    ReceivePacket(lines, "A\rB");
    // The packet goes on in the empty line the heading left.
    EXPECT_EQ(lines, (QStringList{"Packet size = 3", "Packet contents:", "A", "B", QString(80, '*'), ""}));
    // Only the last line is sent, closed by a carriage return.
    EXPECT_EQ(LineToSend({"x", "GET"}), QByteArray("GET\r"));
    EXPECT_EQ(LineToSend({}), QByteArray());
}

// A pseudo-terminal pair made by socat: the port opens one end, the test
// plays the instrument on the other.
TEST(SerialPort, TalksOverAPseudoTerminalPair)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    QProcess socat;
    socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    ASSERT_TRUE(socat.waitForStarted());
    QElapsedTimer t;
    t.start();
    // The process runs before its links exist, so wait for both.
    while (!(QFileInfo::exists(a) && QFileInfo::exists(b)) && t.elapsed() < 5000)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(b)) << "socat made no pair";
    QtPortDriver port;
    QStringList lines;
    port.onReceiveData = [&](const QByteArray& bytes) { ReceiveData(lines, bytes); };
    PortSettings s;
    s.port = QFileInfo(a).canonicalFilePath();
    QString error;
    ASSERT_TRUE(port.Connect(s, &error)) << error.toStdString();
    EXPECT_TRUE(port.Connected());
    // Without O_NONBLOCK a read with nothing to fetch would hang and the time limit below would
    // not work. O_NOCTTY keeps the device from becoming the test's controlling terminal.
    const int fd = ::open(QFileInfo(b).canonicalFilePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const char in[] = {'A', 'B', 8, 'C', 13, 10, 'D'};
    ASSERT_EQ(::write(fd, in, sizeof in), ssize_t(sizeof in));
    t.restart();
    // The callback fills `lines` while events are processed. The bytes may come in several blocks.
    while (lines != QStringList{"AC", "D"} && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(lines, (QStringList{"AC", "D"}));
    ASSERT_TRUE(port.SendData(LineToSend({"GET"}), &error));
    QByteArray got;
    t.restart();
    while (got.size() < 4 && t.elapsed() < 5000) {
        char buf[16];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, n);
        else
            QThread::msleep(10);
    }
    EXPECT_EQ(got, QByteArray("GET\r"));
    ::close(fd);
    port.Disconnect();
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.Connect(PortSettings{dir.filePath("none")}, &error));
    // said in Vietnamese, naming the port
    EXPECT_EQ(error, QStringLiteral("không có cổng \"%1\" trên máy").arg(dir.filePath("none")));
    socat.terminate();
    socat.waitForFinished(3000);
}
