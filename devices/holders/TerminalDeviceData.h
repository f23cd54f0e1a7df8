#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// The settings text of a terminal (TERMINAL.TR_DATA), whose layout depends on
// the model. The holder hands it to the driver unread; the drivers, the
// terminal lists and the parameter dialogs read and write it through these.

// Serial layout of the network modem terminal (1011) and the shelf-label
// antenna (1110): port (0 = COM1), baud index 0..10, parity 0..4, data bits
// (0 = 7, 1 = 8), stop-bit setting 0..2, then eight reserved zero bytes.
struct TTerminalSerialData
{
    quint8 Port = 0;
    quint8 BaudIndex = 0;
    quint8 Parity = 0;
    quint8 DataBits = 0;
    quint8 StopBits = 0;
};
inline constexpr int TerminalSerialDataSize = 13;
// Nothing for a text shorter than 13 bytes.
std::optional<TTerminalSerialData> DecodeTerminalSerialData(const QByteArray &data);
QByteArray EncodeTerminalSerialData(const TTerminalSerialData &settings);
// The defaults of models 1110 and 1011; empty for any other model.
QByteArray DefaultTerminalSerialData(qint32 modelCode);

// Network layout of the store terminals: the IPv4 address as a 32-bit
// little-endian number whose highest byte is the address's first part, then
// the TCP port as a 32-bit little-endian number.
struct TTerminalNetworkData
{
    QString Address;
    qint32 Port = 0;
};
inline constexpr int TerminalNetworkDataSize = 8;
// Nothing for a text shorter than 8 bytes.
std::optional<TTerminalNetworkData> DecodeTerminalNetworkData(const QByteArray &data);
QByteArray EncodeTerminalNetworkData(const TTerminalNetworkData &settings);
// 127.0.0.1, port 5088.
TTerminalNetworkData DefaultTerminalNetworkData();

// Price-checker layout (1401): a reserved byte, the character size of lines 1
// to 3 (0 normal, 1 large), their alignment (0 left, 1 centre, 2 right), "T" or
// "F" for the message line, then the server port as a short string (a length
// byte and up to five digits).
struct TPriceCheckerData
{
    std::array<quint8, 3> LineSize{};
    std::array<quint8, 3> LineAlignment{};
    bool ShowMessageLine = false;
    QString Port;
};
inline constexpr int PriceCheckerDataSize = 14;
// Nothing for a text shorter than 14 bytes; a port length above 5 reads 5.
std::optional<TPriceCheckerData> DecodePriceCheckerData(const QByteArray &data);
// The port keeps its first five characters.
QByteArray EncodePriceCheckerData(const TPriceCheckerData &settings);
// Sizes normal, large, normal; left, right, centre; no message line; port 9101.
QByteArray DefaultPriceCheckerData();
