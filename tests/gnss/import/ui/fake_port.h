/*
 * Gives the port dialog a driver without hardware. Connect succeeds or fails by the refuse flag,
 * while SendData appends to sent without looking at open, so an empty sent after a key press shows
 * that the dialog itself held the text back.
 */
#pragma once
// A serial port that records what is sent and refuses what a
// pseudo-terminal refuses (DTR and parity).
#include "platform/serial/serial_port.h"

struct FakePort : platform::serial::PortDriver {
    bool open = false, refuse = false;
    QByteArray sent;
    bool Connect(const platform::serial::PortSettings&, QString* e) override
    {
        if (refuse)
            *e = "không có cổng \"COM9\" trên máy";
        // Assigns, then returns the new state: a refused Connect also clears an earlier open.
        return open = !refuse;
    }
    void Disconnect() override { open = false; }
    bool Connected() const override { return open; }
    bool SendData(const QByteArray& b, QString*) override
    {
        sent += b;
        return true;
    }
    bool ToggleDTR(bool, QString* e) override
    {
        *e = "Inappropriate ioctl for device";
        return false;
    }
    bool ToggleRTS(bool, QString*) override { return true; }
    bool SetParity(int, QString* e) override
    {
        *e = "Unsupported parity";
        return false;
    }
};
