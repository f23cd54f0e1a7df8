#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

// The configuration records of the Casio batch registers, held byte for byte
// as the device configuration string (little-endian numbers, short strings of
// a length byte and code page 1253 characters).

// FE-300T: 144 bytes.
struct TCasio300TConfig
{
    static constexpr int Size = 144;
    qint32 ScanMax = 0;      // items/barcodes sent to the register
    QString DriverFolder;    // folder of the vendor's transfer programs, up to 127 characters
    bool ShowTransfer = false;
    quint8 MachineNo = 0;    // 1 to 16

    // The record of a 144-byte string (nothing for another length).
    static bool Decode(const QByteArray &bytes, TCasio300TConfig &config);
    // The record as the driver reads it: a shorter string copied as far as it goes into a zeroed record.
    static TCasio300TConfig FromSettings(const QByteArray &bytes);
    QByteArray Encode() const;
    static TCasio300TConfig Defaults(); // folder ".\", 4800 items, machine 1
};

// FE-3000/4000/5000: 204 bytes; a 164-byte string (without the waiting times) loads too.
struct TCasio3000Config
{
    static constexpr int Size = 204;
    static constexpr int ShortSize = 164;
    QString Phone;           // up to 12 characters
    quint8 Modem = 0;        // 0 serial, 1 modem
    QString ProfileFile;     // up to 127 characters
    qint32 ScanMax = 0;
    bool ShowTransfer = false;
    qint32 PluMax = 0;
    qint32 RegisterNo = 0;   // 0 on-line, 1 to 16 in-line
    qint32 Flags = 0;        // bit 0: every PLU item on the kitchen printer
    std::array<qint32, 9> Timers{};

    // The record of a 164- or 204-byte string; an empty record for another length.
    static TCasio3000Config Decode(const QByteArray &bytes);
    // The record as the driver reads it: a shorter string copied as far as it goes into a zeroed record.
    static TCasio3000Config FromSettings(const QByteArray &bytes);
    QByteArray Encode() const;
    static TCasio3000Config Defaults(); // "FE3000ALL.INI", 1500 scanning and 1000 PLU items, on-line
};
