#pragma once

#include <QByteArray>
#include <QtGlobal>

// Numbers inside the Sarema XT records and frames: 16 and 32 bits, low byte first.
namespace sarema_bytes {

// The byte at a position; 0 past the end.
inline quint8 byteAt(const QByteArray &bytes, qsizetype at)
{
    return at >= 0 && at < bytes.size() ? quint8(bytes.at(at)) : 0;
}

inline qint32 int32At(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | byteAt(bytes, at + i);
    return qint32(value);
}

inline quint16 word16At(const QByteArray &bytes, qsizetype at)
{
    return quint16(byteAt(bytes, at) | (byteAt(bytes, at + 1) << 8));
}

inline void putInt32(QByteArray &bytes, qsizetype at, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((quint32(value) >> (8 * i)) & 0xFF);
}

inline void putWord16(QByteArray &bytes, qsizetype at, quint16 value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

} // namespace sarema_bytes
