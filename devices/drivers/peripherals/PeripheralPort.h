#pragma once

#include <QByteArray>

class PosSerialPort;

// Opens a peripheral's serial port from the first five bytes of its descriptor:
// COM number (byte + 1), baud index, parity, data bits, stop bits. False when
// the descriptor is shorter or the port does not open.
bool OpenDescriptorPort(PosSerialPort &port, const QByteArray &descriptor);
// Closes the port once what was written to it has gone out (at most a short wait).
void CloseDescriptorPort(PosSerialPort &port);

// A peripheral driver that lends its serial port to another driver of the same
// till (the IBM 4840 drawer kicks through its display's port). The port is a
// child of the driver, so whoever holds it through a QPointer sees it go.
class TSerialPortOwner
{
public:
    virtual ~TSerialPortOwner() = default;
    virtual PosSerialPort *SerialPort() = 0;
};
