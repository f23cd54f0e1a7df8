#pragma once

#include <QByteArray>

class PosSerialPort;

// Applies the five serial bytes that start a modem descriptor or a terminal's
// settings text: COM number minus 1, baud index 0-10, parity 0 none, 1 odd,
// 2 even (3 mark and 4 space are stored but open without parity), data bits
// 0 seven or 1 eight, and the stop-bit value. Missing bytes keep the port's
// setting.
void ApplyModemSerialSettings(PosSerialPort &port, const QByteArray &settings);
