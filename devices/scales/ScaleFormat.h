#pragma once

#include <QByteArray>
#include <QString>

struct TScaleItem;

// Conventions shared by the scale drivers: prices in cents, fixed-width text
// fields, the device alphabets and the check sums of the protocols.

// Text in code page 1253 and back.
QByteArray Encode1253(const QString &text);
QString Decode1253(const QByteArray &bytes);

// The price times 100 to the nearest integer, an exact half to the even neighbour.
qint64 CentsTiesToEven(double price);
// The price times 100 rounded half away from zero.
qint64 CentsHalfAway(double price);

// At most width bytes of text, padded with blanks on the left ("%N.Ns").
QByteArray PadLeft(const QByteArray &text, int width);
// At most width bytes of text, padded with blanks on the right ("%-N.Ns").
QByteArray PadRight(const QByteArray &text, int width);
// The first take bytes of text padded on the right to width ("%-W.*s").
QByteArray PadRightTake(const QByteArray &text, int take, int width);
// At least digits digits, zero-filled; a longer number is written whole ("%N.Nd").
QByteArray Digits(qint64 value, int digits);
// Blanks on the left to width ("%Nd").
QByteArray BlankPadded(qint64 value, int width);
// At least digits upper-case hexadecimal digits ("%N.Nx").
QByteArray HexDigits(qint64 value, int digits);

// Greek text in a device alphabet (code-page ids 0, 4, 12), other characters as 1253.
QByteArray DeviceText(const QString &text, int codePageId);
// The CAS letter table of the LP-15R: Greek letters to Latin look-alikes and the
// scale's own bytes, other characters as 1253.
QByteArray CasText(const QString &text);
// ASCII letters upper-cased, other bytes unchanged.
QByteArray AsciiUpper(QByteArray bytes);

// The Athena check: the XOR of the bytes as two characters, low nibble + '0'
// first, then high nibble + '0'.
QByteArray AthenaChecksum(const QByteArray &bytes);
// CRC-16/ARC (polynomial 0xA001 reflected, initial 0, no final inversion).
quint16 Crc16Arc(const QByteArray &bytes);
// The DSP500 check: the byte sum modulo 100 as two digits.
QByteArray Dsp500Check(const QByteArray &bytes);
// The CAS LP-1.6 check byte: the byte sum modulo 256.
quint8 ByteSum(const QByteArray &bytes);

// The number CODE stands for; false when it is not a whole number.
bool CodeNumber(const TScaleItem &item, qint32 &number);
