#pragma once
// How the terminal turns the bytes an instrument sends into memo lines: each
// byte is one character; backspace (8) removes the last character of the line
// being received, line feed (10) is ignored, carriage return (13) ends the
// line; a block that ends inside a line leaves it as the memo's last line,
// and the next block goes on with it.

#include <QByteArrayView>
#include <QStringList>

namespace platform::serial {

// Adds the received bytes to `lines` (the receive memo's lines).
void ReceiveData(QStringList& lines, QByteArrayView bytes);
// A packet: its size and contents framed by the lines the terminal shows.
void ReceivePacket(QStringList& lines, QByteArrayView packet);
// The bytes "Enter" sends for the send memo's last line: its characters
// (Latin-1) and carriage return. Nothing for an empty memo.
QByteArray LineToSend(const QStringList& lines);

} // namespace platform::serial
