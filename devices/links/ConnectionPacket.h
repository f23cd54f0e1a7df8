#pragma once

#include <QByteArray>
#include <QDateTime>

// One packet of the handheld link: a 28-byte header of little-endian 32-bit
// integers followed by the record's bytes.
struct TConnectionPacket
{
    static constexpr int HeaderSize = 28;
    // Sync word: the bytes 00 FE EF 00 on the wire.
    static constexpr quint32 SyncValue = 15728128;
    static constexpr qint32 KindValue = 7;

    qint32 RecordType = 0;
    qint32 Sequence = 0;
    // Total length as the header carries it: 28 + payload length when built here.
    qint32 Length = HeaderSize;
    qint32 TimeStamp = 0;
    QByteArray Payload;

    // A packet of the record type and payload, with its length set.
    static TConnectionPacket Make(
        qint32 recordType, const QByteArray &payload, qint32 sequence, qint32 timeStamp);
    // The header bytes followed by the payload.
    QByteArray Encode() const;
};

// The sending time as the header carries it: (month x 31 + day) x 86400 + the
// seconds of the day; the year is not carried.
qint32 PacketTimeStamp(const QDateTime &time);

// Little-endian readers and writers of the link's integers; a reader past the
// end of data reads 0.
qint32 ReadLe32(const QByteArray &data, qsizetype offset);
quint16 ReadLe16(const QByteArray &data, qsizetype offset);
void AppendLe32(QByteArray &data, qint32 value);
void AppendLe16(QByteArray &data, quint16 value);
