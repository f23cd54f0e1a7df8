/*
 * Builds and encodes link packets and converts their integers to and from little-endian bytes,
 * independent of the machine's own byte order.
 */
#include "ConnectionPacket.h"

#include <QtEndian>

TConnectionPacket TConnectionPacket::Make(
    qint32 recordType, const QByteArray &payload, qint32 sequence, qint32 timeStamp)
{
    TConnectionPacket packet;
    packet.RecordType = recordType;
    packet.Sequence = sequence;
    packet.Length = static_cast<qint32>(payload.size()) + HeaderSize;
    packet.TimeStamp = timeStamp;
    packet.Payload = payload;
    return packet;
}

// The field order fixes the offsets the receiver reads: type at 4, sequence at 8, length at 12,
// time at 16. Length is written as stored, so changing Payload after Make leaves it stale.
QByteArray TConnectionPacket::Encode() const
{
    QByteArray bytes;
    bytes.reserve(HeaderSize + Payload.size());
    AppendLe32(bytes, static_cast<qint32>(SyncValue));
    AppendLe32(bytes, RecordType);
    AppendLe32(bytes, Sequence);
    AppendLe32(bytes, Length);
    AppendLe32(bytes, TimeStamp);
    AppendLe32(bytes, KindValue);
    AppendLe32(bytes, 0);
    bytes.append(Payload);
    return bytes;
}

// 14 March, 09:30:05 gives (3 x 31 + 14) x 86400 + 34205 = 9279005. Days run to 31 at most, so no
// two dates of a year share a value.
qint32 PacketTimeStamp(const QDateTime &time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    return (date.month() * 31 + date.day()) * 86400 + clock.hour() * 3600 + clock.minute() * 60
        + clock.second();
}

// A result of 0 can also be a stored zero, so callers check the size first where that matters.
qint32 ReadLe32(const QByteArray &data, qsizetype offset)
{
    if (offset < 0 || offset + 4 > data.size())
        return 0;
    return qFromLittleEndian<qint32>(data.constData() + offset);
}

quint16 ReadLe16(const QByteArray &data, qsizetype offset)
{
    if (offset < 0 || offset + 2 > data.size())
        return 0;
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

void AppendLe32(QByteArray &data, qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    data.append(bytes, 4);
}

void AppendLe16(QByteArray &data, quint16 value)
{
    char bytes[2];
    qToLittleEndian<quint16>(value, bytes);
    data.append(bytes, 2);
}
