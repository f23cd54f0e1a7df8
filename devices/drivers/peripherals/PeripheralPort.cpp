#include "PeripheralPort.h"

#include <devices/serial/PosSerialPort.h>

#include <exception>

bool OpenDescriptorPort(PosSerialPort &port, const QByteArray &descriptor)
{
    if (descriptor.size() < 5)
        return false;
    const auto byteAt = [&descriptor](int i) { return int(quint8(descriptor.at(i))); };
    try {
        port.Close();
        port.SetComNumber(byteAt(0) + 1);
        port.SetBaudIndex(byteAt(1));
        port.SetParityIndex(byteAt(2));
        port.SetDataBitsIndex(byteAt(3));
        port.SetStopBits(byteAt(4));
        return port.Open();
    } catch (const std::exception &) {
        return false;
    }
}

void CloseDescriptorPort(PosSerialPort &port)
{
    // Bytes still waiting in the port's buffer would be lost by closing it at once.
    constexpr int drainMs = 200;
    if (port.IsOpen())
        port.DrainOutput(drainMs);
    port.Close();
}
