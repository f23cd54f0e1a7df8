/*
 * Passes up to five leading settings bytes to a serial port, testing the size before each one so
 * that short input is accepted.
 */
#include "ModemSerial.h"

#include <devices/serial/PosSerialPort.h>

void ApplyModemSerialSettings(PosSerialPort &port, const QByteArray &settings)
{
    // Read as unsigned, so a byte above 127 does not become negative.
    const auto byteAt = [&settings](int i) { return int(quint8(settings.at(i))); };
    if (settings.size() > 0)
        port.SetComNumber(byteAt(0) + 1);
    if (settings.size() > 1)
        port.SetBaudIndex(byteAt(1));
    if (settings.size() > 2)
        port.SetParityIndex(byteAt(2) <= 2 ? byteAt(2) : 0);
    if (settings.size() > 3)
        port.SetDataBitsIndex(byteAt(3));
    if (settings.size() > 4)
        port.SetStopBits(byteAt(4));
}
