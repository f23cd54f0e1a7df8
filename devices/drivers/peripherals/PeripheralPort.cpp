#include "PeripheralPort.h"

#include <devices/serial/PosSerialPort.h>

#include <exception>

bool OpenDescriptorPort(PosSerialPort &port, const QByteArray &descriptor)
{
    if (descriptor.size() < 5)
        return false;
    try {
        port.Close();
        port.SetLineSettings(descriptor);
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
