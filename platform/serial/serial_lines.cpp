/*
 * Turns received serial bytes into lines of the caller's list, whose last entry is the open line
 * and so carries the state from one call to the next.
 */
#include "platform/serial/serial_lines.h"

namespace platform::serial {

void ReceiveData(QStringList& lines, QByteArrayView bytes)
{
    QString line = lines.isEmpty() ? QString() : lines.last();
    auto store = [&] {
        if (lines.isEmpty())
            lines << line;
        else
            lines.last() = line;
    };
    for (const char b : bytes) {
        const uchar c = uchar(b);
        if (c == 8) {
            if (!line.isEmpty())
                line.chop(1);
        } else if (c == 10) {
        } else if (c == 13) {
            store();
            lines << QString();
            line.clear();
        } else
            line += QChar(c);
    }
    if (!line.isEmpty())
        store();
}

void ReceivePacket(QStringList& lines, QByteArrayView packet)
{
    // The closing empty entry gives the contents a line of their own; without it the first
    // received character would join the heading.
    lines << QStringLiteral("Packet size = %1").arg(packet.size()) << QStringLiteral("Packet contents:") << QString();
    ReceiveData(lines, packet);
    lines << QString(80, QLatin1Char('*')) << QString();
}

QByteArray LineToSend(const QStringList& lines)
{
    if (lines.isEmpty())
        return {};
    return lines.last().toLatin1() + '\r';
}

} // namespace platform::serial
